// The campaign sheet's pages: General (title, description, end of war, encryption and the
// campaign's statistics), Selected Branch, Next, High Score and Replay, each through its
// controls as the maker uses them.
#include <gtest/gtest.h>

#include "editor/campaign_branch_page.h"
#include "editor/campaign_next_pages.h"
#include "editor/campaign_replay_page.h"
#include "editor/tests/campaign_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// Positions of the pages in the sheet, as Page() passes them to SelectPage; they must follow the
// sheet's page order.
constexpr int kCampaignGeneral = 0, kBranch = 1, kNext = 2, kScore = 3, kReplay = 4;
// Ids of the Apply buttons. The Next page has no entry because its Create and Delete are expected
// to change the campaign at once.
constexpr int kCampaignGeneralApply = 1249, kBranchApply = 1264, kScoreApply = 1290, kReplayApply = 1259;

using CampaignPagesTest = CampaignFixture;

// Reads the lines back from the list control, so a test checks what the page shows and not what
// the campaign holds.
std::vector<std::string> ListLines(CDialog& page, int id) {
    std::vector<std::string> lines;
    CListBox list(&page, id);
    for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetText(i));
    return lines;
}

// The wanted figures are shortest way, longest way, branches without a mission and branches
// without successors. A new campaign has the three start branches 1 to 3, hence 1, 1, 3, 3. In the
// chain case 1, a, b, d make a way of 4, while branches 2 and 3 alone keep the shortest at 1 and
// are the two without mission or successor; d is a last mission and so is not counted as lacking
// branches.
TEST_F(CampaignPagesTest, GeneralPageStatisticsCountEveryWayThroughTheCampaign) {
    struct Case {
        const char* name;
        void (*build)(CCampaign&);
        CampaignStatistics want;
    } cases[] = {
        {"a new campaign", [](CCampaign&) {}, {1, 1, 3, 3}},
        {"a chain of three below branch 1, the last a last mission",
         [](CCampaign& c) {
             const uint16_t a = c.AddLink(1, 2, 0);
             const uint16_t b = c.AddLink(a, 2, 0);
             const uint16_t d = c.AddLink(b, 2, 0);
             c.SetEndThreshold(d, 2);
             for (uint16_t x : {uint16_t(1), a, b, d}) c.SetBranchMissionFile(x, "m.msn");
         },
         {1, 4, 2, 2}},
        {"a bail-out branch counts one mission further; a last mission has no branches missing",
         [](CCampaign& c) {
             // The longest way is 2, bail, and the bail-out branch's own successor, which makes 3.
             // None of the six branches has a mission. Branch 1 and the two new leaves lack
             // successors, while branch 3 is a last mission, so that count is 3.
             const uint16_t bail = c.SetReplayBranch(2, 1);
             c.AddLink(2, 8, 0);
             c.AddLink(bail, 1, 0);
             c.SetEndThreshold(3, 8);
         },
         {1, 3, 6, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCmpDoc* doc = New();
        // The campaign is filled before Page() shows the sheet, so the page's figures are read
        // from the finished tree.
        k.build(doc->GetCampaign());
        auto& page = static_cast<CCampaignGeneralProperties&>(Page(View(doc), kCampaignGeneral));
        const CampaignStatistics& s = page.Statistics();
        EXPECT_EQ(s.shortest, k.want.shortest);
        EXPECT_EQ(s.longest, k.want.longest);
        EXPECT_EQ(s.noMission, k.want.noMission);
        EXPECT_EQ(s.noBranches, k.want.noBranches);
        EXPECT_EQ(page.GetDlgItemText(IDC_CAMPAIGN_SHORTEST), std::to_string(k.want.shortest));
        EXPECT_EQ(page.GetDlgItemText(IDC_CAMPAIGN_LONGEST), std::to_string(k.want.longest));
        EXPECT_EQ(page.GetDlgItemText(IDC_CAMPAIGN_NO_MISSION), std::to_string(k.want.noMission));
        EXPECT_EQ(page.GetDlgItemText(IDC_CAMPAIGN_NO_BRANCHES), std::to_string(k.want.noBranches));
        // Each case closes its own document, so no branches carry over into the next one.
        Close(doc);
    }
}

TEST_F(CampaignPagesTest, GeneralPageAppliesTitleEndOfWarAndEncryption) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    // Makes sure encryption is off to begin with, so the single click on the box below turns it
    // on.
    c.SetCipherKey(false);
    CEditorPage& page = Page(View(doc), kCampaignGeneral);
    EXPECT_FALSE(DlgItemEnabled(page, kCampaignGeneralApply));
    ui_.Type(page, IDC_CAMPAIGN_TITLE, "Channel Front of the Summer");
    // The title is cut to 20 characters while it is typed; the 70 typed for the description come
    // out as 60 after Apply.
    EXPECT_EQ(page.GetDlgItemText(IDC_CAMPAIGN_TITLE), "Channel Front of the");
    ui_.Type(page, IDC_CAMPAIGN_DESCRIPTION, std::string(70, 'd'));
    ui_.Click(page, IDC_CAMPAIGN_END_OF_WAR);
    ui_.Click(page, IDC_CAMPAIGN_ENCRYPT);
    EXPECT_TRUE(DlgItemEnabled(page, kCampaignGeneralApply));
    EXPECT_EQ(c.GetTitle(), "") << "nothing reaches the campaign before Apply";
    ui_.Click(page, kCampaignGeneralApply);
    EXPECT_EQ(c.GetTitle(), "Channel Front of the");
    EXPECT_EQ(c.GetDescription(), std::string(60, 'd'));
    EXPECT_EQ(c.IsEndOfWar(), 1);
    EXPECT_TRUE(c.IsEnciphered());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(DlgItemEnabled(page, kCampaignGeneralApply));
    // Off again: the key goes.
    ui_.Click(page, IDC_CAMPAIGN_ENCRYPT);
    ui_.Click(page, kCampaignGeneralApply);
    EXPECT_FALSE(c.IsEnciphered());
    // A longer text from a file is kept whole when only something else is applied.
    const std::string longer(75, 'L');
    // These 75 characters are more than the edit accepts. Applying only the end of war must leave
    // them whole, so the page may write a text back only when the maker has changed it. The
    // campaign is altered directly here, which is why the view is told to refresh before the page
    // is used again.
    c.SetDescription(longer);
    View(doc)->RefreshSelectedLabel();
    ui_.Click(page, IDC_CAMPAIGN_END_OF_WAR);
    ui_.Click(page, kCampaignGeneralApply);
    EXPECT_EQ(c.GetDescription(), longer);
    EXPECT_EQ(c.IsEndOfWar(), 0);
    // The click before this one switched the end of war off; it has to be on again for the check
    // on the heroic ending.
    ui_.Click(page, IDC_CAMPAIGN_END_OF_WAR);
    ui_.Click(page, kCampaignGeneralApply);
    // With the end of the war, no branch can end in a heroic farewell.
    c.SetEndThreshold(1, 2);
    View(doc)->RefreshSelectedLabel();
    CEditorPage& branch = Page(View(doc), kBranch);
    EXPECT_TRUE(DlgItemEnabled(branch, IDC_BRANCH_END_SUCCESS));
    EXPECT_FALSE(DlgItemEnabled(branch, IDC_BRANCH_HEROIC));
}

TEST_F(CampaignPagesTest, SelectedBranchPageListsTheCampaignsMissionsAndSetsTheBranch) {
    // Writing the missions first also creates the folder "camp", which saving the campaign file
    // below needs.
    WriteMission("war1.msn", 3, "Dawn Patrol");
    WriteMission("war2.msn", 1, "Rouen");
    CCampaign seed;
    seed.SetBranchMissionFile(1, "elsewhere.msn");
    ASSERT_EQ(seed.Save(Path("camp/war.cmp")), 0);
    CCmpDoc* doc = Open(Path("camp/war.cmp"));
    ASSERT_NE(doc, nullptr);
    CCampaign& c = doc->GetCampaign();
    auto& page = static_cast<CCampaignBranchProperties&>(Page(View(doc), kBranch));
    // The folder is the game's: the campaign file's path up to its extension.
    EXPECT_EQ(page.MissionDirectory(), CampaignMissionDir(Path("camp/war.cmp")) + "/");
    EXPECT_EQ(page.MissionFiles(), (std::vector<std::string>{"war1.msn", "war2.msn"}));
    // A mission outside the folder: no line chosen, but the name is kept.
    EXPECT_EQ(CComboBox(&page, IDC_BRANCH_MISSION).GetCurSel(), -1);
    EXPECT_FALSE(DlgItemEnabled(page, IDC_BRANCH_VARIATION_SPIN));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_BRANCH_EDIT_PARENT));
    EXPECT_TRUE(DlgItemEnabled(page, IDC_BRANCH_OPEN_MISSION));
    // Choosing a mission takes its title and variation 1; the spin goes up to its three.
    ui_.Select(page, IDC_BRANCH_MISSION, 0);
    EXPECT_EQ(page.GetMissionTitle(), "Dawn Patrol");
    EXPECT_EQ(page.GetDlgItemText(IDC_BRANCH_VARIATION), "1");
    EXPECT_TRUE(DlgItemEnabled(page, IDC_BRANCH_VARIATION_SPIN));
    // The spin counts variations from 1, GetVariation() from 0. Starting at 1, three steps would
    // reach 4 but stop at the mission's 3 variations, so the page gives 2 and the tree label,
    // which counts from 1 too, shows 3.
    ui_.Spin(page, IDC_BRANCH_VARIATION_SPIN, 1);
    ui_.Spin(page, IDC_BRANCH_VARIATION_SPIN, 1);
    ui_.Spin(page, IDC_BRANCH_VARIATION_SPIN, 1);
    EXPECT_EQ(page.GetVariation(), 2);
    ui_.Type(page, IDC_BRANCH_COMMENT, std::string(45, 'c'));
    // Until Apply the campaign keeps the old file name, although the page already shows the new
    // mission.
    EXPECT_EQ(c.GetBranchMissionFile(1), "elsewhere.msn");
    ui_.Click(page, kBranchApply);
    EXPECT_EQ(c.GetBranchMissionFile(1), "war1.msn");
    EXPECT_EQ(c.GetBranchMissionTitle(1), "Dawn Patrol");
    EXPECT_EQ(c.GetBranchVariation(1), 2);
    EXPECT_EQ(c.GetBranchName(1), std::string(40, 'c'));
    EXPECT_EQ(TreeLines(View(doc))[0], "[N] war1.msn;  3  (" + std::string(40, 'c') + ")");
    // Another mission: the variation is back at 1 (the spin's range follows).
    ui_.Select(page, IDC_BRANCH_MISSION, 1);
    EXPECT_EQ(page.GetVariation(), 0);
    int lower = 0, upper = 0;
    CSpinButtonCtrl(&page, IDC_BRANCH_VARIATION_SPIN).GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 1);
    // Open Mission goes to the program's opener with the folder's file and the variation.
    std::string opened;
    int variation = -1;
    SetCampaignMissionOpener([&](const std::string& path, int v) {
        opened = path;
        variation = v;
        return true;
    });
    // This choice is never applied. The campaign still holds variation 2 from the earlier Apply,
    // so the 1 that reaches the opener shows that the button uses the page's current values.
    ui_.Select(page, IDC_BRANCH_MISSION, 0);
    ui_.Spin(page, IDC_BRANCH_VARIATION_SPIN, 1);
    ui_.Click(page, IDC_BRANCH_OPEN_MISSION);
    // The opener refers to this test's local variables, so it must be taken out before they go out
    // of scope.
    SetCampaignMissionOpener({});
    EXPECT_EQ(opened, page.MissionDirectory() + "war1.msn");
    EXPECT_EQ(variation, 1);
}

