// Actions and conditions that fly the computer pilots from place to place: approach and
// landing circuit, return point, formation stations, putting down, bombs away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/fixed_math.h"
#include "core/game_random.h"
#include "sim/weapons/weapons.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/navigation_actions.h"
#include "pilots/tests/driver_files.h"
#include "sim/model/flight_model.h"
#include "testsupport/driver_writers.h"
#include "testsupport/flight_rig.h"

namespace {

// Bombs released through the hooks are counted.
class BombHooks : public RecordingFlightHooks {
public:
    int released = 0;
    void ReleaseBombs(Aircraft&, int count) override { released += count; }
};

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        SetFlightHooks(&hooks);
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        files.Write("formatn.txt", testsupport::BuildFormationFile({{"two", {{0, 0, 0}, {-100, 200, 30}}}}));
        files.Write("rdrivers.txt", testsupport::DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End().Text());
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        for (int i = 0; i < kProfileValueCount; ++i) values[i] = i;
    }
    void TearDown() override {
        FreeAllAIGroups();
        SetDriverRadioSink(nullptr);
        SetFlightHooks(&rig.hooks);
    }
    AIGroup* Group(int size, int type = 2) {
        AIGroupSpec spec;
        spec.size = size;
        spec.planeType = type;
        spec.groupDriver = 1;
        spec.startAltitude = 1000 * 128;
        spec.startSpeed = 100 * 64;
        AIGroup* g = CreateAIGroup(spec);
        if (g) {
            g->pilot->profile = values;
            for (PilotData* p = g->members; p; p = p->next) p->profile = values;
        }
        return g;
    }
    // A flight of one headed for the field below: its pilot.
    PilotData* PilotForTheField() {
        AIGroup* g = Group(1);
        if (!g) return nullptr;
        Field();
        return g->members;
    }
    // The destination field: threshold at (50000, 20000), 100 up, runway heading 900 (+y).
    void Field() {
        hooks.hasPlacement = true;
        hooks.placeX = 50000;
        hooks.placeY = 20000;
        hooks.placeZ = 100;
        hooks.placeHeading = 900;
    }

    FlightRig rig;
    BombHooks hooks;
    DriverFiles files;
    std::vector<std::string> radio;
    int32_t values[kProfileValueCount] = {};
};

}  // namespace

TEST_F(Navigation, LandingCircuitLegs) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    Field();
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.flapsStuck = 0;
    ASSERT_TRUE(a.handling & kHandlingRetractGear);
    a.gearState = 2;  // down: the low legs are flown only with the gear down
    a.posX = 50000;
    a.posY = 20000 + 150;  // over the runway at the end, 150 past the threshold
    const int32_t ref = TypeReferenceSpeed(a.type);
    struct Leg { int32_t y, z, speed; uint32_t steerBit; } legs[] = {
        {20000 - 4000, 500, ref * 2, 16},
        {20000 - 2000, 250, ref * 3 / 2, 0},
        {20000 - 800, 175, ref * 4 / 3, 0},
        {20000 - 200, 125, ref * 4 / 3, 0},  // speed kept; the final-approach flag
        {20000 + 200, 102, ref, 0},           // past the threshold, with flaps
        // After the circuit: ahead of the aircraft along the runway, 300 on and 10 below
        // it (the field's centre lies behind an aircraft still in the air there).
        {20000 + 150 + 300, 90, ref, 0},
    };
    for (int side = 1; side <= 6; ++side) {
        p.sampleTime = p.prevSampleTime = 5;
        LandingCircuitAction(a, p, g);
        const Leg& l = legs[side - 1];
        EXPECT_EQ(p.side, side);
        EXPECT_EQ(p.goalX, 50000) << side;
        EXPECT_EQ(p.goalY, l.y) << side;
        EXPECT_EQ(p.goalZ, l.z) << side;
        EXPECT_EQ(a.aiManeuver, l.speed) << side;
        EXPECT_EQ(static_cast<uint32_t>(a.autopilotMode) & 16, l.steerBit) << side;
        EXPECT_EQ(p.sampleTime, 0u);
        EXPECT_EQ(p.sampleDistance, 30000);
        EXPECT_EQ(a.finalApproach, side >= 4 ? 1 : 0) << side;
    }
    ASSERT_EQ(radio.size(), 1u);  // "on final" once, at the first leg
    // No flaps to land with: the last leg keeps the speed of the one before.
    p.side = 4;
    a.aiManeuver = 1234;
    a.flapsStuck = 1;
    LandingCircuitAction(a, p, g);
    EXPECT_EQ(a.aiManeuver, 1234);
}

