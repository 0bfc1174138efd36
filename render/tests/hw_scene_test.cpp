// The out-the-window view through the hardware path on the recording device: bullet strikes
// on scenery by the struck object's type, and debris pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "render/debris.h"
#include "render/hw_batch.h"
#include "render/hw_billboards.h"
#include "render/hw_geometry.h"
#include "render/hw_pipeline.h"
#include "render/hw_objects.h"
#include "render/object_shapes.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "sim/weapons/weapons.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "testsupport/recording_device.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

// The second hangar of the airfield theater.
constexpr int32_t kHwSceneHangar = 227;

// Fixture for tests that render whole frames into a recording device. The batch, the shape cache,
// the billboards, the tracers and the debris are all globals, so SetUp and TearDown both clear
// them to keep one test's leftovers out of the next. The device and the temporary folder are
// members and outlive TearDown, which must detach them from the globals before they are destroyed.
class HwSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteAirfieldTheater(dir.str());
        g_Hardware3D = 1;
        FreeAllShapes();
        FreeD3DBatch();
        // The batch is freed first, so nothing built on an earlier device is carried over to this
        // one.
        SetD3DBatchDevice(&device);
        ClearBillboardEffects();
        ResetDebris();
    }
    void TearDown() override {
        ClearTracers();
        ClearBillboardEffects();
        ResetDebris();
        FreeD3DBatch();
        // The global batch must not keep a pointer to the device, which is destroyed with the
        // fixture.
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
        FreeAllShapes();
    }
    testsupport::TempDir dir;
    gfx::RecordingDevice device;
    const std::vector<std::string> folders = {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR};
};

// The objectType hook captures nothing and reads its answer from here, so the case loop can change
// the struck object's type without installing the hooks again.
int32_t g_HwSceneTestType = 0;

TEST_F(HwSceneTest, AStrikeOnScenerySparksSplashesOrThrowsEarthByTheObjectsType) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    const TerrainPlacement* hangar = TRNL_FindPlacement(kHwSceneHangar, TRNL_GetTerrain(g_World->terrain));
    ASSERT_NE(hangar, nullptr);
    rig.SetEye(hangar->x - 3000, hangar->y - 6000, 400, 0, -30);
    SceneHooks hooks = GetSceneHooks();
    hooks.objectType = [](int32_t) { return g_HwSceneTestType; };
    SetSceneHooks(hooks);
    struct Case {
        int32_t type;
        int32_t first;  // the strike's first frame of texture 112 (its last three later)
    };
    // The types fall into three groups by first frame: 26 alone starts at 4, types 0, 5, 17 and 29
    // at 8, the others at 12.
    const Case cases[] = {{4, 12}, {7, 12}, {10, 12}, {16, 12}, {18, 12}, {21, 12}, {25, 12}, {27, 12}, {28, 12},
                          {30, 12}, {26, 4},  {0, 8},   {5, 8},   {17, 8},  {29, 8}};
    uint32_t now = 1000;
    for (const Case& c : cases) {
        g_HwSceneTestType = c.type;
        ClearBillboardEffects();
        ClearTracers();
        // Level through the hangar from 1000 units south, 600 units a tick.
        AddTracer({int32_t(now) + 100, int32_t(now), hangar->x, hangar->y - 1000, 100, 0, 18000, 0});
        OutsideViewFrame f;
        f.tracers = &g_tracers;
        f.renderFlags = 0x100;
        // Summed over the four frames, since the strike falls in just one of them. The tracer
        // starts 1000 units short and moves 600 a tick, so it is 400 short after the first tick
        // and 200 past the hangar's centre after the second.
        int32_t strikes = 0;
        for (int k = 1; k <= 4; ++k) {
            f.now = now + uint32_t(k);
            rig.Render(f);
            strikes += g_SceneStats.dustSpawned;
        }
        // Moves beyond the four ticks just rendered: the first case uses 1001 to 1004 and the
        // second starts from 1010.
        now += 10;
        ASSERT_EQ(strikes, 1) << "type " << c.type;
        const auto& ring = GetBillboardEffects();
        // Picks the strike's own billboard by its object mark, so another effect in the ring
        // cannot be taken for it.
        const auto e = std::find_if(ring.begin(), ring.end(), [](const BillboardEffect& b) { return b.object; });
        ASSERT_NE(e, ring.end()) << "type " << c.type;
        EXPECT_EQ(e->record.textureId, 112) << "type " << c.type;
        // The world's update may have moved it on a frame since.
        EXPECT_GE(e->record.steps, c.first) << "type " << c.type;
        // With a first frame of 12, a step of 12 or 13 passes and the limit must be 15.
        EXPECT_LE(e->record.steps, c.first + 1) << "type " << c.type;
        EXPECT_EQ(e->record.stepLimit, c.first + 3) << "type " << c.type;
        EXPECT_EQ(HitBillboardFirstFrame(c.type), c.first);
    }
}

