// The flight model: per-step physics of every locally simulated aircraft, ground vehicle,
// bailed-out pilot and parachute, in integer and 2.14 fixed-point arithmetic. Units are the
// aircraft table's (sim/model/aircraft_table.h). rnd(p) below brings a product with a 2.14 factor
// back to plain units, halves away from zero.
//
// Order of one step (StepAircraft): UpdateAircraftSystems (controls, attitude, horizontal
// motion), then ComputePlaneForces or ComputeVehicleForces (engine, lift, drag, climb), the
// readouts and the touchdown judgement.
//
// Every piece of flight-wide state below is set back to its start by ResetFlightModelState,
// which the flight set-up runs, so a flight never inherits the previous one's.
#pragma once

#include <cstdint>

#include "core/matrix.h"
#include "core/user_sound.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"

// ---- flight-wide state ----------------------------------------------------------------

extern int16_t g_buffetLevel;         // view shake and buffet sound level
extern int32_t g_stallWarnHold;       // tick before which slot 0's stall warning stays quiet
extern int16_t g_shownFlapTarget, g_shownFlapMoment;
extern int32_t g_ownTouchedDown;      // the player's aircraft has touched down
extern int32_t g_ownCaptured;         // the bailed-out player landed away from his side
extern int32_t g_ownLanded;           // set by the aircraft step on landing
extern int32_t g_pendingGunSound;
extern int32_t g_keyStickMode;        // 0 off, 1 on, 2 on until the real stick moves
extern int32_t g_keyStickRoll, g_keyStickPitch;
extern int32_t g_engineStartTicks[6];
extern int32_t g_engineLevel, g_engineLevelTarget;
// g_effectsVolume: the user's effects volume (core/user_sound.h).
extern int32_t g_engineStartVolume, g_engineStartHold;
extern int32_t g_gStressSound;
extern int32_t g_mouseSteering;
extern int32_t g_controlHold;         // slot 0 keeps its held stick values while set
extern int32_t g_heldStickRoll, g_heldStickPitch;  // the held values (set with g_controlHold)
// Engine heat of the player's aircraft.
extern int16_t g_engineHealthOffset, g_healthOffsetRise, g_healthOffsetFall;
extern int16_t g_heatingTicks, g_heatSecondTicks, g_heatReportSeconds;
// Readouts.
extern int32_t g_readoutsForce, g_readoutsOff, g_gearMotorDown;

// What the user chose that the flight model reads (the flight start copies the settings).
struct FlightSettings {
    int fuelPercent = 100;   // fuel of the player's aircraft, percent of capacity
    int useIAS = 0;          // the speed shown is the indicated airspeed
    int bombing = 1;         // stores are loaded offline
    int torpedo = 0;         // the player chose the torpedo (no mission)
    int bombCount = 0;       // the player's bomb count (no mission)
    int mouseSensX = 100, mouseSensY = 100;
    int missionLoaded = 0;   // a mission is loaded for this flight
    int missionStores = 0;   // store count of the player's mission group (0: torpedo)
    int easyLandings = 0;    // the mission's easy-landings host option
    int missionCountry = 0;  // the player's side in the mission
    int localFlight = 1;     // the flight start's local-flight mark (bullets resolved here)
    int playerStart = 0;     // the flight start's player-start mark
};
extern FlightSettings g_flightSettings;

// Every flight-wide value above back to its start (settings kept).
void ResetFlightModelState();

// The flight's own pseudo-random generator (where the model wants a second stream besides
// GameRandom): one 32-bit state, seeded at each flight's reset so runs repeat.
uint32_t FlightRandom();  // 0..32767
void SeedFlightRandom(uint32_t seed);

// ---- flight set-up ---------------------------------------------------------------------

// Start-up, once: the 81 aircraft and pilot records. Nonzero on failure (error state 2 with
// 5475 or 5476).
int LoadFlightData();
// Between flights: the records freed and allocated again, cleared (5475 on failure).
void FreeAircraftRecords();
int AllocAircraftRecords();
// Creates the aircraft of `slot` at the airfield placement with g_curPlaneType,
// g_curCountry and g_curStation; isOwn 1 for the player's aircraft.
void CreatePlaneSlot(int placement, int slot, int isOwn);
void ApplyAircraftType(Aircraft& a);
void ClearSurfaceObject(Aircraft& a);
// The pilot leaves: 1 when he is now falling (or nothing happened), 0 after a bail-out on
// the ground at speed: the view then tumbles for 180 ticks (StepBailOutTumble) and the
// flight ends.
int BailOutPilot(Aircraft& a);
// One frame of the ground bail-out tumble; returns 1 once it is over.
int StepBailOutTumble(Aircraft& a, uint32_t now);
void PullRipcord(Aircraft& a);
void OpenParachute(Aircraft& a);
void SetVisualFlags(const Aircraft& a);
void ApplyStickScaling(Aircraft& a);

