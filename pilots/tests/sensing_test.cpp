// How the computer pilots see, pick and share targets, aim, and steer: small scenes of a few
// aircraft placed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/attack_actions.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/sensing.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_fakes.h"
#include "testsupport/flight_rig.h"

namespace {

class Sensing : public ::testing::Test {
protected:
    void SetUp() override {
        ResetVisibilityRanges();
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        for (int i = 0; i < 100; ++i) values[i] = 0;
        values[73] = 9000;
        values[16] = 9000;
        values[88] = 70;
        group.attentiveness = 3;
        group.morale = 2;
        group.role = 9;
        rig.OnGround(2, 0);  // the player's own aircraft, parked at the origin
        g_aircraft[0]->posY = 200000;
        g_aircraft[0]->country = 3;
    }
    void TearDown() override { SetDriverRadioSink(nullptr); }

    // An aircraft in `slot` at (x, y) world units, z world units up, flying `heading`, with a
    // computer pilot (skill 2) in our test group when it is of country 1.
    Aircraft& Plane(int slot, int country, int32_t x, int32_t y, int32_t z = 2000, int16_t heading = 0, int type = 2) {
        Aircraft& a = rig.InAir(type, z * 312 / 4, 120 * 64, 150, slot);
        a.posX = x;
        a.posY = y;
        a.altitudeCoarse = z;
        a.fineX = x * 16;
        a.fineY = y * 16;
        a.country = static_cast<int16_t>(country);
        a.heading = heading;
        BuildOrientation(a);
        PilotData& p = *g_pilotData[static_cast<size_t>(slot)];
        p = PilotData{};
        p.targetSlot = -1;
        p.partner = -2;
        p.aircraft = &a;
        p.country = a.country;
        p.skill = 2;
        p.awareness = 100;
        p.caution = 100;
        p.profile = values;
        p.signals = kPilotComputer;
        if (country == 1) p.group = &group;
        a.pilot = &p;
        a.weaponState.hasGuns = 1;
        a.ordnanceCount = 0;
        if (slot >= g_numAircraft) g_numAircraft = static_cast<int16_t>(slot + 1);
        return a;
    }
    PilotData& P(int slot) { return *g_pilotData[static_cast<size_t>(slot)]; }

    FlightRig rig;
    AIGroup group;
    int32_t values[100] = {};
    std::vector<std::string> radio;
};

TEST_F(Sensing, HostileScanSeesByAttentivenessAndAlert) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Plane(2, 2, 10, 0);  // an enemy 10 units away
    Plane(3, 1, 20, 0);  // a friend
    struct Case { int attentiveness; uint32_t alert; bool sees; } cases[] = {
        {0, 0, false}, {0, 0x2000, true}, {1, 0, true}, {2, 0, true}, {4, 0, true}};
    for (const Case& c : cases) {
        group.attentiveness = static_cast<int16_t>(c.attentiveness);
        P(1).signals = kPilotComputer | c.alert;
        EXPECT_EQ(ScanForAircraft(a, P(1), true, 9000), c.sees) << c.attentiveness;
        if (c.sees) {
            ASSERT_EQ(g_scanCount, 1);
            EXPECT_EQ(g_scanList[0], 2);
        }
    }
}

TEST_F(Sensing, DetectionRangesByAttentiveness) {
    const VisibilityRanges r{1000, 4000, 6000, 12000};
    SetVisibilityRanges(r);
    PilotData p{};
    p.group = &group;
    struct Case { int attentiveness, size; int32_t caller, range; } cases[] = {
        {1, 0, 9000, 1500}, {1, 1, 9000, 1500}, {2, 0, 9000, 1500}, {2, 1, 9000, 6000}, {2, 1, 3000, 3000},
        {3, 0, 90000, 9000}, {4, 1, 90000, 18000}, {3, 1, 100, 100}, {0, 0, 9000, -1}};
    for (const Case& c : cases) {
        group.attentiveness = static_cast<int16_t>(c.attentiveness);
        EXPECT_EQ(DetectionRange(p, c.size, c.caller), c.range) << c.attentiveness << " " << c.size;
    }
    ResetVisibilityRanges();
    EXPECT_EQ(GetVisibilityRanges().farSmall, 17600);
}

TEST_F(Sensing, AHostileScanListsAtMostNineteenNearestFirst) {
    Aircraft& a = Plane(1, 1, 0, 0);
    for (int i = 0; i < 25; ++i) Plane(10 + i, 2, 3000 - i * 100, 500);
    EXPECT_TRUE(ScanForAircraft(a, P(1), true, 9000));
    EXPECT_EQ(g_scanCount, kHostileScanLimit);
    // The nearest of those listed comes first.
    EXPECT_EQ(g_scanList[0], 10 + 18);
}

