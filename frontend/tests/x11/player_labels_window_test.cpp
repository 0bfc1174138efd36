// Player labels and the map's route in the game program: in Instant Action F3 switches the
// labels on and Shift+F3 off through the flight screen's keys, and the map view builds the
// route of the player's group with its waypoint labels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_clock.h"
#include "core/fixed_math.h"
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

CFlyingDoc* LabelsWindowFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

TEST(PlayerLabelsWindow, F3SwitchesTheLabelsAndTheMapShowsTheRoute) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\nInstantActionMission=0\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/frontend");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield") && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        // Instant Action over Dover: the pair of Spitfires meets two 109s.
        room_window::Click(300, 640);
        ASSERT_TRUE(RunUntil(ui, [] { return LabelsWindowFlight() && LabelsWindowFlight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = LabelsWindowFlight();
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 60; }));
        ASSERT_TRUE(ui.PressKey(VK_F1 + 2));
        EXPECT_TRUE(RunUntil(ui, [] { return g_PlayerLabelsOn == 1; }, 5000));
        // A computer aircraft of the flight held 600 m ahead gets a label and its box.
        Aircraft* other = nullptr;
        for (int s = 1; s < g_numAircraft && !other; ++s)
            if (g_aircraft[size_t(s)] && (g_aircraft[size_t(s)]->flags & kAircraftInUse)) other = g_aircraft[size_t(s)];
        ASSERT_NE(other, nullptr);
        const auto ahead = [&] {
            const Aircraft& own = *g_aircraft[0];
            int16_t sine = 0, cosine = 0;
            SinCosTenths(own.heading, &sine, &cosine);
            other->fineX = own.fineX + cosine * 15600 / 16384;
            other->fineY = own.fineY + sine * 15600 / 16384;
            other->altitude = own.altitude;
            other->heading = own.heading;
        };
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
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}

}  // namespace
