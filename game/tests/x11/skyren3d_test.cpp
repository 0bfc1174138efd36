// The game program under a (virtual) X server: it starts, shows the opening, reaches the
// Main Airfield, goes to the Setup Hangar and its clipboard, and leaves through the exit
// hot spot. The Main Airfield and the clipboard are captured and compared, loosely, with
// the reference pictures a person looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/opening.h"
#include "frontend/setup_rooms.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

TEST(Skyren3d, StartsReachesTheMainAirfieldVisitsTheClipboardAndExits) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=1\r\nDelay=0\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());

        // The opening: the title picture fades in; Esc ends the sequence.
        ASSERT_TRUE(RunUntil(ui, [] {
            auto* v = dynamic_cast<COpenView*>(g_System.GetView());
            return v && v->FramesPresented() > 0;
        }));
        ui.Process(300);
        room_window::View()->SendMessage(WM_CHAR, 27, 1);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield") && g_LobbyEnabled; }));

        const std::string main = CapturePath("skyren3d_main_airfield.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(room_window::View()->GetSafeHwnd(), main, WxUi::ImageHasContent));
        room_window::ExpectLike(main, "main_airfield.png", 0.02);

        // A label shows over the hot spot under the pointer; Alt shows them all.
        auto visibleTips = [] {
            int n = 0;
            for (auto& h : g_pCurrentRoom->HotSpots())
                n += h->m_pTip->GetTooltip() && h->m_pTip->GetTooltip()->IsWindowVisible();
            return n;
        };
        POINT over{290, 455};
        room_window::View()->ClientToScreen(&over);
        SetCursorPos(over.x, over.y);
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(290, 455));
        EXPECT_EQ(visibleTips(), 1);
        EXPECT_TRUE(g_pCurrentRoom->HotSpots()[3]->m_pTip->GetTooltip()->IsWindowVisible());
        ui::SetKeyDown(VK_MENU, true);
        room_window::View()->SendMessage(WM_SYSKEYDOWN, VK_MENU, 0);
        EXPECT_EQ(visibleTips(), 11);
        const std::string labels = CapturePath("skyren3d_main_airfield_labels.png");
        ui.Process(100);
        EXPECT_TRUE(ui.CaptureWindowWhen(room_window::View()->GetSafeHwnd(), labels, WxUi::ImageHasContent));
        ui::SetKeyDown(VK_MENU, false);
        room_window::View()->SendMessage(WM_SYSKEYUP, VK_MENU, 0);
        EXPECT_EQ(visibleTips(), 1);
        // The real Alt key, pressed and let go over the view: the labels go with it.
        ASSERT_TRUE(ui.MouseMoveTo(over.x, over.y));
        ASSERT_TRUE(ui.PressKey(VK_MENU));
        ASSERT_TRUE(RunUntil(ui, [&] { return GetKeyState(VK_MENU) >= 0; }));
        ui.Process(200);
        EXPECT_EQ(visibleTips(), 1);

        // A right-click opens the room's menu and nothing else; Escape closes it.
        const int assertions = WxUi::ToolkitAssertions();
        const std::string menuShot = CapturePath("skyren3d_room_menu.png");
        std::remove(menuShot.c_str());
        const char* display = std::getenv("DISPLAY");
        int screenWidth = 0, screenHeight = 0;
        ui.ScreenSize(&screenWidth, &screenHeight);
        bool menuUp = false;
        ui.OnNextModal([&](CWnd&) {
            menuUp = true;
            ui.Process(200);
            EXPECT_TRUE(CaptureScreenRect(display ? display : "", 0, 0, screenWidth, screenHeight, menuShot));
            EXPECT_TRUE(ui.PressKey(VK_ESCAPE));
        });
        room_window::View()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 300));
        EXPECT_TRUE(menuUp);
        EXPECT_EQ(WxUi::ToolkitAssertions(), assertions);
        EXPECT_TRUE(room_window::InRoom("Main Airfield"));

        // Setup: the hangar, then its clipboard.
        room_window::Click(290, 455);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Setup Hangar"); }));
        room_window::Click(380, 495);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Setup Clipboard"); }));
        auto* clip = dynamic_cast<CSetupClipboard*>(g_pCurrentRoom);
        ASSERT_NE(clip, nullptr);
        const int reality = g_User.GetReality();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(clip->m_pMarks[i]->m_bOn, i == reality);
        EXPECT_EQ(clip->m_pMarks[4]->m_bOn, g_User.GetUseIAS() == 0);
        room_window::Click(392, 707);  // Ace
        EXPECT_EQ(g_User.GetReality(), 2);
        EXPECT_TRUE(clip->m_pMarks[2]->m_bOn);
        room_window::Click(392, 617);  // back to Novice for the picture
        const std::string board = CapturePath("skyren3d_clipboard.png");
        ui.Process(100);
        EXPECT_TRUE(ui.CaptureWindowWhen(room_window::View()->GetSafeHwnd(), board, WxUi::ImageHasContent));
        room_window::ExpectLike(board, "setup_clipboard.png", 0.02);

        // Back through the hangar to the airfield, and out through the exit hot spot.
        room_window::Click(100, 700);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Setup Hangar"); }));
        room_window::Click(500, 750);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }));
        ui.AnswerMessageBox(IDYES);
        room_window::Click(89, 546);
        ASSERT_TRUE(RunUntil(ui, [] { return ui::QuitRequested(); }));
        ASSERT_FALSE(ui.MessageBoxTexts().empty());
        EXPECT_EQ(ui.MessageBoxTexts().back(), "Are you sure you want to exit Skyrend III?");
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
