// The rules of the aircraft types and of the plans that the set-up, the briefing and the
// editor share.
#include <gtest/gtest.h>

#include "aircraft/aircraft_types.h"
#include "missions/mission.h"
#include "missions/plane_type_access.h"

namespace {

// Checks limits for catalogue types and for the random classes -1 to -4, which have no catalogue
// entry and so need fixed answers. A ceiling of 0 is expected for vehicles and for class -4.
TEST(TypeRules, LimitsAndLoadsOfEachKindOfType) {
    struct Case {
        int type;
        bool vehicle;
        int ceiling, bombs;
        bool torpedo;
    } cases[] = {
        {2, false, 40000, 2, false},   // a fighter
        {10, false, 40000, 12, false}, // a heavy bomber
        {14, false, 10000, 0, false},  // a Great War type
        {22, false, 50000, 2, false},  // a jet
        {21, false, 40000, 0, false},  // the transport carries no bombs
        {28, false, 40000, 4, true},   // a torpedo bomber
        {9, true, 0, 0, false},        // the jeep
        {30, true, 0, 0, false},       // the tank
        {32, true, 0, 0, false},       // the anti-aircraft tank
        {34, true, 0, 0, false},       // the truck
        {35, true, 0, 0, false},       // a ground vehicle never offered: still a vehicle
        {-1, false, 40000, 2, false},
        {-2, false, 40000, 8, false},
        {-3, false, 40000, 12, false},
        {-4, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsVehicleType(c.type), c.vehicle);
        EXPECT_EQ(GetTypeCeiling(c.type), c.ceiling);
        EXPECT_EQ(GetTypeMaxBombs(c.type), c.bombs);
        EXPECT_EQ(CanCarryTorpedo(c.type), c.torpedo);
        // Only a real type is looked up. The line below dereferences the result, so a row with a
        // type of 0 or more needs a catalogue entry.
        const PlaneData* d = c.type >= 0 ? GetPlaneData(c.type) : nullptr;
        // Stored speeds become knots by 194 / 6400 and, for vehicles, mph by 227 / 6400.
        // Multiplying first keeps the precision: 9900 * 194 / 6400 is 300, while dividing first
        // would give 194.
        const int top = c.type == -4 ? 55 : c.type < 0 ? 500 : d->topSpeed * (c.vehicle ? 227 : 194) / 6400;
        EXPECT_EQ(GetTypeMaxSpeed(c.type), top);
    }
}

// A stored unit is finer than a displayed one, so the way back must pick a stored value that reads
// the same. At 194 / 6400, 300 knots are about 9896.9; cut to 9896, a truncating display would
// show 299 and drift further with each trip.
TEST(TypeRules, ADisplayedSpeedSurvivesAnyNumberOfRoundTrips) {
    for (bool vehicle : {false, true})
        for (int shown = 0; shown <= 700; ++shown) {
            int32_t stored = DisplayToSpeed(shown, vehicle);
            for (int k = 0; k < 3; ++k) stored = DisplayToSpeed(SpeedToDisplay(stored, vehicle), vehicle);
            // ASSERT stops at the first bad speed; a wrong factor could otherwise print up to 1402
            // failures.
            ASSERT_EQ(SpeedToDisplay(stored, vehicle), shown) << shown << (vehicle ? " mph" : " knots");
        }
    EXPECT_EQ(SpeedToDisplay(9900, false), 300);
    EXPECT_EQ(SpeedToDisplay(0, false), 0);
}

// A catalogue fighter needs bombs to dive, but the random classes are judged by class alone, so -2
// may dive with 0 bombs. A bomb count of -1 is the torpedo row's load and allows the level attack.
// Each plan bit opens its own drop attack.
TEST(TypeRules, AttacksEachTypeCanFly) {
    struct Case {
        const char* name;
        int type, bombs, bits;
        bool level, dive, strafe, drop, resupply;
    } cases[] = {
        {"fighter without bombs", 2, 0, 0, false, false, true, false, false},
        {"fighter with bombs dives", 2, 2, 0, false, true, true, false, false},
        {"heavy bomber", 10, 12, 0, true, false, false, false, false},
        {"torpedo", 28, -1, 0, true, false, false, false, false},
        {"transport with paratroopers and cargo", 21, 0, kPlanParatroopers | kPlanCargo, false, false, false, true, true},
        {"random fighter", -1, 0, 0, false, false, true, false, false},
        {"random dive bomber", -2, 0, 0, false, true, true, false, false},
        {"random level bomber", -3, 0, 0, true, false, false, false, false},
    };
    // All five attacks are asked for in each row, so one that is wrongly allowed fails just like
    // one that is wrongly refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanFlyAttack(c.type, c.bombs, c.bits, kAttackLevelBomb), c.level);
        EXPECT_EQ(CanFlyAttack(c.type, c.bombs, c.bits, kAttackDiveBomb), c.dive);
        EXPECT_EQ(CanFlyAttack(c.type, c.bombs, c.bits, kAttackStrafe), c.strafe);
        EXPECT_EQ(CanFlyAttack(c.type, c.bombs, c.bits, kAttackParatroopers), c.drop);
        EXPECT_EQ(CanFlyAttack(c.type, c.bombs, c.bits, kAttackResupply), c.resupply);
    }
}

TEST(TypeRules, ATargetIsPresentByOneRule) {
    struct Case {
        const char* name;
        // Filled by position: object type, object id, facility kind, facility number, then the
        // area radius. An object counts only with an id above 0, while facility number 0 is valid
        // because the kind decides there. A side alone, as in the cleared row, makes no target.
        GroupTarget t;
        bool present;
    } cases[] = {
        {"a new plan's line", GroupTarget{}, false},
        {"cleared", GroupTarget{-1, -1, -1, -1, 0, 2, 0, 0, 0}, false},
        {"object id 0", GroupTarget{8, 0, -1, -1, 0, 0, 0, 0, 0}, false},
        {"an area", GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 0, 0, 0, 0}, true},
        {"an object", GroupTarget{8, 56, -1, -1, 0, 0, 0, 0, 0}, true},
        {"a gun", GroupTarget{6, 55, -1, -1, 0, 0, 0, 0, 0}, true},
        {"an airfield by number", GroupTarget{-1, -1, kFacilityAirfield, 0, 0, 0, 0, 0, 0}, true},
        {"a factory by number", GroupTarget{-1, -1, kFacilityFactory, 3, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTargetPresent(c.t), c.present) << c.name;
}

TEST(TypeRules, NoEscortPartnerIsMinusOneOrTheGroupItself) {
    CMission m;
    // ASSERT ends the test if the group cannot be added, before the group list is used.
    ASSERT_EQ(m.AddGroup(-1), 0);
    MissionCore& core = *m.GetCore();
    // None, the group itself and 7 all have to read as -1, so callers need to test for only one
    // value.
    for (int32_t stored : {-1, 0, 7}) {
        core.groups[0].associatedGroup = stored;
        EXPECT_EQ(AssociatedGroupOf(core, 0), -1) << stored;
    }
    core.groups[0].associatedGroup = 1;
    EXPECT_EQ(AssociatedGroupOf(core, 0), 1);
}

}  // namespace
