// Floating windows, the drag frame, child dialogs, controls moved at run time and modeless
// sheets under a real (virtual) X server, checked on the screen itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/drag_frame.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/wx_ui.h"
#include "screen_pixel.h"

namespace {

// A window that paints itself one colour.
class Solid : public CToolWnd {
 public:
  explicit Solid(uint32_t rgb) : m_rgb(rgb) {
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
      const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
      // At least one pixel is allocated, so an empty window still has a valid buffer to pass on.
      std::vector<uint32_t> px(static_cast<size_t>(std::max(1, w * h)), m_rgb);
      ui::PaintImage(*this, 0, ui::ImageView{px.data(), w, h, w * 4, nullptr}, RECT{0, 0, w, h}, 0, 0);
      return 0;
    });
    // A result of 1 says the background is done, so no other colour is put under the solid one.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
  }

 private:
  uint32_t m_rgb;
};

constexpr uint32_t kBlue = 0x2040C0, kRed = 0xC02020, kYellow = 0xF0F040;

// Repaints and stacking changes take time to reach the screen, so this polls for up to 60 rounds
// of Process(50) and stops at the first match. Otherwise it returns the last pixel read, so a
// failed check prints the colour really seen.
uint32_t PixelWhenSettled(WxUi& ui, int x, int y, uint32_t want) {
  uint32_t got = 0;
  for (int i = 0; i < 60; ++i) {
    ui.Process(50);
    if ((got = ScreenPixel(x, y)) == want) break;
  }
  return got;
}

}  // namespace

TEST(WxFloating, AToolWindowStaysAboveItsOwnerOnTheScreen) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  Solid owner(kBlue), other(kRed);
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Owner", RECT{100, 100, 400, 300}));
  Solid palette(kYellow);
  // The point (250, 175) lies in all three windows, so its colour tells which is on top. (130,
  // 130) lies in owner and other but outside the palette.
  ASSERT_TRUE(palette.CreateTool(CToolWnd::Kind::Popup, &owner, "", RECT{200, 150, 300, 200}));
  EXPECT_EQ(PixelWhenSettled(ui, 250, 175, kYellow), kYellow);
  // Another window comes over both; then the owner comes back, and its palette with it.
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{120, 120, 420, 320}));
  owner.BringWindowToTop();
  other.BringWindowToTop();
  // Red here shows that the palette stays above its owner only, not above every window.
  EXPECT_EQ(PixelWhenSettled(ui, 250, 175, kRed), kRed);
  owner.BringWindowToTop();
  EXPECT_EQ(PixelWhenSettled(ui, 250, 175, kYellow), kYellow);
  EXPECT_EQ(PixelWhenSettled(ui, 130, 130, kBlue), kBlue);
  // The palette came up with its owner without becoming the active window.
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
  palette.DestroyWindow();
  other.DestroyWindow();
  owner.DestroyWindow();
}

TEST(WxFloating, TheDragFrameLeavesTheScreenAsItWas) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  Solid owner(kBlue);
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Owner", RECT{100, 100, 400, 300}));
  ASSERT_EQ(PixelWhenSettled(ui, 150, 150, kBlue), kBlue);
  const HWND active = ui::GetActiveWindow();
  CDragFrame frame(&owner);
  frame.DrawDragRect(RECT{140, 140, 240, 200}, SIZE{3, 3});
  // On the frame's line: the halftone; inside it: the window as it was.
  uint32_t edge = 0;
  // Blue means the frame is not drawn yet, and 0 is the starting value; any other colour ends the
  // wait and is then checked against the two halftone colours.
  for (int i = 0; i < 60 && (edge == kBlue || edge == 0); ++i) {
    ui.Process(50);
    edge = ScreenPixel(150, 141);
  }
  EXPECT_TRUE(edge == CDragFrame::kDark || edge == CDragFrame::kLight) << std::hex << edge;
  EXPECT_EQ(PixelWhenSettled(ui, 190, 170, kBlue), kBlue);
  const RECT before{140, 140, 240, 200};
  // The new top edge covers y 150 to 152. The old point at y 141 is now outside the frame, and
  // (170, 151) is on the line until Hide restores it.
  frame.DrawDragRect(RECT{160, 150, 260, 210}, SIZE{3, 3}, &before, SIZE{3, 3});
  // The old line is gone, the picture under it back.
  EXPECT_EQ(PixelWhenSettled(ui, 150, 141, kBlue), kBlue);
  frame.Hide();
  EXPECT_EQ(PixelWhenSettled(ui, 170, 151, kBlue), kBlue);
  EXPECT_EQ(ui::GetActiveWindow(), active);
  owner.DestroyWindow();
}

TEST(WxFloating, ChildDialogInAViewAndAControlMovedAtRunTime) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  static const DialogResource kPane{101, "", {
      {Control::Static, 1003, "Map pane", 0, 0, 0, 4, 4, 60, 8},
      {Control::Button, 1004, "Zoom", 0, 0, 0, 4, 20, 40, 14},
  }, DialogStyle::Child, 120, 60};
  CWnd frame, view;
  ASSERT_TRUE(frame.CreateWnd(nullptr, "Frame", RECT{100, 100, 600, 450}));
  ASSERT_TRUE(view.CreateWnd(&frame, "", RECT{10, 20, 490, 340}));
  CDialog pane(kPane);
  ASSERT_TRUE(pane.Create(&view));
  // Each rectangle is relative to its parent: the pane sits at (200, 50) in the view and the
  // button at (30, 40) in the pane. On the screen the button is therefore at the view's origin
  // plus (230, 90), and 70 by 24 in size.
  pane.MoveWindow(RECT{200, 50, 400, 200});
  ui.Process(100);
  POINT origin{0, 0};
  view.ClientToScreen(&origin);
  CControl* zoom = pane.GetDlgItem(1004);
  zoom->MoveWindow(RECT{30, 40, 100, 64});
  ui.Process(100);
  RECT r = pane.GetControlRect(1004);
  pane.ClientToScreen(&r);
  EXPECT_EQ(r.left, origin.x + 200 + 30);
  EXPECT_EQ(r.top, origin.y + 50 + 40);
  EXPECT_EQ(r.right - r.left, 70);
  EXPECT_EQ(r.bottom - r.top, 24);
  EXPECT_EQ(ui.ButtonLabels(pane.GetSafeHwnd()), std::vector<std::string>{"Zoom"});
  frame.DestroyWindow();
}

TEST(WxFloating, AModelessSheetShowsTabsButNoStandardButtons) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  static const DialogResource kGeneral{300, "General", {
      {Control::Edit, 1010, "Name:"}, {Control::Button, 1, "OK"}, {Control::Button, 2, "Cancel"}}};
  static const DialogResource kTargets{301, "Targets", {{Control::Edit, 1011, "Target:"}}};
  // The sheet is given the addresses of these pages, so they are declared before it and destroyed
  // after it.
  CPropertyPage a(kGeneral), b(kTargets);
  CPropertySheet sheet("Group");
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  ASSERT_TRUE(sheet.Create());
  ui.Process(100);
  // Only the page's own buttons.
  EXPECT_EQ(ui.ButtonLabels(sheet.GetSafeHwnd()), (std::vector<std::string>{"OK", "Cancel"}));
  // Page indexes start at 0, so 1 is the Targets page.
  EXPECT_TRUE(ui.SelectPage(sheet, 1));
  EXPECT_TRUE(b.IsWindowVisible());
  sheet.DestroyWindow();
}
