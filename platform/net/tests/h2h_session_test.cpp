// The head-to-head session: the in-process loopback, and two ENet sessions on 127.0.0.1
// (search by address, join, introductions, messages both ways, a full session refused,
// a goodbye, and loss injected on the line).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/net/h2h_session.h"
#include "platform/net/loopback/loopback_links.h"

namespace {

using net::H2HMessage;

// Polls until pred holds, or 30 s passed on a machine too loaded to answer at all (the ENet
// tests wait for the line, not a clock: the bound only ends a test that would hang).
bool PollUntil(const std::function<bool()>& pred) {
    for (int i = 0; i < 6000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

TEST(LoopbackH2H, CreateFindJoinTalkAndClose) {
    net::LoopbackH2HNetwork network;
    network.nextPlayerId = 7057;
    auto answer = network.NewSession();
    auto call = network.NewSession();
    ASSERT_EQ(answer->Create("ACE's Skyrend III"), net::H2HResult::Ok);
    const uint32_t a = answer->CreatePlayer("ACE", "Ace Pilot");
    EXPECT_EQ(net::H2HPlayerNumber(a), 1);  // 7057 modulo 7056
    auto found = call->EnumSessions("");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "ACE's Skyrend III");
    ASSERT_EQ(call->Join(found[0]), net::H2HResult::Ok);
    EXPECT_TRUE(call->EnumSessions("").empty());  // full sessions are not offered
    const uint32_t c = call->CreatePlayer("BOB", "Bob");
    EXPECT_EQ(call->EnumPlayers().size(), 2u);

    H2HMessage m;
    ASSERT_TRUE(answer->Receive(m));
    EXPECT_EQ(m.kind, H2HMessage::Kind::PlayerCreated);
    EXPECT_EQ(m.player.longName, "Bob");
    EXPECT_TRUE(call->Send("hello", true));
    ASSERT_TRUE(answer->Receive(m));
    EXPECT_EQ(m.kind, H2HMessage::Kind::Player);
    EXPECT_EQ(m.from, c);
    EXPECT_EQ(m.bytes, "hello");

    answer->Close();
    ASSERT_TRUE(call->Receive(m));  // the answering player created before the join
    EXPECT_EQ(m.kind, H2HMessage::Kind::PlayerCreated);
    EXPECT_EQ(m.from, a);
    ASSERT_TRUE(call->Receive(m));
    EXPECT_EQ(m.kind, H2HMessage::Kind::PlayerDestroyed);
    ASSERT_TRUE(call->Receive(m));
    EXPECT_EQ(m.kind, H2HMessage::Kind::SessionLost);
    EXPECT_FALSE(call->Send("x", false));
}

// A fixed pair of ports per process, so that parallel test programs do not meet.
uint16_t SearchPort() { return static_cast<uint16_t>(30000 + (getpid() % 20000)); }

struct EnetPair {
    net::EnetH2HSession answer;
    net::EnetH2HSession call;
    uint32_t answerId = 0, callId = 0;
    explicit EnetPair(net::EnetH2HOptions callOptions = {})
        : answer(Options()), call(With(callOptions)) {}
    static net::EnetH2HOptions Options() {
        net::EnetH2HOptions o;
        o.sessionPort = 0;
        o.searchPort = SearchPort();
        o.searchTimeoutMs = 3000;
        return o;
    }
    static net::EnetH2HOptions With(net::EnetH2HOptions o) {
        o.sessionPort = 0;
        o.searchPort = SearchPort();
        o.searchTimeoutMs = 3000;
        return o;
    }
    bool Connect() {
        if (answer.Create("ACE's Skyrend III") != net::H2HResult::Ok) return false;
        answerId = answer.CreatePlayer("ACE", "Ace");
        std::vector<net::H2HSessionInfo> found;
        std::atomic<bool> done{false};
        std::thread t([&] {
            found = call.EnumSessions("127.0.0.1");
            done = true;
        });
        PollUntil([&] {
            H2HMessage m;
            answer.Receive(m);
            return done.load();
        });
        t.join();
        if (found.size() != 1 || found[0].name != "ACE's Skyrend III") return false;
        std::thread j([&] { EXPECT_EQ(call.Join(found[0]), net::H2HResult::Ok); });
        // The answering side must be serviced while the caller waits for the connection.
        PollUntil([&] {
            H2HMessage m;
            answer.Receive(m);
            return call.IsOpen();
        });
        j.join();
        callId = call.CreatePlayer("BOB", "Bob");
        if (!call.IsOpen() || callId == 0) return false;
        // Both sides know each other once each has the other's player.
        bool answerKnows = false, callKnows = false;
        return PollUntil([&] {
            H2HMessage m;
            while (answer.Receive(m)) answerKnows = answerKnows || m.kind == H2HMessage::Kind::PlayerCreated;
            while (call.Receive(m)) callKnows = callKnows || m.kind == H2HMessage::Kind::PlayerCreated;
            return answerKnows && callKnows;
        });
    }
};

TEST(EnetH2H, SearchJoinIntroduceAndTalk) {
    EnetPair p;
    ASSERT_TRUE(p.Connect());
    H2HMessage m;
    auto players = p.call.EnumPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].id, p.answerId);
    EXPECT_EQ(players[1].longName, "Ace");
    players = p.answer.EnumPlayers();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[1].id, p.callId);
    EXPECT_EQ(players[1].shortName, "BOB");

    std::string big(3000, 'x');
    EXPECT_TRUE(p.call.Send(big, false));
    EXPECT_TRUE(p.answer.Send("\x1b" "line", true));
    ASSERT_TRUE(PollUntil([&] { return p.answer.Receive(m); }));
    EXPECT_EQ(m.kind, H2HMessage::Kind::Player);
    EXPECT_EQ(m.bytes, big);  // whole, as sent
    ASSERT_TRUE(PollUntil([&] { return p.call.Receive(m); }));
    EXPECT_EQ(m.bytes, "\x1bline");
    EXPECT_EQ(m.from, p.answerId);

    // A third copy finds no session with room, and is refused if it calls anyway. Both
    // sides of the pair go on reading their line meanwhile, as the game does every frame:
    // a side left unserviced through a slow search would let its link time out.
    net::EnetH2HSession third(EnetPair::Options());
    std::vector<net::H2HSessionInfo> found;
    std::atomic<bool> done{false};
    std::thread t([&] {
        found = third.EnumSessions("127.0.0.1");
        done = true;
    });
    PollUntil([&] {
        p.answer.Receive(m);
        H2HMessage c;
        p.call.Receive(c);
        return done.load();
    });
    t.join();
    EXPECT_TRUE(found.empty());

    // A goodbye: the answering side sees the player leave and takes new calls.
    p.call.Close();
    ASSERT_TRUE(PollUntil([&] { return p.answer.Receive(m); }));
    EXPECT_EQ(m.kind, H2HMessage::Kind::PlayerDestroyed);
    EXPECT_EQ(m.from, p.callId);
    done = false;
    std::thread t2([&] {
        found = third.EnumSessions("127.0.0.1");
        done = true;
    });
    PollUntil([&] {
        p.answer.Receive(m);
        return done.load();
    });
    t2.join();
    EXPECT_EQ(found.size(), 1u);
}

