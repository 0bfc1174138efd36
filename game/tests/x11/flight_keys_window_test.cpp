// The player flies from the keyboard: the game program under a (virtual) X server with its
// compiled key bindings, Instant Action over Dover, keys sent through the X server's test
// extension: throttle, the stick back and to the left while the arrows are held, the gear,
// the guns on the space bar.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "platform/ui/wx_ui.h"
#include "screen/message_lines.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/temp_dir.h"
#include "screen_capture.h"

namespace {

CFlyingDoc* KeysFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

bool KeysInMainAirfield() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" && g_pCurrentRoom->IsActive();
}

}  // namespace

TEST(FlightKeysWindow, TheKeyboardFliesTheInstantAction) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\nInstantActionMission=0\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        app.UseGameKeyBindings();
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return KeysInMainAirfield() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        CMainAirfield::OnInstantAction(0, 0, 0);
        ASSERT_TRUE(RunUntil(ui, [] { return KeysFlight() && KeysFlight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = KeysFlight();
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 30; }));
        Aircraft* a = g_pOwnAircraft;
        ASSERT_NE(a, nullptr);
        auto tap = [&](UINT vk) {
            EXPECT_TRUE(ui.KeyTo(vk, true));
            ui.Process(40);
            EXPECT_TRUE(ui.KeyTo(vk, false));
            ui.Process(40);
        };
        // Holds a key for at least `ticks`, and on until `done` (the keyboard stick builds up
        // frame by frame, so a loaded machine with fewer frames a tick needs longer).
        auto holdFor = [&](UINT vk, uint32_t ticks, const std::function<bool()>& done) {
            EXPECT_TRUE(ui.KeyTo(vk, true));
            const uint32_t from = g_gameTick;
            EXPECT_TRUE(RunUntil(ui, [&] { return g_gameTick > from + ticks && (done() || g_gameTick > from + 600); }));
        };
        // A: the autopilot that flew the start lets go of the controls (first, so that it no
        // longer moves the throttle while the keys do).
        if (a->autopilotMode != 0) tap('A');
        EXPECT_EQ(a->autopilotMode, 0);
        // Throttle: '-' twice takes two notches off, '=' puts one back.
        const int lever = a->throttleLever;
        tap(0xBD);
        tap(0xBD);
        tap(0xBB);
        EXPECT_EQ(a->throttleLever, std::max(0, std::max(0, lever - 13) - 13) + 13);
        // Full throttle with Shift and '='.
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
        tap(0xBB);
        EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
        ui.Process(40);
        EXPECT_EQ(a->throttleLever, 200);
        // The stick back while Down is held: the nose comes up.
        const int pitchBefore = a->pitch;
        holdFor(VK_DOWN, 40, [&] { return a->pitchCommand > 100; });
        EXPECT_GT(a->pitchCommand, 100);
        EXPECT_TRUE(ui.KeyTo(VK_DOWN, false));
        ui.Process(60);
        EXPECT_GT(a->pitch, pitchBefore);
        // Left held: the aircraft banks to the left.
        holdFor(VK_LEFT, 40, [&] { return a->rollCommand < -100; });
        EXPECT_LT(a->rollCommand, -100);
        const std::string turning = CapturePath("flight_keys_turning.png");
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), turning));
        EXPECT_TRUE(ui.KeyTo(VK_LEFT, false));
        // The keyboard stick springs back.
        EXPECT_TRUE(RunUntil(ui, [&] { return a->rollCommand == 0; }, 2000));
        // '/' opens a typed message: the line shows the prompt, the key and what follows;
        // Backspace takes it back and Enter hands the empty line over.
        tap(0xBF);
        tap('H');
        tap('I');
        EXPECT_EQ(InputLineText(), "/hi");
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_keys_typing.png")));
        for (int i = 0; i < 3; ++i) tap(VK_BACK);
        EXPECT_EQ(InputLineText(), "");
        tap(VK_RETURN);
        EXPECT_FALSE(doc->commands().line.typing);
        // Home and End scroll the message lines through their history, one line at a time or,
        // with Ctrl, to the oldest and newest lines; neither goes past its end. (A radio call
        // arriving meanwhile moves a view scrolled part way back, so only the ends are exact.)
        for (int i = 0; i < 8; ++i) AddMessageLineText(("scroll line " + std::to_string(i)).c_str(), 1);
        const int32_t newest = CurrentMessageGeometry().storedLines;
        ASSERT_EQ(MessageTop(), newest);
        tap(VK_HOME);
        EXPECT_LT(MessageTop(), newest);
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
        tap(VK_HOME);
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
        ui.Process(40);
        EXPECT_EQ(MessageTop(), 0);
        tap(VK_HOME);
        EXPECT_EQ(MessageTop(), 0);
        tap(VK_END);
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
        tap(VK_END);
        EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
        ui.Process(40);
        EXPECT_EQ(MessageTop(), newest);
        tap(VK_END);
        EXPECT_EQ(MessageTop(), newest);
        // G: the gear goes down (it was up in the air), and comes up again.
        const int gear = a->gearState;
        tap('G');
        EXPECT_NE(a->gearState & 0x3, gear & 0x3);
        // Space held: the guns fire.
        const uint32_t firingFrom = g_gameTick;
        holdFor(VK_SPACE, 30, [] { return true; });
        EXPECT_GT(static_cast<uint32_t>(a->weaponState.firingUntil), firingFrom);
        EXPECT_TRUE(ui.KeyTo(VK_SPACE, false));
        ui.Process(40);
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [] { return KeysInMainAirfield(); }, 20000));
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
