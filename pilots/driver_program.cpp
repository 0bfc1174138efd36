/*
 * Compiles the text scripts of the computer pilots into the tables the interpreters run.
 * CompileDrivers reads the formations and the numbered drivers; LoadProfileXref reads the
 * profiles, their maneuver programs and the tables that choose a profile by aircraft type. Both
 * kinds of program go through CompileProgramText and ParseDriverLine, which turn indices relative
 * to a driver into table slots and note the source line of each. Failures are recorded by Fail as
 * an error state and one text; each of the two loaders clears that text when it starts, so it has
 * to be read before the next load. The lookup functions at the end answer -1 or null for whatever
 * is not loaded.
 */
#include "pilots/driver_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/error_state.h"
#include "world/world_files.h"
#include "pilots/driver_text.h"

// The drivers lie one after another in this table, and g_driverStart gives the first slot of each.
DriverInstr g_driverProgram[kDriverProgramSize];
// The extra entry leaves room for the end of the program when the highest driver is 79.
int32_t g_driverStart[kDriverCount + 1];
int32_t g_driverInstrCount = 0;
int32_t g_highestDriver = 0;

std::vector<Formation> g_formations;
int32_t g_formationCount = 0;

int32_t g_profileCount = 0;
std::vector<std::vector<int32_t>> g_profileValues;
std::vector<std::vector<DriverInstr>> g_maneuverPrograms;
std::vector<int8_t> g_typeProfile;
// One row per own type, one column per opponent type: own type 3 against type 5 is at 3 * 62 + 5 =
// 191.
std::vector<int8_t> g_profileMatrix;

DriverSourceMap g_driverSourceMap;
std::vector<DriverSourceMap> g_maneuverSourceMaps;
std::vector<std::string> g_profileFileNames;

using driver_text::TextCursor;

