// The game program's Guide under a (virtual) X server: at the Main Airfield it shows the
// room's text from the program's own strings, not a blank window. The capture is kept for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/system.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "frontend/opening.h"
#include "platform/base/string_table.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "screen_capture.h"

TEST(GuideWindow, TheMainAirfieldsGuideShowsItsText) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=1\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] {
            auto* v = dynamic_cast<COpenView*>(g_System.GetView());
            return v && v->FramesPresented() > 0;
        }));
        static_cast<CWnd*>(g_System.GetView())->SendMessage(WM_CHAR, 27, 1);
        ASSERT_TRUE(RunUntil(ui, [] { return g_GuideDlg.IsWindow() && g_GuideDlg.IsWindowVisible(); }));
        const std::string text = g_GuideDlg.GetDlgItemText(1142);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.rfind(LoadString(5003), 0), 0u);  // the airfield's first line leads
        const std::string capture = CapturePath("skyren3d_guide.png");
        ui.Process(200);
        EXPECT_TRUE(ui.CaptureWindowWhen(g_GuideDlg.GetSafeHwnd(), capture, WxUi::ImageHasContent));
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
