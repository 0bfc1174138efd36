// The duty and group roster windows of a campaign briefing, without a display: opened from
// the Duty Roster hot spot over the sample campaign mission, an aviator added, picked and
// dropped on a plane, expelled by a double click and by the menu, the player's own post
// refused; Close Roster hides the roster and the hot spot shows it again.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_room.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "offline/offline_road.h"
#include "offline/roster_windows.h"
#include "frontend/shell_strings.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "offline/tests/road_fixture.h"
#include "testsupport/headless_ui.h"
#include "screen/flight_font.h"
#include "testsupport/core_sandbox.h"

namespace fs = std::filesystem;

namespace {

// The crews come from the aircraft catalogue, which no flight has loaded yet.
struct RosterWindowsFixture : OfflineRoadSandbox {
#ifdef SKYREN_WORLD_DIR
    // A campaign of one branch flying the sample "channel1.msn", briefed in the room.
    COfflineBriefingRoom* BriefCampaign(std::unique_ptr<CConfigDoc>& doc) {
        const fs::path game = box.ProgramHost();
        EXPECT_TRUE(UseSampleWorld());
        CCampaign c;
        c.SetTitle("Front");
        c.SetBranchMissionFile(1, "channel1.msn");
        EXPECT_EQ(c.Save((game / "MISSIONS" / "front.cmp").string()), 0);
        g_pCampaign = new CCampaign;
        EXPECT_EQ(g_pCampaign->Load((game / "MISSIONS" / "front.cmp").string(), false), 0);
        g_pCampaign->StartNew(1);
        g_CampaignMissionDir = box.Doc("game/MISSIONS/channel");
        doc = std::make_unique<CConfigDoc>();
        doc->FirstRoom()->Enter();
        doc->GoToRoom("briefing");
        return dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    }
#endif

    // A point inside row `row` of a grid (client coordinates).
    static POINT RowPoint(const CGridBox& grid, int32_t row) {
        const RECT& a = grid.GetRowArea();
        return POINT{a.left + 20, a.top + row * grid.GetRowHeight() + grid.GetRowHeight() / 2};
    }
    void Click(CGridBox& grid, int32_t row, bool twice = false) {
        const POINT p = RowPoint(grid, row);
        ui.Mouse(grid, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p.x, p.y);
        if (!twice) ui.Mouse(grid, WM_LBUTTONUP, p.x, p.y);
        ui.Pump();
    }
};

#ifdef SKYREN_WORLD_DIR
TEST_F(RosterWindowsFixture, PostExpelAddAndReopenOverTheSampleCampaign) {
    std::unique_ptr<CConfigDoc> doc;
    COfflineBriefingRoom* room = BriefCampaign(doc);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->Briefed());
    ASSERT_NE(room->DutyRoster(), nullptr);
    CDutyRosterWnd& duty = *room->DutyRoster();
    EXPECT_FALSE(duty.IsWindow());

    room->OnDutyRoster();
    ASSERT_TRUE(duty.IsWindow());
    EXPECT_TRUE(duty.IsWindowVisible());
    ASSERT_NE(duty.GroupRoster(), nullptr);
    CGroupRosterWnd& group = *duty.GroupRoster();
    ASSERT_TRUE(group.IsWindow());
    const int32_t m = g_pMissionCore->playerGroup, g = duty.AviatorGroup();
    EXPECT_EQ(group.m_nGroup, m);
    EXPECT_EQ(group.m_list.m_strLine1, "Group A01");
    // Four Spitfires, no call signs in the mission: the group code and the plane's number.
    ASSERT_EQ(group.m_list.GetRowCount(), 4);
    std::string text;
    group.m_list.GetRowText(1, text);
    EXPECT_EQ(text, "A012\t");
    // The player's own aviator is the one row of the duty roster.
    ASSERT_EQ(duty.m_grid.GetRowCount(), 1);
    const int32_t player = g * kAviatorsPerBlock;
    EXPECT_EQ(g_pCampaign->GetAviatorStatus(player), kAviatorInPlayerFlight);

