// Patrols and escorts flown through the flight model by the authored programs of
// data/drivers: where the flights go and what becomes of the enemies they meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/pilot_steering.h"
#include "pilots/scenario_scores.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"

namespace {

// A world with a home field at the origin, ours; the player's own aircraft stands far away
// on the ground.
class PatrolEscort : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        hooks.hasPlacement = true;
        hooks.groundType = 15;
        Aircraft& own = *g_aircraft[0];
        own.posX = own.fineX / 16 - 200000;
        own.fineX = own.posX * 16;
        country = own.country;
        hooks.nearestCountry = country;
    }

    // A pair of fighters in the air 5000 units east of the field, on a route that patrols
    // the beat from waypoint 1 to waypoint 2 and then goes on to waypoint 3.
    AIGroup* PatrolPair() {
        wps[1] = {30000, 0, 1500 * 128, 0, 6, 0, 0};      // begin patrol
        wps[2] = {30000, 20000, 1500 * 128, 0, 7, 0, 0};  // the far end of the beat
        wps[3] = {80000, 20000, 1500 * 128, 0, 0, 0, 0};  // the route goes on
        return CreateAIGroup(InAir(FlightSpec(0, country, 2, 2, wps, 2), 5000, 0, 1500 * 128, 110 * 64));
    }

    int country = 0;
    GroupWaypoint wps[4];
};

bool Flying(const Aircraft* a) { return a && (a->flags & kAircraftInUse) && !a->groundContact; }

}  // namespace

// A pair of fighters reaches its patrol waypoint, flies the beat to the next waypoint and
// back again until the patrol time is up, then goes on with its route.
TEST_F(PatrolEscort, APatrolFliesItsBeatUntilTheTimeIsUpThenGoesOn) {
    AIGroup* g = PatrolPair();
    ASSERT_NE(g, nullptr);
    Aircraft* lead = g->members->aircraft;
    // The leader's visits to the two ends of the beat, in order (1 or 2), with the second
    // each arrival came; and when the route's next point was first reached.
    std::vector<std::pair<int, int>> visits;
    int onward = -1;
    Run(60 * 60 * 20, [&](int sec) {
        if (!Flying(lead)) return;
        for (int w = 1; w <= 2; ++w)
            if (Horizontal(*lead, wps[w].x, wps[w].y) < 2500 && (visits.empty() || visits.back().first != w))
                visits.push_back({w, sec});
        if (onward < 0 && Horizontal(*lead, wps[3].x, wps[3].y) < 2500) onward = sec;
    });
    std::string seen;
    for (auto& v : visits) seen += std::to_string(v.first) + "@" + std::to_string(v.second) + " ";
    ASSERT_FALSE(visits.empty());
    ASSERT_GE(onward, 0) << seen;
    // Ten minutes on the beat from the first arrival, then onwards (no earlier, and no
    // later than the way from the beat's far side to the next point takes).
    EXPECT_GE(onward - visits.front().second, 600) << seen;
    EXPECT_LT(onward - visits.front().second, 600 + 480) << seen;
    int beatsBeforeTimeUp[3] = {0, 0, 0};
    for (auto& v : visits)
        if (v.second <= visits.front().second + 600) ++beatsBeforeTimeUp[v.first];
    EXPECT_GE(beatsBeforeTimeUp[1], 2) << seen;
    EXPECT_GE(beatsBeforeTimeUp[2], 2) << seen;
    for (auto& v : visits) EXPECT_LT(v.second, onward) << "back on the beat after leaving it: " << seen;
}

