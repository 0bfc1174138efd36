// The online screen: the default layout, the player list, the document's one message per
// heartbeat and its replay after a flight, the moves between rooms with their wait cursor,
// the Set User Information dialog and the small dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "frontend/dlg_dib.h"
#include "frontend/offline_front.h"
#include "online/conference.h"
#include "online/online_dialogs.h"
#include "online/tests/online_fixture.h"
#include "online/user_info_dlg.h"
#include "render/map_overlays.h"
#include "frontend/file_exists_dlg.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/host_text.h"
#include "testsupport/temp_dir.h"

using namespace onlinetest;

namespace {

// RECT has no comparison of its own, so the four edges are compared one by one.
bool Eq(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
::testing::AssertionResult RectIs(const RECT& r, int l, int t, int rr, int b) {
    if (Eq(r, RECT{l, t, rr, b})) return ::testing::AssertionSuccess();
    // Names the actual edges, so a failed layout check can be read without a debugger.
    return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

// Replaces the input, where a further piece from the host would be appended. The read pointer goes
// back to the start, since a test before may have moved it.
void SetHostInput(const std::string& text) {
    std::memcpy(g_HostInput, text.data(), text.size());
    g_HostInputLength = static_cast<int32_t>(text.size());
    g_HostInput[g_HostInputLength] = 0;
    g_HostInputPtr = g_HostInput;
}

// The line feed behind the frame is the character the reader waits for after the closing ESC.
std::string Framed(Body body) { return testsupport::FrameHostText(body.Text(), 1) + "\n"; }

}  // namespace

TEST(OnlineLayout, DefaultLayoutAt800x600) {
    // The layout reads these heights from globals, so they must be set before the call; what an
    // earlier test left there would shift every edge.
    g_TextHeight = 16;
    g_ChatLineHeight = 25;
    g_PlayerRowHeight = 35;
    const OnlineLayout l = ComputeDefaultLayout(640, 468, 800, 576);
    // The chat line sits at the bottom: 576 - 25 = 551. The two buttons beside it are 28 wide and
    // end at 639, the picture's right edge.
    EXPECT_TRUE(RectIs(l.chatLine, 0, 551, 583, 576));
    EXPECT_TRUE(RectIs(l.page, 583, 551, 611, 576));
    EXPECT_TRUE(RectIs(l.complaint, 611, 551, 639, 576));
    EXPECT_TRUE(RectIs(l.textWindow, 0, 468, 639, 551));
    // The list holds whole rows: 13 * 35 = 455 is the most that fits in the picture's height of
    // 468. The group list starts one pixel below and takes the rest.
    EXPECT_TRUE(RectIs(l.playerList, 640, 0, 799, 455));
    EXPECT_TRUE(RectIs(l.groupList, 640, 456, 799, 575));
    EXPECT_TRUE(RectIs(l.screen, 0, 0, 639, 467));
}

TEST(OnlineLayout, OtherSizesHoldWholeRowsRightOfThePicture) {
    g_TextHeight = 13;
    g_ChatLineHeight = 22;
    g_PlayerRowHeight = 29;
    const struct {
        int w, h, cw, ch;
    } sizes[] = {{520, 380, 640, 456}, {820, 599, 1024, 744}};
    // These sizes are checked by their relations instead of fixed numbers: the list starts where
    // the picture ends, its height is a multiple of the row height, and the text window fills the
    // gap between picture and chat line.
    for (const auto& s : sizes) {
        const OnlineLayout l = ComputeDefaultLayout(s.w, s.h, s.cw, s.ch);
        EXPECT_EQ(l.playerList.left, s.w);
        EXPECT_EQ(l.playerList.bottom % g_PlayerRowHeight, 0);
        EXPECT_EQ(l.groupList.top, l.playerList.bottom + 1);
        EXPECT_EQ(l.chatLine.bottom, s.ch);
        EXPECT_EQ(l.textWindow.top, s.h);
        EXPECT_EQ(l.textWindow.bottom, l.chatLine.top);
    }
}

// ---------------------------------------------------------------- the player list

namespace {

struct ListFixture : OnlineFixture {
    CPlayerList list;
    // Puts a real player list in place of the rows the base fixture works with. The base has to be
    // set up first, and TearDown clears the global pointer before the list is destroyed.
    void SetUp() override {
        OnlineFixture::SetUp();
        ASSERT_TRUE(list.Create(RECT{0, 0, 160, 100}, nullptr, CPlayerList::kId));
        g_pPlayerRows = &list;
    }
    void TearDown() override {
        g_pPlayerRows = nullptr;
        OnlineFixture::TearDown();
    }
    // g_KnownPlayers owns the item and the list gets a plain pointer. A second call with the same
    // id would delete an item that a row may still show, so each test uses an id once. Texts too
    // long for their field are cut by snprintf.
    CPlayerItem* Known(int16_t id, char country, const std::string& cpid, const std::string& handle) {
        PlayerDirEntry e{};
        e.playerId = id;
        e.country = country;
        std::snprintf(e.cpid, sizeof e.cpid, "%s", cpid.c_str());
        std::snprintf(e.handle, sizeof e.handle, "%s", handle.c_str());
        g_KnownPlayers[id] = std::make_unique<CPlayerItem>(e);
        return g_KnownPlayers[id].get();
    }
    // Reads the player ids from top to bottom, so a comparison checks both the content and the
    // order of the list.
    std::vector<int16_t> Rows() const {
        std::vector<int16_t> ids;
        for (int32_t i = 0; i < list.RowCount(); ++i) ids.push_back(list.GetItemData(i));
        return ids;
    }
};

}  // namespace

TEST_F(ListFixture, NewRowsArePlacedByTheSortModeAtOnce) {
    list.AddItem(Known(5, 'B', "E5", "delta"));
    list.AddItem(Known(6, 'A', "A6", "alpha"));
    list.AddItem(Known(7, 'C', "C7", "Charlie"));
    // Sorted by handle without regard to case: alpha, Charlie, delta. A plain comparison of
    // characters would put the capital C first.
    EXPECT_EQ(Rows(), (std::vector<int16_t>{6, 7, 5}));
    list.AddItem(nullptr);  // logged, nothing added
    EXPECT_EQ(list.RowCount(), 3);
}

TEST_F(ListFixture, SortByCountryKeepsEqualKeysInOrderAndTheSameModeDoesNotResort) {
    for (auto [id, c, h] : {std::tuple{1, 'B', "b1"}, {2, 'A', "a2"}, {3, 'B', "a3"}, {4, 'C', "c4"}, {5, 'A', "z5"}})
        list.AddItem(Known(static_cast<int16_t>(id), c, "X", h));
    // The start order is by handle: a2, a3, b1, c4, z5.
    EXPECT_EQ(Rows(), (std::vector<int16_t>{2, 3, 1, 4, 5}));
    list.OnCommand(CPlayerList::kCmdSortCountry, 0);
    // Within a country the former order stays: 2 before 5 in A, and 3 before 1 in B, although 1
    // was added first.
    EXPECT_EQ(Rows(), (std::vector<int16_t>{2, 5, 3, 1, 4}));
    // A handle change does not move a row until the list sorts again.
    PlayerDirEntry e{};
    e.playerId = 5;
    e.country = 'D';
    PDIR_Update(e);
    // The mode is already by country, so this command does nothing and player 5 keeps his place
    // with his new country D. The direct Sort then moves him to the end.
    list.OnCommand(CPlayerList::kCmdSortCountry, 0);
    EXPECT_EQ(Rows(), (std::vector<int16_t>{2, 5, 3, 1, 4}));
    list.Sort();
    EXPECT_EQ(Rows(), (std::vector<int16_t>{2, 3, 1, 4, 5}));
}

TEST_F(ListFixture, ResetContentKeepsOnlyTheOwnRowAndNoSelection) {
    // Id 1 is the user, whose row must survive the reset.
    for (int16_t id : {3, 1, 8}) list.AddItem(Known(id, 'A', "P", "h" + std::to_string(id)));
    // Row -1 stands for all rows, so the own row is selected too and has to lose its mark in the
    // list as well as in the item.
    list.SetSel(-1, true);
    list.ResetContent();
    EXPECT_EQ(Rows(), (std::vector<int16_t>{1}));
    EXPECT_FALSE(list.GetSel(0));
    EXPECT_EQ(g_KnownPlayers[1]->m_selected, 0);
}

TEST_F(ListFixture, RemovingARowScrollsByTheListsOwnRowHeight) {
    list.SetItemHeight(20);  // 100 pixels: five rows
    // Adding 10 gives each handle two digits, h11 to h20, so sorting by text matches the order of
    // the ids.
    for (int16_t id = 1; id <= 10; ++id) list.AddItem(Known(id, 'A', "P", "h" + std::to_string(10 + id)));
    list.SetTopIndex(5);
    list.RemovePlayer(3);
    // Nine rows with five visible allow a top row of at most 9 - 5 = 4, so the list moves up from
    // 5. A point at y = 45 is then row 4 + 45 / 20 = 6, and y = 99 is row 8.
    EXPECT_EQ(list.GetTopIndex(), 4);
    EXPECT_EQ(list.ItemFromPoint(POINT{5, 45}), 6);
    EXPECT_EQ(list.ItemFromPoint(POINT{5, 99}), 8);
    EXPECT_FALSE(list.FindPlayer(3));
}

TEST_F(ListFixture, ClicksSelectAndCtrlClicksAddOrRemove) {
    for (int16_t id = 1; id <= 3; ++id) list.AddItem(Known(id, 'A', "P" + std::to_string(id), "h" + std::to_string(id)));
    list.SetItemHeight(30);
    // With rows 30 pixels high, y = 5 is the first row, 35 the second and 65 the third.
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 5);
    ui.Mouse(list, WM_LBUTTONUP, 5, 5);
    // The list learns of Ctrl from the key message, so the key must go down before the clicks and
    // come up afterwards.
    ui.Key(list, WM_KEYDOWN, VK_CONTROL);
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 65);
    ui.Mouse(list, WM_LBUTTONUP, 5, 65);
    EXPECT_EQ(list.SelectedIds(), (std::vector<int16_t>{1, 3}));
    // A Ctrl-click on a selected row takes it out again and leaves the other one alone.
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 5);
    ui.Mouse(list, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(list.SelectedIds(), (std::vector<int16_t>{3}));
    ui.Key(list, WM_KEYUP, VK_CONTROL);
    // Without Ctrl the click replaces the selection.
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 35);
    ui.Mouse(list, WM_LBUTTONUP, 5, 35);
    EXPECT_EQ(list.SelectedIds(), (std::vector<int16_t>{2}));
}