TEST_F(Sensing, RoleThreeFallsBackOnABomberOutOfItsCloseRange) {
    group.role = 3;  // fighters only
    values[73] = 1000;
    Aircraft& a = Plane(1, 1, 0, 0);
    Plane(2, 2, 5000, 0, 2000, 0, 10);  // a B-17: a multi-crew type
    ASSERT_NE(GetPlaneCapabilities(10) & kCapCrewStations, 0u);
    EXPECT_TRUE(ScanForAircraft(a, P(1), true, 9000));
    ASSERT_EQ(g_scanCount, 1);
    EXPECT_EQ(g_scanList[0], 2);
    // A fighter in sight is taken before it.
    Plane(3, 2, 7000, 0);
    EXPECT_TRUE(ScanForAircraft(a, P(1), true, 9000));
    ASSERT_EQ(g_scanCount, 1);
    EXPECT_EQ(g_scanList[0], 3);
}

TEST_F(Sensing, FriendlyScanListsBombCarriersAndThePlayer) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Plane(2, 1, 100, 0).ordnanceCount = 2;
    Plane(3, 1, 200, 0);
    Plane(4, 2, 300, 0).ordnanceCount = 2;
    g_aircraft[0]->country = 1;
    EXPECT_TRUE(ScanForAircraft(a, P(1), false, 9000));
    ASSERT_EQ(g_scanCount, 2);
    EXPECT_EQ(g_scanList[0], 2);  // the last one listed comes first
    EXPECT_EQ(g_scanList[1], 0);
}

TEST_F(Sensing, LeadHandOverAndWingmanStations) {
    Aircraft& target = Plane(9, 2, 20000, 0);
    (void)target;
    Plane(2, 1, 0, 0);
    Plane(3, 1, 0, 1500);       // 1000 yards from 2
    Plane(4, 1, 0, 1501 + 1);   // more than 1001 yards from 2
    Plane(5, 1, 100, 0, 2700);  // above 2
    Plane(6, 1, 100, 0, 1300);  // below 2
    Plane(7, 1, 100, 0);        // level, odd slot
    Plane(8, 1, 100, 0);        // level, even slot
    LeadAttack(P(2), 9);
    EXPECT_EQ(P(2).partner, -1);
    struct Case { int slot, station; } cases[] = {{3, 4}, {4, 0}, {5, 1}, {6, 2}, {7, 4}, {8, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(JoinAttack(-1, P(c.slot), 9), 2) << c.slot;
        EXPECT_EQ(P(c.slot).attackRole, c.station) << c.slot;
    }
    // The lead lets go: the lowest slot on the target leads, the others fly with it.
    EXPECT_EQ(ReleaseTarget(P(2), 9), 3);
    EXPECT_EQ(P(2).partner, -2);
    EXPECT_EQ(P(2).targetSlot, -1);
    EXPECT_EQ(P(3).partner, -1);
    for (int s = 4; s <= 8; ++s) EXPECT_EQ(P(s).partner, 3) << s;
    // A wingman that lets go returns his lead.
    EXPECT_EQ(ReleaseTarget(P(5), 9), 3);
    EXPECT_EQ(P(5).partner, -2);
}

TEST_F(Sensing, AWingmanExactlyAtTheFarDistanceFliesStationZero) {
    Plane(9, 2, 20000, 0);
    Plane(2, 1, 0, 0);
    // 1001 yards = 1501.5 world units: 1502 units gives 1001 yards.
    Plane(3, 1, 0, 1502);
    ASSERT_EQ(DistanceTo3D(*g_aircraft[3], 0, 0, 2000), 1001);
    LeadAttack(P(2), 9);
    JoinAttack(2, P(3), 9);
    EXPECT_EQ(P(3).attackRole, 0);
}

TEST_F(Sensing, AttackedFromBehindByAnArmedEnemy) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Aircraft& e = Plane(2, 2, -600, 0);  // behind, pointing at us
    EXPECT_TRUE(CheckAttacked(a, P(1)));
    EXPECT_EQ(P(1).targetSlot, 2);
    ASSERT_EQ(radio.size(), 1u);
    EXPECT_TRUE(CheckAttacked(a, P(1)));
    EXPECT_EQ(radio.size(), 1u) << "said once";
    // Unarmed, or pointing away: nobody on the tail (and the line may be said again).
    e.weaponState.hasGuns = 0;
    EXPECT_FALSE(CheckAttacked(a, P(1)));
    EXPECT_EQ(P(1).spoken & 1u, 0u);
    e.weaponState.hasGuns = 1;
    e.heading = 1800;
    BuildOrientation(e);
    EXPECT_FALSE(CheckAttacked(a, P(1)));
}

