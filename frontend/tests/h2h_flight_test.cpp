// The game program flies the head-to-head match agreed in the tower: the flight document
// sets the flight up from the agreed match (head to head, the match's flag word, the own
// plane and country, the air start), the other player's lines come through the head-to-head
// link into the flight (its aircraft shows in a player slot, its hit lowers the own
// aircraft's health), the own lines go to it, and its leaving ends the flight with its
// message and brings the tower back. The other player is a loopback session the test plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/game_app.h"
#include "frontend/h2h_flight.h"
#include "frontend/h2h_link.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "frontend/sound_manager.h"
#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "platform/base/mmtime.h"
#include "platform/net/loopback/loopback_links.h"
#include "testsupport/headless_ui.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "sim/model/player_slots.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/two_sided_mission.h"
#include "frontend/tests/program_rig.h"

namespace {

namespace fs = std::filesystem;

struct H2HFlightSound : RoomSound {};

struct H2HFlightFixture : ::testing::Test, ProgramRig {
    H2HFlightSound sound;
    net::LoopbackH2HNetwork network;
    std::unique_ptr<net::H2HSession> peer;

    void SetUp() override {
        const fs::path support = Support();
        // The small theater as the European head-to-head terrain.
        const std::string odt = testsupport::WriteSmallTheater(support.string());
        ASSERT_FALSE(odt.empty());
        fs::rename(odt, support / "terhteur.odt");
        ASSERT_TRUE(Start(sound));
        // Connected: this side answered, the peer joined.
        network.nextPlayerId = 7057;
        g_H2HLink.SetSessionFactory([this] { return network.NewSession(); });
        ASSERT_TRUE(g_H2HLink.Answer("Ace", "ACE"));
        peer = network.NewSession();
        const auto found = peer->EnumSessions("");
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(peer->Join(found[0]), net::H2HResult::Ok);
        peer->CreatePlayer("BOB", "Bob");
        g_H2HLink.Poll();
        ASSERT_TRUE(g_H2HLink.IsConnected());
    }
    void TearDown() override {
        g_H2HLink.Close();
        g_H2HLink.SetSessionFactory(nullptr);
        g_HeadToHead = 0;
        Stop();
    }
    // A line of the peer's flight, written beside the own flight's line.
    static std::string PeerLine(const std::function<void()>& records) {
        const PktWriteCursor keep = g_PktWriteCursor;
        static char buffer[kPktLineSize];
        PktSetWriteBuffer(buffer, kPktLineSize);
        PktBeginFrame();
        records();
        const int32_t length = PktEndFrame(0, 1, 0);
        std::string line = length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
        g_PktWriteCursor = keep;
        return line;
    }
    int PeerLinesReceived() {
        int lines = 0;
        net::H2HMessage m;
        while (peer->Receive(m))
            if (m.kind == net::H2HMessage::Kind::Player && !m.bytes.empty() && m.bytes[0] == kHostEscape) ++lines;
        return lines;
    }
};

TEST_F(H2HFlightFixture, TheAgreedMatchIsFlownWithThePeer) {
    // Agreed: a P-47 (type 5) of country B against country A, in the air at 8000 ft.
    H2HSettings s;
    s.plane[0] = 5;
    s.country[0] = 1;
    s.country[1] = 0;
    s.altitude[0] = 8000;
    s.continuous = 0;
    const H2HMatch match = BuildH2HMatch(s, [](int32_t field, int32_t* x, int32_t* y) {
        *x = 20000 + field * 4000;
        *y = 30000;
        return true;
    });
    ASSERT_TRUE(match.airStart);
    AgreeH2HMatch(s, match);
    g_HeadToHead = 1;
    GetConfigDoc()->LeaveDocument(kDocFlight);
    ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 6));
    CFlyingDoc* doc = Flight();
    EXPECT_TRUE(box.reports.empty()) << (box.reports.empty() ? "" : box.reports[0].text);
    ASSERT_TRUE(doc->run().Running());
    EXPECT_TRUE(doc->run().Modes().headToHead);
    EXPECT_EQ(g_flightOptions, 1087);
    Aircraft& own = *g_aircraft[0];
    EXPECT_EQ(own.type, 5);
    EXPECT_EQ(own.country, 2);
    // At the start point (placed in flight, a step along its heading), facing the opponent.
    EXPECT_NEAR(own.posX, match.start.x, 400);
    EXPECT_NEAR(own.posY, match.start.y, 400);
    EXPECT_EQ(own.heading, match.start.heading);

    // The peer's aircraft, 1000 units ahead: a state record in its line, then its hit.
    ASSERT_TRUE(RunUntil([&] { return doc->phase() == CFlyingDoc::kNone; }, 300));
    const int32_t px = own.fineX + 16000, py = own.fineY;
    peer->Send(PeerLine([&] {
                   PktPutSeparator();
                   PktPutObjectState(57, 3, 1, px, py, own.altitude * 64 / 312, 0, 0, 0, 1 | 4, 0, 0, 0, 0);
               }),
               false);
    ASSERT_TRUE(RunUntil([] { return std::any_of(g_PlayerSlots.begin(), g_PlayerSlots.end(), [](const PlayerSlot& p) {
                                         return p.active && p.playerId >= 0;
                                     }); },
                         30));
    peer->Send(PeerLine([] { PktPutDestroyRecord(40, 15, 15, 15, 0, 0, 0); }), false);
    ASSERT_TRUE(RunUntil([&] { return own.hitPoints == 40; }, 30));
    // The own lines reach the peer (the first after ten seconds of the flight).
    ASSERT_TRUE(RunUntil([&] { return PeerLinesReceived() > 0; }, 900));

    // The peer leaves: the flight ends with its message, and the tower comes back.
    peer->Close();
    ASSERT_TRUE(RunUntil([&] { return doc->state() == CFlyingDoc::kEnded; }, 30));
    EXPECT_EQ(doc->run().outcome, kH2HOutcomeConnectionLost);
    ASSERT_TRUE(RunUntil([] { return GetConfigDoc() != nullptr && g_pCurrentDoc == GetConfigDoc(); }, 400));
    ASSERT_NE(g_pCurrentRoom, nullptr);
    EXPECT_EQ(g_pCurrentRoom->GetTitle(), "Head to Head");
}

}  // namespace