TEST_F(ListFixture, GroupInformationIsOneMessageOfPairs) {
    for (int16_t id = 1; id <= 4; ++id) list.AddItem(Known(id, 'A', "P" + std::to_string(id), "h" + std::to_string(id)));
    // The gap at row 1 shows that the selected rows are used, not a run from the first to the
    // last.
    for (int32_t row : {0, 2, 3}) list.SetSel(row, true);
    list.OnCommand(CPlayerList::kCmdGroupInfo, 0);
    ASSERT_EQ(link->sent.size(), 1u);
    CHostMessage m;
    m.FromText(SentBody(link->sent[0]));
    std::vector<std::string> cpids;
    for (int i = 0; i < 3; ++i) {
        int16_t cls = 0, kind = 0;
        // The one message repeats an id and a player for each selected row, so it is read from its
        // start with the id as ordinary bytes; the class has 22 added, here 2 + 22 = 24.
        m.GetByte(cls).GetByte(kind);
        EXPECT_EQ(cls - 22, 2);
        EXPECT_EQ(kind, 9);
        std::string s;
        m.GetShortString(s);
        cpids.push_back(s);
    }
    EXPECT_EQ(cpids, (std::vector<std::string>{"P1", "P3", "P4"}));
}

TEST_F(ListFixture, CrewCommandsGoToTheRoomWithThePlayerUnderThePointer) {
    for (int16_t id = 2; id <= 3; ++id) list.AddItem(Known(id, 'A', "P" + std::to_string(id), "h" + std::to_string(id)));
    list.SetItemHeight(30);
    // The right click at y = 35 falls on the second row, player 3. The list remembers him for the
    // commands that follow the menu, without a row being selected.
    ui.Mouse(list, WM_RBUTTONDOWN, 5, 35);  // the menu is tracked and closed
    list.OnCommand(CPlayerList::kCmdJoinCrew, 0);
    list.OnCommand(CPlayerList::kCmdInviteToCrew, 0);
    const auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(SentId(sent[0]), (std::pair<int, int>{5, 3}));
    EXPECT_NE(sent[0].find("P3"), std::string::npos);
    EXPECT_EQ(SentId(sent[1]), (std::pair<int, int>{5, 6}));
    EXPECT_NE(sent[1].find("P3"), std::string::npos);
}

