/*
 * Turns the mission's group plans into computer-flown aircraft, at the flight's start or later
 * when a waiting group comes due. ResetScenarioGroups rebuilds the score table, then makes a group
 * at once or turns its start time into a tick that StepOtherAircraft compares. That function hands
 * a due group to its callback; ActivateMissionGroup makes such a group's aircraft and puts those
 * that start in flight into the air. The waiting state lives in the plans themselves: their start
 * bits and times are rewritten through g_pMissionCore.
 */
#include "pilots/scenario_groups.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "missions/mission_world.h"
#include "pilots/crew_escape.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

namespace {

// World units (2 feet) to 1/128 m.
constexpr int32_t kAltitudeScale = 78;


GroupPlan* CurrentPlanMutable(int group) {
    if (!g_pMissionCore) return nullptr;
    return g_pMissionCore->Plan(group, g_pMissionCore->currentVariation);
}

// Gives the direction of (dx, dy) in tenths of a degree, 0..3599, counted from +x towards +y. The
// arc tangent covers only the half turn around +x, so a negative dx adds 1800: (-100, 0) has slope
// 0 and gives 1800. With dx 0 there is nothing to divide by; (0, 0) gives 900.
int16_t HeadingOf(int32_t dx, int32_t dy) {
    int32_t h;
    if (dx == 0) {
        h = dy < 0 ? -900 : 900;
    } else {
        // Worked in 64 bits and clamped: dy 3000000 over dx 1 gives 3000000000, more than an
        // int32_t holds.
        int64_t slope = static_cast<int64_t>(dy) * 1000 / dx;
        slope = std::clamp<int64_t>(slope, -0x7FFFFFFF, 0x7FFFFFFF);
        h = ArcTanTenths(static_cast<int32_t>(slope));
        if (dx < 0) h += 1800;
    }
    h %= 3600;
    if (h < 0) h += 3600;
    return static_cast<int16_t>(h);
}

// The member's index in its group's list, -1 when it is not found there.
int MemberIndex(const AIGroup* g, const PilotData* p) {
    int k = 0;
    for (const PilotData* m = g ? g->members : nullptr; m; m = m->next, ++k)
        if (m == p) return k;
    return -1;
}

}  // namespace

// Crew stations count only for kinds 0 and 4; with another kind such a type falls through to the
// later tests. A ground vehicle group gets 24 even when it is the player's own.
ScenarioDrivers ChooseScenarioDrivers(uint32_t caps, int kind, bool playerGroup) {
    ScenarioDrivers d;
    if ((caps & kCapCrewStations) && (kind == 0 || kind == 4)) {
        d.member = 31;
        d.group = playerGroup ? 42 : 32;
        d.playerMember = 44;
    } else if (caps & kCapGroundVehicle) {
        d.member = 62;
        d.group = 24;
        d.playerMember = 6;
    } else {
        d.member = 0;
        d.group = playerGroup ? 42 : 4;
        d.playerMember = 44;
    }
    return d;
}

// A group without a plan still gets a record, so an index into the result stays the mission
// group's number, and ResetScenarioScores keeps that index for its blocks.
std::vector<ScoreGroupSetup> ScoreSetupOf(const MissionCore& core, int variation) {
    std::vector<ScoreGroupSetup> out;
    const int pg = core.playerGroup;
    const int playerSide = pg >= 0 && pg < static_cast<int>(core.groups.size()) ? core.groups[pg].side : 0;
    for (int i = 0; i < core.groupCount && i < static_cast<int>(core.groups.size()); ++i) {
        ScoreGroupSetup s;
        s.friendly = core.groups[i].side == playerSide;
        const GroupPlan* p = core.Plan(i, variation);
        if (p) {
            s.planeCount = p->planeCount;
            s.waypointCount = std::clamp(p->waypointCount, 0, std::min<int>(kScoreWaypoints, static_cast<int>(p->waypoints.size())));
            for (int w = 0; w < s.waypointCount; ++w) {
                const MissionWaypoint& wp = p->waypoints[w];
                s.waypointScoreType[w] = wp.priority;
                s.waypointAction[w] = wp.action;
                s.waypointTarget[w] = wp.arg;
            }
            s.targetScoreType[0] = TargetWord(p->primary, 5);
            s.targetScoreType[1] = TargetWord(p->secondary, 5);
            s.returnedScoreType = PlanHeaderWord(*p, 17);
            s.returned2ScoreType = PlanHeaderWord(*p, 18);
        }
        out.push_back(s);
    }
    return out;
}

