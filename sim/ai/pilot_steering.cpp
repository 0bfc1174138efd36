/*
 * Flies the computer pilots. UpdateComputerPilots goes through the slots after the own one; for
 * each, UpdateComputerPilot lets React interrupt for an emergency and runs the pilot's program
 * when it is due, then steers at the goal if autopilot bit 4 is set. GoalGeometry leaves the
 * bearing, elevation and distance of the goal in PilotData for this. Angles are in tenths of a
 * degree, and distances are given in yards.
 */
#include "sim/ai/pilot_steering.h"

#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "sim/ai/ai_group.h"
#include "sim/ai/driver_interpreter.h"
#include "sim/ai/navigation_actions.h"
#include "sim/ai/radio.h"
#include "core/game_random.h"
#include "sim/flight_hooks.h"
#include "sim/flight_model.h"

namespace {

// Brings an angle into -1800..1800 so that a turn goes the short way: goal heading 100 against
// heading 3500 gives -3400, which becomes 200, a 20 degree turn.
int16_t Wrap(int32_t a) {
    while (a > 1800) a -= 3600;
    while (a < -1800) a += 3600;
    return static_cast<int16_t>(a);
}

int64_t Root64(int64_t v) { return v <= 0 ? 0 : static_cast<int64_t>(std::sqrt(static_cast<double>(v))); }

}  // namespace

// Differences are widened to 64 bits before squaring, as 100000 squared no longer fits in 32.
int32_t DistanceTo3D(const Aircraft& a, int32_t x, int32_t y, int32_t z) {
    const int64_t dx = static_cast<int64_t>(x) - a.posX, dy = static_cast<int64_t>(y) - a.posY;
    const int64_t dz = static_cast<int64_t>(z) - a.altitudeCoarse;
    return WorldToYards(Root64(dx * dx + dy * dy + dz * dz));
}

int32_t DistanceTo2D(const Aircraft& a, int32_t x, int32_t y) {
    const int64_t dx = static_cast<int64_t>(x) - a.posX, dy = static_cast<int64_t>(y) - a.posY;
    return WorldToYards(Root64(dx * dx + dy * dy));
}

// 0 lies along +x and 900 along +y, with results from 0 to 3599. A zero offset has no direction
// and yields 0.
int16_t HeadingTo(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return 0;
    int32_t h = static_cast<int32_t>(std::lround(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 1800.0 / M_PI));
    if (h < 0) h += 3600;
    if (h >= 3600) h -= 3600;
    return static_cast<int16_t>(h);
}

