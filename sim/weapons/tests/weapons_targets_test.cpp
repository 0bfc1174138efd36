// Target records, hit damage, friendly fire and the failure rolls.
#include <gtest/gtest.h>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

// 1 while the id is in the table of targets destroyed on line or in a film.
int IsRecentlyDestroyed(int id) {
    for (const DestroyedEntry& e : g_destroyedTargets)
        if (e.id != 0 && e.id == id) return 1;
    return 0;
}

using TargetsTest = WeaponsTest;

TEST_F(TargetsTest, FullTableEvictsTheOldestOrRefuses) {
    for (int i = 0; i < kTargetRecords; ++i)
        g_targets[static_cast<size_t>(i)] = TargetRecord{static_cast<int16_t>(i + 1), 2, 1000, 1, 1};
    // Every record hit in the current tick: no record for a new target.
    EXPECT_EQ(FindTargetSlot(200), kTargetRecords);
    // An older one is freed: the first with the smallest tick.
    g_targets[40].lastHitTick = 900;
    g_targets[60].lastHitTick = 900;
    EXPECT_EQ(FindTargetSlot(200), 40);
    EXPECT_EQ(g_targets[40].id, 0);
    // A known id keeps its record.
    EXPECT_EQ(FindTargetSlot(61), 60);
}

TEST_F(TargetsTest, NewTargetTakesTheLastFreeRecord) {
    ClearTargetTables();
    g_targets[0].id = 5;
    g_targets[0].lastHitTick = 1000;
    EXPECT_EQ(FindTargetSlot(7), kTargetRecords - 1);
}

TEST_F(TargetsTest, StrengthFollowsTypeAndMissionToughness) {
    Aircraft& own = Plane(2, 0, 0, 0, 1);
    (void)own;
    Plane(2, 1, 500, 0, 2);    // enemy fighter
    Plane(2, 2, 600, 0, 1);    // friendly fighter
    int bomber = -1;
    for (int t = 0; t < kPlaneTypeCount && bomber < 0; ++t)
        if ((GetPlaneCapabilities(t) & kCapCrewStations) && TypeStrength(t) > 229376 && GetPlaneData(t))
            bomber = t;
    ASSERT_GE(bomber, 0);
    Plane(bomber, 3, 700, 0, 2);  // enemy bomber
    struct {
        int bomberTough, enemy, friendly;
        int id;
        int32_t strength;
    } cases[] = {
        {0, 20, 10, 2, 229376 * 2},
        {0, 20, 10, 3, 229376},
        {0, 10, 10, 4, 229376},  // capped at the P-51D's strength
        {2, 10, 10, 4, TypeStrength(bomber) * 2},
    };
    g_weaponSettings.missionLoaded = 1;
    for (const auto& c : cases) {
        ClearTargetTables();
        g_weaponSettings.bomberToughness = c.bomberTough;
        g_weaponSettings.enemyToughness = c.enemy;
        g_weaponSettings.friendlyToughness = c.friendly;
        const int r = GetTargetRecord(c.id);
        ASSERT_LT(r, kTargetRecords);
        EXPECT_EQ(g_targets[static_cast<size_t>(r)].strength, c.strength) << c.id;
        EXPECT_EQ(g_targets[static_cast<size_t>(r)].fullStrength, c.strength);
    }
}

TEST_F(TargetsTest, ComputerPilotsDoNotHurtTheirOwnSide) {
    Aircraft& shooter = Plane(2, 1, 0, 0, 1);
    Aircraft& friendTarget = Plane(2, 2, 100, 0, 1);
    Aircraft& player = Plane(2, 0, -100, 0, 1);
    SelectAircraft(&shooter);
    SelectGunStation(shooter, 0);
    for (int i = 0; i < 20; ++i) ApplyHit(3, 0, 0, 100, 0);
    EXPECT_EQ(friendTarget.hitPoints, 84);
    // The player's bullets do.
    SelectAircraft(&player);
    SelectGunStation(player, 0);
    ApplyHit(3, 0, 0, 100, 0);
    EXPECT_LT(friendTarget.hitPoints, 84);
}

