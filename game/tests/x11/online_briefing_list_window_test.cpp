// The briefing list and the mission dialogs through the real program under the virtual X
// server, with the host program: on the situation map the player asks for a mission with
// "Assign Me a Mission", is offered one in "Mission Assignment", asks for another and
// declines it; in the ready room he opens the Briefing List with its hot spot, starts a new
// briefing named in "Briefing Description" with the real keys and lands in the Briefing
// Room, where the group list's menu opens his mission group's Group Information. Before,
// in the ready room, he drags his own row onto the group list and keeps and deletes the
// group it makes through the group list's menu. The screens are captured.
#include "testsupport/dialog_view.h"
#include "online/briefing_list.h"
#include "online/briefing_room.h"
#include "online/mission_dialogs.h"
#include "online/mission_group_info.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "online/ready_room.h"
#include "online_flight_steps.h"

namespace onlinecopies {
namespace {

CBriefingListDlg* BriefingList() {
    auto* ready = dynamic_cast<CReadyRoom*>(g_pCurrentRoom);
    return ready ? ready->GetBriefingList() : nullptr;
}

// The modal dialog a script was started for; any other is ended and reported.
template <class Dialog>
Dialog* Expect(CWnd& w, const char* what) {
    auto* dlg = dynamic_cast<Dialog*>(&w);
    if (!dlg) {
        ADD_FAILURE() << "not " << what;
        static_cast<CDialog&>(w).EndDialog(IDCANCEL);
    }
    return dlg;
}

}  // namespace

TEST(OnlineBriefingListWindow, AMissionDeclinedThenANewBriefingFromTheReadyRoom) {
    HostProgram host;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    const std::string log = (host.folder.path() / "host.out").string();
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", "127.0.0.1:" + std::to_string(host.port)));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);
    ASSERT_TRUE(ToTheMap(copy)) << OnlineFileText(log);

    // "Assign Me a Mission": Tactical with the real pointer; the offered mission is shown,
    // another asked for, and that one declined.
    bool askedKind = false;
    int offers = 0;
    std::string offered;
    copy.ui.OnNextModal([&](CWnd& w) {
        auto* dlg = Expect<CAssignMissionDlg>(w, "Assign Me a Mission");
        if (!dlg) return;
        copy.ui.MouseButton(false);
        copy.ui.Process(200);
        CaptureDialog(copy, *dlg, "briefing_list_assign.png");
        askedKind = copy.ClickControl(*dlg, CAssignMissionDlg::kTactical);
    });
    std::function<void(CWnd&)> offer = [&](CWnd& w) {
        auto* dlg = Expect<CMissionAssignmentDlg>(w, "Mission Assignment");
        if (!dlg) return;
        copy.ui.Process(200);
        offered = dlg->GetDlgItemText(CMissionAssignmentDlg::kText);
        if (++offers == 1) {
            CaptureDialog(copy, *dlg, "briefing_list_assignment.png");
            copy.ui.OnNextModal(offer);
            copy.ClickControl(*dlg, CMissionAssignmentDlg::kAnother);
        } else {
            copy.ClickControl(*dlg, IDCANCEL);
        }
    };
    copy.ui.OnNextModal(offer);
    ASSERT_TRUE(copy.ClickSpot("Assign Me\na Mission"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return offers == 2; }, 60000)) << OnlineFileText(log);
    EXPECT_TRUE(askedKind);
    EXPECT_FALSE(offered.empty());
    EXPECT_TRUE(OnlineCopy::InRoom("Situation Map"));

