#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "world/world_files.h"
#include "world/world_objects.h"
#include "flight/mission_flight.h"
#include "flight/tests/offline_mission_fixture.h"
#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "pilots/driver_program.h"
#include "pilots/sensing.h"
#include "pilots/scenario_groups.h"
#include "pilots/scenario_scores.h"
#include "render/object_shapes.h"
#include "render/smoke_emitters.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace {

// The shared offline mission; the squad orders typed are kept.
class MissionSeamsTest : public OfflineMissionTest {
protected:
    void SetUp() override {
        OfflineMissionTest::SetUp();
        flight.squadOrder = [this](const std::string& order) { orders.push_back(order); };
    }
    std::vector<std::string> orders;
};

}  // namespace

TEST(DisplayRecord, RangeLimits) {
    struct Case {
        int32_t dx, dy, dz;
        bool shown;
    };
    const Case cases[] = {
        {26400, 0, 0, true},      {26401, 0, 0, false},  {0, -26400, 0, true}, {0, -26401, 0, false},
        {18000, 18000, 0, true},  {20000, 20000, 0, false}, {0, 0, 26400, true}, {0, 0, 26401, false},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayRecordInRange(c.dx, c.dy, c.dz), c.shown) << c.dx << " " << c.dy << " " << c.dz;
}

TEST_F(MissionSeamsTest, EveryGroupIsMadeAndFlying) {
    int computer = 0;
    for (int s = 1; s < g_numAircraft; ++s) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (!a || !(a->flags & kAircraftInUse)) continue;
        ++computer;
        EXPECT_GT(a->altitude, 0) << s;
        EXPECT_EQ(a->throttleLever, 200) << s;
    }
    EXPECT_EQ(computer, 15);
    Aircraft& own = *g_aircraft[0];
    ASSERT_NE(own.pilot, nullptr);
    EXPECT_EQ(own.pilot->group, Group(0));
    EXPECT_NEAR(own.posX, Plan(0).waypoints[0].x, 400);  // placed, then settled for 50 ticks
    EXPECT_GT(own.altitude, 0);
}

// Computer aircraft leave by their plan's deactivation mode, unless something holds them.
TEST_F(MissionSeamsTest, ComputerAircraftLeaveByTheirPlan) {
    AIGroup* g = Group(2);
    ASSERT_NE(g, nullptr);
    Aircraft& a = *g->members->aircraft;
    PilotData& p = *a.pilot;
    Aircraft& own = *g_aircraft[0];
    MissionCore& c = *mission.GetCore();
    c.ranges[kRangeRadarFighters].nominal = 1000;   // stays within 2250
    c.ranges[kRangeVisualFighters].nominal = 2000;  // stays within 4500
    own.posY = a.posY;
    struct Case {
        int mode;
        int32_t distance;
        int32_t pilotFlags;
        int32_t bullets;
        bool pastLast;
        bool leaves;
    };
    const Case cases[] = {
        {0, 100000, 0, 0, true, false},  // at recovery: the pilot handles it
        {2, 2249, 0, 0, false, false},   {2, 2250, 0, 0, false, true},
        {3, 4499, 0, 0, false, false},   {3, 4500, 0, 0, false, true},
        {2, 100000, 0x10, 0, false, false}, {2, 100000, 0x20, 0, false, false},
        {2, 100000, 0x2, 0, false, false},  {2, 100000, 0, 3, false, false},
        {1, 100000, 0, 0, false, false},  // before its last waypoint
        {1, 100000, 0, 0, true, true},
    };
    for (const Case& k : cases) {
        Plan(2).deactivation = k.mode;
        own.posX = a.posX - k.distance;
        p.pilotFlags = k.pilotFlags;
        a.weaponState.bulletsInFlight = k.bullets;
        p.waypoint = static_cast<uint8_t>(k.pastLast ? g->lastWaypoint + 1 : 1);
        EXPECT_EQ(flight.ComputerAircraftLeaves(a), k.leaves) << k.mode << " " << k.distance << " " << k.pilotFlags;
    }
    EXPECT_FALSE(flight.ComputerAircraftLeaves(own));
}

