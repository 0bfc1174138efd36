/*
 * Holds the pixel memory of an 8-bit surface and the operations that write into it. Create settles
 * pitch and buffer together, and Row derives each address from those two, so they must change as a
 * pair. Fill and the copies clip first and touch memory afterwards, since Row checks nothing
 * itself. Blit and BlitKeyed share ClipCopy, while StretchBlit clips the destination up front and
 * tests the source position row by row and pixel by pixel.
 */
#include "platform/gfx/surface.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {
// Largest surface side we accept; keeps width x height x pitch arithmetic well inside 32 bits
// of pitch and makes a silly size from outside data fail instead of exhausting memory.
constexpr int32_t kMaxSide = 16384;
}  // namespace

// The old state goes before the size is checked, so a refused size leaves an empty surface and not
// the previous picture. Pointers from an earlier Lock or Row must not be used after this call.
bool Surface8::Create(int32_t width, int32_t height) {
    pixels_.clear();
    width_ = height_ = pitch_ = 0;
    locked_ = false;
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
    if (width == 0 || height == 0) return true;
    // Rounds up to a multiple of four: width 5 gives 8, width 8 stays 8.
    pitch_ = (width + 3) & ~3;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(pitch_) * height_, 0);
    return true;
}

bool Surface8::Lock(LockedBits& out) {
    // An empty buffer has no first pixel to hand out, so it is refused like a second lock.
    if (locked_ || pixels_.empty()) return false;
    locked_ = true;
    out = {pixels_.data(), pitch_, width_, height_};
    return true;
}

bool Surface8::Unlock() {
    if (!locked_) return false;
    locked_ = false;
    return true;
}

void Surface8::Fill(const Rect* rect, uint8_t colour) {
    Rect r = rect ? *rect : Bounds();
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width_);
    r.bottom = std::min(r.bottom, height_);
    // Must come before the memset: a rectangle clipped away can have a negative width, which would
    // turn into a huge byte count.
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) std::memset(Row(y) + r.left, colour, r.Width());
}

namespace {

// Clips a copy of srcRect of src to (dx, dy) in dst; false when nothing remains.
bool ClipCopy(const Surface8& dst, int32_t& dx, int32_t& dy, const Surface8& src, Rect& s) {
    // Work in 64 bits: outside callers may pass any int32 corners.
    int64_t sl = s.left, st = s.top, sr = s.right, sb = s.bottom, x = dx, y = dy;
    // Source and destination move together so each pixel keeps its partner: source left -1 aimed
    // at x 2 becomes source 0 aimed at 3.
    if (sl < 0) { x -= sl; sl = 0; }
    if (st < 0) { y -= st; st = 0; }
    sr = std::min<int64_t>(sr, src.Width());
    sb = std::min<int64_t>(sb, src.Height());
    // The other way round: a destination of -2 skips the first two source columns.
    if (x < 0) { sl -= x; x = 0; }
    if (y < 0) { st -= y; y = 0; }
    // Room left in dst from x on. With x past the right edge it is negative, and the test below
    // then rejects the copy.
    sr = std::min<int64_t>(sr, sl + (dst.Width() - x));
    sb = std::min<int64_t>(sb, st + (dst.Height() - y));
    // On failure the caller's dx, dy and s are still unchanged. Past this point all values lie
    // inside the surfaces, so narrowing to 32 bits loses nothing.
    if (sr <= sl || sb <= st) return false;
    s = {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(sr),
         static_cast<int32_t>(sb)};
    dx = static_cast<int32_t>(x);
    dy = static_cast<int32_t>(y);
    return true;
}

}  // namespace

bool Blit(Surface8& dst, int32_t dx, int32_t dy, const Surface8& src, const Rect& srcRect) {
    Rect s = srcRect;
    if (!ClipCopy(dst, dx, dy, src, s)) return false;
    const int32_t w = s.Width(), h = s.Height();
    // Overlap within one surface: walk rows bottom-up when moving down; memmove handles columns.
    if (&dst == &src && dy > s.top) {
        for (int32_t r = h - 1; r >= 0; --r) std::memmove(dst.Row(dy + r) + dx, src.Row(s.top + r) + s.left, w);
    } else {
        for (int32_t r = 0; r < h; ++r) std::memmove(dst.Row(dy + r) + dx, src.Row(s.top + r) + s.left, w);
    }
    return true;
}

bool BlitKeyed(Surface8& dst, int32_t dx, int32_t dy, const Surface8& src, const Rect& srcRect,
               uint8_t colourKey) {
    Rect s = srcRect;
    if (!ClipCopy(dst, dx, dy, src, s)) return false;
    const int32_t w = s.Width(), h = s.Height();
    // Pixels are copied singly here, so a move to the right within the same rows must also run
    // from the right, or it would read pixels it has just written.
    const bool backwards = &dst == &src && (dy > s.top || (dy == s.top && dx > s.left));
    for (int32_t i = 0; i < h; ++i) {
        const int32_t r = backwards ? h - 1 - i : i;
        const uint8_t* in = src.Row(s.top + r) + s.left;
        uint8_t* out = dst.Row(dy + r) + dx;
        if (backwards) {
            for (int32_t c = w - 1; c >= 0; --c)
                if (in[c] != colourKey) out[c] = in[c];
        } else {
            for (int32_t c = 0; c < w; ++c)
                if (in[c] != colourKey) out[c] = in[c];
        }
    }
    return true;
}

bool StretchBlit(Surface8& dst, const Rect& dstRect, const Surface8& src, const Rect& srcRect) {
    if (dstRect.IsEmpty() || srcRect.IsEmpty()) return false;
    // The empty test above makes both divisors positive; 64 bits keep extreme corners from
    // overflowing.
    const int64_t dw = int64_t(dstRect.right) - dstRect.left, dh = int64_t(dstRect.bottom) - dstRect.top;
    const int64_t sw = int64_t(srcRect.right) - srcRect.left, sh = int64_t(srcRect.bottom) - srcRect.top;
    const int64_t y0 = std::max<int64_t>(dstRect.top, 0), y1 = std::min<int64_t>(dstRect.bottom, dst.Height());
    const int64_t x0 = std::max<int64_t>(dstRect.left, 0), x1 = std::min<int64_t>(dstRect.right, dst.Width());
    if (y0 >= y1 || x0 >= x1) return false;
    // Same-surface stretching is not supported by the callers; a copy keeps it correct anyway.
    const Surface8* from = &src;
    Surface8 copy;
    if (&dst == &src) { copy = src; from = &copy; }
    bool drew = false;
    for (int64_t y = y0; y < y1; ++y) {
        // Measured from dstRect.top and not from the clipped y0, so clipping does not shift the
        // picture. Two rows onto four give source rows 0, 0, 1, 1.
        const int64_t sy = srcRect.top + ((y - dstRect.top) * sh) / dh;
        if (sy < 0 || sy >= from->Height()) continue;
        const uint8_t* in = from->Row(static_cast<int32_t>(sy));
        uint8_t* out = dst.Row(static_cast<int32_t>(y));
        for (int64_t x = x0; x < x1; ++x) {
            const int64_t sx = srcRect.left + ((x - dstRect.left) * sw) / dw;
            // A position outside the source leaves the destination pixel as it was; if that
            // happens to all of them, the result is false.
            if (sx < 0 || sx >= from->Width()) continue;
            out[x] = in[sx];
            drew = true;
        }
    }
    return drew;
}

}  // namespace gfx
