// The written briefing of a group and the waypoint times.
#include <gtest/gtest.h>

#include <cmath>

#include "missions/mission.h"
#include "missions/tests/test_theater.h"
#include "aircraft/aircraft_types.h"

namespace {

// A group of `planes` P-51Ds with call signs A1, A2, ... in a mission of three groups.
void BuildBriefingMission(CMission& m, int role, int planes) {
    // These two join the group a new mission starts with, so groups 0 to 2 exist below.
    m.AddGroup(-1);
    m.AddGroup(-1);
    MissionCore* c = m.GetCore();
    c->groups[0].playerRole = role;
    c->groups[0].nationality = 1;
    // Side 1 puts Blue in the briefing's friendly list, and side 2 puts Black in the enemy list.
    c->groups[1].side = 1;
    c->groups[2].side = 2;
    m.SetGroupName(0, "Red");
    m.SetGroupName(1, "Blue");
    m.SetGroupName(2, "Black");
    GroupPlan* p = c->Plan(0, 0);
    p->planeCount = planes;
    p->planeType = 2;
    for (int i = 0; i < planes; ++i) m.SetCallSign(0, 0, i, "A" + std::to_string(i + 1));
}

// Builds a new mission for each call, so no case inherits settings from the one before.
std::string Briefing(int role, int planes) {
    CMission m;
    BuildBriefingMission(m, role, planes);
    return m.GetGroupBriefing(0, 0);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A row pairs a text that has to appear with one that must not, because a role can gain or lose a
// sentence with the plane count. Role 2 with three planes names A2 as leader, while with one plane
// the leader sentence is gone.
TEST(MissionBriefing, TextsPerRoleAndPlaneCount) {
    struct Case {
        int role, planes;
        const char* present;
        const char* absent;
    };
    // In the role 0 row the group heading follows directly after "Assignment:", which shows that
    // this role gets no assignment sentence of its own.
    const Case cases[] = {
        {3, 1, "    Lead group Red.\r\n    You are A1.\r\n", "Your group includes"},
        {3, 3, "    Your group includes A2, A3.\r\n", "The group leader"},
        {2, 1, "    Fly with Red.\r\n    You are A1.\r\n", "The group leader"},
        {2, 3, "    The group leader is A2.\r\n", "Your group includes"},
        {1, 2, "    Crew for A1 in group Red.\r\n", "You are"},
        {0, 2, "Assignment:\r\nUnited Kingdom group Red briefing:\r\n", "You are"},
    };
    for (const Case& t : cases) {
        std::string text = Briefing(t.role, t.planes);
        EXPECT_TRUE(Has(text, t.present)) << t.role << " " << t.planes << "\n" << text;
        EXPECT_FALSE(Has(text, t.absent)) << t.role << " " << t.planes << "\n" << text;
        // The heading is expected whatever the role. The country name in it comes from nationality
        // 1.
        EXPECT_TRUE(Has(text, "United Kingdom group Red briefing:\r\n"));
    }
}

// Compares the briefing byte for byte, so a change in spacing, line ends or paragraph order fails
// here even where the substring tests still pass.
TEST(MissionBriefing, WholeTextOfASimpleGroup) {
    CMission m;
    BuildBriefingMission(m, 3, 2);
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(0, 0);
    p->groupBits = 1 | 2;  // in flight, cargo
    p->bombs = 2;
    // Altitudes count two feet to the unit: 2500 is printed as 5000 feet.
    p->waypoints[0].altitude = 2500;
    p->waypoints[0].speed = 312;
    // The start lies at x = 0x100000 and 2500 units up, so the leg is sqrt(2496^2 + 2500^2) = 3532
    // units. At speed 312, or 8 units a second, that takes 441 s, printed as 0:07.
    p->waypoints[1].x = 0x100000 + 2496;
    m.SetWaypointComment(0, 0, 1, "Home");
    std::string expected =
        "Assignment:\r\n"
        "    Lead group Red.\r\n"
        "    You are A1.\r\n"
        "United Kingdom group Red briefing:\r\n"
        "    Your group includes A2.\r\n"
        "    You will take 2 P-51D Mustang, 2 bombs, and cargo.\r\n"
        "    Mission clock begins at 5000 feet.\r\n\r\n"
        "Waypoint 0 [0:00]:\r\n    Starting point.\r\n"
        "Waypoint 1 [0:07]:\r\n    Ending point.\r\n"  // 441 s: 0 hours, 7 minutes
        "   Home\r\n"
        "\r\nThe following friendly groups are in the the theater:\r\n    Blue\r\n    \r\n"
        "The following enemy groups are believed to be in the theater:\r\n    Black\r\n    ";
    EXPECT_EQ(m.GetGroupBriefing(0, 0), expected);
}

TEST(MissionBriefing, LoadsClockAndActions) {
    CMission m;
    BuildBriefingMission(m, 2, 1);
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(0, 0);
    // One bomb checks the singular wording, and bit 4 of groupBits adds the paratroopers to the
    // load.
    p->bombs = 1;
    p->groupBits = 4;
    EXPECT_TRUE(Has(m.GetGroupBriefing(0, 0), "You will take 1 P-51D Mustang, 1 bomb, and Paratroopers.\r\n"));
    // A bomb count of -1 drops the bombs from the sentence. With bit 1 clear the group does not
    // start in flight, so the clock begins at scramble and not at an altitude.
    p->bombs = -1;
    p->groupBits = 0;
    std::string text = m.GetGroupBriefing(0, 0);
    EXPECT_TRUE(Has(text, "You will take 1 P-51D Mustang.\r\n"));
    EXPECT_TRUE(Has(text, "Mission clock begins at scramble.\r\n"));

    // Partner 1 is Blue, the name expected in the rendezvous lines of waypoints 4 to 6.
    c->groups[0].associatedGroup = 1;
    // Target index 1 is the secondary one. Its name appears at waypoint 3, where arg is 1;
    // waypoint 2 has arg 0 and speaks of the primary target.
    m.SetTargetName(0, 0, 1, "Rail yard");
    // The three arrays are read in step, entry i going to waypoint i + 1. Entry 1 with action 1
    // and mode 1 has to read as dive bombing, and entry 9 with action 12 as an unknown action.
    const int actions[] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 12};
    // Waypoint 5 escorts close (with a detection level, which does not make it detached),
    // waypoint 6 detached in advance.
    const int modes[] = {0, 1, 2, 0, 0, 2, 0, 0, 0, 0};
    const int args[] = {0, 0, 1, 0, 2, 0, 0, 0, 0, 0};
    // Inserting at index 1 pushes the ending point back, so the two waypoints of a new plan become
    // twelve, with the start at 0 and the end at 11.
    for (int i = 0; i < 10; ++i) m.InsertWaypoint(0, 0, 1);
    for (int i = 0; i < 10; ++i) {
        MissionWaypoint& wp = p->waypoints[i + 1];
        wp.action = actions[i];
        wp.mode = modes[i];
        wp.arg = args[i];
    }
    text = m.GetGroupBriefing(0, 0);
    // Pairs of heading and action text, split around the time because the time is not checked
    // here. The bracket after the number keeps "Waypoint 1 [" from matching waypoints 10 and 11.
    const char* lines[] = {
        "Waypoint 1 [", "]:\r\n    Proceed to next waypoint.\r\n",
        "Waypoint 2 [", "]:\r\n    Begin dive bombing approach to primary target.\r\n",
        "Waypoint 3 [", "]:\r\n    Begin strafing approach to Rail yard.\r\n",
        "Waypoint 4 [", "]:\r\n    Rendezvous with escort Blue.\r\n",
        "Waypoint 5 [", "]:\r\n    Rendezvous with Blue and begin close escort.\r\n",
        "Waypoint 6 [", "]:\r\n    Rendezvous with Blue and begin detached escort.\r\n",
        "Waypoint 7 [", "]:\r\n    Release escort.\r\n",
        "Waypoint 8 [", "]:\r\n    Begin patrol.\r\n",
        "Waypoint 9 [", "]:\r\n    End patrol.\r\n",
        "Waypoint 10 [", "]:\r\n    Unknown Action.\r\n",
        "Waypoint 11 [", "]:\r\n    Ending point.\r\n",
    };
    for (int i = 0; i < 22; i += 2) {
        size_t at = text.find(lines[i]);
        ASSERT_NE(at, std::string::npos) << lines[i];
        size_t close = text.find(lines[i + 1], at);
        // The expected text has to begin at the first "]:" after the heading. A match further down
        // would belong to a later waypoint, and a missing text gives npos, so both fail.
        EXPECT_EQ(close, text.find("]:", at)) << lines[i + 1] << "\n" << text;
    }
    // Waypoint 2 had mode 1 for dive bombing; mode 0 turns the same action into level bombing.
    p->waypoints[2].mode = 0;
    EXPECT_TRUE(Has(m.GetGroupBriefing(0, 0), "Begin level bombing approach to primary target."));
}

TEST(MissionBriefing, CommandWingCodes) {
    CMission m;
    BuildBriefingMission(m, 4, 1);
    MissionCore* c = m.GetCore();
    c->missionRole = 3;
    // Groups 0 and 2 now have role 4 and a code, which makes the list "A, B". Group 1 has neither
    // and must not add an entry.
    c->groups[2].playerRole = 4;
    m.SetGroupCode(0, "A");
    m.SetGroupCode(2, "B");
    EXPECT_TRUE(Has(m.GetGroupBriefing(0, 0), "Assignment:\r\n    Command wing consisting of A, B.\r\n"));
    // The same groups under mission role 2 get no command wing line, so the line depends on the
    // mission's role as well as the group's.
    c->missionRole = 2;
    EXPECT_FALSE(Has(m.GetGroupBriefing(0, 0), "Command wing"));
}

TEST(MissionBriefing, TypeAndObjectNames) {
    // Types -1 to -4 stand for a random choice and have names of their own; -5 lies below them and
    // gives an empty name.
    EXPECT_EQ(CMission::GetPlaneTypeName(-1), "Random Fighter");
    EXPECT_EQ(CMission::GetPlaneTypeName(-2), "Random Dive Bomber");
    EXPECT_EQ(CMission::GetPlaneTypeName(-3), "Random Level Bomber");
    EXPECT_EQ(CMission::GetPlaneTypeName(-4), "Random Vehicle");
    EXPECT_EQ(CMission::GetPlaneTypeName(-5), "");
    EXPECT_EQ(CMission::GetPlaneTypeName(2), "P-51D Mustang");
    struct Case {
        int type;
        const char* name;
    };
    // Several types share one name: 8 and 30 are both "Building", 27 and 28 both "Carrier". Type
    // -1 reads as "Region", just like type 1.
    for (Case t : {Case{4, "Tower"}, Case{7, "Airplane"}, Case{8, "Building"}, Case{30, "Building"},
                   Case{13, "Bridge"}, Case{15, "Airfield"}, Case{18, "Asphalt"}, Case{27, "Carrier"},
                   Case{28, "Carrier"}, Case{1, "Region"}, Case{-1, "Region"}}) {
        EXPECT_EQ(CMission::GetObjectTypeName(t.type), t.name) << t.type;
    }
}

// Waypoint times: a plan of waypoints along x at speed 312 (8 mission units a second).
class WaypointTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = m.GetCore()->Plan(0, 0);
        p->planeType = 2;
        // A plan starts with two waypoints, so two inserts make the four that the loop below
        // fills.
        for (int i = 0; i < 2; ++i) m.InsertWaypoint(0, 0, 1);
        // The legs are 800, 800 and 1600 units long, which at 8 units a second take 100, 100 and
        // 200 s.
        int32_t xs[] = {0, 800, 1600, 0};
        for (int i = 0; i < 4; ++i) {
            p->waypoints[i].x = xs[i];
            p->waypoints[i].y = 0;
            p->waypoints[i].speed = 312;
        }
    }
    CMission m;
    // Points into m's own data, so it is good only while m lives.
    GroupPlan* p = nullptr;
};

