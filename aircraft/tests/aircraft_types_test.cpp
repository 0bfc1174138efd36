/*
 * Checks the table of plane types parsed from data/planes.txt, both against known figures and
 * against damaged input. The fixture tests load the file first, then read records, capabilities,
 * stations, names and sizes by type number. The text tests do without the fixture: they load a
 * catalogue themselves, or use LineOf and ReplaceLine to change the good text and look at the
 * result or the error. The current catalogue, the name loader and the plane shapes are shared by
 * all tests, so a test has to put in place what it reads and take out what it installed.
 */
#include "aircraft/aircraft_types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/plane_catalogue_file.h"
#include "testsupport/temp_dir.h"

namespace {

const std::string kPlanesPath = std::string(SKYREN_SOURCE_DIR) + "/data/planes.txt";

// Reads in binary so that line ends reach the parser as they stand in the file. If the file cannot
// be opened the result is empty, and LineOf then returns -1.
std::string ReadPlanes() {
    std::ifstream f(kPlanesPath, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// 1-based number of the first line that starts with `prefix` after line `after`.
int LineOf(const std::string& text, const std::string& prefix, int after = 0) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The test is strictly "after", so passing a block's own line finds the next match below
        // it. It compares a prefix only: "type 5" also fits "type 50", and the right block is
        // found only because it comes first in the file.
        if (n > after && line.rfind(prefix, 0) == 0) return n;
    }
    return -1;
}

// Rebuilds the text with one line changed. The replacement may hold a line feed of its own and so
// insert lines, which moves everything below down. A line number that is not in the text changes
// nothing.
std::string ReplaceLine(const std::string& text, int lineNo, const std::string& with) {
    std::istringstream in(text);
    std::string line, out;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == lineNo) {
            // An empty replacement would leave a blank line and keep the numbering, so deletion
            // needs a mark of its own.
            if (with == "\x01") continue;  // delete the line
            out += with + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

class PlaneCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no test runs against a catalogue
        // that did not load.
        ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(kPlanesPath, &error), 0) << error;
        // Start with no loader and no shapes, whatever an earlier test installed; the name and
        // size tests depend on that.
        SetPlaneNameLoader(nullptr);
        for (int t = 0; t < kPlaneTypeCount; ++t) SetPlaneShape(t, nullptr);
    }
    void TearDown() override {
        SetPlaneNameLoader(nullptr);
        // TypeSize installs the address of a local shape, which is gone once its body ends, so it
        // must not stay installed for the next test.
        for (int t = 0; t < kPlaneTypeCount; ++t) SetPlaneShape(t, nullptr);
    }
};

TEST_F(PlaneCatalogueTest, EveryTypeHasItsRecordExceptTheTurrets) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        SCOPED_TRACE(t);
        if (t == 31 || t == 33) {
            EXPECT_EQ(GetPlaneData(t), nullptr);
        } else {
            ASSERT_NE(GetPlaneData(t), nullptr);
        }
    }
    // These compare addresses, not contents: types 0 and 1 must use the very record of type 2, and
    // dataOwner names the type that owns it.
    EXPECT_EQ(GetPlaneData(0), GetPlaneData(2));
    EXPECT_EQ(GetPlaneData(1), GetPlaneData(2));
    EXPECT_EQ(GetPlaneTypeEntry(1).dataOwner, 2);
    // Valid types run from 0 to 61, so 62 is the first one past the end. GetPlaneData answers null
    // there, unlike GetPlaneTypeEntry, which returns a usable entry.
    EXPECT_EQ(GetPlaneData(62), nullptr);
    EXPECT_EQ(GetPlaneData(-1), nullptr);
    // Out-of-range types fall back to the P-51D entry.
    EXPECT_EQ(GetPlaneTypeEntry(99).data, GetPlaneData(kFallbackPlaneType));
}

// The "not checked" marks differ because each must be a value the field cannot sensibly hold: 0
// stores is a real figure (type 14) and a gear height can be negative (type 4 has -52), while the
// parser refuses 0 engines.
struct TellingRow {
    int type;
    int emptyWeight, fuel, stall, top;
    int engines;  // 0: not checked
    int stores;   // -1: not checked
    int gearIn;   // 0x7fff: not checked
    int vehicleClass;
};

