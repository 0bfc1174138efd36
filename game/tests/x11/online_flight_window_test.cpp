// An online flight through the real program under the virtual X server: the host program
// (each player placed at a field of country A) and two copies of the game, the second on an
// X server of its own. Both reach Officers Club #1 with the real pointer, type "/fly" with
// the real keys and take off into the one flight of their arena; each sees the other's
// aircraft, which the host's lines bring, on the screen (held ahead on the gun line, as the
// flight tests hold a computer aircraft ahead) and on the map (M). Each ends his flight with
// ESC and the host brings him back to the club; anna walks to her headquarters and the
// fighter kill board lists both pilots. The screens are captured.
#include "online_flight_steps.h"

namespace onlinecopies {
namespace {

constexpr const char* kFlightSecondCopy = "SKYREN_ONLINE_FLIGHT_SECOND_COPY";
bool BackInTheClub(OnlineCopy& copy) { return BackFromTheFlight(copy, OnlineCopy::InClub); }

}  // namespace

TEST(OnlineFlightWindow, TwoPlayersFlyOneFlightSeeEachOtherAndComeBack) {
    if (std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    run.host.firstPlayerKeys = "field = 1001\n";
    run.host.lastPlayerKeys = "field = 1001\n";
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", run.where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);

    const pid_t second = run.StartSecond("OnlineFlightWindow.DISABLED_SecondCopy", kFlightSecondCopy);
    ASSERT_NE(second, 0);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_in_club"); }, 180000));

    TypeFly(copy);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off") != std::string::npos; }, 30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // ESC ends her flight; the host brings her back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy)) << OnlineFileText(log);
    EXPECT_TRUE(copy.Capture("online_flight_back_anna.png"));

    // The host booked the flight; the fighter board at her headquarters shows both pilots.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));
    ASSERT_TRUE(copy.ClickSpot("Go to\r\nHeadquarters"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000));
    ASSERT_TRUE(copy.ClickSpot("View the Kill Board"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow() && BoardWindow()->Kind() == 5 && BoardWindow()->RowsReceived() == 2; },
                         30000));
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(BoardWindow()->GetSafeHwnd(), CapturePath("online_flight_killboard.png"),
                                          WxUi::ImageHasContent));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "started by the flight test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartBertInTheClub());
    OnlineRaise("bert_in_club");
    TypeFly(copy);
    SeeTheOther(copy, "bert");
    OnlineRaise("bert_saw_anna");
    // ESC ends his flight; the host brings him back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy));
    OnlineRaise("bert_back");
    EXPECT_TRUE(copy.Capture("online_flight_back_bert.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 180000));
}

}  // namespace onlinecopies