// An aircraft's end counts in its group's table and takes it out of the group.
TEST_F(MissionSeamsTest, EndsAreTalliedByGroup) {
    AIGroup* g = Group(2);
    ASSERT_NE(g, nullptr);
    PilotData* first = g->members;
    PilotData* second = first->next;
    const int s1 = first->aircraft->slot, s2 = second->aircraft->slot;
    second->aircraft->hitPoints = 80;
    flight.TallyAircraftEnd(s1, kOutcomeShotDown);
    const ScoreBlock& b = g_scoreBlocks[2][0];
    EXPECT_EQ(b.lost.count, 1);
    EXPECT_EQ(first->group, nullptr);
    EXPECT_EQ(g->size, 3);
    EXPECT_EQ(g->leader, second->aircraft);
    flight.TallyAircraftEnd(s2, kOutcomeLeft);
    EXPECT_EQ(b.returned.count, 1);
    EXPECT_EQ(b.returned2.count, 1);
    EXPECT_EQ(b.damage.count, 4);  // 84 - 80
    EXPECT_EQ(g->size, 2);
    // A removal without report (-1) counts but keeps the member.
    flight.TallyAircraftEnd(g->members->aircraft->slot, -1);
    EXPECT_EQ(b.lost.count, 2);
    EXPECT_EQ(g->size, 2);
    // Kill tallies by credit code.
    flight.CountKill(s1, 0);
    flight.CountKill(s1, -1);
    flight.CountKill(s1, 3);
    EXPECT_EQ(g_killTallies, (std::array<int32_t, 4>{0, 1, 1, 1}));
}

// The player turning more than 30 degrees away from his remembered heading tells his group.
TEST_F(MissionSeamsTest, HeadingWatch) {
    Aircraft& own = *g_aircraft[0];
    AIGroup* g = own.pilot->group;
    for (AIGroup* x = g_aiGroups; x; x = x->next) x->pilot->nextRun = rig.now + 100000;  // no program runs
    own.pilot->refHeading = 3500;
    own.heading = 200;  // 300 to the right across north
    g->signals = 0;
    flight.RunComputerGroups(rig.now);
    EXPECT_EQ(g->signals & 0x400, 0);
    EXPECT_EQ(own.pilot->refHeading, 3500);
    own.heading = 201;
    flight.RunComputerGroups(rig.now);
    EXPECT_EQ(g->signals & 0x400, 0x400);
    EXPECT_EQ(own.pilot->refHeading, 201);
}

// The player's group's waypoints: reached ones advance and score, a skip request advances
// with a word, past the last one the landing order goes out once.
TEST_F(MissionSeamsTest, PlayerWaypointsAdvanceAndLand) {
    Aircraft& own = *g_aircraft[0];
    PilotData* st = MissionFlight::PlayerWaypointState();
    ASSERT_NE(st, nullptr);
    AIGroup* g = own.pilot->group;
    ASSERT_EQ(g->lastWaypoint, 2);
    EXPECT_EQ(st->waypoint, 1);
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 1);
    g->signals = 0;
    flight.DoWaypointActions(own, *st, true);
    EXPECT_EQ(st->waypoint, 2);
    EXPECT_EQ(g->signals & 0x400, 0x400);
    EXPECT_EQ(g_scoreBlocks[0][0].waypointHit[1].count, 1);
    flight.skipWaypoint = true;
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 3);
    EXPECT_FALSE(flight.skipWaypoint);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Advancing to next waypoint...");
    EXPECT_EQ(g_scoreBlocks[0][0].waypointHit[2].count, 0);  // skipped, not reached
    // Past the last waypoint: the first tick marks it, a reached tick orders the landing.
    flight.DoWaypointActions(own, *st, true);
    EXPECT_TRUE(orders.empty());
    flight.DoWaypointActions(own, *st, true);
    flight.DoWaypointActions(own, *st, true);
    EXPECT_EQ(orders, std::vector<std::string>{"FLIGHT,LAND"});
}