    // Add an aviator: the name dialog gives "Baker"; under the player's name it is refused.
    ui.OnNextModal([](CWnd& w) {
        auto& dlg = dynamic_cast<CAviatorNameDlg&>(w);
        dlg.m_strName = "Baker";
        dlg.EndDialog(IDOK);
    });
    duty.SendMessage(WM_COMMAND, CDutyRosterWnd::kCmdAdd, 0);
    ASSERT_EQ(duty.m_grid.GetRowCount(), 2);
    duty.m_grid.GetRowText(1, text);
    EXPECT_EQ(text, "Baker\t0\t0\t0\t");
    EXPECT_EQ(duty.m_grid.GetRowColor(1), kRosterColourFree);
    ui.OnNextModal([](CWnd& w) {
        auto& dlg = dynamic_cast<CAviatorNameDlg&>(w);
        dlg.m_strName = "Hawk";
        dlg.EndDialog(IDOK);
    });
    duty.SendMessage(WM_COMMAND, CDutyRosterWnd::kCmdAdd, 0);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Sorry, aviator Hawk is not available.");
    EXPECT_EQ(duty.m_grid.GetRowCount(), 2);

    // Pick Baker in the duty roster and drop him on the third plane.
    const int32_t baker = player + 1;
    const POINT press = RowPoint(duty.m_grid, 1);
    ui.Mouse(duty.m_grid, WM_LBUTTONDOWN, press.x, press.y);
    ui.Pump();
    EXPECT_TRUE(room->IsPicking());
    EXPECT_EQ(room->GetPickedAviator(), baker);
    const POINT drop = RowPoint(group.m_list, 2);
    ui.Mouse(group.m_list, WM_LBUTTONUP, drop.x, drop.y);
    ui.Pump();
    EXPECT_FALSE(room->IsPicking());
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, 2, 0), baker);
    EXPECT_EQ(g_pCampaign->GetAviatorAssignment(baker), "A013");
    group.m_list.GetRowText(2, text);
    EXPECT_EQ(text, "A013\tBaker");
    duty.m_grid.GetRowText(1, text);
    EXPECT_EQ(text, "Baker\t0\t0\t0\tA013");
    EXPECT_EQ(duty.m_grid.GetRowColor(1), kRosterColourPosted);

    // A double click on his post expels him; on the player's own post it beeps.
    Click(group.m_list, 2, true);
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, 2, 0), -1);
    EXPECT_LT(g_pCampaign->GetAviatorGroup(baker), 0);
    duty.m_grid.GetRowText(1, text);
    EXPECT_EQ(text, "Baker\t0\t0\t0\t");
    // The player's own post (he flies the first plane).
    const int32_t playerPlane = g_pCampaign->GetAviatorPlane(player);
    ASSERT_EQ(playerPlane, 0);
    ASSERT_EQ(g_pCrewRoster->GetCrewMember(m, 0, 0), player);
    int beeps = ui.Beeps();
    Click(group.m_list, playerPlane, true);
    EXPECT_EQ(ui.Beeps(), beeps + 1);
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, playerPlane, 0), player);
    // Nor does the group roster's menu expel him.
    ui.AnswerMenu(CDutyRosterWnd::kCmdExpel);
    const POINT own = RowPoint(group.m_list, 0);
    ui.Mouse(group.m_list, WM_RBUTTONDOWN, own.x, own.y);
    ui.Pump();
    EXPECT_EQ(ui.Beeps(), beeps + 2);
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, 0, 0), player);

    // A double click on Baker in the duty roster posts him (the first empty plane), the
    // right-button menu's Expel from Group takes him off again.
    Click(duty.m_grid, 1, true);
    const int32_t plane = g_pCampaign->GetAviatorPlane(baker);
    ASSERT_GE(plane, 0);
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, plane, 0), baker);
    ui.AnswerMenu(CDutyRosterWnd::kCmdExpel);
    const POINT menuAt = RowPoint(duty.m_grid, 1);
    ui.Mouse(duty.m_grid, WM_RBUTTONDOWN, menuAt.x, menuAt.y);
    ui.Pump();
    ASSERT_FALSE(ui.MenusShown().empty());
    EXPECT_EQ(g_pCrewRoster->GetCrewMember(m, plane, 0), -1);
    EXPECT_LT(g_pCampaign->GetAviatorGroup(baker), 0);

    // Close Roster hides both windows; the hot spot shows them again.
    duty.SendMessage(WM_COMMAND, IDCANCEL, 0);
    ui.Pump();
    ASSERT_TRUE(duty.IsWindow());
    EXPECT_FALSE(duty.IsWindowVisible());
    EXPECT_FALSE(group.IsWindowVisible());
    room->OnDutyRoster();
    EXPECT_TRUE(duty.IsWindowVisible());
    ASSERT_NE(duty.GroupRoster(), nullptr);
    EXPECT_TRUE(duty.GroupRoster()->IsWindowVisible());

    // Leaving the room takes the roster with it.
    doc->GoToRoom("operations");
    EXPECT_EQ(room->DutyRoster(), nullptr);
    doc.reset();
}
#endif

}  // namespace