// ---- rounding and roots ---------------------------------------------------------------

// (p + 8192) >> 14 for p >= 0, -((8192 - p) >> 14) below.
inline int32_t Rnd14(int64_t p) {
    return p >= 0 ? static_cast<int32_t>((p + 8192) >> 14)
                  : -static_cast<int32_t>((8192 - p) >> 14);
}
// True for the player's own aircraft flown with the complex flight model.
inline bool Complex(const Aircraft& a) { return a.slot == 0 && (g_flightOptions & kOptComplexModel); }
// A divisor kept at 1 or more.
inline int32_t Max1(int32_t v) { return v < 1 ? 1 : v; }
// The integer square root (truncated) of a non-negative value; 0 for negatives.
int32_t IntRoot(int64_t v);
// Approximate 3-D distance of three absolute differences.
int32_t ApproxDistance3(int32_t dx, int32_t dy, int32_t dz);
// An angle brought into -1800..1799 (normalised bank and pitch) ...
int16_t WrapTenths(int32_t angle);
// ... or into -1800..1800 with 1800 kept.
int16_t WrapTenthsClosed(int32_t angle);

// ---- attitude matrices ------------------------------------------------------------------

// The attitude matrix of the angle pairs (2.14 sines and cosines); first column the nose,
// second the left wing, third the roof.
void OrientFromAngles(int16_t* out, int16_t sp, int16_t cp, int16_t sh, int16_t ch, int16_t sb,
                      int16_t cb);
// Heading and pitch sines and cosines from the angles, then orient from them and the bank pair.
void BuildOrientation(Aircraft& a);
// orient = orient x L, L the matrix of the increments (pitch, yaw and roll pairs).
void ApplyAttitudeIncrements(Aircraft& a, int16_t sr, int16_t cr, int16_t sp, int16_t cp,
                             int16_t sy, int16_t cy);
// The same on pathOrient.
void BuildPathMatrix(Aircraft& a, int16_t sr, int16_t cr, int16_t sp, int16_t cp, int16_t sy,
                     int16_t cy);
// pathOrient from the climb angle pair (a sine, b cosine) and the track pair (c, d).
void BuildFlightPathMatrix(Aircraft& a, int16_t sa, int16_t ca, int16_t st, int16_t ct);
// viewOrient turned about its third axis.
void RotateViewMatrix(Aircraft& a, int16_t s, int16_t c);
// Heading and pitch (0..3599) and their pairs from orient.
void ComputeAttitudeAngles(Aircraft& a);
// Bank and its pair from orient.
void ComputeBankFromMatrix(Aircraft& a);
// The bank angle of orient once heading and pitch are taken out (0..3599).
int16_t BankFromAttitude(const Aircraft& a);
// Rescales the angle pairs to unit length and rebuilds orient (not near the vertical).
void RenormalizeOrientation(Aircraft& a);
// Keeps the pitch of an aircraft on the ground within its gear's range.
void ClampGroundPitch(Aircraft& a);

// ---- controls and motion ---------------------------------------------------------------

void UpdateThrottle(const PlaneData& t, uint32_t now, Aircraft& a);
// An aircraft placed with its engines running: the lever and the engines' setting at
// `setting`, and with them the windmilling propeller's drag term of that setting (left at the
// set-up's 205, a full-power start flew with the drag of a quarter-throttle propeller until
// the throttle first moved).
void SetThrottleSetting(Aircraft& a, int16_t setting);
void UpdateAircraftSystems(Aircraft& a, uint32_t now);

// ---- engine and forces ------------------------------------------------------------------

int32_t AirTemperature(int32_t altitude);
int32_t MachNumber(int32_t speed, int32_t altitude, Aircraft& a);
void AddBuffet(int32_t amount);
void ResetBuffet();
void PathAngle(Aircraft& a);
int ComputePlaneForces(uint32_t now, int n, Aircraft& a);
void BurnFuel(int n, const PlaneData& t, Aircraft& a);
void DamageAircraftSystems(int n, const PlaneData& t, Aircraft& a);
void SpinStep(int n, Aircraft& a, const PlaneData& t);
int IntegrateFlight(int n, int16_t oldClimb, int16_t x, int16_t y, int16_t z, Aircraft& a);
int IntegrateStalledFlight(int n, int16_t oldClimb, int32_t thrust, int32_t drag, int32_t lift,
                           int32_t weight, Aircraft& a);

