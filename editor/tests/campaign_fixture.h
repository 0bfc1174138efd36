// Campaign windows without a display: the headless user interface, a campaign folder
// "camp/war.cmp" with the missions of its branches in "camp/war/" (two-sided missions of
// one and of three variations), and campaign documents made through the campaign template
// as the program makes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/campaign_sheet.h"
#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_globals.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/input.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "testsupport/dialog_view.h"

class CampaignFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEditorStrings();
        g_StartDirectory = dir_.str();
        g_MissionDirectory = dir_.str();
        ASSERT_TRUE(main_.CreateWnd(nullptr, "main", RECT{0, 0, 1000, 800}, false));
    }
    void TearDown() override {
        while (!docs_.empty()) Close(docs_.back());
        main_.DestroyWindow();
    }

    // A mission of the campaign's folder with `variations` variations and a title.
    void WriteMission(const std::string& name, int variations, const std::string& title) {
        CMission m;
        testsupport::BuildTwoSidedMission(m, 4);
        for (int v = 1; v < variations; ++v) m.AddVariation(0, v);
        m.SetTitle(title);
        std::filesystem::create_directories(dir_.path() / "camp" / "war");
        ASSERT_EQ(m.Save(Path("camp/war/" + name), 0), 0);
    }

    CCmpDoc* Track(CDocument* d) {
        auto* doc = static_cast<CCmpDoc*>(d);
        if (doc) docs_.push_back(doc);
        return doc;
    }
    CCmpDoc* New() { return Track(tmpl_.OpenDocumentFile(&main_)); }
    CCmpDoc* Open(const std::string& path) { return Track(tmpl_.OpenDocumentFile(&main_, path)); }
    void Close(CCmpDoc* doc) {
        std::erase(docs_, doc);
        View(doc)->Sheet().OnSheetCancel();
        doc->OnCloseDocument();
    }
    static CCmpView* View(CCmpDoc* doc) { return static_cast<CCmpView*>(doc->GetFirstView()); }
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    // The labels of the tree, each indented by two blanks per level.
    static std::vector<std::string> TreeLines(CCmpView* view) {
        std::vector<std::string> lines;
        CTreeCtrl tree = view->Pane()->Tree();
        auto walk = [&](auto& self, HTREEITEM parent, int depth) -> void {
            for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
                lines.push_back(std::string(2 * static_cast<size_t>(depth), ' ') + TreeItemText(tree, i));
                self(self, i, depth + 1);
            }
        };
        walk(walk, 0, 0);
        return lines;
    }
    // The tree item that shows a branch (0: none).
    static HTREEITEM ItemOf(CCmpView* view, uint16_t branch) {
        CTreeCtrl tree = view->Pane()->Tree();
        for (const ControlState::TreeNode& n : view->Pane()->FindControl(IDC_CAMPAIGN_TREE)->tree)
            if (tree.GetItemData(n.handle) == branch) return n.handle;
        return 0;
    }
    // The branch selected through the tree, as a click on its item does.
    void Select(CCmpView* view, uint16_t branch) {
        ASSERT_TRUE(ui::input::SelectTreeItem(*view->Pane(), IDC_CAMPAIGN_TREE, ItemOf(view, branch))) << branch;
    }
    // The sheet shown on page `index`.
    CEditorPage& Page(CCmpView* view, int index) {
        view->ShowProperties();
        ui_.SelectPage(view->Sheet(), index);
        return *view->Sheet().Pages().at(static_cast<size_t>(index));
    }

    HeadlessUi ui_;
    testsupport::TempDir dir_;
    CWnd main_;
    CDocTemplate tmpl_{[] { return new CCmpDoc; }, [] { return new CFrameWnd; }, [] { return new CCmpView; }};
    std::vector<CCmpDoc*> docs_;
};
