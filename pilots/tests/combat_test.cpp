// Fights flown through the flight model and the weapons by the authored driver programs:
// outcomes only (who was shot down, who went home), never the steps on the way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/pilot_steering.h"
#include "pilots/sensing.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"

namespace {

// Fighters in the air over open country, the player's aircraft parked at the origin.
class Combat : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        g_weaponSettings = WeaponSettings{};
        ResetWeaponTables();
        g_localHits = 1;
        shape.sizeWords = {144, 144};
        bomberShape.sizeWords = {600, 600};
        SetPlaneShape(2, &shape);
        SetPlaneShape(6, &shape);
        ResetVisibilityRanges();
    }
    void TearDown() override {
        SetPlaneShape(2, nullptr);
        SetPlaneShape(6, nullptr);
        FlightFixture::TearDown();
    }
    // A fresh flight for the next fight: no groups, the weapons' tables cleared, the
    // player's aircraft parked at the origin, the random numbers seeded.
    void NewFight(uint32_t seed) {
        FreeAllAIGroups();
        rig.NewFlight(1000);
        ResetWeaponTables();
        g_gameTick = rig.now;
        rig.OnGround(2, 0);
        hooks.ended.clear();
        SetRandomSeed(seed);
    }
    // A fresh fight: a lone bomber (type 10, its crew of `crewSkill`) flying east at 3000 m
    // and 90 m/s, and a fighter `behind` units on its tail at its speed; the fighter's
    // program does not run (he holds his course behind the bomber).
    Aircraft& FighterOnABombersTail(uint32_t seed, int crewSkill, int32_t behind, AIGroup** bomberGroup) {
        NewFight(seed);
        GroupWaypoint route[2] = {{0, 0, 3000 * 128, 0, 0, 0, 0}, {200000, 0, 3000 * 128, 0, 0, 0, 0}};
        AIGroupSpec spec = BomberFlightSpec(1, 1, route);
        spec.size = 1;
        spec.skill = crewSkill;
        *bomberGroup = CreateAIGroup(spec);
        AIGroup* fighter = AirborneFlight(2, 2, 6, 1, 2, -behind, 0, 0, 200000, 0, 3, 3000 * 128, 90 * 64);
        if (!*bomberGroup || !fighter) throw std::runtime_error("the fight could not be set up");
        Aircraft& f = *fighter->members->aircraft;
        f.pilot->nextRun = 0x7fffffff;
        return f;
    }
    PlaneShape shape, bomberShape;
};

