// Guns and bullets: the bullet ring, the hit test's radius rules, bullet age in two-tick
// steps, the pipper range, turret traverse and the trigger's refusals.
#include <gtest/gtest.h>

#include <random>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

using GunsTest = WeaponsTest;

// The ring holds 100 bursts, so the 101st write replaces the oldest. Index 0 is always the oldest
// entry left, here the one with expiry 2, and index 99 the newest.
TEST_F(GunsTest, RingWrittenOnceMoreThanItHoldsKeepsTheNewest) {
    Aircraft& a = Plane(2, 1, 0, 0);
    InitBulletRing(a);
    for (int i = 1; i <= 101; ++i) {
        BulletEntry e{};
        e.expiry = i;
        BulletRingWrite(a.bulletState.ring, e);
    }
    ASSERT_EQ(BulletCount(a.bulletState.ring), 100);
    EXPECT_EQ(BulletRingAt(a.bulletState.ring, 0).expiry, 2);
    EXPECT_EQ(BulletRingAt(a.bulletState.ring, 99).expiry, 101);
    // Entries older than now go, oldest first.
    BulletRingExpire(a.bulletState.ring, 51);
    // An entry that expires exactly now stays: 51 to 101 makes 51 entries.
    EXPECT_EQ(BulletCount(a.bulletState.ring), 51);
    EXPECT_EQ(BulletRingAt(a.bulletState.ring, 0).expiry, 51);
    BulletRingExpire(a.bulletState.ring, 1000);
    EXPECT_EQ(BulletCount(a.bulletState.ring), 0);
}

// Offsets count bytes and an entry takes 24, so -24 is aligned but negative, and 25 lies inside an
// entry. A ring with such an offset reads as empty and takes no writes.
TEST_F(GunsTest, CorruptRingOffsetsAreNotUsed) {
    Aircraft& a = Plane(2, 1, 0, 0);
    // Without local bullets UpdateBullets would decide by the sight box and not look at the ring.
    a.weaponState.localBullets = 1;
    // Beyond the ring, negative, or not at an entry's start.
    for (int32_t offset : {999999, -24, 25}) {
        // Each case needs a fresh ring, because the bad offset of the last one is kept as it was.
        InitBulletRing(a);
        a.bulletState.ring.writeOffset = offset;
        EXPECT_EQ(BulletCount(a.bulletState.ring), 0) << offset;
        BulletRingWrite(a.bulletState.ring, BulletEntry{});  // ignored, no write out of bounds
        EXPECT_EQ(a.bulletState.ring.writeOffset, offset);
        EXPECT_EQ(UpdateBullets(rig.now, a), 0) << offset;
    }
}

// A computer shooter's two bursts of zero age lying from (x0, y0) to (x1, y1) (world
// units, at the shooter's height) and a target at (tx, ty): whether the hit test hits.
struct SegmentCase {
    const char* what;
    int32_t x0, y0, x1, y1;   // newer and older burst
    int32_t tx, ty;           // target
    int32_t sx, sy;           // shooter
    int hit;
};

class HitRadiusTest : public WeaponsTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(HitRadiusTest, Segment) {
    const SegmentCase& c = GetParam();
    Aircraft& s = Plane(2, 1, c.sx, c.sy, 2);
    s.flags = static_cast<int16_t>(s.flags | kAircraftComputer);
    Aircraft& t = Plane(2, 2, c.tx, c.ty, 1);
    t.shapeSize24 = 10;  // radius x factor 3 = 30 units
    t.altitude = s.altitude;
    InitBulletRing(s);
    const int32_t now = static_cast<int32_t>(rig.now);
    // Ring positions are in sixteenths of a world unit, so the height factor is 64 / 312 rather
    // than 4 / 312.
    const int32_t z = s.altitude * 64 / 312;
    // The older burst is written first, since the ring takes the last write as the newest. An
    // expiry a full life of 60 ticks ahead means age zero, so both bursts lie exactly where they
    // are stored.
    BulletRingWrite(s.bulletState.ring, BulletEntry{now + 60, c.x1 * 16, c.y1 * 16, z, 0, 0, 0, 0});
    BulletRingWrite(s.bulletState.ring, BulletEntry{now + 60, c.x0 * 16, c.y0 * 16, z, 0, 0, 0, 0});
    s.weaponState.firingUntil = 0;  // the stream starts at the newest burst
    EXPECT_EQ(UpdateBullets(rig.now, s), c.hit) << c.what;
}