TEST_F(Sensing, AnEnemyAheadCountsBySkill) {
    // Head on, pointing at us: in front of our nose.
    struct Case { int skill; int32_t above; bool counts; } cases[] = {
        {0, 0, true}, {1, 0, true}, {2, 0, false}, {3, 0, false}, {3, 600, true}, {2, 600, false}};
    for (const Case& c : cases) {
        Aircraft& a = Plane(1, 1, 0, 0);
        Aircraft& e = Plane(2, 2, 1000, 0, 2000 + c.above, 1800);
        if (c.above) {
            // Nose down at us, and ours up at him: still in front of us.
            const int up = static_cast<int>(std::lround(std::atan2(c.above, 1000.0) * 1800 / M_PI));
            e.pitch = static_cast<int16_t>(3600 - up);
            BuildOrientation(e);
            a.pitch = static_cast<int16_t>(up);
            BuildOrientation(a);
        }
        P(1).skill = static_cast<int16_t>(c.skill);
        EXPECT_EQ(CheckAttacked(a, P(1)), c.counts) << c.skill << " " << c.above;
    }
}

TEST_F(Sensing, LineOfFireBlockedByAFriendAhead) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Aircraft& f = Plane(2, 1, 800, 10);
    EXPECT_FALSE(ClearLineOfFire(a));
    f.posY = 800;  // 45 degrees off the nose
    EXPECT_TRUE(ClearLineOfFire(a));
    f.posY = 0;
    f.posX = -800;  // behind
    EXPECT_TRUE(ClearLineOfFire(a));
    f.country = 2;  // an enemy is no obstacle
    f.posX = 800;
    EXPECT_TRUE(ClearLineOfFire(a));
}

TEST_F(Sensing, PickTheLeastCrowdedEnemyInView) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Plane(2, 2, 1000, 0);   // dead ahead: two friends already on it
    Plane(3, 2, 1000, 150); // a little off the nose: nobody on it
    Plane(4, 1, -500, 0).pilot->targetSlot = 2;
    Plane(5, 1, -500, 100).pilot->targetSlot = 2;
    PickTargetInView(a, P(1));
    EXPECT_EQ(P(1).targetSlot, 3);
    EXPECT_EQ(P(1).signals & 0x4000u, 0u);
    // Only the crowded one in view: taken, and marked as engaged by others.
    g_aircraft[3]->flags = 0;
    P(1).targetSlot = -1;
    P(1).partner = -2;
    PickTargetInView(a, P(1));
    EXPECT_EQ(P(1).targetSlot, 2);
    EXPECT_NE(P(1).signals & 0x4000u, 0u);
    CountAttackers(a);
    EXPECT_EQ(g_attackerCount[2], 2);
}

TEST_F(Sensing, EscortStationBesideAMovingAircraft) {
    values[69] = 250;   // metres to the side
    values[70] = -100;  // metres behind
    values[67] = 300;
    Aircraft& a = Plane(1, 1, -1500, 0);
    a.airspeed = 140 * 64;
    Aircraft& t = Plane(2, 1, 0, 0);
    t.airspeed = 100 * 64;
    P(1).side = 0;
    ASSERT_TRUE(EscortPoint(a, P(1), 2, false));
    EXPECT_EQ(P(1).side, 1);
    // The station is beside the escorted aircraft (left of it: +y for heading 0), behind it
    // by 100 m less the way it makes until we get there, at its height + 300.
    EXPECT_NEAR(P(1).goalY, 250 * 39 / 24, 2);
    EXPECT_GT(P(1).goalX, -100 * 39 / 24);
    EXPECT_EQ(P(1).goalZ, t.altitudeCoarse + 300);
    EXPECT_GE(a.aiManeuver, t.airspeed * 7 / 5);
    // Too slow to catch up: no station.
    a.airspeed = 90 * 64;
    EXPECT_FALSE(EscortPoint(a, P(1), 2, false));
}

TEST_F(Sensing, LeadPursuitAndEnergy) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Aircraft& t = Plane(2, 2, 1000, 0);
    P(1).targetSlot = 2;
    // The target flies away exactly at our speed: the lead time is a minute.
    P(1).goalX = t.posX;
    P(1).goalY = t.posY;
    P(1).goalZ = t.altitudeCoarse;
    EXPECT_FALSE(LeadPursuit(a, P(1), false));
    EXPECT_EQ(P(1).leadTime, 3600);
    // A little slower than us: the meeting point lies hours ahead; the goal goes no more
    // than a minute of his flight ahead.
    t.airspeed = static_cast<int16_t>(a.airspeed - 1);
    P(1).goalX = t.posX;
    EXPECT_FALSE(LeadPursuit(a, P(1), false));
    EXPECT_EQ(P(1).leadTime, 3600);
    EXPECT_LE(P(1).goalX, t.posX + t.airspeed * 60 / 39 + 1);
    t.airspeed = a.airspeed;
    // In gun mode the bullets arrive within a second: a firing solution just ahead of him.
    a.weaponState.muzzleSpeed = 880;
    P(1).goalX = t.posX;
    EXPECT_TRUE(LeadPursuit(a, P(1), true));
    EXPECT_GT(P(1).goalX, t.posX);
    EXPECT_LT(P(1).goalX, t.posX + 200);
    // Specific energy: (speed in m/s)^2 / 2 + altitude x 627 / 8192.
    a.airspeed = 100 * 64;
    a.altitude = 1000 * 128;
    EXPECT_EQ(SpecificEnergy(a), 5000 + 9796);
    t.airspeed = 100 * 64;
    t.altitude = 2000 * 128;
    EnergyCompare(a, P(1));
    EXPECT_EQ(P(1).energyGap, (SpecificEnergy(t) - SpecificEnergy(a)) * 100 / SpecificEnergy(a));
    EXPECT_GT(P(1).energyGap, 0);
}