// ---------------------------------------------------------------- player groups

namespace {

// The player list at the top, the group list below it (screen rows 110 to 200).
struct GroupFixture : ListFixture {
    // Lies below the player list, with 10 pixels free between them. The player list starts at 0,0,
    // so a drop point in its coordinates is also the screen point: y = 150 is inside the groups,
    // 205 below them.
    CGroupList groups;
    void SetUp() override {
        ListFixture::SetUp();
        ASSERT_TRUE(groups.Create(RECT{0, 110, 160, 200}, nullptr, CGroupList::kId));
        // Players 2, 3 and 4 thus take the rows from y = 0, 30 and 60, and a press at y = 5 picks
        // up player 2.
        list.SetItemHeight(30);
        for (int16_t id = 2; id <= 4; ++id)
            list.AddItem(Known(id, 'A', "P" + std::to_string(id), "h" + std::to_string(id)));
    }
    std::vector<std::string> GroupRows() const {
        std::vector<std::string> out;
        for (int32_t r = 0; r < groups.GetCount(); ++r) out.push_back(groups.GetText(r));
        return out;
    }
    std::vector<std::string> MembersOfRow(int32_t row) const {
        const CPlayerGroup* g = groups.GetGroupOfRow(row);
        // A row without a group gives an empty list, so a test fails on the comparison instead of
        // on a null pointer.
        return g ? g->Members() : std::vector<std::string>{};
    }
    // A press on a row, moves with the button down and the release at `drop` (list
    // coordinates).
    void Drag(POINT from, POINT drop) {
        // The first move of 3 pixels starts small, as a hand would, before the jump to the drop
        // point. The moves carry MK_LBUTTON, as they would with the button held.
        ui.Mouse(list, WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
        ui.Mouse(list, WM_MOUSEMOVE, from.x, from.y + 3, MK_LBUTTON);
        ui.Mouse(list, WM_MOUSEMOVE, drop.x, drop.y, MK_LBUTTON);
        ui.Mouse(list, WM_LBUTTONUP, drop.x, drop.y);
    }
};

}  // namespace

// Just the drop inside the group list, with no scenario running, makes a group; the others must
// leave "All" alone and end the drag as well. The new group shows the player's handle h2, while
// its member is stored by id, P2.
TEST_F(GroupFixture, ADropOnTheGroupListMakesATemporaryGroupOfTheDraggedRows) {
    struct Case {
        const char* what;
        POINT drop;
        int32_t scenario;
        std::vector<std::string> rows;
    } cases[] = {
        {"on the group list", {20, 150}, 0, {"All", "h2"}},
        {"below the group list", {20, 205}, 0, {"All"}},
        {"beside it", {170, 150}, 0, {"All"}},
        {"on it while a scenario runs", {20, 150}, 2, {"All"}},
        {"a move of 10 pixels is no drag", {5, 15}, 0, {"All"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_scenarioState = c.scenario;
        Drag(POINT{5, 5}, c.drop);
        EXPECT_FALSE(list.IsDragging());
        EXPECT_EQ(GroupRows(), c.rows);
        if (c.rows.size() == 2) {
            // The new group is selected at once and marked temporary.
            EXPECT_EQ(groups.GetCurSel(), 1);
            EXPECT_EQ(MembersOfRow(1), (std::vector<std::string>{"P2"}));
            EXPECT_EQ(groups.GetGroupOfRow(1)->m_temporary, 1);
        }
        groups.ResetContent();  // a room entry drops it
        g_scenarioState = 0;
    }
}

// Goes through the naming rules in turn on one growing list, so each step depends on the groups
// made before it.
TEST_F(GroupFixture, CreateGroupNamesOnePlayerByHandleAndSeveralByNumber) {
    list.SetSel(0, true);
    list.OnCommand(CPlayerList::kCmdCreateGroup, 0);
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "h2"}));
    // The same one-player group again is the one there.
    groups.SetCurSel(0);
    list.OnCommand(CPlayerList::kCmdCreateGroup, 0);
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "h2"}));
    EXPECT_EQ(groups.GetCurSel(), 1);
    // A group of another make-up under the player's handle: the new one is named with an X.
    auto other = std::make_unique<CPlayerGroup>();
    other->SetName("h3");
    other->AddMember("P2");
    groups.AddGroup(std::move(other));
    list.SetSel(-1, false);
    list.SetSel(1, true);
    // The name h3 is taken by a group that holds P2, while the selection is P3, so the new group
    // becomes Xh3.
    list.OnCommand(CPlayerList::kCmdCreateGroup, 0);
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "h2", "h3", "Xh3"}));
    // Several players: "Group n", skipping names that begin a row.
    auto ten = std::make_unique<CPlayerGroup>();
    ten->SetName("Group 10");
    ten->AddMember("P9");
    groups.AddGroup(std::move(ten));
    list.SetSel(-1, true);
    list.OnCommand(CPlayerList::kCmdCreateGroup, 0);
    list.OnCommand(CPlayerList::kCmdCreateGroup, 0);
    // "Group 1" begins the row "Group 10" and is passed over, so the numbers taken are 2 and 3.
    // The second command makes another group from the same players, unlike the one-player case
    // above. Rows are in text order without regard to case, which puts Xh3 last.
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "Group 10", "Group 2", "Group 3", "h2", "h3", "Xh3"}));
    EXPECT_EQ(MembersOfRow(2), (std::vector<std::string>{"P2", "P3", "P4"}));
}

