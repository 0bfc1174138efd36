// Conditions and actions of the driver instruction set. Numbers the machine does not know
// give false (conditions above 40 are always true) and do nothing (actions).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/attack_actions.h"
#include "pilots/crew_escape.h"
#include "pilots/navigation_actions.h"
#include "pilots/radio.h"
#include "pilots/sensing.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/pilot_common.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {

// True when the air load on lowered gear would wreck it now.
bool GearOverspeed(const Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    return t && a.dynPressure > t->gearMaxPressure;
}

// One turn of 3600 taken off or put on: enough for the differences of two angles.
int16_t WrapOnce(int32_t a) {
    if (a > 1800) a -= 3600;
    else if (a < -1800) a += 3600;
    return static_cast<int16_t>(a);
}

// Speed from a waypoint: 0 means no speed hold and lever 180.
void SpeedFromWaypoint(Aircraft& a, const GroupWaypoint& w) {
    if (w.speed == 0) {
        a.autopilotMode &= ~8;
        a.throttleLever = 180;
    } else {
        a.autopilotMode |= 8;
        a.aiManeuver = static_cast<int16_t>(w.speed);
    }
}

void GoalFromWaypoint(PilotData& p, const GroupWaypoint& w) {
    p.goalX = w.x;
    p.goalY = w.y;
    p.goalZ = w.altitude / 78;  // 1/128 m to world units (78/128 m)
}

// A free bit of `spoken`: the withdrawal was acknowledged once already.
constexpr uint32_t kSpokenWithdrawalAck = 0x8000;

// Gives up the fight: no target, last in the flight.
bool GiveUp(PilotData& p) {
    ReleaseTarget(p, p.targetSlot);
    if (p.group) MoveGroupMemberToEnd(p.group, &p);
    if (p.aircraft) JettisonStores(*p.aircraft);
    return true;
}

bool Once(PilotData& p, uint32_t bit) {
    if (p.spoken & bit) return false;
    p.spoken |= bit;
    return true;
}

const char* HomeText() {
    return OneOf({"  Heading back to base.", "  Heading for home.", "  Will try to make it home.", "  Breaking off."});
}

bool Withdrawal(Aircraft& a, PilotData& p) {
    if (p.signals & kPilotWithdrawing) {
        // Said once: the condition is tested on every run while the pilot heads home.
        if (Once(p, kSpokenWithdrawalAck))
            SendDroneRadio(&p, SpeechText(kSpeechAcknowledge, {"Roger.", "Understood.", "Roger that.", "Acknowledged.", "Got it."}) +
                                   OneOf({"  Aborting the mission.", "  Turning tail for home.",
                                          "  Heading for the barn...now!", "  Let's get the heck out of here!"}));
        return GiveUp(p);
    }
    const WeaponState& w = a.weaponState;
    if (static_cast<int64_t>(w.ammunition) * 30 < static_cast<int64_t>(w.fullAmmunition) * 2) {
        p.signals |= kPilotWithdrawing;
        SendDroneRadio(&p, SpeechText(kSpeechOutOfAmmo, {"Bingo ammo!", "No ammo!", "Out of bullets!"}) + HomeText());
        return GiveUp(p);
    }
    if (static_cast<int64_t>(a.fuel) * 30 < static_cast<int64_t>(a.fuelCapacity) * 2) {
        if (Once(p, 0x40))
            SendDroneRadio(&p, SpeechText(kSpeechOutOfFuel, {"I'm out of fuel!", "Fuel critical here!", "Bingo fuel."}) + HomeText());
        p.signals |= kPilotWithdrawing;
        return GiveUp(p);
    }
    if (a.hitPoints < 42 || a.smoking) {
        if (Once(p, 0x20))
            SendDroneRadio(&p, SpeechText(kSpeechOnFire, {"I'm on fire!", "My crate's blowing smoke!"}) +
                                   OneOf({"  Breaking off.", "  Trying to coax it home.", "  Will try to make it home.",
                                          "  Heading for home."}));
        p.signals |= kPilotWithdrawing;
        return GiveUp(p);
    }
    return false;
}

}  // namespace