// Past the circuit's last point the goal runs ahead on the runway's line: ten times as far
// ahead as the aircraft is off the line (at least 300), 35 in 1000 of that below the runway,
// and never more than 1200 past the field's centre (one rolling out turns back toward it).
TEST_F(Navigation, PastTheCircuitTheGoalRunsAheadOnTheRunway) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    Field();
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.gearState = 2;
    struct Case { int32_t offLine, along, goalAlong, goalZ; } cases[] = {
        {0, 150, 450, 90},       // on the line: 300 ahead
        {-20, 150, 450, 90},     // a little off: still 300
        {100, 150, 1150, 65},    // 100 off: 1000 ahead, 35 below
        {0, 1100, 1200, 90},     // near the far part: held there
        {0, 1500, 1200, 90},     // past it, rolling: behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offLine << " off, " << c.along << " along");
        a.posX = 50000 - c.offLine;  // the runway runs along +y: off the line is along -x
        a.posY = 20000 + c.along;
        a.groundContact = c.along > 1200 ? 1 : 0;
        p.side = 5;
        LandingCircuitAction(a, p, g);
        EXPECT_EQ(p.side, 6);
        EXPECT_EQ(p.goalX, 50000);
        EXPECT_EQ(p.goalY, 20000 + c.goalAlong);
        EXPECT_EQ(p.goalZ, c.goalZ);
    }
}