TEST_F(TargetsTest, FifthFriendlyHitInARowChangesThePlayersSide) {
    Aircraft& player = Plane(2, 0, 0, 0, 1);
    Aircraft& mate = Plane(2, 1, 100, 0, 1);
    Aircraft& enemy = Plane(2, 2, 200, 0, 2);
    PilotData pilot{};
    mate.pilot = &pilot;
    SelectAircraft(&player);
    SelectGunStation(player, 0);
    auto hitMate = [&] {
        g_targets.fill(TargetRecord{});  // full strength every time
        mate.hitPoints = 84;
        SelectAircraft(&player);
        ApplyHit(2, 0, 1, 100000, 0);
    };
    for (int i = 0; i < 3; ++i) hitMate();
    EXPECT_EQ(player.friendlyHits, 3);
    SelectAircraft(&player);
    ApplyHit(3, 0, 1, 100000, 0);  // a hit on the other side starts the count again
    EXPECT_EQ(player.friendlyHits, 0);
    (void)enemy;
    for (int i = 0; i < 4; ++i) hitMate();
    EXPECT_EQ(player.country, 1);
    EXPECT_EQ(player.friendlyHits, 4);
    wh.calls.clear();
    hitMate();
    EXPECT_EQ(player.country, 2);
    EXPECT_EQ(player.friendlyHits, 1);
    EXPECT_EQ(wh.CountOf("radio 1 "), 1);
}

TEST_F(TargetsTest, MissionSeverityAndRangeBands) {
    Aircraft& player = Plane(2, 0, 0, 0, 1);
    Aircraft& enemy = Plane(2, 1, 100, 0, 2);
    SelectGunStation(player, 0);
    g_weaponSettings.missionLoaded = 1;
    g_weaponSettings.difficulty1 = 1;
    g_weaponSettings.difficulty2 = 1;
    // The strength one hit takes, with the same draws every time.
    auto loss = [&](int severity, int aspect, int32_t distance) {
        ClearTargetTables();
        enemy.hitPoints = 84;
        SelectAircraft(&player);
        SetRandomSeed(99);
        const int r = GetTargetRecord(2);
        const int32_t before = g_targets[static_cast<size_t>(r)].strength;
        ApplyHit(2, severity, aspect, distance, 0);
        const int r2 = FindTargetSlot(2);
        return r2 < kTargetRecords && g_targets[static_cast<size_t>(r2)].id == 2
                   ? before - g_targets[static_cast<size_t>(r2)].strength
                   : 0;
    };
    const int32_t nearNose = loss(0, 0, 1000);     // x 8
    const int32_t nearSide = loss(0, 1, 1000);     // x 4
    const int32_t middle = loss(0, 1, 100000);     // x 2
    const int32_t beyond = loss(0, 1, 400000);     // / 2
    ASSERT_GT(beyond, 0);
    EXPECT_NEAR(static_cast<double>(nearNose) / beyond, 16.0, 0.01);
    EXPECT_NEAR(static_cast<double>(nearSide) / beyond, 8.0, 0.01);
    EXPECT_NEAR(static_cast<double>(middle) / beyond, 4.0, 0.01);
    // Severity above the mission's first difficulty value, or any but 0 with the hard-hits
    // realism bit, does nothing.
    EXPECT_EQ(loss(2, 1, 1000), 0);
    EXPECT_GT(loss(1, 1, 1000), 0);
    g_flightOptions = kOptHardHits;
    EXPECT_EQ(loss(1, 1, 1000), 0);
    EXPECT_GT(loss(0, 1, 1000), 0);
}

TEST_F(TargetsTest, HeadToHeadHitBelowZeroReportsHealthZero) {
    Aircraft& player = Plane(2, 0, 0, 0, 1);
    Plane(2, 1, 100, 0, 2);
    g_headToHead = 1;
    InitDamageState(1, 2);
    SelectAircraft(&player);
    SelectGunStation(player, 0);
    const int r = GetTargetRecord(2);
    g_targets[static_cast<size_t>(r)].id = 2;
    g_targets[static_cast<size_t>(r)].strength = 10;
    ApplyHit(2, 0, 1, 100000, 0);
    EXPECT_LT(g_targets[static_cast<size_t>(r)].strength, 0);
    EXPECT_EQ(g_targets[static_cast<size_t>(r)].id, 2);
    ASSERT_EQ(wh.CountOf("destroy "), 1);
    EXPECT_EQ(wh.calls.back().rfind("destroy 0 15 ", 0), 0u);
}

// The effect of one failure roll r (out of 1024) on a single- and a twin-engine state.
struct RollCase {
    uint32_t r;
    int engines;
    DamageState want;
};

