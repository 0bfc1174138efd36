// The online flight's stream between two players through the host. One player is a real
// flight (its own aircraft in the air and turning, its guns firing half the time, each tick
// as the flight paces it), the other sends the lines the game sends at its pace (one a
// second with its position); the host relays between them. Counted per second of flight
// time for the flying player: up_Bps (his lines to the host), down_Bps (the host's lines to
// him), each with the TCP and IP headers of one segment per line (wire_up_Bps,
// wire_down_Bps), beside the budget of a 28.8 kbit/s modem. The run aborts when a direction
// goes over the budget.
//
// The host's relay time per message: a player's in-flight line taken and relayed to the
// other of his flight, beside a chat line of the front end taken and relayed to the other
// player of the room, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_check.h"
#include "bench/gun_line_flight.h"
#include "net/host_codec.h"
#include "net/host_message.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "platform/net/host_login.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "tools/host/host_core.h"

namespace {

// A 28.8 kbit/s modem carries 3600 bytes a second each way at most.
constexpr double kModemBudgetBytesPerSecond = 28800.0 / 8.0;
// One TCP segment per line: IPv4 (20) and TCP (20) headers.
constexpr double kSegmentOverheadBytes = 20 + 20;
constexpr int kTicksPerSecond = 60;
constexpr int kSeconds = 60;

std::string Frame(CHostMessage& m) {
    const char* text = m.Finish();
    return std::string(text, static_cast<size_t>(m.GetPosition()));
}
CHostMessage Bare(int cls, int kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(static_cast<int16_t>(cls), static_cast<int16_t>(kind)));
    return m;
}

// A host with two players in arena 1: logged in, entered, at their fields.
struct TwoPlayers {
    std::unique_ptr<host::HostCore> core;
    int anna = 0, bert = 0;

    explicit TwoPlayers(int roomA = 1001, int roomB = 2011, int countryB = 2) {
        host::HostSettings settings;
        settings.players.push_back(host::HostPlayer{"anna", "ok:a", "ANN", "Anna", 1});
        settings.players.push_back(host::HostPlayer{"bert", "ok:b", "BRT", "Bert", countryB});
        core = std::make_unique<host::HostCore>(
            settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
        anna = Enter("anna", "a", roomA);
        bert = Enter("bert", "b", roomB);
    }
    int Enter(const char* name, const char* password, int field) {
        const int sid = core->Open();
        core->Receive(sid, MakeLoginLine(name, password));
        CHostMessage version = Bare(2, 13);
        version.PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer);
        const std::string v = Frame(version);
        core->Receive(sid, v);
        CHostMessage choose = Bare(3, 4);
        choose.PutNumber(1, 1);
        core->Receive(sid, Frame(choose));
        CHostMessage entry = Bare(2, 28);
        core->Receive(sid, Frame(entry));
        core->Receive(sid, v);
        CHostMessage move = Bare(3, 2);
        move.PutNumber(3, static_cast<uint32_t>(field));
        core->Receive(sid, Frame(move));
        core->TakeOutput(sid);
        return sid;
    }
    void Fly(int sid) {
        CHostMessage fly = Bare(3, 5);
        core->Receive(sid, Frame(fly));
    }
};

// The other player's line as the game writes it: mode 0, its position, its type's answer.
std::string OtherLine(int sequence, int32_t x, int32_t y, int32_t z, int heading, bool withType) {
    static char buffer[kPktLineSize];
    const PktWriteCursor keep = g_PktWriteCursor;
    const int32_t reserved = g_PktReservedBlock;
    const PktLink link = g_PktLink;
    PktSetLink(PktLink::Online);
    PktSetWriteBuffer(buffer, kPktLineSize);
    PktBeginFrame();
    PktReserveHeader();
    const int32_t block = g_PktReservedBlock;
    if (withType) {
        for (const char c : {'@', '3', '!'}) PktPutKind(c - 33);
        PktPutByte(5);
    }
    PktPutKind(20);
    PktPutNumber(1, 0x3CF);
    const int32_t end = g_PktWriteCursor.pos;
    g_PktWriteCursor.pos = block;
    PktPutOwnPosition(x, y, z, heading, 0, 0, 0, 0);
    g_PktWriteCursor.pos = end;
    const int32_t length = PktEndFrame(sequence % 43, 0, 0);
    std::string line(buffer, static_cast<size_t>(length > 0 ? length : 0));
    g_PktWriteCursor = keep;
    g_PktReservedBlock = reserved;
    PktSetLink(link);
    return line;
}

struct StreamFigures {
    double up = 0, down = 0, linesUp = 0, linesDown = 0;
    int ticks = 0;
    int slotsSeen = 0;
    bool fired = false;  // the own guns' bullets were in flight
};