// The patrol's leader is down to a fifth of his fuel a few minutes into the patrol: the
// flight leaves the beat then, long before its time is up, and goes on with its route.
TEST_F(PatrolEscort, APatrolShortOfFuelLeavesEarly) {
    AIGroup* g = PatrolPair();
    ASSERT_NE(g, nullptr);
    Aircraft* lead = g->members->aircraft;
    int onBeat = -1, shortAt = -1, onward = -1;
    Run(60 * 60 * 12, [&](int sec) {
        if (!Flying(lead)) return;
        if (onBeat < 0 && Horizontal(*lead, wps[1].x, wps[1].y) < 2500) onBeat = sec;
        if (onBeat >= 0 && shortAt < 0 && sec == onBeat + 150) {
            lead->fuel = lead->fuelCapacity / 5;
            shortAt = sec;
        }
        if (onward < 0 && Horizontal(*lead, wps[3].x, wps[3].y) < 2500) onward = sec;
    });
    ASSERT_GE(shortAt, 0);
    ASSERT_GE(onward, 0) << "the flight never went on";
    // From anywhere on the beat to the next point is at most the beat and the leg after it.
    EXPECT_LT(onward - shortAt, 480);
    EXPECT_LT(onward - onBeat, 600) << "left before the patrol time was up";
}

// An enemy fighter flies into the patrol's area: the patrol goes for it and shoots.
TEST_F(PatrolEscort, APatrolEngagesABanditEnteringItsArea) {
    SetRandomSeed(3);
    // Over the enemy's ground: no headquarters report the bandit, and the patrol keeps its
    // beat until it sees him.
    hooks.nearestCountry = OtherSide(country);
    AIGroup* g = PatrolPair();
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> patrol;
    std::vector<int32_t> fullAmmo;
    for (PilotData* p = g->members; p; p = p->next) {
        patrol.push_back(p->aircraft);
        fullAmmo.push_back(p->aircraft->weaponState.ammunition);
    }
    // The bandit comes in from the east across the middle of the beat, some minutes later.
    GroupWaypoint enemyWps[2];
    enemyWps[0] = {110000, 10000, 1500 * 128, 0, 0, 0, 0};
    enemyWps[1] = {-20000, 10000, 1500 * 128, 0, 0, 0, 0};
    AIGroup* e = CreateAIGroup(InAir(FlightSpec(1, OtherSide(country), 6, 1, enemyWps, 1), 110000, 10000, 1500 * 128,
                                     110 * 64, 1800));
    ASSERT_NE(e, nullptr);
    Aircraft* bandit = e->members->aircraft;
    int onBeatWhenSeen = 0;  // seconds the patrol was near its beat while the bandit was inside the area
    int32_t nearest = INT32_MAX;  // the patrol's closest to the bandit (yards)
    Run(60 * 60 * 12, [&](int) {
        if (Flying(bandit) && bandit->posX < 35000 && bandit->posX > 25000 && Horizontal(*patrol[0], 30000, 10000) < 15000)
            ++onBeatWhenSeen;
        if (Flying(bandit))
            for (const Aircraft* a : patrol)
                if (Flying(a)) nearest = std::min(nearest, DistanceTo3D(*a, bandit->posX, bandit->posY, bandit->altitudeCoarse));
    });
    EXPECT_GT(onBeatWhenSeen, 0) << "the bandit crossed the beat while the patrol flew it";
    // The patrol goes for him: into gun range, shooting. (Whether a dogfight of equals
    // comes to hits within these minutes is the luck of the fight, not the patrol's.)
    EXPECT_LT(nearest, 400) << "the patrol came within gun range of the bandit";
    int fired = 0;
    for (size_t i = 0; i < patrol.size(); ++i) fired += fullAmmo[i] - patrol[i]->weaponState.ammunition;
    EXPECT_GT(fired, 0) << "the patrol shot at the bandit";
    EXPECT_NE(std::find(radio.begin(), radio.end(), "Engaging the enemy!"), radio.end()) << ::testing::PrintToString(radio);
}