TEST_F(Sensing, SteeringToAPointRollsTowardsItAndPullsThroughBehind) {
    Aircraft& a = Plane(1, 1, 0, 0);
    PilotData& p = P(1);
    struct Case { int32_t dx, dy, dz; int32_t bankSign; bool pullMoreThanHalf; } cases[] = {
        {0, 2000, 0, -1, false},  // to the left: bank left (negative)
        {0, -2000, 0, 1, false},  // to the right
        {-2000, 100, 0, -1, true}, // behind, a little left: turn back through the lift
        {2000, 0, 500, 0, false}, // ahead and above: wings level, pull
    };
    for (const Case& c : cases) {
        p.goalX = a.posX + c.dx;
        p.goalY = a.posY + c.dy;
        p.goalZ = a.altitudeCoarse + c.dz;
        int32_t bank = 0, off = 0;
        ASSERT_TRUE(SteerToGoalPoint(a, &bank, &off)) << c.dx << " " << c.dy;
        if (c.bankSign < 0) {
            EXPECT_LT(bank, 0) << c.dx << " " << c.dy;
        } else if (c.bankSign > 0) {
            EXPECT_GT(bank, 0) << c.dx << " " << c.dy;
        } else {
            EXPECT_EQ(bank, 0);
        }
        EXPECT_GT(off, 0);
        EXPECT_EQ(off > 900, c.pullMoreThanHalf);
    }
    // Too close or too far: the heading hold flies instead.
    p.goalX = a.posX + 5;
    p.goalY = a.posY;
    p.goalZ = a.altitudeCoarse;
    int32_t bank = 0, off = 0;
    EXPECT_FALSE(SteerToGoalPoint(a, &bank, &off));
    p.goalX = a.posX + 40000;
    EXPECT_FALSE(SteerToGoalPoint(a, &bank, &off));
}

// Under the heading hold a fighter banks into the turn and comes round: a quarter turn
// within 25 seconds (at 3 degrees a second of roll it banked 8 degrees and took minutes).
TEST_F(Sensing, AFighterUnderTheHeadingHoldTurns) {
    for (int type : {2, 5, 6}) {
        Aircraft& a = Plane(1, 1, 0, 0, 2000, 0, type);
        a.autopilotMode = 0xf;
        ResetAutopilot(a);
        a.autopilotMode = 0xf;
        a.aiManeuver = static_cast<int16_t>(a.airspeed);
        P(1).goalHeading = 900;
        int turned = -1;
        int16_t bank = 0;
        for (int t = 0; t < 60 * 25 && turned < 0; ++t) {
            ++rig.now;
            g_gameTick = rig.now;
            SelectAircraft(&a);
            StepAircraft(rig.now);
            const int16_t b = static_cast<int16_t>(a.bank > 1800 ? 3600 - a.bank : a.bank);
            if (b > bank) bank = b;
            if (std::abs(a.heading - 900) < 50) turned = t;
        }
        EXPECT_GE(turned, 0) << "type " << type << " heading " << a.heading;
        EXPECT_GT(bank, 300) << "type " << type;
        EXPECT_GT(a.altitude, 1100 * 128) << "type " << type;
    }
}

TEST_F(Sensing, PatternPointsAndTheFiringCone) {
    Aircraft& a = Plane(1, 1, 0, 0);
    PilotData& p = P(1);
    group.lastWaypoint = 2;
    group.waypoints[1] = {10000, 20000, 78 * 100, 0, 0, 0, 0};
    p.waypoint = 1;
    p.startX = 500;
    p.startY = 700;
    // Row 0, point 7 wraps to point 0 about the start point.
    p.pattern = 0;
    p.side = 7;
    DoAttackAction(a, p, &group, 7);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(p.goalX, 500 + 13000);
    EXPECT_EQ(p.goalY, 700);
    EXPECT_EQ(p.goalZ, 5000);
    // Row 1, point 3 moves on to point 4: 2500 units towards -x of the waypoint.
    p.pattern = 1;
    p.side = 3;
    DoAttackAction(a, p, &group, 7);
    EXPECT_EQ(p.side, 4);
    EXPECT_EQ(p.goalX, 10000 - 2500);
    EXPECT_EQ(p.goalY, 20000);
    EXPECT_EQ(p.goalZ, 100);

    // Firing: a fighter 367 yards away, 25 degrees off the nose. A veteran's cone there is
    // 29 degrees, 44 with more than three quarters of the load left, 19 with less than a
    // quarter (and the range halved); exactly a quarter changes nothing.
    Plane(2, 2, 498, 232);
    p.targetSlot = 2;
    a.weaponState.fullAmmunition = 400;
    struct Case { int32_t ammo; bool fires; } cases[] = {{400, true}, {100, true}, {99, false}};
    for (const Case& c : cases) {
        a.weaponState.ammunition = c.ammo;
        a.weaponState.firingUntil = 0;
        p.goalX = 498;
        p.goalY = 232;
        p.goalZ = a.altitudeCoarse;
        GoalGeometry(a, p);
        p.lastRelBearing = p.relBearing;
        DoAttackAction(a, p, &group, 12);
        EXPECT_EQ(a.weaponState.firingUntil > 0, c.fires) << c.ammo;
    }
}

}  // namespace