StreamFigures FlyThroughTheHost() {
    TwoPlayers host;
    host.Fly(host.anna);
    host.Fly(host.bert);
    // The launch and the front-end messages before the flight are not the stream's.
    host.core->TakeOutput(host.anna);
    host.core->TakeOutput(host.bert);

    GunLineFlight gunLine;
    FlightRun& run = gunLine.run;
    MissionFlight& flight = gunLine.flight;
    const uint32_t& now = gunLine.now;
    StreamFigures f;
    std::string toHost, fromHost;
    flight.sendText = [&](const char* text, size_t n) {
        toHost.append(text, n);
        f.up += static_cast<double>(n);
        f.linesUp += 1;
    };
    flight.readHost = [&fromHost](uint8_t* buf, size_t n) {
        const size_t k = std::min(n, fromHost.size());
        std::memcpy(buf, fromHost.data(), k);
        fromHost.erase(0, k);
        return k;
    };
    // The launch's flight-start block as the room reads it (mode 0, the player's own plane,
    // the default start), then the flight and its own aircraft.
    const std::string start = "!!!!!!\"";
    PktSetReadLine(start.data(), static_cast<int32_t>(start.size()));
    BenchCheck(PktOnFlightStart() == 0, "the flight-start block read");
    FlightModeInput in;
    in.connected = true;
    run.EnterFlight(in, now);
    Aircraft& own = gunLine.rig.InAir(2, 1500 * 128, 8000, 200, 0);
    own.country = 1;
    g_numAircraft = 1;
    flight.BeginStream();
    int sequence = 0;
    for (int t = 0; t < kSeconds * kTicksPerSecond && run.Running(); ++t) {
        own.bank = static_cast<int16_t>(600 + (t % 240));
        if (t % 480 == 0) own.weaponState.firingUntil = static_cast<int32_t>(now) + 240;
        run.FlightTick();
        ++f.ticks;
        f.fired = f.fired || own.weaponState.bulletsInFlight != 0;
        if (!toHost.empty()) host.core->Receive(host.anna, std::exchange(toHost, {}));
        if (t % kTicksPerSecond == 30) {
            ++sequence;
            host.core->Receive(host.bert, OtherLine(sequence, own.fineX + 40000, own.fineY, 8000 * 64 / 312, 900,
                                                    sequence < 3));
            host.core->TakeOutput(host.bert);
        }
        const std::string out = host.core->TakeOutput(host.anna);
        if (!out.empty()) {
            f.down += static_cast<double>(out.size());
            // Each line has an opening and a closing ESC.
            for (const char c : out) f.linesDown += c == kHostEscape ? 0.5 : 0;
            fromHost += out;
            run.hostDataWaiting = true;
        }
    }
    for (int s = 0; s < g_PlayerSlotCount && s < kPlayerSlotMax; ++s)
        if (g_PlayerSlots[static_cast<size_t>(s)].playerId == host.core->PlayerIdOf(host.bert)) ++f.slotsSeen;
    return f;
}

void BM_OnlineFlightStreamThroughTheHost(benchmark::State& state) {
    StreamFigures f;
    for (auto _ : state) {
        f = FlyThroughTheHost();
        benchmark::DoNotOptimize(std::as_const(f.up));
    }
    const double seconds = static_cast<double>(f.ticks) / kTicksPerSecond;
    BenchCheck(f.ticks == kSeconds * kTicksPerSecond, "the flight ran its minute");
    BenchCheck(f.linesUp >= kSeconds, "a line a second at least to the host");
    BenchCheck(f.slotsSeen == 1, "the other player's aircraft came through the host");
    BenchCheck(f.fired, "the own guns fired");
    const double wireUp = (f.up + f.linesUp * kSegmentOverheadBytes) / seconds;
    const double wireDown = (f.down + f.linesDown * kSegmentOverheadBytes) / seconds;
    BenchCheck(wireUp <= kModemBudgetBytesPerSecond, "up within a 28.8 kbit/s modem");
    BenchCheck(wireDown <= kModemBudgetBytesPerSecond, "down within a 28.8 kbit/s modem");
    state.counters["up_Bps"] = f.up / seconds;
    state.counters["down_Bps"] = f.down / seconds;
    state.counters["wire_up_Bps"] = wireUp;
    state.counters["wire_down_Bps"] = wireDown;
    state.counters["budget_Bps"] = kModemBudgetBytesPerSecond;
}
BENCHMARK(BM_OnlineFlightStreamThroughTheHost)->Unit(benchmark::kMillisecond);

// Bert's message taken by the host and what it relays to anna, once per iteration.
void RelayFromBert(benchmark::State& state, TwoPlayers& host, const std::string& message) {
    size_t relayed = 0;
    for (auto _ : state) {
        host.core->Receive(host.bert, message);
        relayed += host.core->TakeOutput(host.anna).size();
        host.core->TakeOutput(host.bert);
    }
    BenchCheck(relayed > 0, "the message reached the other player");
    state.SetItemsProcessed(state.iterations());
}

// The host's relay of one in-flight line to the other player of the flight.
void BM_HostRelaysAFlightLine(benchmark::State& state) {
    TwoPlayers host;
    host.Fly(host.anna);
    host.Fly(host.bert);
    host.core->Receive(host.bert, OtherLine(1, 500000, 600000, 7000, 900, true));
    host.core->TakeOutput(host.anna);
    host.core->TakeOutput(host.bert);
    RelayFromBert(state, host, OtherLine(2, 500100, 600200, 7000, 900, false));
}
BENCHMARK(BM_HostRelaysAFlightLine);

// Reference: a chat line of the front end relayed to the other player of the room.
void BM_HostRelaysAChatLine(benchmark::State& state) {
    TwoPlayers host(1001, 1001, 1);  // one country's field, where both talk
    CHostMessage chat = Bare(1, 1);
    chat.PutByte(0).PutShortString("Bandits at angels ten, over the Channel coast");
    host.core->TakeOutput(host.anna);
    RelayFromBert(state, host, Frame(chat));
}
BENCHMARK(BM_HostRelaysAChatLine);

}  // namespace

BENCHMARK_MAIN();