// Three bombers flying onto a target 140000 units east under two escort fighters, and one
// enemy fighter coming at them head-on along their course (none when `bandit` is false).
class EscortedRaid : public PatrolEscort {
protected:
    void SetUp() override {
        PatrolEscort::SetUp();
        if (HasFatalFailure()) return;
        SetRandomSeed(5);
        bomberWps[1] = {90000, 0, 3000 * 128, 0, 1, 0, 0};
        bomberWps[2] = {kTargetX, 0, 3000 * 128, 0, 2, 0, 0};
        bomberWps[3] = {220000, 25000, 3000 * 128, 0, 0, 0, 0};
        lines[0][1] = 4711;
        lines[0][6] = kTargetX;
        ScoreAttackingFlight(3, {0, 1, 2, 0});
        // The escort starts behind the bombers, joins them at once and lets them go at the
        // end of their route.
        escortWps[0] = {-3000, 0, 3200 * 128, 0, 0, 0, 0};
        escortWps[1] = {-1000, 0, 3200 * 128, 0, 4, 0, 0};  // begin escorting flight 0
        escortWps[2] = {220000, 25000, 3200 * 128, 0, 5, 0, 0};
    }
    void Start(bool withBandit) {
        AIGroupSpec bombers = BomberFlightSpec(0, country, bomberWps);
        bombers.targetLines = lines;
        AIGroup* g = CreateAIGroup(bombers);
        ASSERT_NE(g, nullptr);
        const std::span<const GroupWaypoint> escortRoute(escortWps, static_cast<size_t>(escortWaypoints));
        escorts = CreateAIGroup(InAir(FlightSpec(1, country, 2, 2, escortRoute, 2), -3000, 0, 3200 * 128, 110 * 64));
        ASSERT_NE(escorts, nullptr);
        for (PilotData* p = g->members; p; p = p->next) {
            planes.push_back(p->aircraft);
            p->aircraft->ordnanceCount = 6;
            loaded += 6;
        }
        guards = Members(escorts);
        if (!withBandit) return;
        GroupWaypoint enemyWps[2];
        enemyWps[0] = {60000, 3000, 3000 * 128, 0, 0, 0, 0};
        enemyWps[1] = {-40000, 0, 3000 * 128, 0, 0, 0, 0};
        AIGroup* e = CreateAIGroup(InAir(FlightSpec(2, OtherSide(country), 6, 1, enemyWps, 1), 60000, 3000, 3000 * 128,
                                         120 * 64, 1800));
        ASSERT_NE(e, nullptr);
        bandit = e->members->aircraft;
    }
    // Horizontal distance to the nearest bomber in the air.
    int32_t FromBombers(const Aircraft& a) const {
        int32_t best = INT32_MAX;
        for (const Aircraft* b : planes)
            if (Flying(b)) best = std::min(best, Horizontal(a, b->posX, b->posY));
        return best;
    }
    // Both escorts with the bombers: within this of a bomber (they weave about their
    // stations: faster than the bombers, they overtake them and turn back).
    bool EscortsWithBombers() const {
        for (const Aircraft* a : guards)
            if (!Flying(a) || FromBombers(*a) >= kStation) return false;
        return true;
    }
    bool BombsOnTarget() const { return g_scoreBlocks[0][0].impact[0].count >= loaded / 2; }

    static constexpr int32_t kTargetX = 140000;
    static constexpr int32_t kStation = 5000;
    GroupWaypoint bomberWps[4];
    int32_t lines[2][kTargetLineWords] = {};
    GroupWaypoint escortWps[4];
    int escortWaypoints = 3;
    AIGroup* escorts = nullptr;
    std::vector<Aircraft*> planes, guards;
    Aircraft* bandit = nullptr;
    int loaded = 0;
};

