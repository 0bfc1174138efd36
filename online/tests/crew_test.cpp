// Crews: the crew state, update and join rules, the messages a press or a drag on the board
// sends, and the dialog driven through its board's mouse messages.
#include <gtest/gtest.h>

#include "core/user.h"
#include "online/crew.h"
#include "online/tests/online_fixture.h"
#include "testsupport/dialog_view.h"

using namespace onlinetest;

namespace {

// A crew state (5,3): pilot, type + 1, the unused number, the stations.
Body CrewStateBody(const std::string& pilot, int32_t type, const std::vector<std::pair<int, std::string>>& stations,
                   int32_t count = -1) {
    Body b(5, 3);
    b.Str(pilot).Num2(type);
    b.Num3(0).Byte(0);  // stands for the 4-digit number: one 3-digit and one 1-character field
    b.Byte(count < 0 ? int32_t(stations.size()) : count);
    for (const auto& [kind, member] : stations) b.Byte(kind).Str(member);
    return b;
}

CHostMessage AtFields(Body b) {
    CHostMessage m = b.Message();
    m.SetPosition(2);
    return m;
}

// A message built to send: the frame's first two characters, then the id and the fields.
std::pair<int, int> IdOf(const CHostMessage& m) {
    const std::string text(m.GetText(), size_t(m.GetPosition()));
    return SentId(text.substr(2));
}

// The fields of a message built to send, read from its finished text.
CHostMessage Fields(CHostMessage m) {
    const std::string text = m.Finish();
    CHostMessage read;
    read.FromText(text.substr(2));
    read.SetPosition(2);
    return read;
}

}  // namespace

