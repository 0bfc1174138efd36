// The Briefing List the ready room opens on the host's (4,0) list, the Briefing Description
// dialog, the situation map's mission dialogs, and the mission group's Group Information.
#include <gtest/gtest.h>

#include "aircraft/aircraft_types.h"
#include "missions/mission.h"
#include "online/briefing_list.h"
#include "online/mission_dialogs.h"
#include "online/mission_group_info.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "online/ready_room.h"
#include "online/tests/online_fixture.h"

using namespace onlinetest;

namespace {

// One row of the host's list, its fields in the order BriefingList writes them. The open flag is a
// number because it travels as a byte.
struct Briefing {
    int32_t number;
    std::string officer;
    int32_t open;
    std::string description;
};

// The count goes out first as one byte, then the rows. It is taken from the vector, so it matches
// the rows that follow; an empty vector gives a body holding only a zero count.
Body BriefingList(const std::vector<Briefing>& briefings) {
    Body b(4, 0);
    b.Byte(static_cast<int32_t>(briefings.size()));
    for (const Briefing& x : briefings) b.Num2(x.number).Str(x.officer).Byte(x.open).Str(x.description);
    return b;
}

// The base fixture's room pointer owns the ready room; ready is only a typed view of it and must
// not be deleted.
struct BriefingListFixture : OnlineFixture {
    CReadyRoom* ready = nullptr;
    void SetUp() override {
        OnlineFixture::SetUp();
        room = std::make_unique<CReadyRoom>();
        ready = static_cast<CReadyRoom*>(room.get());
        g_pOnlineRoom = room.get();
    }
    // Precondition: a list message has been delivered in this test, for the dialog must exist when
    // the reference is formed.
    CBriefingListDlg& List() {
        EXPECT_NE(ready->GetBriefingList(), nullptr);
        return *ready->GetBriefingList();
    }
    bool Enabled(int id) { return List().FindControl(id)->enabled; }
    bool Visible(int id) { return List().FindControl(id)->visible; }
};

}  // namespace

// The flag is worth 4096 and the number keeps its low twelve bits: open 1 with number 99 gives
// 4096 + 99 = 4195. An open value of 7 counts as the one flag, so 7 with 4095 gives 8191. Number
// 4096 loses its thirteenth bit and packs to 0, so it cannot pass for an open briefing.
TEST(BriefingItems, TheOpenFlagSitsAboveTheTwelveBitsOfTheNumber) {
    const struct {
        int32_t open, number;
        uint32_t data;
    } cases[] = {{0, 0, 0}, {1, 0, 4096}, {0, 99, 99}, {1, 99, 4195}, {7, 4095, 8191}, {0, 4096, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PackBriefingItem(c.open, c.number), c.data) << c.open << " " << c.number;
        EXPECT_EQ(BriefingNumberOfItem(c.data), c.number & 0xFFF);
    }
}