// An enemy fighter comes at the bombers and the escorts go for him. Once he is shot down, or
// hit and going home, the escorts are back by the bombers within a bounded time and stay
// with them, and the bombers fly on and bomb their target.
class EscortReturn : public EscortedRaid, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscortReturn, EscortsComeBackToTheirBombersAfterTheFight) {
    const std::string ending = GetParam();
    Start(true);
    if (HasFatalFailure()) return;
    const int banditSlot = bandit->slot;
    constexpr int kBound = 240;  // seconds from the end of the fight until they are back
    int engagedFor = 0, endedAt = -1, backAt = -1, together = 0;
    int afterBack = 0, withThem = 0;  // seconds since they were back, and of those with both near
    Run(60 * 60 * 16, [&](int sec) {
        if (endedAt < 0) {
            bool onHim = false;
            for (const Aircraft* a : guards) onHim = onHim || (a->pilot && a->pilot->targetSlot == banditSlot);
            engagedFor = onHim ? engagedFor + 1 : 0;
            if (engagedFor < 15) return;
            // Fifteen seconds into the fight the bandit is done for.
            endedAt = sec;
            if (ending == "shot down") {
                hooks.EndAircraftFlight(*bandit, 5);
                bandit->flags = 0;
            } else {
                bandit->hitPoints = 30;  // hit hard: he breaks off for home
            }
            return;
        }
        const bool back = EscortsWithBombers();
        together = back ? together + 1 : 0;
        if (backAt < 0 && together == 30) backAt = sec - 30;
        if (backAt >= 0) {
            ++afterBack;
            withThem += back;
        }
    });
    ASSERT_GE(endedAt, 0) << "the escorts never went for the bandit";
    ASSERT_GE(backAt, 0) << "the escorts never came back";
    EXPECT_LE(backAt - endedAt, kBound) << ending;
    // And they stay with the bombers from then on (but for their turns at the far ends
    // of their weaves).
    EXPECT_GE(withThem * 5, afterBack * 4) << withThem << " of " << afterBack << " s";
    EXPECT_TRUE(BombsOnTarget());
    EXPECT_NE(std::find(radio.begin(), radio.end(), "Release bombs!"), radio.end());
}

INSTANTIATE_TEST_SUITE_P(Endings, EscortReturn, ::testing::Values("shot down", "hit and going home"));

// The leader of the escorted flight is shot down: the escorts stay with the bombers left.
TEST_F(EscortedRaid, EscortsStayWithTheBombersWhenTheirLeaderFalls) {
    Start(false);
    if (HasFatalFailure()) return;
    int seconds = 0, withThem = 0;
    Run(60 * 60 * 10, [&](int sec) {
        if (sec == 90) {
            // Down: out of the sky and out of its flight, as the flight does it.
            PilotData* lead = planes[0]->pilot;
            hooks.EndAircraftFlight(*planes[0], 5);
            RemoveGroupMember(lead->group, lead);
        }
        if (sec < 120) return;
        ++seconds;
        withThem += EscortsWithBombers();
    });
    EXPECT_GE(withThem * 5, seconds * 4) << withThem << " of " << seconds << " s";
}

// The escort's route lets the bombers go halfway to their target: from there the escorts
// leave them and fly their own way, while the bombers fly on.
TEST_F(EscortedRaid, EscortsLeaveTheBombersWhereTheirRouteReleasesThem) {
    escortWps[2] = {60000, 0, 3200 * 128, 0, 5, 0, 0};  // release the escort here
    escortWps[3] = {60000, 50000, 3200 * 128, 0, 0, 0, 0};
    escortWaypoints = 4;
    Start(false);
    if (HasFatalFailure()) return;
    int withThemBefore = 0, secondsBefore = 0, reached = -1;
    Run(60 * 60 * 12, [&](int sec) {
        if (!Flying(planes[0])) return;
        if (planes[0]->posX < 55000 && sec > 60) {
            ++secondsBefore;
            withThemBefore += EscortsWithBombers();
        }
        if (reached < 0 && Horizontal(*guards[0], escortWps[3].x, escortWps[3].y) < 3000) reached = sec;
    });
    EXPECT_GE(withThemBefore * 5, secondsBefore * 4) << withThemBefore << " of " << secondsBefore << " s";
    ASSERT_GE(reached, 0) << "the escorts never flew on";
    EXPECT_GT(FromBombers(*guards[0]), 20000) << "gone their own way";
    EXPECT_GT(planes[0]->posX, 100000) << "the bombers flew on";
    EXPECT_EQ(escorts->signals & 0x4000, 0) << "escorting no more";
}

