// Anti-aircraft guns: reload pacing, the range boundary, silence and repair, and the
// reports of bursts near the player.
#include <gtest/gtest.h>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

using FlakTest = WeaponsTest;

// Builds a gun that StartFlak accepts if range is above zero. Range is in steps of 16 world units
// and is stored squared; strength and power are in 1/65536 parts. Country 2 differs from the
// player's 1.
FlakGun Gun(int32_t x, int32_t y, int32_t range, int32_t reload, int country = 2) {
    FlakGun g{};
    g.x = x;
    g.y = y;
    g.strength = 10 * 65536;
    g.power = 65536;
    g.rangeSq = range * range;
    g.country = country;
    g.site = -1;
    g.reload = reload;
    return g;
}

// The player's aircraft on the ground (counts as distance 1: fired at every time) at x.
Aircraft& Grounded(FlightRig& rig, int32_t x) {
    Aircraft& a = rig.OnGround(2, 0);
    a.posX = x;
    a.flags = static_cast<int16_t>(a.flags | kAircraftInUse);
    a.country = 1;
    g_pOwnAircraft = &a;
    // The aircraft count must cover slot 0.
    if (g_numAircraft < 1) g_numAircraft = 1;
    return a;
}

// The first shot falls within one reload of the start, and later ones follow exactly 300 ticks
// apart. With the first before tick 300, at least four fit into 1300 ticks: at worst 299, 599, 899
// and 1199.
TEST_F(FlakTest, ReloadPacesTheShots) {
    Grounded(rig, 100);
    const FlakGun g = Gun(0, 0, 5000, 300);
    SetFlakGuns(&g, 1);
    StartFlak(rig.now);
    ASSERT_EQ(g_numActiveFlak, 1);
    EXPECT_LT(g_flakGuns[0].nextTick, rig.now + 300);
    std::vector<uint32_t> shots;
    for (uint32_t t = rig.now; t < rig.now + 1300; ++t) {
        // A shot shows as growth of the recorded calls, so several calls in one tick count as one
        // shot.
        const size_t before = wh.calls.size();
        g_gameTick = t;
        FlakTick(t);
        if (wh.calls.size() > before) shots.push_back(t);
    }
    ASSERT_GE(shots.size(), 4u);
    EXPECT_LT(shots[0], rig.now + 300);
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], 300u);
}

TEST_F(FlakTest, RangeBoundaryIsInRange) {
    // Distance is cut to whole steps of 16 units: 1615 / 16 gives 100, still in range, and 1616 /
    // 16 gives 101.
    struct {
        int32_t x;
        bool fired;
    } cases[] = {{1600, true}, {1615, true}, {1616, false}, {-1600, true}};
    for (const auto& c : cases) {
        wh.calls.clear();
        Grounded(rig, c.x);
        const FlakGun g = Gun(0, 0, 100, 60);
        SetFlakGuns(&g, 1);
        StartFlak(rig.now);
        // Makes the gun due at once, instead of at the first tick StartFlak chose.
        g_flakGuns[0].nextTick = rig.now;
        FlakTick(rig.now);
        EXPECT_EQ(wh.CountOf("kind 36"), c.fired ? 1 : 0) << c.x;
    }
}

TEST_F(FlakTest, SilencedGunComesBackRepairedAfter54000Ticks) {
    Grounded(rig, 100);
    const FlakGun g = Gun(0, 0, 5000, 60);
    SetFlakGuns(&g, 1);
    StartFlak(rig.now);
    // Damage equal to the strength is enough to silence the gun.
    AddFlakGunDamage(kFirstGunTarget, 10 * 65536);
    AddFlakGunDamage(kFirstGunTarget + 1, 65536);   // no such gun: ignored
    AddFlakGunDamage(kFirstGunTarget - 1, 65536);
    const uint32_t t0 = rig.now + 1;
    FlakTick(t0);
    EXPECT_EQ(Exactly("kind 3"), 1);
    EXPECT_EQ(g_flakGuns[0].active, 0);
    wh.calls.clear();
    FlakTick(t0 + 1);
    // The pause counts from t0, the tick that silenced the gun, so this is its last silent tick.
    FlakTick(t0 + 53999);
    EXPECT_TRUE(wh.calls.empty());
    FlakTick(t0 + 54000);
    EXPECT_EQ(g_flakGuns[0].active, 1);
    EXPECT_EQ(g_flakGuns[0].damage, 0);
    EXPECT_EQ(Exactly("kind 3"), 0);
    EXPECT_EQ(GetFlakGunStrength(kFirstGunTarget), 10 * 65536);
    EXPECT_EQ(GetFlakGunStrength(kFirstGunTarget + 1), 0);
}

TEST_F(FlakTest, GunsWithoutStrengthOrRangeNeverFire) {
    FlakGun g[2] = {Gun(0, 0, 0, 60), Gun(0, 0, 100, 60)};
    g[1].strength = 0;
    SetFlakGuns(g, 2);
    StartFlak(rig.now);
    EXPECT_EQ(g_numActiveFlak, 0);
    // The highest tick value stands for a gun that is not due.
    EXPECT_EQ(g_flakGuns[0].nextTick, 0xFFFFFFFFu);
}

TEST_F(FlakTest, BurstsFarFromThePlayerAreNotReported) {
    Aircraft& a = Plane(2, 0, 0, 0);
    g_pOwnAircraft = &a;
    // Converts altitude to world units: 128000 * 4 / 312 is 1641.
    const int32_t z = a.altitude * 4 / 312;
    // The limit applies to the straight distance, not to each axis: 11000 on both axes is 15556
    // and shown, 12000 on both is 16971 and not.
    struct {
        int32_t dx, dy, dz;
        bool shown;
    } cases[] = {{16364, 0, 0, true}, {16368, 0, 0, false}, {16369, 0, 0, false}, {0, -16369, 0, false},
                 {11000, 11000, 0, true}, {12000, 12000, 0, false}};
    for (const auto& c : cases) {
        wh.calls.clear();
        FlakBurst(c.dx, c.dy, z + c.dz);
        EXPECT_EQ(wh.CountOf("point3 "), c.shown ? 1 : 0) << c.dx << "," << c.dy;
    }
}

TEST_F(FlakTest, DirectHitDamagesTheAircraft) {
    Aircraft& a = Grounded(rig, 100);
    InitDamageState(0, a.type);
    FlakGun g = Gun(0, 0, 5000, 60);
    g.power = 200 * 65536;
    SetFlakGuns(&g, 1);
    StartFlak(rig.now);
    // Not every shot needs to hit. The loop allows up to 3000 ticks, about 50 reloads, and stops
    // at the first loss of hit points.
    for (uint32_t t = rig.now; t < rig.now + 3000 && a.hitPoints == 84; ++t) {
        g_gameTick = t;
        FlakTick(t);
    }
    EXPECT_LT(a.hitPoints, 84);
    EXPECT_GE(wh.CountOf("destroy "), 1);
}

}  // namespace
