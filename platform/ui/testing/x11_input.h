// The real pointer and keyboard through the X server's test extension, for the window tests:
// motion, button and key events that reach the windows as a user's would. Each is false when
// the display or its test extension is missing.
#pragma once

namespace ui::x11 {

bool FakePointerMove(int screenX, int screenY);
bool FakePointerButton(int button, bool down);
bool FakeKey(unsigned long keysym, bool down);

}  // namespace ui::x11
