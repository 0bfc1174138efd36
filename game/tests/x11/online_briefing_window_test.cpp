// A briefing through the real program under the virtual X server: the host program and two
// or three copies of the game, each further copy on an X server of its own. Anna types
// "/go Tangmere" and opens a briefing there through the ready room's Briefing List (Start New
// Briefing and its description); in the briefing room she opens it to requests, adds a second
// group and draws its route on the map with the Briefing Operations palette and the real
// pointer. Each member comes to Tangmere and joins from the Briefing List (the briefing's row,
// then Go); Anna's Yes to the real question takes him in. With the lights off he raises his
// hand on the benches, is put into his group through its Group Information's Add (his copy is
// told at once) and receives the mission with Update Mission: the file his copy receives is
// the one Anna's sent, byte for byte, and reads into the same mission. Anna dismisses the
// briefing; all are back in Tangmere's ready room and take off into one flight, where each
// sees the others. The screens are captured.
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

constexpr const char* kBriefingMemberCopy = "SKYREN_BRIEFING_MEMBER_COPY";
// A member's mission group, and how many copies fly (his own among them).
constexpr const char* kMemberGroup = "SKYREN_BRIEFING_GROUP";
constexpr const char* kCopiesFlying = "SKYREN_BRIEFING_COPIES";
constexpr const char* kMemberTest = "OnlineBriefingWindow.DISABLED_Member";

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

// The briefing map as the copy shows it: centred on Tangmere, and its captured pane holds
// the arena's ground (land in most of it), not a bare grid on a plain grey ground.
void ShowsTheArenasGround(const std::string& capture) {
    CBriefingRoom* room = CurrentBriefingRoom();
    ASSERT_NE(room, nullptr);
    int32_t fx = 0, fy = 0;
    ASSERT_TRUE(WorldAirfieldPosition(g_User.GetCountry(), room->GetFieldNumber(), &fx, &fy));
    const BriefingMapModel& map = room->Map();
    if (room->IsOfficer()) {
        EXPECT_EQ(map.centreX(), fx);
        EXPECT_EQ(map.centreY(), fy);
    }
    int32_t px = 0, py = 0;
    map.WorldToScreen(fx, fy, &px, &py);
    EXPECT_TRUE(px >= 0 && px < map.width() && py >= 0 && py < map.height()) << "Tangmere at " << px << ", " << py;
    const Png png(CapturePath(capture));
    ASSERT_TRUE(png.Ok()) << capture;
    const RECT& pane = room->PaneRect();
    int coloured = 0, land = 0, all = 0;
    for (int y = pane.top; y < pane.bottom && y < png.H(); ++y)
        for (int x = pane.left; x < pane.right && x < png.W(); ++x) {
            const uint32_t c = png.At(x, y);
            const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
            ++all;
            // By hue, not brightness: with the lights off the picture is dimmed.
            const int top = std::max({r, g, b});
            if ((top - std::min({r, g, b})) * 3 > top) ++coloured;
            if (g >= r && 2 * g > 3 * b) ++land;
        }
    ASSERT_GT(all, 0);
    EXPECT_GT(coloured * 10, all * 8) << capture << ": " << coloured << " of " << all << " pixels in colour";
    EXPECT_GT(land * 2, all) << capture << ": " << land << " of " << all << " pixels of land";
}

// The mission as the reader makes it of its plain text, written plain and unciphered into
// `again` (a file of the caller's own: members read the same sent file side by side).
std::string MissionReadBack(const std::string& file, const std::string& again) {
    CMission m;
    m.SetEncryption(0);
    if (m.Load(file, 1) != kMissionOk) return {};
    m.SetReadOnly(0);
    if (m.Save(again, 1) != kMissionOk) return {};
    return OnlineFileText(again);
}

