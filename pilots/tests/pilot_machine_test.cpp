// Computer-pilot records, groups and the two interpreters, each with a small script.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/radio.h"
#include "pilots/sensing.h"
#include "pilots/tests/driver_files.h"
#include "sim/model/flight_model.h"
#include "testsupport/driver_writers.h"
#include "testsupport/flight_rig.h"

namespace {

using testsupport::DriverScript;

// A flight over open ground with a compiled script and a recorded radio.
class PilotMachine : public ::testing::Test {
protected:
    void SetUp() override {
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        for (int i = 0; i < kProfileValueCount; ++i) values[i] = i;
    }
    void TearDown() override {
        FreeAllAIGroups();
        SetDriverRadioSink(nullptr);
    }
    void Compile(const DriverScript& script) {
        files.Write("formatn.txt", testsupport::BuildFormationFile({{"finger", {{0, 0, 0}, {100, 100, 0}}}}));
        files.Write("rdrivers.txt", script.Text());
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    }
    AIGroup* Group(int size, int groupIndex = 0, int country = 1, int memberDriver = 0, int groupDriver = 1) {
        AIGroupSpec spec;
        spec.groupIndex = groupIndex;
        spec.country = country;
        spec.size = size;
        spec.planeType = 2;
        spec.memberDriver = memberDriver;
        spec.groupDriver = groupDriver;
        spec.startAltitude = 1000 * 128;
        spec.startSpeed = 120 * 64;
        AIGroup* g = CreateAIGroup(spec);
        if (g) {
            g->pilot->profile = values;
            for (PilotData* p = g->members; p; p = p->next) p->profile = values;
        }
        return g;
    }

    FlightRig rig;
    DriverFiles files;
    std::vector<std::string> radio;
    int32_t values[kProfileValueCount] = {};
};

TEST_F(PilotMachine, MemberNamesAndHandles) {
    EXPECT_EQ(FlightName(2, 2, nullptr), "B03");
    const char* expected[] = {"B03_1", "B03_2", "B03_3", "B03_4", "B03_5", "B03_6", "B03_7", "B03_8", "B03_9", "B0310"};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(MemberCallSign("B03", k, nullptr), expected[k]) << k;
    EXPECT_EQ(MemberHandle(2, "B03_1"), "B-lander B03_1");
    // Mission texts: a short call sign is padded to five, long texts are cut to the fields.
    EXPECT_EQ(MemberCallSign("B03", 0, "Red"), "Red  ");
    EXPECT_EQ(MemberCallSign("B03", 0, "Thunderbolt"), "Thund");
    EXPECT_EQ(FlightName(0, 1, "EAGLES"), "EAG");
    EXPECT_EQ(MemberHandle(1, "Thund", 8), "A-lande");

    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(10, 2, 2);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->flightName, "B03");
    int k = 0;
    for (PilotData* p = g->members; p; p = p->next, ++k) {
        EXPECT_STREQ(p->callSign, expected[k]);
        EXPECT_EQ(p->group, g);
        EXPECT_EQ((p->aircraft->flags & 0x4000) != 0, k % 2 == 1) << k;
        EXPECT_EQ(p->aircraft->pilot, p);
    }
    EXPECT_EQ(k, 10);
    EXPECT_EQ(g->leader, g->members->aircraft);
}

TEST_F(PilotMachine, NerveBySkillAndMorale) {
    struct Case { int skill, morale, nerve; } cases[] = {
        {0, 1, 21}, {1, 1, 15}, {2, 1, 10}, {3, 1, 5}, {0, 0, 42}, {3, 0, 10}, {0, 2, 10}, {3, 2, 2}};
    for (const Case& c : cases) EXPECT_EQ(PilotNerve(c.skill, c.morale), c.nerve) << c.skill << " " << c.morale;
    for (int skill = 0; skill < 4; ++skill)
        for (int i = 0; i < 20; ++i) {
            const int n = PilotNerve(skill, 3);
            EXPECT_TRUE(n == 0 || n == 1) << n;
        }
}

