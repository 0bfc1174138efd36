// Random and mutated in-flight lines through the dispatcher, every kind handler and the
// receive pump. Each line sits in a heap block of exactly its size, so that the sanitizers
// catch any read past its end.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/tests/stream_fixture.h"
#include "testsupport/host_text.h"

namespace streamtest {
namespace {

// Good lines of every kind and both record forms, the seeds of the mutations.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    // These are the fields that the fixture's Header(1, 0, 7) builds, so each seed is a complete
    // line for modes 0 and 1. The tests also send the seeds in modes 2 and 3, where the same
    // characters are met under another mode's rules.
    const std::string header = B(1) + B(0) + N(1, 7);
    // Records that need a packed point get it through Written, which restores the write cursor
    // afterwards, so building the seeds leaves the outgoing line as it was.
    const std::string records[] = {
        "!" + B(0), "!" + B(23) + "abc", "\"" + B(40), "#" + B(12) + N(3, 77), "$" + N(1, 7),
        "%" + N(1, 7), "&" + N(1, 7), "'", "(" + N(1, 12) + S("AxHello"), ")" + B(3),
        "*" + N(1, 7), "+" + N(1, 7), "," + S("7 hi"), "-" + B(3),
        "." + N(1, 0) + N(1, 2) + N(3, 0x123456) + N(3, 0x654321),
        Written([] { PktPutPackedPoint(1, 3, 100, 200); }), "0" + N(1, 99), "1" + B(4),
        "2" + B(2) + N(1, 45), "3" + N(4, 1234) + N(4, 2), "4" + B(1) + N(1, 5) + B(2) + B(0) + S("Dover"),
        "5", "6" + B(9), "7" + Written([] { PktPutPackedPoint3(10, 20, 30); }), "8" + N(1, 300),
        "9" + N(1, 5), ":" + N(1, 0) + N(1, 6) + B(2) + B(26), ";" + std::string(15, '!'),
        "<" + N(1, 7), "=" + N(1, 7), ">" + std::string(15, '!'), "?" + N(1, 3) + B(1) + B(2),
        "@" + std::string(13, '#'), "A" + N(1, 45) + N(1, 30), "B" + std::string(20, '$'),
        "C" + N(1, 1030) + N(1, 1000), "D" + N(1, 7) + N(1, 0x3C5),
        "E" + Written([] { PktPutPackedPoint3(600, 0, 50); }),
        "F" + N(1, 0) + N(1, 2) + N(4, 0x07020000) + N(4, 0xFFFFFFFF), "G-%", "H", "P!", "P$",
        "S$K0", "S%!x!", "T" + B(0) + N(1, 12),
        "T" + B(1) + B(1) + N(1, 9) + N(4, 77) + B(2) + S("ACE") + S("Flyer") + N(4, 5) + S("x"),
        "T" + B(3) + B(2) + N(1, 9) + N(1, 10),
        "U" + B(2) + "!" + header + "\"" + N(1, 9) + B(3) + B(5) + std::string(20, '!'),
        "X" + N(4, 100) + N(4, 200) + N(4, 300) + N(1, 7) + B(5),
    };
    for (const std::string& r : records) seeds.push_back(header + r);
    // State records: short absolute, short relative, coarse, long.
    seeds.push_back(header + " " + N(1, 4) + B(3) + B(5) + std::string(20, '"'));
    seeds.push_back(header + " " + N(1, 4) + B(0) + B(5) + std::string(12, '"'));
    seeds.push_back(header + " " + N(1, 4) + B(3) + B(45) + std::string(6, '"'));
    seeds.push_back(header + " " + N(1, 4) + N(4, 0x1234567) + N(4, 0x7654321) + N(4, 99) + "K");
    return seeds;
}

// Applies one to four edits in turn, each to the result of the one before. The line is taken by
// value, so the seed stays intact. The empty checks matter because an earlier edit can leave
// nothing, and rng() % 0 is undefined.
std::string Mutate(std::string s, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        switch (rng() % 6) {
        case 0:
            if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng() % 256);
            break;
        case 1:
            // Cuts the line to 0..size-1 characters, often in the middle of a field, which is
            // where a handler is most tempted to read on.
            if (!s.empty()) s.resize(rng() % s.size());
            break;
        case 2:
            // The position runs from 0 to size inclusive, so this can also append, and it works on
            // an empty line.
            s.insert(s.begin() + static_cast<long>(rng() % (s.size() + 1)), static_cast<char>(33 + rng() % 85));
            break;
        case 3:
            if (!s.empty()) s.erase(s.begin() + static_cast<long>(rng() % s.size()));
            break;
        case 4:
            // Repeats a tail of the line: "abcd" with offset 2 becomes "abcdcd". Offset 0 doubles
            // the line and offset size adds nothing.
            s += s.substr(rng() % (s.size() + 1));
            break;
        default:
            if (!s.empty()) s[rng() % s.size()] = static_cast<char>(33 + rng() % 85);
            break;
        }
    }
    return s;
}

// Gives 0 to 79 characters. About one in eight may be any byte value, the others lie in 32..121,
// so control and high bytes turn up among plausible text.
std::string RandomLine(std::mt19937& rng) {
    std::string s(rng() % 80, ' ');
    for (char& c : s) c = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : static_cast<char>(32 + rng() % 90);
    return s;
}

