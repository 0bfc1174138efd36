// Presentation of an 8-bit surface through a palette into 32-bit pixels.
//
// One cairo image surface (RGB24) is created for the size of the screen and kept: every
// frame is converted into it in place, since creating a new bitmap per frame costs about
// 10 ms under X. The window layer hooks a `PresentTarget` to be told when a new frame is
// ready and paints the cairo surface from it; headless, the frame stays in memory and can
// be written as PNG.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/palette.h"
#include "platform/gfx/surface.h"

// cairo's own opaque type, declared here so that this header does not pull in cairo.h.
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// A presented frame: 0x00RRGGBB pixels, `stride` bytes from one row to the next.
struct PresentedFrame {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    cairo_surface_t* cairo = nullptr;  // the persistent surface, for painting with cairo
    Rect dirty;                        // the part that changed
};

// What a window implements to show frames.
class PresentTarget {
public:
    virtual ~PresentTarget() = default;
    virtual void FramePresented(const PresentedFrame& frame) = 0;
};

class Presenter {
public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // (Re)creates the persistent surface; false for a bad size or when cairo fails.
    // Presenting at the same size again keeps the surface.
    bool Resize(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    void SetTarget(PresentTarget* target) { target_ = target; }

    // Converts the whole surface (clipped to the presenter's size; the rest stays as it
    // was) through the palette and tells the target. False without a surface or when the
    // source is empty.
    bool Present(const Surface8& source, const Palette& palette);
    // The same for a rectangle of the source placed at the same position.
    bool PresentRect(const Surface8& source, const Palette& palette, const Rect& rect);

    // A 32-bit picture shown through the 8-bit frames: inside area (presenter coordinates),
    // every source pixel of index key shows the picture's pixel (x - area.left + fromX,
    // y - area.top + fromY) instead of its palette colour. The picture (0x00RRGGBB, `width`
    // pixels a row, `height` rows) is kept by the caller while set; null clears it.
    struct Underlay {
        const uint32_t* pixels = nullptr;
        int32_t width = 0, height = 0;
        uint8_t key = 0;
        Rect area;
        int32_t fromX = 0, fromY = 0;
    };
    void SetUnderlay(const Underlay& underlay) { underlay_ = underlay; }

    // The current frame (pixels null before Resize).
    PresentedFrame Frame() const;

private:
    void UpdateTable(const Palette& palette);

    cairo_surface_t* surface_ = nullptr;
    int32_t width_ = 0, height_ = 0, stride_ = 0;
    PresentTarget* target_ = nullptr;
    uint32_t table_[Palette::kSize] = {};
    const Palette* tablePalette_ = nullptr;
    Underlay underlay_;
    uint32_t tableChanges_ = 0;
};

// The conversion loop on its own: count 8-bit pixels through a 256-entry table.
void ConvertRow(uint32_t* out, const uint8_t* in, int32_t count, const uint32_t table[256]);

}  // namespace gfx