std::string Capitals(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The row item of the player list whose player has that handle, whatever its case.
const CPlayerItem* ItemOf(const std::string& handle) {
    for (int32_t r = 0; g_pPlayerList && r < g_pPlayerList->RowCount(); ++r) {
        const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
        if (item && Capitals(item->GetHandle()) == Capitals(handle)) return item;
    }
    return nullptr;
}

// The names of a run's captures: "briefing_..." for two copies, "briefing_three_..." for three.
std::string Tag(int copies, const std::string& what) { return (copies == 2 ? "briefing_" : "briefing_three_") + what; }
std::string Shot(int copies, const std::string& what) { return Tag(copies, what) + ".png"; }

// Anna, the officer: "/go Tangmere", the Briefing List's Start New Briefing with its
// description typed, then in the briefing room: open to requests, New Group (its Group
// Information, OK), Update Mission (the two groups go to the briefing before the route is
// drawn: the members find them there), and the second group's route drawn with New Waypoint.
void OpenABriefingOfTwoGroups(OnlineCopy& copy, const std::string& log, int copies) {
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
    EXPECT_TRUE(CaptureDialog(copy, *info, Shot(copies, "new_group_info")));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));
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
    ASSERT_TRUE(copy.Capture(Shot(copies, "officer_map")));
    ShowsTheArenasGround(Shot(copies, "officer_map"));
}

// `who` may ask to join now; Anna's Yes to the real question, clicked with the pointer,
// takes him in.
void LetIn(OnlineCopy& copy, const std::string& who, const std::string& log, int copies) {
    std::string asked;
    bool answered = false;
    copy.ui.OnNextMessageBox([&](const std::string& text) {
        asked = text;
        answered = copy.AnswerBox(IDYES, Shot(copies, "join_question_" + who));
    });
    OnlineRaise(who + "_may_ask");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !asked.empty(); }, 240000)) << who << OnlineFileText(log);
    EXPECT_TRUE(answered) << who;
    EXPECT_EQ(asked, Capitals(who) + " wishes to join your briefing. Accept?");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return ItemOf(who) != nullptr; }, 60000)) << who << OnlineFileText(log);
}

// The lights go off: only the officer and the one he recognises may talk, and `hands`
// members' hands go up.
void LightsOffTillHandsAreUp(OnlineCopy& copy, size_t hands, int copies) {
    CBriefingRoom* room = CurrentBriefingRoom();
    ASSERT_TRUE(copy.ClickSpot("Toggle Lights"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return room->LightsOn() == 0; }, 5000));
    OnlineRaise("lights_off");
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        size_t up = 0;
        for (int32_t r = 0; g_pPlayerList && r < g_pPlayerList->RowCount(); ++r) {
            const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
            up += item && item->GetId() != g_User.GetPlayerNumber() && item->m_briefingStatus == 1;
        }
        return up >= hands;
    }, 120000));
    EXPECT_TRUE(copy.Capture(Shot(copies, "officer_hand")));
}

// Anna puts `who` into mission group `group` through its Group Information (the group
// list's menu), Add, his CPID typed; his copy is told at once.
void PutIntoGroup(OnlineCopy& copy, const std::string& who, int16_t group, int copies) {
    CBriefingRoom* room = CurrentBriefingRoom();
    const CPlayerItem* item = ItemOf(who);
    ASSERT_NE(item, nullptr) << who;
    const std::string cpid = item->GetCPID();
    int32_t groupRow = -1;
    for (int32_t r = 0; g_pGroupList && r < g_pGroupList->GetCount(); ++r) {
        const CPlayerGroup* g = g_pGroupList->GetGroupOfRow(r);
        if (g && g->m_isMissionGroup && g->m_missionGroupIndex == group) groupRow = r;
    }
    ASSERT_GE(groupRow, 0) << who;
    RECT where{};
    g_pGroupList->GetWindowRect(&where);
    auto chosen = copy.ChooseFromNextMenu(1, POINT{where.right + 200, where.top}, Shot(copies, "group_menu_" + who));
    const int32_t rowHeight = g_pGroupList->GetItemHeight();
    copy.ClickWindow(*g_pGroupList, POINT{20, groupRow * rowHeight + rowHeight / 2}, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen; }, 10000));
    CMissionGroupInfoDlg* info = nullptr;
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        info = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        return info && info->IsWindow() && info->GetDlgItemText(CMissionGroupInfoDlg::kName) == g_pMission->GetGroupName(group);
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
        for (const char c : cpid) {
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
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return typed && room->FindPlayerGroup(cpid) == group; }, 30000))
        << "typed " << typed << ", " << cpid << " in "
        << (CListBox(info, CMissionGroupInfoDlg::kMembers).GetCount() > 0 ? CListBox(info, CMissionGroupInfoDlg::kMembers).GetText(0) : "none");
    EXPECT_TRUE(CaptureDialog(copy, *info, Shot(copies, "group_added_" + who)));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));
    OnlineRaise(who + "_added");
}

