// Set-up of a mission for a flight: host settings, facilities, random choices, area
// targets, defenses and custom speech.
#include <gtest/gtest.h>

#include <set>

#include "core/game_random.h"
#include "missions/mission.h"
#include "missions/tests/test_theater.h"
#include "aircraft/aircraft_types.h"

namespace {

// The members are filled and compared by position in the brace lists below, so their order has to
// match both BytesOf and the rows of the preset table.
struct HostBytes {
    int guns, ammo, difficulty, d1, d2, options, enemy, friendly, bomber;
};

HostBytes BytesOf(const MissionCore& c) {
    return {c.gunsRange, c.ammoLoad, c.difficulty, c.difficulty1, c.difficulty2, c.hostOptions,
            c.enemyToughness, c.friendlyToughness, c.bomberToughness};
}

// The checks are EXPECT and not ASSERT, so one run reports every field that differs, each with the
// preset in `what`.
void ExpectBytes(const HostBytes& a, const HostBytes& b, const std::string& what) {
    EXPECT_EQ(a.guns, b.guns) << what;
    EXPECT_EQ(a.ammo, b.ammo) << what;
    EXPECT_EQ(a.difficulty, b.difficulty) << what;
    EXPECT_EQ(a.d1, b.d1) << what;
    EXPECT_EQ(a.d2, b.d2) << what;
    EXPECT_EQ(a.options, b.options) << what;
    EXPECT_EQ(a.enemy, b.enemy) << what;
    EXPECT_EQ(a.friendly, b.friendly) << what;
    EXPECT_EQ(a.bomber, b.bomber) << what;
}

TEST(MissionSetup, HostSettingsPresets) {
    struct Case {
        int preset;
        HostBytes expected;
    };
    // Options start as 0x40 (an unused bit) to show which bits the presets touch.
    const Case cases[] = {
        {0, {15, 2, 3, 2, 2, 0x40 | 0x1F, 5, 20, 0}},
        {1, {10, 1, 1, 1, 1, 0x40 | 0x09, 7, 13, 1}},
        {2, {10, 1, 0, 0, 1, 0x40 | 0x08, 10, 10, 1}},
    };
    for (const Case& t : cases) {
        CMission m;
        MissionCore* c = m.GetCore();
        // The start value is 0x57. Preset 0 has to add bit 0x08 (0x5F), preset 1 to add it and
        // clear 0x10, 0x04 and 0x02 (0x49), and preset 2 to clear 0x01 as well (0x48). Bit 0x40
        // has to survive all three.
        c->hostOptions = 0x40 | 0x17;
        // Values that no preset gives, so the loop below fails if ApplyHostSettings leaves this
        // range alone.
        c->ranges[0] = {1, 2, 3};
        m.ApplyHostSettings(t.preset);
        ExpectBytes(BytesOf(*c), t.expected, "preset " + std::to_string(t.preset));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c->ranges[i].nominal, 17600);
            EXPECT_EQ(c->ranges[i].maximum, 17600);
        }
        EXPECT_EQ(c->ranges[4].minimum, 5000);
        EXPECT_EQ(c->ranges[5].nominal, 5000);
    }
}

// Runs the four combinations of the mission's flag and bit 0x80 of hostOptions. The mission's own
// values survive only when both are set; in the other three cases preset 0 overwrites them, which
// shows as 15 for the guns and 17600 for the range.
TEST(MissionSetup, OwnHostSettingsNeedBothFlags) {
    for (int member : {0, 1}) {
        for (int bit : {0, 1}) {
            CMission m;
            m.SetHostSettingsFlag(member);
            MissionCore* c = m.GetCore();
            c->hostOptions = bit ? 0x81 : 0x01;
            c->gunsRange = 7;
            c->difficulty = 2;
            // 9 is a marker that cannot come from the difficulty. Reading 1 afterwards proves that
            // difficulty1 was computed again from difficulty 2, even on the path that keeps the
            // mission's own settings.
            c->difficulty1 = 9;
            c->ranges[2] = {4, 5, 6};
            m.ApplyHostSettings(0);
            if (member && bit) {
                EXPECT_EQ(c->gunsRange, 7);
                EXPECT_EQ(c->ranges[2].nominal, 4);
                EXPECT_EQ(c->hostOptions, 0x81);
                EXPECT_EQ(c->difficulty1, 1);  // the derived values follow the difficulty
                EXPECT_EQ(c->difficulty2, 2);
            } else {
                EXPECT_EQ(c->gunsRange, 15) << member << bit;
                EXPECT_EQ(c->ranges[2].nominal, 17600);
            }
        }
    }
}

