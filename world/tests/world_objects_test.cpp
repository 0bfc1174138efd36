/*
 * Checks the object database by building small theater files in memory, writing them to a temp
 * folder and comparing the answers of the ODT_ calls with known values. Most tests start from
 * SampleTheater, change a field or add a list, and pass the result to OdtTest::Load, which builds,
 * writes and loads it in one of three modes. The ODT_ calls take no database handle, so the loaded
 * data is shared state that a second Load replaces and TearDown frees. The First and Next walks
 * also keep their position between calls, so a walk has to begin with First.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "world/tests/world_fixture.h"
#include "world/world_objects.h"

using testsupport::OdtFile;
using testsupport::OdtList;
using testsupport::OdtObject;

namespace {

OdtObject Airfield(int32_t id, uint16_t number, int32_t x, int32_t y, uint8_t country, const char* name) {
    OdtObject o;
    o.id = id;
    o.type = 1;
    o.x = x;
    o.y = y;
    o.country = country;
    o.number = number;
    o.name = name;
    // The record position differs from the object's own x and y, so a test can tell which one a
    // query returns: object 10 has x = 600000 but its airfield reports 600001.
    o.recX = x + 1;
    o.recY = y + 2;
    o.recZ = 3;
    // Only airfield 2 gets a nonzero value, which ODT_GetAirfieldFlags reads back.
    o.value = number == 2 ? 1u : 0u;
    o.heading = 450;
    return o;
}

OdtObject Plain(int32_t id, int32_t type, int32_t x, int32_t y) {
    OdtObject o;
    o.id = id;
    o.type = type;
    o.x = x;
    o.y = y;
    // The number equals the id unless a caller changes it, so factory 30 is also object 30.
    o.number = static_cast<uint16_t>(id);
    return o;
}

// Airfields 2 and 1, a factory, a depot, a plane factory, a city, two guns, a parked plane,
// a type-4 object and two plain structures; a site-membership list and a destroyed-together
// list; one path.
OdtFile SampleTheater() {
    OdtFile f;
    // Airfield 2 comes before airfield 1 both in the file and by id, so a walk that answers 1,
    // then 2 must go by number.
    f.objects.push_back(Airfield(10, 2, 600000, 100, 0, "North Field"));
    f.objects.push_back(Airfield(20, 1, -600000, 100, 1, "South Field"));
    OdtObject factory = Plain(30, 2, 1000, 1000);
    factory.name = "Works";
    factory.country = 2;
    f.objects.push_back(factory);
    OdtObject depot = Plain(40, 3, 2000, 2000);
    depot.name = "Depot";
    f.objects.push_back(depot);
    OdtObject pf = Plain(50, 5, 3000, 3000);
    // Sixteen characters, the most that a plane factory name keeps; the other names are cut at a
    // shorter length.
    pf.name = "Plane Works Long";
    f.objects.push_back(pf);
    OdtObject city = Plain(60, 9, 4000, 4000);
    city.name = "Town";
    f.objects.push_back(city);
    OdtObject gun = Plain(70, 6, 5000, 5000);
    gun.number = 7;
    gun.value = 0xDEAD;
    gun.gunReload = 4;
    // Power and range are stored in tenths: 25 reads back as 2.5 and 120 as 12.0.
    gun.gunPower = 25;
    gun.gunRange = 120;
    f.objects.push_back(gun);
    OdtObject gun2 = Plain(71, 6, 5100, 5000);
    // A lower number than the gun before it, so the gun walk must also sort by number.
    gun2.number = 3;
    f.objects.push_back(gun2);
    f.objects.push_back(Plain(80, 7, 6000, 6000));
    f.objects.push_back(Plain(90, 4, 7000, 7000));
    f.objects.push_back(Plain(100, 26, 600100, 100));
    f.objects.push_back(Plain(101, 27, 600200, 100));
    // Kind 1 with the extra value 5 ties site 10 to three members. The kind-13 list below fills
    // only its first half.
    f.lists.push_back(OdtList{1, 5, {10}, {100, 101, 70}});
    f.lists.push_back(OdtList{13, 0, {100, 101}, {}});
    testsupport::OdtPath path;
    path.endpoint1 = 10;
    path.endpoint2 = 30;
    path.points = {{{1, 2, 3}}, {{4, 5, 6}}};
    f.paths.push_back(path);
    return f;
}

class OdtTest : public ::testing::Test {
protected:
    // Runs before the files member is destroyed, so the database is freed while its opener and
    // folder still exist.
    void TearDown() override { ODT_Free(); }
    // Returns the result of ODT_Load, 1 for success and 0 for failure. Modes 1 and 2 go back to
    // the file for bodies, so it has to stay in place while queries run. A second call with the
    // default name overwrites the first file.
    int32_t Load(const OdtFile& f, int32_t mode, const std::string& name = "theater.odt") {
        files.Write(name, testsupport::BuildOdt(f));
        return ODT_Load(name.c_str(), mode);
    }
    worldtest::WorldFiles files;
};

// Both byte orders in all three modes answer the same.
struct OrderMode {
    bool big;
    int32_t mode;
};
class OdtOrderModeTest : public OdtTest, public ::testing::WithParamInterface<OrderMode> {};

TEST_P(OdtOrderModeTest, SameDatabase) {
    OdtFile f = SampleTheater();
    f.bigEndian = GetParam().big;
    ASSERT_EQ(Load(f, GetParam().mode), 1);
    // SampleTheater sets neither stamp value, so 7 and 9 come from the file builder's own
    // defaults.
    EXPECT_EQ(ODT_GetFileStamp()[0], 7);
    EXPECT_EQ(ODT_GetFileStamp()[1], 9);
    EXPECT_EQ(g_ObjectHeaderByte, 7);
    EXPECT_EQ(ODT_GetNumAirfields(), 2);
    EXPECT_EQ(ODT_FirstAirfield(), 1);
    EXPECT_EQ(ODT_NextAirfield(), 2);
    EXPECT_EQ(ODT_NextAirfield(), ODT_NO_AIRFIELD);
    // Lookups go both ways: number 2 leads to object 10, and object 20 leads back to number 1.
    EXPECT_EQ(ODT_GetAirfieldObject(2), 10);
    EXPECT_EQ(ODT_GetAirfieldOfObject(20), 1);
    EXPECT_STREQ(ODT_GetAirfieldName(2), "North Field");
    const FineUnits* pos = ODT_GetAirfieldPosition(2);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos[0], 600001);
    EXPECT_EQ(pos[1], 102);
    EXPECT_EQ(pos[2], 3);
    EXPECT_EQ(ODT_GetAirfieldFlags(2), 1);
    EXPECT_EQ(ODT_GetObjectHeading(10), 450);
    // Countries read back as the stored value plus one, with 3 wrapping to 0: object 10 stores 0
    // and gives 1, factory 30 stores 2 and gives 3.
    EXPECT_EQ(ODT_GetObjectCountry(10), 1);
    EXPECT_EQ(ODT_GetObjectCountry(30), 3);
    EXPECT_EQ(ODT_GetObjectCountry(40), 0);  // stored 3: neutral
    // The strengths are not set by SampleTheater either; they are the defaults of OdtObject.
    const int32_t* s = ODT_GetObjectStrength(30);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 10);
    EXPECT_EQ(s[2], 30);
    EXPECT_EQ(ODT_GetFactoryObject(30), 30);
    EXPECT_STREQ(ODT_GetPlaneFactoryName(50), "Plane Works Long");
    EXPECT_STREQ(ODT_GetCityName(60), "Town");
    EXPECT_EQ(ODT_GetDepotOfObject(40), 40);
    // Plain structures and parked planes come on demand in modes 1 and 2.
    EXPECT_EQ(ODT_GetObjectType(80), 7);
    const FineUnits* p100 = ODT_GetObjectPosition(100);
    ASSERT_NE(p100, nullptr);
    EXPECT_EQ(p100[0], 600100);
    // The site's membership list and its mirror.
    int32_t aux, n1, n2, kind;
    // The return value is the index of the list within the object, here 0. The mirror follows as
    // index 1, with its kind one higher, and then the walk ends with ODT_NO_LIST.
    EXPECT_EQ(ODT_FirstObjectList(10, &aux, &n1, &n2, &kind), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(aux, 5);
    EXPECT_EQ(n2, 3);
    EXPECT_EQ(ODT_NextObjectList(&aux, &n1, &n2, &kind), 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(ODT_NextObjectList(&aux, &n1, &n2, &kind), ODT_NO_LIST);
    const int32_t* members = ODT_GetObjectListMembers(10, 0);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members[0], 100);
    EXPECT_EQ(members[2], 70);
    // Object 100 is in the membership list (both mirror halves) and the kind-13 list.
    EXPECT_EQ(ODT_FirstObjectList(100, &aux, &n1, &n2, &kind), 0);
    // Starts at 1 because ODT_FirstObjectList has already delivered one list. Two lists with a
    // mirror apiece make 4.
    int lists = 1;
    while (ODT_NextObjectList(&aux, &n1, &n2, &kind) >= 0) ++lists;
    EXPECT_EQ(lists, 4);
}

INSTANTIATE_TEST_SUITE_P(Orders, OdtOrderModeTest,
                         ::testing::Values(OrderMode{false, 0}, OrderMode{true, 0}, OrderMode{false, 1},
                                           OrderMode{true, 1}, OrderMode{false, 2}, OrderMode{true, 2}));

// The smallest sizes that load are 40 for the header and 168 for a body; one byte less in either
// fails.
struct SizeCase {
    uint16_t headerSize;
    uint16_t bodySize;
    int32_t result;
};
class OdtSizeTest : public OdtTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OdtSizeTest, HeaderAndBodySizes) {
    OdtFile f = SampleTheater();
    f.headerSize = GetParam().headerSize;
    f.bodySize = GetParam().bodySize;
    EXPECT_EQ(Load(f, 0), GetParam().result);
    // With larger sizes the fields must still be found, which a reader stepping by fixed sizes
    // would miss. The gun answers without ODT_LoadGuns because mode 0 has already read it.
    if (GetParam().result == 1) {
        EXPECT_STREQ(ODT_GetCityName(60), "Town");
        EXPECT_EQ(ODT_GetGunReloadTime(7), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OdtSizeTest,
                         ::testing::Values(SizeCase{39, 168, 0}, SizeCase{40, 168, 1}, SizeCase{48, 168, 1},
                                           SizeCase{40, 167, 0}, SizeCase{40, 200, 1}, SizeCase{48, 200, 1}));

TEST_F(OdtTest, SectionTableOf40EntriesKeeps33) {
    OdtFile f = SampleTheater();
    // The table is longer than the reader keeps, yet cities and guns must still be found. In mode
    // 1 the guns need the explicit ODT_LoadGuns call.
    f.sectionCount = 40;
    ASSERT_EQ(Load(f, 1), 1);
    EXPECT_EQ(ODT_GetNumCities(), 1);
    EXPECT_EQ(ODT_LoadGuns(), 0);
    EXPECT_EQ(ODT_GetNumGuns(), 2);
}

TEST_F(OdtTest, ModeZeroNeedsPathOffsetModeOneDoesNot) {
    OdtFile f = SampleTheater();
    f.writePathOffset = false;
    // The same file is refused in mode 0 and accepted in mode 1, which also shows that a failed
    // load does not block the next one.
    EXPECT_EQ(Load(f, 0), 0);
    EXPECT_EQ(Load(f, 1), 1);
}

TEST_F(OdtTest, ModeOneReadsBodyOnFirstUseOnly) {
    ASSERT_EQ(Load(SampleTheater(), 1), 1);
    // PeekObject looks at what is already in memory without causing a read, so null here means the
    // body has not been loaded.
    EXPECT_EQ(odt::PeekObject(80), nullptr);
    // Taken after the load, so the difference counts only the opens caused by the queries: one for
    // the first, none for the second.
    int32_t before = odt::FileOpenCount();
    ASSERT_NE(ODT_GetObjectPosition(80), nullptr);
    EXPECT_EQ(odt::FileOpenCount(), before + 1);
    ASSERT_NE(ODT_GetObjectPosition(80), nullptr);
    EXPECT_EQ(odt::FileOpenCount(), before + 1);
    // In mode 0 everything is read at load.
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    EXPECT_NE(odt::PeekObject(80), nullptr);
    // Mode 0 also links paths to their endpoints; object 10 is an endpoint of the only path.
    EXPECT_EQ(odt::PeekObject(10)->pathCount, 1);
}

TEST_F(OdtTest, ModeTwoBringsFellowMembers) {
    ASSERT_EQ(Load(SampleTheater(), 2), 1);
    // Object 100 shares the kind-1 list with 101 and 70, so asking for it alone must bring in
    // both.
    ASSERT_NE(ODT_GetObjectPosition(100), nullptr);
    EXPECT_NE(odt::PeekObject(101), nullptr);
    EXPECT_NE(odt::PeekObject(70), nullptr);
    // Mode 1 does not.
    ASSERT_EQ(Load(SampleTheater(), 1), 1);
    ASSERT_NE(ODT_GetObjectPosition(100), nullptr);
    EXPECT_EQ(odt::PeekObject(101), nullptr);
    // Mode 1 leaves fellow members to this call, which returns 0 on success and -2 for an unknown
    // id.
    EXPECT_EQ(ODT_LoadObjectListBodies(10), 0);
    EXPECT_NE(odt::PeekObject(101), nullptr);
    EXPECT_EQ(ODT_LoadObjectListBodies(12345), -2);
}

TEST_F(OdtTest, ListNamingUnknownIdLoads) {
    OdtFile f = SampleTheater();
    f.lists.push_back(OdtList{13, 0, {100, 99999}, {}});
    ASSERT_EQ(Load(f, 0), 1);
    // The extra list is kept despite the id that matches no object, which raises the count for
    // object 100 from 4 to 6.
    EXPECT_EQ(odt::PeekObject(100)->listCount, 6);  // three lists and their mirrors
}

TEST_F(OdtTest, ListMembersIndexBounds) {
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    // Object 10 has one list and its mirror, so 0 and 1 are the valid indexes.
    EXPECT_NE(ODT_GetObjectListMembers(10, 1), nullptr);
    EXPECT_EQ(ODT_GetObjectListMembers(10, 2), nullptr);
    EXPECT_EQ(ODT_GetObjectListMembers(10, -1), nullptr);
    EXPECT_EQ(ODT_GetObjectListMembers(555, 0), nullptr);
    int32_t a, b, c, d;
    EXPECT_EQ(ODT_FirstObjectList(555, &a, &b, &c, &d), ODT_NO_LIST);
}

TEST_F(OdtTest, NotFoundCodesByFamily) {
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    // The failure code tells which kind of lookup missed: -3 airfield, -4 factory, -5 depot, -6
    // gun, -8 plane factory, -12 city. Queries by object id give -2, except the type query with
    // -1. Object 100 exists but is no airfield, so it gives the airfield code, and an unknown
    // object asked for its city gives -12 rather than -2.
    struct Case { int32_t got, want; } cases[] = {
        {ODT_GetObjectType(12345), -1},       {ODT_GetObjectCountry(12345), -2},
        {ODT_GetObjectHeading(12345), -2},    {ODT_AddObjectDamage(12345, 1), -2},
        {ODT_SetObjectCountry(12345, 1), -2}, {ODT_GetAirfieldObject(99), -3},
        {ODT_GetFactoryObject(99), -4},       {ODT_GetDepotObject(99), -5},
        {ODT_GetGunObject(99), -6},           {ODT_GetPlaneFactoryObject(99), -8},
        {ODT_GetCityObject(99), -12},         {ODT_GetAirfieldOfObject(100), -3},
        {ODT_GetCityOfObject(12345), -12},    {ODT_GetAirfieldFlags(99), -3},
        {ODT_GetGunData(99), -6},             {ODT_GetGunReloadTime(99), -6},
        {ODT_SetGunRange(99, 1), -6},         {ODT_SetCityName(99, "x"), -12},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Getters that return a float give the same codes as floats, so a caller must test for them
    // before using the value.
    EXPECT_EQ(ODT_GetObjectDamage(12345), -2.0f);
    EXPECT_EQ(ODT_GetGunPower(99), -6.0f);
    EXPECT_EQ(ODT_GetObjectPosition(12345), nullptr);
    EXPECT_EQ(ODT_GetCityName(99), nullptr);
    // Object id -> number answers for any type record.
    EXPECT_EQ(ODT_GetCityOfObject(30), 30);
}

TEST_F(OdtTest, GunsAndDamage) {
    ASSERT_EQ(Load(SampleTheater(), 1), 1);
    // Mode 1 leaves the guns out, so the count stays 0 until ODT_LoadGuns.
    EXPECT_EQ(ODT_GetNumGuns(), 0);
    ASSERT_EQ(ODT_LoadGuns(), 0);
    EXPECT_EQ(ODT_FirstGun(), 3);
    EXPECT_EQ(ODT_NextGun(), 7);
    EXPECT_EQ(ODT_NextGun(), ODT_NO_GUN);
    EXPECT_EQ(ODT_GetGunData(7), 0xDEAD);
    EXPECT_FLOAT_EQ(ODT_GetGunPower(7), 2.5f);
    EXPECT_FLOAT_EQ(ODT_GetGunRange(7), 12.0f);
    // The setter takes the same unit as the getter, not the stored tenths.
    EXPECT_EQ(ODT_SetGunRange(7, 3.5f), 0);
    EXPECT_FLOAT_EQ(ODT_GetGunRange(7), 3.5f);
    // Damage adds up over calls, 1.5 + 1.0 = 2.5, until ODT_RepairAllObjects clears it.
    EXPECT_EQ(ODT_AddObjectDamage(30, 1.5f), 0);
    EXPECT_EQ(ODT_AddObjectDamage(30, 1.0f), 0);
    EXPECT_FLOAT_EQ(ODT_GetObjectDamage(30), 2.5f);
    EXPECT_EQ(ODT_RepairAllObjects(), 1);
    EXPECT_FLOAT_EQ(ODT_GetObjectDamage(30), 0.0f);
    // Success is 1 here, while ODT_LoadGuns reports it as 0. Afterwards gun lookups miss again,
    // even for a number that was loaded.
    EXPECT_EQ(ODT_FreeGuns(), 1);
    EXPECT_EQ(ODT_GetNumGuns(), 0);
    EXPECT_EQ(ODT_GetGunObject(7), ODT_NO_GUN);
}

TEST_F(OdtTest, NameSetterKeepsThirteenCharacters) {
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    EXPECT_EQ(ODT_SetAirfieldName(1, "ABCDEFGHIJKLMNOPQRST"), 0);
    EXPECT_STREQ(ODT_GetAirfieldName(1), "ABCDEFGHIJKLM");
    // Plane factory names have a longer limit: the same twenty letters are cut after sixteen, at
    // P, instead of after thirteen, at M.
    EXPECT_EQ(ODT_SetPlaneFactoryName(50, "ABCDEFGHIJKLMNOPQRST"), 0);
    EXPECT_STREQ(ODT_GetPlaneFactoryName(50), "ABCDEFGHIJKLMNOP");
}

TEST_F(OdtTest, NearestAirfieldByCountry) {
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    // The two airfields lie on opposite sides of the origin at about the same distance, so the
    // country decides. The argument uses the shifted values, where 1 means stored 0.
    EXPECT_EQ(ODT_FindNearestAirfield(0, 0, 0, 1), 2);   // stored 0
    EXPECT_EQ(ODT_FindNearestAirfield(0, 0, 0, 2), 1);   // stored 1
    EXPECT_EQ(ODT_FindNearestAirfield(0, 0, 0, 0), -3);  // no neutral airfield
    EXPECT_EQ(ODT_FindNearestAnyAirfield(-500000, 0, 0), 1);
    // A theater with one plain structure has neither airfields nor sites, so the searches return
    // their not-found codes.
    OdtFile empty;
    empty.objects.push_back(Plain(5, 26, 0, 0));
    ASSERT_EQ(Load(empty, 0), 1);
    EXPECT_EQ(ODT_FindNearestAirfield(0, 0, 0, 1), -3);
    EXPECT_EQ(ODT_FindNearestSite(0, 0, 0), -2);
    EXPECT_EQ(ODT_GetNearestSiteCountry(0, 0), -2);
    EXPECT_EQ(ODT_GetCellCountryMask(0, 0), -1);  // no sites: no grid
}

TEST_F(OdtTest, NearestSiteTieTakesEarlierInSiteList) {
    OdtFile f;
    // Two sites equally far from the origin; the site list is sorted by id.
    OdtObject a = Plain(8, 9, 100, 0);
    a.country = 1;
    OdtObject b = Plain(4, 9, -100, 0);
    b.country = 2;
    f.objects = {a, b, Plain(50, 26, 1, 1)};
    ASSERT_EQ(Load(f, 0), 1);
    // Object 8 comes first in the file, but 4 sorts ahead of it and wins the tie. The country
    // query makes the same choice: stored 2 reads as 3.
    EXPECT_EQ(ODT_FindNearestSite(0, 0, 0), 4);
    EXPECT_EQ(ODT_GetNearestSiteCountry(0, 0), 3);
    // The nearest object search runs in index order and includes plain structures.
    EXPECT_EQ(ODT_FindNearestObject(2, 2, 0), 50);
}

TEST_F(OdtTest, CellMasks) {
    ASSERT_EQ(Load(SampleTheater(), 0), 1);
    // Cells -1 .. 1 in x, 0 in y: airfield 20 in cell -1 (country 2), the rest in 0 and 1.
    struct Case { int32_t x, y, mask; } cases[] = {
        {-600000, 0, 1 << 2},
        {100, 100, (1 << 3) | (1 << 0)},  // factory (3), depot/pf/city neutral
        {600000, 0, 1 << 1},
        {-524288 * 3, 0, -1},
        {0, 524288 * 2, -1},
    };
    // Bit n of a mask stands for country n as the getters report it, so the middle cell gives 8 +
    // 1 = 9. A point outside the grid gives -1. The structures 100 and 101 near airfield 10 add no
    // neutral bit to its cell, since they are not sites.
    for (const Case& c : cases) EXPECT_EQ(ODT_GetCellCountryMask(c.x, c.y), c.mask) << c.x << "," << c.y;
    // Airfield 10 is the only site in its cell, so the mask must lose the old bit as well as gain
    // the new one: 2 becomes 8, and then 1 for neutral.
    EXPECT_EQ(ODT_SetObjectCountry(10, 3), 0);
    EXPECT_EQ(ODT_GetCellCountryMask(600000, 0), 1 << 3);
    EXPECT_EQ(ODT_GetObjectCountry(10), 3);
    EXPECT_EQ(ODT_SetObjectCountry(10, 0), 0);
    EXPECT_EQ(ODT_GetCellCountryMask(600000, 0), 1);
}

TEST_F(OdtTest, NegativeSitesStillReachCellZero) {
    OdtFile f;
    OdtObject a = Plain(1, 9, -3 * 524288, -2 * 524288);
    a.country = 0;
    f.objects = {a};
    ASSERT_EQ(Load(f, 0), 1);
    // The only site lies at negative coordinates, yet the grid extends to the origin. An empty
    // cell inside it gives 0, which differs from the -1 for the cell beyond.
    EXPECT_EQ(ODT_GetCellCountryMask(0, 0), 0);
    EXPECT_EQ(ODT_GetCellCountryMask(-3 * 524288, -2 * 524288), 1 << 1);
    EXPECT_EQ(ODT_GetCellCountryMask(524288, 0), -1);
}

TEST_F(OdtTest, BadFilesFailTheLoad) {
    // A body id missing from the index, a truncated file, a list count beyond the file.
    std::string good = testsupport::BuildOdt(SampleTheater());
    // Three bytes are missing at the end, and mode 0 notices because it reads everything at load.
    files.Write("trunc.odt", good.substr(0, good.size() - 3));
    EXPECT_EQ(ODT_Load("trunc.odt", 0), 0);
    EXPECT_EQ(ODT_Load("missing.odt", 0), 0);
    std::string bad = good;
    bad[22] = static_cast<char>(0xFF);  // list count
    bad[23] = static_cast<char>(0xFF);
    files.Write("lists.odt", bad);
    EXPECT_EQ(ODT_Load("lists.odt", 0), 0);
    // Both calls still report success after failed loads. TearDown then calls ODT_Free again, so
    // freeing has to be repeatable.
    EXPECT_EQ(ODT_FreeGuns(), 1);
    EXPECT_EQ(ODT_Free(), 1);
}

}  // namespace
