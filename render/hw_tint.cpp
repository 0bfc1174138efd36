/*
 * Computes the full-screen tint colour, queues it as one quad in the draw batch, and places the
 * lens flare's billboards. The tint carries state from call to call in g_HwTint, so each drawn
 * tint moves the grey easing one step.
 */
#include "render/hw_tint.h"

#include <algorithm>

#include "render/hw_batch.h"

HwTintState g_HwTint;

// The flare's billboards along the line from the view centre through the sun (texture 110).
const std::array<FlareElement, 8> kFlareElements = {{
    {0.08f, 18, 17, 0xffff1000u},
    {-0.4f, 18, 7, 0xffff1000u},
    {0.0f, 19, 50, 0xffa00000u},
    {1.09f, 19, 10, 0xffff1000u},
    {-0.2f, 17, 6, 0xffff1000u},
    {-0.3f, 17, 8, 0xff0010ffu},
    {-0.12f, 20, 10, 0xff0010ffu},
    {1.11f, 20, 40, 0xff0010ffu},
}};

uint32_t ScreenTintColourHW(HwTintState& s) {
    if (s.exploded) return 0x90ff0000u;
    // A flash follows the percentage directly: 50 gives alpha 128, and 100 gives 256, clamped to
    // 255. It also loads greyLevel, so the grey easing resumes from the flash's strength.
    if (s.flash) {
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(s.percentage * 256 / 100, 0, 255));
        s.greyLevel = static_cast<float>(s.percentage);
        s.fullGrey = false;
        return (alpha << 24) | (s.flashColour & 0xffffffu);
    }
    // Once set, the latch aims the easing at 256 until a flash clears it. From level 0 the steps
    // are 89.6 and then about 148, opaque on the second call.
    if (s.percentage > 99) s.fullGrey = true;
    const float target = s.fullGrey ? 256.0f : static_cast<float>(s.percentage);
    s.greyLevel += (target - s.greyLevel) * 0.35f;
    const float alpha = s.greyLevel * 2.57f;
    if (alpha > 254.0f) return 0xff505050u;
    return (static_cast<uint32_t>(std::max(alpha, 0.0f)) << 24) | 0x505050u;
}

bool DrawScreenTintHW(const ViewContext& ctx, bool cockpitView) {
    if (!cockpitView) return false;
    D3DBatchEntry* e = D3DBatchReserve();
    // With no batch entry the function leaves before the colour is computed, so the easing does
    // not advance.
    if (!e) return false;
    const uint32_t colour = ScreenTintColourHW(g_HwTint);
    const float l = ctx.clipLeftF, t = ctx.clipTopF, r = ctx.clipRightF + 1.0f, b = ctx.clipBottomF + 1.0f;
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
    for (int i = 0; i < 4; ++i) e->vertices[i] = D3DVertex{xs[i], ys[i], 1.0f, 1.0f, colour, 0xff000000u, 0, 0};
    e->vertexCount = 4;
    e->textureHandle = 0;
    e->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
    e->stateFlags = kBatchFlagsTint;
    D3DBatchCommit();
    return true;
}

bool FlarePointHW(int i, float cx, float cy, float sx, float sy, bool flareOn, bool cockpitView, float* x, float* y) {
    if (!flareOn || cockpitView || sx <= 0 || sy <= 0 || i < 0 || i >= static_cast<int>(kFlareElements.size()))
        return false;
    const float t = kFlareElements[static_cast<size_t>(i)].t;
    *x = cx + t * (sx - cx);
    *y = cy + t * (sy - cy);
    return true;
}
