// Player groups: the saved groups of the profile and their continuation keys, the group
// list's menu and commands, the squadron group, the Briefing Room's mission groups and the
// Group Information dialog.
#include <gtest/gtest.h>

#include "core/system.h"
#include "aircraft/aircraft_types.h"
#include "missions/mission.h"
#include "online/briefing_room.h"
#include "online/mission_group_info.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "frontend/hot_spots.h"
#include "online/tests/online_fixture.h"
#include "platform/base/profile.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/random_edits.h"

using namespace onlinetest;

namespace {

// A plain copy of a group's name and members, so that expected and loaded groups can be compared
// without owning a CPlayerGroup. The defaulted comparison includes the order of the members, so a
// test also fails when they come back rearranged.
struct Saved {
    std::string name;
    std::vector<std::string> members;
    bool operator==(const Saved&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Saved.
// A failed comparison then prints a group as "Kept" {A1 } instead of raw bytes.
void PrintTo(const Saved& s, std::ostream* os) {
    *os << '"' << s.name << "\" {";
    for (const std::string& m : s.members) *os << m << ' ';
    *os << '}';
}

// The group is filled through SetName and AddMember but belongs to no list yet; the caller owns
// it. Flags such as m_temporary keep their defaults, so a test sets them on the returned object
// before handing it on.
std::unique_ptr<CPlayerGroup> MakeGroup(const std::string& name, const std::vector<std::string>& members) {
    auto g = std::make_unique<CPlayerGroup>();
    g->SetName(name);
    for (const std::string& m : members) g->AddMember(m);
    return g;
}

// The groups of the map in key order (key 0 left out).
std::vector<Saved> MapGroups() {
    std::vector<Saved> out;
    for (const auto& [key, g] : g_groups)
        if (key != 0) out.push_back(Saved{g->GetDisplayName(), g->Members()});
    return out;
}

// Tests here work on the global map g_groups directly, without a list window. The sandbox is
// declared before the profile reference, so it is built first and outlives it. Because the map is
// global, it is cleared on both sides of a test.
struct GroupProfileTest : ::testing::Test {
    testsupport::CoreSandbox box;
    const CWinAppProfile& profile = g_System.GetProfile();
    void SetUp() override { g_groups.clear(); }
    void TearDown() override { g_groups.clear(); }
    // Moves the groups into the map under keys 1, 2, 3 and so on, in the order given. Key 0 is
    // left free for "All"; entries already in the map under other keys stay.
    void Enter(std::vector<std::unique_ptr<CPlayerGroup>> groups) {
        int32_t key = 1;
        for (auto& g : groups) g_groups[key++] = std::move(g);
    }
    // Saves the map, then loads it back.
    std::vector<Saved> RoundTrip() {
        SaveGroupINI(profile);
        // Saving leaves the map empty, so whatever MapGroups returns after the load was read from
        // the profile and is no leftover. A test that wants to look at the map after a save has to
        // load first.
        EXPECT_TRUE(g_groups.empty());
        LoadGroupINI(profile);
        return MapGroups();
    }
};

}  // namespace

TEST_F(GroupProfileTest, AGroupIsOneValueWithItsNameBlanksAsUnderscores) {
    std::vector<std::unique_ptr<CPlayerGroup>> groups;
    // The name holds a blank, and a blank also separates the tokens of the value. It is therefore
    // written as My_Wing, the first token, with ABC and DEFGH as the members behind it, and turned
    // back into "My Wing" on loading.
    groups.push_back(MakeGroup("My Wing", {"ABC", "DEFGH"}));
    Enter(std::move(groups));
    SaveGroupINI(profile);
    EXPECT_EQ(testsupport::Profile("Groups", "Group0"), "My_Wing ABC DEFGH");
    EXPECT_EQ(testsupport::Profile("Groups", "NumGroups"), "1");
    LoadGroupINI(profile);
    EXPECT_EQ(MapGroups(), (std::vector<Saved>{{"My Wing", {"ABC", "DEFGH"}}}));
    // The two numberings differ by one: the value names start at Group0, the map keys at 1, so
    // Group0 comes back under key 1.
    EXPECT_EQ(g_groups.begin()->first, 1);
}

TEST_F(GroupProfileTest, OnlyKeptPlainGroupsAreWritten) {
    std::vector<std::unique_ptr<CPlayerGroup>> groups;
    groups.push_back(MakeGroup("Kept", {"A1"}));
    groups.push_back(MakeGroup("Temp", {"A2"}));
    // The flags are set through groups.back() right after the push, because Enter moves the
    // pointers out of this vector.
    groups.back()->m_temporary = 1;
    groups.push_back(MakeGroup("Squad", {"A3"}));
    groups.back()->m_isSquadron = 1;
    groups.push_back(MakeGroup("Flight", {}));
    groups.back()->m_isMissionGroup = 1;
    Enter(std::move(groups));
    // Put in by hand since Enter starts at key 1. MapGroups skips key 0, but if "All" were written
    // to the profile it would be loaded under a key from 1 on and so show up in the comparison.
    g_groups[0] = MakeGroup("All", {});
    EXPECT_EQ(RoundTrip(), (std::vector<Saved>{{"Kept", {"A1"}}}));
}

TEST_F(GroupProfileTest, ALongMemberListContinuesUnderTheKeyWithAnX) {
    std::vector<std::string> members;
    // Ninety members from P1000 to P1089 take six characters apiece with their blank, 540 in
    // total. With at most 200 characters of text to a part, that needs Group0, Group0x and
    // Group0xx.
    for (int i = 0; i < 90; ++i) members.push_back("P" + std::to_string(1000 + i));
    std::vector<std::unique_ptr<CPlayerGroup>> groups;
    groups.push_back(MakeGroup("Big", members));
    Enter(std::move(groups));
    SaveGroupINI(profile);
    const std::string first = testsupport::Profile("Groups", "Group0");
    // Guards the substr below: for a shorter value, size() - 8 would wrap round to a huge position
    // and substr would throw.
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first.substr(first.size() - 8), " Group0x");
    // 200 characters of name and members, plus the 8 characters of " Group0x": the blank and the
    // seven letters of the continuation key.
    EXPECT_LE(first.size(), 200u + 8u);
    EXPECT_NE(testsupport::Profile("Groups", "Group0xx"), "<none>");  // 90 members need three parts
    LoadGroupINI(profile);
    EXPECT_EQ(MapGroups(), (std::vector<Saved>{{"Big", members}}));
}

TEST_F(GroupProfileTest, LoadingSkipsEmptyTokensAndNumbersGroupsInFileOrder) {
    profile.WriteProfileInt("Groups", "NumGroups", 2);
    // Splits into Red_Flight, A1, A2 and A3. The two commas in a row give no empty member, and the
    // underscore of the first token becomes a blank in the name.
    profile.WriteProfileString("Groups", "Group0", "Red_Flight A1,,A2;A3");
    profile.WriteProfileString("Groups", "Group1", "Blue B1 B2x");
    LoadGroupINI(profile);
    // This has to be an ASSERT: operator[] on a missing key would insert a null pointer, and the
    // next lines would dereference it.
    ASSERT_EQ(g_groups.size(), 2u);
    EXPECT_EQ(g_groups[1]->GetDisplayName(), "Red Flight");
    EXPECT_EQ(g_groups[1]->Members(), (std::vector<std::string>{"A1", "A2", "A3"}));
    // Only the exact continuation key continues: "B2x" is a member.
    EXPECT_EQ(g_groups[2]->Members(), (std::vector<std::string>{"B1", "B2x"}));
}

// A group without members whose name is a key of the section ("NumGroups", "Group3") ends
// its value with that name: saving again must delete no other key, and the continuation
// keys of the group behind it must go with it.
TEST_F(GroupProfileTest, AMemberlessGroupNamedLikeAKeyDeletesNoOtherKey) {
    std::vector<std::string> many;
    // Sixty members of five characters with their blank make 300, so this group needs two parts.
    // As the fourth group it is stored under Group3 and Group3x, exactly the names that two of the
    // groups before it bear.
    for (int i = 0; i < 60; ++i) many.push_back("M" + std::to_string(100 + i));
    std::vector<std::unique_ptr<CPlayerGroup>> groups;
    groups.push_back(MakeGroup("NumGroups", {}));
    groups.push_back(MakeGroup("Group3", {}));
    groups.push_back(MakeGroup("Group3x", {}));
    groups.push_back(MakeGroup("Long", many));
    Enter(std::move(groups));
    // The first save writes the values Group0=NumGroups, Group1=Group3 and Group2=Group3x. Taken
    // for continuation keys, these names would lead into the count and into the long group's own
    // keys.
    EXPECT_EQ(RoundTrip(), (std::vector<Saved>{{"NumGroups", {}}, {"Group3", {}}, {"Group3x", {}}, {"Long", many}}));
    ASSERT_NE(testsupport::Profile("Groups", "Group3x"), "<none>");
    // The long group goes: its continuation key must not stay behind.
    g_groups.erase(4);
    EXPECT_EQ(RoundTrip(), (std::vector<Saved>{{"NumGroups", {}}, {"Group3", {}}, {"Group3x", {}}}));
    // Three groups use Group0 to Group2 only. Both keys of the long group must be gone, although
    // the remaining values still spell their names.
    EXPECT_EQ(testsupport::Profile("Groups", "Group3"), "<none>");
    EXPECT_EQ(testsupport::Profile("Groups", "Group3x"), "<none>");
    EXPECT_EQ(testsupport::Profile("Groups", "NumGroups"), "3");
}

// Saving deletes the old groups' keys first; a member-less group's value is its name alone,
// which must not be taken for the name of a further key of the chain.
TEST_F(GroupProfileTest, SavingDeletesOnlyTheOldGroupsOwnKeys) {
    // Three kinds of key that a group's name can be mistaken for: the count, the key of the next
    // group, and a key in the same section that belongs to something else.
    for (const char* name : {"NumGroups", "Group1", "Squadron"}) {
        SCOPED_TRACE(name);
        g_groups.clear();
        // With neither key nor value given the whole section is cleared, so that no round sees the
        // values of the one before.
        profile.WriteProfileString("Groups", std::nullopt, std::nullopt);
        profile.WriteProfileString("Groups", "Squadron", "kept");  // a key the groups do not own
        profile.WriteProfileInt("Groups", "NumGroups", 2);
        profile.WriteProfileString("Groups", "Group0", name);
        profile.WriteProfileString("Groups", "Group1", "Second A1");
        LoadGroupINI(profile);
        EXPECT_EQ(MapGroups(), (std::vector<Saved>{{name, {}}, {"Second", {"A1"}}}));
        SaveGroupINI(profile);
        // This is the check that matters in the round named "Squadron": Group0 then holds just
        // that word, and following it as a continuation key would delete this entry.
        EXPECT_EQ(testsupport::Profile("Groups", "Squadron"), "kept");
        EXPECT_EQ(testsupport::Profile("Groups", "Group0"), name);
        EXPECT_EQ(testsupport::Profile("Groups", "Group1"), "Second A1");
        EXPECT_EQ(testsupport::Profile("Groups", "NumGroups"), "2");
    }
}

TEST_F(GroupProfileTest, SeededGroupsComeBackAsSaved) {
    // The seed is fixed, so a failure can be repeated and the round number from SCOPED_TRACE leads
    // to the same groups again.
    RandomEdits r(20261219);
    // Makes a word of low to high characters. Underscores are missing from the alphabet because
    // one in a name would come back as a blank and fail the comparison. A blank needs a character
    // on either side, so words of one or two characters get none.
    const auto word = [&](int low, int high, bool blanks) {
        static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string s;
        const int n = r.Pick(low, high);
        for (int i = 0; i < n; ++i) {
            // A blank neither first nor last nor twice: the name is one token on the file.
            if (blanks && i > 0 && i < n - 1 && s.back() != ' ' && r.Pick(0, 5) == 0) s += ' ';
            else s += kChars[r.Pick(0, 61)];
        }
        return s;
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        g_groups.clear();
        std::vector<Saved> expected;
        std::vector<std::unique_ptr<CPlayerGroup>> groups;
        const int count = r.Pick(0, 12);
        for (int i = 0; i < count; ++i) {
            // About one name in four may be up to 120 characters long, which leaves little room
            // for members in the first part and moves the place where the value is split.
            Saved s{word(1, r.Pick(0, 3) == 0 ? 120 : 14, true), {}};
            // About one group in five gets 30 to 120 members. At five characters and a blank, 120
            // members make 720 characters, so such groups can run over several continuation keys;
            // the others have 0 to 6 and include the member-less case.
            const int members = r.Pick(0, 4) == 0 ? r.Pick(30, 120) : r.Pick(0, 6);
            for (int m = 0; m < members; ++m) s.members.push_back(word(1, 5, false));
            groups.push_back(MakeGroup(s.name, s.members));
            // Now and then one that is not kept.
            if (r.Pick(0, 6) == 0) groups.back()->m_temporary = 1;
            else expected.push_back(s);
        }
        Enter(std::move(groups));
        // The count can be 0, and the groups marked temporary are absent from the expected list,
        // so the rounds also cover an empty profile and gaps between the kept groups.
        EXPECT_EQ(RoundTrip(), expected);
    }
}

TEST(GroupTokens, BlanksCommasSemicolonsAndLineFeedsSeparateAndEveryTokenIsTaken) {
    // A run of separators counts as one: "A,\nB" gives two tokens, not three, and a text of
    // separators alone gives an empty list. Blanks at the start or end add nothing either.
    const struct {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"A, B", {"A", "B"}},
        {"A,B;C\nD E", {"A", "B", "C", "D", "E"}},
        {",, ;\n", {}},
        {"  ABC  ", {"ABC"}},
        {"A,\nB", {"A", "B"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitGroupTokens(c.text), c.tokens) << c.text;
}

// ---------------------------------------------------------------- the group list

namespace {

// The group list beside a player list of three known players. Their ids are 2 to 4 but their rows
// 0 to 2, and the methods under test differ in what they take: AddPlayer and RemovePlayer get a
// player id, CreateGroup gets rows of the player list. Row 1 is therefore P3, while id 2 is P2.
struct GroupListFixture : OnlineFixture {
    CPlayerList players;
    std::unique_ptr<CGroupList> groups;
    void SetUp() override {
        OnlineFixture::SetUp();
        ASSERT_TRUE(players.Create(RECT{0, 0, 160, 100}, nullptr, CPlayerList::kId));
        g_pPlayerRows = &players;
        groups = std::make_unique<CGroupList>();
        ASSERT_TRUE(groups->Create(RECT{0, 110, 160, 200}, nullptr, CGroupList::kId));
        for (int16_t id = 2; id <= 4; ++id) players.AddItem(Known(id, "P" + std::to_string(id), "h" + std::to_string(id)));
    }
    void TearDown() override {
        // The group list is destroyed while g_pPlayerRows still points at the player list; only
        // then is the pointer cleared, before the player list itself goes with the fixture.
        groups.reset();
        g_pPlayerRows = nullptr;
        OnlineFixture::TearDown();
    }
    // Registers a player in g_KnownPlayers, which owns the item; the returned pointer is good only
    // while that entry stays. Using an id twice replaces and destroys the earlier item. snprintf
    // cuts texts that are too long for their field and keeps them terminated.
    CPlayerItem* Known(int16_t id, const std::string& cpid, const std::string& handle) {
        PlayerDirEntry e{};
        e.playerId = id;
        e.country = 'A';
        std::snprintf(e.cpid, sizeof e.cpid, "%s", cpid.c_str());
        std::snprintf(e.handle, sizeof e.handle, "%s", handle.c_str());
        g_KnownPlayers[id] = std::make_unique<CPlayerItem>(e);
        return g_KnownPlayers[id].get();
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (int32_t r = 0; r < groups->GetCount(); ++r) out.push_back(groups->GetText(r));
        return out;
    }
    // Hands the group over to the list and returns its row. The row is a snapshot: a later group
    // may be inserted above it.
    int32_t Add(const std::string& name, const std::vector<std::string>& members) {
        return groups->AddGroup(MakeGroup(name, members));
    }
    // The squadron member list as the host sends it, through the room.
    void Squadron(const std::string& leader, const std::string& name, const std::vector<std::string>& members) {
        // The count covers only the members that follow, not the leader, who is sent ahead in a
        // string of his own. In these tests the user is ME1, so whether ME1 is leader, member or
        // absent decides what the list does.
        Body b(7, 4);
        b.Str(leader).Str(name).Byte(static_cast<int32_t>(members.size()));
        for (const std::string& m : members) b.Str(m);
        Deliver(b);
    }
    // Builds the menu anew on every call, so the flags reflect the context row and the group as
    // they are at that moment.
    UINT MenuState(UINT command) {
        CArenaMenu menu;
        menu.CreatePopupMenu();
        groups->BuildMenu(menu);
        for (const CMenu::Item& item : menu.Items())
            if (item.id == command) return item.flags;
        // A command missing from the menu gives a value with all sixteen bits set, so it reads as
        // greyed.
        return 0xFFFFu;
    }
};

}  // namespace

TEST_F(GroupListFixture, TheMenuOffersWhatTheRowAllows) {
    const int32_t plain = Add("Plain", {"P2"});
    Squadron("ME1", "Aces", {"P3"});
    // Rows are looked up by name after both groups are in, because the squadron's row can push
    // "Plain" down from the row Add returned.
    const int32_t squadRow = groups->FindRowBeginning("Aces");
    ASSERT_GE(squadRow, 0);
    const struct {
        const char* what;
        int32_t row;
        bool info, del, temp;
    } cases[] = {
        {"All", 0, false, false, false},
        {"a plain group", groups->FindRowBeginning("Plain"), true, true, true},
        {"the squadron", squadRow, true, false, false},
        {"below the rows", -1, false, false, false},
    };
    (void)plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The menu works on the context row, not on the selection. The squadron offers its
        // information only, since its members come from the host; "All" and the place below the
        // rows offer none of the three.
        groups->SetContextRow(c.row);
        EXPECT_EQ((MenuState(CGroupList::kCmdGroupInfo) & MF_GRAYED) == 0, c.info);
        EXPECT_EQ((MenuState(CGroupList::kCmdGroupDelete) & MF_GRAYED) == 0, c.del);
        EXPECT_EQ((MenuState(CGroupList::kCmdGroupTemp) & MF_GRAYED) == 0, c.temp);
    }
}

TEST_F(GroupListFixture, TemporaryToggleDeleteAndTheDeleteKey) {
    Add("Keep", {"P2"});
    Add("Gone", {"P3"});
    groups->SetContextRow(groups->FindRowBeginning("Keep"));
    groups->OnCommand(CGroupList::kCmdGroupTemp, 0);
    EXPECT_EQ(groups->GetGroupOfRow(groups->FindRowBeginning("Keep"))->m_temporary, 1);
    EXPECT_NE(MenuState(CGroupList::kCmdGroupTemp) & MF_CHECKED, 0u);
    // The command is a toggle, so the second call takes the mark away again and the group counts
    // as one to be kept.
    groups->OnCommand(CGroupList::kCmdGroupTemp, 0);
    EXPECT_EQ(groups->GetGroupOfRow(groups->FindRowBeginning("Keep"))->m_temporary, 0);
    groups->SetContextRow(groups->FindRowBeginning("Gone"));
    groups->OnCommand(CGroupList::kCmdGroupDelete, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "Keep"}));
    // The Delete character deletes the selected group; "All" never goes.
    groups->SetCurSel(1);
    groups->SendMessage(WM_CHAR, 46, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All"}));
    groups->SetCurSel(0);
    groups->SendMessage(WM_CHAR, 46, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All"}));
}

TEST_F(GroupListFixture, TheSquadronGroupFollowsTheHostsList) {
    Squadron("L1", "Aces", {"ME1", "P3"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "Aces"}));
    ASSERT_NE(groups->GetSquadronGroup(), nullptr);
    // The leader is put in front of the members the host listed, so the list of two gives a group
    // of three.
    EXPECT_EQ(groups->GetSquadronGroup()->Members(), (std::vector<std::string>{"L1", "ME1", "P3"}));
    EXPECT_FALSE(groups->UserLeadsSquadron());
    // Renamed, the user now the leader.
    Squadron("ME1", "Bees", {"P4"});
    // A new list replaces the squadron group rather than adding a second one: the row "Aces" is
    // gone, and L1, who led before, leaves no trace.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "Bees"}));
    EXPECT_TRUE(groups->UserLeadsSquadron());
    // Group Info on it asks the host for the squadron.
    link->sent.clear();
    groups->SetContextRow(1);
    groups->OnGroupInfo();
    ASSERT_EQ(SentBodies().size(), 1u);
    EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{7, 9}));
    EXPECT_NE(SentBodies()[0].find("ME1"), std::string::npos);
    // Adding to it selects "All" instead.
    groups->SetCurSel(1);
    // The squadron's membership is the host's to decide, so a player is not added locally; the
    // selection moves to row 0 instead.
    groups->AddPlayer(2);
    EXPECT_EQ(groups->GetCurSel(), 0);
    // A list without the user, and a count of 0, remove it.
    Squadron("L1", "Bees", {"P4"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All"}));
    EXPECT_EQ(groups->GetSquadronGroup(), nullptr);
    // The group is already gone at this point, so this also shows that a list with a count of 0
    // does not create one.
    Squadron("L1", "Aces", {});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All"}));
}

TEST_F(GroupListFixture, RemovingTheLastMemberDeletesAPlainGroup) {
    Add("Pair", {"P2"});
    groups->SetCurSel(1);
    // RemovePlayer takes the player out of the selected group. P2 was its only member, so the
    // group is deleted with its row, and no row stays selected: the list box reports -1. Mission
    // groups behave differently and stay when empty.
    groups->RemovePlayer(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All"}));
    EXPECT_EQ(groups->GetCurSel(), -1);
}

TEST_F(GroupListFixture, GroupInformationRenamesAddsAndRemoves) {
    Add("Old", {"P2"});
    // The dialog opens for the context row, as the next test shows by setting no selection. The
    // selection is set here as well because the end of the test checks that the renamed row is
    // still selected.
    groups->SetCurSel(1);
    groups->SetContextRow(1);
    groups->OnGroupInfo();
    // The dialog is owned by the room and stays open after OnGroupInfo returns. The cast gives
    // null if the newest window is of another kind, and the ASSERT then ends the test before the
    // pointer is used.
    auto* dlg = dynamic_cast<CGroupInfoDlg*>(room->LatestOwnedWindow());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDlgItemText(CGroupInfoDlg::kName), "Old");
    // The help page is found by number: 0x20000 is 131072, plus 158 makes 131230, so the file is
    // 131230.html. The help folder setting is put back right after the click because it would
    // otherwise still name a temporary folder.
    testsupport::TempDir help;
    help.Write(std::to_string(0x20000 + 158) + ".html", "<html>groups</html>");
    ui::SetHelpFolder(help.str());
    ui.Click(*dlg, CGroupInfoDlg::kHelp);
    ui::SetHelpFolder("");
    ASSERT_EQ(ui.HelpPagesOpened().size(), 1u);
    EXPECT_NE(ui.HelpPagesOpened()[0].find(std::to_string(0x20000 + 158)), std::string::npos);
    // Add: every token is taken, each cut to 5 characters.
    ui.OnNextModal([&](CWnd& w) {
        auto& add = static_cast<CDialog&>(w);
        ui.Type(add, CAddPlayersDlg::kText, "P3, P4;LONGNAME");
        ui.Click(add, IDOK);
    });
    // This click runs the modal "Add Players" dialog and comes back only once that is closed. The
    // handler that types and presses OK therefore has to be registered before it.
    ui.Click(*dlg, CGroupInfoDlg::kAdd);
    const CPlayerGroup* g = groups->GetGroupOfRow(1);
    EXPECT_EQ(g->Members(), (std::vector<std::string>{"P2", "P3", "P4", "LONGN"}));
    EXPECT_EQ(CListBox(dlg, CGroupInfoDlg::kMembers).GetCount(), 4);
    // The player list shows the group's members selected.
    EXPECT_EQ(players.SelectedIds().size(), 3u);
    // Remove: No keeps, Yes removes the selected line.
    ui.Select(*dlg, CGroupInfoDlg::kMembers, 0);
    // The answer must be waiting before the click, since the question is asked inside it. The line
    // is selected again before the second try so that the check does not depend on the selection
    // surviving the first.
    ui.AnswerMessageBox(IDNO);
    ui.Click(*dlg, CGroupInfoDlg::kRemove);
    EXPECT_EQ(g->Members().size(), 4u);
    ui.Select(*dlg, CGroupInfoDlg::kMembers, 0);
    ui.AnswerMessageBox(IDYES);
    ui.Click(*dlg, CGroupInfoDlg::kRemove);
    EXPECT_EQ(g->Members(), (std::vector<std::string>{"P3", "P4", "LONGN"}));
    // OK renames the row, which stays selected.
    ui.Type(*dlg, CGroupInfoDlg::kName, "New");
    ui.Click(*dlg, IDOK);
    EXPECT_FALSE(dlg->IsWindow());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "New"}));
    EXPECT_EQ(groups->GetCurSel(), 1);
}