// On a field's last legs (from the fourth point on) a pilot who cannot land from where he
// is goes round: gear neither down nor coming down (too fast to lower it), more than 300
// off the runway's line, or in the air past the runway's far part. He climbs out straight
// ahead 3000 along his heading to the first point's height at its speed, flies to the
// approach point, and the circuit anew. Gear coming down, a little off the line, rolling
// past the far part, or an early leg: he presses on.
TEST_F(Navigation, OnTheLastLegsAPilotWhoCannotLandGoesRound) {
    PilotData* pilot = PilotForTheField();
    ASSERT_NE(pilot, nullptr);
    PilotData& p = *pilot;
    AIGroup* g = p.group;
    Aircraft& a = *p.aircraft;
    ASSERT_TRUE(a.handling & kHandlingRetractGear);
    const int32_t ref = TypeReferenceSpeed(a.type);
    struct Case {
        const char* what;
        int side;                    // before the call
        int16_t gearState, gearDirection;
        int32_t offLine, along;
        int groundContact;
        bool goesRound;
    } cases[] = {
        {"gear up at the fourth point", 3, 0, 0, 0, -800, 0, true},
        {"gear going up", 4, 1, 1, 0, -200, 0, true},
        {"gear coming down", 3, 1, 2, 0, -800, 0, false},
        {"gear down", 3, 2, 0, 0, -800, 0, false},
        {"gear up at an early leg", 2, 0, 0, 0, -2000, 0, false},
        {"400 off the line", 5, 2, 0, 400, 100, 0, true},
        {"250 off the line", 5, 2, 0, -250, 100, 0, false},
        {"in the air past the far part", 6, 2, 0, 0, 1300, 0, true},
        {"rolling past the far part", 6, 2, 0, 0, 1300, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.side = static_cast<int16_t>(c.side);
        a.gearState = c.gearState;
        a.gearDirection = c.gearDirection;
        a.posX = 50000 - c.offLine;
        a.posY = 20000 + c.along;
        a.heading = 900;
        a.groundContact = c.groundContact;
        a.finalApproach = 1;
        a.aiManeuver = 9999;
        LandingCircuitAction(a, p, g);
        if (!c.goesRound) {
            EXPECT_EQ(p.side, std::min(c.side + 1, 6));
            continue;
        }
        EXPECT_EQ(p.side, -1);
        EXPECT_EQ(p.goalX, a.posX);
        EXPECT_EQ(p.goalY, a.posY + 3000);
        EXPECT_EQ(p.goalZ, 100 + 400);
        EXPECT_EQ(a.aiManeuver, ref * 2);
        EXPECT_TRUE(a.autopilotMode & 8);
        EXPECT_EQ(a.finalApproach, 0);
        // Climbed out: the approach point, at its height, then the circuit's first point.
        a.airspeed = 6400;
        LandingCircuitAction(a, p, g);
        EXPECT_EQ(p.side, 0);
        EXPECT_EQ(p.goalX, 50000);
        EXPECT_EQ(p.goalY, 20000 - 6000);
        EXPECT_EQ(p.goalZ, 100 + 1000);
        LandingCircuitAction(a, p, g);
        EXPECT_EQ(p.side, 1);
        EXPECT_EQ(p.goalY, 20000 - 4000);
    }
}

// A carrier's circuit: the first points as a field's, measured from the wires (140 units
// aft of the deck's middle); from the fourth on the goal lies on the deck's line 300 units
// ahead of the aircraft, on the 61-in-1000 glide path to the wires (below the deck past
// them); still in the air 250 units past the wires the aircraft goes round, straight ahead
// along the line 2000 units and up to 150, then into the circuit from its start.
TEST_F(Navigation, DeckCircuitFollowsTheDecksLineAndGoesRoundPastTheWires) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    Field();  // the deck's middle at (50000, 20000), 100 up, bow toward +y
    hooks.airfieldFlags = 1;
    hooks.groundType = 28;  // the probe under the placement meets a deck
    hooks.groundZ = 100 * 16;
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.flapsStuck = 0;
    const int32_t ref = TypeReferenceSpeed(a.type);
    const int32_t wires = 20000 - 140;
    struct Case {
        int32_t x, y;      // the aircraft
        int groundContact;
        int side;          // after the call
        int32_t goalY, goalZ;
        int finalApproach;
    } cases[] = {
        {50000, 10000, 0, 1, wires - 4000, 500, 0},
        {50000, 12000, 0, 2, wires - 2000, 250, 0},
        {50000, 15000, 0, 3, wires - 800, 175, 0},
        {50030, wires - 1000, 0, 4, wires - 700, 100 + 700 * 61 / 1000, 1},   // 30 off the line
        {49980, wires + 100, 0, 4, wires + 400, 100 - 400 * 61 / 1000, 1},    // past the wires
        {50000, wires + 300, 1, 4, wires + 600, 100 - 600 * 61 / 1000, 1},    // rolling on the deck
        {50000, wires + 300, 0, 0, wires + 2300, 250, 0},                     // missed: round again
        {50000, wires + 2300, 0, 1, wires - 4000, 500, 0},                    // and the circuit anew
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        a.posX = c.x;
        a.posY = c.y;
        a.groundContact = c.groundContact;
        LandingCircuitAction(a, p, g);
        EXPECT_EQ(p.side, c.side);
        EXPECT_EQ(p.goalX, 50000);
        EXPECT_EQ(p.goalY, c.goalY);
        EXPECT_EQ(p.goalZ, c.goalZ);
        EXPECT_EQ(a.finalApproach, c.finalApproach);
        if (c.side >= 4) { EXPECT_EQ(a.aiManeuver, ref); }
        if (c.side <= 1) { EXPECT_EQ(a.aiManeuver, ref * 2); }
    }
}

