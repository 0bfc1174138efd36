/*
 * Sends camera-space polygons, fog distances and text through the hardware drawing path and checks
 * what a recording device receives. Tests work backwards from wanted screen positions: these
 * become a clip list, D3DDrawPolygon projects it into the batch, and FlushD3DBatch passes the
 * batch to the device, whose vertices, primitive types and render states are then compared. The
 * renderer switch, batch device, fog and mirror flag are globals, so they are set before a test
 * and must not leak out of it. The recorded draws pile up until the device is cleared, which
 * matters wherever exactly one draw is expected.
 */
#include "render/hw_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/camera.h"
#include "render/view_setup.h"

namespace {

class HwPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        g_HwFog = HwFog{};
        g_Camera.mirror = 0;
        Window(640, 480);
    }
    void TearDown() override {
        // The recording device is a member of the fixture and dies with it, so the batch has to be
        // freed and its global device pointer reset here.
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
        g_HwFog = HwFog{};
    }
    // The right edge is the last pixel column, w - 1, while the bottom is the full h and the
    // centre is half of each size. For 640 by 480 that gives 639, 480 and (320, 240), the numbers
    // the clamping and text checks rely on.
    void Window(int w, int h) {
        ctx.clipLeftF = 0;
        ctx.clipTopF = 0;
        ctx.clipRightF = float(w - 1);
        ctx.clipBottomF = float(h);
        ctx.centreXF = float(w) / 2;
        ctx.centreYF = float(h) / 2;
    }
    // A list of camera-space points (depth, left, up).
    ClipListF List(std::initializer_list<std::array<float, 3>> points) {
        ClipListF l;
        // Every vertex carries the same u 0.25, v 0.75 and colour 0x102030, so a test can tell
        // whether these were passed on or replaced.
        for (const auto& p : points) l.v[l.count++] = ClipVertexF{p[0], p[1], p[2], 0.25f, 0.75f, 0x102030};
        return l;
    }
    // Left and up of a camera-space point that projects onto screen (x, y) at depth d.
    std::array<float, 3> At(float x, float y, float d = 100) {
        // This inverts the projection. Left and up grow against screen x and y, hence centre minus
        // position, scaled by depth over half the window. In the 640 by 480 window, At(100, 50)
        // gives left 220 * 100 / 320 = 68.75 and up 190 * 100 / 240 = 79.17.
        return {d, (ctx.centreXF - x) * d / (ctx.centreXF - ctx.clipLeftF), (ctx.centreYF - y) * d / (ctx.centreYF - ctx.clipTopF)};
    }
    // Flushes first, because polygons wait in the batch until then. The result refers into the
    // device's own list, so read it before the next Clear.
    const gfx::RecordingDevice::Draw& Drawn() {
        FlushD3DBatch();
        EXPECT_EQ(device.draws.size(), 1u);
        return device.draws.back();
    }
    gfx::RecordingDevice device;
    ViewContext ctx;
};

TEST_F(HwPipelineTest, ProjectsLikeTheCameraAndClampsIntoTheWindow) {
    ClipListF l = List({At(100, 50), At(300, 60), At(200, 400, 50)});
    ASSERT_EQ(D3DDrawPolygon(l, ctx, 0, 0), 1);
    const auto& d = Drawn();
    EXPECT_EQ(d.type, gfx::Primitive::kTriangleFan);
    EXPECT_NEAR(d.vertices[0].sx, 100, 1e-3);
    EXPECT_NEAR(d.vertices[0].sy, 50, 1e-3);
    EXPECT_NEAR(d.vertices[2].sx, 200, 1e-3);
    // The reciprocal depth is scaled by 1000, so depth 50 gives 20.
    EXPECT_NEAR(d.vertices[2].rhw, 1000.0f / 50, 1e-3);
    EXPECT_EQ(d.vertices[1].color, 0x102030u) << "colour 0: the vertex's own";
    EXPECT_EQ(d.vertices[1].tu, 0.0f) << "untextured";
    // Mirrored, textured, own colour; a depth-0 vertex gets rhw 1 and stays inside.
    g_Camera.mirror = 1;
    device.Clear();
    l = List({At(100, 50), {0, 500, -500}, At(200, 400)});
    // With a texture handle set, u and v reach the device; the polygon above had none and came out
    // with tu 0.
    l.textureHandle = 7;
    D3DDrawPolygon(l, ctx, 0xabcdef, 0);
    const auto& m = Drawn();
    EXPECT_NEAR(m.vertices[0].sx, 540, 1e-3);
    // 1000 is what depth 1 would give. The mirror turns left 500 into right, and up -500 points
    // down, so the vertex ends in the bottom right corner of the window.
    EXPECT_EQ(m.vertices[1].rhw, 1000.0f);
    EXPECT_EQ(m.vertices[1].sx, ctx.clipRightF);
    EXPECT_EQ(m.vertices[1].sy, ctx.clipBottomF);
    EXPECT_EQ(m.vertices[0].color, 0xabcdefu);
    EXPECT_EQ(m.vertices[0].tu, 0.25f);
    EXPECT_EQ(m.vertices[0].tv, 0.75f);
    g_Camera.mirror = 0;
}