namespace {

TEST_F(Sensing, TheFiringDecisionSetsAPersonsFlaps) {
    // Only a type of the person class with free flaps sets flaps 25; with or without a target.
    struct Case { int type; int32_t stuck; bool target; int16_t flaps; } cases[] = {
        {19, 0, false, 25}, {19, 0, true, 25}, {19, 1, false, 0}, {2, 0, false, 0}, {20, 0, false, 0},
    };
    for (const Case& c : cases) {
        Aircraft& a = Plane(1, 1, 0, 0, 2000, 0, c.type);
        Plane(2, 2, 400, 0);
        PilotData& p = P(1);
        p.targetSlot = c.target ? 2 : -1;
        a.flapsStuck = c.stuck;
        a.flapTarget = 0;
        DoAttackAction(a, p, &group, 12);
        EXPECT_EQ(a.flapTarget, c.flaps) << c.type << " " << c.stuck << " " << c.target;
    }
}

TEST_F(Sensing, ConditionsOfTargetsAndTheTail) {
    Aircraft& a = Plane(1, 1, 0, 0);
    PilotData& p = P(1);
    Aircraft& t = Plane(2, 2, -800, 0);  // behind us, same heading
    // Condition 7 without a target is the countdown test.
    p.countdown = 0;
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 7));
    p.countdown = 3;
    EXPECT_FALSE(TestDriverCondition(a, p, &group, 7));
    // With him on our tail (the goal on him): true, and his bearing is kept.
    p.targetSlot = 2;
    p.goalX = t.posX;
    p.goalY = t.posY;
    p.goalZ = t.altitudeCoarse;
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 7));
    EXPECT_EQ(std::abs(p.lastRelBearing), 1800);
    // Turned across us: not on the tail.
    t.heading = 900;
    EXPECT_FALSE(TestDriverCondition(a, p, &group, 7));
    // Conditions without a row: always true; group condition 27: false, -27 true.
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 5));
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 45));
    EXPECT_FALSE(TestGroupCondition(a, p, &group, 27, 0));
    // A live target: not a parachute, and not while told to stop.
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 26));
    p.signals |= 0x100;
    EXPECT_FALSE(TestDriverCondition(a, p, &group, 26));
    // Condition 1 with the stop bit: false once, the bit cleared.
    EXPECT_FALSE(TestDriverCondition(a, p, &group, 1));
    EXPECT_EQ(p.signals & 0x100u, 0u);
    EXPECT_TRUE(TestDriverCondition(a, p, &group, 1));
    t.type = 20;
    EXPECT_FALSE(TestDriverCondition(a, p, &group, 26));
}

TEST_F(Sensing, EnergyAndTargetGroupConditions) {
    Aircraft& a = Plane(1, 1, 0, 0, 2000);
    PilotData& p = P(1);
    Plane(2, 2, 1000, 0, 1500);
    p.targetSlot = 2;
    p.energyGap = 20;
    EXPECT_TRUE(TestGroupCondition(a, p, &group, 9, 19));
    EXPECT_FALSE(TestGroupCondition(a, p, &group, 9, 20));
    EXPECT_TRUE(TestGroupCondition(a, p, &group, 10, 21));
    // 500 units above him: 14 holds for v > 250, 18 on the absolute difference.
    EXPECT_TRUE(TestGroupCondition(a, p, &group, 14, 251));
    EXPECT_FALSE(TestGroupCondition(a, p, &group, 14, 250));
    EXPECT_TRUE(TestGroupCondition(a, p, &group, 18, 251));
    // The first of the scan list within v yards.
    ASSERT_TRUE(ScanForAircraft(a, p, true, 9000));
    const int32_t d = DistanceTo3D(a, g_aircraft[2]->posX, g_aircraft[2]->posY, g_aircraft[2]->altitudeCoarse);
    EXPECT_TRUE(TestGroupCondition(a, p, &group, 16, d + 1));
    EXPECT_FALSE(TestGroupCondition(a, p, &group, 16, d));
}