// ---- engines, gear, damage --------------------------------------------------------------

void CutEngines(Aircraft& a);
void StopAllEngines(Aircraft& a);
void StartEngineSounds(Aircraft& a, int mask);
void ResetEngineStart(Aircraft& a);
// Gear operation 1 or 2 (the pilots' OperateGear): moves the landing gear.
void ToggleGear(int request, Aircraft& a);
void ApplyAircraftDamage(int thrustLevel, int propLevel, int controlLevel, int leak,
                         int engineDamage, int damageFlags, Aircraft& a);
void SpawnAircraftDebris(Aircraft& a);
int DebrisColour(int type);

// ---- other players' aircraft ------------------------------------------------------------

// Advances every other player's aircraft to the game tick (g_gameTick).
void UpdateRemoteAircraft();
void AdvanceRemoteAircraft(int index, uint32_t now, int snap);
void ExtrapolateMotion(int index, int32_t ticks);
void ExtrapolatePosition(int32_t x, int32_t y, int32_t z, int32_t* ox, int32_t* oy, int32_t* oz,
                         int32_t ticks, int index);

// ---- ground vehicles and persons --------------------------------------------------------

int ComputeVehicleForces(uint32_t now, int n, Aircraft& a);
int VehicleEngineRpm(int gear, const PlaneData& t, const Aircraft& a);
void PersonStep(uint32_t now, int n, Aircraft& a);

// ---- ground probe and engine heat -------------------------------------------------------

struct GroundProbeResult {
    int32_t object = 0;
    double distance = -1.0;
    int32_t point[3] = {0, 0, 0};
    int32_t normal[3] = {0, 0, 0};
};
extern GroundProbeResult g_groundProbe[kAircraftSlots];

int ProbeSegment(int slot, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                 int32_t z1, int32_t mode);
int32_t GetProbeObject(int slot);
void GetProbePoint(int slot, int32_t* point);
void ProbeGround();
// The ground under the work aircraft looked for from `top` (1/128 m) down, whatever its
// height: the flight set-up places an aircraft on a field or deck at any height with it.
void ProbeGroundFrom(int32_t top);
// How far above its placement's height a placed aircraft's ground is looked for (1/128 m).
constexpr int32_t kPlacementProbeAbove = 4000 * 128;
// Stands an aircraft on its wheels on the ground under its place (looked for from
// kPlacementProbeAbove over its height down): the flight set-up's placement, and an aircraft
// moved on the ground after it (a member's place in the line, the player's field).
void StandOnTheGround(Aircraft& a);
int ResetGroundProbe();
void ResetEngineHeat(Aircraft& a);
void UpdateEngineHeat(Aircraft& a, int n);

// ---- autopilot --------------------------------------------------------------------------

// The steering routine of the computer pilots, installed by them: asked for a bank error
// (and may replace the pitch error); returns true when it steers.
using SteerToPointFn = bool (*)(Aircraft& a, int32_t* bankError, int32_t* pitchError);
void SetSteerToPoint(SteerToPointFn fn);
void SetAutopilot(int on, Aircraft& a);
void ResetAutopilot(Aircraft& a);
void SetAutopilotGains(Aircraft& a);
void AutopilotStep(int dt, Aircraft& a);

// ---- step and readouts ------------------------------------------------------------------

void StepAircraft(uint32_t now);
// The judgement of an aircraft on the ground after n steps: landing, crash, ditching or the
// touchdown of a bailed-out pilot.
void JudgeTouchdown(Aircraft& a, int n, uint32_t now);
void UpdateInstrumentReadouts(Aircraft& a);

// ---- flight messages --------------------------------------------------------------------

// The text of a flight string (10001..10433) from the installed loader, else the built-in
// English text; empty when unknown.
const char* FlightString(int id);
// Shows a flight string as a message line (kind 0).
void ShowFlightMessage(int id);
// The loader of flight strings in the player's language (null: built-in English texts only);
// the flight screen's string tables install theirs when they load.
void SetFlightStringLoader(StringLoaderFn loader);