TEST_F(WaypointTimeTest, LegsAndTheLastLeg) {
    p->groupBits = 1;  // in flight: the first leg starts at waypoint 0
    EXPECT_EQ(m.GetWaypointTime(0, 0, 0), 0);
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), 100);
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 200);
    EXPECT_EQ(m.GetWaypointTime(0, 0, 3), 400);  // back to waypoint 3 (no airfield known)
    p->waypoints[3].speed = 0;  // the last leg uses the speed of the waypoint before it
    EXPECT_EQ(m.GetWaypointTime(0, 0, 3), 400);
    p->waypoints[1].speed = 0;  // no speed: the leg adds no time
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), 0);
    // Times add up along the route: the first leg now counts 0 and the second still 100.
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 100);
    // With waypoints 1, 2 and 3 at speed 0 no leg has a speed to use, not even one borrowed from
    // the waypoint before, and the total falls to 0.
    p->waypoints[2].speed = 0;
    EXPECT_EQ(m.GetWaypointTime(0, 0, 3), 0);
}

TEST_F(WaypointTimeTest, StartAndEndAtAirfields) {
    TestTheater world;
    // World positions are 16 times as fine as mission units, so this airfield stands at x = 400.
    // The first leg to x = 800 is then 400 units, or 50 s.
    world.Add(7, 1, {16 * 400, 0, 0}, 1, 3);
    world.Add(8, 1, {16 * 3200, 0, 0}, 1, 4);
    world.Load();
    p->baseAirfield = 3;
    p->groupBits = 0;  // from the airfield, with start speed 0
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), 50);
    // The last leg now ends at the recovery airfield and not at waypoint 3: from 1600 to 3200 is
    // 1600 units, or 200 s.
    p->recoveryAirfield = 4;
    EXPECT_EQ(m.GetWaypointTime(0, 0, 3), 50 + 100 + 200);
    // Without a recovery airfield the plan returns to its base: from 1600 back to 400 is 1200
    // units, or 150 s.
    p->recoveryAirfield = 0;
    EXPECT_EQ(m.GetWaypointTime(0, 0, 3), 50 + 100 + 150);
}

