#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "pilots/crew_escape.h"
#include "pilots/driver_program.h"
#include "pilots/scenario_groups.h"
#include "pilots/tests/flight_fixture.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/two_sided_mission.h"

namespace {

// A flight with the two-sided mission of 16 aircraft in memory: side A's groups 0 and 1,
// side B's 2 and 3, four fighters each, all starting in flight; the player's aircraft in
// slot 0.
class ScenarioGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.NewFlight(1000);
        testsupport::BuildTwoSidedMission(mission, 16);
        g_pMission = &mission;
        g_pMissionCore = mission.GetCore();
        Aircraft& own = rig.OnGround(0, 0);
        own.country = 1;
        g_numAircraft = 1;
    }
    void TearDown() override {
        FreeAllAIGroups();
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
        FreeFormations();
    }
    GroupPlan& Plan(int g) { return *mission.GetCore()->Plan(g, 0); }
    static std::vector<int> Made() {
        std::vector<int> made;
        for (AIGroup* g = g_scenarioGroups; g; g = g->nextScenario) made.insert(made.begin(), g->groupIndex);
        return made;
    }
    static int InUse() {
        int n = 0;
        for (int s = 0; s < g_numAircraft; ++s) n += g_aircraft[s] && (g_aircraft[s]->flags & kAircraftInUse);
        return n;
    }

    FlightRig rig;
    CMission mission;
};

}  // namespace

TEST(ScenarioDrivers, ByTypeAndGroupKind) {
    struct Case {
        uint32_t caps;
        int kind;
        bool player;
        int group, member, playerMember;
    };
    const Case cases[] = {
        {kCapCrewStations, 0, false, 32, 31, 44},  // bombers of a bomber group
        {kCapCrewStations, 4, true, 42, 31, 44},
        {kCapCrewStations, 2, false, 4, 0, 44},    // a bomber type in a fighter group
        {kCapGroundVehicle, 0, false, 24, 62, 6},
        {kCapFighter, 0, true, 42, 0, 44},
        {kCapFighter, 3, false, 4, 0, 44},
    };
    for (const Case& c : cases) {
        const ScenarioDrivers d = ChooseScenarioDrivers(c.caps, c.kind, c.player);
        EXPECT_EQ(d.group, c.group) << c.caps << " " << c.kind;
        EXPECT_EQ(d.member, c.member) << c.caps << " " << c.kind;
        EXPECT_EQ(d.playerMember, c.playerMember) << c.caps << " " << c.kind;
    }
}

// Start timers: a timed group waits its minutes, a perimeter group waits for the player from
// now on, a disabled group never starts, and the player's own group always starts at once.
TEST_F(ScenarioGroupsTest, GroupsStartAtOnceOrWait) {
    Plan(0).groupBits |= kPlanPerimeterStart | kPlanTimedStart;
    Plan(1).groupBits |= kPlanTimedStart;
    Plan(1).earliestTime = 2;
    Plan(2).groupBits |= kPlanPerimeterStart;
    Plan(3).groupBits |= kPlanStartDisabled | kPlanTimedStart;
    g_gameTick = 5000;
    ResetScenarioGroups();
    EXPECT_EQ(Made(), std::vector<int>{0});
    EXPECT_EQ(Plan(0).groupBits & (kPlanPerimeterStart | kPlanTimedStart), 0);
    EXPECT_EQ(Plan(1).earliestTime, 5000 + 2 * 3600);
    EXPECT_EQ(Plan(2).groupBits & kPlanTimedStart, kPlanTimedStart);
    EXPECT_EQ(Plan(2).earliestTime, 5000);
    EXPECT_EQ(Plan(3).groupBits & (kPlanPerimeterStart | kPlanTimedStart), 0);
    EXPECT_EQ(InUse(), 4);  // the player and his three wingmen

    // Only group 1's time has come at 12200; the disabled group stays out for good.
    std::vector<int> started;
    const auto record = [&started](int g, uint32_t) { started.push_back(g); };
    Plan(2).groupBits &= ~kPlanTimedStart;
    StepOtherAircraft(12199, *g_aircraft[0], record);
    EXPECT_TRUE(started.empty());
    StepOtherAircraft(12200, *g_aircraft[0], record);
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_EQ(Plan(1).groupBits & kPlanTimedStart, 0);
}

