// A campaign edited in Talwick under a (virtual) X server, as a mission maker edits one: the
// game's sample Channel campaign is opened from the game's folder, the sheet opened from the
// Window menu, a branch added after the first mission for the failure outcome on the Next
// page, given the campaign's third mission on the Selected Branch page, copied onto the
// Veteran start by dragging it with the pointer, and the campaign saved, closed and opened
// again. The game's own campaign step (a program of the game's code) then takes that branch
// after a failed first mission, and a headless flight flies its mission from the campaign's
// folder. Keys, tabs and buttons go through the X server with the real pointer; the captures
// are kept in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/campaign_branch_page.h"
#include "editor/campaign_next_pages.h"
#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_app.h"
#include "editor/main_frame.h"
#include "editor/saved_state_dlgs.h"
#include "editor/tests/x11/talwick_window.h"
#include "missions/campaign.h"
#include "platform/base/files.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/dialog_view.h"

namespace {

// The game's own step of a campaign after a flight of that outcome ("failure" or "success"),
// run by the game's code in a program of its own: the branch flown, the branch that follows
// and that branch's mission as the campaign rooms find it.
struct GameStep {
    unsigned flies = 0, next = 0;
    std::string nextMission;
};
GameStep GameCampaignStep(const std::string& campaign, const char* outcome) {
    GameStep step;
    const std::string command = std::string("'") + GAME_CAMPAIGN_STEP_PROGRAM + "' '" + campaign + "' " + outcome;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return step;
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        std::string row = line;
        while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
        const size_t tab1 = row.find('\t'), tab2 = row.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const unsigned branch = static_cast<unsigned>(std::stoul(row.substr(tab1 + 1, tab2 - tab1 - 1)));
        if (row.compare(0, tab1, "flies") == 0) step.flies = branch;
        if (row.compare(0, tab1, "next") == 0) {
            step.next = branch;
            step.nextMission = row.substr(tab2 + 1);
        }
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return step;
}

}  // namespace

// The campaign window's test: Talwick in a game folder, as for the mission windows.
class TalwickCampaignWindow : public TalwickWindow {};

