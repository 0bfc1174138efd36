#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "render/pixels8.h"
#include "render/tests/raster_fixture.h"

namespace {

using render_test::Canvas;

TEST(DrawLine, ResultsForEmptyBitmapOutsideRectangleAndLinesMissingIt) {
    Canvas c(32, 16);
    RasterBitmap empty{c.pixels.data(), -1, 15};
    RenderTarget t{&empty, 0, 0, 31, 15};
    EXPECT_EQ(DrawLine(&t, 0, 0, 5, 5, kLineColour, 9), -1);
    RenderTarget beyond{&c.bitmap, 40, 0, 50, 15};
    EXPECT_EQ(DrawLine(&beyond, 0, 0, 5, 5, kLineColour, 9), -2);
    c.target.top = 5;
    EXPECT_EQ(DrawLine(&c.target, 0, -10, 20, -8, kLineColour, 9), 2);  // wholly above
    EXPECT_EQ(c.Count(9), 0);
}

TEST(DrawLine, HorizontalLineFromOutsideDrawsFromColumnZero) {
    Canvas c(21, 6);
    EXPECT_EQ(DrawLine(&c.target, -10, 5, 20, 5, kLineColour, 9), 0);
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(c.At(x, 5), 9);
    EXPECT_EQ(c.Count(9), 21);
}

TEST(DrawLine, ColourMapAndPlotModes) {
    Canvas c(16, 16, 4);
    std::vector<uint8_t> map(256);
    for (int i = 0; i < 256; ++i) map[i] = static_cast<uint8_t>(i + 10);
    EXPECT_EQ(DrawLine(&c.target, 0, 0, 3, 3, kLineMap, reinterpret_cast<uintptr_t>(map.data())),
              0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.At(i, i), 14);

    static std::vector<std::pair<int, int>> seen;
    seen.clear();
    c.target.left = 2;
    c.target.top = 3;
    LinePlot plot = [](int32_t x, int32_t y) { seen.emplace_back(x, y); };
    EXPECT_EQ(DrawLine(&c.target, 0, 0, 2, 1, kLinePlot, reinterpret_cast<uintptr_t>(plot)), 0);
    // Relative to the target's corner, first endpoint first.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(0, 0));
    EXPECT_EQ(seen.back(), std::make_pair(2, 1));
}

// The pixels a line puts, in drawing order, through the plot mode.
std::vector<std::pair<int, int>> g_plotted;
std::vector<std::pair<int, int>> Plot(RenderTarget& t, int x0, int y0, int x1, int y1, int* r) {
    g_plotted.clear();
    LinePlot plot = [](int32_t x, int32_t y) { g_plotted.emplace_back(x, y); };
    *r = DrawLine(&t, x0, y0, x1, y1, kLinePlot, reinterpret_cast<uintptr_t>(plot));
    return g_plotted;
}

TEST(DrawLine, ClippedLineEqualsTheUnclippedOneInEveryOctant) {
    std::mt19937 rng(2121);
    Canvas big(400, 400);
    Canvas small(400, 400);
    small.target.left = 150;
    small.target.top = 120;
    small.target.right = 260;
    small.target.bottom = 230;
    int clippedLines = 0, octants = 0;
    for (int i = 0; i < 3000; ++i) {
        std::uniform_int_distribution<int> d(0, 399);
        const int x0 = d(rng), y0 = d(rng), x1 = d(rng), y1 = d(rng);
        octants |= 1 << ((x1 >= x0) + 2 * (y1 >= y0) + 4 * (std::abs(x1 - x0) >= std::abs(y1 - y0)));
        int rBig, rSmall;
        const auto all = Plot(big.target, x0, y0, x1, y1, &rBig);
        ASSERT_EQ(rBig, 0);
        const auto part = Plot(small.target, x0 - 150, y0 - 120, x1 - 150, y1 - 120, &rSmall);
        std::vector<std::pair<int, int>> expected;
        for (auto [x, y] : all)
            if (x >= 150 && x <= 260 && y >= 120 && y <= 230) expected.emplace_back(x - 150, y - 120);
        ASSERT_EQ(part, expected) << x0 << "," << y0 << " " << x1 << "," << y1;
        if (expected.empty()) {
            EXPECT_EQ(rSmall, 2);
        } else {
            // Straight lines are clamped rather than moved and report 0.
            const bool inside = expected.size() == all.size();
            const bool straight = x0 == x1 || y0 == y1;
            EXPECT_EQ(rSmall, inside || straight ? 0 : 1);
            clippedLines += !inside;
        }
    }
    EXPECT_EQ(octants, 0xFF);
    EXPECT_GT(clippedLines, 100);
}

TEST(DrawLine, DiagonalStepsBothAxesAndStepRuleRoundsToNearest) {
    Canvas c(16, 16);
    EXPECT_EQ(DrawLine(&c.target, 0, 0, 5, 5, kLineColour, 3), 0);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(c.At(i, i), 3);
    Canvas d(16, 16);
    // Slope 1/4: offsets floor(k/4 + 1/2): 0 0 1 1 1 1 2 2 2.
    EXPECT_EQ(DrawLine(&d.target, 0, 0, 8, 2, kLineColour, 3), 0);
    const int rows[9] = {0, 0, 1, 1, 1, 1, 2, 2, 2};
    for (int x = 0; x <= 8; ++x) EXPECT_EQ(d.At(x, rows[x]), 3) << x;
}

TEST(OverlaySpans, EqualColoursFillInclusiveAndDifferentOnesMarkBothEnds) {
    PixelLayout saved = g_PixelLayout;
    g_PixelLayout.screenHeight = 32;
    g_PixelLayout.viewLeft = 0;
    g_PixelLayout.viewRight = 31;
    g_PixelLayout.viewBottom = 31;
    for (bool same : {true, false}) {
        std::vector<uint8_t> bits(32 * 32, 0);
        g_TargetBits = bits.data();
        OverlayVertex vs[5];
        vs[0].x = 4, vs[0].y = 4;
        vs[1].x = 20, vs[1].y = 4;
        vs[2].x = 20, vs[2].y = 10;
        vs[3].x = 4, vs[3].y = 10;
        FillSpans8(vs, vs + 4, ColourWord(5), ColourWord(same ? 5 : 6), 32);
        for (int y = 4; y <= 10; ++y) {
            EXPECT_EQ(bits[y * 32 + 3], 0);
            EXPECT_EQ(bits[y * 32 + 4], same ? 5 : 6);
            EXPECT_EQ(bits[y * 32 + 12], 5);
            EXPECT_EQ(bits[y * 32 + 20], same ? 5 : 6);
            EXPECT_EQ(bits[y * 32 + 21], 0);
        }
        EXPECT_EQ(bits[3 * 32 + 10], 0);
        EXPECT_EQ(bits[11 * 32 + 10], 0);
        EXPECT_EQ(vs[4].x, 4);  // the polygon was closed in the spare slot
    }
    // A sloped triangle: every row between top and bottom gets a span.
    std::vector<uint8_t> bits(32 * 32, 0);
    g_TargetBits = bits.data();
    OverlayVertex tri[4];
    tri[0].x = 2, tri[0].y = 2;
    tri[1].x = 28, tri[1].y = 9;
    tri[2].x = 9, tri[2].y = 25;
    FillSpans8(tri, tri + 3, ColourWord(7), ColourWord(7), 32);
    EXPECT_EQ(g_SpanTop, 2);
    EXPECT_EQ(g_SpanBottom, 25);
    for (int y = 2; y <= 25; ++y) {
        int n = 0;
        for (int x = 0; x < 32; ++x) n += bits[y * 32 + x] == 7;
        EXPECT_GT(n, 0) << y;
    }
    // The dashed window: background everywhere, the polygon over it, target restored.
    std::vector<uint8_t> window(16 * 8, 0xEE);
    uint8_t* const before = g_TargetBits;
    OverlayVertex sq[5];
    sq[0].x = 2, sq[0].y = 2;
    sq[1].x = 5, sq[1].y = 2;
    sq[2].x = 5, sq[2].y = 4;
    sq[3].x = 2, sq[3].y = 4;
    DrawPolygonDashed(sq, sq + 4, ColourWord(1), ColourWord(8), window.data(), 12, 16, 8);
    EXPECT_EQ(g_TargetBits, before);
    EXPECT_EQ(window[0], 1);
    EXPECT_EQ(window[3 * 16 + 3], 8);
    EXPECT_EQ(window[13], 0xEE);  // beyond the window's width
    g_PixelLayout = saved;
    g_TargetBits = nullptr;
}

TEST(CopyRect, CopiesTheRectangleOnly) {
    std::vector<uint8_t> src(10 * 10), dst(8 * 8, 0);
    for (int i = 0; i < 100; ++i) src[i] = static_cast<uint8_t>(i);
    CopyRect8(src.data(), 2, 3, 10, 4, 2, 1, 5, dst.data(), 8);
    EXPECT_EQ(dst[5 * 8 + 1], 42);
    EXPECT_EQ(dst[6 * 8 + 3], 54);
    EXPECT_EQ(dst[5 * 8 + 4], 0);
}

struct RleCase {
    std::vector<uint8_t> stream;
    int32_t width, height;
    std::vector<uint8_t> expected;  // the destination after decoding (filled with 0xEE first)
    int32_t written;
};

TEST(RunLengthImage, DecodesRunsNibblesBaseRawAndStopsAtTheEnds) {
    const uint8_t E = 0xEE;
    const RleCase cases[] = {
        // A run of two 7s, a nibble literal of 5 (3 bytes), then the end code.
        {{0xFE, 0x07, 0x05, 0x21, 0x43, 0x05, 0x00, 0x02}, 4, 2, {7, 7, 1, 2, 3, 4, 5, E}, 7},
        // Base 250: the pair 0x1F gives 9 and 252 (carry), the single byte 0x1F gives 25.
        {{0x00, 0x00, 250, 0x02, 0x1F, 0x01, 0x1F}, 4, 1, {9, 252, 25, E}, 3},
        // Raw mode copies bytes; a run's colour adds the base.
        {{0x00, 0x00, 10, 0xFF, 5, 0x00, 0x01, 0x02, 200, 201}, 4, 1, {15, 200, 201, E}, 3},
        // A truncated stream: the literal wants 3 bytes, only one is there.
        {{0xFD, 0x09, 0x05, 0x21}, 4, 2, {9, 9, 9, 1, 2, E, E, E}, 5},
        // A run longer than the destination is cut at its end; nothing beyond is written.
        {{0x80, 0x03, 0x80, 0x04}, 3, 2, {3, 3, 3, 3, 3, 3}, 6},
        // A run code without its value byte.
        {{0xFE}, 2, 1, {E, E}, 0},
    };
    for (const RleCase& k : cases) {
        std::vector<uint8_t> dst(k.expected.size() + 4, E);  // guard bytes after the image
        const int32_t n = DecodeRunLengthImage(k.stream.data(), int32_t(k.stream.size()),
                                               dst.data(), k.width, k.width, k.height);
        EXPECT_EQ(n, k.written);
        EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + k.expected.size()), k.expected);
        for (size_t i = k.expected.size(); i < dst.size(); ++i) EXPECT_EQ(dst[i], E);
    }
}

TEST(RunLengthImage, RowsAdvanceByTheStrideAndRandomStreamsStayInside) {
    // Width 3 in rows of stride 5: the two bytes after each row are left alone.
    std::vector<uint8_t> dst(5 * 2, 0xEE);
    const uint8_t stream[] = {0xFA, 0x01};  // six pixels of colour 1
    EXPECT_EQ(DecodeRunLengthImage(stream, 2, dst.data(), 3, 5, 2), 6);
    EXPECT_EQ(dst, (std::vector<uint8_t>{1, 1, 1, 0xEE, 0xEE, 1, 1, 1, 0xEE, 0xEE}));

    std::mt19937 rng(4155);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> s(1 + rng() % 300);
        for (uint8_t& b : s) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> image(7 * 5 + 16, 0xEE);
        DecodeRunLengthImage(s.data(), int32_t(s.size()), image.data(), 6, 7, 5);
        for (size_t k = 7 * 4 + 6; k < image.size(); ++k) ASSERT_EQ(image[k], 0xEE);
    }
}

}  // namespace