class StreamFuzzTest : public StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        PktSetLink(PktLink::HeadToHead);  // the lines are set as read lines, past the checksum
    }

    // Dispatches the line from a block of exactly its size.
    void DispatchExact(const std::string& line, int mode) {
        // An empty line still gets a one-byte block, but the length passed on stays 0. No
        // terminating zero is added, so the reader has to go by the length alone.
        auto block = std::make_unique<char[]>(line.size() ? line.size() : 1);
        std::memcpy(block.get(), line.data(), line.size());
        PktSetMode(mode);
        PktSetReadLine(block.get(), static_cast<int32_t>(line.size()));
        PktDispatchLine();
        ASSERT_LE(g_PktReadCursor.pos, g_PktReadCursor.end);
        // The block is freed on return, so the read cursor must not go on pointing into it.
        PktSetReadLine(nullptr, 0);
    }

    // Checks the state that outlives a line: a bad value stored by one record would otherwise
    // surface only in a later one. A failed ASSERT returns from this helper alone, which is why
    // the tests ask HasFatalFailure themselves.
    void CheckInvariants() {
        for (const PlayerSlot& s : g_PlayerSlots) {
            if (!s.active) continue;
            ASSERT_TRUE((s.type >= 0 && s.type <= 61)) << s.type;
            ASSERT_TRUE(s.side >= 1 && s.side <= 3) << static_cast<int>(s.side);
            ASSERT_GE(s.correctionPeriod, 0);
        }
        ASSERT_GE(g_PktStream.nextCrater, 0);
        ASSERT_LT(g_PktStream.nextCrater, kPktCraterCount);
    }

    // Keeps the outgoing line from filling up with replies.
    void Drain() {
        // Replies of successive lines pile up in one outgoing line. A new frame is begun once it
        // is more than half full or has overflowed.
        if (g_PktWriteCursor.pos > kPktLineSize / 2 || g_PktWriteCursor.overflow) PktBeginFrame();
    }
};

TEST_F(StreamFuzzTest, MutatedAndRandomLinesInEveryMode) {
    // The fixed seed makes a failure repeatable on the same build. An added or removed rng call
    // shifts all the draws after it.
    std::mt19937 rng(2024);
    const std::vector<std::string> seeds = Seeds();
    for (int i = 0; i < 20000; ++i) {
        g_gameTick += rng() % 30;
        g_headToHead = static_cast<int32_t>(rng() % 4 == 0);
        g_offlineSim = static_cast<int32_t>(rng() % 3 == 0);
        fx.film = rng() % 10 == 0;
        // About one line in fifty draws a new start position code from -2, -1 and 0, which then
        // holds for the following lines too.
        if (rng() % 50 == 0) g_PktStart.startPositionCode = static_cast<int16_t>(rng() % 3) - 2;
        const std::string line = rng() % 5 == 0 ? RandomLine(rng) : Mutate(seeds[rng() % seeds.size()], rng);
        DispatchExact(line, static_cast<int>(rng() % 4));
        CheckInvariants();
        Drain();
        // Slots persist between lines, so records meet players created earlier. The occasional
        // reset brings back the case of an empty table.
        if (rng() % 200 == 0) ResetPlayerSlots();
        fx.calls.clear();
        if (HasFatalFailure()) return;
    }
}

TEST_F(StreamFuzzTest, EveryHandlerOnRandomPayloads) {
    std::mt19937 rng(99);
    for (int kind = 0; kind < kPktKindCount; ++kind) {
        for (int i = 0; i < 400; ++i) {
            std::string payload(rng() % 40, ' ');
            for (char& c : payload) c = static_cast<char>(rng() % 256);
            auto block = std::make_unique<char[]>(payload.size() + 1);
            std::memcpy(block.get(), payload.data(), payload.size());
            PktSetMode(static_cast<int>(rng() % 4));
            PktSetReadLine(block.get(), static_cast<int32_t>(payload.size()));
            // Runs the handler directly, so random bytes reach each kind without first needing a
            // valid header or kind character.
            PktRunKind(kind);
            ASSERT_LE(g_PktReadCursor.pos, g_PktReadCursor.end) << kind;
            CheckInvariants();
            Drain();
            fx.calls.clear();
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(StreamFuzzTest, RandomBytesThroughThePump) {
    std::mt19937 rng(7);
    const std::vector<std::string> seeds = Seeds();
    // Replaces the head-to-head link chosen in SetUp, because here the lines arrive as framed
    // bytes instead of being set as read lines.
    PktSetLink(PktLink::Online);
    HostInputBuffer buffer;
    for (int round = 0; round < 300; ++round) {
        // Set again each round, since the callback below clears it once the stop flag is up.
        g_PktStreamActive = 1;
        std::string text;
        // Whole pieces are added until 3000 bytes are reached, so the text can run over by most of
        // one piece, and buffer.text has to hold it all. Unframed noise lies between the lines
        // framed by escapes.
        while (text.size() < 3000) {
            if (rng() % 3 == 0) {
                text += RandomLine(rng);
            } else {
                text += static_cast<char>(kHostEscape);
                text += testsupport::HostLine(Mutate(seeds[rng() % seeds.size()], rng));
                text += static_cast<char>(kHostEscape);
            }
        }
        std::memcpy(buffer.text, text.data(), text.size());
        buffer.count = static_cast<int32_t>(text.size());
        DrainFlightReceiveBufferCount(buffer, [](uint8_t c) {
            ReceiveHostByte(c);
            if (g_PktStopFlag) g_PktStreamActive = 0;
        });
        // The range is checked first because the last assertion uses count as an index.
        ASSERT_GE(buffer.count, 0);
        ASSERT_LE(buffer.count, kHostInputSize);
        ASSERT_EQ(buffer.text[buffer.count], 0);
        CheckInvariants();
        Drain();
        fx.calls.clear();
        if (HasFatalFailure()) return;
    }
    // Shows that some lines were accepted, so the rounds did not merely exercise rejection.
    EXPECT_GT(g_PktReceiverStats.goodLines, 0);
}

}  // namespace
}  // namespace streamtest
