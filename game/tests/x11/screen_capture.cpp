/*
 * Saves a rectangle of the X screen as a PNG file and measures how far two pictures differ. A
 * capture is written first, then loaded as a Png beside its reference, and the two are compared
 * pixel by pixel through At. At has no bounds check, so the loops rely on the size tests or
 * clamping before them.
 */
#include "screen_capture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/testing/screen_read.h"
#include "testsupport/png_file.h"

std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }

std::string ReferencePath(const std::string& name) {
    return std::string(SKYREN_SOURCE_DIR) + "/game/tests/x11/reference/" + name;
}

bool CaptureScreenRect(const std::string& display, int x, int y, int width, int height, const std::string& pngPath) {
    if (width <= 0 || height <= 0 || display.empty()) return false;
    const std::vector<uint32_t> pixels = ui::ReadScreen(display, x, y, width, height);
    return !pixels.empty() && gfx::WriteRgbPng(pngPath, pixels.data(), width, height, width * 4);
}

Png::Png(const std::string& path) { ok_ = gfx::ReadPng(path, &pixels_, &w_, &h_); }

int Png::Count(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) n += At(x, y) == rgb;
    return n;
}

int Differences(const Png& a, const Png& b) {
    // A picture that failed to load also gives -1, so 0 always means two loaded, identical
    // pictures.
    if (!a.Ok() || !b.Ok() || a.W() != b.W() || a.H() != b.H()) return -1;
    int n = 0;
    for (int y = 0; y < a.H(); ++y)
        for (int x = 0; x < a.W(); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

double DifferentShare(const Png& a, const Png& b) { return DifferentShare(a, b, RECT{0, 0, a.W(), a.H()}); }

double DifferentShare(const Png& a, const Png& b, const RECT& area) {
    // Two pictures of zero size end here too, as an empty area, which keeps the division below
    // from being by zero.
    if (a.W() != b.W() || a.H() != b.H() || area.right > a.W() || area.bottom > a.H() || area.right <= area.left ||
        area.bottom <= area.top)
        return 1.0;
    long n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int d = 0;
            for (int k = 0; k < 24; k += 8) d += std::abs(int((p >> k) & 255) - int((q >> k) & 255));
            // d sums the three channel differences: 16 in each makes 48 and still passes as equal,
            // 17 in each makes 51 and counts.
            n += d > 48;
        }
    return double(n) / (double(area.right - area.left) * (area.bottom - area.top));
}

int DarkPixels(const Png& png, const RECT& r) {
    int n = 0;
    // Clamped to the picture, so r may reach past its edges.
    for (int y = std::max(0, int(r.top)); y < std::min(png.H(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(png.W(), int(r.right)); ++x) {
            const uint32_t c = png.At(x, y);
            // All three channels must be low: pure red, 0xFF0000, is not counted.
            n += ((c >> 16) & 0xff) < 0x70 && ((c >> 8) & 0xff) < 0x70 && (c & 0xff) < 0x70;
        }
    return n;
}
