#include <gtest/gtest.h>

#include <string>

#include "net/tests/stream_fixture.h"
#include "aircraft/aircraft_types.h"
#include "testsupport/plane_catalogue_file.h"

namespace streamtest {
namespace {

// State character: coarse, ground, state number, country 1..5.
std::string State(int coarse, int ground, int state, int country) {
    return B(40 * coarse + 20 * ground + 5 * state + (country - 1));
}

// A short-form absolute record (type given) with the attitude in whole degrees.
std::string ShortAbsolute(int player, int type, int country, int32_t x, int32_t y, int32_t z,
                          int headingDeg, int bankDeg, int pitchDeg, int flags) {
    const uint32_t u = static_cast<uint32_t>(bankDeg) | (static_cast<uint32_t>(headingDeg) << 9) |
                       (static_cast<uint32_t>(pitchDeg) << 18) | (static_cast<uint32_t>(flags) << 27);
    return N(1, static_cast<uint32_t>(player)) + B(type + 1) + State(0, 0, 1, country) +
           N(4, static_cast<uint32_t>(x)) + N(4, static_cast<uint32_t>(y)) +
           N(4, static_cast<uint32_t>(z)) + N(4, u);
}

class PlanesTest : public StreamTest {
protected:
    // A mode-0 line: header, then the state records.
    void States(const std::string& records, uint32_t t = 0) {
        PktSetMode(0);
        Line(Header(1, 0, t) + " " + records);
    }
    PlayerSlot& SlotOf(int player) {
        const int i = FindPlayerSlot(static_cast<int16_t>(player));
        EXPECT_GE(i, 0) << "no slot for player " << player;
        return g_PlayerSlots[static_cast<size_t>(i < 0 ? 0 : i)];
    }
};

TEST_F(PlanesTest, HeaderTimeUnwrapsAroundTheLocalEstimate) {
    struct Case {
        uint32_t tick;
        int32_t offset;
        uint32_t t;  // received 2-digit time (host time / 2)
        uint32_t hostTime;
    };
    const Case cases[] = {
        {8190, 0, 1, 8194},          // just past the 13-bit wrap
        {8194, 0, 4095, 8190},       // just before it, seen after
        {1000, 0, 500, 1000},
        {5000, 1000, 2000, 4000},    // the offset comes off first
    };
    for (const Case& c : cases) {
        PktResetStream();
        g_gameTick = c.tick;
        g_PktStream.clockOffset = c.offset;
        PktSetMode(0);
        Line(Header(1, 0, c.t));
        EXPECT_EQ(g_PktStream.hostTime, c.hostTime) << c.tick;
        EXPECT_EQ(g_PktStream.hostEstimate, c.hostTime + static_cast<uint32_t>(c.offset));
        EXPECT_EQ(g_PktStream.lastHeaderTick, c.tick);
        EXPECT_EQ(g_PktStream.lastReceivedSequence, 1);
    }
}

TEST_F(PlanesTest, ClockAveragingCorrectsTheOffsetAfterThirtyOneSamples) {
    struct Case {
        int32_t lead;  // local tick minus host time of every header
        int32_t growth;
    };
    for (const Case c : {Case{10, 3}, Case{200, 200}, Case{-10, -3}, Case{-200, -200},
                         Case{2, 1}, Case{0, 0}, Case{118, 30}, Case{120, 120}}) {
        PktResetStream();
        PktSetMode(0);
        uint32_t tick = 100000;
        for (int i = 0; i < 31; ++i) {
            tick += 4;
            g_gameTick = tick;
            Line(Header(1, 0, ((tick - static_cast<uint32_t>(c.lead)) / 2) & 0xFFFu));
        }
        // Even leads give exact samples.
        if (c.lead % 2 == 0) {
            EXPECT_EQ(g_PktStream.sampleSum, 31 * c.lead) << c.lead;
        }
        EXPECT_EQ(g_PktStream.clockOffset, 0);
        g_gameTick = tick + 4;
        Line(Header(1, 0, ((tick + 4 - static_cast<uint32_t>(c.lead)) / 2) & 0xFFFu));
        if (c.lead % 2 == 0) {
            EXPECT_EQ(g_PktStream.clockOffset, c.growth) << c.lead;
        }
        EXPECT_EQ(g_PktStream.sampleCount, 1);
    }
}

TEST_F(PlanesTest, ClockBaseRestartsTheEstimate) {
    g_PktStream.sampleCount = 12;
    g_PktStream.sampleSum = 400;
    g_gameTick = 7777;
    Kinds("5");
    EXPECT_EQ(g_PktStream.clockOffset, 7777);
    EXPECT_EQ(g_PktStream.hostEstimate, 7777u);
    EXPECT_EQ(g_PktStream.sampleCount, 0);
    EXPECT_EQ(g_PktStream.sampleSum, 0);
}

TEST_F(PlanesTest, AcknowledgementPicksTheReferencePositionFromTheRing) {
    for (int i = 0; i < 40; ++i) PktAddPositionSample(static_cast<uint16_t>(i % 43), i * 100, i * 200, i);
    // 32 kept: samples 8..39. Sequence 30 is there.
    PktSetMode(0);
    Line(Header(1, 30, 0));
    EXPECT_EQ(g_PktStream.refX, 3000);
    EXPECT_EQ(g_PktStream.refY, 6000);
    EXPECT_EQ(g_PktStream.lastAcknowledged, 30);
    // Sequence 5 has been dropped from the ring: the reference stays.
    Line(Header(1, 5, 0));
    EXPECT_EQ(g_PktStream.refX, 3000);
    EXPECT_EQ(g_PktStream.lastAcknowledged, 30);
    // The newest sample of a sequence wins.
    PktAddPositionSample(30, 1, 2, 3);
    g_PktStream.lastAcknowledged = -1;
    Line(Header(1, 30, 0));
    EXPECT_EQ(g_PktStream.refX, 1);
}

TEST_F(PlanesTest, ShortHeaderAbandonsTheLine) {
    PktSetMode(0);
    Line(B(1) + B(0) + "!");
    EXPECT_EQ(g_PktStream.droppedRecords, 1);
    EXPECT_EQ(g_PktStream.sampleCount, 0);
}

TEST_F(PlanesTest, GoldenAbsoluteRecord) {
    // Player 7, type 3 (character '%'), state 1, country 2; x 1000, y 2000, z 3000 in
    // fine units; heading 90, bank 10, pitch 5 degrees; smoothing flag.
    const std::string record = ShortAbsolute(7, 3, 2, 1000, 2000, 3000, 90, 10, 5, 1);
    EXPECT_EQ(record, std::string("!(%'!!!,b!!!8N!!!D:#SaWQ"));
    States(record);
    EXPECT_EQ(BadPackets(), 0);
    const PlayerSlot& s = SlotOf(7);
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.type, 3);
    EXPECT_EQ(s.side, 2);
    EXPECT_EQ(s.x, 1000);
    EXPECT_EQ(s.y, 2000);
    EXPECT_EQ(s.z, 3000);
    EXPECT_EQ(s.coarseX, 1000 >> 4);
    EXPECT_EQ(s.heading, 900);
    EXPECT_EQ(s.bank, 100);
    EXPECT_EQ(s.pitch, 50);
    EXPECT_EQ(s.flags & kSlotStatusMask, kSlotStatus1);
    EXPECT_EQ(s.correctionPeriod, 60);
    EXPECT_EQ(s.flags & kSlotNoState, 0);
}

TEST_F(PlanesTest, RecordFormsDecode) {
    // Coarse short form: x = 2100 * 512 - 1048576, y = 2000 * 512 - 1048576.
    const uint32_t w = 2100u | (2000u << 12) | (3u << 24);
    States(N(1, 8) + B(5) + State(1, 1, 2, 3) + N(4, w) + B(2));
    const PlayerSlot& coarse = SlotOf(8);
    EXPECT_EQ(coarse.x, 2100 * 512 - 1048576);
    EXPECT_EQ(coarse.y, 2000 * 512 - 1048576);
    EXPECT_EQ(coarse.z, static_cast<int32_t>(((2u << 13) | (3u << 5)) - 65536u) * 16);
    EXPECT_EQ(coarse.flags & 0x0001, 0x0001);  // on the ground
    EXPECT_EQ(coarse.flags & kSlotStatusMask, kSlotStatus2);
    EXPECT_EQ(coarse.heading, 0);

    // Long form, mode 1: relative to the reference position.
    g_PktStream.refX = 16000;
    g_PktStream.refY = -3200;
    g_PktStream.refZ = 800;
    const uint32_t X = 32767 + 100, Y = 32767 - 50, Z = 32767 + 7;
    const uint32_t t = 6u /*type 5*/ | (1u << 7) /*country 2*/ | (1u << 10) | (X << 12) | ((Y >> 12) << 28);
    const uint32_t u = (Y & 0xFFFu) | (Z << 12) | (2u << 28);
    const uint32_t b = 600u | (225u << 16) /*heading 900*/ | (0u << 26);
    const std::string longRecord = N(1, 9) + N(4, t) + N(4, u) + N(4, b) + B(75 - 33);
    EXPECT_EQ(longRecord, std::string("!*GQp!Z-ie21!9!u]K"));
    PktSetMode(1);
    Line(Header(1, 0, 0) + " " + longRecord);
    EXPECT_EQ(BadPackets(), 0);
    const PlayerSlot& longForm = SlotOf(9);
    EXPECT_EQ(longForm.type, 5);
    EXPECT_EQ(longForm.side, 2);
    EXPECT_EQ(longForm.x, 16000 + 100 * 16);
    EXPECT_EQ(longForm.y, -3200 - 50 * 16);
    EXPECT_EQ(longForm.z, 800 + 7 * 16);
    EXPECT_EQ(longForm.heading, 900);
    EXPECT_EQ(longForm.bank, 450);
    EXPECT_EQ(longForm.flags & kSlotVelocityGiven, kSlotVelocityGiven);

    // Long coarse form: *512, no attitude.
    const uint32_t tc = 6u | 0x40u | (X << 12) | ((Y >> 12) << 28);
    Line(Header(1, 0, 0) + " " + N(1, 10) + N(4, tc) + N(4, u));
    const PlayerSlot& longCoarse = SlotOf(10);
    EXPECT_EQ(longCoarse.x, 16000 + 100 * 512);
    EXPECT_EQ(longCoarse.bank, 0);
}

TEST_F(PlanesTest, LongFormRatesComeFromSpeedHeadingAndClimb) {
    // Speed 1000 due "east" (heading 0) level: all of it along x.
    const uint32_t X = 32767, Y = 32767, Z = 32767;
    const uint32_t t = 3u | (X << 12) | ((Y >> 12) << 28);
    const uint32_t u = (Y & 0xFFFu) | (Z << 12);
    PktSetMode(3);
    // Mode 3: heading in b, pitch and climb + 2048 in a 4-digit word.
    Line(B(1) + " " + N(1, 4) + N(4, t) + N(4, u) + N(4, 1000u | (900u << 16)) + N(3, 0u | (2048u << 12)));
    EXPECT_EQ(BadPackets(), 0);
    // Two records of one player in a line: the second is smoothed and takes the rates.
    Line(B(1) + " " + N(1, 4) + N(4, t) + N(4, u) + N(4, 1000u | (900u << 16)) + N(3, 0u | (2048u << 12)) +
         N(1, 4) + N(4, t) + N(4, u) + N(4, 1000u | (900u << 16)) + N(3, 0u | (2048u << 12)));
    const PlayerSlot& s = SlotOf(4);
    EXPECT_EQ(s.velocityX, 0);
    EXPECT_EQ(s.velocityY, 1000);
    EXPECT_EQ(s.velocityZ, 0);
    EXPECT_EQ(s.heading, 900);
}

// The long form of a player riding another's aircraft (type 0) carries the climb as
// (byte - 127) x 4 tenths of a degree: a level byte gives no vertical rate, 75 steps up a
// 30 degree climb (half the speed upward), 75 down the same dive.
TEST_F(PlanesTest, AnAttachedPlayersLongRecordCarriesItsClimb) {
    const uint32_t X = 32767, Y = 32767, Z = 32767;
    const uint32_t t = 0u | (X << 12) | ((Y >> 12) << 28);
    const uint32_t u = (Y & 0xFFFu) | (Z << 12);
    struct Case {
        uint32_t climbByte;
        int32_t vz, vx;
    };
    for (const Case& c : {Case{127, 0, 1000}, Case{202, 500, 866}, Case{52, -500, 866}}) {
        SCOPED_TRACE(c.climbByte);
        PktSetMode(1);
        const std::string rec = N(1, 6) + N(4, t) + N(4, u) + N(4, 1000u) + N(4, c.climbByte << 24);
        // Two records of one player: the second is smoothed and takes the rates.
        Line(Header(1, 0, 0) + " " + rec + rec);
        EXPECT_EQ(BadPackets(), 0);
        const PlayerSlot& s = SlotOf(6);
        EXPECT_NEAR(s.velocityZ, c.vz, 1);
        EXPECT_NEAR(s.velocityX, c.vx, 1);
        EXPECT_EQ(s.velocityY, 0);
    }
}

TEST_F(PlanesTest, DistanceFilterOnAbsoluteRecords) {
    struct Case {
        int32_t dx, dy;
        bool kept;
    };
    fx.own.x = 100000;
    fx.own.y = 50000;
    const Case cases[] = {
        {422415, 0, true},             // on the limit, within 26400 coarse units
        {422416, 0, false},            // one unit beyond
        {0, -422416, false},
        {422415, 422415, false},       // each axis in, but too far in the plane
        {200000, 200000, true},
        {300000, 300000, false},       // 18750 coarse units on each axis
        {-422415, 0, true},
    };
    int player = 20;
    for (const Case& c : cases) {
        ++player;
        States(ShortAbsolute(player, 2, 1, 100000 + c.dx, 50000 + c.dy, 0, 0, 0, 0, 1));
        EXPECT_EQ(FindPlayerSlot(static_cast<int16_t>(player)) >= 0, c.kept) << c.dx << " " << c.dy;
    }
    EXPECT_EQ(BadPackets(), 0);
}

TEST_F(PlanesTest, TurretTypesCarryTheTurretValue) {
    std::string error;
    ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(std::string(SKYREN_SOURCE_DIR) + "/data/planes.txt", &error), 0)
        << error;
    ASSERT_NE(GetPlaneCapabilities(30) & kCapTurretObject, 0u);
    const std::string rec = ShortAbsolute(5, 30, 1, 0, 0, 0, 0, 0, 0, 1);
    States(rec + N(1, 450));
    EXPECT_EQ(BadPackets(), 0);
    EXPECT_EQ(SlotOf(5).type, 30);
    EXPECT_EQ(SlotOf(5).turret, 450);
    // Without it the record is short.
    States(rec);
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(5)"));
}

