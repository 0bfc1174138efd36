// The campaign window: the tree of branches with its tags, the copy of a branch by dragging
// it, files the editor refuses, the folder a save makes, and the saved states.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/saved_state_dlgs.h"
#include "editor/tests/campaign_fixture.h"
#include "testsupport/campaign_writer.h"

namespace {

using CampaignViewTest = CampaignFixture;

// Binary mode keeps the bytes as they were saved, with no translation of line ends. The tests
// search the returned body for branch data, patch it in place and hand it to WriteBody.
std::string ReadBody(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return testsupport::CampaignFileBody(file);
}

// The counterpart of ReadBody: BuildCampaignFile makes a whole campaign file around the changed
// body. The stream is a temporary, so it is flushed and closed at the end of the statement, and an
// Open right after it reads the complete file.
void WriteBody(const std::string& path, const std::string& body) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << testsupport::BuildCampaignFile(body);
}

TEST_F(CampaignViewTest, ANewCampaignShowsTheThreeStartBranches) {
    CCmpDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    // Each level of the tree adds two spaces in front of a line, so these three without any are
    // roots. A branch without a mission shows no variation number.
    EXPECT_EQ(TreeLines(View(doc)), (std::vector<std::string>{
                                        "[N] *No Mission Selected*  (Novice Start)",
                                        "[V] *No Mission Selected*  (Veteran Start)",
                                        "[A] *No Mission Selected*  (Ace Start)",
                                    }));
    EXPECT_EQ(View(doc)->GetSelectedBranch(), 1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CampaignViewTest, ARightClickSelectsTheBranchAndShowsTheSheet) {
    CCmpDoc* doc = New();
    CCmpView* view = View(doc);
    EXPECT_FALSE(view->Sheet().IsWindow());
    // The click goes to branch 3 because branch 1 is selected from the start: a click that left
    // the selection alone would show up in the next check.
    ASSERT_TRUE(ui::input::RightClickTreeItem(*view->Pane(), IDC_CAMPAIGN_TREE, ItemOf(view, 3)));
    EXPECT_EQ(view->GetSelectedBranch(), 3);
    EXPECT_TRUE(view->Sheet().IsWindow());
    EXPECT_EQ(view->Sheet().GetWindowText(), "Campaign Properties");
    // Campaign Properties (32824) and the file commands are the campaign window's own.
    view->Sheet().OnSheetCancel();
    // The sheet was cancelled just before, so a window found now was opened by the command and not
    // left over from the right click.
    view->SendMessage(WM_COMMAND, ID_CAMPAIGN_PROPERTIES, 0);
    EXPECT_TRUE(view->Sheet().IsWindow());
}

// The label is the tag of the incoming link, the mission file, the variation counted from one and
// the comment in brackets. Variation 1 of b.msn therefore reads "2". Without a mission the
// variation is left out, and without a comment the brackets are.
TEST_F(CampaignViewTest, TreeLabelsTagEachBranchByTheLinkThatLeadsToIt) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    struct Case {
        int32_t code;  // the link from branch 1; 16: its bail-out branch
        const char* mission;
        int variation;
        const char* comment;
        const char* label;
    } cases[] = {
        {1, "a.msn", 0, "", "[O] a.msn;  1"},
        {34, "b.msn", 1, "Rouen", "[S+] b.msn;  2  (Rouen)"},
        {66, "", 0, "low", "[S-] *No Mission Selected*  (low)"},
        {4, "c.msn", 2, "", "[N] c.msn;  3"},
        {40, "d.msn", 0, "", "[F+] d.msn;  1"},
        {72, "e.msn", 0, "", "[F-] e.msn;  1"},
        {16, "f.msn", 0, "bail", "[R] f.msn;  1  (bail)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        // The bail-out branch is no outcome link, so it is made by SetReplayBranch, here with a
        // replay limit of 3, and not by AddLink. Ids 1 to 3 belong to the start branches, so a new
        // branch must get a higher one.
        const uint16_t b = k.code == 16 ? c.SetReplayBranch(1, 3) : c.AddLink(1, k.code, 0);
        ASSERT_GT(b, 3);
        c.SetBranchMissionFile(b, k.mission);
        c.SetBranchVariation(b, k.variation);
        c.SetBranchName(b, k.comment);
        // The tree has not been rebuilt at this point: the label is right as soon as the campaign
        // holds the new values.
        EXPECT_EQ(View(doc)->GetBranchLabel(b), k.label);
    }
    EXPECT_EQ(View(doc)->GetBranchLabel(0), "*No Branch*");
    // A branch whose parent no longer leads to it keeps a blank tag.
    const uint16_t loose = c.AddLink(2, 8, 0);
    c.RemoveLink(2, 8);
    ASSERT_FALSE(c.HasBranch(loose));
    // The tree shows them in the walk's order: outcome by outcome, the bail-out branch last.
    View(doc)->RebuildTree();
    const std::vector<std::string> lines = TreeLines(View(doc));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "  [O] a.msn;  1");
    EXPECT_EQ(lines[2], "  [S+] b.msn;  2  (Rouen)");
    EXPECT_EQ(lines[7], "  [R] f.msn;  1  (bail)");
}