int16_t FirstLegHeading(const GroupPlan& plan) {
    if (plan.waypointCount < 2 || plan.waypoints.size() < 2) return 0;
    return HeadingOf(plan.waypoints[1].x - plan.waypoints[0].x, plan.waypoints[1].y - plan.waypoints[0].y);
}

// The flag is set even when the plan has no waypoints; the restart fields then keep what they
// held. PlaceInFlight later copies these fields into the position.
void PlaceAtFirstWaypoint(Aircraft& a, const GroupPlan& plan) {
    a.flags = static_cast<int16_t>(a.flags | kAircraftStartsInFlight);
    if (plan.waypoints.empty()) return;
    const MissionWaypoint& w = plan.waypoints[0];
    a.restartX = w.x;
    a.restartY = w.y;
    a.restartAlt = w.altitude;
    a.restartHeading = FirstLegHeading(plan);
}

// A missing plan or group gives size 0, which CreateScenarioGroup takes as nothing to make. The
// spec only points at the caller's wps, so that array must outlive the use of the spec.
AIGroupSpec ScenarioGroupSpec(const MissionCore& core, int group, int variation,
                              GroupWaypoint (&wps)[kMaxGroupWaypoints]) {
    AIGroupSpec s;
    const GroupPlan* p = core.Plan(group, variation);
    if (!p || group < 0 || group >= static_cast<int>(core.groups.size())) {
        s.size = 0;
        return s;
    }
    const MissionGroupInfo& info = core.groups[group];
    const bool playerGroup = group == core.playerGroup;
    const int type = std::clamp(p->planeType, 0, kPlaneTypeTotal - 1);
    const ScenarioDrivers d = ChooseScenarioDrivers(GetPlaneCapabilities(type), info.interceptPreference, playerGroup);
    s.groupIndex = group;
    s.groupDriver = d.group;
    s.memberDriver = d.member;
    s.size = std::clamp(p->planeCount, 0, kAircraftSlots - 1);
    s.country = info.side;
    s.skill = std::clamp(p->skill, 0, 3);
    s.morale = std::clamp(p->morale, 0, 3);
    s.attentiveness = std::clamp(p->attentiveness, 0, 4);
    s.missionValue = p->priority;
    s.formation = p->formation;
    s.planeType = type;
    const int count = std::clamp(std::min<int>(p->waypointCount, static_cast<int>(p->waypoints.size())), 0, kMaxGroupWaypoints);
    for (int w = 0; w < count; ++w) {
        const MissionWaypoint& m = p->waypoints[w];
        // Only the altitude changes its unit here: 1000 becomes 78000.
        wps[w] = GroupWaypoint{m.x, m.y, m.altitude * kAltitudeScale, m.speed, m.action, m.mode, m.arg};
    }
    // At least one waypoint is reported even when none was copied, so the tests below go by count
    // and not by this field.
    s.waypointCount = count < 1 ? 1 : count;
    s.waypoints = wps;
    s.fuelPercent = p->fuel > 0 ? std::min(p->fuel, 100) : 100;
    // The plan's stores: its count of bombs, below 0 one torpedo; a plan that names none
    // keeps the type's own load.
    if (p->bombs != 0) s.bombs = p->bombs;
    s.homeField = p->baseAirfield;
    s.destField = p->recoveryAirfield ? p->recoveryAirfield : p->baseAirfield;
    const PlaneData* data = GetPlaneData(type);
    if ((p->groupBits & kPlanStartsInFlight) && count > 0) {
        s.startX = wps[0].x;
        s.startY = wps[0].y;
        s.startAltitude = std::max(wps[0].altitude, 1);
        s.startSpeed = wps[0].speed > 0 ? wps[0].speed : (data ? (data->stallSpeed + data->topSpeed) / 2 : 0);
        s.startHeading = FirstLegHeading(*p);
    } else {
        WorldPoint field;
        // Airfield positions come in sixteenths of a world unit, hence the division. When the
        // field is not found, the first waypoint gives the place, if there is one.
        if (WorldAirfieldPosition(p->baseAirfield, &field)) {
            s.startX = field.x / 16;
            s.startY = field.y / 16;
        } else if (count > 0) {
            s.startX = wps[0].x;
            s.startY = wps[0].y;
        }
        s.startHeading = FirstLegHeading(*p);
    }
    return s;
}

