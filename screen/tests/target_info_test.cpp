#include "screen/target_info.h"

#include <gtest/gtest.h>

#include <tuple>

#include "screen/cockpit_frame.h"
#include "screen/tests/flight_screen_fixture.h"

namespace {

TEST(TargetInfo, RangeStrings) {
    struct Case {
        int32_t range;
        bool shortRange;
        const char* text;
    };
    const Case cases[] = {
        {7, false, "7"},     {42, false, "42"},    {999, false, "999"}, {9999, false, "9999"},
        {9999, true, "9k"},  {1000, true, "1k"},   {12345, false, "12k"}, {12345, true, "12k"},
        {999, true, "999"},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetInfoRange(c.range, c.shortRange, 'k'), c.text) << c.range;
}

TEST(TargetInfo, PlacementFlipsAtTheWindowEdges) {
    int32_t x = 0, y = 0;
    // 640 x 480: d = 5; a box 78 wide and 8 high.
    TargetInfoPlace(100, 100, 0, 78, 8, 400, 300, &x, &y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 105);
    // At the lower right corner the box goes above and to the left of the label.
    TargetInfoPlace(395, 295, 0, 78, 8, 400, 300, &x, &y);
    EXPECT_EQ(x, 395 - 5 - 78);
    EXPECT_EQ(y, 295 - 5 - 8);
    TargetInfoPlace(10, 10, 2, 78, 8, 640, 480, &x, &y);
    EXPECT_EQ(x, 18);
}

TEST(TargetInfo, Colours) {
    EXPECT_EQ(TargetInfoColour(1, false), 12);
    EXPECT_EQ(TargetInfoColour(9, false), 2);
    EXPECT_EQ(TargetInfoColour(6, false), 0);
    EXPECT_EQ(TargetInfoColour(6, true), 6);
}

// Information boxes behind the cockpit: a box is drawn only where the current art page is
// clear at its label's spot, with the cockpit shown and outside map mode.
class ArtPixelTest : public FlightScreenTest {
protected:
    void SetUp() override {
        Start(1, true, 2);
        saved = {g_CockpitShown, g_MapMode, g_CurrentArtPage};
        g_CurrentArtPage = 0;
        // The art page: the lower half of the 3D window covered (the panel), the rest clear.
        top = g_ScreenLayout[kLayWindowTop];
        gfx::Surface8* art = view.GetSurface(kSurfaceArtFirst);
        ASSERT_NE(art, nullptr);
        const gfx::Rect all{0, 0, art->Width(), art->Height()};
        const gfx::Rect panel{0, top + 200, art->Width(), art->Height()};
        view.BltSurface(kSurfaceArtFirst, kSurfaceArtFirst, &all, &all, 0, CDDView::kBltFill);
        view.BltSurface(kSurfaceArtFirst, kSurfaceArtFirst, &panel, &panel, 13, CDDView::kBltFill);
        view.BltSurface(kSurfaceArtFirst + 1, kSurfaceArtFirst + 1, &all, &all, 0, CDDView::kBltFill);
    }
    void TearDown() override {
        std::tie(g_CockpitShown, g_MapMode, g_CurrentArtPage) = saved;
        FlightScreenTest::TearDown();
    }
    static TargetInfo At(int32_t x, int32_t y) {
        TargetInfo t;
        t.x = x;
        t.y = y;
        t.name = "ABC";
        t.countryColour = 1;
        return t;
    }
    std::tuple<int32_t, int32_t, int32_t> saved;
    int32_t top = 0;
};

TEST_F(ArtPixelTest, BoxesBehindTheCockpitArtAreNotDrawn) {
    // Rows are counted from the 3D window's top: row 199 is clear, row 200 is the panel's.
    EXPECT_TRUE(IsArtPixelClear(100, 199));
    EXPECT_FALSE(IsArtPixelClear(100, 200));
    EXPECT_TRUE(IsArtPixelClear(100, 100000)) << "off the page: nothing covers it";
    struct Case {
        int32_t cockpit, map, y;
        bool drawn;
    } cases[] = {{1, 0, 100, true}, {1, 0, 250, false}, {0, 0, 250, true}, {1, 1, 250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cockpit " << c.cockpit << " map " << c.map << " y " << c.y);
        g_CockpitShown = c.cockpit;
        g_MapMode = c.map;
        EXPECT_EQ(DrawTargetInfo(At(100, c.y), false), c.drawn);
    }
    // A page that cannot be locked hides nothing.
    g_CockpitShown = 1;
    g_MapMode = 0;
    view.FailNextLocks(1);
    EXPECT_TRUE(IsArtPixelClear(100, 250));
    // The current page is the one looked at: the second page, clear, shows the box.
    ASSERT_NE(view.GetSurface(kSurfaceArtFirst + 1), nullptr);
    g_CurrentArtPage = 1;
    EXPECT_TRUE(DrawTargetInfo(At(100, 250), false));
}

class CurtainTest : public FlightScreenTest {};

TEST_F(CurtainTest, AFrameOfTheCurtainShowsHowFarItHasCome) {
    EXPECT_EQ(CurtainRows(0, 3000, 240), 0);
    EXPECT_EQ(CurtainRows(1500, 3000, 240), 120);
    EXPECT_EQ(CurtainRows(4000, 3000, 240), 240);
    EXPECT_EQ(CurtainRows(0, 0, 240), 240) << "0 ms: at once";
    const gfx::Rect all{0, 0, 640, 480};
    view.BltSurface(kSurfaceSafe, kSurfaceSafe, &all, &all, 7, CDDView::kBltFill);
    view.BltSurface(-1, -1, &all, &all, 5, CDDView::kBltFill);
    // Closing half way: a quarter of the height from either edge.
    CurtainFrame(true, 1500, 3000, 9);
    gfx::Surface8* screen = view.GetSurface(-1);
    EXPECT_EQ(screen->Pixel(10, 0), 9);
    EXPECT_EQ(screen->Pixel(10, 119), 9);
    EXPECT_EQ(screen->Pixel(10, 120), 5);
    EXPECT_EQ(screen->Pixel(10, 359), 5);
    EXPECT_EQ(screen->Pixel(10, 360), 9);
    // Opening a quarter of the way: 60 rows either side of the middle from the back page.
    screen = view.GetSurface(-1);
    CurtainFrame(false, 750, 3000, 0);
    screen = view.GetSurface(-1);
    EXPECT_EQ(screen->Pixel(10, 179), 0);
    EXPECT_EQ(screen->Pixel(10, 180), 7);
    EXPECT_EQ(screen->Pixel(10, 299), 7);
    EXPECT_EQ(screen->Pixel(10, 300), 0);
    // A 0 ms curtain closes at once.
    CurtainFrame(true, 0, 0, 9);
    screen = view.GetSurface(-1);
    EXPECT_EQ(screen->Pixel(320, 239), 9);
    EXPECT_EQ(screen->Pixel(320, 240), 9);
}

}  // namespace
