/*
 * Runs small driver scripts, and then the authored ones, through the compiler and the checker and
 * compares the findings as text. Each script is first written to the test's DriverFiles folder.
 * CompileDrivers and LoadProfileXref then fill global program tables, and CheckDriverPrograms
 * takes no arguments because it works on whatever those tables hold. Files must therefore be
 * written before they are loaded, and maneuver files loaded before the check. The DriverLoad tests
 * go through LoadDriverPrograms instead, which loads and checks in one call and has to leave the
 * tables empty when it refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>

#include "pilots/driver_check.h"
#include "pilots/driver_program.h"
#include "pilots/tests/driver_files.h"
#include "testsupport/driver_writers.h"

namespace {

// A script that defines every driver the program runs, each doing nothing; `bodies`
// replaces the instructions of some drivers (or adds drivers).
std::string Script(const std::map<int, std::string>& bodies) {
    std::map<int, std::string> all;
    // Opcode 1 with action 0 ends the run at once, and its last number is the instruction where
    // the next run starts, here the same one again.
    for (int d : {0, 6, 31, 44, 62, 23, 30, 69, 45, 70, 4, 24, 32, 42}) all[d] = "0 1 0 0\n";
    // These return with opcode 6 instead of ending the run, so whatever entered them goes on.
    // Driver 46, for one, is entered by a group driver's waypoint action.
    for (int d : {41, 46, 48, 50, 52, 53}) all[d] = "0 6 0\n";
    all[40] = "0 2 0 1\n1 6 0\n";
    // Applied after the defaults, so a body replaces the whole default driver. A number without a
    // default, such as 12, becomes an extra driver, which is itself a finding unless something
    // runs it.
    for (const auto& [d, body] : bodies) all[d] = body;
    std::string text;
    // A driver is its number, its instructions and a line with a single dot. A body has to end in
    // a newline, or the dot would join its last instruction.
    for (const auto& [d, body] : all) text += std::to_string(d) + "\n" + body + ".\n";
    return text;
}

std::vector<std::string> Check(DriverFiles& files, const std::string& script) {
    files.Write("rdrivers.txt", script);
    CompileDrivers("rdrivers.txt");
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one. After a failed compile the checker still runs.
    EXPECT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    return CheckDriverPrograms();
}

}  // namespace

// The baseline for the other tests: since the default drivers give no findings, whatever a case
// reports comes from the bodies it puts in.
TEST(DriverCheck, AScriptOfIdleDriversIsClean) {
    DriverFiles files;
    EXPECT_EQ(Check(files, Script({})), std::vector<std::string>{});
}

TEST(DriverCheck, FindsWhatWouldMisbehave) {
    struct Case {
        const char* name;
        std::map<int, std::string> bodies;
        const char* finding;
    };
    // An instruction line holds its own index, the opcode and the operands. "0 0 5 1 7" is
    // instruction 0, opcode 0, condition 5, going to 1 when true and to 7 when false. In the loop
    // through a call, driver 12 returns on its false branch without ending the run, and the call's
    // return point is the call itself, so the run may circle forever.
    const Case cases[] = {
        {"unknown condition", {{0, "0 0 41 1 1\n1 1 0 0\n"}}, "rdrivers.txt:2: condition 41 does not exist"},
        {"unknown action", {{0, "0 1 68 0\n"}}, "action 68 does not exist"},
        {"action without effect", {{0, "0 1 50 0\n"}}, "action 50 does not exist"},
        {"unknown group condition", {{4, "0 3 27 0 1 1\n1 1 0 0\n"}}, "group condition 27 does not exist"},
        {"profile index", {{4, "0 3 1 100 1 1\n1 1 0 0\n"}}, "profile value 100 does not exist"},
        {"pilot variable in a group program", {{4, "0 4 0 0 1\n1 1 0 0\n"}}, "variable 0 does nothing in a group"},
        {"group variable in a pilot program", {{0, "0 4 20 0 1\n1 1 0 0\n"}}, "variable 20 does nothing in a pilot"},
        {"broadcast by a pilot", {{0, "0 7 6 0 1\n1 1 0 0\n"}}, "opcode 7 does nothing for a pilot"},
        {"waypoint action by a pilot", {{31, "0 10 1\n1 1 0 0\n"}}, "opcode 10 does nothing for a pilot"},
        {"loop without end", {{0, "0 2 3 1\n1 11 0\n"}}, "never ends the run"},
        {"loop through a call that may come straight back",
         {{0, "0 5 12 1 0\n"}, {12, "0 0 31 1 2\n1 1 0 2\n2 6 0\n"}}, "rdrivers.txt:2: a loop"},
        {"branch outside the driver", {{0, "0 0 5 1 7\n1 1 0 0\n"}}, "false branch 7 is outside its driver"},
        {"jump into a gap", {{0, "0 11 2\n3 1 0 0\n"}}, "jump target 2 names no instruction"},
        {"call of an undefined driver", {{0, "0 5 77 0 1\n1 1 0 0\n"}}, "driver 77 is not defined"},
        {"missing numbers", {{0, "0 1 3\n"}}, "opcode 1 needs 4 numbers"},
        {"opcode 13", {{0, "0 13 0\n1 1 0 0\n"}}, "opcode 13 is not an instruction"},
        {"radio line 0", {{0, "0 12 0 1\n1 1 0 0\n"}}, "radio line 0 does not exist"},
        {"calls that nest without end", {{0, "0 5 11 1 1\n1 1 0 0\n"}, {11, "0 5 12 1 1\n1 1 0 1\n"},
                                           {12, "0 5 11 1 1\n1 6 0\n"}},
         "calls 11 -> 12 -> 11 nest until the call stack is full"},
        {"driver nobody runs", {{12, "0 1 0 0\n"}}, "driver 12 is never run"},
        {"broadcast target runs as a pilot", {{4, "0 7 12 0 1\n1 1 0 0\n"}, {12, "0 7 6 0 1\n1 1 0 0\n"}},
         "opcode 7 does nothing for a pilot"},
    };
    for (const Case& c : cases) {
        DriverFiles files;
        std::vector<std::string> findings = Check(files, Script(c.bodies));
        bool found = false;
        // A match on part of the text is enough, so a case may leave out the file and line and may
        // draw further findings.
        for (const auto& f : findings) found = found || f.find(c.finding) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << ::testing::PrintToString(findings);
    }
}

namespace {

// `count` set instructions in a row from index `from`, each going on to the next.
std::string Sets(int from, int count) {
    std::string text;
    // The last instruction goes on to index from + count, which the caller has to supply. Sets(0,
    // 50) fills 0 to 49 and needs an instruction 50, making 51 in all.
    for (int i = from; i < from + count; ++i)
        text += std::to_string(i) + " 4 10 0 " + std::to_string(i + 1) + "\n";
    return text;
}

bool Finds(const std::vector<std::string>& findings, const std::string& what) {
    for (const auto& f : findings)
        if (f.find(what) != std::string::npos) return true;
    return false;
}

}  // namespace

// A path without a loop that is longer than the run's budget fails the run all the same:
// a group run stops after 51 instructions, a pilot run after 101.
TEST(DriverCheck, StraightPathsLongerThanTheRunBudget) {
    struct Case {
        const char* name;
        std::map<int, std::string> bodies;
        const char* finding;  // null: clean
    };
    // The lengths add up across calls. For 108: the call is 1, the callee 60 sets and a return,
    // 61, and the way on from the return point 45 sets and the ending act, 46. For the waypoint
    // action: 1, then 31 in driver 46, then 21 back in driver 4, together 53, though neither
    // driver alone passes 51.
    const Case cases[] = {
        {"a group driver of 51 instructions", {{4, Sets(0, 50) + "50 1 0 0\n"}}, nullptr},
        {"a group driver of 61 instructions", {{4, Sets(0, 60) + "60 1 0 0\n"}},
         ": a run from here can take 61 instructions before it ends: more than the 51 of a group run"},
        {"a pilot driver of 101 instructions", {{0, Sets(0, 100) + "100 1 0 0\n"}}, nullptr},
        {"a pilot driver of 102 instructions", {{0, Sets(0, 101) + "101 1 0 0\n"}}, "more than the 101 of a pilot run"},
        {"a long path after an act that ends the run",
         {{0, "0 1 0 1\n" + Sets(1, 101) + "102 1 0 0\n"}}, "rdrivers.txt:3: a run from here can take 102"},
        {"a call whose callee and return point together are too long",
         {{0, "0 5 12 0 1\n" + Sets(1, 45) + "46 1 0 0\n"}, {12, Sets(0, 60) + "60 6 0\n"}},
         "a run from here can take 108 instructions"},
        {"the waypoint action's driver counts into the group's run",
         {{4, "0 10 1\n" + Sets(1, 20) + "21 1 0 0\n"}, {46, Sets(0, 30) + "30 6 0\n"}},
         "more than the 51 of a group run"},
    };
    for (const Case& c : cases) {
        DriverFiles files;
        std::vector<std::string> findings = Check(files, Script(c.bodies));
        // A null finding demands an empty list, not just the absence of a budget finding, so the
        // limits of 51 and 101 are tested as still allowed.
        if (c.finding) EXPECT_TRUE(Finds(findings, c.finding)) << c.name << ": " << ::testing::PrintToString(findings);
        else EXPECT_TRUE(findings.empty()) << c.name << ": " << ::testing::PrintToString(findings);
    }

    // A maneuver program of 200 jumps in a row.
    DriverFiles files;
    testsupport::ProfileXref x;
    x.profileFiles = {"jumps.prf"};
    files.Write("profxref.txt", x.Build());
    files.Write("jumps.prf", "0\n");
    std::string jumps;
    for (int i = 0; i < 199; ++i) jumps += std::to_string(i) + " 11 " + std::to_string(i + 1) + "\n";
    files.Write("jumps.MVR", jumps + "199 1 0 0\n");
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    const std::vector<std::string> findings = Check(files, Script({}));
    EXPECT_TRUE(Finds(findings, "jumps.MVR:1: a run from here can take 200 instructions"))
        << ::testing::PrintToString(findings);
}

// The counterpart of the loop through a call above: here driver 12 acts, which ends the run,
// before it can return, so each pass round the loop takes a new run.
TEST(DriverCheck, ALoopThroughACallThatAlwaysEndsTheRunIsFine) {
    DriverFiles files;
    std::vector<std::string> findings = Check(files, Script({{0, "0 5 12 1 0\n"}, {12, "0 1 0 1\n1 6 0\n"}}));
    EXPECT_TRUE(findings.empty()) << ::testing::PrintToString(findings);
}

TEST(DriverCheck, MissingDriversAndManeuverCalls) {
    DriverFiles files;
    // Written by hand because Script would fill in the missing drivers. The finding is compared
    // whole and has no line number, as an undefined driver has no line.
    files.Write("rdrivers.txt", "0\n0 1 0 0\n.\n");
    CompileDrivers("rdrivers.txt");
    std::vector<std::string> findings = CheckDriverPrograms();
    EXPECT_NE(std::find(findings.begin(), findings.end(), "rdrivers.txt: driver 45 is not defined"), findings.end());

    DriverFiles maneuvers;
    testsupport::ProfileXref x;
    x.profileFiles = {"loop.prf"};
    maneuvers.Write("profxref.txt", x.Build());
    // Reaction time 2 does not exist: variable 16 takes 0 or 1.
    maneuvers.Write("loop.prf", "2\n");
    // Driver 45 is defined in the default script, so the first finding is about the call itself.
    // The set instruction's operand is 0, yet the finding reports 2, the value in loop.prf.
    maneuvers.Write("loop.MVR", "0 5 45 0 1\n1 4 16 0 2\n2 6 0\n");
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    findings = Check(maneuvers, Script({}));
    // Stops the test before the indexing below if the list is shorter, and shows that the default
    // drivers add nothing of their own.
    ASSERT_EQ(findings.size(), 2u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0], "loop.MVR:1: a maneuver program cannot call a driver: calls start in the driver program");
    EXPECT_EQ(findings[1], "loop.MVR:2: variable 16 takes reaction time 0 or 1; profile loop.prf gives 2");
}

namespace {

// The authored driver files, copied into the test's support folder.
void CopyAuthoredDrivers(DriverFiles& files) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SKYREN_SOURCE_DIR) + "/data/drivers")) {
        // Binary mode, so that the bytes are copied as they are, line ends included.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.Write(entry.path().filename().string(), text.str());
    }
}

bool Refused() {
    // A refusal counts only if nothing stays half loaded: besides the fatal status and its
    // message, the instruction, profile and formation counts must all be back at zero.
    return g_StartupStatus == kStatusFatal && g_StartupMessageId == kDriverLoadMessage && g_driverStart[0] == 0 &&
           g_driverInstrCount == 0 && g_profileCount == 0 && g_formationCount == 0;
}

}  // namespace

TEST(DriverLoad, TheAuthoredProgramsLoadAndPassTheChecker) {
    DriverFiles files;
    CopyAuthoredDrivers(files);
    ASSERT_TRUE(LoadDriverPrograms()) << DriverLoadError();
    EXPECT_EQ(g_StartupStatus, kStatusOk);
    EXPECT_GT(g_driverInstrCount, 0);
    EXPECT_GT(g_profileCount, 0);
}

// A file that opens but cannot be read (here a folder of that name) refuses the programs as a
// missing one does; it never reads as an empty file.
TEST(DriverLoad, AFileThatCannotBeReadRefusesThePrograms) {
    for (const char* name : {"rdrivers.txt", "formatn.txt", "profxref.txt", "fighter.prf", "fighter.MVR"}) {
        // A fresh copy for each name, so that just one file is unreadable at a time.
        DriverFiles files;
        CopyAuthoredDrivers(files);
        // The copied file has to go first, since a folder cannot be created under a name that a
        // file holds.
        std::filesystem::remove(files.dir.path() / name);
        std::filesystem::create_directory(files.dir.path() / name);
        EXPECT_FALSE(LoadDriverPrograms()) << name;
        EXPECT_TRUE(Refused()) << name;
        const std::string& error = DriverLoadError();
        EXPECT_TRUE(error.find(name) != std::string::npos && error.find("cannot be read") != std::string::npos)
            << name << ": " << error;
    }
}

// A program that loads but would not fly (here an empty script, and one that lacks the fight
// driver) is refused at load with what the checker found, not started.
TEST(DriverLoad, AProgramWithFindingsIsRefused) {
    {
        DriverFiles files;
        CopyAuthoredDrivers(files);
        files.Write("rdrivers.txt", "");
        EXPECT_FALSE(LoadDriverPrograms());
        EXPECT_TRUE(Refused());
        EXPECT_NE(DriverLoadError().find("rdrivers.txt: driver 0 is not defined"), std::string::npos)
            << DriverLoadError();
        // With every driver missing there are more findings than the message spells out, so it
        // must also carry the note on the remainder.
        EXPECT_NE(DriverLoadError().find("more)"), std::string::npos) << DriverLoadError();
    }
    {
        DriverFiles files;
        CopyAuthoredDrivers(files);
        // Driver 0 calls 11, which neither the defaults nor this body define. The count of exactly
        // 1 below also needs the authored maneuver programs to give no findings beside this
        // script.
        files.Write("rdrivers.txt", Script({{0, "0 5 11 1 1\n1 1 0 0\n"}}));
        EXPECT_FALSE(LoadDriverPrograms());
        EXPECT_TRUE(Refused());
        EXPECT_NE(DriverLoadError().find("found 1 problem in"), std::string::npos) << DriverLoadError();
        EXPECT_NE(DriverLoadError().find("driver 11 is not defined"), std::string::npos) << DriverLoadError();
    }
}