TEST_F(WaypointTimeTest, LegAfterAnAttack) {
    p->groupBits = 1;
    p->waypoints[1].action = kActionAttack;
    p->waypoints[1].arg = 0;
    // An area target: the leg runs through it.
    p->primary = GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 2, 800, 800, 0};
    // The ways to and from the target are added per axis: 0 + 800 along x and 800 + 800 along y,
    // which gives 1788 units and 223 s. Two straight legs added together would give 241 s instead.
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 100 + 223);  // sqrt(800^2 + 1600^2) / 8
    // No object (id 0 or -1): measured directly.
    p->primary = GroupTarget{6, 0, -1, -1, 0, 2, 800, 800, 0};
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 200);
    p->primary = GroupTarget{6, -1, -1, -1, 0, 2, 800, 800, 0};
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 200);
    // An anti-aircraft gun is a target like any other object: through it.
    p->primary = GroupTarget{6, 55, -1, -1, 0, 2, 800, 800, 0};
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 100 + 223);
    // Any other object: through it; the secondary target with a nonzero selector.
    p->secondary = GroupTarget{8, 56, -1, -1, 0, 2, 800, 800, 0};
    p->waypoints[1].arg = 1;
    EXPECT_EQ(m.GetWaypointTime(0, 0, 2), 323);
}