// Branch 1 with a success successor 4 that has a failure successor 5 and a bail-out branch 6.
struct DragCampaign {
    uint16_t success = 0, failure = 0, bail = 0;
    // The success branch has to come first, as the other two hang from its id. The edits go
    // straight to the campaign, past the view and the document: a test must call RebuildTree
    // before it looks for these items, and the document does not become modified.
    explicit DragCampaign(CCampaign& c) {
        success = c.AddLink(1, 2, 0);
        c.SetBranchMissionFile(success, "two.msn");
        c.SetBranchName(success, "second");
        c.SetBranchVariation(success, 2);
        c.SetEndThreshold(success, 0);
        failure = c.AddLink(success, 8, 0);
        c.SetBranchMissionFile(failure, "three.msn");
        c.SetEndThreshold(failure, 4);
        c.SetBranchEndFlags(failure, kBranchHeroEnding);
        bail = c.SetReplayBranch(success, 2);
        c.SetBranchMissionFile(bail, "bail.msn");
    }
};

TEST_F(CampaignViewTest, ADraggedBranchIsCopiedWithItsSubtreeAndStaysWhereItWas) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const DragCampaign d(c);
    CCmpView* view = View(doc);
    view->RebuildTree();
    Select(view, d.success);
    CCmpTreePane& pane = *view->Pane();
    ASSERT_TRUE(ui::input::BeginTreeDrag(pane, IDC_CAMPAIGN_TREE, ItemOf(view, d.success)));
    EXPECT_TRUE(view->IsDragging());
    // Branch 2 has no success successor yet, so the link code 2 that leads to the dragged branch
    // is free there and the drop can be made.
    ASSERT_TRUE(ui::input::EndTreeDrag(pane, IDC_CAMPAIGN_TREE, ItemOf(view, 2)));
    EXPECT_FALSE(view->IsDragging());
    EXPECT_TRUE(doc->IsModified());
    // The copy hangs below branch 2 by the same outcome, with the same values and children.
    const uint16_t copy = c.GetLinkTarget(2, 2);
    // In the lookup above, the first 2 is the branch and the second the success code. Zero means
    // that no link was made, and every check below would then look at no branch.
    ASSERT_NE(copy, 0);
    EXPECT_EQ(view->GetSelectedBranch(), copy);
    EXPECT_EQ(c.GetBranchMissionFile(copy), "two.msn");
    EXPECT_EQ(c.GetBranchName(copy), "second");
    EXPECT_EQ(c.GetBranchVariation(copy), 2);
    // The limit of 2 was set together with the bail-out branch, and the copy must carry both.
    EXPECT_EQ(c.GetReplayLimit(copy), 2);
    const uint16_t copiedFailure = c.GetLinkTarget(copy, 8);
    ASSERT_NE(copiedFailure, 0);
    // The children are new branches too. If the copy led to the old failure branch, an edit below
    // one parent would change the other as well.
    EXPECT_NE(copiedFailure, d.failure);
    EXPECT_EQ(c.GetEndThreshold(copiedFailure), 4);
    EXPECT_EQ(c.GetBranchEndFlags(copiedFailure), kBranchHeroEnding);
    EXPECT_EQ(c.GetBranchMissionFile(c.GetReplayBranch(copy)), "bail.msn");
    // The dragged branch is untouched.
    EXPECT_EQ(c.GetLinkTarget(1, 2), d.success);
    EXPECT_EQ(c.GetLinkTarget(d.success, 8), d.failure);
    // There is no RebuildTree after the drop, so these lines show that the drop itself added the
    // items of the copy and its children. Variation 2 is shown as 3.
    EXPECT_EQ(TreeLines(view), (std::vector<std::string>{
                                   "[N] *No Mission Selected*  (Novice Start)",
                                   "  [S] two.msn;  3  (second)",
                                   "    [F] three.msn;  1",
                                   "    [R] bail.msn;  1",
                                   "[V] *No Mission Selected*  (Veteran Start)",
                                   "  [S] two.msn;  3  (second)",
                                   "    [F] three.msn;  1",
                                   "    [R] bail.msn;  1",
                                   "[A] *No Mission Selected*  (Ace Start)",
                               }));
}