// The point the player flies for: his next waypoint while one is left, then the point his
// group started from; a route of all 16 waypoints ends the same way.
TEST_F(MissionSeamsTest, PlayerFliesForTheNextWaypointThenHome) {
    Aircraft& own = *g_aircraft[0];
    PilotData* st = MissionFlight::PlayerWaypointState();
    ASSERT_NE(st, nullptr);
    AIGroup* g = own.pilot->group;
    st->startX = -60000;
    st->startY = -70000;
    for (int count : {3, kMaxGroupWaypoints}) {
        SCOPED_TRACE(count);
        g->lastWaypoint = count - 1;
        for (int k = 0; k < kMaxGroupWaypoints; ++k) {
            g->waypoints[k] = GroupWaypoint{};
            g->waypoints[k].x = 100000 + k * 20000;
            g->waypoints[k].y = 50000;
        }
        // Over the last waypoint: reached, the next one is past the route.
        st->waypoint = static_cast<uint8_t>(count - 1);
        own.posX = g->waypoints[count - 1].x;
        own.posY = g->waypoints[count - 1].y;
        flight.PlayerWaypoints(own, rig.now);
        EXPECT_EQ(st->waypoint, count);
        // Past it, the last waypoint is no longer the target: staying over it orders nothing.
        orders.clear();
        for (int t = 0; t < 3; ++t) flight.PlayerWaypoints(own, rig.now);
        EXPECT_TRUE(orders.empty());
        // Home is: over it, the landing order goes out once.
        own.posX = st->startX;
        own.posY = st->startY;
        for (int t = 0; t < 3; ++t) flight.PlayerWaypoints(own, rig.now);
        EXPECT_EQ(orders, std::vector<std::string>{"FLIGHT,LAND"});
        EXPECT_EQ(st->waypoint, count);
    }
}

// A patrol loops from its end back to its start while the fuel lasts; waypoint reports
// give the course to the next waypoint.
TEST_F(MissionSeamsTest, PatrolLoopsAndReportsCourse) {
    Aircraft& own = *g_aircraft[0];
    PilotData* st = MissionFlight::PlayerWaypointState();
    AIGroup* g = own.pilot->group;
    g->waypoints[1].action = kActionBeginPatrol;
    g->waypoints[2].action = kActionEndPatrol;
    own.fuel = GetPlaneData(own.type)->fuelCapacity;
    flight.waypointReports = true;
    flight.DoWaypointActions(own, *st, false);  // the patrol begins without reaching
    EXPECT_EQ(st->waypoint, 2);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("WP 2: course ", 0), 0u) << said.back();
    flight.DoWaypointActions(own, *st, true);
    EXPECT_EQ(st->waypoint, 1);  // back to the patrol's start
    own.fuel = GetPlaneData(own.type)->fuelCapacity / 5;
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 2);
    flight.DoWaypointActions(own, *st, true);
    EXPECT_EQ(st->waypoint, 3);  // low on fuel: the patrol ends
}

// The offline line: a tick writes display records of the nearest aircraft and reads the
// line back through the stream's reader.
TEST_F(MissionSeamsTest, OfflineLineLoopsBack) {
    for (int t = 0; t < 10; ++t) run.FlightTick();
    EXPECT_EQ(flight.linesRead, 10);
    EXPECT_EQ(flight.linesRejected, 0);
    EXPECT_GT(flight.displayRecords, 0);
}

TEST(FlightShapes, TypesByMode) {
    CMission m;
    testsupport::BuildTwoSidedMission(m, 8);
    FlightModes offline;
    offline.offline = offline.local = true;
    EXPECT_EQ(FlightShapeTypes(offline, m.GetCore(), 6, 0), (std::vector<int>{6, 0, 19, 20}));
    EXPECT_EQ(FlightShapeTypes(offline, nullptr, 6, 0), std::vector<int>{6});
    FlightModes online;
    EXPECT_EQ(FlightShapeTypes(online, nullptr, 0, 0), (std::vector<int>{0, 2, 5, 3, 8, 6, 7}));
    const std::vector<int> all = FlightShapeTypes(online, nullptr, 4, 0x10);
    EXPECT_EQ(all.size(), 60u);
    EXPECT_EQ(all.front(), 4);
    EXPECT_EQ(FlightShapeTypes(online, nullptr, 99, 0).front(), 2);  // no shape for a bad type
}

// The shapes a flight loads give their aircraft types their sizes: the bounding radius of
// the shape's first level (26 file units to the metre), 24 to a world unit. Without it
// every aircraft flew with size 0, and the guns' hit test (its radius the size times the
// hit radius factor) almost never found one.
TEST(FlightShapes, LoadedShapesGiveTheTypesTheirSizes) {
    struct Case { int type; double metres; int size; } cases[] = {{6, 5.0, 197}, {10, 15.8, 622}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto shape = std::make_unique<ObjectShape>();
        auto level = std::make_unique<ShapeLevel>();
        const int32_t far = static_cast<int32_t>(c.metres * 26);
        level->points = {ShapePoint{far / 2, 0, 0}, ShapePoint{-far, 0, 0}, ShapePoint{0, far / 3, far / 4}};
        shape->levels.push_back(std::move(level));
        shape->levelCount = 1;
        g_ObjectShapes[static_cast<size_t>(c.type)] = std::move(shape);
        SetPlaneShape(c.type, nullptr);
        EXPECT_EQ(LoadFlightShapes({c.type}), 1);
        EXPECT_NEAR(GetPlaneTypeSize(c.type), c.size, 1);
        FlightRig rig;
        Aircraft& a = rig.InAir(c.type, 1000 * 128, 100 * 64);
        EXPECT_EQ(a.shapeSize24, GetPlaneTypeSize(c.type) / 24);
        g_ObjectShapes[static_cast<size_t>(c.type)].reset();
        SetPlaneShape(c.type, nullptr);
    }
}