// The waypoints, strings and target lines are locals that spec only points to, so they must stay
// alive and unmoved until CreateAIGroup returns.
AIGroup* CreateScenarioGroup(int i) {
    if (!g_pMissionCore) return nullptr;
    const MissionCore& core = *g_pMissionCore;
    const int v = core.currentVariation;
    const GroupPlan* p = core.Plan(i, v);
    if (!p) return nullptr;
    GroupWaypoint wps[kMaxGroupWaypoints];
    AIGroupSpec spec = ScenarioGroupSpec(core, i, v, wps);
    if (spec.size <= 0) return nullptr;
    std::string code;
    std::vector<std::string> signs;
    std::vector<const char*> signPtrs;
    if (g_pMission) {
        code = MissionGroupCode(i);
        for (int k = 0; k < spec.size; ++k) signs.push_back(MissionCallSign(i, v, k));
        // Pointers are taken only after the last push_back, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        for (const std::string& sign : signs) signPtrs.push_back(sign.c_str());
        spec.groupCode = code.c_str();
        spec.callSigns = signPtrs.data();
    }
    // The player flies his place in his own group in his own aircraft (slot 0).
    if (i == core.playerGroup && InUse(g_aircraft[0])) {
        spec.playerIndex = std::max(core.groups[static_cast<size_t>(i)].playerPlace, 0);
        spec.playerMemberDriver = ChooseScenarioDrivers(GetPlaneCapabilities(spec.planeType),
                                                        core.groups[static_cast<size_t>(i)].interceptPreference, true)
                                      .playerMember;
    }
    // The plan's two targets, word for word: the bomb and drop scoring reads their points.
    int32_t lines[2][kTargetLineWords] = {};
    const GroupTarget* targets[2] = {&p->primary, &p->secondary};
    for (int t = 0; t < 2; ++t) {
        const GroupTarget& src = *targets[t];
        // The order matters to the scoring: TargetNear reads word 1 as the object and words 6 and
        // 7 as x and y. Words past these nine stay 0.
        const int32_t words[9] = {src.objectType, src.objectId, src.facilityKind, src.facilityNumber,
                                  src.regionRadius, src.priority, src.x, src.y, src.z};
        std::copy(std::begin(words), std::end(words), lines[t]);
    }
    spec.targetLines = lines;
    AIGroup* g = CreateAIGroup(spec);
    if (!g) return nullptr;
    g->role = static_cast<int16_t>(core.groups[i].interceptPreference);
    g->nextScenario = g_scenarioGroups;
    g_scenarioGroups = g;
    const PlaneData* data = GetPlaneData(spec.planeType);
    for (PilotData* m = g->members; m; m = m->next) {
        Aircraft* a = m->aircraft;
        if (!a) continue;
        m->homeField = static_cast<int16_t>(p->baseAirfield);
        m->destField = static_cast<int16_t>(p->recoveryAirfield ? p->recoveryAirfield : p->baseAirfield);
        // Multiplied in 64 bits before dividing, so a large capacity cannot overflow; 75 percent
        // of 1200 gives 900.
        if (data) a->fuel = static_cast<int32_t>(static_cast<int64_t>(data->fuelCapacity) * spec.fuelPercent / 100);
        if (p->groupBits & kPlanStartsInFlight) PlaceAtFirstWaypoint(*a, *p);
    }
    if (g->pilot) {
        g->pilot->homeField = static_cast<int16_t>(p->baseAirfield);
        g->pilot->destField = static_cast<int16_t>(p->recoveryAirfield ? p->recoveryAirfield : p->baseAirfield);
    }
    return g;
}

