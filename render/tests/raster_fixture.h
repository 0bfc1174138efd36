// Small in-memory bitmaps and textures for the renderer's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "render/raster.h"

namespace render_test {

// A packed 8-bit bitmap with a target whose clip rectangle is the whole bitmap.
struct Canvas {
    std::vector<uint8_t> pixels;
    RasterBitmap bitmap;
    RenderTarget target;
    int32_t width, height;

    Canvas(int32_t w, int32_t h, uint8_t fill = 0)
        : pixels(size_t(w) * h, fill), width(w), height(h) {
        bitmap.bits = pixels.data();
        bitmap.lastColumn = w - 1;
        bitmap.lastRow = h - 1;
        target.bitmap = &bitmap;
        target.left = 0;
        target.top = 0;
        target.right = w - 1;
        target.bottom = h - 1;
    }
    Canvas(const Canvas&) = delete;
    uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    uint8_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
    int Count(uint8_t value) const {
        int n = 0;
        for (uint8_t p : pixels) n += p == value;
        return n;
    }
};

// A texture whose texel (c, r) is given by a function (default: a distinct value per
// texel, never 0 unless the function says so).
struct Texture {
    std::vector<uint8_t> texels;
    std::vector<const uint8_t*> rows;
    RasterTexture tex;

    Texture(int32_t w, int32_t h, std::function<uint8_t(int32_t, int32_t)> f = nullptr)
        : texels(size_t(w) * h), rows(size_t(h)) {
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c)
                texels[size_t(r) * w + c] =
                    f ? f(c, r) : static_cast<uint8_t>(1 + (c + r * 7) % 250);
            rows[size_t(r)] = texels.data() + size_t(r) * w;
        }
        tex.rows = rows.data();
        tex.width = w;
        tex.height = h;
    }
    Texture(const Texture&) = delete;
};

}  // namespace render_test

#include "platform/gfx/palette.h"

namespace render_test {

// A palette of 16 ramps of 16 colours, darkest first: ramp 0 grey, then hues around the
// colour wheel. Entry 0 is black.
inline gfx::Palette RampPalette() {
    static const uint8_t kHues[16][3] = {
        {255, 255, 255}, {255, 64, 64},  {255, 160, 64}, {255, 240, 80}, {140, 230, 60},
        {60, 200, 90},   {80, 220, 220}, {100, 160, 255}, {70, 90, 240}, {160, 90, 240},
        {240, 90, 200},  {170, 120, 70}, {120, 150, 90}, {200, 200, 170}, {90, 120, 150},
        {230, 200, 150}};
    std::vector<gfx::PaletteEntry> e(256);
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i) {
            auto c = [&](int k) { return static_cast<uint8_t>(kHues[r][k] * (i + 1) / 16); };
            e[size_t(r * 16 + i)] = {c(0), c(1), c(2), 0};
        }
    e[0] = {0, 0, 0, 0};
    gfx::Palette p;
    p.SetEntries(0, 256, e.data());
    return p;
}

}  // namespace render_test
