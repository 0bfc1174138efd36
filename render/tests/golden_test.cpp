// Small scenes rendered and compared byte for byte with reference pictures that a person
// has looked at (render/tests/golden/*.png). SKYREN_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/pipeline.h"
#include "render/pixels8.h"
#include "render/raster.h"
#include "render/tests/raster_fixture.h"
#include "render/view_setup.h"
#include "testsupport/png_file.h"

namespace {

using render_test::Canvas;
using render_test::Texture;

// Encodes the canvas through the shared ramp palette and compares the PNG file bytes, not the
// pixels, so a change in the encoder or the palette fails here as well as a change in the drawing.
// The ASSERT inside returns from this function only; the tests call it last, so nothing runs on
// after a reference picture that can't be opened.
void CheckGolden(const Canvas& c, const std::string& name) {
    const gfx::Palette palette = render_test::RampPalette();
    const std::vector<uint8_t> png =
        gfx::EncodeIndexedPng(c.pixels.data(), c.width, c.height, c.width, palette);
    const std::string path = std::string(SKYREN_SOURCE_DIR) + "/render/tests/golden/" + name;
    // Only the exact value 1 rewrites the picture. The stream is a temporary that is closed at the
    // end of the statement, so the new bytes are on file before they are read back below, and a
    // run that updates compares the picture with itself.
    if (const char* u = std::getenv("SKYREN_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    std::streamsize(png.size()));
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both byte vectors.
    EXPECT_TRUE(png == want) << name << " differs from its reference picture";
}

// Points the global view at the whole canvas and puts camera and colour remap back to their
// defaults. Nothing undoes this afterwards, so a test that draws through g_ViewContext calls it
// for its own canvas first.
void UseCanvas(Canvas& c) {
    SetRenderViewport(0, 0, c.width, c.height, c.width, c.height, c.pixels.data(), 1);
    g_ViewContext.bitmap = c.bitmap;
    g_Camera = CameraOutputs{};
    g_ColourRemapOn = false;
}

// A quad tilted toward a light from the upper left, lit from its normal, on a sky.
TEST(Golden, LitQuad32) {
    Canvas c(32, 32, 0x6B);  // sky blue
    UseCanvas(c);
    // Vectors are in depth, left, up order, with 0x10000 as one: this light is (0, 0.5, 0.71).
    // With the normal below, (-0.5, 0.25, 0.69), the dot product is about 0.61.
    g_Light.camera[0] = 0;
    g_Light.camera[1] = 0x8000;
    g_Light.camera[2] = 0xB505;
    ClipList list;
    list.count = 4;
    // The four depths differ, from 90 to 140, so the outline is uneven through perspective as well
    // as through the shape itself.
    list.v[0] = ClipVertex{100, 60, 50, 0, 0, 0};
    list.v[1] = ClipVertex{140, -70, 60, 0, 0, 0};
    list.v[2] = ClipVertex{120, -60, -70, 0, 0, 0};
    list.v[3] = ClipVertex{90, 50, -40, 0, 0, 0};
    const int32_t normal[3] = {-0x8000, 0x4000, 0xB000};
    DrawFaceLit(list, g_ViewContext, normal, 0x28 << 16, 0);
    // A second, unlit strip below it in the same ramp for comparison.
    ClipList strip;
    strip.count = 4;
    strip.v[0] = ClipVertex{100, 80, -70, 0, 0, 0};
    strip.v[1] = ClipVertex{100, -80, -70, 0, 0, 0};
    strip.v[2] = ClipVertex{100, -80, -95, 0, 0, 0};
    strip.v[3] = ClipVertex{100, 80, -95, 0, 0, 0};
    // Same normal and same colour as the quad; apart from the vertices only the last argument
    // differs, so a difference in shade between the two comes from the lighting.
    DrawFaceLit(strip, g_ViewContext, normal, 0x28 << 16, 1);
    CheckGolden(c, "lit_quad_32.png");
}

// The fill modes side by side: flat, Gouraud, shade ramp, affine texture with face colour,
// double-width transparent texture, perspective floor with wrap, dithered shading pass.
TEST(Golden, FillModes64) {
    Canvas c(64, 64, 0x02);
    // The dither offsets are global, so they are set here to keep the picture independent of what
    // ran before.
    SetDitherOffsets(0x8000, 0);
    // Squares of 2 x 2 texels that alternate between 0 and 0x4C. The texels of value 0 are the
    // ones that matter: the affine polygon puts its face colour there, the double-width one leaves
    // the background.
    Texture checker(8, 8, [](int32_t x, int32_t y) { return uint8_t((x / 2 + y / 2) % 2 ? 0x4C : 0); });
    Texture bricks(16, 16, [](int32_t x, int32_t y) {
        // Every fourth row is mortar, and in the rows between a joint comes every 8 texels, moved
        // by 4 in each second course: at y = 1 the joints are x = 0 and 8, at y = 5 they are x = 4
        // and 12.
        const bool mortar = y % 4 == 0 || (x + (y / 4 % 2) * 4) % 8 == 0;
        return uint8_t(mortar ? 0xDA : 0x1A + (x * 3 + y) % 4);
    });
    std::vector<uint8_t> ramp(256), shade(65536);
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint8_t>(0x80 + (i & 15));
    // One row of 256 colours for each light level. The high nibble, the ramp, is kept and the low
    // one is scaled by l / 12 and held at 15: colour 0x1A becomes 0x15 at level 6, stays at level
    // 12 and becomes 0x1B at level 14.
    for (int l = 0; l < 256; ++l)
        for (int p = 0; p < 256; ++p)
            shade[l * 256 + p] = static_cast<uint8_t>((p & 0xF0) | std::min(15, (p & 15) * l / 12));

    auto V = [](int32_t x, int32_t y, int32_t s = 0, int32_t u = 0, int32_t v = 0, int32_t q = 0) {
        return PolyVertex{x, y, s, u, v, q};
    };
    PolyVertex flat[7] = {V(2, 2), V(20, 4), V(8, 20)};
    // The flat mode takes its colour from the fifth argument; the Gouraud and ramp polygons below
    // pass 0 there and carry theirs in the vertices' s.
    DrawPolygon(&c.target, flat, 3, 0x280, 0x5A << 16, nullptr, nullptr, nullptr);
    PolyVertex gouraud[8] = {V(22, 2, 0x30 << 16), V(42, 2, 0x3F << 16), V(42, 20, 0x3F << 16),
                             V(22, 20, 0x30 << 16)};
    DrawPolygon(&c.target, gouraud, 4, 0x300, 0, nullptr, nullptr, nullptr);
    PolyVertex ramped[7] = {V(44, 2, 0), V(62, 10, 15 << 16), V(46, 20, 8 << 16)};
    DrawPolygon(&c.target, ramped, 3, 0x2C0, 0, nullptr, nullptr, ramp.data());
    PolyVertex affine[8] = {V(2, 24, 0x9A << 16, 0, 0), V(20, 22, 0, 8 << 16, 0),
                            V(22, 40, 0, 8 << 16, 8 << 16), V(4, 42, 0, 0, 8 << 16)};
    DrawPolygon(&c.target, affine, 4, 0x402, 0, &checker.tex, nullptr, nullptr);
    PolyVertex wide[8] = {V(24, 24, 0, 0, 0), V(42, 24, 0, 7 << 16, 0),
                          V(42, 42, 0, 7 << 16, 7 << 16), V(24, 42, 0, 0, 7 << 16)};
    DrawPolygon(&c.target, wide, 4, 0x421, 0, &checker.tex, nullptr, nullptr);
    // A floor receding to the top: q falls with distance, u and v repeat the bricks.
    const int32_t qn = 1 << 30, qf = 1 << 28;
    // Perspective mapping steps u * q and v * q linearly, so the vertices carry products, with q
    // in 30 fraction bits. The product needs 64 bits before the shift: 48 << 16 at the far q of a
    // quarter gives 12 << 16.
    auto pre = [](int32_t t, int32_t q) { return int32_t(int64_t(t) * q >> 30); };
    PolyVertex floor[8] = {V(48, 26, 0, pre(0, qf), pre(0, qf), qf),
                           V(58, 26, 0, pre(48 << 16, qf), pre(0, qf), qf),
                           V(63, 42, 0, pre(48 << 16, qn), pre(48 << 16, qn), qn),
                           V(44, 42, 0, pre(0, qn), pre(48 << 16, qn), qn)};
    DrawPolygon(&c.target, floor, 4, 0x610, 0, &bricks.tex, nullptr, nullptr);
    // The level in s runs from 4 to 14 across the strip, so the bricks go from darkened to
    // slightly brightened, passing the neutral 12 on the way.
    PolyVertex shaded[8] = {V(2, 46, 4 << 16, 0, 0), V(62, 46, 14 << 16, 64 << 16, 0),
                            V(62, 62, 14 << 16, 64 << 16, 16 << 16), V(2, 62, 4 << 16, 0, 16 << 16)};
    DrawPolygon(&c.target, shaded, 4, 0x450, 0, &bricks.tex, shade.data(), nullptr);
    CheckGolden(c, "fill_modes_64.png");
}

// A 3 x 5 font of the characters the scene needs, one string per glyph row.
struct TinyFont {
    // Start of each character's glyph in data. Characters without a glyph keep 0, which is where
    // the space lies, so they draw as blanks as long as the space stays first in the list.
    std::vector<int32_t> offsets = std::vector<int32_t>(256, 0);
    std::vector<uint8_t> data;
    TinyFont() {
        const struct {
            char c;
            const char* rows;
        } glyphs[] = {{' ', ".... .... .... .... ...."},
                      {'S', ".### #... .##. ...# ###."},
                      {'K', "#..# #.#. ##.. #.#. #..#"},
                      {'Y', "#..# #..# .##. ..#. ..#."},
                      {'3', "###. ...# .##. ...# ###."},
                      {'D', "###. #..# #..# #..# ###."}};
        for (const auto& g : glyphs) {
            offsets[uint8_t(g.c)] = int32_t(data.size());
            // The blanks only part the rows in the source text and are skipped, leaving 4 x 5 = 20
            // bytes for each glyph: S starts at 20, K at 40.
            for (const char* p = g.rows; *p; ++p)
                if (*p != ' ') data.push_back(*p == '#' ? 0xFF : 0);
        }
    }
};

// Lines in sixteen directions clipped to a window, a glyph string, a run-length image and
// an overlay polygon with edge colour.
TEST(Golden, Overlays64) {
    Canvas c(64, 64, 0x0F);
    RenderTarget window{&c.bitmap, 4, 4, 59, 40};
    // Marks the rows just above and below the clip window of rows 4 to 40; a line clipped one row
    // too late would break them.
    for (int i = 0; i < 64; ++i) c.At(i, 3) = c.At(i, 41) = 0x20;
    // Every end lies outside the window while the common start (28, 18) lies inside, so each line
    // is cut once.
    const int ends[16][2] = {{60, 0},  {60, 10}, {60, 20}, {60, 40}, {50, 60}, {32, 60},
                             {10, 60}, {0, 60},  {-30, 40}, {-30, 20}, {-30, 0}, {0, -30},
                             {20, -30}, {32, -30}, {45, -30}, {70, -20}};
    for (int i = 0; i < 16; ++i)
        DrawLine(&window, 28, 18, ends[i][0], ends[i][1], kLineColour, 0x30 + i % 16);

    TinyFont font;
    const char* text = "SKY3D";
    for (int i = 0; text[i]; ++i)
        DrawGlyph8(2 + 5 * i, 44, uint8_t(text[i]), ColourWord(0x3F), ColourWord(0x02),
                   font.offsets.data(), 4, 5, font.data.data(), c.pixels.data(), 64);

    // A 12 x 8 picture: base 0x70, runs and nibble literals, a raw tail.
    const uint8_t rle[] = {0x00, 0x00, 0x70, 0xF4, 0x0F, 0x08, 0x21, 0x43, 0x65, 0x87,
                           0xF0, 0x05, 0x06, 0x9A, 0xBC, 0xDE, 0xE8, 0x03, 0x00, 0x01,
                           0x0C, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                           0x4A, 0x4B, 0x4C, 0xE0, 0x2F};
    DecodeRunLengthImage(rle, int32_t(sizeof rle), &c.At(30, 44), 12, 64, 8);

    // FillSpans8 takes its target and view limits from globals, so they are lent the canvas here.
    // The layout is put back and the pointer cleared afterwards, as the canvas dies with this
    // test.
    PixelLayout saved = g_PixelLayout;
    g_PixelLayout.screenHeight = 64;
    g_PixelLayout.viewLeft = 0;
    g_PixelLayout.viewRight = 63;
    g_PixelLayout.viewBottom = 63;
    g_TargetBits = c.pixels.data();
    OverlayVertex poly[5];
    const int16_t pts[4][2] = {{46, 46}, {61, 50}, {56, 62}, {44, 58}};
    for (int i = 0; i < 4; ++i) poly[i].x = pts[i][0], poly[i].y = pts[i][1];
    FillSpans8(poly, poly + 4, ColourWord(0x46), ColourWord(0x4F), 64);
    g_PixelLayout = saved;
    g_TargetBits = nullptr;
    CheckGolden(c, "overlays_64.png");
}

}  // namespace
