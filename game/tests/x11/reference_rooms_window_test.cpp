// The reference book under a (virtual) X server: the aircraft contents of the European
// theater, the P-51D page with its model turned by a mouse drag, its speed chart, its side
// drawing's zoom window, and a vehicle page. Each is captured and compared, loosely, with the reference
// pictures a person looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "offline/ops_room.h"
#include "aircraft/aircraft_types.h"
#include "offline/reference_room.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

// The middle of a type's row on the contents page.
POINT BookRowPoint(const CReferenceTocRoom& toc, int type) {
    const auto it = std::find(g_ReferenceTypes.begin(), g_ReferenceTypes.end(), type);
    const int row = int(it - g_ReferenceTypes.begin()) + 4;
    return POINT{(toc.m_rcPage.left + toc.m_rcPage.right) / 2, toc.m_rcPage.top + row * toc.m_nRowHeight + toc.m_nRowHeight / 2};
}

}  // namespace

TEST(ReferenceRoomsWindow, ContentsPageModelZoomAndVehicle) {
    testsupport::TempDir windows, game;
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\nOpsTheater=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=1\r\nDelay=0\r\n"
                  "[FlightControls]\r\nSetup=1\r\n");
    for (const char* dir : {"DIBS", "MISSIONS", "SUPPORT"}) fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");
    fs::copy(std::string(SKYREN_SOURCE_DIR) + "/data/support", game.path() / "SUPPORT", fs::copy_options::recursive);
    // The shapes the model window draws, the rooms' pictures and the book's pages.
    fs::copy(std::string(SKYREN_BINARY_DIR) + "/data/shapes", game.path() / "SUPPORT",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    room_window::CopyRoomPictures(game.path());
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield") && g_LobbyEnabled; }));

        // The aircraft contents of the Allies in Europe.
        g_TheaterIndex = 0;
        g_ReferenceVehicles = 0;
        GetConfigDoc()->GoToRoom("reference-toc");
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual Table of Contents"); }));
        auto* toc = dynamic_cast<CReferenceTocRoom*>(g_pCurrentRoom);
        ASSERT_NE(toc, nullptr);
        ASSERT_NE(std::find(g_ReferenceTypes.begin(), g_ReferenceTypes.end(), 2), g_ReferenceTypes.end());
        for (int t : g_ReferenceTypes) EXPECT_EQ(GetPlaneCapabilities(t) & 0x4020u, 0u) << t;
        const POINT p51 = BookRowPoint(*toc, 2);
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p51.x, p51.y));
        EXPECT_EQ(g_ReferenceTypes[size_t(toc->m_nHovered)], 2);
        const std::string contents = CapturePath("reference_contents.png");
        room_window::Capture(ui, contents);
        room_window::ExpectLike(contents, "reference_contents.png");

        // The P-51D's page: its text, the Performance Table, the model turning.
        room_window::Click(p51.x, p51.y);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }));
        auto* page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nType, 2);
        EXPECT_EQ(page->m_strPrefix, "p51d_");
        EXPECT_EQ(page->m_strClass, "ccwf3");
        ASSERT_FALSE(page->m_wrapped[0].empty());
        EXPECT_EQ(page->m_wrapped[0].front(), "P-51D Mustang");
        const int heading = page->m_model.heading;
        ASSERT_TRUE(RunUntil(ui, [&] { return page->m_model.heading != heading; }));  // the idle turn
        // A drag to the right and down turns the model and tilts it; then it stays still.
        const POINT m{(page->m_rcModel.left + page->m_rcModel.right) / 2, (page->m_rcModel.top + page->m_rcModel.bottom) / 2};
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.x, m.y));
        EXPECT_EQ(page->m_nModelTimer, 0u);  // a press on the model stops the idle turn
        page->m_model.heading = 90;          // a known pose for the capture
        const int before = page->m_model.heading, pitch = page->m_model.pitch;
        for (int i = 1; i <= 5; ++i)
            room_window::View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x + 4 * i, m.y + 2 * i));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(m.x + 20, m.y + 10));
        EXPECT_EQ(page->m_model.heading, (before + 5 * 12) % 360);
        EXPECT_EQ(page->m_model.pitch, (pitch + 5 * 12) % 360);
        EXPECT_EQ(page->m_nModelTimer, 0u);
        const std::string pageShot = CapturePath("reference_p51d_page.png");
        room_window::Capture(ui, pageShot);
        room_window::ExpectLike(pageShot, "reference_p51d_page.png");
        Png shot(pageShot);
        ASSERT_TRUE(shot.Ok());
        EXPECT_GT(DarkPixels(shot, page->m_rcModel), 0);

        page->SelectTab(1);
        EXPECT_EQ(page->m_nTab, 1);
        const std::string perf = CapturePath("reference_p51d_performance.png");
        room_window::Capture(ui, perf);
        room_window::ExpectLike(perf, "reference_p51d_performance.png");

        // The Speed button of the Performance Table: the type's own speed chart, flown and
        // drawn at build time, in its window.
        room_window::Click((833 + 889) / 2, (33 + 62) / 2);
        ASSERT_TRUE(page->m_zoom[5] != nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return page->m_zoom[5]->IsWindowVisible(); }));
        EXPECT_EQ(page->m_zoom[5]->m_strBackgroundName, "p51d_sp2.dib");
        const std::string speed = CapturePath("reference_p51d_speed.png");
        room_window::Capture(ui, speed);
        room_window::ExpectLike(speed, "reference_p51d_speed.png");
        page->m_zoom[5]->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return !page->m_zoom[5]->IsWindowVisible(); }));

        // The Turn button of the Comparison Charts: the sustained turns of the fighters of the
        // P-51D's class, flown and drawn at build time.
        page->SelectTab(2);
        room_window::Click((939 + 1001) / 2, (33 + 62) / 2);
        ASSERT_TRUE(page->m_zoom[7] != nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return page->m_zoom[7]->IsWindowVisible(); }));
        EXPECT_EQ(page->m_zoom[7]->m_strBackgroundName, "ccwf3tu2.dib");
        const std::string classTurn = CapturePath("reference_ccwf3_turn.png");
        room_window::Capture(ui, classTurn);
        room_window::ExpectLike(classTurn, "reference_ccwf3_turn.png");
        page->m_zoom[7]->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return !page->m_zoom[7]->IsWindowVisible(); }));
        page->SelectTab(1);

        // A press on "-" takes the model farther every 100 ms until the button is let go; the
        // idle turn does not come back.
        const int distance = page->m_model.distance;
        ASSERT_GE(4 * page->m_model.size, 300);  // room for three steps
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(262, 579));
        EXPECT_EQ(page->m_model.action, 2);
        EXPECT_EQ(page->m_model.distance, distance - 100);
        EXPECT_NE(page->m_nModelTimer, 0u);
        ASSERT_TRUE(RunUntil(ui, [&] { return page->m_model.distance <= distance - 200; }));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(262, 579));
        EXPECT_EQ(page->m_nModelTimer, 0u);
        EXPECT_EQ(page->m_model.action, -1);

        // The side drawing's zoom window.
        page->SelectTab(0);
        room_window::Click((page->m_rcDrawing[0].left + page->m_rcDrawing[0].right) / 2,
                  (page->m_rcDrawing[0].top + page->m_rcDrawing[0].bottom) / 2);
        ASSERT_TRUE(page->m_zoom[0] != nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return page->m_zoom[0]->IsWindowVisible(); }));
        EXPECT_EQ(page->m_zoom[0]->m_strInsetName, "p51d_sz2.dib");
        const std::string zoom = CapturePath("reference_p51d_zoom.png");
        room_window::Capture(ui, zoom);
        room_window::ExpectLike(zoom, "reference_p51d_zoom.png");
        page->m_zoom[0]->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return !page->m_zoom[0]->IsWindowVisible(); }));

        // The vehicle book: the Jeep's plain page, without tabs.
        g_ReferenceVehicles = 1;
        page->GoToRoom("reference-toc");
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual Table of Contents"); }));
        toc = dynamic_cast<CReferenceTocRoom*>(g_pCurrentRoom);
        ASSERT_NE(toc, nullptr);
        for (int t : g_ReferenceTypes) EXPECT_NE(GetPlaneCapabilities(t) & 0x20u, 0u) << t;
        ASSERT_NE(std::find(g_ReferenceTypes.begin(), g_ReferenceTypes.end(), 9), g_ReferenceTypes.end());
        const POINT jeep = BookRowPoint(*toc, 9);
        room_window::Click(jeep.x, jeep.y);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }));
        page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        EXPECT_EQ(page->m_nType, 9);
        EXPECT_TRUE(page->m_bPlain);
        EXPECT_EQ(page->m_nChartSpot[0], -1);
        const std::string vehicle = CapturePath("reference_jeep_page.png");
        room_window::Capture(ui, vehicle);
        room_window::ExpectLike(vehicle, "reference_jeep_page.png");

        app.ExitInstance();
        ui::ClearQuit();
    }
    g_TheaterIndex = -1;
    g_ReferenceVehicles = 0;
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
