/*
 * Copies a rectangle of the X screen into a PNG and measures such pictures against each other, so
 * that window tests can judge what was drawn. Captures go to the build folder, while references
 * are read from the source tree. Png holds a loaded cairo surface, and the comparing functions
 * read its pixels as 24-bit RGB through At. A picture that failed to load reports zero width and
 * height, which the counting loops and size checks rely on.
 */
#include "screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }

std::string ReferencePath(const std::string& name) {
    return std::string(SKYREN_SOURCE_DIR) + "/frontend/tests/x11/reference/" + name;
}

bool CaptureScreenRect(const std::string& display, int x, int y, int width, int height, const std::string& pngPath) {
    if (width <= 0 || height <= 0 || display.empty()) return false;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    // Reading the root window takes in whatever is visible there, overlapping windows too. The
    // rectangle must lie within the screen, or X answers with BadMatch.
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
        // Cairo must be told that the pixels were written behind its back before it uses the
        // surface again.
        cairo_surface_mark_dirty(s);
        ok = cairo_surface_write_to_png(s, pngPath.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return ok;
}

Png::Png(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
Png::~Png() { cairo_surface_destroy(s_); }
bool Png::Ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
int Png::W() const { return Ok() ? cairo_image_surface_get_width(s_) : 0; }
int Png::H() const { return Ok() ? cairo_image_surface_get_height(s_) : 0; }

// Checks no bounds: x and y must lie inside a picture that loaded.
uint32_t Png::At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(s_) + static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(s_));
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

int Png::Count(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) n += At(x, y) == rgb;
    return n;
}

int Differences(const Png& a, const Png& b) {
    if (!a.Ok() || !b.Ok() || a.W() != b.W() || a.H() != b.H()) return -1;
    int n = 0;
    for (int y = 0; y < a.H(); ++y)
        for (int x = 0; x < a.W(); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

double DifferentShare(const Png& a, const Png& b) { return DifferentShare(a, b, RECT{0, 0, a.W(), a.H()}); }

// Pictures of unequal size, or an empty area, give 1.0, the worst share. Two unreadable pictures
// thus count as wholly different, their full area being empty.
double DifferentShare(const Png& a, const Png& b, const RECT& area) {
    if (a.W() != b.W() || a.H() != b.H() || area.right > a.W() || area.bottom > a.H() || area.right <= area.left ||
        area.bottom <= area.top)
        return 1.0;
    long n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int d = 0;
            for (int k = 0; k < 24; k += 8) d += std::abs(int((p >> k) & 255) - int((q >> k) & 255));
            // The channel differences are summed, and a pixel counts only above 48: 16 in each
            // channel is let through, 17 + 16 + 16 = 49 is not.
            n += d > 48;
        }
    return double(n) / (double(area.right - area.left) * (area.bottom - area.top));
}

// An unreadable picture gives 0, as its height of 0 leaves no rows to visit.
int DarkPixels(const Png& png, const RECT& r) {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(png.H(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(png.W(), int(r.right)); ++x) {
            const uint32_t c = png.At(x, y);
            n += ((c >> 16) & 0xff) < 0x70 && ((c >> 8) & 0xff) < 0x70 && (c & 0xff) < 0x70;
        }
    return n;
}
