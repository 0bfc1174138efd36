#include "testsupport/flight_fakes.h"

#include <cstdio>

#include "sim/aircraft_table.h"

namespace {
std::string Line(const char* format, int a = 0, int b = 0, int c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}
}  // namespace

int RecordingFlightHooks::CountOf(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

bool RecordingFlightHooks::Has(const std::string& line) const {
    for (const std::string& c : calls)
        if (c == line) return true;
    return false;
}

int RecordingFlightHooks::LastEndReason() const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        int reason = 0, slot = 0;
        if (std::sscanf(it->c_str(), "end %d slot %d", &reason, &slot) == 2) return reason;
    }
    return -100;
}

void RecordingFlightHooks::PlaySound(FlightSound sound, int arg) {
    calls.push_back(Line("sound %d %d", static_cast<int>(sound), arg));
}
void RecordingFlightHooks::Force(ForceEffect effect) {
    calls.push_back(Line("force %d", static_cast<int>(effect)));
}
void RecordingFlightHooks::UpdateGauge(int gauge, int value) {
    calls.push_back(Line("gauge %d %d", gauge, value));
}
void RecordingFlightHooks::ShowReadout(HudReadout readout, int value) {
    calls.push_back(Line("readout %d %d", static_cast<int>(readout), value));
}
void RecordingFlightHooks::InvalidateFlightScreen() { calls.push_back("invalidate"); }
void RecordingFlightHooks::SetupCockpitGauges() { calls.push_back("gauges setup"); }
void RecordingFlightHooks::ResetBlackout() { calls.push_back("blackout reset"); }
void RecordingFlightHooks::UpdateAutopilotLamp(int on) { calls.push_back(Line("autopilot lamp %d", on)); }
void RecordingFlightHooks::SetStickScaling(int kind, int scaleX, int scaleY, int a, int b) {
    calls.push_back(Line("stick %d %d %d", kind, scaleX, scaleY) + Line(" %d %d", a, b));
}
void RecordingFlightHooks::SendOwnStateRecord() { calls.push_back("state record"); }
void RecordingFlightHooks::SendHeatFactor(int factor) { calls.push_back(Line("heat %d", factor)); }
void RecordingFlightHooks::SendBailOut() { calls.push_back("bail out record"); }
void RecordingFlightHooks::FilmState(int kind, int value) {
    calls.push_back(Line("film %d %d", kind, value));
}
void RecordingFlightHooks::FilmText(const char* text) {
    calls.push_back(std::string("film text ") + (text ? text : ""));
}

int32_t RecordingFlightHooks::ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0,
                                                  int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                                  int32_t /*mode*/) {
    out->count = 0;
    if (groundObject == 0) return 0;
    // A flat plane at groundZ: hit when the segment spans it.
    const int32_t lo = z0 < z1 ? z0 : z1, hi = z0 < z1 ? z1 : z0;
    if (groundZ < lo || groundZ > hi) return 0;
    TerrainHit& h = out->hits[0];
    h.id = groundObject;
    const double dz = static_cast<double>(z0 - groundZ);
    h.distanceSquared = dz * dz;
    h.x = x0 + (x1 - x0) / 2;
    h.y = y0 + (y1 - y0) / 2;
    h.z = groundZ;
    h.nx = nx;
    h.ny = ny;
    h.nz = nz;
    out->count = 1;
    return 1;
}

int32_t RecordingFlightHooks::ObjectType(int32_t id) {
    return id == groundObject ? groundType : -1;
}
void RecordingFlightHooks::SpawnSmokePuff(int32_t, int32_t, int32_t, uint32_t) {
    calls.push_back("smoke");
}
void RecordingFlightHooks::SpawnDebris(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                       int count, int colour) {
    calls.push_back(Line("debris %d %d", count, colour));
}
bool RecordingFlightHooks::AirfieldPlacement(int, int32_t* x, int32_t* y, int32_t* z,
                                             int16_t* heading) {
    if (!hasPlacement) return false;
    *x = placeX;
    *y = placeY;
    *z = placeZ;
    *heading = placeHeading;
    return true;
}
int32_t RecordingFlightHooks::AirfieldFlags(int) { return airfieldFlags; }
int32_t RecordingFlightHooks::NearestSiteCountry(int32_t, int32_t) { return nearestCountry; }
void RecordingFlightHooks::EndAircraftFlight(Aircraft& a, int reason) {
    calls.push_back(Line("end %d slot %d", reason, a.slot));
}
void RecordingFlightHooks::ResetWeapons(Aircraft&) { calls.push_back("reset weapons"); }
void RecordingFlightHooks::InitDamageState(int slot, int type) {
    calls.push_back(Line("damage state %d %d", slot, type));
}
