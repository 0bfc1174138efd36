// Roles of the computer pilots flown through the flight model with the authored programs of
// data/drivers: a burning aircraft's crew, bombers under attack. What happens in the sky,
// not how the programs get there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/crew_escape.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"
#include "sim/weapons/weapons.h"

namespace {

class PilotRoles : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        country = UseHomeField();
    }
    bool Said(const std::string& line) const { return std::find(radio.begin(), radio.end(), line) != radio.end(); }
    // Slots other than `except` holding a falling crewman or his parachute.
    static std::vector<int> People(const std::vector<int>& except) {
        std::vector<int> out;
        for (int s = 1; s < g_numAircraft; ++s) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
            if (!a || !(a->flags & kAircraftInUse) || (a->type != 19 && a->type != 20)) continue;
            if (std::find(except.begin(), except.end(), s) == except.end()) out.push_back(s);
        }
        return out;
    }
    // Sets the aircraft on fire: an engine wrecked by a hit, trailing smoke, badly hit.
    static void SetOnFire(Aircraft& a) {
        a.smoking = 1;
        a.hitPoints = a.hitPointsSeen = 30;
        a.engineHealth[0] = 0;
        a.engineDamage[0] = 1;
    }
    // The start of a case of a table: a new flight from the home field, nobody's flight
    // ended, nothing heard, the random numbers from `seed`.
    void NextCase(uint32_t seed) {
        FreeAllAIGroups();
        rig.NewFlight(1000);
        ResetWeaponTables();
        g_gameTick = rig.now;
        rig.OnGround(2, 0);
        UseHomeField();
        hooks.ended.clear();
        radio.clear();
        SetRandomSeed(seed);
    }
    // Two fighters of ours without bombs, in the air at the origin at 300 m, whose route's
    // target waypoint at (x, y) orders a low-level attack (a strafing run with the guns).
    AIGroup* StrafingPair(int32_t x, int32_t y) {
        strafeRoute[1] = {x, y, 300 * 128, 0, 2, 2, 0};
        strafeRoute[2] = {80000, 2000, 600 * 128, 0, 0, 0, 0};
        AIGroupSpec spec = InAir(FlightSpec(0, country, 2, 2, strafeRoute, 2), 0, 0, 300 * 128, 110 * 64);
        spec.bombs = 0;
        return CreateAIGroup(spec);
    }
    // Three bombers of ours on their way out: east along the x axis at 3000 m.
    AIGroupSpec OutboundBombers() { return BomberFlightSpec(0, country, outbound); }
    // Three enemy fighters that jump the outbound bombers from behind: their group, or null.
    AIGroup* FightersFromBehind() {
        AIGroupSpec enemy = InAir(FlightSpec(1, OtherSide(country), 6, 3, fromBehind, 2), -9000, 0, 3000 * 128, 130 * 64);
        enemy.morale = 3;
        return CreateAIGroup(enemy);
    }

    int country = 0;
    GroupWaypoint strafeRoute[3];
    const GroupWaypoint outbound[2] = {{}, {300000, 0, 3000 * 128, 0, 0, 0, 0}};
    const GroupWaypoint fromBehind[2] = {{-9000, 0, 3000 * 128, 0, 0, 0, 0}, {300000, 0, 3000 * 128, 0, 0, 0, 0}};
};

}  // namespace

