// A user's right clicks and drags on a tree control, as the back ends pass them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/input.h"

namespace {

const DialogResource kTreeDialog{300, "Tree", {{Control::Tree, 1001, ""}}};

// Notes every tree notification as "code:item"; refuses drags of item `locked`.
class TreeDlg : public CDialog {
public:
    TreeDlg() : CDialog(kTreeDialog) {
        for (int code : {TVN_SELCHANGED, NM_RCLICK, TVN_BEGINDRAG, TVN_ENDDRAG})
            BindCommand(1001, code, &TreeDlg::Note);
    }
    void Note(Notification& n) {
        seen.push_back(std::to_string(n.code) + ":" + std::to_string(n.item));
        if (n.code == TVN_BEGINDRAG && n.item == locked) n.result = 1;
    }
    std::vector<std::string> seen;
    HTREEITEM locked = 0;
};

std::string Seen(int code, HTREEITEM item) { return std::to_string(code) + ":" + std::to_string(item); }

TEST(TreeInput, RightClicksSelectFirstAndDragsReportTheirEnds) {
    HeadlessUi ui;
    TreeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTreeCtrl tree(&dlg, 1001);
    const HTREEITEM a = tree.InsertItem("a");
    const HTREEITEM b = tree.InsertItem("b", a);
    // A right click on another item selects it first; on the selected one it only notifies.
    EXPECT_TRUE(ui::input::RightClickTreeItem(dlg, 1001, b));
    EXPECT_TRUE(ui::input::RightClickTreeItem(dlg, 1001, b));
    EXPECT_EQ(dlg.FindControl(1001)->treeSel, b);
    EXPECT_EQ(dlg.seen, (std::vector<std::string>{Seen(TVN_SELCHANGED, b), Seen(NM_RCLICK, b), Seen(NM_RCLICK, b)}));
    EXPECT_FALSE(ui::input::RightClickTreeItem(dlg, 1001, 99)) << "no such item";
    // A drag: its start may be refused; its end names the item under the pointer, or none.
    dlg.seen.clear();
    dlg.locked = a;
    EXPECT_FALSE(ui::input::BeginTreeDrag(dlg, 1001, a));
    EXPECT_TRUE(ui::input::BeginTreeDrag(dlg, 1001, b));
    EXPECT_TRUE(ui::input::EndTreeDrag(dlg, 1001, a));
    EXPECT_TRUE(ui::input::EndTreeDrag(dlg, 1001, 0));
    EXPECT_EQ(dlg.seen, (std::vector<std::string>{Seen(TVN_BEGINDRAG, a), Seen(TVN_BEGINDRAG, b),
                                                  Seen(TVN_ENDDRAG, a), Seen(TVN_ENDDRAG, 0)}));
    EXPECT_FALSE(ui::input::BeginTreeDrag(dlg, 1002, a)) << "no such control";
    dlg.DestroyWindow();
}

}  // namespace
