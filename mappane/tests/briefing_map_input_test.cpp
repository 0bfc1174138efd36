// The briefing map's mouse: hit-test order, the press per tool mode and start kind, the zoom
// drag, pan drags, item drags with the edge timer, the terrain check of a moved waypoint and
// the move's notice, the right click.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "mappane/briefing_map_input.h"
#include "missions/mission.h"

namespace {

// One group, a route of n waypoints 1000 units apart going east, targets at (500, 5000) and
// (1500, 5000); the view shows one unit a pixel (scale 51200 at level 1) with its centre at
// (1000, 1000).
struct MapInputTest : ::testing::Test {
    MissionCore core;
    BriefingMapModel map;
    BriefingMapInput input{&map};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> notices;
    std::vector<std::string> messages;
    std::vector<bool> timer;
    int32_t redraws = 0, menus = 0;
    std::vector<std::vector<int32_t>> probes;
    int32_t groundAtProbe = -1;  // the probe sample that answers "in the ground"; -1 none

    void Route(int32_t n, bool inFlight) {
        core = MissionCore{};
        core.groupCount = core.groupCapacity = 1;
        core.variationCount = core.variationCapacity = 1;
        core.groups.resize(1);
        core.groups[0].side = 1;
        core.groups[0].plans.resize(1);
        GroupPlan& p = core.groups[0].plans[0];
        p.groupBits = inFlight ? 1 : 0;
        p.baseAirfield = 3;
        p.waypoints.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) p.waypoints[size_t(i)] = MissionWaypoint{900 + 20 * i, 1000, 100 + 10 * i};
        p.waypointCount = p.waypointCapacity = n;
        p.primary.objectType = 4, p.primary.regionRadius = 13200, p.primary.x = 1000, p.primary.y = 1050;
        p.secondary.objectType = 0, p.secondary.regionRadius = 13200, p.secondary.x = 1000, p.secondary.y = 950;
        map.SetView(1000, 1000, 51200);
        map.Attach(&core, 0, 0, 0);
        map.UpdateScreenPoints(nullptr);
        input = BriefingMapInput(&map);
        BriefingMapInputServices s;
        s.notify = [this](int32_t c, int32_t x, int32_t y) { notices.emplace_back(c, x, y); };
        s.message = [this](const std::string& t) { messages.push_back(t); };
        s.edgeTimer = [this](bool run) { timer.push_back(run); };
        s.redraw = [this] {
            ++redraws;
            map.UpdateScreenPoints(nullptr);
        };
        s.roomMenu = [this](int32_t, int32_t) { ++menus; };
        s.probe = [this](int32_t x, int32_t y, int32_t z, int32_t alt) {
            probes.push_back({x, y, z, alt});
            return int32_t(probes.size()) - 1 == groundAtProbe ? 1 : 0;
        };
        s.airfield = [](int32_t side, int32_t field, int32_t* x, int32_t* y, int32_t* z) {
            if (side != 1 || field != 3) return false;
            *x = 800, *y = 1000, *z = 0;
            return true;
        };
        input.SetServices(s);
    }
    GroupPlan& plan() { return core.groups[0].plans[0]; }
    // The pane pixel of waypoint i.
    void Pixel(int32_t i, int32_t* x, int32_t* y) { ASSERT_TRUE(map.ScreenPoint(i, x, y)); }
};

TEST_F(MapInputTest, HitTestTakesWaypointsInOrderThenTheTargetsInASevenPixelSquare) {
    Route(4, true);
    int32_t x, y;
    Pixel(0, &x, &y);
    // Waypoints 0 and 1 lie 20 pixels apart; the square runs from -7 to +6.
    EXPECT_EQ(input.HitTest(x, y), 0);
    EXPECT_EQ(input.HitTest(x - 7, y - 7), 0);
    EXPECT_EQ(input.HitTest(x + 6, y + 6), 0);
    EXPECT_EQ(input.HitTest(x + 7, y), -1);
    EXPECT_EQ(input.HitTest(x, y + 7), -1);
    EXPECT_EQ(input.HitTest(x + 20, y), 1);
    // The primary target lies 50 pixels north of the centre, the secondary 50 south.
    EXPECT_EQ(input.HitTest(200, 100), kBriefingMapPrimaryPoint);
    EXPECT_EQ(input.HitTest(200, 200), kBriefingMapSecondaryPoint);
    EXPECT_EQ(input.HitTest(10, 10), -1);
    // A waypoint on top of the primary target wins.
    plan().primary.x = plan().waypoints[1].x, plan().primary.y = plan().waypoints[1].y;
    map.UpdateScreenPoints(nullptr);
    EXPECT_EQ(input.HitTest(x + 20, y), 1);
    map.ClearSelection();
    EXPECT_EQ(input.HitTest(x, y), -1);
}

