// Gun stations, ammunition and the crew gunners' line of fire.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fixed_math.h"

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

using StationsTest = WeaponsTest;

// A type with at least three gun stations, each with guns and stages.
int MultiStationType() {
    // Only stations 1 and 2 are checked for guns (bit 0 of flags) and stages. Station 0 of the
    // type returned may have no stages, so a test must check before reading its first one.
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const auto& st = GetPlaneTypeEntry(t).gunStations;
        if (st.size() >= 3 && GetPlaneData(t) && !st[1].stages.empty() && !st[2].stages.empty() &&
            (st[1].flags & 1) && (st[2].flags & 1))
            return t;
    }
    return -1;
}

TEST_F(StationsTest, EveryStationWithGunsHasStages) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const auto& st = GetPlaneTypeEntry(t).gunStations;
        for (size_t i = 0; i < st.size(); ++i) {
            if (t == 30 && i == 1) continue;  // the tank's main gun fires shells
            if (st[i].flags & 1) {
                EXPECT_FALSE(st[i].stages.empty()) << "type " << t << " station " << i;
            }
            // Thresholds must fall strictly, since a later stage takes over once the rounds are
            // down to its threshold. Starting at 1 passes stations with no stage or a single one.
            for (size_t k = 1; k < st[i].stages.size(); ++k)
                EXPECT_LT(st[i].stages[k].threshold, st[i].stages[k - 1].threshold)
                    << "type " << t << " station " << i;
        }
    }
}

TEST_F(StationsTest, GunStationsMatchCrewStations) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const PlaneTypeEntry& e = GetPlaneTypeEntry(t);
        if (!e.hasGunStations || !e.hasCrewStations || e.gunStations.empty()) continue;
        EXPECT_EQ(e.gunStations.size(), e.crewStations.size()) << "type " << t;
        // The converse of the test above: there guns call for stages, here stages call for guns.
        for (size_t i = 0; i < e.gunStations.size(); ++i) {
            // Stages without guns to fire them, or guns without a load.
            if (!e.gunStations[i].stages.empty()) {
                EXPECT_TRUE(e.gunStations[i].flags & 1) << "type " << t << " station " << i;
            }
        }
    }
}

TEST_F(StationsTest, StationIsLoadedOnceAndKeepsItsRounds) {
    const int type = MultiStationType();
    ASSERT_GE(type, 0);
    Aircraft& a = Plane(type, 1, 0, 0);
    const auto& st = GetPlaneTypeEntry(type).gunStations;
    EXPECT_EQ(a.weaponState.fullAmmunition, st[0].stages.empty() ? 0 : st[0].stages[0].threshold);
    // The third argument is the station being left, whose remaining rounds are kept. Station 1 is
    // left 10 rounds short, station 2 comes in full, and station 1 returns still 10 short instead
    // of reloaded.
    SwitchGunStation(a, 1, 0);
    EXPECT_EQ(a.weaponState.ammunition, st[1].stages[0].threshold);
    a.weaponState.ammunition -= 10;
    SwitchGunStation(a, 2, 1);
    EXPECT_EQ(a.weaponState.ammunition, st[2].stages[0].threshold);
    SwitchGunStation(a, 1, 2);
    EXPECT_EQ(a.weaponState.ammunition, st[1].stages[0].threshold - 10);
    // Out-of-range stations are ignored.
    SwitchGunStation(a, kMaxGunStations, 1);
    SwitchGunStation(a, 2, -5);
    EXPECT_EQ(a.weaponState.ammunition, st[1].stages[0].threshold - 10);
}

TEST_F(StationsTest, AmmunitionLoadOfTheMission) {
    struct {
        int load;
        int fullFactor;
        int fallsBy;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 1}};
    for (const auto& c : cases) {
        // The load has to be set before Plane, which hands back an aircraft already loaded.
        g_weaponSettings.missionLoaded = 1;
        g_weaponSettings.ammoLoad = c.load;
        Aircraft& a = Plane(2, 1, 0, 0);
        const int32_t rounds = GetPlaneTypeEntry(2).gunStations[0].stages[0].threshold;
        EXPECT_EQ(a.weaponState.fullAmmunition, rounds * c.fullFactor) << c.load;
        // The gauge reads 84 at full load whatever the factor, so doubled rounds do not show above
        // it.
        EXPECT_EQ(a.ammoRounds, 84);
        ConsumeAmmo(a, 5000);
        EXPECT_EQ(a.weaponState.ammunition, rounds * c.fullFactor - c.fallsBy) << c.load;
    }
}