TEST_F(PilotMachine, SplitAndRejoin) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(5);
    ASSERT_NE(g, nullptr);
    AIGroup* part = SplitAIGroup(g, 1, 2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(g->size, 3);
    EXPECT_EQ(part->size, 2);
    EXPECT_EQ(part->parentId, g->id);
    EXPECT_EQ(part->id, g->id + 20);
    EXPECT_EQ(g->next, part);
    for (PilotData* p = part->members; p; p = p->next) EXPECT_EQ(p->group, part);
    EXPECT_EQ(part->leader, part->members->aircraft);
    EXPECT_EQ(radio.size(), 1u);

    // Rejoining gives the members back to the root and frees the part.
    EXPECT_EQ(RejoinAIGroup(part), nullptr);
    EXPECT_EQ(g->size, 5);
    int n = 0;
    for (PilotData* p = g->members; p; p = p->next, ++n) EXPECT_EQ(p->group, g);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(radio.back(), "Forming up.");

    // A group of one does not split; a part whose root is gone stays itself.
    AIGroup* one = Group(1, 3);
    EXPECT_EQ(SplitAIGroup(one, 1, 1), nullptr);
    EXPECT_EQ(one->size, 1);
    AIGroup* orphan = SplitAIGroup(g, 1, 3);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->size, 1);
    FreeAIGroup(g);
    orphan->signals |= kGroupRejoinRequest;
    EXPECT_EQ(RejoinAIGroup(orphan), orphan);
    EXPECT_EQ(orphan->signals & kGroupRejoinRequest, 0);
}

TEST_F(PilotMachine, RemovingTheLeaderHandsTheLeadOnAndTheLastFreesTheGroup) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(2);
    PilotData* first = g->members;
    PilotData* second = first->next;
    RemoveGroupMember(g, first);
    EXPECT_EQ(first->group, nullptr);
    EXPECT_EQ(g->leader, second->aircraft);
    RemoveGroupMember(g, second);
    EXPECT_EQ(g_aiGroups, nullptr);
    EXPECT_EQ(second->group, nullptr);
}

TEST_F(PilotMachine, RunningOutOfSlotsLeavesNoMemberWithoutAGroup) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    // Fill all but three slots.
    for (int s = 1; s < kAircraftSlots - 3; ++s) rig.InAir(2, 500 * 128, 100 * 64, 150, s);
    EXPECT_EQ(Group(5), nullptr);
    EXPECT_EQ(g_aiGroups, nullptr);
    for (int s = kAircraftSlots - 3; s < kAircraftSlots; ++s) {
        if (!g_aircraft[s]) continue;
        EXPECT_EQ(g_aircraft[s]->flags & kAircraftInUse, 0) << s;
        if (g_pilotData[s]) {
            EXPECT_EQ(g_pilotData[s]->group, nullptr);
        }
    }
}

TEST_F(PilotMachine, RunBudgets) {
    Compile(DriverScript().Driver(0).Jump(0, 0).End().Driver(1).Jump(0, 0).End());
    AIGroup* g = Group(2);
    PilotData* member = g->members;
    uint64_t before = DriverFetchCount();
    RunDriverProgram(g, g_gameTick);
    EXPECT_EQ(DriverFetchCount() - before, 51u);
    EXPECT_EQ(g->state, 0);

    before = DriverFetchCount();
    Aircraft& a = *member->aircraft;
    EXPECT_FALSE(RunPilotProgram(a, *member, g_gameTick));
    EXPECT_EQ(DriverFetchCount() - before, 101u);
    EXPECT_EQ(a.flags, 0);
    EXPECT_EQ(member->group, nullptr);
    EXPECT_EQ(g->size, 1);
}

