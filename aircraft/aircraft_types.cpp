// The aircraft type catalogue and the reader of its data file.
//
// File format (plain text, one statement per line, '#' starts a comment):
//
//   type <n>                      begins the block of type n (0..61); every type once
//   capabilities <word>           the capability word (decimal or 0x hex)
//   sound <word>                  the sound class word (decimal or 0x hex; 0 when absent)
//   crew <code>...                crew station codes 1..20 in order, or "crew none"
//   guns none                     the type has no gun-station list
//   gunstation <17 numbers>       muzzle x y z (software), x y z (hardware), azimuth,
//                                 elevation, traverse low, high, elevation low, high,
//                                 three sight offsets, gun spacing, flags
//   stage <4 numbers>             a gun stage of the last gunstation
//   data none | data same <n>     no flight data, or the record of type n
//   <field> <values>              a flight-data field (all of them but the optional
//                                 staticThrust, or none with "data")
//   end                           closes the block
//
// A damaged file is rejected as a whole; the message names the line.
#include "aircraft/aircraft_types.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

namespace {

// The built-in English display names (string ids 20100.., see PlaneTypeNameId); a language
// library replaces them through SetPlaneNameLoader.
const char* const kPlaneTypeNames[kPlaneTypeCount] = {
    "King Kong", "Boss", "P-51D Mustang", "A6M5  Zero", "ME262 Sturmvogel",
    "Spitfire Mk IX", "Bf109F-4 Franz", "Focke Wulf 190A8", "P-38J Lightning", "Jeep",
    "B-17G Flying Fortress", "B-25J Mitchell", "A-26B Invader", "Ack Ack", "Fokker Dr1",
    "Sopwith Camel", "Spad XIII", "Fokker DVII", "F4U-1 Corsair", "Human",
    "Parachute", "C-47 Gooney Bird", "F-86F", "MiG-15", "KI-84 Frank",
    "Yak-9D", "Mosquito Mk XVI", "Brisfit F2B", "G4M2 Betty", "Junkers JU88A4",
    "T-34 Tank", "T-34 Turret", "Flakpanzer IV", "Flakpanzer IV Turret", "Truck",
    "Train", "P-47D Jug", "F6F-3 Hellcat", "N1K1 George", "Bf109G-2 Gustav",
    "F4F-3 Wildcat", "Focke Wulf 190A3", "Focke Wulf 190A4", "Focke Wulf 190D9", "Bf109E-3 Emil",
    "Spitfire Mk I", "Spitfire Mk V", "Hawker Hurricane I", "Hawker Hurricane IIb",
    "IL2m3 Shturmovik",
    "Junkers JU87B", "Lavochkin La5-FN", "Me110", "TBF Avenger", "P-40E Kittyhawk",
    "P-51B", "Bf109K-4", "B5N Kate", "D3A1 Val", "D3A2 Val",
    "KI-43 Oscar", "A6M2 Zero",
};

// Turns an id back into a type by trying PlaneTypeNameId on each type, so the id rule lives in one
// place. The ids have a gap: type 49 is 20149 and type 50 is 20151, so 20150 matches no type and
// gives false, with `text` left as it was.
bool DefaultNameLoader(int id, std::string* text) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        if (PlaneTypeNameId(t) == id) {
            *text = kPlaneTypeNames[t];
            return true;
        }
    }
    return false;
}

// Holds a callable function at all times, because SetPlaneNameLoader swaps a null argument for the
// default. LoadPlaneTypeName relies on this and calls it without a test.
StringLoaderFn g_nameLoader = DefaultNameLoader;

// The loaded catalogue: the records are owned here; entries point into `records`.
struct Catalogue {
    // Each record has its own allocation, so growth of the vector moves only the owning pointers.
    // The raw `data` pointers in `entries` would dangle if the records were stored here by value.
    std::vector<std::unique_ptr<PlaneData>> records;
    std::array<PlaneTypeEntry, kPlaneTypeCount> entries;
};

// Null until the first parse succeeds, and then replaced only as a whole. A replacement frees the
// earlier records, so pointers and references handed out by the getters must not be kept across a
// later parse.
std::unique_ptr<Catalogue> g_catalogue;
const PlaneTypeEntry kEmptyEntry{};
// Kept apart from the catalogue, so installed shapes stay in place when a catalogue is loaded or
// replaced. The pointers are not owned.
std::array<const PlaneShape*, kPlaneTypeCount> g_shapes{};

// ---- flight-data fields -------------------------------------------------------------

enum class Width { I16, U16, I32, U8 };

