// Flies a head-to-head duel headless between two copies of this tool over the real session
// (ENet on UDP): one answers, the other calls; they exchange the hello and the caller's
// settings, the answering side accepts, both build the match from their own side and fly
// it in real time, each side's aircraft on its autopilot in a turn, the in-flight lines
// going both ways. Loss and delay can be put on the line each side receives.
//
//   h2hduel --answer [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]
//   h2hduel --call ADDRESS [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]
//
// At the end each side prints what it saw: lines sent, lines received and verified, lines
// refused, how far the other aircraft moved in its view, and how the flight ended. A side
// whose peer leaves first ends its flight with the peer's "has disconnected" message.
// Exit status 0 when the duel was connected and the other aircraft was seen moving.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/game_clock.h"
#include "core/system.h"
#include "flight/mission_flight.h"
#include "flight/stream_effects.h"
#include "frontend/h2h_link.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_rig.h"

namespace {

struct DuelView : IH2HTowerView {
    bool accepted = false, settingsShown = false;
    H2HSettings settings;
    std::string lastMessage;
    void ShowMessage(const std::string& t) override {
        lastMessage = t;
        std::printf("message: %s\n", t.c_str());
    }
    void ShowReceiveCall(bool) override {}
    void ShowSetup(bool) override {}
    void HideSetup() override {}
    void ApplyPeerSettings(const H2HSettings& s) override {
        settings = s;
        settingsShown = true;
    }
    void OnPeerAccepted() override { accepted = true; }
    void AppendChat(const std::string& t) override { std::printf("chat: %s\n", t.c_str()); }
};

struct DuelEffects : FlightStreamEffects {
    using FlightStreamEffects::FlightStreamEffects;
    std::string lastMessage;
    void ShowMessage(const char* text, int colour) override {
        lastMessage = text;
        std::printf("flight message: %s\n", text);
        FlightStreamEffects::ShowMessage(text, colour);
    }
};

int Usage() {
    std::fprintf(stderr,
                 "usage: h2hduel --answer [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]\n"
                 "       h2hduel --call ADDRESS [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]\n");
    return 2;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

int main(int argc, char** argv) {
    bool answer = false;
    std::string address;
    net::EnetH2HOptions options;
    int seconds = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--answer") answer = true;
        else if (a == "--call" && more) address = argv[++i];
        else if (a == "--port" && more) options.sessionPort = static_cast<uint16_t>(std::atoi(argv[++i]));
        else if (a == "--seconds" && more) seconds = std::atoi(argv[++i]);
        else if (a == "--loss" && more) options.fault.lossChance = std::atof(argv[++i]);
        else if (a == "--delay" && more) options.fault.delayMs = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (a == "--seed" && more) options.fault.seed = static_cast<uint32_t>(std::atoi(argv[++i]));
        else return Usage();
    }
    if (answer == !address.empty() || seconds < 1) return Usage();
    options.searchPort = static_cast<uint16_t>(options.sessionPort + 1);

    DuelView view;
    g_H2HLink.SetView(&view);
    g_H2HLink.SetSessionFactory([options] { return std::make_unique<net::EnetH2HSession>(options); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto late = [&] { return std::chrono::steady_clock::now() > deadline; };

    // ---- connect and agree the match ----
    H2HSettings mine;
    if (answer) {
        if (!g_H2HLink.Answer("Answerer", "ANS")) return std::fprintf(stderr, "h2hduel: cannot answer\n"), 1;
        std::printf("answering on port %u\n", options.sessionPort);
        while (!(view.settingsShown && g_H2HLink.HelloReceived()) && !late()) {
            g_H2HLink.Poll();
            Sleep(10);
        }
        if (!view.settingsShown) return std::fprintf(stderr, "h2hduel: nobody called\n"), 1;
        mine = view.settings;
        g_H2HLink.SendAccept();
    } else {
        std::vector<net::H2HSessionInfo> found;
        while (found.empty() && !late()) found = g_H2HLink.Search(address);
        if (found.empty()) return std::fprintf(stderr, "h2hduel: no session at %s\n", address.c_str()), 1;
        std::printf("calling %s\n", found[0].name.c_str());
        mine.country[0] = 1;  // B against A
        mine.country[1] = 0;
        mine.separation = 3000;
        if (!g_H2HLink.Call(found[0], "Caller", "CAL", mine)) return std::fprintf(stderr, "h2hduel: call failed\n"), 1;
        while (!view.accepted && !late() && g_H2HLink.IsOpen()) {
            g_H2HLink.Poll();
            Sleep(10);
        }
        if (!view.accepted) return std::fprintf(stderr, "h2hduel: the match was not accepted\n"), 1;
    }
    // Both sides build the match from their own side: fields on a line 40000 units apart.
    const H2HMatch match = BuildH2HMatch(mine, [](int32_t field, int32_t* x, int32_t* y) {
        *x = field * 4000;
        *y = 0;
        return true;
    });
    std::printf("match: flags %d, field %d, start %d %d heading %d\n", match.flightFlags, match.takeOffField,
                match.start.x, match.start.y, match.start.heading);

    // ---- the flight ----
    FlightRig rig;
    FlightRun run;
    MissionFlight flight{run};
    DuelEffects effects{run};
    SetFlightEffects(&effects);
    uint32_t now = 1000;
    rig.NewFlight(now);
    Aircraft& own = rig.InAir(mine.plane[0], 1500 * 128, 8000, 200, 0);
    own.country = static_cast<int16_t>(mine.country[0] + 1);
    own.fineX = match.start.x * 16;
    own.fineY = match.start.y * 16;
    own.heading = static_cast<int16_t>(match.start.heading);
    g_numAircraft = 1;
    run.clock = [&now] { return ++now; };
    flight.headToHeadPlayer = static_cast<int16_t>(net::H2HPlayerNumber(g_H2HLink.OwnId()));
    HostInputBuffer received;
    flight.sendText = [](const char* t, size_t n) { g_H2HLink.SendText(std::string_view(t, n)); };
    flight.readHost = [&received](uint8_t* buf, size_t n) {
        const size_t k = std::min(n, static_cast<size_t>(received.count));
        std::memcpy(buf, received.text, k);
        std::memmove(received.text, received.text + k, static_cast<size_t>(received.count) - k);
        received.count -= static_cast<int32_t>(k);
        return k;
    };
    FlightModeInput in;
    in.headToHead = true;
    run.EnterFlight(in, now);
    flight.BeginStream();
    g_H2HLink.SetVoiceSink(nullptr);

    int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    bool seen = false;
    int sent = 0;
    auto start = std::chrono::steady_clock::now();
    const int ticks = seconds * 60;
    for (int t = 0; t < ticks && run.Running(); ++t) {
        g_H2HLink.PollFlight(received);
        if (received.count > 0) run.hostDataWaiting = true;
        own.bank = static_cast<int16_t>(answer ? 450 : -450);
        run.FlightTick();
        sent = flight.linesSent;
        for (const PlayerSlot& s : g_PlayerSlots) {
            if (!s.active || s.playerId < 0) continue;
            if (!seen) {
                firstX = s.coarseX;
                firstY = s.coarseY;
                seen = true;
            }
            lastX = s.coarseX;
            lastY = s.coarseY;
            break;
        }
        // Real time: 60 ticks a second.
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * (t + 1)));
    }
    const double moved = std::hypot(static_cast<double>(lastX - firstX), static_cast<double>(lastY - firstY));
    std::printf("lines sent %d, received %d, refused %d (line checksum %d), other aircraft %s, moved %.0f\n", sent,
                g_PktReceiverStats.goodLines, g_H2HLink.RefusedMessages(), g_PktReceiverStats.rejectedLines,
                seen ? "seen" : "never seen", moved);
    std::printf("flight %s, outcome %d%s%s\n", run.Running() ? "still running" : "ended", run.outcome,
                effects.lastMessage.empty() ? "" : ", last message: ", effects.lastMessage.c_str());
    if (auto* s = dynamic_cast<net::EnetH2HSession*>(g_H2HLink.Session()))
        std::printf("datagrams dropped by the injected loss: %u\n", s->DroppedDatagrams());
    g_H2HLink.Close();
    SetFlightEffects(nullptr);
    return seen && moved > 0 ? 0 : 1;
}
