// The real pointer and keyboard through the X server's test extension, for the window tests of the wx
// back end: motion, button and key events that reach the windows as a user's would.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ui::x11 {

namespace {
// One connection of our own for the program run, opened when the toolkit starts (a test may
// take DISPLAY away from the environment afterwards).
// The server's key repeat is switched off: a key a test holds reaches the program as one
// press, however long a loaded machine takes between the press and the release.
Display* Connection() {
  static Display* d = [] {
    Display* display = XOpenDisplay(nullptr);
    if (display) {
      XAutoRepeatOff(display);
      XSync(display, False);
    }
    return display;
  }();
  return d;
}
bool HasTestExtension(Display* d) {
  int ev = 0, err = 0, major = 0, minor = 0;
  return XTestQueryExtension(d, &ev, &err, &major, &minor) != 0;
}
}  // namespace

void OpenPointerConnection() { Connection(); }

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
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

}  // namespace ui::x11