// The page only records the choice once the question is answered; the successors go at Apply.
// Branch 1 gets a success successor with a child of its own and a bail-out branch, so the test
// also covers the removal of deeper levels.
TEST_F(CampaignPagesTest, ALastMissionLosesItsSuccessorsAfterYesAndApply) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const uint16_t success = c.AddLink(1, 2, 0);
    const uint16_t below = c.AddLink(success, 2, 0);
    const uint16_t bail = c.SetReplayBranch(1, 2);
    // The links were added to the campaign directly, so the tree has to be built anew before the
    // pages are used.
    View(doc)->RebuildTree();
    CEditorPage& page = Page(View(doc), kBranch);
    EXPECT_FALSE(DlgItemEnabled(page, IDC_BRANCH_END_SUCCESS));
    // No: the box goes off again, nothing changes.
    ui_.AnswerMessageBox(IDNO);
    ui_.Click(page, IDC_BRANCH_LAST_MISSION);
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Are you sure?");
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_BRANCH_LAST_MISSION), BST_UNCHECKED);
    // Yes: success is the end outcome; failure chosen, then Apply.
    ui_.AnswerMessageBox(IDYES);
    ui_.Click(page, IDC_BRANCH_LAST_MISSION);
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_BRANCH_END_SUCCESS), BST_CHECKED);
    EXPECT_TRUE(DlgItemEnabled(page, IDC_BRANCH_HEROIC));
    ui_.Click(page, IDC_BRANCH_END_FAILURE);
    ui_.Click(page, IDC_BRANCH_HEROIC);
    EXPECT_TRUE(c.HasBranch(success)) << "not before Apply";
    ui_.Click(page, kBranchApply);
    // The outcome codes are 1 outstanding victory, 2 success, 4 not a complete success and 8
    // failure, so the threshold is now failure.
    EXPECT_EQ(c.GetEndThreshold(1), 8);
    EXPECT_EQ(c.GetBranchEndFlags(1), kBranchHeroEnding);
    // The branch named below hangs from success and not from branch 1, so its absence shows that
    // whole subtrees are deleted. Just the three start branches remain in the tree.
    for (uint16_t gone : {success, below, bail}) EXPECT_FALSE(c.HasBranch(gone)) << gone;
    EXPECT_EQ(TreeLines(View(doc)).size(), 3u);
    // The Next page lists the end alone; the Replay page offers nothing to make.
    CEditorPage& next = Page(View(doc), kNext);
    EXPECT_EQ(ListLines(next, IDC_NEXT_BRANCHES), std::vector<std::string>{"Failure -> *END*"});
    EXPECT_FALSE(DlgItemEnabled(next, IDC_NEXT_BRANCHES));
    CEditorPage& replay = Page(View(doc), kReplay);
    // Failure is the worst outcome, so with the campaign ending there none is left that would have
    // the mission replayed.
    EXPECT_EQ(replay.GetDlgItemText(IDC_REPLAY_OUTCOMES), "");
    EXPECT_FALSE(DlgItemEnabled(replay, IDC_REPLAY_LIMIT_SPIN));
}