TEST_F(GroupFixture, AGroupSelectsItsMembersAndCtrlClicksChangeIt) {
    auto wing = std::make_unique<CPlayerGroup>();
    wing->SetName("wing");
    wing->AddMember("P2");
    wing->AddMember("P4");
    // The row comes from AddGroup because the list sorts its groups; the click below is worked out
    // from it.
    const int32_t row = groups.AddGroup(std::move(wing));
    ui.Mouse(groups, WM_LBUTTONDOWN, 5, row * groups.GetItemHeight() + 2);
    EXPECT_EQ(list.SelectedIds(), (std::vector<int16_t>{2, 4}));
    // A member who comes into the room comes in selected.
    list.AddItem(Known(5, 'A', "P5", "h5"));
    // P5 does not belong to the selected group, so his row comes in unselected and the count stays
    // at 2.
    EXPECT_TRUE(list.SelectedIds().size() == 2u);
    // The member must be in the group before his row is added, since the check is made on his
    // arrival.
    groups.GetGroupOfRow(row)->AddMember("P6");
    list.AddItem(Known(6, 'A', "P6", "h6"));
    EXPECT_EQ(list.SelectedIds(), (std::vector<int16_t>{2, 4, 6}));
    // Ctrl-clicks: player 3 joins, then 2, 4, 3 and 6 leave; the empty group goes.
    ui.Key(list, WM_KEYDOWN, VK_CONTROL);
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 35);
    ui.Mouse(list, WM_LBUTTONUP, 5, 35);
    // A new member goes to the end, so P3 stands behind P6.
    EXPECT_EQ(MembersOfRow(row), (std::vector<std::string>{"P2", "P4", "P6", "P3"}));
    for (int16_t id : {2, 4, 3}) {
        // Players 2 to 6 are sorted by handle, so the row number is the id less 2: player 4 is at
        // 2 * 30 + 5 = 65.
        const int32_t y = (id - 2) * 30 + 5;
        ui.Mouse(list, WM_LBUTTONDOWN, 5, y);
        ui.Mouse(list, WM_LBUTTONUP, 5, y);
    }
    EXPECT_EQ(MembersOfRow(row), (std::vector<std::string>{"P6"}));
    ui.Mouse(list, WM_LBUTTONDOWN, 5, 4 * 30 + 5);
    ui.Mouse(list, WM_LBUTTONUP, 5, 4 * 30 + 5);
    ui.Key(list, WM_KEYUP, VK_CONTROL);
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All"}));
    // With the last member gone the group's row goes too, and no row stays selected.
    EXPECT_EQ(groups.GetCurSel(), -1);
    // "All" selects nobody.
    list.SetSel(-1, true);
    ui.Mouse(groups, WM_LBUTTONDOWN, 5, 2);
    EXPECT_TRUE(list.SelectedIds().empty());
}

// A temporary group is dropped and made again while a lasting one stays. If the new group took
// over a key still in use, it would replace the entry of "kept"; the checks on its members and on
// the three entries would show that.
TEST_F(GroupFixture, ARoomEntryDropsTemporaryGroupsAndKeysStayUnique) {
    auto kept = std::make_unique<CPlayerGroup>();
    kept->SetName("kept");
    kept->AddMember("P3");
    groups.AddGroup(std::move(kept));
    list.SetSel(0, true);
    list.CreateGroup();
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "h2", "kept"}));
    groups.ResetContent();
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "kept"}));
    list.CreateGroup();
    EXPECT_EQ(GroupRows(), (std::vector<std::string>{"All", "h2", "kept"}));
    EXPECT_EQ(MembersOfRow(2), (std::vector<std::string>{"P3"}));
    EXPECT_EQ(g_groups.size(), 3u);
}

