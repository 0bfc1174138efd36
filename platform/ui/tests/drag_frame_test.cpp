#include "platform/ui/drag_frame.h"

#include <gtest/gtest.h>

#include "testsupport/headless_ui.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DragFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.CreateWnd(nullptr, "Room", RECT{0, 0, 640, 480}, false);
    owner.ShowWindow(SW_SHOW);
  }
  HeadlessUi ui;
  CWnd owner;
};

}  // namespace

TEST_F(DragFrameTest, FourStripsFollowTheRectangleAndGoWithoutATrace) {
  CDragFrame frame(&owner);
  const RECT a{100, 50, 300, 150};
  frame.DrawDragRect(a, SIZE{3, 3});
  ASSERT_TRUE(frame.IsShown());
  auto strips = frame.StripRects();
  EXPECT_TRUE(SameRect(strips[0], RECT{100, 50, 300, 53}));
  EXPECT_TRUE(SameRect(strips[1], RECT{100, 147, 300, 150}));
  EXPECT_TRUE(SameRect(strips[2], RECT{100, 53, 103, 147}));
  EXPECT_TRUE(SameRect(strips[3], RECT{297, 53, 300, 147}));
  // The strips float over the owner, which stays the active window.
  auto order = ui::GetZOrder();
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.back(), owner.GetSafeHwnd());
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
  for (size_t i = 0; i < 4; ++i) {
    CWnd* s = CWnd::FromHandle(order[i]);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsWindowVisible());
  }

  // Moving erases the frame before: still four strips, now around the new rectangle.
  const RECT b{110, 60, 310, 160};
  frame.DrawDragRect(b, SIZE{3, 3}, &a, SIZE{3, 3});
  EXPECT_EQ(ui::GetZOrder().size(), 5u);
  RECT top;
  CWnd::FromHandle(ui::GetZOrder()[3])->GetWindowRect(&top);
  EXPECT_TRUE(SameRect(top, RECT{110, 60, 310, 63}));

  frame.Hide();
  EXPECT_FALSE(frame.IsShown());
  for (HWND h : ui::GetZOrder()) EXPECT_EQ(CWnd::FromHandle(h)->IsWindowVisible(), h == owner.GetSafeHwnd());
  EXPECT_TRUE(SameRect(frame.StripRects()[0], RECT{}));
}

TEST_F(DragFrameTest, PaintsAHalftoneInScreenPhase) {
  CDragFrame frame(&owner);
  frame.DrawDragRect(RECT{11, 20, 15, 40}, SIZE{2, 2});
  CWnd* top = CWnd::FromHandle(ui::GetZOrder()[3]);  // the first strip made: the top one
  ui.ClearPaintedImages();
  top->SendMessage(WM_PAINT);
  ASSERT_EQ(ui.PaintedImages().size(), 1u);
  const auto& px = ui.PaintedImages()[0].pixels;
  ASSERT_EQ(px.size(), 8u);  // 4 x 2
  // (11 + 20) is odd: light first, then alternating along the row and down the column.
  EXPECT_EQ(px[0], CDragFrame::kLight);
  EXPECT_EQ(px[1], CDragFrame::kDark);
  EXPECT_EQ(px[4], CDragFrame::kDark);
}

TEST_F(DragFrameTest, EmptyRectanglesThickBordersAndAGoneOwner) {
  CDragFrame frame(&owner);
  frame.DrawDragRect(RECT{10, 10, 10, 50}, SIZE{3, 3});
  EXPECT_FALSE(frame.IsShown());
  frame.DrawDragRect(RECT{10, 10, 50, 50}, SIZE{0, 3});
  EXPECT_FALSE(frame.IsShown());
  // Borders thicker than half the rectangle meet in the middle; nothing is negative.
  frame.DrawDragRect(RECT{0, 0, 5, 4}, SIZE{10, 10});
  for (const RECT& r : frame.StripRects()) {
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
  }
  EXPECT_TRUE(SameRect(frame.StripRects()[0], RECT{0, 0, 5, 2}));
  EXPECT_TRUE(SameRect(frame.StripRects()[2], RECT{0, 2, 3, 2}));
  // The owner going takes the strips; the frame then shows nothing and does not crash.
  owner.DestroyWindow();
  frame.DrawDragRect(RECT{10, 10, 50, 50}, SIZE{3, 3});
  EXPECT_FALSE(frame.IsShown());
  EXPECT_TRUE(ui::GetZOrder().empty());
}