TEST_F(BriefingListFixture, TheHostsListFillsTheColumnsAndOffersANewBriefingBelowTen) {
    // The column widths the user set are kept under the columns' keys.
    g_System.GetProfile().WriteProfileInt("Gridbox Settings", "BriefListStatus", 77);
    // The width is stored before the list arrives, so it is already there when the columns get
    // their widths.
    Deliver(BriefingList({{3, "AB123", 1, "Rhubarb over Calais"}, {12, "XY9", 0, "Escort"}}));
    CBriefingListDlg& dlg = List();
    EXPECT_TRUE(dlg.IsWindow());
    ASSERT_EQ(dlg.List().GetCount(), 2);
    EXPECT_EQ(dlg.List().GetText(0), "AB123\tRhubarb over Calais\tOpen");
    EXPECT_EQ(dlg.List().GetText(1), "XY9\tEscort\tClosed");
    // The row texts show no briefing number; it is kept in the item data, packed with the open
    // flag as the BriefingItems test checks.
    EXPECT_EQ(dlg.GetItemData(0), 4096u + 3u);
    EXPECT_EQ(dlg.GetItemData(1), 12u);
    // Each row is a group of its own: selecting one highlights it alone.
    int32_t first = -1, last = -1;
    dlg.List().GroupSpan(1, &first, &last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    // Column 1 has no width stored by this test, so its default and its current width agree.
    // Column 2 has 77 stored, and its current width follows that.
    EXPECT_EQ(dlg.List().GetDefaultWidth(1), 40 * GridCharWidth() + 3);
    EXPECT_EQ(dlg.List().GetColumnWidth(1), 40 * GridCharWidth() + 3);
    EXPECT_GE(dlg.List().GetDefaultWidth(0), 8 * GridCharWidth() + 3);
    EXPECT_EQ(dlg.List().GetColumnWidth(2), 77 * GridCharWidth() + 3);
    const char* titles[] = {"BO CPID", "Description", "Status"};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(dlg.List().GetLabel(c)->GetWindowText(), titles[c]);
    // No row is selected yet, so there is nothing to join. Selecting one enables the button, as
    // the joining test shows.
    EXPECT_FALSE(Enabled(CBriefingListDlg::kGo));
    EXPECT_TRUE(Enabled(CBriefingListDlg::kStartNew));
    EXPECT_FALSE(Visible(CBriefingListDlg::kNoBriefings));
    // Nine and ten lie on either side of the limit. The same dialog takes all three lists, so each
    // must replace the one before: ten after nine has to count 10, not 19, and zero has to empty
    // the list again.
    const struct {
        int count;
        bool startNew;
    } counts[] = {{9, true}, {10, false}, {0, true}};
    for (const auto& c : counts) {
        std::vector<Briefing> many;
        for (int i = 0; i < c.count; ++i) many.push_back({i + 1, "C" + std::to_string(i), 1, "B"});
        Deliver(BriefingList(many));
        EXPECT_EQ(dlg.List().GetCount(), c.count);
        EXPECT_EQ(Enabled(CBriefingListDlg::kStartNew), c.startNew) << c.count;
        // With none the text stands in for the list.
        EXPECT_EQ(Visible(CBriefingListDlg::kNoBriefings), c.count == 0);
        EXPECT_EQ(dlg.List().IsWindowVisible(), c.count != 0);
    }
}

TEST_F(BriefingListFixture, JoiningAClosedBriefingAsksTheHostAndWaits) {
    Deliver(BriefingList({{3, "AB123", 1, "Open one"}, {42, "XY9", 0, "Closed one"}}));
    CBriefingListDlg& dlg = List();
    // Cleared after the delivery, so that the counts below see only what the clicks send.
    link->sent.clear();
    // Selecting by code raises no notification in a Windows list box, so the next line sends it by
    // hand: the notice in the high word, the control's id in the low one.
    dlg.List().SetCurSel(1);
    dlg.SendMessage(WM_COMMAND, (static_cast<WPARAM>(LBN_SELCHANGE) << 16) | CBriefingListDlg::kList, 0);
    EXPECT_TRUE(Enabled(CBriefingListDlg::kGo));
    ui.Click(dlg, CBriefingListDlg::kGo);
    ASSERT_EQ(SentBodies().size(), 1u);
    CHostMessage sent;
    sent.FromText(SentBodies()[0]);
    EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{4, 6}));
    // Reading starts behind the two bytes of class and kind. What follows is the number of the
    // selected row, 42, and not its index 1.
    sent.SetPosition(2);
    EXPECT_EQ(sent.GetNumber(1), 42);
    // A double click joins too; Refresh asks for the list again.
    link->sent.clear();
    dlg.List().SetCurSel(0);
    dlg.SendMessage(WM_COMMAND, (static_cast<WPARAM>(LBN_DBLCLK) << 16) | CBriefingListDlg::kList, 0);
    ui.Click(dlg, CBriefingListDlg::kRefresh);
    ASSERT_EQ(SentBodies().size(), 2u);
    EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{4, 6}));
    EXPECT_EQ(SentId(SentBodies()[1]), (std::pair<int, int>{4, 0}));
    // Two bytes are the class and the kind alone: the request for the list carries no data.
    EXPECT_EQ(SentBodies()[1].size(), 2u);
}

