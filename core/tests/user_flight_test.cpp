/*
 * Checks how the global user object loads, limits, stores and writes back the flight settings:
 * difficulty and view presets, plane, fuel and bombs, tags, screen modes and the flight window.
 * Most tests put keys into the sandboxed profile, call Load to start from a fresh object, then
 * compare the getters, the profile text and the globals shared with the flight code. Plane facts
 * come through a link that the fixture fills with made-up types. Some settings are corrected when
 * loaded, some when set and others when read, and the case tables pin down which.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"
#include "testsupport/core_sandbox.h"

namespace {

using testsupport::CoreSandbox;
using testsupport::Profile;
using testsupport::SetScreen;

// A failed assertion leaves only this helper, not the test that called it.
void Put(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, kProfileFileName));
}

// A small catalogue of made-up types standing in for the aircraft catalogue:
//   3 "B-17G" capacity 4, multi-crew (0x10)    4 "Spit IX" (section "Spit ") capacity 4
//   5 "Ju-87" capacity 1                        6 "Kate " capacity 5, torpedo (0x800)
//   7 no short name, capacity 2                 21 "C-47 " capacity 8
//   type 8 is unknown to the catalogue.
const platform::StringResource kShortNames[] = {
    {20203, "B-17G"}, {20204, "Spit IX"}, {20205, "Ju-87"}, {20206, "Kate "}, {20221, "C-47 "},
    {20208, "Zero "}, {20207, "     "},
};

// The three values are the bomb capacity, a word in which 0x10 marks crew stations and a word in
// which 0x800 marks a torpedo carrier. For an unknown type the function returns false and leaves
// the structure untouched.
bool FakeFacts(int type, CUser::PlaneTypeFacts* facts) {
    switch (type) {
        case 3: *facts = {4, 0x10, 0}; return true;
        case 4: *facts = {4, 0x08, 0}; return true;
        case 5: *facts = {1, 0x08, 0}; return true;
        case 6: *facts = {5, 0x00, 0x800}; return true;
        case 7: *facts = {2, 0x10, 0}; return true;
        case 21: *facts = {8, 0x10, 0}; return true;
        default: return false;
    }
}

int g_linkedPlaneType = 0;  // as the flight code keeps g_curPlaneType
int g_linkedCountry = 0;

// The plane link is set through a static function and is not part of an object, so it survives
// when Load replaces g_User. For the same reason TearDown has to clear it.
class UserFlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The string IDs are 20200 plus the type, so 20203 names type 3 and 20221 names type 21.
        // Type 7 has a string of five blanks, which counts as no name, and type 8 has a name but
        // no facts.
        platform::RegisterDefaultStrings(kShortNames);
        CUser::PlaneLink link;
        link.typeFacts = FakeFacts;
        // The link stores the type plus one, so choosing type 3 leaves 4 here.
        link.planeChosen = [](int type) { g_linkedPlaneType = type + 1; };
        link.countryChosen = [](int country) { g_linkedCountry = country; };
        CUser::SetPlaneLink(link);
        g_linkedPlaneType = g_linkedCountry = 0;
        ASSERT_EQ(g_System.InitDirectories(), 1);
    }
    void TearDown() override { CUser::SetPlaneLink({}); }

    // Loads the settings from the profile as it stands.
    void Load() {
        // A fresh object drops what earlier steps left in memory, so the values read afterwards
        // come from the profile or from the defaults.
        g_User = CUser();
        g_User.LoadSettings();
    }

    CoreSandbox box;
};

TEST_F(UserFlightTest, EmptyProfileGivesEveryDefault) {
    Load();
    // The 64-bit fields take getters of different integer types without loss. The getters all run
    // while the table is built, before the first comparison.
    struct Case {
        const char* what;
        int64_t got, want;
    };
    const Case cases[] = {
        {"Reality", g_User.GetReality(), 1},
        {"Reality bits", g_User.GetRealityBits(), 0x421},
        {"Plane", g_User.GetPlane(), 2},
        {"ContinuousBattle", g_User.GetContinuousBattle(), 1},
        {"Country", g_User.GetCountry(), 1},
        {"Field", g_User.GetField(), 1},
        {"Bombing", g_User.GetBombing(), 0},
        {"UseIAS", g_User.GetUseIAS(), 1},
        {"Tracers", g_User.GetTracers(), 1},
        {"ArtHorz", g_User.GetArtHorz(), 0},
        {"GunsightType", g_User.GetGunsightType(), 1},
        {"SightColor0", g_User.GetSightColor(0), 0},
        {"SightColor1", g_User.GetSightColor(1), 0},
        {"SightColor2", g_User.GetSightColor(2), 5},
        {"Views", g_User.GetViews(), -1},
        {"Views level", g_User.GetViewsLevel(), 2},
        {"MaxFilmSize", g_User.GetMaxFilmSize(), 1000000},
        {"MouseSensX", g_User.GetMouseSensX(), 3},
        {"MouseSensY", g_User.GetMouseSensY(), 3},
        {"TrackingType", g_User.GetTrackingType(), 0},
        {"ArtCacheMode", g_User.GetArtCacheMode(), 33},
        {"MinFPS", g_User.GetMinFPS(), 10},
        {"ShowLongNames", g_User.GetShowLongNames(), 0},
        {"ShowSectorLabels", g_User.GetShowSectorLabels(), 1},
        {"Detail0", g_User.GetDetailMask(0), 0x3FF71D0},
        {"Detail1", g_User.GetDetailMask(1), 0x3FF71D0},
        {"Detail2", g_User.GetDetailMask(2), 0x3BF3110},
        {"Detail3", g_User.GetDetailMask(3), 0x3BF3110},
        {"Detail4", g_User.GetDetailMask(4), 0x3130100},
        {"Detail levels", g_User.GetDetailLevel(0) * 100 + g_User.GetDetailLevel(2) * 10 + g_User.GetDetailLevel(4),
         210},
        {"PingFlash", g_User.GetPingFlash(), 1},
        {"FullText", g_User.GetFullText(), 1},
        {"FullTextColor", g_User.GetFullTextColor(), 15},
        {"SafeMode", g_User.GetSafeMode(), 1},
        {"TagBias", g_User.GetTagBias(), 'u'},
        {"TagEnemiesOnly", g_User.GetTagEnemiesOnly(), 0},
        {"TagShortID", g_User.GetTagShortID(), 1},
        {"TagShortRange", g_User.GetTagShortRange(), 1},
        {"MaxTagged", g_User.GetMaxTagged(), 6},
        {"LevelSettings", g_User.GetLevelSettings(), 3},
        {"ArtDetail", g_User.GetArtDetail(), 3},
        {"ViewCache", g_User.GetViewCache(), 1},
        {"window class", g_User.GetFlightWindowType(), 1},
        {"art resolution", g_ArtResolution, 0},
        {"cockpit art index", g_CockpitArtIndex, 2},
        {"g_ArtDetail", g_ArtDetail, 3},
        {"combat view", g_CombatViewAllowed, 1},
        {"full-screen view", g_FullScreenViewAllowed, 1},
        {"takeoff override", g_User.GetTakeoffOverride(nullptr, nullptr, nullptr, nullptr, nullptr), 0},
        // Fuel and stores of plane 2 are read only when a plane is chosen.
        {"fuel before a choice", g_User.GetFuel(), 0},
        {"MaxDetail1", g_ViewLevelTables.maxDetail[0], 1},
        {"MaxDetail3", g_ViewLevelTables.maxDetail[2], 2},
        {"MaxDetail5", g_ViewLevelTables.maxDetail[4], 4},
        {"MaxDistance1", g_ViewLevelTables.maxDistance[0], -1},
        {"MaxDistance2", g_ViewLevelTables.maxDistance[1], 10},
        {"MaxDistance4", g_ViewLevelTables.maxDistance[3], 5},
        {"MaxDistance5", g_ViewLevelTables.maxDistance[4], 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    int w = 0, h = 0;
    g_User.GetFlightWindowSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The start-up writes back the flight window size and the screen modes, nothing else
    // of this group.
    EXPECT_EQ(Profile("Flight Window Resolution", "cx"), "640");
    EXPECT_EQ(Profile("ScreenModes", "LevelSettings"), "3");
    EXPECT_EQ(Profile("ScreenModes", "ArtDetail"), "3");
    EXPECT_EQ(Profile("Flight", "Reality"), "<none>");
    EXPECT_EQ(Profile("ScreenModes", "ViewCache"), "<none>");

    // Choosing a plane on the empty profile: fuel 50, bombs and torpedo by their rules.
    EXPECT_TRUE(g_User.SetPlane(3));
    EXPECT_EQ(g_User.GetFuel(), 50);
    EXPECT_EQ(g_User.GetBombLoad(), 4);  // "bombs" 100 is above the capacity; multi-crew
    EXPECT_EQ(g_User.GetTorpedo(), 0);
}

TEST_F(UserFlightTest, StoredValuesLoadByTheirRules) {
    // Lambdas without captures convert to plain function pointers, so one table can hold getters
    // with different return types.
    struct Case {
        const char* key;
        const char* stored;
        int (*read)();
        int want;
    };
    // Correction at load differs by key. "Views" gains bit 0, so 6 becomes 7 and 7440350 becomes
    // preset 7440351. "MaxTagged" is limited to 1 to 12. A reality set that is no preset, such as
    // 0x123, still gets a level, while a views or detail set that matches none gives -1.
    const Case cases[] = {
        {"Reality", "1087", [] { return g_User.GetReality(); }, 2},  // 0x43F
        {"Reality", "291", [] { return g_User.GetReality(); }, 1},   // 0x123
        {"Reality", "1025", [] { return g_User.GetReality(); }, 0},  // 0x401
        {"Views", "6", [] { return int(g_User.GetViews()); }, 7},    // the forward view always
        {"Views", "0", [] { return g_User.GetViewsLevel(); }, 0},
        {"Views", "7440351", [] { return g_User.GetViewsLevel(); }, 1},  // 0x7187DF
        {"Views", "7440350", [] { return g_User.GetViewsLevel(); }, 1},  // bit 0 added
        {"Views", "2", [] { return g_User.GetViewsLevel(); }, -1},
        {"MaxTagged", "0", [] { return int(g_User.GetMaxTagged()); }, 1},
        {"MaxTagged", "20", [] { return int(g_User.GetMaxTagged()); }, 12},
        {"MaxTagged", "-7", [] { return int(g_User.GetMaxTagged()); }, 1},
        {"MaxTagged", "12", [] { return int(g_User.GetMaxTagged()); }, 12},
        {"TagBias", "120", [] { return int(g_User.GetTagBias()); }, 'u'},  // 'x'
        {"TagBias", "x", [] { return int(g_User.GetTagBias()); }, 'u'},
        {"TagBias", "101", [] { return int(g_User.GetTagBias()); }, 'e'},
        {"Detail3", "5", [] { return g_User.GetDetailLevel(3); }, -1},
        {"Detail3", "51577088", [] { return g_User.GetDetailLevel(3); }, 0},  // 0x3130100
        {"Country", "9", [] { return int(g_User.GetCountry()); }, 9},  // no range at load
        {"Plane", "65538", [] { return int(g_User.GetPlane()); }, 2},  // a 16-bit value
        {"SightColor2", "300", [] { return int(g_User.GetSightColor(2)); }, 300},
        {"AutoHelpCounter", "-1", [] { return g_User.CountAutoHelp(); }, 1},
        {"AutoHelpCounter", "7", [] { return g_User.CountAutoHelp(); }, 0},
    };
    for (const Case& c : cases) {
        // Removing the whole file leaves each case with a single key, so no earlier row can
        // influence it. Removing a file that does not exist is no error here.
        std::filesystem::remove(box.WindowsHost() + "/SKYREN3D.INI");
        Put("Flight", c.key, c.stored);
        Load();
        EXPECT_EQ(c.read(), c.want) << c.key << "=" << c.stored;
    }
}

// An unknown preset is treated in two ways. Reality ends at preset 1 and reports success; views
// and detail keep their current set and return false, yet still write that set.
TEST_F(UserFlightTest, PresetSettersStoreAndWriteTheirSets) {
    Load();
    struct Case {
        bool (*set)(int);
        int preset;
        const char* key;
        const char* written;
        int (*level)();
        bool result;
    };
    auto reality = [](int p) { return g_User.SetReality(p); };
    auto views = [](int p) { return g_User.SetViewsLevel(p); };
    auto detail = [](int p) { return g_User.SetDetailLevel(p, 2); };
    auto realityLevel = [] { return g_User.GetReality(); };
    auto viewsLevel = [] { return g_User.GetViewsLevel(); };
    auto detailLevel = [] { return g_User.GetDetailLevel(2); };
    // The rows build on each other: a refused preset is expected to leave the set stored by the
    // row before it, so the order matters.
    const Case cases[] = {
        {reality, 0, "Reality", "1025", realityLevel, true},
        {reality, 2, "Reality", "1087", realityLevel, true},
        {reality, 1, "Reality", "1057", realityLevel, true},
        {reality, 7, "Reality", "1057", realityLevel, true},
        {reality, -1, "Reality", "1057", realityLevel, true},
        {views, 0, "Views", "1", viewsLevel, true},
        {views, 1, "Views", "7440351", viewsLevel, true},
        {views, 2, "Views", "-1", viewsLevel, true},
        {views, 5, "Views", "-1", viewsLevel, false},  // set kept, written all the same
        {detail, 0, "Detail2", "51577088", detailLevel, true},
        {detail, 2, "Detail2", "67072464", detailLevel, true},
        {detail, 3, "Detail2", "67072464", detailLevel, false},  // set kept, written
    };
    for (const Case& c : cases) {
        // Passing no value deletes the key. Even a row that expects an unchanged number therefore
        // proves that the setter wrote it.
        WritePrivateProfileString("Flight", std::string(c.key), std::nullopt, kProfileFileName);
        EXPECT_EQ(c.set(c.preset), c.result) << c.key << " " << c.preset;
        EXPECT_EQ(Profile("Flight", c.key), c.written) << c.key << " " << c.preset;
        // Valid presets read back as themselves. For the others the level is 1 for reality, the
        // only key that starts with 'R', and 2 for views and detail.
        const int want = c.preset >= 0 && c.preset <= 2 ? c.preset : (c.key[0] == 'R' ? 1 : 2);
        EXPECT_EQ(c.level(), want) << c.key << " " << c.preset;
    }
    // The flight code reads the reality bits themselves.
    g_User.SetReality(2);
    EXPECT_EQ(g_User.GetRealityBits(), 0x43F);
}

// Choosing a plane reads its fuel and works out its chosen bomb load, and it also updates the
// flight code's global, the linked type and the profile.
TEST_F(UserFlightTest, ChosenPlaneReadsItsFuelAndStores) {
    Load();
    Put("B-17G", "fuel", "0");
    Put("Spit", "fuel", "150");
    Put("Ju-87", "fuel", "100");
    Put("Kate", "fuel", "1");
    struct Case {
        int16_t type;
        int fuel, chosenBombs, maxBombs;
    };
    // Fuel outside 1 to 100 becomes 50. The chosen load is half the capacity rounded down, but at
    // least 1 if there is any: 5 gives 2, 1 gives 1 and 8 gives 4. Type 21 reports a maximum of 0
    // in spite of its capacity of 8.
    const Case cases[] = {
        {3, 50, 2, 4},   // fuel 0 gives 50
        {4, 50, 2, 4},   // fuel 150 gives 50 ("Spit " names the section "Spit")
        {5, 100, 1, 1},  // 100 stays; capacity 1 gives 1
        {6, 1, 2, 5},    // capacity 5 gives 2
        {21, 50, 4, 0},  // the transport's stores are never chosen
        {8, 50, 0, 0},   // unknown to the catalogue
    };
    for (const Case& c : cases) {
        // A type unknown to the catalogue is accepted and announced like the others; it only gets
        // the default fuel and no bombs.
        EXPECT_TRUE(g_User.SetPlane(c.type));
        EXPECT_EQ(g_User.GetPlane(), c.type);
        EXPECT_EQ(g_chosenPlane, c.type);
        EXPECT_EQ(g_linkedPlaneType, c.type + 1);
        EXPECT_EQ(Profile("Flight", "Plane"), std::to_string(c.type));
        EXPECT_EQ(g_User.GetFuel(), c.fuel) << c.type;
        EXPECT_EQ(g_User.GetChosenBombLoad(), c.chosenBombs) << c.type;
        EXPECT_EQ(g_User.GetMaxBombLoad(), c.maxBombs) << c.type;
    }
    // SetFuel writes the current plane's section; choosing the plane again reads it.
    g_User.SetPlane(4);
    EXPECT_TRUE(g_User.SetFuel(75));
    EXPECT_EQ(Profile("Spit", "fuel"), "75");
    // Switching to type 3 replaces the fuel in memory by 50, so the 75 found afterwards can only
    // come from the "Spit" section.
    g_User.SetPlane(3);
    g_User.SetPlane(4);
    EXPECT_EQ(g_User.GetFuel(), 75);
}

// A stored load from 0 up to the capacity is used as it is. Anything else, negative numbers
// included, becomes the full capacity for a type with crew stations and 0 for one without.
TEST_F(UserFlightTest, BombsAndTorpedoFollowTheType) {
    Load();
    struct Case {
        int16_t type;
        const char* bombs;  // nullptr: no key
        int want;
    };
    const Case cases[] = {
        {3, "9", 4},       // above capacity 4, multi-crew: the capacity
        {4, "9", 0},       // above capacity 4, no crew stations: 0
        {3, "3", 3},       {4, "4", 4}, {4, "0", 0},
        {3, "-1", 4},      {4, "-1", 0},
        {3, nullptr, 4},   // default 100
        {4, nullptr, 0},
        {21, "2", 0},      // capacity 0 for type 21
        {21, "0", 0},
    };
    for (const Case& c : cases) {
        g_User.SetPlane(c.type);
        const std::string section = c.type == 3 ? "B-17G" : c.type == 4 ? "Spit" : "C-47";
        // The key changes after the plane was chosen, which works because GetBombLoad reads it at
        // each call. An absent key is deleted here, so the default of 100 applies and exceeds the
        // capacity.
        WritePrivateProfileString(section, std::string("bombs"),
                                  c.bombs ? std::optional<std::string>(c.bombs) : std::nullopt, kProfileFileName);
        EXPECT_EQ(g_User.GetBombLoad(), c.want) << c.type << " bombs=" << (c.bombs ? c.bombs : "none");
    }
    // SetBombLoad writes "bombs"; the getter reads the key at every call.
    g_User.SetPlane(3);
    EXPECT_TRUE(g_User.SetBombLoad(1));
    EXPECT_EQ(Profile("B-17G", "bombs"), "1");
    EXPECT_EQ(g_User.GetBombLoad(), 1);
    Put("B-17G", "bombs", "2");
    EXPECT_EQ(g_User.GetBombLoad(), 2);

    // Torpedo: written as passed, read as 0 for a type that cannot carry one.
    g_User.SetPlane(6);
    EXPECT_EQ(g_User.GetTorpedo(), 0);
    // The setter does not look at the plane's abilities. Only the getter does, so a 1 may stand in
    // the profile of a plane that reads as 0.
    EXPECT_TRUE(g_User.SetTorpedo(1));
    EXPECT_EQ(Profile("Kate", "torpedo"), "1");
    EXPECT_EQ(g_User.GetTorpedo(), 1);
    g_User.SetPlane(3);
    EXPECT_TRUE(g_User.SetTorpedo(1));
    EXPECT_EQ(Profile("B-17G", "torpedo"), "1");
    EXPECT_EQ(g_User.GetTorpedo(), 0);
}

// Without a usable short name there is no section to write to. The plane can still be chosen, but
// the setters for its own values return false and leave the file alone.
TEST_F(UserFlightTest, PlaneWithoutShortNameHasNoSection) {
    Load();
    // The explicit casts give the list one element type; plain numbers would make it a list of
    // int.
    for (int16_t type : {int16_t(7), int16_t(62), int16_t(-1), int16_t(9)}) {  // blanks, beyond, none
        ASSERT_TRUE(g_User.SetPlane(type));
        // The pass before left 30 in memory, so this also shows that choosing a plane resets the
        // fuel.
        EXPECT_EQ(g_User.GetFuel(), 50);
        // Taken after SetPlane, because that call itself writes the plane number to the profile.
        const std::string chosen = box.ProfileText();
        EXPECT_FALSE(g_User.SetFuel(30)) << type;
        EXPECT_FALSE(g_User.SetBombLoad(1)) << type;
        EXPECT_FALSE(g_User.SetTorpedo(1)) << type;
        EXPECT_EQ(box.ProfileText(), chosen) << type;
        // The fuel is kept in memory even though there was no section to store it in.
        EXPECT_EQ(g_User.GetFuel(), 30);
    }
    g_User.SetPlane(7);  // capacity 2 with crew stations: "bombs" reads as its default rule
    // With no section the load counts as the default 100. That is above capacity 2, and the crew
    // stations turn it into the full 2; half of 2 gives the chosen load of 1.
    EXPECT_EQ(g_User.GetBombLoad(), 2);
    EXPECT_EQ(g_User.GetChosenBombLoad(), 1);
}

// A value or index out of range is refused as a whole: the setter returns false and the profile
// text stays identical. The limits are tried from both sides.
TEST_F(UserFlightTest, RangeLimitedSettersRefuseWithoutWriting) {
    Load();
    struct Case {
        const char* what;
        bool (*set)();
        bool stored;
    };
    const Case cases[] = {
        {"country 0", [] { return g_User.SetCountry(0); }, false},
        {"country 4", [] { return g_User.SetCountry(4); }, false},
        {"country 3", [] { return g_User.SetCountry(3); }, true},
        {"sight colour 3", [] { return g_User.SetSightColor(3, 10); }, false},
        {"sight colour -1", [] { return g_User.SetSightColor(-1, 10); }, false},
        {"sight colour 256", [] { return g_User.SetSightColor(1, 256); }, false},
        {"sight colour -1 value", [] { return g_User.SetSightColor(1, -1); }, false},
        {"sight colour 255", [] { return g_User.SetSightColor(1, 255); }, true},
        {"tracking 4", [] { return g_User.SetTrackingType(4); }, false},
        {"tracking -1", [] { return g_User.SetTrackingType(-1); }, false},
        {"tracking 3", [] { return g_User.SetTrackingType(3); }, true},
        {"view cache 0", [] { return g_User.SetViewCache(0); }, false},
        {"view cache 13", [] { return g_User.SetViewCache(13); }, false},
        {"view cache 12", [] { return g_User.SetViewCache(12); }, true},
        {"window class 4", [] { return g_User.SetFlightWindowType(4); }, false},
        {"window class 0", [] { return g_User.SetFlightWindowType(0); }, false},
        {"detail set 5", [] { return g_User.SetDetailMask(1, 5); }, false},
        {"detail set -1", [] { return g_User.SetDetailBits(1, -1); }, false},
        {"detail preset set 5", [] { return g_User.SetDetailLevel(0, 5); }, false},
        {"detail clear set 9", [] { return g_User.ClearDetailBits(1, 9); }, false},
    };
    for (const Case& c : cases) {
        // Comparing the complete profile text also catches a refused call that writes under some
        // other key.
        const std::string before = box.ProfileText();
        EXPECT_EQ(c.set(), c.stored) << c.what;
        if (!c.stored) {
            EXPECT_EQ(box.ProfileText(), before) << c.what;
        }
    }
    // The rows share one user object, so these checks see the last accepted value of each setting,
    // untouched by the refusals around it.
    EXPECT_EQ(g_User.GetCountry(), 3);
    EXPECT_EQ(g_linkedCountry, 3);
    EXPECT_EQ(Profile("Flight", "Country"), "3");
    EXPECT_EQ(g_User.GetSightColor(1), 255);
    EXPECT_EQ(g_User.GetSightColor(3), 0);
    EXPECT_EQ(Profile("Flight", "SightColor1"), "255");
    EXPECT_EQ(g_User.GetTrackingType(), 3);
    EXPECT_EQ(g_User.GetViewCache(), 12);
    EXPECT_EQ(g_User.GetFlightWindowType(), 1);
    // Reading with a bad index is harmless and has fixed answers: 0 for a mask or sight colour,
    // false for a bit test, even with all bits asked for, and -1 for a level.
    EXPECT_EQ(g_User.GetDetailMask(5), 0);
    EXPECT_FALSE(g_User.TestDetailBits(-1, 5));
    EXPECT_EQ(g_User.GetDetailLevel(-1), -1);
}

TEST_F(UserFlightTest, GunsightTypeKeepsAKnownBit) {
    Load();
    struct Case {
        int16_t stored, set, want;
    };
    // A value with no known bit falls back by what is stored now: 0 stays 0, anything else becomes
    // 1. Bit 8 alone does not count as known, but 12 is kept whole because it also holds bit 4.
    const Case cases[] = {
        {4, 0, 1},  // no known bit turns a set type into 1
        {0, 0, 0},  // a stored 0 stays 0
        {0, 8, 0},
        {2, 8, 1},
        {1, 6, 6},
        {4, 12, 12},  // bit 4 among others is stored as passed
    };
    for (const Case& c : cases) {
        Put("Flight", "GunsightType", std::to_string(c.stored));
        Load();
        // Loading takes the stored number unchanged, even 0; the rule belongs to the setter.
        ASSERT_EQ(g_User.GetGunsightType(), c.stored);
        EXPECT_TRUE(g_User.SetGunsightType(c.set));
        EXPECT_EQ(g_User.GetGunsightType(), c.want) << c.stored << " " << c.set;
        EXPECT_EQ(Profile("Flight", "GunsightType"), std::to_string(c.want));
    }
}

// The counter rises with each showing and stops at 3, so it cannot grow without end. It is written
// at each step, so a restart does not bring the help back.
TEST_F(UserFlightTest, AutoHelpShowsAtTheFirstThreeFlights) {
    Load();
    std::vector<int> shown;
    std::vector<std::string> written;
    for (int i = 0; i < 5; ++i) {
        shown.push_back(g_User.CountAutoHelp());
        written.push_back(Profile("Flight", "AutoHelpCounter"));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(written, (std::vector<std::string>{"1", "2", "3", "3", "3"}));
    Load();
    EXPECT_EQ(g_User.CountAutoHelp(), 0);
}

TEST_F(UserFlightTest, ViewsAndDetailBits) {
    Load();
    EXPECT_TRUE(g_User.SetViews(0x10));
    // The setter stores 16 without adding bit 0; that bit is added only when the settings are
    // loaded.
    EXPECT_EQ(Profile("Flight", "Views"), "16");
    EXPECT_TRUE(g_User.EnableViews(0x3));
    EXPECT_EQ(g_User.GetViews(), 0x13);
    EXPECT_TRUE(g_User.DisableViews(0x10));
    EXPECT_EQ(Profile("Flight", "Views"), "3");
    // The set is 3 by now, and 3 & 6 leaves 2. The result is the shared bits, not just yes or no.
    EXPECT_EQ(g_User.TestViews(0x6), 0x2);
    EXPECT_EQ(g_User.GetViewsLevel(), -1);

    EXPECT_TRUE(g_User.SetDetailMask(0x100, 1));
    // The masks are also copied to a global array that the flight code reads, so the two must
    // change together.
    EXPECT_EQ(g_DetailFlags[1], 0x100);
    EXPECT_EQ(g_User.GetDetailLevel(1), -1);
    EXPECT_TRUE(g_User.SetDetailBits(0x3130000, 1));
    // 0x100 and 0x3130000 together make 0x3130100, which is preset 0. The level is derived from
    // the mask, so it follows single-bit changes.
    EXPECT_EQ(g_User.GetDetailLevel(1), 0);
    EXPECT_TRUE(g_User.ClearDetailBits(0x100, 1));
    EXPECT_EQ(Profile("Flight", "Detail1"), std::to_string(0x3130000));
    // One shared bit is enough: 0x10000 is set and 0x1 is not.
    EXPECT_TRUE(g_User.TestDetailBits(0x10000 | 0x1, 1));
    EXPECT_FALSE(g_User.TestDetailBits(0x100, 1));
    // Only the sign bit is set, so the masked result is negative. A test for "greater than zero"
    // would miss it.
    EXPECT_TRUE(g_User.SetDetailMask(INT32_MIN, 0));
    EXPECT_TRUE(g_User.TestDetailBits(INT32_MIN, 0));  // any shared bit, the sign bit too

    // The profile keys count from 1 and the arrays from 0, so index 4 is written as "MaxDetail5"
    // and index 0 as "MaxDistance1".
    g_ViewLevelTables.maxDetail[4] = 1;
    g_ViewLevelTables.maxDistance[0] = 25;
    EXPECT_TRUE(g_User.SaveViewSettings());
    EXPECT_EQ(Profile("View Settings", "MaxDetail5"), "1");
    EXPECT_EQ(Profile("View Settings", "MaxDistance1"), "25");
    EXPECT_EQ(Profile("View Settings", "MaxDistance3"), "10");
    // Clearing the tables first makes sure that the values checked below were read back from the
    // profile, including the ones that had kept their defaults when saved.
    g_ViewLevelTables = ViewLevelTables{};
    Load();
    EXPECT_EQ(g_ViewLevelTables.maxDistance[0], 25);
    EXPECT_EQ(g_ViewLevelTables.maxDetail[1], 1);
}

// These getters go to the profile each time, and the limits apply on reading: 40 is stored as 40
// but read as 12.
TEST_F(UserFlightTest, TagSettingsAreReadAtEveryCall) {
    Load();
    EXPECT_TRUE(g_User.SetMaxTagged(40));
    EXPECT_EQ(Profile("Flight", "MaxTagged"), "40");
    EXPECT_EQ(g_User.GetMaxTagged(), 12);
    EXPECT_TRUE(g_User.SetTagEnemiesOnly(1));
    // "Enemies only" has no key of its own. It is the tag bias 'e', character 101, so setting
    // another bias such as 'q' switches it off.
    EXPECT_EQ(Profile("Flight", "TagBias"), "101");
    EXPECT_EQ(g_User.GetTagBias(), 'e');
    EXPECT_TRUE(g_User.SetTagBias('q'));
    EXPECT_EQ(g_User.GetTagEnemiesOnly(), 0);
    // Another writer of the profile is seen at once.
    Put("Flight", "TagShortID", "0");
    Put("Flight", "TagShortRange", "7");
    Put("Flight", "FullText", "0");
    Put("Flight", "FullTextColor", "200");
    EXPECT_EQ(g_User.GetTagShortID(), 0);
    // Unlike MaxTagged, this value is passed on as stored and is not reduced to 0 or 1.
    EXPECT_EQ(g_User.GetTagShortRange(), 7);
    EXPECT_EQ(g_User.GetFullText(), 0);
    EXPECT_EQ(g_User.GetFullTextColor(), 200);
}

// The override holds a position, a heading and a field for the next takeoff. It lasts until it is
// cleared or a field is chosen with SetField.
TEST_F(UserFlightTest, FieldAndTakeoffOverride) {
    Load();
    g_User.SetTakeoffOverride(100, -200, 300, 3599, 7);
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0, field = 0;
    EXPECT_EQ(g_User.GetTakeoffOverride(&x, &y, &z, &heading, &field), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -200);
    EXPECT_EQ(z, 300);
    EXPECT_EQ(heading, 3599);
    EXPECT_EQ(field, 7);
    EXPECT_TRUE(g_User.SetField(12));
    // The return value alone tells whether an override is active, so null is accepted for the
    // outputs here.
    EXPECT_EQ(g_User.GetTakeoffOverride(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_takeoffField, 12);
    EXPECT_EQ(Profile("Flight", "Field"), "12");
    g_User.SetTakeoffOverride(1, 2, 3, 4, 5);
    g_User.ClearTakeoffOverride();
    EXPECT_EQ(g_User.GetTakeoffOverride(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(UserFlightTest, ScreenModesChooseTheCockpitArt) {
    Load();
    struct Case {
        int window, level, art, index;
    };
    // The cockpit art index depends on all three numbers together, and -1 means that there is no
    // art for the combination. Values outside 1 to 3 also give -1.
    const Case cases[] = {
        {1, 1, 1, 0},  {2, 3, 1, 1},  {3, 2, 1, 2},   {1, 1, 2, -1}, {1, 2, 2, 1},  {3, 3, 2, 3},
        {1, 2, 3, 0},  {1, 3, 3, 2},  {2, 2, 3, -1},  {2, 3, 3, 3},  {3, 2, 3, -1}, {3, 3, 3, 4},
        {0, 3, 3, -1}, {4, 3, 3, -1}, {3, 0, 3, -1},  {3, 9, 3, -1}, {3, 3, 0, -1}, {3, 3, 4, -1},
    };
    for (const Case& c : cases) {
        // Even a combination without art is accepted and written; the setter reports only whether
        // the write succeeded.
        EXPECT_TRUE(g_User.SetScreenModes(c.window, c.level, c.art));
        EXPECT_EQ(g_CockpitArtIndex, c.index) << c.window << "," << c.level << "," << c.art;
        EXPECT_EQ(g_ArtDetail, c.art);
        EXPECT_EQ(g_User.GetLevelSettings(), c.level);
        EXPECT_EQ(Profile("ScreenModes", "LevelSettings"), std::to_string(c.level));
        EXPECT_EQ(Profile("ScreenModes", "ArtDetail"), std::to_string(c.art));
    }
    // The view modes follow the stored level settings at start-up only.
    for (int level : {1, 2, 3}) {
        Put("ScreenModes", "LevelSettings", std::to_string(level));
        Load();
        EXPECT_EQ(g_CombatViewAllowed, level >= 2 ? 1 : 0);
        EXPECT_EQ(g_FullScreenViewAllowed, level == 3 ? 1 : 0);
    }
}

TEST_F(UserFlightTest, FlightWindowClassAndSize) {
    // The screen size is set before Load, so the settings are loaded for a screen that has room
    // for the largest class.
    SetScreen(1024, 768);
    Load();
    EXPECT_EQ(g_User.GetScreenResolution(), 3);
    struct Case {
        int width, height, windowClass, artResolution;
    };
    // The class needs an exact pair: 1024x600 drops to class 1, although an 800x600 window would
    // fit into it. The art resolution is the class minus one.
    const Case cases[] = {{1024, 768, 3, 2}, {800, 600, 2, 1}, {1024, 600, 1, 0}, {640, 480, 1, 0}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(g_User.SetFlightWindowSize(c.width, c.height));
        EXPECT_EQ(g_User.GetFlightWindowType(), c.windowClass);
        EXPECT_EQ(g_ArtResolution, c.artResolution);
        int w = 0, h = 0;
        g_User.GetFlightWindowSize(&w, &h);
        // The expected text is the size the object now reports, so memory and profile are shown to
        // agree.
        EXPECT_EQ(Profile("Flight Window Resolution", "cx"), std::to_string(w));
        EXPECT_EQ(Profile("Flight Window Resolution", "cy"), std::to_string(h));
    }
    g_User.SetFlightWindowType(2);
    const std::string before = box.ProfileText();
    EXPECT_FALSE(g_User.SetFlightWindowType(4));
    EXPECT_EQ(g_User.GetFlightWindowType(), 2);
    EXPECT_EQ(g_ArtResolution, 1);
    EXPECT_EQ(box.ProfileText(), before);

    // An 800x700 screen counts as 800x600. The new size takes effect without another Load.
    SetScreen(800, 700);
    int w = 0, h = 0;
    g_User.GetScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(g_User.GetScreenResolution(), 2);
}

TEST_F(UserFlightTest, MissingDashArtLowersTheFlightWindow) {
    SetScreen(1024, 768);
    // The program keeps its directories as Windows-style paths, while the standard file functions
    // used below need the host's form.
    const std::string support = platform::ToHostPath(g_System.GetDir(kDirSupport));
    struct Case {
        std::vector<std::string> files;
        int startClass;
        std::vector<std::string> messages;
        int endClass;
    };
    const std::string m5399 = "Data for 1024x768 flight resolution not found.\nTrying 800x600.";
    const std::string m5398 = "Data for 800x600 flight resolution not found.\nTrying 640x480.";
    // Class 3 needs the "2" file and class 2 the "1" file; class 1 needs neither. With no files,
    // class 3 steps down twice and shows one message for each step.
    const Case cases[] = {
        {{}, 3, {m5399, m5398}, 1},
        {{"WWII___2.DSH"}, 3, {}, 3},  // names are found in any case
        {{"wwii___1.dsh"}, 3, {m5399}, 2},
        {{}, 2, {m5398}, 1},
        {{}, 1, {}, 1},
    };
    for (const Case& c : cases) {
        // The files of the case before must go, or the class would not be lowered. Both names are
        // spelled exactly as they were created, since the host's file system may tell upper from
        // lower case.
        for (const char* f : {"WWII___2.DSH", "wwii___1.dsh"}) std::filesystem::remove(support + "/" + f);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the check looks for it.
        for (const std::string& f : c.files) std::ofstream(support + "/" + f) << "dash";
        Load();
        g_User.SetFlightWindowType(c.startClass);
        // Prompts from loading or from setting the class would otherwise be counted with those of
        // the check.
        box.prompts.clear();
        g_User.CheckFlightWindowArt();
        std::vector<std::string> shown;
        for (const auto& p : box.prompts) shown.push_back(p.text);
        EXPECT_EQ(shown, c.messages) << c.startClass << " " << c.files.size();
        EXPECT_EQ(g_User.GetFlightWindowType(), c.endClass);
        EXPECT_EQ(Profile("Flight Window Resolution", "cx"), std::to_string(c.endClass == 3 ? 1024 : c.endClass == 2 ? 800 : 640));
    }
}

// The setters get values within their limits, so a false result can only come from the failed
// write and not from a refusal.
TEST_F(UserFlightTest, FailedWritesAreReported) {
    Load();
    // The plane is chosen while the profile can still be written, so a section for its fuel
    // exists.
    g_User.SetPlane(3);
    box.Write("blocked", "a file");
    // The folder is changed after the directories were set up. The writes below fail all the same,
    // so the variable is consulted again when the profile is written.
    setenv("SKYREN_WINDOWS_DIR", (box.dir().str() + "/blocked/windows").c_str(), 1);
    EXPECT_FALSE(g_User.SetReality(2));
    EXPECT_EQ(g_User.GetReality(), 2);  // kept in memory all the same
    EXPECT_FALSE(g_User.SetPlane(4));
    EXPECT_FALSE(g_User.SetFuel(20));
    EXPECT_FALSE(g_User.SetCountry(2));
    EXPECT_FALSE(g_User.SetViewsLevel(1));
    EXPECT_FALSE(g_User.SetDetailLevel(1, 0));
    EXPECT_FALSE(g_User.SetFlightWindowType(2));
    EXPECT_FALSE(g_User.SetScreenModes(2, 2, 2));
    EXPECT_FALSE(g_User.SaveViewSettings());
    EXPECT_FALSE(g_User.SetTracers(0));
    EXPECT_FALSE(g_User.SetMaxTagged(3));
}

}  // namespace
