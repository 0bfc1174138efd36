/*
 * Checks the full-screen tint and the placing of the sun flare's elements. ScreenTintColourHW
 * turns the tint state into an alpha and colour, and it also updates that state, so the result
 * depends on earlier calls. DrawScreenTintHW puts the colour on a blended quad through the batch,
 * while FlarePointHW is plain geometry tested without a device.
 */
#include "render/hw_tint.h"

#include <gtest/gtest.h>

#include "render/hw_batch.h"
#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

// Alpha is the percentage times 2.57, cut to a whole number: 50 gives 128, or 0x80, and 100 gives
// 257, which is held at 255.
TEST(HwTint, FadeToBlackTintsBlackNotGrey) {
    HwTintState s;
    s.flash = true;
    s.flashColour = 0x000000;
    s.percentage = 50;
    EXPECT_EQ(ScreenTintColourHW(s), 0x80000000u);
    s.flashColour = 0xff0000;
    s.percentage = 100;
    EXPECT_EQ(ScreenTintColourHW(s), 0xffff0000u) << "alpha at most 255";
}

TEST(HwTint, GreyEasesAndStaysFullUntilAFlash) {
    HwTintState s;
    s.percentage = 40;
    // The first call goes only 0.35 of the way from 0 to 40, to 14, which makes an alpha of 35.
    EXPECT_EQ(ScreenTintColourHW(s) >> 24, uint32_t(40 * 0.35f * 2.57f));
    s.percentage = 100;
    // Each call moves the grey closer to its target, so it takes repeated calls to reach full.
    for (int i = 0; i < 30; ++i) ScreenTintColourHW(s);
    EXPECT_EQ(ScreenTintColourHW(s), 0xff505050u);
    s.percentage = 10;
    for (int i = 0; i < 30; ++i) ScreenTintColourHW(s);
    EXPECT_EQ(ScreenTintColourHW(s), 0xff505050u) << "full grey holds";
    s.flash = true;
    // The call itself clears fullGrey; setting the flash flag alone does not.
    ScreenTintColourHW(s);
    EXPECT_FALSE(s.fullGrey);
    s.exploded = true;
    // The explosion's red wins although the flash is still set.
    EXPECT_EQ(ScreenTintColourHW(s), 0x90ff0000u);
}

TEST(HwTint, QuadCoversTheViewPortInTheCockpitOnly) {
    g_Hardware3D = 1;
    FreeD3DBatch();
    gfx::RecordingDevice device;
    SetD3DBatchDevice(&device);
    ViewContext ctx;
    ctx.clipLeftF = 10;
    ctx.clipTopF = 20;
    ctx.clipRightF = 629;
    ctx.clipBottomF = 459;
    g_HwTint = HwTintState{};
    EXPECT_FALSE(DrawScreenTintHW(ctx, false));
    g_HwTint.flash = true;
    g_HwTint.percentage = 100;
    EXPECT_TRUE(DrawScreenTintHW(ctx, true));
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& v = device.draws[0].vertices;
    EXPECT_EQ(v[0].sx, 10.0f);
    // The clip edges are inclusive, so the quad ends one pixel beyond them: 629 becomes 630 and
    // 459 becomes 460.
    EXPECT_EQ(v[2].sx, 630.0f);
    EXPECT_EQ(v[2].sy, 460.0f);
    EXPECT_EQ(v[0].color, 0xff000000u);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kAlphaBlendEnable)], 1u);
    FreeD3DBatch();
    // The device is local to this test, so the global batch must let go of it before it is
    // destroyed.
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
    g_HwTint = HwTintState{};
}

// The sun is 100 right of and 100 above the centre, and each element lies at its own multiple of
// that offset: -0.4 gives (280, 280), and 1.09 lands just past the sun.
TEST(HwFlare, ElementsLieOnTheLineThroughTheSun) {
    const std::array<std::array<float, 2>, 8> want = {{{320 + 0.08f * 100, 240 - 0.08f * 100},
                                                       {320 - 40, 240 + 40},
                                                       {320, 240},
                                                       {320 + 109, 240 - 109},
                                                       {320 - 20, 240 + 20},
                                                       {320 - 30, 240 + 30},
                                                       {320 - 12, 240 + 12},
                                                       {320 + 111, 240 - 111}}};
    for (int i = 0; i < 8; ++i) {
        float x = 0, y = 0;
        ASSERT_TRUE(FlarePointHW(i, 320, 240, 420, 140, true, false, &x, &y));
        EXPECT_NEAR(x, want[size_t(i)][0], 1e-3) << i;
        EXPECT_NEAR(y, want[size_t(i)][1], 1e-3) << i;
    }
    EXPECT_EQ(kFlareElements[2].halfSize, 50);
    EXPECT_EQ(kFlareElements[7].colour, 0xff0010ffu);
    float x, y;
    EXPECT_FALSE(FlarePointHW(0, 320, 240, 420, 140, false, false, &x, &y));
    EXPECT_FALSE(FlarePointHW(0, 320, 240, 420, 140, true, true, &x, &y));
    // A sun at (-1, -1) has no screen point, and one at row 0 is refused as well.
    EXPECT_FALSE(FlarePointHW(0, 320, 240, -1, -1, true, false, &x, &y));
    EXPECT_FALSE(FlarePointHW(0, 320, 240, 420, 0, true, false, &x, &y));
}

}  // namespace