// A perimeter start: the player must come within 1.5 x the activation distance of the
// group's first waypoint; farther, the test repeats 600 ticks later.
TEST_F(ScenarioGroupsTest, PerimeterStartWaitsForThePlayer) {
    GroupPlan& p = Plan(2);
    p.groupBits |= kPlanPerimeterStart | kPlanTimedStart;
    p.earliestTime = 0;
    p.detectTo = 1000;
    Aircraft& own = *g_aircraft[0];
    std::vector<int> started;
    const auto record = [&started](int g, uint32_t) { started.push_back(g); };
    own.posX = p.waypoints[0].x - 1501;
    own.posY = p.waypoints[0].y;
    StepOtherAircraft(7000, own, record);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(p.earliestTime, 7600);
    StepOtherAircraft(7599, own, record);
    EXPECT_TRUE(started.empty());
    own.posX += 1;
    StepOtherAircraft(7600, own, record);
    EXPECT_EQ(started, std::vector<int>{2});
    EXPECT_EQ(p.groupBits & (kPlanPerimeterStart | kPlanTimedStart), 0);
}

// The player takes his place in his group: the computer member there gives way, the group
// keeps its size, and the player's record is not flown by a program.
TEST_F(ScenarioGroupsTest, PlayerTakesHisPlaceInHisGroup) {
    mission.GetCore()->groups[0].playerPlace = 2;
    AIGroup* g = CreateScenarioGroup(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->size, 4);
    Aircraft* own = g_aircraft[0];
    ASSERT_NE(own->pilot, nullptr);
    EXPECT_EQ(own->pilot->group, g);
    EXPECT_EQ(own->pilot->signals & kPilotComputer, 0u);
    int k = 0, computer = 0;
    for (PilotData* p = g->members; p; p = p->next, ++k) {
        if (k == 2) EXPECT_EQ(p, own->pilot);
        else computer += (p->aircraft->flags & kAircraftComputer) && (p->aircraft->flags & kAircraftInUse);
    }
    EXPECT_EQ(k, 4);
    EXPECT_EQ(computer, 3);
    EXPECT_EQ(InUse(), 4);
    EXPECT_EQ(g->leader, g->members->aircraft);

    // Leading the group: the leader is the player's aircraft.
    FreeAllAIGroups();
    mission.GetCore()->groups[0].playerPlace = 0;
    g = CreateScenarioGroup(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->leader, own);
    EXPECT_EQ(g->pilot->aircraft, own);
}

// The group's members and plan: names from the mission, waypoints in flight units.
TEST_F(ScenarioGroupsTest, GroupCarriesThePlan) {
    Plan(2).skill = 3;
    Plan(2).primary = {-1, -1, 1, 4, 0, 2, 52000, 61000, 0};     // an airfield
    Plan(2).secondary = {12, 815, -1, -1, 13200, 1, 70000, 65000, 40};  // an object in a region
    AIGroup* g = CreateScenarioGroup(2);
    ASSERT_NE(g, nullptr);
    // The plan's targets, word for word: the bomb and drop scoring judges by their points.
    const int32_t primary[9] = {-1, -1, 1, 4, 0, 2, 52000, 61000, 0};
    const int32_t secondary[9] = {12, 815, -1, -1, 13200, 1, 70000, 65000, 40};
    for (int w = 0; w < 9; ++w) {
        EXPECT_EQ(g->targetLines[0][w], primary[w]) << w;
        EXPECT_EQ(g->targetLines[1][w], secondary[w]) << w;
    }
    EXPECT_EQ(g->size, 4);
    EXPECT_EQ(g->lastWaypoint, 2);
    EXPECT_EQ(g->waypoints[1].x, Plan(2).waypoints[1].x);
    EXPECT_EQ(g->waypoints[1].altitude, Plan(2).waypoints[1].altitude * 78);
    EXPECT_EQ(g->waypoints[1].speed, Plan(2).waypoints[1].speed);
    EXPECT_STREQ(g->flightName, "B01");
    EXPECT_STREQ(g->members->callSign, "B01_1");
    for (PilotData* p = g->members; p; p = p->next) {
        EXPECT_EQ(p->aircraft->country, 2);
        EXPECT_EQ(p->skill, 3);
        EXPECT_EQ(p->aircraft->flags & kAircraftStartsInFlight, kAircraftStartsInFlight);
        EXPECT_EQ(p->aircraft->restartX, Plan(2).waypoints[0].x);
        EXPECT_EQ(p->aircraft->restartHeading, 1800);  // toward side A, along -x
    }
    EXPECT_EQ(CreateScenarioGroup(99), nullptr);
    Plan(3).planeCount = 0;
    EXPECT_EQ(CreateScenarioGroup(3), nullptr);
}

