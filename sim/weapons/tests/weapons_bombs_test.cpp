// Bombs, shells and torpedoes: sticks, fall times, the impact estimate, blast sizes,
// torpedo failures, bombs of other aircraft and the fall integration.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

using BombsTest = WeaponsTest;

// A record is in use while its explodeTick is not zero, and freeing it sets that field back to 0,
// so counting non-zero ticks counts the bombs in the table.
int UsedRecords() {
    int n = 0;
    for (const BombRecord& b : g_bombs) n += b.explodeTick != 0;
    return n;
}

// Bomb i of a stick leaves at now + i * step. The fourth goes at now + 180 with the default
// options and at now + 90 with kOptOneTickSteps.
TEST_F(BombsTest, StickReleaseTicks) {
    struct {
        int32_t options;
        int32_t step;
    } cases[] = {{0, 60}, {kOptOneTickSteps, 30}};
    for (const auto& c : cases) {
        // Records left by the previous case would count in UsedRecords and move the new stick away
        // from index 0.
        ResetWeaponTables();
        g_flightOptions = c.options;
        Aircraft& a = Plane(2, 0, 0, 0);
        a.groundSpeed = a.airspeed;
        ReleaseBombs(a, 4, rig.now);
        ASSERT_EQ(UsedRecords(), 4);
        for (int i = 0; i < 4; ++i) {
            const BombRecord& b = g_bombs[static_cast<size_t>(i)];
            EXPECT_EQ(b.releaseTick, static_cast<int32_t>(rig.now) + i * c.step);
            EXPECT_EQ(b.kind, 18);
            EXPECT_EQ(b.blast, 400.0);
            EXPECT_GT(b.explodeTick, b.releaseTick);
        }
        // Bombs are laid along the track, half a second apart.
        EXPECT_GT(g_bombs[3].x, g_bombs[0].x);
    }
}

TEST_F(BombsTest, FullTableDropsTheBombSilently) {
    Aircraft& a = Plane(2, 0, 0, 0);
    a.groundSpeed = a.airspeed;
    // The five releases beyond the table's size must neither overwrite a falling bomb nor write
    // past the end, so the count stays at kBombRecords.
    ReleaseBombs(a, kBombRecords + 5, rig.now);
    EXPECT_EQ(UsedRecords(), kBombRecords);
}

TEST_F(BombsTest, HundredMetreFallTakesAboutFourAndAHalfSeconds) {
    Aircraft& a = Plane(2, 0, 0, 0);
    // Altitude is in 1/128 m and ground speed in 1/64 m/s, so this is a level release at 100 m and
    // 100 m/s.
    a.altitude = 128 * 100;
    a.climbRate = 0;
    a.groundSpeed = 100 * 64;
    int32_t ix, iy, iz, target;
    double vx, vy;
    const double t = ComputeBombTrajectory(a, 0, 0, a.altitude, &ix, &iy, &iz, &vx, &vy, &target, 0);
    // A fall without drag takes sqrt(200 / 9.8), about 4.518 s, which the tolerance admits.
    EXPECT_NEAR(t, 4.52, 0.005);
    // One metre is 1.64042 world units, so the bomb lands about 741 units ahead; adding 0.5 rounds
    // to the nearest unit.
    EXPECT_EQ(ix, static_cast<int32_t>(t * 100 * 1.64042 + 0.5));
    EXPECT_EQ(iy, 0);
    EXPECT_EQ(iz, 1);
    EXPECT_EQ(target, 0);
}

TEST_F(BombsTest, ImpactEstimateOfALevelRelease) {
    Aircraft& a = Plane(2, 0, 1000, 2000);
    a.altitude = 12800;
    a.climbRate = 0;
    a.groundSpeed = 64 * 100;
    // Sine and cosine are fixed point with 16384 as 1.0, so this heading points along +x.
    a.cosHeading = 16384;
    a.sinHeading = 0;
    int32_t x, y, secs;
    EstimateBombImpact(a, &x, &y, 0, &secs);
    // 288 / 64 is 4.5 s, and the whole seconds are cut off, not rounded.
    EXPECT_EQ(secs, 4);  // t = 288 sixty-fourths
    // Where the bomb falls: 100 m/s for 4.52 s, 452 m (741 world units) ahead, as the fall
    // the bombs themselves make puts it.
    int32_t ix, iy, iz, target;
    double vx, vy;
    ComputeBombTrajectory(a, a.posX, a.posY, a.altitude, &ix, &iy, &iz, &vx, &vy, &target, 0);
    // At 4.5 s the way would be 738 units against 741 for the full fall, so the two are compared
    // with a tolerance.
    EXPECT_NEAR(x, ix, 15);
    EXPECT_NEAR(x, 1000 + 741, 15);
    EXPECT_EQ(y, 2000);
}