// A bomber of a flight catches fire high up: the pilot calls it, the crew and he bail out,
// and their parachutes open; the rest of the flight flies on.
TEST_F(PilotRoles, TheCrewOfABurningBomberBailsOutAndTheirParachutesOpen) {
    SetRandomSeed(5);
    std::vector<PilotPlayerRecord> records;
    SetPilotPlayerRecordSink([&](const PilotPlayerRecord& r) { records.push_back(r); });
    GroupWaypoint wps[2];
    wps[1] = {200000, 0, 3000 * 128, 0, 0, 0, 0};
    AIGroupSpec spec = BomberFlightSpec(0, country, wps);
    spec.skill = 3;  // an ace crew: nearly everyone jumps, and nearly every chute opens
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    std::vector<int> flightSlots;
    for (const Aircraft* a : planes) flightSlots.push_back(a->slot);
    Run(60 * 20, [](int) {});
    records.clear();
    Aircraft& burning = *planes[1];
    SetOnFire(burning);

    int parachutes = 0;
    Run(60 * 90, [&](int) {
        int open = 0;
        for (int s : People({})) open += g_aircraft[static_cast<size_t>(s)]->type == 20;
        parachutes = std::max(parachutes, open);
    });
    SetPilotPlayerRecordSink(nullptr);
    EXPECT_TRUE(Said("She's burning, get out!")) << ::testing::PrintToString(radio);
    EXPECT_TRUE(Said("Bailing out!"));
    EXPECT_EQ(hooks.ended[burning.slot], -1);  // the bomber is left to fall, no kill for anyone
    EXPECT_TRUE(burning.type == 19 || burning.type == 20) << burning.type;  // its pilot's body
    // The B-17's crew: most of its nine stations jump (each stays 5 times in 100).
    EXPECT_GE(records.size(), 6u);
    EXPECT_GE(People(flightSlots).size(), 6u);
    EXPECT_GE(parachutes, 6) << "the parachutes opened";
    EXPECT_EQ(g->size, 2);
    for (const Aircraft* a : {planes[0], planes[2]}) {
        EXPECT_TRUE(a->flags & kAircraftInUse);
        EXPECT_EQ(a->type, 10);
    }
}

// A burning fighter too low to jump is put down straight ahead: nobody bails out.
TEST_F(PilotRoles, ABurningFighterTooLowToJumpIsPutDown) {
    AIGroup* g = AirborneFlight(0, country, 2, 1, 2, 0, 0, 0, 200000, 0, 3, 200 * 128, 110 * 64);
    ASSERT_NE(g, nullptr);
    Aircraft& a = *g->members->aircraft;
    Run(60 * 5, [](int) {});
    SetOnFire(a);
    const int slot = a.slot;
    Fly(60 * 180, [&] { return hooks.ended.count(slot) > 0; });
    EXPECT_FALSE(Said("She's burning, get out!"));
    EXPECT_FALSE(Said("Bailing out!"));
    ASSERT_TRUE(hooks.ended.count(slot)) << "still flying";
    EXPECT_EQ(hooks.ended[slot], 0);  // down in one piece
    EXPECT_TRUE(People({}).empty());
}

// Three bombers on their way out are jumped from behind by three enemy fighters. In a flight
// of cowards a bomber taking hits loses heart: his bombs go wherever they fall and the whole
// flight turns for home. A flight of average morale presses on with its bombs.
TEST_F(PilotRoles, ABomberFlightUnderAttackTurnsHomeWhenItLosesHeart) {
    struct Case { int morale; bool turnsHome; } cases[] = {{0, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.morale);
        NextCase(7);
        AIGroupSpec spec = OutboundBombers();
        spec.morale = c.morale;
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        const std::vector<Aircraft*> planes = Members(g);
        for (Aircraft* a : planes) a->ordnanceCount = 6;
        ASSERT_NE(FightersFromBehind(), nullptr);

        // Ten minutes: bombers jinking under attack take their hits slowly.
        int32_t farthest = 0;  // the bomber leader's farthest point out along the route
        std::vector<int> slots;
        for (const Aircraft* a : planes) slots.push_back(a->slot);
        bool letGo = false;  // a bomber let his bombs go, whether or not he is shot down after
        Run(60 * 60 * 10, [&](int) {
            const Aircraft* lead = g_aircraft[static_cast<size_t>(planes[0]->slot)];
            if (lead->flags & kAircraftInUse) farthest = std::max(farthest, lead->posX);
            for (int s : slots) {
                const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
                letGo = letGo || (a && (a->flags & kAircraftInUse) && a->type == 10 && a->ordnanceCount < 6);
            }
        });
        int flying = 0, withBombs = 0, homeward = 0;
        for (const Aircraft* a : planes) {
            if (!(a->flags & kAircraftInUse) || a->type != 10) continue;
            ++flying;
            withBombs += a->ordnanceCount > 0;
            homeward += a->posX < farthest - 8000;
        }
        ASSERT_GT(flying, 0);
        EXPECT_EQ(Said("Time to leave!"), c.turnsHome) << ::testing::PrintToString(radio);
        if (c.turnsHome) {
            EXPECT_TRUE(letGo) << "no bombs let go";
            EXPECT_EQ(homeward, flying) << "not on the way home";
        } else {
            EXPECT_EQ(withBombs, flying);
            EXPECT_EQ(homeward, 0);
        }
    }
}