TEST_F(GroupListFixture, ARenameWhoseRowIsGoneKeepsTheDialogOpen) {
    Add("Old", {"P2"});
    groups->SetContextRow(1);
    groups->OnGroupInfo();
    auto* dlg = dynamic_cast<CGroupInfoDlg*>(room->LatestOwnedWindow());
    ASSERT_NE(dlg, nullptr);
    // SetName alone does not touch the list, so the row still reads "Old" while the group is
    // called "Other". The dialog looks for the row by the group's present name, finds none and
    // gives up the rename without closing.
    groups->GetGroupOfRow(1)->SetName("Other");  // the row text no longer begins with it
    ui.Type(*dlg, CGroupInfoDlg::kName, "New");
    ui.Click(*dlg, IDOK);
    EXPECT_TRUE(dlg->IsWindow());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "Old"}));
    // An empty name is not taken either.
    ui.Type(*dlg, CGroupInfoDlg::kName, "  ");
    ui.Click(*dlg, IDOK);
    EXPECT_TRUE(dlg->IsWindow());
}

// ---------------------------------------------------------------- mission groups

namespace {

// The user in the Briefing Room with a mission of two groups: "Red" (two planes, AB1 and
// CD2) and "Blue" (none).
struct MissionGroupFixture : GroupListFixture {
    std::unique_ptr<CMission> mission;
    // The order counts: the mission and its global pointers come first, because mission groups
    // read their names and members from it, then the room, and the list is reset last, when the
    // current room is already the Briefing Room.
    void SetUp() override {
        GroupListFixture::SetUp();
        mission = std::make_unique<CMission>();
        g_pMission = mission.get();
        g_pMissionCore = mission->GetCore();
        while (mission->GetCore()->groupCount < 2) ASSERT_EQ(mission->AddGroup(-1), 0);
        // The loop above only fills up to two groups, so this catches a new mission that begins
        // with more.
        ASSERT_EQ(mission->GetCore()->groupCount, 2);
        mission->SetGroupName(0, "Red");
        mission->SetGroupName(1, "Blue");
        GroupPlan* red = mission->GetCore()->Plan(0, 0);
        red->planeCount = 2;
        red->planeType = 12;
        red->fuel = 80;
        red->bombs = 0;
        // Airfields are numbered from 1: 2 is "Manston", the second of the user's fields in the
        // dialog tests. The recovery field of 0 below means that none has been set.
        red->baseAirfield = 2;
        red->recoveryAirfield = 0;
        mission->SetCallSign(0, 0, 0, "AB1");
        mission->SetCallSign(0, 0, 1, "CD2");
        mission->GetCore()->Plan(1, 0)->planeCount = 0;
        RegisterMissionStrings();
        g_RoomRegistry.clear();
        // The new room is built while the old one still exists; the assignment then destroys the
        // old one. Both global room pointers have to be set anew before anything uses them.
        room = std::make_unique<CBriefingRoom>();
        g_pOnlineRoom = room.get();
        g_pCurrentRoom = room.get();
        ASSERT_EQ(room->GetTitle(), "Briefing Room");
        groups->ResetContent();
        for (int16_t index = 0; index < 2; ++index) {
            auto g = std::make_unique<CPlayerGroup>();
            // Flag and index are set before AddGroup, because the group has no name of its own:
            // the text of its row comes from the mission group with that index.
            g->m_isMissionGroup = 1;
            g->m_missionGroupIndex = index;
            groups->AddGroup(std::move(g));
        }
    }
    void TearDown() override {
        g_pCurrentRoom = nullptr;
        // The list goes before the room and the mission, so that its mission groups do not outlive
        // the data they refer to.
        groups.reset();
        room.reset();
        g_RoomRegistry.clear();
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
        mission.reset();
        GroupListFixture::TearDown();
    }
    // The host names the briefing's officer (4,5): the user or another player.
    void Officer(bool user) { Deliver(Body(4, 5).Num2(user ? static_cast<int32_t>(g_User.GetPlayerNumber()) : 3)); }
    CPlayerGroup* Group(const std::string& name) { return groups->GetGroupOfRow(groups->FindRowBeginning(name)); }
};

}  // namespace