// A code is the outcome's own bit, 1, 2, 4 or 8, plus 32 for its high-score half or 64 for its
// low-score half. Success with a score split is therefore 34 and 66, which take the place of 2.
// One half with a successor is enough to list both: a link with 72 turns 8 into 40 and 72. Four
// outcomes give four lines, or eight when each is split, while a last mission shows only its end
// outcome.
TEST_F(CampaignPagesTest, NextPageListsFourToEightOutcomeLines) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> links;  // code, value
        int end;
        std::vector<int32_t> want;
    } cases[] = {
        {"no successors", {}, 0, {1, 2, 4, 8}},
        {"a success successor", {{2, 0}}, 0, {1, 2, 4, 8}},
        {"a high-score success successor", {{34, 500}}, 0, {1, 34, 66, 4, 8}},
        {"a low-score failure successor", {{72, 100}}, 0, {1, 2, 4, 40, 72}},
        {"every outcome split", {{33, 1}, {66, 2}, {36, 3}, {72, 4}}, 0, {33, 65, 34, 66, 36, 68, 40, 72}},
        {"a last mission", {}, 2, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCampaign c;
        for (auto [code, value] : k.links) c.AddLink(1, code, value);
        // An end of 0 means that the branch is not a last mission.
        c.SetEndThreshold(1, k.end);
        EXPECT_EQ(BuildOutcomeList(c, 1), k.want);
    }
    const struct {
        int32_t code;
        const char* name;
    } names[] = {{1, "Outstanding victory"}, {34, "Success, high score"}, {68, "Not a complete success, low score"},
                 {8, "Failure"}};
    for (const auto& n : names) EXPECT_EQ(CampaignOutcomeName(n.code), n.name);
}