TEST_F(TalwickCampaignWindow, AFailureBranchAddedAfterTheFirstMissionIsTakenByTheGame) {
    ASSERT_TRUE(std::filesystem::exists(std::string(SKYREN_WORLD_DIR) + "/MISSIONS/channel.cmp"))
        << "the sample world is not built";
    const std::string campaignFile = game + "/MISSIONS/channel.cmp";
    // As the sample ships, the game flies a failed first mission again: no successor for
    // failure.
    const GameStep before = GameCampaignStep(campaignFile, "failure");
    EXPECT_EQ(before.flies, 1u);
    EXPECT_EQ(before.next, 1u);
    uint16_t added = 0;
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CEditorApp app;
        CMainFrame* frame = StartTalwick(ui, app, game);
        ASSERT_NE(frame, nullptr);

        // File, New Campaign: a window with the three start branches; closed again (unchanged,
        // it asks nothing).
        Menu(ui, 'F', {'M'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        auto* fresh = frame->MDIGetActive() ? dynamic_cast<CCmpView*>(frame->MDIGetActive()->GetActiveView()) : nullptr;
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetBranchLabel(2), "[V] *No Mission Selected*  (Veteran Start)");
        Menu(ui, 'F', {'C'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().empty(); }));

        // File Open (Ctrl+O): the dialog offers campaigns beside missions; the campaign opens
        // in a window of its tree with menu 130.
        ui.AnswerFileDialog(campaignFile);
        Keys(ui, {VK_CONTROL}, 'O');
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        ASSERT_FALSE(ui.FileDialogRequests().empty());
        EXPECT_NE(ui.FileDialogRequests().back().filter.find("*.cmp"), std::string::npos);
        CMDIChildWnd* child = frame->MDIGetActive();
        ASSERT_NE(child, nullptr);
        auto* doc = dynamic_cast<CCmpDoc*>(child->GetActiveDocument());
        auto* view = dynamic_cast<CCmpView*>(child->GetActiveView());
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(frame->GetMenuBar().Items().size(), 5u);  // File, View, Window, Saved States, Help
        CCampaign& c = doc->GetCampaign();
        EXPECT_EQ(c.GetTitle(), "Channel Front");
        EXPECT_EQ(view->GetSelectedBranch(), 1);
        EXPECT_EQ(view->GetBranchLabel(1), "[N] channel1.msn;  1  (Novice Start)");
        ASSERT_TRUE(RunUntil(ui, [&] { return view->Pane() && view->Pane()->IsWindowVisible(); }));
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(child->GetSafeHwnd(), CapturePath("talwick_campaign.png"),
                                         WxUi::ImageHasContent));

        // A right click on the Ace start selects it and shows the sheet; Cancel closes it.
        CCampaignProperties& sheet = view->Sheet();
        auto itemOf = [&](uint16_t branch) {
            for (const ControlState::TreeNode& node : view->Pane()->FindControl(IDC_CAMPAIGN_TREE)->tree)
                if (node.data == branch) return node.handle;
            return HTREEITEM(0);
        };
        RECT ace{};
        ASSERT_TRUE(ui.TreeItemScreenRect(view->Pane()->GetSafeHwnd(), IDC_CAMPAIGN_TREE, itemOf(3), &ace));
        ui.MouseMoveTo((ace.left + ace.right) / 2, (ace.top + ace.bottom) / 2);
        ui.MouseButton(true, WxUi::Button::kRight);
        ui.MouseButton(false, WxUi::Button::kRight);
        ASSERT_TRUE(RunUntil(ui, [&] { return sheet.IsWindow() && sheet.IsWindowVisible(); }, 3000));
        EXPECT_EQ(view->GetSelectedBranch(), 3);
        ui.Process(200);
        // The unpinned sheet knows where it is: a press on its own buttons is inside it.
        RECT sr{}, cancel{};
        sheet.GetWindowRect(&sr);
        ASSERT_TRUE(ui.ControlScreenRect(sheet.Pages()[0]->GetSafeHwnd(), 1250, &cancel));
        EXPECT_TRUE(cancel.left >= sr.left && cancel.right <= sr.right && cancel.top >= sr.top &&
                    cancel.bottom <= sr.bottom);
        ASSERT_TRUE(ClickControl(ui, *sheet.Pages()[0], 1250));  // Cancel
        ASSERT_TRUE(RunUntil(ui, [&] { return !sheet.IsWindow(); }, 3000));
        // Back to the Novice start with a left click on its item.
        RECT novice{};
        ASSERT_TRUE(ui.TreeItemScreenRect(view->Pane()->GetSafeHwnd(), IDC_CAMPAIGN_TREE, itemOf(1), &novice));
        ASSERT_TRUE(ClickScreen(ui, novice));
        ASSERT_TRUE(RunUntil(ui, [&] { return view->GetSelectedBranch() == 1; }, 3000));

        // Window > Campaign Properties: the sheet on its General page, the statistics shown.
        Menu(ui, 'W', {'P'});
        ASSERT_TRUE(RunUntil(ui, [&] { return sheet.IsWindow() && sheet.IsWindowVisible(); }));
        ui.Process(300);
        auto& general = static_cast<CCampaignGeneralProperties&>(*sheet.Pages()[0]);
        EXPECT_EQ(general.Statistics().shortest, 3);
        EXPECT_EQ(general.Statistics().longest, 3);
        sheet.SetPinned(true);  // the clicks on the tree below must not close it
        EXPECT_TRUE(ui.CaptureWindowWhen(sheet.GetSafeHwnd(), CapturePath("talwick_campaign_general.png"),
                                         WxUi::ImageHasContent));

        // The Next tab: the failure line, Create.
        ASSERT_TRUE(ClickTab(ui, sheet, 2));
        auto& next = static_cast<CCampaignNextProperties&>(*sheet.Pages()[2]);
        ASSERT_EQ(next.Entries(), (std::vector<int32_t>{1, 2, 4, 8}));
        ASSERT_TRUE(ui.Choose(next, IDC_NEXT_BRANCHES, 3));
        ASSERT_TRUE(RunUntil(ui, [&] { return DlgItemEnabled(next, IDC_NEXT_CREATE); }, 3000));
        ASSERT_TRUE(ClickControl(ui, next, IDC_NEXT_CREATE));
        ASSERT_TRUE(RunUntil(ui, [&] { return c.GetLinkTarget(1, 8) != 0; }, 3000));
        added = c.GetLinkTarget(1, 8);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(CListBox(&next, IDC_NEXT_BRANCHES).GetText(3), "Failure -> [F] *No Mission Selected*");
        // Edit: the new branch is the sheet's.
        ASSERT_TRUE(ClickControl(ui, next, IDC_NEXT_EDIT));
        ASSERT_TRUE(RunUntil(ui, [&] { return view->GetSelectedBranch() == added; }, 3000));
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(sheet.GetSafeHwnd(), CapturePath("talwick_campaign_next.png"),
                                         WxUi::ImageHasContent));

        // The Replay tab: a branch without successors flies its mission again after every
        // outcome.
        ASSERT_TRUE(ClickTab(ui, sheet, 4));
        EXPECT_EQ(sheet.Pages()[4]->GetDlgItemText(1277),
                  "Failure\r\nNot a complete success\r\nSuccess\r\nOutstanding victory");
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(sheet.GetSafeHwnd(), CapturePath("talwick_campaign_replay.png"),
                                         WxUi::ImageHasContent));

        // Selected Branch: the campaign's third mission from its folder, a comment, Apply.
        ASSERT_TRUE(ClickTab(ui, sheet, 1));
        auto& branch = static_cast<CCampaignBranchProperties&>(*sheet.Pages()[1]);
        const std::vector<std::string>& files = branch.MissionFiles();
        const auto third = std::find(files.begin(), files.end(), "channel3.msn");
        ASSERT_NE(third, files.end());
        ASSERT_TRUE(ui.Choose(branch, IDC_BRANCH_MISSION, static_cast<int>(third - files.begin())));
        EXPECT_EQ(branch.GetMissionTitle(), "Channel Front 3: Rouen");
        ASSERT_TRUE(ui.Type(branch, IDC_BRANCH_COMMENT, "After a failure"));
        ASSERT_TRUE(ClickControl(ui, branch, 1264));
        ASSERT_TRUE(RunUntil(ui, [&] { return c.GetBranchMissionFile(added) == "channel3.msn"; }, 3000));
        EXPECT_EQ(view->GetBranchLabel(added), "[F] channel3.msn;  1  (After a failure)");
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(sheet.GetSafeHwnd(), CapturePath("talwick_campaign_branch.png"),
                                         WxUi::ImageHasContent));
        // The sheet closed with its OK button; the tree shows the new branch.
        ASSERT_TRUE(ClickControl(ui, branch, 1263));
        ASSERT_TRUE(RunUntil(ui, [&] { return !sheet.IsWindow(); }, 3000));
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(child->GetSafeHwnd(), CapturePath("talwick_campaign_added.png"),
                                         WxUi::ImageHasContent));

        // The new branch dragged with the real pointer onto the Veteran start: a copy hangs
        // there by the failure outcome, the dragged branch stays.
        RECT from{}, onto{};
        ASSERT_TRUE(RunUntil(ui, [&] {
            const ControlState* tree = view->Pane()->FindControl(IDC_CAMPAIGN_TREE);
            HTREEITEM added_item = 0, veteran = 0;
            for (const ControlState::TreeNode& node : tree->tree) {
                if (node.data == added) added_item = node.handle;
                if (node.data == 2) veteran = node.handle;
            }
            return ui.TreeItemScreenRect(view->Pane()->GetSafeHwnd(), IDC_CAMPAIGN_TREE, added_item, &from) &&
                   ui.TreeItemScreenRect(view->Pane()->GetSafeHwnd(), IDC_CAMPAIGN_TREE, veteran, &onto);
        }, 3000));
        ui.MouseMoveTo((from.left + from.right) / 2, (from.top + from.bottom) / 2);
        ui.MouseButton(true);
        const POINT a{(from.left + from.right) / 2, (from.top + from.bottom) / 2};
        const POINT b{(onto.left + onto.right) / 2, (onto.top + onto.bottom) / 2};
        for (int step = 1; step <= 8; ++step)
            ui.MouseMoveTo(a.x + (b.x - a.x) * step / 8, a.y + (b.y - a.y) * step / 8);
        ui.MouseButton(false);
        ASSERT_TRUE(RunUntil(ui, [&] { return c.GetLinkTarget(2, 8) != 0; }, 3000));
        const uint16_t copy = c.GetLinkTarget(2, 8);
        EXPECT_EQ(c.GetBranchMissionFile(copy), "channel3.msn");
        EXPECT_EQ(c.GetLinkTarget(1, 8), added);
        EXPECT_EQ(view->GetSelectedBranch(), copy);
        ui.Process(300);
        EXPECT_TRUE(ui.CaptureWindowWhen(child->GetSafeHwnd(), CapturePath("talwick_campaign_dragged.png"),
                                         WxUi::ImageHasContent));

        // Saved with Ctrl+S under its own name.
        Keys(ui, {VK_CONTROL}, 'S');
        ASSERT_TRUE(RunUntil(ui, [&] { return !doc->IsModified(); }));
        EXPECT_EQ(doc->GetKeptPath(), campaignFile);

        // Closed (File, Close) and opened again from the recent files (File, 1): the tree
        // shows the saved branches.
        Menu(ui, 'F', {'C'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().empty(); }));
        EXPECT_EQ(frame->GetMenuBar().Items().size(), 3u);
        Menu(ui, 'F', {'1'});
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        view = dynamic_cast<CCmpView*>(frame->MDIGetActive()->GetActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetBranchLabel(added), "[F] channel3.msn;  1  (After a failure)");
        EXPECT_EQ(view->Campaign().GetLinkTarget(1, 8), added);

        // File, Exit: nothing is modified, so the program ends without a question.
        ASSERT_TRUE(ExitTalwick(ui, app, frame));
    }
    EXPECT_EQ(WxUi::ToolkitAssertions(), 0);
    ASSERT_NE(added, 0);

    // The game: a failed first mission now leads to the new branch, whose mission it finds in
    // the campaign's folder; a success still leads on to the second mission.
    const GameStep failed = GameCampaignStep(campaignFile, "failure");
    EXPECT_EQ(failed.flies, 1u);
    EXPECT_EQ(failed.next, added);
    const std::string want = CampaignMissionDir(campaignFile) + "\\channel3.msn";
    EXPECT_EQ(failed.nextMission, want);
    const GameStep succeeded = GameCampaignStep(campaignFile, "success");
    EXPECT_NE(succeeded.next, added);
    EXPECT_NE(succeeded.nextMission.find("channel2.msn"), std::string::npos) << succeeded.nextMission;
    // The game's campaign reader reads what the editor wrote, and the branch's mission flies.
    CCampaign played;
    ASSERT_EQ(played.Load(campaignFile, false), 0);
    EXPECT_EQ(played.GetBranchName(added), "After a failure");
    FlyHeadless(platform::ToHostPath(failed.nextMission));
}