TEST_F(HwPipelineTest, FogFactorCases) {
    EXPECT_EQ(HwFogSpecular(5000, 0, 5000, 0), 0xFF000000u) << "fog off";
    EXPECT_EQ(HwFogSpecular(5000, 0, 5000, kPolyNoFogFactor), 0xFF000000u);
    // Both distances are stored squared, here 100 and 1000, and the last value is the top byte
    // expected at the far distance. A top byte of 0xFF means no fog, and smaller values mean more.
    g_HwFog = HwFog{true, 100.0f * 100, 1000.0f * 1000, 0x20};
    EXPECT_EQ(HwFogSpecular(0, 0, 50, 0), 0xFF000000u) << "nearer than the near distance";
    EXPECT_EQ(HwFogSpecular(0, 0, 50, kPolyNoFogFactor), 0u);
    EXPECT_EQ(HwFogSpecular(0, 0, 1000, 0), 0x20000000u) << "at the far distance";
    // Between: far * 511 / (d2 + far) - 256, truncated.
    const float d2 = 500.0f * 500, far2 = 1e6f;
    // At distance 500 this is 511e6 / 1.25e6 - 256 = 152.8, cut to 152.
    EXPECT_EQ(HwFogSpecular(0, 0, 500, 0), uint32_t(std::trunc(far2 * 511 / (d2 + far2) - 256)) << 24);
    // The unfogged flag gives no fog; flag 1 still wins.
    ClipListF l = List({At(100, 50, 900), At(300, 60, 900), At(200, 400, 900)});
    // Depth 900 is well past the near distance of 100, where fog would otherwise pull the top byte
    // below 0xFF.
    D3DDrawPolygon(l, ctx, 0, kPolyUnfogged);
    EXPECT_EQ(Drawn().vertices[0].specular, 0xFF000000u);
}

TEST_F(HwPipelineTest, TheFarFogDistanceFollowsTheEyesHeight) {
    const struct {
        int32_t eye;
        // The squared distance follows a line through 6e11 at height 20000, changing by 24899998
        // per unit. Heights below 0 count as 0, and at 91900 the expected value is 1.96e12, below
        // the 2.39e12 the line would reach.
        double far2;
    } cases[] = {{91900, 1.4e6 * 1.4e6}, {30000, 6e11 + 10000 * 24899998.0}, {20000, 6e11},
                 {19999, 6e11 - 24899998.0}, {10000, 6e11 - 10000 * 24899998.0},
                 {0, 6e11 - 20000 * 24899998.0}, {-5000, 6e11 - 20000 * 24899998.0}};
    for (const auto& c : cases) EXPECT_NEAR(HwFogFarSquared(c.eye), c.far2, c.far2 * 1e-6) << c.eye;
    // The curve meets the far value at the far distance: no step where full fog begins.
    SetHwFog(true, 700);
    const float far = std::sqrt(g_HwFog.farSquared);
    // Just inside the far distance the formula gives 511 / 1.998 - 256, about -0.2, which comes
    // out as 0 and so matches the value beyond.
    EXPECT_EQ(HwFogSpecular(0, 0, far * 0.999f, 0) >> 24, 0u);
    EXPECT_EQ(HwFogSpecular(0, 0, far, 0) >> 24, 0u);
    // Where the squared distance is small against the far one, the formula nears 511 - 256 = 255,
    // so fog sets in at most one step below the unfogged 0xFF.
    EXPECT_GE(HwFogSpecular(0, 0, std::sqrt(kHwFogNearSquared) * 1.01f, 0) >> 24, 254u) << "nor where fog begins";
    EXPECT_EQ(HwFogSpecular(0, 0, 100, 0), 0xFF000000u);
    SetHwFog(false, 700);
    EXPECT_EQ(HwFogSpecular(0, 0, far, 0), 0xFF000000u);
}

