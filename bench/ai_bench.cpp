// The per-tick update of 80 computer pilots in combat: two flights of 40 of opposite sides
// meet, every pilot runs its fight program every tick (scan for bandits, pick the target in
// view, check its tail, compare energies, gun attack with lead pursuit, steer, firing
// decision) and its aircraft is stepped; beside it, the same flight step without the pilots.
// The pilots' share of a tick is the difference of the two tick_share_pct counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_check.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "world/world_files.h"
#include "platform/base/files.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/pilot_steering.h"
#include "pilots/sensing.h"
#include "sim/model/flight_model.h"
#include "testsupport/computer_pilots.h"
#include "testsupport/driver_writers.h"
#include "testsupport/flight_rig.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int kPilots = 80;

int32_t g_values[kProfileValueCount] = {};

// A fighter's fight, run every tick: a bandit from the scan when it has no live target,
// the best target in view, a look behind, energies, gun attack, steer, fire.
void CompileCombatProgram(testsupport::TempDir& dir) {
    using testsupport::DriverScript;
    dir.Write("formatn.txt", testsupport::BuildFormationFile({{"finger", {{0, 0, 0}}}}));
    dir.Write("rdrivers.txt", DriverScript()
                                  .Driver(0)
                                  .Set(0, 10, 1, 1)
                                  .Test(1, 26, 3, 2)
                                  .Act(2, 40, 3)
                                  .Act(3, 23, 4)
                                  .Test(4, 31, 5, 5)
                                  .Act(5, 37, 6)
                                  .Test(6, 7, 7, 7)
                                  .Act(7, 11, 8)
                                  .Act(8, 6, 9)
                                  .ActEnd(9, 12, 1)
                                  .End()
                                  .Driver(1).ActEnd(0, 0, 0).End()
                                  // A stall, the altitude floor, a ditch: level the wings for
                                  // a run, then back to the fight.
                                  .Driver(23).ActEnd(0, 3, 1).Return(1).End()
                                  .Driver(30).ActEnd(0, 3, 1).Return(1).End()
                                  .Driver(69).ActEnd(0, 3, 1).Return(1).End()
                                  .Text());
    SetWorldFileOpener([&dir](const std::string& name, const char* mode) -> std::FILE* {
        return std::fopen(platform::ToHostPath(dir.str() + "/" + name).c_str(), mode);
    });
    ClearErrorState();
    CompileDrivers("rdrivers.txt");
    SetWorldFileOpener(nullptr);
    BenchCheck(g_StartupStatus == kStatusOk, "driver compile");
}

void StepAll(uint32_t now) {
    for (int slot = 1; slot < g_numAircraft; ++slot) {
        Aircraft* a = g_aircraft[slot];
        if (!a || !(a->flags & kAircraftInUse)) continue;
        SelectAircraft(a);
        StepAircraft(now);
    }
}

// Two flights of 40 (P-51D against Bf 109F-4), 2 km apart, heading at each other; each
// pilot's first target is the aircraft facing it.
void Populate(FlightRig& rig) {
    rig.hooks.record = false;
    rig.NewFlight();
    FreeAllAIGroups();
    g_values[1] = 1;
    g_values[16] = 9000;
    g_values[73] = 9000;
    g_values[88] = 70;
    ResetVisibilityRanges();
    AIGroup* sides[2] = {};
    for (int s = 0; s < 2; ++s) {
        AIGroupSpec spec;
        spec.groupIndex = s;
        spec.country = s + 1;
        spec.size = kPilots / 2;
        spec.planeType = s == 0 ? 2 : 6;
        spec.skill = 2;
        spec.groupDriver = 1;
        spec.memberDriver = 0;
        spec.startX = s == 0 ? 0 : 3300;
        spec.startHeading = static_cast<int16_t>(s == 0 ? 0 : 1800);
        spec.startAltitude = 2000 * 128;
        spec.startSpeed = 130 * 64;
        sides[s] = CreateAIGroup(spec);
        BenchCheck(sides[s] && sides[s]->size == kPilots / 2, "group created");
    }
    PilotData* a = sides[0]->members;
    PilotData* b = sides[1]->members;
    for (; a && b; a = a->next, b = b->next) {
        a->targetSlot = b->aircraft->slot;
        b->targetSlot = a->aircraft->slot;
        a->profile = b->profile = g_values;
        a->nextRun = b->nextRun = g_gameTick;  // the fight is on: no start-up pause
        a->aircraft->fuel = a->aircraft->fuelCapacity;
        b->aircraft->fuel = b->aircraft->fuelCapacity;
    }
    // Seven seconds of flying bring the flights into gun range: the fight is on.
    for (int t = 0; t < 7 * 60; ++t) {
        ++rig.now;
        g_gameTick = rig.now;
        testsupport::UpdateComputerPilots(rig.now);
        StepAll(rig.now);
    }
}