TEST(CrewState, TheStateIsTakenCutToEightStationsOrIgnoredForAnotherCrew) {
    const std::vector<std::pair<int, std::string>> three = {{5, ""}, {6, "BRT"}, {5, ""}};
    CrewState crew;
    bool changed = false;
    CHostMessage m = AtFields(CrewStateBody("ANN", 12, three));
    ASSERT_TRUE(crew.ApplyState(m, false, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(crew.pilot, "ANN");
    EXPECT_EQ(crew.aircraftType, 12);
    EXPECT_EQ(crew.stationCount, 3);
    EXPECT_EQ(crew.kinds[1], 6);
    EXPECT_EQ(crew.members[1], "BRT");
    EXPECT_EQ(crew.states[0], CrewState::kVacant);
    EXPECT_EQ(crew.states[1], CrewState::kOccupied);
    EXPECT_EQ(crew.kinds[3], -1);
    // Shown with a crew: another pilot's state is ignored unless it is the one waited for.
    m = AtFields(CrewStateBody("CAT", 30, {{16, ""}}));
    EXPECT_FALSE(crew.ApplyState(m, true, &changed));
    EXPECT_EQ(crew.pilot, "ANN");
    crew.expectedPilot = "CAT";
    m = AtFields(CrewStateBody("CAT", 30, {{16, ""}}));
    EXPECT_TRUE(crew.ApplyState(m, true, &changed));
    EXPECT_EQ(crew.pilot, "CAT");
    EXPECT_TRUE(crew.expectedPilot.empty());
    // Hidden: any crew is taken.
    m = AtFields(CrewStateBody("ANN", 12, three));
    EXPECT_TRUE(crew.ApplyState(m, false, &changed));
    // Ten stations: the first eight kept, the rest read and skipped.
    std::vector<std::pair<int, std::string>> ten;
    for (int k = 1; k <= 10; ++k) ten.emplace_back(k, k == 10 ? "LAST" : "");
    Body tenBody = CrewStateBody("ANN", 11, ten);
    m = AtFields(tenBody);
    ASSERT_TRUE(crew.ApplyState(m, false, &changed));
    EXPECT_EQ(crew.stationCount, 8);
    EXPECT_EQ(crew.kinds[7], 8);
    EXPECT_EQ(crew.FindPosition("LAST"), -1);
    // A type outside the 62 has no label places; the state is kept.
    m = AtFields(CrewStateBody("ANN", 70, three));
    ASSERT_TRUE(crew.ApplyState(m, false, &changed));
    EXPECT_TRUE(CrewStationLayout(crew.aircraftType - 1).empty());
    EXPECT_TRUE(CrewStationLayout(-2).empty());
    // A cut state changes nothing.
    const std::string text = CrewStateBody("ZED", 12, three).Text();
    for (size_t n = 2; n < text.size(); ++n) {
        CHostMessage cut;
        cut.FromText(text.substr(0, n));
        cut.SetPosition(2);
        EXPECT_FALSE(crew.ApplyState(cut, false, &changed)) << n;
        EXPECT_EQ(crew.pilot, "ANN");
    }
}

TEST(CrewState, UpdatesPlaceUnassignOrRemoveAMember) {
    CrewState crew;
    bool changed = false;
    CHostMessage m = AtFields(CrewStateBody("ANN", 12, {{5, ""}, {6, ""}, {5, ""}}));
    ASSERT_TRUE(crew.ApplyState(m, false, &changed));
    const struct {
        std::string pilot;
        int code;
        std::string member;
        bool applied;
        std::vector<std::string> unassigned;
        std::array<std::string, 3> stations;
    } steps[] = {
        {"ANN", 84, "BRT", true, {"BRT"}, {"", "", ""}},
        {"ANN", 84, "ABE", true, {"ABE", "BRT"}, {"", "", ""}},  // the list is sorted
        {"ANN", 6, "BRT", true, {"ABE"}, {"", "BRT", ""}},
        {"CAT", 6, "ABE", false, {"ABE"}, {"", "BRT", ""}},      // another crew's
        {"ANN", 5, "ABE", true, {}, {"ABE", "BRT", "ABE"}},      // every station of the kind
        {"ANN", 5, "", true, {}, {"", "BRT", ""}},
        {"ANN", 83, "BRT", true, {}, {"", "", ""}},
    };
    for (const auto& s : steps) {
        CHostMessage u = AtFields(Body(5, 4).Str(s.pilot).Byte(s.code).Str(s.member));
        EXPECT_EQ(crew.ApplyUpdate(u), s.applied) << s.code << s.member;
        EXPECT_EQ(crew.unassigned, s.unassigned) << s.code << s.member;
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(crew.members[i], s.stations[i]) << s.code << s.member << i;
    }
}

TEST(CrewState, PressesAndDragsSendTheirMessages) {
    CrewState crew;
    bool changed = false;
    CHostMessage m = AtFields(CrewStateBody("ANN", 12, {{5, "BRT"}, {6, ""}, {13, ""}}));
    ASSERT_TRUE(crew.ApplyState(m, false, &changed));
    bool drag = false;
    // The pilot on an occupied station starts a drag and sends nothing; on a vacant one nothing.
    EXPECT_FALSE(CrewBoardPress(crew, 0, "ANN", &drag));
    EXPECT_TRUE(drag);
    EXPECT_FALSE(CrewBoardPress(crew, 1, "ANN", &drag));
    EXPECT_FALSE(drag);
    // A member who holds a station moves himself: (5,7) with the kind.
    auto sent = CrewBoardPress(crew, 2, "BRT", &drag);
    ASSERT_TRUE(sent);
    EXPECT_EQ(IdOf(*sent), (std::pair<int, int>{5, 7}));
    // Anyone else asks the pilot: (5,0), and the station shows as requested.
    sent = CrewBoardPress(crew, 1, "CAT", &drag);
    ASSERT_TRUE(sent);
    EXPECT_EQ(IdOf(*sent), (std::pair<int, int>{5, 0}));
    EXPECT_EQ(crew.states[1] & 3, CrewState::kRequested);
    EXPECT_FALSE(CrewBoardPress(crew, 0, "CAT", &drag));  // an occupied station
    EXPECT_FALSE(CrewBoardPress(crew, 9, "CAT", &drag));  // no such station
    // The pilot's drops.
    EXPECT_FALSE(CrewDropOnStation(crew, 0, 0));  // his own station: nothing
    sent = CrewDropOnStation(crew, 0, 2);
    ASSERT_TRUE(sent);
    EXPECT_EQ(IdOf(*sent), (std::pair<int, int>{5, 8}));
    CHostMessage read = Fields(*sent);
    std::string member;
    int16_t from = 0, to = 0;
    read.GetShortString(member).GetByte(from).GetByte(to);
    EXPECT_EQ(member, "BRT");
    EXPECT_EQ(from, 5);
    EXPECT_EQ(to, 13);
    sent = CrewDropOnList(crew, 0);
    ASSERT_TRUE(sent);
    read = Fields(*sent);
    read.GetShortString(member).GetByte(from).GetByte(to);
    EXPECT_EQ(to, 84);
    sent = CrewDropOutside(crew, 0);
    ASSERT_TRUE(sent);
    EXPECT_EQ(IdOf(*sent), (std::pair<int, int>{5, 5}));
    sent = CrewListDrop(crew, "CAT", 1);
    ASSERT_TRUE(sent);
    read = Fields(*sent);
    read.GetShortString(member).GetByte(from).GetByte(to);
    EXPECT_EQ(member, "CAT");
    EXPECT_EQ(from, 84);
    EXPECT_EQ(to, 6);
}

namespace {

struct CrewFixture : OnlineFixture {
    std::unique_ptr<CCrewDlg> dlg;
    void SetUp() override {
        OnlineFixture::SetUp();
        dlg = std::make_unique<CCrewDlg>();
        ASSERT_TRUE(dlg->Create(nullptr));
    }
    void TearDown() override {
        dlg.reset();
        OnlineFixture::TearDown();
    }
    void Give(Body b) { dlg->OnCrewMessage(b.Message()); }
    POINT LabelCentre(int station) {
        dlg->MeasureLabels();
        const RECT& r = dlg->Crew().labels[size_t(station)];
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Mouse(UINT msg, POINT pt) { dlg->Board()->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

}  // namespace

TEST_F(CrewFixture, AJoinRequestHighlightsEveryStationOfItsKindUntilAnswered) {
    g_User.SetPlayerID("ANN");
    Give(CrewStateBody("ANN", 30, {{5, ""}, {6, ""}, {5, ""}}));
    EXPECT_EQ(dlg->GetDlgItemText(IDCANCEL), "Disband Crew");
    EXPECT_TRUE(DlgItemEnabled(*dlg, IDOK));
    for (const int answer : {IDYES, IDNO}) {
        link->sent.clear();
        ui.AnswerMessageBox(answer);
        Give(Body(5, 0).Str("BRT").Byte(5));
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, "BRT wishes to join your\r\ncrew in the Tail Gunner position.");
        if (answer == IDYES) EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 3}, {5, 1}}));
        else EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 2}}));
        EXPECT_EQ(dlg->Crew().states[0], CrewState::kVacant);
        EXPECT_EQ(dlg->Crew().states[2], CrewState::kVacant);
    }
    // A denial resets the stations of its kind and says so.
    g_User.SetPlayerID("BRT");
    Give(Body(5, 2).Str("ANN").Byte(6));
    EXPECT_EQ(ui.MessageBoxes().back().text, "You have been denied the Upper Turret\r\nposition in ANN's bomber.");
    Give(Body(5, 1).Str("ANN").Byte(6));
    EXPECT_EQ(ui.MessageBoxes().back().text, "You are now in the Upper Turret\r\nposition in ANN's bomber.");
}