TEST_F(CampaignViewTest, DropsThatCannotBeMadeChangeNothing) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const DragCampaign d(c);
    CCmpView* view = View(doc);
    view->RebuildTree();
    CCmpTreePane& pane = *view->Pane();
    // Branch 3's success is split by a score: a plain success successor beside it could never
    // be reached.
    c.AddLink(3, 34, 100);
    // The tree needs an item for the branch just added below branch 3, and the drops find their
    // source and target through the items.
    view->RebuildTree();
    // Three start branches, three from DragCampaign and the split success make seven. As every
    // drop below is refused, this one count holds for all the cases.
    const int branches = c.GetBranchCount();
    struct Case {
        const char* name;
        uint16_t dragged;
        uint16_t target;
        // True where the refusal tells the maker why, which is when the target lies below the
        // dragged branch. The other drops end silently.
        bool message;
    } cases[] = {
        {"a start branch is not dragged", 1, 2, false},
        {"the target already has a success successor", d.success, 1, false},
        {"onto its own child", d.success, d.failure, true},
        {"onto itself", d.success, d.success, false},
        {"onto a branch whose success is split", d.success, 3, false},
        {"onto its own bail-out branch", d.success, d.bail, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The list of message boxes grows over the whole test, so each case compares with the
        // length it found.
        const size_t boxes = ui_.MessageBoxes().size();
        Select(view, k.dragged);
        // The results of both input calls are left unchecked, since a start branch is not dragged
        // at all. What counts is the state afterwards.
        ui::input::BeginTreeDrag(pane, IDC_CAMPAIGN_TREE, ItemOf(view, k.dragged));
        ui::input::EndTreeDrag(pane, IDC_CAMPAIGN_TREE, ItemOf(view, k.target));
        EXPECT_EQ(c.GetBranchCount(), branches);
        EXPECT_FALSE(doc->IsModified());
        ASSERT_EQ(ui_.MessageBoxes().size(), boxes + (k.message ? 1 : 0));
        if (k.message) {
            EXPECT_EQ(ui_.MessageBoxes().back().text, "A branch cannot be copied into its own subtree.");
        }
    }
    // Asked directly, the copy into its own subtree is refused as well: it would walk the
    // very branches it adds.
    EXPECT_EQ(view->DropBranch(d.success, 1, d.failure), 0);
    EXPECT_EQ(c.GetBranchCount(), branches);
}