// The take-off position the user set: a local start in the air at top speed; online, a
// point on the ground keeps the aircraft there with its wheels down.
TEST(TakeoffOverride, StartsWhereTheUserSaid) {
    FlightRig rig;
    rig.NewFlight(1000);
    Aircraft& a = rig.OnGround(0, 0);
    g_numAircraft = 1;
    g_User.ClearTakeoffOverride();
    EXPECT_FALSE(StartFromTakeoffOverride(a, false, 1000));
    const PlaneData* d = GetPlaneData(0);
    g_User.SetTakeoffOverride(5000, 6000, 2000, 900, 1);
    ASSERT_TRUE(StartFromTakeoffOverride(a, false, 1000));
    EXPECT_EQ(a.restartX, 5000);
    EXPECT_EQ(a.restartHeading, 900);
    EXPECT_NEAR(a.posY, 6000, 600);  // flown for 50 ticks after placing
    EXPECT_GT(a.altitude, 1900 * 78);
    EXPECT_EQ(a.throttleLever, 200);
    EXPECT_EQ(a.gearState, 0);
    EXPECT_GT(a.airspeed, d->stallSpeed);

    Aircraft& b = rig.OnGround(0, 0);
    g_User.SetTakeoffOverride(5000, 6000, 0, 450, 1);
    ASSERT_TRUE(StartFromTakeoffOverride(b, true, 1000));
    EXPECT_EQ(b.posX, 5000);
    EXPECT_EQ(b.altitude, 0);
    EXPECT_EQ(b.gearState, 2);
    EXPECT_EQ(b.heading, 450);
    g_User.ClearTakeoffOverride();
}

// The computer pilots see at the mission's ranges only when it sets all four; a mission that
// sets some of them leaves every range at its default.
TEST(PilotSight, MissionRangesOnlyWhenAllAreSet) {
    const VisibilityRanges defaults;
    struct Case {
        int32_t iconFighters, iconBombers, visualFighters, visualBombers;
        bool mission;
    };
    const Case cases[] = {
        {3000, 4000, 12000, 20000, true},
        {0, 4000, 12000, 20000, false},
        {3000, 0, 12000, 20000, false},
        {3000, 4000, 0, 20000, false},
        {3000, 4000, 12000, 0, false},
        {0, 0, 12000, 20000, false},
        {3000, 4000, 0, 0, false},
        {-1, 4000, 12000, 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iconFighters << " " << c.iconBombers << " "
                                        << c.visualFighters << " " << c.visualBombers);
        MissionCore core;
        core.ranges[kRangeIconFighters].nominal = c.iconFighters;
        core.ranges[kRangeIconBombers].nominal = c.iconBombers;
        core.ranges[kRangeVisualFighters].nominal = c.visualFighters;
        core.ranges[kRangeVisualBombers].nominal = c.visualBombers;
        VisibilityRanges other;
        other.nearSmall = other.nearLarge = 1;
        other.farSmall = other.farLarge = 2;
        SetVisibilityRanges(other);  // what a last flight left
        SetPilotSightFromMission(&core);
        const VisibilityRanges& v = GetVisibilityRanges();
        const VisibilityRanges want = c.mission ? VisibilityRanges{c.iconFighters, c.iconBombers,
                                                                   c.visualFighters, c.visualBombers}
                                                : defaults;
        EXPECT_EQ(v.nearSmall, want.nearSmall);
        EXPECT_EQ(v.nearLarge, want.nearLarge);
        EXPECT_EQ(v.farSmall, want.farSmall);
        EXPECT_EQ(v.farLarge, want.farLarge);
    }
    SetPilotSightFromMission(nullptr);
    EXPECT_EQ(GetVisibilityRanges().farLarge, defaults.farLarge);
}