TEST_F(Sensing, SetTargetModesAndThePlayersOrder) {
    Plane(9, 2, 3000, 0);
    Aircraft& lead = Plane(2, 1, 0, 0);
    Plane(3, 1, 0, 100);
    // Mode 0 just takes the target; mode 1 joins or leads an attack.
    EXPECT_EQ(SetTarget(P(2), 9, 0), 9);
    EXPECT_EQ(P(2).partner, -2);
    EXPECT_EQ(SetTarget(P(2), 9, 1), 9);
    EXPECT_EQ(P(2).partner, -2) << "same target, mode 1: nothing changes";
    P(2).targetSlot = -1;
    SetTarget(P(2), 9, 1);
    EXPECT_EQ(P(2).partner, -1);
    SetTarget(P(3), 9, 1);
    EXPECT_EQ(P(3).partner, 2);
    // Mode 2 on the own target: the lead hands over and flies with the new lead.
    SetTarget(P(2), 9, 2);
    EXPECT_EQ(P(3).partner, -1);
    EXPECT_EQ(P(2).partner, 3);
    EXPECT_EQ(P(2).targetSlot, 9);
    // A group record just takes the target.
    PilotData rec{};
    rec.partner = -3;
    EXPECT_EQ(SetTarget(rec, 9, 1), 9);
    EXPECT_EQ(rec.partner, -3);
    (void)lead;

    // The player's order: his flight's computer wingmen take on the bandits on his tail.
    AIGroup mine;
    mine.id = 7;
    Aircraft& player = *g_aircraft[0];
    player.country = 1;
    player.posX = 0;
    player.posY = 5000;
    player.altitudeCoarse = 2000;
    g_pilotData[0]->aircraft = &player;
    g_pilotData[0]->group = &group;
    Plane(10, 2, -300, 5000).pilot->targetSlot = 0;
    Plane(11, 1, 200, 5200).pilot->group = &mine;
    Plane(12, 1, 200, 5300).pilot->group = &mine;
    P(12).signals |= kPilotWithdrawing;
    OrderGroupToEngage(player, 7);
    EXPECT_EQ(P(11).targetSlot, 10);
    EXPECT_EQ(P(12).targetSlot, -1) << "withdrawing";
    ASSERT_FALSE(radio.empty());
    // A random member of a flight; none without one.
    EXPECT_EQ(RandomGroupMember(9), -1);
}

}  // namespace

namespace {

// A member keeping formation: near its station it takes the leader's heading and matches
// his speed plus the error along the track; far from it, it flies at the station.
TEST_F(Sensing, SteeringInFormation) {
    Aircraft& a = Plane(1, 1, 0, 0);
    PilotData& p = P(1);
    struct Case { int32_t dx, dy; int16_t leaderHeading; int32_t speed; int16_t heading; } cases[] = {
        {150, 0, 100, 7680 + 150, -1},     // 100 yards ahead: faster by the along-track error
        {-150, 0, 100, 7680 - 150 * 16, -1},  // behind the station: much slower
        {20, 0, 100, 7680 + 20, 100},      // on the station: the leader's heading
        {3000, 0, 100, 7680 + 2000, 0},    // far: the station's own bearing, speed + distance
    };
    for (const Case& c : cases) {
        p.goalX = c.dx;
        p.goalY = c.dy;
        p.goalZ = a.altitudeCoarse;
        p.formHeading = c.leaderHeading;
        p.formPath = 0;
        p.formSpeed = 7680;
        p.signals = kPilotComputer | 0x4;
        p.skill = 0;
        Steer(a, p);
        EXPECT_EQ(a.aiManeuver, c.speed) << c.dx;
        if (c.heading >= 0) {
            EXPECT_EQ(p.goalHeading, c.heading) << c.dx;
        }
        EXPECT_EQ(p.signals & 0x4u, 0u) << "kept for one steer only";
    }
}

}  // namespace

namespace {

// A ridge across the way: everything east of x = 1500 world units reaches the sky.
class RidgeHooks : public RecordingFlightHooks {
public:
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t, int32_t, int32_t x1, int32_t,
                                int32_t, int32_t) override {
        out->count = 0;
        if (x0 / 16 > 1500 || x1 / 16 > 1500) {
            out->count = 1;
            out->hits[0] = TerrainHit{};
            out->hits[0].id = -10000;
        }
        return out->count;
    }
};