// A group that starts in flight runs its engines at full power, and with them its propellers
// carry no windmilling drag: the set-up's quarter-throttle drag term, left on until the
// throttle first moved, cost a Fokker D.VII starting its climb at full power a third of its
// climb rate.
TEST_F(ScenarioGroupsTest, AGroupStartedInFlightAtFullPowerCarriesNoWindmillingDrag) {
    const std::vector<int> fresh = ActivateMissionGroup(2, g_gameTick);
    ASSERT_FALSE(fresh.empty());
    for (int s : fresh) {
        const Aircraft* a = g_aircraft[s];
        ASSERT_NE(a->flags & kAircraftStartsInFlight, 0) << "slot " << s;
        EXPECT_EQ(a->throttleSetting, 200) << "slot " << s;
        EXPECT_EQ(a->engineSoundPitch, 0) << "slot " << s;
    }
}

TEST_F(ScenarioGroupsTest, ScoreSetupSidesAndTypes) {
    Plan(2).waypoints[1].priority = 2;
    Plan(2).waypoints[1].action = kActionAttack;
    Plan(2).waypoints[1].arg = 1;
    Plan(2).secondary.priority = 1;
    Plan(2).priority = 2;
    const std::vector<ScoreGroupSetup> s = ScoreSetupOf(*mission.GetCore(), 0);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(s[0].friendly);
    EXPECT_TRUE(s[1].friendly);
    EXPECT_FALSE(s[2].friendly);
    EXPECT_EQ(s[2].planeCount, 4);
    EXPECT_EQ(s[2].waypointCount, 3);
    EXPECT_EQ(s[2].waypointScoreType[1], 2);
    EXPECT_EQ(s[2].waypointAction[1], kActionAttack);
    EXPECT_EQ(s[2].waypointTarget[1], 1);
    EXPECT_EQ(s[2].targetScoreType[1], 1);
    EXPECT_EQ(s[2].returnedScoreType, 2);
}

TEST(ScenarioPlacing, FirstLegHeading) {
    struct Case {
        int32_t dx, dy;
        int16_t heading;
    };
    const Case cases[] = {{100, 0, 0}, {0, 100, 900}, {-100, 0, 1800}, {0, -100, 2700}, {100, 100, 450}};
    for (const Case& c : cases) {
        GroupPlan p;
        p.waypointCount = 2;
        p.waypoints.resize(2);
        p.waypoints[0] = MissionWaypoint{5000, 7000, 900};
        p.waypoints[1] = MissionWaypoint{5000 + c.dx, 7000 + c.dy, 900};
        EXPECT_EQ(FirstLegHeading(p), c.heading) << c.dx << " " << c.dy;
    }
    GroupPlan single;
    single.waypointCount = 1;
    single.waypoints.resize(1);
    EXPECT_EQ(FirstLegHeading(single), 0);
}