// A jump only jumps: a jump line written over a radio line keeps the radio line's number in
// its unused field, and the jump must not say it.
TEST_F(PilotMachine, AJumpSaysNothing) {
    Compile(DriverScript()
                .Driver(0).Radio(0, 1, 1).Jump(0, 2).Radio(1, 2, 2).Act(2, 0, 3).ActEnd(3, 0, 0).End()
                .Driver(1).ActEnd(0, 0, 0).End());
    ASSERT_EQ(g_driverProgram[g_driverStart[0]].op, kOpJump);
    ASSERT_EQ(g_driverProgram[g_driverStart[0]].b, 1);
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    ASSERT_TRUE(RunPilotProgram(*p.aircraft, p, g_gameTick));
    EXPECT_TRUE(radio.empty()) << radio.front();
    EXPECT_EQ(p.pc, g_driverStart[0]);  // jumped past the radio line to 2, ended at 3

    // The radio line itself still speaks.
    Compile(DriverScript().Driver(0).Radio(0, 1, 1).ActEnd(1, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    PilotData& q = *Group(1, 1)->members;
    ASSERT_TRUE(RunPilotProgram(*q.aircraft, q, g_gameTick));
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_EQ(radio[0], FlightRadioString(1));
}

TEST_F(PilotMachine, NegatedTestAndHeadingVariable) {
    // 0: not stalled? -> 1 else 2; 1: goalHeading = heading + profile[d]; end.
    Compile(DriverScript()
                .Driver(0).Test(0, -6, 1, 2).Set(1, 13, 20, 3).Set(2, 13, 30, 3).ActEnd(3, 0, 0).End()
                .Driver(1).Set(0, 13, 40, 1).ActEnd(1, 0, 0).End());
    values[20] = 200;
    values[30] = -1;
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.heading = 3500;
    a.stalled = 0;
    ASSERT_TRUE(RunPilotProgram(a, p, g_gameTick));
    EXPECT_EQ(p.goalHeading, 100);  // the true branch, wrapped

    struct Case { int16_t heading; int32_t v; int16_t goal; } cases[] = {
        {3500, 200, 100}, {3500, 100, 3600}, {100, -200, 3500}, {0, 0, 0}};
    for (const Case& c : cases) {
        values[40] = c.v;
        g->leader->heading = c.heading;
        StartDriver(*g->pilot, 1, g_gameTick);
        RunDriverProgram(g, g_gameTick);
        EXPECT_EQ(g->pilot->goalHeading, c.goal) << c.heading << " " << c.v;
    }
}

// Variable 3 sets the autopilot's modes: the holds asked for are on afterwards, with their
// states started afresh; 0 switches every hold off.
TEST_F(PilotMachine, ModesVariableSetsTheHoldsAskedFor) {
    Compile(DriverScript().Driver(0).Set(0, 3, 15, 1).ActEnd(1, 0, 1).End()
                .Driver(1).Set(0, 3, 0, 1).ActEnd(1, 0, 1).End());
    values[15] = 0xb;
    values[0] = 0;
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.autopilotMode = 0x10;
    a.autopilotState.pitchError = a.autopilotState.speedError = 77;
    ASSERT_TRUE(RunPilotProgram(a, p, g_gameTick));
    EXPECT_EQ(a.autopilotMode, 0xb);
    EXPECT_EQ(a.autopilotState.pitchError, 0);
    EXPECT_EQ(a.autopilotState.speedError, 0);

    StartDriver(p, 1, g_gameTick);
    ASSERT_TRUE(RunPilotProgram(a, p, g_gameTick));
    EXPECT_EQ(a.autopilotMode, 0);
}

TEST_F(PilotMachine, FormationChangeSaysSoOnlyOnAChange) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End()
                .Driver(1).Set(0, 20, 50, 1).ActEnd(1, 0, 0).End());
    AIGroup* g = Group(2);
    values[50] = 0;  // the group's formation already
    RunDriverProgram(g, g_gameTick);
    EXPECT_TRUE(radio.empty());
    values[50] = 2;
    StartDriver(*g->pilot, 1, g_gameTick);
    RunDriverProgram(g, g_gameTick);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_EQ(radio[0], "Change to trail formation.");
    EXPECT_EQ(g->formation, 2);
}

