/*
 * Checks the view distances, the viewport fields, the scene camera matrix and the palette effects
 * against values worked out by hand. The functions under test write their results to globals,
 * which the tests read back after the call. These globals outlive a test, so the map view and
 * hardware switches are put back to 0 once used. The palette tests share a fixture that loads a
 * four-entry palette and counts how often a palette is sent to the view.
 */
#include "render/view_setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/camera.h"
#include "render/palette_effects.h"
#include "render/view_context.h"

namespace {

// The distance is a factor times 42000, then squared, and the divisor is a squared factor as well.
// Level 3 has the factors 5 and 2, which gives 210000 squared and 4. A distance of -1 means no
// limit.
TEST(ViewDistances, DetailLevelsAndTheMap) {
    struct Case {
        int32_t level;
        int32_t mapView;
        float distanceSq;
        int32_t divisor;
    } cases[] = {
        {0, 0, -1.0f, 1},
        {1, 0, 420000.0f * 420000.0f, 1},
        {2, 0, 420000.0f * 420000.0f, 4},
        {3, 0, 210000.0f * 210000.0f, 4},
        {4, 0, 42000.0f * 42000.0f, 16},
        {4, 1, -1.0f, 1},  // the map view draws at level 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.level);
        g_ViewState.mapView = k.mapView;
        SetViewDistances(k.level);
        EXPECT_EQ(g_ObjectViewDistanceSq, k.distanceSq);
        EXPECT_EQ(g_TerrainDetailDivisor, k.divisor);
    }
    // A map view left on would force level 0 on later calls of SetViewDistances.
    g_ViewState.mapView = 0;
}

// Right and bottom are inclusive, so a window of no width at column 0 ends at -1. In the last case
// 40 of the 100 columns and 80 of the 100 rows fit, hence the centre 620, 440 and the aspect 40 /
// 80, which is 0x8000 in 16.16.
TEST(RenderViewport, ClampsTheWindowAndDerivesCentreAndAspect) {
    std::vector<uint8_t> bits(640 * 480);
    struct Case {
        int32_t left, top, width, height, layout;
        int32_t right, bottom, top2, centreX, centreY, aspect;
    } cases[] = {
        {0, 0, 640, 480, 1, 639, 479, 0, 320, 240, 0x15555},
        {10, 40, 900, 100, 1, 639, 139, 40, 325, 90, 0x64CCC},  // cut at the right edge
        {0, 40, -5, 100, 1, -1, 139, 40, 0, 90, 0},             // negative width gives 0
        {0, 40, 640, 400, 3, 639, 399, 0, 320, 200, 0x19999},   // full screen: top 0
        {0, 0, 640, 0, 1, 639, -1, 0, 320, 0, 0x10000},         // no height: square aspect
        {600, 400, 100, 100, 1, 639, 479, 400, 620, 440, 0x8000},  // cut at the surface's edges
    };
    // Starts away from 0 so that the final check can see the reset.
    g_ScreenTint.percent = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        SetRenderViewport(k.left, k.top, k.width, k.height, 640, 480, bits.data(), k.layout);
        const ViewContext& c = g_ViewContext;
        EXPECT_EQ(c.clipRight, k.right);
        EXPECT_EQ(c.clipBottom, k.bottom);
        EXPECT_EQ(c.clipTop, k.top2);
        EXPECT_EQ(c.renderTarget.top, k.top2);
        EXPECT_EQ(c.centreX, k.centreX);
        EXPECT_EQ(c.centreY, k.centreY);
        EXPECT_EQ(c.aspect, k.aspect);
        EXPECT_EQ(c.target, &c.renderTarget);
        EXPECT_EQ(c.bitmap.bits, bits.data());
        EXPECT_EQ(c.bitmap.lastColumn, 639);
        EXPECT_EQ(c.nearPlane, 0x320000);
        EXPECT_EQ(c.farPlane, 0xC800000);
    }
    EXPECT_EQ(g_ScreenTint.percent, 0);
}

TEST(SceneCamera, AnglesGiveTheInverseRotationAndClearTheFlag) {
    // Bit 16 has to go while bit 0 survives, so the call may not simply zero the flags.
    g_ViewContext.flags = 0x10000 | 1;
    SetSceneCameraAngles(0x4000, 0, 0);  // a quarter turn of heading
    EXPECT_EQ(g_ViewContext.flags, 1u);
    // The heading turn gives rows (0, 1) and (-1, 0); its inverse is the transpose.
    EXPECT_NEAR(g_ViewContext.viewMatrix[1], -65536, 2);
    EXPECT_NEAR(g_ViewContext.viewMatrix[4], 65536, 2);
}