TEST_F(PlaneCatalogueTest, TellingRowsMatchTheFile) {
    const TellingRow rows[] = {
        {2, 3253, 490859, 2688, 10560, 1, 2, 26, 0},
        {4, 4108, 831735, 3712, 13504, 2, 1, -52, 0},
        {10, 16425, 7581060, 2432, 7104, 4, 12, 64, 1},
        {14, 396, 27270, 704, 3264, 1, 0, 48, 2},
        {9, 1430, 54540, 1600, 1600, 0, -1, 0x7fff, 3},
        {19, 20, 1, 320, 9280, 0, -1, 0x7fff, 4},
    };
    for (const TellingRow& r : rows) {
        SCOPED_TRACE(r.type);
        const PlaneData* d = GetPlaneData(r.type);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->emptyWeight, r.emptyWeight);
        EXPECT_EQ(d->fuelCapacity, r.fuel);
        EXPECT_EQ(d->stallSpeed, r.stall);
        EXPECT_EQ(d->topSpeed, r.top);
        if (r.engines) { EXPECT_EQ(d->engines, r.engines); }
        if (r.stores >= 0) { EXPECT_EQ(d->defaultStores, r.stores); }
        if (r.gearIn != 0x7fff) { EXPECT_EQ(d->gearHeightIn, r.gearIn); }
        EXPECT_EQ(d->vehicleClass, r.vehicleClass);
    }
    EXPECT_TRUE(GetPlaneData(4)->handling & kHandlingJet);
    EXPECT_GT(GetPlaneData(4)->jetThrust, 0);
    EXPECT_FALSE(GetPlaneData(2)->handling & kHandlingJet);
}

TEST_F(PlaneCatalogueTest, TellingCapabilityWords) {
    // Whole words are compared, so a stray extra bit fails as well as a lost one. Types 0 and 1
    // have 0 although they share the flight data of type 2 (0x830a): capabilities belong to the
    // type entry, not to the shared record.
    const std::pair<int, uint32_t> rows[] = {
        {0, 0}, {1, 0}, {2, 0x830a}, {4, 0x810a}, {9, 0x4a0}, {10, 0x392}, {13, 0x4000},
        {14, 0x9}, {19, 0x4400}, {20, 0x4400}, {22, 0x800c}, {30, 0x14a0}, {50, 0x2192},
        {55, 0x410a},
    };
    for (auto [type, caps] : rows) EXPECT_EQ(GetPlaneCapabilities(type), caps) << type;
    // 0x2000 belongs to type 50 alone.
    for (int t = 0; t < kPlaneTypeCount; ++t)
        if (t != 50) { EXPECT_FALSE(GetPlaneCapabilities(t) & kCapDiveSiren) << t; }
}

TEST_F(PlaneCatalogueTest, StationListsAreNullWhereTheTypeHasNone) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        SCOPED_TRACE(t);
        const PlaneTypeEntry& e = GetPlaneTypeEntry(t);
        // Types 34 and 35 are the difference between the two lists: they carry a crew but no guns.
        bool noGuns = t == 13 || t == 31 || t == 33 || t == 34 || t == 35;
        bool noCrew = t == 13 || t == 31 || t == 33;
        EXPECT_EQ(e.hasGunStations, !noGuns);
        EXPECT_EQ(e.hasCrewStations, !noCrew);
        if (!noCrew) { EXPECT_FALSE(e.crewStations.empty()); }
        // Gun station n belongs to crew station n.
        if (!e.gunStations.empty()) { EXPECT_EQ(e.gunStations.size(), e.crewStations.size()); }
    }
    // The B-17's ten posts, the tank's driver, main gun and hull gun.
    EXPECT_EQ(GetPlaneTypeEntry(10).crewStations.size(), 10u);
    const PlaneTypeEntry& tank = GetPlaneTypeEntry(30);
    // Fatal on purpose, as the lines below index station 1. Station 0 is the driver, 1 the main
    // gun.
    ASSERT_EQ(tank.crewStations.size(), 3u);
    EXPECT_EQ(tank.crewStations[1], kCrewGunner);
    EXPECT_EQ(tank.gunStations[1].stages.front().threshold, 55);
}