// The candidates of a random class for a force, from the catalogue.
std::set<int> Candidates(int force, int randomClass) {
    std::set<int> out;
    for (int t = 0; t < 62; ++t) {
        if (!CMission::IsPlaneAllowed(force, t)) continue;
        const PlaneData* d = GetPlaneData(t);
        // A type without catalogue data counts as having no handling bits, so it can only enter
        // class -4, which asks the capabilities instead.
        int32_t h = d ? d->handling : 0;
        bool in = false;
        // The classes may overlap: handling 0x101 without bit 4 belongs to both -1 and -2. Bit 4
        // keeps a type out of -1 but not out of -2. Another class number matches nothing and gives
        // an empty set.
        switch (randomClass) {
            case -4: in = GetPlaneCapabilities(t) & 0x20; break;
            case -3: in = h & 4; break;
            case -2: in = (h & 1) && (h & 0x100); break;
            case -1: in = (h & 0x100) && !(h & 4); break;
        }
        if (in) out.insert(t);
    }
    return out;
}

// Compares the types that SetupFlightWorld draws with the set Candidates works out from the
// catalogue. Equality is asked in both directions: no type outside the set may appear, and none
// inside it may be missed.
TEST(MissionSetup, RandomTypeClasses) {
    struct Case {
        int force, randomClass;
    };
    const Case cases[] = {{1, -1}, {1, -2}, {1, -3}, {1, -4}, {2, -3}, {4, -1}, {8, -4}, {6, -2}};
    for (const Case& t : cases) {
        std::set<int> expected = Candidates(t.force, t.randomClass);
        std::set<int> seen;
        // The fixed seed makes the draws the same on each run, so a candidate that is missed is a
        // repeatable failure and not a matter of luck.
        SetRandomSeed(1234 + t.force);
        // The rounds must be many enough for each candidate to turn up. With 20 equally likely
        // types, a given one would be missed by 200 draws about once in 30000 runs.
        for (int round = 0; round < 200; ++round) {
            CMission m;
            MissionCore* c = m.GetCore();
            // Bit 1 of the options switches the random choices on; with 0 the plan would keep its
            // negative class number.
            c->options = 1;
            c->sideForce[0] = t.force;
            GroupPlan* p = c->Plan(0, 0);
            p->planeType = t.randomClass;
            // A marker that shows whether the load was rewritten together with the type.
            p->bombs = 77;
            m.SetupFlightWorld();
            seen.insert(p->planeType);
            // planeType holds the drawn type by now, so this is the default load of that type and
            // not of the class that was asked for.
            int stores = GetPlaneData(p->planeType) ? GetPlaneData(p->planeType)->defaultStores : 0;
            bool bombers = t.randomClass == -2 || t.randomClass == -3;
            EXPECT_EQ(p->bombs, bombers ? stores : 0);
        }
        if (expected.empty()) {
            EXPECT_EQ(seen, std::set<int>{21}) << t.force << " " << t.randomClass;
        } else {
            EXPECT_EQ(seen, expected) << t.force << " " << t.randomClass;  // every candidate drawn
        }
    }
    // A WWI force may not fly random types at all: no candidate for force 6 dive bombers.
    EXPECT_TRUE(Candidates(6, -2).empty());
}

