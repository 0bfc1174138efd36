// The head-to-head connection against a scripted session (every message the peer could
// send, forged ones included) and two connections on the loopback: hello answered once,
// a settings message shows the dialog, chat, a player leaving, the session lost, the
// player-number rule, and the refusals of the unsafe input.
#include <gtest/gtest.h>

#include <deque>

#include "core/system.h"
#include "core/user.h"
#include "frontend/h2h_link.h"
#include "frontend/tests/support/h2h_flight_pump.h"
#include "net/flight_effects.h"
#include "net/host_message.h"
#include "net/pkt_stream.h"
#include "net/player_directory.h"
#include "platform/net/loopback/loopback_links.h"

namespace {

using net::H2HMessage;

// A session whose received messages the test writes, and whose sent ones it reads.
struct ScriptedSession : net::H2HSession {
    std::deque<H2HMessage>* inbox;
    std::vector<std::pair<std::string, bool>>* sent;
    uint32_t ownId;
    bool open = false;
    std::string created;
    ScriptedSession(std::deque<H2HMessage>* in, std::vector<std::pair<std::string, bool>>* out, uint32_t id)
        : inbox(in), sent(out), ownId(id) {}
    net::H2HResult Create(const std::string& name) override {
        created = name;
        open = true;
        return net::H2HResult::Ok;
    }
    std::vector<net::H2HSessionInfo> EnumSessions(const std::string&) override { return {{"Bob's Skyrend III", "x", 1}}; }
    net::H2HResult Join(const net::H2HSessionInfo&) override {
        open = true;
        return net::H2HResult::Ok;
    }
    uint32_t CreatePlayer(const std::string&, const std::string&) override { return ownId; }
    std::vector<net::H2HPlayerInfo> EnumPlayers() override { return {{ownId, "ME", "Me"}, {kPeer, "BOB", "Bob"}}; }
    bool Send(std::string_view bytes, bool guaranteed) override {
        sent->emplace_back(std::string(bytes), guaranteed);
        return true;
    }
    bool Receive(H2HMessage& out) override {
        if (inbox->empty()) return false;
        out = inbox->front();
        inbox->pop_front();
        return true;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    static constexpr uint32_t kPeer = 14112 + 9;  // player number 9
};

struct View : IH2HTowerView {
    std::vector<std::string> messages, chat;
    int receiveShown = 0, receiveHidden = 0, setupShown = 0, setupHidden = 0, accepted = 0;
    bool lastLocked = false;
    std::vector<H2HSettings> applied;
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void ShowReceiveCall(bool show) override { ++(show ? receiveShown : receiveHidden); }
    void ShowSetup(bool locked) override {
        ++setupShown;
        lastLocked = locked;
    }
    void HideSetup() override { ++setupHidden; }
    void ApplyPeerSettings(const H2HSettings& s) override { applied.push_back(s); }
    void OnPeerAccepted() override { ++accepted; }
    void AppendChat(const std::string& t) override { chat.push_back(t); }
};

struct FlightFx : FlightEffects {
    std::vector<std::string> shown;
    int ended = -1;
    void ShowMessage(const char* text, int) override { shown.emplace_back(text); }
    void EndFlight(int outcome) override { ended = outcome; }
};

// A peer's raw message as it arrives (class 15 or 1, written by a copy of this program).
std::string PeerRaw(int16_t cls, int16_t kind, const std::function<void(CHostMessage&)>& fields = nullptr) {
    CHostMessage m;
    m.Begin(1).PutMessageId(CHostMsgId(cls, kind));
    if (fields) fields(m);
    return m.Finish();
}

class H2HLinkTest : public ::testing::Test {
protected:
    std::deque<H2HMessage> inbox;
    std::vector<std::pair<std::string, bool>> sent;
    View view;
    CH2HLink link;
    uint32_t ownId = 7057;

