// The program's own cursors under a (virtual) X server: over a hot spot of the Main Airfield
// the real pointer takes the aeroplane cursor the program registered from its assets.
#include <gtest/gtest.h>

#include "frontend/room.h"
#include "frontend/setup_rooms.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wx_ui.h"
#include "room_window.h"

namespace {

using room_window::InRoom;
using room_window::View;

struct CursorWindow : room_window::ProgramWindowTest {};

TEST_F(CursorWindow, AHotSpotOfTheMainAirfieldShowsTheAeroplaneCursor) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\n[FlightControls]\r\nSetup=1\r\n"));
    // Both of the rooms' cursors come with the program.
    EXPECT_NE(LoadCursor(kCursorHotSpot), HCURSOR{});
    EXPECT_NE(LoadCursor(kCursorClipboard), HCURSOR{});
    // Off the hot spots, then onto Instant Action's.
    POINT away{20, 20}, spot{300, 640};
    View()->ClientToScreen(&away);
    View()->ClientToScreen(&spot);
    ASSERT_TRUE(ui.MouseMoveTo(away.x, away.y));
    ui.Process(200);
    EXPECT_NE(GetCursor(), LoadCursor(kCursorHotSpot));
    ASSERT_TRUE(ui.MouseMoveTo(spot.x - 2, spot.y));
    ASSERT_TRUE(ui.MouseMoveTo(spot.x, spot.y));
    EXPECT_TRUE(RunUntil(ui, [] { return GetCursor() == LoadCursor(kCursorHotSpot); }, 5000));
    EXPECT_TRUE(InRoom("Main Airfield"));
}

}  // namespace