TEST_F(PilotMachine, WaypointActionPicksTheDriverOfTheWaypoint) {
    Compile(DriverScript()
                .Driver(0).ActEnd(0, 0, 0).End()
                .Driver(1).WaypointAction(0, 1).ActEnd(1, 0, 1).End()
                .Driver(40).Act(0, 0, 1).Return(1).End()
                .Driver(46).Return(0).End());
    GroupWaypoint wps[2];
    wps[1].action = 3;
    wps[1].arg = 7;
    wps[1].mode = 2;
    AIGroupSpec spec;
    spec.size = 1;
    spec.planeType = 2;
    spec.groupDriver = 1;
    spec.waypointCount = 2;
    spec.waypoints = wps;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    RunDriverProgram(g, g_gameTick);
    const DriverInstr& first = g_driverProgram[g_driverStart[40]];
    EXPECT_EQ(first.op, kOpCall);
    EXPECT_EQ(first.b, 46);
    EXPECT_EQ(first.a, g_driverStart[40] + 1);
    EXPECT_EQ(g->pilot->rendezvous, 7);
    EXPECT_EQ(g->escortStyle, 2);
    EXPECT_EQ(g->waypointAction, 3);
    EXPECT_EQ(g->state, 1);  // called 46, returned through 40, ended at driver 1's end
    EXPECT_EQ(g->pilot->depth, 0);
}

// A return from an interrupt unwinds the frames without `keep`, and the program of the
// last frame unwound is the one the pilot goes on in.
TEST_F(PilotMachine, InterruptReturnUnwindsToTheFramesOwnProgram) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).Return(1).ActEnd(2, 0, 2).End());
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    // A maneuver program of its own: at 5 an act-and-end.
    DriverInstr maneuver[8] = {};
    for (DriverInstr& in : maneuver) in = {kOpJump, 0, 0, 0, 0};
    maneuver[5] = {kOpActEnd, 6, 0, 0, 0};
    const int base = g_driverStart[0];
    p.depth = 3;
    p.stack[0] = {static_cast<int16_t>(base), 1, 0, g_driverProgram, kDriverProgramSize};
    p.stack[1] = {5, 0, 7, maneuver, 8};
    p.stack[2] = {static_cast<int16_t>(base + 2), 0, 9, g_driverProgram, kDriverProgramSize};
    p.interruptFlags = 1;
    p.savedX = 111;
    p.program = g_driverProgram;
    p.programSize = kDriverProgramSize;
    p.pc = static_cast<int16_t>(base + 1);  // the return
    ASSERT_TRUE(RunPilotProgram(a, p, g_gameTick));
    EXPECT_EQ(p.depth, 1);
    EXPECT_EQ(p.program, maneuver);
    EXPECT_EQ(p.pc, 6);  // ran the maneuver's instruction 5
    EXPECT_EQ(p.goalX, 111);
    EXPECT_EQ(p.interruptFlags & 1, 0);
}

