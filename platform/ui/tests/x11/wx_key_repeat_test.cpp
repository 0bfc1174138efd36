// The program's window back end leaves the X server's key repeat as the user set it; only the
// window tests' own key presses switch it off (platform/ui/testing).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "platform/ui/wx_ui.h"

TEST(WxKeyRepeat, StartingTheBackEndLeavesTheServersKeyRepeatOn) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XKeyboardState before{};
  XGetKeyboardControl(d, &before);
  XAutoRepeatOn(d);
  XSync(d, False);
  {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    ui.Process(50);
  }
  XKeyboardState after{};
  XGetKeyboardControl(d, &after);
  EXPECT_EQ(after.global_auto_repeat, AutoRepeatModeOn);
  // The server as this process found it, for the tests after this one.
  if (before.global_auto_repeat == AutoRepeatModeOff) XAutoRepeatOff(d);
  XCloseDisplay(d);
}
