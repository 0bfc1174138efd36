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
#include "frontend/briefing_room.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/mission_select.h"
#include "frontend/offline_front.h"
#include "frontend/ops_room.h"
#include "frontend/shell_strings.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CWnd* RoomView() { return static_cast<CWnd*>(g_System.GetView()); }

void ClickRoom(int x, int y) {
    RoomView()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    RoomView()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    RoomView()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool InRoomNamed(const char* title) {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == title && g_pCurrentRoom->IsActive();
}

// The view's area of the screen, floating windows included.
void CaptureView(WxUi& ui, const std::string& path) {
    ui.Process(300);
    RECT r{0, 0, 1024, 768};
    RoomView()->ClientToScreen(&r);
    const char* display = std::getenv("DISPLAY");
    EXPECT_TRUE(CaptureScreenRect(display ? display : "", r.left, r.top, r.right - r.left, r.bottom - r.top, path));
}

void ExpectLikeReference(const std::string& capture, const std::string& reference) {
    Png got(capture);
    ASSERT_TRUE(got.Ok()) << capture;
    Png want(ReferencePath(reference));
    ASSERT_TRUE(want.Ok()) << "no reference " << reference;
    EXPECT_LT(DifferentShare(got, want), 0.03) << capture << " against " << reference;
}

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
    for (const auto& e : fs::directory_iterator(std::string(SKYREN_BINARY_DIR) + "/frontend/DIBS")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("titldrv", 0) == 0 || name.rfind("credits", 0) == 0) continue;
        fs::copy_file(e.path(), game.path() / "DIBS" / name);
    }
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
        ASSERT_TRUE(RunUntil(ui, [] { return InRoomNamed("Main Airfield") && g_LobbyEnabled; }));

        // No theater yet: "Fly a Mission" leads to the theater room.
        ClickRoom(660, 460);
        ASSERT_TRUE(RunUntil(ui, [] { return InRoomNamed("Theater Selection Room"); }));
        const std::string theaters = CapturePath("offline_theater_room.png");
        CaptureView(ui, theaters);
        ExpectLikeReference(theaters, "theater_room.png");

        // The upper right picture: Europe, the Allies.
        ClickRoom(830, 100);
        ASSERT_TRUE(RunUntil(ui, [] { return InRoomNamed("Ops Room"); }));
        EXPECT_EQ(g_TheaterIndex, 0);
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "OpsTheater", -1), 0);
        EXPECT_EQ(g_TheaterMissionCount, 2);
        const std::string ops = CapturePath("offline_ops_room.png");
        CaptureView(ui, ops);
        ExpectLikeReference(ops, "ops_room.png");

        // The missions chalkboard: the list, sorted by title.
        ClickRoom(690, 250);
        auto* room = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        CMissionSelectWnd& list = *room->m_pMissionWnd;
        ASSERT_TRUE(RunUntil(ui, [&] { return list.IsWindow() && list.IsWindowVisible(); }));
        ASSERT_EQ(list.m_grid.GetRowCount(), 2);
        EXPECT_EQ(list.m_model.Row(0).title, "Bomber Escort");
        const std::string missions = CapturePath("offline_mission_list.png");
        CaptureView(ui, missions);
        ExpectLikeReference(missions, "mission_list.png");

        // A row's orders.
        const RECT rows = list.m_grid.GetRowArea();
        list.m_grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, rows.top + list.m_grid.GetRowHeight() + 4));
        list.m_grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, rows.top + list.m_grid.GetRowHeight() + 4));
        ASSERT_TRUE(RunUntil(ui, [&] { return list.m_orders.IsWindow() && list.m_orders.IsWindowVisible(); }));
        EXPECT_EQ(list.m_model.m_nSelection, 1);
        EXPECT_EQ(list.m_orders.m_pane.m_pages.Lines().front(),
                  "Enemy fighters have been seen over the Channel every morning this week.");
        const std::string orders = CapturePath("offline_mission_orders.png");
        CaptureView(ui, orders);
        ExpectLikeReference(orders, "mission_orders.png");

        // Accept: the briefing room. The sample missions fly over a theater whose files this
        // folder does not hold, which the room says; the map is drawn without its terrain.
        ui.AnswerMessageBox(IDOK);
        list.m_orders.SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [] { return !g_BriefingMissionFile.empty() && InRoomNamed("Briefing Room"); }));
        EXPECT_NE(g_BriefingMissionFile.find("sweep.msn"), std::string::npos);
        ASSERT_FALSE(ui.MessageBoxTexts().empty());
        EXPECT_NE(ui.MessageBoxTexts().back().find("tertfeur.btf and tertfeur.odt"), std::string::npos)
            << ui.MessageBoxTexts().back();
        auto* briefing = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(briefing, nullptr);
        ASSERT_TRUE(briefing->Briefed());
        EXPECT_TRUE(briefing->MapHasLabels());
        const std::string briefed = CapturePath("offline_briefing_room.png");
        CaptureView(ui, briefed);
        ExpectLikeReference(briefed, "briefing_room.png");
        // The zoom lens and the east arrow act on the map.
        const int32_t scale = briefing->Map().scale();
        ClickRoom(60, 640);
        EXPECT_EQ(briefing->Map().scale(), scale / 2);
        ClickRoom(725, 324);
        EXPECT_GT(briefing->Map().centreX(), 0);
        const std::string zoomed = CapturePath("offline_briefing_zoomed.png");
        CaptureView(ui, zoomed);
        ExpectLikeReference(zoomed, "briefing_zoomed.png");
        // Back to the operations room.
        ClickRoom(950, 28);
        ASSERT_TRUE(RunUntil(ui, [] { return InRoomNamed("Ops Room"); }));

        app.ExitInstance();
        ui::ClearQuit();
    }
    g_TheaterIndex = -1;
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