namespace {

// Line buffer sizes of the files (line end included).
constexpr int kScriptLineBuffer = 255;
constexpr int kProfileLineBuffer = 256;
constexpr int kXrefLineBuffer = 1024;
constexpr int kFormationNameLength = 10;

std::string& LoadError() {
    static std::string error;
    return error;
}

std::function<bool(size_t)>& AllocationGate() {
    static std::function<bool(size_t)> gate;
    return gate;
}

// Without a gate each request passes. A gate that answers false makes the loaders take their
// out-of-memory paths.
bool MayAllocate(size_t bytes) { return !AllocationGate() || AllocationGate()(bytes); }

// Records a load failure: the start-up status ends start-up with message 5477.
void Fail(const std::string& file, int line, const std::string& what) {
    SetErrorState(kStatusFatal, kDriverLoadMessage);
    LoadError() = line > 0 ? file + ":" + std::to_string(line) + ": " + what : file + ": " + what;
}

// Numbers each opcode's line holds, index and opcode included.
int FormatFieldCount(int op) {
    // ParseDriverLine scans this many numbers and the source map keeps how many were found. An
    // opcode without a format counts its index and opcode only.
    switch (op) {
    case kOpTest: return 5;
    case kOpActEnd: case kOpAct: return 4;
    case kOpGroupTest: case kOpAllMembers: case kOpNoMember: return 6;
    case kOpSet: case kOpCall: case kOpBroadcast: return 5;
    case kOpReturn: case kOpWaypointAction: case kOpJump: return 3;
    case kOpRadio: return 4;
    default: return 2;
    }
}

int16_t I16(int32_t v) { return static_cast<int16_t>(v); }

enum class LineClass { Skip, Comment, End, Other };

// Judges by the first character alone: a '#' or '.' after a blank makes the line Other, and it is
// then read as numbers.
LineClass Classify(const std::string& piece) {
    if (piece.empty() || piece == "\n") return LineClass::Skip;
    if (piece[0] == '#') return LineClass::Comment;
    if (piece[0] == '.') return LineClass::End;
    return LineClass::Other;
}

void NoteInstruction(DriverSourceMap* map, int index, int line, int op, int fields) {
    if (!map) return;
    if (static_cast<int>(map->line.size()) <= index) {
        map->line.resize(index + 1, 0);
        map->fieldCount.resize(index + 1, 0);
        map->opcode.resize(index + 1, 0);
    }
    map->line[index] = line;
    map->fieldCount[index] = fields;
    map->opcode[index] = op;
}

std::string RefusalText(int result, int capacity) {
    if (result == kParseNoNumbers) return "an instruction line must start with its index and opcode";
    return "instruction index outside 0.." + std::to_string(capacity - 1) + " of the program";
}

// Reads "formatn.txt" into the formation table. False (failure recorded) on an allocation
// failure or a file that ends before its formations do.
bool ReadFormations() {
    // The file holds the number of formations, then for each one a line with its position count, a
    // line with its name and one line per position. Formations collect in a local vector that
    // replaces the global one after the last line, so a failure leaves the table empty.
    static const char* kName = "formatn.txt";
    g_formations.clear();
    g_formationCount = 0;
    std::string text;
    const driver_text::ReadResult read = driver_text::ReadSupportFile(kName, &text);
    if (read == driver_text::ReadResult::kMissing) return true;  // no formations
    if (read == driver_text::ReadResult::kUnreadable) {
        Fail(kName, 0, "cannot be read");
        return false;
    }
    TextCursor cursor(std::move(text));
    std::string piece;
    int line = 0;
    int32_t count = 0;
    if (!cursor.ReadLine(kScriptLineBuffer, &piece, &line) || driver_text::ScanInts(piece.c_str(), 1, &count) != 1 ||
        count < 0) {
        Fail(kName, line, "the first line must give the number of formations");
        return false;
    }
    std::vector<Formation> formations;
    try {
        // The gate is asked about the full count the file claims, while the reservation stops at
        // 64. A huge count therefore claims no memory before its lines have been read; the vector
        // grows as they arrive.
        if (!MayAllocate(static_cast<size_t>(count) * sizeof(Formation))) throw std::bad_alloc();
        formations.reserve(std::min<int32_t>(count, 64));
        for (int32_t f = 0; f < count; ++f) {
            Formation formation;
            int32_t positions = 0;
            if (!cursor.ReadLine(kScriptLineBuffer, &piece, &line) ||
                driver_text::ScanInts(piece.c_str(), 1, &positions) != 1 || positions < 0) {
                Fail(kName, line ? line : cursor.Line(), "formation " + std::to_string(f) + ": position count expected");
                return false;
            }
            if (!cursor.ReadLine(kScriptLineBuffer, &piece, &line)) {
                Fail(kName, cursor.Line(), "formation " + std::to_string(f) + ": name expected");
                return false;
            }
            while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.pop_back();
            formation.name = piece.substr(0, kFormationNameLength);
            formation.count = positions;
            if (!MayAllocate(static_cast<size_t>(positions) * sizeof(FormationSlot))) throw std::bad_alloc();
            formation.slots.reserve(std::min<int32_t>(positions, 256));
            for (int32_t p = 0; p < positions; ++p) {
                if (!cursor.ReadLine(kScriptLineBuffer, &piece, &line)) {
                    Fail(kName, cursor.Line(), "formation " + std::to_string(f) + ": position " + std::to_string(p) +
                                                   " expected");
                    return false;
                }
                // Numbers the line does not give count as 0.
                int32_t v[3] = {0, 0, 0};
                driver_text::ScanInts(piece.c_str(), 3, v);
                // The file holds doubled offsets; the quotient is rounded toward zero.
                formation.slots.push_back({v[0] / 2, v[1] / 2, v[2] / 2});
            }
            formations.push_back(std::move(formation));
        }
    } catch (const std::bad_alloc&) {
        Fail(kName, 0, "out of memory while reading the formations");
        return false;
    } catch (const std::length_error&) {
        Fail(kName, 0, "out of memory while reading the formations");
        return false;
    }
    g_formations = std::move(formations);
    g_formationCount = static_cast<int32_t>(g_formations.size());
    return true;
}

// Compiles a program's text. With `drivers` the text is a driver script of numbered drivers
// (starts go to `starts`); without, it is one program at base 0. Returns the slots used
// (highest index + 1; 0 for a program without instructions), -1 after a recorded failure.
int CompileProgramText(const std::string& text, const std::string& name, DriverInstr* table, int capacity,
                       bool drivers, int32_t* starts, DriverSourceMap* map) {
    // With `drivers` the loop alternates between waiting for a header and reading instructions. A
    // '.' line inside a driver ends that driver; a '.' where a header is due ends the script. A
    // maneuver program has no headers, so it starts inside its one program and the first '.' ends
    // it.
    TextCursor cursor(text);
    std::string piece;
    int line = 0;
    int base = 0, highest = 0;
    bool stored = false;
    bool inDriver = !drivers;
    DriverSourceMap::Driver current;
    if (map) {
        *map = DriverSourceMap();
        map->fileName = name;
    }
    // The next driver starts after the highest slot used so far, whatever order the lines came in.
    // A driver at base 10 with indices 0, 4 and 1 fills slots 10, 14 and 11; the next base is 15,
    // and 12 and 13 remain gaps.
    auto endDriver = [&] {
        inDriver = false;
        if (drivers) base = highest + 1;
        if (map) {
            current.end = std::max(current.first, drivers ? base : highest + 1);
            map->drivers.push_back(current);
        }
    };
    if (!drivers) current = {-1, 0, 0, 0};
    int highestDriver = 0;
    bool finished = false;
    while (!finished && cursor.ReadLine(kScriptLineBuffer, &piece, &line)) {
        LineClass kind = Classify(piece);
        if (kind == LineClass::Skip || kind == LineClass::Comment) continue;
        if (!inDriver) {
            if (kind == LineClass::End) {
                finished = true;
                break;
            }
            int32_t number = 0;
            if (driver_text::ScanInts(piece.c_str(), 1, &number) != 1) {
                Fail(name, line, "a driver header must start with the driver number");
                return -1;
            }
            if (number < 0 || number >= kDriverCount) {
                Fail(name, line, "driver number " + std::to_string(number) + " is out of range 0..79");
                return -1;
            }
            highestDriver = std::max<int>(highestDriver, number);
            // A driver number that occurs twice keeps the later start, while the source map lists
            // both.
            starts[number] = base;
            current = {number, base, base, line};
            inDriver = true;
            continue;
        }
        if (kind == LineClass::End) {
            if (!drivers) {
                finished = true;
                break;
            }
            endDriver();
            continue;
        }
        int fields = 0;
        // The returned index is already a table slot with the base added; a negative one is a
        // refusal code for RefusalText.
        int index = ParseDriverLine(piece.c_str(), table, capacity, base, &fields);
        if (index < 0) {
            Fail(name, line, RefusalText(index, capacity));
            return -1;
        }
        int32_t op = 0;
        int32_t two[2] = {0, 0};
        // The opcode is taken from the text again, because ParseDriverLine does not store one that
        // is out of range. The source map thus holds the number as written.
        if (driver_text::ScanInts(piece.c_str(), 2, two) == 2) op = two[1];
        NoteInstruction(map, index, line, op, fields);
        highest = std::max(highest, index);
        stored = true;
    }
    if (drivers) {
        // The end of the file closes a driver that has no '.' line of its own.
        if (inDriver) endDriver();
        // Marks the end of the program behind the highest driver: with drivers up to 71 it goes to
        // entry 72.
        starts[highestDriver + 1] = base;
        g_highestDriver = highestDriver;
        g_driverInstrCount = base;
        return base;
    }
    if (map) {
        current.end = stored ? highest + 1 : 0;
        map->drivers.push_back(current);
    }
    // `highest` starts at 0, so `stored` is needed to tell a program that uses slot 0 alone
    // (returns 1) from one without instructions (returns 0).
    return stored ? highest + 1 : 0;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x0102 in two bytes becomes
// 02 01.
void PutLE(std::string* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void WriteDriverBinary() {
    std::FILE* f = OpenWorldDataFile("aidriver.bin", "wb");
    if (!f) return;  // a copy for inspection only: nothing is lost without it
    std::string bytes = BuildDriverBinary();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Reads 100 numbers, a line each; a line without a number repeats the previous value.
std::vector<int32_t> ParseProfileValues(const std::string& text) {
    std::vector<int32_t> values(kProfileValueCount, 0);
    TextCursor cursor(text);
    std::string piece;
    int32_t previous = 0;
    // The last number also fills the entries after the end of a short file: with 40 lines, entries
    // 40 to 99 repeat entry 39. Until a first number is found the entries are 0.
    for (int i = 0; i < kProfileValueCount; ++i) {
        int32_t v = previous;
        if (cursor.ReadLine(kProfileLineBuffer, &piece) && driver_text::ScanInts(piece.c_str(), 1, &v) == 1)
            previous = v;
        values[i] = previous;
    }
    return values;
}

}  // namespace

// Scans the line twice: first for index and opcode, then for as many numbers as that opcode takes.
// Targets are relative to the driver and get `base` added; condition, action, variable, driver and
// profile numbers are stored as written. At base 100, a kOpTest line with index 2 and the operands
// -12, 3 and 7 fills slot 102 with a = -12, b = 103 and c = 107.
int ParseDriverLine(const char* line, DriverInstr* table, int capacity, int base, int* fields) {
    int32_t v[6] = {0, 0, 0, 0, 0, 0};
    if (fields) *fields = 0;
    if (driver_text::ScanInts(line, 2, v) < 2) return kParseNoNumbers;
    int32_t relative = v[0], op = v[1];
    // The index is checked before anything is stored: a negative index would land in an
    // earlier driver, one past the end outside the table.
    if (relative < 0 || relative >= capacity - base) return kParseBadIndex;
    // Cannot overflow, since `relative` is already known to be below capacity - base.
    int index = base + relative;
    // An unknown opcode is not refused here: the slot stays as it was, and the caller gets a valid
    // index and a field count of 2 to note in the source map.
    if (op < 0 || op >= kDriverOpcodeCount) {
        if (fields) *fields = 2;
        return index;
    }
    int want = FormatFieldCount(op);
    int got = driver_text::ScanInts(line, want, v);
    if (fields) *fields = got;
    DriverInstr& in = table[index];
    in.op = static_cast<int16_t>(op);
    // True when number k of the line was read, the index being number 0. A short line leaves the
    // remaining fields of the slot untouched, so the table has to be cleared before compiling.
    auto has = [&](int k) { return got > k; };
    switch (op) {
    case kOpTest:
        if (has(2)) in.a = I16(v[2]);
        if (has(3)) in.b = I16(v[3] + base);
        if (has(4)) in.c = I16(v[4] + base);
        break;
    case kOpActEnd:
    case kOpAct:
        // The action comes first on the line but goes to `b`, because `a` holds the slot to go on
        // with, as it does for set, call, broadcast and radio.
        if (has(2)) in.b = I16(v[2]);
        if (has(3)) in.a = I16(v[3] + base);
        break;
    case kOpGroupTest:
    case kOpAllMembers:
    case kOpNoMember:
        if (has(2)) in.a = I16(v[2]);
        // An index into the profile, so it gets no base; it is also the one operand that keeps 32
        // bits.
        if (has(3)) in.d = v[3];
        if (has(4)) in.b = I16(v[4] + base);
        if (has(5)) in.c = I16(v[5] + base);
        break;
    case kOpSet:
        if (has(2)) in.b = I16(v[2]);
        if (has(3)) in.d = v[3];
        if (has(4)) in.a = I16(v[4] + base);
        break;
    case kOpCall:
    case kOpBroadcast:
        if (has(2)) in.b = I16(v[2]);
        // The keep value of the call's frame: 0 lets a returning interrupt discard it.
        if (has(3)) in.c = I16(v[3]);
        if (has(4)) in.a = I16(v[4] + base);
        break;
    case kOpReturn:
        if (has(2)) in.a = I16(v[2]);
        break;
    case kOpWaypointAction:
    case kOpJump:
        if (has(2)) in.a = I16(v[2] + base);
        break;
    case kOpRadio:
        if (has(2)) in.b = I16(v[2]);
        if (has(3)) in.a = I16(v[3] + base);
        break;
    }
    return index;
}

// Returns nothing, so the outcome shows in the error state and in DriverLoadError(). Formations
// come first, and if they fail the script is not read and the program tables are not touched.
void CompileDrivers(const std::string& scriptName, DriverInstr* table) {
    LoadError().clear();
    if (!ReadFormations()) return;
    std::string text;
    if (const driver_text::ReadResult read = driver_text::ReadSupportFile(scriptName, &text);
        read != driver_text::ReadResult::kRead) {
        Fail(scriptName, 0, read == driver_text::ReadResult::kMissing ? "cannot be opened" : "cannot be read");
        return;
    }
    // Only the default table is cleared here. A caller's own table must arrive cleared, because
    // short lines and gaps leave its old contents standing. The driver starts and counts go to the
    // globals in either case.
    if (!table) {
        table = g_driverProgram;
        std::fill(std::begin(g_driverProgram), std::end(g_driverProgram), DriverInstr{});
    }
    std::fill(std::begin(g_driverStart), std::end(g_driverStart), 0);
    g_driverInstrCount = 0;
    g_highestDriver = 0;
    if (CompileProgramText(text, scriptName, table, kDriverProgramSize, true, g_driverStart, &g_driverSourceMap) < 0)
        return;
    WriteDriverBinary();
}

// Empties the drivers, the profiles and the formations together, so that no part of a refused set
// stays in use. `text` may be DriverLoadError() itself, since nothing changes that string before
// the assignment.
void RefuseDriverPrograms(const std::string& text) {
    std::fill(std::begin(g_driverProgram), std::end(g_driverProgram), DriverInstr{});
    std::fill(std::begin(g_driverStart), std::end(g_driverStart), 0);
    g_driverInstrCount = 0;
    g_highestDriver = 0;
    FreeDriverPrograms();
    FreeFormations();
    SetErrorState(kStatusFatal, kDriverLoadMessage);
    LoadError() = text;
}

// Layout: instruction count, highest driver and 80 starts at four bytes each, then 12 bytes per
// instruction. The head takes 328 bytes, so a program of 10 instructions gives 448.
std::string BuildDriverBinary() {
    std::string out;
    int32_t n = std::clamp<int32_t>(g_driverInstrCount, 0, kDriverProgramSize);
    PutLE(&out, static_cast<uint32_t>(n), 4);
    PutLE(&out, static_cast<uint32_t>(g_highestDriver), 4);
    for (int i = 0; i < kDriverCount; ++i) PutLE(&out, static_cast<uint32_t>(g_driverStart[i]), 4);
    for (int i = 0; i < n; ++i) {
        const DriverInstr& in = g_driverProgram[i];
        PutLE(&out, static_cast<uint16_t>(in.op), 2);
        PutLE(&out, static_cast<uint16_t>(in.a), 2);
        PutLE(&out, static_cast<uint16_t>(in.b), 2);
        PutLE(&out, static_cast<uint16_t>(in.c), 2);
        PutLE(&out, static_cast<uint32_t>(in.d), 4);
    }
    return out;
}

// An empty result means the file could not be read or memory was refused, and cannot be mistaken
// for data because a parsed file yields 100 values even when it is short. No failure is recorded
// here; LoadProfileXref does that with the line that named the file.
std::vector<int32_t> LoadProfileData(const std::string& fileName) {
    std::string text;
    if (driver_text::ReadSupportFile(fileName, &text) != driver_text::ReadResult::kRead) return {};
    if (!MayAllocate(kProfileValueCount * sizeof(int32_t))) return {};
    return ParseProfileValues(text);
}

// A missing file is no failure: it gives 0 like a file without instructions, and pilots with that
// profile then fly the script's driver 45.
int CompileManeuverFile(const std::string& fileName, DriverInstr* table, DriverSourceMap* map) {
    std::string text;
    const driver_text::ReadResult read = driver_text::ReadSupportFile(fileName, &text);
    if (read == driver_text::ReadResult::kMissing) return 0;
    if (read == driver_text::ReadResult::kUnreadable) {
        Fail(fileName, 0, "cannot be read");
        return -1;
    }
    return CompileProgramText(text, fileName, table, kManeuverProgramSize, false, nullptr, map);
}

// Frees the profile side only; the driver program and the formations stay. Pointers handed out by
// ProfileValues and ManeuverProgram end here, and a record that slept inside a maneuver program
// still holds one, so it must not run again without StartDriver.
void FreeDriverPrograms() {
    g_profileValues.clear();
    g_maneuverPrograms.clear();
    g_maneuverSourceMaps.clear();
    g_profileFileNames.clear();
    g_typeProfile.clear();
    g_profileMatrix.clear();
    g_profileCount = 0;
}

void FreeFormations() {
    g_formations.clear();
    g_formationCount = 0;
}

// Reads in file order: the number of profiles, a data file name for each, the number 62, a default
// profile per type, a heading line, and a matrix of 62 labelled rows. The two type tables are
// built locally and published at the end, and a failure on the way also drops the profiles loaded
// so far.
void LoadProfileXref() {
    static const char* kName = "profxref.txt";
    LoadError().clear();
    FreeDriverPrograms();
    std::string text;
    if (const driver_text::ReadResult read = driver_text::ReadSupportFile(kName, &text);
        read != driver_text::ReadResult::kRead) {
        Fail(kName, 0, read == driver_text::ReadResult::kMissing ? "cannot be opened" : "cannot be read");
        return;
    }
    TextCursor cursor(std::move(text));
    std::string piece;
    int line = 0;
    auto fail = [&](int at, const std::string& what) {
        FreeDriverPrograms();
        Fail(kName, at, what);
    };
    int32_t count = 0;
    if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line) || driver_text::ScanInts(piece.c_str(), 1, &count) != 1 ||
        count < 0) {
        return fail(line, "the first line must give the number of profiles");
    }
    if (!MayAllocate(static_cast<size_t>(count) * 2 * sizeof(void*)))
        return fail(line, "out of memory for " + std::to_string(count) + " profiles");

    std::vector<DriverInstr> scratch(kManeuverProgramSize);
    for (int32_t p = 0; p < count; ++p) {
        std::string name;
        if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line) || !driver_text::FirstWord(piece.c_str(), &name))
            return fail(line ? line : cursor.Line(), "profile " + std::to_string(p) + ": data file name expected");
        if (name.size() < 3)
            return fail(line, "profile file name \"" + name + "\" is shorter than three characters");
        std::vector<int32_t> values = LoadProfileData(name);
        if (values.empty()) return fail(line, "profile data file \"" + name + "\" cannot be read");
        g_profileValues.push_back(std::move(values));
        g_profileFileNames.push_back(name);