void ShareOfTick(benchmark::State& state, double seconds) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tick_share_pct"] = iterations > 0 ? seconds / iterations * 60.0 * 100.0 : 0.0;
}

void Refresh() {
    for (int slot = 1; slot < g_numAircraft; ++slot) {
        Aircraft* a = g_aircraft[slot];
        if (!a) continue;
        a->fuel = a->fuelCapacity;
        if (a->altitude < 500 * 128) a->altitude = 2000 * 128;
    }
}

// Every pilot still flying with an enemy for a target and its goal near that target, the
// program run every tick, and guns fired.
void CheckCombat(uint64_t fetches, int64_t iterations) {
    int flying = 0, firing = 0;
    for (int slot = 1; slot < g_numAircraft; ++slot) {
        const Aircraft* a = g_aircraft[slot];
        if (!a || !(a->flags & kAircraftInUse) || !a->pilot) continue;
        ++flying;
        firing += a->weaponState.firingUntil != 0;
        const int16_t target = a->pilot->targetSlot;
        BenchCheck(target > 0 && target < kAircraftSlots && g_aircraft[target], "a target");
        const Aircraft* t = g_aircraft[target];
        BenchCheck(t->country != a->country, "an enemy target");
        // The goal leads the target by at most the way it flies in the lead time.
        const int32_t lead = t->airspeed / 39 * (std::abs(a->pilot->leadTime) / 60 + 1) + 2000;
        BenchCheck(std::abs(a->pilot->goalX - t->posX) < lead && std::abs(a->pilot->goalY - t->posY) < lead,
                   "goal near the target");
    }
    BenchCheck(flying == kPilots, "all pilots flying");
    BenchCheck(firing > 0, "guns fired");
    // Every pilot run fetches 8 to 10 instructions (a recovery from a stall: 1 or 2); one
    // act-and-end of each of the two group records a tick.
    const uint64_t n = static_cast<uint64_t>(iterations);
    const uint64_t groups = 2 * n;
    BenchCheck(fetches >= static_cast<uint64_t>(kPilots) * 7 * n + groups &&
                   fetches <= static_cast<uint64_t>(kPilots) * 10 * n + groups,
               "instructions run");
}

void BM_ComputerPilots80InCombat(benchmark::State& state) {
    testsupport::TempDir dir;
    CompileCombatProgram(dir);
    FlightRig rig;
    Populate(rig);
    const uint64_t before = DriverFetchCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++rig.now;
        g_gameTick = rig.now;
        testsupport::UpdateComputerPilots(rig.now);
        StepAll(rig.now);
        benchmark::ClobberMemory();
        if ((rig.now & 1023) == 0) Refresh();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CheckCombat(DriverFetchCount() - before, state.iterations());
    ShareOfTick(state, seconds);
    FreeAllAIGroups();
}
BENCHMARK(BM_ComputerPilots80InCombat);

// Reference: the same 80 aircraft stepped without their pilots.
void BM_ReferenceFlightStep80(benchmark::State& state) {
    testsupport::TempDir dir;
    CompileCombatProgram(dir);
    FlightRig rig;
    Populate(rig);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++rig.now;
        g_gameTick = rig.now;
        StepAll(rig.now);
        benchmark::ClobberMemory();
        if ((rig.now & 1023) == 0) Refresh();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int flying = 0;
    for (int slot = 1; slot < g_numAircraft; ++slot)
        flying += g_aircraft[slot] && (g_aircraft[slot]->flags & kAircraftInUse);
    BenchCheck(flying == kPilots, "all aircraft flying");
    ShareOfTick(state, seconds);
    FreeAllAIGroups();
}
BENCHMARK(BM_ReferenceFlightStep80);

}  // namespace

BENCHMARK_MAIN();