TEST_F(MissionGroupFixture, MembersAreTheCallSignsOfTheGroupsPlanes) {
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"}));
    CPlayerGroup* red = Group("Red");
    CPlayerGroup* blue = Group("Blue");
    EXPECT_EQ(red->Members(), (std::vector<std::string>{"AB1", "CD2"}));
    EXPECT_TRUE(red->HasMember("CD2"));
    EXPECT_TRUE(blue->IsEmpty());
    // A player flies in one mission group only.
    blue->AddMember("AB1");
    // AddMember on a mission group assigns a plane of the mission. AB1 already flew in "Red", so
    // he is taken out there first and Red's plane count falls from 2 to 1.
    EXPECT_EQ(blue->Members(), (std::vector<std::string>{"AB1"}));
    EXPECT_EQ(red->Members(), (std::vector<std::string>{"CD2"}));
    EXPECT_EQ(mission->GetCore()->Plan(0, 0)->planeCount, 1);
    // The last plane takes the place of a removed one; an empty mission group stays.
    blue->AddMember("EF3");
    blue->AddMember("GH4");
    blue->RemoveMember("AB1");
    // Planes 0 to 2 were AB1, EF3 and GH4. Removing plane 0 moves the last one into its place,
    // giving GH4, EF3, so the members do not keep their order.
    EXPECT_EQ(blue->Members(), (std::vector<std::string>{"GH4", "EF3"}));
    red->RemoveMember("CD2");
    EXPECT_TRUE(red->IsEmpty());
    groups->SetCurSel(groups->FindRowBeginning("Red"));
    groups->RemovePlayer(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"}));
    // Renaming renames the mission's group.
    red->SetName("Crimson");
    EXPECT_EQ(mission->GetGroupName(0), "Crimson");
    EXPECT_EQ(red->GetDisplayName(), "Crimson");
}

TEST_F(MissionGroupFixture, OnlyTheOfficerDeletesAMissionGroupAndTheOthersMoveDown) {
    groups->SetContextRow(groups->FindRowBeginning("Red"));
    groups->OnGroupDelete();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"}));
    Officer(true);
    // Being the officer is not enough: in scenario state 2 the delete is refused as well. Only the
    // third try, as officer in state 0, goes through.
    g_scenarioState = 2;
    groups->OnGroupDelete();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Red"}));
    g_scenarioState = 0;
    groups->OnGroupDelete();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue"}));
    EXPECT_EQ(mission->GetCore()->groupCount, 1);
    // Deleting group 0 closes the gap in the mission, so "Blue" moves from index 1 to 0. Its list
    // entry has to follow, or it would show another group's planes.
    EXPECT_EQ(Group("Blue")->m_missionGroupIndex, 0);
    EXPECT_EQ(mission->GetGroupName(0), "Blue");
}

TEST_F(MissionGroupFixture, ANewGroupInTheBriefingRoomIsANewGroupOfTheMission) {
    players.SetSel(0, true);
    players.SetSel(1, true);
    // The arguments are rows of the player list, so 0 and 1 stand for P2 and P3. Groups 0 and 1
    // exist already; the new one gets index 2, and its name is the one the mission gives it.
    const int32_t row = groups->CreateGroup({0, 1});
    ASSERT_GE(row, 0);
    const CPlayerGroup* g = groups->GetGroupOfRow(row);
    ASSERT_TRUE(g->m_isMissionGroup);
    EXPECT_EQ(g->m_missionGroupIndex, 2);
    EXPECT_EQ(mission->GetCore()->groupCount, 3);
    EXPECT_EQ(g->GetDisplayName(), "Group 1");
    EXPECT_EQ(g->Members(), (std::vector<std::string>{"P2", "P3"}));
}

TEST_F(MissionGroupFixture, LeavingTheBriefingRefillsTheKeptGroupsWithFreshKeys) {
    // Before the briefing: a kept group under key 1.
    groups.reset();
    g_groups.clear();
    // The list is created anew with no current room, so that it starts as it would outside a
    // briefing, with "All" in row 0 and the kept group behind it.
    g_pCurrentRoom = nullptr;
    groups = std::make_unique<CGroupList>();
    ASSERT_TRUE(groups->Create(RECT{0, 110, 160, 200}, nullptr, CGroupList::kId));
    Add("Kept", {"P2"});
    // Entering the Briefing Room empties the list; its mission groups come in.
    g_pCurrentRoom = room.get();
    groups->ResetContent();
    EXPECT_TRUE(Rows().empty());
    auto g = std::make_unique<CPlayerGroup>();
    // The index is left at its default, which is group 0, so the row reads "Red".
    g->m_isMissionGroup = 1;
    groups->AddGroup(std::move(g));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Red"}));
    // Back in a ready room from the briefing (room 10001).
    room->m_strTitle = "Ready Room";
    // The same room object is made to pass for a ready room entered from the briefing, by its
    // title and its previous room number. g_pCurrentRoom still points at it when the list is
    // reset.
    room->SetPreviousRoomAndNumber(10001, nullptr);
    groups->ResetContent();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"All", "Kept"}));
    for (const auto& [key, group] : g_groups) EXPECT_FALSE(group->m_isMissionGroup);
    // A row's item data is the key of its group in g_groups. If the refill did not move the next
    // free key on, "Later" would get the key of "Kept" and replace it in the map.
    const int32_t kept = groups->GetItemData(1);
    const int32_t fresh = groups->GetItemData(Add("Later", {"P3"}));
    EXPECT_NE(kept, fresh);
}

