// The bullet stream's hit test passes over targets and segments it can tell are out of
// reach. Seeded random streams (short steps, steps long enough for the scaled products,
// steps too long to test, bursts on one point) with targets placed around the edge of
// their hit radius: the hits must be exactly those of testing every segment against every
// target, in the same order and with the same severity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sim/weapons/tests/weapons_fixture.h"

namespace {

struct Target {
    int32_t x, y, z;  // fine units
    int64_t rho;      // hit radius
    int64_t r;        // radius x factor
};

int64_t Sq(int64_t v) { return v * v; }

// Squared distance of T from the segment P0 (newer) .. P1 by the stepped integer rule.
int64_t RuleDistance(const int32_t* p0, const int32_t* p1, const Target& t, bool oldest) {
    const int64_t d[3] = {(p0[0] - p1[0]) / 16, (p0[1] - p1[1]) / 16, (p0[2] - p1[2]) / 16};
    const int64_t len = Sq(d[0]) + Sq(d[1]) + Sq(d[2]);
    const int64_t v[3] = {(t.x - p1[0]) / 16, (t.y - p1[1]) / 16, (t.z - p1[2]) / 16};
    const int64_t vl = Sq(v[0]) + Sq(v[1]) + Sq(v[2]);
    int64_t dot = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    if (dot >= 0 && dot <= len) {
        int64_t l = len;
        if (dot > 32767 && l >= 16) {
            dot /= 4;
            l /= 16;
        }
        return vl - dot * dot / l;
    }
    const int64_t w[3] = {(t.x - p0[0]) / 16, (t.y - p0[1]) / 16, (t.z - p0[2]) / 16};
    int64_t d2 = (std::llabs(w[0]) > 1024 || std::llabs(w[1]) > 1024 || std::llabs(w[2]) > 1024)
                     ? 3145728
                     : Sq(w[0]) + Sq(w[1]) + Sq(w[2]);
    if (oldest && std::llabs(v[0]) <= 1024 && std::llabs(v[1]) <= 1024 && std::llabs(v[2]) <= 1024 &&
        vl < d2)
        d2 = vl;
    return d2;
}

struct Hit {
    int target;
    int severity;
};

// Every segment against every target, newest segment first; a segment's first hit ends it.
std::vector<Hit> ReferenceHits(const std::vector<std::array<int32_t, 3>>& pts,
                               const std::vector<Target>& targets, const int32_t* shooter) {
    std::vector<Hit> hits;
    std::vector<bool> hit(targets.size(), false);
    for (size_t s = 0; s + 1 < pts.size(); ++s) {
        const int32_t* p0 = pts[s].data();
        const int32_t* p1 = pts[s + 1].data();
        const int64_t d[3] = {(p0[0] - p1[0]) / 16, (p0[1] - p1[1]) / 16, (p0[2] - p1[2]) / 16};
        if (Sq(d[0]) + Sq(d[1]) + Sq(d[2]) == 0 || std::llabs(d[0]) > 512 || std::llabs(d[1]) > 512 ||
            std::llabs(d[2]) > 512)
            continue;
        for (size_t k = 0; k < targets.size(); ++k) {
            if (hit[k]) continue;
            const Target& t = targets[k];
            const int64_t sd = Sq((t.x - shooter[0]) / 16) + Sq((t.y - shooter[1]) / 16) +
                               Sq((t.z - shooter[2]) / 16);
            const int64_t reach = std::min(sd, t.r * t.r);
            const int64_t d2 = RuleDistance(p0, p1, t, s + 2 == pts.size());
            if (d2 > reach) continue;
            hit[k] = true;
            const int sev = d2 < t.rho * t.rho ? 0 : d2 < 4 * t.rho * t.rho ? 1 : 2;
            hits.push_back(Hit{static_cast<int>(k), sev});
            break;
        }
    }
    return hits;
}

class HitStreamTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        savedSlots = g_PlayerSlots;
        savedCount = g_PlayerSlotCount;
    }
    void TearDown() override {
        g_PlayerSlots = savedSlots;
        g_PlayerSlotCount = savedCount;
        WeaponsTest::TearDown();
    }

    // A random stream from the shooter's muzzle: `n` bursts of zero speed, each a step
    // from the one before.
    std::vector<std::array<int32_t, 3>> RandomStream(std::mt19937& rng, int n, const int32_t* start) {
        std::vector<std::array<int32_t, 3>> pts;
        std::array<int32_t, 3> p{start[0], start[1], start[2]};
        std::uniform_int_distribution<int> kind(0, 9);
        for (int i = 0; i < n; ++i) {
            int32_t reach;  // fine units per axis
            switch (kind(rng)) {
                case 0: reach = 0; break;                // on the same point
                case 1: reach = 16 * 250; break;         // long enough to scale the products
                case 2: reach = 16 * 700; break;         // often too long to test
                default: reach = 16 * 40; break;         // a short step
            }
            std::uniform_int_distribution<int32_t> step(-reach, reach);
            // Half the steps run along one axis: their boxes are thin across it.
            const int axis = std::uniform_int_distribution<int>(-3, 2)(rng);
            for (int k = 0; k < 3; ++k)
                if (axis < 0 || axis == k) p[static_cast<size_t>(k)] += step(rng);
            pts.push_back(p);
        }
        return pts;
    }
    // A target near a random point of a segment: off it along one axis by about its
    // reach, or anywhere around it.
    Target RandomTarget(std::mt19937& rng, const std::vector<std::array<int32_t, 3>>& pts,
                        int factor) {
        const size_t s = std::uniform_int_distribution<size_t>(0, pts.size() - 1)(rng);
        const auto& a = pts[s];
        const auto& b = pts[s + 1 < pts.size() ? s + 1 : s];
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const double f = u(rng);
        Target t;
        t.rho = std::uniform_int_distribution<int>(1, 60)(rng);
        t.r = t.rho * factor;
        const int axis = std::uniform_int_distribution<int>(-1, 2)(rng);
        const double edge = 16.0 * (static_cast<double>(t.r) + std::uniform_int_distribution<int>(-3, 12)(rng)) +
                            std::uniform_int_distribution<int>(-15, 15)(rng);
        const double around = static_cast<double>(t.r) * (0.5 + u(rng)) * 16.0 + u(rng) * 700.0;
        int32_t c[3];
        for (int k = 0; k < 3; ++k) {
            const double base = a[static_cast<size_t>(k)] +
                                f * (b[static_cast<size_t>(k)] - a[static_cast<size_t>(k)]);
            const double off = axis < 0 ? (u(rng) * 2.0 - 1.0) * around
                               : axis == k ? (u(rng) < 0.5 ? -edge : edge)
                                           : 0.0;
            c[k] = static_cast<int32_t>(base + off);
        }
        // Player slots hold world units.
        t.x = c[0] / 16 * 16;
        t.y = c[1] / 16 * 16;
        t.z = c[2] / 16 * 16;
        return t;
    }

    std::array<PlayerSlot, kPlayerSlotMax> savedSlots;
    int16_t savedCount = 0;
};

