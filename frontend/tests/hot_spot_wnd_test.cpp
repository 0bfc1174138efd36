/*
 * Sends a hot-spot window made-up mouse messages and moves the test clock by hand, checking its
 * scaling, click callback, toggle, hover tip and cursor. Each test starts from a fresh frame
 * holding a 200 by 100 spot at (100, 50); mouse positions are given in the receiving window's own
 * coordinates, window rectangles in the screen's. A click needs a press and then a release on the
 * spot, and a hover needs a move and then time on the clock. The last test moves the frame away
 * from the origin, so that the two kinds of coordinates differ.
 */
#include <gtest/gtest.h>

#include "core/user.h"
#include "frontend/tests/support/hot_spot_wnd.h"
#include "platform/ui/app.h"
#include "testsupport/headless_ui.h"

namespace {

// Members are destroyed in reverse order: the spot goes first, then the frame, then the app, and
// the headless UI they run on goes last. Keep ui at the top when adding windows.
struct HotSpotWndFixture : ::testing::Test {
    HeadlessUi ui;
    CWinApp app;
    CWnd frame;
    CHotSpotWnd spot;
    int clicks = 0;
    int32_t toggle = 0;
    void SetUp() override {
        g_User.SetTooltipsEnabled(1);
        g_User.SetTooltipsAlways(0);
        g_User.SetTooltipDelay(0);
        frame.CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
        app.m_pMainWnd = &frame;
        ASSERT_TRUE(spot.Create(CHotSpotWnd::kStyleVisible, RECT{100, 50, 300, 150}, &frame, 7));
    }
    // The app outlives the frame, so its pointer is cleared before the frame is destroyed.
    void TearDown() override { app.m_pMainWnd = nullptr; }
};

TEST_F(HotSpotWndFixture, ScaleTruncatesTheDesignRectangle) {
    RECT r;
    // The edges are scaled one by one and then truncated: 100 * 0.999 = 99.9 gives 99 and 300 *
    // 0.999 = 299.7 gives 299. Scaling the width instead would give 99 + 199 = 298 on the right.
    spot.Scale(0.999f, 1.5f);
    spot.GetWindowRect(&r);
    EXPECT_EQ(r.left, 99);
    EXPECT_EQ(r.top, 75);
    EXPECT_EQ(r.right, 299);
    EXPECT_EQ(r.bottom, 225);
    spot.Scale(1.0f, 1.0f);  // always from the design rectangle
    spot.GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 150);
}

TEST_F(HotSpotWndFixture, CursorPercent) {
    int32_t px = -1, py = -1;
    ui.Mouse(spot, WM_MOUSEMOVE, 199, 99);
    ASSERT_TRUE(spot.GetCursorPercent(&px, &py));
    EXPECT_EQ(px, 99);  // 199 * 100 / 200, truncated
    EXPECT_EQ(py, 99);
    CHotSpotWnd empty;
    // Left and right are both 10, so the width is zero and there is nothing to divide by; the call
    // reports failure instead of a percentage.
    empty.Create(0, RECT{10, 10, 10, 40}, &frame, 8);
    EXPECT_FALSE(empty.GetCursorPercent(&px, &py));
}

