#include "screen/route_markers.h"

#include <gtest/gtest.h>

#include <string>

#include "missions/mission.h"
#include "render/map_overlays.h"

namespace {

MissionWaypoint Wp(int32_t x, int32_t y, int32_t action, int32_t arg = 0) {
    MissionWaypoint w;
    w.x = x, w.y = y, w.action = action, w.arg = arg;
    return w;
}

// One variation, two groups; group 0's plan from the waypoints given.
MissionCore RouteCore(std::vector<MissionWaypoint> wps, int32_t groupBits = 0) {
    MissionCore c;
    c.groupCount = c.groupCapacity = 2;
    c.variationCount = c.variationCapacity = 1;
    c.groups.resize(2);
    for (auto& g : c.groups) g.side = 1, g.plans.resize(1);
    GroupPlan& p = c.groups[0].plans[0];
    p.groupBits = groupBits;
    p.baseAirfield = 3;
    p.primary.x = 500, p.primary.y = 600, p.primary.regionRadius = 13200;
    p.waypointCount = p.waypointCapacity = int32_t(wps.size());
    p.waypoints = std::move(wps);
    return c;
}

RouteContext Ctx(bool labels = false) {
    RouteContext r;
    r.inFlight = true;
    r.labels = labels;
    r.airfield = [](int, int field, int32_t* x, int32_t* y) {
        *x = 1000 + field, *y = 2000;
        return true;
    };
    return r;
}

TEST(RouteMarkers, AttackLegsGoThroughTheTarget) {
    // Start at the home airfield, an attack waypoint, then a waypoint after it.
    const MissionCore c = RouteCore({Wp(10, 10, 1), Wp(100, 100, kRouteAttack, 0), Wp(200, 100, 1)});
    MarkerList list;
    DrawGroupRoute(c, 0, 0, -1, OwnRouteColour(Ctx()), Ctx(), &list);
    ASSERT_EQ(list.count, 5);
    // Home airfield (1003, 2000) to the attack waypoint, scaled to world units.
    EXPECT_EQ(list.entries[0].kind, 1);
    EXPECT_EQ(list.entries[0].x0, 1003 * 16);
    EXPECT_EQ(list.entries[0].y0, 2000 * 16);
    EXPECT_EQ(list.entries[0].x1, 100 * 16);
    // After the attack no direct leg: P -> target, target -> C, the range box and the
    // circle, in base + 34.
    EXPECT_EQ(list.entries[1].kind, 1);
    EXPECT_EQ(list.entries[1].x0, 100 * 16);
    EXPECT_EQ(list.entries[1].x1, 500 * 16);
    EXPECT_EQ(list.entries[2].x0, 500 * 16);
    EXPECT_EQ(list.entries[2].x1, 200 * 16);
    EXPECT_EQ(list.entries[3].kind, 4);
    EXPECT_EQ(list.entries[3].x1, 13200);
    EXPECT_EQ(list.entries[4].kind, 16);
    EXPECT_EQ(list.entries[4].y1, 150);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(list.entries[size_t(i)].colour, -25 + 34);
}

TEST(RouteMarkers, StartFlagLandingAndLabels) {
    // Starting in the air: the first leg begins at waypoint 0; landing at the home field
    // (recovery field 0); labels only when shown.
    const MissionCore c = RouteCore({Wp(10, 10, 1), Wp(20, 20, kRouteLand)}, 1);
    MarkerList list;
    DrawGroupRoute(c, 0, 0, 1, OwnRouteColour(Ctx()), Ctx(true), &list);
    ASSERT_GE(list.count, 1);
    EXPECT_EQ(list.entries[0].kind, 32);
    EXPECT_STREQ(list.entries[0].label, "WP 0");
    EXPECT_EQ(list.entries[1].x0, 10 * 16);
    EXPECT_EQ(list.entries[1].x1, 1003 * 16);  // the landing ends at the home field
    EXPECT_EQ(list.entries[2].kind, 2);       // the current waypoint boxed
    MarkerList quiet;
    DrawGroupRoute(c, 0, 0, -1, OwnRouteColour(Ctx()), Ctx(false), &quiet);
    for (int i = 0; i < quiet.count; ++i) EXPECT_NE(quiet.entries[size_t(i)].kind, 32);
}

// In flight the own route's legs and labels are drawn in the flight map's text colour, which
// stands out on its dark ground (colour 1, the briefing's 26 less 25, did not).
TEST(RouteMarkers, TheOwnRouteInFlightIsDrawnInTheMapTextColour) {
    MissionCore c = RouteCore({Wp(10, 10, 1), Wp(20, 20, 1), Wp(30, 30, kRouteLand)}, 1);
    c.playerGroup = 0;
    MarkerList list;
    DrawGroupRoutes(c, 1, Ctx(true), &list);
    int legs = 0;
    for (int i = 0; i < list.count; ++i)
        if (list.entries[size_t(i)].kind == 1 || list.entries[size_t(i)].kind == 32) {
            EXPECT_EQ(list.entries[size_t(i)].colour, kMapTextColour) << i;
            ++legs;
        }
    EXPECT_GE(legs, 3);
    RouteContext briefing = Ctx(true);
    briefing.inFlight = false;
    EXPECT_EQ(OwnRouteColour(briefing), 26);
}

TEST(RouteMarkers, BadGroupAndAFullListAddNothing) {
    const MissionCore c = RouteCore({Wp(10, 10, 1), Wp(20, 20, 1)});
    MarkerList list;
    DrawGroupRoute(c, 2, 0, -1, 1, Ctx(), &list);
    DrawGroupRoute(c, -1, 0, -1, 1, Ctx(), &list);
    EXPECT_EQ(list.count, 0);
    list.count = kMarkerCount;
    DrawGroupRoute(c, 0, 0, -1, OwnRouteColour(Ctx()), Ctx(), &list);
    EXPECT_EQ(list.count, kMarkerCount);
}

}  // namespace
