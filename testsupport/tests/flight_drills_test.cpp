// The reference book's charts are flown by the flight-test drills: every chart figure is the
// figure tools/flighttest flies for the same type at the same height.
#include <gtest/gtest.h>

#include <string>

#include "aircraft/aircraft_types.h"
#include "frontend/reference_book.h"
#include "testsupport/flight_drills.h"
#include "testsupport/flight_rig.h"
#include "testsupport/plane_catalogue_file.h"

namespace {

class BookChartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(SKYREN_SOURCE_DIR "/data/planes.txt", &error), 0)
            << error;
        rig.hooks.record = false;
    }
    FlightRig rig;
};

TEST(ChartHeightsTest, FromTheLowestHeightInStepsToTheCeiling) {
    struct Case {
        double ceiling, step;
        std::vector<double> heights;
    } cases[] = {
        {0, 1500, {}},                                // no ceiling: nothing to chart
        {1000, 1500, {50, 1000}},                     // below one step
        {3050, 1500, {50, 1550, 3050}},               // the ceiling on a step is not doubled
        {3100, 1500, {50, 1550, 3050, 3100}},
        {40, 1500, {40}},                             // a ceiling below the lowest height
        {9000, 0, {}},                                // no step
    };
    for (const Case& c : cases) EXPECT_EQ(ChartHeights(c.ceiling, c.step), c.heights) << c.ceiling << " " << c.step;
}

// Every type of the book with charts: the chart's ceiling is the flight-test ceiling, its
// lowest speed the flight-test sea-level top speed, and every point the top speed, best
// climb and best sustained turn flown by the drills at that height. The types are flown in the reverse order of the
// chart tool, so that a flight left over in the rig would show.
TEST_F(BookChartsTest, ChartFiguresAreTheFlightTestFiguresForEveryType) {
    int charted = 0;
    for (int type = 61; type >= 0; --type) {
        if (ReferencePagePrefix(type).empty() || !HasBookCharts(type)) continue;
        const int flown = GetPlaneTypeEntry(type).dataOwner;
        if (flown != type) continue;  // charted as its owner, flown there
        SCOPED_TRACE("type " + std::to_string(type));
        const ChartFigures f = FlyChartFigures(rig, type, 4000);
        ASSERT_GT(f.ceiling, 0);
        ASSERT_EQ(f.points.size(), ChartHeights(f.ceiling, 4000).size());
        EXPECT_EQ(f.ceiling, FlyCeiling(rig, type));
        EXPECT_EQ(f.points.front().metres, kChartLowestMetres);
        EXPECT_EQ(f.points.back().metres, f.ceiling);
        EXPECT_EQ(f.points.front().topSpeed, FlyTopSpeed(rig, type, 50 * 128));  // flighttest's default
        for (const ChartPoint& p : f.points) {
            EXPECT_EQ(p.topSpeed, FlyTopSpeed(rig, type, static_cast<int32_t>(p.metres * 128))) << p.metres;
            EXPECT_EQ(p.climb, BestClimbRateAt(rig, type, p.metres)) << p.metres;
            EXPECT_EQ(p.turn, BestSustainedTurnAt(rig, type, p.metres)) << p.metres;
        }
        // Every type holds a sustained level turn low down (the drill settles), and turns
        // no faster at its ceiling than there.
        EXPECT_GT(f.points.front().turn, 5.0);
        EXPECT_LE(f.points.back().turn, f.points.front().turn);
        // At the ceiling the best climb is the ceiling's 0.5 m/s, give or take the 25 m the
        // search leaves.
        EXPECT_GE(f.points.back().climb, 0.5);
        EXPECT_LT(f.points.back().climb, 1.0);
        ++charted;
    }
    EXPECT_GE(charted, 30);
}

// The take-off runs of the types that state their static thrust, against their period ground
// runs (data/period_figures.txt: weight and run). The A-26B ran 40% long when its
// low-speed thrust followed its climb thrust.
TEST_F(BookChartsTest, StaticThrustGivesThePeriodTakeOffRun) {
    struct Case {
        int type;
        double weight, periodRun, tolerance;
    } cases[] = {
        {12, 12500, 750, 0.15},  // A-26B
        {60, 2590, 250, 0.25},   // Ki-43
        {36, 6120, 610, 0.15},   // P-47D: 28% short at the momentum-theory thrust
        {38, 3900, 400, 0.25},   // N1K1: 34% short at the momentum-theory thrust
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ASSERT_GT(GetPlaneData(c.type)->staticThrust, 0);
        const double run = FlyTakeoff(rig, c.type, c.weight, 0);
        EXPECT_NEAR(run, c.periodRun, c.periodRun * c.tolerance);
    }
}

// The sustained turns of the types with a period turn time (data/period_figures.txt, a full
// circle at 1,000 m) within flighttest's 20%. With the wing-levelling term in full at every
// load the aileron held no more than about 66 degrees of bank, and the Fw 190 A-4 took 34 s
// against 22.5.
TEST_F(BookChartsTest, SustainedTurnsMeetThePeriodTimes) {
    struct Case {
        int type;
        double seconds;
    } cases[] = {{25, 19}, {39, 20.5}, {42, 22.5}, {51, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        int32_t speed = 0;
        const double rate = BestSustainedTurnAt(rig, c.type, 1000, &speed);
        ASSERT_GT(rate, 0);
        EXPECT_NEAR(360.0 / rate, c.seconds, c.seconds * 0.2);
        // Flown above the stall speed of the turn's load, below the top speed.
        EXPECT_GT(speed, GetPlaneData(c.type)->stallSpeed * 3 / 2);
        EXPECT_LT(speed, GetPlaneData(c.type)->topSpeed);
    }
}

}  // namespace
