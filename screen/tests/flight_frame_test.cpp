#include "screen/flight_frame.h"

#include <gtest/gtest.h>

#include "screen/tests/flight_screen_fixture.h"
#include "screen/vew_draw.h"

namespace {

class FlightFrameTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        MessageContext c;
        c.active = true;
        SetMessageContextSource([c] { return c; });
        SetMessageLineDrawer([](const std::string& text, int colour, int32_t x, int32_t y) {
            vewDrawText(x, y, text, colour, 0);
        });
        ResetMessageRing(MessageGeometryFor(640, g_ScreenLayout[kLayMessageTop], 8, 12));
        view.InitPalette(DefaultFlightPalette());
    }
};

TEST_F(FlightFrameTest, AComposedFrameShowsTheWindowAndTheMessageLinesOnTheScreenPage) {
    g_FullRedraw = 1;
    AddMessageLineText("Engine starts", 1);
    ASSERT_TRUE(ComposeFlightFrame());
    ASSERT_EQ(presenter.shown, 1);
    const gfx::Surface8& shown = presenter.last;
    // The small window: 400 x 300 at (120, 10); sky above its middle, ground below.
    EXPECT_EQ(shown.Pixel(120, 10 + 20), 254);
    EXPECT_EQ(shown.Pixel(519, 10 + 299), 0x58);
    EXPECT_EQ(shown.Pixel(119, 100), 0);
    EXPECT_EQ(shown.Pixel(520, 100), 0);
    // The newest message line is the third at the bottom: its first glyph's ink at (0, 410 + 24).
    EXPECT_EQ(shown.Pixel(0, 410 + 24), 1);
    EXPECT_EQ(view.QueuedBlits(view.CurrentPage()), 0);
}

TEST_F(FlightFrameTest, ALockedThreeDSurfaceAbandonsTheFrame) {
    view.FailNextLocks(1);
    EXPECT_FALSE(ComposeFlightFrame());
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_TRUE(ComposeFlightFrame());
}

TEST_F(FlightFrameTest, TheShakeBlanksTheTopRowsOfTheWindow) {
    view.SetVDelta(4);
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_EQ(presenter.last.Pixel(200, 10 + 3), 0);
    EXPECT_EQ(presenter.last.Pixel(200, 10 + 4), 254);
    view.SetVDelta(500);
    EXPECT_EQ(view.GetVDelta(), 10);
}

TEST(DetailAdaption, WithTheDefaultMinFpsTheLevelNeverChanges) {
    ResetFrameMeasurement();
    g_MinFPS = 10;
    g_DetailLevel = 2;
    for (uint32_t t = 1000; t < 5000; t += 1) MeasureAndAdaptDetail(t);
    EXPECT_EQ(g_DetailLevel, 2);
    EXPECT_EQ(g_MeasuredFrameRate, 6000);  // one frame a tick: 60 frames a second
}

TEST(DetailAdaption, ARateTwiceTheTargetLowersTheLevelAndASlowOneRaisesIt) {
    ResetFrameMeasurement();
    g_MinFPS = 100 + 20;  // target 20 frames a second
    g_DetailLevel = 3;
    g_DetailFloor = 1;
    // 60 frames a second: three times the target.
    for (uint32_t t = 1000; t < 1200; ++t) MeasureAndAdaptDetail(t);
    EXPECT_LT(g_DetailLevel, 3);
    EXPECT_GE(g_DetailLevel, 1);
    // 6 frames a second: slower than 0.9 x the target.
    ResetFrameMeasurement();
    const int32_t before = g_DetailLevel;
    for (uint32_t t = 2000; t < 3000; t += 10) MeasureAndAdaptDetail(t);
    EXPECT_GT(g_DetailLevel, before);
    g_MinFPS = 10;
    g_DetailLevel = g_DetailFloor = 0;
}

}  // namespace