// One row tells Statement all it needs for a field: the keyword to match, how many values to read,
// the limits to test and how to store them. The limits must fit the member's own type, because
// `store` narrows the value with a plain cast.
struct FieldDesc {
    const char* name;
    int count;        // values on the line
    Width width;
    int64_t minValue;  // every value must lie in minValue..maxValue
    int64_t maxValue;
    void (*store)(PlaneData& d, int index, int64_t v);
    bool optional = false;  // may be left out of a block (the field keeps 0)
};

constexpr int64_t kI16Min = INT16_MIN, kI16Max = INT16_MAX;
constexpr int64_t kI32Min = INT32_MIN, kI32Max = INT32_MAX;

// `#f` makes the file's keyword out of the member's name, so renaming a member of PlaneData also
// renames the statement expected in the data file. The lambda captures nothing, which lets it
// convert to the plain function pointer in FieldDesc.
#define SCALAR(f, w, lo, hi) \
    {#f, 1, Width::w, lo, hi, [](PlaneData& d, int, int64_t v) { d.f = static_cast<decltype(d.f)>(v); }}
// The cast is fixed to int16_t, so this form suits only arrays of that element type. `n` must not
// exceed the member's length, since `store` indexes without a check.
#define ARRAY(f, n, w, lo, hi) \
    {#f, n, Width::w, lo, hi, [](PlaneData& d, int i, int64_t v) { d.f[i] = static_cast<int16_t>(v); }}

// Fields in record order. Values used as divisors by the flight model must be positive, so
// the lower limits of those fields are 1 (a file with 0 there is rejected, never divided by).
const FieldDesc kFields[] = {
    SCALAR(emptyWeight, U16, 1, 65535),
    SCALAR(fuelCapacity, I32, 1, kI32Max),
    SCALAR(fuelBurn, I16, 0, kI16Max),
    SCALAR(stallSpeed, I16, 1, kI16Max),
    SCALAR(topSpeed, I16, 1, kI16Max),
    ARRAY(powerByAltitude, 10, I16, 0, kI16Max),
    SCALAR(wingArea, I16, 1, kI16Max),
    SCALAR(inducedDrag, I16, 1, kI16Max),
    SCALAR(ramFactor, I16, 0, kI16Max),
    SCALAR(engines, I16, 1, 6),
    SCALAR(superchargerKind, I16, 0, 3),
    SCALAR(torqueFactor, I16, kI16Min, kI16Max),
    SCALAR(yawDamping, I16, 1, kI16Max),
    SCALAR(spinRateDivisor, I16, 1, kI16Max),
    SCALAR(propEfficiency, I16, 1, kI16Max),
    SCALAR(propSpeedLow, I16, 1, kI16Max),
    SCALAR(propSpeedHigh, I32, 1, kI32Max),
    SCALAR(rudderPower, I16, 0, kI16Max),
    SCALAR(controlSpeed, I16, 1, kI16Max),
    SCALAR(deadEngineYaw, I16, 0, kI16Max),
    SCALAR(gearCycleTicks, I16, 0, kI16Max),
    SCALAR(flapRate, I16, 1, kI16Max),
    SCALAR(jetThrust, I16, 0, kI16Max),
    SCALAR(maxAoa, I16, 1, 900),
    SCALAR(zeroLiftAoa, I16, -900, 900),
    SCALAR(elevatorUp, I16, 0, kI16Max),
    SCALAR(elevatorDown, I16, kI16Min, 0),
    SCALAR(defaultStores, I16, 0, 255),
    SCALAR(gearHeightIn, I16, -255, 255),
    SCALAR(baseDrag, I16, 1, kI16Max),
    SCALAR(thrustScale, I16, 0, kI16Max),
    SCALAR(maxLift, I16, 1, kI16Max),
    SCALAR(boostBonus, I16, 0, kI16Max),
    SCALAR(boostTicks, I32, 0, kI32Max),
    SCALAR(boostKind, I16, 0, 2),
    SCALAR(controlKind, I16, kI16Min, kI16Max),
    SCALAR(controlScaleY, I16, kI16Min, kI16Max),
    SCALAR(controlScaleX, I16, kI16Min, kI16Max),
    SCALAR(maxDynPressure, I32, 1, kI32Max),
    SCALAR(criticalMach, I16, 1, 99),
    SCALAR(machDragTerm, I16, 0, kI16Max),
    SCALAR(gearMaxPressure, I32, 0, kI32Max),
    SCALAR(flapMaxPressure1, I32, 0, kI32Max),
    SCALAR(flapMaxPressure2, I32, 0, kI32Max),
    SCALAR(gearKind, I16, 0, 1),
    SCALAR(landingSinkLimit, I16, 0, kI16Max),
    SCALAR(machDragDivisor, I16, 1, kI16Max),
    SCALAR(ammoWeight, I16, 0, kI16Max),
    SCALAR(vehicleClass, I16, 0, 5),
    SCALAR(handling, I32, 0, 0xFFFF),
    SCALAR(storeWeight10, U8, 0, 255),
    SCALAR(altStoreWeight10, U8, 0, 255),
    SCALAR(flapNotches, I16, 1, 100),
    ARRAY(flapLift, 5, I16, kI16Min, kI16Max),
    ARRAY(flapDrag, 5, I16, 0, kI16Max),
    ARRAY(flapMoment, 5, I16, kI16Min, kI16Max),
    SCALAR(gearMoment, I16, kI16Min, kI16Max),
    SCALAR(thrustLift, I16, 0, 1024),
    SCALAR(thrustForward, I16, 0, 1024),
    SCALAR(engineHeatLimit, I16, 0, kI16Max),
    SCALAR(engineStopDelay, I16, 0, kI16Max),
    ARRAY(spinParams, 14, I16, kI16Min, kI16Max),
    SCALAR(stickSteps, I16, 1, 8),
    {"staticThrust", 1, Width::I32, 0, 2000000,
     [](PlaneData& d, int, int64_t v) { d.staticThrust = static_cast<int32_t>(v); }, true},
};
#undef SCALAR
#undef ARRAY

// Taken from the table itself, so a new row also widens the `seen` and `fieldLine` arrays of a
// Block, and Close then demands the new field unless it is marked optional.
constexpr int kFieldCount = static_cast<int>(sizeof(kFields) / sizeof(kFields[0]));

// The gross weight of a type at its heaviest: full fuel, the standard stores (the heavier of
// the two store weights), full ammunition and the 80 kg crew, as the flight model adds them.
int64_t GreatestGrossWeight(const PlaneData& d) {
    // Store weights are held in tens of kilograms: with 25 and 40 as the two weights and 2
    // standard stores, this counts 400 kg for each, 800 kg in all.
    const int64_t store = 10 * static_cast<int64_t>(std::max(d.storeWeight10, d.altStoreWeight10));
    // Fuel is held in grams and the division drops the remainder, so 1,000,999 g counts as 1000
    // kg.
    return static_cast<int64_t>(d.emptyWeight) + d.fuelCapacity / 1000 + store * d.defaultStores +
           d.ammoWeight + 80;
}

// Spin parameters that the spin model divides by (directly or after / 573).
bool CheckSpinDivisors(const PlaneData& d, std::string* what) {
    // The messages below count the parameters from 1 while the array counts from 0, so s[4] is
    // reported as number 5.
    const auto& s = d.spinParams;
    // Integer division by 573 turns anything from 0 to 572 into 0, which would then be the
    // divisor; 573 is the first value that gives 1. Negative values fail this test as well.
    if (s[4] < 573 || s[6] < 573) {
        *what = "spinParams 5 and 7 must be at least 573";
        return false;
    }
    if (s[8] < 1 || s[9] < 1 || s[11] < 1) {
        *what = "spinParams 9, 10 and 12 must be positive";
        return false;
    }
    return true;
}

// ---- lexing helpers -----------------------------------------------------------------

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : line) {
        // A '#' ends the line even in the middle of a word: "crew 1 2#x" gives the words crew, 1
        // and 2. A line holding only a comment gives no words, and Run skips it.
        if (c == '#') break;
        // std::getline removes only the '\n', so the '\r' of a file with CRLF line ends is treated
        // as a blank here. Otherwise it would stick to the last word and spoil a number or
        // keyword.
        if (c == ' ' || c == '\t' || c == '\r') {
            // The comma puts both actions under the one `if`. The clear() after the move brings
            // `cur` back to a known empty state before the next word; runs of blanks add no empty
            // words.
            if (!cur.empty()) words.push_back(std::move(cur)), cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last word of a line has no blank after it to push it, so it is added here.
    if (!cur.empty()) words.push_back(std::move(cur));
    return words;
}

// Reads one whole word as an optionally signed decimal or hex number, so "-0x10" gives -16. `out`
// is written only on success.
bool ParseNumber(const std::string& w, int64_t* out) {
    const char* p = w.data();
    const char* e = p + w.size();
    bool neg = false;
    if (p < e && (*p == '-' || *p == '+')) neg = (*p++ == '-');
    int base = 10;
    // More than two characters are required, so a bare "0x" stays in base 10, where the parse
    // stops at the 'x' and the word is refused.
    if (e - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p == e) return false;
    uint64_t v = 0;
    auto r = std::from_chars(p, e, v, base);
    // The whole word must be used up, so "12kg" fails. A second sign, as in "+-5", fails too,
    // because from_chars takes no minus for an unsigned type. The 32-bit limit on the magnitude
    // keeps the negation below within int64_t; narrower limits are left to the callers.
    if (r.ec != std::errc() || r.ptr != e || v > 0xFFFFFFFFull) return false;
    *out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// Run splits the text into lines, passes those inside a block to Statement and calls Close at each
// 'end'. The first failure stops everything and leaves the Catalogue partly filled, so the caller
// must discard it. An object serves one parse, because `seenType_` is not cleared by Run.
class Parser {
public:
    Parser(const std::string& name, std::string* error) : name_(name), error_(error) {}

    // Returns false in every case, so a caller can report and give up in one `return Fail(...)`. A
    // null `error` drops the message but not the failure.
    bool Fail(int line, const std::string& what) {
        if (error_) *error_ = name_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool Run(const std::string& text, Catalogue& cat);

private:
    // What is known about the block being read. Run replaces it at every 'type' line.
    // Capabilities, sound, crew and guns go straight into the catalogue entry, while the flight
    // data stays here until Close has checked it.
    struct Block {
        int type = -1;
        int startLine = 0;
        bool hasSound = false;
        // `hasGuns` is set by any gun statement and is what Close asks for. `gunsClosed` is set
        // only by 'guns none' or 'guns empty' and bars later stations; a 'gunstation' line leaves
        // it clear so that more can follow.
        bool hasCaps = false, hasCrew = false, hasGuns = false, gunsClosed = false;
        bool dataNone = false;
        int dataSame = -1;
        int dataLine = 0;
        std::unique_ptr<PlaneData> data;
        std::array<bool, kFieldCount> seen{};
        std::array<int, kFieldCount> fieldLine{};
    };

    bool Numbers(int line, const std::vector<std::string>& w, size_t from, size_t count,
                 std::vector<int64_t>* out) {
        // The count must match exactly, so surplus values are refused just like missing ones.
        // `from` is the index of the first value, after the keyword in w[0].
        if (w.size() != from + count)
            return Fail(line, "'" + w[0] + "' needs " + std::to_string(count) + " value" +
                                  (count == 1 ? "" : "s") + ", found " +
                                  std::to_string(w.size() - from));
        out->clear();
        for (size_t i = from; i < w.size(); ++i) {
            int64_t v;
            if (!ParseNumber(w[i], &v)) return Fail(line, "'" + w[i] + "' is not a number");
            out->push_back(v);
        }
        return true;
    }

    bool Statement(int line, const std::vector<std::string>& w, Block& b, Catalogue& cat);
    bool Close(int line, Block& b, Catalogue& cat);

    std::string name_;
    std::string* error_;
    std::array<int, kPlaneTypeCount> sameRef_{};   // type -> referenced type (or -1)
    std::array<int, kPlaneTypeCount> sameLine_{};
    std::array<bool, kPlaneTypeCount> seenType_{};
};

// Handles one line inside an open block. Run guarantees that `w` is not empty and that `b.type` is
// a valid index. The fixed keywords are tried first, then the flight-data table, and a word found
// in neither is an error.
bool Parser::Statement(int line, const std::vector<std::string>& w, Block& b, Catalogue& cat) {
    PlaneTypeEntry& e = cat.entries[b.type];
    const std::string& key = w[0];
    std::vector<int64_t> v;
    if (key == "capabilities") {
        if (b.hasCaps) return Fail(line, "capabilities given twice");
        if (!Numbers(line, w, 1, 1, &v)) return false;
        if (v[0] < 0 || v[0] > 0xFFFFFFFFll) return Fail(line, "capabilities out of range");
        e.capabilities = static_cast<uint32_t>(v[0]);
        b.hasCaps = true;
        return true;
    }
    if (key == "sound") {
        if (b.hasSound) return Fail(line, "sound given twice");
        if (!Numbers(line, w, 1, 1, &v)) return false;
        if (v[0] < 0 || v[0] > 0x0FFFFFFFll) return Fail(line, "sound class out of range");
        e.soundClass = static_cast<uint32_t>(v[0]);
        b.hasSound = true;
        return true;
    }
    if (key == "crew") {
        if (b.hasCrew) return Fail(line, "crew given twice");
        b.hasCrew = true;
        // Tested before the values are read, since "none" is not a number. The entry's
        // `hasCrewStations` stays false, while `b.hasCrew` records that the line was given, which
        // is all Close requires.
        if (w.size() == 2 && w[1] == "none") return true;
        if (w.size() < 2) return Fail(line, "'crew' needs station codes or 'none'");
        if (!Numbers(line, w, 1, w.size() - 1, &v)) return false;
        if (v.size() > kMaxTypeStations)
            return Fail(line, "more than " + std::to_string(kMaxTypeStations) + " crew stations");
        for (int64_t c : v) {
            if (c < 1 || c > 20) return Fail(line, "crew station code " + std::to_string(c) +
                                                       " is not in 1..20");
            e.crewStations.push_back(static_cast<uint8_t>(c));
        }
        e.hasCrewStations = true;
        return true;
    }
    if (key == "guns") {
        if (w.size() != 2 || (w[1] != "none" && w[1] != "empty"))
            return Fail(line, "expected 'guns none' or 'guns empty'");
        if (b.hasGuns) return Fail(line, "'guns " + w[1] + "' after other gun statements");
        // Keeps two cases apart for users of the entry: 'guns empty' is a list with no stations in
        // it, 'guns none' is no list at all. `gunStations` is empty in both.
        e.hasGunStations = (w[1] == "empty");
        b.hasGuns = true;
        b.gunsClosed = true;
        return true;
    }
    if (key == "gunstation") {
        if (b.gunsClosed) return Fail(line, "gun station after 'guns none' or 'guns empty'");
        if (e.gunStations.size() >= kMaxTypeStations)
            return Fail(line, "more than " + std::to_string(kMaxTypeStations) + " gun stations");
        if (!Numbers(line, w, 1, 17, &v)) return false;
        GunStation g{};
        for (int i = 0; i < 3; ++i) g.muzzleSoft[i] = static_cast<int16_t>(v[i]);
        for (int i = 0; i < 3; ++i) g.muzzleHard[i] = static_cast<int16_t>(v[3 + i]);
        // Covers the six muzzle values and the two angle offsets. The muzzle values were already
        // narrowed into `g`, but `g` is local and reaches the entry only after every check has
        // passed.
        for (int i = 0; i < 8; ++i)
            if (v[i] < kI16Min || v[i] > kI16Max)
                return Fail(line, "gun station value " + std::to_string(i + 1) + " out of range");
        // The four limits are numbered from 1 in the message: index 10, the low elevation limit,
        // is reported as limit 3. The bounds also keep the casts to int8_t lossless.
        for (int i = 8; i < 12; ++i)
            if (v[i] < -36 || v[i] > 36)
                return Fail(line, "gun station limit " + std::to_string(i - 7) +
                                      " is not in -36..36 (tens of degrees)");
        for (int i = 12; i < 15; ++i)
            if (v[i] < 0 || v[i] > 255) return Fail(line, "sight offset out of range 0..255");
        if (v[15] < -128 || v[15] > 127) return Fail(line, "gun spacing out of range -128..127");
        if (v[16] < 0 || v[16] > 255) return Fail(line, "gun station flags out of range 0..255");
        g.azimuthOffset = static_cast<int16_t>(v[6]);
        g.elevationOffset = static_cast<int16_t>(v[7]);
        g.traverseLow = static_cast<int8_t>(v[8]);
        g.traverseHigh = static_cast<int8_t>(v[9]);
        g.elevationLow = static_cast<int8_t>(v[10]);
        g.elevationHigh = static_cast<int8_t>(v[11]);
        for (int i = 0; i < 3; ++i) g.sightOffsets[i] = static_cast<uint8_t>(v[12 + i]);
        g.gunSpacing = static_cast<int8_t>(v[15]);
        g.flags = static_cast<uint8_t>(v[16]);
        e.gunStations.push_back(std::move(g));
        e.hasGunStations = true;
        b.hasGuns = true;
        return true;
    }
    // A stage has no station number of its own; it belongs to the latest 'gunstation' line, so the
    // order of lines in the file matters.
    if (key == "stage") {
        if (e.gunStations.empty()) return Fail(line, "'stage' before any gunstation");
        if (!(e.gunStations.back().flags & 1))
            return Fail(line, "'stage' for a gun station without guns (flags bit 0 clear)");
        if (!Numbers(line, w, 1, 4, &v)) return false;
        for (int64_t x : v)
            if (x < kI32Min || x > kI32Max) return Fail(line, "stage value out of range");
        if (v[0] < 0) return Fail(line, "stage threshold must not be negative");
        // Only the first stage of a station must have a threshold of 1 or more; later stages may
        // use 0.
        if (e.gunStations.back().stages.empty() && v[0] < 1)
            return Fail(line, "the first stage's threshold (the full load) must be positive");
        e.gunStations.back().stages.push_back(
            {static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
             static_cast<int32_t>(v[3])});
        return true;
    }
    if (key == "data") {
        // The three forms of flight data exclude each other. The first field line creates
        // `b.data`, so a 'data' line after it is refused here, and a field after a 'data' line is
        // refused in the field loop below.
        if (b.dataNone || b.dataSame >= 0 || b.data)
            return Fail(line, "flight data given twice");
        if (w.size() == 2 && w[1] == "none") {
            b.dataNone = true;
            return true;
        }
        if (w.size() == 3 && w[1] == "same") {
            int64_t t;
            if (!ParseNumber(w[2], &t) || t < 0 || t >= kPlaneTypeCount)
                return Fail(line, "'data same' needs a type 0..61");
            if (t == b.type) return Fail(line, "'data same' names its own type");
            // Only the number is noted here, because the named type may come later in the file.
            // Run resolves it once all blocks are read, and `dataLine` lets an error found then
            // still point at this line.
            b.dataSame = static_cast<int>(t);
            b.dataLine = line;
            return true;
        }
        return Fail(line, "expected 'data none' or 'data same <type>'");
    }
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldDesc& fd = kFields[f];
        if (key != fd.name) continue;
        if (b.dataNone || b.dataSame >= 0)
            return Fail(line, "field '" + key + "' in a block without its own flight data");
        if (b.seen[f]) return Fail(line, "field '" + key + "' given twice");
        if (!Numbers(line, w, 1, static_cast<size_t>(fd.count), &v)) return false;
        // The first field of the block creates the record. make_unique value-initialises it, so an
        // optional field that is never given reads as 0.
        if (!b.data) {
            b.data = std::make_unique<PlaneData>();
            b.dataLine = line;
        }
        for (int i = 0; i < fd.count; ++i) {
            // The limits are tested on the 64-bit value before `store` narrows it. Tested
            // afterwards, an oversized number could already have wrapped into the permitted range.
            if (v[i] < fd.minValue || v[i] > fd.maxValue)
                return Fail(line, "'" + key + "' value " + std::to_string(v[i]) +
                                      " is not in " + std::to_string(fd.minValue) + ".." +
                                      std::to_string(fd.maxValue));
            fd.store(*b.data, i, v[i]);
        }
        b.seen[f] = true;
        b.fieldLine[f] = line;
        return true;
    }
    return Fail(line, "unknown keyword '" + key + "'");
}

// Checks what can be judged only when the block is complete, then moves its flight data into the
// catalogue. References to other types are only noted here.
bool Parser::Close(int line, Block& b, Catalogue& cat) {
    PlaneTypeEntry& e = cat.entries[b.type];
    const std::string t = "type " + std::to_string(b.type);
    if (!b.hasCaps) return Fail(line, t + " has no capabilities");
    if (!b.hasCrew) return Fail(line, t + " has no crew line");
    if (!b.hasGuns) return Fail(line, t + " has no gun stations and no 'guns none'");
    // This has to wait for the end of the block, because the stages follow their station's line.
    for (const GunStation& g : e.gunStations)
        if ((g.flags & 1) && g.stages.empty())
            return Fail(line, t + ": a gun station with guns has no stage");
    if (!b.dataNone && b.dataSame < 0 && !b.data) return Fail(line, t + " has no flight data");
    // Stored for every block; -1 marks a type that refers to no other.
    sameRef_[b.type] = b.dataSame;
    sameLine_[b.type] = b.dataLine;
    if (b.data) {
        for (int f = 0; f < kFieldCount; ++f)
            if (!b.seen[f] && !kFields[f].optional)
                return Fail(line, t + " lacks flight-data field '" + kFields[f].name + "'");
        // Checks across fields name the line of the field that breaks them.
        auto lineOf = [&](const char* field) {
            // Finds a field's line through its name, so the checks below don't depend on row
            // positions in kFields. The names passed in must match the table's spelling.
            for (int f = 0; f < kFieldCount; ++f)
                if (std::strcmp(kFields[f].name, field) == 0) return b.fieldLine[f];
            return b.dataLine;
        };
        const PlaneData& d = *b.data;
        std::string what;
        if (!CheckSpinDivisors(d, &what)) return Fail(lineOf("spinParams"), t + ": " + what);
        if (d.propSpeedHigh <= d.propSpeedLow)
            return Fail(lineOf("propSpeedHigh"), t + ": propSpeedHigh must exceed propSpeedLow");
        // The field's general lower limit is 0. Only this class needs at least 1, so the test must
        // wait until `vehicleClass` is known, wherever it stands in the block.
        if (d.vehicleClass == kClassGroundVehicle &&
            *std::min_element(d.powerByAltitude.begin(), d.powerByAltitude.end()) < 1)
            return Fail(lineOf("powerByAltitude"),
                        t + ": a ground vehicle's gear factors must be positive");
        // Uses the lowest of the five flap values: with maxLift 1200, a flap lift of -1199 leaves
        // 1 and passes, while -1200 leaves 0 and is refused.
        if (d.maxLift + *std::min_element(d.flapLift.begin(), d.flapLift.end()) < 1)
            return Fail(lineOf("flapLift"), t + ": maxLift plus flap lift must stay positive");
        // The flight model keeps the gross weight in a 16-bit signed word: the heaviest the
        // type can be (full fuel, its standard stores, full ammunition and the crew) must fit.
        const int64_t heaviest = GreatestGrossWeight(d);
        // For example, 30000 kg empty, 2,000,000 g of fuel, two stores of 250 kg, 200 kg of
        // ammunition and 80 kg of crew make 32780 kg, which is refused; exactly 32767 kg passes.
        if (heaviest > kGrossWeightLimit)
            return Fail(lineOf("emptyWeight"),
                        t + ": emptyWeight " + std::to_string(d.emptyWeight) +
                            " makes the gross weight (with full fuel, standard stores, ammunition "
                            "and crew) " + std::to_string(heaviest) + " kg, above the " +
                            std::to_string(kGrossWeightLimit) + " kg the weight word holds");
        // The address must be taken before the move below, which leaves `b.data` null. The record
        // itself stays where it is, so the pointer remains good.
        e.data = b.data.get();
        e.dataOwner = b.type;
        cat.records.push_back(std::move(b.data));
    }
    return true;
}

// Works in two passes: first all lines, block by block, then the links between types that share a
// record. The second pass needs every type to be present, which is checked in between.
bool Parser::Run(const std::string& text, Catalogue& cat) {
    // The array starts as zeros, and 0 is a valid type number, so -1 has to be set as the "no
    // reference" mark.
    sameRef_.fill(-1);
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    Block block;
    bool open = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::vector<std::string> w = SplitWords(raw);
        if (w.empty()) continue;
        if (w[0] == "type") {
            if (open) return Fail(lineNo, "'type' inside the block of type " +
                                              std::to_string(block.type) + " (missing 'end')");
            int64_t t;
            if (w.size() != 2 || !ParseNumber(w[1], &t))
                return Fail(lineNo, "expected 'type <number>'");
            if (t < 0 || t >= kPlaneTypeCount)
                return Fail(lineNo, "type " + std::to_string(t) + " is not in 0..61");
            if (seenType_[t]) return Fail(lineNo, "type " + std::to_string(t) + " given twice");
            seenType_[t] = true;
            // A fresh Block clears all flags, so nothing carries over from the type before.
            block = Block{};
            block.type = static_cast<int>(t);
            block.startLine = lineNo;
            open = true;
            continue;
        }
        if (!open) return Fail(lineNo, "'" + w[0] + "' outside a type block");
        if (w[0] == "end") {
            if (w.size() != 1) return Fail(lineNo, "'end' takes no values");
            if (!Close(lineNo, block, cat)) return false;
            open = false;
            continue;
        }
        if (!Statement(lineNo, w, block, cat)) return false;
    }
    // The text ran out inside a block; the message gives both the last line and the line where the
    // block began.
    if (open)
        return Fail(lineNo, "the block of type " + std::to_string(block.type) + " (line " +
                                std::to_string(block.startLine) + ") has no 'end'");
    for (int t = 0; t < kPlaneTypeCount; ++t)
        if (!seenType_[t]) return Fail(lineNo, "type " + std::to_string(t) + " is missing");
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        int r = sameRef_[t];
        if (r < 0) continue;
        // The named type must own its record, so chains are refused. If type 58 takes its data
        // from 57 and type 59 from 58, then 58 already has data when 59 is reached, but its owner
        // is 57. Without the owner test, whether a chain worked would depend on the numeric order
        // of the types.
        if (!cat.entries[r].data || cat.entries[r].dataOwner != r)
            return Fail(sameLine_[t], "type " + std::to_string(t) + ": type " +
                                          std::to_string(r) + " has no flight data of its own");
        // Both entries now share one record, which `records` owns once; `dataOwner` tells whose
        // block it came from.
        cat.entries[t].data = cat.entries[r].data;
        cat.entries[t].dataOwner = r;
    }
    return true;
}

}  // namespace

