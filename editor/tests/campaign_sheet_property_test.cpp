// Seeded random edits of a campaign through its window, as a maker makes them: tree
// selections and drags, the Next page's Create and Delete, the Selected Branch page's
// mission, variation, comment and end, the High Score thresholds, the Replay limit and
// bail-out branches, the General page. What is saved, the game's campaign reader reads back
// branch for branch, and the editor shows the same tree again.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/campaign_branch_page.h"
#include "editor/campaign_next_pages.h"
#include "editor/campaign_replay_page.h"
#include "editor/tests/campaign_fixture.h"
#include "testsupport/random_edits.h"
#include "testsupport/dialog_view.h"

namespace {

class CampaignEdits : public RandomEdits {
public:
    using RandomEdits::RandomEdits;
    std::string Text(int maxLength) {
        std::string s;
        const int n = Pick(0, maxLength);
        for (int i = 0; i < n; ++i) s += static_cast<char>(Pick(0, 5) == 0 ? ' ' : 'a' + Pick(0, 25));
        return s;
    }
};

class CampaignPropertyTest : public CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        WriteMission("war1.msn", 3, "Dawn");
        WriteMission("war2.msn", 1, "Noon");
        CCampaign seed;
        ASSERT_EQ(seed.Save(Path("camp/war.cmp")), 0);
    }

    std::vector<HTREEITEM> Items(CCmpView* view) {
        std::vector<HTREEITEM> items;
        for (const ControlState::TreeNode& n : view->Pane()->FindControl(IDC_CAMPAIGN_TREE)->tree)
            items.push_back(n.handle);
        return items;
    }

    void Edit(CCmpView* view, CampaignEdits& r) {
        CCmpTreePane& pane = *view->Pane();
        const std::vector<HTREEITEM> items = Items(view);
        ui_.AnswerMessageBox(r.Pick(0, 3) ? IDYES : IDNO);  // any question this edit asks
        switch (r.Pick(0, 8)) {
            case 0:
                ui::input::SelectTreeItem(pane, IDC_CAMPAIGN_TREE, items[static_cast<size_t>(r.Pick(0, int(items.size()) - 1))]);
                break;
            case 1: {  // Next: Create or Delete on a line
                CEditorPage& p = Page(view, 2);
                const int lines = CListBox(&p, IDC_NEXT_BRANCHES).GetCount();
                if (lines == 0 || !DlgItemEnabled(p, IDC_NEXT_BRANCHES)) break;
                ui_.Select(p, IDC_NEXT_BRANCHES, r.Pick(0, lines - 1));
                ui_.Click(p, r.Pick(0, 3) ? IDC_NEXT_CREATE : IDC_NEXT_DELETE);
                break;
            }
            case 2: {  // Selected Branch: mission, variation, comment
                CEditorPage& p = Page(view, 1);
                ui_.Select(p, IDC_BRANCH_MISSION, r.Pick(0, 1));
                ui_.Spin(p, IDC_BRANCH_VARIATION_SPIN, r.Pick(-1, 2));
                ui_.Type(p, IDC_BRANCH_COMMENT, r.Text(45));
                ui_.Click(p, 1264);
                break;
            }
            case 3: {  // Selected Branch: the end of the campaign
                if (r.Pick(0, 4)) break;  // rarely: it takes the successors away
                CEditorPage& p = Page(view, 1);
                ui_.Click(p, IDC_BRANCH_LAST_MISSION);
                ui_.Click(p, IDC_BRANCH_END_OUTSTANDING + r.Pick(0, 3));
                ui_.Click(p, IDC_BRANCH_HEROIC);
                ui_.Click(p, 1264);
                break;
            }
            case 4: {  // High Score
                CEditorPage& p = Page(view, 3);
                const int i = r.Pick(0, 3);
                ui_.Spin(p, kScoreSpins[i], r.Pick(0, 2) ? r.Pick(1, 700) : -30000);
                ui_.Click(p, 1290);
                break;
            }
            case 5: {  // Replay
                CEditorPage& p = Page(view, 4);
                ui_.Spin(p, IDC_REPLAY_LIMIT_SPIN, r.Pick(-3, 3));
                ui_.Click(p, 1259);
                ui_.Click(p, r.Pick(0, 1) ? IDC_REPLAY_CREATE : IDC_REPLAY_CLEAR);
                break;
            }
            case 6: {  // General
                CEditorPage& p = Page(view, 0);
                ui_.Type(p, IDC_CAMPAIGN_TITLE, r.Text(25));
                ui_.Type(p, IDC_CAMPAIGN_DESCRIPTION, r.Text(70));
                if (r.Pick(0, 1)) ui_.Click(p, IDC_CAMPAIGN_END_OF_WAR);
                if (r.Pick(0, 1)) ui_.Click(p, IDC_CAMPAIGN_ENCRYPT);
                ui_.Click(p, 1249);
                break;
            }
            default: {  // a drag from one item onto another
                const HTREEITEM from = items[static_cast<size_t>(r.Pick(0, int(items.size()) - 1))];
                const HTREEITEM onto = items[static_cast<size_t>(r.Pick(0, int(items.size()) - 1))];
                ui::input::SelectTreeItem(pane, IDC_CAMPAIGN_TREE, from);
                ui::input::BeginTreeDrag(pane, IDC_CAMPAIGN_TREE, from);
                ui::input::EndTreeDrag(pane, IDC_CAMPAIGN_TREE, onto);
                break;
            }
        }
    }
};

