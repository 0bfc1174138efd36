// The host's logic scripted through sessions: the frames the game sends, the host's
// frames split into their bodies, and a fixture of two players.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/host_message.h"
#include "platform/net/host_login.h"
#include "tools/host/host_core.h"

namespace hosttest {

using namespace host;

// A frame as the game sends it.
inline std::string Client(CHostMessage& m) {
    const char* text = m.Finish();
    return std::string(text, static_cast<size_t>(m.GetPosition()));
}

struct Received {
    int cls = 0, kind = 0;
    std::string body;
};

// The bodies of the host's frames (ESC, sequence, body, checksum, ESC, line feed); plain
// lines come back with cls -100.
inline std::vector<Received> Split(const std::string& out) {
    std::vector<Received> r;
    size_t at = 0;
    while (at < out.size()) {
        if (out[at] != kHostEscape) {
            const size_t nl = out.find('\n', at);
            r.push_back({-100, 0, out.substr(at, nl - at)});
            at = nl == std::string::npos ? out.size() : nl + 1;
            continue;
        }
        const size_t close = out.find(kHostEscape, at + 1);
        EXPECT_NE(close, std::string::npos);
        if (close == std::string::npos) break;
        EXPECT_EQ(out[close + 1], '\n');
        const std::string body = out.substr(at + 2, close - 3 - (at + 2));
        const uint32_t sum = HostChecksum(kHostIncomingSeed, out.data() + at + 1, close - 3 - (at + 1));
        EXPECT_EQ(HostDecodeNumber(out.data() + close - 3, 2), static_cast<int32_t>(sum));
        Received m;
        m.body = body;
        if (body[0] == '!') {
            m.cls = -1;
        } else {
            m.cls = static_cast<unsigned char>(body[0]) - 33 - 38;
            m.kind = static_cast<unsigned char>(body[1]) - 33;
        }
        r.push_back(m);
        at = close + 2;
    }
    return r;
}

inline std::string ErrorBody(int ec, int ek, int ac, int ak) {
    return std::string("!") + char(ec + 33) + char(ek + 33) + char(ac + 33) + char(ak + 33);
}

struct HostFixture : ::testing::Test {
    HostSettings settings;
    std::vector<std::string> log;
    int saves = 0;
    std::unique_ptr<HostCore> core;

    void SetUp() override {
        // The test's own password check: the stored word is "ok:<password>".
        settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
        settings.players.push_back(HostPlayer{"bert", "ok:hunter2", "BRT", "Bert", 2});
        core = std::make_unique<HostCore>(
            settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; },
            [this](const std::string& l) { log.push_back(l); }, [this](const HostSettings&) { ++saves; });
    }

    std::vector<Received> Take(int sid) { return Split(core->TakeOutput(sid)); }

    std::string Version(const std::string& version = "310b", const std::string& handshake = kHostHandshakeAnswer) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(2, 13)).PutShortString(version).PutByte(1).PutShortString(handshake);
        return Client(m);
    }

    // A session logged in and accepted.
    int Online(const char* name, const char* password) {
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

    void Move(int sid, int room) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(room));
        core->Receive(sid, Client(m));
    }
};

}  // namespace hosttest
