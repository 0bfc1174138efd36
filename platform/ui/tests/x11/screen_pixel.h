// Reading the screen back from the X server, for window tests.
#pragma once

#include <cstdint>

// What the screen shows at (x, y) as 0x00RRGGBB, read from the root window on a connection
// of its own; 0xFFFFFFFF when there is no display.
uint32_t ScreenPixel(int x, int y);