TEST_F(MapInputTest, PressPerToolModeAndStartKind) {
    const struct {
        const char* what;
        int32_t tool;
        bool inFlight;
        int32_t waypoints;
        int32_t press;       // waypoint pressed (-1: empty map at (20, 20))
        int32_t notice;      // -1: none
        bool drag;           // an item drag begins (pan mode 0)
        int32_t selected;    // the selected waypoint afterwards
    } cases[] = {
        {"select a middle waypoint", kMapToolSelect, false, 4, 1, kMapNoticeSelected, true, 1},
        {"select the last waypoint: no drag", kMapToolSelect, true, 4, 3, kMapNoticeSelected, false, 3},
        {"select waypoint 0 on the ground: no drag", kMapToolSelect, false, 4, 0, kMapNoticeSelected, false, 0},
        {"select waypoint 0 in flight: drag", kMapToolSelect, true, 4, 0, kMapNoticeSelected, true, 0},
        {"select on empty map", kMapToolSelect, true, 4, -1, -1, false, 0},
        {"insert on empty map with 15", kMapToolInsert, true, 15, -1, kMapNoticeInsert, true, 1},
        {"insert on empty map with 16", kMapToolInsert, true, 16, -1, -1, false, 0},
        {"insert on a waypoint selects it", kMapToolInsert, true, 4, 2, kMapNoticeSelected, true, 2},
        {"starting point", kMapToolStart, true, 4, 2, kMapNoticeStart, false, 0},
        {"primary target mode", kMapToolPrimary, true, 4, -1, kMapNoticePrimary, false, 0},
        {"secondary target mode", kMapToolSecondary, true, 4, -1, kMapNoticeSecondary, false, 0},
        {"offline room: nothing", kMapToolNone, true, 4, 1, -1, false, 0},
    };
    for (const auto& c : cases) {
        notices.clear();
        Route(c.waypoints, c.inFlight);
        input.SetToolMode(c.tool);
        if (c.tool == kMapToolStart) map.SetWaypoint(2);
        int32_t x = 20, y = 20;
        if (c.press >= 0) Pixel(c.press, &x, &y);
        input.LButtonDown(x, y);
        EXPECT_TRUE(input.leftDown()) << c.what;
        if (c.notice < 0) {
            EXPECT_TRUE(notices.empty()) << c.what;
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.what;
            EXPECT_EQ(std::get<0>(notices[0]), c.notice) << c.what;
            EXPECT_EQ(std::get<1>(notices[0]), x) << c.what;
        }
        EXPECT_EQ(!input.panMode(), c.drag) << c.what;
        EXPECT_EQ(map.waypoint(), c.selected) << c.what;
        if (c.notice == kMapNoticeSelected || c.notice == kMapNoticeInsert || c.notice == kMapNoticeStart) {
            EXPECT_EQ(core.shownWaypoint, c.selected) << c.what;
        }
    }
}

TEST_F(MapInputTest, TargetsDragOnlyWithAKind) {
    Route(4, true);
    input.LButtonDown(200, 100);  // the primary target (kind 4)
    EXPECT_FALSE(input.panMode());
    input.MouseMove(210, 90, false);
    EXPECT_EQ(plan().primary.x, 1010);
    EXPECT_EQ(plan().primary.y, 1060);
    input.LButtonUp(210, 90);
    EXPECT_TRUE(notices.empty());  // a target drag sends nothing at its end
    input.LButtonDown(200, 200);   // the secondary target has no kind: the drag pans
    EXPECT_TRUE(input.panMode());
}

TEST_F(MapInputTest, ZoomDragByTheFullPaneHeight) {
    const struct {
        int32_t s0, dy, want;
    } cases[] = {
        {1000000, -300, 3 * 1000000 - 40000},  // up: zoom out
        {30000000, -300, 64000000},            // clamped
        {1000000, 300, 20000},                 // down by the full height
        {1000000, 150, 1000000 - 2 * int32_t((1000000 - 20000) / 4)},
        {1000000, 0, 1000000},
    };
    for (const auto& c : cases) {
        Route(4, true);
        map.SetView(-1, -1, c.s0);
        input.RButtonDown();
        input.LButtonDown(20, 20);
        input.MouseMove(20, 20 + c.dy, true);
        EXPECT_EQ(map.scale(), c.want) << c.s0 << " " << c.dy;
        input.LButtonUp(20, 20 + c.dy);
        input.RButtonUp(20, 20 + c.dy);
        EXPECT_EQ(menus, 0);  // the zoom drag cleared the right click
    }
    input.RButtonDown();
    input.RButtonUp(5, 5);
    EXPECT_EQ(menus, 1);
}