// Enemy fighters sent at a flight of three bombers (no escort), from ahead, the side or
// behind: the fighters' leader presses his attack: within a bounded time of taking a bomber
// for his target he closes to gun range of one and fires, instead of climbing away.
TEST_F(PatrolEscort, FightersSentAtBombersCloseToGunRangeAndFire) {
    struct Case { const char* what; int skill, size; int32_t x, y; int16_t heading; int32_t toX, toY; uint32_t seed; };
    const Case cases[] = {
        {"a pair head on", 2, 2, 40000, 3000, 1800, -40000, 3000, 5},
        {"a rookie head on", 0, 1, 40000, -3000, 1800, -40000, -3000, 13},
        {"a novice head on", 1, 1, 40000, 3000, 1800, -40000, 3000, 5},
        {"from the side", 2, 1, 20000, -25000, 900, 20000, 60000, 9},
        {"aces from behind", 3, 2, -20000, 0, 0, 200000, 0, 11},
    };
    constexpr int kBound = 240;  // seconds from taking a bomber for his target
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeAllAIGroups();
        rig.NewFlight(1000);
        g_gameTick = rig.now;
        rig.OnGround(2, 0);
        g_aircraft[0]->posX -= 200000;
        g_aircraft[0]->fineX = g_aircraft[0]->posX * 16;
        SetRandomSeed(c.seed);
        GroupWaypoint bomberRoute[3];
        bomberRoute[1] = {150000, 0, 3000 * 128, 0, 0, 0, 0};
        bomberRoute[2] = {250000, 0, 3000 * 128, 0, 0, 0, 0};
        AIGroup* b = CreateAIGroup(BomberFlightSpec(0, country, bomberRoute));
        ASSERT_NE(b, nullptr);
        GroupWaypoint enemyRoute[2];
        enemyRoute[0] = {c.x, c.y, 3000 * 128, 0, 0, 0, 0};
        enemyRoute[1] = {c.toX, c.toY, 3000 * 128, 0, 0, 0, 0};
        AIGroupSpec enemy =
            InAir(FlightSpec(1, OtherSide(country), 6, c.size, enemyRoute, c.skill), c.x, c.y, 3000 * 128, 120 * 64, c.heading);
        enemy.attentiveness = 3;  // on the lookout for the bombers they are sent at
        AIGroup* e = CreateAIGroup(enemy);
        ASSERT_NE(e, nullptr);
        const std::vector<Aircraft*> bomberPlanes = Members(b);
        Aircraft* lead = e->members->aircraft;
        const int32_t fullAmmo = lead->weaponState.ammunition;
        int onTarget = -1, inRange = -1, fired = -1;
        Run(60 * 60 * 8, [&](int sec) {
            if (!Flying(lead)) return true;
            bool onBomber = false;
            for (const Aircraft* p : bomberPlanes) {
                onBomber = onBomber || (lead->pilot && lead->pilot->targetSlot == p->slot);
                // Gun range: within 800 yards, at about his height.
                if (inRange < 0 && Flying(p) && Horizontal(*lead, p->posX, p->posY) < 1200 &&
                    std::abs(lead->altitudeCoarse - p->altitudeCoarse) < 400)
                    inRange = sec;
            }
            if (onTarget < 0 && onBomber) onTarget = sec;
            if (fired < 0 && lead->weaponState.ammunition < fullAmmo) fired = sec;
            return inRange >= 0 && fired >= 0;
        });
        ASSERT_GE(onTarget, 0) << "never went for the bombers";
        EXPECT_GE(inRange, 0) << "never closed to gun range";
        EXPECT_LE(inRange - onTarget, kBound);
        EXPECT_GE(fired, 0) << "never fired";
        EXPECT_LE(fired - onTarget, kBound);
    }
}
