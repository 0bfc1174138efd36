// One simulation tick of the flight model for a full aircraft table: 81 aircraft of every
// flying type in level flight on the autopilot (controls, attitude, engine, forces, fuel,
// integration, readouts, ground probe, engine heat), beside a reference in the same run:
// the attitude maths alone (matrix rebuilt and three vectors turned per aircraft).
// Counters: the time of one tick against the 1/60 s it simulates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/matrix.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

// The flying types with flight data, in order.
std::vector<int> FlyingTypes() {
    std::vector<int> types;
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const PlaneData* d = GetPlaneData(t);
        if (d && d->engines && d->vehicleClass <= kClassGreatWar) types.push_back(t);
    }
    return types;
}

void Populate(FlightRig& rig) {
    rig.hooks.record = false;
    rig.NewFlight();
    const std::vector<int> types = FlyingTypes();
    for (int slot = 0; slot < kAircraftSlots; ++slot) {
        const int type = types[static_cast<size_t>(slot) % types.size()];
        const PlaneData* d = GetPlaneData(type);
        Aircraft& a = rig.InAir(type, (1000 + 20 * slot) * 128, (d->stallSpeed + d->topSpeed) / 2,
                                150, slot);
        a.fuel = d->fuelCapacity;
        SetAutopilot(1, a);
    }
    g_numAircraft = kAircraftSlots;
}

// Aborts when the step did not do its work: every aircraft still flying, moved and above
// the ground.
void Check(const FlightRig& rig, const std::vector<int32_t>& startX) {
    if (rig.Ended()) {
        std::fprintf(stderr, "flight_bench: a flight ended (reason %d)\n", rig.hooks.LastEndReason());
        std::abort();
    }
    for (int slot = 0; slot < kAircraftSlots; ++slot) {
        const Aircraft& a = *g_aircraft[slot];
        if (a.altitude <= a.floorAltitude || a.fineX == startX[slot] || a.airspeed <= 0) {
            std::fprintf(stderr, "flight_bench: aircraft %d is not flying\n", slot);
            std::abort();
        }
    }
}

// The share (percent) of a 1/60 s tick that one iteration took, wall clock.
void ShareOfTick(benchmark::State& state, double seconds) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tick_share_pct"] = iterations > 0 ? seconds / iterations * 60.0 * 100.0 : 0.0;
}

void BM_FlightTick81Aircraft(benchmark::State& state) {
    FlightRig rig;
    Populate(rig);
    std::vector<int32_t> startX;
    for (int slot = 0; slot < kAircraftSlots; ++slot) startX.push_back(g_aircraft[slot]->fineX);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++rig.now;
        g_gameTick = rig.now;
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            SelectAircraft(g_aircraft[slot]);
            StepAircraft(rig.now);
        }
        benchmark::ClobberMemory();
        // Keep the table flying however long the run: refuel and stay above the ground.
        if ((rig.now & 4095) == 0) {
            for (int slot = 0; slot < kAircraftSlots; ++slot) {
                Aircraft& a = *g_aircraft[slot];
                a.fuel = a.fuelCapacity;
                if (a.altitude < 500 * 128) a.altitude = 1000 * 128;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Check(rig, startX);
    ShareOfTick(state, seconds);
}
BENCHMARK(BM_FlightTick81Aircraft);

// Reference: the attitude maths of 81 aircraft per tick.
void BM_ReferenceAttitude81(benchmark::State& state) {
    FlightRig rig;
    Populate(rig);
    int16_t heading = 0;
    int64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        heading = static_cast<int16_t>((heading + 7) % 3600);
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            Aircraft& a = *g_aircraft[slot];
            a.heading = heading;
            BuildOrientation(a);
            for (int k = 0; k < 3; ++k) {
                int16_t x = a.aoaCos, y = static_cast<int16_t>(k), z = a.aoaSin;
                RotateShortVector(&x, &y, &z, a.orient);
                sum += x + y + z;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sum == 0) {
        std::fprintf(stderr, "flight_bench: the reference computed nothing\n");
        std::abort();
    }
    ShareOfTick(state, seconds);
}
BENCHMARK(BM_ReferenceAttitude81);

}  // namespace

BENCHMARK_MAIN();
