#include "platform/ui/testing/x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ui::x11 {

namespace {
// One connection of our own, opened when the test program starts (a test may take DISPLAY
// away from the environment afterwards).
Display* Connection() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}
const bool g_connectionOpened = Connection() != nullptr;

bool HasTestExtension(Display* d) {
  int ev = 0, err = 0, major = 0, minor = 0;
  return XTestQueryExtension(d, &ev, &err, &major, &minor) != 0;
}
}  // namespace

bool FakePointerMove(int screenX, int screenY) {
  Display* d = Connection();
  if (!d || !HasTestExtension(d)) return false;
  XTestFakeMotionEvent(d, -1, screenX, screenY, CurrentTime);
  XSync(d, False);
  return true;
}

bool FakePointerButton(int button, bool down) {
  Display* d = Connection();
  if (!d || !HasTestExtension(d)) return false;
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

bool FakeKey(unsigned long keysym, bool down) {
  Display* d = Connection();
  if (!d || !HasTestExtension(d)) return false;
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (code == 0) return false;
  // The server's key repeat is switched off for the test: a key it holds reaches the program
  // as one press, however long a loaded machine takes between the press and the release.
  static const bool repeatOff = [d] {
    XAutoRepeatOff(d);
    return true;
  }();
  (void)repeatOff;
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

}  // namespace ui::x11