TEST_F(BriefingListFixture, ANewBriefingIsNamedInTheDescriptionDialog) {
    // An empty list is enough to bring up the dialog, and with no briefings Start New is enabled.
    Deliver(BriefingList({}));
    CBriefingListDlg& dlg = List();
    const struct {
        const char* what;
        std::string typed;
        int button;
        std::string sent;  // empty: nothing sent
    } cases[] = {
        {"the default", "", IDOK, "None"},
        {"a typed title", "Sweep to Lille", IDOK, "Sweep to Lille"},
        {"at most 60 characters", std::string(75, 'w'), IDOK, std::string(60, 'w')},
        {"cancelled", "Ignored", IDCANCEL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link->sent.clear();
        std::string shown;
        // The handler is set before the click, because the click runs the modal dialog to its end
        // before it returns. The captured locals outlive that call.
        ui.OnNextModal([&](CWnd& w) {
            auto& desc = static_cast<CDialog&>(w);
            shown = desc.GetDlgItemText(CBriefingDescDlg::kDescription);
            EXPECT_EQ(desc.GetFocusId(), CBriefingDescDlg::kDescription);
            // The first case types nothing, so the preset text goes out as it stands.
            if (!c.typed.empty()) ui.Type(desc, CBriefingDescDlg::kDescription, c.typed);
            ui.Click(desc, c.button);
        });
        ui.Click(dlg, CBriefingListDlg::kStartNew);
        // Checked in each case: a title typed in an earlier case must not turn up when the dialog
        // opens again.
        EXPECT_EQ(shown, "None");
        if (c.sent.empty()) {
            EXPECT_TRUE(SentBodies().empty());
            continue;
        }
        ASSERT_EQ(SentBodies().size(), 1u);
        EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{4, 1}));
        CHostMessage m;
        m.FromText(SentBodies()[0]);
        m.SetPosition(2);
        std::string text;
        m.GetShortString(text);
        // Of 75 letters typed, 60 arrive. Only the message is looked at, so the test does not
        // depend on where the text is cut.
        EXPECT_EQ(text, c.sent);
    }
}

TEST_F(BriefingListFixture, BrokenListsChangeNothing) {
    Deliver(BriefingList({{3, "AB123", 1, "Kept"}}));
    const std::string good = BriefingList({{3, "AB123", 1, "Kept"}, {4, "CD", 0, "Second"}}).Text();
    // The two-row list, one open and one closed, is the pattern for the damaged deliveries. The
    // list delivered before it means there is already a dialog to damage.
    FuzzDeliver(*this, {good}, 20, 63);
    // Whatever arrived, the list holds whole rows of one list only.
    CBriefingListDlg& dlg = List();
    // Three columns are joined by two tabs, so a row built from a partly read message would show
    // another count.
    for (int32_t r = 0; r < dlg.List().GetCount(); ++r) {
        const std::string text = dlg.List().GetText(r);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 2) << text;
    }
    // An undamaged list after the damaged ones must still be taken, and must replace the rows
    // instead of adding to them.
    Deliver(BriefingList({{5, "EF", 1, "Last"}}));
    EXPECT_EQ(dlg.List().GetCount(), 1);
}

TEST(MissionDialogs, EachKindEndsTheDialogWithItsOwnId) {
    HeadlessUi ui;
    // A new dialog for each id, with the click scripted before DoModal, which returns only once
    // the dialog has ended.
    for (const int id : {CAssignMissionDlg::kTactical, CAssignMissionDlg::kDefensive, CAssignMissionDlg::kOffensive, IDCANCEL}) {
        CAssignMissionDlg dlg;
        ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), id); });
        EXPECT_EQ(dlg.DoModal(), id);
    }
    for (const bool accept : {true, false}) {
        CMissionAssignmentDlg dlg;
        dlg.m_strText = "Patrol over Dover";
        dlg.m_bAcceptAllowed = accept;
        // Starts as the opposite of what is expected, so the test fails if the handler never runs.
        bool acceptEnabled = !accept;
        std::string text;
        ui.OnNextModal([&](CWnd& w) {
            auto& d = static_cast<CDialog&>(w);
            acceptEnabled = d.FindControl(IDOK)->enabled;
            text = d.GetDlgItemText(CMissionAssignmentDlg::kText);
            // The button's state and the text are read before this click, since it ends the
            // dialog. Another must work whether or not accepting is allowed.
            ui.Click(d, CMissionAssignmentDlg::kAnother);
        });
        EXPECT_EQ(dlg.DoModal(), CMissionAssignmentDlg::kAnother);
        EXPECT_EQ(acceptEnabled, accept);
        EXPECT_EQ(text, "Patrol over Dover");
    }
}
