// The font texture of the 3D text: glyphs of a bitmap font placed where the text's texture
// coordinates look for them, and made from the flight screen's font on demand.
#include "render/hw_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/hw_batch.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/pixels8.h"
#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

// A font of w x h cells: the glyph of 'A' all ink, of 'B' ink on its first and last rows
// only, every other glyph clear.
struct HwFontTestFont {
    std::vector<int32_t> offsets = std::vector<int32_t>(256, 0);
    std::vector<uint8_t> bits;
    BitmapFontGlyphs glyphs;
    HwFontTestFont(int32_t w, int32_t h) {
        bits.assign(size_t(w * h) * 3, 0);  // clear, 'A', 'B'
        offsets['A'] = w * h;
        offsets['B'] = 2 * w * h;
        for (int32_t i = 0; i < w * h; ++i) bits[size_t(w * h + i)] = 1;
        for (int32_t x = 0; x < w; ++x) bits[size_t(2 * w * h + x)] = bits[size_t(3 * w * h - w + x)] = 1;
        glyphs = BitmapFontGlyphs{offsets.data(), bits.data(), w, h};
    }
};

// The ink box of the texels inside (x0, y0)..(x1, y1) exclusive: left, top, right, bottom
// inclusive, or all -1 when clear.
std::array<int32_t, 4> InkBox(const std::vector<uint8_t>& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::array<int32_t, 4> b{-1, -1, -1, -1};
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!t[size_t(y * 256 + x)]) continue;
            if (b[0] < 0) b = {x, y, x, y};
            b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
        }
    return b;
}

TEST(HwFontTexture, GlyphsSitInTheCellsTheTextLooksIn) {
    struct Case {
        const char* what;
        int32_t w, h;
        int font;
        std::array<int32_t, 4> box;  // the ink of 'A' (glyph 33: column 8, row 1)
    };
    const Case cases[] = {
        {"font 0, a whole cell", 10, 14, 0, {80, 14, 89, 27}},
        {"font 0, a narrower font centred", 8, 14, 0, {81, 14, 88, 27}},
        {"font 1, inside the one-texel border", 8, 12, 1, {81, 128 + 15, 88, 128 + 26}},
        {"font 1, a taller font cut at top and bottom", 8, 14, 1, {81, 128 + 15, 88, 128 + 26}},
        {"font 1, a wider font cut at both sides", 10, 12, 1, {81, 128 + 15, 88, 128 + 26}},
    };
    for (const Case& c : cases) {
        HwFontTestFont f(c.w, c.h);
        f.offsets['B'] = 0;  // only 'A' has ink
        std::vector<uint8_t> t(256 * 256, 7);
        BuildFontTextureHW(c.font == 0 ? f.glyphs : BitmapFontGlyphs{}, c.font == 1 ? f.glyphs : BitmapFontGlyphs{},
                           t.data());
        EXPECT_EQ(InkBox(t, 0, 0, 256, 256), c.box) << c.what << ": nothing but the 'A' is ink";
    }
    // A font cut at top and bottom keeps its middle rows: 'B' of 14 rows has ink only on its
    // first and last, both outside the 12 rows of font 1; in font 0 they stay.
    HwFontTestFont tall(8, 14);
    std::vector<uint8_t> t(256 * 256);
    BuildFontTextureHW(tall.glyphs, tall.glyphs, t.data());
    const int32_t bx = 9 * 10, by = 14;  // glyph 34
    EXPECT_EQ(InkBox(t, bx, by, bx + 10, by + 14), (std::array<int32_t, 4>{bx + 1, by, bx + 8, by + 13}));
    EXPECT_EQ(InkBox(t, bx, 128 + by, bx + 10, 128 + by + 14), (std::array<int32_t, 4>{-1, -1, -1, -1}));
}

TEST(HwFontTexture, TheTextsCoordinatesFindTheGlyphs) {
    // Each glyph of a font whose ink is its own code's low bits: the texel in the middle of
    // the cell that DrawText3D names for a character is that character's.
    constexpr int32_t w = 10, h = 14;
    std::vector<int32_t> offsets(256, 0);
    std::vector<uint8_t> bits(size_t(256 * w * h), 0);
    for (int32_t c = 0; c < 256; ++c) {
        offsets[size_t(c)] = c * w * h;
        for (int32_t i = 0; i < w * h; ++i) bits[size_t(c * w * h + i)] = uint8_t(c == 'M' || c == '~' || c == ' ' ? 0 : (c & 1));
    }
    const BitmapFontGlyphs font{offsets.data(), bits.data(), w, h};
    std::vector<uint8_t> t(256 * 256);
    BuildFontTextureHW(font, font, t.data());
    gfx::RecordingDevice device;
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    ViewContext ctx;
    ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
    for (int fontNumber : {0, 1}) {
        device.Clear();
        const std::string text = "AB01M~";
        ASSERT_EQ(DrawText3D(text.c_str(), 10, 10, 0xffffff, 0, fontNumber, ctx, 5), 1);
        FlushD3DBatch();
        ASSERT_EQ(device.draws.size(), 1 + text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const auto& v = device.draws[1 + i].vertices;
            const float u = (v[0].tu + v[2].tu) / 2 * 256, vv = (v[0].tv + v[2].tv) / 2 * 256;
            const uint8_t texel = t[size_t(int(vv) * 256 + int(u))];
            EXPECT_EQ(texel, text[i] == 'M' || text[i] == '~' ? 0 : (text[i] & 1)) << "font " << fontNumber << " '" << text[i] << "'";
        }
    }
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
}

TEST(HwFontTexture, MadeFromTheFlightScreensFontOnce) {
    gfx::RecordingDevice device;
    CTextureManager textures;
    ASSERT_EQ(textures.Init(&device, true, true), 0);
    const PixelLayout saved = g_PixelLayout;
    g_PixelLayout.glyphOffsets = nullptr;
    g_PixelLayout.glyphData = nullptr;
    EXPECT_EQ(FontTextureHW(), 0u) << "no font installed: no 3D text";
    EXPECT_EQ(textures.TextureCount(), 0);
    HwFontTestFont f(8, 12);
    g_PixelLayout.glyphOffsets = f.offsets.data();
    g_PixelLayout.glyphData = f.bits.data();
    g_PixelLayout.charWidth = 8, g_PixelLayout.lineHeight = 12;
    const uint32_t handle = FontTextureHW();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(FontTextureHW(), handle);
    EXPECT_EQ(textures.TextureCount(), 1);
    int32_t ids[128];
    textures.ListTextureIds(ids);
    EXPECT_EQ(ids[0], kFontTextureId);
    EXPECT_EQ(device.CountCalls("load"), 1);
    g_PixelLayout = saved;
    textures.Release();
    EXPECT_EQ(FontTextureHW(), 0u) << "no manager";
}

}  // namespace
