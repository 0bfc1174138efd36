// Dispatch throughput of received in-flight lines: a busy online flight's mix of kind
// records (acknowledgements, refreshes, gun fire, impacts, flak, control states) and eight
// long-form state records per line. The reference is the line checksum over the same bytes,
// the pass every received line gets before it is dispatched. Each run checks what the
// dispatch did and aborts on a wrong result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/host_number.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"
#include "sim/model/player_slots.h"

namespace {

constexpr int kLines = 64;
constexpr int kPlanesPerLine = 8;

// Codes one small value as a single character by adding kHostCodeBase, so v plus the base must fit
// in a char.
std::string B(int v) { return std::string(1, static_cast<char>(v + kHostCodeBase)); }
// HostEncodeNumber fills d and returns the length, which alone bounds the string; no terminator is
// relied on.
std::string N(int sizeCode, uint32_t v) {
    char d[5];
    return std::string(d, static_cast<size_t>(HostEncodeNumber(d, sizeCode, v)));
}

// Counts what the handlers do.
class CountingEffects : public FlightEffects {
public:
    long gunFire = 0, impacts = 0, flak = 0, messages = 0;
    void ShowRemoteGunFire(int, int, int, int) override { ++gunFire; }
    void AddImpactObject(int32_t, int32_t, uint32_t, int) override { ++impacts; }
    void StartEffect(NetEffect e, int32_t, int32_t, int32_t) override {
        // Other effects are passed over, so they cannot upset the flak total compared after the
        // run.
        if (e == NetEffect::FlakBurst) ++flak;
    }
    void ShowMessage(const char*, int) override { ++messages; }
};

// A long-form state record (mode 1) of player p near the reference position.
std::string PlaneRecord(int p, int line) {
    const uint32_t X = 32767 + static_cast<uint32_t>(p * 100 + line), Y = 32767 - static_cast<uint32_t>(p * 50);
    const uint32_t Z = 32767 + 200;
    // X takes bits 12 to 27, and Y is split: its top four bits go here, its low twelve into u. For
    // p = 1, Y is 32717 (0x7FCD), so t gets 7 and u gets 0xFCD. The fields are joined by OR, so
    // each must stay within its width; X reaches at most 33530.
    const uint32_t t = 3u | (static_cast<uint32_t>(p % 3) << 7) | (X << 12) | ((Y >> 12) << 28);
    const uint32_t u = (Y & 0xFFFu) | (Z << 12) | (1u << 28);
    const uint32_t b = 700u | (static_cast<uint32_t>((p * 37) % 900) << 16);
    return N(1, static_cast<uint32_t>(p + 1)) + N(4, t) + N(4, u) + N(4, b) + "K";
}

struct Mix {
    std::vector<std::string> lines;  // without ESCs, checksum included
    long gunFire = 0, impacts = 0, flak = 0;
};

Mix BuildMix() {
    Mix m;
    for (int i = 0; i < kLines; ++i) {
        std::string body = B(i % 43) + B(0) + N(1, static_cast<uint32_t>(i * 8));
        body += "-" + B(1);
        body += "&" + N(1, static_cast<uint32_t>(1 + i % kPlanesPerLine));
        body += ":" + N(1, static_cast<uint32_t>(1 + i % 5));
        // These tallies must follow the records appended to the body. Over 64 lines they come to
        // 64 gun fire records, 16 impacts and 22 flak bursts.
        ++m.gunFire;
        if (i % 4 == 0) {
            const uint32_t w = (2048u + 10u) | ((2048u + 20u) << 12) | (1u << 24) | (2u << 26);
            body += "/" + N(4, w);
            ++m.impacts;
        }
        if (i % 3 == 0) {
            body += "E" + N(4, 2100u | (2000u << 12)) + B(32);
            ++m.flak;
        }
        // The player number cycles through 1 to 8, so every plane gets this record, and its 0x3C5
        // is what the slot check later expects in markings.
        body += "D" + N(1, static_cast<uint32_t>(1 + i % kPlanesPerLine)) + N(1, 0x3C5);
        body += " ";
        for (int p = 0; p < kPlanesPerLine; ++p) body += PlaneRecord(p, i);
        // Comes last because the sum covers everything appended before it. Size code 2 makes three
        // characters, which the reference benchmark strips again.
        body += N(2, HostChecksum(kHostIncomingSeed, body.data(), body.size()));
        m.lines.push_back(body);
    }
    return m;
}

const Mix& TheMix() {
    // Built on the first call and then shared. Both benchmarks fetch it before their timed loop,
    // so building is not measured.
    static const Mix mix = BuildMix();
    return mix;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "stream_bench: %s\n", what);
        std::abort();
    }
}

// The library may call a benchmark function several times with different iteration counts, so each
// call must start from the same state.
void StartFlight() {
    PktReset();
    PktResetStream();
    PktSetMode(1);
    ResetFlightGlobals();
    ResetPlayerSlots();
    g_PlayerSlotCount = kOfflinePlayerSlots;
    g_offlineSim = 0;
    g_headToHead = 0;
    g_gameTick = 10000;
}

void BM_DispatchLines(benchmark::State& state) {
    const Mix& mix = TheMix();
    CountingEffects fx;
    SetFlightEffects(&fx);
    StartFlight();
    long rounds = 0;
    for (auto _ : state) {
        for (const std::string& line : mix.lines) {
            ++g_gameTick;
            // PktDispatchLine takes no line argument and relies on the stream state left by this
            // call, so the order must stay.
            if (!PktVerifyLine(line.data(), static_cast<int32_t>(line.size()))) Check(false, "a line was rejected");
            PktDispatchLine();
            PktBeginFrame();
        }
        ++rounds;
    }
    Check(fx.messages == 0, "a record was malformed");
    // The mix holds totals for one pass over the lines, hence the factor rounds.
    Check(fx.gunFire == mix.gunFire * rounds, "gun fire records missing");
    Check(fx.impacts == mix.impacts * rounds, "impacts missing");
    Check(fx.flak == mix.flak * rounds, "flak bursts missing");
    for (int p = 0; p < kPlanesPerLine; ++p) {
        const int i = FindPlayerSlot(static_cast<int16_t>(p + 1));
        Check(i >= 0, "a player has no slot");
        const PlayerSlot& s = g_PlayerSlots[static_cast<size_t>(i)];
        Check(s.active == 1 && s.type == 2 && s.markings % 0x4000 == 0x3C5, "slot state wrong");
        // The last line dispatched has index 63 and sets the final position: for p = 2 the offset
        // from 32767 is 263, reported as 4208.
        Check(s.reportedX == (p * 100 + kLines - 1) * 16, "slot position wrong");
    }
    // fx is a local, so the global hook must be cleared before it goes out of scope.
    SetFlightEffects(nullptr);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DispatchLines);

// Reference: the checksum pass over the same lines.
void BM_ChecksumLines(benchmark::State& state) {
    const Mix& mix = TheMix();
    for (auto _ : state) {
        for (const std::string& line : mix.lines) {
            const size_t body = line.size() - 3;
            const uint32_t sum = HostChecksum(kHostIncomingSeed, line.data(), body);
            Check(static_cast<int32_t>(sum) == HostDecodeNumber(line.data() + body, 2), "checksum");
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ChecksumLines);

}  // namespace

BENCHMARK_MAIN();
