// Two pilots of one scenario group briefed through the real program under the virtual X
// server: the host program schedules the Channel raid; Anna walks the join wizard to a
// pilot's place in 602 Squadron, and her group's briefing opens with the scenario's mission:
// no tool palette for her in a committed scenario, the orders open by themselves, the Alt
// key over them shows the room's labels too, and their right-click menu is the front end's.
// Bert, of the raid's country, takes the defence's side in the wizard, the same group and a
// pilot's place; he asks to join and Anna's Yes to the real question takes him in. He gets
// the mission on entering, his orders open, and he takes his place in the group, which
// Anna's copy learns; her Group Information of the group is read-only. The screens are
// captured.
#include "missions/mission.h"
#include "frontend/notice_dialogs.h"
#include "online/briefing_room.h"
#include "online/mission_group_info.h"
#include "online/player_groups.h"
#include "online/scenario_wizard.h"
#include "online/waypoint_briefing.h"
#include "online_scenario_steps.h"
#include "testsupport/dialog_view.h"

namespace onlinecopies {
namespace {

constexpr const char* kScenarioSecondCopy = "SKYREN_SCENARIO_SECOND_COPY";

bool InTheBriefing() { return OnlineCopy::InRoom("Briefing Room") && CurrentBriefingRoom(); }

// The mission group of that name (-1: none).
int32_t GroupNamed(const std::string& name) {
    for (int32_t g = 0; g_pMission && g < g_pMission->GetCore()->groupCount; ++g)
        if (g_pMission->GetGroupName(g) == name) return g;
    return -1;
}

// The wizard from the club to the group's briefing: the side (the defence), 602 Squadron,
// a pilot's place. `accepted`: the officer's Yes is told in a message box.
bool WizardToTheBriefing(OnlineCopy& copy, const std::string& log, const std::string& who, bool accepted) {
    if (!RunUntil(copy.ui, [] { return Club() && Shown(Club()->SideDialog()); }, 30000)) {
        ADD_FAILURE() << who << ": no side dialog " << OnlineFileText(log);
        return false;
    }
    CSelectSideDlg& side = *Club()->SideDialog();
    if (!copy.ClickControl(side, CSelectSideDlg::kDefensive) || !copy.ClickControl(side, IDOK)) return false;
    if (!RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ") && Shown(g_pSelectGroupDlg.get()); }, 30000)) {
        ADD_FAILURE() << who << ": not in the defence's headquarters " << OnlineFileText(log);
        return false;
    }
    CSelectGroupDlg& group = *g_pSelectGroupDlg;
    if (!RunUntil(copy.ui, [&] { return group.List().GetCount() == 2; })) return false;
    copy.ClickListRow(group.List(), 0);
    if (!RunUntil(copy.ui, [&] { return group.List().GetCurSel() == 0 && DlgItemEnabled(group, IDOK); })) return false;
    if (!copy.ClickControl(group, IDOK)) return false;
    if (!RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room") && Shown(g_pSelectRoleDlg.get()); }, 30000)) {
        ADD_FAILURE() << who << ": no role dialog " << OnlineFileText(log);
        return false;
    }
    CSelectRoleDlg& role = *g_pSelectRoleDlg;
    if (!copy.ClickControl(role, CSelectRoleDlg::kPilot)) return false;
    if (accepted) copy.ui.AnswerMessageBox(IDOK);  // "... has accepted you into their briefing."
    if (!copy.ClickControl(role, IDOK)) return false;
    if (!RunUntil(copy.ui, [] { return InTheBriefing() && Shown(g_pPrepareMissionDlg.get()); }, 120000)) {
        ADD_FAILURE() << who << ": not in the group's briefing " << OnlineFileText(log);
        return false;
    }
    return true;
}

// The scenario's mission arrived: the orders opened by themselves, for this pilot's group.
bool OrdersOpened(OnlineCopy& copy) {
    return RunUntil(copy.ui, [] {
        return g_pMission && g_pMission->IsReadOnly() && GroupNamed("602 Squadron") >= 0 &&
               Shown(WaypointBriefingWindow()) && !WaypointBriefingWindow()->View().Lines().empty();
    }, 30000);
}

}  // namespace

TEST(OnlineScenarioBriefingWindow, TwoPilotsOfAGroupAreBriefedOnTheScenariosMission) {
    if (std::getenv(kScenarioSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    // The start is far off: the briefing is all this test plays.
    run.host.hostKeys = "scenario = channel_raid\nscenario_start = 60\n";
    run.host.lastPlayerKeys = "country = 2\n";  // Bert flies for the raid's country
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(log);
    EXPECT_EQ(g_scenarioState, 2);
    const pid_t second = run.StartSecond("OnlineScenarioBriefingWindow.DISABLED_SecondCopy", kScenarioSecondCopy);
    ASSERT_NE(second, 0);

    ASSERT_TRUE(WizardToTheBriefing(copy, log, "anna", false));
    CBriefingRoom* room = CurrentBriefingRoom();
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return room->IsOfficer(); }, 30000));
    // A committed scenario: no tools for the officer, the orders instead of lights and hands.
    EXPECT_FALSE(room->Palette().GetSafeHwnd());
    POINT spot{};
    EXPECT_TRUE(copy.HotSpotPoint("Read\nBriefing", &spot));
    EXPECT_FALSE(copy.HotSpotPoint("Toggle Lights", &spot));
    ASSERT_TRUE(OrdersOpened(copy)) << OnlineFileText(log);
    const int32_t squadron = GroupNamed("602 Squadron");
    EXPECT_EQ(g_pMission->GetCore()->shownGroup, squadron);
    EXPECT_EQ(room->FindPlayerGroup(g_User.GetPlayerID()), squadron);
    // The group list holds the defence's two squadrons, not the raid's groups.
    EXPECT_EQ(g_pGroupList->FindRowBeginning("602 Squadron") >= 0, true);
    EXPECT_LT(g_pGroupList->FindRowBeginning("KG 51"), 0);
    CWaypointBriefingWnd& orders = *WaypointBriefingWindow();
    EXPECT_EQ(orders.View().Lines().front().rfind("Waypoint 0 [", 0), 0u) << orders.View().Lines().front();
    EXPECT_TRUE(RaiseAndCapture(copy, orders, "scenario_briefing_orders.png"));