// A waiting group activated later: its members are placed in their formation around the
// first waypoint, turned with the first leg, gear up and at full throttle, and flying.
TEST_F(ScenarioGroupsTest, ActivatedGroupFliesInFormation) {
    g_formations.clear();
    Formation f;
    f.count = 2;
    f.name = "pair";
    f.slots = {FormationSlot{0, 0, 0}, FormationSlot{-300, 200, 40}};
    g_formations.push_back(f);
    g_formationCount = 1;
    Plan(2).formation = 0;
    Plan(2).planeCount = 2;
    const std::vector<int> slots = ActivateMissionGroup(2, 2000);
    ASSERT_EQ(slots.size(), 2u);
    const MissionWaypoint& w0 = Plan(2).waypoints[0];
    const Aircraft& lead = *g_aircraft[slots[0]];
    const Aircraft& wing = *g_aircraft[slots[1]];
    EXPECT_EQ(lead.restartX, w0.x);
    EXPECT_EQ(lead.restartAlt, w0.altitude);
    // Heading 1800: 300 behind is +x, 200 to the left is -y.
    EXPECT_EQ(wing.restartX, w0.x + 300);
    EXPECT_EQ(wing.restartY, w0.y - 200);
    EXPECT_EQ(wing.restartAlt, w0.altitude + 40);
    for (const Aircraft* a : {&lead, &wing}) {
        EXPECT_EQ(a->flags & kAircraftInUse, kAircraftInUse);
        EXPECT_EQ(a->throttleLever, 200);
        EXPECT_EQ(a->gearState, 0);
        EXPECT_GT(a->altitude, 0);
        EXPECT_EQ(a->stepTick, 2000);
    }
}

namespace {

// A group of three of type 2 on the ground at (10000, 20000), heading 0 (the nose along +x).
AIGroupSpec GroundGroup(int32_t x = 10000, int32_t y = 20000) {
    AIGroupSpec spec = FlightSpec(0, 2, 2, 3);
    spec.startX = x;
    spec.startY = y;
    spec.homeField = 5;
    return spec;
}

}  // namespace

// On the ground each member stands n spacings behind the point, n the aircraft already
// near it: 4 sizes apart in a line; on a field whose aircraft start side by side, one size
// apart in pairs staggered left and right (left of the nose along +x is -y: a left turn
// lowers the heading). Every member's start point is the group's point.
TEST_F(ScenarioGroupsTest, MembersLineUpOnTheirField) {
    struct Case {
        int32_t fieldFlags;
        int32_t x[3], y[3];
    } cases[] = {
        {0, {10000, 9880, 9760}, {20000, 20000, 20000}},
        {2, {10000, 9880, 9760}, {20000, 20000, 20000}},
        {1, {10000, 9970, 9940}, {19970, 20030, 19970}},
    };
    for (const Case& c : cases) {
        rig.hooks.airfieldFlags = c.fieldFlags;
        AIGroup* g = CreateAIGroup(GroundGroup());
        ASSERT_NE(g, nullptr);
        int k = 0;
        for (PilotData* p = g->members; p; p = p->next, ++k) {
            ASSERT_LT(k, 3);
            EXPECT_EQ(p->aircraft->posX, c.x[k]) << c.fieldFlags << " member " << k;
            EXPECT_EQ(p->aircraft->posY, c.y[k]) << c.fieldFlags << " member " << k;
            EXPECT_EQ(p->aircraft->fineX, c.x[k] * 16);
            EXPECT_EQ(p->startX, 10000);
            EXPECT_EQ(p->startY, 20000);
            EXPECT_EQ(p->aircraft->pilot, p);
        }
        EXPECT_EQ(k, 3);
        FreeAllAIGroups();
        for (int s = 1; s < g_numAircraft; ++s)
            if (g_aircraft[s]) g_aircraft[s]->flags = 0;
    }
    rig.hooks.airfieldFlags = 0;
}