int ParsePlaneCatalogue(const std::string& text, const std::string& name, std::string* error) {
    // The text is parsed into a new Catalogue that takes the place of the current one only on
    // success. A failed parse destroys it on return, with whatever had been filled in.
    auto cat = std::make_unique<Catalogue>();
    Parser p(name, error);
    if (!p.Run(text, *cat)) return -1;
    g_catalogue = std::move(cat);
    return 0;
}

extern const std::string_view kEmbeddedPlanesText;

int LoadBuiltInPlaneCatalogue(std::string* error) {
    // The name serves only as the prefix of error messages; no file is opened here. The view is
    // copied because the parser takes a std::string.
    return ParsePlaneCatalogue(std::string(kEmbeddedPlanesText), "planes.txt", error);
}

bool PlaneCatalogueLoaded() { return g_catalogue != nullptr; }

const PlaneTypeEntry& GetPlaneTypeEntry(int type) {
    if (!g_catalogue) return kEmptyEntry;
    // Only this getter falls back to another type; the others answer null or 0 for the same
    // number. A caller that mixes them with a bad type therefore gets the entry of type 2 here but
    // null from GetPlaneData.
    if (type < 0 || type >= kPlaneTypeCount) type = kFallbackPlaneType;
    return g_catalogue->entries[type];
}

