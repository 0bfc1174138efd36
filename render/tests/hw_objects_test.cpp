// Object drawing in the hardware renderer, on the recording device.
#include "render/hw_objects.h"

#include <gtest/gtest.h>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/hw_geometry.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/part_animations.h"
#include "render/pipeline.h"
#include "render/tests/shape_fixture.h"
#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

using shape_test::SupportDir;

struct HwObjects : ::testing::Test {
    SupportDir dir;
    gfx::RecordingDevice device;
    ViewContext& ctx = g_ViewContext;
    void SetUp() override {
        g_Hardware3D = 1;
        FreeAllShapes();
        ClearShapeTable();
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        g_HwFog = HwFog{};
        g_HwSun = HwSunPoint{};
        SetRenderViewport(0, 0, 160, 120, 160, 120, nullptr, 1);
        g_Camera = CameraOutputs{};
        FixedMatrixIdentity(ctx.viewMatrix);
        ViewMatrixFloatFromFixed(ctx);
        for (int32_t& e : ctx.terrainEye) e = 0;
        for (int i = 0; i < 256; ++i) {
            g_ScreenPalette.rgb[i][0] = uint8_t(i);
            g_ScreenPalette.rgb[i][1] = 10;
            g_ScreenPalette.rgb[i][2] = 20;
        }
        BuildPaletteColoursHW(g_HwPalette);
        g_ObjectDraw = DefaultObjectDrawSettings();
        g_ObjectDraw.renderFlags = kDetailNearLevel | kDetailTextures;
        SetLightAngles(0, 60);
        UpdateCameraLightHW(ctx);
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        FreeAllShapes();
        g_Hardware3D = 0;
    }
    static ShapeDrawObject Object(int32_t x, int32_t y = 0, int32_t z = 0) {
        ShapeDrawObject o;
        o.shapeType = 2;
        o.x = x, o.y = y, o.z = z;
        o.heading = 2700;  // + 900: model x along world x
        return o;
    }
    size_t Draws() {
        FlushD3DBatch();
        const size_t n = device.draws.size();
        return n;
    }
};

TEST_F(HwObjects, VisibilityDotAndLevels) {
    testsupport::BsfShape s = shape_test::Cube(40, 0x30);
    s.parts.push_back(shape_test::CubePart(40, 0x50));
    s.parts.push_back(shape_test::CubePart(40, 0x70));
    dir.WriteShape(1003, s);
    ShapeDrawObject o = Object(400);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    EXPECT_EQ(g_LastObjectDraw.level, 0);
    EXPECT_EQ(g_LastObjectDraw.faces, 1) << "the face towards the eye";
    EXPECT_EQ(o.distance24, 400 / 24);
    EXPECT_EQ(o.onScreen, 1);
    EXPECT_EQ(o.screenX, 80);
    ASSERT_EQ(Draws(), 1u);
    EXPECT_EQ(device.draws[0].type, gfx::Primitive::kTriangleFan);
    // Beyond the near distance: level 1; within it with textures off: level 2 of three.
    o = Object(9601);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_EQ(g_LastObjectDraw.level, 1);
    g_ObjectDraw.renderFlags = kDetailNearLevel;
    o = Object(400);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_EQ(g_LastObjectDraw.level, 2);
    // At the far distance: a two-pixel line in dark grey.
    Draws();
    device.Clear();
    o = Object(42000);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_TRUE(g_LastObjectDraw.dot);
    ASSERT_EQ(Draws(), 1u);
    EXPECT_EQ(device.draws[0].type, gfx::Primitive::kLineStrip);
    EXPECT_EQ(device.draws[0].vertices[1].sx - device.draws[0].vertices[0].sx, 2.0f);
    EXPECT_EQ(device.draws[0].vertices[0].color, 0xff202020u);
    // Outside the view port: nothing, unless flag 0x400.
    o = Object(400, -400);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_FALSE(g_LastObjectDraw.drawn);
    o.flags = 0x400;
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    // Hidden in the sun's glare beyond the near distance.
    g_ObjectDraw.renderFlags = kDetailNearLevel | kDetailTextures;
    g_HwSun = HwSunPoint{85, 62};
    o = Object(9700);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_FALSE(g_LastObjectDraw.drawn);
    o = Object(400);
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_TRUE(g_LastObjectDraw.drawn) << "near objects are not hidden";
}

TEST_F(HwObjects, FacesAreLitByTheirOwnColours) {
    dir.WriteShape(1003, shape_test::Cube(40, 0x30));
    // A light from behind the eye: the face towards it takes its full highlight.
    g_HwCameraLight[0] = -1, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 0;
    ShapeDrawObject o = Object(400);
    DrawShapeHW(o, ctx, 1.0f);
    ASSERT_EQ(Draws(), 1u);
    // 0x30 = 48 red, 10 green, 20 blue; highlights half of each.
    EXPECT_EQ(device.draws[0].vertices[0].color, (72u << 16) | (15u << 8) | 30u);
}

TEST_F(HwObjects, MovingPartsDifferFromTheSoftwareRenderer) {
    dir.WriteShape(1003, shape_test::Propeller());
    MovingPartState* states = AllocPartStates();
    ShapeDrawObject o = Object(300);
    o.heading = 0;  // the disc faces the eye
    o.parts = states;
    states[0].flags = kPartRunning;  // the disc, a colour-state part, in its state: colour 79
    states[0].state = 0;
    DrawShapeHW(o, ctx, 1.0f);
    FlushD3DBatch();
    bool translucentDisc = false;
    for (const auto& d : device.draws)
        if (d.vertices[0].color == (g_HwPalette[79] | 0x40000000u)) translucentDisc = true;
    EXPECT_TRUE(translucentDisc);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kAlphaBlendEnable)], 1u);
    const int32_t withRecords = g_LastObjectDraw.faces;
    // A level without moving-part records: the running part's faces are drawn as plain faces
    // (the software renderer leaves them out).
    LoadObjectShape(2)->levels[0]->moving.clear();
    states[1].flags = kPartRunning;
    DrawShapeHW(o, ctx, 1.0f);
    EXPECT_GT(g_LastObjectDraw.faces, withRecords);
    delete[] states;
}

TEST_F(HwObjects, ShadowLeavesOutColourStateParts) {
    dir.WriteShape(1003, shape_test::Propeller());
    ObjectShape* shape = LoadObjectShape(2);
    ASSERT_NE(shape, nullptr);
    const ShapeLevel& level = *shape->levels[0];
    MovingPartState* states = AllocPartStates();
    ctx.terrainEye[2] = 1000;
    float m[16];
    MatrixIdentity(m);
    m[3] = 3000, m[11] = 200;
    SetLightAngles(0, 50);
    const int32_t hubOnly = DrawScaledShapeHW(level, m, states, 1.0f, ctx);
    states[0].flags = kPartRunning;  // the disc runs: still not in the shadow
    EXPECT_EQ(DrawScaledShapeHW(level, m, states, 1.0f, ctx), hubOnly);
    states[1].flags = kPartRunning;  // a blade of the current state casts one
    states[1].state = 0;
    const int32_t withBlade = DrawScaledShapeHW(level, m, states, 1.0f, ctx);
    EXPECT_GE(withBlade, hubOnly);
    SetLightAngles(0, 0);
    EXPECT_EQ(DrawScaledShapeHW(level, m, states, 1.0f, ctx), 0) << "no shadow from a sun on the horizon";
    delete[] states;
}

}  // namespace