    void SetUp() override {
        g_System.SetHostState(0);
        link.SetView(&view);
        link.SetSessionFactory([this] { return std::make_unique<ScriptedSession>(&inbox, &sent, ownId); });
    }
    void TearDown() override {
        link.Close();
        SetFlightEffects(nullptr);
    }
    void FromPeer(const std::string& bytes, uint32_t from = ScriptedSession::kPeer) {
        H2HMessage m;
        m.from = from;
        m.bytes = bytes;
        inbox.push_back(m);
    }
    void System(H2HMessage::Kind kind, uint32_t from = ScriptedSession::kPeer) {
        H2HMessage m;
        m.kind = kind;
        m.from = from;
        m.player = {from, "BOB", "Bob"};
        inbox.push_back(m);
    }
    // Answered, and the other player has joined.
    void Answered() {
        ASSERT_TRUE(link.Answer("Ace", "ACE"));
        System(H2HMessage::Kind::PlayerCreated);
        link.Poll();
        ASSERT_EQ(link.PeerId(), ScriptedSession::kPeer);
    }
    int Hellos() const {
        int n = 0;
        for (const auto& s : sent) n += s.first == PeerRaw(1, 6) ? 1 : 0;
        return n;
    }
};

TEST_F(H2HLinkTest, AnsweringCreatesTheSessionAndWaitsForThePlayer) {
    ASSERT_TRUE(link.Answer("Ace", "ACE"));
    auto* s = static_cast<ScriptedSession*>(link.Session());
    EXPECT_EQ(s->created, "Ace's Skyrend III");
    EXPECT_EQ(g_User.GetPlayerNumber(), 1);  // player id 7057 modulo 7056
    EXPECT_EQ(g_System.GetHostState(), 1);
    EXPECT_EQ(view.receiveShown, 1);
    const PlayerDirEntry* e = nullptr;
    ASSERT_EQ(PDIR_GetEntry(1, &e), 1);
    EXPECT_STREQ(e->handle, "Ace");

    System(H2HMessage::Kind::PlayerCreated);
    link.Poll();
    EXPECT_EQ(view.receiveHidden, 1);
    ASSERT_EQ(PDIR_GetEntry(9, &e), 1);
    EXPECT_STREQ(e->cpid, "BOB");
}

TEST_F(H2HLinkTest, HelloIsAnsweredOnce) {
    Answered();
    FromPeer(PeerRaw(1, 6));
    link.Poll();
    EXPECT_TRUE(link.HelloReceived());
    EXPECT_EQ(Hellos(), 1);
    FromPeer(PeerRaw(1, 6));
    link.Poll();
    EXPECT_EQ(Hellos(), 1);
    EXPECT_TRUE(sent[0].second);  // set-up messages travel guaranteed
}

// The first caller leaves and a second one calls the same session: its hello is answered
// too.
TEST_F(H2HLinkTest, ASecondCallerIsAnsweredHello) {
    Answered();
    FromPeer(PeerRaw(1, 6));
    link.Poll();
    ASSERT_EQ(Hellos(), 1);
    System(H2HMessage::Kind::PlayerDestroyed);
    link.Poll();
    EXPECT_FALSE(link.HelloReceived());
    System(H2HMessage::Kind::PlayerCreated);
    FromPeer(PeerRaw(1, 6));
    link.Poll();
    EXPECT_TRUE(link.HelloReceived());
    EXPECT_EQ(Hellos(), 2);
}

TEST_F(H2HLinkTest, PeersSettingsShowTheDialogSwappedAndBadOnesAreRefused) {
    Answered();
    H2HSettings theirs;
    theirs.plane[0] = 30;  // the sender's own plane
    theirs.plane[1] = 4;
    const std::string text = EncodeH2HSettings(theirs);
    FromPeer(PeerRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(text); }));
    link.Poll();
    ASSERT_EQ(view.applied.size(), 1u);
    EXPECT_EQ(view.applied[0].plane[0], 4);
    EXPECT_EQ(view.applied[0].plane[1], 30);
    EXPECT_EQ(view.setupShown, 1);
    EXPECT_FALSE(view.lastLocked);

    // Out of range: refused, nothing shown or applied.
    theirs.fuel[1] = 5000;
    const std::string bad = EncodeH2HSettings(theirs);
    FromPeer(PeerRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(bad); }));
    // A long string whose length runs past the end of the message.
    std::string cut = PeerRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(text); });
    cut.resize(cut.size() - 10);
    FromPeer(cut);
    link.Poll();
    EXPECT_EQ(view.applied.size(), 1u);
    EXPECT_EQ(view.setupShown, 1);
    EXPECT_EQ(link.RefusedMessages(), 2);
}