TEST_F(PilotMachine, StackOverflowAndEmptyReturnStopThePilot) {
    Compile(DriverScript().Driver(0).Call(0, 0, 0, 1).ActEnd(1, 0, 1).End()
                .Driver(2).Return(0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(2);
    PilotData& p = *g->members;
    EXPECT_FALSE(RunPilotProgram(*p.aircraft, p, g_gameTick));  // 20 calls deep
    PilotData& q = *g->members;
    StartDriver(q, 2, g_gameTick);
    EXPECT_FALSE(RunPilotProgram(*q.aircraft, q, g_gameTick));  // return without a frame
    EXPECT_EQ(g_aiGroups, nullptr);
}

// A driver that calls itself fills the call stack to its last frame and stops there: the
// frames hold their return points, and nothing beyond the stack is written (the fields after
// it keep their values) for a pilot's record and a group's own.
TEST_F(PilotMachine, ASelfCallingDriverStopsAtTheStackLimitAndLeavesTheRecordIntact) {
    Compile(DriverScript().Driver(0).Call(0, 0, 1, 1).ActEnd(1, 0, 1).End()
                .Driver(1).Call(0, 1, 0, 1).ActEnd(1, 0, 1).End());
    AIGroup* g = Group(2);
    ASSERT_NE(g, nullptr);
    auto mark = [](PilotData& r) {
        r.program = g_driverProgram;
        r.programSize = kDriverProgramSize;
        r.interruptFlags = 0x40;
        r.goalX = 1111;
        r.goalY = 2222;
        r.goalZ = 3333;
        r.timer = 4444;
        r.goalDistance = 5555;
        r.skill = 2;
        r.savedX = 6666;
        r.savedZ = 7777;
    };
    auto check = [](const PilotData& r, int start, int keep, const char* who) {
        EXPECT_EQ(r.depth, kPilotStackFrames) << who;
        for (int i = 0; i < kPilotStackFrames; ++i) {
            EXPECT_EQ(r.stack[i].returnPc, start + 1) << who << " frame " << i;
            EXPECT_EQ(r.stack[i].keep, keep) << who << " frame " << i;
            EXPECT_EQ(r.stack[i].returnProgram, g_driverProgram) << who << " frame " << i;
        }
        EXPECT_EQ(r.program, g_driverProgram) << who;
        EXPECT_EQ(r.programSize, kDriverProgramSize) << who;
        EXPECT_EQ(r.interruptFlags, 0x40) << who;
        EXPECT_EQ(r.goalX, 1111) << who;
        EXPECT_EQ(r.goalY, 2222) << who;
        EXPECT_EQ(r.goalZ, 3333) << who;
        EXPECT_EQ(r.timer, 4444u) << who;
        EXPECT_EQ(r.goalDistance, 5555) << who;
        EXPECT_EQ(r.skill, 2) << who;
        EXPECT_EQ(r.savedX, 6666) << who;
        EXPECT_EQ(r.savedZ, 7777) << who;
    };

    PilotData& group = *g->pilot;
    mark(group);
    RunDriverProgram(g, g_gameTick);
    EXPECT_EQ(g->state, 0);  // the group is not run again
    check(group, g_driverStart[1], 0, "group");

    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    mark(p);
    EXPECT_FALSE(RunPilotProgram(a, p, g_gameTick));
    EXPECT_EQ(a.flags, 0);  // the aircraft leaves the flight
    check(p, g_driverStart[0], 1, "pilot");
}

TEST_F(PilotMachine, UnitsAndGeometry) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.posX = a.posY = 0;
    a.altitudeCoarse = 0;
    // 30000 units (20000 yards) along each axis; far points do not overflow.
    struct Case { int32_t x, y; int32_t yards; int16_t heading; } cases[] = {
        {30000, 0, 20000, 0}, {-30000, 0, 20000, 1800}, {0, 30000, 20000, 900}, {0, -30000, 20000, 2700},
        {2000000000, 0, 1333333333, 0}, {-2000000000, -2000000000, 1885618082, 2250}};
    for (const Case& c : cases) {
        p.goalX = c.x;
        p.goalY = c.y;
        p.goalZ = 0;
        GoalGeometry(a, p);
        EXPECT_EQ(p.goalDistance, c.yards) << c.x << " " << c.y;
        EXPECT_EQ(p.goalHeading, c.heading) << c.x << " " << c.y;
    }
    // Group condition 6: height in metres against the goal altitude in metres.
    a.altitude = 1000 * 128;
    a.terrainHeight = 0;
    p.goalZ = 1000 * 128 / 78;  // 1000 m in world units
    EXPECT_FALSE(TestGroupCondition(a, p, g, 6, 10));
    p.goalZ = 500 * 128 / 78;
    EXPECT_TRUE(TestGroupCondition(a, p, g, 6, 400));
}

// The dive along which a bomb let go now falls onto the ground below the goal, for a goal
// `x`, `y` (world units) away, from `height` (world units) up, at `speed` (1/64 m/s); the
// goal's own z is the route's height over the target and plays no part. The angles are the
// ballistic solution worked out by hand (a bomb released at v along t falls onto a point R
// away and h below after T, with v T cos t = R and v T sin t + g T^2 / 2 = h).
TEST_F(PilotMachine, DiveAngleOfABombRelease) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(1);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    struct Case { const char* what; int32_t x, y, height; int16_t speed; bool ok; int16_t angle; } cases[] = {
        {"from 610 m at 100 m/s, 610 m short", 1000, 0, 1000, 6400, true, -308},
        {"from 1830 m, 610 m short", 1000, 0, 3000, 6400, true, -605},
        {"from 1830 m, 1830 m short: nearly level", 3000, 0, 3000, 6400, true, -55},
        {"off the axes, at 125 m/s", 1200, -1600, 3000, 8000, true, -402},
        {"a speed read backwards counts as its size", 1000, 0, 1000, -6400, true, -308},
        {"straight below", 0, 0, 1000, 6400, true, -900},
        {"straight below without speed", 0, 0, 1000, 0, true, -900},
        {"ahead without speed: out of reach", 1000, 0, 1000, 0, false, 0},
        {"too far to reach", 5000, 0, 3000, 6400, false, 0},
        {"the goal where the aircraft is", 0, 0, 0, 6400, false, 0},
        {"the goal where a stopped aircraft is", 0, 0, 0, 0, false, 0},
        // R / (v sqrt(S)) rounds to just above 1 here: a level release, not NaN.
        {"just over the level limit", 295, 0, 26, 6400, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.posX = 40000;
        a.posY = -7000;
        a.altitudeCoarse = c.height;
        a.airspeed = c.speed;
        p.goalX = a.posX + c.x;
        p.goalY = a.posY + c.y;
        p.goalZ = c.height;
        int16_t angle = 0;
        // No NaN and no division by zero on the way, whatever the angle ends as.
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(DiveAngle(a, p, &angle), c.ok);
        EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO));
        if (c.ok) {
            EXPECT_EQ(angle, c.angle);
        }
    }
}