// Three bombers on their way out, jumped from behind by three enemy fighters, jink about
// their stations while a fighter is on them: their headings swing off the route's, which
// a flight left alone holds; they keep together and press on along the route.
TEST_F(PilotRoles, BombersUnderAttackJinkAboutTheirStations) {
    struct Case { bool attacked; } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attacked);
        NextCase(11);
        AIGroupSpec spec = OutboundBombers();
        spec.morale = 3;  // they never lose heart: whatever they do, they do on the route
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        const std::vector<Aircraft*> planes = Members(g);
        if (c.attacked) {
            ASSERT_NE(FightersFromBehind(), nullptr);
        }
        // Seconds in which a bomber flew more than 10 degrees off the route's heading (east),
        // once the flight has settled into its box.
        int offCourse = 0, flyingSeconds = 0;
        // The widest the box opened (world units), over the bombers never hit: a hit one may
        // be sent home by his program, out of the box.
        int32_t spread = 0;
        std::vector<bool> hit(planes.size(), false);
        std::vector<int16_t> whole;
        for (const Aircraft* a : planes) whole.push_back(a->hitPoints);
        Run(60 * 60 * 8, [&](int second) {
            for (size_t i = 0; i < planes.size(); ++i)
                hit[i] = hit[i] || planes[i]->hitPoints < whole[i];
            if (second < 60) return;
            for (size_t i = 0; i < planes.size(); ++i) {
                const Aircraft* a = planes[i];
                if (!(a->flags & kAircraftInUse) || a->type != 10) continue;
                ++flyingSeconds;
                const int32_t h = a->heading > 1800 ? a->heading - 3600 : a->heading;
                offCourse += std::abs(h) > 100;
                if ((planes[0]->flags & kAircraftInUse) && !hit[i] && !hit[0])
                    spread = std::max(spread, Horizontal(*a, planes[0]->posX, planes[0]->posY));
            }
        });
        ASSERT_GT(flyingSeconds, 0);
        if (c.attacked) {
            EXPECT_GT(offCourse * 20, flyingSeconds) << offCourse << " of " << flyingSeconds << " seconds off course";
        } else {
            EXPECT_EQ(offCourse, 0);
        }
        EXPECT_LT(spread, 3000) << "the box broke up";
        for (const Aircraft* a : planes)
            if ((a->flags & kAircraftInUse) && a->type == 10) { EXPECT_GT(a->posX, 20000) << "not on along the route"; }
    }
}

// The same three bombers jumped from behind, one of them badly hit from the start: that one
// breaks from the box (out of the formation, turning for home, jinking on his own while a
// fighter is on him), while the two others hold the box on the route.
TEST_F(PilotRoles, ABadlyHitBomberUnderAttackBreaksFromTheBox) {
    NextCase(11);
    AIGroupSpec spec = OutboundBombers();
    spec.morale = 3;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 3u);
    planes[2]->hitPoints = planes[2]->hitPointsSeen = 40;  // below the 42 that sends a pilot home
    ASSERT_NE(FightersFromBehind(), nullptr);
    int32_t farthest = 0, broke = 0, boxSpread = 0;
    bool withdrawing = false;
    Run(60 * 60 * 6, [&](int second) {
        Aircraft* hit = planes[2];
        if (!(hit->flags & kAircraftInUse) || hit->type != 10) return;
        farthest = std::max(farthest, hit->posX);
        withdrawing = withdrawing || (hit->pilot && (hit->pilot->signals & kPilotWithdrawing));
        if (planes[0]->flags & kAircraftInUse) broke = std::max(broke, Horizontal(*hit, planes[0]->posX, planes[0]->posY));
        if (second >= 60 && (planes[0]->flags & kAircraftInUse) && (planes[1]->flags & kAircraftInUse) && planes[1]->type == 10)
            boxSpread = std::max(boxSpread, Horizontal(*planes[1], planes[0]->posX, planes[0]->posY));
    });
    EXPECT_TRUE(withdrawing) << "the hit bomber stayed in the formation";
    EXPECT_GT(broke, 5000) << "the hit bomber stayed in the box";
    if ((planes[2]->flags & kAircraftInUse) && planes[2]->type == 10) {
        EXPECT_LT(planes[2]->posX, farthest - 5000) << "not on his way home";
    }
    EXPECT_LT(boxSpread, 3000) << "the box of the other two broke up";
}

