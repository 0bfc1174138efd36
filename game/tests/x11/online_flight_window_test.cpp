// An online flight through the real program under the virtual X server: the host program
// (each player placed at a field of country A) and two copies of the game, the second on an
// X server of its own. Both reach Officers Club #1 with the real pointer, type "/fly" with
// the real keys and take off into the one flight of their arena; each sees the other's
// aircraft, which the host's lines bring, on the screen (held ahead on the gun line, as the
// flight tests hold a computer aircraft ahead) and on the map (M). Bert fires at anna's
// aircraft with the space bar until the host, counting his hits, shoots her down (she is
// the host's first player, number 1): her flight ends shot down, his with ESC, and the host
// brings both back to the club; anna walks to her headquarters and the fighter kill board
// shows bert's kill. The screens are captured.
#include "online_flight_steps.h"

namespace onlinecopies {
namespace {

constexpr const char* kFlightSecondCopy = "SKYREN_ONLINE_FLIGHT_SECOND_COPY";
bool BackInTheClub(OnlineCopy& copy) { return BackFromTheFlight(copy, OnlineCopy::InClub); }

}  // namespace

TEST(OnlineFlightWindow, TwoPlayersFlyOneFlightAndOneShootsTheOtherDown) {
    if (std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    run.host.firstPlayerKeys = "field = 1001\n";
    run.host.lastPlayerKeys = "field = 1001\n";
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(log);

    const pid_t second = run.StartSecond("OnlineFlightWindow.DISABLED_SecondCopy", kFlightSecondCopy);
    ASSERT_NE(second, 0);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_in_club"); }, 180000));

    TypeFly(copy);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off") != std::string::npos; }, 30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // Bert shoots her down: her flight ends with that outcome and she is back in the club.
    ASSERT_TRUE(RunUntil(copy.ui, FlightOver, 180000)) << OnlineFileText(log);
    EXPECT_EQ(FlyingDoc()->run().outcome, 2) << OnlineFileText(log);
    EXPECT_NE(OnlineFileText(log).find("shot down player 1"), std::string::npos) << OnlineFileText(log);
    OnlineRaise("anna_shot_down");
    ASSERT_TRUE(BackInTheClub(copy)) << OnlineFileText(log);
    EXPECT_TRUE(copy.Capture("online_flight_back_anna.png"));

    // The host booked the flight; the fighter board at her headquarters shows his kill.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));
    ASSERT_NO_FATAL_FAILURE(KillBoardShowsTheKill(copy, "Go to\r\nHeadquarters", "bert", "online_flight_killboard.png"));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "started by the flight test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    OnlineRaise("bert_in_club");
    TypeFly(copy);
    SeeTheOther(copy, "bert");
    OnlineRaise("bert_saw_anna");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_saw_bert"); }, 120000));
    // Anna's aircraft ahead of his guns; the space bar fires them until she is down.
    const bool shot = ShootTheOtherDown(copy, [] { return OnlineRaised("anna_shot_down"); });
    if (!shot) CaptureFlight(copy, "online_flight_fail_shot.png");
    ASSERT_TRUE(shot) << " ammunition " << g_aircraft[0]->ammoRounds << " firing "
                      << g_aircraft[0]->weaponState.firingUntil << " now " << g_gameTick;
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OtherPlayer() == nullptr; }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_kill_bert.png"));
    // ESC ends his flight; the host brings him back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy));
    OnlineRaise("bert_back");
    EXPECT_TRUE(copy.Capture("online_flight_back_bert.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 180000));
}

}  // namespace onlinecopies
