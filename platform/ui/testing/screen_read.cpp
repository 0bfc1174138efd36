/*
 * Copies a rectangle of the X root window into a vector, over a display connection opened and
 * closed within the call.
 */
#include "platform/ui/testing/screen_read.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui {

std::vector<uint32_t> ReadScreen(const std::string& display, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!d) return {};
    std::vector<uint32_t> pixels;
    if (XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
        // Sized only once an image arrived, so a failed XGetImage returns an empty vector.
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Rows are packed without padding: at width 10, row 1, column 2 lands at index 12.
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
                    static_cast<uint32_t>(XGetPixel(img, col, row)) & 0xFFFFFF;
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return pixels;
}

}  // namespace ui