bool TestDriverCondition(Aircraft& a, PilotData& p, AIGroup* group, int n) {
    (void)group;
    switch (n) {
    case 2: return std::abs(WrapOnce(p.goalHeading - a.heading)) < 5;
    case 3: return a.orient[8] < 0;
    case 4: return std::abs(WrapOnce(a.stickRoll - a.bank)) < 5;
    case 6: return a.stalled != 0;
    case 0: case 5: return true;
    case 34: {
        if (!group || group->morale == 3) return false;
        CountNearby(a, p, ProfileValue(p, 16), group->morale == 0);
        const int e = group->enemiesNear, f = group->friendsNear;
        const bool leave = group->morale == 0 ? f < 2 * e : group->morale == 1 ? f < e : 2 * f < e;
        if (leave) {
            if (!(a.flags & 0x8)) {
                if (Once(p, 0x8)) SendDroneRadio(&p, SpeechText(kSpeechDisengage, {"Let's get out of here!"}));
            } else {
                if (Once(p, 0x200)) SendDroneRadio(&p, SpeechText(kSpeechBomberTurnsBack, {"Time to leave!"}));
                group->signals |= kGroupReleaseBombs;
            }
            group->signals = static_cast<uint16_t>(group->signals & ~0x10);
        }
        return leave;
    }
    case 35: return Withdrawal(a, p);
    case 36: return !(p.signals & 0x1000);
    case 37: return (p.signals & 0x4000) != 0;
    case 39: {
        const Aircraft* t = TargetOf(p);
        return t && t->groundContact != 0;
    }
    case 40: return p.partner >= 0;
    case 1: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 17:
    case 19: case 20: case 21: case 22: case 23: case 25: case 26: case 27: case 28: case 29:
    case 30: case 31: case 32: case 33: case 38:
        return TestAttackCondition(a, p, group, n);
    case 16: case 18: case 24: return TestNavigationCondition(a, p, group, n);
    default: return n > 40;
    }
}

bool TestGroupCondition(Aircraft& a, PilotData& p, AIGroup* group, int n, int32_t v) {
    if (n < 0) return !TestGroupCondition(a, p, group, -n, v);  // a negative number tests "not"
    const int32_t height = a.altitude - a.terrainHeight;  // 1/128 m
    switch (n) {
    case 1: return p.goalDistance < v;
    case 2: {
        const Aircraft* t = TargetOf(p);
        return (t ? DistanceTo3D(a, t->posX, t->posY, t->altitudeCoarse) : 100000) < v;
    }
    case 3: return v < a.airspeed * 31 / 1024;
    case 4: return std::abs(SignedPitch(a.pitch)) < v;
    case 5: return v > 0 && GameRandom(static_cast<uint32_t>(v)) == 0;
    // Height in metres against the goal altitude in metres (world units x 78/128).
    case 6: return v < height / 128 - static_cast<int32_t>(static_cast<int64_t>(p.goalZ) * 78 / 128);
    case 7: return (p.signals & static_cast<uint32_t>(v)) != 0;
    case 8: return (p.signals & static_cast<uint32_t>(v)) == 0;
    case 11: return (p.orders & static_cast<uint32_t>(v)) != 0;
    case 12: return v < height / 128;
    case 13: return std::abs(p.relBearing) < v;
    case 17: return a.fuelCapacity > 0 && v < static_cast<int32_t>(static_cast<int64_t>(a.fuel) * 100 / a.fuelCapacity);
    case 19: return v < SignedPitch(a.pitch);
    case 20: return group && group->pilot && (group->pilot->signals & static_cast<uint32_t>(v)) != 0;
    case 22: return group && (group->signals & v) != 0;
    case 24: {
        const Aircraft* t = TargetOf(p);
        return (t ? DistanceTo2D(a, t->posX, t->posY) : 100000) < v;
    }
    case 9: case 10: case 14: case 15: case 16: case 18: case 21: case 23: case 25: case 26:
        return TestAttackGroupCondition(a, p, group, n, v);
    // The waypoint the record flies to: its action is v (30), its action's parameter is v (31).
    // Carries a torpedo (v 1) or not (v 0).
    case 32: return ((a.handling & kHandlingTorpedo) && a.altLoad != 0 && a.ordnanceCount > 0) == (v != 0);
    // An enemy aircraft for the flight to go after, within v (world units): reported by its
    // side's headquarters over its own ground or else in sight (33), in sight only (34).
    case 33: case 34: {
        int s = n == 33 ? FindInterceptTarget(a, p, v, true) : -1;
        if (s < 0) s = FindInterceptTarget(a, p, v, false);
        if (group) group->vectorSlot = static_cast<int16_t>(s);
        return s >= 0;
    }
    // An enemy on the tail, noticed and called out but not taken as the target (35).
    case 35: return NoticeAttacker(a, p);
    case 30: case 31: {
        if (!group || p.waypoint > group->lastWaypoint) return false;
        const GroupWaypoint& w = group->waypoints[p.waypoint];
        return (n == 30 ? w.action : w.mode) == v;
    }
    default: return false;
    }
}

