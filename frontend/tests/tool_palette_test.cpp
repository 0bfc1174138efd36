#include <gtest/gtest.h>

#include "frontend/tool_palette.h"
#include "testsupport/dialog_view.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/tool_window.h"

namespace {

struct OwnerWnd : CWnd {
    int briefs = 0;
    OwnerWnd() {
        BindCommand(32790, &OwnerWnd::OnBrief);
        BindUpdate(32790, &OwnerWnd::OnUpdateBrief);
    }
    void OnBrief() { ++briefs; }
    void OnUpdateBrief(CCmdUI& ui) {
        ui.Enable(false);
        ui.SetCheck(1);
    }
};

// An owner window and the briefing officer's palette over it.
struct ToolPalette : ::testing::Test {
    HeadlessUi ui;
    OwnerWnd owner;
    CToolPalette palette{&owner};
    void SetUp() override {
        owner.CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
        ASSERT_TRUE(palette.Create(225, &owner));
    }
};

TEST_F(ToolPalette, CreatesTheCaptionedWindowAndKeepsTheToolbarId) {
    EXPECT_EQ(palette.GetToolbarId(), 225u);
    EXPECT_EQ(palette.GetDialogId(), 235);
    EXPECT_EQ(palette.GetWindowText(), "Briefing Operations");
    EXPECT_TRUE(palette.IsWindowVisible());
    // It floats over its owner and leaves the owner active.
    EXPECT_TRUE(ui::IsFloating(&palette));
    owner.BringWindowToTop();
    EXPECT_EQ(ui::GetZOrder().front(), palette.GetSafeHwnd());
    EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
    EXPECT_FALSE(palette.Create(225, &owner));  // once only
}

TEST_F(ToolPalette, EveryCommandGoesToTheOwner) {

    palette.SendMessage(WM_COMMAND, MAKEWPARAM(32790, 0), 0);
    EXPECT_EQ(owner.briefs, 1);
    EXPECT_TRUE(palette.OnCommand(MAKEWPARAM(32790, 0), 0));
    EXPECT_EQ(owner.briefs, 2);
    // A command the owner does not handle is not handled at all: Escape leaves the
    // palette open.
    EXPECT_FALSE(palette.OnCommand(MAKEWPARAM(32781, 0), 0));
    ui.PressEscape(palette);
    EXPECT_TRUE(palette.IsWindowVisible());

    CCmdUI state(32790);
    EXPECT_TRUE(palette.OnUpdateCmdUI(state));
    EXPECT_FALSE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 1);
}

TEST_F(ToolPalette, ToolbarButtonsStatesAndPresses) {
    CPaletteToolBar& bar = palette.GetToolBar();
    ASSERT_EQ(bar.GetButtonCount(), 11);
    EXPECT_EQ(bar.GetButton(0).id, 32781u);
    EXPECT_EQ(bar.GetButton(6).id, 0u);  // separator
    EXPECT_EQ(bar.GetButton(10).tip, "Update Mission for Other Players");

    // An enabled check box flips and its command reaches the owner through the palette.
    ASSERT_TRUE(bar.SetCheckStyle(32790));
    EXPECT_TRUE(bar.Press(32790));
    EXPECT_EQ(bar.GetState(32790), 5);
    EXPECT_EQ(owner.briefs, 1);
    // A disabled button sends nothing; unknown ids and separators are refused.
    bar.SetState(32790, 0);
    EXPECT_FALSE(bar.Press(32790));
    EXPECT_EQ(owner.briefs, 1);
    EXPECT_FALSE(bar.SetState(0, 4));
    EXPECT_EQ(bar.GetState(12345), -1);

    CToolPalette other(&owner);
    ASSERT_TRUE(other.Create(999, &owner));  // an unknown toolbar gives an empty one
    EXPECT_EQ(other.GetToolBar().GetButtonCount(), 0);
}

TEST_F(ToolPalette, AClickOnAToolGoesThroughTheToolbarAndTheButtonsShowItsStates) {
    CPaletteToolBar& bar = palette.GetToolBar();

    // A check-box tool stays down after a click, and comes up with the next.
    ASSERT_TRUE(bar.SetCheckStyle(32790));
    ASSERT_TRUE(ui.Click(palette, 32790));
    EXPECT_EQ(owner.briefs, 1);
    EXPECT_EQ(bar.GetState(32790), 5);
    EXPECT_EQ(palette.IsDlgButtonChecked(32790), 1);
    ASSERT_TRUE(ui.Click(palette, 32790));
    EXPECT_EQ(owner.briefs, 2);
    EXPECT_EQ(bar.GetState(32790), 4);
    EXPECT_EQ(palette.IsDlgButtonChecked(32790), 0);
    // A plain tool springs back.
    ui.Click(palette, 32781);
    EXPECT_EQ(bar.GetState(32781), 4);
    EXPECT_EQ(palette.IsDlgButtonChecked(32781), 0);
    // The owner's state shows at once; a disabled tool is greyed and sends nothing.
    bar.SetState(32786, 5);
    EXPECT_EQ(palette.IsDlgButtonChecked(32786), 1);
    bar.SetState(32790, 0);
    EXPECT_FALSE(DlgItemEnabled(palette, 32790));
    palette.SendMessage(WM_COMMAND, MAKEWPARAM(32790, 0), 0);
    EXPECT_EQ(owner.briefs, 2);
    bar.SetState(32790, 4);
    EXPECT_TRUE(DlgItemEnabled(palette, 32790));
}

}  // namespace
