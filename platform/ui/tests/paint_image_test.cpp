// ui::PaintImage: what reaches the back end, clipped to the image.
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/headless_ui.h"

TEST(PaintImageTest, SourceIsClippedAndKeepsItsPlace) {
  HeadlessUi ui;
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateWnd(nullptr, "w", RECT{0, 0, 50, 50}));
  std::vector<uint32_t> px(4 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i);
  ui::ImageView view{px.data(), 4, 3, 16, nullptr};

  ui::PaintImage(wnd, 0, view, RECT{-2, 1, 2, 9}, 10, 20);
  ASSERT_EQ(ui.PaintedImages().size(), 1u);
  const auto& p = ui.PaintedImages()[0];
  EXPECT_EQ(p.src.left, 0);
  EXPECT_EQ(p.src.top, 1);
  EXPECT_EQ(p.src.right, 2);
  EXPECT_EQ(p.src.bottom, 3);
  EXPECT_EQ(p.x, 12);  // the two clipped columns move the painted part right
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{4, 5, 8, 9}));

  // Nothing inside the image, no pixels, or no window: nothing painted.
  ui::PaintImage(wnd, 0, view, RECT{4, 0, 9, 3}, 0, 0);
  ui::PaintImage(wnd, 0, ui::ImageView{}, RECT{0, 0, 1, 1}, 0, 0);
  CWnd none;
  ui::PaintImage(none, 0, view, RECT{0, 0, 4, 3}, 0, 0);
  EXPECT_EQ(ui.PaintedImages().size(), 1u);
}