namespace {

// Range (yards) inside which a strafing pilot opens fire on his ground target, and the sight's
// half-width (tenths of a degree) across and along the line of the run: on a shallow run a
// small error in the sight's height moves the strike far along the ground.
constexpr int32_t kStrafeRange = 800;
constexpr int32_t kStrafeCone = 20;
constexpr int32_t kStrafeElevationCone = 10;

// Action 58, strafing: the guns point along the nose, which lies the angle of attack off the
// path the steering flies. The goal becomes the point above (or below) the target on the
// ground (2 units up, as in a put-down) that brings the nose onto the target, and a burst
// starts when the target lies in the gunsight within range.
void StrafeAction(Aircraft& a, PilotData& p) {
    p.goalZ = 2;
    GoalGeometry(a, p);
    int32_t pitch = a.pitch > 1800 ? a.pitch - 3600 : a.pitch;
    int32_t e = p.goalElevation - pitch;
    if (e > 1800) e -= 3600;
    if (e < -1800) e += 3600;
    const bool inSight = p.goalDistance < kStrafeRange && std::abs(p.relBearing) < kStrafeCone &&
                         std::abs(e) < kStrafeElevationCone;
    const double flat = std::hypot(static_cast<double>(p.goalX) - a.posX, static_cast<double>(p.goalY) - a.posY);
    const double aoa = static_cast<double>(a.aoa) * M_PI / 1800.0;
    p.goalZ = 2 + static_cast<int32_t>(std::lround(-flat * std::tan(aoa)));
    if (inSight && a.weaponState.hasGuns && a.weaponState.ammunition > 0) StartGunBurst(a);
}

// Action 67, the aim of a strafing run: the enemy vehicle or aircraft on the ground nearest
// the target waypoint, within kStrafeAbout of it (a column on the road, aircraft parked on a
// field); with none there the goal stays the waypoint that action 29 gave.
constexpr int64_t kStrafeAbout = 1500;  // world units (about 900 m)

void StrafeTargetAction(Aircraft& a, PilotData& p, const AIGroup* group) {
    if (!group || p.waypoint > group->lastWaypoint) return;
    const GroupWaypoint& w = group->waypoints[p.waypoint];
    const Aircraft* best = nullptr;
    int64_t bestD2 = kStrafeAbout * kStrafeAbout;
    for (int s = 0; s < g_numAircraft && s < kAircraftSlots; ++s) {
        const Aircraft* o = g_aircraft[static_cast<size_t>(s)];
        if (!o || !(o->flags & kAircraftInUse) || o == &a || o->country == a.country || o->type == 19 || o->type == 20)
            continue;
        if (o->vehicleClass != kClassGroundVehicle && !o->groundContact) continue;
        const int64_t dx = static_cast<int64_t>(o->posX) - w.x, dy = static_cast<int64_t>(o->posY) - w.y;
        if (dx * dx + dy * dy < bestD2) {
            bestD2 = dx * dx + dy * dy;
            best = o;
        }
    }
    if (!best) return;
    p.goalX = best->posX;
    p.goalY = best->posY;
}

// Action 59, the climb-out after lift-off: wings level, the nose no higher than the program's
// climb angle (variable 1, set before) nor than the speed holds (ClimbPathForSpeed), and never
// down while the wheels are still near the runway. The gear comes up once the aircraft climbs
// clear of the ground (kGearUpHeight), the flaps once it has its climb speed.
constexpr int32_t kGearUpHeight = 10 * 128;  // 1/128 m

void ClimbOutAction(Aircraft& a) {
    a.stickRoll = 0;
    const int32_t height = a.altitude - a.terrainHeight;
    const int32_t speedPath = ClimbPathForSpeed(a);
    int32_t path = std::min<int32_t>(a.stickPitch, speedPath);
    if (height < 30 * 128) path = std::max<int32_t>(path, 10);
    a.stickPitch = static_cast<int16_t>(path);
    a.autopilotMode |= 1 | 2;
    if (height > kGearUpHeight && a.climbRate > 0 && (a.handling & kHandlingRetractGear) && a.gearDirection != 1)
        ToggleGear(1, a);
    if (speedPath >= 0 && height > kGearUpHeight) a.flapTarget = 0;
}

// The torpedo run. A torpedo let go too high or too fast breaks up on the water, and one that
// enters the water too close to the ship has no run to arm in: the run is set up from a point
// kTorpedoRunIn out from the target, flown down there to kTorpedoHeight and slowed to
// kTorpedoSpeed, so that the aircraft comes in level, low and slow and lets go while the
// torpedo still has the run ahead of it (the program tests the release window).
constexpr int32_t kTorpedoRunIn = 12000;  // world units (7.3 km)
constexpr int32_t kTorpedoHeight = 40;    // world units above the water (24 m)
constexpr int32_t kTorpedoSpeed = 62 * 64;  // 1/64 m/s (120 knots)
constexpr int32_t kBreakAwayOut = 5000;   // world units off the run's line
constexpr int32_t kBreakAwayHeight = 250; // world units above the water (150 m)

int32_t TerrainUnits(const Aircraft& a) { return a.terrainHeight * 4 / 312; }

// The goal height of a torpedo run: the run's height, aimed below it by twice the height
// still to lose, so that the aircraft goes down at once, not on the long slope to a goal
// kilometres ahead, and levels out as it comes to the height.
int32_t TorpedoGoalZ(const Aircraft& a) {
    const int32_t run = TerrainUnits(a) + kTorpedoHeight;
    const int32_t above = a.altitudeCoarse - run;
    return above > 0 ? run - std::min(2 * above, 400) : run;
}

// Action 60, the torpedo run's set-up point: kTorpedoRunIn out from the goal (the target,
// set before) back along the aircraft's course, at the run's height. The aircraft turns
// away, goes down, and turns in again from there.
void TorpedoSetUpAction(Aircraft& a, PilotData& p) {
    int16_t s, c;
    SinCosTenths(a.heading, &s, &c);
    p.goalX -= static_cast<int32_t>(static_cast<int64_t>(kTorpedoRunIn) * c / 16384);
    p.goalY -= static_cast<int32_t>(static_cast<int64_t>(kTorpedoRunIn) * s / 16384);
    p.goalZ = TorpedoGoalZ(a);
    p.side = 0;
    a.aiManeuver = static_cast<int16_t>(kTorpedoSpeed);
    a.autopilotMode |= 8;
}

// Action 61, the way out and the run in: the goal (set before) at the run's height, the
// speed held at the run's speed.
void TorpedoRunAction(Aircraft& a, PilotData& p) {
    p.goalZ = TorpedoGoalZ(a);
    a.aiManeuver = static_cast<int16_t>(kTorpedoSpeed);
    a.autopilotMode |= 8;
}

// Action 62, the break-away after a low attack: a point off to one side of the course
// (members of odd slots to the left, the others to the right, so that a flight fans out),
// climbing, at full throttle.
void BreakAwayAction(Aircraft& a, PilotData& p) {
    const int16_t heading = static_cast<int16_t>((a.heading + ((a.slot & 1) ? 2700 + 450 : 900 - 450)) % 3600);
    int16_t s, c;
    SinCosTenths(heading, &s, &c);
    p.goalX = a.posX + static_cast<int32_t>(static_cast<int64_t>(kBreakAwayOut) * c / 16384);
    p.goalY = a.posY + static_cast<int32_t>(static_cast<int64_t>(kBreakAwayOut) * s / 16384);
    p.goalZ = TerrainUnits(a) + kBreakAwayHeight;
    p.side = 0;
    a.autopilotMode &= ~8;
}

// Action 66, a vehicle under attack from the air leaves the road: its goal is a spot
// kOffRoadOut units out to one side and a little ahead (odd slots to the left, even to the
// right, so that a column scatters both ways), driven slowly, at kOffRoadSpeed.
constexpr int32_t kOffRoadOut = 80;         // world units (about 50 m)
constexpr int32_t kOffRoadSpeed = 4 * 64;  // 1/64 m/s

void OffTheRoadAction(Aircraft& a, PilotData& p) {
    const int16_t heading = static_cast<int16_t>((a.heading + ((a.slot & 1) ? 3600 - 600 : 600)) % 3600);
    int16_t s, c;
    SinCosTenths(heading, &s, &c);
    p.goalX = a.posX + kOffRoadOut * c / 16384;
    p.goalY = a.posY + kOffRoadOut * s / 16384;
    p.goalZ = TerrainUnits(a);
    p.side = 0;
    a.aiManeuver = kOffRoadSpeed;
    a.autopilotMode |= 8;
}

// Action 63, flying at the enemy the flight goes after (group conditions 33 and 34): the goal
// is where his course (held) and the flight's at the dash speed meet, at most
// kInterceptLeadSeconds ahead (out of reach: him), kInterceptAbove over him.
constexpr double kInterceptLeadSeconds = 90;
constexpr int32_t kInterceptAbove = 500;  // world units (300 m)

void InterceptAction(Aircraft& a, PilotData& p, const AIGroup* group) {
    const Aircraft* t = group && group->vectorSlot >= 0 && group->vectorSlot < kAircraftSlots
                            ? g_aircraft[static_cast<size_t>(group->vectorSlot)]
                            : nullptr;
    if (!t || !(t->flags & kAircraftInUse)) return;
    const int32_t dash = std::min<int32_t>(TypeFastSpeed(a.type), 32767);
    // His velocity and the flight's speed in world units a second; r from the leader to him.
    const double speed = t->airspeed / 39.0, own = std::max(dash, static_cast<int32_t>(a.airspeed)) / 39.0;
    const double vx = speed * t->orient[0] / 16384.0, vy = speed * t->orient[3] / 16384.0;
    const double rx = static_cast<double>(t->posX) - a.posX, ry = static_cast<double>(t->posY) - a.posY;
    // |r + v t| = own t: (v.v - own^2) t^2 + 2 r.v t + r.r = 0, the first meeting.
    const double qa = vx * vx + vy * vy - own * own, qb = 2 * (rx * vx + ry * vy), qc = rx * rx + ry * ry;
    double lead = 0;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa < 0 && disc >= 0) lead = std::min((-qb - std::sqrt(disc)) / (2 * qa), kInterceptLeadSeconds);
    p.goalX = t->posX + static_cast<int32_t>(std::lround(vx * lead));
    p.goalY = t->posY + static_cast<int32_t>(std::lround(vy * lead));
    p.goalZ = t->altitudeCoarse + kInterceptAbove;
    a.aiManeuver = static_cast<int16_t>(dash);
    a.autopilotMode |= 8;
}

}  // namespace

