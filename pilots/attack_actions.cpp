#include "pilots/attack_actions.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/dogfight.h"
#include "pilots/driver_program.h"
#include "pilots/gunnery.h"
#include "pilots/navigation_actions.h"
#include "pilots/pilot_steering.h"
#include "pilots/sensing.h"
#include "pilots/pilot_common.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/player_slots.h"

// Row 0 circles 13000 units about the start point at 5000 units up; row 1 circles 2500 units
// about the current waypoint at its height.
const PatternRow kPatternTable[2] = {
    {0, 8, {{13000, 0, 5000}, {9100, 9100, 5000}, {0, 13000, 5000}, {-9100, 9100, 5000},
            {-13000, 0, 5000}, {-9100, -9100, 5000}, {0, -13000, 5000}, {9100, -9100, 5000}}},
    {2, 8, {{2500, 0, 0}, {1768, 1768, 0}, {0, 2500, 0}, {-1768, 1768, 0},
            {-2500, 0, 0}, {-1768, -1768, 0}, {0, -2500, 0}, {1768, -1768, 0}}},
};

namespace {

constexpr uint32_t kSignalStopScanning = 0x100;
constexpr uint32_t kSignalDiving = kPilotDiveBombing;
constexpr uint32_t kSignalEscortSide = 0x20;
constexpr int16_t kFullSpeed = 19200;  // 300 m/s: as fast as the aircraft goes

// The signals of the flight record of the aircraft's group (null: none).
PilotData* GroupRecordOf(const Aircraft* t) {
    if (!t || !t->pilot || !t->pilot->group) return nullptr;
    return t->pilot->group->pilot;
}

// Hit size of an aircraft in the units of its shape's size word (24 to a world unit).
int32_t GunTargetSize(const Aircraft& t) {
    if (t.shapeSize24 > 0) return t.shapeSize24 * 24;
    return SizeClass(t.type) ? 288 : 144;
}

void GoalAt(PilotData& p, const Aircraft& t, int32_t dz = 0) {
    p.goalX = t.posX;
    p.goalY = t.posY;
    p.goalZ = t.altitudeCoarse + dz;
}

void SetSpeedHold(Aircraft& a, int32_t speed) {
    a.autopilotMode |= 8;
    a.aiManeuver = static_cast<int16_t>(speed < 32767 ? speed : 32767);
}

void PatternPointGoal(PilotData& p, AIGroup* group) {
    if (p.pattern < 0 || p.pattern > 1 || p.side < 0 || p.side > 12) return;
    const PatternRow& row = kPatternTable[p.pattern];
    const PatternPoint& pt = row.points[p.side];
    p.goalX = pt.x;
    p.goalY = pt.y;
    p.goalZ = pt.z;
    if (row.kind == 0) {
        p.goalX += p.startX;
        p.goalY += p.startY;
    } else if (row.kind == 2 && group && p.waypoint <= group->lastWaypoint) {
        const GroupWaypoint& w = group->waypoints[p.waypoint];
        p.goalX += w.x;
        p.goalY += w.y;
        p.goalZ += w.altitude / 78;  // 1/128 m to world units
    }
}

void NextPatternPoint(PilotData& p, AIGroup* group) {
    p.side = static_cast<int16_t>(p.side + 1);
    if (p.pattern == 0 || p.pattern == 1) p.side = static_cast<int16_t>(p.side & 7);
    PatternPointGoal(p, group);
}

// The attack from astern: the point flown to behind the target and above him (world units),
// and the sector astern (tangent of its half angle, and its depth) the gun attack starts in.
constexpr double kSternOffset = 500, kSternAbove = 100;
constexpr double kSternCone = 0.58, kSternReach = 900;

}  // namespace