// A group more than 1,000,000 units from the player's aircraft in x or y is switched off: no
// aircraft, no group, no player record; nothing the group walk, a scan or the display set
// of the in-flight line could read.
TEST_F(ScenarioGroupsTest, AGroupFarFromThePlayerIsSwitchedOff) {
    std::vector<PilotPlayerRecord> records;
    SetPilotPlayerRecordSink([&records](const PilotPlayerRecord& r) { records.push_back(r); });
    struct Case {
        int32_t dx, dy;
        bool made;
    } cases[] = {
        {1000000, 0, true}, {1000001, 0, false}, {0, 1000000, true}, {0, -1000001, false}, {-1000001, 5, false},
    };
    const Aircraft& own = *g_aircraft[0];
    for (const Case& c : cases) {
        records.clear();
        AIGroup* g = CreateAIGroup(GroundGroup(own.posX + c.dx, own.posY + c.dy));
        EXPECT_EQ(g != nullptr, c.made) << c.dx << "," << c.dy;
        EXPECT_EQ(InUse(), c.made ? 4 : 1);
        EXPECT_EQ(records.size(), c.made ? 3u : 0u);
        if (!c.made) {
            EXPECT_EQ(g_aiGroups, nullptr);
            for (int s = 1; s < g_numAircraft; ++s) {
                const PilotData* p = g_pilotData[s];
                if (p) { EXPECT_EQ(p->group, nullptr) << s; }
            }
            EXPECT_TRUE(ChooseDisplaySet(0, 42).empty());
            StepAIGroups(g_gameTick + 100);
        }
        FreeAllAIGroups();
        for (int s = 1; s < g_numAircraft; ++s)
            if (g_aircraft[s]) g_aircraft[s]->flags = 0;
    }
    SetPilotPlayerRecordSink(nullptr);
}

// The player's member is his own aircraft in slot 0: announced with id 1, and no computer
// aircraft is made for his place.
TEST_F(ScenarioGroupsTest, ThePlayersPlaceIsAnnouncedAsSlotZero) {
    std::vector<PilotPlayerRecord> records;
    SetPilotPlayerRecordSink([&records](const PilotPlayerRecord& r) { records.push_back(r); });
    mission.GetCore()->groups[0].playerPlace = 1;
    AIGroup* g = CreateScenarioGroup(0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].playerId, 1);
    EXPECT_EQ(std::string(records[1].cpid), std::string(g_aircraft[0]->pilot->callSign));
    std::vector<int> ids;
    for (const PilotPlayerRecord& r : records) ids.push_back(r.playerId);
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_EQ(InUse(), 4);
    SetPilotPlayerRecordSink(nullptr);
}

// The slots run out while the player's group is made: no group, and the player's aircraft
// flies on with its own pilot record, out of any group.
TEST_F(ScenarioGroupsTest, ThePlayerKeepsFlyingWhenHisGroupCannotBeMade) {
    for (int s = 1; s < kAircraftSlots - 2; ++s) rig.InAir(2, 500 * 128, 100 * 64, 150, s);
    EXPECT_EQ(CreateScenarioGroup(0), nullptr);
    EXPECT_EQ(g_aiGroups, nullptr);
    const Aircraft& own = *g_aircraft[0];
    EXPECT_TRUE(own.flags & kAircraftInUse);
    ASSERT_NE(own.pilot, nullptr);
    EXPECT_EQ(own.pilot->aircraft, &own);
    EXPECT_EQ(own.pilot->group, nullptr);
    for (int s = kAircraftSlots - 2; s < kAircraftSlots; ++s)
        if (g_aircraft[s]) { EXPECT_EQ(g_aircraft[s]->flags & kAircraftInUse, 0) << s; }
}

// The members carry the plan's stores: a torpedo each (plan bombs below 0) or the plan's
// count of bombs, not the type's own load.
TEST_F(ScenarioGroupsTest, MembersCarryThePlansStores) {
    constexpr int kTorpedoBomber = 53;  // TBF Avenger: bombs or a torpedo
    struct Case {
        int bombs, ordnance, altLoad;
    } const cases[] = {{-1, 1, 1}, {2, 2, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bombs);
        Plan(2).planeType = kTorpedoBomber;
        Plan(2).bombs = c.bombs;
        AIGroup* g = CreateScenarioGroup(2);
        ASSERT_NE(g, nullptr);
        for (PilotData* p = g->members; p; p = p->next) {
            EXPECT_EQ(p->aircraft->ordnanceCount, c.ordnance);
            EXPECT_EQ(p->aircraft->altLoad, c.altLoad);
        }
        FreeAllAIGroups();
        ResetScenarioGroups();
    }
}
