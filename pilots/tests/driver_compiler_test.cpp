/*
 * Compiles driver scripts from a temporary folder and checks the global program tables, the error
 * state and the bytes of aidriver.bin. The whole-script tests write their input through a
 * DriverFiles, call CompileDrivers and then read the globals; the DriverFiles must outlive those
 * checks, since its destructor frees the tables. Two tests use no files and hand single lines to
 * ParseDriverLine with a table of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "pilots/driver_program.h"
#include "pilots/tests/driver_files.h"
#include "testsupport/driver_writers.h"

using testsupport::DriverScript;

namespace {

// Assembles the value byte by byte, so the host's byte order does not matter. The cast to uint8_t
// comes first because a char of 0xFF may be negative and would set all the higher bits when
// widened.
int32_t Le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}
// Low byte first; the final cast brings negative values back: F3 FF gives 0xFFF3, which is -13.
int16_t Le16(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

bool SameInstr(const DriverInstr& x, const DriverInstr& y) {
    return x.op == y.op && x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

}  // namespace

TEST(DriverCompiler, DriversInAnyOrderGetTheirStartsAndTheBinaryHoldsThem) {
    DriverFiles files;
    files.Write("rdrivers.txt", DriverScript()
                                    .Comment("three drivers out of order")
                                    .Driver(4, "first in the file")
                                    .Act(0, 6, 1)
                                    .ActEnd(1, 0, 0)
                                    .End()
                                    .Driver(0)
                                    .Jump(0, 0)
                                    .End()
                                    .Driver(79)
                                    .Set(0, 10, 3, 1)
                                    .Return(1)
                                    .End()
                                    .Text());
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    EXPECT_EQ(g_driverStart[4], 0);
    // Slots are handed out in file order, not by driver number: driver 4 fills slots 0 and 1,
    // driver 0 takes 2, driver 79 takes 3 and 4.
    EXPECT_EQ(g_driverStart[0], 2);
    EXPECT_EQ(g_driverStart[79], 3);
    EXPECT_EQ(g_driverStart[80], 5);  // the end marker, which the binary does not hold
    EXPECT_EQ(g_driverInstrCount, 5);
    EXPECT_EQ(g_highestDriver, 79);
    // Targets are relocated to absolute indices.
    EXPECT_EQ(g_driverProgram[2].a, 2);
    // The script gives target 1 relative to its driver, which starts at slot 3, so 3 + 1 = 4 is
    // stored; d is kept as written.
    EXPECT_EQ(g_driverProgram[3].a, 4);
    EXPECT_EQ(g_driverProgram[3].d, 3);

    std::string bin = files.dir.Read("aidriver.bin");
    // An 8-byte header, 80 starts of 4 bytes and 5 instructions of 12 bytes, so the records begin
    // at offset 328.
    ASSERT_EQ(bin.size(), 8u + 320u + 12u * 5u);
    EXPECT_EQ(Le32(bin, 0), 5);
    EXPECT_EQ(Le32(bin, 4), 79);
    EXPECT_EQ(Le32(bin, 8 + 4 * 0), 2);
    EXPECT_EQ(Le32(bin, 8 + 4 * 4), 0);
    EXPECT_EQ(Le32(bin, 8 + 4 * 79), 3);
    // Record 1: act and end, action 0, next 0 -> 01 00 | 00 00 | 00 00 | 00 00 | 00 00 00 00
    const char record1[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bin.substr(328 + 12, 12), std::string(record1, 12));
    // Record 3: set, b = 10, d = 3, a = 4.
    const char record3[12] = {4, 0, 4, 0, 10, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(bin.substr(328 + 36, 12), std::string(record3, 12));
}

TEST(DriverCompiler, GapsKeepTheZeroInstructionAndTheNextDriverStartsAfterThem) {
    DriverFiles files;
    files.Write("rdrivers.txt",
                DriverScript().Driver(1).Act(0, 3, 1).Act(1, 3, 5).ActEnd(5, 0, 0).End().Driver(2).Return(0).Text());
    CompileDrivers("rdrivers.txt");  // the last driver ends with the file
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    // Driver 1 writes only slots 0, 1 and 5. The next start is one past the highest slot used, 5 +
    // 1 = 6, and not the number of lines.
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(SameInstr(g_driverProgram[i], DriverInstr{})) << i;
    EXPECT_EQ(g_driverStart[2], 6);
    EXPECT_EQ(g_driverStart[3], 7);
    EXPECT_EQ(g_driverInstrCount, 7);
}

TEST(DriverCompiler, EachOpcodeStoresItsFieldsAndMissingNumbersKeepThePreviousValue) {
    struct Case {
        const char* line;
        DriverInstr want;
    };
    // base 100; the slot starts as {op 9, a 1, b 2, c 3, d 4}.
    const Case cases[] = {
        {"0 0 -7 2 3", {0, -7, 102, 103, 4}},
        {"0 1 25 4", {1, 104, 25, 3, 4}},
        {"0 2 6 1", {2, 101, 6, 3, 4}},
        {"0 3 -13 40 5 6", {3, 13 - 26, 105, 106, 40}},
        {"0 4 10 17 1", {4, 101, 10, 3, 17}},
        {"0 5 45 1 2", {5, 102, 45, 1, 4}},
        {"0 6 9", {6, 9, 2, 3, 4}},  // not relocated
        {"0 7 12 0 3", {7, 103, 12, 0, 4}},
        {"0 8 1 50 2 3", {8, 1, 102, 103, 50}},
        {"0 9 1 50 2 3", {9, 1, 102, 103, 50}},
        {"0 10 1", {10, 101, 2, 3, 4}},
        {"0 11 0", {11, 100, 2, 3, 4}},
        {"0 12 353 1", {12, 101, 353, 3, 4}},
        {"0 3 7", {3, 7, 2, 3, 4}},             // numbers after the first three are not required
        {"0 0 5 1 ; comment", {0, 5, 101, 3, 4}},  // text after the numbers is not read
        {"0 13 1 2 3", {9, 1, 2, 3, 4}},        // no such opcode: the slot stays as it was
    };
    for (const Case& c : cases) {
        // Index 0 on base 100 is the last of the 101 entries. With so large a base a relocated
        // operand stands out from a copied one: 2 becomes 102.
        DriverInstr table[101];
        table[100] = {9, 1, 2, 3, 4};
        // The result is the absolute slot, even for opcode 13, whose line changes nothing.
        EXPECT_EQ(ParseDriverLine(c.line, table, 101, 100), 100) << c.line;
        EXPECT_TRUE(SameInstr(table[100], c.want))
            << c.line << " -> " << table[100].op << " " << table[100].a << " " << table[100].b << " " << table[100].c
            << " " << table[100].d;
    }
}

TEST(DriverCompiler, AnIndexOutsideTheProgramIsRefusedBeforeAnythingIsStored) {
    DriverInstr before{2, 7, 6, 0, 0};
    struct Case {
        const char* line;
        int base;
        int result;
    };
    // With base 5, index -1 means slot 4, which is inside the table but ahead of the driver, so a
    // check against the table's bounds alone would let it through.
    const Case cases[] = {
        {"-1 1 6 0", 5, kParseBadIndex},     // would land in the driver before
        {"995 1 6 0", 5, kParseBadIndex},    // base + index = 1000
        {"994 1 6 0", 5, 999},               // the last slot
        {"7", 5, kParseNoNumbers},
        {"abc 1 2", 5, kParseNoNumbers},
    };
    for (const Case& c : cases) {
        // A heap table of exactly 1000 entries: a store past its end is caught.
        std::vector<DriverInstr> table(kDriverProgramSize, before);
        EXPECT_EQ(ParseDriverLine(c.line, table.data(), kDriverProgramSize, c.base), c.result) << c.line;
        for (int i = 0; i < kDriverProgramSize; ++i) {
            if (i == c.result) continue;
            EXPECT_TRUE(SameInstr(table[i], before)) << c.line << " changed " << i;
        }
    }
}

TEST(DriverCompiler, RefusedScriptsEndStartUpWithTheProfileMessage) {
    struct Case {
        const char* name;
        std::string script;
        const char* error;
    };
    const Case cases[] = {
        {"driver 80", "80\n0 6 0\n.\n", "rdrivers.txt:1: driver number 80"},
        {"negative driver", "-1\n0 6 0\n.\n", "rdrivers.txt:1: driver number -1"},
        {"header without number", "fighter\n0 6 0\n.\n", "rdrivers.txt:1: a driver header"},
        {"instruction without opcode", "3\n# a comment\n\n0\n.\n", "rdrivers.txt:4: an instruction line"},
        {"index 1000", "0\n999 6 0\n.\n1\n0 6 0\n.\n", "rdrivers.txt:5: instruction index"},
        {"negative index", "0\n0 6 0\n1 6 0\n.\n1\n-2 6 0\n.\n", "rdrivers.txt:6: instruction index"},
    };
    for (const Case& c : cases) {
        DriverFiles files;
        files.Write("rdrivers.txt", c.script);
        CompileDrivers("rdrivers.txt");
        EXPECT_TRUE(files.Failed()) << c.name;
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the message and leaves the rest open.
        EXPECT_EQ(DriverLoadError().rfind(c.error, 0), 0u) << c.name << ": " << DriverLoadError();
    }
    DriverFiles files;
    CompileDrivers("rdrivers.txt");
    EXPECT_TRUE(files.Failed()) << "a missing script";
}

TEST(DriverCompiler, ANegativeIndexDoesNotOverwriteTheDriverBefore) {
    DriverFiles files;
    // Driver 1 starts at slot 2, so its index -1 points at slot 1, the last instruction of driver
    // 0.
    files.Write("rdrivers.txt", DriverScript().Driver(0).Act(0, 3, 1).ActEnd(1, 24, 0).End().Driver(1).Line("-1 11 0").Text());
    CompileDrivers("rdrivers.txt");
    EXPECT_TRUE(files.Failed());
    // These checks rely on a failed compile leaving the instructions it has already stored in the
    // table.
    EXPECT_EQ(g_driverProgram[1].op, kOpActEnd);
    EXPECT_EQ(g_driverProgram[1].b, 24);
}

TEST(DriverCompiler, LineEndsAndLongLines) {
    DriverFiles files;
    // CR LF line ends; a line of only CR LF is an empty line; a header with a title.
    files.Write("rdrivers.txt", "# comment\r\n\r\n3 climb out\r\n0 2 6 1\r\n1 1 0 0\r\n.\r\n.\r\n9\r\n0 6 0\r\n");
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    EXPECT_EQ(g_driverStart[3], 0);
    // Had driver 9 been read, it would start at slot 2.
    EXPECT_EQ(g_driverStart[9], 0);  // after the script's end line nothing is read
    EXPECT_EQ(g_driverStart[4], 2);  // the end marker
    // A comment longer than the line buffer continues as a line of its own, which is read
    // as a header: "x..." has no number.
    DriverFiles longFiles;
    // The lines after the comment are a valid script by themselves, so the failure can only come
    // from the overlong comment.
    longFiles.Write("rdrivers.txt", "#" + std::string(300, 'x') + "\n1\n0 6 0\n.\n");
    CompileDrivers("rdrivers.txt");
    EXPECT_TRUE(longFiles.Failed());
}

TEST(DriverCompiler, Formations) {
    DriverFiles files;
    files.Write("formatn.txt", testsupport::BuildFormationFile({
                                   {"finger four", {{0, 0, 0}, {7, -7, 3}, {-40, -41, 0}}},
                                   {"a name that is long", {{100, 0, -1}}},
                               }));
    files.Write("rdrivers.txt", "0\n0 6 0\n.\n");
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    ASSERT_EQ(g_formationCount, 2);
    // Names are cut to 10 characters.
    EXPECT_EQ(g_formations[0].name, "finger fou");
    ASSERT_EQ(g_formations[0].count, 3);
    // Slots hold half of the numbers given above, cut toward zero: 7 gives 3, -7 gives -3 and -1
    // gives 0. Rounding down would give -4 and -1 for the last two.
    EXPECT_EQ(g_formations[0].slots[1].x, 3);
    EXPECT_EQ(g_formations[0].slots[1].y, -3);
    EXPECT_EQ(g_formations[0].slots[1].z, 1);
    EXPECT_EQ(g_formations[0].slots[2].y, -20);
    EXPECT_EQ(g_formations[1].slots[0].z, 0);

    // The second DriverFiles takes over the file opener and frees the formations loaded above. Its
    // folder gets no formatn.txt, which is allowed, whereas a missing script is an error.
    DriverFiles none;
    none.Write("rdrivers.txt", "0\n0 6 0\n.\n");
    CompileDrivers("rdrivers.txt");
    EXPECT_EQ(g_StartupStatus, kStatusOk);
    EXPECT_EQ(g_formationCount, 0);
}

TEST(DriverCompiler, AFormationFileThatCannotBeReadIsReported) {
    struct Case {
        const char* name;
        std::string text;
        bool runOutOfMemory;
    };
    // The first text is complete, so only the refused allocation can make it fail. The second
    // announces two formations and holds one; the count must still end at 0 instead of keeping the
    // one that was there.
    const Case cases[] = {
        {"out of memory", "1\n2\nvic\n0 0 0\n10 10 0\n", true},
        {"ends early", "2\n1\nvic\n0 0 0\n", false},
        {"no count", "formations\n", false},
    };
    for (const Case& c : cases) {
        DriverFiles files;
        files.Write("formatn.txt", c.text);
        files.Write("rdrivers.txt", "0\n0 6 0\n.\n");
        // Refuses every size; the destructor of files removes the gate before the next case.
        if (c.runOutOfMemory) SetDriverAllocationGate([](size_t) { return false; });
        CompileDrivers("rdrivers.txt");
        EXPECT_TRUE(files.Failed()) << c.name;
        EXPECT_EQ(DriverLoadError().rfind("formatn.txt", 0), 0u) << c.name << ": " << DriverLoadError();
        EXPECT_EQ(g_formationCount, 0) << c.name;
    }
}

// Seeded random scripts: what the binary holds reads back as the program compiled.
TEST(DriverCompiler, TheBinaryReadsBackAsTheCompiledProgram) {
    std::mt19937 random(1801);
    for (int round = 0; round < 20; ++round) {
        DriverFiles files;
        DriverScript script;
        std::uniform_int_distribution<int> count(1, 12), number(-300, 300), op(0, 12);
        std::vector<int> drivers(kDriverCount);
        for (int i = 0; i < kDriverCount; ++i) drivers[i] = i;
        // Shuffling the full list of numbers gives random drivers without using one twice.
        std::shuffle(drivers.begin(), drivers.end(), random);
        int driverCount = count(random);
        for (int k = 0; k < driverCount; ++k) {
            script.Driver(drivers[k]);
            int n = count(random);
            // Indices run from 0 without gaps, and at most 12 drivers of 12 lines make 144
            // instructions, well within the program's 1000 slots.
            for (int i = 0; i < n; ++i) {
                std::string line = std::to_string(i) + " " + std::to_string(op(random));
                for (int f = 0; f < 4; ++f) line += " " + std::to_string(number(random));
                script.Line(line);
            }
            script.End();
        }
        files.Write("rdrivers.txt", script.Text());
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        std::string bin = files.dir.Read("aidriver.bin");
        ASSERT_EQ(bin, BuildDriverBinary());
        int32_t n = Le32(bin, 0);
        ASSERT_EQ(n, g_driverInstrCount);
        EXPECT_EQ(Le32(bin, 4), g_highestDriver);
        for (int d = 0; d < kDriverCount; ++d) EXPECT_EQ(Le32(bin, 8 + 4 * d), g_driverStart[d]);
        for (int i = 0; i < n; ++i) {
            // A record is op, a, b and c in 16 bits each, then d in 32 bits: 4 * 2 + 4 = 12 bytes.
            size_t at = 328 + 12 * i;
            DriverInstr read{Le16(bin, at), Le16(bin, at + 2), Le16(bin, at + 4), Le16(bin, at + 6), Le32(bin, at + 8)};
            EXPECT_TRUE(SameInstr(read, g_driverProgram[i])) << "round " << round << " index " << i;
        }
    }
}
