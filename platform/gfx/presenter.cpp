/*
 * Turns 8-bit surfaces into 32-bit pixels inside one cairo image surface that is kept between
 * frames. Resize has to succeed before anything can be presented. PresentRect then clips the
 * rectangle, refreshes the cached colour table, converts row by row, lays the underlay over
 * key-coloured pixels and hands the frame to the target. The table is rebuilt when a different
 * palette object or a new change count appears.
 */
#include "platform/gfx/presenter.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gfx {

Presenter::~Presenter() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool Presenter::Resize(int32_t width, int32_t height) {
    if (surface_ && width == width_ && height == height_) return true;
    // The old surface goes before the new size is checked, so a failed call leaves the presenter
    // with size 0, and presenting returns false until a later Resize succeeds.
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    width_ = height_ = stride_ = 0;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns a surface object in an error state, not null, so the status has to
    // be asked for.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    surface_ = s;
    width_ = width;
    height_ = height;
    stride_ = cairo_image_surface_get_stride(s);
    return true;
}

void Presenter::UpdateTable(const Palette& palette) {
    // The address is compared as well as the counter, because two palettes can have the same
    // change count.
    if (tablePalette_ == &palette && tableChanges_ == palette.ChangeCount()) return;
    palette.ToPixels(table_);
    tablePalette_ = &palette;
    tableChanges_ = palette.ChangeCount();
}

static_assert(std::endian::native == std::endian::little, "ConvertRow reads pixels four at a time");

#if defined(__SSE2__)
namespace {
// Four pixels from one 32-bit load: four table loads straight into a vector.
inline __m128i ConvertFour(const uint8_t* in, const uint32_t* table) {
    uint32_t w;
    std::memcpy(&w, in, 4);  // the bytes in order on a little-endian host
    // For bytes 1, 2, 3, 4 in memory w is 0x04030201, so a is 1 and b is 2; the shift leaves
    // 0x0403, giving c = 3 and d = 4 without a mask.
    const uint32_t a = w & 255, b = (w >> 8) & 255;
    w >>= 16;
    const uint32_t c = w & 255, d = w >> 8;
    return _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(table[a])), _mm_cvtsi32_si128(int(table[b]))),
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(table[c])), _mm_cvtsi32_si128(int(table[d]))));
}
}  // namespace
#endif

void ConvertRow(uint32_t* __restrict out, const uint8_t* __restrict in, int32_t count,
                const uint32_t table[256]) {
    int32_t i = 0;
#if defined(__SSE2__)
    // Eight pixels a step, each four of them one 16-byte store: the per-pixel cost is then
    // one table load and a share of the index work and the store.
    for (; i + 8 <= count; i += 8) {
        // The unaligned store is needed because out may begin at any pixel column of a row.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), ConvertFour(in + i, table));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), ConvertFour(in + i + 4, table));
    }
#else
    for (; i + 8 <= count; i += 8) {
        uint64_t v;
        std::memcpy(&v, in + i, 8);  // the bytes in order on a little-endian host
        out[i] = table[v & 255];
        out[i + 1] = table[(v >> 8) & 255];
        out[i + 2] = table[(v >> 16) & 255];
        out[i + 3] = table[(v >> 24) & 255];
        out[i + 4] = table[(v >> 32) & 255];
        out[i + 5] = table[(v >> 40) & 255];
        out[i + 6] = table[(v >> 48) & 255];
        out[i + 7] = table[v >> 56];
    }
#endif
    // Finishes what the steps of eight leave: for a count of 13, the last five pixels. A count of
    // zero or less writes nothing.
    for (; i < count; ++i) out[i] = table[in[i]];
}

bool Presenter::Present(const Surface8& source, const Palette& palette) {
    return PresentRect(source, palette, source.Bounds());
}

bool Presenter::PresentRect(const Surface8& source, const Palette& palette, const Rect& rect) {
    if (!surface_ || source.Width() == 0) return false;
    // Clipped to both the source and the presenter, so the row loops below need no bounds checks
    // of their own.
    Rect r{std::max(rect.left, 0), std::max(rect.top, 0),
           std::min({rect.right, source.Width(), width_}), std::min({rect.bottom, source.Height(), height_})};
    if (r.IsEmpty()) return false;
    UpdateTable(palette);
    // cairo requires a flush before its pixels are touched directly, and the mark-dirty call
    // afterwards so that it notices the new contents.
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // The stride counts bytes, so the row offset is added before the cast and the column
        // offset after it.
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride_) + r.left;
        ConvertRow(out, source.Row(y) + r.left, r.Width(), table_);
    }
    // Runs after the conversion and overwrites its result. The test is on the source index, so
    // another index with the same colour keeps its palette colour.
    if (underlay_.pixels) {
        const Underlay& u = underlay_;
        const int32_t top = std::max({r.top, u.area.top, u.area.top - u.fromY});
        const int32_t bottom = std::min({r.bottom, u.area.bottom, u.area.top - u.fromY + u.height});
        // The third term is where picture column 0 lands: area.left 10 with fromX -5 starts at x =
        // 15. On the right, fromX 20 and width 100 end the loop at 90, and x = 89 reads column 99,
        // the last one.
        const int32_t left = std::max({r.left, u.area.left, u.area.left - u.fromX});
        const int32_t right = std::min({r.right, u.area.right, u.area.left - u.fromX + u.width});
        for (int32_t y = top; y < bottom; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride_);
            const uint8_t* in = source.Row(y);
            const uint32_t* picture = u.pixels + static_cast<ptrdiff_t>(y - u.area.top + u.fromY) * u.width;
            for (int32_t x = left; x < right; ++x)
                if (in[x] == u.key) out[x] = picture[x - u.area.left + u.fromX];
        }
    }
    cairo_surface_mark_dirty_rectangle(surface_, r.left, r.top, r.Width(), r.Height());
    if (target_) {
        PresentedFrame frame = Frame();
        // Frame reports the whole surface as dirty, so the clipped rectangle replaces that before
        // the target is told.
        frame.dirty = r;
        target_->FramePresented(frame);
    }
    return true;
}

PresentedFrame Presenter::Frame() const {
    PresentedFrame frame;
    if (!surface_) return frame;
    // The pixels belong to the surface and not to the frame, so a frame must not be used after a
    // Resize that replaces the surface.
    frame.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    frame.width = width_;
    frame.height = height_;
    frame.stride = stride_;
    frame.cairo = surface_;
    frame.dirty = {0, 0, width_, height_};
    return frame;
}

}  // namespace gfx
