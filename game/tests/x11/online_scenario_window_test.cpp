// A scheduled scenario played through the real program under the virtual X server: the
// host program schedules the Channel raid, and a copy of the game walks the join wizard
// with the real pointer: "Select a Side..." in the officers club, "Select a Group..." in
// the headquarters, "Select a Role..." in Tangmere's ready room, then into the group's
// briefing, where "Prepare for Mission" comes up and is finished and the orders are read. At the start time the
// host launches the flight; the player ends it with ESC, is back in the ready room and
// gets the scenario debrief, whose file is written; its Close button ends it. The dialogs,
// the flight and the debrief are captured.
#include <filesystem>

#include "platform/base/files.h"
#include "testsupport/dialog_view.h"

#include "online/briefing_room.h"
#include "online/ready_room.h"
#include "online/scenario_debrief.h"
#include "online/scenario_wizard.h"
#include "online/waypoint_briefing.h"
#include "online_scenario_steps.h"

namespace onlinecopies {
namespace {

CScenarioDebriefWnd* Debrief() {
    CRoom* room = CurrentOnlineRoom();
    auto* wnd = room ? dynamic_cast<CScenarioDebriefWnd*>(room->LatestOwnedWindow()) : nullptr;
    return wnd && wnd->IsWindow() ? wnd : nullptr;
}

}  // namespace

TEST(OnlineScenarioWindow, AScheduledScenarioThroughTheWizardToTheFlightAndItsDebrief) {
    HostProgram host;
    host.hostKeys = "scenario = channel_raid\nscenario_start = 2\n";
    ASSERT_TRUE(host.Start("127.0.0.1"));
    const std::string log = (host.folder.path() / "host.out").string();
    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", "127.0.0.1:" + std::to_string(host.port)));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);
    EXPECT_EQ(g_scenarioState, 2);
    // She has turned the score after a flight off (Game Feedback): the debrief is the one
    // window the flight leaves.
    g_System.GetProfile().WriteProfileInt("Skyrend", "ShowPostFlightScore", 0);

    // The club: the side. Anna holds the defence's country, which is offered.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Club() && Shown(Club()->SideDialog()); }, 30000)) << OnlineFileText(log);
    CSelectSideDlg& side = *Club()->SideDialog();
    EXPECT_EQ(side.GetDlgItemText(CSelectSideDlg::kDefensive), "Allied Forces, European Theater of Operations");
    EXPECT_EQ(side.GetDlgItemText(CSelectSideDlg::kDescription),
              "Adlertag, 13 August 1940: the Luftwaffe over the Channel");
    EXPECT_TRUE(RaiseAndCapture(copy, side, "scenario_side.png"));
    ASSERT_TRUE(copy.ClickControl(side, CSelectSideDlg::kDefensive));
    ASSERT_TRUE(copy.ClickControl(side, IDOK));

    // The headquarters: the group, 602 Squadron at Tangmere.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ") && Shown(g_pSelectGroupDlg.get()); },
                         30000))
        << OnlineFileText(log);
    CSelectGroupDlg& group = *g_pSelectGroupDlg;
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return group.List().GetCount() == 2; }));
    EXPECT_EQ(group.List().GetText(0).rfind("602 Squadron\t", 0), 0u) << group.List().GetText(0);
    EXPECT_EQ(group.GetDlgItemText(CSelectGroupDlg::kForce), "Allied Forces, European Theater of Operations");
    copy.ClickListRow(group.List(), 0);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return group.List().GetCurSel() == 0 && DlgItemEnabled(group, IDOK); }));
    EXPECT_TRUE(RaiseAndCapture(copy, group, "scenario_group.png"));
    ASSERT_TRUE(copy.ClickControl(group, IDOK));

    // Tangmere's ready room: the role, a pilot.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room") && Shown(g_pSelectRoleDlg.get()); },
                         30000))
        << OnlineFileText(log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    CSelectRoleDlg& role = *g_pSelectRoleDlg;
    EXPECT_EQ(role.GetDlgItemText(CSelectRoleDlg::kHeading), "602 Squadron - Tangmere");
    EXPECT_EQ(role.GetDlgItemText(CSelectRoleDlg::kPilots), "0 of 4");
    ASSERT_TRUE(copy.ClickControl(role, CSelectRoleDlg::kPilot));
    EXPECT_TRUE(RaiseAndCapture(copy, role, "scenario_role.png"));
    ASSERT_TRUE(copy.ClickControl(role, IDOK));

    // No briefing of the group yet: one is started under its name, and its room asks for
    // the preparation.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Briefing Room") && Shown(g_pPrepareMissionDlg.get()); },
                         30000))
        << OnlineFileText(log);
    EXPECT_EQ(g_scenarioRole, 1);
    CPrepareMissionDlg& prepare = *g_pPrepareMissionDlg;
    EXPECT_EQ(prepare.GetDlgItemText(CPrepareMissionDlg::kHeading), "You are ANNA, a pilot with the 602 Squadron.");
    EXPECT_EQ(prepare.GetDlgItemText(CPrepareMissionDlg::kTakeoff).rfind("Takeoff is in ", 0), 0u);
    EXPECT_TRUE(RaiseAndCapture(copy, prepare, "scenario_prepare.png"));
    copy.Capture("scenario_briefing_room.png");
    ASSERT_TRUE(copy.ClickControl(prepare, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return !Shown(g_pPrepareMissionDlg.get()); }));

    // Read Briefing: the group's orders, one waypoint at a time; Accept closes them.
    ASSERT_TRUE(copy.ClickSpot("Read\nBriefing"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Shown(WaypointBriefingWindow()); }));
    CWaypointBriefingWnd& orders = *WaypointBriefingWindow();
    EXPECT_TRUE(orders.Editable());
    EXPECT_TRUE(RaiseAndCapture(copy, orders, "scenario_orders.png"));
    copy.ClickWindow(orders, POINT{382, 170});
    EXPECT_TRUE(RunUntil(copy.ui, [] { return !Shown(WaypointBriefingWindow()); }));

    // The start: the host takes her to Tangmere and into the flight in 602's Spitfire.
    ASSERT_TRUE(RunUntil(copy.ui, Flying, 240000)) << OnlineFileText(log);
    EXPECT_EQ(g_User.GetPlane(), 45);
    EXPECT_TRUE(CaptureFlight(copy, "scenario_flight.png"));
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, [] { return OnlineCopy::InRoom("Ready Room"); })) << OnlineFileText(log);

    // The debrief, and its file.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Debrief() != nullptr; }, 60000)) << OnlineFileText(log);
    CScenarioDebriefWnd& debrief = *Debrief();
    EXPECT_EQ(debrief.View().Debrief().lines.at(0), "Victory for the Allies.");
    // The kill board's first row: its label, its value right-aligned.
    std::string row;
    debrief.View().GetRowText(0, row);
    EXPECT_NE(row.find("\tSorties: \x0b 1"), std::string::npos) << row;
    EXPECT_TRUE(RaiseAndCapture(copy, debrief, "scenario_debrief.png"));
    const std::string file = OnlineFileText(platform::ToHostPath(ScenarioDebriefPath()));
    EXPECT_NE(file.find("602 Squadron\n  Sorties:  1\n"), std::string::npos) << file;
    EXPECT_NE(file.find("KILL BOARD\nSorties:   1\n"), std::string::npos) << file;
    std::filesystem::remove(platform::ToHostPath(ScenarioDebriefPath()));
    // "Return to Operations Room" closes it.
    copy.ClickWindow(debrief, POINT{580, 425});
    EXPECT_TRUE(RunUntil(copy.ui, [] { return Debrief() == nullptr; }));
}

}  // namespace onlinecopies
