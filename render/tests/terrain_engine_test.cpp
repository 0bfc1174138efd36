// The terrain library's engine over the block-shape cache.
#include <gtest/gtest.h>

#include "world/terrain.h"
#include "render/block_geometry.h"
#include "render/terrain_engine.h"
#include "render/tests/shape_fixture.h"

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

}  // namespace