TEST(RadioCalls, ClockBearing) {
    Aircraft from{};
    from.posX = 1000;
    from.posY = 1000;
    from.heading = 0;  // flying toward +x, compass east
    struct Case {
        int16_t heading;
        int32_t dx, dy;
        int clock;
    };
    const Case cases[] = {
        {0, 500, 0, 12}, {0, 0, 500, 9}, {0, 0, -500, 3}, {0, -500, 0, 6},
        {0, 500, 290, 11},   // 30 degrees left of the nose
        {900, 0, 500, 12},   // flying toward +y
        {900, 500, 0, 3},
    };
    for (const Case& c : cases) {
        Aircraft to{};
        from.heading = c.heading;
        to.posX = from.posX + c.dx;
        to.posY = from.posY + c.dy;
        EXPECT_EQ(ClockBearing(from, to), c.clock) << c.heading << " " << c.dx << " " << c.dy;
    }
}

// The player's wingman calls out what he sees: an unknown dot at spotting range, the enemy
// by type once identified, each sighting once.
TEST_F(MissionSeamsTest, WingmanCallsSightingsOnce) {
    MissionCore& c = *mission.GetCore();
    c.ranges[kRangeIconFighters].nominal = 2000;    // identified within 3000 units
    c.ranges[kRangeVisualFighters].nominal = 6000;  // spotted within 9000 units
    c.ranges[kRangeRadarFighters].nominal = 20000;
    AIGroup* mine = Group(0);
    AIGroup* them = Group(2);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(them, nullptr);
    mine->role = 2;
    // Everyone far apart; the enemy's leader 6000 units straight ahead of the wingman.
    for (AIGroup* g = g_aiGroups; g; g = g->next)
        for (PilotData* m = g->members; m; m = m->next) m->aircraft->posX = 10000000 * (g->groupIndex + 1);
    Aircraft& wing = *mine->members->next->aircraft;
    g_aircraft[0]->posX = wing.posX = 0;
    wing.posY = 0;
    wing.heading = 0;
    wing.altitudeCoarse = them->leader->altitudeCoarse = 2000;
    them->leader->posX = 6000;
    them->leader->posY = 0;
    said.clear();
    const uint32_t t0 = rig.now + 10;
    flight.RadioSightings(t0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("12 o'clock"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("high"), std::string::npos);
    flight.RadioSightings(t0 + 419);  // role 2 checks every 420 ticks
    EXPECT_EQ(said.size(), 1u);
    them->leader->posX = 2000;
    them->leader->altitudeCoarse = 2500;
    flight.RadioSightings(t0 + 421);
    ASSERT_EQ(said.size(), 2u);
    char type[64] = {};
    LoadPlaneTypeName(them->leader->type, type, sizeof type);
    EXPECT_NE(said[1].find(type), std::string::npos) << said[1];
    EXPECT_NE(said[1].find("12 o'clock high"), std::string::npos) << said[1];
    flight.RadioSightings(t0 + 842);
    EXPECT_EQ(said.size(), 2u);  // already identified
}

// Headquarters reports an enemy group over the player's side's ground once per sector.
TEST_F(MissionSeamsTest, HeadquartersReportsEnemySectors) {
    testsupport::TempDir theater;
    ASSERT_EQ(ODT_Load(testsupport::WriteSmallTheater(theater.str()).c_str(), 0), 1);
    MissionCore& c = *mission.GetCore();
    c.hostOptions = kHostTowerWarnings;
    c.ranges[kRangeVisualFighters].nominal = 6000;
    AIGroup* them = Group(2);
    ASSERT_NE(them, nullptr);
    Aircraft& lead = *them->leader;
    lead.posX = 100;
    lead.posY = 100;
    lead.fineX = lead.posX * 16;
    lead.fineY = lead.posY * 16;
    ASSERT_GT(ODT_GetCellCountryMask(lead.fineX, lead.fineY) & (1 << 1), 0);
    lead.altitudeCoarse = 1000;  // low: seen well enough to name
    said.clear();
    flight.SectorReports(rig.now);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("HQ: ", 0), 0u);
    EXPECT_NE(said.back().find("reported in sector 0,0"), std::string::npos) << said.back();
    const size_t n = said.size();
    flight.SectorReports(rig.now + 1800);  // the same sector: no new report
    EXPECT_EQ(said.size(), n);
    // Over the other side's ground: nothing to report.
    lead.posX = 32768 + 100;
    lead.fineX = lead.posX * 16;
    flight.SectorReports(rig.now + 3600);
    EXPECT_EQ(said.size(), n);
    // High up: not named; "enemy" only with the counters option.
    for (int g : {3, 1}) {
        AIGroup* other = Group(g);
        ASSERT_NE(other, nullptr);
        Aircraft& high = *other->leader;
        high.posX = high.posY = 200;
        high.fineX = high.fineY = 3200;
        high.altitudeCoarse = 20000;
    }
    flight.SectorReports(rig.now + 5400);
    EXPECT_EQ(said.size(), n + 1);  // group 1 is on the player's side
    EXPECT_EQ(said.back(), "HQ: Unidentified aircraft reported in sector 0,0");
    c.hostOptions |= kHostCounters;
    Group(3)->leader->posX = 40000;  // a new sector, then back over our ground
    flight.SectorReports(rig.now + 7200);
    Group(3)->leader->posX = 200;
    flight.SectorReports(rig.now + 9000);
    EXPECT_EQ(said.back(), "HQ: Enemy aircraft reported in sector 0,0");
    ODT_Free();
}