// Every frame takes its detail level's fog and filtering: the switches the batch reads, the
// fog of the pipeline and the device's own states; the map is never fogged.
TEST_F(HwSceneTest, EachFrameTakesFogAndFilteringFromItsDetailLevel) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    rig.SetEye(kAirfieldX - 1500, kAirfieldY - 16000, 700, 100, -50);
    // Start from known switches. They are not reset between the cases, so "neither", coming after
    // a case with both on, also proves that a frame turns them off again.
    g_HwSwitches = HwSwitches{};
    g_HwSwitches.transparentTextures = true;
    struct Case {
        const char* name;
        uint32_t flags;
        bool map, fog, bilinear;
    };
    const Case cases[] = {
        {"fog and bilinear filtering", 0x100 | kDetailFogFarCut | kDetailBilinear, false, true, true},
        {"neither", 0x100, false, false, false},
        {"fog alone", 0x100 | kDetailFogFarCut, false, true, false},
        {"the map: no fog", 0x100 | kDetailFogFarCut | kDetailBilinear, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.BeginScene(0);
        // Drops the calls and draws of the previous case, so that the replay below sees this
        // frame's state changes only.
        device.Clear();
        D3DBatchBeginFrame();
        OutsideViewFrame f;
        f.now = 1000;
        f.renderFlags = c.flags;
        f.mapShown = c.map;
        rig.Render(f);
        // Primitives wait in the batch until it is flushed; without this the last of them would be
        // missing from the recorded draws.
        FlushD3DBatch();
        EXPECT_EQ(g_HwSwitches.fog, c.fog);
        EXPECT_EQ(g_HwSwitches.bilinear, c.bilinear);
        EXPECT_EQ(g_HwFog.on, c.fog);
        // The device's states when the frame's first primitive is drawn (later primitives
        // may turn fog off for themselves).
        std::array<uint32_t, 16> states{};
        // Replays the recorded state calls over the defaults, because a state that is not set
        // before the first draw leaves no call to find.
        std::copy(gfx::kDefaultStates.begin(), gfx::kDefaultStates.end(), states.begin());
        for (const std::string& call : device.calls) {
            int state = 0;
            unsigned value = 0;
            if (call.compare(0, 4, "draw") == 0) break;
            // Calls of another form do not match the pattern and are passed over.
            if (std::sscanf(call.c_str(), "state %d %u", &state, &value) == 2) states[size_t(state)] = value;
        }
        ASSERT_FALSE(device.draws.empty());
        EXPECT_EQ(states[size_t(gfx::RenderState::kFogEnable)], c.fog ? 1u : 0u);
        EXPECT_EQ(states[size_t(gfx::RenderState::kTextureMin)], c.bilinear ? gfx::kFilterLinear : gfx::kFilterNearest);
        if (c.map) continue;
        // The far ground is fogged, the near not.
        int fogged = 0, clear = 0;
        for (const auto& d : device.draws)
            for (const auto& v : d.vertices) {
                // The top byte of the specular colour is the vertex's fog factor: 255 is unfogged
                // and lower values are foggier. A vertex at 0x40 counts as fogged, one at 0xFF as
                // clear, and one at 0xC0 as neither.
                fogged += (v.specular >> 24) < 128;
                clear += (v.specular >> 24) == 255;
            }
        EXPECT_EQ(fogged > 0, c.fog);
        EXPECT_GT(clear, 0);
    }
    // TearDown does not reset the fog or the switches itself, so the test puts them back.
    SetHwFog(false, 0);
    g_HwSwitches = HwSwitches{};
}

TEST_F(HwSceneTest, DebrisPiecesAreDrawnLitInTheirColour) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    const int32_t x = kAirfieldX, y = kAirfieldY - 30000, z = 2000;
    rig.SetEye(x, y, z, 0, 0);
    constexpr uint8_t kColour = 0x3F;
    // Triangles in a shade of the pieces' palette colour, no further than 6 steps off.
    auto shaded = [&] {
        OutsideViewFrame f;
        f.now = 1001;
        f.renderFlags = 0x100;
        device.Clear();
        rig.Render(f);
        FlushD3DBatch();
        int n = 0;
        for (const auto& d : device.draws) {
            // A piece reaches the device as a fan of three vertices; larger fans and other
            // primitives are scenery.
            if (d.type != gfx::Primitive::kTriangleFan || d.vertices.size() != 3) continue;
            const uint32_t c = d.vertices[0].color & 0xFFFFFF;
            // Accepts palette entries 0x39 to 0x45. The break counts a triangle once even if two
            // of those entries hold the same colour.
            for (int s = -6; s <= 6; ++s)
                if (c == (g_HwPalette[kColour + s] & 0xFFFFFF)) {
                    ++n;
                    break;
                }
        }
        return n;
    };
    // Scenery triangles may happen to match the colour, so they are counted before any debris
    // exists and subtracted later. Eye and tick are the same in both renders.
    const int without = shaded();
    for (int k = 0; k < 3; ++k)
        AddDebrisBurst(x - 200 + 200 * k, y + 2000, z, 0, 0, 0, 60, 300, kColour << 16, 1000);
    const int pieces = shaded() - without;
    // Only a lower bound, as scenery objects may be counted too.
    EXPECT_GE(g_SceneStats.objectsDrawn, 3);
    EXPECT_EQ(pieces, 3);
    // A piece behind the eye draws nothing.
    DebrisPiece behind = GetDebris()[0];
    behind.y = y - 2000;
    // The last render left this eye's view in the global context, so the moved piece is tested
    // against the same camera.
    ViewContext ctx = g_ViewContext;
    EXPECT_FALSE(DrawTerrainPieceSlope(behind, ctx));
}

}  // namespace