// The limit is the smaller of radius x factor and the shooter's distance from the target. The last
// two rows share one line, 25 units from the target: that is within 30, but not within 20 when the
// shooter is near. The row with 600 units misses although its line runs through the target.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitRadiusTest,
    ::testing::Values(
        SegmentCase{"exactly at radius x factor", 400, 0, 0, 0, 200, 30, -3000, 0, 1},
        SegmentCase{"one unit outside", 400, 0, 0, 0, 200, 31, -3000, 0, 0},
        SegmentCase{"inside", 400, 0, 0, 0, 200, 10, -3000, 0, 1},
        SegmentCase{"segment longer than 512 on an axis", 600, 0, 0, 0, 300, 0, -3000, 0, 0},
        // The shooter 20 units from the target: the line must pass within 20.
        SegmentCase{"near shooter, line at 20", 200, 0, -200, 0, 0, 20, 0, 0, 1},
        SegmentCase{"near shooter, line at 25", 200, -5, -200, -5, 0, 20, 0, 0, 0},
        SegmentCase{"far shooter, line at 25", 200, -5, -200, -5, 0, 20, -3000, 0, 1}));

// With two-tick steps the life of 60 becomes 120 ticks, and age is the elapsed ticks halved and
// rounded down. A burst moves vx * age / 30, here 100 per unit of age: 119 ticks give age 59 and
// 5900, and 140 ticks would give 70 but stop at 60 and 6000.
TEST_F(GunsTest, BulletAgeIsHalvedInTwoTickStepsAndCapped) {
    Aircraft& a = Plane(2, 0, 0, 0);
    SetStepShift(1);
    ResetWeapons(a);
    EXPECT_EQ(g_bulletLifeShifted, 120);
    const int32_t now = static_cast<int32_t>(rig.now);
    const BulletEntry e{now + g_bulletLifeShifted, 0, 0, 0, 3000, 0, 0, 0};
    struct {
        int32_t ticks, x;
    } cases[] = {{0, 0}, {60, 3000}, {100, 5000}, {119, 5900}, {140, 6000}};
    for (const auto& c : cases) {
        int32_t x, y, z;
        BulletPosition(e, now + c.ticks, &x, &y, &z);
        EXPECT_EQ(x, c.x) << c.ticks;
    }
}