void ResetScenarioGroups() {
    if (!g_pMissionCore) return;
    MissionCore& core = *g_pMissionCore;
    const int v = core.currentVariation;
    ResetScenarioScores(ScoreSetupOf(core, v), v);
    // The flight's players: room for all 81 aircraft slots, announced as the groups come.
    SendPlayerDirectoryReset(kAircraftSlots);
    const uint32_t now = g_gameTick;
    for (int i = 0; i < core.groupCount; ++i) {
        GroupPlan* p = core.Plan(i, v);
        if (!p) continue;
        // The player's own group must not wait for a timer. A disabled group loses both bits too,
        // so StepOtherAircraft does not pick it up.
        if (i == core.playerGroup || (p->groupBits & kPlanStartDisabled))
            p->groupBits &= ~(kPlanPerimeterStart | kPlanTimedStart);
        // Must be worked out before the next line adds kPlanTimedStart: a group with only the
        // perimeter bit gets delay 0 and is due at once, while a timed one with earliestTime 2
        // waits 7200 ticks.
        const int64_t delay = (p->groupBits & kPlanTimedStart) ? static_cast<int64_t>(p->earliestTime) * 3600 : 0;
        // StepOtherAircraft passes over groups without kPlanTimedStart, so a perimeter start needs
        // that bit as well.
        if (p->groupBits & kPlanPerimeterStart) p->groupBits |= kPlanTimedStart;
        // From here on earliestTime is an absolute flight tick and no longer a delay.
        if (p->groupBits & (kPlanTimedStart | kPlanStartDisabled))
            p->earliestTime = static_cast<int32_t>(now + static_cast<uint32_t>(std::clamp<int64_t>(delay, 0, 0x7FFFFFFF)));
        else
            CreateScenarioGroup(i);
    }
}

// Call it once per placing: the formation offset is added to the restart position, so a second
// call would shift the aircraft again. The group's member list must be complete, as the place in
// it picks the slot.
void PrepareStartInFlight(Aircraft& a) {
    // Divides by 78 (312 / 4) to get world units from flight units: 390 gives 5.
    const int32_t wheels = a.gearHeight * 4 / 312;
    if ((a.handling & kHandlingRetractGear) && a.restartAlt > wheels) {
        a.gearState = 0;
        a.wheelHeight = 0;
    }
    a.enginesRunning = static_cast<int16_t>((1 << a.engineCount) - 1);
    a.enginesStarted = a.enginesRunning;
    SetThrottleSetting(a, 200);
    PilotData* p = a.pilot;
    AIGroup* g = p ? p->group : nullptr;
    const int k = MemberIndex(g, p);
    // MemberIndex gives -1 for a pilot without a group, so testing k first also keeps a null g
    // from being read.
    if (k < 0 || g->formation < 0 || g->formation >= static_cast<int>(g_formations.size())) return;
    const Formation& f = g_formations[static_cast<size_t>(g->formation)];
    if (k >= static_cast<int>(f.slots.size())) return;
    const FormationSlot& o = f.slots[static_cast<size_t>(k)];
    // The matrix is built on a copy, level and on the restart heading, so the aircraft's own
    // angles and orientation stay untouched.
    Aircraft probe = a;
    probe.pitch = 0;
    probe.bank = 0;
    probe.heading = a.restartHeading;
    BuildOrientation(probe);
    // The matrix holds 1.0 as 16384, so the division brings the turned offset back to world units.
    a.restartX += static_cast<int32_t>((static_cast<int64_t>(probe.orient[0]) * o.x + static_cast<int64_t>(probe.orient[1]) * o.y) / 16384);
    a.restartY += static_cast<int32_t>((static_cast<int64_t>(probe.orient[3]) * o.x + static_cast<int64_t>(probe.orient[4]) * o.y) / 16384);
    a.restartAlt += o.z;
}

int32_t StartSpeedOf(const Aircraft& a) {
    const PilotData* p = a.pilot;
    if (p && p->group && p->group->lastWaypoint >= 0 && p->group->waypoints[0].speed > 0)
        return p->group->waypoints[0].speed;
    const PlaneData* d = GetPlaneData(a.type);
    return d ? (d->stallSpeed + d->topSpeed) / 2 : 0;
}

