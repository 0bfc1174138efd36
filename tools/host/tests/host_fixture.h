// The host's logic scripted through sessions: a fixture of two players (the frames are
// host_frames.h's).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/host_message.h"
#include "platform/net/host_login.h"
#include "tools/host/host_core.h"
#include "tools/host/tests/host_frames.h"

namespace hosttest {

using namespace host;

// Gives each test a fresh host with two known players and no network: input goes in through
// Receive, and output is collected with Take.
struct HostFixture : ::testing::Test {
    HostSettings settings;
    std::vector<std::string> log;
    int saves = 0;
    // Declared last so that it is destroyed first. Its callbacks write to log and saves, which
    // must outlive it.
    std::unique_ptr<HostCore> core;

    // The players must be in the settings before the core is built from them. Tests rely on the
    // order, anna at index 0 and bert at 1, and on their being of different countries.
    void SetUp() override {
        // The test's own password check: the stored word is "ok:<password>".
        settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
        settings.players.push_back(HostPlayer{"bert", "ok:hunter2", "BRT", "Bert", 2});
        core = std::make_unique<HostCore>(
            settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; },
            [this](const std::string& l) { log.push_back(l); }, [this](const HostSettings&) { ++saves; });
    }

    // Takes the output away as it reads it, so a second call returns only what was sent in
    // between.
    std::vector<Received> Take(int sid) { return Split(core->TakeOutput(sid)); }

    // The defaults are the pair the host accepts; a test replaces one of them to provoke a
    // refusal.
    std::string Version(const std::string& version = "310b", const std::string& handshake = kHostHandshakeAnswer) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(2, 13)).PutShortString(version).PutByte(1).PutShortString(handshake);
        return Client(m);
    }

    // A session logged in and accepted.
    int Online(const char* name, const char* password) {
        // Both answers are taken here, so the caller starts with empty output. The player has no
        // room or arena yet.
        const int sid = core->Open();
        core->Receive(sid, MakeLoginLine(name, password));
        auto greeting = Take(sid);
        EXPECT_EQ(greeting.size(), 1u);
        EXPECT_NE(greeting[0].body.find(kHostHandshakeAnswer), std::string::npos);
        core->Receive(sid, Version());
        auto accepted = Take(sid);
        EXPECT_EQ(accepted.size(), 1u);
        EXPECT_EQ(accepted[0].cls, 2);
        EXPECT_EQ(accepted[0].kind, 24);
        return sid;
    }

    // A received message for reading, its position after the id.
    static CHostMessage Reading(const Received& r) {
        CHostMessage m;
        m.FromText(r.body);
        m.SetPosition(2);
        return m;
    }

    // Only sends the request. Whether the host agreed shows in Take or RoomOf.
    void Move(int sid, int room) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(room));
        core->Receive(sid, Client(m));
    }
};

}  // namespace hosttest