TEST_F(PilotMachine, WaypointStepsReachTheLastWaypoint) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    GroupWaypoint wps[3];
    wps[1] = {1000, 2000, 78 * 300, 0, 0, 0, 0};
    wps[2] = {5000, 6000, 78 * 600, 7000, 0, 0, 0};
    AIGroupSpec spec;
    spec.size = 1;
    spec.planeType = 2;
    spec.waypointCount = 3;
    spec.waypoints = wps;
    AIGroup* g = CreateAIGroup(spec);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    DoDriverAction(a, p, g, 27);
    EXPECT_EQ(p.goalX, 1000);
    EXPECT_EQ(p.goalZ, 300);
    DoDriverAction(a, p, g, 28);  // to the last waypoint
    EXPECT_EQ(p.waypoint, 2);
    EXPECT_EQ(p.goalX, 5000);
    EXPECT_EQ(p.goalY, 6000);
    EXPECT_EQ(a.aiManeuver, 7000);
    DoDriverAction(a, p, g, 28);  // past it: the goal stays
    EXPECT_EQ(p.goalX, 5000);
}

// A computer aircraft steered by a two-line program flies to its waypoint.
TEST_F(PilotMachine, ASteeredAircraftReachesItsWaypoint) {
    Compile(DriverScript()
                .Driver(0).Act(0, 27, 1).Act(1, 30, 2).ActEnd(2, 6, 3).ActEnd(3, 6, 3).End()
                .Driver(1).ActEnd(0, 0, 0).End());
    GroupWaypoint wps[2];
    wps[1] = {25000, 20000, 1200 * 128, 0, 0, 0, 0};
    AIGroupSpec spec;
    spec.size = 1;
    spec.planeType = 2;
    spec.waypointCount = 2;
    spec.waypoints = wps;
    spec.startAltitude = 1000 * 128;
    spec.startSpeed = 120 * 64;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    p.delay = 30;
    int32_t best = INT32_MAX;
    for (int t = 0; t < 60 * 240; ++t) {
        ++rig.now;
        g_gameTick = rig.now;
        UpdateComputerPilot(a, rig.now);
        SelectAircraft(&a);
        StepAircraft(rig.now);
        best = std::min(best, DistanceTo2D(a, wps[1].x, wps[1].y));
        ASSERT_TRUE(a.flags & kAircraftInUse);
    }
    EXPECT_LT(best, 500) << "closest approach in yards";
    EXPECT_GT(a.altitude, 800 * 128);
}

}  // namespace