// Two fighters of opposite sides meet (ahead, head on, crossing); they fight and within five
// minutes one of them is shot down, the other still flying.
TEST_F(Combat, TwoFightersMeetAndOneIsShotDown) {
    struct Case { uint32_t seed; int blueSkill, redSkill; int32_t redX, redY; int16_t redHeading; } cases[] = {
        {11, 3, 0, 4000, 30000, 0},     // a rookie ahead of an ace
        {14, 2, 1, 4000, 31000, 300},   // ahead and turning away
        {13, 2, 2, 3000, 30000, 0},     // veterans in a tail chase
        {18, 1, 1, 12000, 30000, 1800}, // head on
        {15, 3, 1, 3000, 30000, 0},
        {19, 2, 0, 8000, 33000, 2700},  // crossing
        {19, 1, 2, 6000, 30000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        NewFight(c.seed);
        AIGroup* blue = AirborneFlight(1, 1, 2, 1, c.blueSkill, 0, 30000, 0, 60000, 30000);
        AIGroup* red = AirborneFlight(2, 2, 6, 1, c.redSkill, c.redX, c.redY, c.redHeading, c.redX + (c.redHeading == 1800 ? -50000 : 50000), c.redY);
        ASSERT_TRUE(blue && red);
        Aircraft* b = blue->members->aircraft;
        Aircraft* r = red->members->aircraft;
        const int bs = b->slot, rs = r->slot;
        const int ticks = Fly(60 * 300, [&] { return !hooks.ended.empty(); });
        ASSERT_FALSE(hooks.ended.empty()) << "nobody shot down in five minutes";
        EXPECT_LT(ticks, 60 * 300);
        const int loser = hooks.ended.begin()->first;
        EXPECT_TRUE(loser == bs || loser == rs);
        EXPECT_EQ(hooks.ended.begin()->second, 2) << "shot down";
        Aircraft* winner = loser == bs ? r : b;
        EXPECT_NE(winner->flags & kAircraftInUse, 0);
        EXPECT_GT(winner->altitude, 0);
    }
}


// Fighters of two types meet at 1,500 m (ahead, head on, crossing) and fight for four
// minutes, seeded: nobody breaks his aircraft in the fight (a Great War type's dive limit
// is low) and nobody flies into the ground; whoever leaves the fight is shot down.
struct Matchup {
    const char* name;
    int blueType, redType;
    int32_t speed;  // 1/64 m/s
};
class CombatMatchups : public Combat, public ::testing::WithParamInterface<Matchup> {
protected:
    void SetUp() override {
        Combat::SetUp();
        SetPlaneShape(GetParam().blueType, &shape);
        SetPlaneShape(GetParam().redType, &shape);
    }
    void TearDown() override {
        SetPlaneShape(GetParam().blueType, nullptr);
        SetPlaneShape(GetParam().redType, nullptr);
        Combat::TearDown();
    }
};

TEST_P(CombatMatchups, NobodyBreaksHisAircraftOrFliesIntoTheGround) {
    const Matchup& m = GetParam();
    struct Case { uint32_t seed; int blueSkill, redSkill; int32_t redX, redY; int16_t redHeading; } cases[] = {
        {71, 3, 0, 4000, 30000, 0}, {72, 2, 2, 3000, 30000, 0}, {73, 1, 1, 12000, 30000, 1800},
        {74, 0, 3, 8000, 33000, 2700}, {75, 2, 1, 6000, 30000, 0}, {76, 3, 3, 10000, 30000, 1800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        NewFight(c.seed);
        AIGroup* blue = AirborneFlight(1, 1, m.blueType, 2, c.blueSkill, 0, 30000, 0, 60000, 30000, 3, 1500 * 128, m.speed);
        AIGroup* red = AirborneFlight(2, 2, m.redType, 2, c.redSkill, c.redX, c.redY, c.redHeading,
                                      c.redX + (c.redHeading == 1800 ? -50000 : 50000), c.redY, 3, 1500 * 128, m.speed);
        ASSERT_TRUE(blue && red);
        Fly(60 * 240, [] { return false; });
        for (const auto& [slot, reason] : hooks.ended) {
            // Shot to pieces (below half his health, as a fighter breaking off for his
            // damage is), his controls may give no pull any more: that crash is the enemy's.
            const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
            const bool shotUp = a && a->hitPoints < 42;
            EXPECT_TRUE(reason == 2 || reason == 6 || reason == -1 || (reason == 4 && shotUp))
                << "slot " << slot << " left with outcome " << reason;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CombatMatchups,
    ::testing::Values(Matchup{"CamelAgainstFokker", 15, 17, 50 * 64}, Matchup{"CamelAgainstCamel", 15, 15, 50 * 64},
                      Matchup{"P47AgainstFw190", 36, 7, 130 * 64}, Matchup{"P51AgainstBf109", 2, 6, 130 * 64},
                      Matchup{"CorsairAgainstZero", 18, 3, 120 * 64}),
    [](const ::testing::TestParamInfo<Matchup>& i) { return std::string(i.param.name); });

// A veteran against a novice in the same type (Bf 109s), seeded: the veteran wins most
// of the fights decided within five minutes.
TEST_F(Combat, AVeteranBeatsANoviceInTheSameType) {
    int veteran = 0, novice = 0;
    for (uint32_t seed = 91; seed < 101; ++seed) {
        NewFight(seed);
        const bool blueVeteran = seed % 2 == 0;
        AIGroup* blue = AirborneFlight(1, 1, 6, 1, blueVeteran ? 3 : 0, 0, 30000, 0, 60000, 30000);
        AIGroup* red = AirborneFlight(2, 2, 6, 1, blueVeteran ? 0 : 3, 12000, 30000, 1800, -40000, 30000);
        ASSERT_TRUE(blue && red);
        const int vs = (blueVeteran ? blue : red)->members->aircraft->slot;
        const int ns = (blueVeteran ? red : blue)->members->aircraft->slot;
        Fly(60 * 300, [&] { return !hooks.ended.empty(); });
        veteran += hooks.ended.count(ns) != 0;
        novice += hooks.ended.count(vs) != 0;
    }
    EXPECT_GT(veteran, novice) << veteran << " novices lost against " << novice << " veterans";
    EXPECT_GE(veteran, 6);
}

// Two fighters of one type and one skill meet (head on, crossing, one behind the other),
// seeded: most fights are settled, one of them shot down, within five minutes. After a
// pass each turns for the other's tail; turning back at him met him nose to nose again, and
// equal pilots circled for minutes.
TEST_F(Combat, TwoEqualFightersSettleTheirFightInMostRuns) {
    struct Start { int32_t redX, redY; int16_t redHeading; } starts[] = {
        {12000, 30000, 1800}, {8000, 33000, 2700}, {4000, 30000, 0}};
    int settled = 0, fights = 0;
    for (int skill = 1; skill <= 3; ++skill)
        for (const Start& c : starts)
            for (uint32_t seed = 300; seed < 304; ++seed) {
                NewFight(seed);
                AIGroup* blue = AirborneFlight(1, 1, 6, 1, skill, 0, 30000, 0, 60000, 30000);
                AIGroup* red = AirborneFlight(2, 2, 6, 1, skill, c.redX, c.redY, c.redHeading,
                                              c.redX + (c.redHeading == 1800 ? -50000 : 50000), c.redY);
                ASSERT_TRUE(blue && red);
                Fly(60 * 300, [&] { return !hooks.ended.empty(); });
                settled += !hooks.ended.empty() && hooks.ended.begin()->second == 2;
                ++fights;
            }
    EXPECT_GE(settled * 4, fights * 3) << settled << " of " << fights << " fights settled";
}

// A fighter hit hard in a fight (health below 42 of 84) says so, breaks off and fires no
// more; a pilot hit below his nerve high up leaves his aircraft or puts it down.
TEST_F(Combat, ADamagedFighterWithdraws) {
    SetRandomSeed(21);
    AIGroup* blue = AirborneFlight(1, 1, 2, 1, 2, 0, 30000, 0, 60000, 30000);
    AIGroup* red = AirborneFlight(2, 2, 6, 1, 1, 4000, 31000, 300, 54000, 31000);
    ASSERT_TRUE(blue && red);
    Aircraft& b = *blue->members->aircraft;
    PilotData& bp = *blue->members;
    Aircraft& r = *red->members->aircraft;
    // Into the fight first.
    Fly(60 * 20, [&] { return bp.targetSlot == r.slot; });
    ASSERT_EQ(bp.targetSlot, r.slot);
    radio.clear();
    b.hitPoints = 35;
    b.smoking = 1;
    Fly(60 * 5, [&] { return (bp.signals & kPilotWithdrawing) != 0; });
    EXPECT_NE(bp.signals & kPilotWithdrawing, 0u);
    EXPECT_EQ(bp.targetSlot, -1);
    bool said = false;
    for (const std::string& line : radio) said = said || line.find("I'm on fire!") == 0 || line.find("My crate's blowing smoke!") == 0;
    EXPECT_TRUE(said);
    const int32_t ammo = b.weaponState.ammunition;
    Fly(60 * 60, [] { return false; });
    EXPECT_EQ(b.weaponState.ammunition, ammo) << "fired after breaking off";
    EXPECT_NE(bp.signals & kPilotWithdrawing, 0u);
    EXPECT_NE(b.flags & kAircraftInUse, 0);
}

TEST_F(Combat, APilotHitBelowHisNerveHighUpLeavesOrPutsDown) {
    for (uint32_t seed : {31u, 32u, 33u, 34u}) {
        SCOPED_TRACE(seed);
        NewFight(seed);
        AIGroup* blue = AirborneFlight(1, 1, 2, 1, 0, 0, 30000, 0, 60000, 30000);
        ASSERT_TRUE(blue);
        Aircraft& b = *blue->members->aircraft;
        PilotData& bp = *blue->members;
        bp.nerve = 21;
        b.hitPoints = 20;
        Fly(60 * 10, [&] { return b.type == 19 || bp.group == nullptr || (bp.interruptFlags & 1); });
        // Either out of the aircraft (bailed out, out of his flight) or ditching under way.
        EXPECT_TRUE(b.type == 19 || (bp.interruptFlags & 1)) << b.type;
        if (b.type == 19) {
            EXPECT_EQ(bp.group, nullptr);
            EXPECT_EQ(hooks.ended[b.slot], -1);
        }
    }
}


// Two pairs meet: the second of each pair flies with its lead; within five minutes someone
// is shot down, and nobody leaves the fight by a failed program.
TEST_F(Combat, TwoPairsFight) {
    SetRandomSeed(51);
    AIGroup* blue = AirborneFlight(1, 1, 2, 2, 2, 0, 30000, 0, 60000, 30000);
    AIGroup* red = AirborneFlight(2, 2, 6, 2, 1, 4000, 31000, 300, 54000, 31000);
    ASSERT_TRUE(blue && red);
    const uint64_t before = DriverFetchCount();
    Fly(60 * 300, [&] { return !hooks.ended.empty(); });
    EXPECT_GT(DriverFetchCount(), before);
    ASSERT_FALSE(hooks.ended.empty());
    for (const auto& [slot, reason] : hooks.ended) EXPECT_EQ(reason, 2) << slot;
    int flying = 0;
    for (int s = 1; s < g_numAircraft; ++s) flying += g_aircraft[s] && (g_aircraft[s]->flags & kAircraftInUse);
    EXPECT_EQ(flying + static_cast<int>(hooks.ended.size()), 4);
}



// A coward alone against two: he says so and heads home instead of fighting on.
TEST_F(Combat, AnOutnumberedCowardDisengages) {
    SetRandomSeed(61);
    AIGroup* blue = AirborneFlight(1, 1, 2, 1, 1, 0, 30000, 0, 60000, 30000, 0);
    AIGroup* red = AirborneFlight(2, 2, 6, 2, 1, 5000, 30000, 1800, -50000, 30000);
    ASSERT_TRUE(blue && red);
    PilotData& bp = *blue->members;
    Fly(60 * 60, [&] { return (bp.signals & kPilotWithdrawing) != 0 || !hooks.ended.empty(); });
    EXPECT_NE(bp.signals & kPilotWithdrawing, 0u);
    bool said = false;
    for (const std::string& line : radio) said = said || line == "Let's get out of here!";
    EXPECT_TRUE(said);
}

}  // namespace

namespace {

// A fighter sits behind a bomber, in reach of its gunners (seeded): the gunners of the
// computer crew fire at him and hit him within a minute in most runs.
TEST_F(Combat, ABombersGunnersFireAtAFighterOnItsTail) {
    SetPlaneShape(10, &bomberShape);
    int hit = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        AIGroup* bomber = nullptr;
        Aircraft& f = FighterOnABombersTail(seed, 2, 400, &bomber);
        Fly(60 * 60, [&] { return f.hitPoints < 84; });
        hit += f.hitPoints < 84;
    }
    SetPlaneShape(10, nullptr);
    EXPECT_GE(hit, 4) << "fighters hit of 6";
}

// A fighter on the tail of a bomber whose gunners fire at every chance, both holding their
// courses: an ace crew's gunners aim by their skill and hit him sooner over the seeded runs
// than a novice crew, whose aim scatters (the crew's skill is its pilot's).
TEST_F(Combat, ABombersGunnersAimByTheirCrewsSkill) {
    SetPlaneShape(10, &bomberShape);
    int waited[2] = {0, 0};  // ticks to the first hit, summed over the runs: novice crews, ace crews
    for (int ace = 0; ace < 2; ++ace)
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(seed);
            AIGroup* bomber = nullptr;
            Aircraft& f = FighterOnABombersTail(seed, ace ? 3 : 0, 1150, &bomber);
            // The same chance to fire for either crew; the bomber's program does not turn it.
            bomber->members->gunneryChance = 100;
            bomber->members->nextRun = 0x7fffffff;
            waited[ace] += Fly(60 * 30, [&] { return f.hitPoints < 84; });
        }
    SetPlaneShape(10, nullptr);
    EXPECT_LT(waited[1] * 3 / 2, waited[0]) << "ace crews hit after " << waited[1] << " ticks, novice crews after " << waited[0];
}

}  // namespace

namespace {

// A lone bomber (a B-17, its crew average) flying east at 3000 m and a Spitfire (an average
// pilot) 6 km off its way and ahead of it, flying across it: the fighter's own program
// flies him, against a bomber a run in from abeam and then the guns. Seeded; the shapes are
// set for the fight and taken back after it.
class FighterAgainstABomber : public Combat {
protected:
    void SetUp() override {
        Combat::SetUp();
        if (HasFatalFailure()) return;
        SetPlaneShape(10, &bomberShape);
        SetPlaneShape(5, &shape);
    }
    void TearDown() override {
        SetPlaneShape(5, nullptr);
        SetPlaneShape(10, nullptr);
        Combat::TearDown();
    }
    void Meet(uint32_t seed) {
        NewFight(seed);
        GroupWaypoint route[2] = {{0, 0, 3000 * 128, 0, 0, 0, 0}, {300000, 0, 3000 * 128, 0, 0, 0, 0}};
        AIGroupSpec spec = BomberFlightSpec(1, 1, route);
        spec.size = 1;
        AIGroup* bomber = CreateAIGroup(spec);
        AIGroup* fighter = AirborneFlight(2, 2, 5, 1, 1, 12000, 10000, 2700, 12000, -60000, 3, 3300 * 128, 110 * 64);
        if (!bomber || !fighter) throw std::runtime_error("the fight could not be set up");
        b = bomber->members->aircraft;
        f = fighter->members->aircraft;
    }
    Aircraft* b = nullptr;
    Aircraft* f = nullptr;
};

// A fighter sent against a lone bomber runs in from abeam with his pull eased off (the side
// attack's load limit falls to 1.5 g as his nose comes up); closing in for the guns he has
// his full pull back, and keeps it. Left at the run's limit he could not turn onto the
// bomber, and flew the rest of his flight, fights and pull-outs included, at 1.5 to 3 g.
TEST_F(FighterAgainstABomber, AfterTheRunInAFighterHasHisFullPullBack) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        Meet(seed);
        Aircraft& b = *this->b;
        Aircraft& f = *this->f;
        const int16_t full = 60 - 25;  // the interceptor's 6 g less an average pilot's 2.5
        bool eased = false;
        int close = 0, closeAndFull = 0;
        Fly(60 * 300, [&] {
            if (!(f.flags & kAircraftInUse) || !(b.flags & kAircraftInUse)) return true;
            eased = eased || f.elevUpLimit < full;
            // A second into the gun attack, within 1,400 yards of the bomber.
            if (eased && DistanceTo3D(f, b.posX, b.posY, b.altitudeCoarse) < 1400) {
                if (++close > 60) closeAndFull += f.elevUpLimit == full;
            } else {
                close = 0;
            }
            return false;
        });
        EXPECT_TRUE(eased) << "no run in from abeam";
        EXPECT_GT(closeAndFull, 60) << "ticks close in with his full pull";
    }
}