TEST_F(Sensing, SteeringTurnsAwayFromTerrainAhead) {
    RidgeHooks ridge;
    ridge.record = false;
    SetFlightHooks(&ridge);
    Aircraft& a = Plane(1, 1, 0, 0);
    PilotData& p = P(1);
    p.skill = 0;
    // The goal lies beyond the ridge, straight ahead: the first free bearing is a quarter
    // turn to the left, and the next look keeps turning that way.
    p.goalX = 20000;
    p.goalY = 0;
    p.goalZ = a.altitudeCoarse;
    Steer(a, p);
    EXPECT_EQ(p.avoidTurn, 900);
    EXPECT_EQ(p.goalHeading, 900);
    // A goal to the north is free: flown straight.
    p.goalX = 0;
    p.goalY = 20000;
    Steer(a, p);
    EXPECT_EQ(p.avoidTurn, 0);
    EXPECT_EQ(p.goalHeading, 900);
    SetFlightHooks(&rig.hooks);
}

}  // namespace

namespace {

// The gun attack pulls the trigger on an enemy in front of the nose, never on a friend (an
// escort's target is the aircraft it escorts).
TEST_F(Sensing, GunAttackFiresOnlyAtEnemies) {
    struct Case { int skill, country; bool fires; } cases[] = {{0, 2, true}, {2, 2, true}, {0, 1, false}, {3, 1, false}};
    for (const Case& c : cases) {
        Aircraft& a = Plane(1, 1, 0, 0);
        Plane(2, c.country, 600, 0);
        P(1).skill = static_cast<int16_t>(c.skill);
        P(1).targetSlot = 2;
        a.weaponState.muzzleSpeed = 880;
        a.weaponState.firingUntil = 0;
        // The aircraft's player record keeps the gun sound for the burst.
        ASSERT_GT(g_PlayerSlotCount, 3);
        g_PlayerSlots[3].playerId = static_cast<int16_t>(a.slot + 1);
        g_PlayerSlots[3].soundUntil = 0;
        DoAttackAction(a, P(1), &group, 11);
        EXPECT_EQ(a.weaponState.firingUntil != 0, c.fires) << c.skill << " " << c.country;
        EXPECT_EQ(g_PlayerSlots[3].soundUntil, a.weaponState.firingUntil);
    }
}

}  // namespace

namespace {

TEST_F(Sensing, WingmanStationFollowsTheLeadOrTakesOver) {
    Aircraft& t = Plane(9, 2, 20000, 0);
    Aircraft& lead = Plane(2, 1, 0, 0);
    Aircraft& w = Plane(3, 1, -6000, 0);  // 4000 yards behind the lead: station 0
    lead.aiManeuver = 7000;
    LeadAttack(P(2), 9);
    JoinAttack(2, P(3), 9);
    ASSERT_EQ(P(3).attackRole, 0);
    P(2).attackTime = static_cast<int32_t>(g_gameTick + 600);
    DoAttackAction(w, P(3), &group, 57);
    EXPECT_EQ(P(3).goalX, lead.posX);
    EXPECT_EQ(P(3).goalY, lead.posY);
    EXPECT_EQ(P(3).goalZ, lead.altitudeCoarse);
    EXPECT_EQ(w.aiManeuver, GetPlaneData(2)->topSpeed) << "far behind: as fast as it goes";
    // Close behind the lead, level: a side station 900 units off the lead's track.
    w.posX = -300;
    JoinAttack(2, P(3), 9);
    ASSERT_EQ(P(3).attackRole, 4);  // odd slot
    DoAttackAction(w, P(3), &group, 57);
    EXPECT_EQ(P(3).goalX, lead.posX + 600);
    EXPECT_EQ(std::abs(P(3).goalY - lead.posY), 900);
    // The lead leaves the fight: the wingman leads and flies at the target.
    lead.flags = 0;
    DoAttackAction(w, P(3), &group, 57);
    EXPECT_EQ(P(3).partner, -1);
    EXPECT_EQ(P(3).goalX, t.posX);
    // Without a target nobody is paired.
    P(3).targetSlot = -1;
    DoAttackAction(w, P(3), &group, 57);
    EXPECT_EQ(P(3).partner, -2);
}

}  // namespace

