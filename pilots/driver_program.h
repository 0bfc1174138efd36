// The computer pilots' programs and the tables they read: the driver script "rdrivers.txt"
// compiled into one instruction array, the formations of "formatn.txt", and the combat
// profiles named by "profxref.txt" (one data file of 100 values and an optional maneuver
// program per profile, a default profile per aircraft type and a profile per match-up of
// two types). All these files live in the support data directory and are read once at
// start-up; a compile also writes a copy of the program to "aidriver.bin" for inspection.
//
// Loaders report failure the way every start-up loader does: g_StartupStatus 2 with
// message 5477 (core/error_state.h). DriverLoadError() then tells which file and line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One compiled instruction; 12 bytes in "aidriver.bin" (little-endian, fields in order).
struct DriverInstr {
    int16_t op = 0;  // opcode 0..12
    int16_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    int32_t d = 0;
};

// Opcodes.
enum DriverOpcode : int16_t {
    kOpTest = 0,           // condition a: pc = b when it holds, else c
    kOpActEnd = 1,         // action b, pc = a, the run ends
    kOpAct = 2,            // action b, pc = a
    kOpGroupTest = 3,      // group condition a against profile[d]: pc = b or c
    kOpSet = 4,            // variable b = profile[d], pc = a
    kOpCall = 5,           // call driver b (keep c), return to a
    kOpReturn = 6,
    kOpBroadcast = 7,      // every member calls driver b (keep c); pc = a
    kOpAllMembers = 8,     // group condition a holds for every member: pc = b or c
    kOpNoMember = 9,       // group condition a holds for no member: pc = b or c
    kOpWaypointAction = 10,
    kOpJump = 11,
    kOpRadio = 12,         // radio line b, pc = a
};
constexpr int kDriverOpcodeCount = 13;

constexpr int kDriverProgramSize = 1000;  // instructions of the driver program
constexpr int kManeuverProgramSize = 200; // instructions of one maneuver program
constexpr int kDriverCount = 80;          // driver numbers 0..79
constexpr int kProfileValueCount = 100;   // values of one combat profile
constexpr int kProfileTypeCount = 62;     // aircraft types of the profile tables

constexpr int32_t kDriverLoadMessage = 5477;  // "Error initializing combat profiles."

// The driver program, its start table and sizes (built by CompileDrivers).
extern DriverInstr g_driverProgram[kDriverProgramSize];
// Entries 0..79: first instruction of each driver (0 for a driver the script does not
// define); the entry after the highest defined driver holds the instruction count.
extern int32_t g_driverStart[kDriverCount + 1];
extern int32_t g_driverInstrCount;  // one more than the highest index used
extern int32_t g_highestDriver;

// Formations: offsets of the members from the leader, world units.
struct FormationSlot {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};
struct Formation {
    int32_t count = 0;
    std::string name;  // at most 10 characters
    std::vector<FormationSlot> slots;
};
extern std::vector<Formation> g_formations;
extern int32_t g_formationCount;

// Combat profiles, numbered from 0.
extern int32_t g_profileCount;
extern std::vector<std::vector<int32_t>> g_profileValues;        // 100 values each
extern std::vector<std::vector<DriverInstr>> g_maneuverPrograms; // empty: no program
extern std::vector<int8_t> g_typeProfile;    // 62 entries: default profile of each type
extern std::vector<int8_t> g_profileMatrix;  // 62 x 62: [own type * 62 + opponent type]

// What a compile learned about its source, for diagnostics and the program checker.
struct DriverSourceMap {
    std::string fileName;
    std::vector<int> line;        // per instruction index: source line, 0 for a gap
    std::vector<int> fieldCount;  // per instruction index: numbers given on the line
    std::vector<int> opcode;      // per instruction index: the opcode the line gave
    struct Driver {
        int number = 0;
        int first = 0;  // absolute index of its first instruction
        int end = 0;    // one past its highest index
        int headerLine = 0;
    };
    std::vector<Driver> drivers;  // in file order; a program of its own has one, number -1
};
// The source map of the last CompileDrivers, and of each loaded maneuver program with the
// profile's file names.
extern DriverSourceMap g_driverSourceMap;
// True when the compiled driver script defines driver `number`.
bool DriverDefined(int number);
extern std::vector<DriverSourceMap> g_maneuverSourceMaps;
extern std::vector<std::string> g_profileFileNames;

// Compiles "formatn.txt" and then the named driver script into `table` (the driver program
// when null) and writes "aidriver.bin". Failure: g_StartupStatus 2, message 5477.
void CompileDrivers(const std::string& scriptName, DriverInstr* table = nullptr);

// Parses one instruction line and stores it at base + its relative index. Returns the
// absolute index; -1 when the line does not start with two numbers; -2 (nothing stored)
// when the relative index is negative or the absolute index is not below `capacity`.
// An opcode above 12 stores nothing. `fields`, when given, receives the count of numbers
// the line gave for its opcode.
int ParseDriverLine(const char* line, DriverInstr* table, int capacity, int base, int* fields = nullptr);
constexpr int kParseNoNumbers = -1;
constexpr int kParseBadIndex = -2;

// Reads "profxref.txt" and every file it names. Failure: g_StartupStatus 2, message 5477.
void LoadProfileXref();
// Reads one profile data file; empty when it cannot be opened.
std::vector<int32_t> LoadProfileData(const std::string& fileName);
// Compiles one maneuver program at base 0 into `table` (200 entries). Returns the slots
// used (highest index + 1); 0 when the file does not exist; -1 (status 2 set) when a line
// is refused or the file cannot be read.
int CompileManeuverFile(const std::string& fileName, DriverInstr* table, DriverSourceMap* map = nullptr);
// Frees the profiles, maneuver programs and both profile tables.
void FreeDriverPrograms();
// Frees the formations (the simulation tables' release at program exit).
void FreeFormations();


// Checked look-ups of the profile tables: -1 when the type or the stored profile is not
// valid (the caller then uses no profile of its own choosing).
int DefaultProfileOfType(int type);
int MatchUpProfile(int ownType, int opponentType);
// The 100 values of profile p, or null when p is not a loaded profile.
const int32_t* ProfileValues(int p);
// The maneuver program of profile p (null when it has none or p is not valid) and its size.
const DriverInstr* ManeuverProgram(int p, int* size = nullptr);

// The file and line of the last load failure ("rdrivers.txt:12: driver number 80 is out of
// range"), empty when the last load succeeded.
const std::string& DriverLoadError();

// Records a refusal of the loaded programs found after loading (status 2, message 5477,
// `text` for DriverLoadError) and empties the driver program, its start table, the
// formations and the profiles, so that nothing of the refused programs can run.
void RefuseDriverPrograms(const std::string& text);

// The bytes of "aidriver.bin" for the current driver program.
std::string BuildDriverBinary();

// Every allocation of the loaders first asks this gate (bytes wanted); false makes the
// allocation fail as if memory had run out. Lets tests run out of memory on demand; an
// empty function (the default) allows everything.
void SetDriverAllocationGate(std::function<bool(size_t bytes)> gate);
