#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/host_message.h"
#include "testsupport/host_text.h"

namespace {

class HostMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_HostSequence = 0;
        ClearHostSendPath();
    }
    void TearDown() override { ClearHostSendPath(); }

    // Installs a recorder as the send path.
    void InstallRecorder(bool connected) {
        connected_ = connected;
        SetHostSendPath([this] { return connected_; },
                        [this](std::string_view text) { sent_.emplace_back(text); });
    }

    static std::string Fields(const CHostMessage& m) {
        return std::string(m.GetText(), static_cast<size_t>(m.GetPosition()));
    }

    bool connected_ = false;
    std::vector<std::string> sent_;
};

// --- value-to-character tables ---

struct NumberCase {
    int sizeCode;
    uint32_t value;
    const char* coded;
};

TEST_F(HostMessageTest, NumberFieldsCodeAndClampPerSizeCode) {
    const NumberCase cases[] = {
        {1, 0, "!!"},          {1, 84, "!u"},          {1, 85, "\"!"},
        {1, 7224, "uu"},       {1, 7225, "uu"},        {1, 0xFFFFFFFFu, "uu"},
        {2, 0, "!!!"},         {2, 614124, "uuu"},     {2, 614125, "uuu"},
        {2, 0xFFFFFFFFu, "uuu"}, {3, 52200624, "uuuu"}, {3, 52200625, "uuuu"},
        {3, 0xFFFFFFFFu, "uuuu"}, {4, 52200625, "\"!!!!"}, {4, 0xFFFFFFFFu, "s8W-!"},
    };
    for (const NumberCase& c : cases) {
        CHostMessage m;
        m.Begin(1).PutNumber(c.sizeCode, c.value);
        EXPECT_EQ(Fields(m), c.coded) << "size " << c.sizeCode << " value " << c.value;
        for (char ch : Fields(m)) {
            EXPECT_GE(static_cast<unsigned char>(ch), 33);
            EXPECT_LE(static_cast<unsigned char>(ch), 117);
        }
    }
    CHostMessage bad;
    bad.Begin(1).PutNumber(0, 5).PutNumber(5, 5);
    EXPECT_EQ(bad.GetPosition(), 0);
}

TEST_F(HostMessageTest, TypedNumberWritersAndReadersRoundTrip) {
    CHostNumber n2, n3, n4, n5;
    n2 = 7000;
    n3 = 600000;
    n4 = 50000000;
    n5 = -123456789;
    CHostMessage m;
    m.Begin(1).PutNum2(n2).PutNum3(n3).PutNum4(n4).PutNum5(n5).PutInt5(-1).PutLong5(0x7FFFFFFF)
        .PutUChar2(200).PutChar2(-1);
    CHostMessage r;
    r.FromText(m.Finish());
    CHostNumber g2, g3, g4, g5;
    int32_t i5 = 0, l5 = 0;
    uint8_t uc = 0;
    int8_t sc = 0;
    r.GetNum2(g2).GetNum3(g3).GetNum4(g4).GetNum5(g5).GetInt5(i5).GetLong5(l5).GetUChar2(uc).GetChar2(sc);
    EXPECT_EQ(g2, 7000);
    EXPECT_EQ(g3, 600000);
    EXPECT_EQ(g4, 50000000);
    EXPECT_EQ(g5, -123456789);
    EXPECT_EQ(i5, -1);  // 4294967295 in a 5-digit field reads back as -1
    EXPECT_EQ(l5, 0x7FFFFFFF);
    EXPECT_EQ(uc, 200);
    // A negative byte is written as the 2-digit maximum 7224; its low 8 bits come back.
    EXPECT_EQ(static_cast<uint8_t>(sc), 7224 & 0xFF);
    EXPECT_EQ(r.GetPosition(), r.GetTextLength());
}

TEST_F(HostMessageTest, ShortNumberReadGivesMinusOneAndConsumesNothing) {
    CHostMessage r;
    r.FromText("!!!!");  // four characters
    EXPECT_EQ(r.GetNumber(4), -1);
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.GetNumber(0), 0);
    EXPECT_EQ(r.GetNumber(3), 0);
    EXPECT_EQ(r.GetPosition(), 4);
    EXPECT_EQ(r.GetNumber(1), -1);
}

// --- strings ---