TEST_F(BombsTest, BlastRadiiAndFactors) {
    // Radius and factor follow different rules. Four times the blast doubles the radius from 4 to
    // 8, but 1600 gives 15, not 16. The factor goes in steps: 400 still has 1.0, while 401 already
    // has 4.0 with an unchanged radius of 8.
    struct {
        double blast;
        int32_t radius;
        double factor;
    } cases[] = {{400.0, 8, 1.0}, {100.0, 4, 0.33}, {1600.0, 15, 4.0}, {401.0, 8, 4.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(BlastRadius(c.blast), c.radius) << c.blast;
        EXPECT_EQ(BlastFactor(c.blast), c.factor) << c.blast;
    }
}

TEST_F(BombsTest, ShellSpeedTable) {
    EXPECT_EQ(ShellSpeed(-0.5), 655.0);
    EXPECT_DOUBLE_EQ(ShellSpeed(0), 629.8);
    EXPECT_DOUBLE_EQ(ShellSpeed(10), 381.3);
    EXPECT_DOUBLE_EQ(ShellSpeed(33), 292.3);
    // Between whole arguments the speed is interpolated linearly: halfway from 381.3 to 372.2 is
    // 376.75.
    EXPECT_NEAR(ShellSpeed(10.5), (381.3 + 372.2) / 2, 1e-9);
}

TEST_F(BombsTest, TorpedoFailsWhenDroppedHighOrFast) {
    g_weaponSettings.openWater = 1;
    // Speeds are in 1/64 m/s, so the rows fly at 60, 60, 151 and 200 m/s. At 151 m/s the number of
    // failures is left open, which -1 stands for.
    struct {
        int32_t coarse;
        int32_t airspeed;
        int failures;  // out of 20 drops
    } cases[] = {{50, 64 * 60, 0}, {201, 64 * 60, 20}, {50, 64 * 151, -1}, {50, 64 * 200, 20}};
    for (const auto& c : cases) {
        int failed = 0;
        for (int k = 0; k < 20; ++k) {
            ResetWeaponTables();
            Aircraft& a = Plane(2, 0, 0, 0);
            a.handling |= kHandlingTorpedo;
            a.altLoad = 1;
            a.altitudeCoarse = c.coarse;
            // The fine altitude must agree with the coarse one. Coarse 50 gives 3900, or about 30
            // m in 1/128 m.
            a.altitude = c.coarse * 312 / 4;
            a.airspeed = static_cast<int16_t>(c.airspeed);
            a.groundSpeed = a.airspeed;
            ReleaseBombs(a, 1, rig.now);
            // Bit 0x40 of kind marks a torpedo that failed on release; such a record is later
            // freed without a run.
            failed += (g_bombs[0].kind & 0x40) != 0;
            // A torpedo carries no blast while it falls, whether it failed or not. It gets one
            // when its run starts.
            EXPECT_EQ(g_bombs[0].blast, 0.0);
        }
        if (c.failures >= 0) { EXPECT_EQ(failed, c.failures) << c.coarse << "/" << c.airspeed; }
    }
}

TEST_F(BombsTest, RemoteBombFallsAfterItsDelayAndIsFreedWithoutExplosion) {
    Aircraft& a = Plane(2, 0, 0, 0);
    g_pOwnAircraft = &a;
    const uint32_t t0 = rig.now;
    // The delay is 60 ticks and the end comes 240 ticks after t0, not after the delay: 60 + 240
    // would keep the record in use until t0 + 300.
    AddRemoteBomb(100, 200, 300, 64 * 100, 0, 0, 60, 240, t0);
    BombRecord& b = g_bombs[0];
    ASSERT_EQ(b.kind, 16);
    const int32_t x0 = b.x, z0 = b.z;
    // The delay includes its last tick: at t0 + 60 the bomb must still hang where it was added.
    for (uint32_t t = t0 + 1; t <= t0 + 60; ++t) UpdateBombTable(t);
    EXPECT_EQ(b.x, x0);
    EXPECT_EQ(b.z, z0);
    for (uint32_t t = t0 + 61; t <= t0 + 120; ++t) UpdateBombTable(t);
    EXPECT_GT(b.x, x0);
    EXPECT_LT(b.z, z0);
    // Clearing here limits the check below to calls made while the bomb reaches its end.
    wh.calls.clear();
    for (uint32_t t = t0 + 121; t <= t0 + 242; ++t) UpdateBombTable(t);
    EXPECT_EQ(b.explodeTick, 0);
    EXPECT_TRUE(wh.calls.empty());  // no explosion reported
}

TEST_F(BombsTest, RemoteBombValuesAreRangeChecked) {
    // Each refused row changes one value of the accepted first row, so a failure points at a
    // single check. A heading of 3600 is a full circle in tenths of a degree, just past the range.
    struct {
        int32_t x, z, heading, delay, fall;
        bool ok;
    } cases[] = {{0, 100, 0, 0, 60, true},       {0, 100, 3600, 0, 60, false},
                 {0, -1, 0, 0, 60, false},       {0, 100, 0, -5, 60, false},
                 {0, 100, 0, 0, 0, false},       {1 << 23, 100, 0, 0, 60, false}};
    for (const auto& c : cases) {
        ResetWeaponTables();
        EXPECT_EQ(OnRemoteBomb(c.x, 0, c.z, 100, 0, c.heading, c.delay, c.fall, rig.now), c.ok);
        EXPECT_EQ(UsedRecords(), c.ok ? 1 : 0);
    }
}

TEST_F(BombsTest, OneStepOfTenEqualsTenStepsOfOne) {
    for (int shift = 0; shift <= 1; ++shift) {
        SetStepShift(shift);
        ResetWeaponTables();
        // Two equal bombs, with a fall of 5000 ticks so that neither ends during the test. The
        // uneven speeds and heading make both axes move.
        AddRemoteBomb(0, 0, 1000, 64 * 123, 77, 333, 0, 5000, 1000);
        AddRemoteBomb(0, 0, 1000, 64 * 123, 77, 333, 0, 5000, 1000);
        BombRecord& one = g_bombs[0];
        BombRecord& ten = g_bombs[1];
        // Kind 0 keeps a record from being moved by UpdateBombTable. First `one` goes from tick
        // 1000 to 1010 in a single step, then the kinds are swapped and `ten` covers the same
        // ticks one by one.
        ten.kind = 0;  // stepped by hand below
        UpdateBombTable(1010);
        ten.kind = 16;
        one.kind = 0;
        for (uint32_t t = 1001; t <= 1010; ++t) UpdateBombTable(t);
        EXPECT_EQ(one.x, ten.x) << shift;
        EXPECT_EQ(one.y, ten.y);
        EXPECT_EQ(one.vz, ten.vz);
        EXPECT_EQ(one.reserved[0], ten.reserved[0]);
        EXPECT_EQ(one.reserved[1], ten.reserved[1]);
        EXPECT_EQ(one.reserved[3], ten.reserved[3]);
        // The height sees gravity once per step: it differs by the in-step fall alone.
        EXPECT_NEAR(one.z, ten.z, 4);
    }
}

TEST_F(BombsTest, BombOnAGunDamagesItAndExplodesLocally) {
    Aircraft& a = Plane(2, 0, 0, 0);
    g_pOwnAircraft = &a;
    FlakGun g{};
    g.x = 1000;
    g.y = 1000;
    g.strength = 100 * 65536;
    // Strength and range must both be above zero, or StartFlak would not make the gun active.
    g.rangeSq = 1000;
    g.reload = 60;
    SetFlakGuns(&g, 1);
    StartFlak(rig.now);
    BombRecord& b = g_bombs[0];
    b = BombRecord{};
    b.kind = 18;
    b.blast = 400.0;
    // The impact is 50 units from the gun. A blast of 400 has radius 8, in steps of 16 units, so
    // it reaches 128.
    b.impactX = 1050;
    b.impactY = 1000;
    b.impactZ = 1;
    b.explodeTick = static_cast<int32_t>(rig.now) + 1;
    UpdateBombTable(rig.now + 2);
    EXPECT_EQ(b.explodeTick, 0);
    // Damage and strength are in 1/65536 parts: at least 80 of the gun's 100 points.
    EXPECT_GE(g_flakGuns[0].damage, 80 * 65536);
    EXPECT_EQ(Exactly("kind 5"), 1);
}

TEST_F(BombsTest, BlastReachesAircraftWithinItsRadius) {
    // The bomb's owner sits in slot 0, 6000 units from the impact and so outside the blast.
    Aircraft& own = Plane(2, 0, -5000, 0);
    g_pOwnAircraft = &own;
    // Aircraft low over the impact point at growing horizontal distance.
    struct {
        // Radius 8 reaches 8 * 16 = 128 units, and the edge itself still counts; 144 is outside.
        int32_t dx;
        bool damaged;
    } cases[] = {{0, true}, {8 * 16, true}, {9 * 16, false}};
    int slot = 1;
    std::vector<Aircraft*> planes;
    for (const auto& c : cases) {
        Aircraft& a = Plane(2, slot++, 1000 + c.dx, 1000, 2);
        a.altitude = 10 * 312 / 4;  // 10 units up
        InitDamageState(a.slot, a.type);
        planes.push_back(&a);
    }
    BombRecord b{};
    b.kind = 18;
    b.blast = 400.0;
    b.impactX = 1000;
    b.impactY = 1000;
    b.impactZ = 1;
    b.owner = 0;
    BlastDamage(b, BlastRadius(b.blast), 64, rig.now);
    for (size_t i = 0; i < planes.size(); ++i) {
        EXPECT_EQ(planes[i]->hitPoints < 84, cases[i].damaged) << cases[i].dx;
        // The damage is credited to the owner's slot, 0, and only where there was damage.
        EXPECT_EQ(planes[i]->damageBySlot[0] > 0, cases[i].damaged);
    }
}

TEST_F(BombsTest, TankShellsRunOutAndShowOnTheGauge) {
    Aircraft& tank = rig.OnGround(30, 0);
    tank.weaponState.shellsLeft = 2;
    EXPECT_EQ(FireShell(tank, rig.now), 1);
    // The gauge shows 84 for 55 shells. One shell left gives 84 / 55, cut to 1.
    EXPECT_EQ(tank.ammoRounds, 1 * 84 / 55);
    EXPECT_EQ(g_bombs[0].kind, 2);
    EXPECT_EQ(g_bombs[0].blast, 100.0);
    EXPECT_EQ(FireShell(tank, rig.now), 1);
    EXPECT_EQ(FireShell(tank, rig.now), 0);  // none left
    EXPECT_EQ(UsedRecords(), 2);
}

// Open water (object 5, a ship's type) with that ship's side `range` world units ahead of
// wherever a level probe starts: level probes long enough meet the side, all others the water.
struct ShipAheadHooks : WithWeapons<RecordingFlightHooks> {
    int32_t range = 0;
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0,
                                int32_t x1, int32_t y1, int32_t z1, int32_t mode) override {
        const double dx = double(x1) - x0, dy = double(y1) - y0, length = std::hypot(dx, dy);
        // Probe coordinates are sixteenths of a world unit, hence the factor 16. With a positive
        // range, length cannot be zero in the divisions below.
        if (z0 != z1 || length < range * 16.0)
            return RecordingFlightHooks::ProbeTerrainSegment(out, x0, y0, z0, x1, y1, z1, mode);
        TerrainHit& h = out->hits[0];
        h = TerrainHit{};
        h.id = groundObject;
        h.x = static_cast<int32_t>(std::lround(x0 + dx * range * 16 / length));
        h.y = static_cast<int32_t>(std::lround(y0 + dy * range * 16 / length));
        h.z = z0;
        // Multiplying as double avoids overflow, which int32_t would reach for ranges above 2896.
        h.distanceSquared = double(range) * 16 * range * 16;
        // The side faces -x with unit length 16384, towards a torpedo running along +x.
        h.nx = -16384;
        out->count = 1;
        return 1;
    }
};

