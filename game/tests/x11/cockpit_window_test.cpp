// The cockpit in the game program: Instant Action's jet duel flown with the artificial
// horizon chosen shows the jet family's dash with its Mach counter in the airspeed dial and
// the horizon in the stick box's place.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/full_dash.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

// The flight palette's colours of the horizon's sky and ground (their ramps' steps).
constexpr uint32_t kCockpitWindowSkyRgb = (100u * 12 / 16) << 16 | (160u * 12 / 16) << 8 | (255u * 12 / 16);
constexpr uint32_t kCockpitWindowGroundRgb = (255u * 7 / 16) << 16 | (160u * 7 / 16) << 8 | (64u * 7 / 16);

struct CockpitWindow : room_window::ProgramWindowTest {};

TEST_F(CockpitWindow, TheJetDuelShowsTheMachCounterAndTheArtificialHorizon) {
    gameKeyBindings = true;  // the roll below is the player's Left key
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=6\r\n[Flight]\r\nArtHorz=1\r\n"));
    // The Instant Action hot spot flies instant6.msn: a pair of F-86Fs at 8000 m.
    CFlyingDoc* doc = FlyInstantAction(120);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(g_pOwnAircraft, nullptr);
    EXPECT_EQ(g_pOwnAircraft->type, 22);
    EXPECT_EQ(g_Dash.loadedFamily, 2);
    EXPECT_TRUE(g_ArtHorizonOn);
    EXPECT_TRUE(DashHorizonShown());
    // The Mach counter shows the aircraft's Mach number (hundredths) as the instruments last
    // passed it on; at 420 knots at 8000 m it is well above a half. A loaded machine draws
    // fewer frames in the flight's first ticks: the counter is read once a frame set it.
    EXPECT_TRUE(RunUntil(ui, [] { return g_Dash.gauges[19].state >= 0; }));
    EXPECT_GT(g_Dash.gauges[19].state, 50);
    EXPECT_LT(g_Dash.gauges[19].state, 120);
    const std::string shot = CapturePath("cockpit_window_jet.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [](const std::string& path) {
        // The horizon in the stick box's place (466, 348, 42 x 38): sky and ground.
        const Png png(path);
        if (!png.Ok() || png.W() < 640 || png.H() < 480) return false;
        int sky = 0, ground = 0, counter = 0;
        for (int y = 348; y < 386; ++y)
            for (int x = 466; x < 508; ++x) sky += png.At(x, y) == kCockpitWindowSkyRgb, ground += png.At(x, y) == kCockpitWindowGroundRgb;
        // The counter's white digits in their black window (45, 236, three cells 9 x 12).
        for (int y = 236; y < 248; ++y)
            for (int x = 45; x < 76; ++x) counter += (png.At(x, y) & 0xFF) > 0xC0;
        return sky > 100 && ground > 100 && counter > 15;
    }));
    // Rolled to the left by the keys: the horizon tilts with the aircraft, the ground comes
    // up on the left of the instrument and the sky stays on the right.
    Aircraft* own = g_pOwnAircraft;
    if (own->autopilotMode != 0) {
        EXPECT_TRUE(ui.KeyTo('A', true));
        ui.Process(40);
        EXPECT_TRUE(ui.KeyTo('A', false));
        ui.Process(40);
    }
    EXPECT_EQ(own->autopilotMode, 0);
    EXPECT_TRUE(ui.KeyTo(VK_LEFT, true));
    const uint32_t from = g_gameTick;
    const auto bankedLeft = [own] { return own->bank > 2400 && own->bank < 3300; };  // 30 to 60 degrees
    EXPECT_TRUE(RunUntil(ui, [&] { return bankedLeft() || g_gameTick > from + 900; }));
    EXPECT_TRUE(ui.KeyTo(VK_LEFT, false));
    ASSERT_TRUE(bankedLeft()) << own->bank;
    const std::string banked = CapturePath("cockpit_window_jet_banked.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), banked, [](const std::string& path) {
        const Png png(path);
        if (!png.Ok() || png.W() < 640 || png.H() < 480) return false;
        // The upper half of the instrument: ground on its left, sky on its right.
        int groundLeft = 0, groundRight = 0, skyRight = 0;
        for (int y = 350; y < 367; ++y)
            for (int x = 468; x < 506; ++x) {
                const uint32_t c = png.At(x, y);
                (x < 487 ? groundLeft : groundRight) += c == kCockpitWindowGroundRgb;
                skyRight += x >= 487 && c == kCockpitWindowSkyRgb;
            }
        return groundLeft > groundRight + 40 && skyRight > 100;
    }));
    doc->run().flightEndTime = g_gameTick + 30;
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 10000));
}

// F7 in the full-screen screen mode: the jet's full-screen dash over its forward cockpit,
// the warning lamp drawn there in its row.
TEST_F(CockpitWindow, F7ShowsTheFullScreenDash) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=6\r\n[ScreenModes]\r\nLevelSettings=3\r\n"));
    CFlyingDoc* doc = FlyInstantAction(120);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(g_pOwnAircraft, nullptr);
    EXPECT_EQ(g_FullDashLoaded, 1);
    constexpr unsigned kF7Command = 32799;
    GetFlyingView()->SendMessage(WM_COMMAND, kF7Command, 0);
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewWindowLayout == 3 && g_FullDashShown == 1; }, 10000));
    EXPECT_GE(g_Dash.gauges[8].state, 0) << "the warning lamps are drawn";
    const std::string shot = CapturePath("cockpit_window_full_dash.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [](const std::string& path) {
        const Png png(path);
        return png.Ok() && png.W() >= 640 && png.H() >= 480;
    }));
    doc->run().flightEndTime = g_gameTick + 30;
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 10000));
}

}  // namespace
