// Mutated object data, terrain, zone and object list files fed to the readers: every
// outcome is one of the documented codes, never a crash or an out-of-bounds access (the
// test program runs under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "world/tests/world_fixture.h"

using testsupport::BtfPlacement;

namespace {

// Loads per test, except ObjectData, which runs this many for both byte orders, 600 in all.
constexpr int kIterations = 300;

// Works on its own copy, so the caller's base stays intact between iterations. It makes one to six
// edits but stops once a truncation has emptied the string, because rng() % bytes.size() would
// then divide by zero. Kinds 3 to 9 share the default branch, so about seven edits in ten replace
// a single byte.
std::string Mutate(std::string bytes, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9);
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        size_t at = rng() % bytes.size();
        switch (kind(rng)) {
            case 0:  // truncate
                bytes.resize(at);
                break;
            case 1:  // a 32-bit field to an extreme
                if (at + 4 <= bytes.size()) {
                    static const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 331, 20};
                    // The write position is rounded down to a multiple of four and so never lies
                    // past the checked one: with 11 bytes and at = 7, bytes 4 to 7 are written.
                    testsupport::PutU32(bytes, at & ~size_t{3}, extremes[rng() % 8]);
                }
                break;
            case 2:  // a 16-bit field to 0xFFFF
                // Both bytes are 0xFF, so the field reads the same in either byte order.
                if (at + 2 <= bytes.size()) bytes[at] = bytes[at + 1] = static_cast<char>(0xFF);
                break;
            default:
                bytes[at] = static_cast<char>(rng() & 0xFF);
                break;
        }
    }
    return bytes;
}

// Builds ids 10 to 17 with types 1, 2, 3, 4, 9, 6, 26, 26. Numbers run from 0 to 7 and differ from
// the ids, so mixing up the two kinds of lookup key hits different objects.
testsupport::OdtFile FuzzOdt(bool big) {
    testsupport::OdtFile f;
    f.bigEndian = big;
    for (int i = 0; i < 8; ++i) {
        testsupport::OdtObject o;
        o.id = 10 + i;
        o.type = i < 6 ? (i == 4 ? 9 : i + 1) : 26;
        o.number = static_cast<uint16_t>(i);
        o.name = "Site";
        // Runs from -2000000 to 2200000, so the sites lie on both sides of x = 0.
        o.x = i * 600000 - 2000000;
        o.y = i * 1000;
        f.objects.push_back(o);
    }
    f.lists.push_back({1, 0, {10}, {16, 17, 15}});
    f.lists.push_back({13, 0, {16, 17}, {}});
    testsupport::OdtPath p;
    p.endpoint1 = 10;
    p.endpoint2 = 11;
    p.points = {{{1, 2, 3}}};
    f.paths.push_back(p);
    return f;
}

class WorldFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        TRNL_SetEngine(&engine);
        TRNL_Init();
    }
    // Also runs after a fatal ASSERT has left a test halfway, so it frees every kind of data the
    // four tests load, whichever test ran. The engine is detached while the member still exists,
    // since the fixture is destroyed after TearDown.
    void TearDown() override {
        TRNL_Shutdown();
        TRNL_FreeZones();
        TRNL_FreeZoneCache();
        ODT_Free();
        FreeObjectsList();
        TRNL_SetEngine(nullptr);
    }
    worldtest::FakeEngine engine;
    worldtest::WorldFiles files;
};

TEST_F(WorldFuzz, ObjectData) {
    // The fixed seed repeats the same mutations on the next run, so a failing iteration can be
    // reproduced. The generator carries on into the second byte order, which therefore gets
    // different edits.
    std::mt19937 rng(1234);
    for (bool big : {false, true}) {
        const std::string base = testsupport::BuildOdt(FuzzOdt(big));
        for (int i = 0; i < kIterations; ++i) {
            files.Write("f.odt", Mutate(base, rng));
            int32_t mode = i % 3;
            int32_t r = ODT_Load("f.odt", mode);
            // A failed load does not skip the queries below: they must also cope with whatever
            // state a rejected file leaves.
            ASSERT_TRUE(r == 0 || r == 1);
            // Whatever was built answers queries safely.
            for (int32_t id = 9; id < 19; ++id) {
                // The loop covers ids 9 to 18, one beyond each end of the ids FuzzOdt writes.
                ODT_GetObjectPosition(id);
                ODT_GetObjectType(id);
                ODT_LoadObjectListBodies(id);
                int32_t a, b, c, d;
                if (ODT_FirstObjectList(id, &a, &b, &c, &d) >= 0)
                    while (ODT_NextObjectList(&a, &b, &c, &d) >= 0) {}
                ODT_GetObjectListMembers(id, 0);
                ODT_SetObjectCountry(id, 2);
            }
            ODT_FindNearestObject(0, 0, 0);
            ODT_FindNearestSite(0, 0, 0);
            ODT_GetCellCountryMask(100, 100);
            // Guns are loaded and freed within the same iteration, so the next load starts without
            // them.
            int32_t g = ODT_LoadGuns();
            ASSERT_TRUE(g == 0 || g == -1);
            for (int32_t n = ODT_FirstAirfield(); n >= 0; n = ODT_NextAirfield()) ODT_GetAirfieldName(n);
            ODT_FreeGuns();
        }
    }
}

