#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tool_window.h"

namespace {

const DialogResource kPlaced{400, "Placed", {
    {Control::Button, 1001, "&Go", 0, 0, 0, 7, 10, 50, 14},
    {Control::Edit, 1002, "Name:"},
}};

const DialogResource kChild{101, "", {
    {Control::Static, 1003, "Map", 0, 0, 0, 4, 4, 40, 8},
    {Control::Button, 1004, "Zoom", 0, 0, 0, 4, 20, 40, 14},
}, DialogStyle::Child};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(ControlGeometry, TemplateRectanglesMovesAndConversions) {
  HeadlessUi ui;
  CDialog dlg(kPlaced);
  ASSERT_TRUE(dlg.Create());
  dlg.MoveWindow(RECT{200, 100, 500, 300});
  CControl* go = dlg.GetDlgItem(1001);
  ASSERT_NE(go, nullptr);
  // Template (7, 10, 50 x 14) in the classic font's base units 6 x 13, rounded.
  EXPECT_TRUE(Same(dlg.GetControlRect(1001), RECT{11, 16, 86, 39}));
  RECT r = dlg.GetControlRect(1001);
  dlg.ClientToScreen(&r);
  EXPECT_TRUE(Same(r, RECT{211, 116, 286, 139}));

  // Moved by the program (dialog client coordinates), measured in screen coordinates.
  go->MoveWindow(RECT{30, 40, 90, 60});
  EXPECT_TRUE(Same(dlg.GetControlRect(1001), RECT{30, 40, 90, 60}));
  r = dlg.GetControlRect(1001);
  dlg.ClientToScreen(&r);
  EXPECT_TRUE(Same(r, RECT{230, 140, 290, 160}));
  POINT corner{r.left, r.top};
  dlg.ScreenToClient(&corner);
  EXPECT_EQ(corner.x, 30);
  EXPECT_EQ(corner.y, 40);
  // Upside down is empty, not negative.
  go->MoveWindow(RECT{50, 50, 40, 30});
  EXPECT_TRUE(Same(dlg.GetControlRect(1001), RECT{50, 50, 50, 50}));
  // A control laid out automatically has no place without a display.
  EXPECT_TRUE(Same(dlg.GetControlRect(1002), RECT{}));
  EXPECT_TRUE(Same(dlg.GetControlRect(999), RECT{}));
}

TEST(ControlGeometry, ChildDialogSitsInsideItsViewAndMovesWithIt) {
  HeadlessUi ui;
  CWnd frame, view;
  ASSERT_TRUE(frame.CreateWnd(nullptr, "Frame", RECT{100, 50, 900, 650}));
  ASSERT_TRUE(view.CreateWnd(&frame, "", RECT{0, 20, 800, 600}));
  CDialog map(kChild);
  ASSERT_TRUE(map.Create(&view));
  EXPECT_TRUE(map.IsWindowVisible());
  EXPECT_EQ(map.GetParent(), &view);
  map.MoveWindow(RECT{300, 10, 500, 200});
  RECT r = map.GetControlRect(1004);
  map.ClientToScreen(&r);
  // frame 100,50 + view 0,20 + child 300,10 + control (6, 33).
  EXPECT_TRUE(Same(r, RECT{406, 113, 466, 135}));
  // In the view's coordinates, as a room lays out its panes.
  POINT tl{r.left, r.top};
  view.ScreenToClient(&tl);
  EXPECT_EQ(tl.x, 306);
  EXPECT_EQ(tl.y, 43);
  // A child dialog is no window of its own on the screen.
  EXPECT_EQ(ui::GetZOrder().size(), 1u);
  view.DestroyWindow();
  EXPECT_FALSE(map.IsWindow());
}

TEST(ModelessSheet, HasNoStandardButtonsButAModalOneHas) {
  HeadlessUi ui;
  const DialogResource page1{300, "General", {{Control::Edit, 1010, "Name:"}}};
  const DialogResource page2{301, "Targets", {{Control::Edit, 1011, "Target:"}}};
  CPropertyPage a(page1), b(page2);
  CPropertySheet sheet("Group");
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  ASSERT_TRUE(sheet.Create());
  EXPECT_FALSE(sheet.HasStandardButtons());
  // The tabs switch the pages.
  EXPECT_TRUE(ui.SelectPage(sheet, 1));
  EXPECT_TRUE(b.IsWindowVisible());
  EXPECT_FALSE(a.IsWindowVisible());
  sheet.DestroyWindow();
  bool modalHasButtons = false;
  ui.OnNextModal([&](CWnd& w) {
    modalHasButtons = static_cast<CPropertySheet&>(w).HasStandardButtons();
    static_cast<CPropertySheet&>(w).PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(modalHasButtons);
}