TEST_F(ListFixture, StatusPicturesByColumnAndTheReadyRoomsDrawTheCrewPicture) {
    // Five pictures of widths 11 to 15, so that each is known by its width.
    const char* files[] = {"bombrico.dib", "crew_ico.dib", "handrico.dib", "recogico.dib", "briefico.dib"};
    // The index gives each file its width: 11 for bombrico, 12 for crew_ico, 13 for handrico, 14
    // for recogico and 15 for briefico. The files are written before the directories are set up
    // and the player directory is started.
    for (int i = 0; i < 5; ++i) box.Write(std::string("game/DIBS/") + files[i], testsupport::WriteWindowsBmp(testsupport::TestImage(11 + i, 20)));
    ASSERT_EQ(g_System.InitDirectories(), 1);
    ClearKnownPlayers();
    PDIR_Init(50);
    CPlayerItem* item = Known(2, 'A', "P2", "h2");
    // A width of 0 stands for no picture, so one number covers both questions.
    const auto width = [&](int column) { return item->GetIcon(column) ? item->GetIcon(column)->GetWidth() : 0; };
    // The first column shows a picture just for crew state 1: 11 with the bomber flag, 12 without.
    // The second follows the briefing status, with 13, 14 and 15 for 1, 2 and 3, except that
    // scenario state 2 puts the crew picture there as well.
    struct Case {
        int32_t crew, bomber, briefing, scenario;
        int column0, column1;
    } cases[] = {
        {0, 1, 0, 0, 0, 0},   {1, 1, 0, 0, 11, 0},  {1, 0, 0, 0, 12, 0}, {1, 0, 0, 2, 12, 12},
        {2, 1, 1, 0, 0, 13},  {0, 0, 2, 0, 0, 14},  {0, 0, 3, 0, 0, 15}, {3, 1, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The flags are passed with the bomber first and the crew last, the reverse of the table's
        // order.
        item->SetStatusFlags(c.bomber, 0, c.crew);
        item->m_briefingStatus = static_cast<int16_t>(c.briefing);
        g_scenarioState = c.scenario;
        EXPECT_EQ(width(0), c.column0) << c.crew << c.bomber << c.briefing << c.scenario;
        EXPECT_EQ(width(1), c.column1) << c.crew << c.bomber << c.briefing << c.scenario;
    }
    g_scenarioState = 0;
    item->SetStatusFlags(0, 0, 1);  // the crew picture
    list.SetItemHeight(40);
    list.AddItem(item);
    const CDlgDib* crew = item->GetIcon(0);
    ASSERT_NE(crew, nullptr);
    // The box's bottom is the row's 33rd pixel row, its right edge one pixel in.
    const int32_t x = 160 - 1 - crew->GetWidth() + 2, y = 33 - crew->GetHeight() + 2;
    // Renders anew on each call, so a changed room number shows. The crew picture is 12 wide and
    // 20 high, which puts the point at x = 160 - 1 - 12 + 2 = 149 and y = 33 - 20 + 2 = 15, the
    // picture's own pixel (2, 2). The mask drops the top byte, which is not part of the colour.
    const auto pixel = [&] { return list.Render()->Pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(), CPlayerList::kBack) << "no picture outside the ready rooms";
    // The number alone turns this room into a ready room for the drawing.
    room->m_nRoomNumber = 1500;
    EXPECT_EQ(pixel(), crew->GetPixelColour(2, 2));
    room->m_nRoomNumber = -1;
}

// ---------------------------------------------------------------- the document

namespace {

struct DocFixture : OnlineFixture {
    std::unique_ptr<CConferenceDoc> doc;
    void SetUp() override {
        OnlineFixture::SetUp();
        // The document brings its own rooms, so the base fixture's room has to go. The global
        // pointer is cleared first, so that it does not point to a deleted room.
        g_pOnlineRoom = nullptr;
        room.reset();
        SetHostInput("");
    }
    void TearDown() override {
        // The view pointer is cleared before the document goes, and the input is emptied for the
        // next test.
        g_pConferenceView = nullptr;
        doc.reset();
        SetHostInput("");
        OnlineFixture::TearDown();
    }
    // Not part of SetUp, because the constructor already reads the waiting host input: a replay
    // test must fill the input first.
    void MakeDoc() { doc = std::make_unique<CConferenceDoc>(); }
    void DeliverTextTo(const std::string& text) {
        CHostMessage m;
        m.FromText(text);
        // Goes straight to the room in use, past the input and the heartbeat. The room is looked
        // up on each call, since a message may have changed it.
        if (CRoom* r = CurrentOnlineRoom()) r->OnHostMessage(m);
    }
};

Body ChatFrom(int16_t id, const std::string& text) { return std::move(Body(1, 2).Num2(id).Byte(0).Str(text)); }

}  // namespace

TEST_F(DocFixture, HeartbeatDeliversOneMessageOrLineAPassAndWaitsForWholeOnes) {
    MakeDoc();
    CConferenceView view;  // the heartbeat delivers only while the view exists
    const std::string one = Framed(ChatFrom(2, "first"));
    const std::string two = Framed(ChatFrom(2, "second"));
    // left is what must still wait after one pass. An incomplete frame stays untouched, as its
    // missing part comes later. Of two frames the second keeps its full size, and a plain line is
    // taken off without being shown, which leaves the 4 characters of rest.
    const struct {
        std::string input;
        std::string shown;
        size_t left;
    } cases[] = {
        {one, "first", 0},
        {one.substr(0, one.size() - 1), "", one.size() - 1},  // the byte after ESC not yet here
        {one.substr(0, 5), "", 5},
        {one + two, "first", two.size()},
        {"a plain line\nrest", "", 4},
    };
    for (const auto& c : cases) {
        SetHostInput(c.input);
        // The room text goes on from case to case, so it is emptied before each pass.
        ClearRoomText();
        doc->Heartbeat();
        EXPECT_EQ(static_cast<size_t>(g_HostInputLength), c.left) << c.input;
        if (!c.shown.empty()) EXPECT_NE(RoomText().find(c.shown), std::string::npos) << c.input;
        else EXPECT_EQ(RoomText(), "") << c.input;
    }
    // A frame too short for an id is dropped with a log line.
    SetHostInput("\x1b" "A12\x1b\n");
    // The ESC stands in a literal of its own because a hex escape would otherwise take A, 1 and 2
    // as further digits. The input must be empty afterwards, or the broken frame would be met
    // again on each pass.
    doc->Heartbeat();
    EXPECT_EQ(g_HostInputLength, 0);
}

TEST_F(DocFixture, AfterAFlightTheMessagesBeforeTheMoveAreDroppedAndTheMoveReplayed) {
    // (3,2) with room 1 as a four-digit number.
    CHostMessage move;
    move.Begin(1).PutByte(3 + 38).PutByte(2).PutNumber(3, 1);
    // Chat, then the move, then more input: the replay has to pass over the first, carry out the
    // second and stop there.
    SetHostInput("\r" + Framed(ChatFrom(2, "old")) + testsupport::FrameHostText(move.Finish(), 1) + "\nrest");
    MakeDoc();
    // The constructor alone has done this, without a heartbeat. What stands behind the move is
    // left for the normal passes.
    EXPECT_EQ(std::string(g_HostInput, static_cast<size_t>(g_HostInputLength)), "rest");
    EXPECT_EQ(RoomText().find("old"), std::string::npos);
    ASSERT_TRUE(CurrentOnlineRoom());
    EXPECT_EQ(CurrentOnlineRoom()->GetTitle(), "Officers Club #1");
    EXPECT_EQ(g_PostFlightScorePending, 1);
    // The flag is global and would make a later test believe a flight had just ended.
    g_PostFlightScorePending = 0;
}

TEST_F(DocFixture, TypedLinesLoseOneLineEnd) {
    MakeDoc();
    CConferenceView view;
    // Carriage return with line feed, either one alone, and no line end at all must give the same
    // message.
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {{"hi\r\n", "hi"}, {"hi\r", "hi"}, {"hi\n", "hi"}, {"hi", "hi"}};
    for (const auto& c : cases) {
        link->sent.clear();
        view.OnChatLine(c.typed);
        ASSERT_EQ(link->sent.size(), 1u) << c.typed;
        const std::string body = SentBody(link->sent[0]);
        // Compares the end of the body, as the chat header comes before it; a line end left behind
        // would shift the comparison.
        EXPECT_EQ(body.substr(body.size() - std::strlen(c.sent)), c.sent);
    }
}

TEST_F(DocFixture, MovesFollowTheHostAndTheWaitCursorBalances) {
    MakeDoc();
    CConferenceView view;
    // The cursor count is global, so the test compares with its value at the start, not with 0.
    const int waits = GetWaitCursorCount();
    auto* club = doc->Room("oc1");
    ASSERT_TRUE(club);
    // A club chosen by name is asked for; the room changes when the host answers.
    doc->GoToRoom("oc3");
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(SentId(SentBody(link->sent[0])), (std::pair<int, int>{3, 2}));
    // The request opens a wait, but the arena stays the current room until the host has answered.
    EXPECT_EQ(GetWaitCursorCount(), waits + 1);
    EXPECT_EQ(CurrentOnlineRoom()->GetTitle(), "Arena Menu");
    const auto moveTo = [](uint32_t number) {
        CHostMessage m;
        m.Begin(1).PutByte(3 + 38).PutByte(2).PutNumber(3, number);
        return std::string(m.Finish());
    };
    DeliverTextTo(moveTo(4001));
    EXPECT_EQ(CurrentOnlineRoom()->GetTitle(), "Arena Menu");  // no room takes 4001
    DeliverTextTo(moveTo(3));
    // One room object serves the clubs: the one looked up as oc1 is now current under the title of
    // club 3. The move also closes the wait opened by the request.
    EXPECT_EQ(CurrentOnlineRoom(), club);
    EXPECT_EQ(club->GetTitle(), "Officers Club #3");
    EXPECT_EQ(GetWaitCursorCount(), waits);
    // A refused request ends its wait too.
    doc->GoToRoom("oc2");
    // Error (23,2) in answer to (3,2), the request just sent. Without this end to the wait the
    // cursor would stay up after a refusal.
    DeliverTextTo("!" + std::string(1, char(33 + 23)) + char(33 + 2) + char(33 + 3) + char(33 + 2));
    EXPECT_EQ(GetWaitCursorCount(), waits);
    EXPECT_NE(RoomText().find("Invalid Room"), std::string::npos);
    // A radio channel is a typed command line.
    link->sent.clear();
    // The channel is what remains above 7000: 7003 becomes /tune 3, sent as class 21 like a typed
    // command.
    club->RequestRoom(7003);
    ASSERT_EQ(link->sent.size(), 1u);
    const std::string body = SentBody(link->sent[0]);
    EXPECT_EQ(static_cast<unsigned char>(body[0]) - 33, 21);
    EXPECT_EQ(body.substr(2), "/tune 3");
    // (3,3) outside the arena empties the lists and goes back to the arena.
    DeliverTextTo(Body(3, 3).Text());
    EXPECT_EQ(CurrentOnlineRoom()->GetTitle(), "Arena Menu");
    EXPECT_TRUE(g_KnownPlayers.empty());
}

// ---------------------------------------------------------------- Set User Information

namespace {

struct UserInfoFixture : OnlineFixture {
    CUserInfoDlg dlg;
    void SetUp() override {
        OnlineFixture::SetUp();
        ASSERT_TRUE(dlg.Create(nullptr));
        // Drops whatever opening the dialog has sent, so the tests count just their own messages.
        link->sent.clear();
    }
    void TearDown() override {
        // A test may end with an answer still due; ending the wait here keeps the cursor count
        // from reaching the next test.
        EndMoveWait();
        OnlineFixture::TearDown();
    }
    // The result tells whether the dialog took the message as its own; a false leaves it to
    // others.
    bool Offer(Body b) { return dlg.OnHostMessage(b.Message()); }
    bool OfferError(int ec, int ek) {
        CHostMessage m;
        // The last two numbers name the answered message, (2,14), which is the one that asks for a
        // new player id.
        m.FromText("!" + std::string(1, char(33 + ec)) + char(33 + ek) + char(33 + 2) + char(33 + 14));
        return dlg.OnHostMessage(m);
    }
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

}  // namespace

TEST_F(UserInfoFixture, TypedIdsAreTrimmedAndCut) {
    const struct {
        const char* typed;
        const char* id;
    } cases[] = {{"AB C", "ABC"}, {"ABCDEFG", "ABCDE"}, {"\tX\x01Y\xe9", "XY"}};
    for (const auto& c : cases) {
        ui.Type(dlg, CUserInfoDlg::kPlayerId, c.typed);
        EXPECT_EQ(dlg.TrimId(), c.id) << c.typed;
    }
    // Blanks alone leave an empty id, which is met with the box and not sent.
    ui.Type(dlg, CUserInfoDlg::kPlayerId, "   ");
    ui.Click(dlg, CUserInfoDlg::kAssignId);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Enter a 1 to 5 character Player ID, with no spaces.");
    EXPECT_TRUE(link->sent.empty());
}

// With no request sent there is no answer to wait for, so the dialog closes at once.
TEST_F(UserInfoFixture, OkWithNothingChangedSendsNothingAndCloses) {
    ui.Click(dlg, IDOK);
    EXPECT_TRUE(link->sent.empty());
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(UserInfoFixture, ANewHandleClosesWhenTheHostCarriesIt) {
    ui.Type(dlg, CUserInfoDlg::kHandle, "Flyer");
    ui.PressEscape(dlg);  // Esc acts as OK
    // The request (0,2) is out, but the dialog stays until the host's player list confirms the
    // handle.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_TRUE(dlg.IsWindow());
    // Has the right handle but the wrong player; the dialog has to compare the player's number as
    // well.
    Offer(Body(13, 2).Byte(1).Player(7, 'A', "X", "Flyer"));  // another player's entry
    EXPECT_TRUE(dlg.IsWindow());
    Offer(Body(13, 2).Byte(1).Player(1, 'A', "ME1", "Flyer"));
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(g_User.GetHandle(), "Flyer");
}

TEST_F(UserInfoFixture, OnlyTheUsersOwnRecordSettlesHisId) {
    const int waits = GetWaitCursorCount();
    ui.Type(dlg, CUserInfoDlg::kPlayerId, "NEW");
    ui.Click(dlg, IDOK);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 14}}));
    // OK opened a wait, which the user's own record ends again further down.
    EXPECT_EQ(GetWaitCursorCount(), waits + 1);
    // Another player's (13,4) is no answer to the user's question.
    Offer(Body(13, 4).Player(9, 'B', "OTHER", "someone"));
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_EQ(g_User.GetPlayerID(), "ME1");
    Offer(Body(13, 4).Player(1, 'A', "NEW", "Me"));
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(g_User.GetPlayerID(), "NEW");
    EXPECT_EQ(GetWaitCursorCount(), waits);
}

