// What a head-to-head flight sends: each side's in-flight lines during a two-aircraft
// dogfight (both aircraft in the air and turning hard, each side writing its own line as
// the flight's tick paces it, its guns firing half the time: each burst's gun-fire record
// goes out at once), counted in bytes per second of flight time, beside the
// budget of a 28.8 kbit/s modem. The time measured is the flight's own tick; the counters
// are the figures: sent_Bps (line bytes), wire_Bps (with the UDP, IP and ENet headers of one
// datagram per line) and budget_Bps. Each side's run aborts when it sends over the budget.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_check.h"
#include "bench/gun_line_flight.h"

namespace {

// A 28.8 kbit/s modem carries 3600 bytes a second at most (8 bits a byte, no framing).
constexpr double kModemBudgetBytesPerSecond = 28800.0 / 8.0;
// One datagram per line: IPv4 (20) and UDP (8) headers, ENet's protocol header (4, with its
// sent time) and the send-unreliable command (12).
constexpr double kDatagramOverheadBytes = 20 + 8 + 4 + 12;
constexpr int kTicksPerSecond = 60;
constexpr int kSeconds = 60;

struct H2HSide {
    double sentBytes = 0;
    double lines = 0;
    int ticks = 0;
    int bursts = 0;  // the ammunition level left (below full: the guns fired)
};

// One side's minute of dogfight: its own aircraft (slot 0) and the opponent (slot 1), both
// banked into a turn.
H2HSide FlySide(int country) {
    // The guns fire through the weapons, whose records go into the own line.
    GunLineFlight f;
    FlightRig& rig = f.rig;
    FlightRun& run = f.run;
    MissionFlight& flight = f.flight;
    const uint32_t& now = f.now;
    H2HSide side;
    Aircraft& own = rig.InAir(2, 1500 * 128, 8000, 200, 0);
    Aircraft& other = rig.InAir(2, 1600 * 128, 8000, 200, 1);
    own.country = static_cast<int16_t>(country);
    other.country = static_cast<int16_t>(3 - country);
    other.fineX = own.fineX + 20000;
    g_numAircraft = 2;
    flight.headToHeadPlayer = static_cast<int16_t>(country);
    flight.sendText = [&side](const char*, size_t n) {
        side.sentBytes += static_cast<double>(n);
        side.lines += 1;
    };
    FlightModeInput in;
    in.headToHead = true;
    run.EnterFlight(in, now);
    flight.BeginStream();
    // The first line leaves ten seconds in: the count starts there.
    for (int t = 0; t < 10 * kTicksPerSecond && run.Running(); ++t) run.FlightTick();
    side.sentBytes = side.lines = 0;
    for (int t = 0; t < kSeconds * kTicksPerSecond && run.Running(); ++t) {
        own.bank = static_cast<int16_t>(600 + (t % 240));
        // Bursts of four seconds, every eight.
        if (t % 480 == 0) own.weaponState.firingUntil = static_cast<int32_t>(now) + 240;
        other.bank = static_cast<int16_t>(-600 - (t % 180));
        run.FlightTick();
        ++side.ticks;
    }
    side.bursts = own.ammoRounds;
    return side;
}

void BM_HeadToHeadDogfightSend(benchmark::State& state) {
    const int country = static_cast<int>(state.range(0));
    H2HSide side;
    for (auto _ : state) {
        side = FlySide(country);
        benchmark::DoNotOptimize(std::as_const(side.sentBytes));
    }
    const double seconds = static_cast<double>(side.ticks) / kTicksPerSecond;
    BenchCheck(side.ticks == kSeconds * kTicksPerSecond, "the flight ran its minute");
    BenchCheck(side.lines >= 3 * kSeconds, "lines sent every 15 ticks");
    BenchCheck(side.bursts < 84, "the guns fired");
    const double sent = side.sentBytes / seconds;
    const double wire = (side.sentBytes + side.lines * kDatagramOverheadBytes) / seconds;
    BenchCheck(wire <= kModemBudgetBytesPerSecond, "within a 28.8 kbit/s modem's budget");
    state.counters["sent_Bps"] = sent;
    state.counters["wire_Bps"] = wire;
    state.counters["lines_per_s"] = side.lines / seconds;
    state.counters["budget_Bps"] = kModemBudgetBytesPerSecond;
}
BENCHMARK(BM_HeadToHeadDogfightSend)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
