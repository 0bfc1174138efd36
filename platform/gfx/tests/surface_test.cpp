/*
 * Tests surface creation, locking, filling and the three copies on tiny pictures whose pixel
 * values tell where they came from. Destinations are often filled with a marker value first, so an
 * untouched pixel can be told from a copied one.
 */
#include "platform/gfx/surface.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

// The hex digits read as row and column, so 0x12 comes from row 1, column 2. This holds up to 16 x
// 16.
Surface8 Numbered(int32_t w, int32_t h) {
    Surface8 s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s.Row(y)[x] = static_cast<uint8_t>(y * 16 + x);
    return s;
}

TEST(Surface8, CreateRoundsPitchAndRefusesBadSizes) {
    Surface8 s;
    EXPECT_TRUE(s.Create(5, 3));
    EXPECT_EQ(s.Pitch(), 8);
    EXPECT_FALSE(s.Create(-1, 3));
    EXPECT_EQ(s.Width(), 0);
    EXPECT_FALSE(s.Create(100000, 100000));
    LockedBits bits;
    // The refused Create before it emptied the surface, so there is nothing to lock.
    EXPECT_FALSE(s.Lock(bits));
}

TEST(Surface8, LockIsExclusiveUntilUnlock) {
    Surface8 s(8, 2);
    LockedBits a, b;
    ASSERT_TRUE(s.Lock(a));
    EXPECT_EQ(a.pitch, 8);
    EXPECT_EQ(a.bits, s.Row(0));
    EXPECT_FALSE(s.Lock(b));
    EXPECT_TRUE(s.Unlock());
    EXPECT_FALSE(s.Unlock());
    EXPECT_TRUE(s.Lock(b));
}

TEST(Surface8, FillClipsToTheSurface) {
    Surface8 s(4, 4);
    Rect r{-5, 2, 100, 100};
    s.Fill(&r, 7);
    EXPECT_EQ(s.Pixel(0, 1), 0);
    EXPECT_EQ(s.Pixel(0, 2), 7);
    EXPECT_EQ(s.Pixel(3, 3), 7);
    s.Fill(nullptr, 9);
    EXPECT_EQ(s.Pixel(0, 0), 9);
}

TEST(Blit, ClipsOnBothSidesAndRefusesWhatLiesOutside) {
    struct Case { int32_t dx, dy; Rect src; bool drawn; int32_t checkX, checkY; uint8_t expect; };
    // Each row names one pixel to check. With the destination at (-2, -1), pixel (0, 0) receives
    // source column 2 of row 1, hence 0x12. At (6, 6) just 2 x 2 pixels fit, so (7, 7) receives
    // source (1, 1), 0x11.
    const Case cases[] = {
        {0, 0, {0, 0, 4, 4}, true, 3, 3, 0x33},
        {-2, -1, {0, 0, 4, 4}, true, 0, 0, 0x12},      // negative destination clips the source
        {2, 2, {-1, -1, 3, 3}, true, 3, 3, 0x00},      // negative source corner clips
        {6, 6, {0, 0, 4, 4}, true, 7, 7, 0x11},
        {8, 0, {0, 0, 4, 4}, false, 0, 0, 0xEE},
        {0, 0, {4, 4, 9, 9}, false, 0, 0, 0xEE},
        {0, 0, {2, 2, 1, 1}, false, 0, 0, 0xEE},
        {INT32_MIN, INT32_MAX, {INT32_MIN, 0, INT32_MAX, 4}, false, 0, 0, 0xEE},
    };
    const Surface8 src = Numbered(4, 4);
    for (const Case& c : cases) {
        Surface8 dst(8, 8);
        // The source holds nothing above 0x33, so 0xEE means not written.
        dst.Fill(nullptr, 0xEE);
        EXPECT_EQ(Blit(dst, c.dx, c.dy, src, c.src), c.drawn) << c.dx << "," << c.dy;
        EXPECT_EQ(dst.Pixel(c.checkX, c.checkY), c.expect) << c.dx << "," << c.dy;
    }
}

TEST(Blit, OverlappingWithinOneSurface) {
    Surface8 s = Numbered(8, 8);
    ASSERT_TRUE(Blit(s, 1, 1, s, {0, 0, 7, 7}));
    // The old value of (6, 6). Copying rows from the top would carry the 0x00 of the first pixel
    // all the way down the diagonal.
    EXPECT_EQ(s.Pixel(7, 7), 0x66);
    EXPECT_EQ(s.Pixel(1, 1), 0x00);
    Surface8 k = Numbered(8, 8);
    // No pixel equals 0xFF, so the key skips nothing and the check is purely about the column
    // order.
    ASSERT_TRUE(BlitKeyed(k, 1, 0, k, {0, 0, 7, 8}, 0xFF));
    EXPECT_EQ(k.Pixel(7, 0), 0x06);
    EXPECT_EQ(k.Pixel(1, 0), 0x00);
}

TEST(Blit, ColourKeyLeavesTheDestination) {
    Surface8 src(4, 1), dst(4, 1);
    src.Row(0)[0] = 5; src.Row(0)[1] = 0; src.Row(0)[2] = 6; src.Row(0)[3] = 0;
    dst.Fill(nullptr, 9);
    ASSERT_TRUE(BlitKeyed(dst, 0, 0, src, src.Bounds(), 0));
    EXPECT_EQ(dst.Pixel(0, 0), 5);
    EXPECT_EQ(dst.Pixel(1, 0), 9);
    EXPECT_EQ(dst.Pixel(2, 0), 6);
    EXPECT_EQ(dst.Pixel(3, 0), 9);
}

TEST(StretchBlit, EnlargesShrinksAndClips) {
    const Surface8 src = Numbered(2, 2);
    Surface8 big(4, 4);
    ASSERT_TRUE(StretchBlit(big, big.Bounds(), src, src.Bounds()));
    EXPECT_EQ(big.Pixel(1, 1), 0x00);
    // Doubling maps destination columns 0 and 1 to source column 0, and 2 and 3 to column 1.
    EXPECT_EQ(big.Pixel(2, 1), 0x01);
    EXPECT_EQ(big.Pixel(3, 3), 0x11);
    Surface8 small(1, 1);
    ASSERT_TRUE(StretchBlit(small, small.Bounds(), big, big.Bounds()));
    // Shrinking picks one pixel, the top left, and does not average.
    EXPECT_EQ(small.Pixel(0, 0), 0x00);
    // Destination hanging over every edge and a source partly outside: no stray access.
    Surface8 dst(3, 3);
    // Nine destination pixels share four source pixels, so columns 0, 1 and 2 read source columns
    // 0, 0 and 1.
    EXPECT_TRUE(StretchBlit(dst, {-3, -3, 6, 6}, src, {-1, -1, 3, 3}));
    EXPECT_FALSE(StretchBlit(dst, {0, 0, 0, 3}, src, src.Bounds()));
    EXPECT_FALSE(StretchBlit(dst, {5, 5, 9, 9}, src, src.Bounds()));
}

}  // namespace
}  // namespace gfx