TEST_F(H2HLinkTest, ChatAcceptAndUnknownKinds) {
    Answered();
    FromPeer(PeerRaw(15, 2, [](CHostMessage& m) { m.PutShortString("hi\r\n"); }));
    FromPeer(PeerRaw(15, 1));
    FromPeer(PeerRaw(15, 9));             // a kind nobody sends
    FromPeer(PeerRaw(3, 6));              // a host message id
    FromPeer(std::string("ab\0cd", 5));   // not text
    FromPeer(PeerRaw(15, 1) + std::string("\0junk", 5));  // a message with more behind a NUL
    FromPeer("");
    link.Poll();
    ASSERT_EQ(view.chat.size(), 1u);
    EXPECT_EQ(view.chat[0], "\r\nBob: hi");
    EXPECT_EQ(view.accepted, 1);
    EXPECT_EQ(link.RefusedMessages(), 5);

    // Own chat: cut to what a short string carries, line end kept.
    ASSERT_TRUE(link.SendChat(std::string(300, 'x') + "\r\n"));
    CHostMessage r;
    r.FromText(sent.back().first);
    r.SetPosition(2);
    std::string line;
    r.GetShortString(line);
    EXPECT_EQ(line, std::string(82, 'x') + "\r\n");
}

TEST_F(H2HLinkTest, OnlyTheOtherPlayerIsHeard) {
    Answered();
    FromPeer(PeerRaw(15, 1), 4242);  // not the session's other player
    FromPeer(PeerRaw(15, 1), ownId);  // our own id, forged
    FromPeer(PeerRaw(1, 6), 0);
    link.Poll();
    EXPECT_EQ(view.accepted, 0);
    EXPECT_FALSE(link.HelloReceived());
    EXPECT_EQ(link.RefusedMessages(), 3);
    // A second "player created" does not replace the other player.
    System(H2HMessage::Kind::PlayerCreated, 4242);
    FromPeer(PeerRaw(15, 1), 4242);
    link.Poll();
    EXPECT_EQ(link.PeerId(), ScriptedSession::kPeer);
    EXPECT_EQ(view.accepted, 0);
}

TEST_F(H2HLinkTest, PlayerLeavingAndSessionLost) {
    Answered();
    System(H2HMessage::Kind::PlayerDestroyed);
    link.Poll();
    EXPECT_EQ(view.setupHidden, 1);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], "Bob has disconnected from the game.");
    const PlayerDirEntry* e = nullptr;
    EXPECT_EQ(PDIR_GetEntry(9, &e), 0);

    System(H2HMessage::Kind::SessionLost);
    link.Poll();
    EXPECT_EQ(view.messages.back(), "Session Lost");
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(g_System.GetHostState(), 0);
    // The tower takes a new call.
    EXPECT_TRUE(link.Answer("Ace", "ACE"));
}

TEST_F(H2HLinkTest, CallingSendsTheSettingsThenTheHello) {
    H2HSettings s;
    s.plane[0] = 12;
    auto found = link.Search("");
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(link.Call(found[0], "Me", "ME", s));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, PeerRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(EncodeH2HSettings(s)); }));
    EXPECT_EQ(sent[1].first, PeerRaw(1, 6));
    EXPECT_TRUE(link.HelloSent());
    EXPECT_EQ(view.setupShown, 1);
    EXPECT_TRUE(view.lastLocked);
    EXPECT_EQ(link.PeerId(), ScriptedSession::kPeer);
}