namespace {

// A hit pilot whose health falls below his nerve ditches: driver 69 here bails out.
TEST_F(PilotMachine, AHitPilotBelowHisNerveBailsOut) {
    Compile(DriverScript()
                .Driver(0).ActEnd(0, 6, 0).End()
                .Driver(1).ActEnd(0, 0, 0).End()
                .Driver(69).Act(0, 5, 1).ActEnd(1, 0, 1).End());
    struct Case { int16_t nerve, health; bool bails; } cases[] = {
        {15, 14, true}, {15, 15, false}, {1, 0, true}, {0, 0, false}};
    for (const Case& c : cases) {
        FreeAllAIGroups();
        rig.NewFlight();
        radio.clear();
        AIGroup* g = Group(2);
        ASSERT_NE(g, nullptr);
        PilotData& p = *g->members;
        Aircraft& a = *p.aircraft;
        p.nerve = c.nerve;
        a.hitPoints = c.health;
        p.nextRun = g_gameTick;
        UpdateComputerPilot(a, g_gameTick);
        EXPECT_EQ(a.type == 19, c.bails) << c.nerve << " " << c.health;
        EXPECT_EQ(rig.hooks.LastEndReason() == -1, c.bails);
        EXPECT_EQ(g->size, c.bails ? 1 : 2);
        EXPECT_EQ(p.group == nullptr, c.bails);
        if (c.bails) {
            ASSERT_EQ(radio.size(), 2u);
            EXPECT_TRUE(radio[0].find("itching") != std::string::npos || radio[0].find("put her down") != std::string::npos)
                << radio[0];  // a ditching line
            EXPECT_EQ(radio[1], "Bailing out!");
        }
    }
}

}  // namespace

namespace {

TEST_F(PilotMachine, MoraleConditionCountsTheOddsNearby) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    values[16] = 5000;  // yards
    struct Case { int morale, enemies; bool leaves; } cases[] = {
        {0, 0, false}, {0, 1, true}, {1, 1, false}, {1, 2, true}, {2, 2, false}, {2, 3, true}, {3, 6, false}};
    for (const Case& c : cases) {
        FreeAllAIGroups();
        rig.NewFlight();
        radio.clear();
        AIGroup* g = Group(1);  // the leader: one friend (he counts himself)
        g->morale = static_cast<int16_t>(c.morale);
        for (int e = 0; e < c.enemies; ++e) rig.InAir(6, 1000 * 128, 100 * 64, 150, 10 + e).country = 2;
        rig.InAir(6, 1000 * 128, 100 * 64, 150, 20).posX = 100000;  // out of range
        g_aircraft[20]->country = 2;
        g_numAircraft = 21;
        PilotData& p = *g->members;
        EXPECT_EQ(TestDriverCondition(*p.aircraft, p, g, 34), c.leaves) << c.morale << " " << c.enemies;
        EXPECT_EQ(radio.size(), c.leaves ? 1u : 0u);
        if (c.morale != 3) {
            EXPECT_EQ(g->enemiesNear, c.enemies);
        }
    }
}

