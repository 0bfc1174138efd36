// The vector canvas: shapes under a scale, gradients, and text given in Windows-1252.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/vector_canvas.h"

namespace {

uint32_t PixelAt(const gfx::VectorCanvas& c, int x, int y) {
    const auto* row = reinterpret_cast<const uint8_t*>(c.Pixels()) + static_cast<size_t>(y) * c.Stride();
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

TEST(VectorCanvas, ShapesAreDrawnInScaledCoordinates) {
    gfx::VectorCanvas c(64, 48);
    c.Scale(0.5, 0.25);
    c.Rectangle(20, 40, 40, 80);  // pixels 10..29 x 10..29
    c.SetColour(1, 0, 0);
    c.FillPreserve();
    c.SetColour(0, 0, 1);
    c.SetLineWidth(4);  // 2 pixels across, 1 down
    c.Stroke();
    EXPECT_EQ(PixelAt(c, 20, 20), 0xFF0000u);
    // The outline is centred on the edges: a pixel either side of the left and right ones.
    EXPECT_EQ(PixelAt(c, 9, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(c, 10, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(c, 30, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(c, 8, 20), 0x000000u);
    EXPECT_EQ(PixelAt(c, 31, 20), 0x000000u);
    EXPECT_EQ(PixelAt(c, 20, 8), 0x000000u);
    EXPECT_EQ(PixelAt(c, 20, 31), 0x000000u);
    // Stroke cleared the path: another fill paints nothing.
    c.SetColour(1, 1, 1);
    c.Fill();
    EXPECT_EQ(PixelAt(c, 20, 20), 0xFF0000u);
}

TEST(VectorCanvas, LinearGradientRunsBetweenItsPoints) {
    gfx::VectorCanvas c(8, 100);
    c.Rectangle(0, 0, 8, 100);
    c.SetLinearGradient(0, 20, 0, 80, {{0, 1, 0, 0}, {0.5, 0, 1, 0}, {1, 0, 0, 1}});
    c.Fill();
    EXPECT_EQ(PixelAt(c, 4, 5), 0xFF0000u);  // before the first point: the first colour
    EXPECT_EQ(PixelAt(c, 4, 95), 0x0000FFu);
    const uint32_t middle = PixelAt(c, 4, 50);
    EXPECT_LT(middle >> 16, 16u);
    EXPECT_GT((middle >> 8) & 255, 235u);
    EXPECT_LT(middle & 255, 16u);
}

TEST(VectorCanvas, TextIsWindows1252) {
    gfx::VectorCanvas c(200, 40);
    c.SetFont("Liberation Sans", 20, true);
    const double plain = c.TextAdvance("Cafe");
    EXPECT_GT(plain, 20);
    // An accented letter is as wide as its base letter in these faces.
    EXPECT_DOUBLE_EQ(c.TextAdvance("Caf\xE9"), plain);
    c.SetColour(1, 1, 1);
    c.MoveTo(10, 30);
    c.ShowText("Caf\xE9");
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) lit += PixelAt(c, x, y) != 0;
    EXPECT_GT(lit, 50);
}

}  // namespace
