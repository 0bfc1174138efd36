// The duty and group rosters under a (virtual) X server: a campaign mission of the sample
// world briefed, the Duty Roster hot spot pressed, an aviator posted to a plane, Close
// Roster pressed and the hot spot pressed again, which shows the roster again. The pictures
// are captured and compared, loosely, with reference pictures a person looked at.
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
#include "offline/roster_windows.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

#ifdef SKYREN_WORLD_DIR

namespace {

namespace fs = std::filesystem;

CWnd* RosterView() { return static_cast<CWnd*>(g_System.GetView()); }

bool RosterInBriefingRoom() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Briefing Room" && g_pCurrentRoom->IsActive();
}

void RosterCapture(WxUi& ui, const std::string& name) {
    ui.Process(300);
    // The whole screen: the group roster sits at its right edge, outside the view.
    int w = 1024, h = 768;
    g_System.GetScreenSize(&w, &h);
    RECT view{0, 0, 520, 480};
    RosterView()->ClientToScreen(&view);
    const char* display = std::getenv("DISPLAY");
    const std::string path = CapturePath(name);
    ASSERT_TRUE(CaptureScreenRect(display ? display : "", 0, 0, w, h, path));
    Png got(path);
    ASSERT_TRUE(got.Ok()) << path;
    Png want(ReferencePath(name));
    ASSERT_TRUE(want.Ok()) << "no reference " << name;
    // The duty roster at the view's top left and the group roster at the screen's right edge.
    EXPECT_LT(DifferentShare(got, want, view), 0.03) << path;
    EXPECT_LT(DifferentShare(got, want, RECT{w - 120, 0, w, 270}), 0.03) << path;
}

void RosterClickView(int x, int y) {
    RosterView()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    RosterView()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    RosterView()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

TEST(RosterWindow, DutyRosterPostsAnAviatorHidesAndOpensAgain) {
    testsupport::TempDir windows, game;
    room_window::EnterProgramFolder(windows, game);
    // The player's name is given; replacements are named by the program.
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
        // The Channel campaign's first mission, with two aviators on the roster beside the player.
        g_pCampaign = new CCampaign;
        ASSERT_EQ(g_pCampaign->Load(g_System.GetDir(kDirMissions) + "\\channel.cmp", false), 0);
        g_pCampaign->StartNew(g_pCampaign->GetCurrentBranch(0) ? g_pCampaign->GetCurrentBranch(0) : 1);
        g_CampaignMissionDir = g_System.GetDir(kDirMissions) + "\\channel";
        g_BriefingMissionFile.clear();
        g_pCurrentRoom->GoToRoom("briefing");
        ASSERT_TRUE(RunUntil(ui, RosterInBriefingRoom));
        auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
        ASSERT_NE(room->DutyRoster(), nullptr);
        const int32_t g = g_pMissionCore->groups[size_t(g_pMissionCore->playerGroup)].nationality;
        std::string refusal;
        ASSERT_GE(AddRosterAviator(*g_pCampaign, g, "Baker", &refusal), 0);
        const int32_t ames = AddRosterAviator(*g_pCampaign, g, "Ames", &refusal);
        ASSERT_GE(ames, 0);

        // The Duty Roster hot spot.
        RosterClickView(660, 645);
        CDutyRosterWnd& duty = *room->DutyRoster();
        ASSERT_TRUE(RunUntil(ui, [&] { return duty.IsWindow() && duty.IsWindowVisible(); }));
        ASSERT_NE(duty.GroupRoster(), nullptr);
        ASSERT_TRUE(duty.GroupRoster()->IsWindow());
        EXPECT_EQ(duty.m_grid.GetRowCount(), 3);
        // Ames goes to a plane (a double click on his row).
        duty.m_grid.SendMessage(WM_LBUTTONDBLCLK, 0,
                                MAKELPARAM(40, duty.m_grid.GetRowArea().top + 2 * duty.m_grid.GetRowHeight() + 4));
        ASSERT_TRUE(RunUntil(ui, [&] { return g_pCampaign->GetAviatorGroup(ames) >= 0; }))
            << "beeps " << duty.GroupRoster()->m_nBeeps;
        RosterCapture(ui, "roster_open.png");

        // Close Roster hides it; the hot spot shows it again.
        duty.SendMessage(WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return !duty.IsWindowVisible(); }));
        EXPECT_TRUE(duty.IsWindow());
        RosterClickView(660, 645);
        ASSERT_TRUE(RunUntil(ui, [&] { return duty.IsWindowVisible(); }));
        EXPECT_TRUE(duty.GroupRoster()->IsWindowVisible());
        RosterCapture(ui, "roster_reopened.png");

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