TEST_F(TargetsTest, FailureRollTable) {
    Plane(2, 0, 0, 0, 1);
    Plane(2, 5, 100, 0, 2);
    const DamageState fresh1{1, 0, 0, 15, 0, 15}, fresh2{2, 0, 0, 15, 0, 15};
    const RollCase cases[] = {
        {5, 1, {1, 0, 2, 15, 0, 15}},     {5, 2, fresh2},
        {30, 1, {1, 0, 1, 15, 0, 15}},    {30, 2, fresh2},
        {100, 1, fresh1},
        {195, 1, {1, 0x4, 0, 15, 0, 15}}, {195, 2, fresh2},
        {210, 1, {1, 0, 0, 14, 0, 15}},
        {230, 1, {1, 0, 0, 14, 0, 15}},   {230, 2, {2, 0, 1, 15, 0, 15}},
        {602, 1, {1, 0, 0, 15, 0, 0}},
        {700, 2, fresh2},
        {950, 2, {2, 0, 0, 15, 0, 14}},
        {1000, 1, fresh1},
    };
    for (const RollCase& c : cases) {
        g_damageStates[5] = c.engines == 1 ? fresh1 : fresh2;
        SetRandomSeed(SeedFor(1024, c.r));
        RollDamageFailure(5);
        const DamageState& s = g_damageStates[5];
        EXPECT_EQ(s.failures, c.want.failures) << c.r << "/" << c.engines;
        EXPECT_EQ(s.fuelLeak, c.want.fuelLeak) << c.r << "/" << c.engines;
        EXPECT_EQ(s.propeller, c.want.propeller) << c.r << "/" << c.engines;
        EXPECT_EQ(s.controls, c.want.controls) << c.r << "/" << c.engines;
    }
    // A twin's engine roll destroys one of its two engines.
    g_damageStates[5] = fresh2;
    SetRandomSeed(SeedFor(1024, 205));
    RollDamageFailure(5);
    EXPECT_TRUE(g_damageStates[5].failures == 0x4 || g_damageStates[5].failures == 0x8);
}

TEST_F(TargetsTest, FailureRollsStopAtTheirLimitsAndSparePlayerWithoutRealism) {
    Plane(2, 0, 0, 0, 1);
    Plane(2, 5, 100, 0, 2);
    g_damageStates[5] = DamageState{1, 0, 14, 0, 0, 0};
    SetRandomSeed(SeedFor(1024, 5));
    RollDamageFailure(5);
    EXPECT_EQ(g_damageStates[5].fuelLeak, 15);
    SetRandomSeed(SeedFor(1024, 210));
    RollDamageFailure(5);
    EXPECT_EQ(g_damageStates[5].propeller, 0);
    // The player's own aircraft offline only with the failures realism bit.
    g_damageStates[0] = DamageState{1, 0, 0, 15, 0, 15};
    SetRandomSeed(SeedFor(1024, 602));
    RollDamageFailure(0);
    EXPECT_EQ(g_damageStates[0].controls, 15);
    g_flightOptions = kOptPlayerFailures;
    g_weaponLines.clear();
    SetRandomSeed(SeedFor(1024, 602));
    RollDamageFailure(0);
    EXPECT_EQ(g_damageStates[0].controls, 0);
    ASSERT_EQ(g_weaponLines.size(), 1u);
    EXPECT_EQ(g_weaponLines[0], "Elevator Cable Severed!");
    RollDamageFailure(-1);  // out of range: nothing
    RollDamageFailure(kAircraftSlots);
}

TEST_F(TargetsTest, ToughnessWidensTheRollRangeOfTheTougherSide) {
    Plane(2, 0, 0, 0, 1);
    Plane(2, 5, 100, 0, 2);  // enemy
    Plane(2, 6, 200, 0, 1);  // friend
    g_weaponSettings.missionLoaded = 1;
    g_weaponSettings.enemyToughness = 20;
    g_weaponSettings.friendlyToughness = 10;
    // The enemy rolls in 0..2047: a draw of 1005 (out of 1024 it would be 5, a fuel leak)
    // does nothing.
    const uint32_t seed = SeedFor(2048, 1029);
    SetRandomSeed(seed);
    ASSERT_EQ(GameRandom(1024), 5u);
    g_damageStates[5] = DamageState{1, 0, 0, 15, 0, 15};
    SetRandomSeed(seed);
    RollDamageFailure(5);
    EXPECT_EQ(g_damageStates[5].controls, 15);
    EXPECT_EQ(g_damageStates[5].fuelLeak, 0);
    // Friendly toughness 0: no failures at all.
    g_weaponSettings.friendlyToughness = 0;
    g_damageStates[6] = DamageState{1, 0, 0, 15, 0, 15};
    SetRandomSeed(SeedFor(1024, 5));
    RollDamageFailure(6);
    EXPECT_EQ(g_damageStates[6].fuelLeak, 0);
}

TEST_F(TargetsTest, DestroyedTargetsAreRememberedOnLine) {
    g_offlineSim = 0;
    EXPECT_EQ(IsRecentlyDestroyed(12), 0);
    OnTargetDestroyed(12);
    EXPECT_EQ(IsRecentlyDestroyed(12), 1);
    ClearTargetTables();
    EXPECT_EQ(IsRecentlyDestroyed(12), 0);
}

}  // namespace
