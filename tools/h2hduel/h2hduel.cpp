// Flies a head-to-head duel headless between two copies of this tool over the real session
// (ENet on UDP): one answers, the other calls; they exchange the hello and the caller's
// settings, the answering side accepts, both build the match from their own side and fly
// it in real time as the program does (the match's start geometry, the weapons' records in
// the line), the in-flight lines going both ways. The two aircraft start facing each other
// and hold their heading on the autopilot; the answering side fires its guns the whole
// time, so that its hits reach the caller's aircraft through the line. Loss and delay can
// be put on the line each side receives.
//
//   h2hduel --answer [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]
//   h2hduel --call ADDRESS [--port P] [--seconds N] [--loss F] [--delay MS] [--seed N]
//
// At the end each side prints what it saw: lines sent, lines received and verified, lines
// refused, how far the other aircraft moved in its view, the hits it sent and took, and how
// the flight ended. A side
// whose peer leaves first ends its flight with the peer's "has disconnected" message.
// Exit status 0 when the duel was connected and the other aircraft was seen moving.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "aircraft/aircraft_types.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "flight/mission_flight.h"
#include "flight/stream_effects.h"
#include "flight/stream_weapon_hooks.h"
#include "frontend/h2h_flight.h"
#include "frontend/h2h_link.h"
#include "frontend/tests/support/h2h_flight_pump.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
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
    int hitsTaken = 0;
    void ShowMessage(const char* text, int colour) override {
        lastMessage = text;
        std::printf("flight message: %s\n", text);
        FlightStreamEffects::ShowMessage(text, colour);
    }
    void OwnAircraftDestroyed(int target, int reason, int propeller, int controls, int engineDamage, int fuelLeak,
                              int failureBits) override {
        ++hitsTaken;
        FlightStreamEffects::OwnAircraftDestroyed(target, reason, propeller, controls, engineDamage, fuelLeak,
                                                  failureBits);
    }
};

// The flight model's hooks of the duel: the flat world of the rig, the weapons, and an
// aircraft's end going to the flight (as the program's hooks do).
struct DuelHooks : WithWeapons<RecordingFlightHooks> {
    FlightRun* run = nullptr;
    void EndAircraftFlight(Aircraft& a, int reason) override {
        RecordingFlightHooks::EndAircraftFlight(a, reason);
        if (!run) return;
        Aircraft* keep = g_pCurAircraft;
        SelectAircraft(&a);
        run->EndAircraftFlight(reason);
        SelectAircraft(keep);
    }
};

// The weapons' records into the line, counting the hits sent to the other side.
struct DuelWeaponHooks : WithStreamRecords<WeaponHooks> {
    using WithStreamRecords<WeaponHooks>::WithStreamRecords;
    int hitsSent = 0;
    void PutDestroyRecord(int health, int reason, int propeller, int controls, int engineDamage, int fuelLeak,
                          int failures) override {
        ++hitsSent;
        WithStreamRecords<WeaponHooks>::PutDestroyRecord(health, reason, propeller, controls, engineDamage, fuelLeak,
                                                         failures);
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
        mine.separation = 6000;  // about 14 s apart, head on
        if (!g_H2HLink.Call(found[0], "Caller", "CAL", mine)) return std::fprintf(stderr, "h2hduel: call failed\n"), 1;
        while (!view.accepted && !late() && g_H2HLink.IsOpen()) {
            g_H2HLink.Poll();
            Sleep(10);
        }
        if (!view.accepted) return std::fprintf(stderr, "h2hduel: the match was not accepted\n"), 1;
    }
    // Both sides build the match from their own side: fields on a line 4000 units apart.
    const H2HMatch match = BuildH2HMatch(mine, [](int32_t field, int32_t* x, int32_t* y) {
        *x = field * 4000;
        *y = 0;
        return true;
    });
    std::printf("match: flags %d, field %d, start %d %d heading %d\n", match.flightFlags, match.takeOffField,
                match.start.x, match.start.y, match.start.heading);
    AgreeH2HMatch(mine, match);