namespace {

// The nearest bandit becomes the leader's target and his flight's, but a flight whose own
// record holds a friend (the aircraft it escorts) keeps that one.
TEST_F(Sensing, TheLeaderSharesTheNearestBanditUnlessHisFlightEscorts) {
    Aircraft& lead = Plane(2, 1, 0, 0);
    Plane(3, 1, 500, 0);     // a bomber of ours
    Plane(4, 2, 3000, 0);    // the nearest bandit
    Plane(5, 2, 6000, 500);  // another
    PilotData record{};
    record.partner = -3;
    group.pilot = &record;
    group.leader = &lead;
    struct Case {
        int held;     // the flight record's target before
        int expected;  // and after
    } cases[] = {{-1, 4}, {5, 4}, {3, 3}};
    for (const Case& c : cases) {
        record.targetSlot = static_cast<int16_t>(c.held);
        P(2).targetSlot = -1;
        P(2).partner = -2;
        ASSERT_TRUE(ScanForAircraft(lead, P(2), true, 9000));
        DoAttackAction(lead, P(2), &group, 9);
        EXPECT_EQ(P(2).targetSlot, 4) << c.held;
        EXPECT_EQ(record.targetSlot, c.expected) << c.held;
    }
    group.pilot = nullptr;
    group.leader = nullptr;
}

TEST_F(Sensing, RandomMemberOfAFlight) {
    AIGroupSpec spec;
    spec.size = 3;
    spec.planeType = 2;
    spec.startAltitude = 1000 * 128;
    spec.startSpeed = 120 * 64;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const int first = g->members->aircraft->slot;
    bool seen[kAircraftSlots] = {};
    for (int i = 0; i < 60; ++i) {
        const int s = RandomGroupMember(first);
        ASSERT_GE(s, 0);
        ASSERT_EQ(g_aircraft[s]->pilot->group, g);
        seen[s] = true;
    }
    int distinct = 0;
    for (bool b : seen) distinct += b;
    EXPECT_EQ(distinct, 3);
    EXPECT_EQ(RandomGroupMember(-1), -1);
    EXPECT_EQ(RandomGroupMember(kAircraftSlots), -1);
    FreeAllAIGroups();
}

}  // namespace

namespace {

// A goal far steeper above than the climb limit: fly away from it while climbing at the
// limit + 5 degrees (the limit is lower high up).
TEST_F(Sensing, SteeringToAGoalTooSteepAboveClimbsAwayFromIt) {
    Aircraft& a = Plane(1, 1, 0, 0, 2000);
    PilotData& p = P(1);
    p.skill = 0;
    p.goalX = 2000;
    p.goalY = 0;
    p.goalZ = 6000;
    Steer(a, p);
    const int32_t limit = 150 - a.altitude / 25600;
    EXPECT_EQ(p.goalHeading, 1800);
    EXPECT_EQ(a.stickPitch, limit + 50);
    // A gentle climb is flown as it is.
    p.goalZ = 2100;
    Steer(a, p);
    EXPECT_EQ(p.goalHeading, 0);
    EXPECT_EQ(a.stickPitch, p.goalElevation);
    EXPECT_LT(a.stickPitch, limit);
}

}  // namespace

namespace {

// Counting the odds: bombers count as friends for a brave pilot and as foes for a coward,
// who also counts enemies on the ground.
TEST_F(Sensing, CountingFriendsAndFoesNearby) {
    Aircraft& a = Plane(1, 1, 0, 0);
    Plane(2, 1, 500, 0, 2000, 0, 10);  // a friendly bomber
    Plane(3, 2, 800, 0);               // an enemy fighter
    Plane(4, 2, 900, 0, 2000, 0, 10);  // an enemy bomber
    Plane(5, 2, 700, 0, 40);           // an enemy fighter just off the ground
    Plane(6, 2, 50000, 0);             // out of sight
    struct Case { bool coward; int enemies, friends; } cases[] = {{false, 1, 2}, {true, 3, 1}};
    for (const Case& c : cases) {
        CountNearby(a, P(1), 9000, c.coward);
        EXPECT_EQ(group.enemiesNear, c.enemies) << c.coward;
        EXPECT_EQ(group.friendsNear, c.friends) << c.coward;
    }
}

}  // namespace

namespace {

// The escorted flight's style moves the station; keeping the side takes the nearer one.
TEST_F(Sensing, EscortStationStylesAndSides) {
    values[69] = 300;   // to the side (m)
    values[70] = 100;   // ahead (m)
    values[67] = 0;
    AIGroup escorted;
    Aircraft& t = Plane(2, 1, 0, 0);
    t.airspeed = 0;  // a station that stands still: the goal is the station itself
    PilotData rec{};
    t.pilot->group = &escorted;
    escorted.pilot = &rec;
    struct Case { int style; int32_t lateral, ahead; } cases[] = {
        {0, 300, 100}, {1, 500, 100}, {2, 300, 300}, {3, 100, 100}};
    for (const Case& c : cases) {
        escorted.escortStyle = c.style;
        Aircraft& a = Plane(1, 1, -3000, 0);
        P(1).side = 0;  // alternates to side 1: +L (left of a heading of 0 is +y)
        ASSERT_TRUE(EscortPoint(a, P(1), 2, false)) << c.style;
        EXPECT_NEAR(P(1).goalX, c.ahead * 39 / 24, 1) << c.style;
        EXPECT_NEAR(P(1).goalY, c.lateral * 39 / 24, 1) << c.style;
    }
    // Keeping the side: from the right of him the right-hand station, marked as chosen.
    escorted.escortStyle = 0;
    Aircraft& a = Plane(1, 1, -3000, -1000);
    P(1).side = 1;
    ASSERT_TRUE(EscortPoint(a, P(1), 2, true));
    EXPECT_EQ(P(1).side, 0);
    EXPECT_LT(P(1).goalY, 0);
    EXPECT_NE(P(1).signals & 0x20u, 0u);
}

}  // namespace
