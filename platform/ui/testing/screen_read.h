// The screen read back from the X server, every window on it included (floating ones
// too), for window tests that check what a user would see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// The pixels of the rectangle as 0x00RRGGBB, row after row, read from the root window of
// the X display named `display` (empty: the one DISPLAY names) on a connection of its
// own. Empty when the rectangle is empty, the display cannot be opened or the server
// gives no image.
std::vector<uint32_t> ReadScreen(const std::string& display, int x, int y, int width, int height);

}  // namespace ui
