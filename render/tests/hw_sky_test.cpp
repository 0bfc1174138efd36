// The hardware background, sun and flare on the recording device.
#include "render/hw_sky.h"

#include <gtest/gtest.h>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/hw_geometry.h"
#include "render/hw_objects.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

struct HwSky : ::testing::Test {
    gfx::RecordingDevice device;
    ViewContext ctx;
    void SetUp() override {
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        g_HwFog = HwFog{};
        g_HwSun = HwSunPoint{};
        g_HwGlow = HwGlowState{};
        g_Camera = CameraOutputs{};
        ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
        ctx.centreXF = 320, ctx.centreYF = 240, ctx.aspectF = 640.0f / 480.0f, ctx.zoomF = 1;
        Look(0);
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
    }
    // A level camera looking along the heading (tenths, 0 along +y, 900 along +x).
    void Look(int32_t heading) {
        const float a = float(heading) * 3.14159265f / 1800.0f;
        const float fx = std::sin(a), fy = std::cos(a);
        MatrixIdentity(ctx.viewMatrixF);
        float* v = ctx.viewMatrixF;
        v[0] = fx, v[1] = fy, v[2] = 0;    // depth
        v[4] = -fy, v[5] = fx, v[6] = 0;   // left
        v[8] = 0, v[9] = 0, v[10] = 1;     // up
    }
};

TEST_F(HwSky, TheSkyBandSplitsAboveHeading2400) {
    struct Case {
        int32_t heading;
        SkyPiece a, b;
    };
    const Case cases[] = {
        {0, {-60000, 0, 0, 1.0f / 6}, {0, 60000, 1.0f / 6, 1.0f / 3}},
        {2400, {-60000, 0, 2.0f / 3, 5.0f / 6}, {0, 60000, 5.0f / 6, 1.0f}},
        // Beyond: the part past the wrap first (from u 0), then the rest up to u 1.
        {2700, {30000, 60000, 0, 0.75f + 1.0f / 3 - 1}, {-60000, 30000, 0.75f, 1}},
        {3599, {-59900, 60000, 0, 3599.0f / 3600 + 1.0f / 3 - 1}, {-60000, -59900, 3599.0f / 3600, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        SkyPiece p[2];
        ASSERT_EQ(SkyBandPiecesHW(c.heading, p), 2);
        const SkyPiece want[2] = {c.a, c.b};
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(p[i].s0, want[i].s0);
            EXPECT_FLOAT_EQ(p[i].s1, want[i].s1);
            EXPECT_NEAR(p[i].u0, want[i].u0, 1e-6);
            EXPECT_NEAR(p[i].u1, want[i].u1, 1e-6);
        }
        // The pieces cover the band once, u running a third of the texture.
        EXPECT_FLOAT_EQ(std::min(p[0].s0, p[1].s0), -60000);
        EXPECT_FLOAT_EQ(std::max(p[0].s1, p[1].s1), 60000);
        EXPECT_NEAR((p[0].u1 - p[0].u0) + (p[1].u1 - p[1].u0), 1.0f / 3, 1e-5);
    }
}

TEST_F(HwSky, ViewHeadingFromTheCamera) {
    for (int32_t h : {0, 450, 900, 1800, 2700, 3000}) {
        Look(h);
        EXPECT_NEAR(ViewHeadingHW(ctx), h, 1) << h;
    }
}

TEST_F(HwSky, BandAndGroundQuad) {
    HwBackground b;
    b.renderFlags = 0x1000 | 0x10;
    b.skyTexture = 7;
    b.eyeHeight = 2560;
    EXPECT_EQ(DrawBackgroundHW(b, ctx), 3);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 3u);
    // Textured sky in white, its top edge at v 0.51, fully lit (no fog factor); the ground
    // below the horizon in its colour.
    const auto& sky = device.draws[0].vertices;
    EXPECT_EQ(sky[0].color, 0xffffffu);
    EXPECT_FLOAT_EQ(sky[0].tv, 0.51f);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kTextureHandle)], 0u) << "the ground is untextured";
    const auto& ground = device.draws[2].vertices;
    for (const D3DVertex& v : ground) {
        EXPECT_EQ(v.color, 0x406040u);
        EXPECT_GE(v.sy, 239.5f) << "below the horizon";
    }
    // World type 1: blue ground. Without haze, or without the sky texture, the band is shaded.
    device.Clear();
    b.worldType = 1;
    b.renderFlags = 0x1000;
    b.skyLow = 0x8080ff, b.skyHigh = 0x2020a0;
    DrawBackgroundHW(b, ctx);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].vertices[0].color, 0x2020a0u);
    EXPECT_EQ(device.draws[0].vertices[0].tu, 0.0f);
    EXPECT_EQ(device.draws[2].vertices[0].color, 0x1e4696u);
    // Without sky bands only the ground; nothing over the map.
    device.Clear();
    b.renderFlags = 0;
    EXPECT_EQ(DrawBackgroundHW(b, ctx), 1);
    b.mapShown = true;
    EXPECT_EQ(DrawBackgroundHW(b, ctx), 0);
}