// Reads the restart fields without changing them, so it may be called again for the same start.
void PlaceInFlight(Aircraft& a, int32_t speed, uint32_t now) {
    a.posX = a.restartX;
    a.posY = a.restartY;
    a.fineX = a.restartX * 16;
    a.fineY = a.restartY * 16;
    a.altitudeCoarse = a.restartAlt;
    a.altitude = a.restartAlt * 312 / 4;
    a.pathSpeed = a.airspeed = a.indicatedAirspeed = a.speedShown = static_cast<int16_t>(speed);
    a.groundContact = 0;
    a.pitch = 0;
    a.bank = 0;
    a.heading = a.restartHeading;
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
    a.stepTick = a.motionTick = static_cast<int32_t>(now);
    Aircraft* keep = g_pCurAircraft;
    SelectAircraft(&a);
    // The aircraft is made current for these steps and the previous one restored afterwards. One
    // that drops out of use ends the loop early.
    for (uint32_t t = 10; t <= 50 && (a.flags & kAircraftInUse); t += 10) StepAircraft(now + t);
    SelectAircraft(keep);
    // The steps ran ahead to now + 50; setting the ticks back lets the next step count from now.
    a.stepTick = a.motionTick = static_cast<int32_t>(now);
}

void StepOtherAircraft(uint32_t now, const Aircraft& own, const std::function<void(int, uint32_t)>& activate) {
    if (!g_pMissionCore) return;
    MissionCore& core = *g_pMissionCore;
    for (int i = 0; i < core.groupCount; ++i) {
        GroupPlan* p = CurrentPlanMutable(i);
        if (!p || !(p->groupBits & kPlanTimedStart) || static_cast<uint32_t>(p->earliestTime) > now) continue;
        // Stays 0 for a group that waits for time alone, so the distance test below cannot hold it
        // back.
        int64_t d2 = 0;
        if (p->groupBits & kPlanPerimeterStart) {
            int64_t tx = 0, ty = 0;
            WorldPoint field;
            if ((p->groupBits & kPlanStartsInFlight) && !p->waypoints.empty()) {
                tx = p->waypoints[0].x;
                ty = p->waypoints[0].y;
            } else if (WorldAirfieldPosition(p->baseAirfield, &field)) {
                tx = field.x / 16;
                ty = field.y / 16;
            }
            const int64_t dx = tx - own.posX, dy = ty - own.posY;
            d2 = dx * dx + dy * dy;
        }
        // The start distance is one and a half times detectTo, compared as squares. With detectTo
        // 10000, an offset of (9000, 12000) gives 225000000 on both sides, so the group starts.
        const int64_t r = static_cast<int64_t>(p->detectTo) * 3 / 2;
        if (d2 > r * r) {
            p->earliestTime = static_cast<int32_t>(now + 600);
            continue;
        }
        // Cleared before the call, so the group is not started again even if activate makes no
        // aircraft.
        p->groupBits &= ~(kPlanPerimeterStart | kPlanTimedStart);
        activate(i, now);
    }
}

// Finds the new aircraft by comparing the slots in use before and after the group is made, so a
// failed creation simply adds none.
std::vector<int> ActivateMissionGroup(int groupIndex, uint32_t now) {
    std::array<bool, kAircraftSlots> before{};
    for (int s = 0; s < kAircraftSlots; ++s) before[static_cast<size_t>(s)] = InUse(g_aircraft[static_cast<size_t>(s)]);
    CreateScenarioGroup(groupIndex);
    std::vector<int> fresh;
    for (int s = 0; s < kAircraftSlots; ++s) {
        Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (before[static_cast<size_t>(s)] || !InUse(a)) continue;
        fresh.push_back(s);
        SelectAircraft(a);
        if (a->flags & kAircraftStartsInFlight) {
            PrepareStartInFlight(*a);
            const int32_t speed = StartSpeedOf(*a);
            PlaceInFlight(*a, speed, now);
            // The second pass puts the aircraft back at its restart point and settles it again
            // from the state the first pass left, taking back the distance flown meanwhile.
            PlaceInFlight(*a, speed, now);
        }
    }
    SelectAircraftSlot(g_viewedAircraft);
    return fresh;
}