// When the bomber is gone the fighter flies on with the pull of his own profile again, not
// with the one his fight against the bomber left him (the side attack's, or the
// interceptor's lower limit).
TEST_F(FighterAgainstABomber, WhenTheBomberIsGoneTheFighterHasHisOwnPullBack) {
    Meet(2);
    Aircraft& b = *this->b;
    Aircraft& f = *this->f;
    const int16_t own = 70 - 25;  // a fighter's 7 g less an average pilot's 2.5
    // Into the fight: he takes the bomber and makes his run.
    Fly(60 * 300, [&] { return f.pilot->targetSlot == b.slot && f.elevUpLimit != own; });
    ASSERT_EQ(f.pilot->targetSlot, b.slot);
    ASSERT_NE(f.elevUpLimit, own);
    b.flags = static_cast<int16_t>(b.flags & ~kAircraftInUse);  // the bomber is gone
    Fly(60 * 20, [] { return false; });
    EXPECT_EQ(f.elevUpLimit, own);
}

// An average pilot against a lone bomber, seeded: after his run in he works round to the
// bomber's tail and shoots it down within ten minutes in most runs, and its gunners hit
// back. Passing it from abeam with the gun attack alone, he downed it in two runs of six.
TEST_F(FighterAgainstABomber, AnAverageFighterDownsALoneBomberInMostRuns) {
    int downed = 0, hitBack = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Meet(seed);
        const int bs = b->slot, fs = f->slot;
        Fly(60 * 600, [&] { return hooks.ended.count(bs) || hooks.ended.count(fs); });
        downed += hooks.ended.count(bs) && hooks.ended[bs] == 2;
        hitBack += hooks.ended.count(fs) || f->hitPoints < 84;
    }
    EXPECT_GE(downed, 4) << "bombers shot down of 6";
    EXPECT_GT(hitBack, 0) << "fighters hit by the gunners";
}

}  // namespace



