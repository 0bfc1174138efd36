// The offline road under a (virtual) X server: from the Main Airfield's "Fly a Mission"
// through the theater room to the operations room, the mission list and the orders of a
// mission; Accept goes on to the briefing room, whose map zooms and pans, and back. Each room and window is captured and compared, loosely, with the reference
// pictures a person looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_room.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/offline_front.h"
#include "offline/ops_room.h"
#include "frontend/shell_strings.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

void WriteSampleMission(const fs::path& path, const std::string& title, int theater) {
    CMission m;
    m.SetTitle(title);
    m.SetShortDescription("Sweep the coast at angels twelve");
    m.SetLongDescription("Enemy fighters have been seen over the Channel every morning this week.\n"
                         "Your flight is to sweep the coast from Dover to Dungeness and engage.\n");
    m.SetPointOfView(theater);
    ASSERT_EQ(m.Save(path.string(), 0), kMissionOk);
}

}  // namespace

TEST(OfflineRoomsWindow, FromTheMainAirfieldToTheOrdersOfAMission) {
    testsupport::TempDir windows, game;
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=1\r\nDelay=0\r\n[FlightControls]\r\n"
                  "Setup=1\r\n");
    for (const char* dir : {"DIBS", "MISSIONS", "SUPPORT"}) fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");
    fs::copy(std::string(SKYREN_SOURCE_DIR) + "/data/support", game.path() / "SUPPORT", fs::copy_options::recursive);
    fs::copy_file(std::string(SKYREN_FONTS_DIR) + "/mapfont0.fnt", game.path() / "SUPPORT" / "mapfont0.fnt");
    // The rooms' sample pictures; without the opening's titles the opening ends at once.
    room_window::CopyRoomPictures(game.path());
    WriteSampleMission(game.path() / "MISSIONS" / "sweep.msn", "Channel Sweep", 0);
    WriteSampleMission(game.path() / "MISSIONS" / "escort.msn", "Bomber Escort", 0);
    WriteSampleMission(game.path() / "MISSIONS" / "pacific.msn", "Island Patrol", 2);
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield") && g_LobbyEnabled; }));

        // No theater yet: "Fly a Mission" leads to the theater room.
        room_window::Click(660, 460);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Theater Selection Room"); }));
        const std::string theaters = CapturePath("offline_theater_room.png");
        room_window::Capture(ui, theaters);
        room_window::ExpectLike(theaters, "theater_room.png");

        // The upper right picture: Europe, the Allies.
        room_window::Click(830, 100);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Ops Room"); }));
        EXPECT_EQ(g_TheaterIndex, 0);
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "OpsTheater", -1), 0);
        EXPECT_EQ(g_TheaterMissionCount, 2);
        const std::string ops = CapturePath("offline_ops_room.png");
        room_window::Capture(ui, ops);
        room_window::ExpectLike(ops, "ops_room.png");

        // The missions chalkboard: the list, sorted by title.
        room_window::Click(690, 250);
        auto* room = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        CMissionSelectWnd& list = *room->m_pMissionWnd;
        ASSERT_TRUE(RunUntil(ui, [&] { return list.IsWindow() && list.IsWindowVisible(); }));
        ASSERT_EQ(list.m_grid.GetRowCount(), 2);
        EXPECT_EQ(list.m_model.Row(0).title, "Bomber Escort");
        const std::string missions = CapturePath("offline_mission_list.png");
        room_window::Capture(ui, missions);
        room_window::ExpectLike(missions, "mission_list.png");

        // A row's orders.
        const RECT rows = list.m_grid.GetRowArea();
        list.m_grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, rows.top + list.m_grid.GetRowHeight() + 4));
        list.m_grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, rows.top + list.m_grid.GetRowHeight() + 4));
        ASSERT_TRUE(RunUntil(ui, [&] { return list.m_orders.IsWindow() && list.m_orders.IsWindowVisible(); }));
        EXPECT_EQ(list.m_model.m_nSelection, 1);
        EXPECT_EQ(list.m_orders.m_pane.m_pages.Lines().front(),
                  "Enemy fighters have been seen over the Channel every morning this week.");
        const std::string orders = CapturePath("offline_mission_orders.png");
        room_window::Capture(ui, orders);
        room_window::ExpectLike(orders, "mission_orders.png");

        // Accept: the briefing room. The sample missions fly over a theater whose files this
        // folder does not hold, which the room says; the map is drawn without its terrain.
        ui.AnswerMessageBox(IDOK);
        list.m_orders.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [] { return !g_BriefingMissionFile.empty() && room_window::InRoom("Briefing Room"); }));
        EXPECT_NE(g_BriefingMissionFile.find("sweep.msn"), std::string::npos);
        ASSERT_FALSE(ui.MessageBoxTexts().empty());
        EXPECT_NE(ui.MessageBoxTexts().back().find("tertfeur.btf and tertfeur.odt"), std::string::npos)
            << ui.MessageBoxTexts().back();
        auto* briefing = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(briefing, nullptr);
        ASSERT_TRUE(briefing->Briefed());
        EXPECT_TRUE(briefing->MapHasLabels());
        const std::string briefed = CapturePath("offline_briefing_room.png");
        room_window::Capture(ui, briefed);
        room_window::ExpectLike(briefed, "briefing_room.png");
        // The zoom lens and the east arrow act on the map.
        const int32_t scale = briefing->Map().scale();
        room_window::Click(60, 640);
        EXPECT_EQ(briefing->Map().scale(), scale / 2);
        room_window::Click(725, 324);
        EXPECT_GT(briefing->Map().centreX(), 0);
        const std::string zoomed = CapturePath("offline_briefing_zoomed.png");
        room_window::Capture(ui, zoomed);
        room_window::ExpectLike(zoomed, "briefing_zoomed.png");
        // Back to the operations room.
        room_window::Click(950, 28);
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Ops Room"); }));

        app.ExitInstance();
        ui::ClearQuit();
    }
    g_TheaterIndex = -1;
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
