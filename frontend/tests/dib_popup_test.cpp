// The picture popup window: modal results, Esc, dragging only by its drag area, Alt.
#include <gtest/gtest.h>

#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_popup.h"
#include "frontend/room.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

// Members are destroyed in reverse order, so the parent window goes before the headless UI and the
// sandbox it was made under. The popup takes 100 by 80 pixels at (10, 10), and params holds the
// parent's address.
struct PopupFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    CWnd parent;
    DibPopupParams params;
    void SetUp() override {
        g_User.LoadSettings();
        parent.CreateWnd(nullptr, "", RECT{0, 0, 400, 300});
        params.left = 10;
        params.top = 10;
        params.right = 110;
        params.bottom = 90;
        params.parent = &parent;
    }
    static CPolyRegion* Rect(int l, int t, int r, int b) {
        auto* p = new CPolyRegion;
        p->SetRect(l, t, r, b);
        return p;
    }
};

// The popup run in a loop of its own (no idle processing, so no heartbeat): 1 after IDOK,
// 2 after IDCANCEL or when the loop is ended otherwise.
int RunModal(CDibPopupWnd& popup, const DibPopupParams& params) {
    popup.Create(params);
    const int r = popup.RunModalLoop(MLF_NOIDLEMSG);
    // The loop may end with the window already gone, so it is destroyed here only if it still
    // exists.
    if (popup.IsWindow()) popup.DestroyWindow();
    return r == 1 ? 1 : 2;
}

TEST_F(PopupFixture, HotSpotsOkAndCancelEndTheModalLoop) {
    struct Case {
        UINT command;
        int result;
    };
    for (const Case& c : {Case{IDOK, 1}, Case{IDCANCEL, 2}}) {
        CDibPopupWnd popup;
        // The callback is set before RunModal because the loop does not return until something
        // ends it. The hot spot covers (0, 0) to (50, 50), so the click at (10, 10) falls inside.
        ui.OnNextModal([&](CWnd& w) {
            auto& p = static_cast<CDibPopupWnd&>(w);
            p.AddHotSpot(Rect(0, 0, 50, 50), 0, c.command);
            ui.Mouse(p, WM_LBUTTONDOWN, 10, 10);
        });
        EXPECT_EQ(RunModal(popup, params), c.result);
        EXPECT_FALSE(popup.IsWindow());
    }
    CDibPopupWnd popup;
    // 27 is the Esc character; it must give the same result as IDCANCEL.
    ui.OnNextModal([&](CWnd& w) { w.SendMessage(WM_CHAR, 27, 0); });
    EXPECT_EQ(RunModal(popup, params), 2);
}

TEST_F(PopupFixture, DragsOnlyByItsDragAreaWithTheLabelsOffWhileMoving) {
    CDibPopupWnd popup;
    popup.Create(params);
    ui.Mouse(popup, WM_LBUTTONDOWN, 20, 20);
    EXPECT_FALSE(popup.IsDragging());  // no drag area yet
    popup.m_rcDragArea = RECT{0, 0, 100, 20};
    // Both settings start at 1 so that the last checks can tell restored values from ones left at
    // 0.
    g_User.SetTooltipsAlways(1);
    g_User.SetTooltipsEnabled(1);
    ui.Mouse(popup, WM_LBUTTONDOWN, 20, 5);
    ASSERT_TRUE(popup.IsDragging());
    ui.Mouse(popup, WM_MOUSEMOVE, 50, 25);
    // The outline follows the mouse while the window stays where it was.
    ASSERT_NE(popup.GetDragFrame(), nullptr);
    EXPECT_TRUE(popup.GetDragFrame()->IsShown());
    EXPECT_EQ(popup.GetDragFrame()->GetRect().left, popup.DragRect().left);
    EXPECT_EQ(popup.GetDragFrame()->GetRect().top, popup.DragRect().top);
    EXPECT_EQ(popup.m_rect.left, 10);
    ui.Mouse(popup, WM_LBUTTONUP, 50, 25);
    EXPECT_FALSE(popup.IsDragging());
    EXPECT_FALSE(popup.GetDragFrame()->IsShown());
    // The mouse went from (20, 5) to (50, 25), 30 across and 20 down, so the corner moves from
    // (10, 10) to (40, 30) on release.
    EXPECT_EQ(popup.m_rect.left, 40);
    EXPECT_EQ(popup.m_rect.top, 30);
    EXPECT_EQ(popup.m_nMoveAlways, 0);
    EXPECT_EQ(popup.m_nMoveEnabled, 0);
    EXPECT_EQ(g_User.GetTooltipsAlways(), 1);
    EXPECT_EQ(g_User.GetTooltipsEnabled(), 1);
}

TEST_F(PopupFixture, ASecondAltDownDoesNotUpdateAgain) {
    CDibPopupWnd popup;
    popup.Create(params);
    g_bShowAllLabels = 0;
    popup.SendMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    // The count is taken after the first press, so the test fixes only that a repeat adds nothing,
    // not how many updates one press costs.
    const int once = popup.TipUpdates();
    popup.SendMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    EXPECT_EQ(popup.TipUpdates(), once);
    popup.SendMessage(WM_SYSKEYUP, VK_MENU, 0);
    EXPECT_EQ(g_bShowAllLabels, 0);
}

}  // namespace
