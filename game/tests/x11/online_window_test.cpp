// Online play under a (virtual) X server: the test starts the host program with two players,
// then two copies of the game (this test and a second process of this test program on a
// second virtual X server), each launched with a command line naming the host and its
// password in the environment. Both log in, fly online into the first officers club and see
// each other in the player list (each chose the theater and the arena with the real pointer
// in the selection dialog); they chat both ways with real keys; the first selects the
// second in the list, sends a private line and drags the second's row onto the group list
// (a group of him); the first changes his handle in Set User Information and the second's
// list shows it; the first walks to her headquarters and the second sees her go, then goes back to the arena screen and its lists and to the Main Airfield. A third test logs in over TLS to the host at this machine's address off the loopback.
// The screens are captured (looked at).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/shell.h"
#include "online/arena_select_dlg.h"
#include "online/conference.h"
#include "online/online_rooms.h"
#include "online/user_info_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/outside_address.h"

#include "online_copies.h"

namespace onlinecopies {

// The second copy runs on an X server of its own: on one screen the two programs' windows
// would stand at one place, and the first copy's pointer and keys would reach the second's.
TEST(OnlineWindow, TwoCopiesLogInMeetChatAndSeeAHandleChange) {
    if (std::getenv(kSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());

    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", run.where));
    ASSERT_TRUE(copy.FlyOnline("online_arena_select.png"));
    EXPECT_EQ(g_System.GetArenaNumber(), 1);
    EXPECT_TRUE(copy.Capture("online_club_alone.png"));

    // The second copy, a second program on a screen of its own.
    const pid_t second = run.StartSecond("OnlineWindow.DISABLED_SecondCopy", kSecondCopy);
    ASSERT_NE(second, 0);

    // Bert comes in: his row joins the list.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("bert") >= 0 && OnlineRaised("bert_in_club"); }, 90000));
    EXPECT_GE(OnlineCopy::RowOf("anna"), 0);

    // A line to the room, typed with the real keys after a click on the picture.
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("hello from anna");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from anna") != std::string::npos; }));
    // Bert answers.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from bert") != std::string::npos; }, 60000));

    // Bert's row selected with the real pointer, then a private line.
    const int32_t row = OnlineCopy::RowOf("bert");
    ASSERT_GE(row, 0);
    RECT list{};
    g_pPlayerList->GetWindowRect(&list);
    POINT rowPoint{10, row * g_pPlayerList->GetItemHeight() + g_pPlayerList->GetItemHeight() / 2};
    g_pPlayerList->ClientToScreen(&rowPoint);
    copy.ComeToTop();
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y);
    copy.ui.MouseButton(true);
    copy.ui.MouseButton(false);
    copy.ui.Process(100);
    ASSERT_EQ(g_pPlayerList->SelectedIds().size(), 1u);
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("psst bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("(private): psst bert") != std::string::npos; }));

    // Bert's selected row dragged with the real pointer onto the group list: a group of him.
    RECT groupList{};
    g_pGroupList->GetWindowRect(&groupList);
    copy.ComeToTop();
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y);
    copy.ui.MouseButton(true);
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y + 4);
    copy.ui.MouseMoveTo(rowPoint.x + 5, rowPoint.y + 20);
    copy.ui.MouseMoveTo((groupList.left + groupList.right) / 2, (groupList.top + groupList.bottom) / 2);
    copy.ui.MouseButton(false);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_pGroupList->GetCount() == 2; }));
    EXPECT_EQ(g_pGroupList->GetText(1), "bert");
    EXPECT_EQ(g_pGroupList->GetCurSel(), 1);
    EXPECT_TRUE(copy.Capture("online_club_anna.png"));

    // Set User Information: a new handle, OK with the real pointer; the host takes it.
    POINT spot{};
    ASSERT_TRUE(copy.HotSpotPoint("Change User\r\nInformation", &spot));
    copy.ClickView(spot);
    auto* club = dynamic_cast<COfficersClub*>(g_pCurrentRoom);
    ASSERT_NE(club, nullptr);
    CUserInfoDlg* dlg = club->UserInfoDialog();
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return dlg->IsWindow() && dlg->IsWindowVisible(); }));
    EXPECT_EQ(dlg->GetDlgItemText(CUserInfoDlg::kHandle), "anna");
    copy.ui.Type(*dlg, CUserInfoDlg::kHandle, "Ace");
    RECT ok{};
    copy.ComeToTop();
    dlg->BringWindowToTop();
    copy.ui.Process(200);
    ASSERT_TRUE(copy.ui.ControlScreenRect(dlg->GetSafeHwnd(), IDOK, &ok));
    copy.ui.MouseMoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    copy.ui.MouseButton(true);
    copy.ui.MouseButton(false);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !dlg->IsWindow() && g_User.GetHandle() == "Ace"; }));
    EXPECT_GE(OnlineCopy::RowOf("Ace"), 0);

    // The second copy saw the new handle and the private line.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_ace"); }, 60000));

    // Anna walks through the door to her country's headquarters, the real pointer on its hot
    // spot; the host moves her, and the club's list is left behind.
    ASSERT_TRUE(copy.HotSpotPoint("Go to\r\nHeadquarters", &spot));
    copy.ClickView(spot);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 60000));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 101);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") >= 0 && OnlineCopy::RowOf("bert") == -1; }));
    POINT board{};
    EXPECT_TRUE(copy.HotSpotPoint("View the Kill Board", &board));
    EXPECT_TRUE(copy.Capture("online_hq_anna.png"));

    // The second copy saw her go, and ends.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_ace_go"); }, 60000));
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