// All of a ring's positions at once are those of BulletPosition entry by entry: any
// speed, ages from far in the future to far past the bullet life, short and long lives,
// one- and two-tick steps, a ring that wraps.
TEST_F(GunsTest, RingPositionsAtOnceMatchEachEntry) {
    Aircraft& a = Plane(2, 0, 0, 0);
    SelectAircraft(&a);  // the gun settings go to the current aircraft
    // The fixed seed makes the rounds repeat, so a reported round and index can be found again.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> speed(-32768, 32767), place(-2000000, 2000000);
    std::uniform_int_distribution<int> lifeByte(0, 255), shift(0, 1), start(0, 99), count(1, 100);
    for (int round = 0; round < 300; ++round) {
        SetStepShift(shift(rng));
        InitBulletRing(a);
        // This follows SetStepShift because g_bulletLifeShifted depends on both the life and the
        // step shift.
        OnGunSettings(760, round % 3 == 0 ? lifeByte(rng) : 15, 0);  // lives 4..1020, or 60
        const int32_t now = 40000 + round * 97;
        std::uniform_int_distribution<int32_t> expiry(now - 3000, now + 3000);
        // Fills up to 99 entries that are long expired and then drops them. This moves the ring's
        // start, so the entries written next can run past the end: a start of 80 and 50 entries
        // wrap after 20.
        for (int i = start(rng); i > 0; --i) BulletRingWrite(a.bulletState.ring, BulletEntry{1, 0, 0, 0, 0, 0, 0, 0});
        BulletRingExpire(a.bulletState.ring, now);
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            // Odd rounds draw expiries at random and out of order, up to 3000 ticks either way,
            // beyond the longest shifted life of 2040. Even rounds give the ages 0, 1, 2 and so
            // on.
            const int32_t e = round % 2 ? expiry(rng) : now + g_bulletLifeShifted - i;
            BulletRingWrite(a.bulletState.ring,
                            BulletEntry{e, place(rng), place(rng), place(rng), static_cast<int16_t>(speed(rng)),
                                        static_cast<int16_t>(speed(rng)), static_cast<int16_t>(speed(rng)), 0});
        }
        int32_t x[kBulletRingEntries], y[kBulletRingEntries], z[kBulletRingEntries];
        ASSERT_EQ(BulletRingPositions(a.bulletState.ring, now, x, y, z), n);
        for (int i = 0; i < n; ++i) {
            int32_t ex, ey, ez;
            BulletPosition(BulletRingAt(a.bulletState.ring, i), now, &ex, &ey, &ez);
            ASSERT_EQ(x[i], ex) << round << " " << i;
            ASSERT_EQ(y[i], ey) << round << " " << i;
            ASSERT_EQ(z[i], ez) << round << " " << i;
        }
    }
}

TEST_F(GunsTest, FireGunsWritesABurstAndTracersAtBothSpacings) {
    Aircraft& a = Plane(2, 0, 100, 200);
    // The tracer count below is absolute, so earlier tracers must go first.
    ClearTracers();
    a.weaponState.localBullets = 1;
    a.bulletState.gunSpacing = 6;
    FireGuns(rig.now, a);
    ASSERT_EQ(BulletCount(a.bulletState.ring), 1);
    const BulletEntry e = BulletRingAt(a.bulletState.ring, 0);
    // World x 100 is stored as 1600, in sixteenths.
    EXPECT_EQ(e.x, 1600);
    EXPECT_EQ(e.expiry, static_cast<int32_t>(rig.now) + 60);
    // Muzzle speed and the aircraft's own speed add up in m/s before scaling by 13. An airspeed of
    // 128 m/s would give 888 * 13 = 11544.
    EXPECT_EQ(e.vx, (760 + (a.airspeed >> 6)) * 13);  // level, heading 0: along x
    EXPECT_EQ(g_tracers.count, 2);
    EXPECT_EQ(a.weaponState.bulletsInFlight, 1);
}

// One step is 100 yards. A change past either end stops there, so 5 + 10 gives 8 and 8 - 20 gives
// 1, and the line is shown even when the range stays the same.
TEST_F(GunsTest, PipperRangeStepsStopAtOneAndEight) {
    Plane(2, 0, 0, 0);
    StepPipperRange(0);
    EXPECT_EQ(g_pipperRange, 4);
    struct {
        int delta, range;
        const char* line;
    } steps[] = {{1, 5, "Pipper at 500 yards."}, {10, 8, "Pipper at 800 yards."},
                 {1, 8, "Pipper at 800 yards."}, {-20, 1, "Pipper at 100 yards."},
                 {-1, 1, "Pipper at 100 yards."}};
    for (const auto& s : steps) {
        g_weaponLines.clear();
        StepPipperRange(s.delta);
        EXPECT_EQ(g_pipperRange, s.range);
        ASSERT_EQ(g_weaponLines.size(), 1u);
        EXPECT_EQ(g_weaponLines[0], s.line);
    }
    // Convergence follows the pipper range: 100 yards are 91.44 m, stored as 92.
    EXPECT_EQ(g_pCurAircraft->weaponState.convergence, 92);
}