TEST_F(WorldFuzz, Terrain) {
    std::mt19937 rng(99);
    testsupport::BtfFile f = worldtest::SmallTerrain();
    for (int i = 0; i < 12; ++i) {
        BtfPlacement p;
        p.id = i;
        p.blockIndex = i % 3;
        // Placements climb a diagonal from (4100, 4100) to (7400, 7290).
        p.x = 4100 + i * 300;
        p.y = 4100 + i * 290;
        p.level = i % 5;
        f.placements.push_back(p);
    }
    const std::string base = testsupport::BuildBtf(f);
    const std::set<int32_t> allowed = {0, 3, 4, 7, 17};
    for (int i = 0; i < kIterations; ++i) {
        files.Write("f.btf", Mutate(base, rng));
        // Reset in each round, so the check after a failed open proves that the call left the
        // handle alone.
        int32_t h = -1;
        int32_t r = TRNL_OpenTerrain("f.btf", &h, 8, [](DynamicObject**, int32_t) {});
        ASSERT_TRUE(allowed.count(r)) << r;
        if (r != 0) {
            ASSERT_EQ(h, -1);
            continue;
        }
        int32_t v = -1;
        ASSERT_EQ(TRNL_CreateView(&v, h), 0);
        TRNL_LoadTerrainBlocks(h);
        for (int k = 0; k < 6; ++k) {
            // The viewpoint moves from (4000, 8100) to (7500, 4850), crossing the diagonal of
            // placements.
            int32_t x = 4000 + k * 700, y = 8100 - k * 650;
            int32_t u = TRNL_UpdateView(v, x, y, 50, 0);
            ASSERT_TRUE(u == 0 || u == 1 || u == 7) << u;
            TerrainRenderList list;
            ASSERT_EQ(TRNL_GetSortedRenderList(v, &list), 0);
            TerrainProbeResult probe;
            // The segment is 1000 units long in y and drops from 50 to 40. The last argument
            // alternates between 0 and 2; whatever the damaged data holds, the hit count may not
            // exceed 4.
            TRNL_ProbeSegment(&probe, h, x, y - 500, 50, x, y + 500, 40, k % 2 ? 2 : 0);
            ASSERT_LE(probe.count, 4);
        }
        // The view goes before the terrain it was created on, and both go before the next file is
        // opened.
        TRNL_DestroyView(&v);
        TRNL_CloseTerrain(&h);
    }
}

TEST_F(WorldFuzz, Zones) {
    std::mt19937 rng(7);
    int32_t h;
    files.Write("z.btf", testsupport::BuildBtf(worldtest::SmallTerrain()));
    // The terrain is intact and stays open for the whole test; only the zone file is mutated.
    ASSERT_EQ(TRNL_OpenTerrain("z.btf", &h, 0, nullptr), 0);
    testsupport::ZonFile z;
    z.tiles.resize(256);
    for (size_t t = 0; t < z.tiles.size(); ++t) {
        z.tiles[t].assign(32, 0);
        // About a fifth of the bytes become 0xFF. The rest are t + b cut to eight bits, so tile
        // 255, byte 31 gives 286 - 256 = 30.
        for (size_t b = 0; b < 32; ++b) z.tiles[t][b] = static_cast<uint8_t>((t * 7 + b * 13) % 5 == 0 ? 0xFF : t + b);
    }
    const std::string base = testsupport::BuildZon(z);
    for (int i = 0; i < kIterations; ++i) {
        files.Write("f.zon", Mutate(base, rng));
        int32_t r = TRNL_ReadZoneFile("f.zon", h);
        ASSERT_TRUE(r == 0 || r == 1);
        if (r == 0) continue;
        TRNL_ResetZoneCache();
        // Rows cover -1 to 16, one beyond each end of the 16 by 16 tiles. Columns step by three
        // through -1, 2, 5, 8, 11 and 14.
        for (int32_t row = -1; row <= 16; ++row)
            for (int32_t col = -1; col <= 16; col += 3) TRNL_GetZoneTile(col, row);
        for (int k = 0; k < 50; ++k) {
            int32_t t = TRNL_TestZoneMap(static_cast<int32_t>(rng()), static_cast<int32_t>(rng()));
            ASSERT_TRUE(t == 0 || t == 1);
            // Random 32-bit coordinates seldom fall into the range 65536 to 69631, so this second
            // call aims there directly.
            t = TRNL_TestZoneMap((256 << 8) + static_cast<int32_t>(rng() % 4096), (256 << 8) + static_cast<int32_t>(rng() % 4096));
            ASSERT_TRUE(t == 0 || t == 1);
        }
    }
}

TEST_F(WorldFuzz, ObjectsList) {
    std::mt19937 rng(5);
    std::vector<int8_t> classes;
    // Values wrap in eight bits, so negative classes occur too: i = 4 gives 148, stored as -108.
    for (int i = 0; i < 40; ++i) classes.push_back(static_cast<int8_t>(i * 37));
    const std::string base = testsupport::BuildObjectsList(classes, kObjectsListCrcSeed);
    for (int i = 0; i < kIterations; ++i) {
        files.Write("Objects.lst", Mutate(base, rng));
        int32_t r = LoadObjectsList();
        ASSERT_TRUE(r == 0 || r == 16 || r == 32 || r == 64) << r;
        // Indexes -1, 40 and 41 lie outside the 40 entries, and the lookups run after a failed
        // load as well.
        for (int32_t b = -1; b < 42; ++b) GetObjectClass(b);
        FreeObjectsList();
    }
}

}  // namespace
