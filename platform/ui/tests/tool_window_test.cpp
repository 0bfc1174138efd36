#include "platform/ui/tool_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialog.h"
#include "testsupport/headless_ui.h"

namespace {

std::vector<HWND> Handles(std::initializer_list<const CWnd*> windows) {
  std::vector<HWND> v;
  for (const CWnd* w : windows) v.push_back(w->GetSafeHwnd());
  return v;
}

}  // namespace

TEST(ToolWindow, FloatsStayAboveTheirOwnerAndComeUpWithIt) {
  HeadlessUi ui;
  CWnd owner, other;
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Room", RECT{0, 0, 640, 480}));
  CToolWnd palette, label;
  ASSERT_TRUE(palette.CreateTool(CToolWnd::Kind::Tool, &owner, "Briefing Operations", RECT{500, 40, 600, 90}));
  ASSERT_TRUE(label.CreateTool(CToolWnd::Kind::Popup, &owner, "", RECT{10, 10, 60, 30}));
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{100, 100, 400, 300}));
  EXPECT_EQ(ui::GetZOrder(), Handles({&other, &label, &palette, &owner}));

  // The owner comes back to the top: its floating windows come with it, in creation order.
  owner.BringWindowToTop();
  EXPECT_EQ(ui::GetZOrder(), Handles({&label, &palette, &owner, &other}));
  other.BringWindowToTop();
  EXPECT_EQ(ui::GetZOrder(), Handles({&other, &label, &palette, &owner}));
  // Raising a floating window raises its owner too, and the float stays above it.
  palette.BringWindowToTop();
  EXPECT_EQ(ui::GetZOrder(), Handles({&label, &palette, &owner, &other}));
}

TEST(ToolWindow, NeverTakesTheActivation) {
  HeadlessUi ui;
  CWnd owner, other;
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Room", RECT{0, 0, 640, 480}, false));
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{0, 0, 100, 100}, false));
  owner.ShowWindow(SW_SHOW);
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
  CToolWnd palette;
  ASSERT_TRUE(palette.CreateTool(CToolWnd::Kind::Tool, &owner, "P", RECT{0, 0, 50, 50}, false));
  palette.ShowWindow(SW_SHOW);
  EXPECT_TRUE(palette.IsWindowVisible());
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());

  other.ShowWindow(SW_SHOW);
  EXPECT_EQ(ui::GetActiveWindow(), other.GetSafeHwnd());
  // A click on the palette activates its owner, not the palette.
  ui::ActivateWindow(palette);
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
  EXPECT_EQ(ui::GetZOrder().front(), palette.GetSafeHwnd());
  // Shown without activation: the active window stays.
  other.ShowWindow(SW_HIDE);
  other.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
}

TEST(ToolWindow, OwnedByAChildWindowItFloatsOverItsFrameInScreenCoordinates) {
  HeadlessUi ui;
  CWnd frame, view;
  ASSERT_TRUE(frame.CreateWnd(nullptr, "Frame", RECT{100, 50, 740, 530}));
  ASSERT_TRUE(view.CreateWnd(&frame, "", RECT{20, 30, 620, 450}));
  CToolWnd tip;
  ASSERT_TRUE(tip.CreateTool(CToolWnd::Kind::Popup, &view, "", RECT{300, 200, 360, 220}));
  EXPECT_EQ(ui::TopLevelOf(&tip), &tip);
  EXPECT_EQ(ui::TopLevelOf(&view), &frame);
  // Its rectangle is on the screen: nothing of the owner's offsets is added.
  POINT p{5, 6};
  tip.ClientToScreen(&p);
  EXPECT_EQ(p.x, 305);
  EXPECT_EQ(p.y, 206);
  POINT q{5, 6};
  view.ClientToScreen(&q);
  EXPECT_EQ(q.x, 125);
  EXPECT_EQ(q.y, 86);

  view.BringWindowToTop();  // a child window: only siblings change, nothing top-level
  frame.BringWindowToTop();
  EXPECT_EQ(ui::GetZOrder(), Handles({&tip, &frame}));
  // The owner going takes its floating windows with it.
  frame.DestroyWindow();
  EXPECT_FALSE(tip.IsWindow());
  EXPECT_TRUE(ui::GetZOrder().empty());
}

TEST(ToolWindow, NeedsAnOwner) {
  HeadlessUi ui;
  CToolWnd t;
  EXPECT_FALSE(t.CreateTool(CToolWnd::Kind::Tool, nullptr, "P", RECT{0, 0, 10, 10}));
  CWnd gone;
  EXPECT_FALSE(t.CreateTool(CToolWnd::Kind::Tool, &gone, "P", RECT{0, 0, 10, 10}));
  CWnd owner;
  owner.CreateWnd(nullptr, "O", RECT{0, 0, 10, 10});
  EXPECT_TRUE(t.CreateTool(CToolWnd::Kind::Tool, &owner, "P", RECT{0, 0, 10, 10}));
  EXPECT_FALSE(t.CreateTool(CToolWnd::Kind::Tool, &owner, "P", RECT{0, 0, 10, 10}));
}

TEST(ToolWindow, AnActivationSeenByTheBackEndMovesTheModelOnly) {
  HeadlessUi ui;
  CWnd owner, other;
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Room", RECT{0, 0, 640, 480}));
  CToolWnd palette;
  ASSERT_TRUE(palette.CreateTool(CToolWnd::Kind::Tool, &owner, "P", RECT{0, 0, 50, 50}));
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{0, 0, 100, 100}));
  // The window manager activated the palette: the owner is the active one, both on top.
  ui::detail::NoteActivated(palette);
  EXPECT_EQ(ui::GetActiveWindow(), owner.GetSafeHwnd());
  EXPECT_EQ(ui::GetZOrder(), Handles({&palette, &owner, &other}));
}

TEST(ToolWindow, TheBackEndHearsWhichWindowsCameUp) {
  struct Recording : HeadlessUi {
    std::vector<HWND> order;
    size_t raised = 0;
    void Restacked(const std::vector<HWND>& topFirst, size_t n) override {
      order = topFirst;
      raised = n;
    }
  } ui;
  CWnd owner, other;
  ASSERT_TRUE(owner.CreateWnd(nullptr, "Room", RECT{0, 0, 640, 480}));
  CToolWnd palette;
  ASSERT_TRUE(palette.CreateTool(CToolWnd::Kind::Tool, &owner, "P", RECT{0, 0, 50, 50}));
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{0, 0, 100, 100}));
  owner.BringWindowToTop();
  // The owner and its palette came up; the other window did not move for them.
  EXPECT_EQ(ui.order, Handles({&palette, &owner, &other}));
  EXPECT_EQ(ui.raised, 2u);
  other.BringWindowToTop();
  EXPECT_EQ(ui.raised, 1u);
}
