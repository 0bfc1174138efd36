// The terrain library's engine over the block-shape cache.
#include <gtest/gtest.h>

#include <cstdio>

#include "world/terrain.h"
#include "world/world_files.h"
#include "platform/base/files.h"
#include "render/block_geometry.h"
#include "render/terrain_cell_cache.h"
#include "render/terrain_engine.h"
#include "render/tests/shape_fixture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

namespace {

TEST(ShapeTerrainEngine, LoadsBlocksAndGivesTheirGeometry) {
    shape_test::SupportDir dir;
    dir.WriteShape(10003, shape_test::Cube(50, 0x40));
    TerrainEngine* engine = GetShapeTerrainEngine();
    engine->FlushBlockShapeCache();
    BlockShape* shape = nullptr;
    ASSERT_EQ(engine->LoadBlockShape(3, &shape), 0);
    ShapeGeometry g;
    ASSERT_TRUE(engine->GetShapeGeometry(shape, &g));
    EXPECT_EQ(g.vertexCount, 8);
    ASSERT_EQ(g.faceCount, 6);
    EXPECT_EQ(g.faces[0].vertexCount, 4);
    // File normal (-1, 0, 0) becomes model (0, 1, 0) of the probes' length.
    EXPECT_EQ(g.faces[0].normal[1], 16384);
    EXPECT_EQ(g.vertices[6 * 7], 50);
    EXPECT_NE(engine->LoadBlockShape(4, &shape), 0);
    EXPECT_FALSE(engine->GetShapeGeometry(nullptr, &g));
    engine->FlushBlockShapeCache();
}

// The terrain library asks the engine for a zone tile's scatter; the engine places the
// pattern's seeds on the tile's clear cells.
TEST(ShapeTerrainEngine, FillsAScatterCellFromItsZoneTile) {
    testsupport::TempDir dir;
    SetWorldFileOpener([&dir](const std::string& name, const char* mode) -> std::FILE* {
        return std::fopen(platform::ToHostPath(dir.str() + "/" + name).c_str(), mode);
    });
    testsupport::BtfFile btf;
    btf.worldExp = 12;
    btf.tileExp = 8;
    dir.Write("t.btf", testsupport::BuildBtf(btf));
    testsupport::ZonFile zon;  // 16 x 16 tiles of 16 x 16 cells
    zon.tiles.assign(256, {});
    zon.tiles[1] = std::vector<uint8_t>(32, 0xFF);  // tile (1, 0): every cell taken
    dir.Write("t.zon", testsupport::BuildZon(zon));
    TerrainEngine* engine = GetShapeTerrainEngine();
    TRNL_SetEngine(engine);
    ASSERT_EQ(TRNL_Init(), 0);
    int32_t h = 0;
    ASSERT_EQ(TRNL_OpenTerrain("t.btf", &h, 0, nullptr), 0);
    ASSERT_EQ(TRNL_ReadZoneFile("t.zon", h), 1);
    TRNL_ResetZoneCache();
    ResetTerrainCache(zon.B, zon.T);

    ScatterCell cell;
    cell.objects.resize(3);  // a cell's old objects go
    engine->RebuildTerrainObjectList(&cell, 0, 0, 0);
    ASSERT_EQ(cell.objects.size(), 2u);  // pattern 0: its two seeds
    // Pattern 0's first seed ("t", turned 135 degrees) at cell (1, 1) of the world's corner
    // tile: 16 tiles of 256 from the origin, cells of 16, placed at the cell's middle.
    EXPECT_EQ(cell.objects[0].x, (16 << 8) + 16 + 8);
    EXPECT_EQ(cell.objects[0].y, (16 << 8) + 16 + 8);
    EXPECT_EQ(cell.objects[0].heading, 24570);
    std::vector<uint8_t> clear(256, 0);
    const std::vector<ZoneScatterObject> want = RebuildTerrainObjectList(0, 0, 0, clear.data(), 16);
    ASSERT_EQ(want.size(), 2u);
    EXPECT_EQ(cell.objects[1].x, want[1].x);
    EXPECT_EQ(cell.objects[1].y, want[1].y);
    engine->RebuildTerrainObjectList(&cell, 1, 0, 0);
    EXPECT_TRUE(cell.objects.empty());  // no clear cell
    cell.objects.resize(1);
    engine->RebuildTerrainObjectList(&cell, 0, 0, 1);
    EXPECT_TRUE(cell.objects.empty());  // pattern 1 is empty
    engine->RebuildTerrainObjectList(&cell, 40, 0, 0);
    EXPECT_TRUE(cell.objects.empty());  // outside the zone map

    TRNL_CloseTerrain(&h);
    TRNL_Shutdown();
    TRNL_FreeZones();
    TRNL_FreeZoneCache();
    TRNL_SetEngine(nullptr);
    SetWorldFileOpener(nullptr);
}

}  // namespace