    // To Tangmere's ready room with the Airfield Information dialog's button.
    POINT label{};
    ASSERT_TRUE(LabelPoint("A:Tang", &label));
    copy.ClickView(label);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->AirfieldDialog() && Map()->AirfieldDialog()->IsWindow(); }));
    ASSERT_TRUE(copy.ClickControl(*Map()->AirfieldDialog(), IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Ready Room"); }, 30000));

    // The player's own row dragged onto the group list makes a temporary group of him; the
    // group list's menu keeps it (Temporary Group), then deletes it (Delete Group).
    ASSERT_TRUE(g_pPlayerList && g_pGroupList && g_pPlayerList->RowCount() > 0);
    const int32_t groupRows = g_pGroupList->GetCount();
    {
        POINT from{20, g_pPlayerList->GetItemHeight() / 2};
        copy.ClickWindow(*g_pPlayerList, from);
        ASSERT_TRUE(RunUntil(copy.ui, [] { return !g_pPlayerList->SelectedIds().empty(); }, 5000));
        g_pPlayerList->ClientToScreen(&from);
        RECT target{};
        g_pGroupList->GetWindowRect(&target);
        copy.ui.MouseMoveTo(from.x, from.y);
        copy.ui.MouseButton(true);
        for (int step = 1; step <= 8; ++step) {
            copy.ui.MouseMoveTo(from.x + (target.left + 30 - from.x) * step / 8,
                                from.y + (target.top + 5 + groupRows * g_pGroupList->GetItemHeight() - from.y) * step / 8);
            copy.ui.Process(30);
        }
        copy.ui.MouseButton(false);
        copy.ui.Process(200);
    }
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return g_pGroupList->GetCount() == groupRows + 1; }, 10000))
        << "group rows " << g_pGroupList->GetCount();
    const int32_t made = g_pGroupList->GetCurSel();
    ASSERT_GT(made, 0);
    ASSERT_TRUE(g_pGroupList->GetGroupOfRow(made)->m_temporary);
    const POINT away{20, 20};
    auto kept = copy.ChooseFromNextMenu(3, away, "briefing_list_plain_group_menu.png");
    copy.ClickWindow(*g_pGroupList, POINT{20, made * g_pGroupList->GetItemHeight() + g_pGroupList->GetItemHeight() / 2},
                     WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *kept && !g_pGroupList->GetGroupOfRow(made)->m_temporary; }, 10000));
    auto deleted = copy.ChooseFromNextMenu(2, away);
    copy.ClickWindow(*g_pGroupList, POINT{20, made * g_pGroupList->GetItemHeight() + g_pGroupList->GetItemHeight() / 2},
                     WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *deleted && g_pGroupList->GetCount() == groupRows; }, 10000));

    // Go to Briefing: the host's list, with no briefing running yet.
    ASSERT_TRUE(copy.ClickSpot("Go to\nBriefing"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BriefingList() && BriefingList()->IsWindow() && BriefingList()->IsWindowVisible(); },
                         30000))
        << OnlineFileText(log);
    CBriefingListDlg* list = BriefingList();
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return DlgItemVisible(*list, CBriefingListDlg::kNoBriefings); }, 10000));
    EXPECT_FALSE(list->List().IsWindowVisible());
    EXPECT_TRUE(DlgItemEnabled(*list, CBriefingListDlg::kStartNew));
    EXPECT_FALSE(DlgItemEnabled(*list, CBriefingListDlg::kGo));
    EXPECT_TRUE(CaptureDialog(copy, *list, "briefing_list_empty.png"));

    // Start New Briefing: the title typed over the default with the real keys, then Return.
    std::string shown;
    bool described = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        auto* dlg = Expect<CBriefingDescDlg>(w, "Briefing Description");
        if (!dlg) return;
        copy.ui.MouseButton(false);
        copy.ui.Process(300);
        shown = dlg->GetDlgItemText(CBriefingDescDlg::kDescription);
        copy.TypeLine("Sweep to Lille");
        described = true;
    });
    ASSERT_TRUE(copy.ClickControl(*list, CBriefingListDlg::kStartNew));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return described; }, 30000));
    EXPECT_EQ(shown, "None");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Briefing Room"); }, 60000)) << OnlineFileText(log);
    EXPECT_GE(g_pCurrentRoom->GetRoomNumber(), 10000);
    EXPECT_FALSE(list->IsWindowVisible());
    ASSERT_TRUE(RunUntil(copy.ui, [] { return UserIsBriefingOfficer() && g_pGroupList && g_pGroupList->GetCount() > 0; },
                         30000))
        << "officer " << UserIsBriefingOfficer() << " rows " << (g_pGroupList ? g_pGroupList->GetCount() : -1);
    EXPECT_TRUE(copy.Capture("briefing_list_briefing_room.png"));

    // The group list's menu on the mission group's row: Group Info...
    const CPlayerGroup* group = g_pGroupList->GetGroupOfRow(0);
    ASSERT_TRUE(group && group->m_isMissionGroup);
    RECT where{};
    g_pGroupList->GetWindowRect(&where);
    auto answered = copy.ChooseFromNextMenu(1, POINT{where.right + 200, where.top}, "briefing_list_group_menu.png");
    copy.ClickWindow(*g_pGroupList, POINT{20, g_pGroupList->GetItemHeight() / 2}, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *answered; }, 10000));
    CRoom* room = CurrentOnlineRoom();
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        auto* dlg = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        return dlg && dlg->IsWindow();
    }, 10000));
    auto* info = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
    EXPECT_EQ(info->GetDlgItemText(CMissionGroupInfoDlg::kName), group->GetDisplayName());
    EXPECT_TRUE(DlgItemEnabled(*info, CMissionGroupInfoDlg::kFuel));
    EXPECT_TRUE(CaptureDialog(copy, *info, "briefing_list_group_info.png"));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    EXPECT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));
}

}  // namespace onlinecopies
