#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/ai/driver_check.h"
#include "sim/ai/driver_program.h"
#include "sim/ai/tests/driver_files.h"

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