TEST_F(Navigation, ApproachPointAndTheWayToTheField) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    // No field the world knows: the goal stays.
    p.goalX = 7;
    ApproachAction(a, p, g);
    EXPECT_EQ(p.goalX, 7);
    Field();
    a.airspeed = 6400;  // 100 m/s: 6000 units before the threshold
    p.side = 3;
    ApproachAction(a, p, g);
    EXPECT_EQ(p.goalX, 50000);
    EXPECT_EQ(p.goalY, 14000);
    EXPECT_EQ(p.goalZ, 1100);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(a.autopilotMode, 0xf);
    EXPECT_EQ(a.aiManeuver, TypeReferenceSpeed(a.type) * 5 / 2);

    // Head for the field at ground level: 4000 units a 100 m/s, split by the way's parts.
    a.posX = 50000 - 3000;
    a.posY = 20000 + 1000;
    HeadForFieldAction(a, p);
    EXPECT_EQ(p.goalX, a.posX + 3000);
    EXPECT_EQ(p.goalY, a.posY - 1000);
    EXPECT_EQ(p.goalZ, 2);
    EXPECT_EQ(a.aiManeuver, TypeFastSpeed(a.type));
    // Already over it: no way to split, the goal is the own point.
    a.posX = 50000;
    a.posY = 20000;
    HeadForFieldAction(a, p);
    EXPECT_EQ(p.goalX, 50000);
    EXPECT_EQ(p.goalY, 20000);

    // Put down straight ahead: 15/16 of the speed ahead, at 2.
    a.heading = 0;
    a.posX = 1000;
    a.posY = 0;
    p.targetSlot = 3;
    PutDownAction(a, p);
    EXPECT_EQ(p.goalX, 1000 + 6000);
    EXPECT_EQ(p.goalY, 0);
    EXPECT_EQ(p.goalZ, 2);
    EXPECT_EQ(a.autopilotMode, 7);
    EXPECT_EQ(p.targetSlot, -1);
}

TEST_F(Navigation, ReturnPoint) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    // No target line: home is where the pilot is, 2500 up.
    ReturnPointAction(a, p, g);
    EXPECT_EQ(p.homeX, a.posX);
    EXPECT_EQ(p.homeY, a.posY);
    EXPECT_EQ(p.homeZ, 2500);
    EXPECT_EQ(p.homeSet, 1);
    // An aircraft of the other side heads for the player's field.
    Aircraft& own = rig.OnGround(2, 0);
    own.country = static_cast<int16_t>(a.country + 1);
    Field();
    ReturnPointAction(a, p, g);
    EXPECT_EQ(p.goalX, 50000);
    EXPECT_EQ(p.goalY, 20000);
    // A line with a return point: its point, at the altitude of the attack waypoint.
    g->targetLines[0][1] = 99;
    g->targetLines[0][4] = 1;
    g->targetLines[0][6] = 1234;
    g->targetLines[0][7] = 5678;
    g->lastWaypoint = 2;
    g->waypoints[2] = {0, 0, 780 * 4, 0, 2, 0, 0};
    ReturnPointAction(a, p, g);
    EXPECT_EQ(p.goalX, 1234);
    EXPECT_EQ(p.goalY, 5678);
    EXPECT_EQ(p.goalZ, 40);
    EXPECT_EQ(p.homeZ, 40);
}

TEST_F(Navigation, FormationStations) {
    AIGroup* g = Group(3);
    ASSERT_NE(g, nullptr);
    g->formation = 0;
    Aircraft& lead = *g->leader;
    lead.heading = 900;  // flying +y: the slot's x runs along +y, its y along -x
    lead.posX = 10000;
    lead.posY = 20000;
    lead.altitudeCoarse = 3000;
    g->pilot->goalX = 1;
    g->pilot->goalY = 2;
    g->pilot->goalZ = 3;
    PilotData* second = g->members->next;
    PilotData* third = second->next;
    third->signals |= kPilotWithdrawing | kPilotInFormation;
    third->goalX = 77;
    FormationAction(g);
    EXPECT_EQ(g->members->goalX, 1);  // the leader flies the flight's goal
    EXPECT_EQ(g->members->goalZ, 3);
    // The file's slot (-100, 200, 30) is read as half that in world units.
    EXPECT_EQ(second->goalX, 10000 - 100);
    EXPECT_EQ(second->goalY, 20000 - 50);
    EXPECT_EQ(second->goalZ, 3015);
    EXPECT_TRUE(second->signals & kPilotInFormation);
    EXPECT_EQ(second->formHeading, 900);
    EXPECT_EQ(second->formSpeed, lead.airspeed);
    EXPECT_TRUE(second->aircraft->autopilotMode & 8);
    EXPECT_EQ(third->goalX, 77);  // heading home: no station
    EXPECT_FALSE(third->signals & kPilotInFormation);

    // A member still on the runway keeps his take-off: no station, no speed hold.
    second->aircraft->groundContact = 1;
    second->goalX = 55;
    second->aircraft->autopilotMode = 0;
    FormationAction(g);
    EXPECT_EQ(second->goalX, 55);
    EXPECT_EQ(second->aircraft->autopilotMode, 0);
    second->aircraft->groundContact = 0;

    // A formation too small for the flight: the third member trails 400 behind.
    third->signals &= ~kPilotWithdrawing;
    FormationAction(g);
    EXPECT_EQ(third->goalX, 10000);
    EXPECT_EQ(third->goalY, 20000 - 400);
}