const PlaneData* GetPlaneData(int type) {
    if (!g_catalogue || type < 0 || type >= kPlaneTypeCount) return nullptr;
    return g_catalogue->entries[type].data;
}

uint32_t GetPlaneCapabilities(int type) {
    if (!g_catalogue || type < 0 || type >= kPlaneTypeCount) return 0;
    return g_catalogue->entries[type].capabilities;
}

uint32_t GetPlaneSoundClass(int type) {
    if (!g_catalogue || type < 0 || type >= kPlaneTypeCount) return 0;
    return g_catalogue->entries[type].soundClass;
}

int PlaneTypeNameId(int type) {
    if (type < 0 || type >= kPlaneTypeCount) return 0;
    // Id 20150 is left out, so the upper types are shifted by one: type 61 gives 20162.
    // DefaultNameLoader depends on each type having its own id.
    return type < 50 ? 20100 + type : 20101 + type;
}

void SetPlaneShape(int type, const PlaneShape* shape) {
    if (type >= 0 && type < kPlaneTypeCount) g_shapes[type] = shape;
}

const PlaneShape* GetPlaneShape(int type) {
    return (type >= 0 && type < kPlaneTypeCount) ? g_shapes[type] : nullptr;
}

void SetPlaneNameLoader(StringLoaderFn loader) {
    g_nameLoader = loader ? loader : DefaultNameLoader;
}