// A pair of fighters patrols a beat; a pair of enemy fighters passes by, out of reach of the
// patrol's look-out. Over its own ground the patrol is told of them and vectored onto them;
// over the enemy's it is told nothing, and goes after them only when it sees them (a free
// hunt); a pair neither reported nor in sight leaves the patrol on its beat.
TEST_F(PilotRoles, PatrolsAreVectoredOntoTheEnemyReportedOrHuntThoseInSight) {
    struct Case {
        const char* what;
        bool overOwnGround;
        int32_t enemyY;  // world units north of the beat
        bool meets;
    } cases[] = {
        {"reported, out of sight", true, 40000, true},
        {"not reported, out of sight", false, 40000, false},
        {"not reported, in sight", false, 20000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase(3);
        GroupWaypoint wps[4];
        wps[0] = {-3000, 0, 3000 * 128, 0, 0, 0, 0};
        wps[1] = {0, 0, 3000 * 128, 0, 6, 0, 0};       // begin patrol: the beat to the next
        wps[2] = {10000, 0, 3000 * 128, 0, 7, 0, 0};   // end patrol
        wps[3] = {100000, 0, 3000 * 128, 0, 0, 0, 0};
        AIGroupSpec patrol = InAir(FlightSpec(0, country, 2, 2, wps, 2), -3000, 0, 3000 * 128, 120 * 64);
        patrol.attentiveness = 3;  // a keen look-out: fighters seen at 16 km
        AIGroup* g = CreateAIGroup(patrol);
        ASSERT_NE(g, nullptr);
        const int own = country;
        hooks.nearestCountry = c.overOwnGround ? own : OtherSide(own);
        GroupWaypoint enemyWps[2];
        enemyWps[0] = {-30000, c.enemyY, 3000 * 128, 0, 0, 0, 0};
        enemyWps[1] = {400000, c.enemyY, 3000 * 128, 0, 0, 0, 0};
        AIGroup* e = CreateAIGroup(InAir(FlightSpec(1, OtherSide(own), 6, 2, enemyWps, 2), -30000, c.enemyY, 3000 * 128, 90 * 64));
        ASSERT_NE(e, nullptr);
        const std::vector<Aircraft*> ours = Members(g), theirs = Members(e);
        int32_t closest = INT32_MAX;
        int32_t farthestFromBeat = 0;
        Run(60 * 60 * 6, [&](int) {
            for (const Aircraft* a : ours) {
                if (!(a->flags & kAircraftInUse)) continue;
                farthestFromBeat = std::max(farthestFromBeat, std::abs(a->posY));
                for (const Aircraft* b : theirs)
                    if (b->flags & kAircraftInUse) closest = std::min(closest, Horizontal(*a, b->posX, b->posY));
            }
        });
        if (c.meets) {
            EXPECT_LT(closest, 5000) << "never came near the enemy";
        } else {
            EXPECT_GT(closest, 20000);
            EXPECT_LT(farthestFromBeat, 8000) << "left the beat";
        }
    }
}

// Two fighters without bombs reach a waypoint that orders a low-level attack: each goes down
// on the target point with its guns, the bullets strike the ground about it, and they pull
// off and climb away unharmed.
TEST_F(PilotRoles, FightersWithoutBombsStrafeTheTargetWithTheirGuns) {
    constexpr int32_t kTargetX = 30000, kTargetY = 2000;
    hooks.groundObject = 815;  // the ground is the target's object everywhere
    AIGroup* g = StrafingPair(kTargetX, kTargetY);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    std::vector<int32_t> fullAmmo;
    for (const Aircraft* a : planes) {
        ASSERT_EQ(a->ordnanceCount, 0);
        fullAmmo.push_back(a->weaponState.ammunition);
    }
    std::vector<int32_t> lowest(planes.size(), INT32_MAX);
    bool past = false;
    for (int t = 0; t < 60 * 60 * 6 && !past; ++t) {
        Tick();
        for (size_t i = 0; i < planes.size(); ++i) lowest[i] = std::min(lowest[i], planes[i]->altitude);
        past = planes[0]->posX > kTargetX + 25000;
    }
    EXPECT_TRUE(past) << "the flight did not go on with its route";
    EXPECT_TRUE(Said("Going down to strafe.")) << ::testing::PrintToString(radio);
    for (size_t i = 0; i < planes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(planes[i]->flags & kAircraftInUse);
        EXPECT_FALSE(hooks.ended.count(planes[i]->slot));
        EXPECT_LT(planes[i]->weaponState.ammunition, fullAmmo[i]) << "no shot fired";
        EXPECT_GT(lowest[i], 15 * 128) << "too low";
    }
    // Most bullets that struck the ground struck it within 60 m of the target.
    int near = 0;
    for (const auto& h : hooks.gunGroundHits)
        if (std::hypot(double(h.x) / 16 - kTargetX, double(h.y) / 16 - kTargetY) * 0.6096 < 60) ++near;
    ASSERT_FALSE(hooks.gunGroundHits.empty());
    EXPECT_GT(near * 3, static_cast<int>(hooks.gunGroundHits.size()) * 2)
        << near << " of " << hooks.gunGroundHits.size();
}

// Two fighters strafe the target point of their route; three enemy vehicles stand halted off
// to the side of it, 400 m away. Each run goes in at a vehicle, not at the bare point: the
// pilots' goal on the run is where a vehicle stands.
TEST_F(PilotRoles, AStrafingRunGoesInAtTheVehiclesAboutItsPoint) {
    constexpr int32_t kTargetX = 30000, kTargetY = 2000, kParkedY = kTargetY + 650;
    GroupWaypoint stand[2];
    stand[0] = {kTargetX, kParkedY, 0, 0, 0, 0, 0};
    stand[1] = {kTargetX + 100, kParkedY, 0, 0, 0, 0, 0};
    AIGroupSpec parked = ColumnSpec(1, OtherSide(country), stand);
    parked.memberDriver = 63;  // halted
    parked.startX = kTargetX;
    parked.startY = kParkedY;
    AIGroup* column = CreateAIGroup(parked);
    ASSERT_NE(column, nullptr);
    const std::vector<Aircraft*> vehicles = Members(column);
    AIGroup* g = StrafingPair(kTargetX, kTargetY);
    ASSERT_NE(g, nullptr);
    g->signals |= 0x8;  // no fights: the guns are the strafing run's
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_LT(Fly(60 * 60 * 6, [&] { return Said("Going down to strafe."); }), 60 * 60 * 6);
    Run(60 * 2, [](int) {});  // both on their runs
    for (const Aircraft* a : planes) {
        ASSERT_TRUE(a->pilot);
        int32_t nearest = INT32_MAX;
        for (const Aircraft* v : vehicles)
            nearest = std::min<int32_t>(nearest, static_cast<int32_t>(std::hypot(double(a->pilot->goalX - v->posX), double(a->pilot->goalY - v->posY))));
        EXPECT_LT(nearest, 20) << "slot " << a->slot << " goes in at " << a->pilot->goalX << "," << a->pilot->goalY;
    }
}

// Level bombers whose route leads straight to the target, with no initial point before it,
// let go by the bomb sight: the bombs fall on the target, not beyond it.
TEST_F(PilotRoles, LevelBombersWithoutAnInitialPointBombByTheSight) {
    constexpr int32_t kTargetX = 60000, kTargetY = 0, kTargetObject = 4711;
    GroupWaypoint wps[3];
    wps[1] = {kTargetX, kTargetY, 3000 * 128, 0, 2, 0, 0};  // the target: level bombing
    wps[2] = {140000, 25000, 3000 * 128, 0, 0, 0, 0};
    int32_t lines[2][kTargetLineWords] = {};
    lines[0][1] = kTargetObject;
    lines[0][6] = kTargetX;
    lines[0][7] = kTargetY;
    ScoreAttackingFlight(3, {0, 2, 0});
    AIGroupSpec spec = BomberFlightSpec(0, country, wps);
    spec.formation = 0;
    spec.targetLines = lines;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    int loaded = 0;
    for (PilotData* p = g->members; p; p = p->next) {
        p->aircraft->ordnanceCount = 6;
        loaded += 6;
    }
    Run(60 * 60 * 12, [](int) {});
    EXPECT_TRUE(Said("Release bombs!"));
    ASSERT_EQ(static_cast<int>(weaponHooks.impacts.size()), loaded);
    int near = 0;
    for (const auto& hit : weaponHooks.impacts)
        if (std::hypot(double(hit.x - kTargetX), double(hit.y - kTargetY)) * 0.6096 < 300) ++near;
    EXPECT_GE(near, loaded * 3 / 4) << near << " of " << loaded << " within 300 m";
    EXPECT_GE(g_scoreBlocks[0][0].impact[0].count, loaded * 3 / 4);
}

// Three transports fly an initial point, where they open into a V, and then the drop over
// their target at 250 m: each goes in over the point and puts out its load under parachutes (paratroopers or supply
// containers by the waypoint's attack kind), the drop over the plan's target counts as the
// target taken or supplied, a drop where the plan has no target counts nothing; the
// transports fly on along their route with no bombs let go.
TEST_F(PilotRoles, TransportsDropTheirLoadOverTheTarget) {
    constexpr int32_t kDropX = 60000, kDropY = 0;
    struct Case {
        const char* what;
        int kind;
        int32_t targetX;  // the plan's primary target point
        const char* call;
        int figures;  // put out by each transport
        bool onTarget;
    } cases[] = {
        {"paratroopers", kAttackParatroops, kDropX, "Green light, go!", 4, true},
        {"supplies", kAttackResupply, kDropX, "Supplies away!", 2, true},
        {"paratroopers, the target elsewhere", kAttackParatroops, kDropX + 20000, "Green light, go!", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase(21);
        GroupWaypoint wps[4];
        wps[1] = {30000, 0, 250 * 128, 0, 1, c.kind, 0};     // initial point
        wps[2] = {kDropX, kDropY, 250 * 128, 0, 2, c.kind, 0};  // the drop
        wps[3] = {160000, 0, 600 * 128, 0, 0, 0, 0};
        int32_t lines[2][kTargetLineWords] = {};
        lines[0][1] = -1;  // an airfield: no object of its own
        lines[0][2] = 1;
        lines[0][6] = c.targetX;
        lines[0][7] = kDropY;
        ScoreAttackingFlight(3, {0, 1, 2, 0});
        AIGroupSpec spec = InAir(FlightSpec(0, country, 21, 3, wps, 2), 0, 0, 250 * 128, 70 * 64);
        spec.groupDriver = 32;
        spec.memberDriver = 31;
        spec.targetLines = lines;
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        const std::vector<Aircraft*> planes = Members(g);
        std::vector<int> slots;
        for (const Aircraft* a : planes) slots.push_back(a->slot);
        std::vector<int> out;  // every figure under a parachute seen
        bool past = false;
        for (int t = 0; t < 60 * 60 * 15 && !past; ++t) {
            Tick();
            for (int s : People(slots))
                if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
            past = planes[0]->posX > kDropX + 20000;
        }
        EXPECT_TRUE(past) << "the flight did not fly on along its route";
        EXPECT_TRUE(Said("Drop zone ahead.")) << ::testing::PrintToString(radio);
        EXPECT_EQ(std::count(radio.begin(), radio.end(), c.call), 3) << ::testing::PrintToString(radio);
        EXPECT_EQ(static_cast<int>(out.size()), 3 * c.figures);
        EXPECT_FALSE(Said("Release bombs!"));
        EXPECT_EQ(std::count(radio.begin(), radio.end(), "Change to V formation."), 1);  // at the initial point
        EXPECT_EQ(g->formation, 3);
        for (const Aircraft* a : planes) {
            EXPECT_TRUE(a->flags & kAircraftInUse);
            EXPECT_TRUE(a->pilot && (a->pilot->signals & kPilotDropped));
        }
        // Each figure came down about the drop point: within 1 km of it along the run.
        for (int s : out) {
            const Aircraft* f = g_aircraft[static_cast<size_t>(s)];
            EXPECT_LT(std::abs(f->posX - kDropX), 1700) << s;
        }
        const ScoreBlock& b = g_scoreBlocks[0][0];
        EXPECT_EQ(b.targetHit[0].count, c.onTarget ? 3 : 0);
        EXPECT_EQ(b.impact[0].count, c.onTarget ? 3 : 0);
        EXPECT_EQ(Said("Right on the drop zone."), c.onTarget);
        EXPECT_EQ(Said("Drop was wide."), !c.onTarget);
    }
}

// A column of three vehicles drives east along its road; two enemy fighters come in low from
// ahead to strafe the road where it will be. Under the guns the vehicles leave the road for
// either side of it and halt there; once the fighters have gone those left whole take their
// places in the column again (behind a wreck that leads it, they stay). A column left alone
// keeps to its road and drives on. (A vehicle takes a strafer coming at it for one only
// above 30 m, else once it is hit: over seeds 1-6 the column scatters in three.)
TEST_F(PilotRoles, AColumnUnderAirAttackScattersOffTheRoad) {
    struct Case { bool attacked; } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attacked);
        NextCase(4);
        GroupWaypoint road[3];
        road[1] = {6000, 0, 0, 10 * 64, 0, 0, 0};
        road[2] = {40000, 0, 0, 10 * 64, 0, 0, 0};
        AIGroup* g = CreateAIGroup(ColumnSpec(0, country, road));
        ASSERT_NE(g, nullptr);
        const std::vector<Aircraft*> column = Members(g);
        if (c.attacked) {
            GroupWaypoint run[3];
            run[1] = {2500, 0, 300 * 128, 0, 2, 2, 0};  // strafe the road ahead of the column
            run[2] = {-80000, 0, 600 * 128, 0, 0, 0, 0};
            AIGroupSpec enemy = InAir(FlightSpec(1, OtherSide(country), 6, 2, run, 2), 25000, 0, 300 * 128, 110 * 64, 1800);
            enemy.bombs = 0;
            ASSERT_NE(CreateAIGroup(enemy), nullptr);
        }
        // The farthest each vehicle went off the road (world units), and the seconds it stood
        // halted off it.
        std::vector<int32_t> widest(column.size(), 0);
        std::vector<int> haltedOff(column.size(), 0);
        Run(60 * 60 * 12, [&](int) {
            for (size_t i = 0; i < column.size(); ++i) {
                const Aircraft* a = column[i];
                if (!(a->flags & kAircraftInUse)) continue;
                widest[i] = std::max(widest[i], std::abs(a->posY));
                haltedOff[i] += std::abs(a->posY) > 30 && a->airspeed < 64;
            }
        });
        int scattered = 0;  // vehicles that left the road and halted off it
        for (size_t i = 0; i < column.size(); ++i) scattered += widest[i] > 50 && haltedOff[i] > 5;
        int whole = 0;  // vehicles the guns left whole (a wreck stays where it is)
        for (size_t i = 0; i < column.size(); ++i) {
            const Aircraft* a = column[i];
            if (!(a->flags & kAircraftInUse) || a->hitPoints < 42) continue;
            ++whole;
            EXPECT_LT(std::abs(a->posY), 30) << i << " not back on the road";
            if (!c.attacked) {
                EXPECT_GT(a->posX, 4000) << i << " did not drive on";
                EXPECT_LT(widest[i], 10) << i;
                EXPECT_EQ(haltedOff[i], 0) << i;
            }
        }
        if (c.attacked) {
            EXPECT_GE(scattered, 2) << "the column did not scatter";
        } else {
            EXPECT_EQ(whole, 3);
        }
    }
}

