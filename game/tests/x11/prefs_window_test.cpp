// The User Preferences sheet in the game program under a (virtual) X server: opened from the
// Main Airfield, each page captured and compared, loosely, with the reference picture a
// person looked at; a changed setting survives closing the program and starting it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/opening.h"
#include "frontend/pref_pages.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "screen_capture.h"

namespace {

CWnd* PrefsView() { return static_cast<CWnd*>(g_System.GetView()); }

bool PrefsInMainAirfield() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" && g_pCurrentRoom->IsActive() &&
           g_LobbyEnabled;
}

// Starts the program and brings it to the Main Airfield (Esc ends the opening).
bool PrefsReachAirfield(WxUi& ui, CGameApp& app) {
    if (!app.InitInstance()) return false;
    if (!RunUntil(ui, [] {
            auto* v = dynamic_cast<COpenView*>(g_System.GetView());
            return v && v->FramesPresented() > 0;
        }))
        return false;
    PrefsView()->SendMessage(WM_CHAR, 27, 1);
    return RunUntil(ui, PrefsInMainAirfield);
}

// Leaves through the exit hot spot, as the player does.
void PrefsExit(WxUi& ui, CGameApp& app) {
    ui.AnswerMessageBox(IDYES);
    PrefsView()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(89, 546));
    PrefsView()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(89, 546));
    PrefsView()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(89, 546));
    EXPECT_TRUE(RunUntil(ui, [] { return ui::QuitRequested(); }));
    app.ExitInstance();
    ui::ClearQuit();
}

}  // namespace

TEST(PrefsWindow, SheetOpensFromTheMainAirfieldAndASettingSurvivesARestart) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n[Flight]\r\nReality=1025\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    const char* const pages[] = {"files", "window", "cockpit", "performance", "interface", "feedback",
                                 "realism", "advanced"};
    {
        CGameApp app;
        ASSERT_TRUE(PrefsReachAirfield(ui, app));
        EXPECT_EQ(g_User.GetReality(), 0);
        bool shown = false;
        ui.OnNextModal([&](CWnd& w) {
            auto& sheet = static_cast<CPropertySheet&>(w);
            shown = true;
            for (int i = 0; i < 8; ++i) {
                ASSERT_TRUE(ui.SelectPage(sheet, i)) << pages[i];
                const std::string shot = CapturePath(std::string("prefs_") + pages[i] + ".png");
                ui.Process(100);
                EXPECT_TRUE(ui.CaptureWindowWhen(sheet.GetSafeHwnd(), shot, WxUi::ImageHasContent)) << pages[i];
                Png got(shot), want(ReferencePath(std::string("prefs_") + pages[i] + ".png"));
                EXPECT_TRUE(got.Ok()) << pages[i];
                EXPECT_TRUE(want.Ok()) << "no reference for " << pages[i];  // the sheet stays usable
                // The File Locations page shows this machine's folders: only its labels, buttons
                // and check box are compared.
                if (got.Ok() && want.Ok()) {
                    if (i == kPrefFileLocations)
                        EXPECT_LT(DifferentShare(got, want, RECT{0, 0, 125, got.H()}), 0.02) << pages[i];
                    else
                        EXPECT_LT(DifferentShare(got, want), 0.02) << pages[i];
                }
            }
            ASSERT_TRUE(ui.SelectPage(sheet, kPrefRealism));
            ui.Click(*static_cast<CDialog*>(sheet.GetPage(kPrefRealism)), pref_ids::kAce);
            ui.PressButton(sheet, PSBTN_OK);
        });
        // The room menu's "User Preferences..." command.
        PrefsView()->SendMessage(WM_COMMAND, 82, 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(g_User.GetReality(), 2);
        PrefsExit(ui, app);
    }
    {
        CGameApp app;
        ASSERT_TRUE(PrefsReachAirfield(ui, app));
        EXPECT_EQ(g_User.GetReality(), 2);
        int shownLevel = -1;
        ui.OnNextModal([&](CWnd& w) {
            auto& sheet = static_cast<CPropertySheet&>(w);
            ui.SelectPage(sheet, kPrefRealism);
            shownLevel = static_cast<CRealism*>(sheet.GetPage(kPrefRealism))->m_nLevel;
            ui.PressButton(sheet, PSBTN_CANCEL);
        });
        PrefsView()->SendMessage(WM_COMMAND, 82, 0);
        EXPECT_EQ(shownLevel, 2);
        PrefsExit(ui, app);
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