// The figures are consistent with one another and with the flight model's formulas.
TEST_F(PlaneCatalogueTest, FlightDataIsConsistent) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const PlaneData* d = GetPlaneData(t);
        if (!d) continue;
        SCOPED_TRACE(t);
        const PlaneTypeEntry& e = GetPlaneTypeEntry(t);
        // Stricter than the parser, which takes 1 to 6 engines.
        EXPECT_TRUE(d->engines == 1 || d->engines == 2 || d->engines == 4);
        // Type 13 is the exception: its ground vehicle bit must be clear whatever its class.
        EXPECT_EQ((e.capabilities & kCapGroundVehicle) != 0, d->vehicleClass == kClassGroundVehicle && t != 13);
        // Flag and figure must agree in both directions: a torpedo flag without an alternate store
        // weight fails, and so does a weight without the flag. The jet flag and jetThrust are tied
        // in the same way below.
        EXPECT_EQ((d->handling & kHandlingTorpedo) != 0, d->altStoreWeight10 != 0);
        if (d->defaultStores > 0) { EXPECT_GT(d->storeWeight10, 0); }
        EXPECT_EQ((d->handling & kHandlingJet) != 0, d->jetThrust != 0);
        // The remaining checks are for aircraft only. Type 9, for one, has 1600 for both stall and
        // top speed and would fail the next line.
        if (d->vehicleClass > kClassGreatWar) continue;
        EXPECT_GT(d->topSpeed, d->stallSpeed);
        // Stall: the wing can carry the mean weight (empty + half fuel + guns + crew) down to
        // the stall speed: dynamic pressure x maxLift = 9984 x weight there (within 3 %).
        double v = d->stallSpeed / 64.0;
        double q = v * v * d->wingArea / 159.0;
        // Fuel is stored in thousandths of the weight unit, so dividing by 2000 gives the weight
        // of half a load: 490859 for type 2 adds about 245 to its empty weight of 3253. The 80
        // stands for the crew.
        double w = d->emptyWeight + d->fuelCapacity / 2000.0 + d->ammoWeight + 80;
        EXPECT_NEAR(q * d->maxLift / (9984.0 * w), 1.0, 0.03);
        // The structure outlasts the gear and the flaps.
        EXPECT_GE(d->maxDynPressure, d->gearMaxPressure);
        // With the next line this gives the order structure > first flap limit >= second flap
        // limit; only the structure and gear limits may be equal.
        EXPECT_GT(d->maxDynPressure, d->flapMaxPressure1);
        EXPECT_GE(d->flapMaxPressure1, d->flapMaxPressure2);
    }
}

// The id is 20100 + type up to type 49 and 20101 + type from 50 on, so 50 gives 20151 and 61 gives
// 20162. Types out of range give 0.
TEST_F(PlaneCatalogueTest, NameIdsSkip20150) {
    EXPECT_EQ(PlaneTypeNameId(0), 20100);
    EXPECT_EQ(PlaneTypeNameId(49), 20149);
    EXPECT_EQ(PlaneTypeNameId(50), 20151);
    EXPECT_EQ(PlaneTypeNameId(61), 20162);
    EXPECT_EQ(PlaneTypeNameId(62), 0);
    EXPECT_EQ(PlaneTypeNameId(-1), 0);
}

