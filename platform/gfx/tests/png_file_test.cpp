/*
 * Checks the indexed PNG writer through an independent decoder, so that a mistake in the encoding
 * cannot be hidden by a reader that shares it. Random pictures of three sizes go to a temporary
 * file, come back through cairo and are compared as colours, since cairo returns no indices.
 * Refused input follows at the end.
 */
#include "platform/gfx/png_file.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testsupport/temp_dir.h"

namespace {

// A seeded picture and palette written, read back by cairo and compared colour by colour.
TEST(IndexedPng, ReadsBackAsThePaletteColoursOfEveryPixel) {
    // The fixed seed makes a failing picture come back on the next run.
    std::mt19937 rng(77);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 240}}) {
        SCOPED_TRACE(w);
        gfx::Palette palette;
        std::vector<gfx::PaletteEntry> entries(256);
        for (auto& e : entries) e = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        palette.SetEntries(0, 256, entries.data());
        // Three extra bytes a row, filled with random values below, make a writer that confuses
        // stride with width fail.
        const int stride = w + 3;
        std::vector<uint8_t> pixels(size_t(stride) * h);
        for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng());
        testsupport::TempDir dir;
        const std::string path = dir.str() + "/p.png";
        ASSERT_TRUE(gfx::WriteIndexedPng(path, pixels.data(), w, h, stride, palette));
        // Encoding the same input twice must give identical bytes.
        EXPECT_EQ(gfx::EncodeIndexedPng(pixels.data(), w, h, stride, palette),
                  gfx::EncodeIndexedPng(pixels.data(), w, h, stride, palette));
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(s), w);
        ASSERT_EQ(cairo_image_surface_get_height(s), h);
        const uint8_t* data = cairo_image_surface_get_data(s);
        const int cs = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Cairo keeps each pixel as a native 32-bit word with red, green and blue in the
                // low 24 bits; the mask below drops the top byte.
                const uint32_t px = reinterpret_cast<const uint32_t*>(data + y * cs)[x];
                const gfx::PaletteEntry& e = palette.Entry(pixels[size_t(y) * stride + x]);
                ASSERT_EQ(px & 0xFFFFFF, uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue);
            }
        cairo_surface_destroy(s);
    }
    gfx::Palette p;
    EXPECT_TRUE(gfx::EncodeIndexedPng(nullptr, 4, 4, 4, p).empty());
    const uint8_t one = 0;
    EXPECT_TRUE(gfx::EncodeIndexedPng(&one, 0, 1, 1, p).empty());
    // A directory that does not exist must give false.
    EXPECT_FALSE(gfx::WriteIndexedPng("/nonexistent-dir/x.png", &one, 1, 1, 1, p));
}

}  // namespace