TEST_F(HwPipelineTest, SnappedPolygonsChooseTheirPrimitive) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<std::array<float, 2>> screen;
        gfx::Primitive type;
        // The number of vertices left after snapping; three points that fall on one pixel are
        // reduced to one.
        size_t kept;
    };
    const std::vector<Case> cases = {
        {"one pixel wide: a line", 640, 480, {{100, 50}, {100.2f, 90}, {100.4f, 130}}, gfx::Primitive::kLineStrip, 3},
        {"wide: a fan", 640, 480, {{100, 50}, {140, 90}, {100, 130}}, gfx::Primitive::kTriangleFan, 3},
        {"all on one pixel: a point", 640, 480, {{100.6f, 50.6f}, {100.7f, 50.7f}, {100.8f, 50.8f}}, gfx::Primitive::kPointList, 1},
        // Beyond x 640 of a wider window the extent is the polygon's own.
        {"one pixel wide right of 640", 1024, 768, {{700, 50}, {700.2f, 90}, {700.4f, 130}}, gfx::Primitive::kLineStrip, 3},
        {"one pixel high below 480", 1024, 768, {{100, 600}, {300, 600.2f}, {500, 600.4f}}, gfx::Primitive::kLineStrip, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window must be set before the points are made, because At reads its centre and
        // edges.
        Window(c.w, c.h);
        ClipListF l;
        for (const auto& p : c.screen) l.v[l.count++] = ClipVertexF{At(p[0], p[1])[0], At(p[0], p[1])[1], At(p[0], p[1])[2], 0, 0, 1};
        device.Clear();
        D3DDrawPolygon(l, ctx, 0, kPolySnap);
        const auto& d = Drawn();
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.vertices.size(), c.kept);
        // Half a pixel is added, then the sum is rounded to nearest with ties to even: 100 becomes
        // 100.5 and then 100, while 100.4 becomes 100.9 and then 101. That is why the first case
        // is one pixel wide, and why 100.6 to 100.8 all meet on 101.
        EXPECT_EQ(d.vertices[0].sx, std::nearbyint(c.screen[0][0] + 0.5f));
    }
}

TEST_F(HwPipelineTest, OutlinesAndTranslucency) {
    ClipListF l = List({At(100, 50), At(300, 60), At(200, 400)});
    D3DDrawPolygon(l, ctx, 0, kPolyOutline | kPolyTranslucent);
    FlushD3DBatch();
    EXPECT_EQ(device.draws.back().type, gfx::Primitive::kLineStrip);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kAlphaBlendEnable)], 1u);
    g_Hardware3D = 0;
    EXPECT_EQ(D3DDrawPolygon(l, ctx, 0, 0), 0) << "no batch in the software renderer";
}