void GoalGeometry(const Aircraft& a, PilotData& p) {
    const int64_t dx = static_cast<int64_t>(p.goalX) - a.posX, dy = static_cast<int64_t>(p.goalY) - a.posY;
    const int64_t dz = static_cast<int64_t>(p.goalZ) - a.altitudeCoarse;
    const int64_t flat = Root64(dx * dx + dy * dy);
    p.goalDistance = WorldToYards(Root64(flat * flat + dz * dz));
    const int16_t h = HeadingTo(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    p.goalHeading = h;
    p.relBearing = Wrap(h - a.heading);
    // Adding 1 keeps the flat leg above zero when the goal is straight overhead. With dz 1000 and
    // flat 9999 the result is 57, or 5.7 degrees.
    p.goalElevation = static_cast<int16_t>(std::lround(std::atan2(static_cast<double>(dz),
                                                                   static_cast<double>(flat) + 1.0) * 1800.0 / M_PI));
}

// Gives the slope of the straight line down to the goal as a negative angle: 400 across and 300
// down make a cosine of 0.8 and an angle of -369. For a goal level with or above the aircraft it
// returns false and leaves angle unwritten.
bool DiveAngle(const Aircraft& a, const PilotData& p, int16_t* angle) {
    const int64_t dx = static_cast<int64_t>(p.goalX) - a.posX, dy = static_cast<int64_t>(p.goalY) - a.posY;
    const int64_t dz = static_cast<int64_t>(p.goalZ) - a.altitudeCoarse;
    const int64_t d = Root64(dx * dx + dy * dy + dz * dz);
    if (d == 0 || dz >= 0) return false;
    double c = static_cast<double>(Root64(dx * dx + dy * dy)) / static_cast<double>(d);
    if (c > 1.0) c = 1.0;  // rounding of the roots can pass 1: arccos stays defined
    if (c < 0.0) c = 0.0;
    *angle = static_cast<int16_t>(-std::lround(std::acos(c) * 1800.0 / M_PI));
    return true;
}

// Aims at the goal at once and sets autopilot bit 4, which makes UpdateComputerPilot repeat the
// aiming on later updates. The own aircraft is left alone unless the computer flies it.
void Steer(Aircraft& a, PilotData& p) {
    if (&a == g_aircraft[0] && !(a.flags & kAircraftComputer)) return;
    GoalGeometry(a, p);
    // Climb or descend towards the goal altitude: up to 15 degrees of path.
    int32_t pitch = p.goalElevation;
    if (pitch > 150) pitch = 150;
    if (pitch < -150) pitch = -150;
    a.stickPitch = static_cast<int16_t>(pitch);
    a.autopilotMode |= 1 | 2 | 4;
    KeepFormation(a, p, true);
}

namespace {

// The drivers the pilot update starts itself.
constexpr int kDriverStall = 23;
constexpr int kDriverBelowFloor = 30;
constexpr int kDriverDitch = 69;

// The list must not be empty. The returned pointer stays valid because the texts passed are string
// literals, which outlive the list.
const char* OneOf(std::initializer_list<const char*> texts) {
    const uint32_t n = static_cast<uint32_t>(texts.size());
    return texts.begin()[GameRandom(n)];
}

// The pilot gives up: no target, last in the flight.
void GiveUp(PilotData& p) {
    p.targetSlot = -1;
    if (p.group) MoveGroupMemberToEnd(p.group, &p);
    if (p.aircraft) JettisonStores(*p.aircraft);
}

// Starts at most one emergency driver per call. The order of the tests is the precedence: dead
// engines win over damage, damage over a stall, and a stall over the floor altitude.
void React(Aircraft& a, PilotData& p) {
    if (p.interruptFlags & 1) return;
    if (a.handling & 0x20) return;  // ground vehicles
    if (a.type == 19 || a.type == 20) return;
    if (a.groundContact) return;  // down already: a stopped engine or the floor is no emergency
    // One bit per engine: four engines give 15, so enginesDead of 7 is not yet a dead stick. The
    // engineCount test below matters, since with no engines the mask would be 0 and match at once.
    const int16_t allEngines = static_cast<int16_t>((1 << a.engineCount) - 1);
    const bool deadStick = a.engineCount > 0 && (a.enginesDead & allEngines) == allEngines &&
                           (p.nerve > 0 || a.altitudeCoarse < 1000) && !(p.group && p.group->planFuel == 0);
    if (deadStick) {
        if (!(p.spoken & (1u << 13))) {
            p.spoken |= 1u << 13;
            SendDroneRadio(&p, SpeechText(kSpeechDeadStick, {"I'm deadstick!", "I've lost power!", "I'm a glider!"}));
        }
        GiveUp(p);
        InterruptPilot(&p, kDriverDitch);
    } else if (a.hitPoints < p.nerve) {
        SendDroneRadio(&p, OneOf({"Ditching...", "Can't make it to the airfield...ditching...",
                                  "Can't make it back...ditching...", "My crate's shot up...ditching...",
                                  "Looking for a place to put her down."}));
        GiveUp(p);
        InterruptPilot(&p, kDriverDitch);
    } else if (a.stalled && a.climbRate < 0 && a.altitude >= 3841) {
        InterruptPilot(&p, kDriverStall);
    } else if (a.altitude < p.floorAltitude) {
        InterruptPilot(&p, kDriverBelowFloor);
    }
}

}  // namespace

bool UpdateComputerPilot(Aircraft& a, uint32_t now) {
    if (!(a.flags & kAircraftInUse) || !(a.flags & kAircraftComputer) || !a.pilot) return false;
    PilotData& p = *a.pilot;
    if (!p.program) return false;
    if (p.nextRun <= now) {
        SelectAircraft(&a);
        React(a, p);
        if (!RunPilotProgram(a, p, now)) return false;
        // Landed and done: home over our own ground, else taken prisoner half the time.
        if (a.flags & 0x10) {
            const int32_t c = Hooks().NearestSiteCountry(a.fineX, a.fineY);
            Hooks().EndAircraftFlight(a, c == p.country || GameRandom(2) == 0 ? 0 : 13);
        }
    }
    // Runs on each call, not just when the program is due, so the aircraft keeps tracking its goal
    // between program runs. The geometry is worked out afresh because the aircraft has moved
    // since.
    if (a.autopilotMode & 4) {
        GoalGeometry(a, p);
        int32_t pitch = p.goalElevation;
        if (pitch > 150) pitch = 150;
        if (pitch < -150) pitch = -150;
        a.stickPitch = static_cast<int16_t>(pitch);
        KeepFormation(a, p);
    }
    return true;
}

void UpdateComputerPilots(uint32_t now) {
    for (int slot = 1; slot < g_numAircraft && slot < kAircraftSlots; ++slot)
        if (g_aircraft[slot]) UpdateComputerPilot(*g_aircraft[slot], now);
    StepAIGroups(now);
}