namespace {

// The sea (object 5) with a ship on it (object 6, 40 units high, kShipRadius around its
// centre): a probe that crosses the ship's hull meets it, every other one meets the water.
// Both are of the ship type, as the sea is in a theater of open water.
struct ShipAtSeaHooks : FlightWorldHooks {
    static constexpr int32_t kShip = 6, kShipRadius = 150, kShipHeight = 40;
    int32_t shipX = 0, shipY = 0;  // world units
    int32_t ObjectType(int32_t id) override { return id == kShip ? 26 : FlightWorldHooks::ObjectType(id); }
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                int32_t z1, int32_t mode) override {
        // Where the segment (fine units) first enters the hull's circle, as a fraction of it.
        const double cx = shipX * 16.0, cy = shipY * 16.0, r = kShipRadius * 16.0;
        const double dx = double(x1) - x0, dy = double(y1) - y0, fx = x0 - cx, fy = y0 - cy;
        const double A = dx * dx + dy * dy, B = 2 * (fx * dx + fy * dy), C = fx * fx + fy * fy - r * r;
        const double disc = B * B - 4 * A * C;
        if (A > 0 && disc >= 0) {
            double f = (-B - std::sqrt(disc)) / (2 * A);
            if (C <= 0) f = 0;  // starts inside the hull
            const double z = z0 + (double(z1) - z0) * f;
            if (f >= 0 && f <= 1 && z >= 0 && z <= kShipHeight * 16.0) {
                TerrainHit& h = out->hits[0];
                h = TerrainHit{};
                h.id = kShip;
                h.x = static_cast<int32_t>(std::lround(x0 + dx * f));
                h.y = static_cast<int32_t>(std::lround(y0 + dy * f));
                h.z = static_cast<int32_t>(std::lround(z));
                h.distanceSquared = (dx * dx + dy * dy) * f * f;
                h.nz = 16384;
                out->count = 1;
                return 1;
            }
        }
        return FlightWorldHooks::ProbeTerrainSegment(out, x0, y0, z0, x1, y1, z1, mode);
    }
};

}  // namespace

