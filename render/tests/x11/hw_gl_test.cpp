// The hardware path end to end on the OpenGL device under the virtual X server: polygons
// through the pipeline and the batch, a texture through the texture manager, the tint.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gl_device.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/view_setup.h"
#include "testsupport/png_file.h"

namespace {

// Draws a red square, a textured square and a green line, lays a half black tint over them and
// reads the pixels back. The coordinates are chosen in pixels and turned into camera space by
// `at`, so each check can name a pixel inside a known shape.
TEST(HwGl, DrawsAFrameThroughTheBatch) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::Open(nullptr, 640, 480);
    ASSERT_NE(device, nullptr);
    g_Hardware3D = 1;
    // The batch is global, so whatever an earlier test left in it is dropped before the new device
    // is attached.
    FreeD3DBatch();
    SetD3DBatchDevice(device.get());
    CTextureManager textures;
    ASSERT_EQ(textures.Init(device.get(), true, true), 0);
    // A checked texture: index 1 yellow, 2 blue, in 32-texel squares.
    std::vector<uint8_t> texels(256 * 256);
    // The square at the top left has an even sum and gets index 2, blue; its neighbours get
    // yellow.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texels[y * 256 + x] = ((x / 32 + y / 32) & 1) ? 1 : 2;
    uint32_t palette[256] = {0, 0xffff00, 0x0000ff};
    ASSERT_EQ(textures.AddTexture(201, texels.data(), palette), 1);

    ViewContext ctx;
    ctx.clipRightF = 639;
    ctx.clipBottomF = 480;
    ctx.centreXF = 320;
    ctx.centreYF = 240;
    // Undoes the perspective division: the vertex holds depth, left and up. Pixel x = 40 at depth
    // 100 gives left = 280 * 100 / 320 = 87.5. Left grows toward smaller x, hence 320 - x.
    auto at = [&](float x, float y, float d) {
        return ClipVertexF{d, (320 - x) * d / 320, (240 - y) * d / 240, 0, 0, 0};
    };
    device->BeginScene(0x203040);
    ClipListF red;
    red.v[red.count++] = at(40, 40, 100);
    red.v[red.count++] = at(200, 40, 100);
    red.v[red.count++] = at(200, 200, 100);
    red.v[red.count++] = at(40, 200, 100);
    D3DDrawPolygon(red, ctx, 0xff0000, 0);
    // Copies the corners and depth of the red square, so only the horizontal place, the texture
    // coordinates and the handle need setting.
    ClipListF tex = red;
    for (int i = 0; i < 4; ++i) tex.v[i].left -= (300.0f) * 100 / 320;  // 300 pixels right
    // The corners run top left, top right, bottom right, bottom left, and the texture spans the
    // square once. Its 8 squares over 160 pixels make 20 pixels each.
    tex.v[0].u = 0, tex.v[0].v = 0, tex.v[1].u = 1, tex.v[1].v = 0, tex.v[2].u = 1, tex.v[2].v = 1, tex.v[3].u = 0,
    tex.v[3].v = 1;
    tex.textureHandle = textures.GetTextureHandle(201);
    ASSERT_NE(tex.textureHandle, 0u);
    D3DDrawPolygon(tex, ctx, 0xffffff, 0);
    D3DBatchLine(40, 300, 600, 300, 0x00ff00);
    // The tint comes after the shapes because it has to darken what is already drawn.
    g_HwTint = HwTintState{};
    g_HwTint.flash = true;
    g_HwTint.percentage = 50;  // half black over everything
    DrawScreenTintHW(ctx, true);
    // Polygons still waiting in the batch must reach the device before the scene ends.
    FlushD3DBatch();
    device->EndScene();
    std::vector<uint32_t> rgb;
    device->ReadPixels(&rgb);
    auto px = [&](int x, int y) { return rgb[static_cast<size_t>(y) * 640 + x]; };
    // Compares channel by channel and allows a difference of 3, which absorbs rounding in the
    // blending.
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 3) return false;
        return true;
    };
    // Everything at half brightness under the black tint.
    EXPECT_TRUE(near(px(100, 100), 0x7f0000)) << std::hex << px(100, 100);
    // Either colour of the pattern passes here; the next check makes sure that the neighbouring
    // square has the other one.
    EXPECT_TRUE(near(px(350, 50), 0x000080) || near(px(350, 50), 0x7f7f00)) << std::hex << px(350, 50);
    EXPECT_NE(px(350, 50), px(370, 50)) << "checked squares, 20 pixels each";
    EXPECT_TRUE(near(px(300, 300), 0x007f00)) << std::hex << px(300, 300);
    // Nothing but the tint covers this corner: the clear colour 0x203040 halved is 0x101820.
    EXPECT_TRUE(near(px(620, 460), 0x101820)) << std::hex << px(620, 460);
    if (const char* dir = std::getenv("SKYREN_HW_SHOT")) gfx::WriteRgbPng(dir, rgb.data(), 640, 480, 640 * 4);

    // The textures and the batch are let go while the device still exists. It is destroyed on
    // return, and the global batch must not keep a pointer to it.
    textures.Release();
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
    g_HwTint = HwTintState{};
}

}  // namespace