TEST_F(HostMessageTest, ShortStringsAtAndOverTheLimit) {
    const std::string s84(84, 'a'), s100(100, 'b');
    CHostMessage m;
    m.Begin(1).PutShortString("").PutShortString(s84).PutShortStringRef(s100);
    const std::string f = Fields(m);
    ASSERT_EQ(f.size(), 1u + 85u + 85u);
    EXPECT_EQ(f[0], '!');
    EXPECT_EQ(static_cast<unsigned char>(f[1]), 117);
    EXPECT_EQ(static_cast<unsigned char>(f[86]), 117);  // 100 characters sent as 84
    EXPECT_FALSE(m.Failed());

    CHostMessage r;
    r.FromText(m.Finish());
    std::string a = "x", b, c;
    r.GetShortString(a).GetShortString(b).GetShortStringRef(c);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, s84);
    EXPECT_EQ(c, std::string(84, 'b'));
}

TEST_F(HostMessageTest, LongStringsAtAndOverTheirLimits) {
    // The largest long string a framed message holds: 4096 - NUL - checksum - ESC - header
    // (ESC, sequence, id) - length digits.
    const size_t fits = 4096 - 1 - 4 - 4 - 2;
    CHostMessage m;
    m.PutMessageId(CHostMsgId(3, 1)).PutLongString(std::string(fits, 'z'));
    EXPECT_FALSE(m.Failed());
    const std::string text = m.Finish();
    EXPECT_EQ(text.size(), 4095u);
    EXPECT_EQ(text.back(), kHostEscape);

    CHostMessage over;
    over.PutMessageId(CHostMsgId(3, 1)).PutLongString(std::string(fits + 1, 'z')).PutByte(1);
    EXPECT_TRUE(over.Failed());
    EXPECT_EQ(over.GetPosition(), 4);  // nothing of the string, nor anything after it
    // 7224 bytes is the coding's limit, but never fits the text; 7225 cannot be coded.
    for (size_t n : {size_t{7224}, size_t{7225}, size_t{100000}}) {
        CHostMessage big;
        big.Begin(1).PutLongString(std::string(n, 'q'));
        EXPECT_TRUE(big.Failed()) << n;
        EXPECT_EQ(big.GetPosition(), 0);
    }
    // A raw message keeps no room for the trailer: one more byte fits.
    CHostMessage raw;
    raw.Begin(1).PutLongString(std::string(4093, 'r'));
    EXPECT_FALSE(raw.Failed());
    raw.PutByte(0);
    EXPECT_TRUE(raw.Failed());

    CHostMessage r;
    r.FromText(std::string_view(text).substr(2, text.size() - 6));
    CHostMsgId id;
    r.GetMessageId(id);
    EXPECT_EQ(r.GetLongString(), std::string(fits, 'z'));
}

