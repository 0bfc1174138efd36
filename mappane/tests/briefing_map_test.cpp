// The briefing map's model: view clamps, zoom and pan, pane pixels and map points, bringing
// a point into view, site labels, waypoint positions and picking.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mappane/briefing_map.h"
#include "missions/mission.h"

namespace {

// Each row is a second SetView applied over a first one of (1000, 2000) at scale 3000000; the want
// fields show what is left afterwards, so a want equal to the first call's value means that
// argument was taken as unset.
struct ViewCase {
    const char* what;
    int32_t x, y, scale;          // SetView arguments
    int32_t wantX, wantY, wantScale;
};

TEST(BriefingMapModel, SetViewClampsTheScaleAndKeepsUnsetValues) {
    // Zero and negative arguments both count as unset, field by field: (7, -3, 0) replaces x alone
    // and keeps y 2000 and scale 3000000. A positive scale out of range is pulled to the nearer
    // limit, so 10 becomes 20000 and 70000000 becomes 64000000.
    const ViewCase cases[] = {
        {"small scale", -1, -1, 10, 1000, 2000, 20000},
        {"large scale", 0, 0, 70000000, 1000, 2000, 64000000},
        {"at the limit", 0, 0, 64000000, 1000, 2000, 64000000},
        {"replaced", 5, 6, 20000, 5, 6, 20000},
        {"only the scale left", 7, -3, 0, 7, 2000, 3000000},
    };
    for (const ViewCase& c : cases) {
        BriefingMapModel m;
        m.SetView(1000, 2000, 3000000);
        m.SetView(c.x, c.y, c.scale);
        EXPECT_EQ(m.centreX(), c.wantX) << c.what;
        EXPECT_EQ(m.centreY(), c.wantY) << c.what;
        EXPECT_EQ(m.scale(), c.wantScale) << c.what;
    }
}

TEST(BriefingMapModel, ZoomTakesOnlyPercentsStrictlyBetween20And500) {
    const struct {
        // Both limits are excluded: 20 and 500 leave the scale alone, while 21 gives 1000000 x 21
        // / 100 = 210000. Zero is what a caller passes to pan without zooming.
        int32_t percent, want;
    } cases[] = {{20, 1000000}, {500, 1000000}, {0, 1000000}, {21, 210000}, {499, 4990000},
                 {50, 500000},  {200, 2000000}, {-5, 1000000}, {1, 1000000}};
    for (const auto& c : cases) {
        BriefingMapModel m;
        m.SetView(10000, 10000, 1000000);
        m.ZoomAndPan(0, 0, c.percent);
        EXPECT_EQ(m.scale(), c.want) << c.percent;
        EXPECT_EQ(m.centreX(), 10000) << c.percent;
    }
    BriefingMapModel big;
    big.SetView(1, 1, 60000000);
    // Twice 60000000 passes the largest scale and is cut to it. The product 60000000 x 200 does
    // not fit in 32 bits, so the order and width of that arithmetic matter here.
    big.ZoomAndPan(0, 0, 200);
    EXPECT_EQ(big.scale(), kBriefingMapMaxScale);
    big.SetView(1, 1, 30000);
    // Half of 30000 is 15000, below the smallest scale, so an accepted percent can still end at
    // the limit.
    big.ZoomAndPan(0, 0, 50);
    EXPECT_EQ(big.scale(), kBriefingMapMinScale);
}

TEST(BriefingMapModel, PanStopsAtZeroWhileMoveViewDoesNot) {
    BriefingMapModel m;  // level 1: factor = scale / (300 * 15400 / 300) = scale / 15400
    m.SetView(1000, 1000, 1540000);
    // The factor is 1540000 / 15400 = 100 units a step: x goes to 1000 + 3000 = 4000, y to 1000 -
    // 3000 = -2000, which is held at 0.
    m.ZoomAndPan(30, -30, 0);
    EXPECT_EQ(m.centreX(), 1000 + 30 * 100);
    EXPECT_EQ(m.centreY(), 0);
    m.ZoomAndPan(-40, 5, 0);
    EXPECT_EQ(m.centreX(), 0);
    EXPECT_EQ(m.centreY(), 500);
    // MoveView adds plain map units and a plain scale difference, without the pan factor: 0 - 10 =
    // -10 and 500 - 600 = -100 stand as they are.
    m.MoveView(-10, -600, 5);
    EXPECT_EQ(m.centreX(), -10);
    EXPECT_EQ(m.centreY(), -100);
    EXPECT_EQ(m.scale(), 1540005);
}

TEST(BriefingMapModel, OnePixelIsOneUnitAtScale51200) {
    BriefingMapModel m;
    m.SetView(5000, 7000, 51200);
    // Pixel (200, 150) is the view's centre. Pane y grows downwards and map y upwards, so pixel
    // row 149 is map y 7001.
    const struct {
        int32_t px, py, x, y;
    } cases[] = {{200, 150, 5000, 7000}, {201, 149, 5001, 7001}, {0, 0, 4800, 7150}, {399, 299, 5199, 6851}};
    for (const auto& c : cases) {
        int32_t x, y;
        m.ScreenToWorld(c.px, c.py, &x, &y);
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
        int32_t px, py;
        // The way back must land on the same pixel; item drags and hit tests depend on the two
        // conversions agreeing.
        m.WorldToScreen(c.x, c.y, &px, &py);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
    }
}

TEST(BriefingMapModel, LevelsGiveThePaneSizes) {
    const struct {
        int32_t level, w, h;
    } cases[] = {{1, 400, 300}, {2, 500, 375}, {3, 640, 480}};
    for (const auto& c : cases) {
        BriefingMapModel m(c.level);
        EXPECT_EQ(m.width(), c.w);
        EXPECT_EQ(m.height(), c.h);
    }
    BriefingMapModel m(2);
    // An unknown level leaves both the level and the pane size as they were.
    m.SetLevel(4);  // ignored
    EXPECT_EQ(m.level(), 2);
    EXPECT_EQ(m.width(), 500);
}

TEST(BriefingMapModel, BringIntoViewMovesTheCentreInsideTheEdges) {
    BriefingMapModel m;
    m.SetView(5000, 7000, 51200);  // one unit a pixel; the pane spans 4800..5200, 6850..7150
    // A point on the edge still counts as visible. One outside gets a centre that puts it a margin
    // inside the edge it crossed: 21 units at the right and bottom, 28 at the left and top. For x
    // 5300 the centre becomes 5121, the right edge 5321.
    const struct {
        const char* what;
        int32_t x, y;
        bool visible;
        int32_t cx, cy;
    } cases[] = {
        {"centre", 5000, 7000, true, 5000, 7000},
        {"right edge", 5200, 7000, true, 5000, 7000},
        {"bottom edge", 5000, 6850, true, 5000, 7000},
        {"past the right", 5300, 7000, false, 5300 - 200 + 21, 7000},
        {"past the left", 4700, 7000, false, 4700 + 200 - 28, 7000},
        {"above", 5000, 7200, false, 5000, 7200 - 150 + 28},
        {"below", 5000, 6800, false, 5000, 6800 + 150 - 21},
    };
    for (const auto& c : cases) {
        int32_t cx, cy;
        // The call only reports a centre and leaves the view alone: the model is shared by the
        // rows, and "above" still expects x 5000 after the rows that asked for a sideways move.
        EXPECT_EQ(m.BringIntoView(c.x, c.y, &cx, &cy), c.visible) << c.what;
        EXPECT_EQ(cx, c.cx) << c.what;
        EXPECT_EQ(cy, c.cy) << c.what;
    }
}

TEST(BriefingMapModel, SiteLabelsCarryTheCountryAndThirteenLetters) {
    // Countries other than 1 to 3 get N, and a null name gives an empty one. The longest label is
    // two characters of prefix and 13 of name, 15 in all.
    const struct {
        int32_t country;
        const char* name;
        const char* want;
    } cases[] = {
        {1, "Abcdefghijklmnopqrst", "A:Abcdefghijklm"},
        {2, "Manston", "B:Manston"},
        {3, "X", "C:X"},
        {0, "Neutral", "N:Neutral"},
        {4, "Four", "N:Four"},
        {-1, nullptr, "N:"},
    };
    for (const auto& c : cases) {
        const std::string label = MapSiteLabel(c.country, c.name);
        EXPECT_EQ(label, c.want);
        EXPECT_LE(label.size(), 15u);
    }
}

// A mission of one group on the ground at airfield 3 (known at (900, 800)) whose route has
// n waypoints, an ending point and a primary target.
MissionCore RouteCore(int32_t n) {
    MissionCore core;
    core.groupCount = 1;
    core.groups.resize(1);
    core.groups[0].side = 1;
    core.groups[0].plans.resize(1);
    core.variationCount = 1;
    core.variationCapacity = 1;
    core.groupCapacity = 1;
    GroupPlan& p = core.groups[0].plans[0];
    p.baseAirfield = 3;
    // The counts are fields beside the vector's own size and must agree with it. n must be at
    // least 1, since the first and last waypoints are written below.
    p.waypointCount = n;
    p.waypointCapacity = n;
    p.waypoints.resize(size_t(n));
    // Waypoint i stands at (100 i, 50 i), so a coordinate tells which waypoint a position came
    // from.
    for (int32_t i = 0; i < n; ++i) p.waypoints[size_t(i)].x = 100 * i, p.waypoints[size_t(i)].y = 50 * i;
    p.waypoints[0].action = 8;
    p.waypoints[size_t(n - 1)].action = 9;
    // A radius other than 0 is what gives a target its pane point; the secondary target is left
    // without one.
    p.primary.regionRadius = 13200;
    p.primary.x = 400, p.primary.y = 300;
    return core;
}

bool RouteLookup(int32_t side, int32_t airfield, int32_t* x, int32_t* y) {
    // Any other airfield is unknown and leaves x and y unwritten, which drives the fallback to the
    // waypoint before.
    if (side != 1 || airfield != 3) return false;
    *x = 900, *y = 800;
    return true;
}

TEST(BriefingMapModel, WaypointsStandAtTheirAirfieldsOrTheWaypointBefore) {
    MissionCore core = RouteCore(4);
    BriefingMapModel m;
    m.Attach(&core, 0, 0, 0);
    int32_t x, y;
    ASSERT_TRUE(m.WaypointPosition(0, RouteLookup, &x, &y));
    EXPECT_EQ(x, 900);  // starting point on the ground: the start airfield
    ASSERT_TRUE(m.WaypointPosition(3, RouteLookup, &x, &y));
    EXPECT_EQ(x, 900);  // ending point without a destination: the start airfield
    ASSERT_TRUE(m.WaypointPosition(1, RouteLookup, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_FALSE(m.WaypointPosition(4, RouteLookup, &x, &y));

    // The model reads the attached mission anew at each call, so this change needs no second
    // Attach. Waypoint 3 now falls back to waypoint 2 at (200, 100).
    core.groups[0].plans[0].recoveryAirfield = 7;  // unknown: the waypoint before
    ASSERT_TRUE(m.WaypointPosition(3, RouteLookup, &x, &y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    core.groups[0].plans[0].groupBits = 1;  // in flight: the starting point's own position
    ASSERT_TRUE(m.WaypointPosition(0, RouteLookup, &x, &y));
    EXPECT_EQ(x, 0);
}

TEST(BriefingMapModel, OnlySixteenWaypointsAndTheTargetsHavePanePoints) {
    // Twenty waypoints exceed the 16 point slots; indices 16 and 17 belong to the two targets, so
    // a longer route must not spill into them.
    MissionCore core = RouteCore(20);
    BriefingMapModel m;
    m.SetView(1000, 500, 51200 * 8);  // 8 units a pixel
    int32_t px, py;
    m.UpdateScreenPoints(RouteLookup);
    EXPECT_FALSE(m.ScreenPoint(0, &px, &py));  // nothing attached
    m.Attach(&core, 0, 0, 0);
    // Pane points are computed here, not on demand, so this has to follow Attach and any change of
    // the view or route.
    m.UpdateScreenPoints(RouteLookup);
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(m.ScreenPoint(i, &px, &py)) << i;
    EXPECT_TRUE(m.ScreenPoint(kBriefingMapPrimaryPoint, &px, &py));
    EXPECT_FALSE(m.ScreenPoint(kBriefingMapSecondaryPoint, &px, &py));  // radius 0
    EXPECT_FALSE(m.ScreenPoint(18, &px, &py));
    struct {
        int32_t item, x, y;
    } const placed[] = {{5, 500, 250}, {kBriefingMapPrimaryPoint, 400, 300}};  // a waypoint, the primary target
    for (const auto& p : placed) {
        int32_t sx = 0, sy = 0;
        // The expected pixel comes from the model's own conversion, because 500 lies 62.5 pixels
        // left of the centre and the rounding is not what is tested.
        m.WorldToScreen(p.x, p.y, &px, &py);
        ASSERT_TRUE(m.ScreenPoint(p.item, &sx, &sy)) << p.item;
        EXPECT_EQ(sx, px) << p.item;
        EXPECT_EQ(sy, py) << p.item;
    }
}

}  // namespace