TEST_F(WaypointTimeTest, ClimbTime) {
    // The worked times below rest on these two values, so the test stops if the plane data
    // changes. The speed converts as 2688 * 8 / 312 = 68 in whole numbers.
    ASSERT_EQ(GetPlaneData(2)->stallSpeed, 2688);  // 68 units a second
    ASSERT_EQ(GetPlaneCapabilities(2) & 0x10, 0u);  // climbs at 4000 feet a minute
    p->groupBits = 1;
    p->waypoints[1].x = 20000;
    // 3300 units are 6600 feet. At 4000 feet a minute, cut to 66 feet a second, the climb takes
    // 100 s.
    p->waypoints[1].altitude = 3300;
    // c = 3300 * 2 / 66 = 100 s; d = sqrt(20000^2 + 3300^2) - 100 * 68 = 13470.4; 13470 / 8.
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), 100 + 1683);
    // The leg is sqrt(20000^2 + 3300^2) = 20270 units, flown wholly at 8 units a second.
    p->waypoints[0].speed = 400;  // slowing down: no climb allowance
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), 20270 / 8);
    p->waypoints[0].speed = 312;
    p->planeType = -3;  // counts as type 12, a multi-crew type climbing at 2500
    int stall12 = GetPlaneData(12)->stallSpeed * 8 / 312;
    // 2500 / 60 is a whole-number division giving 41, so the climb is 6600 / 41 = 160 s. Dividing
    // in floating point would give a different time.
    int climb = static_cast<int>(3300 * 2.0 / (2500 / 60));
    double d = std::sqrt(20000.0 * 20000.0 + 3300.0 * 3300.0) - double(climb) * stall12;
    EXPECT_EQ(m.GetWaypointTime(0, 0, 1), climb + static_cast<int>(d) / 8);
}

}  // namespace