TEST_F(CrewFixture, TheBoardsPressesAndDragsGoToTheHost) {
    // Type 29's board (three labels): BRT sits at the tail, the others are vacant.
    g_User.SetPlayerID("ANN");
    Give(CrewStateBody("ANN", 30, {{5, "BRT"}, {6, ""}, {11, ""}}));
    ASSERT_TRUE(dlg->Board());
    // The pilot drags BRT from the tail onto the chin: (5,8) 5 -> 6.
    link->sent.clear();
    Mouse(WM_LBUTTONDOWN, LabelCentre(0));
    EXPECT_EQ(dlg->Board()->Dragged(), 0);
    Mouse(WM_MOUSEMOVE, LabelCentre(1));
    EXPECT_EQ(dlg->Board()->DropTarget(), 1);
    EXPECT_NE(dlg->Crew().states[1] & CrewState::kHighlight, 0);
    Mouse(WM_LBUTTONUP, LabelCentre(1));
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 8}}));
    EXPECT_EQ(dlg->Crew().states[1] & CrewState::kHighlight, 0);
    // Dropped on his own station: nothing.
    link->sent.clear();
    Mouse(WM_LBUTTONDOWN, LabelCentre(0));
    Mouse(WM_LBUTTONUP, LabelCentre(0));
    EXPECT_TRUE(SentIds().empty());
    // Dragged off the dialog: (5,5).
    Mouse(WM_LBUTTONDOWN, LabelCentre(0));
    Mouse(WM_LBUTTONUP, POINT{-5000, -5000});
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 5}}));
    // BRT's own dialog: he holds the tail, so a vacant station is a move (5,7).
    g_User.SetPlayerID("BRT");
    link->sent.clear();
    Mouse(WM_LBUTTONDOWN, LabelCentre(2));
    Mouse(WM_LBUTTONUP, LabelCentre(2));
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 7}}));
    // A stranger asks to join (5,0).
    g_User.SetPlayerID("CAT");
    link->sent.clear();
    Mouse(WM_LBUTTONDOWN, LabelCentre(1));
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 0}}));
    // Nothing while a committed scenario is not at its step 4.
    g_scenarioState = 2;
    g_scenarioStep = 1;
    link->sent.clear();
    Mouse(WM_LBUTTONDOWN, LabelCentre(2));
    EXPECT_TRUE(SentIds().empty());
    g_scenarioState = 0;
}

