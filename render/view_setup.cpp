/*
 * Turns a detail level, a window on a surface and a set of camera angles into the globals that the
 * drawing code reads. The viewport and the camera angles both end up in g_ViewContext, but in
 * separate fields, so either may be set first. The distances go into two globals of their own.
 * Both renderers share the integer fields, while the float copies are refreshed only when
 * g_Hardware3D is set, so that switch has to be chosen before the viewport is set.
 */
#include "render/view_setup.h"

#include <algorithm>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "render/camera.h"
#include "render/palette_effects.h"
#include "render/view_context.h"

int32_t g_Hardware3D = 0;
float g_ObjectViewDistanceSq = -1.0f;
int32_t g_TerrainDetailDivisor = 1;
// Optional; when set, it runs at the end of SetRenderViewport, with the new view context already
// filled in.
void (*g_ViewportResetHook)() = nullptr;

namespace {

// Per detail level: the maximum distance factor (below 1: no limit) and the terrain
// detail factor.
constexpr struct {
    // The distance factor counts steps of 42000 world units; the terrain factor is squared before
    // use, so 4 gives a divisor of 16.
    int32_t distanceFactor, terrainFactor;
} kDetailLevels[5] = {{-1, 1}, {10, 1}, {10, 2}, {5, 2}, {1, 4}};

}  // namespace

void SetViewDistances(int32_t detailLevel) {
    // The clamp keeps the index inside the five-entry table, and the map view always takes level
    // 0, which has no distance limit.
    int32_t level = g_ViewState.mapView ? 0 : std::clamp(detailLevel, 0, 4);
    const auto& d = kDetailLevels[level];
    if (d.distanceFactor < 1) {
        g_ObjectViewDistanceSq = -1.0f;
    } else {
        const float distance = float(d.distanceFactor) * 42000.0f;
        g_ObjectViewDistanceSq = distance * distance;
    }
    g_TerrainDetailDivisor = d.terrainFactor * d.terrainFactor;
    if (g_World) TRNL_ResetView(g_World->view);
}

void SetRenderViewport(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t surfaceWidth, int32_t surfaceHeight, uint8_t* bits,
                       int32_t windowLayout) {
    if (windowLayout == kViewWindowFull) top = 0;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    width = std::clamp(width, 0, std::max(surfaceWidth, 0));
    height = std::clamp(height, 0, std::max(surfaceHeight, 0));
    // The rasterizer trusts the clip rectangle to lie inside the surface: a window that
    // starts inside it is also cut at its right and bottom edges.
    width = std::min(width, std::max(surfaceWidth - left, 0));
    height = std::min(height, std::max(surfaceHeight - top, 0));
    ViewContext& c = g_ViewContext;
    c.bitmap.bits = bits;
    c.bitmap.lastColumn = surfaceWidth - 1;
    c.bitmap.lastRow = surfaceHeight - 1;
    c.clipLeft = left;
    c.clipTop = top;
    // Inclusive edge: a window of no width ends one column before it starts.
    c.clipRight = left + width - 1;
    c.clipBottom = top + height - 1;
    c.renderTarget.bitmap = &c.bitmap;
    c.renderTarget.left = c.clipLeft;
    c.renderTarget.top = c.clipTop;
    c.renderTarget.right = c.clipRight;
    c.renderTarget.bottom = c.clipBottom;
    // Points into g_ViewContext itself, so a copy of the context would still refer to the global's
    // render target.
    c.target = &c.renderTarget;
    c.centreX = left + width / 2;
    c.centreY = top + height / 2;
    // An empty window keeps a square aspect rather than dividing by zero.
    c.aspect = height > 0 ? FixDiv(width << 16, height << 16) : 0x10000;
    c.zoomInt = std::max<int32_t>(g_Camera.zoom, 1);
    c.zoom = c.zoomInt << 16;
    c.nearPlane = 0x320000;
    c.farPlane = 0xC800000;
    if (g_Hardware3D) {
        c.clipLeftF = float(left);
        c.clipRightF = float(c.clipRight + 1);
        c.clipTopF = float(top);
        c.clipBottomF = float(c.clipBottom + 1);
        c.nearF = 50.0f;
        c.farF = 3200.0f;
        c.centreXF = float(left + width / 2);
        // Rounds up where centreY rounds down: a height of 101 gives 51 here and 50 there.
        c.centreYF = float(top + (height + 1) / 2);
        c.aspectF = height > 0 ? float(width) / float(height) : 1.0f;
        c.zoomF = float(c.zoomInt);
    }
    if (g_ViewportResetHook) g_ViewportResetHook();
    g_ScreenTint.percent = 0;
    g_ScreenTint.flash = false;
}

void SetSceneCameraAngles(int32_t heading, int32_t pitch, int32_t roll) {
    int32_t m[16];
    FixedMatrixIdentity(m);
    FixedMatrixRotateHPR(m, roll, pitch, heading);
    // The rotation describes the camera in the world; its inverse takes world directions into the
    // camera's axes.
    InvertFixedMatrix(m, g_ViewContext.viewMatrix);
    g_ViewContext.flags &= ~0x10000u;
}