// ---------------------------------------------------------------- Group Information of a mission group

namespace {

struct MissionGroupInfoFixture : MissionGroupFixture {
    MapWorld world;
    void SetUp() override {
        MissionGroupFixture::SetUp();
        std::string error;
        // The plane catalogue lasts beyond one test, so it is loaded only when no earlier test has
        // done so.
        if (!PlaneCatalogueLoaded()) {
            ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        }
        g_User.SetCountry(1);
    }
    CMissionGroupInfoDlg* Open(const std::string& name) {
        groups->SetCurSel(groups->FindRowBeginning(name));
        groups->SetContextRow(groups->FindRowBeginning(name));
        groups->OnGroupInfo();
        return dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
    }
    std::vector<std::string> Entries(CDialog& dlg, int id) {
        std::vector<std::string> out;
        CComboBox list(&dlg, id);
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetLBText(i));
        return out;
    }
    std::string Chosen(CDialog& dlg, int id) {
        CComboBox list(&dlg, id);
        return list.GetCurSel() < 0 ? std::string() : list.GetLBText(list.GetCurSel());
    }
    // Searches by item data because position and type number differ: the list starts at type 2 and
    // leaves out the types that are not offered. Returns -1 for a type that is not in the list.
    int IndexOfType(CDialog& dlg, int type) {
        CComboBox list(&dlg, CMissionGroupInfoDlg::kPlane);
        for (int i = 0; i < list.GetCount(); ++i)
            if (static_cast<int>(list.GetItemData(i)) == type) return i;
        return -1;
    }
    // Reads the plan stored in the mission, not the dialog's controls, so a check before OK shows
    // whether something was written too early.
    const GroupPlan& Red() const { return *mission->GetCore()->Plan(0, 0); }
    // The dialog's Add, with that text typed into "Add Players to Group".
    void AddTyped(CMissionGroupInfoDlg& dlg, const std::string& text) {
        ui.OnNextModal([&](CWnd& w) {
            auto& add = static_cast<CDialog&>(w);
            ui.Type(add, CAddPlayersDlg::kText, text);
            ui.Click(add, IDOK);
        });
        ui.Click(dlg, CMissionGroupInfoDlg::kAdd);
    }
};

