// One tick of the weapons for a full aircraft table: 81 computer fighters in a 9 x 9 block
// formation, every one firing a burst (its bullet ring full, 100 bursts) and running its
// hit test against the other 80 aircraft. Beside it, in the same run, a reference that
// tests every segment of every stream against every target with the same stepped integer
// rule and no passing over. Both count the shooters whose stream hits something; the two
// counts must agree and must not be zero, else the run aborts.
// Counters: the time of one tick against the 1/60 s it simulates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_check.h"
#include "core/game_clock.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"

namespace {

constexpr int kLife = 200;  // bullet life long enough to keep 100 bursts in each ring

class Table {
public:
    Table() {
        SetFlightHooks(&hooks_);
        rig_.hooks.record = false;
        hooks_.record = false;
        rig_.NewFlight();
        shape_.sizeWords = {144, 144};
        SetPlaneShape(2, &shape_);
        ResetWeaponTables();
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            const int row = slot / 9, col = slot % 9;
            Aircraft& a = rig_.InAir(2, 128000 + row * 40 * 312 / 4, 128 * 64, 200, slot);
            a.posX = col * 120;
            a.posY = 0;
            a.fineX = a.posX * 16;
            a.fineY = 0;
            a.flags = static_cast<int16_t>(a.flags | kAircraftInUse | kAircraftComputer);
            a.country = static_cast<int16_t>(1 + (slot & 1));
            a.weaponState.localBullets = 1;
            a.weaponState.firingUntil = 0x7FFFFFFF;
        }
        g_numAircraft = kAircraftSlots;
        g_bulletLife = g_bulletLifeShifted = kLife;
        // Fill every ring: 100 bursts one tick apart.
        for (int k = 0; k < kBulletRingEntries; ++k) {
            Tick();
            for (int slot = 0; slot < kAircraftSlots; ++slot) FireGuns(now_, *g_aircraft[slot]);
        }
    }
    ~Table() {
        SetPlaneShape(2, nullptr);
        SetFlightHooks(nullptr);
    }
    void Tick() {
        ++now_;
        g_gameTick = now_;
    }
    // One tick: every aircraft fires and tests its stream; the count of shooters that hit.
    int Step() {
        Tick();
        int hits = 0;
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            Aircraft& a = *g_aircraft[slot];
            FireGuns(now_, a);
            hits += UpdateBullets(now_, a);
            a.hitPoints = 84;
        }
        for (TargetRecord& r : g_targets) r = TargetRecord{};  // every target at full strength
        lastHits = hits;
        return hits;
    }
    // The reference: every segment against every target, no passing over.
    int Reference() {
        Tick();
        int hits = 0;
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            Aircraft& a = *g_aircraft[slot];
            FireGuns(now_, a);
            hits += ReferenceStream(a);
            BulletRingExpire(a.bulletState.ring, static_cast<int32_t>(now_));
        }
        lastHits = hits;
        return hits;
    }
    uint32_t now_ = 5000;
    int lastHits = -1;  // the count of the last tick

private:
    static int64_t Sq(int64_t v) { return v * v; }
    int ReferenceStream(const Aircraft& a) {
        const BulletRing& ring = a.bulletState.ring;
        const int n = BulletCount(ring);
        int32_t p0[3] = {a.fineX, a.fineY, a.altitude * 64 / 312};
        for (int i = n - 1; i >= 0; --i) {
            int32_t p1[3];
            BulletPosition(BulletRingAt(ring, i), static_cast<int32_t>(now_), &p1[0], &p1[1], &p1[2]);
            const int64_t d[3] = {(p0[0] - p1[0]) / 16, (p0[1] - p1[1]) / 16, (p0[2] - p1[2]) / 16};
            const int64_t len = Sq(d[0]) + Sq(d[1]) + Sq(d[2]);
            const bool oldest = i == 0;
            if (len != 0 && std::llabs(d[0]) <= 512 && std::llabs(d[1]) <= 512 && std::llabs(d[2]) <= 512) {
                for (int s = 0; s < kAircraftSlots; ++s) {
                    const Aircraft& t = *g_aircraft[s];
                    if (&t == &a) continue;
                    const int32_t tp[3] = {t.fineX, t.fineY, t.altitude * 64 / 312};
                    const int64_t v[3] = {(tp[0] - p1[0]) / 16, (tp[1] - p1[1]) / 16, (tp[2] - p1[2]) / 16};
                    const int64_t vl = Sq(v[0]) + Sq(v[1]) + Sq(v[2]);
                    int64_t dot = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
                    int64_t d2;
                    if (dot >= 0 && dot <= len) {
                        int64_t l = len;
                        if (dot > 32767 && l >= 16) {
                            dot /= 4;
                            l /= 16;
                        }
                        d2 = vl - dot * dot / l;
                    } else {
                        const int64_t w[3] = {(tp[0] - p0[0]) / 16, (tp[1] - p0[1]) / 16, (tp[2] - p0[2]) / 16};
                        d2 = (std::llabs(w[0]) > 1024 || std::llabs(w[1]) > 1024 || std::llabs(w[2]) > 1024)
                                 ? 3145728
                                 : Sq(w[0]) + Sq(w[1]) + Sq(w[2]);
                        if (oldest && std::llabs(v[0]) <= 1024 && std::llabs(v[1]) <= 1024 &&
                            std::llabs(v[2]) <= 1024 && vl < d2)
                            d2 = vl;
                    }
                    int64_t r2 = Sq(static_cast<int16_t>(t.shapeSize24 * g_hitRadiusFactor));
                    const int64_t sd = Sq((tp[0] - a.fineX) / 16) + Sq((tp[1] - a.fineY) / 16) +
                                       Sq((tp[2] - a.altitude * 64 / 312) / 16);
                    if (sd < r2) r2 = sd;
                    if (d2 <= r2) return 1;
                }
            }
            for (int k = 0; k < 3; ++k) p0[k] = p1[k];
        }
        return 0;
    }

    FlightRig rig_;
    WithWeapons<RecordingFlightHooks> hooks_;
    PlaneShape shape_;
};

void ShareOfTick(benchmark::State& state, double seconds) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tick_share_pct"] = iterations > 0 ? seconds / iterations * 60.0 * 100.0 : 0.0;
}

// The stream geometry is the same every tick (the aircraft hold still, every burst ages
// by one), so one reference tick of the same table gives the count every tick must show.
void Check(const char* what, int hits, int expected) {
    if (hits != expected || expected == 0)
        std::fprintf(stderr, "weapons_bench: %s counted %d shooters hitting, the reference %d\n",
                     what, hits, expected);
    BenchCheck(hits == expected && expected != 0, what);
}

void BM_WeaponsTick81Aircraft(benchmark::State& state) {
    Table table;
    const int expected = table.Reference();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(table.Step());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Check("the hit test", table.lastHits, expected);
    for (int slot = 0; slot < kAircraftSlots; ++slot)
        BenchCheck(BulletCount(g_aircraft[slot]->bulletState.ring) == kBulletRingEntries,
                   "every bullet ring full");
    ShareOfTick(state, seconds);
}
BENCHMARK(BM_WeaponsTick81Aircraft);

void BM_ReferenceHitTest81(benchmark::State& state) {
    Table table;
    const int expected = table.Step();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(table.Reference());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Check("the reference", table.lastHits, expected);
    ShareOfTick(state, seconds);
}
BENCHMARK(BM_ReferenceHitTest81);

}  // namespace

BENCHMARK_MAIN();