void DoDriverAction(Aircraft& a, PilotData& p, AIGroup* group, int n) {
    switch (n) {
    case 2:
        if ((a.handling & kHandlingRetractGear) && a.gearDirection != 1) ToggleGear(1, a);
        break;
    case 3: a.stickRoll = a.stickPitch = 0; break;
    case 5: BailOutAction(a, p, group); break;
    case 1: StartEnginesAction(a); break;
    case 4: SetFlapsAction(a); break;
    case 15: case 52: ApproachAction(a, p, group); break;
    case 16: LandingCircuitAction(a, p, group); break;
    case 18: ParachuteAction(a); break;
    case 20: ReturnPointAction(a, p, group); break;
    case 21: BombsAwayAction(a); break;
    case 25: FormationAction(group); break;
    case 53: PutDownAction(a, p); break;
    case 65: DropAction(a, p, group); break;
    case 54: HeadForFieldAction(a, p); break;
    case 55: FastSpeedAction(a); break;
    case 43: p.savedWaypoint = p.waypoint; break;
    case 44: p.waypoint = static_cast<uint8_t>(p.savedWaypoint > 0 ? p.savedWaypoint - 1 : 0); break;
    case 6: case 31: Steer(a, p); break;
    case 7: case 8: case 9: case 10: case 11: case 12: case 23: case 35: case 37: case 38: case 40:
    case 41: case 42: case 45: case 46: case 47: case 48: case 49: case 51: case 56: case 57: case 64: case 70:
        DoAttackAction(a, p, group, n);
        break;
    case 13:
        a.stickPitch = 0;
        Steer(a, p);
        if (a.aiManeuver != 0) a.autopilotMode |= 8;
        break;
    case 14:
        // A computer pilot lowers the gear only below the speed it can stand: down at more,
        // the air load would wreck it. The landing circuit asks again at each point.
        if ((a.handling & kHandlingRetractGear) && a.gearDirection != 2 && !GearOverspeed(a)) ToggleGear(2, a);
        break;
    case 17: --p.countdown; break;
    case 19: a.flags = static_cast<int16_t>(a.flags | 0x10); break;
    case 22:
        // Home: the return point once one is chosen, else where the pilot started.
        p.goalX = p.homeSet ? p.homeX : p.startX;
        p.goalY = p.homeSet ? p.homeY : p.startY;
        if (p.homeSet) p.goalZ = p.homeZ;
        ReportCourseToPlayer(group, p);
        break;
    case 24:
        a.aiManeuver = 0;
        a.autopilotMode &= ~8;
        a.throttleLever = 0;
        break;
    case 26: {
        int16_t s, c;
        SinCosTenths(a.heading, &s, &c);
        p.goalX = a.posX + static_cast<int32_t>(30000LL * c / 16384);
        p.goalY = a.posY + static_cast<int32_t>(30000LL * s / 16384);
        p.goalZ = a.altitudeCoarse;
        a.throttleLever = 150;
        break;
    }
    case 27:
        p.waypoint = 1;
        if (group && group->lastWaypoint >= 1) {
            GoalFromWaypoint(p, group->waypoints[1]);
            SpeedFromWaypoint(a, group->waypoints[1]);
            ReportCourseToPlayer(group, p);
        }
        break;
    case 28:
        // The last waypoint is flown to as well (the plan's final leg).
        p.waypoint = static_cast<uint8_t>(p.waypoint + 1);
        if (group && p.waypoint <= group->lastWaypoint) {
            GoalFromWaypoint(p, group->waypoints[p.waypoint]);
            SpeedFromWaypoint(a, group->waypoints[p.waypoint]);
            ReportCourseToPlayer(group, p);
        }
        break;
    case 29:
        if (group && p.waypoint <= group->lastWaypoint) {
            GoalFromWaypoint(p, group->waypoints[p.waypoint]);
            SpeedFromWaypoint(a, group->waypoints[p.waypoint]);
            group->attentiveness = group->baseAttentiveness;
            for (PilotData* m = group->members; m; m = m->next) m->spoken = 0;
            ReportCourseToPlayer(group, p);
        }
        a.autopilotMode &= ~16;
        break;
    case 30: {
        // Density ratio in thousandths at the aircraft's height in metres.
        const int32_t r = GetDensityRatio(a.altitude / 128);
        if (r > 0) {
            const double s = std::sqrt(static_cast<double>(52301824 / r) * 1000.0);
            a.aiManeuver = static_cast<int16_t>(s > 32767.0 ? 32767 : s);
        }
        a.autopilotMode |= 8;
        break;
    }
    case 33: case 34: {
        int16_t s, c;
        SinCosTenths(a.heading, &s, &c);
        p.goalX = a.posX - static_cast<int32_t>(8192LL * c / 16384);
        p.goalY = a.posY - static_cast<int32_t>(8192LL * s / 16384);
        p.goalZ = a.altitudeCoarse + (n == 33 ? -1000 : 1000);
        a.autopilotMode |= 8;
        a.aiManeuver = static_cast<int16_t>(n == 33 ? 7232 : 19200);
        break;
    }
    case 39: {
        // Escort: the target is the leader of the group to escort.
        if (!group) break;
        group->escortGroupId = p.rendezvous;
        const AIGroup* escorted = nullptr;
        for (const AIGroup* g = g_aiGroups; g; g = g->next)
            if (g->id == static_cast<uint16_t>(p.rendezvous)) {
                escorted = g;
                break;
            }
        if (escorted && escorted->leader) {
            SetTarget(p, escorted->leader->slot, 0);
        } else {
            if (&a != g_aircraft[0]) SendDroneRadio(&p, "We're unable to locate the other aircraft.");
            SetTarget(p, -1, 0);
        }
        break;
    }
    case 58: StrafeAction(a, p); break;
    case 59: ClimbOutAction(a); break;
    case 60: TorpedoSetUpAction(a, p); break;
    case 61: TorpedoRunAction(a, p); break;
    case 62: BreakAwayAction(a, p); break;
    case 63: InterceptAction(a, p, group); break;
    case 66: OffTheRoadAction(a, p); break;
    case 67: StrafeTargetAction(a, p, group); break;
    case 36:
        a.stickPitch = 100;
        a.stickRoll = 0;
        a.autopilotMode = 0xb;
        a.aiManeuver = 19200;
        break;
    default: break;
    }
}
