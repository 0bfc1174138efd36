#include <gtest/gtest.h>

#include <vector>

#include "render/raster.h"
#include "render/tests/raster_fixture.h"

namespace {

using render_test::Canvas;
using render_test::Texture;

PolyVertex V(int32_t x, int32_t y, int32_t shade = 0, int32_t u = 0, int32_t v = 0,
             int32_t q = 0) {
    return PolyVertex{x, y, shade, u, v, q};
}

struct DitherDefaults : ::testing::Test {
    void SetUp() override { SetDitherOffsets(0x8000, 0); }
    void TearDown() override { SetDitherOffsets(0x8000, 0); }
};

using FillRoutines = DitherDefaults;

TEST_F(FillRoutines, TwoRowPolygonDrawsTwoSpans) {
    Canvas c(16, 8);
    PolyVertex vs[8] = {V(2, 3), V(9, 3), V(9, 4), V(2, 4)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 4, 0x280, 0x7F0000, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(c.Count(0x7F), 16);
    for (int x = 2; x <= 9; ++x) {
        EXPECT_EQ(c.At(x, 3), 0x7F);
        EXPECT_EQ(c.At(x, 4), 0x7F);
    }
}

TEST_F(FillRoutines, GouraudDitherAtHalfLevelAlternatesAndFlipsPerRow) {
    Canvas c(16, 4);
    const int32_t s = 100 * 65536 + 32768;  // 100.5
    PolyVertex vs[8] = {V(0, 0, s), V(9, 0, s), V(9, 1, s), V(0, 1, s)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 4, 0x300, 0, nullptr, nullptr, nullptr), 0);
    for (int x = 0; x <= 9; ++x) {
        EXPECT_EQ(c.At(x, 0), x % 2 == 0 ? 101 : 100) << x;
        EXPECT_EQ(c.At(x, 1), x % 2 == 0 ? 100 : 101) << x;
    }
    Canvas whole(16, 4);
    PolyVertex ws[8] = {V(0, 0, 100 << 16), V(9, 0, 100 << 16), V(9, 1, 100 << 16),
                        V(0, 1, 100 << 16)};
    DrawPolygon(&whole.target, ws, 4, 0x300, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(whole.Count(100), 20);
}

TEST_F(FillRoutines, ShadeLevelWrapsModulo256AndZeroOffsetsTruncate) {
    Canvas c(8, 2);
    const int32_t s = 255 * 65536 + 49152;  // 255.75
    PolyVertex vs[8] = {V(0, 0, s), V(3, 0, s), V(3, 1, s), V(0, 1, s)};
    DrawPolygon(&c.target, vs, 4, 0x300, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(c.At(0, 0), 0);    // 255.75 + 0.5 wraps to level 0
    EXPECT_EQ(c.At(1, 0), 255);  // the odd pixel truncates

    SetDitherOffsets(0, 0);
    Canvas t(8, 2);
    PolyVertex ts[8] = {V(0, 0, s), V(3, 0, s), V(3, 1, s), V(0, 1, s)};
    DrawPolygon(&t.target, ts, 4, 0x300, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(t.Count(255), 8);
}

TEST_F(FillRoutines, ShadedModesLookUpTheirTables) {
    std::vector<uint8_t> shade(65536), ramp(256), map(256);
    for (int l = 0; l < 256; ++l)
        for (int col = 0; col < 256; ++col) shade[l * 256 + col] = static_cast<uint8_t>(l ^ col);
    for (int i = 0; i < 256; ++i) {
        ramp[i] = static_cast<uint8_t>(255 - i);
        map[i] = static_cast<uint8_t>(i + 1);
    }
    struct Case {
        int32_t mode;
        uint8_t background;
        int32_t colour;
        const uint8_t* table;
        uint8_t expected;
    } cases[] = {
        {0x240, 0, 0x21, shade.data(), 0x10 ^ 0x21},  // the colour argument at level 16
        {0x040, 0x33, 0, shade.data(), 0x10 ^ 0x33},  // the pixel already there at level 16
        {0x2C0, 0, 0, nullptr, 255 - 16},              // ramp entry 16
        {0x080, 0x33, 0, map.data(), 0x34},            // translation of the old pixel
    };
    SetDitherOffsets(0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Canvas c(8, 8, k.background);
        PolyVertex vs[8] = {V(1, 1, 16 << 16), V(6, 1, 16 << 16), V(6, 5, 16 << 16),
                            V(1, 5, 16 << 16)};
        EXPECT_EQ(DrawPolygon(&c.target, vs, 4, k.mode, k.colour, nullptr, k.table, ramp.data()),
                  0);
        EXPECT_EQ(c.At(3, 3), k.expected);
        EXPECT_EQ(c.At(0, 0), k.background);
    }
}

// Affine texturing of a one-row-high rectangle whose u runs along x.
struct TexRow {
    Canvas canvas{80, 4};
    int Draw(Texture& tex, int32_t mode, int32_t x0, int32_t x1, int32_t u0, int32_t u1,
             int32_t shade = 0, const uint8_t* table = nullptr) {
        PolyVertex vs[8] = {V(x0, 0, shade, u0, 0), V(x1, 0, shade, u1, 0),
                            V(x1, 1, shade, u1, 0), V(x0, 1, shade, u0, 0)};
        return DrawPolygon(&canvas.target, vs, 4, mode, 0, &tex.tex, table, nullptr);
    }
};

TEST_F(FillRoutines, TexelZeroRulesAndColourMap) {
    // Texels alternate 0 and 5 along the row.
    Texture tex(16, 16, [](int32_t c, int32_t) { return uint8_t(c % 2 ? 5 : 0); });
    std::vector<uint8_t> map(256);
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i == 5 ? 0 : i + 40);
    struct Case {
        int32_t mode;
        const uint8_t* table;
        uint8_t even, odd;  // pixels over texel 0 and texel 5
    } cases[] = {
        {0x400, nullptr, 0, 5},       // opaque: a texel 0 is drawn as colour 0
        {0x401, nullptr, 0xEE, 5},    // transparent: the old pixel stays
        {0x402, nullptr, 77, 5},      // face colour of the first vertex
        {0x491, map.data(), 40, 0xEE},  // the zero test is made on the translated texel
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TexRow row;
        std::fill(row.canvas.pixels.begin(), row.canvas.pixels.end(), 0xEE);
        EXPECT_EQ(row.Draw(tex, k.mode, 0, 7, 0, 8 << 16, 77 << 16, k.table), 0);
        // Pixel j samples column floor(j * 8/8 + 0.5) = j.
        for (int x = 0; x < 8; x += 2) {
            EXPECT_EQ(row.canvas.At(x, 0), k.even) << x;
            EXPECT_EQ(row.canvas.At(x + 1, 0), k.odd) << x;
        }
    }
}

TEST_F(FillRoutines, WrapBySubtractionAndByMask) {
    Texture tex(64, 4, [](int32_t c, int32_t) { return uint8_t(c + 1); });
    for (int32_t mode : {0x408, 0x410}) {
        SCOPED_TRACE(mode);
        TexRow row;
        // Column 64 + 3 = 67 at x = 0.
        EXPECT_EQ(row.Draw(tex, mode, 0, 1, 67 << 16, 67 << 16), 0);
        EXPECT_EQ(row.canvas.At(0, 0), 4);  // column 3
    }
}

TEST_F(FillRoutines, OnePixelSpanSamplesTheLeftEndPlusHalfATexel) {
    Texture tex(16, 16, [](int32_t c, int32_t r) { return uint8_t(1 + c + 16 * r); });
    Canvas c(8, 8);
    // Three vertices sharing column 2: every span is one pixel. After the exchange of ends
    // (the two x values are equal) the second walker's coordinates are sampled.
    PolyVertex vs[8] = {V(2, 0, 0, 0x38000, 0x18000), V(2, 4, 0, 0x38000, 0x58000),
                        V(2, 2, 0, 0x18000, 0x38000)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 3, 0x400, 0, &tex.tex, nullptr, nullptr), 0);
    // Row 0: u = 3.5 + 0.5 -> column 4, v = 1.5 + 0.5 -> row 2.
    EXPECT_EQ(c.At(2, 0), 1 + 4 + 16 * 2);
    // Row 1: the second walker has u 3.5, v 2.5; the first u 2.5, v 2.5.
    EXPECT_EQ(c.At(2, 1), 1 + 4 + 16 * 3);
}

TEST_F(FillRoutines, UnwrappedCoordinatesBeyondTheTextureReadItsEdge) {
    // u of 0xFFFF of a width is the face's right edge; with the half-texel rounding it
    // reaches column `width`, which is read as the last column instead of past the row.
    Texture tex(4, 4, [](int32_t c, int32_t r) { return uint8_t(10 * r + c + 1); });
    {
        TexRow row;
        const int32_t u = 4 * 0xFFFF;
        PolyVertex vs[8] = {V(0, 0, 0, u, 3 * 0xFFFF), V(1, 0, 0, u, 3 * 0xFFFF),
                            V(1, 1, 0, u, 3 * 0xFFFF), V(0, 1, 0, u, 3 * 0xFFFF)};
        EXPECT_EQ(DrawPolygon(&row.canvas.target, vs, 4, 0x400, 0, &tex.tex, nullptr, nullptr), 0);
        EXPECT_EQ(row.canvas.At(0, 0), 10 * 3 + 3 + 1);
    }
    // A perspective weight of 0 (callers promise a positive one) draws without dividing by 0.
    TexRow row;
    PolyVertex ps[8] = {V(0, 0, 0, 0, 0, 0), V(5, 0, 0, 0, 0, 0), V(5, 1, 0, 0, 0, 0),
                        V(0, 1, 0, 0, 0, 0)};
    EXPECT_EQ(DrawPolygon(&row.canvas.target, ps, 4, 0x610, 0, &tex.tex, nullptr, nullptr), 0);
}

TEST_F(FillRoutines, PerspectiveSpanOf40PixelsRunsTwice16AndStepsTheRestToTheRightEnd) {
    // Constant q: perspective equals affine except that the remainder steps toward the
    // exact right-end coordinate.
    Texture tex(64, 2, [](int32_t c, int32_t) { return uint8_t(c + 1); });
    const int32_t q = 1 << 30;
    Canvas c(64, 2);
    PolyVertex vs[8] = {V(0, 0, 0, 0, 0, q), V(39, 0, 0, 40 << 16, 0, q),
                        V(39, 1, 0, 40 << 16, 0, q), V(0, 1, 0, 0, 0, q)};
    EXPECT_EQ(DrawPolygon(&c.target, vs, 4, 0x600, 0, &tex.tex, nullptr, nullptr), 0);
    // Steps: 16 * (40/40) = 16 texels per run; u = 0.5 at x = 0, so pixel x samples x.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(c.At(x, 0), x + 1) << x;
    // Remainder of 8 pixels: from u = 32.5 toward 40.5 by 1 per pixel.
    for (int x = 32; x < 40; ++x) EXPECT_EQ(c.At(x, 0), x + 1) << x;

    // A varying q: the left end, each 16-pixel boundary and the right end are exact.
    Canvas d(64, 2);
    const int32_t q0 = 1 << 30, q1 = 1 << 28;  // depth grows four times across the span
    PolyVertex ps[8] = {V(0, 0, 0, 0, 0, q0), V(39, 0, 0, int32_t(int64_t(60 << 16) * q1 >> 30), 0, q1),
                        V(39, 1, 0, int32_t(int64_t(60 << 16) * q1 >> 30), 0, q1),
                        V(0, 1, 0, 0, 0, q0)};
    EXPECT_EQ(DrawPolygon(&d.target, ps, 4, 0x600, 0, &tex.tex, nullptr, nullptr), 0);
    EXPECT_EQ(d.At(0, 0), 1);
    // Affine would put column 30 mid-span; perspective bunches the far texels to the right.
    EXPECT_LT(d.At(20, 0), 30);
    EXPECT_GT(d.At(39, 0), d.At(32, 0));
    EXPECT_GT(d.At(39, 0), 50);
}

TEST_F(FillRoutines, DoubleWidthSpanOf13GivesFourPairsAndFiveSingles) {
    Texture tex(16, 2, [](int32_t c, int32_t) { return uint8_t(c + 1); });
    for (int32_t mode : {0x421, 0x6B1}) {
        SCOPED_TRACE(mode);
        std::vector<uint8_t> map(256);
        for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
        const bool persp = mode & 0x200;
        const int32_t q = persp ? 1 << 30 : 0;
        Canvas c(16, 2);
        PolyVertex vs[8] = {V(0, 0, 0, 0, 0, q), V(12, 0, 0, 13 << 16, 0, q),
                            V(12, 1, 0, 13 << 16, 0, q), V(0, 1, 0, 0, 0, q)};
        EXPECT_EQ(DrawPolygon(&c.target, vs, 4, mode, 0, &tex.tex, map.data(), nullptr), 0);
        // Samples at u = 0.5, 2.5, 4.5, 6.5 written twice, then 8.5 .. 12.5 once each.
        const uint8_t expected[13] = {1, 1, 3, 3, 5, 5, 7, 7, 9, 10, 11, 12, 13};
        for (int x = 0; x < 13; ++x) EXPECT_EQ(c.At(x, 0), expected[x]) << x;
    }
}

TEST_F(FillRoutines, ShadingPassAndGouraudBackground) {
    Texture tex(16, 16, [](int32_t c, int32_t) { return uint8_t(c % 2 ? 9 : 0); });
    std::vector<uint8_t> shade(65536);
    for (int l = 0; l < 256; ++l)
        for (int col = 0; col < 256; ++col) shade[l * 256 + col] = static_cast<uint8_t>(l + col);
    std::vector<uint8_t> map(256);
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i);
    SetDitherOffsets(0, 0);
    {
        TexRow row;
        EXPECT_EQ(row.Draw(tex, 0x450, 0, 7, 0, 8 << 16, 20 << 16, shade.data()), 0);
        EXPECT_EQ(row.canvas.At(0, 0), 20 + 0);
        EXPECT_EQ(row.canvas.At(1, 0), 20 + 9);
    }
    {
        TexRow row;
        EXPECT_EQ(row.Draw(tex, 0x497, 0, 7, 0, 8 << 16, 20 << 16, map.data()), 0);
        EXPECT_EQ(row.canvas.At(0, 0), 20);  // background shade under texel 0
        EXPECT_EQ(row.canvas.At(1, 0), 9);
    }
}

TEST_F(FillRoutines, EveryRoutineStaysInsideItsPolygonOnARandomisedScene) {
    // Each of the 27 routines fills an arbitrary triangle; nothing outside the triangle's
    // bounding box of its clipped rows changes (the canvas has guard rows and columns).
    Texture tex(64, 64);
    std::vector<uint8_t> table(65536, 3), ramp(256, 4);
    uint32_t seed = 21;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < kRenderModeCount; ++i) {
        if (!g_FillRoutines[i]) continue;
        SCOPED_TRACE(i);
        for (int round = 0; round < 20; ++round) {
            Canvas c(48, 48);
            c.target.left = c.target.top = 8;
            c.target.right = c.target.bottom = 39;
            PolyVertex vs[7];
            for (int k = 0; k < 3; ++k) {
                const int32_t q = (1 << 29) + next(1 << 29);
                const int32_t u = next(60 << 16), v = next(60 << 16);
                vs[k] = V(next(60) - 6, next(60) - 6, next(255 << 16), (i & 0x200) ? int32_t(int64_t(u) * q >> 30) : u,
                          (i & 0x200) ? int32_t(int64_t(v) * q >> 30) : v, q);
            }
            DrawPolygon(&c.target, vs, 3, i, 5 << 16, &tex.tex, table.data(), ramp.data());
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    if (x < 8 || x > 39 || y < 8 || y > 39) {
                        ASSERT_EQ(c.At(x, y), 0);
                    }
        }
    }
}

}  // namespace