TEST_F(MapInputTest, PanDragMovesTheMapWithTheMouse) {
    Route(4, true);
    input.SetToolMode(kMapToolNone);  // the offline room: a press on a waypoint pans too
    int32_t x, y;
    Pixel(1, &x, &y);
    input.LButtonDown(x, y);
    input.MouseMove(x + 30, y - 10, false);
    EXPECT_EQ(map.centreX(), 1000 - 30);
    EXPECT_EQ(map.centreY(), 1000 - 10);
    EXPECT_EQ(plan().waypoints[1].x, 920);  // the route is untouched
    input.LButtonUp(x + 30, y - 10);
    EXPECT_TRUE(notices.empty());
    // Without a mission only the view moves.
    map.ClearSelection();
    input.LButtonDown(100, 100);
    input.MouseMove(90, 100, false);
    EXPECT_EQ(map.centreX(), 1000 - 30 + 10);
}

TEST_F(MapInputTest, EdgeTimerStartsBeyondAnEdgeAndStopsAtTheRelease) {
    Route(4, true);
    int32_t x, y;
    Pixel(1, &x, &y);
    input.LButtonDown(x, y);
    input.MouseMove(400, y, false);  // on the right edge: still inside
    EXPECT_FALSE(input.timerRunning());
    EXPECT_EQ(plan().waypoints[1].x, 1200);
    input.MouseMove(401, y, false);  // beyond it
    EXPECT_TRUE(input.timerRunning());
    EXPECT_EQ(input.edgePanX(), 40);
    EXPECT_EQ(plan().waypoints[1].x, 1200);  // not moved outside the pane
    input.MouseMove(402, y, false);
    EXPECT_EQ(timer, (std::vector<bool>{true}));  // started once
    const int32_t cx = map.centreX();
    input.EdgeTimer();
    // East by 40 x the pan factor (scale / (300 x 15400 / 300)), the waypoint under the cursor.
    EXPECT_EQ(map.centreX(), cx + int32_t(40.0f * (51200.0f / 15400.0f)));
    EXPECT_EQ(plan().waypoints[1].x, 1000 + 202);
    input.LButtonUp(402, y);
    EXPECT_FALSE(input.timerRunning());
    EXPECT_EQ(timer, (std::vector<bool>{true, false}));
    input.EdgeTimer();  // a late tick does nothing
    EXPECT_EQ(plan().waypoints[1].x, 1000 + 202);
}

TEST_F(MapInputTest, AMovedWaypointIsCheckedAlongBothLegsAndReportedWithCode1) {
    Route(4, false);
    int32_t x, y;
    Pixel(1, &x, &y);
    input.LButtonDown(x, y);
    notices.clear();
    input.MouseMove(x + 80, y - 40, false);
    input.LButtonUp(x + 80, y - 40);
    // Leg 0-1 starts at the airfield (800, 1000, 0) of a group on the ground; leg 1-2 at the
    // moved waypoint (1000, 1040, 110). Eight samples each, the end not sampled.
    ASSERT_EQ(probes.size(), 16u);
    EXPECT_EQ(probes[0], (std::vector<int32_t>{800 * 16, 1000 * 16, 1, 0}));
    EXPECT_EQ(probes[1], (std::vector<int32_t>{(800 + 25) * 16, (1000 + 5) * 16, 1, 13 * 16}));
    EXPECT_EQ(probes[7], (std::vector<int32_t>{(800 + 7 * 25) * 16, (1000 + 7 * 5) * 16, 1, 7 * 13 * 16}));
    EXPECT_EQ(probes[8], (std::vector<int32_t>{1000 * 16, 1040 * 16, 1, 110 * 16}));
    EXPECT_EQ(probes[9], (std::vector<int32_t>{(1000 - 7) * 16, (1040 - 5) * 16, 1, (110 + 1) * 16}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_tuple(int32_t(kMapNoticeMoved), x + 80, y - 40));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(plan().waypoints[1].x, 1000);
}

TEST_F(MapInputTest, AMoveThroughTheGroundIsRefusedAndPutBack) {
    Route(4, true);
    groundAtProbe = 3;
    int32_t x, y;
    Pixel(2, &x, &y);
    input.LButtonDown(x, y);
    notices.clear();
    input.MouseMove(x + 50, y, false);
    EXPECT_EQ(plan().waypoints[2].x, 990);
    input.LButtonUp(x + 50, y);
    EXPECT_EQ(messages, (std::vector<std::string>{kMapMountainText}));
    EXPECT_EQ(probes.size(), 4u);  // no further sample or leg once refused
    EXPECT_EQ(plan().waypoints[2].x, 940);
    EXPECT_EQ(plan().waypoints[2].y, 1000);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