// The ASSERT on the catalogue comes first because the fallback can only be seen while force 5 has
// no candidate; if it gained one, the test would stop there instead of blaming the set-up.
TEST(MissionSetup, RandomFighterOfTheWwiAlliesBecomesTheFallbackType) {
    // The WWI types carry no fighter gun sight, so force 5 finds no random fighter.
    ASSERT_TRUE(Candidates(5, -1).empty());
    CMission m;
    MissionCore* c = m.GetCore();
    c->options = 1;
    c->sideForce[0] = 5;
    GroupPlan* p = c->Plan(0, 0);
    p->planeType = -1;
    p->bombs = 77;
    m.SetupFlightWorld();
    EXPECT_EQ(p->planeType, 21);
    EXPECT_EQ(p->bombs, 0);
}

TEST(MissionSetup, RandomnessDisabledKeepsRandomValues) {
    CMission m;
    MissionCore* c = m.GetCore();
    c->options = 0;
    c->ranges[kRangeVisualFighters].nominal = 9000;
    GroupPlan* p = c->Plan(0, 0);
    p->planeType = -1;
    p->skill = -1;
    p->morale = -1;
    p->groupBits = 8;
    // 1 is a code for a distance class, not a distance. It is replaced by that class's nominal
    // range, here 9000, even with the random choices off.
    p->detectTo = 1;
    m.SetupFlightWorld();
    EXPECT_EQ(p->planeType, -1);
    EXPECT_EQ(p->skill, -1);
    EXPECT_EQ(p->morale, -1);
    EXPECT_EQ(p->detectTo, 9000);  // its own class's distance, no draw
}

TEST(MissionSetup, DrawsOfTheCurrentVariation) {
    SetRandomSeed(99);
    // Each round checks bounds only, so a wrong limit shows up as soon as one of the 100 draws
    // falls outside it.
    for (int round = 0; round < 100; ++round) {
        CMission m;
        MissionCore* c = m.GetCore();
        c->options = 1;
        c->ranges[kRangeIconFighters].nominal = 5000;
        c->ranges[kRangeRadarFighters].nominal = 17600;
        // The second variation has to exist before it is made current and before its plan is
        // fetched with Plan(0, 1).
        m.AddVariation(-1, -1);
        c->currentVariation = 1;
        GroupPlan* p = c->Plan(0, 1);
        p->planBits = 2;
        p->approxMiles = 2;
        p->groupBits = 8 | 16;
        // The two codes name different distance classes, so detectTo is drawn between their
        // nominal ranges, 5000 inclusive to 17600 exclusive.
        p->detectFrom = 2;
        p->detectTo = 0;
        p->earliestTime = 100;
        p->earliestSpread = 10;
        p->skill = -1;
        p->morale = -1;
        p->attentiveness = -1;
        m.SetupFlightWorld();
        // The scatter is a full width, centred on the waypoint: 2 miles are 10560, so x may lie
        // from 1048576 - 5280 = 1043296 up to, but not including, 1053856.
        int32_t d = 2 * 5280;
        EXPECT_GE(p->waypoints[0].x, 0x100000 - d / 2);
        EXPECT_LT(p->waypoints[0].x, 0x100000 + d / 2);
        EXPECT_GE(p->waypoints[0].y, 0x100000 - d / 2);
        EXPECT_GE(p->detectTo, 5000);
        EXPECT_LT(p->detectTo, 17600);
        // The spread counts to both sides and includes both ends: 100 with a spread of 10 gives 90
        // to 110.
        EXPECT_GE(p->earliestTime, 90);
        EXPECT_LE(p->earliestTime, 110);
        EXPECT_GE(p->skill, 0);
        EXPECT_LE(p->skill, 3);
        EXPECT_GE(p->morale, 0);
        EXPECT_LE(p->morale, 3);
        // Attentiveness is drawn from 1 to 4, unlike skill and morale, which run from 0 to 3.
        EXPECT_GE(p->attentiveness, 1);
        EXPECT_LE(p->attentiveness, 4);
        // Variation 0 is not touched.
        EXPECT_EQ(c->Plan(0, 0)->skill, 1);
        EXPECT_EQ(c->Plan(0, 0)->waypoints[0].x, 0x100000);
    }
    CMission still;
    GroupPlan* p = still.GetCore()->Plan(0, 0);
    still.GetCore()->options = 1;
    // The scatter bit is set but the width is 0 miles, so the waypoint has to stay exactly where
    // it was.
    p->planBits = 2;
    p->approxMiles = 0;
    still.SetupFlightWorld();
    EXPECT_EQ(p->waypoints[0].x, 0x100000);
}