// Once every member has seen his group, Update Mission sends the mission ("sent.msn" is the
// file the room sends, saved the same way a moment before); then the members have it.
void SendTheMission(OnlineCopy& copy, const std::vector<std::string>& members) {
    CBriefingRoom* room = CurrentBriefingRoom();
    for (const std::string& who : members)
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_member_seen"); }, 120000)) << who;
    ASSERT_EQ(g_pMission->Save(OnlineSignal("sent.msn"), 1), kMissionOk);
    ASSERT_TRUE(copy.ClickControl(room->Palette(), CBriefingRoom::kCmdUpdateMission));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return room->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission) == CBriefingRoom::kButtonEnabled;
    }, 10000));
    OnlineRaise("sent");
    for (const std::string& who : members)
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_received"); }, 120000)) << who;
}

// Dismissed: Anna, in no group, is named among the players without a role (OK), then Yes
// to the question, each with the pointer; everybody is back in Tangmere's ready room.
void Dismiss(OnlineCopy& copy, const std::vector<std::string>& members, const std::string& log, int copies) {
    std::vector<std::string> asked;
    for (const int answer : {IDOK, IDYES})
        copy.ui.OnNextMessageBox([&copy, &asked, answer, copies](const std::string& text) {
            asked.push_back(text);
            EXPECT_TRUE(copy.AnswerBox(answer, Shot(copies, "dismiss_" + std::to_string(asked.size()))));
        });
    ASSERT_TRUE(copy.ClickControl(CurrentBriefingRoom()->Palette(), CBriefingRoom::kCmdDismiss));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return asked.size() == 2 && BackAtTangmere(); }, 30000)) << OnlineFileText(log);
    EXPECT_EQ(asked[0].rfind("These players have not been assigned a role in your mission:\n", 0), 0u) << asked[0];
    EXPECT_NE(asked[0].find("ANNA"), std::string::npos) << asked[0];
    for (const std::string& who : members) EXPECT_EQ(asked[0].find(Capitals(who)), std::string::npos) << asked[0];
    EXPECT_EQ(asked[1], "Are you sure you want to dismiss the briefing?");
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    for (const std::string& who : members)
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_ready"); }, 120000)) << who;
}

// Anna flies with the others; once each has seen all the others, she ends her flight.
void FlyTogether(OnlineCopy& copy, const std::vector<std::string>& members, const std::string& log, int copies) {
    ASSERT_TRUE(copy.ClickSpot("Fly"));
    ASSERT_NO_FATAL_FAILURE(SeeTheOther(copy, Tag(copies, "anna"), members.size()));
    OnlineRaise("anna_saw");
    for (const std::string& who : members)
        ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_saw"); }, 120000)) << who;
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, BackAtTangmere)) << OnlineFileText(log);
    OnlineRaise("anna_back");
}

