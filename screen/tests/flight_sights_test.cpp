#include "screen/flight_sights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen/screen_layout.h"
#include "sim/model/aircraft_table.h"

namespace {

class FlightSightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplyLayoutTemplate(1);
        SetViewWindowLayout(1);  // 400 x 300, centre (199, 149), sight half-sizes 21
        px.assign(size_t(400 * 300), 0);
    }
    uint8_t At(int x, int y) const { return px[size_t(y * 400 + x)]; }
    std::vector<uint8_t> px;
};

TEST_F(FlightSightsTest, RingSightArrowheadsAndDot) {
    Aircraft a{};
    a.visualFlags = 8;
    a.sightBoxHalfWidth = 10;
    a.sightBoxHalfHeight = 6;
    DrawSoftwareSights(a, px.data(), 400, 400, 300);
    const uint8_t c = uint8_t(g_SightColour);
    EXPECT_EQ(At(199, 149 - 6), c);       // top point
    EXPECT_EQ(At(198, 149 - 5), c);       // its arrowhead
    EXPECT_EQ(At(199 + 10, 149), c);      // right
    EXPECT_EQ(At(199 - 10 + 1, 150), c);  // left arrowhead
    EXPECT_EQ(At(198, 148), uint8_t(g_SightDotColour));
    EXPECT_EQ(At(199 + 5, 149 + 5), 0);
}

TEST_F(FlightSightsTest, PointsOutsideTheClipBoxAreSkipped) {
    Aircraft a{};
    a.visualFlags = 8;
    a.sightBoxHalfWidth = 20;  // x = centre +- 20: inside (half-size 21 less one)
    a.sightBoxHalfHeight = 21; // y = centre +- 21: outside
    DrawSoftwareSights(a, px.data(), 400, 400, 300);
    EXPECT_EQ(At(199 + 20, 149), uint8_t(g_SightColour));
    EXPECT_EQ(At(199, 149 - 21), 0);
    EXPECT_EQ(At(199, 149 + 21), 0);
    // Without the lead sight nothing is drawn.
    std::vector<uint8_t> before = px;
    std::fill(px.begin(), px.end(), 0);
    a.visualFlags = 0;
    DrawSoftwareSights(a, px.data(), 400, 400, 300);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), long(px.size()));
}

TEST_F(FlightSightsTest, DropMarkerIsCutAtTheClipBox) {
    // Arms 5 x 5 at 640 x 480; a cross centred 3 pixels inside the box's right edge keeps
    // only the points up to the edge (centre + 20).
    const uint8_t c = 7;
    DrawDropCross(px.data(), 400, 199 + 17, 149, 199, 149, 21, 21, c);
    EXPECT_EQ(At(211, 144), c);  // the diagonals' first points
    EXPECT_EQ(At(211, 154), c);
    EXPECT_EQ(At(219, 152), c);  // the last points inside the box
    EXPECT_EQ(At(219, 146), c);
    EXPECT_EQ(At(220, 153), 0);  // cut
    EXPECT_EQ(At(221, 154), 0);
    EXPECT_EQ(At(220, 145), 0);
    EXPECT_EQ(std::count(px.begin(), px.end(), c), 2 * 9 - 1);  // 9 points of each diagonal, one shared
}

TEST(BombSight, GroundDistance) {
    // Level at 1000 m (128000): t = sqrt(627 x 128000) = 8958, fall 914, speed 6400 gives
    // e = 1428 and 2320 ahead; a dive (climb word -200) falls sooner.
    EXPECT_EQ(BombGroundDistance(128000, 0, 6400), 39 * (6400 * (10 * 8958 / 98) / 4096) / 24);
    EXPECT_LT(BombGroundDistance(128000, -200, 6400), BombGroundDistance(128000, 0, 6400));
    EXPECT_EQ(BombGroundDistance(0, 0, 6400), 0);
    EXPECT_EQ(BombGroundDistance(-500, 0, 6400), 0);  // below the ground: no negative root
}

TEST_F(FlightSightsTest, GunnerBrackets) {
    Aircraft a{};
    a.visualFlags = 2;
    DrawSoftwareSights(a, px.data(), 400, 400, 300);
    const uint8_t c = uint8_t(g_CrosshairColour);
    EXPECT_EQ(At(199 - 10, 149), c);
    EXPECT_EQ(At(199 + 10, 149), c);
    EXPECT_EQ(At(199 - 10 + 2, 149 - 10), c);  // the tick inward at the top
    EXPECT_EQ(At(199, 149), 0);
}

}  // namespace