TEST_F(HitStreamTest, PassingOverFarTargetsKeepsEveryHit) {
    std::mt19937 rng(17);
    g_localHits = 0;  // hits of other players' aircraft are sent: the calls show them in order
    int hits = 0, streams = 0;
    constexpr int kRounds = 2000;
    for (int round = 0; round < kRounds; ++round) {
        const int factor = 1 + round % 4;
        Aircraft& a = Plane(2, 0, -3000 + round, 500 - round, 1);
        g_hitRadiusFactor = factor;  // after the aircraft's weapons are reset
        a.weaponState.localBullets = 1;
        const bool firing = round % 2 == 0;
        a.ammoRounds = 10;
        a.weaponState.firingUntil = firing ? static_cast<int32_t>(rig.now) + 10 : 0;
        InitBulletRing(a);
        const int32_t shooter[3] = {a.fineX, a.fineY, a.altitude * 64 / 312};
        const int n = std::uniform_int_distribution<int>(1, kBulletRingEntries)(rng);
        const auto bursts = RandomStream(rng, n, shooter);
        // The ring starts anywhere: bursts that have run out go first.
        const int spent = std::uniform_int_distribution<int>(0, kBulletRingEntries - 1)(rng);
        for (int i = 0; i < spent; ++i)
            BulletRingWrite(a.bulletState.ring, BulletEntry{1, 0, 0, 0, 0, 0, 0, 0});
        BulletRingExpire(a.bulletState.ring, static_cast<int32_t>(rig.now));
        // Written oldest first: the last burst of the walk is the oldest. A few entries are
        // not in use (expiry 0) and leave a gap in the stream.
        std::vector<std::array<int32_t, 3>> pts;
        if (firing) pts.push_back({shooter[0], shooter[1], shooter[2]});
        std::vector<bool> unused(static_cast<size_t>(n));
        for (int i = n - 1; i >= 0; --i) {
            const auto& p = bursts[static_cast<size_t>(i)];
            unused[static_cast<size_t>(i)] = std::uniform_int_distribution<int>(0, 19)(rng) == 0;
            const int32_t expiry = unused[static_cast<size_t>(i)] ? 0 : static_cast<int32_t>(rig.now) + 60;
            BulletRingWrite(a.bulletState.ring, BulletEntry{expiry, p[0], p[1], p[2], 0, 0, 0, 0});
        }
        for (int i = 0; i < n; ++i)
            if (!unused[static_cast<size_t>(i)]) pts.push_back(bursts[static_cast<size_t>(i)]);
        if (pts.empty()) continue;

        const int count = std::uniform_int_distribution<int>(1, 20)(rng);
        std::vector<Target> targets;
        g_PlayerSlotCount = static_cast<int16_t>(count);
        for (int s = 0; s < kPlayerSlotMax; ++s) g_PlayerSlots[static_cast<size_t>(s)].playerId = -1;
        for (int s = 0; s < count; ++s) {
            const Target t = RandomTarget(rng, pts, factor);
            targets.push_back(t);
            PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
            p.playerId = static_cast<int16_t>(20 + s);
            p.active = 1;
            // A slot's position in fine units, as the in-flight stream keeps it.
            p.x = t.x;
            p.y = t.y;
            p.z = t.z;
            p.coarseX = t.x / 16;
            p.coarseY = t.y / 16;
            p.coarseZ = t.z / 16;
            p.size = static_cast<int16_t>(t.rho);
            p.heading = static_cast<int16_t>(s * 300);
        }
        wh.calls.clear();
        const int got = UpdateBullets(rig.now, a);
        std::vector<std::string> want;
        for (const Hit& h : ReferenceHits(pts, targets, shooter)) {
            want.push_back("kind 10");
            want.push_back("value " + std::to_string(20 + h.target + 2) + " 1");
            want.push_back("value " + std::to_string(h.severity + 4 * GetSlotHitAspect(h.target, a)) +
                           " 1");
        }
        ASSERT_EQ(wh.calls, want) << "round " << round;
        EXPECT_EQ(got, want.empty() ? 0 : 1) << "round " << round;
        hits += static_cast<int>(want.size() / 3);
        streams += want.empty() ? 0 : 1;
    }
    // The cases must reach both sides of the edge.
    EXPECT_GT(hits, kRounds / 2);
    EXPECT_GT(streams, kRounds / 4);
    EXPECT_LT(streams, kRounds);
}

}  // namespace