TEST_F(BombsTest, TorpedoThatFindsAShipStaysArmed) {
    Aircraft& a = Plane(2, 0, 0, 0);
    g_pOwnAircraft = &a;
    ShipAheadHooks ship;
    ship.record = false;
    ship.groundObject = 5;
    ship.groundType = 26;
    ship.range = 1500;  // a run of 50 s
    // The hooks object is local to this test; TearDown installs the rig's hooks again.
    SetFlightHooks(&ship);
    BombRecord& b = g_bombs[0];
    b = BombRecord{};
    b.kind = 18;
    b.blast = 0.0;
    b.impactX = 100;
    b.impactY = 200;
    b.heading = 0;
    b.owner = 0;
    b.explodeTick = static_cast<int32_t>(rig.now) + 1;
    UpdateBombTable(rig.now + 2);
    // Reaching the water does not free this record. It becomes a run of kind 2 with a new end
    // tick, the ship as target and its blast set.
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.blast, 1600.0);
    EXPECT_EQ(b.target, 5);
    EXPECT_EQ(b.impactX, 100 + 1500);  // it ends at the ship's side
    EXPECT_EQ(b.impactY, 200);
    EXPECT_GT(b.explodeTick, static_cast<int32_t>(rig.now) + 14 * 60);
    EXPECT_EQ(Exactly("kind 55"), 1);
    // A torpedo that failed on release runs nowhere and frees its record.
    BombRecord& f = g_bombs[1];
    f = BombRecord{};
    f.kind = 18 | 0x40;
    f.target = 1;
    f.explodeTick = static_cast<int32_t>(rig.now) + 1;
    // The first torpedo has already reported kind 55, so the list is emptied before the failed one
    // is stepped.
    wh.calls.clear();
    UpdateBombTable(rig.now + 3);
    EXPECT_EQ(f.explodeTick, 0);
    EXPECT_TRUE(wh.calls.empty());
}

}  // namespace
