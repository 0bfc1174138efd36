// Player labels and the map's route in the game program: in Instant Action F3 switches the
// labels on and Shift+F3 off through the flight screen's keys, and the map view builds the
// route of the player's group with its waypoint labels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_clock.h"
#include "testsupport/flight_rig.h"
#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "platform/ui/wx_ui.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "screen/player_labels.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

struct PlayerLabelsWindow : room_window::ProgramWindowTest {};

TEST_F(PlayerLabelsWindow, F3SwitchesTheLabelsAndTheMapShowsTheRoute) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=0\r\n"));
    // Instant Action over Dover: the pair of Spitfires meets two 109s.
    CFlyingDoc* doc = FlyInstantAction(60);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ui.PressKey(VK_F1 + 2));
    EXPECT_TRUE(RunUntil(ui, [] { return g_PlayerLabelsOn == 1; }, 5000));
    // A computer aircraft of the flight held 600 m ahead gets a label and its box.
    Aircraft* other = testsupport::FirstComputerAircraft();
    ASSERT_NE(other, nullptr);
    const auto ahead = [&] { testsupport::PutAhead(*other, *g_aircraft[0], 15600); };
    ASSERT_TRUE(RunUntil(ui, [&] { ahead(); return g_LabelList.count > 0 && g_LabelList.entries[0].x >= 0; }, 10000));
    const std::string labelShot = CapturePath("player_labels_window.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), labelShot, [&](const std::string& path) {
        ahead();
        return Png(path).Ok();
    }));
    // Shift+F3: off.
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
    EXPECT_TRUE(ui.PressKey(VK_F1 + 2));
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
    EXPECT_TRUE(RunUntil(ui, [] { return g_PlayerLabelsOn == 0; }, 5000));
    // The map view (the flight's map command; the toolkit keeps F10 for its menus): the
    // route's markers and their labels.
    doc->commands().ToggleMapView(true);
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.mapView == 1 && g_MarkerList.count > 0; }, 10000));
    int labels = 0;
    for (int i = 0; i < g_MarkerList.count; ++i) labels += g_MarkerList.entries[size_t(i)].kind == 32;
    EXPECT_GT(labels, 0);
    const std::string mapShot = CapturePath("player_labels_window_map.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), mapShot, [](const std::string& path) {
        return Png(path).Ok();
    }));
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 20000));
}

}  // namespace
