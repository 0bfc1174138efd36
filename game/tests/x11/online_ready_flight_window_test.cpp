// The whole online path through the real program under the virtual X server: the host
// program and two copies of the game, the second on an X server of its own. Each walks
// from the officers club to the situation map, clicks Tangmere's label and goes to its
// ready room with the Airfield Information dialog's button; there he clicks Select Plane,
// picks a fighter on the plane tiles with the real pointer and sets its fuel in Plane
// Setup with the real keys. Both take off with the Fly hot spot into the one flight of
// their arena and see each other on the screen and on the map. Anna holds bert's aircraft
// ahead of her guns (as the flight tests hold a computer aircraft ahead) and fires with the
// space bar until the host, counting her hits, shoots him down: his flight ends shot down,
// hers with ESC, and both are back in Tangmere's ready room. From there anna returns to her
// headquarters, where the fighter kill board shows her kill. The screens are captured.
#include "online_flight_steps.h"

namespace onlinecopies {
namespace {

constexpr const char* kReadySecondCopy = "SKYREN_READY_FLIGHT_SECOND_COPY";

bool ClickFly(OnlineCopy& copy) {
    // The ready room's door to the field.
    return copy.ClickSpot("Fly");
}

}  // namespace

TEST(OnlineReadyFlightWindow, FromTheMapThroughTheReadyRoomIntoOneFlightAndBack) {
    if (std::getenv(kReadySecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(log);

    const pid_t second = run.StartSecond("OnlineReadyFlightWindow.DISABLED_SecondCopy", kReadySecondCopy);
    ASSERT_NE(second, 0);

    ToTangmere(copy, "anna");
    ASSERT_GE(PickPlane(copy, "anna", "Spitfire"), 0) << OnlineFileText(log);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_ready"); }, 240000)) << OnlineFileText(log);

    ASSERT_TRUE(ClickFly(copy));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off from room 1") != std::string::npos; },
                         30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "ready_anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // Bert's aircraft ahead of her guns; the space bar fires them until the host has counted
    // enough hits and shot him down. His aircraft goes from her flight.
    const bool shot = ShootTheOtherDown(copy, [&] { return OnlineFileText(log).find("shot down player") != std::string::npos; });
    if (!shot) CaptureFlight(copy, "ready_flight_fail_shot.png");
    ASSERT_TRUE(shot) << OnlineFileText(log) << " ammunition " << g_aircraft[0]->ammoRounds << " firing "
                      << g_aircraft[0]->weaponState.firingUntil << " now " << g_gameTick;
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OtherPlayer() == nullptr; }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "ready_flight_kill_anna.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));

    // ESC ends her flight; the host brings her back to the ready room she flew from.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom)) << OnlineFileText(log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_anna.png"));

    // Return to HQ: the fighter board there shows her kill.
    ASSERT_NO_FATAL_FAILURE(KillBoardShowsTheKill(copy, "Return to HQ", "anna", "ready_flight_killboard.png"));
    OnlineRaise("anna_back");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineReadyFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kReadySecondCopy)) GTEST_SKIP() << "started by the ready room flight test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    ToTangmere(copy, "bert");
    ASSERT_GE(PickPlane(copy, "bert", "Spitfire"), 0);
    OnlineRaise("bert_ready");
    ASSERT_TRUE(ClickFly(copy));
    SeeTheOther(copy, "ready_bert");
    OnlineRaise("bert_saw_anna");
    // Shot down: his flight ends with that outcome and he is back in the ready room.
    ASSERT_TRUE(RunUntil(copy.ui, FlightOver, 180000));
    EXPECT_EQ(FlyingDoc()->run().outcome, 2);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_bert.png"));
    OnlineRaise("bert_back");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 240000));
}

}  // namespace onlinecopies
