// The map view of a flight in the game program under a (virtual) X server: Instant Action
// over the Channel, M from the keyboard, the map from above with its sector numbers, the
// airfields' names, the title band over the window's top rows and the aircraft's markers.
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
#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/pixels8.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"
#include "testsupport/temp_dir.h"
#include "world/world_objects.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

class MapViewWindow : public room_window::ProgramWindowTest {};

}  // namespace

TEST_F(MapViewWindow, TheFlightsMapNamesItsSectorsAndAirfields) {
    gameKeyBindings = true;
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=0\r\n"));
    ASSERT_NE(FlyInstantAction(30), nullptr);
    // The flight's start gave the renderer the cockpit font and the map the airfields.
    ASSERT_NE(g_PixelLayout.glyphData, nullptr);
    EXPECT_EQ(g_PixelLayout.charWidth, g_CockpitFont.width);
    ASSERT_TRUE(g_MapObjects.built);
    EXPECT_EQ(int32_t(g_MapObjects.entries.size()), ODT_GetNumAirfields());
    EXPECT_GT(g_MapObjects.entries.size(), 0u);
    // M: the map view.
    EXPECT_TRUE(ui.KeyTo('M', true));
    ui.Process(40);
    EXPECT_TRUE(ui.KeyTo('M', false));
    ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.mapView != 0; }, 5000));
    const uint32_t shown = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > shown + 20; }));
    EXPECT_GT(g_MapTextStats.sectorNumbers, 0);
    EXPECT_GT(g_MapTextStats.objectLabels, 0);
    EXPECT_FALSE(g_MarkerList.title.empty());
    // The route's legs end in their arrowheads, the current leg in its box.
    EXPECT_GT(g_OverlayStats.arrowheads, 0);
    EXPECT_GT(g_OverlayStats.fieldBoxes, 0);
    // The own aircraft's cross and the other aircraft about it, tagged from the map.
    EXPECT_TRUE(g_MapAircraftStats.ownCross);
    EXPECT_GT(g_MapAircraftStats.markers, 0);
    // The band: the window's top rows black but for the title's letters.
    const gfx::PaletteEntry one = GetFlyingView()->GetPalette()->Entry(kMapTextColour);
    const uint32_t title = uint32_t(one.red) << 16 | uint32_t(one.green) << 8 | one.blue;
    const int left = g_ScreenLayout[kLayWindowLeft], top = g_ScreenLayout[kLayWindowTop];
    const int width = g_ScreenLayout[kLayWindowWidth], fh = g_CockpitFont.height;
    const std::string map = CapturePath("map_view_window.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), map, [&](const std::string& path) {
        const Png png(path);
        if (!png.Ok() || png.W() < left + width) return false;
        int letters = 0, other = 0;
        for (int y = top; y <= top + fh; ++y)
            for (int x = left; x < left + width; ++x) {
                const uint32_t c = png.At(x, y);
                letters += c == title;
                other += c != title && c != 0;
            }
        return letters > 20 && other == 0;
    }));
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 20000));
}
