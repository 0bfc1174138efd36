// What the flight model and the weapons call in the subsystems above them: sounds and force
// feedback, the flight screen (gauges, readouts, view buffet, blackout), the in-flight
// stream and the film recorder, the 3D engine (ground probe, effects, moving parts), the
// world database, the controls and the end of a flight. Each owner installs its part at
// start-up by deriving from FlightHooks and calling SetFlightHooks; every method defaults to
// doing nothing (or to the neutral answer), so a headless flight runs with none installed.
// Tests install recording fakes (testsupport/flight_fakes.h).
#pragma once

#include <cstdint>

#include "world/terrain.h"

struct Aircraft;

// Sounds of the flight (one per event of the sound manager).
enum class FlightSound : int {
    EngineRun,          // arg: engine number 1..6
    EngineStop,         // the engine-stop sound
    StopEngineSounds,   // every engine sound stops
    EngineMix,          // arg: throttle setting 0..200
    EngineLevel,        // arg: engine level
    EngineStartVolume,  // arg: start sound volume
    Wind,               // arg: airspeed
    GStress,            // arg: g-stress level
    StopGStress,
    Guns,
    StopGuns,
    Hit,                // arg: 0 or 1, one of two hit sounds
    BailOut,
    PersonLand1,
    PersonLand2,
    Touchdown1,         // wheels on a runway or hard standing
    Touchdown2,         // wheels elsewhere
    Touchdown3,         // belly on a runway or hard standing
    Touchdown4,         // belly elsewhere
    Touchdown5,         // on water
    GearLock,
    GearWrecked,        // the gear torn off by the air load
    GearMotorStart,
    GearMotorStop,
    FlapMotor,
    StallWarning,
    EngineWarning,
};

// Force-feedback effects of the flight.
enum class ForceEffect : int { Hit, Touchdown, GearLock, BombAway, GunFire };

// Numeric head-up readouts of cockpit mode 2.
enum class HudReadout : int { Altitude, Speed, Heading, GLoad, Fuel, Ammunition, Throttle, Climb };

class FlightHooks {
public:
    virtual ~FlightHooks() = default;

    // ---- sound and force feedback ----
    virtual void PlaySound(FlightSound /*sound*/, int /*arg*/) {}
    virtual void Force(ForceEffect /*effect*/) {}

    // ---- flight screen ----
    virtual void UpdateGauge(int /*gauge*/, int /*value*/) {}
    virtual void ShowReadout(HudReadout /*readout*/, int /*value*/) {}
    virtual bool ReadoutKeyHeld() { return false; }  // the key that shows the second set
    virtual int CockpitMode() { return 0; }
    virtual void InvalidateFlightScreen() {}
    virtual void SetupCockpitGauges() {}
    virtual void ResetBlackout() {}
    virtual void UpdateBlackout(Aircraft& /*a*/, int /*n*/) {}
    virtual void ResetPlayerView() {}  // view, message and gauge-cache state of a new aircraft
    virtual void LoadCockpitArt(int /*type*/, int /*station*/) {}
    // The autopilot lamp (cockpit gauge 20) shows the autopilot's state: UpdateGauge20.
    virtual void UpdateAutopilotLamp(int /*on*/) {}
    // The controls take the stick scaling of the own aircraft (kind, x and y scale) and the
    // record's control scales.
    virtual void SetStickScaling(int /*kind*/, int /*scaleX*/, int /*scaleY*/, int /*a*/,
                                 int /*b*/) {}
    virtual void ComputeAxisScaling() {}
    virtual void ReadFlightJoystick(Aircraft& /*a*/) {}
    // The throttle axis, when one is fitted: its reading and the calibrated idle end and
    // range (the flight model turns it into the lever).
    virtual bool ReadThrottleAxis(int32_t* /*reading*/, int32_t* /*idle*/, int32_t* /*range*/) {
        return false;
    }
    // While a film is recorded: the film-used readout of the own aircraft.
    virtual void UpdateRecordReadout() {}
    virtual void ReadMouseFlightControls(Aircraft& /*a*/) {}

