// The terrain cache in the frame: low over the ground the 9 x 9 cells around the viewed
// aircraft each show their tree (block 494) at their random point; climbing away empties
// the grid, and between the two heights it is kept but not drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/scene_view.h"
#include "render/terrain_cell_cache.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "world/terrain.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

constexpr uint32_t kCacheFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;

class SceneCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteAirfieldTheater(dir.str());
        SetTerrainCacheHooks({});  // the terrain library's own
    }
    void TearDown() override {
        EmptyTerrainCache();
        ResetTerrainCache(10, 14);
        g_TerrainCacheHandle = -1;
    }
    // A frame of the viewed aircraft at (x, y) and the height.
    OutsideViewFrame Frame(uint32_t now, int32_t x, int32_t y, int32_t height, bool cache) {
        OutsideViewFrame f;
        f.now = now;
        f.renderFlags = kCacheFlags | (cache ? uint32_t(kDetailTerrainCache) : 0u);
        f.viewedX = x, f.viewedY = y, f.viewedHeight = height;
        return f;
    }
    int32_t Objects(testsupport::SceneRig& rig, const OutsideViewFrame& f) {
        rig.Render(f);
        return g_SceneStats.objectsDrawn;
    }
    testsupport::TempDir dir;
    const std::vector<std::string> folders = {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR};
};

TEST_F(SceneCacheTest, TheCellsShowLowDownAndGoWhenTheAircraftClimbs) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    g_TerrainCacheHandle = g_World->terrain;
    ResetTerrainCache(10, 14);  // cells of 1024 world units
    // Over open fields west of the airfield, looking north.
    const int32_t x = kAirfieldX - 40000, y = kAirfieldY - 30000;
    rig.SetEye(x, y, 300, 0, -150);
    const int32_t without = Objects(rig, Frame(100, x, y, 300, false));
    EXPECT_FALSE(g_TerrainCacheActive);
    const int32_t with = Objects(rig, Frame(101, x, y, 300, true));
    EXPECT_TRUE(g_TerrainCache.filled);
    EXPECT_TRUE(g_TerrainCacheActive);
    // The cells ahead of the eye (a fifth of the 81) are drawn at their points.
    EXPECT_GE(with - without, 12);
    for (const TerrainCacheCell& c : g_TerrainCache.cells) {
        EXPECT_GE(c.point.x, c.x);
        EXPECT_LT(c.point.x, c.x + 512);
    }
    // Between 8000 and 12000 the grid is kept, not drawn.
    EXPECT_EQ(Objects(rig, Frame(102, x, y, 10000, true)), without);
    EXPECT_TRUE(g_TerrainCache.filled);
    EXPECT_FALSE(g_TerrainCacheActive);
    // Above 12000 it is emptied, and filled afresh on the way down.
    Objects(rig, Frame(103, x, y, 13000, true));
    EXPECT_FALSE(g_TerrainCache.filled);
    for (const TerrainCacheCell& c : g_TerrainCache.cells) EXPECT_EQ(c.object, -1);
    EXPECT_GE(Objects(rig, Frame(104, x, y, 300, true)) - without, 12);
    EXPECT_TRUE(g_TerrainCacheActive);
}

TEST_F(SceneCacheTest, TheGridFollowsTheAircraftOneCellAFrame) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    g_TerrainCacheHandle = g_World->terrain;
    ResetTerrainCache(10, 14);
    const int32_t x = kAirfieldX - 40000, y = kAirfieldY - 30000;
    rig.SetEye(x, y, 300, 0, -150);
    Objects(rig, Frame(100, x, y, 300, true));
    const int32_t centre = g_TerrainCache.cells[40].x;
    // Two cells east in one frame: the grid moves one cell, then the second.
    Objects(rig, Frame(101, x + 2048, y, 300, true));
    EXPECT_EQ(g_TerrainCache.cells[40].x, centre + 1024);
    Objects(rig, Frame(102, x + 2048, y, 300, true));
    EXPECT_EQ(g_TerrainCache.cells[40].x, centre + 2048);
}

}  // namespace
