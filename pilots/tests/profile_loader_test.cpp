/*
 * Exercises LoadProfileXref against small sets of driver files that the tests write themselves.
 * The cross-reference profxref.txt names the profile data files and holds the default profile of
 * each aircraft type and a type-against-type matrix; a maneuver program is picked up from a .MVR
 * file with the same base name. After a load the tests read the global status, the error text and
 * the lookup functions, which share one loaded set of profiles. A refused load must report its
 * file and line and leave that set empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pilots/driver_program.h"
#include "pilots/tests/driver_files.h"
#include "testsupport/driver_writers.h"

using testsupport::DriverScript;
using testsupport::ProfileXref;

namespace {

// Two profiles: "fight.prf" with a maneuver program, "cruise.dat" without one.
ProfileXref TwoProfiles() {
    ProfileXref x;
    // The words after the first file name are only a remark: the load still finds the data under
    // "fight.prf".
    x.profileFiles = {"fight.prf   turn fighting", "cruise.dat"};
    // Profile 1 fills both tables, so a lookup that gives 0 can only have come from the single
    // entries set apart below: type 2 in the defaults, and row 2, column 7 in the matrix.
    x.typeProfile.fill(1);
    x.typeProfile[2] = 0;
    for (auto& row : x.matrix) row.fill(1);
    x.matrix[2][7] = 0;
    return x;
}

// Takes the cross-reference as a parameter so that a test can write an altered one. No
// "cruise.MVR" is written on purpose: a profile without a maneuver file is still a valid one.
void WriteTwoProfiles(DriverFiles& files, const ProfileXref& x) {
    files.Write("profxref.txt", x.Build());
    files.Write("fight.prf", "5\n\n-3  the comment after a value\n");
    files.Write("cruise.dat", testsupport::BuildProfileData({7, 8, 9}));
    files.Write("fight.MVR", DriverScript().Comment("break turn").Act(0, 48, 1).ActEnd(1, 0, 2).Return(2).End().Text());
}

}  // namespace

TEST(ProfileLoader, LoadsProfilesManeuversAndTables) {
    DriverFiles files;
    WriteTwoProfiles(files, TwoProfiles());
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    ASSERT_EQ(g_profileCount, 2);
    // A line without a number repeats the value before; a missing line too.
    const int32_t* fight = ProfileValues(0);
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight[0], 5);
    EXPECT_EQ(fight[1], 5);
    EXPECT_EQ(fight[2], -3);
    EXPECT_EQ(fight[99], -3);
    EXPECT_EQ(ProfileValues(1)[2], 9);
    EXPECT_EQ(ProfileValues(1)[50], 9);
    int size = 0;
    const DriverInstr* maneuver = ManeuverProgram(0, &size);
    ASSERT_NE(maneuver, nullptr);
    // The program fills slots 0, 1 and 2, so its size is the highest slot plus one.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(maneuver[0].b, 48);
    EXPECT_EQ(maneuver[1].a, 2);
    EXPECT_EQ(ManeuverProgram(1), nullptr);  // "cruise.MVR" does not exist
    EXPECT_EQ(DefaultProfileOfType(2), 0);
    EXPECT_EQ(DefaultProfileOfType(3), 1);
    // The first argument selects the matrix row and the second the column. The table is not
    // symmetric: (2, 7) hits the 0 entry, while (7, 2) reads the filler 1.
    EXPECT_EQ(MatchUpProfile(2, 7), 0);
    EXPECT_EQ(MatchUpProfile(7, 2), 1);
    EXPECT_EQ(MatchUpProfile(62, 2), -1);
    EXPECT_EQ(ProfileValues(2), nullptr);

    // Freeing must also reset the lookups: they go back to null and -1 instead of reaching into
    // released tables.
    FreeDriverPrograms();
    EXPECT_EQ(g_profileCount, 0);
    EXPECT_EQ(ProfileValues(0), nullptr);
    EXPECT_EQ(DefaultProfileOfType(2), -1);
}

TEST(ProfileLoader, AManeuverProgramMayUseSlot199ButNot200) {
    DriverFiles files;
    WriteTwoProfiles(files, TwoProfiles());
    // The first number of a line is its slot. Two lines are enough for a size of 200, because the
    // size follows the highest slot, 199, and not the number of lines.
    files.Write("fight.MVR", "0 1 0 199\n199 6 0\n");
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    int size = 0;
    ASSERT_NE(ManeuverProgram(0, &size), nullptr);
    EXPECT_EQ(size, 200);

    DriverFiles refused;
    WriteTwoProfiles(refused, TwoProfiles());
    refused.Write("fight.MVR", "0 1 0 200\n200 6 0\n");
    LoadProfileXref();
    EXPECT_TRUE(refused.Failed());
    EXPECT_EQ(DriverLoadError().rfind("fight.MVR:2:", 0), 0u) << DriverLoadError();
    EXPECT_EQ(g_profileCount, 0);
}

// In the third text the lone "." ends the program, so the instruction line after it is not read
// and the file counts as empty.
TEST(ProfileLoader, AManeuverFileWithoutInstructionsGivesNoProgram) {
    // An empty program would run the zero instruction (a test that jumps to itself) until
    // the pilot's budget is spent: the profile has no maneuver program instead.
    for (const char* text : {"", "# only a comment\n\n", ".\n0 2 11 1\n"}) {
        DriverFiles files;
        WriteTwoProfiles(files, TwoProfiles());
        files.Write("fight.MVR", text);
        LoadProfileXref();
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        EXPECT_EQ(ManeuverProgram(0), nullptr) << text;
    }
}

TEST(ProfileLoader, RefusedCrossReferences) {
    struct Case {
        const char* name;
        std::function<void(ProfileXref&, DriverFiles&)> edit;
        const char* error;
    };
    const Case cases[] = {
        {"type count 61", [](ProfileXref& x, DriverFiles&) { x.typeCountLine = 61; }, "profxref.txt:4:"},
        {"two-character name", [](ProfileXref& x, DriverFiles&) { x.profileFiles[1] = "cr"; }, "profxref.txt:3:"},
        {"profile data missing", [](ProfileXref& x, DriverFiles&) { x.profileFiles[1] = "nothing.prf"; },
         "profxref.txt:3: profile data file"},
        {"type profile out of range", [](ProfileXref& x, DriverFiles&) { x.typeProfile[5] = 2; },
         "profxref.txt:10: default profile 2"},
        {"negative match-up", [](ProfileXref& x, DriverFiles&) { x.matrix[3][4] = -1; },
         "profxref.txt:71: matrix row t3, column 4"},
        {"maneuver line without opcode", [](ProfileXref&, DriverFiles& f) { f.Write("fight.MVR", "0 1 0 1\n1\n"); },
         "fight.MVR:2:"},
        {"maneuver negative index", [](ProfileXref&, DriverFiles& f) { f.Write("fight.MVR", "-1 6 0\n"); },
         "fight.MVR:1:"},
    };
    for (const Case& c : cases) {
        DriverFiles files;
        ProfileXref x = TwoProfiles();
        WriteTwoProfiles(files, x);
        // The edit runs after the standard files are written, so that a case can overwrite
        // fight.MVR. The cross-reference must then be written again, or changes made to x would
        // never reach the file.
        c.edit(x, files);
        files.Write("profxref.txt", x.Build());
        LoadProfileXref();
        EXPECT_TRUE(files.Failed()) << c.name;
        EXPECT_EQ(DriverLoadError().rfind(c.error, 0), 0u) << c.name << ": " << DriverLoadError();
        EXPECT_EQ(g_profileCount, 0) << c.name;
        EXPECT_EQ(ProfileValues(0), nullptr) << c.name;
    }
}

TEST(ProfileLoader, TruncatedCrossReferencesAreRefused) {
    DriverFiles files;
    WriteTwoProfiles(files, TwoProfiles());
    // The loop bound leaves out the newline that ends the file, since cutting there would give the
    // full, valid text.
    std::string full = TwoProfiles().Build();
    // Cut the file at every line end before its last: each cut must be refused.
    for (size_t at = full.find('\n'); at != std::string::npos && at + 1 < full.size(); at = full.find('\n', at + 1)) {
        // Without this, the failure of the previous cut could pass for a failure of this one.
        ClearErrorState();
        files.Write("profxref.txt", full.substr(0, at + 1));
        LoadProfileXref();
        ASSERT_TRUE(files.Failed()) << "cut after byte " << at;
    }
    // The whole text must load again, which shows that the refusals came from the cuts and that
    // nothing of them remains.
    ClearErrorState();
    files.Write("profxref.txt", full);
    LoadProfileXref();
    EXPECT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    // A missing file.
    DriverFiles none;
    LoadProfileXref();
    EXPECT_TRUE(none.Failed());
}

TEST(ProfileLoader, OutOfMemoryIsReported) {
    DriverFiles files;
    WriteTwoProfiles(files, TwoProfiles());
    // The gate refuses only requests of exactly 400 bytes: 100 values of 4 bytes each, the block
    // for one profile. Other allocations go through, so the failure strikes in the middle of the
    // load.
    SetDriverAllocationGate([](size_t bytes) { return bytes != 400; });  // the profile values
    LoadProfileXref();
    EXPECT_TRUE(files.Failed());
    EXPECT_EQ(g_profileCount, 0);
}