// Saved States, Add by the menu's keys: the name typed into its dialog key by key and Enter
// give the new saved state that name and the selected branch, and the saved file keeps both.
TEST_F(TalwickCampaignWindow, ASavedStateAddedByTheMenuKeepsTheTypedName) {
    const std::string campaignFile = game + "/MISSIONS/channel.cmp";
    ASSERT_TRUE(std::filesystem::exists(campaignFile)) << "the sample world is not built";
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    uint16_t branch = 0;
    {
        CEditorApp app;
        CMainFrame* frame = StartTalwick(ui, app, game);
        ASSERT_NE(frame, nullptr);
        ui.AnswerFileDialog(campaignFile);
        Keys(ui, {VK_CONTROL}, 'O');
        ASSERT_TRUE(RunUntil(ui, [&] { return frame->MDIChildren().size() == 1; }));
        auto* doc = dynamic_cast<CCmpDoc*>(frame->MDIGetActive()->GetActiveDocument());
        auto* view = dynamic_cast<CCmpView*>(frame->MDIGetActive()->GetActiveView());
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(view, nullptr);
        CCampaign& c = doc->GetCampaign();
        ASSERT_EQ(c.FirstSavedState(), 0);
        branch = view->GetSelectedBranch();
        ASSERT_NE(branch, 0);

        bool asked = false;
        ui.OnNextModal([&](CWnd& w) {
            if (!dynamic_cast<CAddSavedStateDlg*>(&w)) return;
            asked = true;
            ui.Process(300);
            TypeKeys(ui, "before rouen");
            Keys(ui, {}, VK_RETURN);
        });
        Menu(ui, 'S', {'A'});
        ASSERT_TRUE(RunUntil(ui, [&] { return c.FirstSavedState() != 0; }, 5000));
        EXPECT_TRUE(asked);
        const uint16_t state = c.FirstSavedState();
        EXPECT_EQ(c.GetSavedStateName(state), "before rouen");
        EXPECT_EQ(c.GetCurrentBranch(state), branch);
        EXPECT_TRUE(doc->IsModified());

        Keys(ui, {VK_CONTROL}, 'S');
        ASSERT_TRUE(RunUntil(ui, [&] { return !doc->IsModified(); }));
        ASSERT_TRUE(ExitTalwick(ui, app, frame));
    }
    CCampaign read;
    ASSERT_EQ(read.Load(campaignFile, false), 0);
    const uint16_t state = read.FirstSavedState();
    ASSERT_NE(state, 0);
    EXPECT_EQ(read.GetSavedStateName(state), "before rouen");
    EXPECT_EQ(read.GetCurrentBranch(state), branch);
}