// Torpedo bombers sent on a low-level attack on a ship set up the run well out, come in
// low and slow, let go inside the torpedo's limits with its run ahead of it, and break off:
// every torpedo runs and strikes the ship.
TEST_F(PilotRoles, TorpedoBombersRunInLowAndSlowAndTheirTorpedoesStrikeTheShip) {
    constexpr int32_t kShipX = 40000, kShipY = 3000;
    ShipAtSeaHooks sea;
    sea.record = false;
    sea.groundObject = 5;
    sea.groundType = 26;
    sea.shipX = kShipX;
    sea.shipY = kShipY;
    SetFlightHooks(&sea);
    GroupWaypoint wps[3];
    wps[1] = {kShipX, kShipY, 1500 * 128, 0, 2, 2, 0};  // attack, low level
    wps[2] = {90000, 3000, 1500 * 128, 0, 0, 0, 0};
    AIGroupSpec spec = InAir(FlightSpec(0, country, 53, 2, wps, 2), 0, 0, 1500 * 128, 85 * 64);  // TBF Avengers
    spec.bombs = -1;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    for (const Aircraft* a : planes) ASSERT_EQ(a->ordnanceCount, 1) << "no torpedo aboard";
    struct Release {
        int32_t height = -1, airspeed = 0;  // 1/128 m, 1/64 m/s
    };
    std::vector<Release> released(planes.size());
    std::vector<int32_t> lowest(planes.size(), INT32_MAX), highestAfter(planes.size(), 0);
    int tick = 0, lastRelease = INT32_MAX / 2;
    auto struck = [] {
        int n = 0;
        for (const BombRecord& b : g_bombs)
            if (b.target == ShipAtSeaHooks::kShip && b.blast == 1600.0 && b.explodeTick == 0) ++n;
        return n;
    };
    Fly(60 * 60 * 15, [&] {
        for (size_t i = 0; i < planes.size(); ++i) {
            const Aircraft& a = *planes[i];
            lowest[i] = std::min(lowest[i], a.altitude - a.terrainHeight);
            if (released[i].height < 0 && a.ordnanceCount == 0) {
                released[i] = {a.altitude - a.terrainHeight, a.airspeed};
                lastRelease = tick;
            }
            if (released[i].height >= 0) highestAfter[i] = std::max(highestAfter[i], a.altitude - a.terrainHeight);
        }
        ++tick;
        return struck() == static_cast<int>(planes.size()) && tick > lastRelease + 60 * 60;
    });
    EXPECT_TRUE(Said("Setting up the torpedo run.")) << ::testing::PrintToString(radio);
    EXPECT_TRUE(Said("Fish away!"));
    for (size_t i = 0; i < planes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(planes[i]->flags & kAircraftInUse);
        EXPECT_FALSE(sea.ended.count(planes[i]->slot)) << "left the flight";
        ASSERT_GE(released[i].height, 0) << "the torpedo was never let go";
        EXPECT_LE(released[i].height, 55 * 128) << "let go too high: it breaks up";
        EXPECT_LE(released[i].airspeed * 2 / 64, 150) << "let go too fast: it breaks up";
        EXPECT_GT(lowest[i], 8 * 128) << "into the sea";
    }
    EXPECT_EQ(struck(), static_cast<int>(planes.size())) << "torpedoes that struck the ship";
    // After the drop each broke off, climbing away.
    for (size_t i = 0; i < planes.size(); ++i) EXPECT_GT(highestAfter[i], 120 * 128) << i;
}
