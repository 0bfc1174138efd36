/*
 * Checks how CDDView hands out numbered surfaces, queues blits, runs single blits and locks
 * pixels. Surfaces exist only once Initialize3D has succeeded; tests on the fixture use its ready
 * view, while the others build their own. The pixel tests fill one numbered surface, blit it to
 * another and read single pixels back. Rectangles leave out their right and bottom edges, so {0,
 * 0, 4, 4} covers columns and rows 0 to 3.
 */
#include "screen/dd_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/error_reporter.h"
#include "core/system.h"
#include "platform/base/files.h"
#include "screen/tests/flight_screen_fixture.h"
#include "testsupport/core_sandbox.h"

namespace {

using ViewBaseTest = FlightScreenTest;

TEST(ViewBase, ShakeLimitsOutside0To100FailWithoutTouchingTheDisplay) {
    struct Case {
        int v, h;
        bool ok;
    };
    // Both bounds are inclusive, and one bad limit is enough to fail. Surface -1 stays null after
    // a failure.
    for (const Case& c : {Case{101, 0, false}, Case{-1, 0, false}, Case{0, 101, false}, Case{100, 100, true},
                          Case{0, 0, true}}) {
        CDDView view;
        EXPECT_EQ(view.Initialize3D(1, c.v, c.h, ViewSurfaceSizes{}), c.ok) << c.v << " " << c.h;
        EXPECT_EQ(view.GetSurface(-1) != nullptr, c.ok);
    }
}

TEST_F(ViewBaseTest, SurfaceZeroIsTheSafeCopyOnlyInSafeMode) {
    EXPECT_NE(view.GetSurface(0), view.GetSurface(-1));
    EXPECT_EQ(view.GetSurface(0), view.GetSurface(kSurfaceSafe));
    CDDView direct;
    // The mode is set before Initialize3D, which then leaves kSurfaceSafe null and makes surface 0
    // the same surface as -1.
    direct.SetSafeMode(false);
    ASSERT_TRUE(direct.Initialize3D(1, 10, 0, ViewSurfaceSizes{}));
    EXPECT_EQ(direct.GetSurface(0), direct.GetSurface(-1));
    EXPECT_EQ(direct.GetSurface(kSurfaceSafe), nullptr);
}

TEST_F(ViewBaseTest, The61stQueuedBlitOfAPageIsDroppedAndAFillNeedsRoomOnBothPages) {
    const gfx::Rect r{0, 0, 4, 4};
    for (int i = 0; i < CDDView::kQueueSize; ++i) ASSERT_TRUE(view.QueueBlt(r, r, 0, 0));
    EXPECT_FALSE(view.QueueBlt(r, r, 0, 0));
    // The refused blit is not counted: the page still holds 60.
    EXPECT_EQ(view.QueuedBlits(view.CurrentPage()), 60);
    // The page is full: a colour fill is dropped too, until the batch has run.
    EXPECT_FALSE(view.QueueColorFill(r, r, 0, 0));
    view.BltBatch();
    EXPECT_EQ(view.QueuedBlits(view.CurrentPage()), 0);
    EXPECT_TRUE(view.QueueColorFill(r, r, 0, 0));
}

TEST_F(ViewBaseTest, BlitRuleChoice) {
    gfx::Surface8& src = *view.GetSurface(kSurface3D);
    // The source is 7 except for a 2x2 corner of 0, so pixel (0, 0) tells a plain copy from a
    // keyed one.
    src.Fill(nullptr, 7);
    const gfx::Rect key{0, 0, 2, 2};
    src.Fill(&key, 0);
    struct Case {
        int flags;
        gfx::Rect srcRect, dstRect;
        uint8_t at00, at22, at55;  // destination pixels after the blit over a field of 9
    };
    // Pixel (5, 5) lies outside the 4x4 copies and the 3x3 fill and keeps its 9; only the 6x6
    // stretch reaches it.
    const Case cases[] = {
        {CDDView::kBltCopy, {0, 0, 4, 4}, {0, 0, 4, 4}, 0, 7, 9},
        {CDDView::kBltColourKey, {0, 0, 4, 4}, {0, 0, 4, 4}, 9, 7, 9},  // colour 0 transparent
        {CDDView::kBltStretch, {2, 2, 4, 4}, {0, 0, 6, 6}, 7, 7, 7},    // 2x2 stretched onto 6x6
        {CDDView::kBltFill, {0, 0, 4, 4}, {0, 0, 3, 3}, 5, 5, 9},       // the source is ignored
    };
    for (const Case& c : cases) {
        gfx::Surface8& dst = *view.GetSurface(kSurfaceArtFirst);
        dst.Fill(nullptr, 9);
        // The fill colour 5 is passed only for flag value 8, the fill row; the other rules get 0.
        ASSERT_TRUE(view.BltSurface(kSurface3D, kSurfaceArtFirst, &c.srcRect, &c.dstRect, c.flags == 8 ? 5 : 0, c.flags))
            << c.flags;
        EXPECT_EQ(dst.Pixel(0, 0), c.at00) << c.flags;
        EXPECT_EQ(dst.Pixel(2, 2), c.at22) << c.flags;
        EXPECT_EQ(dst.Pixel(5, 5), c.at55) << c.flags;
    }
}

TEST_F(ViewBaseTest, AllTheEntriesOfThePaletteAreWrittenEntry255Included) {
    PaletteBuffer p;
    p.count = 256;
    for (int i = 0; i < 256; ++i) p.rgb[i][0] = p.rgb[i][1] = p.rgb[i][2] = static_cast<uint8_t>(255 - i);
    // Entry 255 of the ramp is black, which an unwritten entry could be too; a red of 200 proves
    // it was written.
    p.rgb[255][0] = 200;
    view.InitPalette(p);
    view.InitPalette(p);  // a second palette replaces the first, which is freed
    for (int i = 0; i < 256; ++i) EXPECT_EQ(view.GetPalette()->Entry(i).green, 255 - i) << i;
    EXPECT_EQ(view.GetPalette()->Entry(255).red, 200);
}

TEST_F(ViewBaseTest, ALockedSurfaceRefusesASecondLockAndBlitsUntilReleased) {
    SurfaceBits a, b;
    ASSERT_TRUE(view.GetBits(kSurface3D, &a));
    EXPECT_EQ(a.kind, CDDView::kSystemMemory);
    // The refused lock must give a null pointer and a zero pitch, so a caller cannot draw through
    // stale values.
    EXPECT_FALSE(view.GetBits(kSurface3D, &b));
    EXPECT_EQ(b.bits, nullptr);
    EXPECT_EQ(b.pitch, 0);
    const gfx::Rect r{0, 0, 2, 2};
    EXPECT_FALSE(view.BltSurface(kSurfaceArtFirst, kSurface3D, &r, &r, 0, 0));
    view.ReleaseBits(kSurface3D);
    EXPECT_TRUE(view.BltSurface(kSurfaceArtFirst, kSurface3D, &r, &r, 0, 0));
}

}  // namespace