// Palette effects over a four-entry screen palette.
struct PaletteEffects : ::testing::Test {
    // Static because the palette hook is a plain function pointer: its lambda can capture nothing.
    static inline int shown = 0;
    void SetUp() override {
        g_Hardware3D = 0;
        g_ScreenPalette = PaletteBuffer{};
        g_ScreenPalette.count = 4;
        // Entry 2 becomes 80, 90, 100 and entry 3 becomes 120, 130, 140, the start values of the
        // sums in the tests.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) g_ScreenPalette.rgb[i][k] = static_cast<uint8_t>(40 * i + 10 * k);
        BuildFlashPalettes();
        SetFadeBasePalette(g_ScreenPalette);
        shown = 0;
        // Installed after the set-up calls, so only palettes sent by the test body are counted.
        g_SetViewPalette = [](const PaletteBuffer&) { ++shown; };
        g_ScreenTint = ScreenTint{};
    }
    void TearDown() override { g_SetViewPalette = nullptr; }
};

// A fade is worked out from the fixed base, so its result depends on target and percentage alone,
// not on the fades before it. It returns 1 when the live palette changed and 0 when it already
// held the result.
TEST_F(PaletteEffects, FadeIsClampedAndStateless) {
    PaletteBuffer red;
    MakeRedPalette(red);
    EXPECT_EQ(red.count, 4);
    EXPECT_EQ(FadeScreenPalette(red, 150), 1);
    EXPECT_EQ(g_LivePalette.rgb[2][0], 240);  // all the way: 150 is 100
    EXPECT_EQ(FadeScreenPalette(red, 100), 0);
    EXPECT_EQ(FadeScreenPalette(red, -5), 1);  // -5 is 0: the base again
    EXPECT_EQ(g_LivePalette.rgb[2][0], 80);
    EXPECT_EQ(FadeScreenPalette(red, 50), 1);
    EXPECT_EQ(g_LivePalette.rgb[2][0], 80 + 50 * 160 / 100);
    EXPECT_EQ(g_LivePalette.rgb[3][1], 130 - 50 * 98 / 100);  // toward 32 from above
    // The fades at 150, -5 and 50 sent a palette; the repeat at 100 did not.
    EXPECT_EQ(shown, 3);
    // Toward the base itself: nothing changes once the base is shown.
    FadeScreenPalette(g_FadeBasePalette, 0);
    EXPECT_EQ(FadeScreenPalette(g_ScreenPalette, 60), 0);
}

// A blend starts from the live palette, so each step covers a share of what is left. From 40
// toward 90, half of 50 gives 65, then half of 25, cut to 12, gives 77.
TEST_F(PaletteEffects, BlendApproachesStepByStepAndCountsZeroSteps) {
    PaletteBuffer target = g_LivePalette;
    target.rgb[1][0] = static_cast<uint8_t>(g_LivePalette.rgb[1][0] + 50);
    EXPECT_EQ(BlendScreenPalette(target, 1), 1);  // 1% of 50 is 0, yet a change
    EXPECT_EQ(g_LivePalette.rgb[1][0], 40);
    EXPECT_EQ(BlendScreenPalette(target, 50), 1);
    EXPECT_EQ(g_LivePalette.rgb[1][0], 65);
    EXPECT_EQ(BlendScreenPalette(target, 50), 1);
    EXPECT_EQ(g_LivePalette.rgb[1][0], 77);
    EXPECT_EQ(BlendScreenPalette(g_LivePalette, 50), 0);
}

// With the hardware renderer no palette is sent: the effect is kept as a colour and a percentage
// in g_ScreenTint.
TEST_F(PaletteEffects, HardwareRendererRecordsATint) {
    g_Hardware3D = 1;
    PaletteBuffer other;
    MakeRedPalette(other);  // red, but not the flash palette itself
    struct Case {
        bool fade;
        const PaletteBuffer* target;
        bool active;
        uint32_t colour;
        int32_t percent;
    } cases[] = {
        {true, &g_FlashPalettes[kFlashGrey], true, 0x505050, 30},
        {true, &g_FlashPalettes[kFlashRed], true, 0xFF0000, 30},
        {true, &other, false, 0, 0},  // a fade toward any other palette switches it off
        {false, &g_FlashPalettes[kFlashBlack], true, 0x000000, 30},
        {false, &other, true, 0xFF0000, 30},  // a blend toward any other tints red
    };
    for (const Case& k : cases) {
        g_ScreenTint = ScreenTint{};
        // No case expects this colour, so an active tint must have written its own.
        g_ScreenTint.colour = 0x123456;
        EXPECT_EQ(k.fade ? FadeScreenPalette(*k.target, 30) : BlendScreenPalette(*k.target, 30), 1);
        EXPECT_EQ(g_ScreenTint.active, k.active);
        EXPECT_EQ(g_ScreenTint.percent, k.percent);
        if (k.active) { EXPECT_EQ(g_ScreenTint.colour, k.colour); }
    }
    EXPECT_EQ(shown, 0);
    g_Hardware3D = 0;
}

}  // namespace