void ExpectSameBranches(const CCampaign& want, const CCampaign& got) {
    ASSERT_EQ(got.GetBranchCount(), want.GetBranchCount());
    EXPECT_EQ(got.GetTitle(), want.GetTitle());
    EXPECT_EQ(got.GetDescription(), want.GetDescription());
    for (uint16_t id = want.FirstBranch(); id; id = want.NextBranch(id)) {
        SCOPED_TRACE(id);
        const CampaignBranch* a = want.FindBranch(id);
        const CampaignBranch* b = got.FindBranch(id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->missionFile, a->missionFile);
        EXPECT_EQ(b->name, a->name);
        EXPECT_EQ(b->variation, a->variation);
        EXPECT_EQ(b->parent, a->parent);
        EXPECT_EQ(b->flags, a->flags);
        EXPECT_EQ(b->replayLimit, a->replayLimit);
        EXPECT_EQ(b->replayBranch, a->replayBranch);
        // Every link in use, by its code: where it leads and its threshold.
        for (int32_t code : kCampaignOutcomeOrder) {
            EXPECT_EQ(got.GetLinkTarget(id, code), want.GetLinkTarget(id, code)) << code;
            EXPECT_EQ(got.GetLinkValue(id, code), want.GetLinkValue(id, code)) << code;
        }
    }
}

TEST_F(CampaignPropertyTest, RandomEditsSaveAndReloadAsEdited) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        CCmpDoc* doc = Open(Path("camp/war.cmp"));
        ASSERT_NE(doc, nullptr);
        CCmpView* view = View(doc);
        CampaignEdits r(seed);
        for (int step = 0; step < 60; ++step) Edit(view, r);
        view->Sheet().OnSheetCancel();
        // The items the edits added and removed one by one are those a fresh walk makes
        // (new items come last among their siblings, the walk puts them in outcome order).
        std::vector<std::string> kept = TreeLines(view);
        view->RebuildTree();
        const std::vector<std::string> shown = TreeLines(view);
        std::vector<std::string> walked = shown;
        std::sort(kept.begin(), kept.end());
        std::sort(walked.begin(), walked.end());
        EXPECT_EQ(kept, walked);
        ASSERT_TRUE(doc->OnSaveDocument(Path("camp/edited.cmp")));
        CCampaign back;
        ASSERT_EQ(back.Load(Path("camp/edited.cmp"), false), 0);
        ExpectSameBranches(doc->GetCampaign(), back);
        EXPECT_EQ(back.GetReadKey(), doc->GetCampaign().GetWriteKey() & 0xFF) << "the Encrypt box's key";
        // The editor shows the same tree for the file it wrote.
        CCmpDoc* again = Open(Path("camp/edited.cmp"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(TreeLines(View(again)), shown);
        EXPECT_GT(doc->GetCampaign().GetBranchCount(), 3) << "the edits made branches";
        Close(again);
        Close(doc);
    }
}

}  // namespace
