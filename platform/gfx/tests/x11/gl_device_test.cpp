// The OpenGL device under the virtual X server (Mesa's software OpenGL).
#include "platform/gfx/gl_device.h"

#include <gtest/gtest.h>

#include "platform/ui/wx_ui.h"

namespace {

using gfx::GlDevice;
using gfx::TLVertex;

// Gives each test a freshly opened 640 x 480 device, so render states set in one test do not reach
// the next. The user interface object is created once and shared by the whole suite, and the
// device is opened after it.
class GlDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui = new WxUi(); }
    static void TearDownTestSuite() {
        delete ui;
        ui = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ui->IsReady());
        device = GlDevice::Open(nullptr, 640, 480);
        // A fatal check, because the test bodies use the device without testing it again.
        ASSERT_NE(device, nullptr) << "no OpenGL context opened";
    }
    // A square fan from (x0, y0) to (x1, y1).
    void Square(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t specular = 0xff000000u,
                float t = 0.0f) {
        // Corners run around the square, as a fan needs. With t at 0 all four share one texture
        // position; with t at 1 the whole texture is spread over the square.
        const TLVertex v[4] = {{x0, y0, 0.5f, 1, colour, specular, 0, 0},
                               {x1, y0, 0.5f, 1, colour, specular, t, 0},
                               {x1, y1, 0.5f, 1, colour, specular, t, t},
                               {x0, y1, 0.5f, 1, colour, specular, 0, t}};
        device->DrawPrimitive(gfx::Primitive::kTriangleFan, v, 4);
    }
    // Reads the entire picture back for a single pixel, so calls in a loop are slow.
    uint32_t At(int x, int y) {
        std::vector<uint32_t> rgb;
        device->ReadPixels(&rgb);
        return rgb[static_cast<size_t>(y) * 640 + x];
    }
    static WxUi* ui;
    std::unique_ptr<GlDevice> device;
};
WxUi* GlDeviceTest::ui = nullptr;

TEST_F(GlDeviceTest, DrawsScreenSpaceFansIntoTheOffScreenPicture) {
    EXPECT_FALSE(device->RendererName().empty());
    device->BeginScene(0x0000ff);
    Square(10, 20, 110, 70, 0xffff0000u);
    device->EndScene();
    // The square covers rows 20 to 69. With rows stored bottom first it would land in rows 410 to
    // 459, and this pixel would be blue.
    EXPECT_EQ(At(50, 40), 0xff0000u);
    EXPECT_EQ(At(5, 5), 0x0000ffu);
    EXPECT_EQ(At(50, 100), 0x0000ffu) << "rows top first";
    std::vector<uint16_t> p565;
    device->ReadPixels565(&p565);
    // Full red fills the top five bits of a 5-6-5 pixel.
    EXPECT_EQ(p565[40 * 640 + 50], 0xf800);
}

TEST_F(GlDeviceTest, BlendingFogAndColourKeyFollowTheRenderStates) {
    using gfx::RenderState;
    device->BeginScene(0x000000);
    // Half-transparent white over black.
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    // The top byte is alpha: 0x80 of 0xff over black gives about 128, and the check below allows 2
    // either way for rounding.
    Square(0, 0, 40, 40, 0x80ffffffu);
    device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
    // Full fog (factor 0) to the fog colour.
    device->SetRenderState(RenderState::kFogColor, 0x00ff00);
    device->SetRenderState(RenderState::kFogEnable, 1);
    // The top byte of the specular colour carries the fog factor. The default 0xff leaves a colour
    // unfogged, while 0 replaces the red entirely.
    Square(100, 0, 140, 40, 0xffff0000u, 0x00000000u);
    device->SetRenderState(RenderState::kFogEnable, 0);
    // A texture whose left half is index 0: keyed away with the colour key on.
    std::vector<uint8_t> texels(256 * 256, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) texels[y * 256 + x] = 0;
    // Index 0 is green on purpose: a keyed texel drawn by mistake would show against the black
    // background.
    uint32_t palette[256] = {0x00ff00, 0xffff00};
    const uint32_t texture = device->CreateTexture();
    ASSERT_NE(texture, 0u);
    device->LoadTexture(texture, texels.data(), palette, true);
    device->SetRenderState(RenderState::kTextureHandle, texture);
    // Without nearest sampling, texels on both sides of the edge would mix.
    device->SetRenderState(RenderState::kTextureMag, gfx::kFilterNearest);
    device->SetRenderState(RenderState::kColorKeyEnable, 1);
    // 256 pixels for 256 texels, one each: x 250 shows column 50, in the keyed half, and x 400
    // shows column 200.
    Square(200, 0, 456, 256, 0xffffffffu, 0xff000000u, 1.0f);
    device->EndScene();
    const uint32_t grey = At(20, 20);
    EXPECT_NEAR(int(grey & 255), 128, 2);
    EXPECT_EQ(At(120, 20), 0x00ff00u);
    EXPECT_EQ(At(250, 100), 0x000000u) << "keyed texels leave the picture as it was";
    EXPECT_EQ(At(400, 100), 0xffff00u);
    device->ReleaseTexture(texture);
}