// Flying with his group (role 2), the player's group is told to split him off with his
// wingman at its first run: split type 1, the fighter group's program.
TEST_F(MissionSeamsTest, FlyingWithTheGroupOrdersTheWingmanSplit) {
    AIGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->signals & kGroupSplitRequest, 0);  // the mission's player leads (role 3)
    flight.LeaveFlight();
    mission.GetCore()->groups[0].playerRole = 2;
    g_chosenPlane = 0;
    flight.EnterMissionFlight(rig.now);
    g = Group(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->signals & kGroupSplitRequest, kGroupSplitRequest);
    EXPECT_EQ(g->splitType, 1);
    EXPECT_EQ(g->splitDriver, 4);
    EXPECT_EQ(g->splitReason, 127);
}

// A rendezvous waypoint: reached, the group waits for its partner group, meets it within
// 8000 units on both axes and under 10000 away, and flies on escorting it.
TEST_F(MissionSeamsTest, RendezvousWaitsForThePartner) {
    Aircraft& own = *g_aircraft[0];
    PilotData* st = MissionFlight::PlayerWaypointState();
    AIGroup* g = own.pilot->group;
    AIGroup* partner = Group(1);
    ASSERT_NE(partner, nullptr);
    g->waypoints[1].action = kActionWaitForEscort;
    g->waypoints[1].arg = partner->id;
    g->signals = 0;
    Aircraft& lead = *partner->leader;
    lead.posX = own.posX + 9000;
    lead.posY = own.posY;
    flight.DoWaypointActions(own, *st, true);  // reached: now waiting
    EXPECT_EQ(st->waypoint, 1);
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 1);  // 9000 away on x: not met yet
    EXPECT_EQ(st->targetSlot, lead.slot);
    lead.posX = own.posX + 7000;
    lead.posY = own.posY + 6000;
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 2);
    EXPECT_EQ(g->signals & 0x10, 0x10);

    // The partner gone: the wait ends at once.
    st->waypoint = 1;
    g->signals = 0;
    lead.posX = own.posX + 50000;
    flight.DoWaypointActions(own, *st, true);
    for (PilotData* m = partner->members; m; m = m->next) m->aircraft->flags = 0;
    flight.DoWaypointActions(own, *st, false);
    EXPECT_EQ(st->waypoint, 2);
    EXPECT_EQ(g->signals & 0x10, 0);
}

// The flight's tick steps the smoke emitters (one that has run its time ends) and, every
// 3600 ticks, brings back the destroyed objects whose time is up.
TEST_F(MissionSeamsTest, TheTickStepsTheSmokeEmittersAndBringsBackTimedObjects) {
    ClearSmokeEmitters();
    ClearTimedRestores();
    const int32_t block[5] = {100, 100, 0, 0, 0};
    ASSERT_EQ(AddSmokeEmitter(block, 40, rig.now, 5), 1);
    ASSERT_EQ(GetSmokeEmitterCount(), 1);
    ASSERT_TRUE(AddTimedRestore(rig.now + 20, 7));
    for (int i = 0; i < 10; ++i) run.SimTick();
    EXPECT_EQ(GetSmokeEmitterCount(), 0) << "the emitter's five ticks are over";
    EXPECT_TRUE(TimedRestorePending(7)) << "the restores wait for the 3600-tick check";
    rig.now += 3600;
    run.SimTick();
    EXPECT_FALSE(TimedRestorePending(7));
    ClearTimedRestores();
}