TEST_F(CampaignPagesTest, NextPageCreatesOpensAndDeletesSuccessors) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const uint16_t success = c.AddLink(1, 2, 0);
    c.SetBranchMissionFile(success, "two.msn");
    View(doc)->RebuildTree();
    CEditorPage& page = Page(View(doc), kNext);
    EXPECT_EQ(ListLines(page, IDC_NEXT_BRANCHES), (std::vector<std::string>{
                                                      "Outstanding victory -> *No Branch*",
                                                      "Success -> [S] two.msn;  1",
                                                      "Not a complete success -> *No Branch*",
                                                      "Failure -> *No Branch*",
                                                  }));
    // Create only where there is no branch; Edit and Delete only where there is one.
    for (int line = 0; line < 4; ++line) {
        ui_.Select(page, IDC_NEXT_BRANCHES, line);
        EXPECT_EQ(DlgItemEnabled(page, IDC_NEXT_CREATE), line != 1) << line;
        EXPECT_EQ(DlgItemEnabled(page, IDC_NEXT_EDIT), line == 1) << line;
        EXPECT_EQ(DlgItemEnabled(page, IDC_NEXT_DELETE), line == 1) << line;
    }
    // Failure: a new branch, shown in the tree at once, the document modified.
    ui_.Select(page, IDC_NEXT_BRANCHES, 3);
    ui_.Click(page, IDC_NEXT_CREATE);
    const uint16_t failure = c.GetLinkTarget(1, 8);
    ASSERT_NE(failure, 0);
    // The new branch must point back to branch 1 as well as being reachable from it;
    // SelectParentBranch depends on a way back.
    EXPECT_EQ(c.GetBranchLink(failure), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ListLines(page, IDC_NEXT_BRANCHES)[3], "Failure -> [F] *No Mission Selected*");
    EXPECT_EQ(TreeLines(View(doc))[2], "  [F] *No Mission Selected*");
    // Edit (a double click) selects it: the whole sheet shows that branch.
    ui_.DoubleClick(page, IDC_NEXT_BRANCHES, 3);
    EXPECT_EQ(View(doc)->GetSelectedBranch(), failure);
    // The same line now belongs to the failure branch, which has no successors yet, so the text
    // changes although the page stayed open.
    EXPECT_EQ(ListLines(page, IDC_NEXT_BRANCHES)[3], "Failure -> *No Branch*");
    View(doc)->SelectParentBranch();
    EXPECT_EQ(View(doc)->GetSelectedBranch(), 1);
    // Delete asks; No keeps it; Yes deletes it with its item.
    ui_.Select(page, IDC_NEXT_BRANCHES, 1);
    ui_.AnswerMessageBox(IDNO);
    ui_.Click(page, IDC_NEXT_DELETE);
    EXPECT_TRUE(c.HasBranch(success));
    ui_.AnswerMessageBox(IDYES);
    ui_.Click(page, IDC_NEXT_DELETE);
    EXPECT_FALSE(c.HasBranch(success));
    // Three start branches and the failure branch are left.
    EXPECT_EQ(TreeLines(View(doc)).size(), 4u);
}

