/*
 * Exercises theater loading, object lists, dynamic-object updates and scatter against fake engine
 * and service objects, with game files built in memory. Most tests share one fixture, which writes
 * a small terrain, a zone map and two object files, and undoes the global world state afterwards.
 * A typical test calls LoadTheater, finds its terrain slot through g_World, then drives impacts,
 * probes or view moves and reads the results back. Scatter tests must call
 * TRNL_GetSortedRenderList after moving the view, because that runs the callback that lets hidden
 * objects go. The last test runs outside the fixture, to cover the default file opener.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/error_state.h"
#include "core/game_random.h"
#include "world/tests/world_fixture.h"
#include "core/system.h"
#include "testsupport/core_sandbox.h"

using testsupport::BtfFile;
using testsupport::BtfPlacement;
using testsupport::OdtFile;
using testsupport::OdtObject;
using testsupport::ZonFile;

namespace {

// Records what the world asks of the higher subsystems.
class FakeServices : public WorldServices {
public:
    bool local = false;
    std::vector<int32_t> destroyed;  // the destroyed-object list
    // Starts nonzero so that a test can tell a drained mask (0) from one that was never touched.
    int32_t mask = 0x55;
    std::map<int32_t, std::array<uint8_t, 3>> palette;
    int resets = 0, cacheResets = 0;
    bool LocalSimulation() override { return local; }
    void ResetTerrainCache() override { ++cacheResets; }
    void ClearTerrainState() override { ++resets; }
    void SetPaletteEntry(int32_t i, uint8_t r, uint8_t g, uint8_t b) override { palette[i] = {r, g, b}; }
    // Hands each listed id to the caller's clear function and only then empties the list, so the
    // loop never runs over a list that is being cleared. RestoreWorld reaches this through the
    // services interface.
    void DrainDestroyedObjects(const std::function<void(int32_t)>& clear) override {
        mask = 0;
        for (int32_t id : destroyed) clear(id);
        destroyed.clear();
    }
};

// Builds object data with three records: an airfield (id 1, number 4) and the objects 2 and 3 that
// Terrain() places on the map. The ids must agree with Terrain(), since the impact tests find an
// object's type through its placement. The defaults 7 and 9 are the identities that the
// LoadTheater cases compare with.
OdtFile Objects(uint8_t a = 7, uint8_t b = 9, uint16_t worldType = 0) {
    OdtFile f;
    f.identityA = a;
    f.identityB = b;
    f.worldType = worldType;
    OdtObject field;
    field.id = 1;
    field.type = 1;
    field.number = 4;
    field.name = "Field";
    // Fine units are sixteenths of a flight unit. The extra 7 makes the position 1607, so the
    // airfield test also sees the fraction dropped: 1607 / 16 gives 100.
    field.recX = 16 * 100 + 7;
    field.recY = -16 * 50;
    field.recZ = 33;
    field.heading = 900;
    f.objects.push_back(field);
    OdtObject crater;
    crater.id = 2;
    crater.type = 26;
    f.objects.push_back(crater);
    OdtObject other;
    other.id = 3;
    other.type = 30;
    f.objects.push_back(other);
    return f;
}

// Places object 2 at (5000, 5000) and object 3 at (6000, 5000), far enough apart that an impact on
// one does not meet the other with radius 80. The check words default to 11 and 22, which the
// theater tests pass as expected values.
BtfFile Terrain(int32_t check1 = 11, int32_t check2 = 22) {
    BtfFile f = worldtest::SmallTerrain();
    f.check1 = check1;
    f.check2 = check2;
    f.blocks = {100};
    BtfPlacement p;
    p.id = 2;  // object 2 (type 26) stands here
    p.x = p.y = 5000;
    p.radius = 80;
    p.level = 0;
    f.placements.push_back(p);
    BtfPlacement q = p;
    q.id = 3;
    q.x = 6000;
    f.placements.push_back(q);
    return f;
}

// Gives each test its own fakes and files and a freshly initialised world database. The fakes are
// members, so the pointers to them must be withdrawn in TearDown, before the fixture is destroyed.
class TheaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRNL_SetEngine(&engine);
        SetWorldServices(&services);
        ASSERT_EQ(InitWorldDatabase(), 0);
        files.Write("maps\\one.btf", testsupport::BuildBtf(Terrain()));
        files.Write("maps\\one.zon", testsupport::BuildZon(ZonFile{}));
        // This terrain differs from the first in check word 1 (12, not 11).
        files.Write("maps\\two.btf", testsupport::BuildBtf(Terrain(12, 22)));
        files.Write("one.odt", testsupport::BuildOdt(Objects()));
        // Identity A is 8 and the world type is 1, so loading this after one.odt must change both
        // the recorded identity and the palette.
        files.Write("two.odt", testsupport::BuildOdt(Objects(8, 9, 1)));
    }
    void TearDown() override {
        TRNL_Shutdown();
        TRNL_FreeZones();
        TRNL_FreeZoneCache();
        ODT_Free();
        FreeObjectsList();
        // LoadTheater skips files whose names it already holds. A name left over here would make
        // the next test's first load reuse state that has just been freed.
        g_LoadedTerrainName.clear();
        g_LoadedObjectDataName.clear();
        g_World = nullptr;
        g_WorldType1 = 0;
        // Done last, so that the shutdown calls above still run with the fakes installed.
        SetWorldServices(nullptr);
        TRNL_SetEngine(nullptr);
    }
    worldtest::FakeEngine engine;
    FakeServices services;
    worldtest::WorldFiles files;
};

// A sequence of LoadTheater calls and the result bits of each.
struct Call {
    const char* terrain;
    // Expected terrain check words. Zero means "do not compare", and -1 in the first forces a
    // reload instead of being compared.
    int32_t c1, c2;
    const char* objects;
    // Expected object data identities, with the same rules: zero is not compared, and -1 in the
    // first forces a reload.
    int32_t a, b;
    // Bits seen in the cases: 0x1 terrain not loaded, 0x2 terrain check words differ, 0x4 object
    // data not loaded, 0x8 identity differs. They combine, so missing object data with an expected
    // identity gives 0x4 + 0x8 = 0xC.
    int32_t result;
};
struct Sequence {
    const char* what;
    std::vector<Call> calls;
    int terrainOpens;  // opens of maps\one.btf over the sequence
};
class LoadTheaterTest : public TheaterTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(LoadTheaterTest, ResultBits) {
    // The calls share one world, so each result depends on what the calls before it left loaded.
    // The fixture starts afresh for the next sequence.
    for (const Call& c : GetParam().calls)
        EXPECT_EQ(LoadTheater(c.terrain, c.c1, c.c2, c.objects, c.a, c.b), c.result)
            << GetParam().what << ": " << c.terrain << " " << c.objects;
    // The result bits cannot show whether a terrain was reused or read again; the number of opens
    // does. A name that was never opened reads as 0.
    EXPECT_EQ(files.opens["maps\\one.btf"], GetParam().terrainOpens) << GetParam().what;
}

// Expected values are compared only when something is loaded: repeating both names with 99
// everywhere still gives 0. New object data on the same terrain compares both files, so 99 against
// check word 22 gives 0x2 although the terrain is not opened again. A failed terrain check makes
// the next call open the terrain again (two opens), while a failed identity check leaves the
// terrain loaded (one open).
INSTANTIATE_TEST_SUITE_P(
    Sequences, LoadTheaterTest,
    ::testing::Values(
        Sequence{"fresh load, expected values checked", {{"maps\\one.btf", 11, 22, "one.odt", 7, 9, 0}}, 1},
        Sequence{"same names again: zone map only",
                 {{"maps\\one.btf", 0, 0, "one.odt", 0, 0, 0}, {"maps\\one.btf", 99, 99, "one.odt", 99, 99, 0}},
                 1},
        Sequence{"-1 forces both reloads",
                 {{"maps\\one.btf", 0, 0, "one.odt", 0, 0, 0}, {"maps\\one.btf", -1, 0, "one.odt", -1, 0, 0}},
                 2},
        Sequence{"same terrain, new object data: both identities checked",
                 {{"maps\\one.btf", 0, 0, "one.odt", 0, 0, 0}, {"maps\\one.btf", 11, 99, "two.odt", 8, 0, 0x2}},
                 1},
        Sequence{"terrain check word 1 differs", {{"maps\\two.btf", 11, 0, "one.odt", 0, 0, 0x2}}, 0},
        Sequence{"missing terrain: no record either", {{"maps\\none.btf", 0, 0, "one.odt", 0, 0, 0x3}}, 0},
        Sequence{"missing object data", {{"maps\\one.btf", 0, 0, "none.odt", 0, 0, 0x4}}, 1},
        Sequence{"missing object data with an expected identity",
                 {{"maps\\one.btf", 0, 0, "none.odt", 7, 0, 0xC}}, 1},
        Sequence{"identity A differs, then reloads",
                 {{"maps\\one.btf", 0, 0, "one.odt", 5, 0, 0x8}, {"maps\\one.btf", 0, 0, "one.odt", 7, 0, 0}}, 1},
        Sequence{"identity B differs", {{"maps\\one.btf", 0, 0, "one.odt", 0, 10, 0x8}}, 1},
        Sequence{"terrain check failure forgets the name, so it reloads",
                 {{"maps\\one.btf", 12, 0, "one.odt", 0, 0, 0x2}, {"maps\\one.btf", 11, 0, "one.odt", 0, 0, 0}},
                 2}));

TEST_F(TheaterTest, RecordsIdentityAndWorldType) {
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "two.odt", 0, 0), 0);
    EXPECT_EQ(g_TheaterIdentity.terrainCheck1, 11);
    EXPECT_EQ(g_TheaterIdentity.terrainCheck2, 22);
    EXPECT_EQ(g_TheaterIdentity.identityA, 8);
    EXPECT_EQ(g_TheaterIdentity.identityB, 9);
    EXPECT_EQ(g_WorldType1, 1);
    // World type 1 sets these palette entries to its own colours; the load of one.odt below must
    // put the type 0 colour back in entry 234.
    EXPECT_EQ(services.palette[234], (std::array<uint8_t, 3>{0, 166, 236}));
    EXPECT_EQ(services.palette[239], (std::array<uint8_t, 3>{0, 90, 223}));
    EXPECT_EQ(g_LoadedTerrainName, "maps\\one.btf");
    EXPECT_EQ(g_ZoneMapLoaded, 1);
    EXPECT_EQ(services.cacheResets, 1);
    EXPECT_EQ(odt::LoadMode(), 1);
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    EXPECT_EQ(g_WorldType1, 0);
    EXPECT_EQ(services.palette[234], (std::array<uint8_t, 3>{129, 58, 38}));
    // The simulation mode is read when object data loads. The next call names a different object
    // file from the one held, so it does load and the mode becomes 2.
    services.local = true;
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "two.odt", 0, 0), 0);
    EXPECT_EQ(odt::LoadMode(), 2);
}

// Repeating a failing load must not use up slots. Each failure forgets the terrain name, so all
// three rounds open the file again, and each must land in terrain 0 and view 0.
TEST_F(TheaterTest, AFailedCheckReloadsIntoTheSameSlot) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoadTheater("maps\\one.btf", 12, 0, "one.odt", 0, 0), 0x2);
        EXPECT_EQ(g_World->terrain, 0);
        EXPECT_EQ(g_World->view, 0);
        EXPECT_TRUE(g_LoadedTerrainName.empty());
    }
    // A second slot in use would mean that the failed terrain was left behind instead of being
    // replaced.
    EXPECT_EQ(TRNL_GetTerrain(1), nullptr);
    EXPECT_EQ(files.opens["maps\\one.btf"], 3);
}

// The zone map's name is derived from the terrain's name by way of its extension. A name without a
// dot yields no zone map, and that is not an error: the result is still 0.
TEST_F(TheaterTest, TerrainNameWithoutDotLoadsNoZoneMap) {
    files.Write("plain", testsupport::BuildBtf(Terrain()));
    EXPECT_EQ(LoadTheater("plain", 0, 0, "one.odt", 0, 0), 0);
    EXPECT_EQ(g_ZoneMapLoaded, 0);
    // Takes the terrain's name, not the name of the zone file, and finds maps\one.zon from it.
    EXPECT_EQ(LoadZoneFile("maps\\one.btf"), 1);
    EXPECT_EQ(g_ZoneMapLoaded, 1);
}

TEST_F(TheaterTest, LoadTerrainFileLeavesTheErrorState) {
    ClearErrorState();
    EXPECT_EQ(LoadTerrainFile("maps\\none.btf"), 0);
    // Status 2 records a failure and 1 is the state after a successful load. LoadTerrainFile
    // itself returns 0 when the file is missing.
    EXPECT_EQ(g_StartupStatus, 2);
    EXPECT_EQ(g_StartupMessageId, MSG_MISSING_TERRAIN);
    ClearErrorState();
    // LoadTheater clears the state before it loads a terrain and leaves what failed.
    EXPECT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    EXPECT_EQ(g_StartupStatus, 1);
    EXPECT_EQ(LoadTheater("maps\\none.btf", 0, 0, "one.odt", 0, 0), 0x3);
    EXPECT_EQ(g_StartupStatus, 2);
}

TEST_F(TheaterTest, AirfieldPlacementInFlightUnits) {
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    // The outputs start at 1 so that a value the call fails to write shows up, above all those
    // expected to be 0.
    FlightUnits x = 1, y = 1, z = 1;
    int16_t heading = 1, spare = 1;
    GetAirfieldPlacement(GetAirfieldNumber(2, 4), &x, &y, &z, &heading, &spare);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -50);
    // 33 fine units / 16 is 2, with the remainder dropped.
    EXPECT_EQ(z, 2);
    // The heading comes back with its sign turned: 900 in the record, -900 here.
    EXPECT_EQ(heading, -900);
    EXPECT_EQ(spare, 0);
    GetAirfieldPlacement(5, &x, &y, &z, &heading, &spare);
    // The values are combined with OR, so a single nonzero output fails the check. An unknown
    // airfield must clear all five, not leave the previous answer in place.
    EXPECT_EQ(x | y | z | heading | spare, 0);
    // Only the low 16 bits of the second argument survive here: 0x12345 becomes 0x2345.
    EXPECT_EQ(GetAirfieldNumber(3, 0x12345), 0x2345);
    // Rounds down, not towards zero: -1 / 16 gives -1, where plain integer division would give 0.
    EXPECT_EQ(FineToFlightUnits(-1), -1);
    EXPECT_EQ(FlightToFineUnits(-3), -48);
}

// Follows one placement through its life: it is hit, marked destroyed, ignored by probes and
// impacts, then restored. The order matters, since each count builds on the objects added before
// it.
TEST_F(TheaterTest, ImpactsDestroyedMarksAndRestore) {
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
    TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
    // On object 2 (type 26): no impact object; on object 3: one; on open ground: one.
    ImpactRecord onCrater{5000, 5000, 0, 9, 9, 100};
    AddImpactObject(&onCrater);
    EXPECT_EQ(t->activeCount, 0);
    // The record keeps the 9 it was given, which shows that the call left it alone when it added
    // no object.
    EXPECT_EQ(onCrater.state1, 9);
    ImpactRecord onOther{6000, 5000, 0, 9, 9, 100};
    AddImpactObject(&onOther);
    EXPECT_EQ(t->activeCount, 1);
    EXPECT_EQ(onOther.state0, 0);
    EXPECT_EQ(onOther.state1, 1);
    EXPECT_EQ(t->activeList[0]->placement->radius, 400);
    // A destroyed placement is no longer hit.
    TerrainProbeResult r;
    // A short segment straight down through object 2, from height 0 to -10, used before and after
    // each change to see whether the object still counts as hit.
    TRNL_ProbeSegment(&r, g_World->terrain, 5000, 5000, 0, 5000, 5000, -10, 0);
    EXPECT_EQ(r.count, 1);
    SetObjectDestroyed(2, 1);
    TRNL_ProbeSegment(&r, g_World->terrain, 5000, 5000, 0, 5000, 5000, -10, 0);
    EXPECT_EQ(r.count, 0);
    ImpactRecord again{5000, 5000, 0, 9, 9, 100};
    // The same position gave no impact object earlier. With object 2 destroyed the spot counts as
    // open ground, so the count rises from 1 to 2.
    AddImpactObject(&again);
    EXPECT_EQ(t->activeCount, 2);
    // Restoring the world clears the marks of the destroyed-object list and ends the
    // impacts (told of the reset).
    services.destroyed = {2};
    // Passes through DrainDestroyedObjects, which hands back id 2; clearing that mark is what
    // makes the probe find the object again.
    RestoreWorld();
    EXPECT_EQ(services.mask, 0);
    EXPECT_TRUE(services.destroyed.empty());
    EXPECT_EQ(services.resets, 1);
    TRNL_ProbeSegment(&r, g_World->terrain, 5000, 5000, 0, 5000, 5000, -10, 0);
    EXPECT_EQ(r.count, 1);
    // Both impacts, on object 3 and on the open ground, must be gone.
    EXPECT_EQ(t->activeCount, 0);
    auto* pd = static_cast<PlacementData*>(TRNL_GetObjectUserData(3, t));
    ASSERT_NE(pd, nullptr);
    // Compares the whole flag word, so a leftover destroyed mark or other extra bit would fail
    // here.
    EXPECT_EQ(pd->flags, PLACEMENT_MADE);
    EXPECT_FLOAT_EQ(pd->squaredDiameter, 4 * 10000.0f);
    EXPECT_EQ(pd->fixedMatrix[0], 65536);
}

// The rule of world type 0 turned round: open ground gets no impact object, while object 2 (type
// 26), which is refused one in type 0, now gets one.
TEST_F(TheaterTest, WorldTypeOneAddsImpactsOnlyOnObjects) {
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "two.odt", 0, 0), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(g_World->terrain), 1);
    ImpactRecord open{7000, 7000, 0, 9, 9, 100};
    AddImpactObject(&open);
    EXPECT_EQ(TRNL_GetTerrain(g_World->terrain)->activeCount, 0);
    ImpactRecord crater{5000, 5000, 0, 9, 9, 100};
    AddImpactObject(&crater);
    EXPECT_EQ(TRNL_GetTerrain(g_World->terrain)->activeCount, 1);
}

// ---- "Objects.lst" ----

struct ListCase {
    const char* what;
    std::string text;
    // Codes seen here: 0 loaded, 32 checksum mismatch, 64 malformed text. A missing file gives 16,
    // tested in ObjectClasses.
    int32_t result;
};
class ObjectsListTest : public TheaterTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ObjectsListTest, Loads) {
    files.Write("Objects.lst", GetParam().text);
    EXPECT_EQ(LoadObjectsList(), GetParam().result) << GetParam().what;
    if (GetParam().result != 0) {
        // A rejected file must leave no list behind: -2 is the answer when there are no classes to
        // look up.
        EXPECT_EQ(GetObjectClass(0), -2);
    }
}

std::string Shifted() {
    std::string s = testsupport::BuildObjectsList({1, 2, 3}, kObjectsListCrcSeed);
    // Finds the first record, "0 1", and turns its index into 1, so the numbering no longer starts
    // at 0. The expected result is the format error 64, not the checksum error 32.
    size_t third = s.find("0 1");
    s[third] = '1';
    return s;
}

// The count 4000000000 is above the signed 32-bit maximum of 2147483647, and must be refused
// without relying on the file's size to match. The binary case passes its length, 4, because the
// text holds a zero byte and would otherwise end after two bytes.
INSTANTIATE_TEST_SUITE_P(
    Lists, ObjectsListTest,
    ::testing::Values(
        ListCase{"good", testsupport::BuildObjectsList({1, 2, 3}, kObjectsListCrcSeed), 0},
        ListCase{"LF line ends", testsupport::BuildObjectsList({1, 2, 3}, kObjectsListCrcSeed, false), 0},
        ListCase{"empty list", testsupport::BuildObjectsList({}, kObjectsListCrcSeed), 0},
        ListCase{"other seed", testsupport::BuildObjectsList({1, 2, 3}, 0xFFFFFFFF), 32},
        ListCase{"third line starts with 1", Shifted(), 64},
        ListCase{"no number on line 1", "Check\r\nCount 1\r\n0 1\r\n", 64},
        ListCase{"count beyond the file", "Check 1\r\nCount 4000000000\r\n0 1\r\n", 64},
        ListCase{"too few lines", "Check 1\r\nCount 3\r\n0 1\r\n1 1\r\n", 64},
        ListCase{"binary", std::string("\x01\x02\x00\xFF", 4), 64}));

TEST_F(TheaterTest, ObjectClasses) {
    EXPECT_EQ(LoadObjectsList(), 16);
    // Freeing with no list loaded returns -1; after a successful load it returns 0, even when the
    // list was empty.
    EXPECT_EQ(FreeObjectsList(), -1);
    files.Write("Objects.lst", testsupport::BuildObjectsList({}, kObjectsListCrcSeed));
    EXPECT_EQ(LoadObjectsList(), 0);
    // An empty list loads without error but answers -2, just like no list at all.
    EXPECT_EQ(GetObjectClass(0), -2);
    EXPECT_EQ(FreeObjectsList(), 0);
    files.Write("Objects.lst", testsupport::BuildObjectsList({5, static_cast<int8_t>(200), 19}, kObjectsListCrcSeed));
    EXPECT_EQ(LoadObjectsList(), 0);
    EXPECT_EQ(LoadObjectsList(), 0);  // already loaded
    EXPECT_EQ(GetObjectClass(0), 5);
    // Classes are signed bytes: 200 - 256 = -56.
    EXPECT_EQ(GetObjectClass(1), -56);
    // With classes loaded, an index outside 0 to 2 gives -1, which is distinct from the -2 for no
    // classes.
    EXPECT_EQ(GetObjectClass(3), -1);
    EXPECT_EQ(GetObjectClass(-1), -1);
}

// ---- the world callback ----

TEST_F(TheaterTest, BillboardEndsInTheRunOfItsFourthStep) {
    // No theater is loaded. The test sets the world clock by hand and runs the callback on an
    // array of its own, so nothing but the callback changes the objects.
    ResetWorldState();
    BillboardRecord b;
    b.interval = 1;
    b.stepLimit = 3;
    b.textureId = 109;
    b.active = 1;
    DynamicObject d;
    d.appID = DYN_BILLBOARD;
    d.data = &b;
    DynamicObject* list[] = {&d};
    // With an interval of 1 and the clock moving on by 1, each run takes exactly one step. Steps 1
    // to 3 stay within the limit of 3.
    for (uint32_t now = 1; now <= 3; ++now) {
        g_World->time = now;
        UpdateDynamicObjects(list, 1);
        EXPECT_EQ(d.flags & DYN_FREE_ME, 0u) << now;
    }
    EXPECT_FLOAT_EQ(b.third, 60.0f);
    g_World->time = 4;
    UpdateDynamicObjects(list, 1);
    // The fourth step exceeds the limit, and the object ends in that same run, not one run later.
    EXPECT_EQ(b.steps, 4);
    EXPECT_EQ(d.flags & DYN_FREE_ME, DYN_FREE_ME);
    // The callback detaches the record as well as marking it inactive, so the ended object no
    // longer points to it. The object is only flagged for freeing.
    EXPECT_EQ(d.data, nullptr);
    EXPECT_EQ(b.active, 0);
}

TEST_F(TheaterTest, DriftAndTimedObjects) {
    ResetWorldState();
    g_World->time = 10;
    // Drift uses random numbers. The seed makes runs repeatable, while the checks on x still
    // accept a small range, 106 to 107 from a start of 100.
    SetRandomSeed(0);
    DriftRecord drift{20, 100, 200, 300, 1, 4};
    TimedRecord timed{5, 1, 2, 3};
    TerrainPlacement p1, p2;
    DynamicObject a{DYN_ACTIVE, &p1, nullptr, DYN_DRIFT, &drift};
    DynamicObject b{DYN_ACTIVE, &p2, nullptr, DYN_TIMED, &timed};
    DynamicObject* list[] = {&a, &b};
    UpdateDynamicObjects(list, 2);
    EXPECT_GE(drift.x, 106);
    EXPECT_LE(drift.x, 107);
    EXPECT_GE(drift.z, 340);
    EXPECT_EQ(p1.y, 200);
    // The placement must follow the record, or the object would be drawn where it no longer is.
    EXPECT_EQ(p1.z, drift.z);
    // The timed record's 5 already lies behind the clock's 10, so the object ends on its first
    // run.
    EXPECT_EQ(b.flags & DYN_FREE_ME, DYN_FREE_ME);
    a.flags |= DYN_WORLD_RESET;
    // Only the first entry is run, and the clock still reads 10. The world-reset flag alone
    // therefore ends the drift object.
    UpdateDynamicObjects(list, 1);
    EXPECT_EQ(drift.active, 0);
    EXPECT_EQ(a.flags & DYN_FREE_ME, DYN_FREE_ME);
}

// ---- scatter ----

TEST_F(TheaterTest, ScatterKeepsCellZeroAndBoundsDynamicObjects) {
    ZonFile z;  // every cell clear
    files.Write("maps\\one.zon", testsupport::BuildZon(z));
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    ASSERT_EQ(g_ZoneMapLoaded, 1);
    engine.detail = 0x40000;
    engine.objectsPerCell = 2;
    TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
    TerrainRenderList list;
    int32_t x = 8000;  // twelve tiles west stay inside the world square
    ASSERT_EQ(TRNL_UpdateView(g_World->view, x, 5000, 0, 0), 0);
    const int32_t* grid = TRNL_GetScatterGrid();
    EXPECT_EQ(grid[0], 0);  // the first cell made is cache index 0
    // The grid is 9 by 9 cells; at two objects each, that gives 81 * 2 = 162 active objects.
    EXPECT_EQ(TRNL_GetScatterCellCount(), 81);
    EXPECT_EQ(t->activeCount, 162);
    // Move one tile west at a time: 9 new cells each move; the active objects stay 162 once
    // the callback has let the hidden ones go, and cell 0 keeps its place until it leaves.
    for (int step = 1; step <= 12; ++step) {
        x -= 256;
        TRNL_ResetView(g_World->view);  // walk whatever the eye's bits say
        ASSERT_EQ(TRNL_UpdateView(g_World->view, x, 5000, 0, 0), 0);
        // Runs the callback that frees the objects of the column that left. Counting before this
        // call could include both the leaving and the arriving objects.
        ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), 0);
        EXPECT_EQ(t->activeCount, 162) << step;
        EXPECT_EQ(TRNL_GetScatterCellCount(), 81 + 9 * step);
        // The grid is stored row by row, west to east, so each move west shifts a kept cell one
        // place on. Cell 0 starts at position 0, is at 8 after step 8, and leaves at step 9.
        if (step < 9) {
            EXPECT_EQ(grid[step], 0) << step;
        }
        int zeros = 0;
        for (int i = 0; i < 81; ++i) zeros += grid[i] == 0;
        // Index 0 is a real cell, never a filler for empty positions (those hold -1), so it must
        // appear exactly once while in view and not at all afterwards.
        EXPECT_EQ(zeros, step < 9 ? 1 : 0) << step;
    }
    // 81 cells at the start plus 9 for each of 12 moves is 189; kept cells add nothing.
    EXPECT_EQ(engine.rebuilds, 81 + 9 * 12);
    // Moving back re-shows cached cells without rebuilding them.
    x += 256;
    TRNL_ResetView(g_World->view);
    ASSERT_EQ(TRNL_UpdateView(g_World->view, x, 5000, 0, 0), 0);
    ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), 0);
    EXPECT_EQ(engine.rebuilds, 81 + 9 * 12);
    EXPECT_EQ(t->activeCount, 162);
    ResetWorld();
    EXPECT_EQ(t->activeCount, 0);
    // The grid pointer fetched at the start is still read here, after the reset, and every
    // position must be marked empty.
    for (int i = 0; i < 81; ++i) EXPECT_EQ(grid[i], -1);
}

// The dynamic objects that show a scattered object, counted per object.
std::map<const ScatterObject*, int> ShownBy(const TerrainSlot* t) {
    std::map<const ScatterObject*, int> shown;
    // Walks the whole slot table rather than the active list, so the active flag must be tested.
    // Objects are identified by address, which ties the result to the cells as they stand at the
    // time of the call.
    for (int32_t i = 0; i < t->dynamicSlotCount; ++i) {
        const DynamicObject& d = t->dynamicRecords[i];
        if ((d.flags & DYN_ACTIVE) && d.appID == DYN_SCATTER) shown[static_cast<const ScatterObject*>(d.data)]++;
    }
    return shown;
}

// A cell hidden and shown again before the callback has let its objects go keeps the
// dynamic objects it has: every shown object is shown by exactly one.
TEST_F(TheaterTest, ScatterCellShownAgainBeforeTheCallbackIsNotShownTwice) {
    files.Write("maps\\one.zon", testsupport::BuildZon(ZonFile{}));
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    engine.detail = 0x40000;
    engine.objectsPerCell = 2;
    TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
    TerrainRenderList list;
    ASSERT_EQ(TRNL_UpdateView(g_World->view, 8000, 5000, 0, 0), 0);
    ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), 0);
    ASSERT_EQ(t->activeCount, 162);
    // One tile west and straight back, with no frame drawn between.
    for (int32_t x : {8000 - 256, 8000}) {
        // The first move hides the easternmost column and the second shows it again, while its old
        // dynamic objects are still waiting for the callback.
        TRNL_ResetView(g_World->view);
        ASSERT_EQ(TRNL_UpdateView(g_World->view, x, 5000, 0, 0), 0);
    }
    ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), 0);
    EXPECT_EQ(t->activeCount, 162);
    // The total of 162 could hide one object shown twice and another not at all, so each object is
    // counted on its own.
    auto shown = ShownBy(t);
    const int32_t* grid = TRNL_GetScatterGrid();
    for (int i = 0; i < 81; ++i) {
        for (const ScatterObject& o : TRNL_GetScatterCell(grid[i])->objects) {
            EXPECT_EQ(o.state, 4) << i;
            EXPECT_EQ(shown[&o], 1) << i;
        }
    }
}

// Cache index 0 is a cell like any other: the grid position that keeps it while the eye
// moves is not made again, so an object that found no free dynamic object when its cell
// was made stays unshown exactly as in every other kept cell.
TEST_F(TheaterTest, ScatterCellZeroIsNotMadeAgainWhileInView) {
    files.Write("maps\\one.zon", testsupport::BuildZon(ZonFile{}));
    ASSERT_EQ(LoadTheater("maps\\one.btf", 0, 0, "one.odt", 0, 0), 0);
    engine.detail = 0x40000;
    engine.objectsPerCell = 2;
    TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
    // All but one dynamic object taken: the first cell made shows one object, no more.
    std::vector<int32_t> taken;
    // Stops one short of the table size, leaving exactly one free dynamic object for the scatter.
    for (int32_t i = 0; i + 1 < kWorldDynamicSlots; ++i) {
        int32_t index;
        DynamicObject* d;
        ASSERT_EQ(TRNL_AllocObject(g_World->terrain, &index, &d), 0);
        d->appID = 4;
        taken.push_back(index);
    }
    // Its result is not asserted, unlike in the other tests, because the full table is intended
    // here.
    TRNL_UpdateView(g_World->view, 8000, 5000, 0, 0);  // the scatter finds the table full
    const int32_t* grid = TRNL_GetScatterGrid();
    ASSERT_EQ(grid[0], 0);
    ASSERT_EQ(t->activeCount, kWorldDynamicSlots);
    // Freeing the slots gives the scatter room again. If cell 0 were now made afresh, its second
    // object would find a slot and the checks below would notice.
    for (int32_t index : taken) ASSERT_EQ(TRNL_FreeObject(g_World->terrain, index), 0);
    TerrainRenderList list;
    TRNL_ResetView(g_World->view);
    ASSERT_EQ(TRNL_UpdateView(g_World->view, 8000 - 256, 5000, 0, 0), 0);
    ASSERT_EQ(TRNL_GetSortedRenderList(g_World->view, &list), 0);
    ASSERT_EQ(grid[1], 0);  // cell 0 moved one place east
    // The nine new cells show both their objects; the kept cells show what they did.
    EXPECT_EQ(t->activeCount, 1 + 9 * 2);
    auto shown = ShownBy(t);
    const ScatterCell* zero = TRNL_GetScatterCell(0);
    // The object that got the last slot is still shown once; the other must stay unshown although
    // there is now room.
    EXPECT_EQ(shown[&zero->objects[0]], 1);
    EXPECT_EQ(shown[&zero->objects[1]], 0);
    EXPECT_FALSE(zero->objects[1].hasDynamic);
    for (int row = 0; row < 9; ++row) {
        // After a move west the new cells are the first of each row, at positions 0, 9, 18 and so
        // on up to 72.
        const ScatterCell* fresh = TRNL_GetScatterCell(grid[row * 9]);
        for (const ScatterObject& o : fresh->objects) EXPECT_EQ(shown[&o], 1) << row;
    }
}

}  // namespace

namespace {

// Without an installed opener, files come from the system object's support directory
// (the program folder until one is set), found whatever their case.
TEST(WorldFileOpener, DefaultOpensInTheSupportDirectory) {
    testsupport::CoreSandbox sandbox;
    std::string text = testsupport::BuildObjectsList({4, 5}, kObjectsListCrcSeed);
    // The name is written in capitals on purpose, so the load succeeds only if the lookup ignores
    // case.
    std::FILE* f = std::fopen((sandbox.ProgramHost() + "/OBJECTS.LST").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text to disk, which must happen before the loader opens the file.
    std::fclose(f);
    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(LoadObjectsList(), 0);
    EXPECT_EQ(GetObjectClass(1), 5);
    // There is no fixture here to free the list, so the test does it itself and leaves nothing
    // loaded.
    EXPECT_EQ(FreeObjectsList(), 0);
}

}  // namespace