TEST_F(PlaneCatalogueTest, LoadPlaneTypeNameUsesTheStringTable) {
    char buf[64];
    // The result is the length without the terminator.
    EXPECT_EQ(LoadPlaneTypeName(50, buf, sizeof buf), 13);
    EXPECT_STREQ(buf, "Junkers JU87B");
    LoadPlaneTypeName(3, buf, sizeof buf);
    EXPECT_STREQ(buf, "A6M5  Zero");
    LoadPlaneTypeName(49, buf, sizeof buf);
    EXPECT_STREQ(buf, "IL2m3 Shturmovik");
    // At most size characters including the terminator.
    char small[6];
    // Six bytes hold five characters and the terminator, and the result counts what was written,
    // not the full length of 13.
    EXPECT_EQ(LoadPlaneTypeName(50, small, sizeof small), 5);
    EXPECT_STREQ(small, "Junke");
    // A bad type still writes an empty string, so the name left in the buffer by the call before
    // does not survive.
    EXPECT_EQ(LoadPlaneTypeName(62, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // A language library's table is asked by string id.
    SetPlaneNameLoader([](int id, std::string* text) {
        if (id != 20151) return false;
        *text = "Ju 87 B";
        return true;
    });
    LoadPlaneTypeName(50, buf, sizeof buf);
    EXPECT_STREQ(buf, "Ju 87 B");
    // Type 2 asks for id 20102, which this loader refuses. The result is 0, so an installed loader
    // is not backed up by the built-in names.
    EXPECT_EQ(LoadPlaneTypeName(2, buf, sizeof buf), 0);
}

TEST_F(PlaneCatalogueTest, TypeSize) {
    PlaneShape shape;
    shape.sizeWords = {100, 120};
    shape.scaleShift = 2;
    for (int t : {2, 9, 30, 34})
        SetPlaneShape(t, &shape);
    // The first size word shifted left by scaleShift: 100 << 2 = 400.
    EXPECT_EQ(GetPlaneTypeSize(2), 400);
    // A ground vehicle is 144 whatever its shape, with or without one.
    EXPECT_EQ(GetPlaneTypeSize(9), 144);
    EXPECT_EQ(GetPlaneTypeSize(30), 144);
    EXPECT_EQ(GetPlaneTypeSize(32), 144);
    EXPECT_EQ(GetPlaneTypeSize(5), 0);  // no shape installed
    EXPECT_EQ(GetPlaneTypeSize(62), 0);
}

TEST(PlaneCatalogueText, SecondSizeWordWithHandlingBit0x200) {
    std::string text = ReadPlanes();
    int typeLine = LineOf(text, "type 5");
    // Searching from the type's own line is what picks the handling line of type 5, as the keyword
    // recurs in other blocks.
    int hl = LineOf(text, "handling ", typeLine);
    text = ReplaceLine(text, hl, "handling 0x351");
    std::string error;
    // A successful parse also makes the edited text the current catalogue, which is what
    // GetPlaneTypeSize reads below.
    ASSERT_EQ(ParsePlaneCatalogue(text, "planes.txt", &error), 0) << error;
    PlaneShape shape;
    shape.sizeWords = {100, 120};
    shape.scaleShift = 1;
    SetPlaneShape(5, &shape);
    // 0x351 contains bit 0x200, so the second size word counts: 120 << 1 = 240, where the first
    // would give 200.
    EXPECT_EQ(GetPlaneTypeSize(5), 240);
    // There is no fixture here to clear the shape, and it is a local of this test.
    SetPlaneShape(5, nullptr);
}

// One edit to the good text and what the loader must say about it. The keywords recur from block
// to block, so afterPrefix selects the type block and anchor the line within it.
struct Damage {
    const char* what;
    const char* anchor;       // the line to change: first line starting with this...
    const char* afterPrefix;  // ...after the first line starting with this ("" = start)
    const char* replacement;  // "\x01" deletes the line
    int lineShift;            // the error names the changed line + this (-1: the file's end)
    const char* message;      // part of the message
};

TEST(PlaneCatalogueText, DamagedFilesAreRejectedNamingTheLine) {
    const std::string good = ReadPlanes();
    // A shift of 1 fits replacements of two lines where the second is at fault. In the last row
    // the edit is to defaultStores, but the gross weight error is reported at emptyWeight, 27
    // lines higher; adding or removing lines between the two in the type 10 block means changing
    // that number.
    const Damage cases[] = {
        {"not a number", "topSpeed ", "type 7", "topSpeed fast", 0, "'fast' is not a number"},
        {"out of range", "emptyWeight ", "type 3", "emptyWeight 70000", 0, "not in 1..65535"},
        {"too few values", "powerByAltitude ", "type 5", "powerByAltitude 100 110", 0, "needs 10 values"},
        {"unknown keyword", "yawDamping ", "type 6", "yawDampening 12", 0, "unknown keyword"},
        {"zero divisor", "flapRate ", "type 8", "flapRate 0", 0, "not in 1.."},
        {"no engines", "engines ", "type 10", "engines 0", 0, "not in 1..6"},
        {"crew code", "crew ", "type 11", "crew 1 21", 0, "not in 1..20"},
        {"field twice", "wingArea ", "type 12", "wingArea 1 \nwingArea 2", 1, "given twice"},
        {"missing field", "maxLift ", "type 18", "\x01", -2, "lacks flight-data field 'maxLift'"},
        {"missing end", "end", "type 24", "\x01", 1, "missing 'end'"},
        {"type twice", "type 26", "", "type 25", 0, "type 25 given twice"},
        {"type out of range", "type 27", "", "type 62", 0, "not in 0..61"},
        {"shared turret data", "data same 2", "type 1", "data same 31", 0, "no flight data of its own"},
        {"stage first", "gunstation ", "type 36", "stage 1 2 3 4\ngunstation 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", 0, "before any gunstation"},
        {"spin divisor", "spinParams ", "type 37", "spinParams 300 450 1 1146 0 0 1146 0 60 1 320 4000 8 200", 0, "spinParams"},
        {"prop speeds", "propSpeedHigh ", "type 38", "propSpeedHigh 10", 0, "propSpeedHigh must exceed"},
        {"mach", "criticalMach ", "type 39", "criticalMach 100", 0, "not in 1..99"},
        {"gear factor", "powerByAltitude ", "type 34", "powerByAltitude 700 0 600 330 180 75 75 75 75 0", 0, "gear factors"},
        {"stray statement", "type 40", "", "oops 1\ntype 40", 0, "outside a type block"},
        {"static thrust out of range", "staticThrust ", "type 12", "staticThrust -5", 0, "not in 0..2000000"},
        {"static thrust twice", "staticThrust ", "type 36", "staticThrust 1\nstaticThrust 2", 1, "given twice"},
        // 65,000 kg and the tender's coal would wrap the 16-bit gross weight to 3,634 kg.
        {"gross weight", "emptyWeight ", "type 35", "emptyWeight 65000", 0,
         "type 35: emptyWeight 65000 makes the gross weight"},
        {"gross weight with stores", "defaultStores ", "type 10", "defaultStores 100", -27,
         "type 10: emptyWeight 16425"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        int after = *c.afterPrefix ? LineOf(good, c.afterPrefix) : 0;
        int line = LineOf(good, c.anchor, after);
        // An anchor that is no longer in the file gives -1, and the text would then go through
        // unedited.
        ASSERT_GT(line, 0);
        std::string bad = ReplaceLine(good, line, c.replacement);
        int expectedLine = line + c.lineShift;
        if (std::string(c.what) == "missing field") {
            // The block's 'end' names the missing field; it moved up by the deleted line.
            expectedLine = LineOf(bad, "end", line - 1);
        }
        // Without its 'end' the block is still open when the next type statement comes, and the
        // error is reported there.
        if (std::string(c.what) == "missing end") expectedLine = LineOf(bad, "type ", line - 1);
        testsupport::TempDir dir;
        // The file keeps the name planes.txt because the expected error text begins with it.
        auto path = dir.Write("planes.txt", bad);
        // A good catalogue stays in place when a damaged one is refused.
        std::string error;
        ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(kPlanesPath, &error), 0) << error;
        // The address is kept, not a copy: after the refused load the same record must still be in
        // place.
        const PlaneData* before = GetPlaneData(2);
        EXPECT_EQ(testsupport::LoadPlaneCatalogueFile(path.string(), &error), -1);
        // The colons on both sides make the line number match whole, so 12 does not pass for 120.
        EXPECT_NE(error.find("planes.txt:" + std::to_string(expectedLine) + ":"), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(GetPlaneData(2), before);
    }
}

// The static thrust is the one optional field: a block without it loads with 0 (the
// propeller's low-speed thrust by the top-speed rule), one with it keeps its figure.
TEST(PlaneCatalogueText, StaticThrustIsOptional) {
    std::string error;
    ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(kPlanesPath, &error), 0) << error;
    // Type 5 has no staticThrust line, while type 12 has one.
    EXPECT_EQ(GetPlaneData(5)->staticThrust, 0);
    EXPECT_GT(GetPlaneData(12)->staticThrust, 0);
}

TEST(PlaneCatalogueText, BuiltInCopyIsTheSourceFile) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    // Copied by value, because the next load replaces the catalogue and a pointer taken here would
    // no longer stand for the built-in data.
    PlaneData builtIn = *GetPlaneData(10);
    ASSERT_EQ(testsupport::LoadPlaneCatalogueFile(kPlanesPath, &error), 0) << error;
    const PlaneData& file = *GetPlaneData(10);
    EXPECT_EQ(builtIn.emptyWeight, file.emptyWeight);
    EXPECT_EQ(builtIn.spinParams, file.spinParams);
    EXPECT_EQ(builtIn.stickSteps, file.stickSteps);
    EXPECT_EQ(builtIn.staticThrust, file.staticThrust);
}

TEST(PlaneCatalogueText, MissingTypeAndMissingFile) {
    std::string text = ReadPlanes();
    int from = LineOf(text, "# 61 ");
    // Cuts the text just before the heading comment of type 61, so the blocks above it stay whole
    // and only that type is lacking.
    std::string cut = text.substr(0, text.find("# 61 "));
    std::string error;
    EXPECT_EQ(ParsePlaneCatalogue(cut, "planes.txt", &error), -1);
    EXPECT_NE(error.find("type 61 is missing"), std::string::npos) << error;
    // Shows that the marker was there to cut at. Without it find gives npos, and substr would
    // return the whole text.
    EXPECT_GT(from, 0);

    EXPECT_EQ(testsupport::LoadPlaneCatalogueFile("/nonexistent/planes.txt", &error), -1);
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    // CR LF line ends read the same.
    std::string crlf;
    for (char c : text) {
        // Puts a CR before every LF; the parser must not take it as part of the last value on a
        // line.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ParsePlaneCatalogue(crlf, "planes.txt", &error), 0) << error;
}

}  // namespace
