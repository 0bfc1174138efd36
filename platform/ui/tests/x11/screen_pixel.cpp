/*
 * Reads a single pixel; an empty result becomes 0xFFFFFFFF.
 */
#include "screen_pixel.h"

#include <vector>

#include "platform/ui/testing/screen_read.h"

uint32_t ScreenPixel(int x, int y) {
  const std::vector<uint32_t> pixel = ui::ReadScreen("", x, y, 1, 1);
  return pixel.empty() ? 0xFFFFFFFF : pixel[0];
}