namespace {

TEST_F(FillRoutines, NonConvexPolygonsNeverWriteOutsideTheClipRectangle) {
    // Darts and bow-ties have an edge that turns back upwards: its walker must not run on
    // past the rectangle (the canvas has guard columns either side and the rectangle touches
    // the bitmap's last row, so a stray span would also leave the bitmap).
    Texture tex(64, 64);
    std::vector<uint8_t> table(65536, 3), ramp(256, 4);
    uint32_t seed = 2112;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(n));
    };
    const PolyVertex dart[4] = {V(10, 8, 1 << 16), V(40, 30, 1 << 16), V(10, 12, 1 << 16),
                                V(40, 10, 1 << 16)};
    for (int i = 0; i < kRenderModeCount; ++i) {
        if (!g_FillRoutines[i]) continue;
        SCOPED_TRACE(i);
        for (int round = 0; round < 40; ++round) {
            Canvas c(48, 32);
            c.target.left = 8;
            c.target.right = 39;
            c.target.top = 4;
            PolyVertex vs[12];
            const int count = round == 0 ? 4 : 4 + next(3);
            for (int k = 0; k < count; ++k) {
                const int32_t q = (1 << 29) + next(1 << 29);
                vs[k] = round == 0 ? dart[k]
                                   : V(8 + next(32), 4 + next(28), next(255 << 16), next(60 << 16),
                                       next(60 << 16), q);
                if (round == 0) vs[k].x = vs[k].x - 2, vs[k].q = 1 << 30;
            }
            DrawPolygon(&c.target, vs, count, i, 5 << 16, &tex.tex, table.data(), ramp.data());
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 48; ++x)
                    if (x < 8 || x > 39 || y < 4) {
                        ASSERT_EQ(c.At(x, y), 0) << x << "," << y;
                    }
        }
    }
}

}  // namespace