TEST_F(CrewFixture, LeavingSendsTheUsersOwnLeaveAndFlyOffersToSeatTheUnassigned) {
    g_User.SetPlayerID("ANN");
    Give(CrewStateBody("ANN", 30, {{5, ""}, {6, ""}, {11, ""}}));
    Give(Body(5, 4).Str("ANN").Byte(84).Str("BRT"));
    ASSERT_EQ(dlg->Crew().unassigned, std::vector<std::string>{"BRT"});
    link->sent.clear();
    ui.AnswerMessageBox(IDYES);
    dlg->OnFly();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 8}}));
    EXPECT_EQ(dlg->Crew().members[0], "BRT");
    link->sent.clear();
    dlg->OnLeaveCrew();
    ASSERT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{5, 5}}));
    CHostMessage m;
    m.FromText(SentBodies()[0]);
    m.SetPosition(2);
    std::string who;
    m.GetShortString(who);
    EXPECT_EQ(who, "ANN");
}

TEST_F(OnlineFixture, ViewCrewingInformationAsksForTheUsersOwnCrew) {
    InstallCrewDialog();
    EXPECT_TRUE(room->OnCmdMsg(CRoom::kCmdCrewSelf));
    ASSERT_EQ(SentBodies().size(), 1u);
    EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{5, 3}));
    // The host's crew state opens the crew dialog, which shows the user as the pilot.
    room->OnHostMessage(CrewStateBody("ME1", 30, {{20, ""}, {6, ""}, {14, ""}}).Message());
    ASSERT_TRUE(room->GetCrewDialog());
    auto* dlg = dynamic_cast<CCrewDlg*>(room->GetCrewDialog());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->GetPilotText(), "ME1");
    EXPECT_EQ(dlg->GetDlgItemText(CCrewDlg::kHeader).rfind("ME1 - Pilot of ", 0), 0u);
    SetCrewDialogFactory(nullptr);
}
