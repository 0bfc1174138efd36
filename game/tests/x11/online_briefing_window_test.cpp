// A briefing through the real program under the virtual X server: the host program and two
// copies of the game, the second on an X server of its own. Anna types "/go Tangmere" and
// opens a briefing there; in the briefing room she opens it to requests, adds a second
// group and draws its route on the map with the Briefing Operations palette and the real
// pointer. Bert comes to Tangmere and asks to join; Anna's Yes to the real question takes
// him in, he raises his hand on the benches, is put into the new group through its Group
// Information's Add (his copy is told at once) and receives the mission with Update Mission
// (his copy reads it into the same mission as Anna's file). Anna dismisses the briefing;
// both are back in Tangmere's ready room and take off into one flight, where each sees the
// other. The screens are captured. Both reach the briefing
// through the ready room's Briefing List: Anna with Start New Briefing and its description,
// Bert with the briefing's row and Go.
#include "frontend/tool_palette.h"
#include "online/briefing_list.h"
#include "missions/mission.h"
#include "online/briefing_mission.h"
#include "online/briefing_room.h"
#include "online/mission_group_info.h"
#include "online/player_groups.h"
#include "online/ready_room.h"
#include "online_flight_steps.h"
#include "testsupport/dialog_view.h"
#include "platform/base/files.h"