TEST_F(UserInfoFixture, ARefusedIdIsListedAndOkSendsAgain) {
    ui.Type(dlg, CUserInfoDlg::kPlayerId, "TAKEN");
    ui.Click(dlg, IDOK);
    // The refusal is the dialog's own, so it reports true, puts the old id back into the field and
    // adds the refused one to the list of attempts.
    EXPECT_TRUE(OfferError(26, 10));
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_EQ(dlg.GetDlgItemText(CUserInfoDlg::kPlayerId), "ME1");
    const ControlState* list = dlg.FindControl(CUserInfoDlg::kAttempted);
    ASSERT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0].text, "TAKEN");
    // An error the dialog does not know is reported as not taken.
    EXPECT_FALSE(OfferError(23, 2));  // not the dialog's
    ui.Type(dlg, CUserInfoDlg::kPlayerId, "OTHER");
    link->sent.clear();
    // The refusal has to end the pending request, or this second OK would send nothing.
    ui.Click(dlg, IDOK);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 14}}));
}

TEST_F(UserInfoFixture, RandomIdTakesWhatTheHostChose) {
    ui.Click(dlg, CUserInfoDlg::kRandomId);
    ASSERT_EQ(link->sent.size(), 1u);
    // The host picks the id, so it reaches the field and g_User just through this record. The
    // dialog stays open because OK was not pressed.
    Offer(Body(13, 4).Player(1, 'A', "R42", "Me"));
    EXPECT_EQ(dlg.GetDlgItemText(CUserInfoDlg::kPlayerId), "R42");
    EXPECT_EQ(g_User.GetPlayerID(), "R42");
    EXPECT_TRUE(dlg.IsWindow());
}

