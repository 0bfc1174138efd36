#include "screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>

bool CaptureScreenRect(const std::string& display, int x, int y, int width, int height, const std::string& pngPath) {
    if (width <= 0 || height <= 0 || display.empty()) return false;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool ok = false;
    if (img) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int row = 0; row < height; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row) * static_cast<size_t>(stride));
            for (int col = 0; col < width; ++col) out[col] = static_cast<uint32_t>(XGetPixel(img, col, row)) & 0xFFFFFF;
        }
        cairo_surface_mark_dirty(s);
        ok = cairo_surface_write_to_png(s, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return ok;
}
