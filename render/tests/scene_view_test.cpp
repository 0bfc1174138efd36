// The out-the-window view: the render list walk, the background, the sun, aircraft in
// view and the projectiles, on the generated airfield theater.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_random.h"
#include "render/block_cache.h"
#include "render/scene_view.h"
#include "render/visual_effects.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "core/matrix.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

class SceneViewTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteAirfieldTheater(dir.str()); }
    testsupport::TempDir dir;
};

TEST_F(SceneViewTest, DrawsTheAirfieldFromLowLevel) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, SKYREN_SHAPES_DIR);
    ASSERT_TRUE(rig.loaded());
    OutsideViewFrame f;
    f.now = 1000;
    f.renderFlags = 0x10 | 0x1000 | 0x40 | 0x2000;
    rig.SetEye(kAirfieldX - 1500, kAirfieldY - 16000, 700, 100, -50);
    ShapeDrawObject plane;
    plane.shapeType = 2;
    plane.x = kAirfieldX - 1300, plane.y = kAirfieldY - 14200, plane.z = 780;
    plane.heading = 450;
    plane.size = 20;
    rig.AddAircraft(plane);
    rig.Render(f);
    EXPECT_GT(g_SceneStats.blocksDrawn, 10);
    if (const char* out = std::getenv("SCENE_PNG_DIR")) rig.WritePng(std::string(out) + "/airfield.png");
}

}  // namespace