// Gun attack: the goal on (or ahead of) the target, the trigger on a rough aim (never on a
// friend: an escort's target is the aircraft it escorts); the pilot takes aim too (his gun
// solution watched every tick until his next run, the steering left at this goal).
void GunAttack(Aircraft& a, PilotData& p) {
    const Aircraft* t = TargetOf(p);
    if (!t) return;
    const bool enemy = t->country != a.country;
    GoalAt(p, *t);
    GoalGeometry(a, p);
    if (enemy) TakeAim(a, p);
    if (p.skill <= 1) {
        if (p.goalDistance < 1600 && std::abs(p.relBearing) < 1600) {
            LeadPoint(a, p);
            if (std::abs(p.relBearing) < 450 && enemy) StartGunBurst(a);
        } else if (p.goalDistance < 1365) {
            int16_t sn, cs;
            SinCosTenths(t->heading, &sn, &cs);
            p.goalX -= 300 * cs / 16384;
            p.goalY -= 300 * sn / 16384;
        }
        return;
    }
    a.autopilotMode |= 16;
    if (p.goalDistance < 1365) {
        LeadPursuit(a, p, true);
        GoalGeometry(a, p);
        if (std::abs(p.relBearing) < 450 && enemy) StartGunBurst(a);
    } else {
        LeadPursuit(a, p, false);
    }
}

namespace {

// Where the attacker is from the target: how far behind him along his heading (negative
// ahead of him) and how far off his line of flight.
struct SternPosition {
    double behind, across, fx, fy;
};
SternPosition SternPositionOf(const Aircraft& a, const Aircraft& t) {
    int16_t sn, cs;
    SinCosTenths(t.heading, &sn, &cs);
    const double fx = cs / 16384.0, fy = sn / 16384.0;
    const double rx = static_cast<double>(a.posX) - t.posX, ry = static_cast<double>(a.posY) - t.posY;
    return {-(rx * fx + ry * fy), std::fabs(rx * fy - ry * fx), fx, fy};
}

// The chase to the point astern of him at full power.
void ChaseAstern(Aircraft& a, PilotData& p, const Aircraft& t, const SternPosition& s) {
    p.goalX = t.posX - static_cast<int32_t>(kSternOffset * s.fx);
    p.goalY = t.posY - static_cast<int32_t>(kSternOffset * s.fy);
    p.goalZ = t.altitudeCoarse + kSternAbove;
    // Full power closes on him; the program's holds are his own (the fight's).
    a.autopilotMode |= 16;
    a.throttleLever = 200;
}

// Attack from astern (action 64, against a bomber once the run in is over): within 600 yards
// and no more than 30 degrees off his tail, the gun attack; from anywhere else the goal is a
// point 330 yards behind him and a little above, flown at full power. The gun attack alone
// took him from wherever the run in left the fighter: a beam or head-on pass at a bomber
// went by him in a second or two, most of them out of reach.
void SternAttack(Aircraft& a, PilotData& p) {
    const Aircraft* t = TargetOf(p);
    if (!t) return;
    const SternPosition s = SternPositionOf(a, *t);
    if (s.behind > 0 && s.across < s.behind * kSternCone && s.behind < kSternReach) {
        GunAttack(a, p);
        return;
    }
    ChaseAstern(a, p, *t, s);
}

// Firing decision: a burst when the target sits inside a cone that depends on the range,
// the pilot's skill and the ammunition left; and, the line of fire being clear (the program
// tested it), the pilot is cleared to fire until his next run whenever his gun solution
// holds.
void FiringDecision(Aircraft& a, PilotData& p) {
    // A person (vehicle class 4) sets flaps 25 while nothing holds its flaps.
    const PlaneData* type = GetPlaneData(a.type);
    if (a.flapsStuck == 0 && type && type->vehicleClass == kClassPerson) a.flapTarget = 25;
    const Aircraft* t = TargetOf(p);
    if (!t) return;
    ClearToFire(a, p);
    const WeaponState& w = a.weaponState;
    int32_t range = p.skill >= 2 ? 800 : 1000;
    const int64_t left = w.ammunition, full = w.fullAmmunition;
    if (left * 4 < full) range /= 2;
    if (!w.hasGuns || p.goalDistance >= range || std::abs(p.lastRelBearing) >= 450) return;
    const int32_t e = Wrap(p.goalElevation - SignedPitch(a.pitch));
    const int32_t s = GunTargetSize(*t) * 2 / 3 * (g_gunRangeOption + 1);
    int32_t cone = p.goalDistance < s || p.goalDistance <= 0
                       ? 450
                       : ArcTanTenths(static_cast<int32_t>(static_cast<int64_t>(s) * 1000 / p.goalDistance));
    if (p.skill == 1 || p.skill == 2) cone *= 2;
    else if (p.skill == 3) cone = cone * 3 / 2;
    else cone *= 3;
    if (left * 4 > full * 3) cone = cone * 3 / 2;
    else if (left * 4 < full) cone = cone * 2 / 3;
    if (cone > 450) cone = 450;
    if (std::abs(p.relBearing) < cone && std::abs(e) < cone && t->country != a.country) StartGunBurst(a);
}

void SideAttack(Aircraft& a, PilotData& p, AIGroup* group) {
    const Aircraft* t = TargetOf(p);
    if (!t) {
        NextPatternPoint(p, group);
        return;
    }
    // Behind his beam the perch abeam of him is a stern chase too (he is flying away from
    // it), and it lies out past the range at which the program turns in: a fighter sent
    // there from behind sat off his quarter for the rest of the flight. An aircraft in the
    // air is chased from astern instead.
    const SternPosition s = SternPositionOf(a, *t);
    if (t->groundContact == 0 && s.behind > 0 && s.across < s.behind) {
        ChaseAstern(a, p, *t, s);
        return;
    }
    const int32_t pitch = SignedPitch(a.pitch);
    const int32_t g = ProfileValue(p, 88);
    a.elevUpLimit = static_cast<int16_t>(pitch < 50 ? ((g - 15) * (50 - pitch)) / 150 + 15 : 15);
    p.goalX = t->posX;
    p.goalY = t->posY;
    if (GameRandom(1000) < 50) p.breakSide = 0;
    if (p.breakSide == 0) p.breakSide = GameRandom(1000) < 500 ? 2 : 1;
    int16_t sn, cs;
    SinCosTenths(t->heading, &sn, &cs);
    const int32_t sign = p.breakSide == 2 ? 1 : -1;
    p.goalX += sign * -2000 * sn / 16384;
    p.goalY += sign * 2000 * cs / 16384;
    // The run starts from a perch 750 units above the target. Taken from the attacker's own
    // height, the goal rose with him on every run: he climbed away for good at full power,
    // fell behind his target and never turned in.
    p.goalZ = t->altitudeCoarse + 750;
    a.autopilotMode |= 8 | 16;
    a.aiManeuver = kFullSpeed;
}

void LoadTolerance(Aircraft& a, const PilotData& p) {
    const int32_t g = ProfileValue(p, 88);
    static const int32_t kLess[4] = {30, 25, 20, 0};
    static const int32_t kPower[4] = {50, 60, 75, 100};
    const int skill = p.skill < 0 ? 0 : (p.skill > 3 ? 3 : p.skill);
    const int32_t limit = g - kLess[skill];
    a.elevUpLimit = static_cast<int16_t>(limit > 0 ? limit : 0);
    a.powerPercent = kPower[skill];
}

void UseProfile(PilotData& p, int profile) {
    if (const int32_t* values = ProfileValues(profile)) p.profile = values;
}

}  // namespace