// A member's copy (OnlineCopies::StartCopy): he walks to Tangmere, joins Anna's briefing from
// the Briefing List once she lets him ask, raises his hand with the lights off, is put into
// his group and receives the mission, is dismissed and flies his group's aircraft.
void PlayAMember(const std::string& who, int16_t group, int copies) {
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    ASSERT_TRUE(TypeGoTangmere(copy));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_may_ask"); }, 300000));
    // The Briefing List: Anna's briefing's row, then Go.
    CBriefingListDlg* list = OpenBriefingList(copy);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return list->List().GetCount() == 1; }, 30000));
    copy.ClickListRow(list->List(), 0);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return DlgItemEnabled(*list, CBriefingListDlg::kGo); }, 10000));
    std::string told;
    copy.ui.OnNextMessageBox([&](const std::string& text) {
        told = text;
        EXPECT_TRUE(copy.AnswerBox(IDOK, Shot(copies, who + "_accepted")));
    });
    ASSERT_TRUE(copy.ClickControl(*list, CBriefingListDlg::kGo));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !told.empty() && InTheBriefing() && CurrentBriefingRoom()->Officer() != -1; },
                         60000));
    EXPECT_EQ(told, "ANNA has accepted you into their briefing.");
    EXPECT_FALSE(CurrentBriefingRoom()->IsOfficer());
    EXPECT_FALSE(CurrentBriefingRoom()->Palette().GetSafeHwnd());
    // With the lights off, the raise-hand benches.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("lights_off") && CurrentBriefingRoom()->LightsOn() == 0; }, 120000));
    EXPECT_TRUE(copy.Capture(Shot(copies, who + "_lights_off")));
    ASSERT_TRUE(copy.ClickSpot("Raise/Lower\nyour hand"));
    // Anna puts him into his group: the membership comes by itself, before the mission with
    // his call sign.
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineRaised(who + "_added"); }, 180000));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return g_pMission && g_pMission->GetCore()->groupCount == 2 &&
               CurrentBriefingRoom()->FindPlayerGroup(g_User.GetPlayerID()) == group;
    }, 30000));
    const int32_t routeBefore = g_pMission->GetCore()->Plan(1, 0)->waypointCount;
    EXPECT_TRUE(copy.Capture(Shot(copies, who + "_member")));
    // The room writes the mission it receives into "online.msn" of his temporary folder and
    // deletes it once read: a second name for that file keeps what arrived.
    const std::string receiving = copy.TempFolder() + "/online.msn";
    const std::string received = OnlineSignal("received_" + who + ".msn");
    std::ofstream(receiving, std::ios::trunc).close();
    ASSERT_EQ(link(receiving.c_str(), received.c_str()), 0) << receiving;
    OnlineRaise(who + "_member_seen");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("sent"); }, 180000));
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        return g_pMission && g_pMission->IsReadOnly() && g_pMission->GetCore()->groupCount == 2 &&
               g_pMission->GetCore()->Plan(1, 0)->waypointCount == routeBefore + 2;
    }, 30000));
    EXPECT_EQ(CurrentBriefingRoom()->MapTool(), kMapToolNone);
    EXPECT_EQ(CurrentBriefingRoom()->FindPlayerGroup(g_User.GetPlayerID()), group);
    EXPECT_FALSE(std::filesystem::exists(receiving));
    // The file he received is the one Anna sent, byte for byte.
    const std::string sentText = OnlineFileText(OnlineSignal("sent.msn"));
    const std::string receivedText = OnlineFileText(received);
    ASSERT_FALSE(sentText.empty());
    size_t differs = 0;
    while (differs < sentText.size() && differs < receivedText.size() && sentText[differs] == receivedText[differs]) ++differs;
    EXPECT_TRUE(receivedText == sentText) << who << ": " << receivedText.size() << " bytes against " << sentText.size()
                                          << ", first difference at " << differs;
    // His mission is the one Anna sent, as the reader makes it of her file, but for his own
    // player group and the read-only mark.
    const std::string mine = OnlineSignal("read_" + who + ".msn");
    MissionCore* core = g_pMission->GetCore();
    const int32_t own = core->playerGroup;
    EXPECT_EQ(own, group);
    core->playerGroup = 0;
    g_pMission->SetReadOnly(0);
    ASSERT_EQ(g_pMission->Save(mine, 1), kMissionOk);
    g_pMission->SetReadOnly(1);
    core->playerGroup = own;
    const std::string expected = MissionReadBack(OnlineSignal("sent.msn"), OnlineSignal("sent_" + who + ".msn"));
    ASSERT_FALSE(expected.empty());
    const std::string got = OnlineFileText(mine);
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    EXPECT_TRUE(got == expected) << "differs at " << at << ": [" << got.substr(at > 40 ? at - 40 : 0, 80) << "] ["
                                 << expected.substr(at > 40 ? at - 40 : 0, 80) << "]";
    const int16_t groupType = static_cast<int16_t>(core->Plan(group, 0)->planeType);
    ASSERT_TRUE(copy.Capture(Shot(copies, who + "_map")));
    ShowsTheArenasGround(Shot(copies, who + "_map"));
    std::string dismissed;
    copy.ui.OnNextMessageBox([&](const std::string& text) {
        dismissed = text;
        EXPECT_TRUE(copy.AnswerBox(IDOK, Shot(copies, who + "_dismissed")));
    });
    OnlineRaise(who + "_received");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !dismissed.empty() && BackAtTangmere(); }, 60000));
    EXPECT_EQ(dismissed, "Dismissed!");
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    // He flies his group's type.
    EXPECT_EQ(g_User.GetPlane(), groupType);
    OnlineRaise(who + "_ready");
    ASSERT_TRUE(copy.ClickSpot("Fly"));
    ASSERT_NO_FATAL_FAILURE(SeeTheOther(copy, Tag(copies, who), static_cast<size_t>(copies - 1)));
    OnlineRaise(who + "_saw");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 300000));
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, BackAtTangmere));
}

