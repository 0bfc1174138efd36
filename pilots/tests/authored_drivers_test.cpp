#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/game_clock.h"
#include "pilots/ai_group.h"
#include "pilots/driver_check.h"
#include "pilots/pilot_steering.h"
#include "sim/model/flight_model.h"
#include "testsupport/computer_pilots.h"
#include "testsupport/flight_rig.h"
#include "pilots/driver_program.h"
#include "pilots/tests/driver_files.h"

namespace {

// The authored driver files, copied into a support folder of their own (the compile writes
// "aidriver.bin" beside them).
void CopyAuthoredFiles(DriverFiles& files) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SKYREN_SOURCE_DIR) + "/data/drivers")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.Write(entry.path().filename().string(), text.str());
    }
}

}  // namespace

TEST(AuthoredDrivers, CompileAndPassTheChecker) {
    DriverFiles files;
    CopyAuthoredFiles(files);
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    std::vector<std::string> findings = CheckDriverPrograms();
    EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);

    // The period formations by their numbers, a place for every member of a flight of 16.
    ASSERT_EQ(g_formationCount, 6);
    const char* names[] = {"finger fou", "box", "trail", "V", "convoy", "vics"};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(g_formations[f].name, names[f]);
        EXPECT_EQ(g_formations[f].count, 16);
        EXPECT_EQ(g_formations[f].slots[0].x, 0);
    }
    // Every aircraft type has a profile, and every profile its 100 values; fighters have a
    // maneuver of their own, bombers and vehicles none.
    EXPECT_EQ(g_profileCount, 7);
    for (int t = 0; t < kProfileTypeCount; ++t) {
        EXPECT_GE(DefaultProfileOfType(t), 0) << t;
        for (int o = 0; o < kProfileTypeCount; ++o) ASSERT_GE(MatchUpProfile(t, o), 0);
    }
    EXPECT_NE(ManeuverProgram(0), nullptr);  // second members in a fight
    EXPECT_NE(ManeuverProgram(DefaultProfileOfType(2)), nullptr);
    EXPECT_EQ(ManeuverProgram(DefaultProfileOfType(10)), nullptr);
    EXPECT_NE(MatchUpProfile(2, 10), DefaultProfileOfType(2));  // a fighter against a bomber
    // The entries the program itself reads are set in every profile.
    for (int p = 0; p < g_profileCount; ++p)
        for (int index : {16, 67, 69, 73, 88}) EXPECT_NE(ProfileValues(p)[index], 0) << p << " " << index;
    EXPECT_FALSE(files.dir.Read("aidriver.bin").empty());
}

// Every type that flies takes an aircraft's profile, alone and in every match-up: the
// pull a pilot allows himself (value 88, less up to 3 g for a rookie) holds well over
// 1 g. The P-51B had the ground vehicles' profile, whose 2 g left a pilot no lift at
// all: it never flew off the runway and wrecked its gear at speed.
TEST(AuthoredDrivers, EveryFlyingTypeTakesAnAircraftsProfile) {
    FlightRig rig;  // the catalogue's flight data
    DriverFiles files;
    CopyAuthoredFiles(files);
    CompileDrivers("rdrivers.txt");
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    int flying = 0;
    for (int t = 0; t < kProfileTypeCount; ++t) {
        const PlaneData* d = GetPlaneData(t);
        if (!d || d->vehicleClass > kClassGreatWar || d->engines <= 0) continue;
        ++flying;
        EXPECT_GE(ProfileValues(DefaultProfileOfType(t))[88] - 30, 15) << "type " << t;
        for (int o = 0; o < kProfileTypeCount; ++o)
            EXPECT_GE(ProfileValues(MatchUpProfile(t, o))[88] - 30, 15) << "type " << t << " against " << o;
    }
    EXPECT_GT(flying, 40);
}

// A flight of four in the air runs the authored programs for two minutes: no program
// spends its budget or its stack, and every aircraft keeps flying.
TEST(AuthoredDrivers, AFlightOfFourRunsThemWithoutFailing) {
    FlightRig rig;
    DriverFiles files;
    CopyAuthoredFiles(files);
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    rig.OnGround(2, 0);  // the player's own aircraft
    GroupWaypoint wps[3];
    wps[1] = {20000, 5000, 1500 * 128, 0, 0, 0, 0};
    wps[2] = {40000, 5000, 1500 * 128, 0, 0, 0, 0};
    AIGroupSpec spec;
    spec.size = 4;
    spec.planeType = 2;
    spec.groupDriver = 4;
    spec.memberDriver = 0;
    spec.waypointCount = 3;
    spec.waypoints = wps;
    spec.startAltitude = 1200 * 128;
    spec.startSpeed = 120 * 64;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    for (int t = 0; t < 60 * 120; ++t) {
        ++rig.now;
        g_gameTick = rig.now;
        testsupport::UpdateComputerPilots(rig.now);
        for (int s = 1; s < g_numAircraft; ++s) {
            if (!(g_aircraft[s]->flags & kAircraftInUse)) continue;
            SelectAircraft(g_aircraft[s]);
            StepAircraft(rig.now);
        }
    }
    EXPECT_EQ(g->state & 1, 1);
    int flying = 0;
    for (PilotData* p = g->members; p; p = p->next) flying += (p->aircraft->flags & kAircraftInUse) != 0;
    EXPECT_EQ(flying, 4);
    FreeAllAIGroups();
}