int32_t g_gunRangeOption = 0;

void StartGunBurst(Aircraft& a) {
    const int32_t end = static_cast<int32_t>(g_gameTick) + kGunBurstTicks;
    if (a.weaponState.firingUntil < end) a.weaponState.firingUntil = end;
    // The sound of the guns lasts as long as the burst on the aircraft's player record.
    const int count = g_PlayerSlotCount < kPlayerSlotMax ? g_PlayerSlotCount : kPlayerSlotMax;
    for (int s = 0; s < count; ++s)
        if (g_PlayerSlots[static_cast<size_t>(s)].playerId == a.slot + 1)
            g_PlayerSlots[static_cast<size_t>(s)].soundUntil = a.weaponState.firingUntil;
}

bool TestAttackCondition(Aircraft& a, PilotData& p, AIGroup* group, int n) {
    const Aircraft* t = TargetOf(p);
    switch (n) {
    case 1:
        if (p.signals & kSignalStopScanning) {
            p.signals &= ~kSignalStopScanning;
            return false;
        }
        return ScanForAircraft(a, p, true, ProfileValue(p, 16));
    case 7: {
        bool r;
        if (p.targetSlot >= 0 && t) {
            GoalGeometry(a, p);
            r = std::abs(p.relBearing) > 1350 && p.goalDistance < 1365 && std::abs(Wrap(t->heading - a.heading)) < 200;
        } else {
            r = p.countdown < 1;
        }
        p.lastRelBearing = p.relBearing;
        return r;
    }
    case 8:
        return t && std::abs(p.relBearing) < 300 && p.goalDistance < 130 && Wrap(t->heading - a.heading) < 200;
    case 9: return p.side > 3;
    case 10: return p.pattern == 0;
    case 11: return p.countdown < 1;
    case 12: {
        int16_t sn, cs;
        SinCosTenths(a.heading, &sn, &cs);
        for (int s = 0; s < g_numAircraft && s < kAircraftSlots; ++s) {
            const Aircraft* o = g_aircraft[s];
            if (!o || o == &a || !(o->flags & kAircraftInUse)) continue;
            const int32_t dx = o->posX - a.posX, dy = o->posY - a.posY;
            if (std::abs(dx) >= 100 || std::abs(dy) >= 100) continue;
            const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            if (d >= 40) continue;
            const double along = (static_cast<double>(dx) * cs + static_cast<double>(dy) * sn) / 16384.0;
            if (along > d * 9 / 10) return true;
        }
        return false;
    }
    case 13: {
        const int32_t height = a.altitude - a.terrainHeight;
        return a.climbRate < -63 && (-height / a.climbRate) / 2 < 6;
    }
    case 14: return a.airspeed > TypeReferenceSpeed(a.type);
    case 15: return static_cast<int64_t>(a.altitude) < static_cast<int64_t>(p.floorAltitude) * 5 / 4;
    case 17: return a.ordnanceCount > 0;
    case 19: return ScanForAircraft(a, p, false, ProfileValue(p, 16));
    case 20: return p.side == 3;
    case 21: return a.groundContact != 0;
    case 22: return group && group->lastWaypoint <= p.waypoint;
    case 23: return group && group->lastWaypoint > 0;
    case 25: return std::abs(Wrap(a.stickPitch - SignedPitch(a.pitch))) < 80;
    case 26: return p.targetSlot >= 0 && !(p.signals & kSignalStopScanning) && t && !Person(*t);
    case 27: return p.targetSlot >= 0 && EscortPoint(a, p, p.targetSlot, (p.signals & kSignalEscortSide) != 0);
    case 28: return ScanForAircraft(a, p, true, ProfileValue(p, 73));
    case 29: return ClearLineOfFire(a);
    case 30: return p.timer < g_gameTick;
    case 31: return CheckAttacked(a, p);
    case 32: return p.awareness == 100 || static_cast<int32_t>(GameRandom(100)) < p.awareness;
    case 33:
        return (p.signals & kSignalDiving) && a.altitudeCoarse <= 2000 &&
               (a.altitudeCoarse < 1500 || std::abs(Wrap(SignedPitch(a.pitch) - a.stickPitch)) < 10);
    case 38:
        return p.sampleTime != 0 && p.prevSampleTime != 0 && p.goalDistance >= p.sampleDistance &&
               p.sampleDistance > p.prevSampleDistance;
    default: return false;
    }
}

