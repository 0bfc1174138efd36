// The timedemo: the headless flight runner on the generated two-sided mission of 81 aircraft,
// 80 of them flown by computer pilots, whole flights of 3600 ticks (one minute of game time)
// from set-up (theater, mission, the pilots' programs) to outcome. Beside it in the same
// run: the generated battle of 81 autopilots without a mission through the same flight run,
// and the same aircraft stepped by a bare loop over the flight model, without the flight
// run's tick (groups, display set, offline line, end handling).
// Counters: ticks per second of CPU time and the multiple of real time (60 ticks a second).
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>

#include "bench/bench_check.h"
#include "core/game_clock.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace {

constexpr int kTicks = 3600;

// The process's CPU time: the machine may be shared, and a flight runs on one thread.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, double seconds, int64_t ticks) {
    const double tps = seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0;
    state.counters["ticks_per_s"] = tps;
    state.counters["x_real_time"] = tps / 60.0;
}

void BM_TimedemoMission81(benchmark::State& state) {
    testsupport::TempDir dir;
    MissionFlightOptions o;
    o.theaterDir = dir.str();
    const bool written = !testsupport::WriteSmallTheater(dir.str()).empty();
    o.missionFile = testsupport::WriteTwoSidedMission(dir.str(), 81);
    BenchCheck(written && !o.missionFile.empty(), "the theater and mission files");
    o.seed = 11;
    o.tickLimit = kTicks;
    MissionFlightResult r;
    int64_t ticks = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        r = RunMissionFlight(o);
        ticks += r.ticks;
        benchmark::DoNotOptimize(std::as_const(r.fingerprint));
    }
    const double seconds = CpuSeconds() - start;
    BenchCheck(r.error.empty(), "the flight could not be set up");
    BenchCheck(r.outcome == 0 && r.score == 10000, "outcome and score of the flight");
    BenchCheck(r.ticks == kTicks + 1, "ticks flown");
    BenchCheck(r.computerAircraft == 80, "computer-flown aircraft made");
    int inFlight = 0;
    for (const GroupSummary& g : r.groups) inFlight += g.inFlight;
    BenchCheck(inFlight > 70, "aircraft still flying");
    BenchCheck(r.displayRecords > kTicks * 30, "display records looped back");
    Report(state, seconds, ticks);
}
BENCHMARK(BM_TimedemoMission81)->Unit(benchmark::kMillisecond);

// Reference: the generated battle without a mission, 81 autopilots through the flight run.
void BM_TimedemoFlight81(benchmark::State& state) {
    HeadlessFlightOptions o;
    o.seed = 11;
    o.aircraft = 81;
    o.tickLimit = kTicks;
    HeadlessFlightResult r;
    int64_t ticks = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        r = RunHeadlessFlight(o);
        ticks += r.ticks;
        benchmark::DoNotOptimize(std::as_const(r.fingerprint));
    }
    const double seconds = CpuSeconds() - start;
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
    const double start = CpuSeconds();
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
    const double seconds = CpuSeconds() - start;
    BenchCheck(flying, "every aircraft still flying");
    Report(state, seconds, ticks);
}
BENCHMARK(BM_ReferenceBareSteps81)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