TEST_F(CampaignViewTest, ABranchReachedTwiceInTheDraggedSubtreeIsCopiedOnce) {
    // Made elsewhere: branch 4's success successor 5 is its bail-out branch too.
    CCampaign c;
    const uint16_t d = c.AddLink(1, 2, 0);
    const uint16_t shared = c.AddLink(d, 2, 0);
    ASSERT_EQ(c.Save(Path("shared.cmp")), 0);
    std::string text = ReadBody(Path("shared.cmp"));
    // With d as 4 and shared as 5 the text sought is "0 0 3 5 2 0 0". The line break in front ties
    // the match to the start of a line, so the same digits further along another line are not
    // taken.
    const std::string line = "\n0 0 3 " + std::to_string(shared) + " 2 0 0";  // branch d's second line
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // One past the match skips the line break and lands on the first 0, the bail-out branch. It
    // becomes 5, the same branch the success link names.
    text.replace(at + 1, 1, std::to_string(shared));
    WriteBody(Path("shared.cmp"), text);
    CCmpDoc* doc = Open(Path("shared.cmp"));
    ASSERT_NE(doc, nullptr);
    CCampaign& edited = doc->GetCampaign();
    // Makes sure that the patched number was read as the bail-out branch. Otherwise the copy below
    // would never meet the shared branch twice.
    ASSERT_EQ(edited.GetReplayBranch(d), shared);
    const int before = edited.GetBranchCount();
    const uint16_t copy = View(doc)->DropBranch(d, 1, 2);
    ASSERT_NE(copy, 0);
    // One copy of d and one of the shared branch. A third new branch would mean that the shared
    // one was copied once for each way to it.
    EXPECT_EQ(edited.GetBranchCount(), before + 2);
    EXPECT_NE(edited.GetLinkTarget(copy, 2), 0);
    // The single copy hangs on the success link, which leaves the bail-out branch of the copied
    // parent empty.
    EXPECT_EQ(edited.GetReplayBranch(copy), 0);
}

TEST_F(CampaignViewTest, ACampaignFileWhoseBranchesLeadBackIsRefused) {
    // Branch 1 -> 4 -> 5 -> 4 (made elsewhere), beside a good file.
    CCampaign c;
    const uint16_t a = c.AddLink(1, 2, 0);
    const uint16_t b = c.AddLink(a, 2, 0);
    // Saved before the failure link is added, so this file differs from the refused one by that
    // link and its branch.
    ASSERT_EQ(c.Save(Path("good.cmp")), 0);
    // This branch serves to get a failure link into the saved text, where its target can then be
    // changed.
    const uint16_t back = c.AddLink(b, 8, 0);
    ASSERT_TRUE(c.HasBranch(back));
    ASSERT_EQ(c.Save(Path("cycle.cmp")), 0);
    std::string text = ReadBody(Path("cycle.cmp"));
    // The failure link of b points back at a instead of the new branch.
    const std::string from = std::to_string(back) + " 8 0";
    // With a as 4, b as 5 and the new branch as 6, "6 8 0" is the target, the failure code and the
    // threshold. The patch makes it "4 8 0".
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), std::to_string(a) + " 8 0");
    WriteBody(Path("cycle.cmp"), text);
    EXPECT_EQ(Open(Path("cycle.cmp")), nullptr);
    ASSERT_FALSE(ui_.MessageBoxes().empty());
    EXPECT_EQ(ui_.MessageBoxes().back().text,
              "The branches of this campaign lead back to branch " + std::to_string(a) +
                  ", so they cannot be shown as a tree.");
    // A refused file must not stop the next one from opening.
    EXPECT_NE(Open(Path("good.cmp")), nullptr);
    EXPECT_EQ(Open(Path("missing.cmp")), nullptr);
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Campaign Data Error #5 Loading File");
}

