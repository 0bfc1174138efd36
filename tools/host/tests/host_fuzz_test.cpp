// The host fed what a broken or hostile copy might send: log-in lines and frames of every
// message it reads, truncated and mutated (with a valid checksum, so that they reach the
// readers), under the sanitizers. Nothing may fault; what the host sends stays well framed.
#include <gtest/gtest.h>

#include <array>

#include <random>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/host_message.h"
#include "platform/net/host_login.h"
#include "tools/host/host_core.h"

using namespace host;

namespace {

// A body framed as the game frames it: ESC, sequence, body, checksum, ESC.
std::string FrameToHost(const std::string& body) {
    std::string f;
    f += kHostEscape;
    f += static_cast<char>(1 + kHostCodeBase);
    f += body;
    char digits[3];
    HostEncodeNumber(digits, 2, HostChecksum(kHostOutgoingSeed, f.data() + 1, f.size() - 1));
    f.append(digits, 3);
    f += kHostEscape;
    return f;
}

std::string Body(CHostMessage& m) {
    m.Finish();
    // The body: the framed text less its ESC, sequence, checksum and closing ESC.
    const std::string framed(m.GetText(), static_cast<size_t>(m.GetPosition()));
    return framed.substr(2, framed.size() - 6);
}

// One well-formed message of a kind the host reads, with random fields.
std::string RandomMessage(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 31), small(0, 90), any(0, 255);
    const auto text = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += static_cast<char>(any(rng));
        return s;
    };
    CHostMessage m;
    m.Begin(0);
    switch (pick(rng)) {
        case 0: m.PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(rng() % 120000)); break;
        case 1: {
            const int n = small(rng);
            m.PutMessageId(CHostMsgId(1, 1)).PutByte(n);
            for (int i = 0; i < n; ++i) m.PutNumber(1, static_cast<uint32_t>(rng() % 50));
            m.PutShortString(text(rng() % 90));
            break;
        }
        case 2: m.PutMessageId(CHostMsgId(13, 5)).PutNumber(1, static_cast<uint32_t>(rng() % 20)); break;
        case 3: m.PutMessageId(CHostMsgId(0, 2)).PutShortString(text(rng() % 40)); break;
        case 4: m.PutMessageId(CHostMsgId(2, 14)).PutByte(6).PutShortString(text(rng() % 8)); break;
        case 5: m.PutMessageId(CHostMsgId(2, 14)).PutByte(7); break;
        case 6: m.PutMessageId(CHostMsgId(5, static_cast<int16_t>(6 + rng() % 5))).PutShortString(text(5)).PutByte(any(rng) % 90); break;
        case 7: m.PutByte(21).PutShortString("/tune " + std::to_string(static_cast<int>(rng() % 2000) - 500)); break;
        case 8: m.PutByte(21).PutShortString(text(rng() % 90)); break;
        case 9: m.PutMessageId(CHostMsgId(9, 6)); break;
        case 10: m.PutMessageId(CHostMsgId(2, 13)).PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer); break;
        case 11: m.PutMessageId(CHostMsgId(static_cast<int16_t>(rng() % 40), static_cast<int16_t>(rng() % 40))); break;
        case 13: m.PutMessageId(CHostMsgId(0, 0)).PutByte(any(rng) % 90); break;
        case 14: m.PutMessageId(CHostMsgId(9, 12)).PutLongString(text(rng() % 200)); break;
        case 15: m.PutMessageId(CHostMsgId(3, 4)).PutNumber(1, static_cast<uint32_t>(rng() % 5)); break;
        case 16: m.PutMessageId(CHostMsgId(2, 28)); break;
        case 17: m.PutMessageId(CHostMsgId(static_cast<int16_t>(rng() % 2 ? 9 : 2), static_cast<int16_t>(rng() % 2 ? 3 : 15))); break;
        // The ready rooms: a field, the lists, an aircraft number, bombs and cargo.
        case 18: m.PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(1000 + rng() % 4000)); break;
        case 19: m.PutMessageId(CHostMsgId(2, static_cast<int16_t>(rng() % 2 ? 2 : 25))); break;
        case 20: m.PutMessageId(CHostMsgId(0, 3)).PutNumber(1, static_cast<uint32_t>(rng() % 80)); break;
        case 21: m.PutMessageId(CHostMsgId(0, static_cast<int16_t>(rng() % 2 ? 4 : 5))).PutByte(any(rng) % 90); break;
        // The airfields, radar, reports, assignments, plane choice and crews.
        case 22: m.PutMessageId(CHostMsgId(2, static_cast<int16_t>(std::array{0, 11, 30, 31}[rng() % 4]))); break;
        case 23: m.PutMessageId(CHostMsgId(2, 27)).PutInt5(static_cast<int32_t>(rng())).PutInt5(static_cast<int32_t>(rng() % 2000000)); break;
        case 24: m.PutMessageId(CHostMsgId(15, static_cast<int16_t>(rng() % 5))); break;
        case 25: m.PutMessageId(CHostMsgId(0, 3)).PutNumber(1, static_cast<uint32_t>(rng() % 70)); break;
        case 26:
            m.PutMessageId(CHostMsgId(5, static_cast<int16_t>(rng() % 10))).PutShortString(rng() % 2 ? "ANN" : "BRT")
                .PutByte(any(rng) % 90).PutByte(any(rng) % 90);
            break;
        case 27: m.PutMessageId(CHostMsgId(5, 7)).PutByte(small(rng)); break;
        // The briefings: a new one, the list, a join, the officer's and members' messages.
        case 28: m.PutMessageId(CHostMsgId(4, static_cast<int16_t>(rng() % 2))).PutShortString(text(rng() % 70)); break;
        case 29: m.PutMessageId(CHostMsgId(4, static_cast<int16_t>(5 + rng() % 10))).PutNumber(1, static_cast<uint32_t>(rng() % 8)); break;
        case 30: m.PutMessageId(CHostMsgId(4, 21)).PutByte(rng() % 2).PutLongString(text(rng() % 300)); break;
        case 31: m.PutMessageId(CHostMsgId(4, static_cast<int16_t>(rng() % 2 ? 26 : 20))).PutByte(small(rng)).PutShortString(text(4)); break;
        default: m.PutByte('!' - 33).PutByte(23).PutByte(2).PutByte(3).PutByte(2); break;
    }
    return Body(m);
}

