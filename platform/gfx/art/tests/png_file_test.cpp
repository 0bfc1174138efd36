/*
 * Writes generated pictures to a temporary directory, reads them back and compares them pixel by
 * pixel with their source. Indexed pictures are read by cairo, a reader independent of the writer;
 * RGB ones go through ReadPng. The random rows carry padding at their ends, filled with random
 * values too, so a writer that confused width with stride would be caught. Both tests finish with
 * input that must be refused.
 */
#include "platform/gfx/art/png_file.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testsupport/temp_dir.h"

namespace {

// A seeded picture and palette written, read back by cairo and compared colour by colour.
TEST(IndexedPng, ReadsBackAsThePaletteColoursOfEveryPixel) {
    std::mt19937 rng(77);
    // The largest size also passes a limit of uncompressed deflate data: 240 rows of 300 pixels
    // and a filter byte are 72240 bytes, and a stored block holds at most 65535.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 240}}) {
        SCOPED_TRACE(w);
        gfx::Palette palette;
        std::vector<gfx::PaletteEntry> entries(256);
        for (auto& e : entries) e = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        palette.SetEntries(0, 256, entries.data());
        const int stride = w + 3;
        std::vector<uint8_t> pixels(size_t(stride) * h);
        for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng());
        testsupport::TempDir dir;
        const std::string path = dir.str() + "/p.png";
        ASSERT_TRUE(gfx::WriteIndexedPng(path, pixels.data(), w, h, stride, palette));
        // Encoding twice must give equal bytes, otherwise stored reference pictures could not be
        // compared bytewise.
        EXPECT_EQ(gfx::EncodeIndexedPng(pixels.data(), w, h, stride, palette),
                  gfx::EncodeIndexedPng(pixels.data(), w, h, stride, palette));
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        // On failure cairo returns an error surface, not null, so the status is checked before
        // size and data.
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(s), w);
        ASSERT_EQ(cairo_image_surface_get_height(s), h);
        const uint8_t* data = cairo_image_surface_get_data(s);
        const int cs = cairo_image_surface_get_stride(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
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
    // The picture itself is valid here, so the refusal comes from the path.
    EXPECT_FALSE(gfx::WriteIndexedPng("/nonexistent-dir/x.png", &one, 1, 1, 1, p));
}

// RGB pictures written and read back exactly, rows taken at their stride; an indexed
// picture reads back as its palette's colours.
TEST(RgbPng, WritesAndReadsBackEveryPixel) {
    std::mt19937 rng(78);
    testsupport::TempDir dir;
    for (auto [w, h] : {std::pair{1, 1}, std::pair{41, 7}, std::pair{320, 200}}) {
        SCOPED_TRACE(w);
        // The stride counts bytes, the vector pixels: for w = 41 a row is 43 pixels or 172 bytes.
        const int stride = (w + 2) * 4;
        std::vector<uint32_t> pixels(size_t(w + 2) * h);
        for (uint32_t& p : pixels) p = rng();  // the top byte is not part of the colour
        const std::string path = dir.str() + "/rgb.png";
        ASSERT_TRUE(gfx::WriteRgbPng(path, pixels.data(), w, h, stride));
        std::vector<uint32_t> read;
        int32_t rw = 0, rh = 0;
        ASSERT_TRUE(gfx::ReadPng(path, &read, &rw, &rh));
        ASSERT_EQ(rw, w);
        ASSERT_EQ(rh, h);
        ASSERT_EQ(read.size(), size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(read[size_t(y) * w + x], pixels[size_t(y) * (w + 2) + x] & 0xFFFFFF);
    }

    gfx::Palette palette;
    const gfx::PaletteEntry colours[2] = {{10, 20, 30, 0}, {200, 100, 50, 0}};
    palette.SetEntries(0, 2, colours);
    // Rows of three: 0 1 1, then 1 0 0. Index 0 is (10, 20, 30) = 0x0A141E, index 1 is (200, 100,
    // 50) = 0xC86432.
    const uint8_t indexed[6] = {0, 1, 1, 1, 0, 0};
    const std::string indexedPath = dir.str() + "/indexed.png";
    ASSERT_TRUE(gfx::WriteIndexedPng(indexedPath, indexed, 3, 2, 3, palette));
    std::vector<uint32_t> read;
    int32_t rw = 0, rh = 0;
    ASSERT_TRUE(gfx::ReadPng(indexedPath, &read, &rw, &rh));
    EXPECT_EQ(read, (std::vector<uint32_t>{0x0A141E, 0xC86432, 0xC86432, 0xC86432, 0x0A141E, 0x0A141E}));

    // Nothing to read: the outputs stay as they were.
    rw = rh = 7;
    EXPECT_FALSE(gfx::ReadPng(dir.str() + "/missing.png", &read, &rw, &rh));
    // This file exists but holds no PNG, a different failure from the missing one above.
    EXPECT_FALSE(gfx::ReadPng(dir.Write("text.png", "not a picture").string(), &read, &rw, &rh));
    EXPECT_EQ(rw, 7);
    EXPECT_EQ(read.size(), 6u);
    const uint32_t one = 0;
    EXPECT_FALSE(gfx::WriteRgbPng(dir.str() + "/empty.png", &one, 0, 1, 4));
    EXPECT_FALSE(gfx::WriteRgbPng("/nonexistent-dir/x.png", &one, 1, 1, 4));
}

}  // namespace
