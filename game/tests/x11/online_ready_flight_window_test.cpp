// The whole online path through the real program under the virtual X server: the host
// program and two copies of the game, the second on an X server of its own. Each walks
// from the officers club to the situation map, clicks Tangmere's label and goes to its
// ready room with the Airfield Information dialog's button; there he clicks Select Plane,
// picks a fighter on the plane tiles with the real pointer and sets its fuel in Plane
// Setup with the real keys. Both take off with the Fly hot spot into the one flight of
// their arena and see each other on the screen and on the map; each ends his flight with
// ESC and is back in Tangmere's ready room. The screens are captured.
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
    HostProgram host;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    testsupport::TempDir signals;
    setenv(kSignalFolder, signals.path().c_str(), 1);
    const std::string log = (host.folder.path() / "host.out").string();

    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", "127.0.0.1:" + std::to_string(host.port)));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);

    SecondXServer screen;
    ASSERT_TRUE(screen.Start()) << "no second virtual X server (Xvfb)";
    const pid_t second = OnlineSpawn("/proc/self/exe",
                                     {"--gtest_filter=OnlineReadyFlightWindow.DISABLED_SecondCopy",
                                      "--gtest_also_run_disabled_tests"},
                                     {std::string(kReadySecondCopy) + "=1",
                                      std::string(kPortVariable) + "=" + std::to_string(host.port),
                                      "DISPLAY=" + screen.display});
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

    // ESC ends her flight; the host brings her back to the ready room she flew from.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom)) << OnlineFileText(log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_anna.png"));
    OnlineRaise("anna_back");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineReadyFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kReadySecondCopy)) GTEST_SKIP() << "started by the ready room flight test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ToTangmere(copy, "bert");
    ASSERT_GE(PickPlane(copy, "bert", "Spitfire"), 0);
    OnlineRaise("bert_ready");
    ASSERT_TRUE(ClickFly(copy));
    SeeTheOther(copy, "ready_bert");
    OnlineRaise("bert_saw_anna");
    // Once anna is back on the ground he ends his flight with ESC, and is back in the ready room.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 240000));
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_bert.png"));
}

}  // namespace onlinecopies