TEST_F(HwPipelineTest, Text3DGlyphsAndLimits) {
    EXPECT_EQ(Text3DGlyph('A'), 33);
    // Codes outside the font, below the space or too high, share glyph 111; the others are the
    // code less 32.
    EXPECT_EQ(Text3DGlyph(31), 111);
    EXPECT_EQ(Text3DGlyph(200), 111);
    ASSERT_EQ(DrawText3D("A", 100, 100, 0xffffff, 0x000000, 0, ctx, 9), 1);
    FlushD3DBatch();
    // The background comes first and the glyph after it, so the character is drawn on top.
    ASSERT_EQ(device.draws.size(), 2u);
    const auto& back = device.draws[0].vertices;
    EXPECT_EQ(back[0].sy, 102.0f);
    EXPECT_EQ(back[1].sx, 110.0f);
    const auto& glyph = device.draws[1].vertices;
    // Glyph 33: column 8, row 1 of the font texture.
    EXPECT_FLOAT_EQ(glyph[0].tu, 8 * 5.0f / 128);
    EXPECT_FLOAT_EQ(glyph[0].tv, 1 * 7.0f / 128);
    EXPECT_FLOAT_EQ(glyph[2].tu, 9 * 5.0f / 128);
    EXPECT_EQ(glyph[0].sx, 100.5f);  // x + 1, half a pixel left: pixel centres on texel centres
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kTextureHandle)], 9u);
    // Font 1: moved down by half the texture, shrunk by 1/256.
    device.Clear();
    DrawText3D("A", 100, 100, 0xffffff, 0, 1, ctx, 9);
    FlushD3DBatch();
    EXPECT_FLOAT_EQ(device.draws[1].vertices[0].tv, 7.0f / 128 + 0.5f + 1.0f / 256);
    // Reaching the bottom: nothing. Too long: cut at the last whole character.
    device.Clear();
    EXPECT_EQ(DrawText3D("A", 100, ctx.clipBottomF - 14, 0xffffff, 0, 0, ctx, 9), 0);
    FlushD3DBatch();
    EXPECT_TRUE(device.draws.empty());
    DrawText3D("ABCDEFGHIJ", 560, 100, 0xffffff, 0, 0, ctx, 9);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 1u + 7u);  // x + 1 + 7 * 10 + 10 = 641 would reach 639
    // Seven characters of 10 pixels would end at 630, but the background runs on to the window's
    // right edge.
    EXPECT_EQ(device.draws[0].vertices[1].sx, ctx.clipRightF);
}

}  // namespace

#include <random>

#include "render/pipeline.h"
#include "testsupport/recording_device.h"

namespace {

// Both pipelines put a camera-space point on the same pixel (the float one after the
// clipper's aspect pre-scale of up), within the fixed one's truncation.
TEST_F(HwPipelineTest, ProjectsOntoTheFixedPointPipelinesPixels) {
    // Window fills only the float fields, so the integer ones ProjectVertex works with are set
    // here to describe the same 640 by 480 view.
    ctx.clipLeft = 0;
    ctx.clipRight = 639;
    ctx.clipTop = 0;
    ctx.clipBottom = 479;
    ctx.centreX = 320;
    ctx.centreY = 240;
    ctx.aspectF = 320.0f / 240.0f;
    // The fixed seed repeats the same points on each run, and the trace below names the point that
    // failed.
    std::mt19937 random(38);
    std::uniform_int_distribution<int32_t> depth(200, 40000), side(-1000, 1000);
    for (int mirror : {0, 1}) {
        g_Camera.mirror = mirror;
        for (int i = 0; i < 200; ++i) {
            const int32_t d = depth(random);
            // Inside the view: |left| and |up| at most the depth.
            const int32_t left = side(random) * d / 1000, up = side(random) * d / 1400;
            ClipVertex fixedPoint{d, left, up, 0, 0, 0};
            PolyVertex fixedOut;
            ProjectVertex(fixedPoint, fixedOut, ctx);
            ClipListF l;
            l.count = 1;
            // For depth 1000 and up 300 the scaled up is 400, giving y = 240 - 0.4 * 240 = 144,
            // the same row as 240 - 0.3 * 320 from the unscaled value.
            l.v[0] = ClipVertexF{float(d), float(left), float(up) * ctx.aspectF, 0, 0, 0};
            device.Clear();
            D3DDrawPolygon(l, ctx, 1, 0);
            FlushD3DBatch();
            ASSERT_EQ(device.draws.size(), 1u);
            const D3DVertex& v = device.draws[0].vertices[0];
            SCOPED_TRACE(std::to_string(d) + " " + std::to_string(left) + " " + std::to_string(up));
            EXPECT_NEAR(v.sx, float(fixedOut.x), 1.0f);
            EXPECT_NEAR(v.sy, float(fixedOut.y), 1.0f);
        }
    }
    // TearDown does not reset the mirror flag, so the test does it for whatever runs next.
    g_Camera.mirror = 0;
}

}  // namespace
