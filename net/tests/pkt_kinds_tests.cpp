/*
 * Exercises the decoder for host records, each a kind character followed by its payload. Kinds()
 * feeds it a line of records, and the tests then check the calls recorded in fx, the replies
 * written and the global stream and slot state. B(n) gives one coded character, N(k, v) a number
 * in k + 1 characters, S(text) a length character and the text. Records have no separators, so
 * several tests put another record behind the first to show where reading resumed. BadPackets()
 * adds up until fx.calls is cleared, so loops that check it clear the calls first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tests/stream_fixture.h"

namespace streamtest {
namespace {

// A bomb record: x, y, z (+8000), speed, vertical speed, heading, delay and fall time.
std::string BombRecord() {
    // Two 16-bit halves per word, the first field in the low half. The bias keeps negative
    // coordinates positive: x 100 becomes 8100 and y -100 becomes 7900.
    const uint32_t w0 = (100u + 8000u) | ((static_cast<uint32_t>(-100 + 8000)) << 16);
    const uint32_t w1 = (50u + 8000u) | (300u << 16);
    // The vertical speed has no bias and goes in as 16-bit two's complement, -20 as 0xFFEC.
    // Without the mask its sign bits would run into the heading in the high half.
    const uint32_t w2 = (static_cast<uint32_t>(-20) & 0xFFFFu) | (900u << 16);
    // These two fields are biased by 32767 instead of 8000, so 10 travels as 32777 and 200 as
    // 32967.
    const uint32_t w3 = (10u + 32767u) | ((200u + 32767u) << 16);
    return N(4, w0) + N(4, w1) + N(4, w2) + N(4, w3);
}

// One row of the table test. The effect must depend on the last character of the record, because
// the same line has to be absent when that character is cut off; the directory removal therefore
// names its second id, 10, and not the first.
struct KindCase {
    const char* name;
    std::string record;  // kind character and payload
    std::string effect;  // a recorder line the record must produce
};

// Builds the rows at run time, since Written() has to run the packing code to get some of the
// payloads. A new row needs a record that is complete in itself and produces exactly the recorder
// line given.
std::vector<KindCase> KindCases() {
    // Several effects differ from the raw numbers. Sector origins are sent with 1024 added, so
    // 1030 and 1000 give 6 and -24. The ranges scale by 20/3: 300 gives 2000 and 3 gives 20. The
    // word of "own destroyed" is read in 4-bit pieces from the low end, giving 3 5 2 0 0 0. A gun
    // fire record whose first number is 0 takes the longer form with angles.
    return {
        {"host event", "!" + B(0), "message 0 Out of Bombs #2"},
        {"ammunition", "\"" + B(40), "ammo 40"},
        {"own destroyed", "#" + B(12) + N(3, 3 | (5 << 4) | (2 << 8)), "destroyed 12 3 5 2 0 0 0"},
        {"shot down", "$" + N(1, 7), "message 0 Bob  shot down"},
        {"crashed", "%" + N(1, 7), "message 0 Bob  plane crashed"},
        {"numbered line", "(" + N(1, 12) + S("AxHello"), "message 0 12 A Hello"},
        {"end of flight", ")" + B(3), "end 3"},
        {"gunner", "*" + N(1, 7), "message 1 Gunner Bob bailed out"},
        {"passenger", "+" + N(1, 7), "message 1 Passenger Bob bailed out"},
        {"player text", "," + S("7 hi"), "message 0 7 hi"},
        {"impact", Written([] { PktPutPackedPoint(0, 3, 100, 200); }), "impact 1600 3200 14400 0"},
        {"host value", "0" + N(1, 99), "hostvalue 99"},
        {"bomb count", "1" + B(4), "bombs 4"},
        {"crew station", "2" + B(2) + N(1, 45), "crew 2 45"},
        {"object destroyed", "3" + N(4, 1234) + N(4, 2), "object 1234 120"},
        {"airfield", "4" + B(1) + N(1, 5) + B(2) + B(0) + S("Dover"), "airfield 5 2 Dover"},
        {"explosion", "7" + Written([] { PktPutPackedPoint3(10, 20, 30); }), "effect 0 10 20 30"},
        {"turret", "8" + N(1, 300), "turret 300"},
        {"host flags", "9" + N(1, 5), "stepmode"},
        {"gun fire", ":" + N(1, 4), "gunfire 4 -1 0 0"},
        {"gun fire with angles", ":" + N(1, 0) + N(1, 6) + B(2) + B(26), "gunfire 6 2 1350 900"},
        {"gun settings", "?" + N(1, 3) + B(1) + B(2), "guns 3 1 2"},
        {"ranges", "@" + N(1, 300) + N(1, 300) + N(1, 300) + N(1, 300) + N(1, 300) + N(1, 3) + B(7),
         "ranges 2000 2000 2000 2000 2000 20 7"},
        {"light", "A" + N(1, 45) + N(1, 30), "light 45 30"},
        {"remote bomb", "B" + BombRecord(), "bomb 100 -100 50 300 -20 900 10 200"},
        {"sector origin", "C" + N(1, 1030) + N(1, 1000), "sector 6 -24"},
        {"flak burst", "E" + Written([] { PktPutPackedPoint3(600, 0, 50); }), "effect 3 600 0 50"},
        {"visibility", "G-%", "visibility 131072"},
        {"directory", "T" + B(0) + N(1, 12), "directory 12"},
        {"directory add",
         "T" + B(1) + B(1) + N(1, 9) + N(4, 77) + B(2) + S("ACE") + S("Flyer") + N(4, 5) + S("x"),
         "add 9 77 2 ACE|Flyer|5|x"},
        {"directory remove", "T" + B(3) + B(2) + N(1, 9) + N(1, 10), "remove 10"},
        {"ground burst", "X" + N(4, 100) + N(4, 200) + N(4, 300) + N(1, 7) + B(5),
         "groundburst 100 200 300 7 10"},
    };
}

// StreamTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class KindTableTest : public StreamTest, public ::testing::WithParamInterface<KindCase> {};

// Runs each row three times: exact, one character short and one too long. The three runs share one
// fixture, so the dropped-record count is checked at 0 and then at 1.
TEST_P(KindTableTest, GoodShortAndOverlongRecords) {
    const KindCase& c = GetParam();
    // Kinds are numbered from '!' (33), so '0' is kind 15. The diagnostics print this number, not
    // the character.
    const int kind = static_cast<unsigned char>(c.record[0]) - 33;

    Kinds(c.record);
    EXPECT_TRUE(fx.Has(c.effect)) << c.name;
    EXPECT_EQ(BadPackets(), 0) << c.name;
    EXPECT_EQ(g_PktStream.droppedRecords, 0);

    // One character short: dropped and counted, nothing done.
    fx.calls.clear();
    Kinds(c.record.substr(0, c.record.size() - 1));
    EXPECT_FALSE(fx.Has(c.effect)) << c.name;
    EXPECT_EQ(BadPackets(), 1) << c.name;
    EXPECT_EQ(g_PktStream.droppedRecords, 1);

    // A character too many: the record is handled, the stray character is not a kind.
    fx.calls.clear();
    Kinds(c.record + "~");
    EXPECT_TRUE(fx.Has(c.effect)) << c.name;
    // '~' is 126 - 33 = 93, beyond the last kind, and the message also names the kind handled
    // before it. The end-of-flight record stops the line, so there the stray character is not
    // reached.
    if (kind != ')' - 33) {
        EXPECT_TRUE(fx.Has("message 0 BAD PACKET(2) 93 " + std::to_string(kind))) << c.name;
    }
}

// gtest allows only letters, digits and underscores in parameter names, so blanks are replaced:
// "gun fire with angles" becomes gun_fire_with_angles. Names must also stay unique within the
// table.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTableTest, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += (*p == ' ') ? '_' : *p;
                             return name;
                         });

// Pins the payload length of each kind, indexed by kind number. For kinds of variable length this
// is just the minimum checked before the handler runs; kind 18 ('3') has 5 here although its full
// record takes 10 characters. A 0 leaves the length check to the handler.
TEST_F(StreamTest, EveryKindHasAHandlerAndThePayloadOfItsTable) {
    const int payloads[kPktKindCount] = {1, 1, 5, 2, 2, 2, 0, 3, 1, 2, 2, 1, 1, 4, 4, 2, 1, 3, 5,
                                         0, 0, 1, 6, 2, 2, 2, 15, 2, 2, 15, 4, 13, 4, 20, 4, 4, 6,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 18};
    for (int k = 0; k < kPktKindCount; ++k) EXPECT_EQ(PktKindPayload(k), payloads[k]) << k;
    // Both neighbours of the valid range 0 to 55 must give -1 and not read outside the table.
    EXPECT_EQ(PktKindPayload(-1), -1);
    EXPECT_EQ(PktKindPayload(56), -1);
}

// These kinds have payload 0, so without the abandon the decoder would go straight on to the host
// value record behind them. The absence of "hostvalue 5" shows that the rest of the line is given
// up.
TEST_F(StreamTest, UnexpectedKindsAbandonTheLine) {
    for (char k : std::string("HIJKLMNOQRVW")) {
        fx.calls.clear();
        Kinds(std::string(1, k) + "0" + N(1, 5));
        EXPECT_TRUE(fx.Has("message 0 Unexpected command")) << k;
        EXPECT_TRUE(fx.Has("message 0 BAD PACKET(4) " + std::to_string(k - 33))) << k;
        EXPECT_FALSE(fx.Has("hostvalue 5")) << k;
    }
}

TEST_F(StreamTest, PayloadShortOrHandlerShort) {
    // Fewer characters than the table's payload: message 3; enough for the table but not for
    // the record: message 4.
    const std::pair<std::string, std::string> cases[] = {
        {"3!!!!", "message 0 BAD PACKET(3) 18"},
        {"3" + N(4, 1), "message 0 BAD PACKET(4) 18"},
        {"/!!!!", "message 0 BAD PACKET(4) 14"},
        {"/!!!", "message 0 BAD PACKET(3) 14"},
        {"~", "message 0 BAD PACKET(2) 93 -1"},
    };
    for (const auto& [record, shown] : cases) {
        fx.calls.clear();
        // The '~' case prints the previous kind, so it is set to a known -1 here; otherwise a kind
        // left by an earlier case could show up in the message.
        g_PktLastKind = -1;
        Kinds(record);
        EXPECT_TRUE(fx.Has(shown)) << record;
        EXPECT_EQ(BadPackets(), 1) << record;
    }
}

TEST_F(StreamTest, WhileRecordingEachHandledKindRecordSamplesTheFilm) {
    Kinds("0" + N(1, 1) + "'");
    EXPECT_EQ(fx.CountOf("filmsample"), 0);
    fx.recording = true;
    // Three records but two samples: "0" and "'" are handled, while "3!" has one of the five
    // characters its kind needs and is dropped before it counts.
    Kinds("0" + N(1, 1) + "'" + "3!");
    EXPECT_EQ(fx.CountOf("filmsample"), 2);
}

// Whatever follows the end-of-flight record is skipped without being counted as bad, so the host
// value behind it has no effect and BadPackets() stays 0.
TEST_F(StreamTest, EndOfFlightStopsTheLine) {
    Kinds(")" + B(2) + "0" + N(1, 5));
    EXPECT_TRUE(fx.Has("end 2"));
    EXPECT_FALSE(fx.Has("hostvalue 5"));
    EXPECT_EQ(BadPackets(), 0);
}

// In head-to-head play, code 0 still ends the flight, but code 1 ends the match: it records an end
// time and clears the active mark of the slot. With fx.continuous set the recorded values change
// from 1600 0 to 1300 1.
TEST_F(StreamTest, HeadToHeadEndOfMatch) {
    g_headToHead = 1;
    g_PlayerSlots[3].active = 1;
    Kinds(")" + B(0));
    EXPECT_TRUE(fx.Has("end 0"));
    fx.calls.clear();
    Kinds(")" + B(1));
    EXPECT_TRUE(fx.Has("endtime 1600 0"));
    EXPECT_EQ(g_PlayerSlots[3].active, 0);
    fx.continuous = true;
    fx.calls.clear();
    Kinds(")" + B(1));
    EXPECT_TRUE(fx.Has("endtime 1300 1"));
}

// ';' and '>' are kinds 26 and 29 with payload 15. The record behind them is handled only if
// exactly 15 characters are skipped; with 14 the length check reports message 3.
TEST_F(StreamTest, IgnoredKindsConsumeFifteenCharacters) {
    for (char k : {';', '>'}) {
        fx.calls.clear();
        Kinds(std::string(1, k) + std::string(15, '!') + "0" + N(1, 8));
        EXPECT_TRUE(fx.Has("hostvalue 8")) << k;
        EXPECT_EQ(BadPackets(), 0);
        fx.calls.clear();
        Kinds(std::string(1, k) + std::string(14, '!'));
        EXPECT_TRUE(fx.Has("message 0 BAD PACKET(3) " + std::to_string(k - 33))) << k;
    }
}

TEST_F(StreamTest, HostEventCodes) {
    // A null effect means that only success or failure is checked. A failing code shows up as
    // message 4 for kind 0, the host event kind itself.
    struct Case {
        int code;
        std::string tail;
        const char* effect;
        bool fails;
    };
    // Code 23 takes three more characters, so "abc" passes and "ab" fails. Code 11 is refused with
    // its own message 5, followed by the general message 4.
    const Case cases[] = {
        {1, "", "message 0 Out of Ammo #2", false},
        {2, "", "message 0 A kill has been recorded.", false},
        {3, "", "event 3", false},
        {4, "", "message 0 Out of artillery shells.", false},
        {7, "", "event 7", false},
        {8, "", "string 181", false},
        {23, "abc", nullptr, false},
        {23, "ab", nullptr, true},
        {11, "", "message 0 BAD PACKET(5) 11", true},
    };
    for (const Case& c : cases) {
        fx.calls.clear();
        // Some codes leave state behind, such as the countdown that code 8 starts, so each code
        // begins with a reset stream.
        PktResetStream();
        Kinds("!" + B(c.code) + c.tail);
        if (c.effect) {
            EXPECT_TRUE(fx.Has(c.effect)) << c.code;
        }
        EXPECT_EQ(fx.Has("message 0 BAD PACKET(4) 0"), c.fails) << c.code;
    }
    // The diagnostic line carries offsets only.
    for (const std::string& m : fx.With("message 0 idx"))
        EXPECT_EQ(m.find("0x"), std::string::npos) << m;
    EXPECT_TRUE(fx.Has("message 0 idx = 3, ptr = 3"));
}

// Code 8 locks the guns with no time limit (deadline -1), code 9 releases them and code 10 marks
// the exit as pending. The order matters, as code 9 is tested on the lock that code 8 has just
// set.
TEST_F(StreamTest, NetworkDelayEventsStartCancelAndFinish) {
    Kinds("!" + B(8));
    EXPECT_TRUE(PktGunsLocked());
    EXPECT_EQ(g_PktStream.countdownDeadline, -1);
    Kinds("!" + B(9));
    EXPECT_FALSE(PktGunsLocked());
    EXPECT_TRUE(fx.Has("message 0 Your guns will now work"));
    Kinds("!" + B(10));
    EXPECT_TRUE(g_PktStream.exitPending);
}

TEST_F(StreamTest, CraterLifetimes) {
    struct Case {
        int code;
        uint32_t lifetime;
    };
    // The non-zero codes here fit (code + 1) * 3600: 1 gives 7200, 3 gives 14400 and 15 gives
    // 57600. Code 0 is the exception with 600. The end time counts from hostEstimate, so code 1
    // ends at 5000 + 7200 = 12200.
    for (const Case c : {Case{0, 600}, Case{1, 7200}, Case{3, 14400}, Case{15, 57600}}) {
        PktResetStream();
        g_PktStream.hostEstimate = 5000;
        Kinds(Written([&] { PktPutPackedPoint(2, c.code, -40, 80); }));
        EXPECT_EQ(g_PktStream.craters[0].endTime, 5000 + c.lifetime) << c.code;
        EXPECT_EQ(g_PktStream.craters[0].kind, 32);
        EXPECT_EQ(g_PktStream.craters[0].flag, 1);
        EXPECT_EQ(g_PktStream.craters[0].x, -40 * 16);
        EXPECT_EQ(g_PktStream.nextCrater, 1);
    }
    // The ring wraps after 50 impacts.
    PktResetStream();
    std::string fifty;
    // The 51 impacts carry x = 0 to 50. The last one wraps round to slot 0, which then holds 50 *
    // 16 = 800, and the next free slot is 1.
    for (int i = 0; i < 51; ++i) fifty += Written([&] { PktPutPackedPoint(0, 0, i, 0); });
    Kinds(fifty);
    EXPECT_EQ(g_PktStream.nextCrater, 1);
    EXPECT_EQ(g_PktStream.craters[0].x, 50 * 16);
}

TEST_F(StreamTest, ImpactNearTheOwnAircraftSmokesAndSounds) {
    // Aircraft positions are 16 times finer than the packed point, so 1000 * 16 puts the aircraft
    // right on the impact at 1000 and the sound plays at full 127.
    fx.own.x = 1000 * 16;
    fx.own.y = 0;
    Kinds(Written([] { PktPutPackedPoint(1, 0, 1000, 0); }));
    EXPECT_TRUE(fx.Has("sound 1 127"));
    EXPECT_TRUE(fx.Has("effect 2 1000 0 15"));
    EXPECT_EQ(fx.CountOf("debris 1000 0 15"), 1);
    // With flag bit 1: the second explosion sound, no smoke.
    fx.calls.clear();
    Kinds(Written([] { PktPutPackedPoint(3, 0, 1000, 0); }));
    EXPECT_TRUE(fx.Has("sound 2 127"));
    EXPECT_EQ(fx.CountOf("effect"), 0);
}

// Each query must give exactly the listed reply. The cases run in order on shared state, as the
// flag record changes g_flightOptions, which starts at 1.
TEST_F(StreamTest, RepliesWrittenIntoTheOutgoingLine) {
    struct Case {
        std::string record;
        std::string reply;
    };
    g_flightOptions = 0x1;
    fx.own.type = 5;
    const Case cases[] = {
        {"5", "."},                        // clock base: kind 13
        {"6" + B(9), "," + B(9)},          // echo: kind 11 and the byte
        {"9" + N(1, 0x10), "/" + N(1, 0x10)},  // flags: bit 0 cleared, 0x10 added
        {"P!", "@3!" + B(5)},
        {"P#", "@3#" + B(5)},
        {"P$", "@3$" + B(4)},  // visibility 2.0: four quarter steps
        {"P%", ""},
    };
    for (const Case& c : cases) {
        Kinds(c.record);
        EXPECT_EQ(Replies(), c.reply) << c.record;
    }
    EXPECT_EQ(g_flightOptions, 0x10);
    // The record replaces the options instead of adding to them: 0x10 is gone and bits 0x40 and
    // 0x01 are set. While fx.film is on, the query that was answered before gets no reply.
    Kinds("9" + N(1, 0x41));
    EXPECT_EQ(g_flightOptions, 0x41);
    fx.film = true;
    Kinds("P!");
    EXPECT_EQ(Replies(), "");
}

// The reply starts with B(5), which is '&', the same kind that marks a player's slot as destroyed
// when it is received. It must go out at once, so "send" has to be recorded too.
TEST_F(StreamTest, HeadToHeadDestroyedRecordAnswersAtOnce) {
    g_headToHead = 1;
    Kinds("#" + B(1) + N(3, 0));
    EXPECT_EQ(Replies(), B(5) + N(1, 1));
    EXPECT_TRUE(fx.Has("send"));
}

TEST_F(StreamTest, HeadToHeadBombReportsAreReadPastWhole) {
    // The peer's bomb, shell and torpedo reports (part count, then each part by its type),
    // each followed by the record that shoots us down: its fields must be read in place.
    const std::string climb = B(0) + N(1, 2048) + N(1, 2100) + N(1, 1);
    // Parts carry no length of their own, so the reader must know the size of each type. The
    // second report holds a 2-character count and parts of 7, 18 and 8 characters; one miscounted
    // character would shift the "#" record behind it.
    const std::string impact = B(1) + N(4, 123456) + N(4, 654321) + N(4, 900) + B(1) + B(40);
    const std::string reports[] = {
        N(1, 1) + B(0) + N(1, 0) + N(1, 7224) + N(1, 1),                    // bomb, no blast
        N(1, 3) + climb + impact + B(2) + B(17) + N(4, 4321) + B(40),       // shell on an object
        N(1, 2) + climb + B(3) + N(4, 7) + B(84),                           // shell on a player
        N(1, 3) + impact + B(2) + B(2) + N(4, 99) + B(30) + B(4) + N(4, 5) + N(4, 6) + N(4, 7) +
            N(1, 3599) + B(30),                                             // torpedo on a ship
    };
    g_headToHead = 1;
    for (const std::string& report : reports) {
        fx.calls.clear();
        // In head-to-head play '"' introduces a bomb report and not an ammunition count, hence the
        // check that no "ammo" call is recorded.
        Kinds("\"" + report + "#" + B(12) + N(3, 3 | (5 << 4) | (2 << 8)) + "$" + N(1, 7));
        EXPECT_TRUE(fx.Has("destroyed 12 3 5 2 0 0 0")) << report;
        EXPECT_TRUE(fx.Has("message 0 Bob  shot down")) << report;
        EXPECT_EQ(fx.CountOf("ammo"), 0) << report;
        EXPECT_EQ(BadPackets(), 0) << report;
    }
    // A report cut short abandons the line.
    fx.calls.clear();
    // The count promises one part of type 0, which needs three numbers, but just one follows.
    Kinds("\"" + N(1, 1) + B(0) + N(1, 2048));
    EXPECT_EQ(BadPackets(), 1);
}

TEST_F(StreamTest, SettingsRecords) {
    // Both characters count from '!': 'K' is 75 - 33 = 42 and '0' is 48 - 33 = 15. The half
    // interval 21 is derived from the first.
    Kinds("S$K0");
    EXPECT_EQ(g_PktStream.sendInterval, 42);
    EXPECT_EQ(g_PktStream.sendHalf, 21);
    EXPECT_EQ(g_PktStream.sendValue, 15);
    struct Case {
        const char* record;
        int code;
    };
    // The first character after "S%" and the last one together select the code. With '#' last, the
    // first gives '"' 1, '$' 3, '&' 5, ''' 2, and both '#' and '%' 4. With '!' last, ')' gives 0
    // where '!', '#' and '(' give 14.
    const Case cases[] = {{"S%!x!", 14}, {"S%#x!", 14}, {"S%(x!", 14}, {"S%)x!", 0},
                          {"S%ax\"", 13}, {"S%\"x#", 1}, {"S%$x#", 3}, {"S%&x#", 5},
                          {"S%'x#", 2},  {"S%#x#", 4},  {"S%%x#", 4}, {"S%!x$", 0}};
    for (const Case& c : cases) {
        // Preset to -1, because 0 is a valid outcome and would otherwise look the same as a record
        // that wrote nothing.
        g_PktStream.outcomeCode = -1;
        Kinds(c.record);
        EXPECT_EQ(g_PktStream.outcomeCode, c.code) << c.record;
    }
    fx.calls.clear();
    Kinds("S&");
    EXPECT_TRUE(fx.Has("message 0 BAD PACKET(4) 50"));
}

// The multiplier is 16.16 fixed point, with 0x10000 as 1.0. The ranges follow it in proportion:
// far goes from 42000 to 63000 at 1.5, near from 4500 to 9000 at 2.0. They must come from the base
// values, not from the last result.
TEST_F(StreamTest, VisibilityScalesTheRanges) {
    Kinds("G-!");  // (33 - 29) / 4 = 1.0
    EXPECT_EQ(g_Visibility.multiplier, 0x10000);
    EXPECT_EQ(g_Visibility.label, 9600);
    EXPECT_EQ(g_Visibility.far, 42000);
    EXPECT_EQ(g_Visibility.near, 4500);
    Kinds("P$");
    EXPECT_EQ(Replies(), "@3$!");  // the character 'G' would need for it
    Kinds("G-#");  // 1.5
    EXPECT_EQ(g_Visibility.far, 63000);
    SetVisibilityScale(0x20000);
    EXPECT_EQ(g_Visibility.near, 9000);
}

// 'G' has payload 0 in the table, so the handler itself must refuse a wrong sign, a blank (below
// '!', the lowest coded character) and a missing character, and leave the visibility alone.
TEST_F(StreamTest, VisibilityNeedsADashAndACodedCharacter) {
    for (const char* bad : {"G+%", "G- ", "G-"}) {
        fx.calls.clear();
        Kinds(bad);
        EXPECT_EQ(fx.CountOf("visibility"), 0) << bad;
        EXPECT_EQ(BadPackets(), 1) << bad;
    }
}

TEST_F(StreamTest, DirectoryFailures) {
    // In turn: a number cut in half, sub-code 5, a removal list that promises two ids but breaks
    // off in the second, and sub-code 4 with a single number.
    for (const std::string& bad : {"T" + B(0) + "!", "T" + B(5), "T" + B(3) + B(2) + N(1, 9) + "!",
                                   "T" + B(4) + N(1, 9)}) {
        fx.calls.clear();
        Kinds(bad);
        EXPECT_EQ(BadPackets(), 1) << bad;
    }
    // A long handle is cut to 28 characters, a long short name to 5.
    fx.calls.clear();
    Kinds("T" + B(2) + B(1) + N(1, 9) + N(4, 1) + B(0) + S("ABCDEFG") + S(std::string(40, 'h')) +
          N(4, 2) + S("zzzzzzz"));
    EXPECT_TRUE(fx.Has("update 9 1 0 ABCDE|" + std::string(28, 'h') + "|2|zzzzz"));
}

// Player 9 already sits in slot 4 when his directory entry arrives during an active stream, so the
// entry must also set kSlotNoState on that slot.
TEST_F(StreamTest, DirectoryAddMarksSlotsWaitingInFlight) {
    g_PktStreamActive = 1;
    g_PlayerSlots[4].playerId = 9;
    g_PlayerSlots[4].flags = 0;
    Kinds("T" + B(1) + B(1) + N(1, 9) + N(4, 77) + B(2) + S("ACE") + S("Flyer") + N(4, 5) + S(""));
    EXPECT_EQ(g_PlayerSlots[4].flags & kSlotNoState, kSlotNoState);
}

TEST_F(StreamTest, SectorGrids) {
    // Cell: row 3, column 5, values 1, 2, 4, 8.
    const uint32_t cell = (3u << 16) | (5u << 20) | (1u << 8) | (2u << 12) | 4u | (8u << 4);
    // The two origins share one number, six bits up for the second, and each is sent with 16
    // added: 20 gives 4 and 40 gives 24. The cell fits in 24 bits, hence N(3).
    Kinds("." + N(1, 20 | (40 << 6)) + N(1, 1) + N(3, cell));
    EXPECT_EQ(g_PktStream.gridOriginX, 4);
    EXPECT_EQ(g_PktStream.gridOriginY, 24);
    const PktSectorCell& c = g_PktStream.grid[3][5];
    EXPECT_EQ(c.values[0], 1);
    EXPECT_EQ(c.values[1], 2);
    EXPECT_EQ(c.values[2], 4);
    EXPECT_EQ(c.values[3], 8);
    // The count lies: fewer cells than it claims.
    Kinds("." + N(1, 0) + N(1, 2) + N(3, cell));
    EXPECT_EQ(BadPackets(), 1);

    // Second form: a cell outside the 16 x 16 grid is ignored, the others are written.
    const uint32_t wide = (2u << 16) | (7u << 24) | (200u << 8) | 99u;
    // Row 200 and, in the next word, column 16 both lie outside 0 to 15. Each must be counted in
    // droppedCells without making the record bad, so BadPackets() stays at the 1 from before.
    const uint32_t outside = (200u << 16) | (7u << 24) | (1u << 8);
    const uint32_t farColumn = (2u << 16) | (16u << 24);
    Kinds("F" + N(1, 0) + N(1, 3) + N(4, outside) + N(4, wide) + N(4, farColumn));
    EXPECT_EQ(g_PktStream.grid[2][7].values[0], 200);
    EXPECT_EQ(g_PktStream.grid[2][7].values[2], 99);
    EXPECT_EQ(g_PktStream.grid[3][5].values[0], 0);  // cleared first
    EXPECT_EQ(g_PktStream.droppedCells, 2);
    EXPECT_EQ(BadPackets(), 1);
}

// The first character is shown, the second skipped and the rest shown after a blank: "Qxy" gives
// "Q y". A missing piece leaves its place empty, and the string's own length is the limit, not the
// end of the line.
TEST_F(StreamTest, NumberedLineReadsOnlyWhatTheStringHolds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "message 0 5  "}, {"Q", "message 0 5 Q "}, {"Qx", "message 0 5 Q "},
        {"Qxy", "message 0 5 Q y"}};
    for (const auto& [text, shown] : cases) {
        // A record follows, so that reading past the string would show its characters.
        fx.calls.clear();
        Kinds("(" + N(1, 5) + S(text) + "0" + N(1, 8));
        EXPECT_TRUE(fx.Has(shown)) << text;
        EXPECT_TRUE(fx.Has("hostvalue 8")) << text;
    }
    // A string whose length character lies is dropped.
    fx.calls.clear();
    Kinds("(" + N(1, 5) + B(9) + "ab");
    EXPECT_EQ(BadPackets(), 1);
}

TEST_F(StreamTest, PlayerRecordsActOnTheirSlots) {
    g_PlayerSlots[6] = PlayerSlot{};
    g_PlayerSlots[6].playerId = 7;
    g_PlayerSlots[6].active = 1;
    g_PlayerSlots[6].type = 4;
    g_PlayerSlots[6].side = 2;
    g_PlayerSlots[6].flags = 0x0002;
    g_PlayerSlots[6].markings = 0xC123;
    g_PlayerSlots[6].velocityX = 50;
    g_gameTick = 2000;
    Kinds("&" + N(1, 7));
    EXPECT_EQ(g_PlayerSlots[6].destroyedTick, 2000);
    EXPECT_EQ(g_PlayerSlots[6].flags & 0x0002, 0);
    // The new number replaces the low bits and keeps the top ones: 0xC123 with 0x3C5 becomes
    // 0xC3C5.
    Kinds("D" + N(1, 7) + N(1, 0x3C5));
    EXPECT_EQ(g_PlayerSlots[6].markings, 0xC3C5);
    Kinds("=" + N(1, 7));
    EXPECT_EQ(g_PlayerSlots[6].type, 19);
    EXPECT_EQ(g_PlayerSlots[6].velocityX, 0);
    // Shot down: the message in the slot's colour, the slot freed. A dead slot is not lost
    // again, so only the message comes.
    g_PlayerSlots[6].type = 4;
    Kinds("$" + N(1, 7));
    EXPECT_TRUE(fx.Has("message 2 Bob  shot down"));
    EXPECT_TRUE(fx.Has("sound 0 127"));
    EXPECT_TRUE(fx.Has("slotdebris 6"));
    EXPECT_EQ(g_PlayerSlots[6].playerId, -1);
    // Unknown players and numbers beyond the table touch nothing.
    Kinds("<" + N(1, 7224) + "&" + N(1, 7224) + "D" + N(1, 7224) + N(1, 1) + "=" + N(1, 7224));
    EXPECT_EQ(BadPackets(), 0);
}

// Distance silences the crash but not its message, which still comes in the colour of the slot's
// side, 1 here.
TEST_F(StreamTest, LostPlaneFarAwayMakesNoSound) {
    g_PlayerSlots[2].playerId = 7;
    g_PlayerSlots[2].active = 1;
    g_PlayerSlots[2].flags = 0;
    g_PlayerSlots[2].side = 1;
    g_PlayerSlots[2].coarseX = 20000;
    Kinds("%" + N(1, 7));
    EXPECT_EQ(fx.CountOf("sound"), 0);
    EXPECT_TRUE(fx.Has("message 1 Bob  plane crashed"));
}

// Types 0 to 11 are valid. A type of 12 is refused before any crew call is made, and 11 is the
// last one accepted.
TEST_F(StreamTest, CrewStationOutsideTheTypeTableIsDropped) {
    Kinds("2" + B(12) + N(1, 1));
    EXPECT_EQ(fx.CountOf("crew"), 0);
    EXPECT_EQ(BadPackets(), 1);
    Kinds("2" + B(11) + N(1, 1));
    EXPECT_TRUE(fx.Has("crew 11 1"));
}

// The block is 7 characters without a kind character and is read directly, with 0 for success and
// 1 for failure. The plane number counts from 1 and the selected plane from 0, so 12 gives 11.
TEST_F(StreamTest, FlightStartBlock) {
    const std::string block = B(1) + N(1, 12) + B(1) + B(2) + N(1, 30);
    PktSetReadLine(block.data(), static_cast<int32_t>(block.size()));
    ASSERT_EQ(PktOnFlightStart(), 0);
    EXPECT_EQ(g_PktMode, 1);
    EXPECT_EQ(g_PktStart.planeNumber, 12);
    EXPECT_EQ(g_PktStart.selectedPlane, 11);
    EXPECT_EQ(g_PktStart.startPositionCode, -2);
    EXPECT_EQ(g_PktStart.crewStation, 2);
    EXPECT_EQ(g_PktStart.takeOffField, 30);
    EXPECT_EQ(g_PktStreamActive, 1);
    // Here the crew station byte is 2 again, but it is not taken over: the station becomes 0 along
    // with start position code -1.
    const std::string plain = B(0) + N(1, 3) + B(0) + B(2) + N(1, 1);
    PktSetReadLine(plain.data(), static_cast<int32_t>(plain.size()));
    ASSERT_EQ(PktOnFlightStart(), 0);
    EXPECT_EQ(g_PktStart.startPositionCode, -1);
    EXPECT_EQ(g_PktStart.crewStation, 0);
    // One character less than the 7 needed, so the last number is incomplete and the read fails.
    PktSetReadLine(plain.data(), 6);
    EXPECT_EQ(PktOnFlightStart(), 1);
}

}  // namespace
}  // namespace streamtest