TEST_F(HostMessageTest, FailedMessageRefusesEveryLaterFieldAndIsNotSent) {
    InstallRecorder(true);
    CHostMessage m;
    m.PutMessageId(CHostMsgId(0, 2));
    for (int i = 0; i < 100; ++i) m.PutShortString(std::string(84, 'h'));
    EXPECT_TRUE(m.Failed());
    const int32_t at = m.GetPosition();
    m.PutByte(1).PutNumber(4, 1).PutShortString("x");
    EXPECT_EQ(m.GetPosition(), at);
    EXPECT_LE(at, 4096 - 1 - 4);
    EXPECT_FALSE(SendHostMessage(m));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(HostMessageTest, StringReadersOnShortAndBrokenTexts) {
    struct Case {
        std::string text;
        std::string shortResult;  // starting from "keep"
        int32_t shortPos;
        std::string longResult;
        int32_t longPos;
    };
    const Case cases[] = {
        {"", "keep", 0, "", 0},
        {"$ab", "keep", 1, "", 2},           // short: 3 announced, 2 there
        {"$abc", "abc", 4, "", 2},           // long: length 3*85+... past the end
        {"!%ab", "", 1, "", 2},              // short: empty string
        {" a", "keep", 1, "", 2},            // a length character below 33
        {"!$abc", "", 1, "abc", 5},          // long string of 3
        {"!%abc", "", 1, "", 2},             // long: 4 announced, 3 there
    };
    for (const Case& c : cases) {
        CHostMessage r;
        r.FromText(c.text);
        std::string out = "keep";
        r.GetShortString(out);
        EXPECT_EQ(out, c.shortResult) << c.text;
        EXPECT_EQ(r.GetPosition(), c.shortPos) << c.text;
        CHostMessage l;
        l.FromText(c.text);
        EXPECT_EQ(l.GetLongString(), c.longResult) << c.text;
        EXPECT_EQ(l.GetPosition(), c.longPos) << c.text;
    }
}

// --- framing, checksum, sequence ---

TEST_F(HostMessageTest, ChecksumOfKnownMessages) {
    // The version message (2,13): short string, byte, short string.
    CHostMessage m;
    m.PutMessageId(CHostMsgId(2, 13)).PutShortString("310b").PutByte(7).PutShortString("abc");
    const std::string body = "\x1b\"9.%310b($abc";
    EXPECT_EQ(std::string(m.Finish()), body + "!L<\x1b");
    // A message without fields, (9,6), the second of the run.
    CHostMessage ping;
    ping.PutMessageId(CHostMsgId(9, 6));
    EXPECT_EQ(std::string(ping.Finish()), "\x1b#@'K]c\x1b");
    EXPECT_EQ(HostChecksum(kHostOutgoingSeed, "", 0), 365768u);
    EXPECT_EQ(HostChecksum(kHostIncomingSeed, "abc", 3), 237318u);
    // Finishing twice does not add a second checksum.
    EXPECT_EQ(std::string(ping.Finish()), "\x1b#@'K]c\x1b");
}

// The checksum one byte at a time, as the sum is defined: doubled, bit 19 carried round
// into bit 0, the byte added by XOR; then the 3-step fold.
uint32_t StepwiseChecksum(uint32_t s, const std::string& bytes) {
    auto step = [](uint32_t v) {
        v <<= 1;
        return (v & 0x80000u) ? ((v & 0x7FFFFu) | 1u) : v;
    };
    for (unsigned char c : bytes) s = step(s) ^ c;
    const uint32_t t = s;
    s = step(s) ^ (t & 0xFFu);
    s = step(s) ^ ((t >> 8) & 0xFFu);
    return step(s) ^ ((t >> 16) & 7u);
}

TEST_F(HostMessageTest, ChecksumMatchesTheStepwiseSumOnRandomLines) {
    std::mt19937 rng(1234);
    // Both line seeds, the extremes of 19 bits, and seeds with bits above 19.
    const uint32_t seeds[] = {kHostOutgoingSeed, kHostIncomingSeed, 0, 0x7FFFFu, 0x80000u, 0xFFFFFFFFu};
    for (uint32_t seed : seeds) {
        for (int length = 0; length < 70; ++length) {
            std::string bytes(static_cast<size_t>(length), '\0');
            for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
            EXPECT_EQ(HostChecksum(seed, bytes.data(), bytes.size()), StepwiseChecksum(seed, bytes))
                << "seed " << seed << " length " << length;
        }
    }
}

TEST_F(HostMessageTest, SequenceCounterRunsModulo43And85) {
    g_HostSequence = 41;
    CHostMessage a, b, c;
    EXPECT_EQ(a.GetText()[1], 42 + 33);
    EXPECT_EQ(b.GetText()[1], 0 + 33);
    EXPECT_EQ(c.GetText()[1], 1 + 33);
    // Restarting a message as raw leaves the counter alone (the constructor, a framed
    // start, took a value).
    CHostMessage raw;
    EXPECT_EQ(g_HostSequence, 2);
    raw.Begin(1);
    EXPECT_EQ(g_HostSequence, 2);
    g_HostSequence = 1;
    // The in-flight sender of a local flight runs it modulo 85.
    g_HostSequence = 83;
    EXPECT_EQ(HostNextSequence(kLocalSequenceModulus), 84);
    EXPECT_EQ(HostNextSequence(kLocalSequenceModulus), 0);
    // A host message after a local run takes the next value modulo 43.
    g_HostSequence = 60;
    CHostMessage d;
    EXPECT_EQ(d.GetText()[1], 61 % 43 + 33);
}

TEST_F(HostMessageTest, RawAndFramedForms) {
    CHostMessage raw;
    raw.Begin(1).PutMessageId(CHostMsgId(15, 0)).PutByte(4);
    EXPECT_EQ(std::string(raw.Finish()), std::string("F!%"));
    EXPECT_EQ(raw.GetPosition(), 3);

    CHostMessage framed;
    framed.PutMessageId(CHostMsgId(15, 0)).PutByte(4);
    const std::string text = framed.Finish();
    ASSERT_EQ(text.size(), 9u);
    EXPECT_EQ(text[0], kHostEscape);
    EXPECT_EQ(text.substr(2, 3), "F!%");
    EXPECT_EQ(text.back(), kHostEscape);
    // Zero-filled on Begin: a text built without Finish is still terminated.
    CHostMessage unfinished;
    unfinished.Begin(1).PutByte(1);
    EXPECT_EQ(std::string(unfinished.GetText()), "\"");
}

TEST_F(HostMessageTest, ReceivedClassesCarryTheDirectionOffset) {
    // The host writes class + 38: read as the class itself.
    CHostMessage host;
    host.FromText(testsupport::HostBody(9, 6));
    EXPECT_EQ(host.PeekMessageId(), (9 + 22) * 256 + 6);
    EXPECT_EQ(host.GetPosition(), 0);
    EXPECT_EQ(host.IsMessage(CHostMsgId(9, 7)), 0);
    EXPECT_EQ(host.GetPosition(), 0);
    EXPECT_EQ(host.IsMessage(CHostMsgId(9, 6)), 1);
    EXPECT_EQ(host.GetPosition(), 2);

    // A peer running this program writes class + 22: its (15, 0) is matched as (-1, 0)
    // and its (1, 6) as (-15, 6).
    CHostMessage settings;
    settings.Begin(1).PutMessageId(CHostMsgId(15, 0));
    CHostMessage peer;
    peer.FromText(settings.Finish());
    CHostMsgId id;
    peer.GetMessageId(id);
    EXPECT_EQ(id, CHostMsgId(-1, 0));
    EXPECT_EQ(id.GetClass(), -1);
    CHostMessage hello;
    hello.Begin(1).PutMessageId(CHostMsgId(1, 6));
    CHostMessage peer2;
    peer2.FromText(hello.Finish());
    EXPECT_EQ(peer2.IsMessage(CHostMsgId(-15, 6)), 1);
}

TEST_F(HostMessageTest, ByteReadsStopAtTheTextEnd) {
    CHostMessage r;
    r.FromText("#");
    int16_t v = 0;
    r.GetByte(v);
    EXPECT_EQ(v, 2);
    r.GetByte(v);
    EXPECT_EQ(v, -33);
    EXPECT_EQ(r.GetPosition(), 1);
    EXPECT_EQ(r.PeekByte(), -33);
    // An id read on an empty text fails to match and leaves the position.
    CHostMessage e;
    e.FromText("");
    EXPECT_EQ(e.IsMessage(CHostMsgId(0, 0)), 0);
    EXPECT_EQ(e.GetPosition(), 0);
}

TEST_F(HostMessageTest, OverlongReceivedTextIsCut) {
    const std::string big(5000, 'a');
    CHostMessage r;
    r.FromText(big);
    EXPECT_EQ(r.GetTextLength(), 4095);
    EXPECT_TRUE(r.Failed());
    r.FromText(big.c_str());
    EXPECT_EQ(r.GetTextLength(), 4095);
    CHostMessage s;
    s.FromText(std::string_view("ab\0cd", 5));
    EXPECT_EQ(s.GetTextLength(), 2);
}

TEST_F(HostMessageTest, ReceivedTextIsNeverFinishedBuiltOnOrSent) {
    InstallRecorder(true);
    const std::string full(4095, 'k');
    // Read positions at the start, inside and at the very end of a full-size text.
    for (int32_t position : {0, 100, 4094, 4095}) {
        SCOPED_TRACE(position);
        CHostMessage r;
        r.FromText(full);
        r.SetPosition(position);
        EXPECT_TRUE(r.IsReceived());
        EXPECT_EQ(std::string(r.Finish()), full);
        EXPECT_FALSE(SendHostMessage(r));
        EXPECT_FALSE(r.Failed());
        r.PutByte(1).PutShortString("abc");
        EXPECT_EQ(std::string(r.GetText()), full);
        EXPECT_EQ(r.GetTextLength(), 4095);
        EXPECT_EQ(r.GetPosition(), position);
        EXPECT_FALSE(SendHostMessage(r));
        EXPECT_EQ(std::string(r.GetText()), full);
    }
    EXPECT_TRUE(sent_.empty());

    // Beginning a new message on the same record makes it an outgoing one again.
    CHostMessage m;
    m.FromText("ab");
    m.Begin(0).PutMessageId(CHostMsgId(3, 1));
    EXPECT_FALSE(m.IsReceived());
    EXPECT_TRUE(SendHostMessage(m));
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(HostMessageTest, IdHalvesAndSplit) {
    const CHostMsgId id(9, 7);
    EXPECT_EQ(id.GetLow(), 31);
    EXPECT_EQ(id.GetKind(), 7);
    EXPECT_EQ(id.Packed(), 31u | (7u << 16));
    EXPECT_FALSE(CHostMsgId(9, 7).Equals(CHostMsgId(9, 6)));
}

// --- sending ---

TEST_F(HostMessageTest, SendOnlyWhileConnected) {
    CHostMessage m;
    m.PutMessageId(CHostMsgId(3, 1));
    EXPECT_FALSE(SendHostMessage(m));  // no send path installed

    InstallRecorder(false);
    CHostMessage dropped;
    dropped.PutMessageId(CHostMsgId(3, 1));
    EXPECT_FALSE(SendHostMessage(dropped));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(g_HostSequence, 2);  // a dropped message still used its sequence value

    connected_ = true;
    CHostMessage sent;
    sent.PutMessageId(CHostMsgId(3, 1)).PutInt5(12345);
    EXPECT_TRUE(SendHostMessage(sent));
    ASSERT_EQ(sent_.size(), 1u);
    const std::string& text = sent_[0];
    EXPECT_EQ(text.front(), kHostEscape);
    EXPECT_EQ(text.back(), kHostEscape);
    EXPECT_EQ(text[1], 3 + 33);
    EXPECT_EQ(text.size(), 2u + 2u + 5u + 3u + 1u);

    // What the host receives reads back through the framing it strips.
    const std::string body = testsupport::UnframeHostText(text);
    CHostMessage r;
    r.FromText(body);
    int32_t v = 0;
    CHostMsgId id;
    r.GetMessageId(id).GetInt5(v);
    EXPECT_EQ(id, CHostMsgId(-13, 1));  // our own class as a host reader sees it: 16 lower
    EXPECT_EQ(v, 12345);
}

// --- error replies ---

TEST_F(HostMessageTest, ErrorRepliesOfBothForms) {
    auto text = [](std::initializer_list<int> values) {
        std::string t = "!";
        for (int v : values) t += static_cast<char>(v + 33);
        return t;
    };
    HostErrorReply reply;
    CHostMessage four;
    four.FromText(text({23, 2, 3, 2}));
    ASSERT_TRUE(ReadHostErrorReply(four, reply));
    EXPECT_FALSE(reply.fiveFields);
    EXPECT_EQ(reply.error, CHostMsgId(23, 2));
    EXPECT_EQ(reply.answered, CHostMsgId(3, 2));

    CHostMessage five;
    five.FromText(text({9, 23, 7, 2, 13}));
    ASSERT_TRUE(ReadHostErrorReply(five, reply));
    EXPECT_TRUE(reply.fiveFields);
    EXPECT_EQ(reply.extra, 9);
    EXPECT_EQ(reply.error, CHostMsgId(23, 7));
    EXPECT_EQ(reply.answered, CHostMsgId(2, 13));
    // The four-field reading of the same text, when asked for.
    ASSERT_TRUE(ReadHostErrorReply(five, reply, HostErrorForm::FourFields));
    EXPECT_EQ(reply.error, CHostMsgId(9, 23));

    // Too short for its form, or not an error reply: refused, out untouched.
    const HostErrorReply before = reply;
    for (const std::string& t : {std::string("!"), text({23, 2, 3}), std::string("#$%&'(")}) {
        CHostMessage m;
        m.FromText(t);
        EXPECT_FALSE(ReadHostErrorReply(m, reply)) << t;
    }
    CHostMessage m;
    m.FromText(text({23, 2, 3, 2}));
    EXPECT_FALSE(ReadHostErrorReply(m, reply, HostErrorForm::FiveFields));
    EXPECT_EQ(reply.error, before.error);
}

}  // namespace