TEST_F(PilotMachine, WithdrawalSaysItsLineOnce) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* g = Group(2);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.weaponState.fullAmmunition = 300;
    a.weaponState.ammunition = 300;
    a.fuel = a.fuelCapacity;
    a.hitPoints = 84;
    p.targetSlot = 5;
    EXPECT_FALSE(TestDriverCondition(a, p, g, 35));
    EXPECT_TRUE(radio.empty());
    a.weaponState.ammunition = 19;  // 19 x 30 < 300 x 2
    EXPECT_TRUE(TestDriverCondition(a, p, g, 35));
    EXPECT_NE(p.signals & kPilotWithdrawing, 0u);
    EXPECT_EQ(p.targetSlot, -1);
    EXPECT_EQ(g->members->next, &p);  // last in the flight
    EXPECT_EQ(g->leader, g->members->aircraft);
    ASSERT_EQ(radio.size(), 1u);
    // Tested on every run while heading home: true each time, the answer said once.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(TestDriverCondition(a, p, g, 35));
    EXPECT_EQ(radio.size(), 2u);
}

}  // namespace

namespace {

TEST_F(PilotMachine, ConstantIndicatedSpeedAndEscort) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* bombers = Group(2, 3);
    AIGroup* fighters = Group(2, 4);
    PilotData& p = *fighters->members;
    Aircraft& a = *p.aircraft;
    // Speed held at sqrt(52301824 / r x 1000), r the density ratio in thousandths.
    struct Case { int32_t metres; } cases[] = {{0}, {3000}, {9000}};
    for (const Case& c : cases) {
        a.altitude = c.metres * 128;
        DoDriverAction(a, p, fighters, 30);
        const int32_t r = GetDensityRatio(c.metres);
        EXPECT_EQ(a.aiManeuver, static_cast<int16_t>(std::sqrt(static_cast<double>(52301824 / r) * 1000.0))) << c.metres;
        EXPECT_NE(a.autopilotMode & 8, 0);
    }
    EXPECT_EQ(GetDensityRatio(0), 1000);
    p.rendezvous = 3;
    DoDriverAction(a, p, fighters, 39);
    EXPECT_EQ(p.targetSlot, bombers->leader->slot);
    EXPECT_EQ(fighters->escortGroupId, 3);
    EXPECT_TRUE(radio.empty());
    p.rendezvous = 9;
    DoDriverAction(a, p, fighters, 39);
    EXPECT_EQ(p.targetSlot, -1);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_EQ(radio[0], "We're unable to locate the other aircraft.");
}

}  // namespace

namespace {

// A side attack run starts from a perch above the target, 2000 units off his track: however
// high the attacker is already, the goal does not climb with him from run to run.
TEST_F(PilotMachine, SideAttackPerchIsAboveTheTarget) {
    Compile(DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End());
    AIGroup* bombers = Group(1, 3, 1);
    AIGroup* fighters = Group(1, 4, 2);
    ASSERT_TRUE(bombers && fighters);
    PilotData& p = *fighters->members;
    Aircraft& a = *p.aircraft;
    const Aircraft& t = *bombers->leader;
    SetTarget(p, t.slot, 1);
    ASSERT_EQ(p.targetSlot, t.slot);
    for (int32_t own : {t.altitudeCoarse - 1000, t.altitudeCoarse, t.altitudeCoarse + 3000, t.altitudeCoarse + 3750}) {
        a.altitudeCoarse = own;
        DoDriverAction(a, p, fighters, 48);
        EXPECT_EQ(p.goalZ, t.altitudeCoarse + 750) << own;
        const double off = std::hypot(static_cast<double>(p.goalX - t.posX), static_cast<double>(p.goalY - t.posY));
        EXPECT_NEAR(off, 2000.0, 2.0) << own;
    }
}

}  // namespace
