// Popup menus and the keyboard of the wx back end, driven through the X server as a user's
// keys reach the windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/wnd.h"
#include "platform/ui/wx_ui.h"

namespace {

class KeyWindow : public CWnd {
 public:
  KeyWindow() {
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP})
      BindMessage(msg, [this, msg](WPARAM key, LPARAM) -> LRESULT {
        if (key == VK_MENU) seen.push_back(msg);
        return 0;
      });
  }
  std::vector<UINT> seen;  // the messages of the Alt key
};

// A shown top-level window for a menu or a message box to belong to.
bool ShowOwner(WxUi& ui, CWnd& owner, const char* title) {
  if (!ui.IsReady() || !owner.CreateWnd(nullptr, title, RECT{40, 40, 440, 340})) return false;
  owner.ShowWindow(SW_SHOW);
  ui.Process(100);
  return true;
}

}  // namespace

// Command ids above the toolkit's limit for menu items (the help and about commands among
// them) are shown without a toolkit assertion, and the chosen one comes back as itself.
TEST(WxPopupMenu, CommandsAboveTheToolkitLimitAreShownAndChosen) {
  WxUi ui;
  CWnd owner;
  ASSERT_TRUE(ShowOwner(ui, owner, "Menu owner"));

  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 40001, "Deep");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_HELP, "Help");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_APP_ABOUT, "About");
  menu.AppendMenu(MF_POPUP, sub, "More");

  const int before = WxUi::ToolkitAssertions();
  struct Case {
    std::vector<UINT> keys;
    UINT chosen;
  };
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, static_cast<UINT>(ID_HELP)},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, static_cast<UINT>(ID_APP_ABOUT)},
      {{VK_ESCAPE}, 0u},
  };
  for (const Case& c : cases) {
    ui.OnNextModal([&](CWnd&) {
      for (UINT vk : c.keys) EXPECT_TRUE(ui.PressKey(vk));
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), c.chosen) << c.keys.size();
  }
  EXPECT_EQ(WxUi::ToolkitAssertions(), before);
  owner.DestroyWindow();
}

// Alt held and released alone arrives as a system key press and a system key release (the
// toolkit reports the release without the Alt modifier).
TEST(WxKeys, TheAltKeyAloneIsASystemKeyBothWays) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  CWnd frame;
  ASSERT_TRUE(frame.CreateWnd(nullptr, "Keys", RECT{60, 60, 360, 260}));
  KeyWindow wnd;
  ASSERT_TRUE(wnd.CreateWnd(&frame, "", RECT{0, 0, 300, 200}));
  ui.Process(100);
  // A click gives the window the keyboard.
  POINT centre{150, 100};
  wnd.ClientToScreen(&centre);
  ASSERT_TRUE(ui.MouseMoveTo(centre.x, centre.y));
  ASSERT_TRUE(ui.MouseButton(true));
  ASSERT_TRUE(ui.MouseButton(false));
  ui.Process(100);
  ASSERT_TRUE(ui.PressKey(VK_MENU));
  ui.Process(200);
  EXPECT_EQ(wnd.seen, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
  EXPECT_GE(GetKeyState(VK_MENU), 0);  // no longer held
  wnd.DestroyWindow();
  frame.DestroyWindow();
}

// A window destroyed while its child holds the mouse lets the mouse go: the next window
// that takes and releases the mouse does not reach the destroyed one.
TEST(WxCapture, AWindowDestroyedWhileHoldingTheMouseLetsItGo) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  auto frame = std::make_unique<CWnd>();
  ASSERT_TRUE(frame->CreateWnd(nullptr, "Capture", RECT{60, 60, 360, 260}));
  CWnd child;
  ASSERT_TRUE(child.CreateWnd(frame.get(), "", RECT{0, 0, 300, 200}));
  frame->ShowWindow(SW_SHOW);
  ui.Process(100);
  child.SetCapture();
  child.DestroyWindow();
  frame->DestroyWindow();
  frame.reset();
  ui.Process(100);

  CWnd other;
  ASSERT_TRUE(other.CreateWnd(nullptr, "Other", RECT{80, 80, 380, 280}));
  other.ShowWindow(SW_SHOW);
  ui.Process(100);
  other.SetCapture();
  EXPECT_TRUE(other.ReleaseCapture());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  other.DestroyWindow();
}

// A scripted message box is shown and answered by the real pointer on its button: each
// button gives its answer, the script sees the box's text, and a box asked for without a
// script after it is answered from the queue as before.
TEST(WxMessageBox, AScriptedBoxIsShownAndAnsweredByItsButton) {
  WxUi ui;
  CWnd owner;
  ASSERT_TRUE(ShowOwner(ui, owner, "Box owner"));
  struct Case {
    UINT type;
    int pressed;
  };
  const Case cases[] = {{MB_YESNO, IDYES}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL, IDOK},
                        {MB_OK, IDOK}};
  for (const Case& c : cases) {
    std::string seen;
    bool clicked = false;
    ui.OnNextMessageBox([&](const std::string& text) {
      seen = text;
      ui.Process(200);
      RECT r{};
      EXPECT_FALSE(ui.MessageBoxButtonRect(IDRETRY, &r));
      if (!ui.MessageBoxButtonRect(c.pressed, &r)) return;
      ui.MouseMoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ui.MouseButton(true);
      ui.MouseButton(false);
      clicked = true;
    });
    EXPECT_EQ(AfxMessageBox("Join the crew?", c.type), c.pressed) << c.type;
    EXPECT_TRUE(clicked) << c.type;
    EXPECT_EQ(seen, "Join the crew?");
  }
  RECT r{};
  EXPECT_FALSE(ui.MessageBoxButtonRect(IDOK, &r));
  ui.AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDNO);
  owner.DestroyWindow();
}