#include <cmath>

#include "core/matrix.h"
#include "render/hw_geometry.h"
#include "render/hw_sky.h"
#include "render/palette_effects.h"
#include "render/pipeline.h"
#include "testsupport/float_matrix.h"

namespace {

// The background and a lit block drawn through the float pipeline on OpenGL: the sky above
// the horizon, the ground below, the block's faces in their lit colours.
TEST(HwGl, BackgroundAndALitBlock) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::Open(nullptr, 640, 480);
    ASSERT_NE(device, nullptr);
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(device.get());
    ViewContext ctx;
    // The right and bottom clip edges are exclusive here, one past the last pixel.
    ctx.clipRightF = 640, ctx.clipBottomF = 480, ctx.centreXF = 320, ctx.centreYF = 240;
    ctx.aspectF = 640.0f / 480.0f, ctx.zoomF = 1;
    // Looking along +y, level: depth = y, left = -x, up = z.
    MatrixIdentity(ctx.viewMatrixF);
    float* v = ctx.viewMatrixF;
    v[0] = 0, v[1] = 1, v[4] = -1, v[5] = 0;
    SetLightAngles(200, 40);
    UpdateCameraLightHW(ctx);
    // A cube of side 400, 3000 ahead, its top 200 below the eye, turned 30 degrees.
    const int16_t idx[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    // Row f is the outward normal of the face in row f of idx, so the two tables must keep the
    // same order.
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    // Corners 0 to 3 go round the bottom square and 4 to 7 lie above them; corner 6, for example,
    // is (200, 200, 200).
    ShapePoint points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = ShapePoint{(i == 1 || i == 2 || i == 5 || i == 6) ? 200 : -200, (i & 2) ? 200 : -200,
                               i >= 4 ? 200 : -200, 0, 0};
    BlockFace faces[6];
    BlockFace* order[6];
    for (int f = 0; f < 6; ++f) {
        // Faces, points and index rows are linked by pointer, so these arrays must live until the
        // block is drawn.
        faces[f].indices = idx[f];
        faces[f].count = 4;
        faces[f].flags = kFaceLit;
        faces[f].colour = 9;
        for (int k = 0; k < 3; ++k) faces[f].normalF[k] = n[f][k];
        order[f] = &faces[f];
    }
    BlockPart part;
    part.pointCount = 8, part.faceCount = 6, part.points = points, part.faces = faces;
    // Every octant lists all six faces, so the choice of octant cannot hide one; the faces turned
    // away have to be rejected while drawing.
    for (OctantFaceList& o : part.octants) o = OctantFaceList{6, order};
    float rot[16], m[16];
    MatrixIdentity(rot);
    testsupport::RotateFloatMatrixXY(rot, 30.0f / 360.0f);
    // The translation sits in elements 3, 7 and 11. The centre lies 400 below the eye and half a
    // side is 200, which puts the top 200 below it.
    rot[3] = 0, rot[7] = 3000, rot[11] = -400;
    // The view matrix has no translation, so the eye is at the origin and the block's offset comes
    // from rot alone.
    testsupport::MultiplyFloatMatrices(rot, ctx.viewMatrixF, m);

    device->BeginScene(0x000000);
    HwBackground b;
    b.renderFlags = 0x1000;
    b.skyLow = 0xa0c0e0, b.skyHigh = 0x3050a0;
    // Drawn before the block, which has to cover the ground behind it.
    DrawBackgroundHW(b, ctx);
    uint32_t palette[256] = {};
    // Entry 9 is the colour index given to the faces above.
    palette[9] = 0xb4783c;
    // Three faces look toward the eye: the top, since the eye is above it, and two sides because
    // of the 30 degree turn.
    EXPECT_EQ(DrawTerrainObjectHW(part, m, ctx, HwBlockDraw{0, palette}), 3);
    FlushD3DBatch();
    device->EndScene();
    std::vector<uint32_t> rgb;
    device->ReadPixels(&rgb);
    auto px = [&](int x, int y) { return rgb[static_cast<size_t>(y) * 640 + x]; };
    EXPECT_EQ(px(20, 470), 0x406040u) << std::hex << px(20, 470);
    const uint32_t sky = px(20, 200);
    // Both sky colours have more blue than red, so the check holds for any mix of the two.
    EXPECT_GT(sky & 0xff, (sky >> 16) & 0xff) << "blue sky " << std::hex << sky;
    // The block's faces meet about the view centre, below the horizon, in different shades.
    const uint32_t a = px(305, 290), c = px(335, 290);
    EXPECT_NE(a, 0x406040u);
    EXPECT_NE(c, 0x406040u);
    // The faces share one palette colour, so a difference can only come from their normals and the
    // light.
    EXPECT_NE(a, c) << "two faces in their own light";
    if (const char* dir = std::getenv("SKYREN_HW_SHOT")) gfx::WriteRgbPng(dir, rgb.data(), 640, 480, 640 * 4);
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
}

}  // namespace