// A patrol remembers the waypoint that ends its beat and goes back to the one before it.
TEST_F(Navigation, SavedWaypoint) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    p.waypoint = 3;
    DoDriverAction(*p.aircraft, p, g, 43);
    p.waypoint = 5;
    DoDriverAction(*p.aircraft, p, g, 44);
    EXPECT_EQ(p.waypoint, 2);
    p.savedWaypoint = 0;
    DoDriverAction(*p.aircraft, p, g, 44);
    EXPECT_EQ(p.waypoint, 0);
}

TEST_F(Navigation, TheChuteOpens) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    Aircraft& a = *g->members->aircraft;
    SelectAircraft(&a);
    BailOutPilot(a);
    a.airspeed = 3000;
    DoDriverAction(a, *g->members, g, 18);
    EXPECT_EQ(a.type, 20);
    EXPECT_EQ(a.airspeed, 1600);
}

TEST_F(Navigation, BombsAwayAndJettison) {
    AIGroup* g = Group(1, 10);
    ASSERT_NE(g, nullptr);
    Aircraft& a = *g->members->aircraft;
    a.ordnanceCount = 4;
    BombsAwayAction(a);
    EXPECT_EQ(hooks.released, 4);
    EXPECT_EQ(a.ordnanceCount, 0);
    EXPECT_EQ(a.bombsDropped, 4);
    BombsAwayAction(a);  // nothing left: nothing released
    EXPECT_EQ(hooks.released, 4);
    a.ordnanceCount = 2;
    JettisonStores(a);
    EXPECT_EQ(hooks.released, 4);
    EXPECT_EQ(a.bombsDropped, 6);
}

