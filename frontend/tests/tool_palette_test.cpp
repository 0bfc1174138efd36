#include <gtest/gtest.h>

#include "frontend/tool_palette.h"
#include "platform/ui/headless_ui.h"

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

TEST(ToolPalette, CreatesTheCaptionedWindowAndKeepsTheToolbarId) {
    HeadlessUi ui;
    OwnerWnd owner;
    owner.CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
    CToolPalette palette(&owner);
    ASSERT_TRUE(palette.Create(225, &owner));
    EXPECT_EQ(palette.GetToolbarId(), 225u);
    EXPECT_EQ(palette.GetDialogId(), 235);
    EXPECT_EQ(palette.GetWindowText(), "Briefing Operations");
    EXPECT_TRUE(palette.IsWindowVisible());
    EXPECT_FALSE(palette.Create(225, &owner));  // once only
}

TEST(ToolPalette, EveryCommandGoesToTheOwner) {
    HeadlessUi ui;
    OwnerWnd owner;
    owner.CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
    CToolPalette palette(&owner);
    ASSERT_TRUE(palette.Create(225, &owner));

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

}  // namespace
