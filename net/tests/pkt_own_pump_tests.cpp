/*
 * Checks the player's own outgoing records, the countdown that locks the guns and the receive
 * pump. Records are written with Written() and compared as text or read back. For the pump, text
 * goes from a source into a HostInputBuffer, which is drained byte by byte into a receiver; the
 * receiver can end the link midway, and what is left must stay in the buffer. The tests work on
 * global state, so the pump fixture clears its own globals before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/tests/stream_fixture.h"
#include "testsupport/host_text.h"

namespace streamtest {
namespace {

// ---- own records ----

TEST_F(StreamTest, OwnStateWordPacksTheControlBits) {
    struct Case {
        int control, disabled, flags, word;
    };
    // The word starts from 0x3C0. The low four control bits are added unless disabled, so 0xF with
    // 0x5 disabled leaves 0xA and gives 0x3CA. Flag 0x2 adds 0x10, flag 0x4 adds 0x20, and 0x8
    // adds nothing: control 3 with 0xE gives 0x3F3.
    const Case cases[] = {{0, 0, 0, 0x3C0},        {0xF, 0, 0, 0x3CF},
                          {0xF, 0x5, 0, 0x3CA},    {0x1F, 0, 0x2, 0x3DF},
                          {0, 0, 0x4, 0x3E0},      {0x3, 0, 0x6 | 0x8, 0x3F3}};
    for (const Case& c : cases)
        EXPECT_EQ(PktOwnStateWord({0, c.control, c.disabled, c.flags}), c.word) << c.control;
}

TEST_F(StreamTest, OwnStateRecordByLink) {
    // Online: kind '5' and the word.
    EXPECT_EQ(Written([] { PktPutOwnStateRecord({3, 1, 0, 0}); }), "5" + N(1, 0x3C1));
    // Offline: 'D', slot + 1, the word; nothing for slot 0.
    g_offlineSim = 1;
    EXPECT_EQ(Written([] { PktPutOwnStateRecord({5, 1, 0, 0}); }), "D" + N(1, 6) + N(1, 0x3C1));
    EXPECT_EQ(Written([] { PktPutOwnStateRecord({0, 1, 0, 0}); }), "");
    // Head to head: 'D' even for slot 0, and the line goes at once.
    g_offlineSim = 0;
    g_headToHead = 1;
    EXPECT_EQ(Written([] { PktPutOwnStateRecord({0, 2, 0, 0}); }), "D" + N(1, 1) + N(1, 0x3C2));
    EXPECT_TRUE(fx.Has("send"));
}

// Slot 5 is written as number 6, and on the way back that number is looked up as a player id. It
// therefore lands in slot 2, which holds player 6. The 0x8000 bit of the markings must survive.
TEST_F(StreamTest, OfflineLoopBackPutsTheStateIntoTheSlot) {
    g_offlineSim = 1;
    g_PlayerSlots[2].playerId = 6;
    g_PlayerSlots[2].markings = 0x8000;
    Kinds(Written([] { PktPutOwnStateRecord({5, 0x9, 0, 0x2}); }));
    EXPECT_EQ(g_PlayerSlots[2].markings, 0x8000 | 0x3D9);
}

TEST_F(StreamTest, RequestPlayer) {
    EXPECT_EQ(Written([] { PktRequestPlayer(300); }), "D&" + N(1, 300));
}

// Seeded random player records: written, read back, compared with the limits applied.
TEST_F(StreamTest, PlayerRecordRoundTrip) {
    // The fixed seed repeats the same 200 records on each run, so a failure can be reproduced.
    std::mt19937 rng(20);
    auto text = [&](size_t maxLength) {
        std::string s(rng() % (maxLength + 1), 'a');
        // Gives characters 33 to 126, the printable ones without the blank.
        for (char& c : s) c = static_cast<char>(33 + rng() % 94);
        return s;
    };
    for (int i = 0; i < 200; ++i) {
        PktPlayerRecord in;
        // The ranges match the encoding: two characters hold 0 to 7224 and one holds 0 to 84. The
        // text lengths 5, 28 and 5 are the limits of the fields, so nothing is cut and the fields
        // can be compared as they are.
        in.playerId = static_cast<int16_t>(rng() % 7225);
        in.value1 = static_cast<int32_t>(rng());
        in.kind = static_cast<uint8_t>(rng() % 85);
        const std::string cpid = text(5), handle = text(28), third = text(5);
        std::snprintf(in.cpid, sizeof in.cpid, "%s", cpid.c_str());
        std::snprintf(in.handle, sizeof in.handle, "%s", handle.c_str());
        std::snprintf(in.third, sizeof in.third, "%s", third.c_str());
        in.value2 = static_cast<int32_t>(rng());
        const std::string line = Written([&] { PktPutPlayerRecord(in); });
        // The kind 'T', then sub-code 1 and count 1. The reader starts behind these three
        // characters, so they are taken off first.
        ASSERT_EQ(line.substr(0, 3), "T\"\"");
        const std::string record = line.substr(3);
        PktSetReadLine(record.data(), static_cast<int32_t>(record.size()));
        PktPlayerRecord out;
        ASSERT_EQ(PktReadPlayerRecord(&out), 0);
        EXPECT_EQ(out.playerId, in.playerId);
        EXPECT_EQ(out.value1, in.value1);
        EXPECT_EQ(out.kind, in.kind);
        EXPECT_STREQ(out.cpid, in.cpid);
        EXPECT_STREQ(out.handle, in.handle);
        EXPECT_EQ(out.value2, in.value2);
        EXPECT_STREQ(out.third, in.third);
        // Every shorter cut fails without reading past the end.
        const size_t cut = rng() % record.size();
        PktSetReadLine(record.data(), static_cast<int32_t>(cut));
        EXPECT_EQ(PktReadPlayerRecord(&out), 1) << cut;
    }
}

TEST_F(StreamTest, SendInterval) {
    PktSetSendInterval(15, 30);
    EXPECT_EQ(g_PktStream.sendInterval, 15);
    // The half is an integer division: 15 / 2 gives 7.
    EXPECT_EQ(g_PktStream.sendHalf, 7);
    EXPECT_EQ(g_PktStream.sendValue, 30);
}

// ---- network-delay notices ----

TEST_F(StreamTest, CountdownWithoutDeadlineShowsItsLinesOnce) {
    StartExitCountdown(0, kPktTextTemporaryDelays);
    StartExitCountdown(0, kPktTextTemporaryDelays);
    EXPECT_EQ(fx.CountOf("string 181"), 1);
    EXPECT_EQ(fx.CountOf("message 0 Your guns are inoperative"), 1);
    EXPECT_EQ(g_PktStream.countdownDeadline, -1);
    // A positive delay does not set a deadline after -1.
    StartExitCountdown(600, kPktTextBadFrame);
    EXPECT_EQ(g_PktStream.countdownDeadline, -1);
    g_gameTick = 100000;
    CheckExitCountdown();
    EXPECT_TRUE(PktGunsLocked());
}

TEST_F(StreamTest, CountdownTimeline) {
    g_gameTick = 1000;
    StartExitCountdown(600, kPktTextBadFrame);
    g_gameTick = 1200;
    // 1200 + 100 = 1300 is earlier than the running deadline of 1600, so the deadline stays. A
    // restart can move it later but not bring it forward.
    StartExitCountdown(100, kPktTextBadFrame);
    EXPECT_EQ(g_PktStream.countdownDeadline, 1600);
    // Tick 1700 is past the deadline, but the countdown is still running because
    // CheckExitCountdown() has not been called since.
    g_gameTick = 1700;
    StartExitCountdown(600, kPktTextBadFrame);  // later: moves the deadline on
    EXPECT_EQ(g_PktStream.countdownDeadline, 2300);
    // The lock holds through the deadline tick itself; 2301 is the first tick that releases it.
    for (uint32_t t : {1800u, 2299u, 2300u}) {
        g_gameTick = t;
        CheckExitCountdown();
        EXPECT_TRUE(PktGunsLocked()) << t;
    }
    g_gameTick = 2301;
    CheckExitCountdown();
    EXPECT_FALSE(PktGunsLocked());
    EXPECT_EQ(fx.CountOf("message 0 Your guns will now work"), 1);
    EXPECT_EQ(g_PktStream.countdownDeadline, 0);
    // With the deadline back at 0 there is nothing to cancel, so the message must not come a
    // second time.
    CancelExitCountdown();
    EXPECT_EQ(fx.CountOf("message 0 Your guns will now work"), 1);
    FinishExitCountdown();
    EXPECT_TRUE(g_PktStream.exitPending);
    EXPECT_TRUE(fx.Has("message 0 You may be unable to continue flight"));
}

// ---- receive pump ----

std::vector<uint8_t> g_received;
// A value of -1 never equals a size, so the link stays up unless a test sets a limit.
int g_stopAfter = -1;
// Clears g_PktStreamActive from inside the callback, in the way a handler that ends the flight
// would. It is a plain function, so what it collects has to be global.
void Receive(uint8_t c) {
    g_received.push_back(c);
    if (static_cast<int>(g_received.size()) == g_stopAfter) g_PktStreamActive = 0;
}

class PumpTest : public StreamTest {
protected:
    // The globals outlive a single test and have to be cleared here. The base call comes first,
    // since it prepares the stream state.
    void SetUp() override {
        StreamTest::SetUp();
        g_received.clear();
        g_stopAfter = -1;
    }
    void Fill(const std::string& text) {
        std::memcpy(buffer.text, text.data(), text.size());
        buffer.count = static_cast<int32_t>(text.size());
        // A non-zero start position, so that the tests can see the drain set it back to 0. The
        // text must fit the buffer, as nothing here checks its length.
        buffer.readPos = 5;
    }
    HostInputBuffer buffer;
};

TEST_F(PumpTest, EmptyBuffer) {
    buffer.text[0] = 'x';
    EXPECT_EQ(DrainFlightReceiveBufferCount(buffer, Receive), 0);
    EXPECT_EQ(buffer.text[0], 0);
    EXPECT_EQ(buffer.readPos, 0);
}

// The return value is what remains: 30 characters less the 10 delivered. The rest moves to the
// front of the buffer and is terminated there, which the comparison as a C string relies on.
TEST_F(PumpTest, StopsWhereTheLinkChanged) {
    g_PktStreamActive = 1;
    g_stopAfter = 10;
    std::string text;
    for (int i = 0; i < 30; ++i) text += static_cast<char>('a' + i % 26);
    Fill(text);
    EXPECT_EQ(DrainFlightReceiveBufferCount(buffer, Receive), 20);
    EXPECT_EQ(g_received.size(), 10u);
    EXPECT_EQ(std::string(buffer.text), text.substr(10));
    EXPECT_EQ(buffer.readPos, 0);
}

TEST_F(PumpTest, WithoutALinkEverythingIsConsumedUnread) {
    g_PktStreamActive = 0;
    Fill("hello there");
    DrainFlightReceiveBufferCount(buffer, Receive);
    EXPECT_EQ(buffer.count, 0);
    EXPECT_TRUE(g_received.empty());
}

// A count above the buffer size or below zero must not be used for reading or moving text; the
// drain gives 0 instead.
TEST_F(PumpTest, ABufferWithALyingCountIsEmptied) {
    buffer.count = kHostInputSize + 7;
    EXPECT_EQ(DrainFlightReceiveBufferCount(buffer, Receive), 0);
    buffer.count = -3;
    EXPECT_EQ(DrainFlightReceiveBufferCount(buffer, Receive), 0);
}

class StringSource : public FlightLineSource {
public:
    explicit StringSource(std::string text) : text_(std::move(text)) {}
    // Hands out at most room characters per call and goes on from there next time. Once the text
    // is used up it returns 0.
    int32_t Read(char* out, int32_t room) override {
        const int32_t n = std::min<int32_t>(room, static_cast<int32_t>(text_.size() - pos_));
        std::memcpy(out, text_.data() + pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return n;
    }

private:
    std::string text_;
    size_t pos_ = 0;
};

TEST_F(PumpTest, LinesFromASourceReachTheHandlers) {
    g_PktStreamActive = 1;
    PktSetMode(2);
    const std::string esc(1, kHostEscape);
    // Lines stand between escape bytes. The "\r\n" counts neither as good nor as rejected, while
    // "garbage" fails the checksum. The end-of-flight line carries a host value behind its end
    // record, and a further good line follows it.
    const std::string text = esc + testsupport::HostLine("!0" + N(1, 17)) + esc + "\r\n" + esc +
                             "garbage" + esc + esc + testsupport::HostLine("!)" + B(4) + "0" + N(1, 18)) +
                             esc + esc + testsupport::HostLine("!0" + N(1, 19)) + esc;
    StringSource source(text);
    EXPECT_EQ(FillHostInput(buffer, source), static_cast<int32_t>(text.size()));
    // The end-of-flight handler drops the link: the pump stops behind that line.
    fx.calls.clear();
    // The link is dropped while the closing escape of the second line is being handled, so the
    // pump returns right behind that byte.
    DrainFlightReceiveBufferCount(buffer, [](uint8_t c) {
        ReceiveHostByte(c);
        if (g_PktStopFlag) g_PktStreamActive = 0;
    });
    EXPECT_TRUE(fx.Has("hostvalue 17"));
    EXPECT_TRUE(fx.Has("end 4"));
    EXPECT_FALSE(fx.Has("hostvalue 18"));
    EXPECT_FALSE(fx.Has("hostvalue 19"));
    EXPECT_TRUE(fx.Has("message 0 CHECKSUM REJECTED"));
    EXPECT_EQ(g_PktReceiverStats.goodLines, 2);
    EXPECT_EQ(g_PktReceiverStats.rejectedLines, 1);
    // What must remain is the last line with the escape byte on each side of it.
    EXPECT_EQ(buffer.count, static_cast<int32_t>(esc.size() + testsupport::HostLine("!0" + N(1, 19)).size() + 1));
}

TEST_F(PumpTest, FillStopsAtTheBufferSize) {
    StringSource source(std::string(5000, 'x'));
    EXPECT_EQ(FillHostInput(buffer, source), kHostInputSize);
    EXPECT_EQ(FillHostInput(buffer, source), 0);
    // The terminator stands one past the last character, so the text array needs room for
    // kHostInputSize + 1 characters.
    EXPECT_EQ(buffer.text[kHostInputSize], 0);
}

TEST_F(PumpTest, OverlongLinesAreCutNotOverrun) {
    g_PktStreamActive = 1;
    // No escape arrives among the 6000 characters, so the receiver has to limit what it stores.
    // The escape that follows closes the whole run as one rejected line.
    for (int i = 0; i < 6000; ++i) ReceiveHostByte('a');
    ReceiveHostByte(static_cast<uint8_t>(kHostEscape));
    EXPECT_EQ(g_PktReceiverStats.rejectedLines, 1);
}

TEST_F(PumpTest, EchoedOwnLineEndsAnOnlineFlight) {
    PktSetMode(2);
    PktBeginFrame();
    PktPutKind(15);
    PktPutNumber(1, 3);
    const int32_t n = PktEndFrame(1, 0, 0);
    ASSERT_GT(n, 0);
    // Copied before it is fed back, so the loop does not depend on the outgoing buffer staying
    // unchanged while the receiver runs. A line coming back as it was sent ends the flight with
    // code 11.
    const std::string own(g_PktOutgoingLine, static_cast<size_t>(n));
    for (char c : own) ReceiveHostByte(static_cast<uint8_t>(c));
    EXPECT_TRUE(fx.Has("end 11"));
}

TEST_F(StreamTest, FlightSetUpCalls) {
    g_offlineSim = 0;
    EXPECT_EQ(MarkLocalFlight(), 0);
    EXPECT_FALSE(g_PktStart.localFlight);
    g_offlineSim = 1;
    EXPECT_EQ(MarkLocalFlight(), 1);
    EXPECT_TRUE(g_PktStart.localFlight);
    g_PktStart.crewStation = 3;
    // 'G' returns 0, sets position code -2 and keeps the crew station; 'g' returns 1, sets -1 and
    // puts the station back to 0.
    EXPECT_EQ(SetFlightStartMode('G'), 0);
    EXPECT_EQ(g_PktStart.startPositionCode, -2);
    EXPECT_EQ(g_PktStart.crewStation, 3);
    EXPECT_EQ(SetFlightStartMode('g'), 1);
    EXPECT_EQ(g_PktStart.startPositionCode, -1);
    EXPECT_EQ(g_PktStart.crewStation, 0);
    EXPECT_TRUE(g_PktStart.startParametersSet);
    // The flight's own reset at its start keeps what the rooms chose.
    SetFlightStartMode('G');
    PktResetStream();
    EXPECT_EQ(g_PktStart.startPositionCode, -2);
    EXPECT_TRUE(g_PktStart.localFlight);
}

}  // namespace
}  // namespace streamtest