TEST_F(StationsTest, AmmunitionFallsOncePer61TicksAndStagesThinOut) {
    Aircraft& a = Plane(3, 1, 0, 0);  // two stages: the cannon run out first
    const auto& stages = GetPlaneTypeEntry(3).gunStations[0].stages;
    ASSERT_EQ(stages.size(), 2u);
    const int32_t full = a.weaponState.ammunition;
    // The wait runs from the last round taken, not from the last call: 2000 takes one, 2060 is 60
    // ticks on and takes none, 2061 takes one, 2100 is only 39 on, and 2122 is 61 after 2061.
    struct {
        uint32_t tick;
        int32_t left;
    } steps[] = {{2000, full - 1}, {2060, full - 1}, {2061, full - 2}, {2100, full - 2},
                 {2122, full - 3}};
    for (const auto& s : steps) {
        ConsumeAmmo(a, s.tick);
        EXPECT_EQ(a.weaponState.ammunition, s.left) << s.tick;
    }
    // With the hard-hits bit a call that is due takes two rounds: full - 3 becomes full - 5.
    g_flightOptions = kOptHardHits;
    ConsumeAmmo(a, 2200);
    EXPECT_EQ(a.weaponState.ammunition, full - 5);
    // Down to the second stage's threshold: its powers take over.
    a.weaponState.ammunition = stages[1].threshold + 1;
    // With the bit cleared the next call takes one round and lands exactly on the threshold, which
    // already counts as the second stage.
    g_flightOptions = 0;
    ConsumeAmmo(a, 2300);
    EXPECT_EQ(a.weaponState.gunStage[1], stages[1].powerVsCrewed);
    a.weaponState.ammunition = 0;
    ConsumeAmmo(a, 2400);
    EXPECT_EQ(a.ammoRounds, 0);
}

TEST_F(StationsTest, FriendOnTheLineOfFireBlocksIt) {
    Aircraft& gunner = Plane(2, 1, 0, 0, 1);
    Aircraft& target = Plane(2, 2, 1000, 0, 2);
    Aircraft& mate = Plane(2, 3, 100, 0, 1);
    mate.shapeSize24 = 20;
    // The gunner is at the origin and the target at x = 1000: a friend blocks at x = 100 or 10,
    // but not behind at -100 or 200 off to the side.
    struct {
        int32_t x, y;
        int clear;
    } cases[] = {{100, 0, 0}, {-100, 0, 1}, {100, 200, 1}, {10, 0, 0}};
    for (const auto& c : cases) {
        mate.posX = c.x;
        mate.posY = c.y;
        EXPECT_EQ(IsLineOfFireClear(gunner, target), c.clear) << c.x << "," << c.y;
    }
    // Back on the spot that blocked in the first case, so only the country differs.
    mate.country = 2;  // not a friend
    mate.posX = 100;
    mate.posY = 0;
    EXPECT_EQ(IsLineOfFireClear(gunner, target), 1);
}

TEST_F(StationsTest, CrewGunnersFireEachStationOnceAndNotTheMannedOne) {
    const int type = MultiStationType();
    ASSERT_GE(type, 0);
    Aircraft& bomber = Plane(type, 1, 0, 0, 1);
    // Enemies all round: every station with an arc may fire at one of them.
    int slot = 2;
    // Steps of 450 tenths put the enemies 45 degrees apart. Sine and cosine are scaled by 16384,
    // so the division gives a circle of radius 400; k % 3 - 1 sets them 100 below, level with or
    // 100 above the bomber.
    for (int k = 0; k < 8; ++k) {
        int16_t s, c;
        SinCosTenths(static_cast<int16_t>(k * 450), &s, &c);
        Aircraft& e = Plane(2, slot++, c * 400 / 16384, s * 400 / 16384, 2);
        e.altitudeCoarse = bomber.altitudeCoarse + (k % 3 - 1) * 100;
    }
    bomber.weaponState.localBullets = 1;
    InitBulletRing(bomber);
    CrewGunnersFire(bomber, rig.now + 100);
    const int written = BulletCount(bomber.bulletState.ring);
    const int stations = static_cast<int>(GetPlaneTypeEntry(type).gunStations.size());
    EXPECT_GE(written, 1);
    EXPECT_LE(written, stations - 1);
    for (int i = 0; i < written; ++i)
        EXPECT_NE(BulletRingAt(bomber.bulletState.ring, i).station, 0);
    std::vector<int> seen;
    for (int i = 0; i < written; ++i) seen.push_back(BulletRingAt(bomber.bulletState.ring, i).station);
    // Sorting brings equal stations together, so unique reaches the end only if none fired twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(bomber.crewStation, 0);  // the pilot's station loaded again
}

TEST_F(StationsTest, HostAmmunitionLevelMapsOntoTheGauge) {
    // Host levels are clamped to the gauge's 0 to 84: -3 gives 0 and 85 gives 84.
    struct {
        int host, gauge;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {84, 84}, {85, 84}, {200, 84}};
    for (const auto& c : cases) EXPECT_EQ(AmmoLevelFromHost(c.host), c.gauge) << c.host;
}

}  // namespace