TEST_F(H2HLinkTest, FlightTakesLinesAndVoiceOnly) {
    Answered();
    FlightFx fx;
    SetFlightEffects(&fx);
    std::vector<std::string> voice;
    auto heard = [&](std::string_view v) { voice.emplace_back(v); };
    HostInputBuffer buffer;
    FromPeer("\x1b" "abc123\x1b");
    std::string v = " \x01\x02";  // flags 1, channel 2, 300 bytes: length bytes 2 and 44
    v += static_cast<char>(2);
    v += static_cast<char>(44);
    v += std::string(300, 'v');
    FromPeer(v);
    std::string shortVoice = v.substr(0, 100);  // its length does not match
    FromPeer(shortVoice);
    FromPeer(PeerRaw(15, 1));                   // a set-up message in flight
    FromPeer("\x1bxyz\x1b", 4242);              // a stranger's line
    EXPECT_EQ(PumpH2HFlight(link, buffer, heard), 0);
    EXPECT_EQ(std::string(buffer.text, static_cast<size_t>(buffer.count)), "\x1b" "abc123\x1b");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0].size(), 305u);
    EXPECT_EQ(link.RefusedMessages(), 3);

    // A line that does not fit the buffer is refused whole.
    buffer.count = kHostInputSize - 3;
    FromPeer("\x1b" "abcdef\x1b");
    EXPECT_EQ(PumpH2HFlight(link, buffer, heard), 1);
    EXPECT_EQ(buffer.count, kHostInputSize - 3);
    EXPECT_EQ(link.RefusedMessages(), 3);

    // The other player leaves: the flight says so and ends.
    System(H2HMessage::Kind::PlayerDestroyed);
    PumpH2HFlight(link, buffer, heard);
    ASSERT_FALSE(fx.shown.empty());
    EXPECT_EQ(fx.shown.back(), "Bob has disconnected from the game.");
    EXPECT_EQ(fx.ended, kH2HOutcomeConnectionLost);
}

TEST(H2HVoice, MessageForm) {
    EXPECT_TRUE(IsH2HVoiceMessage(std::string(" \x04\x00\x00\x01", 5) + "z"));
    EXPECT_TRUE(IsH2HVoiceMessage(std::string(" \x11\x00\x00\x00", 5)));  // film flag
    EXPECT_FALSE(IsH2HVoiceMessage(std::string(" \x03\x00\x00\x00", 5)));  // two flags
    EXPECT_FALSE(IsH2HVoiceMessage(std::string("!\x01\x00\x00\x00", 5)));
    EXPECT_FALSE(IsH2HVoiceMessage(std::string(" \x01\x00\x00\x02", 5) + "z"));
    EXPECT_FALSE(IsH2HVoiceMessage(std::string(" \x01\x00\x80\x00", 5)));
    EXPECT_FALSE(IsH2HVoiceMessage(" \x01"));
}

// Two connections on the in-process loopback, the answering one and the calling one: the
// whole set-up exchange, one side at a time (they share the program's globals, so each
// side's turn runs with its own).
TEST(H2HLoopback, TwoConnectionsAgreeAMatch) {
    net::LoopbackH2HNetwork network;
    network.nextPlayerId = 100;
    View answerView, callView;
    CH2HLink answer, call;
    answer.SetView(&answerView);
    call.SetView(&callView);
    answer.SetSessionFactory([&] { return network.NewSession(); });
    call.SetSessionFactory([&] { return network.NewSession(); });
    ASSERT_TRUE(answer.Answer("Ace", "ACE"));
    auto found = call.Search("");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Ace's Skyrend III");
    H2HSettings mine;
    mine.plane[0] = 20;
    mine.country[0] = 2;
    ASSERT_TRUE(call.Call(found[0], "Bob", "BOB", mine));
    EXPECT_EQ(call.PeerId(), 100u);
    answer.Poll();  // the player, the settings, the hello
    EXPECT_EQ(answer.PeerId(), 101u);
    EXPECT_EQ(answerView.receiveHidden, 1);
    ASSERT_EQ(answerView.applied.size(), 1u);
    EXPECT_EQ(answerView.applied[0].plane[1], 20);
    EXPECT_EQ(answerView.applied[0].country[1], 2);
    EXPECT_TRUE(answer.HelloReceived());
    EXPECT_TRUE(answer.HelloSent());
    call.Poll();
    EXPECT_TRUE(call.HelloReceived());
    EXPECT_TRUE(answer.SendAccept());
    call.Poll();
    EXPECT_EQ(callView.accepted, 1);
    EXPECT_EQ(answer.RefusedMessages() + call.RefusedMessages(), 0);
    answer.Close();
    call.Poll();
    EXPECT_EQ(callView.messages.back(), "Session Lost");
}

}  // namespace