// Deleting the first successor leaves an empty slot ahead of two used ones. Saving or loading that
// stopped at the first empty slot would lose both, so the file is read into a separate campaign
// and compared there. The branch ids must come through unchanged too.
TEST_F(CampaignPagesTest, EverySuccessorTheMakerSeesIsSavedAfterAnEarlierOneIsDeleted) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    // Outstanding in slot 0, success in slot 1, failure in slot 2.
    c.AddLink(1, 1, 0);
    const uint16_t success = c.AddLink(1, 2, 0);
    const uint16_t failure = c.AddLink(1, 8, 0);
    View(doc)->RebuildTree();
    CEditorPage& page = Page(View(doc), kNext);
    ui_.Select(page, IDC_NEXT_BRANCHES, 0);
    ui_.AnswerMessageBox(IDYES);
    ui_.Click(page, IDC_NEXT_DELETE);
    ASSERT_EQ(c.GetLinkTarget(1, 1), 0);
    ASSERT_TRUE(doc->OnSaveDocument(Path("links.cmp")));
    CCampaign back;
    ASSERT_EQ(back.Load(Path("links.cmp"), false), 0);
    EXPECT_EQ(back.GetLinkTarget(1, 2), success);
    EXPECT_EQ(back.GetLinkTarget(1, 8), failure);
    // And the freed slot takes the next successor made.
    ui_.Select(page, IDC_NEXT_BRANCHES, 0);
    ui_.Click(page, IDC_NEXT_CREATE);
    ASSERT_TRUE(doc->OnSaveDocument(Path("links.cmp")));
    CCampaign again;
    ASSERT_EQ(again.Load(Path("links.cmp"), false), 0);
    for (int32_t code : {1, 2, 8}) EXPECT_NE(again.GetLinkTarget(1, code), 0) << code;
}