TEST_F(PlanesTest, BadTypeShowsTypeTwo) {
    States(N(1, 5) + B(63) + State(0, 0, 0, 1) + N(4, 0) + N(4, 0) + N(4, 0) + N(4, 0));
    EXPECT_EQ(SlotOf(5).type, 2);
}

TEST_F(PlanesTest, CountryAndSenderFlags) {
    // Country 4 sets 0x28 and shows as country 3; sender bits 1 and 3 set 0x40 and 0x100.
    States(ShortAbsolute(6, 2, 4, 0, 0, 0, 0, 0, 0, 2 | 8));
    const PlayerSlot& s = SlotOf(6);
    EXPECT_EQ(s.side, 3);
    EXPECT_EQ(s.flags & 0x28, 0x28);
    EXPECT_EQ(s.flags & kSlotFastUpdates, kSlotFastUpdates);
    EXPECT_EQ(s.flags & kSlotSlowObject, kSlotSlowObject);
    States(ShortAbsolute(6, 2, 1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(s.flags & (0x28 | kSlotFastUpdates | kSlotSlowObject), 0);
    EXPECT_EQ(s.side, 1);
}

// Smoothing decisions on a small slot table.
TEST_F(PlanesTest, SmoothingDecisions) {
    g_PlayerSlotCount = 4;
    // A new slot takes the record at once.
    g_gameTick = 1000;
    States(ShortAbsolute(3, 2, 1, 1600, 0, 0, 10, 0, 0, 1));
    PlayerSlot& s = SlotOf(3);
    EXPECT_EQ(s.x, 1600);
    EXPECT_EQ(s.corrX, 0);
    // Known and smoothed: the slot stays where dead reckoning put it, the difference
    // becomes the correction, the velocity the difference of the reports.
    g_gameTick = 1030;
    States(ShortAbsolute(3, 2, 1, 2000, 0, 0, 20, 0, 0, 1));
    EXPECT_EQ(s.x, 1600);
    EXPECT_EQ(s.corrX, 400);
    EXPECT_EQ(s.corrLeftX, 400);
    EXPECT_EQ(s.velocityX, 400);
    EXPECT_EQ(s.corrHeading, 100);
    EXPECT_EQ(s.heading, 100);
    EXPECT_EQ(s.intervals[0], 30);
    EXPECT_EQ(s.correctionPeriod, (30 + 60 * 4) / 5);
    // Heading and bank both more than 90 degrees off: the attitude is taken at once.
    g_gameTick = 1060;
    States(ShortAbsolute(3, 2, 1, 2000, 0, 0, 200, 100, 0, 1));
    EXPECT_EQ(s.heading, 2000);
    EXPECT_EQ(s.bank, 1000);
    EXPECT_EQ(s.corrHeading, 0);
    // Corrections wrap into -1800..1799.
    g_gameTick = 1090;
    States(ShortAbsolute(3, 2, 1, 2000, 0, 0, 10, 100, 0, 1));
    EXPECT_EQ(s.corrHeading, 1700);
    States(ShortAbsolute(3, 2, 1, 2000, 0, 0, 350, 100, 0, 1));
    EXPECT_EQ(s.corrHeading, 1500);
    // Without the smoothing flag: taken at once, speeds cleared.
    States(ShortAbsolute(3, 2, 1, 5000, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(s.x, 5000);
    EXPECT_EQ(s.velocityX, 0);
    EXPECT_EQ(s.corrX, 0);
    // Film objects (sender bit 3) jump to the new position with the rates * 128.
    g_gameTick = 1120;
    States(ShortAbsolute(3, 2, 1, 6000, 0, 0, 0, 0, 0, 1 | 4 | 8) + N(2, 300010) + N(2, 300000) +
           N(2, 300000));
    EXPECT_EQ(s.x, 6000);
    EXPECT_EQ(s.corrX, 0);
    EXPECT_EQ(s.velocityX, 10 * 128);
}

TEST_F(PlanesTest, RatesExtrapolateALateRecordWhenThatIsNearer) {
    g_PlayerSlotCount = 4;
    g_gameTick = 1000;
    States(ShortAbsolute(3, 2, 1, 0, 0, 0, 0, 0, 0, 1));
    PlayerSlot& s = SlotOf(3);
    // The dead reckoning (here: none) leaves the slot at 6000; the host interval is 20 and
    // the record took 60 ticks: extrapolated 40 ticks at 600 per second it lies at 400 + 400.
    s.x = 6000;
    s.hostClock = 1040;
    const std::string rec = ShortAbsolute(3, 2, 1, 400, 0, 0, 0, 0, 0, 1 | 4) + N(2, 300600) +
                            N(2, 300000) + N(2, 300000);
    // The header sets the estimate 20 ticks after the slot's last host time.
    g_gameTick = 1060;
    g_PktStream.clockOffset = 1060 - 20;
    Line(Header(1, 0, 10) + " " + rec);
    EXPECT_EQ(s.hostDelay, 20);
    EXPECT_EQ(s.reportedX, 800);
    EXPECT_EQ(s.corrX, 800 - 6000);
}

TEST_F(PlanesTest, AttachedAircraft) {
    const uint32_t w = (2048u + 10) | ((2048u + 20) << 12) | (0u << 24);
    const uint32_t o = 8u /*z high*/ | (100u << 4) | (900u << 16);
    const std::string rec = N(1, 12) + B(0) + State(0, 0, 0, 1) + N(4, w) + N(4, o) + N(1, 0);
    fx.own.type = 7;
    g_PktStream.refX = 1000;
    // Default start: "Invalid attach", no attachment.
    States(rec);
    EXPECT_TRUE(fx.Has("message 0 Invalid attach"));
    EXPECT_EQ(g_RiddenAircraft, -1);
    EXPECT_EQ(g_followPlayerSlot, -1);
    const PlayerSlot& s = SlotOf(12);
    EXPECT_EQ(s.type, 7);
    EXPECT_EQ(s.x, 1000 + 10 * 16);
    EXPECT_EQ(s.heading, 900);
    EXPECT_EQ(s.bank, 100);
    EXPECT_TRUE(fx.Has("move 1160 320 " + std::to_string(((8 << 8) - 2048) * 16) + " 900 100 0"));
    // Attached start: the slot becomes the attachment; a known slot does not move us.
    g_PktStart.startPositionCode = 0;
    fx.calls.clear();
    States(rec);
    EXPECT_EQ(g_RiddenAircraft, FindPlayerSlot(12));
    EXPECT_EQ(g_followPlayerSlot, FindPlayerSlot(12));
    EXPECT_EQ(fx.CountOf("move"), 0);
}

TEST_F(PlanesTest, BundleOfHeadersAndRecords) {
    // Mode 0: the records of a bundle are short-form records.
    auto Kinds = [this](const std::string& records) {
        PktSetMode(0);
        Line(Header(1, 0, 0) + records);
    };
    const std::string bundle = "U" + B(2) + "!" + Header(3, 0, 100) + "\"" +
                               ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1);
    Kinds(bundle);
    EXPECT_EQ(BadPackets(), 0);
    EXPECT_EQ(g_PktStream.lastReceivedSequence, 3);
    EXPECT_GE(FindPlayerSlot(9), 0);

    fx.calls.clear();
    Kinds("U ");
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(4) 52"));
    fx.calls.clear();
    Kinds("U" + B(1) + "#");
    EXPECT_TRUE(fx.Has("message 0 BAD_POSITION_TYPE(2)"));
    fx.calls.clear();
    Kinds("U" + B(1) + "!" + B(0));
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(0)"));
    fx.calls.clear();
    Kinds("U" + B(1) + "\"" + N(1, 9));
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(1)"));
    fx.calls.clear();
    Kinds("U" + B(3) + "\"" + ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(4) 52"));
}

TEST_F(PlanesTest, ShortRecordAbandonsTheRestOfTheLine) {
    States(ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1) + N(1, 10) + B(3));
    EXPECT_GE(FindPlayerSlot(9), 0);
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(5)"));
    EXPECT_EQ(g_PktStream.droppedRecords, 1);
}

TEST_F(PlanesTest, PlayerIdsOutsideTheCodeAreDropped) {
    // A first digit of 200 codes no 2-digit number: the id would come out negative or
    // beyond every player, and would claim a free slot.
    const std::string rec = ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1);
    States(std::string(1, static_cast<char>(233)) + rec.substr(1));
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(5)"));
    for (const PlayerSlot& s : g_PlayerSlots) EXPECT_EQ(s.active, 0);
    PktSetMode(1);
    fx.calls.clear();
    Line(Header(1, 0, 0) + " " + std::string(1, static_cast<char>(250)) + "!" + std::string(20, '!'));
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(5)"));
    for (const PlayerSlot& s : g_PlayerSlots) EXPECT_EQ(s.active, 0);
}

TEST_F(PlanesTest, NoSlotsNoRecords) {
    g_PlayerSlotCount = 0;
    States(ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(BadPackets(), 0);
    EXPECT_EQ(g_PlayerSlots[0].active, 0);
}

TEST_F(PlanesTest, HeadToHeadMatchEndHidesTheOpponent) {
    g_headToHead = 1;
    g_PktStream.endTimeSet = true;
    States(ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(g_PlayerSlots[0].active, 0);
    g_PktStream.endContinuous = true;
    States(ShortAbsolute(9, 2, 1, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(g_PlayerSlots[0].active, 1);
}

TEST_F(PlanesTest, OfflineLinesSortTheSlotsByDistance) {
    g_offlineSim = 1;
    States(ShortAbsolute(1, 2, 1, 16 * 3000, 0, 0, 0, 0, 0, 1) +
           ShortAbsolute(2, 2, 1, 16 * 100, 0, 0, 0, 0, 0, 1) +
           ShortAbsolute(3, 2, 1, 16 * 1000, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(g_PlayerSlotList[0]->playerId, 2);
    EXPECT_EQ(g_PlayerSlotList[1]->playerId, 3);
    EXPECT_EQ(g_PlayerSlotList[2]->playerId, 1);
    EXPECT_EQ(g_PlayerSlotList[0]->distanceKey, 100 * 100);
}

}  // namespace
}  // namespace streamtest