        // The last three characters are replaced: "ace.dat" leads to "ace.MVR". The length check
        // above keeps size() - 3 from wrapping around.
        std::string maneuverName = name.substr(0, name.size() - 3) + "MVR";
        // The scratch table serves each profile in turn, so instructions of the previous program
        // must not show through gaps or short lines.
        std::fill(scratch.begin(), scratch.end(), DriverInstr{});
        DriverSourceMap map;
        int used = CompileManeuverFile(maneuverName, scratch.data(), &map);
        if (used < 0) {  // the failure is recorded
            FreeDriverPrograms();
            return;
        }
        if (used > 0) {
            if (!MayAllocate(static_cast<size_t>(used) * sizeof(DriverInstr)))
                return fail(line, "out of memory for maneuver program \"" + maneuverName + "\"");
            g_maneuverPrograms.emplace_back(scratch.begin(), scratch.begin() + used);
        } else {
            // An empty entry keeps the programs in step with the profile numbers; ManeuverProgram
            // answers null for it.
            g_maneuverPrograms.emplace_back();
        }
        g_maneuverSourceMaps.push_back(std::move(map));
    }

    int32_t types = 0;
    if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line) || driver_text::ScanInts(piece.c_str(), 1, &types) != 1 ||
        types != kProfileTypeCount)
        return fail(line ? line : cursor.Line(), "the line after the profiles must read 62");
    if (!MayAllocate(kProfileTypeCount + kProfileTypeCount * kProfileTypeCount))
        return fail(line, "out of memory for the profile tables");
    std::vector<int8_t> typeProfile(kProfileTypeCount, 0);
    std::vector<int8_t> matrix(kProfileTypeCount * kProfileTypeCount, 0);
    // A stored profile number must name a loaded profile: the tables are used as indices.
    auto valid = [&](int32_t v) { return v >= 0 && v < count && v <= 127; };
    for (int t = 0; t < kProfileTypeCount; ++t) {
        int32_t v = 0;
        if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line) || driver_text::ScanInts(piece.c_str(), 1, &v) != 1)
            return fail(line ? line : cursor.Line(), "default profile of type " + std::to_string(t) + " expected");
        if (!valid(v))
            return fail(line, "default profile " + std::to_string(v) + " of type " + std::to_string(t) +
                                  " is not a profile 0.." + std::to_string(count - 1));
        // The cast loses nothing, because `valid` also limits the number to 127, the most an
        // int8_t holds.
        typeProfile[t] = static_cast<int8_t>(v);
    }
    // The heading is read to get past it; its text is not used.
    if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line)) return fail(cursor.Line(), "the matrix heading is missing");
    for (int own = 0; own < kProfileTypeCount; ++own) {
        std::string label;
        // The label appears in messages only. Rows belong to types by their order, so moving a row
        // changes its meaning whatever its label says.
        if (!cursor.ScanWord(&label))
            return fail(cursor.Line(), "matrix row " + std::to_string(own) + " is missing");
        for (int opponent = 0; opponent < kProfileTypeCount; ++opponent) {
            int32_t v = 0;
            // Taken before the scan, so a message names the line where the number was looked for.
            int at = cursor.Line();
            if (!cursor.ScanInt(&v))
                return fail(at, "matrix row " + label + ": " + std::to_string(kProfileTypeCount) + " numbers expected");
            if (!valid(v))
                return fail(at, "matrix row " + label + ", column " + std::to_string(opponent) + ": profile " +
                                    std::to_string(v) + " is not a profile 0.." + std::to_string(count - 1));
            matrix[own * kProfileTypeCount + opponent] = static_cast<int8_t>(v);
        }
        // Moves past the rest of the row's line, so that the next ScanWord meets the next label.
        // Text after the 62nd number is ignored.
        if (!cursor.ReadLine(kXrefLineBuffer, &piece, &line))
            return fail(cursor.Line(), "matrix row " + label + " does not end");
    }
    g_typeProfile = std::move(typeProfile);
    g_profileMatrix = std::move(matrix);
    // The lookup functions compare with this count, which FreeDriverPrograms set to 0, so they
    // find nothing until the load has succeeded.
    g_profileCount = count;
}

