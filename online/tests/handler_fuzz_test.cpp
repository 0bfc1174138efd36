// Every host message an online room handles, cut short and randomly changed: no fault
// under the sanitizers and no read past a message (seeded, so a failure repeats).
#include <gtest/gtest.h>

#include "core/game_clock.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "online/tests/online_fixture.h"

using namespace onlinetest;

namespace {

// Returns one well-formed body per entry, so that cuts and edits start from text the handlers can
// read to its end. Counts agree with what follows them: the first body says 2 and carries two
// player records, so a cut or an edited count promises more records than the text holds.
std::vector<std::string> Samples() {
    std::vector<std::string> out;
    out.push_back(Body(13, 1).Byte(2).Player(4, 'A', "AB1", "Bob").Player(5, '?', "C", "D").Text());
    out.push_back(Body(13, 2).Byte(1).Player(1, 'B', "ME2", "Ace").Text());
    out.push_back(Body(13, 4).Player(4, 'B', "AB1", "Rob").Text());
    out.push_back(Body(13, 3).Num2(4).Text());
    out.push_back(Body(2, 7).Num2(8).Byte(5).Text());
    out.push_back(Body(2, 17).Num2(8).Text());
    out.push_back(Body(2, 6).Num2(3).Text());
    out.push_back(Body(2, 28).Str("v").Text());
    out.push_back(Body(1, 2).Num2(4).Byte(2).Num2(1).Num2(2).Str("hi").Text());
    out.push_back(Body(0, 0).Byte(2).Text());
    // The loop writes 51 two-digit numbers, 0 to 50, with one more byte after them, so cuts fall
    // both between and inside the entries of a long run.
    Body lag(0, 7);
    lag.Byte(1).Num2(2).Byte(3);
    for (int i = 0; i < 51; ++i) lag.Num2(i);
    out.push_back(lag.Byte(1).Text());
    out.push_back(Body(9, 6).Text());
    out.push_back(Body(0, 10).Byte(40).Text());
    out.push_back(Body(0, 11).Byte(1).Byte(3).Text());
    out.push_back(Body(16, 8).Num5(1).Num5(2).Num5(3).Num5(4).Num5(5).Text());
    out.push_back(Body(1, 7).Byte(7).Text());
    out.push_back(Body(16, 9).Str("none.msn").Text());
    out.push_back(Body(5, 5).Str("ME1").Text());
    out.push_back(Body(5, 6).Str("P").Byte(2).Text());
    out.push_back(Body(5, 10).Str("P").Text());
    out.push_back(Body(5, 9).Text());
    out.push_back(Body(12, 1).Str("xy").Text());
    out.push_back(Body(2, 0).Num2(2).Num2(1).Byte(80).Byte(70).Byte(60).Num5(34).Str("").Num2(2).Byte(1).Byte(2)
                      .Byte(3).Num5(16).Str("Field Two").Text());
    out.push_back(Body(7, 0).Str("ACE").Str("Aces").Text());
    out.push_back(Body(2, 9).Str("AB1").Text());
    out.push_back(Body(2, 8).Str("AB1").Text());
    out.push_back(Body(7, 4).Str("sq").Byte(1).Text());
    out.push_back(Body(7, 10).Str("sq").Text());
    out.push_back(Body(16, 7).Str("debrief").Text());
    out.push_back(Body(3, 2).Num5(4).Text());
    out.push_back(Body(3, 3).Text());
    // Written by hand because Body adds 38 to the class: here the first character is '!', value 0,
    // which no class from 0 up can give. Each later value is shifted by 33, as PutByte does.
    out.push_back(std::string("!") + char(23 + 33) + char(2 + 33) + char(3 + 33) + char(2 + 33));
    CHostMessage block;
    // PutByte adds 33 again, so the body starts with the character ',' itself, value 11, also
    // below Body's range.
    block.Begin(1).PutByte(',' - 33).PutShortString("A").PutByte(0).PutShortString("");
    out.push_back(block.Finish());
    return out;
}

// Nothing is asserted about the results: the test passes if 40 rounds of deliveries finish without
// a fault.
TEST_F(OnlineFixture, HandlersSurviveTruncatedAndMutatedMessages) {
    FuzzDeliver(*this, Samples(), 40, 6011);
    ClearKnownPlayers();
    // A global that a delivered body may have changed; tests without this fixture's SetUp would
    // inherit it.
    g_scenarioState = 0;
}

}  // namespace

namespace {

// The host's flight launch (12,2), cut short and randomly changed: no fault; the whole
// launch starts the flight document, a launch cut inside its start block leaves the player
// in the room.
TEST_F(OnlineFixture, FlightLaunchSurvivesTruncatedAndMutatedMessages) {
    const std::string launch = Body(12, 2).Byte(0).Num2(0).Byte(0).Byte(0).Num2(1).Text();
    // Kept so that the run mode can be put back at the end.
    const int before = g_System.GetRunMode();
    g_System.SetNextDocument(kDocOnline);
    ui.AnswerMessageBox(IDOK);
    // Drops the second digit of the final two-digit number. This must come before the whole
    // launch, which changes the run mode being checked.
    DeliverText(launch.substr(0, launch.size() - 1));
    EXPECT_EQ(g_System.GetRunMode(), kDocOnline);
    DeliverText(launch);
    EXPECT_EQ(g_System.GetRunMode(), kDocFlight);
    EXPECT_EQ(g_PktStart.takeOffField, 1);
    EXPECT_EQ(g_offlineSim, 0);
    FuzzDeliver(*this, {launch, Body(12, 2).Byte(3).Num2(62).Byte(1).Byte(9).Num2(7224).Text()}, 60, 6212);
    // Edited launches may be accepted with other values, so only ranges can be checked here, not
    // exact results.
    EXPECT_GE(g_PktMode, 0);
    EXPECT_LE(g_PktMode, 3);
    EXPECT_GE(g_PktStart.crewStation, 0);
    // Falls back to the online document if the earlier mode is refused.
    if (!g_System.SetNextDocument(before)) g_System.SetNextDocument(kDocOnline);
    // The packet state and host input buffer are globals, so they are emptied for the tests that
    // follow.
    g_PktStreamActive = 0;
    PktSetMode(0);
    g_HostInputLength = 0;
    g_HostInput[0] = 0;
}

}  // namespace