TEST_F(HotSpotWndFixture, ClickRunsTheCallbackAndInvertsTheToggle) {
    spot.SetTip("Mark", [&](CHotSpotWnd* w) {
        EXPECT_EQ(w, &spot);
        ++clicks;
    });
    spot.SetToggleTarget(&toggle);
    ui.Mouse(spot, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    ui.Mouse(spot, WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toggle, 1);
    EXPECT_FALSE(spot.IsPressStarted());
    // A release without a press that started here does nothing.
    ui.Mouse(spot, WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toggle, 1);
}

TEST_F(HotSpotWndFixture, HoverShowsTheTipAfterTheDelayOnlyWhenTheCursorRested) {
    spot.SetTip("Mark", nullptr);
    struct Case {
        bool moveAgain;   // the cursor moved on before the timer
        bool buttonDown;  // the left button is held
        bool frameShown;
        bool shown;
    };
    const Case cases[] = {
        {false, false, true, true},
        {true, false, true, true},    // the timer restarts on the move
        {false, true, true, false},
        {false, false, false, false},  // the main frame is hidden
    };
    for (const Case& c : cases) {
        spot.GetTooltip()->Hide();
        ui.Mouse(spot, WM_LBUTTONUP, 300, 300);  // forgets the tip and the button
        frame.ShowWindow(c.frameShown ? SW_SHOW : SW_HIDE);
        ui.Mouse(spot, WM_MOUSEMOVE, 20, 20, c.buttonDown ? MK_LBUTTON : 0);
        EXPECT_TRUE(ui.IsTimerSet(spot, CHotSpotWnd::kHoverTimer));
        EXPECT_EQ(ui.TimerElapse(spot, CHotSpotWnd::kHoverTimer), 1000u);
        // The second move comes 500 ms into the wait. The full 1000 ms added below then puts the
        // clock 1500 ms past the first move and 1000 ms past the second.
        if (c.moveAgain) {
            ui.AdvanceTime(500);
            ui.Mouse(spot, WM_MOUSEMOVE, 30, 30);
        }
        EXPECT_FALSE(spot.IsTipShown());
        ui.AdvanceTime(1000);
        EXPECT_EQ(spot.IsTipShown(), c.shown) << c.moveAgain << c.buttonDown << c.frameShown;
        EXPECT_EQ(spot.GetTooltip()->IsWindowVisible(), c.shown);
        // The timer is gone even in the cases where no tip was shown: it fires once and is not
        // retried.
        EXPECT_FALSE(ui.IsTimerSet(spot, CHotSpotWnd::kHoverTimer));
    }
}

TEST_F(HotSpotWndFixture, NoDelayFollowingTipShowsAtOnceAndMoves) {
    spot.SetTip("Mark", nullptr);
    spot.SetDelay(0);
    spot.SetFollowMouse(true);
    ui.Mouse(spot, WM_MOUSEMOVE, 20, 20);
    ASSERT_TRUE(spot.IsTipShown());
    RECT a, b;
    spot.GetTooltip()->GetWindowRect(&a);
    ui.Mouse(spot, WM_MOUSEMOVE, 25, 30);
    spot.GetTooltip()->GetWindowRect(&b);
    // The tip moves by the cursor's own step, 25 - 20 = 5 across and 30 - 20 = 10 down, so its
    // offset from the cursor stays the same.
    EXPECT_EQ(b.left - a.left, 5);
    EXPECT_EQ(b.top - a.top, 10);
    // A press hides it.
    ui.Mouse(spot, WM_LBUTTONDOWN, 25, 30, MK_LBUTTON);
    EXPECT_FALSE(spot.IsTipShown());
    EXPECT_FALSE(spot.GetTooltip()->IsWindowVisible());
}

TEST_F(HotSpotWndFixture, CheckCursorLeftHidesAndForgetsThePress) {
    spot.SetTip("Mark", [&](CHotSpotWnd*) { ++clicks; });
    spot.SetDelay(0);
    ui.Mouse(spot, WM_MOUSEMOVE, 20, 20);
    ui.Mouse(spot, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    spot.CheckCursorLeft();  // still inside: nothing changes
    EXPECT_TRUE(spot.IsPressStarted());
    ui.Mouse(frame, WM_MOUSEMOVE, 5, 5);  // the cursor is now outside the hot spot
    spot.CheckCursorLeft();
    EXPECT_FALSE(spot.IsPressStarted());
    EXPECT_FALSE(spot.HasMouseMoved());
    // The press was forgotten above, so this release finds none to complete and the callback does
    // not run.
    ui.Mouse(spot, WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(clicks, 0);
}

TEST_F(HotSpotWndFixture, SetCursorUsesTheWindowsCursor) {
    const HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
    spot.SetCursorHandle(arrow);
    // Clears the current cursor first, so that the check below can pass only if the message set
    // it.
    SetCursor(0);
    spot.SendMessage(WM_SETCURSOR, 0, 0);
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace

TEST_F(HotSpotWndFixture, TheLabelFloatsOverItsOwnerOnTheScreenAndPassesClicksBack) {
    frame.MoveWindow(RECT{40, 30, 680, 510});
    spot.SetTip("Hangar", nullptr);
    spot.SetDelay(0);
    std::vector<POINT> got;
    // Records where each press arrives, in the spot's own coordinates, to compare with where it
    // was made on the label.
    spot.BindMessage(WM_LBUTTONDOWN, std::function<LRESULT(WPARAM, LPARAM)>([&](WPARAM, LPARAM l) {
        got.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return LRESULT(0);
    }));
    ui.Mouse(spot, WM_MOUSEMOVE, 20, 20);
    CTooltipWnd* tip = spot.GetTooltip();
    ASSERT_TRUE(spot.IsTipShown());
    ASSERT_TRUE(tip->IsWindowVisible());
    // Centred on the spot's centre on the screen: frame 40,30 + spot 100,50 + centre 100,50.
    RECT r;
    tip->GetWindowRect(&r);
    EXPECT_EQ((r.left + r.right) / 2, 240);
    EXPECT_EQ((r.top + r.bottom) / 2, 130);
    // Above the frame, which stays the active window.
    EXPECT_EQ(ui::GetZOrder().front(), tip->GetSafeHwnd());
    frame.BringWindowToTop();
    EXPECT_EQ(ui::GetZOrder().front(), tip->GetSafeHwnd());
    EXPECT_EQ(ui::GetActiveWindow(), frame.GetSafeHwnd());
    // A press on a placed label reaches the spot at the label's anchor (the cursor then).
    tip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 20);
    EXPECT_EQ(got[0].y, 20);
    // A label shown at a point: (32, 32) past it, and a press goes back where it was made.
    CPointTipWnd free(&spot, "Free", 0);
    free.ShowAt(POINT{10, 10});
    free.GetWindowRect(&r);
    // Frame 40 + spot 100 + point 10 + offset 32 = 182; the top is 30 + 50 + 10 + 32 = 122.
    EXPECT_EQ(r.left, 40 + 100 + 42);
    EXPECT_EQ(r.top, 30 + 50 + 42);
    free.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    ASSERT_EQ(got.size(), 2u);
    // The label begins at 10 + 32 = 42 in the spot's coordinates, so a press at (3, 4) on it lands
    // at (45, 46).
    EXPECT_EQ(got[1].x, 45);
    EXPECT_EQ(got[1].y, 46);
}