int DefaultProfileOfType(int type) {
    if (type < 0 || type >= kProfileTypeCount || static_cast<int>(g_typeProfile.size()) != kProfileTypeCount)
        return -1;
    int p = g_typeProfile[type];
    return p >= 0 && p < g_profileCount ? p : -1;
}

// The result may go straight to ManeuverProgram, which takes -1 as "no program". The size check
// covers a table that is not loaded.
int MatchUpProfile(int ownType, int opponentType) {
    if (ownType < 0 || ownType >= kProfileTypeCount || opponentType < 0 || opponentType >= kProfileTypeCount ||
        static_cast<int>(g_profileMatrix.size()) != kProfileTypeCount * kProfileTypeCount)
        return -1;
    int p = g_profileMatrix[ownType * kProfileTypeCount + opponentType];
    return p >= 0 && p < g_profileCount ? p : -1;
}

// The table owns the values; the pointer is good until the profiles are freed or loaded again.
const int32_t* ProfileValues(int p) {
    if (p < 0 || p >= g_profileCount || p >= static_cast<int>(g_profileValues.size())) return nullptr;
    return g_profileValues[p].data();
}

// `size` is set to 0 before the checks, so it is right on the null paths too.
const DriverInstr* ManeuverProgram(int p, int* size) {
    if (size) *size = 0;
    if (p < 0 || p >= g_profileCount || p >= static_cast<int>(g_maneuverPrograms.size()) ||
        g_maneuverPrograms[p].empty())
        return nullptr;
    if (size) *size = static_cast<int>(g_maneuverPrograms[p].size());
    return g_maneuverPrograms[p].data();
}

const std::string& DriverLoadError() { return LoadError(); }

void SetDriverAllocationGate(std::function<bool(size_t bytes)> gate) { AllocationGate() = std::move(gate); }

// Looks in the source map because g_driverStart cannot tell: a start of 0 belongs to the first
// driver of the script as well as to numbers that were never defined.
bool DriverDefined(int number) {
    for (const DriverSourceMap::Driver& d : g_driverSourceMap.drivers)
        if (d.number == number) return true;
    return false;
}