// ---------------------------------------------------------------- the small dialogs

TEST_F(OnlineFixture, ComplaintAndPageReplaceControlCharacters) {
    CComplaintDlg complaint;
    ASSERT_TRUE(complaint.Create(nullptr));
    // A tab would be a control character inside the message; each dialog sends a blank in its
    // place.
    ui.Type(complaint, CComplaintDlg::kComplaint, "bad\tword");
    ui.Click(complaint, IDOK);
    CPageAssistantDlg page;
    ASSERT_TRUE(page.Create(nullptr));
    ui.Type(page, CPageAssistantDlg::kMessage, "help\tme");
    ui.Click(page, IDOK);
    const std::vector<std::string> bodies = SentBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(SentId(bodies[0]), (std::pair<int, int>{9, 13}));
    EXPECT_EQ(bodies[0][2], '!');  // an empty short string: length 0
    EXPECT_NE(bodies[0].find("bad word"), std::string::npos);
    EXPECT_EQ(SentId(bodies[1]), (std::pair<int, int>{9, 14}));
    EXPECT_NE(bodies[1].find("help me"), std::string::npos);
    EXPECT_FALSE(complaint.IsWindowVisible());
}

TEST_F(OnlineFixture, AfterActionReportAppendsToAnExistingFile) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "afteract.txt").string();
    {
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the dialog looks at the file.
        std::ofstream(path) << "before\n";
    }
    CAfterActionDlg dlg;
    dlg.m_strText = "report";
    ASSERT_TRUE(dlg.Create(nullptr));
    // The answer has to be set up first, because SaveTo asks its question in a modal window and
    // returns after it is closed. The cast relies on that window being a dialog.
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), kFileExistsAppend); });
    ASSERT_TRUE(dlg.SaveTo(path));
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    // The report follows directly on the old content, and no line end is added behind it.
    EXPECT_EQ(all.str(), "before\nreport");
}