// A theater of two sides: an enemy depot with a tank beside it, an own factory with a
// building, and an enemy airfield with a hangar.
class TheaterTest : public ::testing::Test {
protected:
    // Add and Attach only collect records; Load writes them to the file and reads it back, so it
    // has to come last.
    void SetUp() override {
        world.Add(10, 3, {160000, 160000, 0}, 2, 1);   // depot 1, side 2
        world.Add(11, 12, {161600, 160000, 0}, 2);     // its building
        world.Attach(10, 11);
        world.Add(20, 2, {800000, 800000, 0}, 1, 5);   // factory 5, side 1
        world.Add(21, 8, {800160, 800000, 0}, 1);      // own building beside it
        world.Attach(20, 21);
        world.Add(30, 1, {960000, 960000, 0}, 2, 9);   // airfield 9, side 2
        world.Add(31, 10, {961600, 960000, 0}, 2);     // hangar
        world.Attach(30, 31);
        world.Add(40, 1, {1600000, 0, 0}, 3, 12);      // airfield 12, side 3
        world.Add(50, 6, {160000, 161600, 0}, 2, 1);   // gun 1 at the depot
        world.Attach(10, 50);
        world.Add(51, 6, {800000, 801600, 0}, 1, 2);   // gun 2 at the factory
        world.Attach(20, 51);
        world.Load();
    }
    // gtest makes a new fixture for each test, and this member's destructor frees the global
    // object database, so changed countries and gun ranges do not reach the next test.
    TestTheater world;
};

TEST_F(TheaterTest, AreaTargetsAreBoundToObjects) {
    CMission m;
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(0, 0);
    // Near the enemy depot: bound to the object nearest to the point.
    p->primary = GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 2, 161500 / 16, 160000 / 16, 0};
    // Near the own factory: bound near the closest enemy or neutral airfield instead.
    p->secondary = GroupTarget{-1, -1, -1, -1, kAreaTargetRadius, 1, 800000 / 16, 800000 / 16, 0};
    m.SetupFlightWorld();  // randomness off: binding happens anyway
    // The stored point is coarse: 161500 / 16 is 10093, or 161488 in fine units. That is 112 from
    // the building at 161600 and 1488 from the depot at 160000, so the building wins.
    EXPECT_EQ(p->primary.objectId, 11);
    EXPECT_EQ(p->primary.objectType, 12);
    // A radius of 0 means that the target is no longer an area but the bound object.
    EXPECT_EQ(p->primary.regionRadius, 0);
    EXPECT_EQ(p->primary.x, 161600 >> 4);
    EXPECT_EQ(p->primary.facilityKind, 3);
    EXPECT_EQ(p->primary.facilityNumber, 1);
    // From the factory, airfield 30 is 160000 away on each axis and airfield 40 is 800000 away, so
    // 30 is chosen.
    EXPECT_EQ(p->secondary.objectId, 30);  // the airfield object itself is nearest to the airfield
    EXPECT_EQ(p->secondary.regionRadius, 0);
    EXPECT_EQ(p->secondary.x, 960000 >> 4);
}

TEST_F(TheaterTest, FacilitiesTakeTheMissionsNamesAndSides) {
    CMission m;
    m.StoreFacilityName(kFacilityDepot, 1, "Fuel");
    m.StoreFacilityName(kFacilityAirfield, 9, "");
    m.SetFacilitySide(kFacilityAirfield, 9, 3);
    m.SetFacilitySide(kFacilityFactory, 5, -1);  // no side
    GroupPlan* p = m.GetCore()->Plan(0, 0);
    // Only the object id is set; ApplyFacilities has to fill in the position. The hangar's 961600
    // >> 4 gives a coarse x of 60100.
    p->primary.objectId = 31;
    m.ApplyFacilities();
    EXPECT_STREQ(ODT_GetDepotName(1), "Fuel");
    EXPECT_EQ(ODT_GetObjectCountry(30), 3);
    EXPECT_EQ(ODT_GetObjectCountry(20), 1);
    EXPECT_EQ(p->primary.x, 961600 >> 4);
    EXPECT_EQ(p->primary.y, 960000 >> 4);
}