TEST_F(HwSky, SunGlowAndFlare) {
    gfx::RecordingDevice texDevice;
    CTextureManager manager;
    ASSERT_EQ(manager.Init(&texDevice, true, true), 0);
    // The sun behind the eye: no screen point.
    g_HwCameraLight[0] = -0.5f, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 0.8f;
    DrawSunHW(ctx, kDetailSun | kDetailFlare, false);
    EXPECT_EQ(g_HwSun.x, -1.0f);
    EXPECT_EQ(g_HwSun.y, -1.0f);
    // Ahead, up and to the left: without its textures the point is kept but nothing drawn.
    g_HwCameraLight[0] = 0.8f, g_HwCameraLight[1] = 0.2f, g_HwCameraLight[2] = 0.3f;
    DrawSunHW(ctx, kDetailSun | kDetailFlare, false);
    EXPECT_NEAR(g_HwSun.x, 320 - 0.2f / 0.8f * 320, 1e-3);
    EXPECT_NEAR(g_HwSun.y, 240 - 0.3f * (640.0f / 480) / 0.8f * 240, 1e-3);
    EXPECT_EQ(DrawSunFlareHW(ctx, kDetailSun | kDetailFlare, false), 0);
    FlushD3DBatch();
    EXPECT_TRUE(device.draws.empty());
    // With them: the glow, and outside the cockpit the eight flare billboards on the line
    // through the view centre and the sun.
    std::vector<uint8_t> texels(256 * 256, 1);
    uint32_t pal[256] = {0, 0xffffff};
    manager.AddTexture(kFlareTextureId, texels.data(), pal);
    manager.AddTexture(kSunTextureId, texels.data(), pal);
    g_HwGlow = HwGlowState{};
    DrawSunHW(ctx, kDetailSun | kDetailFlare, false);
    EXPECT_EQ(g_HwGlow.frame, 18) << "moved: the next frame";
    DrawSunHW(ctx, kDetailSun | kDetailFlare, false);
    EXPECT_EQ(g_HwGlow.frame, 18) << "within 2 pixels: the same frame";
    EXPECT_EQ(DrawSunFlareHW(ctx, kDetailSun | kDetailFlare, false), 8);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 2u + 8u);
    // The third element (t 0, frame 19, half-size 50) is centred on the view centre, with
    // the bottom-left quarter of the texture.
    const auto& c = device.draws[2 + 2].vertices;
    EXPECT_FLOAT_EQ((c[0].sx + c[1].sx) / 2, 320);
    EXPECT_FLOAT_EQ(c[1].sx - c[0].sx, 100);
    EXPECT_EQ(c[0].tu, 0.0f);
    EXPECT_EQ(c[0].tv, 0.5f);
    EXPECT_EQ(c[0].color, 0xffa00000u);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kSrcBlend)], uint32_t(gfx::kBlendOne)) << "additive";
    // In the cockpit: the halo instead of the flare.
    device.Clear();
    DrawSunHW(ctx, kDetailSun | kDetailFlare, true);
    EXPECT_EQ(DrawSunFlareHW(ctx, kDetailSun | kDetailFlare, true), 0);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_FLOAT_EQ(device.draws[1].vertices[1].sx - device.draws[1].vertices[0].sx, 170);
    manager.Release();
}

TEST(HwSunCover, TheFourTestPointsBelowTheSun) {
    // A 40 x 40 page whose window is rows 10..39 (columns 0..39), the 3D picture showing
    // where the page holds 1.
    constexpr int W = 40;
    struct Case {
        const char* what;
        float x, y;
        int paintedFromRow;  // rows from here down hold cockpit art (colour 7)
        bool covered;
    };
    const Case cases[] = {
        {"clear sky", 20, 12, 40, false},
        {"art over every point", 20, 12, 14, true},
        {"art only below the top point: the top point shows the sky", 20, 12, 18, false},
        {"all four points off the bottom", 20, 30, 40, true},
        {"the top point above the window, the others clear", 20, 2, 40, false},
        {"at the left edge: the left point is beyond it, the others over art", 2, 12, 14, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> page(W * W, 1);
        for (int y = c.paintedFromRow; y < W; ++y)
            for (int x = 0; x < W; ++x) page[size_t(y * W + x)] = 7;
        EXPECT_EQ(IsSunOccluded(page.data(), W, 0, 10, W - 1, W - 1 - 5, c.x, c.y, 1), c.covered) << c.what;
    }
    EXPECT_TRUE(IsSunOccluded(nullptr, W, 0, 0, 1, 1, 0, 0, 1)) << "no page: covered";
}

TEST_F(HwSky, ACoveredSunShowsNoGlowInTheCockpit) {
    gfx::RecordingDevice texDevice;
    CTextureManager manager;
    ASSERT_EQ(manager.Init(&texDevice, true, true), 0);
    std::vector<uint8_t> texels(256 * 256, 1);
    uint32_t pal[256] = {0, 0xffffff};
    manager.AddTexture(kFlareTextureId, texels.data(), pal);
    manager.AddTexture(kSunTextureId, texels.data(), pal);
    g_HwCameraLight[0] = 0.8f, g_HwCameraLight[1] = 0.2f, g_HwCameraLight[2] = 0.3f;
    g_HwSunCovered = true;
    DrawSunHW(ctx, kDetailSun | kDetailFlare, true);
    FlushD3DBatch();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_GT(g_HwSun.x, 0) << "the point is still the sun's";
    // Outside the cockpit the cockpit art covers nothing.
    DrawSunHW(ctx, kDetailSun | kDetailFlare, false);
    FlushD3DBatch();
    EXPECT_EQ(device.draws.size(), 1u);
    g_HwSunCovered = false;
    manager.Release();
}

}  // namespace
