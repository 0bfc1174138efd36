// The flight's map view: the mission's routes rebuilt for the player's group and their
// waypoint labels drawn in the composed frame.
#include <gtest/gtest.h>

#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_frame.h"
#include "screen/route_markers.h"
#include "screen/tests/flight_screen_fixture.h"
#include "sim/model/aircraft_table.h"

namespace {

// One group whose plan starts in the air at its first of three waypoints.
MissionCore FlightRouteCore() {
    MissionCore c;
    c.groupCount = c.groupCapacity = 1;
    c.variationCount = c.variationCapacity = 1;
    c.groups.resize(1);
    c.groups[0].side = 1;
    c.groups[0].plans.resize(1);
    GroupPlan& p = c.groups[0].plans[0];
    p.groupBits = 1;
    for (int i = 0; i < 3; ++i) {
        MissionWaypoint w;
        w.x = 1000 * (i + 1), w.y = 2000, w.action = 1;
        p.waypoints.push_back(w);
    }
    p.waypointCount = p.waypointCapacity = 3;
    return c;
}

class FlightRouteTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        core = FlightRouteCore();
        own = Aircraft{};
        leader = Aircraft{};
        own.slot = 0;
        leader.slot = 4;
        group.leader = &leader;
        ownPilot.group = &group;
        ownPilot.waypoint = 1;
        leaderPilot.group = &group;
        leaderPilot.waypoint = 2;
        g_pilotData[0] = &ownPilot;
        g_pilotData[4] = &leaderPilot;
        g_pOwnAircraft = &own;
        g_pMissionCore = &core;
        g_MarkerList = MarkerList{};
    }
    void TearDown() override {
        g_pilotData[0] = g_pilotData[4] = nullptr;
        g_pOwnAircraft = nullptr;
        g_pMissionCore = nullptr;
        g_MarkerList = MarkerList{};
        g_ViewState = ViewState{};
        g_MapMode = 0;
        FlightScreenTest::TearDown();
    }
    MissionCore core;
    Aircraft own{}, leader{};
    AIGroup group;
    PilotData ownPilot{}, leaderPilot{};
};

TEST_F(FlightRouteTest, TheRouteIsTheGroupsWithTheLeadersWaypointBoxed) {
    EXPECT_EQ(FlightRouteWaypoint(), 2);
    ASSERT_TRUE(UpdateFlightRouteMarkers(true));
    int boxed = 0, labels = 0;
    for (int i = 0; i < g_MarkerList.count; ++i) {
        const MapMarker& m = g_MarkerList.entries[size_t(i)];
        if (m.kind == 2) {
            ++boxed;
            EXPECT_EQ(m.x1, 3000 * 16);  // the leg to waypoint 2
        }
        labels += m.kind == 32;
    }
    EXPECT_EQ(boxed, 1);
    EXPECT_EQ(labels, 3);
    EXPECT_EQ(g_MarkerList.title, "Map - next: WP 2");  // the map's title band names it
    // Leading himself, the own record's waypoint.
    group.leader = &own;
    EXPECT_EQ(FlightRouteWaypoint(), 1);
    // Without a group, or without a mission, the list stays as it is.
    ownPilot.group = nullptr;
    const int32_t count = g_MarkerList.count;
    EXPECT_FALSE(UpdateFlightRouteMarkers(true));
    ownPilot.group = &group;
    g_pMissionCore = nullptr;
    EXPECT_FALSE(UpdateFlightRouteMarkers(true));
    EXPECT_EQ(g_MarkerList.count, count);
}

TEST_F(FlightRouteTest, TheMapFrameShowsTheWaypointLabelsUnderTheirPoints) {
    // The map camera over (0x300000, 0x300000); a label there and one at the window's bottom.
    g_CameraSources = CameraSources{};
    g_CameraSources.viewCentreX = g_ScreenLayout[kLayWindowWidth] / 2;
    SetMapCamera(0x300000, 0x300000, 0x40000 << 4);
    g_ViewState.mapView = 1;
    g_MapMode = 1;
    SetupViewCamera();
    g_MarkerList.count = 1;
    g_MarkerList.entries[0] = {32, 1, 0x300000, 0x300000, 0, 0, "WP 1"};
    ASSERT_TRUE(ComposeFlightFrame());
    const ViewContext& ctx = g_ViewContext;
    const int32_t left = g_ScreenLayout[kLayWindowLeft];
    // Centred under the point, one text row lower: background 12 across its four cells.
    const int32_t cx = ctx.centreX, cy = ctx.centreY;
    const gfx::Surface8& shown = presenter.last;
    int background = 0;
    for (int32_t x = cx - 20; x < cx + 20; ++x)
        for (int32_t y = cy + 8; y < cy + 28; ++y) background += shown.Pixel(left + x, y) == 12;
    EXPECT_GE(background, 4 * 8 * 12 - 4 * 3);
    EXPECT_LE(background, 4 * 8 * 12);
    EXPECT_NE(shown.Pixel(left + cx, cy - 2), 12);
    // Outside the map view no label is drawn.
    g_ViewState.mapView = 0;
    g_MapMode = 0;
    g_pOwnAircraft = nullptr;
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_NE(presenter.last.Pixel(left + cx, cy + 16), 12);
}

}  // namespace