    // ---- in-flight stream and film ----
    virtual void SendOwnStateRecord() {}
    virtual void SendHeatFactor(int /*factor*/) {}
    virtual void SendBailOut() {}  // head-to-head: the bail-out record and a position sample
    virtual bool FilmRecording() { return false; }
    virtual void FilmState(int /*kind*/, int /*value*/) {}
    virtual void FilmText(const char* /*text*/) {}
    virtual void FilmPosition(const Aircraft& /*a*/) {}

    // ---- 3D engine ----
    // Probes the segment through the world terrain with the probe flags; returns the hit
    // count (0 none) with the hits in `out`. The computer pilots' look-ahead tests a point
    // (ProbeTerrain) and a line (ProbeTerrainLine) through it.
    virtual int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t /*x0*/, int32_t /*y0*/,
                                        int32_t /*z0*/, int32_t /*x1*/, int32_t /*y1*/,
                                        int32_t /*z1*/, int32_t /*mode*/) {
        out->count = 0;
        return 0;
    }
    // The world object type of an id (-1 unknown).
    virtual int32_t ObjectType(int32_t /*id*/) { return -1; }
    virtual void SpawnSmokePuff(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, uint32_t /*now*/) {}
    virtual void SpawnDebris(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int32_t /*vx*/,
                             int32_t /*vy*/, int32_t /*vz*/, int /*count*/, int /*colour*/) {}
    virtual void StartPartAnimations(const Aircraft& /*a*/, uint32_t /*now*/) {}
    virtual void ResetPartAnimations(int /*type*/, uint32_t /*now*/) {}
    virtual void UpdateSlotPartAnimations(int /*playerSlot*/, uint32_t /*now*/) {}
    virtual void DrawTumbleFrame(Aircraft& /*a*/) {}  // a frame of the ground bail-out tumble
    // Start-up: the moving-part states of the 86 player slots and the own aircraft; false
    // when they cannot be allocated. Nothing to do while the shapes have no moving parts.
    virtual bool AllocPartStates() { return true; }
    // The hit radius scale of the guns (16.16): 0x20000 offline, head-to-head or in a film.
    virtual void SetVisibilityScale(int32_t /*scale*/) {}

    // ---- world and mission ----
    // Airfield placement: position (world units), coarse altitude and heading; false when
    // there is none (the aircraft stays where it is).
    virtual bool AirfieldPlacement(int /*placement*/, int32_t* /*x*/, int32_t* /*y*/,
                                   int32_t* /*z*/, int16_t* /*heading*/) {
        return false;
    }
    virtual int32_t AirfieldFlags(int /*placement*/) { return 0; }
    virtual int32_t NearestSiteCountry(int32_t /*fineX*/, int32_t /*fineY*/) { return 0; }
    virtual int32_t WaterFlag() { return 0; }

    // ---- end of a flight ----
    virtual void EndAircraftFlight(Aircraft& /*a*/, int /*reason*/) {}

    // ---- computer pilots ----
    // Start-up: compiles the driver script and loads the combat profiles; reports failure
    // through the error state (core/error_state.h).
    virtual void LoadPilotPrograms() {}

    // ---- weapons and damage (installed by the weapons) ----
    virtual void ResetWeapons(Aircraft& /*a*/) {}
    virtual void SelectGunStation(Aircraft& /*a*/, int /*station*/) {}
    virtual void SwitchGunStation(Aircraft& /*a*/, int /*from*/, int /*to*/) {}
    virtual void InitDamageState(int /*slot*/, int /*type*/) {}
    virtual void TriggerWeapons(uint32_t /*now*/, Aircraft& /*a*/) {}
    virtual void CrewGunnersFire(Aircraft& /*a*/) {}
    virtual void FireGuns(uint32_t /*now*/, Aircraft& /*a*/) {}
    virtual void UpdateBullets(uint32_t /*now*/, Aircraft& /*a*/) {}
    virtual void ExplodeDueBombs(uint32_t /*now*/) {}
    virtual void StepTurret(Aircraft& /*a*/) {}
    virtual void ReleaseBombs(Aircraft& /*a*/, int /*count*/) {}
    virtual int32_t HitTestInterval() { return 60; }  // the host's hit-test interval
};

// Installs the hooks (null: the do-nothing defaults). The caller keeps them alive.
void SetFlightHooks(FlightHooks* hooks);
FlightHooks& Hooks();