// Cut short, bytes changed, a byte taken out or put in (a length field among them).
std::string Mutate(std::string body, std::mt19937& rng) {
    std::uniform_int_distribution<int> what(0, 4), any(0, 255);
    const int times = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < times && !body.empty(); ++t) {
        const size_t at = rng() % body.size();
        switch (what(rng)) {
            case 0: body.resize(at); break;
            case 1: body[at] = static_cast<char>(any(rng)); break;
            case 2: body.erase(at, 1); break;
            case 3: body.insert(at, 1, static_cast<char>(any(rng))); break;
            default: body[at] = static_cast<char>(33 + rng() % 94); break;
        }
    }
    // The escape character would end the frame early: the reader never sees it in a body.
    for (char& c : body)
        if (c == kHostEscape) c = '?';
    return body;
}

// Every frame of the host's output is whole and carries its checksum.
void ExpectWellFramed(const std::string& out) {
    size_t at = 0;
    while (at < out.size()) {
        if (out[at] != kHostEscape) {
            const size_t nl = out.find('\n', at);
            ASSERT_NE(nl, std::string::npos);
            at = nl + 1;
            continue;
        }
        const size_t close = out.find(kHostEscape, at + 1);
        ASSERT_NE(close, std::string::npos);
        ASSERT_GE(close, at + 5);
        const uint32_t sum = HostChecksum(kHostIncomingSeed, out.data() + at + 1, close - 3 - (at + 1));
        EXPECT_EQ(HostDecodeNumber(out.data() + close - 3, 2), static_cast<int32_t>(sum));
        ASSERT_LT(close + 1, out.size());
        EXPECT_EQ(out[close + 1], '\n');
        at = close + 2;
    }
}

}  // namespace

TEST(HostFuzz, TruncatedAndMutatedMessagesNeverFaultTheHost) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        HostSettings settings;
        settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
        settings.players.push_back(HostPlayer{"bert", "ok:hunter2", "BRT", "Bert", 2});
        // A scheduled scenario answers the messages of class 16.
        settings.scenario = "channel_raid";
        HostCore core(settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
        std::vector<int> sessions;
        for (const auto& [name, pw] : {std::pair{"anna", "secret"}, std::pair{"bert", "hunter2"}}) {
            const int sid = core.Open();
            core.Receive(sid, MakeLoginLine(name, pw));
            CHostMessage v;
            v.Begin(0).PutMessageId(CHostMsgId(2, 13)).PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer);
            core.Receive(sid, FrameToHost(Body(v)));
            sessions.push_back(sid);
        }
        // A third copy that never logs in properly.
        const int stranger = core.Open();
        core.Receive(stranger, Mutate(MakeLoginLine("anna", "secret"), rng));
        for (int i = 0; i < 400; ++i) {
            const int sid = sessions[rng() % sessions.size()];
            std::string body = RandomMessage(rng);
            if (rng() % 4 != 0) body = Mutate(body, rng);
            std::string frame = FrameToHost(body);
            // Sometimes the frame arrives in two pieces, or with text before it.
            if (rng() % 5 == 0) frame = "junk" + frame;
            const size_t cut = rng() % (frame.size() + 1);
            core.Receive(sid, frame.substr(0, cut));
            core.Receive(sid, frame.substr(cut));
            if (rng() % 50 == 0) core.PingAll();
            for (const int s : sessions) ExpectWellFramed(core.TakeOutput(s));
        }
        ExpectWellFramed(core.TakeOutput(stranger));
        for (const int s : sessions) core.Close(s);
        core.Close(stranger);
    }
}

TEST(HostFuzz, RandomLogInTextIsRefusedOrTakenNeverFaults) {
    std::mt19937 rng(99);
    HostSettings settings;
    settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
    HostCore core(settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
    for (int i = 0; i < 300; ++i) {
        const int sid = core.Open();
        std::string text = MakeLoginLine("anna", "secret");
        for (int k = 0; k < 4; ++k) text = Mutate(text, rng);
        if (rng() % 3 == 0) text += std::string(rng() % 900, 'x');
        core.Receive(sid, text + "\n");
        ExpectWellFramed(core.TakeOutput(sid));
        core.Close(sid);
    }
}