TEST_F(GunsTest, TurretWrapsBeforeItClamps) {
    // A type whose station 1 traverses all round and elevates -10..60 degrees.
    int type = -1;
    // The station limits are in tens of degrees, while the angles set below are in tenths.
    // Searching the table avoids tying the test to one type number.
    for (int t = 0; t < kPlaneTypeCount && type < 0; ++t) {
        const auto& st = GetPlaneTypeEntry(t).gunStations;
        if (st.size() > 1 && st[1].traverseLow == -18 && st[1].traverseHigh == 18 &&
            st[1].elevationLow == -1 && st[1].elevationHigh == 6 && t != 30 && t != 32)
            type = t;
    }
    // The test must stop here if no type fits, since -1 is no valid type.
    ASSERT_GE(type, 0);
    Aircraft& a = rig.OnGround(type, 1);
    a.crewStation = 1;
    struct {
        int16_t azim, elev;
        int keys;
        int16_t wantAzim, wantElev;
    } cases[] = {
        {1790, 0, 0x4, -1780, 0},     // right across 180 degrees: wraps
        {-1790, 0, 0x8, 1780, 0},     // left across 180 degrees
        {0, 590, 0x1, 0, 600},        // elevation stops at 60 degrees
        {0, -90, 0x2, 0, -100},       // and at -10
    };
    for (const auto& c : cases) {
        a.stationAzim = c.azim;
        a.stationElev = c.elev;
        a.turretKeys = static_cast<int16_t>(c.keys);
        // Five ticks at rate 6 turn the turret by 30 tenths, or 3 degrees. 1790 + 30 = 1820 wraps
        // to -1780; clamping first would hold it at 1800. Elevation has no wrap, so 590 + 30 stops
        // at 600.
        a.weaponState.turretTick = static_cast<int32_t>(rig.now) - 5;
        g_turretElevRate = g_turretTravRate = 6;
        StepTurret(a, rig.now);
        EXPECT_EQ(a.stationAzim, c.wantAzim);
        EXPECT_EQ(a.stationElev, c.wantElev);
    }
}

TEST_F(GunsTest, TriggerRefusalsShareOneRateLimit) {
    Aircraft& a = Plane(2, 0, 0, 0);
    g_pOwnAircraft = &a;
    a.weaponState.hasGuns = 0;
    // Both refusals share one timer. The line at 2301 also holds back the ammunition line at 2500,
    // 199 ticks later; at 2602, after 301 ticks, it may appear.
    struct {
        uint32_t tick;
        int hasGuns, ammo;
        const char* line;  // null: nothing shown
    } steps[] = {{2000, 0, 84, "GUN? I have no gun!"},
                 {2200, 0, 84, nullptr},
                 {2301, 0, 84, "GUN? I have no gun!"},
                 {2500, 1, 0, nullptr},
                 {2602, 1, 0, "Out of Ammo!"}};
    for (const auto& s : steps) {
        g_weaponLines.clear();
        a.weaponState.hasGuns = s.hasGuns;
        a.ammoRounds = static_cast<int16_t>(s.ammo);
        // Sets the trigger as held for another 100 ticks, so the zero checked below must come from
        // the refusal.
        a.weaponState.firingUntil = static_cast<int32_t>(s.tick) + 100;
        TriggerWeapons(s.tick, a);
        if (s.line) {
            ASSERT_EQ(g_weaponLines.size(), 1u) << s.tick;
            EXPECT_EQ(g_weaponLines[0], s.line);
        } else {
            EXPECT_TRUE(g_weaponLines.empty()) << s.tick;
        }
        // Firing stops with every refusal, including those that show no line.
        EXPECT_EQ(a.weaponState.firingUntil, 0);
    }
}