namespace onlinecopies {
namespace {

constexpr const char* kBriefingSecondCopy = "SKYREN_BRIEFING_SECOND_COPY";

bool BackAtTangmere() { return OnlineCopy::InRoom("Ready Room"); }
bool InTheBriefing() { return OnlineCopy::InRoom("Briefing Room") && CurrentBriefingRoom(); }

// "/go Tangmere" typed into the chat line with the real keys: the copy is in Tangmere's
// ready room.
bool TypeGoTangmere(OnlineCopy& copy) {
    copy.ClickView(POINT{20, 20});
    copy.ui.KeyTo(kVkSlash, true);
    copy.ui.KeyTo(kVkSlash, false);
    copy.TypeLine("go Tangmere");
    return RunUntil(copy.ui, BackAtTangmere, 30000);
}

// The ready room's Briefing List once Go to Briefing brought the host's list; null when it
// does not come.
CBriefingListDlg* OpenBriefingList(OnlineCopy& copy) {
    const auto shown = [] {
        auto* ready = dynamic_cast<CReadyRoom*>(g_pCurrentRoom);
        CBriefingListDlg* list = ready ? ready->GetBriefingList() : nullptr;
        return list && list->IsWindow() && list->IsWindowVisible() ? list : nullptr;
    };
    if (!copy.ClickSpot("Go to\nBriefing") || !RunUntil(copy.ui, [&] { return shown() != nullptr; }, 30000)) return nullptr;
    return shown();
}

// The view point of a pane pixel of the briefing map.
POINT BriefingPanePoint(int32_t x, int32_t y) {
    const RECT& pane = CurrentBriefingRoom()->PaneRect();
    return POINT{pane.left + x, pane.top + y};
}

// The mission as the reader makes it of its plain text, written plain and unciphered.
std::string MissionReadBack(const std::string& file) {
    CMission m;
    m.SetEncryption(0);
    if (m.Load(file, 1) != kMissionOk) return {};
    m.SetReadOnly(0);
    const std::string again = file + ".again";
    if (m.Save(again, 1) != kMissionOk) return {};
    return OnlineFileText(again);
}

}  // namespace

TEST(OnlineBriefingWindow, AnOfficerBriefsAPlayerWhoFliesHisGroupInOneFlight) {
    if (std::getenv(kBriefingSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", run.where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);

    const pid_t second = run.StartSecond("OnlineBriefingWindow.DISABLED_SecondCopy", kBriefingSecondCopy);
    ASSERT_NE(second, 0);

    ASSERT_TRUE(TypeGoTangmere(copy)) << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "no room");
    CBriefingListDlg* list = OpenBriefingList(copy);
    ASSERT_NE(list, nullptr) << OnlineFileText(log);
    bool described = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        if (!dynamic_cast<CBriefingDescDlg*>(&w)) {
            ADD_FAILURE() << "not Briefing Description";
            static_cast<CDialog&>(w).EndDialog(IDCANCEL);
            return;
        }
        copy.ui.MouseButton(false);
        copy.ui.Process(300);
        copy.TypeLine("Dawn patrol");
        described = true;
    });
    ASSERT_TRUE(copy.ClickControl(*list, CBriefingListDlg::kStartNew));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return described; }, 30000));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return InTheBriefing() && CurrentBriefingRoom()->IsOfficer(); }, 30000))
        << OnlineFileText(log);
    CBriefingRoom* room = CurrentBriefingRoom();
    CToolPalette& palette = room->Palette();
    ASSERT_TRUE(palette.GetSafeHwnd());
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_pMission && g_pMission->GetCore()->groupCount == 1; }, 10000));

    // Open to requests; a second group, and its route drawn with New Waypoint.
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdOpenClosed));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return room->IsOpen() == 1; }, 5000));
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdNewGroup));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_pMission->GetCore()->groupCount == 2; }, 5000));
    EXPECT_EQ(g_pMission->GetCore()->Plan(1, 0)->planeCount, 0);  // nobody chosen yet
    // New Group opens the new group's Group Information; OK keeps its values.
    CMissionGroupInfoDlg* info = nullptr;
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        info = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        return info && info->IsWindow();
    }, 10000));
    EXPECT_TRUE(CaptureDialog(copy, *info, "briefing_new_group_info.png"));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));
    // The two groups go to the briefing before the route is drawn: Bert finds them there.
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdUpdateMission));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return room->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission) == CBriefingRoom::kButtonEnabled;
    }, 10000));
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdNewWaypoint));
    const int32_t before = g_pMission->GetCore()->Plan(1, 0)->waypointCount;
    copy.ClickView(BriefingPanePoint(room->Map().width() / 3, room->Map().height() / 3));
    copy.ClickView(BriefingPanePoint(room->Map().width() / 2, room->Map().height() / 4));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return g_pMission->GetCore()->Plan(1, 0)->waypointCount == before + 2; }, 5000));
    EXPECT_EQ(room->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission), CBriefingRoom::kButtonPressed);
    EXPECT_TRUE(copy.Capture("briefing_officer_map.png"));

    // Bert asks to join: Yes to the real question.
    copy.ui.AnswerMessageBox(IDYES);
    OnlineRaise("open");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("bert") >= 0 || OnlineCopy::RowOf("Bert") >= 0; }, 240000))
        << OnlineFileText(log);
    // The lights go off: only the officer and the one he recognises may talk, and Bert's
    // hand goes up.
    ASSERT_TRUE(copy.ClickSpot("Toggle Lights"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return room->LightsOn() == 0; }, 5000));
    OnlineRaise("lights_off");
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        for (int32_t r = 0; g_pPlayerList && r < g_pPlayerList->RowCount(); ++r) {
            const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
            if (item && item->GetId() != g_User.GetPlayerNumber() && item->m_briefingStatus == 1) return true;
        }
        return false;
    }, 120000));
    EXPECT_TRUE(copy.Capture("briefing_officer_hand.png"));
    // He goes into the second group through its Group Information (the group list's menu),
    // Add, his CPID typed; his copy is told at once. Then the mission is sent.
    std::string bert;
    for (int32_t r = 0; g_pPlayerList && r < g_pPlayerList->RowCount(); ++r) {
        const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
        if (item && item->GetId() != g_User.GetPlayerNumber()) bert = item->GetCPID();
    }
    ASSERT_FALSE(bert.empty());
    int32_t groupRow = -1;
    for (int32_t r = 0; g_pGroupList && r < g_pGroupList->GetCount(); ++r) {
        const CPlayerGroup* g = g_pGroupList->GetGroupOfRow(r);
        if (g && g->m_isMissionGroup && g->m_missionGroupIndex == 1) groupRow = r;
    }
    ASSERT_GE(groupRow, 0);
    RECT where{};
    g_pGroupList->GetWindowRect(&where);
    auto chosen = copy.ChooseFromNextMenu(1, POINT{where.right + 200, where.top}, "briefing_group_menu.png");
    const int32_t rowHeight = g_pGroupList->GetItemHeight();
    copy.ClickWindow(*g_pGroupList, POINT{20, groupRow * rowHeight + rowHeight / 2}, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen; }, 10000));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        info = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        return info && info->IsWindow() && info->GetDlgItemText(CMissionGroupInfoDlg::kName) == g_pMission->GetGroupName(1);
    }, 10000));
    bool typed = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        if (!dynamic_cast<CAddPlayersDlg*>(&w)) {
            ADD_FAILURE() << "not Add Players to Group";
            static_cast<CDialog&>(w).EndDialog(IDCANCEL);
            return;
        }
        copy.ui.MouseButton(false);
        copy.ui.Process(300);
        // His CPID as it stands, in capitals (Shift held), then Return.
        copy.ui.KeyTo(VK_SHIFT, true);
        for (const char c : bert) {
            const UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            copy.ui.KeyTo(vk, true);
            copy.ui.KeyTo(vk, false);
        }
        copy.ui.KeyTo(VK_SHIFT, false);
        copy.ui.PressKey(VK_RETURN);
        copy.ui.Process(100);
        typed = true;
    });
    ASSERT_TRUE(copy.ClickControl(*info, CMissionGroupInfoDlg::kAdd));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return typed && room->FindPlayerGroup(bert) == 1; }, 30000))
        << "typed " << typed << ", " << bert << " in "
        << (CListBox(info, CMissionGroupInfoDlg::kMembers).GetCount() > 0 ? CListBox(info, CMissionGroupInfoDlg::kMembers).GetText(0) : "none");
    EXPECT_TRUE(CaptureDialog(copy, *info, "briefing_group_added.png"));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));
    OnlineRaise("added");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("member_seen"); }, 120000));
    const std::string sent = OnlineSignal("sent.msn");
    ASSERT_EQ(g_pMission->Save(sent, 1), kMissionOk);
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdUpdateMission));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return room->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission) == CBriefingRoom::kButtonEnabled;
    }, 10000));
    OnlineRaise("sent");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("received"); }, 120000));

    // Dismissed: Anna is in no group (the list of the unassigned), then Yes.
    copy.ui.AnswerMessageBox(IDOK);
    copy.ui.AnswerMessageBox(IDYES);
    ASSERT_TRUE(copy.ClickControl(palette, CBriefingRoom::kCmdDismiss));
    ASSERT_TRUE(RunUntil(copy.ui, BackAtTangmere, 30000)) << OnlineFileText(log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_ready"); }, 120000));

    ASSERT_TRUE(copy.ClickSpot("Fly"));
    SeeTheOther(copy, "briefing_anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, BackAtTangmere)) << OnlineFileText(log);
    OnlineRaise("anna_back");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineBriefingWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kBriefingSecondCopy)) GTEST_SKIP() << "started by the briefing test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ASSERT_TRUE(TypeGoTangmere(copy));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("open"); }, 240000));
    // The Briefing List: Anna's briefing's row, then Go.
    CBriefingListDlg* list = OpenBriefingList(copy);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return list->List().GetCount() == 1; }, 30000));
    copy.ClickListRow(list->List(), 0);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return DlgItemEnabled(*list, CBriefingListDlg::kGo); }, 10000));
    copy.ui.AnswerMessageBox(IDOK);  // "... has accepted you into their briefing."
    ASSERT_TRUE(copy.ClickControl(*list, CBriefingListDlg::kGo));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return InTheBriefing() && CurrentBriefingRoom()->Officer() != -1; }, 60000));
    EXPECT_FALSE(CurrentBriefingRoom()->IsOfficer());
    EXPECT_FALSE(CurrentBriefingRoom()->Palette().GetSafeHwnd());
    // With the lights off, the raise-hand benches.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("lights_off") && CurrentBriefingRoom()->LightsOn() == 0; }, 120000));
    EXPECT_TRUE(copy.Capture("briefing_player_lights_off.png"));
    ASSERT_TRUE(copy.ClickSpot("Raise/Lower\nyour hand"));
    // Anna puts him into her second group: the membership comes by itself, before the
    // mission with his call sign.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("added"); }, 120000));
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        return g_pMission && g_pMission->GetCore()->groupCount == 2 &&
               CurrentBriefingRoom()->FindPlayerGroup(g_User.GetPlayerID()) == 1;
    }, 30000));
    const int32_t routeBefore = g_pMission->GetCore()->Plan(1, 0)->waypointCount;
    EXPECT_TRUE(copy.Capture("briefing_player_member.png"));
    OnlineRaise("member_seen");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("sent"); }, 120000));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return g_pMission && g_pMission->IsReadOnly() && g_pMission->GetCore()->groupCount == 2 &&
               g_pMission->GetCore()->Plan(1, 0)->waypointCount == routeBefore + 2;
    }, 30000));
    EXPECT_EQ(CurrentBriefingRoom()->MapTool(), kMapToolNone);
    EXPECT_EQ(CurrentBriefingRoom()->FindPlayerGroup(g_User.GetPlayerID()), 1);
    // His mission is the one Anna sent, as the reader makes it of her file, but for his own
    // player group and the read-only mark.
    const std::string mine = OnlineSignal("received.msn");
    MissionCore* core = g_pMission->GetCore();
    const int32_t own = core->playerGroup;
    EXPECT_EQ(own, 1);
    core->playerGroup = 0;
    g_pMission->SetReadOnly(0);
    ASSERT_EQ(g_pMission->Save(mine, 1), kMissionOk);
    g_pMission->SetReadOnly(1);
    core->playerGroup = own;
    const std::string expected = MissionReadBack(OnlineSignal("sent.msn"));
    ASSERT_FALSE(expected.empty());
    const std::string got = OnlineFileText(mine);
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    EXPECT_TRUE(got == expected) << "differs at " << at << ": [" << got.substr(at > 40 ? at - 40 : 0, 80) << "] ["
                                 << expected.substr(at > 40 ? at - 40 : 0, 80) << "]";
    EXPECT_TRUE(copy.Capture("briefing_player_map.png"));
    copy.ui.AnswerMessageBox(IDOK);  // "Dismissed!"
    OnlineRaise("received");
    ASSERT_TRUE(RunUntil(copy.ui, BackAtTangmere, 60000));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    // He flies his group's type.
    EXPECT_EQ(g_User.GetPlane(), 2);
    OnlineRaise("bert_ready");
    ASSERT_TRUE(copy.ClickSpot("Fly"));
    SeeTheOther(copy, "briefing_bert");
    OnlineRaise("bert_saw_anna");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 240000));
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, BackAtTangmere));
}

}  // namespace onlinecopies
