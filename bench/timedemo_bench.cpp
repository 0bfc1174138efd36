// The timedemo: the headless flight runner's two-sided flight of 81 aircraft, whole flights
// of 3600 ticks (one minute of game time) from set-up to outcome, beside a reference in the
// same run: the same aircraft stepped by a bare loop over the flight model, without the
// flight run's tick (display set, pacing, end handling).
// Counters: ticks per second and the multiple of real time (60 ticks a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/bench_check.h"
#include "core/game_clock.h"
#include "sim/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"

namespace {

constexpr int kTicks = 3600;

void Report(benchmark::State& state, double seconds, int64_t ticks) {
    const double tps = seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0;
    state.counters["ticks_per_s"] = tps;
    state.counters["x_real_time"] = tps / 60.0;
}

void BM_TimedemoFlight81(benchmark::State& state) {
    HeadlessFlightOptions o;
    o.seed = 11;
    o.aircraft = 81;
    o.tickLimit = kTicks;
    HeadlessFlightResult r;
    int64_t ticks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        r = RunHeadlessFlight(o);
        ticks += r.ticks;
        benchmark::DoNotOptimize(std::as_const(r.fingerprint));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    BenchCheck(r.error.empty(), "the flight could not be set up");
    BenchCheck(r.outcome == 0 && r.score == 10000, "outcome and score of the flight");
    BenchCheck(r.ticks == kTicks + 1, "ticks flown");
    BenchCheck(r.sides.size() == 2 && r.sides[0].aircraft + r.sides[1].aircraft == 81,
               "aircraft in the flight");
    BenchCheck(r.sides[0].inFlight + r.sides[1].inFlight > 70, "aircraft still flying");
    Report(state, seconds, ticks);
}
BENCHMARK(BM_TimedemoFlight81)->Unit(benchmark::kMillisecond);

// Reference: 81 aircraft on the autopilot, stepped in a bare loop for the same ticks.
void BM_ReferenceBareSteps81(benchmark::State& state) {
    int64_t ticks = 0;
    bool flying = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FlightRig rig;
        rig.hooks.record = false;
        rig.NewFlight();
        for (int slot = 0; slot < kAircraftSlots; ++slot) {
            const int type = slot % 2 ? 0 : 6;
            const PlaneData* d = GetPlaneData(type);
            Aircraft& a = rig.InAir(type, (1500 + 40 * (slot % 20)) * 128,
                                    (d->stallSpeed + d->topSpeed) / 2, 170, slot);
            a.fuel = d->fuelCapacity;
            SetAutopilot(1, a);
        }
        g_numAircraft = kAircraftSlots;
        for (int t = 0; t < kTicks; ++t) {
            ++rig.now;
            g_gameTick = rig.now;
            for (int slot = 0; slot < kAircraftSlots; ++slot) {
                SelectAircraft(g_aircraft[slot]);
                StepAircraft(rig.now);
            }
        }
        ticks += kTicks;
        flying = flying && !rig.Ended();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    BenchCheck(flying, "every aircraft still flying");
    Report(state, seconds, ticks);
}
BENCHMARK(BM_ReferenceBareSteps81)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