TEST_F(GunsTest, WithoutLocalBulletsTheSightBoxDecides) {
    Aircraft& a = Plane(2, 0, 0, 0);
    a.weaponState.localBullets = 0;
    for (int s = 0; s < 3; ++s) {
        PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
        p.playerId = static_cast<int16_t>(10 + s);
        p.active = 1;
    }
    wh.onScreen = 0x7;
    const int32_t w = g_weaponSettings.sightHalfWidth;
    // The edges belong to the box: w + 1 and depth 1200 still hit, w + 2 and 1201 do not. A depth
    // of 0 is no hit even at the centre.
    struct {
        int32_t x, y, depth;
        int hit;
    } cases[] = {{0, 0, 100, 1}, {w + 1, 0, 100, 1}, {w + 2, 0, 100, 0},
                 {0, 0, 1200, 1}, {0, 0, 1201, 0}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        wh.calls.clear();
        wh.screen[1][0] = c.x;
        wh.screen[1][1] = c.y;
        wh.screen[1][2] = c.depth;
        // Bit 1 puts only slot 1 on screen, the slot whose point is set above.
        wh.onScreen = 0x2;
        EXPECT_EQ(UpdateBullets(rig.now, a), c.hit) << c.x << " " << c.depth;
        // A hit stores the slot number; a miss must replace the last one with -1.
        EXPECT_EQ(a.weaponState.lastTargetHit, c.hit ? 1 : -1);
        if (c.hit) { EXPECT_TRUE(wh.Has("value 13 1")); }
    }
    // Not on screen: no hit wherever the point lies.
    wh.onScreen = 0;
    wh.screen[1][0] = wh.screen[1][1] = 0;
    wh.screen[1][2] = 100;
    EXPECT_EQ(UpdateBullets(rig.now, a), 0);
}

TEST_F(GunsTest, HostGunSettings) {
    Aircraft& a = Plane(2, 0, 0, 0);
    SelectAircraft(&a);
    SetStepShift(1);
    // Muzzle speed is held within 1 to 2000. Only the low byte of life counts, in units of 4
    // ticks, so 0x1FF gives 255 * 4 = 1020. Zero selects the defaults, a life of 60 and a radius
    // factor of 3. The shifted life is doubled by the step shift of 1.
    struct {
        int muzzle, life, radius;
        int16_t wantMuzzle;
        int32_t wantLife, wantShifted, wantRadius;
    } cases[] = {{800, 0, 0, 800, 60, 120, 3},
                 {700, 20, 5, 700, 80, 160, 5},
                 {-4, 0x1FF, 1, 1, 255 * 4, 255 * 8, 1},
                 {99999, 1, 0, 2000, 4, 8, 3}};
    for (const auto& c : cases) {
        OnGunSettings(c.muzzle, c.life, c.radius);
        EXPECT_EQ(a.weaponState.muzzleSpeed, c.wantMuzzle);
        EXPECT_EQ(g_bulletLife, c.wantLife);
        EXPECT_EQ(g_maxBulletAge, c.wantLife);
        EXPECT_EQ(g_bulletLifeShifted, c.wantShifted);
        EXPECT_EQ(g_hitRadiusFactor, c.wantRadius);
    }
}

TEST_F(GunsTest, RemoteGunFireOutOfRangeIsIgnored) {
    // TearDown sets this flag back to 1 for the tests that follow.
    g_offlineSim = 0;
    EXPECT_FALSE(OnRemoteGunFire(-1, 0, 0, 0, rig.now));
    EXPECT_FALSE(OnRemoteGunFire(1, 40, 0, 0, rig.now));
    EXPECT_FALSE(OnRemoteGunFire(1, 1, 99999, 0, rig.now));
    // Accepting this call under the same setup shows that the refusals above came from their
    // values.
    EXPECT_TRUE(OnRemoteGunFire(0, 1, 100, 100, rig.now));
}

}  // namespace
