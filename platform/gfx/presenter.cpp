#include "platform/gfx/presenter.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace gfx {

Presenter::~Presenter() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool Presenter::Resize(int32_t width, int32_t height) {
    if (surface_ && width == width_ && height == height_) return true;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    width_ = height_ = stride_ = 0;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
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
    if (tablePalette_ == &palette && tableChanges_ == palette.ChangeCount()) return;
    palette.ToPixels(table_);
    tablePalette_ = &palette;
    tableChanges_ = palette.ChangeCount();
}

static_assert(std::endian::native == std::endian::little, "ConvertRow reads pixels eight at a time");

void ConvertRow(uint32_t* __restrict out, const uint8_t* __restrict in, int32_t count,
                const uint32_t table[256]) {
    // Eight pixels from one 64-bit load: the per-pixel cost is then one table load and one
    // store, which keeps the loop near the speed of a plain copy.
    int32_t i = 0;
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
    for (; i < count; ++i) out[i] = table[in[i]];
}

bool Presenter::Present(const Surface8& source, const Palette& palette) {
    return PresentRect(source, palette, source.Bounds());
}

bool Presenter::PresentRect(const Surface8& source, const Palette& palette, const Rect& rect) {
    if (!surface_ || source.Width() == 0) return false;
    Rect r{std::max(rect.left, 0), std::max(rect.top, 0),
           std::min({rect.right, source.Width(), width_}), std::min({rect.bottom, source.Height(), height_})};
    if (r.IsEmpty()) return false;
    UpdateTable(palette);
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride_) + r.left;
        ConvertRow(out, source.Row(y) + r.left, r.Width(), table_);
    }
    cairo_surface_mark_dirty_rectangle(surface_, r.left, r.top, r.Width(), r.Height());
    if (target_) {
        PresentedFrame frame = Frame();
        frame.dirty = r;
        target_->FramePresented(frame);
    }
    return true;
}

PresentedFrame Presenter::Frame() const {
    PresentedFrame frame;
    if (!surface_) return frame;
    frame.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    frame.width = width_;
    frame.height = height_;
    frame.stride = stride_;
    frame.cairo = surface_;
    frame.dirty = {0, 0, width_, height_};
    return frame;
}

bool Presenter::WritePng(const std::string& path) const {
    if (!surface_) return false;
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gfx