TEST(EnetH2H, InjectedLossDropsSomeUnguaranteedMessagesButKeepsGuaranteedOnes) {
    net::EnetH2HOptions bad;
    bad.fault.lossChance = 0.1;
    bad.fault.seed = 7;
    EnetPair p(bad);
    ASSERT_TRUE(p.Connect());
    for (int i = 0; i < 200; ++i) p.answer.Send("\x1bx", false);
    for (int i = 0; i < 5; ++i) p.answer.Send("set-up " + std::to_string(i), true);
    int lines = 0;
    std::vector<std::string> setup;
    PollUntil([&] {
        H2HMessage m;
        while (p.call.Receive(m))
            if (m.kind == H2HMessage::Kind::Player) {
                if (m.bytes[0] == '\x1b') ++lines;
                else setup.push_back(m.bytes);
            }
        H2HMessage a;
        p.answer.Receive(a);
        return setup.size() == 5;
    });
    ASSERT_EQ(setup.size(), 5u) << lines << " lines, dropped " << p.call.DroppedDatagrams() << " players " << p.call.EnumPlayers().size();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(setup[i], "set-up " + std::to_string(i));
    EXPECT_GT(p.call.DroppedDatagrams(), 0u);
    EXPECT_LT(lines, 200);
}

}  // namespace
