// The full-screen dash in the game program: with the full-screen mode allowed
// (ScreenModes/LevelSettings 3), Instant Action's jet duel switched to the full-screen layout
// (F7) shows the F-86F's painted panel with its gauges over the bottom of the screen; back in
// the small window (F5) it is gone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "platform/ui/wx_ui.h"
#include "screen/cockpit_art.h"
#include "screen/full_dash.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

class FullDashWindow : public room_window::ProgramWindowTest {};

TEST_F(FullDashWindow, TheJetDuelInTheFullScreenLayoutShowsTheFullDash) {
    ASSERT_TRUE(StartInBuildFolder(
        "[Skyrend]\r\nWizard=0\r\nInstantActionMission=6\r\n[ScreenModes]\r\nLevelSettings=3\r\n"));
    // The Instant Action hot spot flies instant6.msn: a pair of F-86Fs at 8000 m.
    CFlyingDoc* doc = FlyInstantAction(120);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(g_pOwnAircraft, nullptr);
    EXPECT_EQ(g_pOwnAircraft->type, 22);
    // The F-86F's full dash (panel kind 1) is read at the flight's window size.
    EXPECT_EQ(g_FullDashLoaded, 1);
    EXPECT_EQ(FullDashKind(22), 1);
    ASSERT_TRUE(ui.PressKey(VK_F1 + 6));  // F7: the full-screen layout
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 3 && g_FullDashShown; }));
    const int32_t w = g_ScreenLayout[kLayScreenWidth], h = g_ScreenLayout[kLayScreenHeight];
    const FullDashPlace altimeter = g_FullDashPlaces[0];
    const std::string shot = CapturePath("full_dash_window_jet.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [&](const std::string& path) {
        // The painted panel covers the bottom rows across the screen, and the altimeter's
        // face (black) and hands (white) are at its place.
        const Png png(path);
        if (!png.Ok() || png.W() < w || png.H() < h) return false;
        int dark = 0, white = 0;
        for (int y = altimeter.y - altimeter.height / 3; y < altimeter.y + altimeter.height / 3; ++y)
            for (int x = altimeter.x - altimeter.width / 3; x < altimeter.x + altimeter.width / 3; ++x) {
                const uint32_t c = png.At(x, y);
                dark += (c & 0xFF) < 0x20 && ((c >> 8) & 0xFF) < 0x20;
                white += (c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) > 0xC0;
            }
        return dark > altimeter.width * altimeter.height / 8 && white > 3;
    }));
    // Back to the small window: the family's dash again, the full dash not shown.
    ASSERT_TRUE(ui.PressKey(VK_F1 + 4));  // F5
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 1 && !g_FullDashShown; }));
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("full_dash_window_small.png"),
                                     [](const std::string& path) { return Png(path).Ok(); }));
    doc->run().flightEndTime = g_gameTick + 30;
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 10000));
}

}  // namespace
