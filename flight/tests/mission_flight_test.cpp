#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/model/aircraft_table.h"
#include "flight/flight_run.h"
#include "missions/mission.h"
#include "sim/weapons/weapons.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "testsupport/world_writers.h"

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
    o.seed = 3;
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

namespace {

// The two fields of the two-sided mission, and a depot of side A with one gun beside it.
std::string WriteTheaterWithADefendedDepot(const std::string& dir) {
    testsupport::OdtFile file;
    auto object = [&file](int32_t id, int32_t type, int32_t x, int32_t y, int country, int number) {
        testsupport::OdtObject o;
        o.id = id;
        o.type = type;
        o.x = o.recX = x * 16;
        o.y = o.recY = y * 16;
        o.country = static_cast<uint8_t>(country - 1);
        o.number = static_cast<uint16_t>(number);
        o.gunRange = 10;  // 1.0
        file.objects.push_back(o);
    };
    object(100, 1, 0, 0, 1, 1);  // the two fields
    object(200, 1, testsupport::kTwoSidedGap, 0, 2, 2);
    object(10, 3, 0, 20000, 1, 1);  // depot 1
    object(50, 6, 100, 20000, 1, 1);  // gun 1 at the depot
    testsupport::OdtList list;
    list.kind = 1;
    list.first = {10};
    list.second = {50};
    file.lists.push_back(list);
    const std::string path = (std::filesystem::path(dir) / testsupport::kSmallTheaterFile).string();
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = testsupport::BuildOdt(file);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

// The mission's defence lists reach the flight: a gun of a depot the mission lists as
// undefended is left without range, the same gun of a depot it does not list keeps it.
TEST(MissionFlightRun, TheMissionsDefenceListsReachTheGuns) {
    for (const bool listed : {false, true}) {
        testsupport::TempDir dir;
        WriteTheaterWithADefendedDepot(dir.str());
        CMission m;
        testsupport::BuildTwoSidedMission(m, 2);
        if (listed) m.SetInDefenseList(kFacilityDepot, 1, 0, 1);
        const std::string missionFile = (std::filesystem::path(dir.str()) / "defended.msn").string();
        ASSERT_EQ(m.Save(missionFile, 1), kMissionOk);
        MissionFlightOptions o;
        o.theaterDir = dir.str();
        o.missionFile = missionFile;
        o.tickLimit = 2;
        int32_t guns = -1, rangeSq = -1;
        o.onTick = [&](int tick) {
            if (tick != 1) return;
            guns = g_numFlakGuns;
            rangeSq = guns > 0 ? g_flakGuns[0].rangeSq : -1;
        };
        const MissionFlightResult r = RunMissionFlight(o);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(guns, 1) << listed;
        if (listed) {
            EXPECT_EQ(rangeSq, 0);
        } else {
            EXPECT_GT(rangeSq, 0);
        }
    }
}
