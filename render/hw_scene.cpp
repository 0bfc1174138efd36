/*
 * Draws one frame of the 3D view through the hardware path, turning fixed-point matrices, shades
 * and flags into the floats and colours that the drawing calls take. BeginSceneHW comes first,
 * because it fills g_HwPalette, which the background, blocks, quads and projectiles read.
 * DrawSceneBackgroundHW then sets the detail switches and leaves the sun's screen point in
 * g_HwSun. EndSceneHW comes last: its flare needs that point, and the tint goes over the finished
 * picture.
 */
#include "render/hw_scene.h"

#include <algorithm>
#include <cmath>

#include "render/camera.h"
#include "render/hw_billboards.h"
#include "render/hw_geometry.h"
#include "render/hw_objects.h"
#include "render/hw_sky.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/palette_effects.h"
#include "sim/model/player_slots.h"

namespace {

// A 16.16 row-vector matrix (rotation rows, translation in row 3) as a float one for column
// vectors.
void HwSceneFloatMatrix(const int32_t* m, float* out, bool translationInWholeUnits) {
    // Transposes while scaling: 65536 in m[4] (row 1, column 0) becomes 1.0 in out[1].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r * 4 + c] = float(m[c * 4 + r]) / 65536.0f;
    // Only the translation has two scales; the callers here pass true, so 500 in m[12] stays
    // 500.0.
    const float k = translationInWholeUnits ? 1.0f : 1.0f / 65536.0f;
    out[3] = float(m[12]) * k, out[7] = float(m[13]) * k, out[11] = float(m[14]) * k;
    out[12] = out[13] = out[14] = 0, out[15] = 1;
}

}  // namespace

void BeginSceneHW(ViewContext& ctx) {
    ViewMatrixFloatFromFixed(ctx);
    UpdateCameraLightHW(ctx);
    BuildPaletteColoursHW(g_HwPalette);
}

void ApplyDetailLevelHW(uint32_t renderFlags, bool mapShown, int32_t eyeHeight) {
    const bool fog = (renderFlags & kDetailFogFarCut) != 0 && !mapShown;
    SetHwDetailSwitches(fog, (renderFlags & kDetailBilinear) != 0);
    SetHwFog(fog, eyeHeight);
}

void DrawSceneBackgroundHW(const OutsideViewFrame& f) {
    const ViewContext& ctx = *f.view;
    // The detail level may change from one frame to the next (the picture range keys, the
    // frame rate's own changes, the map).
    ApplyDetailLevelHW(f.renderFlags, f.mapShown, g_Eye[2]);
    // Cleared before the map's early return, so that EndSceneHW does not work from the sun point
    // of an earlier frame.
    g_HwSun = HwSunPoint{};
    // The mesh follows the eye every frame (its pattern is fixed once made: any seed does).
    UpdateTerrainMeshHW(g_HwMesh, g_Eye, 0x5EED);
    if (f.mapShown) return;
    const SceneColours c = SceneColoursFor(f.worldType);
    HwBackground b;
    b.renderFlags = f.renderFlags;
    b.worldType = f.worldType;
    b.eyeHeight = g_Eye[2];
    b.skyTexture = EffectTextureHW(kSkyTextureId);
    b.skyLow = g_HwPalette[c.skyMid];
    b.skyHigh = g_HwPalette[c.skyHigh];
    DrawBackgroundHW(b, ctx);
    DrawTerrainMeshHW(g_HwMesh, ctx, f.renderFlags, f.worldType, f.mapShown, f.worldType == 1 ? 0x1e4696u : 0x406040u);
    DrawSunHW(ctx, f.renderFlags, f.cockpitView);
}

void DrawSceneBlockHW(const BlockPart& part, const int32_t* m, const ViewContext& ctx, uint32_t renderFlags) {
    float f[16];
    HwSceneFloatMatrix(m, f, true);
    DrawTerrainObjectHW(part, f, ctx, HwBlockDraw{renderFlags, g_HwPalette});
}

void DrawSceneBlockShadowHW(const BlockPart& part, const int32_t* m, const ViewContext& ctx) {
    float f[16];
    HwSceneFloatMatrix(m, f, true);
    DrawObjectShadowHW(part, f, ctx);
}

void DrawSceneObjectHW(ShapeDrawObject& o, const ViewContext& ctx, int32_t scale) {
    DrawShapeHW(o, ctx, float(scale) / 65536.0f);
}

// Draws from a temporary object, so what the drawing changes reaches the slot only through
// TakeSlotDrawResult.
void DrawPlayerSlotShapeHW(PlayerSlot& slot, const ViewContext& ctx, int32_t scale) {
    ShapeDrawObject o = SlotDrawObject(slot);
    DrawSceneObjectHW(o, ctx, scale);
    TakeSlotDrawResult(slot, o);
}

void FillSceneQuadHW(const ClipVertex* q, const ViewContext& ctx, int32_t shade) {
    ClipListF l;
    l.count = 4;
    for (int k = 0; k < 4; ++k)
        l.v[k] = ClipVertexF{float(q[k].depth), float(q[k].left), float(q[k].up), 0, 0,
                             int32_t(g_HwPalette[std::clamp(q[k].shade >> 16, 0, 255)])};
    ClipPolygonFloat(l, ctx);
    if (l.count == 0) return;
    // The raw 16.16 shade is tested, not its palette index: 0x8000 still gives the whole quad
    // entry 0, and only an exact 0 leaves the vertices their own colours.
    D3DDrawPolygon(l, ctx, shade ? g_HwPalette[std::clamp(shade >> 16, 0, 255)] : 0u, 0);
}

bool DrawProjectileHW(float left, float up, float depth, const ViewContext& ctx, uint8_t colour) {
    // The negated test rejects a NaN depth too; past this line left / depth and up / depth lie
    // within -1..1.
    if (!(depth > 0) || std::fabs(left) > depth || std::fabs(up) > depth) return false;
    const float mirror = g_Camera.mirror ? -1.0f : 1.0f;
    // With a centre of 320, a left clip edge of 0 and left at half the depth, x is 320 - 160 =
    // 160, or 480 when mirrored.
    const float x = std::trunc(ctx.centreXF - mirror * left * (ctx.centreXF - ctx.clipLeftF) / depth);
    const float y = ctx.centreYF - up * (ctx.centreYF - ctx.clipTopF) / depth * ctx.aspectF;
    // The aspect factor can carry y past the window even for a point that passed the first test.
    if (x < ctx.clipLeftF || x > ctx.clipRightF || y < ctx.clipTopF || y > ctx.clipBottomF) return false;
    return D3DBatchPoint(x, y, 1.0f, g_HwPalette[colour]) == 0;
}

void EndSceneHW(const OutsideViewFrame& f) {
    const ViewContext& ctx = *f.view;
    DrawSunFlareHW(ctx, f.renderFlags, f.cockpitView);
    if (g_ScreenTint.active || g_HwTint.exploded) {
        g_HwTint.flash = g_ScreenTint.flash;
        g_HwTint.flashColour = g_ScreenTint.colour;
        g_HwTint.percentage = g_ScreenTint.percent;
        DrawScreenTintHW(ctx, f.cockpitView);
    }
}
