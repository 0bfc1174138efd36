// Recording fakes of the flight's hooks: every call is kept as a line of text
// ("sound 3 1", "gauge 0 1200", "end 4") and a ground probe answers from a flat world whose
// ground height, object, object type and face normal the test chooses.
#pragma once

#include <string>
#include <vector>

#include "sim/model/flight_hooks.h"

class RecordingFlightHooks : public FlightHooks {
public:
    std::vector<std::string> calls;
    bool record = true;    // false: keep no lines (long flights), only the end reason
    int endReason = -100;  // reason of the last flight end, -100 none

    // The flat world: probes down through z = groundZ (world units) meet `groundObject`
    // (0: nothing) of `groundType` with the face normal (nx, ny, nz).
    int32_t groundZ = 0;
    int32_t groundObject = 1;
    int32_t groundType = 0;
    int32_t nx = 0, ny = 0, nz = 16384;
    int32_t waterFlag = 0;
    int32_t nearestCountry = 0;
    // Airfield placement answered for every placement (when `hasPlacement`).
    bool hasPlacement = false;
    int32_t placeX = 0, placeY = 0, placeZ = 0;
    int16_t placeHeading = 0;
    int32_t airfieldFlags = 0;
    bool recording = false;

    int CountOf(const std::string& prefix) const;
    bool Has(const std::string& line) const;
    int LastEndReason() const { return endReason; }  // -100 when no flight ended

    void PlaySound(FlightSound sound, int arg) override;
    void Force(ForceEffect effect) override;
    void UpdateGauge(int gauge, int value) override;
    void ShowReadout(HudReadout readout, int value) override;
    void InvalidateFlightScreen() override;
    void SetupCockpitGauges() override;
    void ResetBlackout() override;
    void UpdateAutopilotLamp(int on) override;
    void SetStickScaling(int kind, int scaleX, int scaleY, int a, int b) override;
    void SendOwnStateRecord() override;
    void SendHeatFactor(int factor) override;
    void SendBailOut() override;
    bool FilmRecording() override { return recording; }
    void FilmState(int kind, int value) override;
    void FilmText(const char* text) override;
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0,
                                int32_t x1, int32_t y1, int32_t z1, int32_t mode) override;
    int32_t ObjectType(int32_t id) override;
    void SpawnSmokePuff(int32_t x, int32_t y, int32_t z, uint32_t now) override;
    void SpawnDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz,
                     int count, int colour) override;
    bool AirfieldPlacement(int placement, int32_t* x, int32_t* y, int32_t* z,
                           int16_t* heading) override;
    int32_t AirfieldFlags(int placement) override;
    int32_t NearestSiteCountry(int32_t fineX, int32_t fineY) override;
    int32_t WaterFlag() override { return waterFlag; }
    void EndAircraftFlight(Aircraft& a, int reason) override;
    void ResetWeapons(Aircraft& a) override;
    void InitDamageState(int slot, int type) override;
};
