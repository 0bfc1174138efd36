#include "screen_pixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

uint32_t ScreenPixel(int x, int y) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0xFFFFFFFF;
  uint32_t rgb = 0xFFFFFFFF;
  if (XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap)) {
    rgb = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return rgb;
}