TEST_F(CampaignViewTest, SavingMakesTheCampaignsMissionFolder) {
    CCmpDoc* doc = New();
    std::filesystem::create_directories(dir_.path() / "Camp");
    ASSERT_FALSE(std::filesystem::exists(dir_.path() / "Camp" / "war"));
    doc->SetModifiedFlag(true);
    // The mission folder lies beside the file and has its name without the extension: Camp/war.cmp
    // gives Camp/war.
    ASSERT_TRUE(doc->OnSaveDocument(Path("Camp/war.cmp")));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "Camp" / "war"));
    EXPECT_FALSE(doc->IsModified());
    // A folder with a dot in its name: only the file's extension goes, as the game's
    // campaign rooms take it.
    std::filesystem::create_directories(dir_.path() / "v1.2");
    ASSERT_TRUE(doc->OnSaveDocument(Path("v1.2/war.1944.cmp")));
    // Cutting at the first dot of the path would give "v1", and cutting at the first dot of the
    // file name would give "war".
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "v1.2" / "war.1944"));
    EXPECT_EQ(CampaignMissionDir(Path("v1.2/war.1944.cmp")), Path("v1.2/war.1944"));
    // A file that cannot be written: the message, and the document stays modified.
    doc->SetModifiedFlag(true);
    EXPECT_FALSE(doc->OnSaveDocument(Path("nowhere/war.cmp")));
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Campaign Data Error #5 Saving File");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(CampaignViewTest, AddingASavedStateGivesItTheFullRosterReusingNamesThere) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const int32_t a1 = c.AddAviatorName(0, "A1", -1);
    // Baker is not one of the roster's names, which are a letter and a digit, so it stays as one
    // extra entry beside them.
    const int32_t other = c.AddAviatorName(0, "Baker", -1);
    const uint16_t success = c.AddLink(1, 2, 0);
    View(doc)->RebuildTree();
    Select(View(doc), success);
    // Cancelled: nothing.
    ui_.OnNextModal([&](CWnd& w) { ui_.Click(static_cast<CDialog&>(w), IDCANCEL); });
    // The dialog is modal and runs inside this call, so its handler has to be set beforehand, for
    // each opening anew.
    View(doc)->SendMessage(WM_COMMAND, ID_SAVED_STATE_ADD, 0);
    EXPECT_EQ(c.FirstSavedState(), 0);
    EXPECT_FALSE(doc->IsModified());
    ui_.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui_.Type(dlg, IDC_SAVED_STATE_NAME, std::string(120, 'x'));
        // The name field takes 100 characters: of the 120 typed, the last 20 are dropped.
        EXPECT_EQ(dlg.GetDlgItemText(IDC_SAVED_STATE_NAME).size(), 100u);
        ui_.Type(dlg, IDC_SAVED_STATE_NAME, "Before Rouen");
        ui_.Click(dlg, IDOK);
    });
    View(doc)->SendMessage(WM_COMMAND, ID_SAVED_STATE_ADD, 0);
    const uint16_t state = c.FirstSavedState();
    ASSERT_NE(state, 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(c.GetSavedStateName(state), "Before Rouen");
    // The new state stands at the branch selected in the tree, which is why the success branch was
    // selected before the command.
    EXPECT_EQ(c.GetCurrentBranch(state), success);
    const CampaignState* s = c.FindState(state);
    ASSERT_NE(s, nullptr);
    // Seven blocks, each with the letters A to Z and the digits 1 to 9: 7 * 26 * 9 = 1638
    // aviators.
    EXPECT_EQ(s->aviators.size(), 7u * 26u * 9u);
    // A1 of block 0 was there: reused, not added again; every other name added once.
    EXPECT_EQ(c.FindAviatorName(0, "A1"), a1);
    // Each block has 26 * 9 = 234 names. The A1 made beforehand is one of those of block 0, so
    // only Baker comes on top: 1639.
    EXPECT_EQ(c.GetAviatorNameCount(), 7 * 234 + 1);
    EXPECT_EQ(c.GetAviatorName(other), "Baker");
    int withA1 = 0;
    // The comparison adds 1 for each aviator that uses the old entry. Exactly one does, since the
    // A1 of each other block has an entry of its own.
    for (const auto& [id, aviator] : s->aviators) withA1 += aviator.nameIndex == a1;
    EXPECT_EQ(withA1, 1);
    for (int block = 0; block < 7; ++block)
        for (const char* name : {"A1", "M5", "Z9"}) {
            // The indexes of a block start at its number times 1000, so a name of block 3 is found
            // at 3000 or above.
            EXPECT_GE(c.FindAviatorName(block, name), block * 1000) << name;
        }
    // What the file holds, the game's reader reads back.
    ASSERT_TRUE(doc->OnSaveDocument(Path("states.cmp")));
    CCampaign back;
    ASSERT_EQ(back.Load(Path("states.cmp"), false), 0);
    ASSERT_NE(back.FindState(state), nullptr);
    EXPECT_EQ(back.GetSavedStateName(state), "Before Rouen");
    EXPECT_EQ(back.FindState(state)->aviators.size(), 1638u);
}