// The editing controls of the dialog.
constexpr int kEditing[] = {CMissionGroupInfoDlg::kAdd,  CMissionGroupInfoDlg::kRemove, CMissionGroupInfoDlg::kHome,
                            CMissionGroupInfoDlg::kFinal, CMissionGroupInfoDlg::kFuel,  CMissionGroupInfoDlg::kBombs,
                            CMissionGroupInfoDlg::kName,  CMissionGroupInfoDlg::kPlane};

}  // namespace

TEST_F(MissionGroupInfoFixture, OpeningShowsThePlanAndAFinalFieldOfNoneIsTheHomeField) {
    CMissionGroupInfoDlg* dlg = Open("Red");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetDialogId(), 248);
    EXPECT_EQ(dlg->GetDlgItemText(CMissionGroupInfoDlg::kName), "Red");
    EXPECT_EQ(dlg->GetDlgItemText(CMissionGroupInfoDlg::kFuel), "80");
    EXPECT_EQ(dlg->GetDlgItemText(CMissionGroupInfoDlg::kBombs), "0");
    // The user's own country's fields, the plan's home field chosen in both lists.
    EXPECT_EQ(Entries(*dlg, CMissionGroupInfoDlg::kHome), (std::vector<std::string>{"Biggin Hill", "Manston"}));
    EXPECT_EQ(Chosen(*dlg, CMissionGroupInfoDlg::kHome), "Manston");
    // The plan's recovery field is 0, so the list shows the home field, number 2, in its place.
    // This is display only; opening the dialog does not store it.
    EXPECT_EQ(Chosen(*dlg, CMissionGroupInfoDlg::kFinal), "Manston");
    char name[64] = {};
    LoadPlaneTypeName(12, name, sizeof name);
    EXPECT_EQ(Chosen(*dlg, CMissionGroupInfoDlg::kPlane), name);
    EXPECT_EQ(IndexOfType(*dlg, 0), -1);  // types from 2 on
    for (int type = 2; type < kPlaneTypeTotal; ++type)
        EXPECT_EQ(IndexOfType(*dlg, type) >= 0, (GetPlaneCapabilities(type) & kCapNotOffered) == 0) << type;
    EXPECT_EQ(CListBox(dlg, CMissionGroupInfoDlg::kMembers).GetCount(), 2);
    EXPECT_EQ(dlg->MaxBombs(), MaxBombsOfType(12));
}

