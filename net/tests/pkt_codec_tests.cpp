/*
 * Exercises the packet line codec from both ends: the writers build text behind g_PktWriteCursor,
 * and the readers, or the small decoders defined here, take that text apart and compare values.
 * Cursors, mode, link and echo flag are global, so the fixture resets the codec around each test,
 * and order within a test matters: mode and link are set before a frame is begun, and a line is
 * handed to the reader before its fields are read. BuildLine and CheckLine carry the main round
 * trip, one writing a line with many record forms and the other reading it back in the same order.
 * The other tests cover rounding, refusal of short or damaged input, and the end of the write
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/pkt_codec.h"
#include "testsupport/host_text.h"

namespace {

// The bytes written so far on the outgoing line.
std::string Written() {
    // The length comes from the cursor and not from a terminator, so while the cursor is moved
    // back this returns just the part before it.
    return std::string(g_PktWriteCursor.buffer, static_cast<size_t>(g_PktWriteCursor.pos));
}

class PktCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        PktReset();
        messages_.clear();
        PktSetMessageLineFunction([this](const char* text) { messages_.emplace_back(text); });
    }
    void TearDown() override {
        // The installed function captures this fixture, so it has to be dropped before the fixture
        // is destroyed.
        PktSetMessageLineFunction(nullptr);
        PktReset();
    }

    // Points the reader at the given bytes (kept alive by the fixture).
    void Read(const std::string& bytes) {
        // The reader gets a pointer and a length. Callers pass temporaries such as Written(), so
        // the bytes are copied into the fixture first and outlive the call.
        readBuffer_ = bytes;
        PktSetReadLine(readBuffer_.data(), static_cast<int32_t>(readBuffer_.size()));
    }

    std::vector<std::string> messages_;
    std::string readBuffer_;
};

// --- codings ---

TEST_F(PktCodecTest, NumbersAreNotClamped) {
    // 7225 is 85 * 85, so its digits are 85 and 0, written as characters 118 ('v') and 33 ('!').
    // The host message writer clamps the same value to "uu".
    PktPutNumber(1, 7225);
    EXPECT_EQ(Written(), std::string("v!"));  // leading digit 85
    PktPutNumber(1, 7224);
    // Size codes 0 and 5 lie outside 1..4 and write nothing, which is why the expected text ends
    // after "uu".
    PktPutNumber(0, 1);
    PktPutNumber(5, 1);
    EXPECT_EQ(Written(), std::string("v!uu"));
    Read(Written());
    EXPECT_EQ(PktGetNumber(1), 7225);
    EXPECT_EQ(PktGetNumber(1), 7224);
    // Four characters were written and two numbers of two digits read, so nothing is left and the
    // result is -1. An unknown size code gives 0 instead.
    EXPECT_EQ(PktGetNumber(1), -1);
    EXPECT_EQ(PktGetNumber(7), 0);
}

// For rows with written false the last three fields are not looked at, because the loop goes on to
// the next row before using them.
struct PointCase {
    int32_t dx, dy;
    bool written;
    int scale;
    int32_t rx, ry;
};

// Both coordinates share one scale, chosen from the larger magnitude: up to 2047 they go as they
// are, then they are divided by 2, 4 or 8. The division cuts toward zero, so (4094, -5) at scale 1
// is stored as (2047, -2) and returns as (4094, -4), and 4095 at scale 2 becomes 1023 * 4 = 4092.
// From 16368 on the point is refused.
TEST_F(PktCodecTest, PackedPointLimitsAndScales) {
    const PointCase cases[] = {
        {16368, 0, false, 0, 0, 0},         {0, -16368, false, 0, 0, 0},
        {2047, -2047, true, 0, 2047, -2047}, {2048, 0, true, 1, 2048, 0},
        {4094, -5, true, 1, 4094, -4},       {4095, 0, true, 2, 4092, 0},
        {16367, -16367, true, 3, 16360, -16360}, {0, 0, true, 0, 0, 0},
        {INT32_MIN, 0, false, 0, 0, 0},
    };
    for (const PointCase& c : cases) {
        PktBeginFrame();
        // A begun frame already has its ESC and header space, so the record starts at this
        // position and not at 0.
        const int32_t before = g_PktWriteCursor.pos;
        EXPECT_EQ(PktPutPackedPoint(3, 11, c.dx, c.dy), c.written) << c.dx << "," << c.dy;
        if (!c.written) {
            EXPECT_EQ(g_PktWriteCursor.pos, before);
            continue;
        }
        const std::string line = Written().substr(static_cast<size_t>(before));
        ASSERT_EQ(line.size(), 6u);
        EXPECT_EQ(line[0], '/');
        // The kind character '/' is skipped because the point reader expects the cursor just
        // behind it, on the five digits.
        Read(line.substr(1));
        // The five digits form one 32-bit word whose top two bits are the scale. The cast to
        // unsigned keeps the shift from dragging in the sign when the scale is 2 or 3.
        EXPECT_EQ(static_cast<int>(static_cast<uint32_t>(HostDecodeNumber(line.data() + 1, 4)) >> 30), c.scale);
        int flags = 0, code = 0;
        int32_t x = 0, y = 0;
        ASSERT_EQ(PktReadPackedPoint(&flags, &code, &x, &y), 0);
        EXPECT_EQ(flags, 3);
        EXPECT_EQ(code, 11);
        EXPECT_EQ(x, c.rx);
        EXPECT_EQ(y, c.ry);
    }
}

// One scale serves x, y and z, so a single large coordinate coarsens the other two: -9000 needs
// steps of 8, and the 1s beside it become 0. Unlike the two-coordinate writer, this one puts no
// kind character in front, so the text can be read from the record start.
TEST_F(PktCodecTest, PackedPoint3RoundTrips) {
    struct Case {
        int32_t x, y, z, rx, ry, rz;
    };
    const Case cases[] = {
        {0, 0, -1, 0, 0, -1},
        {5, -7, 2047, 5, -7, 2047},
        {0, 0, -2047, 0, 0, -2047},
        {100, 200, 3000, 100, 200, 3000},    // scale 1
        {-9000, 1, 1, -9000, 0, 0},          // scale 3 (toward zero)
        {16367, 16367, -16367, 16360, 16360, -16360},
    };
    for (const Case& c : cases) {
        PktBeginFrame();
        const int32_t before = g_PktWriteCursor.pos;
        ASSERT_TRUE(PktPutPackedPoint3(c.x, c.y, c.z));
        Read(Written().substr(static_cast<size_t>(before)));
        int32_t x, y, z;
        ASSERT_EQ(PktReadPackedPoint3(&x, &y, &z), 0);
        EXPECT_EQ(x, c.rx);
        EXPECT_EQ(y, c.ry);
        EXPECT_EQ(z, c.rz);
        // One more byte is reported missing, which shows that the reader used the whole record.
        EXPECT_EQ(PktBytesMissing(1), 1);
    }
    PktBeginFrame();
    const int32_t before = g_PktWriteCursor.pos;
    EXPECT_FALSE(PktPutPackedPoint3(0, 0, 16368));
    EXPECT_EQ(g_PktWriteCursor.pos, before);
}

TEST_F(PktCodecTest, ModeChangesAndIgnoredModes) {
    // The sizes follow from the own-position layout: 18 is three 5-digit words and a 3-digit
    // pitch, 21 is four words and one character. Modes 2 and 3 add 8 leading characters, giving 8
    // + 21 = 29 and 8 + 22 = 30.
    const int16_t sizes[] = {18, 21, 29, 30};
    for (int m = 0; m < 4; ++m) {
        PktSetMode(m);
        EXPECT_EQ(g_PktMode, m);
        EXPECT_EQ(g_PktReservedSize, sizes[m]);
    }
    // A mode outside 0..3 changes neither the mode nor the reserved size, so both still show mode
    // 3.
    PktSetMode(4);
    PktSetMode(-1);
    EXPECT_EQ(g_PktMode, 3);
    EXPECT_EQ(g_PktReservedSize, 30);
}

// --- whole lines in every mode ---

struct OwnPosition {
    int32_t x, y, z, heading, bank, pitch, speed, v;
};

// Decoders of the state-record layouts, as the receiving side takes them apart.
struct ObjectPosition {
    int32_t number, type, state, x, y, z;
};
// Coordinates come in steps of 32. The word holds 12 bits of x, 12 of y and the low 8 bits of the
// z step; the low 4 bits of the next character are the high bits of that step. For z = -3000:
// (-3000 + 65536) / 32 cuts to 1954 = 7 * 256 + 162, which returns as 1954 * 32 - 65536 = -3008.
ObjectPosition ReadObjectPosition() {
    ObjectPosition o{};
    o.number = PktGetNumber(1);
    o.type = PktGetByte();
    o.state = PktGetByte();
    const uint32_t w = static_cast<uint32_t>(PktGetNumber(4));
    const int32_t e = PktGetByte();
    o.x = (static_cast<int32_t>(w & 0xFFF) - 2048) * 32;
    o.y = (static_cast<int32_t>((w >> 12) & 0xFFF) - 2048) * 32;
    o.z = static_cast<int32_t>(((static_cast<uint32_t>(e) & 15u) << 13) | ((w >> 24) << 5)) - 65536;
    return o;
}

struct ObjectState {
    int32_t number, type, state, x, y, z, heading, bank, pitch, flags;
    int32_t rates[3];
};
// Positions are sent in full, but the three angles are packed as 9-bit whole degrees, with bank
// lowest, then heading and pitch, and four flag bits above them. The angles are handed back in
// tenths, hence the factor 10.
ObjectState ReadObjectState() {
    ObjectState o{};
    o.number = PktGetNumber(1);
    o.type = PktGetByte();
    o.state = PktGetByte();
    o.x = PktGetNumber(4);
    o.y = PktGetNumber(4);
    o.z = PktGetNumber(4);
    const uint32_t u = static_cast<uint32_t>(PktGetNumber(4));
    o.bank = static_cast<int32_t>(u & 511) * 10;
    o.heading = static_cast<int32_t>((u >> 9) & 511) * 10;
    o.pitch = static_cast<int32_t>((u >> 18) & 511) * 10;
    o.flags = static_cast<int32_t>((u >> 27) & 15);
    // Flag bit 4 says whether the three rates follow. They are stored with 300000 added in three
    // digits, so they span -300000 to 614124 - 300000 = 314124. Reading them without the flag
    // would eat into the next record.
    if (o.flags & 4) {
        for (int32_t& r : o.rates) r = PktGetNumber(2) - 300000;
    }
    return o;
}

// Three 32-bit words hold 96 bits without a gap: 24 each for x, y and z, then 12 each for heading
// and bank. Values therefore cross word borders: y = 0xABCDEF has 0xEF at the top of the first
// word and 0xABCD at the bottom of the second.
OwnPosition ReadOwnPosition(int mode) {
    OwnPosition p{};
    const uint32_t w1 = static_cast<uint32_t>(PktGetNumber(4));
    const uint32_t w2 = static_cast<uint32_t>(PktGetNumber(4));
    const uint32_t w3 = static_cast<uint32_t>(PktGetNumber(4));
    p.x = static_cast<int32_t>(w1 & 0xFFFFFF);
    p.y = static_cast<int32_t>((w1 >> 24) | ((w2 & 0xFFFF) << 8));
    p.z = static_cast<int32_t>((w2 >> 16) | ((w3 & 0xFF) << 16));
    p.heading = static_cast<int32_t>((w3 >> 8) & 0xFFF);
    p.bank = static_cast<int32_t>(w3 >> 20);
    // Mode 0 carries no speed or v; they stay 0 here and CheckLine does not compare them.
    if (mode == 0) {
        p.pitch = PktGetNumber(2);
        return p;
    }
    const uint32_t w4 = static_cast<uint32_t>(PktGetNumber(4));
    p.pitch = static_cast<int32_t>(w4 & 0xFFF);
    p.speed = static_cast<int32_t>((w4 >> 12) & 0xFFFF);
    // Mode 3 sends v in two digits offset by 2048. The other modes have one character for it, in
    // steps of 5 offset by 42, so precision is lost there.
    p.v = mode == 3 ? PktGetNumber(1) - 2048 : (PktGetByte() - 42) * 5;
    return p;
}

// Writes one line with every record form; returns it without its ESCs.
std::string BuildLine(int mode, PktLink link, const OwnPosition& own) {
    // Mode and link come before the frame is begun, because they decide the header form and
    // whether a block for the own position is reserved. The own argument is used on an online link
    // only.
    PktSetMode(mode);
    PktSetLink(link);
    PktBeginFrame();
    if (link == PktLink::Online) PktReserveHeader();
    PktPutKind(21);  // '6' echo with one byte
    PktPutByte(77);
    PktPutKind16(1234);
    PktPutDestroyRecord(84, 15, 9, 3, 7, 12, 45);
    EXPECT_TRUE(PktPutPackedPoint(1, 5, -1500, 700));
    PktPutKind(22);  // '7' explosion at a 3-D point
    EXPECT_TRUE(PktPutPackedPoint3(-300, 9000, -1));
    PktPutKind(11);  // ',' a text line
    PktPutString("12 hello");
    PktPutKind(26);  // ';' three numbers (the first two through the pair writer)
    PktPutTwoNumbers(0xFFFFFFFFu, 52200625u);
    PktPutNumber(4, 42);
    PktPutSeparator();
    PktPutObjectPosition(17, 5, 40 + 20 + 5 * 2 + 3, -40000, 12345, -3000, 0, 0);
    PktPutObjectState(3, 14, 20 + 4, 1000000, 2000000, 30000, -10, 3605, 1799, 5, 0, -300000, 0, 314124);
    PktPutObjectState(4, 2, 1, 7, 8, 9, 100, 200, 300, 2, 0, 1, 2, 3);
    if (link == PktLink::Online) {
        // The own position goes into the block reserved near the start of the line after the
        // records are written. The cursor is moved back for it and then restored, since ending the
        // frame from the block would cut off the records.
        const int32_t end = g_PktWriteCursor.pos;
        g_PktWriteCursor.pos = g_PktReservedBlock;
        PktPutOwnPosition(own.x, own.y, own.z, own.heading, own.bank, own.pitch, own.speed, own.v);
        // The position has to fill the block exactly: a longer one would overwrite the first
        // record, a shorter one would leave unwritten characters in the line.
        EXPECT_EQ(g_PktWriteCursor.pos, g_PktReservedBlock + g_PktReservedSize);
        g_PktWriteCursor.pos = end;
    }
    const int32_t length = PktEndFrame(40, 84, 5001);
    EXPECT_GT(length, 0);
    const std::string framed = Written();
    EXPECT_EQ(framed.front(), kHostEscape);
    EXPECT_EQ(framed.back(), kHostEscape);
    EXPECT_EQ(static_cast<int32_t>(framed.size()), length);
    EXPECT_EQ(g_PktWriteCursor.buffer[length], 0);
    // PktVerifyLine takes the line without its two ESCs.
    return framed.substr(1, framed.size() - 2);
}

// Reads the records in exactly the order BuildLine writes them. No read looks for a record start,
// so a change in one function needs the same change in the other, or the later comparisons fail.
void CheckLine(int mode, PktLink link, const OwnPosition& own) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << " link " << static_cast<int>(link));
    const std::string line = BuildLine(mode, link, own);
    // This call also moves the reader onto the line. That holds for the online line too, although
    // it is not accepted, and the field checks below depend on it.
    const int accepted = PktVerifyLine(line.data(), static_cast<int32_t>(line.size()));
    if (link == PktLink::Online) {
        // Sent to the host with the outgoing seed: as a received line it fails, and it is
        // recognised as our own line coming back.
        EXPECT_EQ(accepted, 0);
        EXPECT_EQ(g_PktEchoFlag, 1);
        // The last three characters are the checksum as a 3-digit number over everything before
        // them, so the sum runs over size - 3 bytes.
        EXPECT_EQ(HostChecksum(kHostOutgoingSeed, line.data(), line.size() - 3),
                  static_cast<uint32_t>(HostDecodeNumber(line.data() + line.size() - 3, 2)));
    } else {
        EXPECT_EQ(accepted, 1);
        // Offline there is no echo test; head to head our own line is recognised.
        EXPECT_EQ(g_PktEchoFlag, link == PktLink::HeadToHead ? 1 : 0);
    }
    EXPECT_EQ(g_PktReadCursor.end, static_cast<int32_t>(line.size()) - 3);

    // The header holds half the time, rounded up: 5001 becomes 2501.
    const int32_t time = (5001 + 1) >> 1;
    if (mode <= 1) {
        EXPECT_EQ(PktGetByte(), 40);
        EXPECT_EQ(PktGetByte(), 84);
        EXPECT_EQ(PktGetNumber(1), time);
    } else {
        EXPECT_EQ(PktGetByte(), 0);  // the one header character
    }
    if (link == PktLink::Online) {
        if (mode >= 2) {
            // In modes 2 and 3 the two header values and the time sit in the reserved block: three
            // fixed characters, the values, two time digits and a closing '"'. These are compared
            // in place, and the cursor then skips the 8 characters so that ReadOwnPosition starts
            // on its first word.
            const char* p = g_PktReadCursor.line + g_PktReadCursor.pos;
            EXPECT_EQ(std::string(p, 3), "C#!");
            EXPECT_EQ(p[3], 40 + 33);
            EXPECT_EQ(p[4], 84 + 33);
            EXPECT_EQ(HostDecodeNumber(p + 5, 1), time);
            EXPECT_EQ(p[7], '"');
            g_PktReadCursor.pos += 8;
        }
        const OwnPosition got = ReadOwnPosition(mode);
        EXPECT_EQ(got.x, own.x);
        EXPECT_EQ(got.y, own.y);
        EXPECT_EQ(got.z, own.z);
        EXPECT_EQ(got.heading, own.heading);
        EXPECT_EQ(got.bank, own.bank);
        EXPECT_EQ(got.pitch, own.pitch);
        if (mode >= 1) {
            EXPECT_EQ(got.speed, own.speed);
            // The division cuts toward zero, so 200 returns unchanged while -150 gives -148 / 5 =
            // -29 and returns as -145.
            EXPECT_EQ(got.v, mode == 3 ? own.v : (own.v + 2) / 5 * 5);
        }
    }
    EXPECT_EQ(PktGetByte(), 21);
    EXPECT_EQ(PktGetByte(), 77);
    // PktPutKind16 writes kind 16 itself, followed by its value in two digits.
    EXPECT_EQ(PktGetByte(), 16);
    EXPECT_EQ(PktGetNumber(1), 1234);
    EXPECT_EQ(PktGetByte(), kPktKindDestroy);
    int t, r, p, c, e, f, b;
    ASSERT_EQ(PktReadDestroyRecord(&t, &r, &p, &c, &e, &f, &b), 0);
    EXPECT_EQ(std::vector<int>({t, r, p, c, e, f, b}), std::vector<int>({84, 15, 9, 3, 7, 12, 45}));
    EXPECT_EQ(PktGetByte(), kPktKindPackedPoint);
    int flags, code;
    int32_t x, y, z;
    ASSERT_EQ(PktReadPackedPoint(&flags, &code, &x, &y), 0);
    EXPECT_EQ(std::vector<int32_t>({flags, code, x, y}), std::vector<int32_t>({1, 5, -1500, 700}));
    EXPECT_EQ(PktGetByte(), 22);
    ASSERT_EQ(PktReadPackedPoint3(&x, &y, &z), 0);
    // At scale 3, -300 / 8 cuts to -37 and returns as -296, -1 becomes 0, and 9000 is 1125 * 8 and
    // stays exact.
    EXPECT_EQ(std::vector<int32_t>({x, y, z}), std::vector<int32_t>({-296, 9000, 0}));  // scale 3
    EXPECT_EQ(PktGetByte(), 11);
    const char* text = nullptr;
    int32_t length = 0;
    ASSERT_EQ(PktGetString(&text, &length), 0);
    // The reader gives a pointer and a length, so the string is built from both and does not rely
    // on a terminator.
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "12 hello");
    EXPECT_EQ(PktGetByte(), 26);
    int32_t a = 0, bb = 0;
    ASSERT_EQ(PktReadTwoNumbers(&a, &bb), 0);
    // 0xFFFFFFFF needs all 32 bits and reads back through the signed type as -1.
    EXPECT_EQ(a, -1);
    EXPECT_EQ(bb, 52200625);
    EXPECT_EQ(PktGetNumber(4), 42);
    // A space is one below the digit range, so the separator reads as -1 and differs both from the
    // kinds used here and from the -33 given at the end of a line.
    EXPECT_EQ(PktGetByte(), ' ' - 33);

    const ObjectPosition op = ReadObjectPosition();
    EXPECT_EQ(op.number, 17);
    EXPECT_EQ(op.type, 5);
    EXPECT_EQ(op.state, 40 + 20 + 10 + 3);
    EXPECT_EQ(op.x, -40000);
    // 12345 / 32 cuts to 385, and 385 * 32 = 12320. -40000 is an exact multiple of 32 and comes
    // back unchanged.
    EXPECT_EQ(op.y, 12320);
    EXPECT_EQ(op.z, -3008);
    const ObjectState s1 = ReadObjectState();
    EXPECT_EQ(s1.number, 3);
    EXPECT_EQ(s1.type, 14);
    EXPECT_EQ(s1.state, 24);
    EXPECT_EQ(s1.x, 1000000);
    EXPECT_EQ(s1.y, 2000000);
    EXPECT_EQ(s1.z, 30000);
    EXPECT_EQ(s1.heading, 3590);  // -10 brought into 0..3599, whole degrees
    EXPECT_EQ(s1.bank, 0);        // 3605 is 5 tenths
    EXPECT_EQ(s1.pitch, 1790);
    EXPECT_EQ(s1.flags, 5);
    EXPECT_EQ(std::vector<int32_t>(s1.rates, s1.rates + 3), std::vector<int32_t>({-300000, 0, 314124}));
    const ObjectState s2 = ReadObjectState();
    EXPECT_EQ(s2.number, 4);
    // Without flag bit 4 the rates 1, 2, 3 passed to the writer are not on the line. Had they been
    // written, the last check below would find bytes left over.
    EXPECT_EQ(s2.flags, 2);
    EXPECT_EQ(s2.heading, 100);
    EXPECT_EQ(s2.bank, 200);
    EXPECT_EQ(s2.pitch, 300);
    EXPECT_EQ(PktBytesMissing(1), 1);  // the whole line was used
}

// The edge values fill the 24-bit and 16-bit fields completely, so a bit spilling into a
// neighbouring field would show up. The local links run in modes 0 and 1 alone, since modes 2 and
// 3 have no place for the header values without the reserved block.
TEST_F(PktCodecTest, LinesRoundTripInEveryModeAndLink) {
    const OwnPosition own{0x123456, 0xABCDEF, 0x0F1E2D, 1234, 3599, 100, 40000, -150};
    const OwnPosition edge{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 3599, 0xFFFF, 200};
    for (int mode = 0; mode < 4; ++mode) {
        CheckLine(mode, PktLink::Online, own);
        CheckLine(mode, PktLink::Online, edge);
    }
    for (int mode = 0; mode < 2; ++mode) {
        CheckLine(mode, PktLink::Offline, own);
        CheckLine(mode, PktLink::HeadToHead, own);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PktCodecTest, LocalLineInModes2And3IsIllegal) {
    PktSetMode(2);
    PktSetLink(PktLink::Offline);
    PktBeginFrame();
    PktPutKind(6);
    // The problem is reported through the message function and not through the result: the length
    // is still positive and the frame complete.
    EXPECT_GT(PktEndFrame(1, 2, 100), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Illegal send_buffer");
    // The line is still framed and checks as a received line.
    const std::string framed = Written();
    EXPECT_EQ(framed.substr(0, 3), std::string("\x1b!'"));
    EXPECT_EQ(PktVerifyLine(framed.data() + 1, static_cast<int32_t>(framed.size()) - 2), 1);
}

TEST_F(PktCodecTest, HeaderTimeIsHalvedAndKeptTo12Bits) {
    for (uint32_t t : {0u, 1u, 2u, 8191u, 8192u, 20000u}) {
        PktBeginFrame();
        PktEndFrame(0, 0, t);
        // The time digits start at offset 3, behind the ESC and two one-character values. The
        // halved time wraps at 4096: 8191 gives 4096 and so 0, and 20000 gives 10000 - 2 * 4096 =
        // 1808.
        EXPECT_EQ(HostDecodeNumber(g_PktWriteCursor.buffer + 3, 1), static_cast<int32_t>(((t + 1) >> 1) & 0xFFF));
    }
}

// --- verification ---

TEST_F(PktCodecTest, VerificationAcceptsGoodLinesAndRefusesDamagedOnes) {
    const std::string good = testsupport::HostLine("!\"!!'!");
    EXPECT_EQ(PktVerifyLine(good.data(), static_cast<int32_t>(good.size())), 1);
    EXPECT_EQ(g_PktReadCursor.end, 6);
    // The three checksum characters are cut off by a terminator put at the end of the body, here
    // after 6 characters.
    EXPECT_EQ(g_PktReceivedLine[6], 0);

    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // Each position is changed in turn, the checksum digits included, so damage to the body
        // and to the sum itself are both covered.
        bad[i] = static_cast<char>(bad[i] + 1);
        EXPECT_EQ(PktVerifyLine(bad.data(), static_cast<int32_t>(bad.size())), 0) << i;
    }
    // Three characters: rejected without a checksum test; four: the shortest line.
    EXPECT_EQ(PktVerifyLine("!!!", 3), 0);
    const std::string four = testsupport::HostLine("!");
    EXPECT_EQ(PktVerifyLine(four.data(), 4), 1);
    EXPECT_EQ(PktVerifyLine(nullptr, 0), 0);
    // Longer than the received-line buffer: rejected, nothing copied.
    const std::string huge = testsupport::HostLine(std::string(5000, '!'));
    EXPECT_EQ(PktVerifyLine(huge.data(), static_cast<int32_t>(huge.size())), 0);
    EXPECT_EQ(g_PktReadCursor.end, 0);
    // 4092 body characters and 3 of checksum make 4095, a length that is still accepted.
    const std::string largest = testsupport::HostLine(std::string(4092, '!'));
    EXPECT_EQ(PktVerifyLine(largest.data(), static_cast<int32_t>(largest.size())), 1);

    // Head to head the peer's lines are verified as well: a damaged one is refused.
    PktSetLink(PktLink::HeadToHead);
    EXPECT_EQ(PktVerifyLine(good.data(), static_cast<int32_t>(good.size())), 1);
    std::string bad = good;
    bad[0] = '#';
    EXPECT_EQ(PktVerifyLine(bad.data(), static_cast<int32_t>(bad.size())), 0);
}

TEST_F(PktCodecTest, EchoFlagMarksOurOwnLineComingBack) {
    PktSetLink(PktLink::Online);
    PktBeginFrame();
    PktPutKind(6);
    PktEndFrame(1, 1, 0);
    const std::string framed = Written();
    EXPECT_EQ(PktVerifyLine(framed.data() + 1, static_cast<int32_t>(framed.size()) - 2), 0);
    EXPECT_EQ(g_PktEchoFlag, 1);
    const std::string host = testsupport::HostLine("!!!!'");
    EXPECT_EQ(PktVerifyLine(host.data(), static_cast<int32_t>(host.size())), 1);
    // The flag describes the line verified last: a good host line clears what the echo before it
    // had set.
    EXPECT_EQ(g_PktEchoFlag, 0);
}

// --- bounds ---

TEST_F(PktCodecTest, ReadersRefuseShortLinesAndConsumeNothing) {
    struct Reader {
        const char* name;
        int need;
        std::function<int()> read;
    };
    int i;
    int32_t v;
    PktBombRecord bomb;
    PktFlightStart start;
    // Each reader runs once with one character too few and once with exactly enough. The lambdas
    // share i and v as targets because only the result and the cursor matter here.
    const Reader readers[] = {
        {"point", 5, [&] { return PktReadPackedPoint(&i, &i, &v, &v); }},
        {"point3", 6, [&] { return PktReadPackedPoint3(&v, &v, &v); }},
        {"destroy", 5, [&] { return PktReadDestroyRecord(&i, &i, &i, &i, &i, &i, &i); }},
        {"two", 10, [&] { return PktReadTwoNumbers(&v, &v); }},
        {"bomb", 20, [&] { return PktReadBombRecord(&bomb); }},
        {"start", 7, [&] { return PktReadFlightStart(&start); }},
        {"number", 5, [&] { return PktGetNumber(4) == -1 ? 1 : 0; }},
    };
    for (const Reader& r : readers) {
        Read(std::string(static_cast<size_t>(r.need - 1), '!'));
        EXPECT_NE(r.read(), 0) << r.name;
        EXPECT_EQ(g_PktReadCursor.pos, 0) << r.name;
        Read(std::string(static_cast<size_t>(r.need), '!'));
        EXPECT_EQ(r.read(), 0) << r.name;
        EXPECT_EQ(g_PktReadCursor.pos, r.need) << r.name;
    }
    Read("");
    // At the end of the line a byte read gives -33, the value a zero byte would have after
    // subtracting 33, and the cursor stays where it is.
    EXPECT_EQ(PktGetByte(), -33);
    EXPECT_EQ(g_PktReadCursor.pos, 0);
    const char* text = nullptr;
    int32_t length = -1;
    Read("$ab");  // three announced, two there
    EXPECT_EQ(PktGetString(&text, &length), 1);
    EXPECT_EQ(g_PktReadCursor.pos, 0);
    Read(" ab");  // a length below 0
    EXPECT_EQ(PktGetString(&text, &length), 1);
    Read("#ab");
    EXPECT_EQ(PktGetString(&text, &length), 0);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(PktBytesMissing(1), 1);
    EXPECT_EQ(PktBytesMissing(0), 0);
}

TEST_F(PktCodecTest, BombRecordAndFlightStartBlock) {
    PktBeginFrame();
    const int32_t before = g_PktWriteCursor.pos;
    // Each word carries two 16-bit halves, the first value in the low one. Coordinates have 8000
    // added and the two times 32767, so -8000 is stored as 0 and 8000 as 16000.
    PktPutNumber(4, static_cast<uint32_t>(-8000 + 8000) | (static_cast<uint32_t>(8000 + 8000) << 16));
    PktPutNumber(4, static_cast<uint32_t>(123 + 8000) | (static_cast<uint32_t>(static_cast<uint16_t>(300)) << 16));
    // The vertical speed has no offset, so it is narrowed to 16 bits first: -50 becomes 65486.
    // Without that cast its sign bits would overwrite the heading in the upper half.
    PktPutNumber(4, static_cast<uint32_t>(static_cast<uint16_t>(-50)) | (static_cast<uint32_t>(2700) << 16));
    PktPutNumber(4, static_cast<uint32_t>(-5 + 32767) | (static_cast<uint32_t>(600 + 32767) << 16));
    Read(Written().substr(static_cast<size_t>(before)));
    PktBombRecord b;
    ASSERT_EQ(PktReadBombRecord(&b), 0);
    EXPECT_EQ(b.x, -8000);
    EXPECT_EQ(b.y, 8000);
    EXPECT_EQ(b.z, 123);
    EXPECT_EQ(b.speed, 300);
    EXPECT_EQ(b.verticalSpeed, -50);
    EXPECT_EQ(b.heading, 2700);
    EXPECT_EQ(b.releaseDelay, -5);
    EXPECT_EQ(b.fallTime, 600);

    // Mode 2, plane 37, flags 1, station 3, field 412.
    std::string block;
    block += static_cast<char>(2 + 33);
    char digits[2];
    // Size code 1 gives two digits without a terminator, so they are appended with an explicit
    // length. The block comes to 1 + 2 + 1 + 1 + 2 = 7 characters.
    HostEncodeNumber(digits, 1, 37);
    block.append(digits, 2);
    block += static_cast<char>(1 + 33);
    block += static_cast<char>(3 + 33);
    HostEncodeNumber(digits, 1, 412);
    block.append(digits, 2);
    Read(block);
    PktFlightStart s;
    ASSERT_EQ(PktReadFlightStart(&s), 0);
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.plane, 37);
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.station, 3);
    EXPECT_EQ(s.field, 412);
}

TEST_F(PktCodecTest, WritersNeverPassTheBufferEnd) {
    // A small buffer with a guard behind it.
    std::vector<char> memory(64 + 32, '\x7f');
    PktSetWriteBuffer(memory.data(), 64);
    PktSetMode(1);
    PktBeginFrame();
    for (int i = 0; i < 40; ++i) {
        PktPutKind(5);
        PktPutTwoNumbers(1, 2);
        PktPutString("abcdef");
        PktPutPackedPoint(0, 0, 1, 1);
        PktPutObjectState(1, 1, 1, 1, 1, 1, 0, 0, 0, 4, 0, 1, 1, 1);
    }
    EXPECT_TRUE(g_PktWriteCursor.overflow);
    // Writers stop kPktTrailer characters before the end, which leaves PktEndFrame room to close
    // even a full line.
    EXPECT_LE(g_PktWriteCursor.pos, 64 - kPktTrailer);
    const int32_t stuck = g_PktWriteCursor.pos;
    // The overflow mark stays set, so a single byte is refused as well. Otherwise a short record
    // could follow a gap where a longer one was dropped.
    PktPutByte(1);  // refused: the line stays as it was
    EXPECT_EQ(g_PktWriteCursor.pos, stuck);
    EXPECT_EQ(PktEndFrame(0, 0, 0), -1);  // framed, but a record was refused
    // The three checksum digits start where the writing stopped, which puts the closing ESC at
    // offset 3 from there.
    EXPECT_EQ(memory[static_cast<size_t>(stuck) + 3], kHostEscape);
    for (size_t i = 64; i < memory.size(); ++i) ASSERT_EQ(memory[i], '\x7f') << i;

    // A string longer than its length character can say is refused.
    PktSetWriteBuffer(memory.data(), 64 + 32);
    PktBeginFrame();
    const std::string long_text(223, 'x');
    PktPutString(long_text.c_str());
    EXPECT_TRUE(g_PktWriteCursor.overflow);
    // Position 5 is just behind the ESC and the four header characters: the length character was
    // not written either.
    EXPECT_EQ(g_PktWriteCursor.pos, 5);

    // The recorder's own buffer and back.
    const PktWriteCursor saved = g_PktWriteCursor;
    char film[16];
    PktSetWriteBuffer(film, sizeof film);
    PktPutNumber(4, 7);
    EXPECT_EQ(g_PktWriteCursor.pos, 5);
    g_PktWriteCursor = saved;
    EXPECT_EQ(g_PktWriteCursor.buffer, memory.data());

    // With no buffer the size of 100 does not count: the calls can still be made, and the frame
    // ends with -1.
    PktSetWriteBuffer(nullptr, 100);
    PktBeginFrame();
    PktPutByte(1);
    EXPECT_EQ(PktEndFrame(0, 0, 0), -1);
}

}  // namespace
