// The terrain cell grid and the zone scatter objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/game_random.h"
#include "render/terrain_cell_cache.h"

namespace {

std::set<int32_t> g_Live;
int32_t g_NextObject = 0;
int32_t g_ObjectLimit = 1000;

struct CellCache : ::testing::Test {
    void SetUp() override {
        g_Live.clear();
        g_NextObject = 0;
        g_ObjectLimit = 1000;
        TerrainCacheHooks hooks;
        hooks.testZone = [](int32_t x, int32_t) { return x < 0 ? 1 : 0; };
        hooks.allocObject = [](int32_t, int32_t* index) {
            if (int32_t(g_Live.size()) >= g_ObjectLimit) return false;
            *index = g_NextObject++;
            g_Live.insert(*index);
            return true;
        };
        hooks.freeObject = [](int32_t index) { g_Live.erase(index); };
        SetTerrainCacheHooks(hooks);
        ResetTerrainCache(10, 14);  // cells of 1024, 16 cells along a zone tile
        SetRandomSeed(99);
    }
    void TearDown() override {
        ResetTerrainCache(10, 14);
        SetTerrainCacheHooks({});
    }
};

TEST_F(CellCache, FillsAroundTheAnchor) {
    UpdateTerrainCache();  // no anchor yet: nothing
    EXPECT_FALSE(g_TerrainCache.filled);
    SetTerrainCacheAnchor(4096, 8192, 100);
    UpdateTerrainCache();
    ASSERT_TRUE(g_TerrainCache.filled);
    EXPECT_EQ(g_Live.size(), 81u);
    const TerrainCacheCell& nw = g_TerrainCache.cells[0];
    EXPECT_EQ(nw.x, 4096 - 4 * 1024);
    EXPECT_EQ(nw.y, 8192 + 4 * 1024);
    const TerrainCacheCell& centre = g_TerrainCache.cells[40];
    EXPECT_EQ(centre.x, 4096);
    EXPECT_GE(centre.point.x, 4096);
    EXPECT_LT(centre.point.x, 4096 + 512);
    EXPECT_EQ(nw.visible, 1);
}

TEST_F(CellCache, ScrollsOneCellPerFrame) {
    SetTerrainCacheAnchor(4096, 8192, 100);
    UpdateTerrainCache();
    const std::vector<int32_t> before = [] {
        std::vector<int32_t> v;
        for (const TerrainCacheCell& c : g_TerrainCache.cells) v.push_back(c.object);
        return v;
    }();
    const TerrainCacheCell eastOfCentre = g_TerrainCache.cells[41];
    SetTerrainCacheAnchor(4096 + 2 * 1024, 8192, 100);  // two cells east
    UpdateTerrainCache();
    EXPECT_EQ(g_TerrainCache.cells[40].x, 4096 + 1024);
    EXPECT_EQ(g_TerrainCache.cells[40].point.x, eastOfCentre.point.x);
    EXPECT_EQ(g_TerrainCache.cells[8].x, 4096 + 5 * 1024);  // the fresh east column
    UpdateTerrainCache();
    EXPECT_EQ(g_TerrainCache.cells[40].x, 4096 + 2 * 1024);
    UpdateTerrainCache();
    EXPECT_EQ(g_TerrainCache.cells[40].x, 4096 + 2 * 1024);
    // One cell south: the rows move north.
    SetTerrainCacheAnchor(4096 + 2 * 1024, 8192 - 1024, 100);
    UpdateTerrainCache();
    EXPECT_EQ(g_TerrainCache.cells[40].y, 8192 - 1024);
    EXPECT_EQ(g_TerrainCache.cells[80].y, 8192 - 5 * 1024);
    // The slots keep their objects; none were made or lost.
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(g_TerrainCache.cells[k].object, before[k]);
    EXPECT_EQ(g_Live.size(), 81u);
}

TEST_F(CellCache, AFailedFillReleasesWhatItTookAndRetriesFromTheStart) {
    g_ObjectLimit = 50;
    SetTerrainCacheAnchor(4096, 8192, 100);
    for (int retry = 0; retry < 3; ++retry) {
        UpdateTerrainCache();
        EXPECT_FALSE(g_TerrainCache.filled);
        EXPECT_TRUE(g_Live.empty()) << retry;
    }
    g_ObjectLimit = 81;
    UpdateTerrainCache();
    EXPECT_TRUE(g_TerrainCache.filled);
    EXPECT_EQ(g_Live.size(), 81u);
}

TEST_F(CellCache, ScatterSeedsFromThePatterns) {
    std::vector<uint8_t> zone(256, 0);
    EXPECT_TRUE(RebuildTerrainObjectList(0, 0, 1, zone.data()).empty());
    EXPECT_TRUE(RebuildTerrainObjectList(0, 0, 7, zone.data()).empty());
    EXPECT_TRUE(RebuildTerrainObjectList(0, 0, 11, zone.data()).empty());
    EXPECT_TRUE(RebuildTerrainObjectList(0, 0, 0, nullptr).empty());
    auto objects = RebuildTerrainObjectList(2, 3, 0, zone.data());
    ASSERT_EQ(objects.size(), 2u);
    // "t": letter 45 -> type 2, turn 3, size class 1; at pattern position 17 (row 1, column 1).
    EXPECT_EQ(objects[0].type, 2);
    EXPECT_EQ(objects[0].angle, 24570);
    EXPECT_EQ(objects[0].sizeClass, 256);
    EXPECT_EQ(objects[0].x, ((2 + 256) << 14) + 1 * 1024 + 512);
    EXPECT_EQ(objects[0].y, ((3 + 256) << 14) + 1 * 1024 + 512);
    EXPECT_EQ(objects[1].type, 0);  // "B": type 0, turn 0, size class 1
    EXPECT_EQ(objects[1].sizeClass, 256);
    EXPECT_EQ(zone[17], 1);  // the seeds and their cells are marked
    // A seed with one claimed cell on a set zone bit is dropped; its cells stay free.
    std::vector<uint8_t> blocked(256, 0);
    blocked[16 * 2 + 5] = 1;  // inside the first group of pattern 0
    objects = RebuildTerrainObjectList(0, 0, 0, blocked.data());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].type, 0);
    EXPECT_EQ(blocked[17], 0);
    // Only the first 50 claimed cells are looked at: a set bit on the 51st does not drop it.
    std::fill(blocked.begin(), blocked.end(), 0);
    blocked[16 * 6 + 5] = 1;
    EXPECT_EQ(RebuildTerrainObjectList(0, 0, 0, blocked.data()).size(), 2u);
    for (int p = 0; p < kScatterPatternCount; ++p) {
        std::vector<uint8_t> z(256, 0);
        const size_t n = RebuildTerrainObjectList(0, 0, p, z.data()).size();
        EXPECT_EQ(n, p == 1 || p == 7 ? 0u : p >= 4 && p <= 6 ? 1u : 2u) << p;
    }
}

}  // namespace