bool TestAttackGroupCondition(Aircraft& a, PilotData& p, AIGroup* group, int n, int32_t v) {
    const Aircraft* t = TargetOf(p);
    switch (n) {
    case 9: return v < p.energyGap;
    case 10: return p.energyGap < v;
    case 14: return t && static_cast<int64_t>(a.altitudeCoarse) - t->altitudeCoarse < 2LL * v;
    case 15: case 21: {
        PilotData* rec = GroupRecordOf(t);
        if (!rec || !(rec->signals & static_cast<uint32_t>(v))) return false;
        if (n == 21) rec->signals &= ~static_cast<uint32_t>(v);
        return true;
    }
    case 16: {
        const Aircraft* first = g_scanCount > 0 ? g_aircraft[g_scanList[0]] : nullptr;
        const bool active = first && (first->flags & kAircraftInUse);
        return (active ? DistanceTo3D(a, first->posX, first->posY, first->altitudeCoarse) : 100000) < v;
    }
    case 18:
        if (!t) return v < SignedPitch(a.pitch);
        return std::llabs(static_cast<int64_t>(a.altitudeCoarse) - t->altitudeCoarse) < 2LL * v;
    case 23: {
        const AIGroup* g = t && t->pilot ? t->pilot->group : nullptr;
        return g && (g->signals & v) != 0;
    }
    case 25: return group && group->escortStyle == v;
    case 26: return group && group->waypointAction == v;
    default: return false;
    }
}