namespace {

// A fighter 5 km behind a bomber, both at
// its cruising speed and height, the fighter's own program flying him: out of reach, he
// chases from astern at the power that closes and comes within firing range in a few
// minutes in most runs. Sent for the side attack's perch abeam of it at his skill's share
// of the engine, a novice sat kilometres behind it for the whole flight.
TEST_F(Combat, AFighterFarBehindABomberClosesToFiringRange) {
    struct Case { const char* name; int fighter, bomber, skill; int32_t behind, altitude, speed; } cases[] = {
        {"Ki-43 behind a B-25", 60, 11, 0, 8000, 3000 * 128, 90 * 64},
        {"Bf 109 behind a B-17", 6, 10, 1, 8000, 3000 * 128, 90 * 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPlaneShape(c.fighter, &shape);
        SetPlaneShape(c.bomber, &bomberShape);
        int closed = 0;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(seed);
            NewFight(seed);
            // Well away from the player's aircraft parked at the origin.
            const int32_t x0 = 30000;
            GroupWaypoint route[2] = {{x0, 0, c.altitude, 0, 0, 0, 0}, {400000, 0, c.altitude, 0, 0, 0, 0}};
            AIGroupSpec spec = InAir(FlightSpec(1, 1, c.bomber, 1, route, 2), x0, 0, c.altitude, c.speed);
            spec.groupDriver = 32;
            spec.memberDriver = 31;
            AIGroup* bomber = CreateAIGroup(spec);
            AIGroup* fighter = AirborneFlight(2, 2, c.fighter, 1, c.skill, x0 - c.behind, 0, 0, 400000, 0, 3, c.altitude, c.speed);
            ASSERT_TRUE(bomber && fighter);
            Aircraft& b = *bomber->members->aircraft;
            Aircraft& f = *fighter->members->aircraft;
            Fly(60 * 240, [&] {
                if (!(f.flags & kAircraftInUse) || !(b.flags & kAircraftInUse)) return true;
                if (DistanceTo3D(f, b.posX, b.posY, b.altitudeCoarse) < 600) {
                    ++closed;
                    return true;
                }
                return false;
            });
        }
        EXPECT_GE(closed, 4) << "of 6 came within firing range in four minutes";
        SetPlaneShape(c.fighter, nullptr);
        SetPlaneShape(c.bomber, nullptr);
    }
}

}  // namespace