// The two-copy test's second copy (bert), started by it as a second process.
TEST(OnlineWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kSecondCopy)) GTEST_SKIP() << "started by the two-copy test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("anna") >= 0; }, 60000));
    OnlineRaise("bert_in_club");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from anna") != std::string::npos; }, 60000));
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("hello from bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("anna (private): psst bert") != std::string::npos; }, 60000));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") >= 0; }, 60000));
    EXPECT_EQ(OnlineCopy::RowOf("anna"), -1);
    EXPECT_TRUE(copy.Capture("online_club_bert.png"));
    OnlineRaise("bert_saw_ace");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") == -1; }, 60000));
    EXPECT_GE(OnlineCopy::RowOf("bert"), 0);
    // Back to the arena screen by its door: the host greets him again and the lists come back.
    POINT door{};
    ASSERT_TRUE(copy.HotSpotPoint("Return to the\r\nArena Screen", &door));
    copy.ClickView(door);
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        return OnlineCopy::InRoom("Arena Menu") && g_pArenaSelectDlg && g_pArenaSelectDlg->IsWindow() &&
               g_pArenaSelectDlg->List() && g_pArenaSelectDlg->List()->GetCount() == 2;
    }, 60000));
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
    // Return to Main Airfield from the theater page: offline again, the Main Airfield current.
    ASSERT_TRUE(copy.ClickSelectButton(IDCANCEL));
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Main Airfield"); }, 60000));
    OnlineRaise("bert_saw_ace_go");
}

TEST(OnlineWindow, LogInOverTlsToTheHostOffTheLoopback) {
    if (std::getenv(kSecondCopy)) GTEST_SKIP() << "the second copy";
    const std::string outside = testsupport::OutsideIPv4Address();
    if (outside.empty()) GTEST_SKIP() << "this machine has no address off the loopback";
    HostProgram host;
    ASSERT_TRUE(host.Start(outside));
    const std::string where = outside + ":" + std::to_string(host.port);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where));
    // The host's certificate is pinned beside the user's settings.
    const std::string pins = OnlineFileText((copy.windows.path() / "hostpins.txt").string());
    EXPECT_EQ(pins.rfind(where + " ", 0), 0u) << pins;
    ASSERT_TRUE(copy.FlyOnline());
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("anna") >= 0; }));
    EXPECT_TRUE(copy.Capture("online_club_tls.png"));
}

}  // namespace onlinecopies
