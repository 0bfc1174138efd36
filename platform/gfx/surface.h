// 8-bit surfaces in system memory: the pictures, pages and scratch buffers of the front end
// and the software flight screen. Every operation clips to both surfaces, so a rectangle
// partly or wholly outside draws only what lies inside (or nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

// Corners as DirectDraw and GDI give them: left and top inclusive, right and bottom exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// What a lock hands out: the first pixel of row 0 and the byte step from one row to the next.
struct LockedBits {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class Surface8 {
public:
    Surface8() = default;
    // Rows are rounded up to four bytes, as 8-bit DIB sections and DirectDraw surfaces have them.
    Surface8(int32_t width, int32_t height) { Create(width, height); }

    // Replaces the pixels with width x height zero bytes. False for a negative or oversized
    // size (the surface is then empty); 0 x 0 gives an empty surface.
    bool Create(int32_t width, int32_t height);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Pitch() const { return pitch_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    // Lock hands out the pixels; a second lock before Unlock fails (as on a real surface),
    // and so does a lock of an empty surface. Unlock of an unlocked surface returns false.
    bool Lock(LockedBits& out);
    bool Unlock();
    bool IsLocked() const { return locked_; }

    // Direct access for code that owns the surface and for tests.
    uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
    const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * pitch_; }
    uint8_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }

    // Fills the rectangle (clipped) with one colour index; the whole surface when rect is null.
    void Fill(const Rect* rect, uint8_t colour);

private:
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0, height_ = 0, pitch_ = 0;
    bool locked_ = false;
};

// Copies srcRect of src to dst with its top left corner at (dx, dy), clipped to both.
// Copying within one surface with overlapping rectangles works. Returns false when
// nothing lay inside both surfaces.
bool Blit(Surface8& dst, int32_t dx, int32_t dy, const Surface8& src, const Rect& srcRect);
// The same, leaving dst untouched where the source pixel equals the colour key.
bool BlitKeyed(Surface8& dst, int32_t dx, int32_t dy, const Surface8& src, const Rect& srcRect,
               uint8_t colourKey);
// Scales srcRect onto dstRect by nearest pixel (enlarging or shrinking). Destination pixels
// outside dst are skipped; source positions are clipped to src. False when either
// rectangle is empty or nothing was drawn.
bool StretchBlit(Surface8& dst, const Rect& dstRect, const Surface8& src, const Rect& srcRect);

}  // namespace gfx