TEST_F(MissionGroupInfoFixture, SomeoneElseSeesEverythingAndChangesNothing) {
    for (const int32_t scenario : {0, 2}) {
        SCOPED_TRACE(scenario);
        // Two different reasons for a read-only dialog: in state 0 another player is the officer,
        // in state 2 the user is the officer but the scenario no longer allows changes.
        Officer(scenario != 0);
        g_scenarioState = scenario;
        CMissionGroupInfoDlg* dlg = Open("Red");
        ASSERT_NE(dlg, nullptr);
        for (const int id : kEditing) EXPECT_FALSE(dlg->FindControl(id)->enabled) << id;
        EXPECT_EQ(dlg->GetDlgItemText(CMissionGroupInfoDlg::kFuel), "80");
        ui.Click(*dlg, IDOK);
        EXPECT_FALSE(dlg->IsWindow());
        EXPECT_EQ(Red().fuel, 80);
        // OK closes the dialog without storing. The final field's list showed "Manston", so a
        // write would have turned this 0 into 2.
        EXPECT_EQ(Red().recoveryAirfield, 0);
    }
    g_scenarioState = 0;
}

TEST_F(MissionGroupInfoFixture, TheOfficersValuesAreStoredWithinTheirLimits) {
    Officer(true);
    // Takes the first type that is offered and can carry bombs, so the test does not depend on a
    // particular plane of the catalogue. If there is none, the -1 fails the ASSERT below.
    int bomber = -1;
    for (int type = 2; type < kPlaneTypeTotal && bomber < 0; ++type)
        if ((GetPlaneCapabilities(type) & kCapNotOffered) == 0 && MaxBombsOfType(type) > 0) bomber = type;
    ASSERT_GT(bomber, 0);
    const int32_t maxBombs = MaxBombsOfType(bomber);
    // Fuel is held to 0 to 100 and bombs to 0 up to the chosen plane's limit: 150 is stored as 100
    // and -1 as 0, while 55 passes unchanged. Values out of range do not keep the dialog open.
    const struct {
        const char* fuel;
        const char* bombs;
        int32_t storedFuel, storedBombs;
    } cases[] = {
        {"150", "-3", 100, 0},
        {"-1", "9999", 0, maxBombs},
        {"55", "1", 55, std::min<int32_t>(1, maxBombs)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuel);
        CMissionGroupInfoDlg* dlg = Open("Red");
        ASSERT_NE(dlg, nullptr);
        for (const int id : kEditing) EXPECT_TRUE(dlg->FindControl(id)->enabled) << id;
        // The plane is chosen first because the limit for bombs follows the choice at once, before
        // OK stores the type.
        ui.Select(*dlg, CMissionGroupInfoDlg::kPlane, IndexOfType(*dlg, bomber));
        EXPECT_EQ(dlg->MaxBombs(), maxBombs);
        ui.Select(*dlg, CMissionGroupInfoDlg::kFinal, 0);
        ui.Type(*dlg, CMissionGroupInfoDlg::kFuel, c.fuel);
        ui.Type(*dlg, CMissionGroupInfoDlg::kBombs, c.bombs);
        ui.Click(*dlg, IDOK);
        EXPECT_FALSE(dlg->IsWindow());
        EXPECT_EQ(Red().fuel, c.storedFuel);
        EXPECT_EQ(Red().bombs, c.storedBombs);
        EXPECT_EQ(Red().planeType, bomber);
        EXPECT_EQ(Red().baseAirfield, 2);
        // Entry 0 of the list was chosen; airfield numbers start at 1, so it is stored as 1.
        EXPECT_EQ(Red().recoveryAirfield, 1);
    }
    // In a joined scenario the home field is fixed.
    g_scenarioState = 1;
    CMissionGroupInfoDlg* dlg = Open("Red");
    EXPECT_FALSE(dlg->FindControl(CMissionGroupInfoDlg::kHome)->enabled);
    EXPECT_TRUE(dlg->FindControl(CMissionGroupInfoDlg::kFinal)->enabled);
    // The state is global and would carry over into later tests.
    g_scenarioState = 0;
}