TEST_F(TheaterTest, DefenseListsOfTheCurrentVariation) {
    for (int variation : {0, 1}) {
        // Both passes share one loaded theater, so the ranges are put back to 1.0 before each.
        ODT_SetGunRange(1, 1.0f);
        ODT_SetGunRange(2, 1.0f);
        CMission m;
        m.AddVariation(-1, -1);
        m.GetCore()->currentVariation = variation;
        m.SetInDefenseList(kFacilityDepot, 1, 1, 1);
        m.SetFacilitySide(kFacilityFactory, 5, 3);
        // MissionApplyDefenses takes no argument and works on this global. It is cleared again
        // because m is destroyed at the end of the pass.
        g_pMission = &m;
        MissionApplyDefenses();
        g_pMission = nullptr;
        EXPECT_EQ(ODT_GetGunRange(1), variation == 1 ? 0.0f : 1.0f);
        EXPECT_EQ(ODT_GetGunRange(2), 1.0f);
        EXPECT_EQ(ODT_GetObjectCountry(51), 3);  // the factory's gun takes its side
        EXPECT_EQ(ODT_GetObjectCountry(50), 2);
        // Gives the gun its old side back; otherwise the second pass would find 3 already there
        // and prove nothing.
        ODT_SetObjectCountry(51, 1);
    }
    EXPECT_EQ(CMission::FindGunSite(50), 10);
    EXPECT_EQ(CMission::FindGunSite(10), 10);  // a site is in its own list's mirror
    EXPECT_EQ(CMission::FindGunSite(40), -1);  // an airfield without members
    EXPECT_EQ(CMission::FindGunSite(999), -1);
}

TEST(MissionSetup, BaseReassignmentToTheNearestAirfieldOfTheSameCountry) {
    TestTheater world;
    world.Add(1, 1, {0, 0, 0}, 1, 1);
    world.Add(2, 1, {500000, 0, 0}, 1, 2);
    world.Add(3, 1, {100000, 0, 0}, 2, 3);      // nearer but the other country
    world.Add(4, 1, {5000000, 0, 0}, 1, 4);     // too far ever to win
    world.Load();
    std::set<int> bases;
    SetRandomSeed(7);
    for (int round = 0; round < 200; ++round) {
        CMission m;
        m.GetCore()->options = 1;
        GroupPlan* p = m.GetCore()->Plan(0, 0);
        p->baseAirfield = 1;
        p->planBits = 1;
        m.SetupFlightWorld();
        bases.insert(p->baseAirfield);
    }
    // Both fields have to appear: the group may keep its old base as well as move to the other
    // airfield of country 1.
    EXPECT_EQ(bases, (std::set<int>{1, 2}));
}

TEST(MissionSetup, SpeechPicksAmongTheFirstVariants) {
    CMission m;
    m.SetSpeechPhrase(9, 0, "zero");
    m.SetSpeechPhrase(9, 1, "one");
    // Variant 2 is left out, so this one lies behind a gap and must never be picked; the choice
    // covers only the unbroken run from variant 0.
    m.SetSpeechPhrase(9, 3, "three");
    m.SetSpeechPhrase(4, 0, "only");
    g_pMission = &m;
    std::set<std::string> seen;
    SetRandomSeed(5);
    // The set keeps copies as std::string, so the result does not depend on how long the returned
    // pointer stays valid.
    for (int i = 0; i < 100; ++i) seen.insert(MissionSpeech(9));
    EXPECT_EQ(seen, (std::set<std::string>{"zero", "one"}));
    EXPECT_STREQ(MissionSpeech(4), "only");
    EXPECT_EQ(MissionSpeech(5), nullptr);
    // Cleared while m still exists; the last check then shows that speech without a mission gives
    // null.
    g_pMission = nullptr;
    EXPECT_EQ(MissionSpeech(9), nullptr);
}

}  // namespace
