// The hardware path end to end on the OpenGL device under the virtual X server: polygons
// through the pipeline and the batch, a texture through the texture manager, the tint.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/png_file.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/view_setup.h"

namespace {

TEST(HwGl, DrawsAFrameThroughTheBatch) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    std::unique_ptr<gfx::GlDevice> device = gfx::GlDevice::Open(nullptr, 640, 480);
    ASSERT_NE(device, nullptr);
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(device.get());
    CTextureManager textures;
    ASSERT_EQ(textures.Init(device.get(), true, true), 0);
    // A checked texture: index 1 yellow, 2 blue, in 32-texel squares.
    std::vector<uint8_t> texels(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texels[y * 256 + x] = ((x / 32 + y / 32) & 1) ? 1 : 2;
    uint32_t palette[256] = {0, 0xffff00, 0x0000ff};
    ASSERT_EQ(textures.AddTexture(201, texels.data(), palette), 1);

    ViewContext ctx;
    ctx.clipRightF = 639;
    ctx.clipBottomF = 480;
    ctx.centreXF = 320;
    ctx.centreYF = 240;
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
    ClipListF tex = red;
    for (int i = 0; i < 4; ++i) tex.v[i].left -= (300.0f) * 100 / 320;  // 300 pixels right
    tex.v[0].u = 0, tex.v[0].v = 0, tex.v[1].u = 1, tex.v[1].v = 0, tex.v[2].u = 1, tex.v[2].v = 1, tex.v[3].u = 0,
    tex.v[3].v = 1;
    tex.textureHandle = textures.GetTextureHandle(201);
    ASSERT_NE(tex.textureHandle, 0u);
    D3DDrawPolygon(tex, ctx, 0xffffff, 0);
    D3DBatchLine(40, 300, 600, 300, 0x00ff00);
    g_HwTint = HwTintState{};
    g_HwTint.flash = true;
    g_HwTint.percentage = 50;  // half black over everything
    DrawScreenTintHW(ctx, true);
    FlushD3DBatch();
    device->EndScene();
    std::vector<uint32_t> rgb;
    device->ReadPixels(&rgb);
    auto px = [&](int x, int y) { return rgb[static_cast<size_t>(y) * 640 + x]; };
    auto near = [](uint32_t a, uint32_t b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 3) return false;
        return true;
    };
    // Everything at half brightness under the black tint.
    EXPECT_TRUE(near(px(100, 100), 0x7f0000)) << std::hex << px(100, 100);
    EXPECT_TRUE(near(px(350, 50), 0x000080) || near(px(350, 50), 0x7f7f00)) << std::hex << px(350, 50);
    EXPECT_NE(px(350, 50), px(370, 50)) << "checked squares, 20 pixels each";
    EXPECT_TRUE(near(px(300, 300), 0x007f00)) << std::hex << px(300, 300);
    EXPECT_TRUE(near(px(620, 460), 0x101820)) << std::hex << px(620, 460);
    if (const char* dir = std::getenv("SKYREN_HW_SHOT")) gfx::WriteRgbPng(dir, rgb.data(), 640, 480, 640 * 4);

    textures.Release();
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
    g_HwTint = HwTintState{};
}

}  // namespace