TEST_F(MissionGroupInfoFixture, AValueThatIsNoNumberOrARenameWithoutItsRowKeepsTheDialogOpen) {
    Officer(true);
    CMissionGroupInfoDlg* dlg = Open("Red");
    ASSERT_NE(dlg, nullptr);
    ui.Type(*dlg, CMissionGroupInfoDlg::kFuel, "lots");
    ui.Click(*dlg, IDOK);
    EXPECT_TRUE(dlg->IsWindow());
    ui.Type(*dlg, CMissionGroupInfoDlg::kFuel, "20");
    // Renames the mission's group behind the dialog's back. The dialog then looks for a row
    // beginning with "Scarlet" and finds none.
    mission->SetGroupName(0, "Scarlet");  // the row still shows "Red"
    ui.Type(*dlg, CMissionGroupInfoDlg::kName, "Crimson");
    ui.Click(*dlg, IDOK);
    EXPECT_TRUE(dlg->IsWindow());
    // The fuel of 20 was valid by now, yet it is not stored: a rename that fails leaves the plan
    // as it was, so OK takes effect as a whole or not at all.
    EXPECT_EQ(Red().fuel, 80);
    EXPECT_EQ(mission->GetGroupName(0), "Scarlet");
    // With its row found the rename goes through and the values are stored.
    mission->SetGroupName(0, "Red");
    // The texts typed before are still in the open dialog, so this second OK applies both
    // "Crimson" and the fuel of 20.
    ui.Click(*dlg, IDOK);
    EXPECT_FALSE(dlg->IsWindow());
    EXPECT_EQ(mission->GetGroupName(0), "Crimson");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blue", "Crimson"}));
    EXPECT_EQ(Red().fuel, 20);
}

TEST_F(MissionGroupInfoFixture, AddAndRemoveChangeThePlanes) {
    Officer(true);
    CMissionGroupInfoDlg* dlg = Open("Blue");
    ASSERT_NE(dlg, nullptr);
    // AB1 flies in "Red" and is moved over, leaving CD2 there; XY7 is no known player and is taken
    // all the same.
    AddTyped(*dlg, "AB1, XY7");
    EXPECT_EQ(Group("Blue")->Members(), (std::vector<std::string>{"AB1", "XY7"}));
    EXPECT_EQ(Group("Red")->Members(), (std::vector<std::string>{"CD2"}));
    ui.Select(*dlg, CMissionGroupInfoDlg::kMembers, 0);
    ui.AnswerMessageBox(IDYES);
    ui.Click(*dlg, CMissionGroupInfoDlg::kRemove);
    EXPECT_EQ(Group("Blue")->Members(), (std::vector<std::string>{"XY7"}));
    EXPECT_EQ(mission->GetCore()->Plan(1, 0)->planeCount, 1);
}

namespace {

// The (4,26) memberships the user sent: mission group index and CPID.
std::vector<std::pair<int, std::string>> SentMemberships(OnlineFixture& f) {
    std::vector<std::pair<int, std::string>> out;
    // Goes through everything sent since the link was last cleared, so the results of successive
    // calls in a test grow and the expected lists repeat the earlier entries.
    for (const std::string& b : f.SentBodies()) {
        if (SentId(b) != std::make_pair(4, 26)) continue;
        CHostMessage m;
        m.FromText(b);
        // Skips the two id numbers at the front of the body, already compared above; the group
        // index and the CPID follow.
        m.SetPosition(2);
        int16_t group = -1;
        std::string cpid;
        m.GetByte(group).GetShortString(cpid);
        out.emplace_back(group, cpid);
    }
    return out;
}

}  // namespace

