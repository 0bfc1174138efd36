#include <gtest/gtest.h>

#include "sim/model/aircraft_table.h"
#include "flight/flight_run.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace {

MissionFlightOptions TwoSides(const testsupport::TempDir& dir, int aircraft) {
    MissionFlightOptions o;
    o.theaterDir = dir.str();
    o.missionFile = testsupport::WriteTwoSidedMission(dir.str(), aircraft);
    testsupport::WriteSmallTheater(dir.str());
    return o;
}

}  // namespace

// The generated two-sided mission flown to its end time with every other aircraft in the
// hands of a computer pilot: the player's flight ends without loss, every group was made in
// full, the offline line carried the display records back, and a second run of the same
// seed ends exactly where the first did.
TEST(MissionFlightRun, FliesTheTwoSidedMissionToItsEnd) {
    testsupport::TempDir dir;
    MissionFlightOptions o = TwoSides(dir, 81);
    ASSERT_FALSE(o.missionFile.empty());
    o.tickLimit = 3600;
    o.seed = 7;
    int computerFlown = 0;
    o.onTick = [&computerFlown](int tick) {
        if (tick != 60) return;
        for (int s = 1; s < g_numAircraft; ++s) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
            if (a && (a->flags & kAircraftInUse) && (a->flags & kAircraftComputer) && a->pilot && a->pilot->program)
                ++computerFlown;
        }
    };
    const MissionFlightResult a = RunMissionFlight(o);
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.outcome, kOutcomeEnded);
    EXPECT_EQ(a.score, 10000);
    EXPECT_EQ(a.ticks, 3601);
    EXPECT_EQ(a.computerAircraft, 80);
    EXPECT_EQ(computerFlown, 80);
    ASSERT_EQ(a.groups.size(), 20u);
    int planned = 0, flying = 0;
    for (const GroupSummary& g : a.groups) {
        planned += g.aircraft;
        flying += g.inFlight + g.lost + g.returned;
    }
    EXPECT_EQ(planned, 81);
    EXPECT_EQ(flying, 81);
    EXPECT_GT(a.linesLoopedBack, 3000);
    EXPECT_GT(a.displayRecords, 3000 * 40);
    // Nothing was lost and every group flew on: the table pays the returned counters of the
    // friendly groups and charges nothing else.
    EXPECT_GT(a.missionScore, 0);

    const MissionFlightResult b = RunMissionFlight(o);
    EXPECT_EQ(b.fingerprint, a.fingerprint);
    EXPECT_EQ(b.missionScore, a.missionScore);
    EXPECT_EQ(FormatMissionFlightResult(b), FormatMissionFlightResult(a));
}

TEST(MissionFlightRun, ReportsBadInput) {
    testsupport::TempDir dir;
    MissionFlightOptions o = TwoSides(dir, 8);
    MissionFlightOptions noMission = o;
    noMission.missionFile = dir.str() + "/missing.msn";
    EXPECT_NE(RunMissionFlight(noMission).error.find("cannot read mission file"), std::string::npos);
    MissionFlightOptions noTheater = o;
    testsupport::TempDir empty;
    noTheater.theaterDir = empty.str();
    EXPECT_NE(RunMissionFlight(noTheater).error.find("no object data file"), std::string::npos);
    MissionFlightOptions badGroup = o;
    badGroup.playerGroup = 99;
    EXPECT_NE(RunMissionFlight(badGroup).error.find("no group 99"), std::string::npos);
    MissionFlightOptions noDrivers = o;
    noDrivers.driversDir = empty.str();
    EXPECT_NE(RunMissionFlight(noDrivers).error.find("computer pilots"), std::string::npos);
}

// The player may fly with any group: flying with side B's first group puts him on side B.
TEST(MissionFlightRun, FliesWithTheChosenGroup) {
    testsupport::TempDir dir;
    MissionFlightOptions o = TwoSides(dir, 8);
    o.tickLimit = 300;
    o.playerGroup = 1;
    int side = 0;
    o.onTick = [&side](int tick) {
        if (tick == 1) side = g_aircraft[0]->country;
    };
    const MissionFlightResult r = RunMissionFlight(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(side, 2);
    EXPECT_EQ(r.computerAircraft, 7);
}

// Computer pilots find their fields in the theater: groups of the generated mission fly to
// the far field and come home, and those that land do so at an airfield of the database.
TEST(MissionFlightRun, ComputerAircraftLandAtTheirFields) {
    testsupport::TempDir dir;
    MissionFlightOptions o = TwoSides(dir, 16);
    ASSERT_FALSE(o.missionFile.empty());
    o.tickLimit = 60 * 60 * 30;  // half an hour
    o.seed = 1;
    const MissionFlightResult r = RunMissionFlight(o);
    ASSERT_EQ(r.error, "");
    EXPECT_GE(r.ends.landed, 5) << FormatMissionFlightResult(r);
    EXPECT_EQ(r.ends.atField, r.ends.landed);
    EXPECT_EQ(r.ends.outOfFuel, 0);
}

// The player's seat, flown by a computer pilot headless, crashes two minutes in: the game's
// way ends the flight there; flown on without the seat the others fly to the time limit and
// the seat's end is reported with its tick.
TEST(MissionFlightRun, WithoutItsSeatTheFlightFliesOnWhenAsked) {
    struct Case {
        bool flyOn;
        int outcome;
        bool toTheLimit;
    };
    for (const Case c : {Case{false, 3, false}, Case{true, kOutcomeEnded, true}}) {
        testsupport::TempDir dir;
        MissionFlightOptions o = TwoSides(dir, 8);
        o.tickLimit = 1200;
        o.seed = 3;
        o.flyOnWithoutSeat = c.flyOn;
        int flyingAfter = 0;
        o.onTick = [&flyingAfter](int tick) {
            Aircraft* own = g_aircraft[0];
            if (tick == 120 && own && (own->flags & kAircraftInUse)) Hooks().EndAircraftFlight(*own, 3);
            if (tick == 900) {
                flyingAfter = 0;
                for (int s = 1; s < g_numAircraft; ++s) {
                    const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
                    if (a && (a->flags & kAircraftInUse)) ++flyingAfter;
                }
            }
        };
        const MissionFlightResult r = RunMissionFlight(o);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.outcome, c.outcome) << c.flyOn;
        EXPECT_EQ(r.seatEnd, 3) << c.flyOn;
        EXPECT_NEAR(r.seatEndTick, 120, 2) << c.flyOn;
        if (c.toTheLimit) {
            EXPECT_EQ(r.ticks, 1201);
            EXPECT_EQ(flyingAfter, 7);
        } else {
            EXPECT_LT(r.ticks, 200);
        }
    }
}
