// The drawing layer: faces, metrics, text in an 8-bit surface, frames and drag frames.
#include <gtest/gtest.h>

#include "platform/gfx/draw.h"

namespace {

TEST(Draw, WindowsFacesMapToTheLiberationFaces) {
    EXPECT_EQ(gfx::MapFontFace("Arial"), "Liberation Sans");
    EXPECT_EQ(gfx::MapFontFace("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(gfx::MapFontFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(gfx::MapFontFace("Courier New"), "Liberation Mono");
    // At 96 pixels and 72 points to the inch, 9 points make 12 pixels.
    EXPECT_EQ(gfx::Font::Points("Arial", 9).pixelHeight, 12);
}

TEST(Draw, MetricsAndMeasuresGrowWithTheText) {
    const gfx::Font f = gfx::Font::Points("Arial", 9);
    const gfx::TextMetrics m = gfx::GetTextMetrics(f);
    EXPECT_GT(m.height, 8);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.aveCharWidth, 2);
    const gfx::TextSize one = gfx::MeasureText(f, "Setup");
    const gfx::TextSize two = gfx::MeasureText(f, "Playback\na\nFilm");
    EXPECT_GT(one.width, 0);
    // Three lines give exactly three line heights, so a line holding just one letter counts in
    // full.
    EXPECT_EQ(two.height, 3 * one.height);
    // Word breaks wrap a long line into several.
    const gfx::TextSize wrapped = gfx::MeasureText(f, "one two three four five six", gfx::kTextWordBreak, 40);
    EXPECT_GT(wrapped.height, one.height);
    // The limit passed is 40; the looser bound of 60 leaves some slack over the wrap width.
    EXPECT_LE(wrapped.width, 60);
}

TEST(Draw, TextLandsInOnePaletteIndexInsideItsRectangle) {
    gfx::Surface8 s(80, 30);
    // A background other than 0 also shows up stray zero bytes.
    s.Fill(nullptr, 3);
    gfx::DrawText8(s, gfx::Font::Points("Arial", 12), "Hangar", gfx::Rect{10, 5, 70, 25}, 200, gfx::kTextLeft);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint8_t p = s.Pixel(x, y);
            // Edges must not be smoothed: an index between 3 and 200 would be an unrelated palette
            // colour.
            EXPECT_TRUE(p == 3 || p == 200);
            const bool in = x >= 10 && x < 70 && y >= 5 && y < 25;
            if (p == 200) ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(Draw, FrameRectDrawsTheBorderOnly) {
    gfx::Surface8 s(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) s.Row(y)[x] = static_cast<uint8_t>(x * 13 + y);
    const gfx::Surface8 before = s;
    gfx::FrameRect8(s, gfx::Rect{0, 0, 5, 5}, 9);
    // Row 4 is the last one inside, as bottom 5 is exclusive.
    EXPECT_EQ(s.Pixel(0, 4), 9);
    EXPECT_EQ(s.Pixel(2, 2), before.Pixel(2, 2));
}

TEST(Draw, CanvasFillsFramesAndText) {
    gfx::Canvas32 c(40, 20);
    c.Fill(gfx::Rect{0, 0, 40, 20}, 0xFFFF80);
    c.Frame(gfx::Rect{0, 0, 40, 20}, 0x000000);
    EXPECT_EQ(c.Pixel(0, 0), 0u);
    EXPECT_EQ(c.Pixel(5, 5), 0xFFFF80u);
    c.Text(gfx::Font::Points("Arial", 9), "Baa", gfx::Rect{0, 0, 40, 20}, 0x000000, gfx::kTextCentre);
    int dark = 0;
    // Starts two pixels in from each edge to keep the black frame out of the count, leaving just
    // the pixels the text changed.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 38; ++x) dark += c.Pixel(x, y) != 0xFFFF80u;
    EXPECT_GT(dark, 5);
    // Byte 0x80 is the euro sign in code page 1252 and takes three bytes in UTF-8.
    EXPECT_EQ(gfx::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

}  // namespace