int LoadPlaneTypeName(int type, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied before the lookup, so the buffer holds valid text on each failure path that follows.
    buffer[0] = '\0';
    int id = PlaneTypeNameId(type);
    std::string text;
    // Id 0 marks an unknown type and is never passed to the loader.
    if (id == 0 || !g_nameLoader(id, &text)) return 0;
    // Longer names are cut by bytes: "Jeep" in a buffer of size 4 becomes "Jee" and returns 3. One
    // byte is kept for the terminating zero, so a size of 1 gives empty text.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int GetPlaneTypeSize(int type) {
    if (type < 0 || type >= kPlaneTypeCount) return 0;
    const PlaneData* d = GetPlaneData(type);
    // Decided before the shape is looked up, so a ground vehicle has its size even with no shape
    // installed.
    if (d && d->vehicleClass == kClassGroundVehicle) return 144;
    const PlaneShape* s = g_shapes[type];
    if (!s) return 0;
    // `d` may be null here, for a type without flight data or before a catalogue is loaded; the
    // first size word is used then.
    int word = (d && (d->handling & kHandlingSecondSize)) ? s->sizeWords[1] : s->sizeWords[0];
    // A negative shift count would be undefined, so the value is held in 0..15. At 15, the largest
    // word, 32767, gives 1,073,709,056, which still fits an int. In the plain case, a word of 300
    // with shift 2 gives 1200.
    int shift = std::clamp<int>(s->scaleShift, 0, 15);
    return word << shift;
}