void DoAttackAction(Aircraft& a, PilotData& p, AIGroup* group, int n) {
    Aircraft* t = TargetOf(p);
    switch (n) {
    case 7: NextPatternPoint(p, group); break;
    case 8: PatternPointGoal(p, group); break;
    case 9: {
        const int slot = g_scanCount > 0 ? g_scanList[0] : -1;
        SetTarget(p, slot, 1);
        // The leader shares his target with the flight, unless the flight's record holds a
        // friend: the aircraft it escorts, which every member keeps its station on.
        if (group && group->leader == &a && group->pilot) {
            const Aircraft* held = TargetOf(*group->pilot);
            if (!held || held->country != a.country) group->pilot->targetSlot = static_cast<int16_t>(slot);
        }
        break;
    }
    case 10:
        if (t) {
            GoalAt(p, *t);
            if (t->country != a.country && !(p.spoken & 0x4)) {
                p.spoken |= 0x4;
                SendDroneRadio(&p, OneOf({"I'm going in!", "In!  In!  In!", "I'm engaging!"}));
            }
            if (p.skill > 0) a.autopilotMode |= 16;
        }
        break;
    case 11: GunAttack(a, p); break;
    case 64: SternAttack(a, p); break;
    case 70: DogfightPursuit(a, p); break;
    case 12: FiringDecision(a, p); break;
    case 23: PickTargetInView(a, p); break;
    case 35:
        if (t) {
            p.goalX = t->posX;
            p.goalY = t->posY;
            p.goalZ = a.altitudeCoarse + 10000;
            SetSpeedHold(a, kFullSpeed);
        } else {
            NextPatternPoint(p, group);
        }
        break;
    case 37: EnergyCompare(a, p); break;
    case 38: {
        const int32_t r = GetDensityRatio(a.altitude / 128);
        if (r > 0) {
            const double s = std::sqrt(static_cast<double>(52301824 / r) * 1000.0);
            a.aiManeuver = static_cast<int16_t>(s > 32767.0 ? 32767 : s);
        }
        if (t) {
            const int32_t least = t->airspeed * 110 / 100;
            if (a.aiManeuver < least) a.aiManeuver = static_cast<int16_t>(least < 32767 ? least : 32767);
        }
        break;
    }
    case 40:
        if (ScanForAircraft(a, p, true, ProfileValue(p, 73)))
            SetTarget(p, g_scanList[GameRandom(g_scanCount)], 1);
        break;
    case 41: CheckAttacked(a, p); break;
    case 42: {
        const int16_t target = group && group->pilot ? group->pilot->targetSlot : -1;
        if (target < 0) {
            SetTarget(p, -1, 0);
        } else {
            SetTarget(p, RandomGroupMember(target), 1);
            p.sampleTime = p.prevSampleTime = 0;
            p.sampleDistance = p.prevSampleDistance = 0;
            p.breakSide = 0;
        }
        break;
    }
    case 45: {
        if (!group || group->parentId == kRootGroup) {
            SetTarget(p, -1, 0);
            break;
        }
        int slot = -1;
        for (const AIGroup* g = g_aiGroups; g; g = g->next)
            if (g->id == group->parentId && g->leader) {
                slot = g->leader->slot;
                break;
            }
        SetTarget(p, slot, 0);
        break;
    }
    case 46:
        if (!(a.flags & 0x4000) && t) UseProfile(p, MatchUpProfile(a.type, t->type));
        else UseProfile(p, DefaultProfileOfType(1));
        break;
    case 47: UseProfile(p, DefaultProfileOfType(a.type)); break;
    case 48: SideAttack(a, p, group); break;
    case 49: LoadTolerance(a, p); break;
    case 51: {
        int16_t angle = 0;
        if (!DiveAngle(a, p, &angle)) {
            p.signals &= ~kSignalDiving;
        } else if (angle < -500) {
            a.stickPitch = angle;
            a.stickRoll = 0;
            p.signals |= kSignalDiving;
            a.autopilotMode = 0xb;
        }
        break;
    }
    case 56:
        if (t) GoalAt(p, *t, a.ordnanceCount > 0 ? 1500 : 200);
        break;
    case 57: WingmanStation(p, a); break;
    default: break;
    }
}