// The spins and edits are indexed by outcome: 0 outstanding victory, 1 success, 2 not a complete
// success, 3 failure. A threshold above 0 recodes the existing success link from 2 to 34 (2 + 32)
// and keeps the branch behind it; going back to 0 reverses that and drops the low-score half.
TEST_F(CampaignPagesTest, HighScoreThresholdSplitsAnOutcomeAndZeroJoinsItAgain) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    const uint16_t success = c.AddLink(1, 2, 0);
    const uint16_t below = c.AddLink(success, 1, 0);
    View(doc)->RebuildTree();
    auto& score = static_cast<CCampaignScoreProperties&>(Page(View(doc), kScore));
    // 500 by the spin (five steps of 100): the edit shows it, Apply makes the success
    // successor a high-score one.
    ui_.Spin(score, kScoreSpins[1], 5);
    EXPECT_EQ(score.GetDlgItemText(kScoreEdits[1]), "500");
    EXPECT_EQ(score.Threshold(1), 500);
    // A threshold for an outcome with no successor changes nothing.
    ui_.Spin(score, kScoreSpins[3], 1);
    ui_.Click(score, kScoreApply);
    // The same branch id under the new code shows that the successor was recoded and not replaced,
    // so its subtree survives.
    EXPECT_EQ(c.GetLinkTarget(1, 34), success);
    EXPECT_EQ(c.GetLinkValue(1, 34), 500);
    EXPECT_EQ(c.GetLinkTarget(1, 2), 0);
    EXPECT_EQ(score.Threshold(3), 0) << "read again: no failure successor";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(TreeLines(View(doc))[1], "  [S+] *No Mission Selected*") << "the child's tag follows";
    // The Next page lists success twice; Create on the low score gives it the threshold.
    CEditorPage& next = Page(View(doc), kNext);
    const std::vector<std::string> lines = ListLines(next, IDC_NEXT_BRANCHES);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Success, high score -> [S+] *No Mission Selected*");
    EXPECT_EQ(lines[2], "Success, low score -> *No Branch*");
    ui_.Select(next, IDC_NEXT_BRANCHES, 2);
    ui_.Click(next, IDC_NEXT_CREATE);
    // The low-score half has code 66 (2 + 64) and must share the threshold of 500 with the
    // high-score half, since one limit divides both.
    const uint16_t low = c.GetLinkTarget(1, 66);
    ASSERT_NE(low, 0);
    EXPECT_EQ(c.GetLinkValue(1, 66), 500);
    const uint16_t lowChild = c.AddLink(low, 2, 0);
    // Back to 0: the low-score successor goes with its subtree, the high-score one is plain again.
    Page(View(doc), kScore);
    // Five steps made 500, so -500 steps would go far below zero; the spin has to stop at 0. The
    // score reference still holds because Page() brings back the same page object.
    ui_.Spin(score, kScoreSpins[1], -500);
    EXPECT_EQ(score.Threshold(1), 0);
    ui_.Click(score, kScoreApply);
    EXPECT_FALSE(c.HasBranch(low));
    EXPECT_FALSE(c.HasBranch(lowChild));
    EXPECT_EQ(c.GetLinkTarget(1, 2), success);
    EXPECT_EQ(c.GetLinkTarget(1, 34), 0);
    EXPECT_TRUE(c.HasBranch(below));
    EXPECT_EQ(TreeLines(View(doc))[1], "  [S] *No Mission Selected*");
    // Three start branches, the success successor and its child make five; the low-score branch
    // and its child are gone.
    EXPECT_EQ(TreeLines(View(doc)).size(), 5u);
}