    // Alt over the orders (the key as the window gets it): the room's labels show with the
    // window's, and go with the key.
    CTooltipWnd* exitLabel = room->HotSpots().front()->m_pTip->GetTooltip();
    ASSERT_NE(exitLabel, nullptr);
    ui::SetKeyDown(VK_MENU, true);
    orders.SendMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    EXPECT_TRUE(RunUntil(copy.ui, [&] { return exitLabel->IsWindowVisible(); }, 5000));
    EXPECT_TRUE(copy.Capture("scenario_briefing_alt.png"));
    ui::SetKeyDown(VK_MENU, false);
    orders.SendMessage(WM_SYSKEYUP, VK_MENU, 0);
    EXPECT_TRUE(RunUntil(copy.ui, [&] { return !exitLabel->IsWindowVisible(); }, 5000));
    // A right click on the orders: the front end's menu; Show Guide (the first item the keys
    // reach).
    const bool guideBefore = g_GuideDlg.IsWindow() && g_GuideDlg.IsWindowVisible();
    auto chosen = copy.ChooseFromNextMenu(1, kAway, "scenario_briefing_orders_menu.png");
    copy.ClickWindow(orders.View(), POINT{60, 40}, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen; }, 10000));
    EXPECT_TRUE(RunUntil(copy.ui, [&] { return (g_GuideDlg.IsWindow() && g_GuideDlg.IsWindowVisible()) != guideBefore; },
                         5000));
    // Accept.
    copy.ClickWindow(orders, POINT{382, 170});
    EXPECT_TRUE(RunUntil(copy.ui, [] { return !Shown(WaypointBriefingWindow()); }));
    ASSERT_TRUE(copy.ClickControl(*g_pPrepareMissionDlg, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return !Shown(g_pPrepareMissionDlg.get()); }));

    // Bert asks to join: Yes to the real question. He takes his place in the group himself.
    copy.ui.AnswerMessageBox(IDYES);
    OnlineRaise("briefing_open");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return room->FindPlayerGroup("BERT") == squadron; }, 240000))
        << OnlineFileText(log);
    EXPECT_TRUE(copy.Capture("scenario_briefing_officer.png"));
    // The group's information, from the group list's menu: nothing to change in a committed
    // scenario.
    const int32_t row = g_pGroupList->FindRowBeginning("602 Squadron");
    ASSERT_GE(row, 0);
    auto info = copy.ChooseFromNextMenu(1, kAway);
    const int32_t rowHeight = g_pGroupList->GetItemHeight();
    copy.ClickWindow(*g_pGroupList, POINT{20, row * rowHeight + rowHeight / 2}, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *info; }, 10000));
    CMissionGroupInfoDlg* dlg = nullptr;
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        dlg = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        return dlg && dlg->IsWindow() && dlg->GetDlgItemText(CMissionGroupInfoDlg::kName) == "602 Squadron";
    }, 10000));
    EXPECT_FALSE(DlgItemEnabled(*dlg, CMissionGroupInfoDlg::kName));
    EXPECT_FALSE(DlgItemEnabled(*dlg, CMissionGroupInfoDlg::kPlane));
    EXPECT_FALSE(DlgItemEnabled(*dlg, CMissionGroupInfoDlg::kHome));
    EXPECT_TRUE(RaiseAndCapture(copy, *dlg, "scenario_briefing_group_info.png"));
    ASSERT_TRUE(copy.ClickControl(*dlg, IDOK));
    EXPECT_TRUE(RunUntil(copy.ui, [&] { return !dlg->IsWindow(); }));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineScenarioBriefingWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kScenarioSecondCopy)) GTEST_SKIP() << "started by the scenario briefing test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    ASSERT_EQ(g_scenarioState, 2);
    EXPECT_EQ(g_User.GetCountry(), 2);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("briefing_open"); }, 240000));
    // The defence's side: his country changes with it.
    ASSERT_TRUE(WizardToTheBriefing(copy, "", "bert", true));
    EXPECT_EQ(g_User.GetCountry(), 1);
    CBriefingRoom* room = CurrentBriefingRoom();
    EXPECT_FALSE(room->IsOfficer());
    ASSERT_TRUE(OrdersOpened(copy));
    const int32_t squadron = GroupNamed("602 Squadron");
    EXPECT_EQ(room->FindPlayerGroup(g_User.GetPlayerID()), squadron);
    EXPECT_EQ(room->MapTool(), kMapToolNone);
    EXPECT_TRUE(RaiseAndCapture(copy, *WaypointBriefingWindow(), "scenario_briefing_bert_orders.png"));
    copy.ClickWindow(*WaypointBriefingWindow(), POINT{382, 170});
    EXPECT_TRUE(RunUntil(copy.ui, [] { return !Shown(WaypointBriefingWindow()); }));
    ASSERT_TRUE(copy.ClickControl(*g_pPrepareMissionDlg, IDOK));
    EXPECT_TRUE(copy.Capture("scenario_briefing_bert.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 240000));
}

}  // namespace onlinecopies