// The whole briefing with anna as its officer and the `groups` members (bert, then carl),
// each put into the mission group beside his name.
void BriefAndFly(const std::vector<std::pair<std::string, int16_t>>& groups) {
    const int copies = static_cast<int>(groups.size()) + 1;
    OnlineCopies run(copies);
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(log);
    std::vector<pid_t> members;
    std::vector<std::string> names;
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& [who, group] = groups[i];
        ASSERT_EQ(who, kPlayers[i + 1]);
        names.push_back(who);
        members.push_back(run.StartCopy(static_cast<int>(i + 1), kMemberTest, kBriefingMemberCopy,
                                        {std::string(kMemberGroup) + "=" + std::to_string(group),
                                         std::string(kCopiesFlying) + "=" + std::to_string(copies)}));
        ASSERT_NE(members.back(), 0) << who;
    }

    ASSERT_NO_FATAL_FAILURE(OpenABriefingOfTwoGroups(copy, log, copies));
    // The members ask one after the other.
    for (const std::string& who : names) ASSERT_NO_FATAL_FAILURE(LetIn(copy, who, log, copies));
    ASSERT_NO_FATAL_FAILURE(LightsOffTillHandsAreUp(copy, names.size(), copies));
    for (const auto& [who, group] : groups) ASSERT_NO_FATAL_FAILURE(PutIntoGroup(copy, who, group, copies));
    ASSERT_NO_FATAL_FAILURE(SendTheMission(copy, names));
    ASSERT_NO_FATAL_FAILURE(Dismiss(copy, names, log, copies));
    ASSERT_NO_FATAL_FAILURE(FlyTogether(copy, names, log, copies));
    for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(OnlineWaitExit(members[i]), 0) << names[i];
}

}  // namespace

TEST(OnlineBriefingWindow, AnOfficerBriefsAPlayerWhoFliesHisGroupInOneFlight) {
    if (std::getenv(kBriefingMemberCopy)) GTEST_SKIP() << "a member's copy";
    BriefAndFly({{"bert", 1}});
}

// Bert goes into the new group, carl into the first; each receives the mission and all three
// fly it in one flight.
TEST(OnlineBriefingWindow, AnOfficerBriefsTwoPlayersInTwoGroupsAndAllThreeFlyOneFlight) {
    if (std::getenv(kBriefingMemberCopy)) GTEST_SKIP() << "a member's copy";
    BriefAndFly({{"bert", 1}, {"carl", 0}});
}

TEST(OnlineBriefingWindow, DISABLED_Member) {
    if (!std::getenv(kBriefingMemberCopy)) GTEST_SKIP() << "started by the briefing tests";
    PlayAMember(OnlineCopy::Player(), static_cast<int16_t>(std::atoi(std::getenv(kMemberGroup))),
                std::atoi(std::getenv(kCopiesFlying)));
}

}  // namespace onlinecopies