    // ---- the flight, set up as the program sets up the agreed match ----
    FlightRig rig;
    FlightRun run;
    uint32_t now = 1000;
    rig.NewFlight(now);
    DuelHooks hooks;
    hooks.run = &run;
    hooks.record = false;
    hooks.groundObject = 0;
    SetFlightHooks(&hooks);
    MissionFlight flight{run};
    DuelEffects effects{run};
    effects.sendHeadToHeadLine = [&flight] { flight.SendPositionSample(); };
    SetFlightEffects(&effects);
    DuelWeaponHooks weapons{flight};
    SetWeaponHooks(&weapons);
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
    // The tool flies without the shape files: a fighter-sized stand-in for every type gives
    // the aircraft their size (the hit radius the guns test against: 6 units, 18 with the
    // factor).
    PlaneShape fighter;
    fighter.sizeWords = {144, 144};
    for (int type = 0; type < kPlaneTypeCount; ++type)
        if (!GetPlaneShape(type)) SetPlaneShape(type, &fighter);
    ApplyH2HMatch(mine, match);
    run.EnterFlight(H2HFlightModes(match), now);
    StartH2HMatchWorld(run, flight, match, now);
    Aircraft& own = *g_aircraft[0];
    std::printf("own aircraft: type %d, country %d, at %d %d, altitude %d, heading %d\n", own.type, own.country,
                own.posX, own.posY, own.altitudeCoarse, own.heading);
    SetAutopilot(1, own);
    if (answer) own.weaponState.firingUntil = static_cast<int32_t>(now) + 1000000;

    int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    bool seen = false;
    int sent = 0;
    double closest = -1;
    int32_t closestHeight = 0, closestOwn = 0;
    auto start = std::chrono::steady_clock::now();
    const int ticks = seconds * 60;
    for (int t = 0; t < ticks && run.Running(); ++t) {
        PumpH2HFlight(g_H2HLink, received);
        if (received.count > 0) run.hostDataWaiting = true;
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
            const double d = std::hypot(static_cast<double>(s.coarseX - own.posX), static_cast<double>(s.coarseY - own.posY));
            if (closest < 0 || d < closest) {
                closest = d;
                closestHeight = s.coarseZ;
                closestOwn = own.altitudeCoarse;
            }
            break;
        }
        // Real time: 60 ticks a second.
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * (t + 1)));
    }
    const double moved = std::hypot(static_cast<double>(lastX - firstX), static_cast<double>(lastY - firstY));
    std::printf("lines sent %d, received %d, refused %d (line checksum %d), other aircraft %s, moved %.0f\n", sent,
                g_PktReceiverStats.goodLines, g_H2HLink.RefusedMessages(), g_PktReceiverStats.rejectedLines,
                seen ? "seen" : "never seen", moved);
    std::printf("hits sent %d, hits taken %d, hit points left %d, rounds left %d\n", weapons.hitsSent,
                effects.hitsTaken, own.hitPoints, own.ammoRounds);
    std::printf("closest approach %.0f units, the other's height %d, the own %d\n", closest, closestHeight,
                closestOwn);
    std::printf("flight %s, outcome %d%s%s\n", run.Running() ? "still running" : "ended", run.outcome,
                effects.lastMessage.empty() ? "" : ", last message: ", effects.lastMessage.c_str());
    if (auto* s = dynamic_cast<net::EnetH2HSession*>(g_H2HLink.Session()))
        std::printf("datagrams dropped by the injected loss: %u\n", s->DroppedDatagrams());
    g_H2HLink.Close();
    SetWeaponHooks(nullptr);
    SetFlightEffects(nullptr);
    SetFlightHooks(nullptr);
    for (int type = 0; type < kPlaneTypeCount; ++type)
        if (GetPlaneShape(type) == &fighter) SetPlaneShape(type, nullptr);
    return seen && moved > 0 ? 0 : 1;
}
