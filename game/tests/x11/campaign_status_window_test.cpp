// The campaign status under a (virtual) X server: the sample Channel campaign's first
// mission briefed (its map in the flight palette's colours before any flight), then Fly
// Next Mission's road, which briefs the campaign's current mission again and shows its
// campaign orders over the room. The screens are captured and compared, loosely, with
// reference pictures a person looked at.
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
#include "offline/offline_road.h"
#include "offline/orders_window.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

#ifdef SKYREN_WORLD_DIR

namespace {

namespace fs = std::filesystem;

bool StatusInBriefingRoom() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Briefing Room" && g_pCurrentRoom->IsActive();
}

void StatusCapture(WxUi& ui, const std::string& name) {
    ui.Process(300);
    int w = 1024, h = 768;
    g_System.GetScreenSize(&w, &h);
    const char* display = std::getenv("DISPLAY");
    const std::string path = CapturePath(name);
    ASSERT_TRUE(CaptureScreenRect(display ? display : "", 0, 0, w, h, path));
    Png got(path);
    ASSERT_TRUE(got.Ok()) << path;
    Png want(ReferencePath(name));
    ASSERT_TRUE(want.Ok()) << "no reference " << name;
    EXPECT_LT(DifferentShare(got, want), 0.03) << path;
}

}  // namespace

TEST(CampaignStatusWindow, FlyNextMissionShowsTheCampaignOrdersOverTheBriefing) {
    testsupport::TempDir windows, game;
    room_window::EnterProgramFolder(windows, game);
    SetOfflineRoadPrompts(
        [] {
            AviatorPrompts p;
            p.recoverLostAviator = [] { return true; };
            p.playerName = [](std::string* name) { *name = "Hawk"; return true; };
            p.assignOwnReplacements = [](const std::string&) { return false; };
            p.replacementName = [](std::string*) { return false; };
            p.message = [](const std::string&) {};
            return p;
        },
        [] { return int32_t(0); });
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" &&
                                             g_pCurrentRoom->IsActive() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        g_pCampaign = new CCampaign;
        ASSERT_EQ(g_pCampaign->Load(g_System.GetDir(kDirMissions) + "\\channel.cmp", false), 0);
        g_pCampaign->StartNew(g_pCampaign->GetCurrentBranch(0) ? g_pCampaign->GetCurrentBranch(0) : 1);
        g_CampaignMissionDir = g_System.GetDir(kDirMissions) + "\\channel";
        g_BriefingMissionFile.clear();
        g_pCurrentRoom->GoToRoom("briefing");
        ASSERT_TRUE(RunUntil(ui, StatusInBriefingRoom));
        auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
        StatusCapture(ui, "campaign_briefing_map.png");

        // Fly Next Mission (the debrief's command): the mission is briefed again and its
        // campaign orders stand over the room.
        ASSERT_TRUE(ContinueCampaign());
        ASSERT_TRUE(RunUntil(ui, StatusInBriefingRoom));
        room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        CBriefingOrdersWnd* status = room->CampaignStatus();
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(RunUntil(ui, [&] { return status->IsWindow() && status->IsWindowVisible(); }));
        EXPECT_EQ(status->m_strOrders.rfind("Mission 1\r\n\r\n", 0), 0u) << status->m_strOrders;
        StatusCapture(ui, "campaign_status.png");
        // Accept only hides it (the window has no owner).
        status->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return !status->IsWindowVisible(); }));
        EXPECT_TRUE(status->IsWindow());

        app.ExitInstance();
        ui::ClearQuit();
    }
    SetOfflineRoadPrompts(nullptr, nullptr);
    delete g_pCrewRoster;
    g_pCrewRoster = nullptr;
    FreeOfflineCampaign();
    g_CampaignMissionDir.clear();
    room_window::LeaveProgramFolder();
}

#endif