TEST_F(Navigation, Conditions) {
    AIGroup* g = Group(1);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    g_gameTick = 1000;
    struct Case {
        const char* what;
        int n;
        std::function<void()> setUp;
        bool expected;
    } cases[] = {
        {"side above 3", 9, [&] { p.side = 4; }, true},
        {"side 3", 9, [&] { p.side = 3; }, false},
        {"pattern 0", 10, [&] { p.pattern = 0; }, true},
        {"countdown run out", 11, [&] { p.countdown = 0; }, true},
        {"countdown left", 11, [&] { p.countdown = 1; }, false},
        {"sinking fast near the ground", 13, [&] { a.altitude = a.terrainHeight + 640; a.climbRate = -64; }, true},
        {"sinking slowly", 13, [&] { a.climbRate = -63; }, false},
        {"faster than the reference", 14, [&] { a.airspeed = static_cast<int16_t>(TypeReferenceSpeed(a.type) + 1); }, true},
        {"floor 240 m at 299 m", 15, [&] { p.floorAltitude = 240 * 128; a.altitude = 299 * 128; }, true},
        {"floor 240 m at 300 m", 15, [&] { a.altitude = 300 * 128; }, false},
        {"floor 400 m at 499 m", 15, [&] { p.floorAltitude = 400 * 128; a.altitude = 499 * 128; }, true},
        {"bombs aboard", 17, [&] { a.ordnanceCount = 1; }, true},
        {"no bombs", 17, [&] { a.ordnanceCount = 0; }, false},
        {"side 3 again", 20, [&] { p.side = 3; }, true},
        {"on the ground", 21, [&] { a.groundContact = 1; }, true},
        {"last waypoint", 22, [&] { g->lastWaypoint = 2; p.waypoint = 2; }, true},
        {"before the last", 22, [&] { p.waypoint = 1; }, false},
        {"has a route", 23, [&] {}, true},
        {"home set", 24, [&] { p.homeSet = 1; }, true},
        {"pitch as commanded", 25, [&] { a.pitch = 3590; a.stickPitch = 60; }, true},
        {"pitch off", 25, [&] { a.stickPitch = 80; }, false},
        {"timer run out", 30, [&] { p.timer = 999; }, true},
        {"timer running", 30, [&] { p.timer = 1000; }, false},
        {"aware always", 32, [&] { p.awareness = 100; }, true},
        {"never aware", 32, [&] { p.awareness = 0; }, false},
        {"low in the dive", 33, [&] { p.signals |= 0x1000; a.altitudeCoarse = 1400; }, true},
        {"high in the dive", 33, [&] { a.altitudeCoarse = 2100; }, false},
        {"goal receding", 38, [&] { p.sampleTime = p.prevSampleTime = 1; p.goalDistance = 500; p.sampleDistance = 500; p.prevSampleDistance = 400; }, true},
        {"no samples", 38, [&] { p.prevSampleTime = 0; }, false},
    };
    for (const Case& c : cases) {
        c.setUp();
        EXPECT_EQ(TestDriverCondition(a, p, g, c.n), c.expected) << c.what;
    }
    // The hit flag: true each time it was set, said once.
    for (int i = 0; i < 2; ++i) {
        a.flags = static_cast<int16_t>(a.flags | kAircraftDamaged);
        EXPECT_TRUE(TestDriverCondition(a, p, g, 18));
        EXPECT_FALSE(a.flags & kAircraftDamaged);
    }
    EXPECT_FALSE(TestDriverCondition(a, p, g, 18));
    EXPECT_EQ(radio.size(), 1u);
    // Group conditions: escort style, waypoint action, and "not" of a number without a row.
    g->escortStyle = 2;
    g->waypointAction = 4;
    EXPECT_TRUE(TestGroupCondition(a, p, g, 25, 2));
    EXPECT_FALSE(TestGroupCondition(a, p, g, 26, 2));
    EXPECT_TRUE(TestGroupCondition(a, p, g, -26, 2));
    EXPECT_FALSE(TestGroupCondition(a, p, g, 27, 0));
    EXPECT_TRUE(TestGroupCondition(a, p, g, -27, 0));
}

// The bomb sight: a bomb let go now falls freely to the ground under the aircraft and hits
// that far ahead (fall time from the height above the ground, the ground speed along the
// heading); the bombs go when the goal is within 200 units of that point. Over high ground
// the fall is shorter and the point nearer.
TEST_F(Navigation, BombSightCondition) {
    AIGroup* g = Group(1, 10);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    a.heading = 0;
    a.groundSpeed = 100 * 64;  // 100 m/s
    a.altitude = 3000 * 128;
    a.climbRate = 0;
    SinCosTenths(a.heading, &a.sinHeading, &a.cosHeading);
    p.goalZ = a.altitudeCoarse;  // the route's height over the target: the bombs still fall to the ground
    p.goalY = a.posY;
    for (int32_t ground : {0, 1000}) {  // metres
        a.terrainHeight = ground * 128;
        const double height = a.altitude / 128.0 - ground;
        const double ahead = 100 * std::sqrt(2 * height / 9.8) / 0.6096;  // world units
        SCOPED_TRACE(ground);
        for (int32_t off : {-300, -150, 0, 150, 300}) {
            p.goalX = a.posX + static_cast<int32_t>(std::lround(ahead)) + off;
            EXPECT_EQ(TestDriverCondition(a, p, g, 16), std::abs(off) < 200) << off;
        }
    }
}