TEST_F(GlDeviceTest, TheFiltersAreTheDevicesForEveryTextureBound) {
    using gfx::RenderState;
    // Black left of texel column 128, white from it; five texels across 100 pixels.
    std::vector<uint8_t> texels(256 * 256, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) texels[y * 256 + x] = 0;
    uint32_t palette[256] = {0x000000, 0xffffff};
    auto drawEdge = [&](uint32_t texture) {
        device->SetRenderState(RenderState::kTextureHandle, texture);
        // From the centre of texel 125 to the centre of texel 130, 20 pixels a texel. Linear
        // filtering then blends between the centres of 127 and 128, about pixels 40 to 60.
        const float u0 = 125.5f / 256, u1 = 130.5f / 256;
        const TLVertex v[4] = {{0, 0, 0.5f, 1, 0xffffffffu, 0xff000000u, u0, 0.5f},
                               {100, 0, 0.5f, 1, 0xffffffffu, 0xff000000u, u1, 0.5f},
                               {100, 10, 0.5f, 1, 0xffffffffu, 0xff000000u, u1, 0.5f},
                               {0, 10, 0.5f, 1, 0xffffffffu, 0xff000000u, u0, 0.5f}};
        device->DrawPrimitive(gfx::Primitive::kTriangleFan, v, 4);
    };
    // Counts the pixels of row 5 that are neither pure black nor pure white, which is what tells
    // linear filtering from nearest.
    auto greys = [&] {
        int n = 0;
        for (int x = 0; x < 100; ++x) n += At(x, 5) != 0 && At(x, 5) != 0xffffffu;
        return n;
    };
    device->BeginScene(0);
    // Nearest filtering set before the texture is made and bound: the texture takes it.
    device->SetRenderState(RenderState::kTextureMag, gfx::kFilterNearest);
    // Both filters are set, so the result does not hang on which of the two the device applies.
    device->SetRenderState(RenderState::kTextureMin, gfx::kFilterNearest);
    const uint32_t texture = device->CreateTexture();
    ASSERT_NE(texture, 0u);
    device->LoadTexture(texture, texels.data(), palette, false);
    drawEdge(texture);
    device->EndScene();
    EXPECT_EQ(greys(), 0) << "point-sampled: black or white";
    // A new frame filters linearly again, the same texture included.
    device->BeginScene(0);
    // The texture was last drawn with nearest filtering and nothing sets a filter in this frame,
    // so greys here prove that the setting did not stay with the texture.
    drawEdge(texture);
    device->EndScene();
    EXPECT_GT(greys(), 4) << "linear: greys across the edge";
    device->ReleaseTexture(texture);
}

TEST_F(GlDeviceTest, ProbeNamesTheRenderer) {
    std::string name;
    // A successful probe must also fill in the name.
    EXPECT_TRUE(gfx::ProbeOpenGl(640, 480, &name));
    EXPECT_FALSE(name.empty());
}

}  // namespace