// The held time is in milliseconds. Each limit is tested on both sides, as 2000 and 3000 already
// belong to the faster step: 1999 gives 100 and 2000 gives 1000. After 3000 the step stays at
// 10000, even for a minute.
TEST(CampaignScoreSpin, AHeldArrowStepsFasterAfterTwoAndThreeSeconds) {
    const struct {
        int64_t held;
        int step;
    } cases[] = {{0, 100}, {1999, 100}, {2000, 1000}, {2999, 1000}, {3000, 10000}, {60000, 10000}};
    for (const auto& k : cases) EXPECT_EQ(ScoreSpinStep(k.held), k.step) << k.held;
}

// The list climbs from failure and stops at the first outcome that has a successor or ends the
// campaign; anything better counts as provided for. With only a success link it names failure and
// not a complete success, then stops, so outstanding victory is left out although it has no link
// of its own. With only code 40 it names the low-score failure and stops at the high-score one;
// with only 72 it stops at once.
TEST_F(CampaignPagesTest, ReplayTextNamesTheOutcomesWithoutASuccessorWorstFirst) {
    struct Case {
        const char* name;
        std::vector<int32_t> links;
        int end;
        const char* text;
    } cases[] = {
        {"every plain outcome has a successor", {1, 2, 4, 8}, 0, ""},
        {"only success", {2}, 0, "Failure\r\nNot a complete success"},
        {"only a high-score failure", {40}, 0, "Failure, low score"},
        {"only a low-score failure", {72}, 0, ""},
        {"nothing at all", {}, 0, "Failure\r\nNot a complete success\r\nSuccess\r\nOutstanding victory"},
        {"a last mission after success", {}, 2, "Failure\r\nNot a complete success"},
        {"a last mission after failure", {}, 8, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCampaign c;
        for (int32_t code : k.links) c.AddLink(1, code, 10);
        c.SetEndThreshold(1, k.end);
        EXPECT_EQ(BuildReplayText(c, 1), k.text);
    }
}

TEST_F(CampaignPagesTest, ReplayPageSetsTheLimitAndMakesAndClearsTheBailOutBranch) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    // Branch 2 gets all four outcomes for the last part of the test, while branch 1 gets success
    // alone and so has two outcomes to replay.
    for (int32_t code : {1, 2, 4, 8}) c.AddLink(2, code, 0);
    c.AddLink(1, 2, 0);
    View(doc)->RebuildTree();
    auto& page = static_cast<CCampaignReplayProperties&>(Page(View(doc), kReplay));
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_OUTCOMES), "Failure\r\nNot a complete success");
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_LIMIT), "3");
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_BAILOUT), "*No Branch*");
    EXPECT_TRUE(DlgItemEnabled(page, IDC_REPLAY_CREATE));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_EDIT));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_CLEAR));
    // The limit waits for Apply and stays within 1 to 10.
    ui_.Spin(page, IDC_REPLAY_LIMIT_SPIN, 20);
    EXPECT_EQ(page.GetReplayLimit(), 10);
    EXPECT_EQ(c.GetReplayLimit(1), 3);
    ui_.Click(page, kReplayApply);
    EXPECT_EQ(c.GetReplayLimit(1), 10);
    // Create: a new bail-out branch at once, the limit 1.
    doc->SetModifiedFlag(false);
    ui_.Click(page, IDC_REPLAY_CREATE);
    const uint16_t bail = c.GetReplayBranch(1);
    ASSERT_NE(bail, 0);
    // The limit falls from the applied 10 to 1 in the campaign itself, without a click on Apply.
    EXPECT_EQ(c.GetReplayLimit(1), 1);
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_LIMIT), "1");
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_BAILOUT), "[R] *No Mission Selected*");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_CREATE));
    ui_.Spin(page, IDC_REPLAY_LIMIT_SPIN, -5);
    EXPECT_EQ(page.GetReplayLimit(), 1);
    // Edit selects it; back up, Clear asks and deletes it.
    ui_.Click(page, IDC_REPLAY_EDIT);
    EXPECT_EQ(View(doc)->GetSelectedBranch(), bail);
    View(doc)->SelectParentBranch();
    ui_.AnswerMessageBox(IDYES);
    ui_.Click(page, IDC_REPLAY_CLEAR);
    EXPECT_FALSE(c.HasBranch(bail));
    EXPECT_EQ(c.GetReplayBranch(1), 0);
    // A branch whose every outcome has a successor: nothing to replay, nothing to make.
    Select(View(doc), 2);
    EXPECT_EQ(page.GetDlgItemText(IDC_REPLAY_OUTCOMES), "");
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_LIMIT_SPIN));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_CREATE));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_REPLAY_EDIT));
}

// The question has to be settled before the page loads the newly selected branch, or the edit
// would be lost or land on the wrong one. Yes must store "kept" in branch 1, the branch being
// left; No must leave branch 2 with its old name while the page goes on to show branch 3.
TEST_F(CampaignPagesTest, APendingEditIsOfferedBeforeTheTreeSelectionMoves) {
    CCmpDoc* doc = New();
    CCampaign& c = doc->GetCampaign();
    CEditorPage& page = Page(View(doc), kBranch);
    ui_.Type(page, IDC_BRANCH_COMMENT, "kept");
    ui_.AnswerMessageBox(IDYES);
    Select(View(doc), 2);
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Do you want to apply the changes to the campaign properties?");
    EXPECT_EQ(c.GetBranchName(1), "kept");
    EXPECT_EQ(TreeLines(View(doc))[0], "[N] *No Mission Selected*  (kept)");
    ui_.Type(page, IDC_BRANCH_COMMENT, "dropped");
    ui_.AnswerMessageBox(IDNO);
    Select(View(doc), 3);
    EXPECT_EQ(c.GetBranchName(2), "Veteran Start");
    EXPECT_EQ(page.GetDlgItemText(IDC_BRANCH_COMMENT), "Ace Start");
}

}  // namespace