TEST_F(CampaignViewTest, RemovingSavedStatesTakesEffectOnlyOnOkWithAMark) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const uint16_t first = c.CreateSavedState("First");
    const uint16_t second = c.CreateSavedState("Second");
    const uint16_t third = c.CreateSavedState("Third");
    // The cases share one campaign and must run in this order: the third leaves only "First",
    // which is what the fourth then removes.
    struct Case {
        const char* name;
        std::vector<int> removeLines;  // lines clicked Remove on, in order
        bool doubleClick;
        int button;
        std::vector<std::string> shown;  // the list before OK or Cancel
        std::vector<uint16_t> left;
        bool modified;
    } cases[] = {
        {"OK without a mark ends as Cancel", {}, false, IDOK, {"First", "Second", "Third"}, {first, second, third}, false},
        {"a mark then Cancel deletes nothing", {0}, false, IDCANCEL, {"Second", "Third"}, {first, second, third}, false},
        {"line 1, then line 1 again (the third now)", {1, 1}, false, IDOK, {"First"}, {first}, true},
        {"a double click removes too", {0}, true, IDOK, {}, {}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The third case leaves the document modified, so the flag is cleared for each case to
        // show its own effect.
        doc->SetModifiedFlag(false);
        std::vector<std::string> shown;
        ui_.OnNextModal([&](CWnd& w) {
            auto& dlg = static_cast<CDialog&>(w);
            for (int line : k.removeLines) {
                if (k.doubleClick) {
                    ui_.DoubleClick(dlg, IDC_SAVED_STATE_LIST, line);
                } else {
                    ui_.Select(dlg, IDC_SAVED_STATE_LIST, line);
                    ui_.Click(dlg, IDC_SAVED_STATE_REMOVE);
                }
            }
            // Remove without a line chosen does nothing.
            ui_.Click(dlg, IDC_SAVED_STATE_REMOVE);
            // The list is read here because the button clicked next ends the dialog. It shows the
            // marks already taken out, although the campaign still holds those states until OK.
            CListBox list(&dlg, IDC_SAVED_STATE_LIST);
            for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetText(i));
            ui_.Click(dlg, k.button);
        });
        View(doc)->SendMessage(WM_COMMAND, ID_SAVED_STATE_REMOVE, 0);
        std::vector<uint16_t> left;
        for (uint16_t s = c.FirstSavedState(); s; s = c.NextSavedState(s)) left.push_back(s);
        EXPECT_EQ(left, k.left);
        EXPECT_EQ(doc->IsModified(), k.modified);
        EXPECT_EQ(shown, k.shown);
    }
    // No saved states at all: an empty list, and Remove does nothing.
    ui_.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        EXPECT_EQ(CListBox(&dlg, IDC_SAVED_STATE_LIST).GetCount(), 0);
        ui_.Click(dlg, IDC_SAVED_STATE_REMOVE);
        ui_.Click(dlg, IDOK);
    });
    // The last case removed the final state and left the document modified. Without this the check
    // below would see that old flag.
    doc->SetModifiedFlag(false);
    View(doc)->SendMessage(WM_COMMAND, ID_SAVED_STATE_REMOVE, 0);
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