TEST_F(MissionGroupInfoFixture, TheOfficersGroupListChoicesAreToldToTheBriefing) {
    using Sent = std::vector<std::pair<int, std::string>>;
    Officer(true);
    // A Ctrl-click on a player row with Blue selected, a drop of a row on the list (a new
    // mission group), and Group Information's Add.
    groups->SetCurSel(groups->FindRowBeginning("Blue"));
    groups->AddPlayer(2);
    // AddPlayer got the player id 2, which is P2, and "Blue" is mission group 1. In the next step
    // the list gets row 1, which is P3, and the new group has index 2.
    EXPECT_EQ(SentMemberships(*this), (Sent{{1, "P2"}}));
    ASSERT_GE(groups->CreateGroup({1}), 0);
    EXPECT_EQ(SentMemberships(*this), (Sent{{1, "P2"}, {2, "P3"}}));
    CMissionGroupInfoDlg* dlg = Open("Red");
    ASSERT_NE(dlg, nullptr);
    AddTyped(*dlg, "XY7");
    EXPECT_EQ(SentMemberships(*this), (Sent{{1, "P2"}, {2, "P3"}, {0, "XY7"}}));
    // A full group takes nobody, and nothing is told.
    mission->GetCore()->Plan(0, 0)->planeCount = kMaxGroupPlanes;
    groups->SetCurSel(groups->FindRowBeginning("Red"));
    groups->AddPlayer(4);
    EXPECT_EQ(SentMemberships(*this).size(), 3u);
}

TEST_F(MissionGroupInfoFixture, SomeoneElsesGroupListChoicesTellNobody) {
    Officer(false);
    groups->SetCurSel(groups->FindRowBeginning("Blue"));
    groups->AddPlayer(2);
    // The change is made in the user's own copy of the mission even though he is not the officer;
    // only the messages to the briefing are left out.
    EXPECT_TRUE(Group("Blue")->HasMember("P2"));
    ASSERT_GE(groups->CreateGroup({1}), 0);
    EXPECT_TRUE(SentMemberships(*this).empty());
}

TEST_F(MissionGroupInfoFixture, NewGroupMakesAMissionGroupOfTheChosenPlayersAndOpensItsInformation) {
    auto* briefing = static_cast<CBriefingRoom*>(room.get());
    // Someone else's New Group does nothing.
    Officer(false);
    briefing->OnCmdMsg(CBriefingRoom::kCmdNewGroup);
    EXPECT_EQ(mission->GetCore()->groupCount, 2);
    Officer(true);
    // With no player chosen the new group is empty; with one chosen he flies in it.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        // Row -1 addresses the whole list box, so the selection of an earlier step or round is
        // cleared.
        players.SetSel(-1, false);
        if (chosen) players.SetSel(0, true);
        const int32_t groupsBefore = mission->GetCore()->groupCount;
        briefing->OnCmdMsg(CBriefingRoom::kCmdNewGroup);
        ASSERT_EQ(mission->GetCore()->groupCount, groupsBefore + 1);
        // Fetched after the command, since the group does not exist before it. The count taken
        // beforehand is also the index of the new group.
        const GroupPlan& plan = *mission->GetCore()->Plan(groupsBefore, 0);
        EXPECT_EQ(plan.planeType, 2);
        EXPECT_EQ(plan.fuel, 50);
        EXPECT_EQ(plan.planeCount, chosen ? 1 : 0);
        auto* dlg = dynamic_cast<CMissionGroupInfoDlg*>(room->LatestOwnedWindow());
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->IsWindow());
        EXPECT_EQ(dlg->GetDlgItemText(CMissionGroupInfoDlg::kName), mission->GetGroupName(groupsBefore));
        EXPECT_EQ(CListBox(dlg, CMissionGroupInfoDlg::kMembers).GetCount(), chosen ? 1 : 0);
    }
    // The first round made group 2 without members and sent nothing. The second made group 3 with
    // P2, so one membership is sent in total.
    EXPECT_EQ(SentMemberships(*this), (std::vector<std::pair<int, std::string>>{{3, "P2"}}));
}

// ---------------------------------------------------------------- broken input

TEST_F(GroupListFixture, BrokenSquadronListsAndProfileValuesAreSurvived) {
    Add("Plain", {"P2"});
    // Three well-formed lists as the starting point: the user as leader, the user as a member, and
    // a count of 0. They lead to a new, a renamed and a removed squadron group.
    const std::vector<std::string> samples = {
        Body(7, 4).Str("ME1").Str("Aces").Byte(2).Str("P3").Str("P4").Text(),
        Body(7, 4).Str("L1").Str("Bees").Byte(1).Str("ME1").Text(),
        Body(7, 4).Str("L1").Str("Aces").Byte(0).Text(),
    };
    FuzzDeliver(*this, samples, 30, 6362);
    // The squadron group, when there is one, is the one the list shows.
    if (const CPlayerGroup* squad = groups->GetSquadronGroup()) {
        EXPECT_GE(groups->FindRowBeginning(squad->GetDisplayName()), 0);
        // Holds however the input was damaged, because a list without the user removes the
        // squadron group instead of filling it.
        EXPECT_TRUE(squad->HasMember("ME1"));
    }
    EXPECT_GE(groups->FindRowBeginning("Plain"), 0);
    // The profile's values as a user might have edited them.
    const CWinAppProfile& profile = g_System.GetProfile();
    RandomEdits r(6363);
    for (int round = 0; round < 200; ++round) {
        profile.WriteProfileString("Groups", std::nullopt, std::nullopt);
        // The count may be negative, zero, or anything up to the four values written below, so it
        // often disagrees with what is there.
        profile.WriteProfileInt("Groups", "NumGroups", r.Pick(-2, 4));
        for (int i = 0; i < 4; ++i) {
            std::string value;
            const int n = r.Pick(0, 40);
            // The 14 characters include the separators and the letters needed to spell a key such
            // as "Group0x", so a value can, by chance, end in a continuation key.
            for (int c = 0; c < n; ++c) value += " ,;_xGroup0123"[r.Pick(0, 13)];
            profile.WriteProfileString("Groups", FormatPrintf("Group%d", {int64_t{i}}), value);
            profile.WriteProfileString("Groups", FormatPrintf("Group%dx", {int64_t{i}}), value);
        }
        std::map<int32_t, std::unique_ptr<CPlayerGroup>> kept;
        // Sets the list's own groups aside, since the load fills the global map and the save
        // empties it. Swapping them back at the end of the round keeps the rows of the list
        // matched with their groups.
        kept.swap(g_groups);
        LoadGroupINI(profile);
        // However the separators fall, no empty token may become a member.
        for (const auto& [key, g] : g_groups)
            for (const std::string& m : g->Members()) EXPECT_FALSE(m.empty());
        SaveGroupINI(profile);
        kept.swap(g_groups);
    }
}