// ---------------------------------------------------------------- the remaining handlers

TEST_F(OnlineFixture, AirfieldListSetsStatusOwnerAndLabels) {
    g_User.SetCountry(2);
    // A count of 2, then for each field its number, three bytes, a status value and a name. The
    // results fit status times 16 plus owner: 34 = 2 * 16 + 2 is damaged and owned by 2, 16 = 1 *
    // 16 + 0 is closed and neutral. The owner's letter goes in front of the name, and the last of
    // the three bytes is the maintenance.
    Deliver(Body(2, 0).Num2(2).Num2(1).Byte(80).Byte(70).Byte(60).Num5(34).Str("Hawkinge").Num2(2).Byte(1).Byte(2)
                .Byte(3).Num5(16).Str("Lympne"));
    ASSERT_EQ(g_MapObjects.entries.size(), 2u);
    const MapObject& a = g_MapObjects.entries[0];
    EXPECT_EQ(a.status, 2);  // damaged
    EXPECT_EQ(a.owner, 2);
    EXPECT_EQ(a.fuel, 80);
    EXPECT_EQ(a.maintenance, 60);
    EXPECT_EQ(a.name, "B:Hawkinge");
    EXPECT_EQ(g_MapObjects.entries[1].status, 1);  // closed
    EXPECT_EQ(g_MapObjects.entries[1].owner, 0);   // neutral
    EXPECT_EQ(g_MapObjects.entries[1].name, "N:Lympne");
    // The country as a letter: 64 + 2 is a capital B.
    EXPECT_EQ(g_MapOwnCountry, 64 + 2);
    // A list cut short changes nothing.
    Deliver(Body(2, 0).Num2(3).Num2(1).Byte(80));
    EXPECT_EQ(g_MapObjects.entries.size(), 2u);
    g_MapObjects = MapObjectList{};
}

TEST_F(OnlineFixture, SquadronInvitationsAreAnsweredAndDeclinedWithoutAQuestion) {
    // With no question set there is nobody to ask, so the invitation is declined with (7,1) and
    // noted in the room.
    Deliver(Body(7, 0).Str("ACE").Str("Aces"));
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(SentId(SentBody(link->sent[0])), (std::pair<int, int>{7, 1}));
    EXPECT_NE(RoomText().find("declined an invitation from ACE to join the Aces squadron"), std::string::npos);
    // Agrees to ACE alone, so the (7,2) below also shows that the sender is passed first.
    SetSquadronInviteQuestion([](const std::string& from, const std::string&) { return from == "ACE"; });
    link->sent.clear();
    Deliver(Body(7, 0).Str("ACE").Str("Aces"));
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(SentId(SentBody(link->sent[0])), (std::pair<int, int>{7, 2}));
    // The profile entry goes before the question: the function above would still accept, yet the
    // reply is a refusal.
    g_System.GetProfile().WriteProfileInt("Skyrend", "AutoDeclineSquadrons", 1);
    link->sent.clear();
    Deliver(Body(7, 0).Str("ACE").Str("Aces"));
    EXPECT_EQ(SentId(SentBody(link->sent[0])), (std::pair<int, int>{7, 1}));
    // Profile and question outlast the test, so both are put back.
    g_System.GetProfile().WriteProfileInt("Skyrend", "AutoDeclineSquadrons", 0);
    SetSquadronInviteQuestion(nullptr);
}

TEST_F(OnlineFixture, AnsweredWindowsOpenThroughTheirFactoryElseAreDropped) {
    // Without a factory the message is dropped, and the room must not hold an empty window.
    Deliver(Body(2, 9).Str("AB1"));
    EXPECT_EQ(room->OwnedWindowCount(), 0u);
    std::string seen;
    SetHostWindowFactory(CHostMsgId(2, 9), [&](CHostMessage m) {
        std::string cpid;
        // The id is already behind the read position, so the factory reads the player's id as the
        // first field.
        m.GetShortString(cpid);
        seen = cpid;
        return std::make_unique<CWnd>();
    });
    Deliver(Body(2, 9).Str("AB1"));
    EXPECT_EQ(seen, "AB1");
    // The room has taken ownership of the window the factory returned.
    EXPECT_EQ(room->OwnedWindowCount(), 1u);
    // The factory refers to the local string above, so it must not stay registered once the test
    // has ended.
    SetHostWindowFactory(CHostMsgId(2, 9), nullptr);
}
