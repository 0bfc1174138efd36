// What the window tests share about captures: where a capture is written and where the
// reference pictures are, the screen read back from the X server (all windows, floating
// ones included), PNG captures read back for checks, and waiting on the real window layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/wx_ui.h"

// A capture file in the build folder, and a reference picture in the source tree.
std::string CapturePath(const std::string& name);
std::string ReferencePath(const std::string& name);

// display: the X display's name (DISPLAY as it was before a sandbox cleared it).
bool CaptureScreenRect(const std::string& display, int x, int y, int width, int height, const std::string& pngPath);

// A PNG file read back: 0x00RRGGBB pixels.
class Png {
public:
    explicit Png(const std::string& path);
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    bool Ok() const { return ok_; }
    int W() const { return w_; }
    int H() const { return h_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * static_cast<size_t>(w_) + x]; }
    // Pixels of exactly that colour.
    int Count(uint32_t rgb) const;

private:
    bool ok_ = false;
    int32_t w_ = 0, h_ = 0;
    std::vector<uint32_t> pixels_;
};

// Pixels that differ at all; -1 when the sizes differ.
int Differences(const Png& a, const Png& b);
// The share of pixels (of the whole, or of `area`) that differ by more than a few shades
// (text may move a pixel); 1 when the sizes differ.
double DifferentShare(const Png& a, const Png& b);
double DifferentShare(const Png& a, const Png& b, const RECT& area);
// Pixels darker than mid grey inside r (text ink).
int DarkPixels(const Png& png, const RECT& r);

// Runs the window layer in steps of 20 ms until done() holds; false when it never did.
template <class F>
bool RunUntil(WxUi& ui, F done, int maxMs = 30000) {
    for (int t = 0; t < maxMs; t += 20) {
        if (done()) return true;
        ui.Process(20);
    }
    return done();
}
