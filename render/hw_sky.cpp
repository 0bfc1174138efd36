#include "render/hw_sky.h"

#include <cmath>

#include "render/hw_geometry.h"
#include "render/hw_objects.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/camera.h"

HwGlowState g_HwGlow;

namespace {

// The horizontal frame of the view heading: forward and right unit vectors in world axes.
void HwHeadingFrame(const ViewContext& ctx, float* fwd, float* right) {
    const float fx = ctx.viewMatrixF[0], fy = ctx.viewMatrixF[1];
    const float len = std::sqrt(fx * fx + fy * fy);
    fwd[0] = len > 1e-6f ? fx / len : 1.0f;
    fwd[1] = len > 1e-6f ? fy / len : 0.0f;
    right[0] = fwd[1];
    right[1] = -fwd[0];
}

// A point a ahead, s to the right and z up from the eye, in camera space.
ClipVertexF HwBackgroundPoint(const ViewContext& ctx, const float* fwd, const float* right, float a, float s, float z) {
    const float x = fwd[0] * a + right[0] * s, y = fwd[1] * a + right[1] * s;
    const float* v = ctx.viewMatrixF;
    return ClipVertexF{v[0] * x + v[1] * y + v[2] * z, v[4] * x + v[5] * y + v[6] * z, v[8] * x + v[9] * y + v[10] * z,
                       0, 0, 0};
}

int32_t HwDrawQuad(ClipListF& list, const ViewContext& ctx, uint32_t colour, uint32_t flags) {
    ClipPolygonFloat(list, ctx);
    if (list.count == 0) return 0;
    return D3DDrawPolygon(list, ctx, colour, flags);
}

}  // namespace

int32_t SkyBandPiecesHW(int32_t heading, SkyPiece out[2]) {
    const float u0 = float(heading) / 3600.0f;
    if (heading <= 2400) {
        out[0] = SkyPiece{-60000, 0, u0, u0 + 1.0f / 6};
        out[1] = SkyPiece{0, 60000, u0 + 1.0f / 6, u0 + 1.0f / 3};
        return 2;
    }
    const float split = 60000.0f - float(heading - 2400) * 100.0f;
    out[0] = SkyPiece{split, 60000, 0.0f, u0 + 1.0f / 3 - 1.0f};
    out[1] = SkyPiece{-60000, split, u0, 1.0f};
    return 2;
}

int32_t ViewHeadingHW(const ViewContext& ctx) {
    const float fx = ctx.viewMatrixF[0], fy = ctx.viewMatrixF[1];
    int32_t h;
    if (fy == 0.0f)
        h = fx > 0 ? 900 : fx < 0 ? 2700 : 0;
    else
        h = int32_t(std::atan2(fx, fy) * 572.958f);
    h %= 3600;
    return h < 0 ? h + 3600 : h;
}

int32_t DrawBackgroundHW(const HwBackground& b, const ViewContext& ctx) {
    if (b.mapShown) return 0;
    float fwd[2], right[2];
    HwHeadingFrame(ctx, fwd, right);
    int32_t drawn = 0;
    if (b.renderFlags & 0x1000) {
        const bool textured = (b.renderFlags & 0x10) && b.skyTexture != 0;
        const float bottom = -100.0f - float(b.eyeHeight) / 256.0f, top = 22000.0f - float(b.eyeHeight) / 16.0f;
        SkyPiece pieces[2];
        const int32_t n = SkyBandPiecesHW(ViewHeadingHW(ctx), pieces);
        for (int32_t i = 0; i < n; ++i) {
            const SkyPiece& p = pieces[i];
            ClipListF l;
            l.textureHandle = textured ? b.skyTexture : 0;
            l.count = 4;
            l.v[0] = HwBackgroundPoint(ctx, fwd, right, 40000, p.s0, top);
            l.v[1] = HwBackgroundPoint(ctx, fwd, right, 40000, p.s1, top);
            l.v[2] = HwBackgroundPoint(ctx, fwd, right, 40000, p.s1, bottom);
            l.v[3] = HwBackgroundPoint(ctx, fwd, right, 40000, p.s0, bottom);
            const float us[4] = {p.u0, p.u1, p.u1, p.u0}, vs[4] = {0.51f, 0.51f, 1.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                l.v[k].u = us[k];
                l.v[k].v = vs[k];
                l.v[k].colour = int32_t(k < 2 ? b.skyHigh : b.skyLow);
            }
            drawn += HwDrawQuad(l, ctx, textured ? 0xffffffu : 0u, kPolyUnfogged);
        }
    }
    ClipListF g;
    g.count = 4;
    g.v[0] = HwBackgroundPoint(ctx, fwd, right, -20000, -20000, -400);
    g.v[1] = HwBackgroundPoint(ctx, fwd, right, -20000, 20000, -400);
    g.v[2] = HwBackgroundPoint(ctx, fwd, right, 20000, 20000, 0);
    g.v[3] = HwBackgroundPoint(ctx, fwd, right, 20000, -20000, 0);
    drawn += HwDrawQuad(g, ctx, b.worldType == 1 ? 0x1e4696u : 0x406040u, kPolyNoFogFactor);
    return drawn;
}

bool DrawBillboardHW(float x, float y, float h, int32_t frame, uint32_t colour, uint32_t texture) {
    D3DBatchEntry* e = D3DBatchReserve();
    if (!e) return false;
    const int32_t q = frame - 17;
    const float u0 = (q & 1) ? 0.5f : 0.0f, v0 = (q & 2) ? 0.5f : 0.0f;
    const float xs[4] = {x - h, x + h, x + h, x - h}, ys[4] = {y - h, y - h, y + h, y + h};
    const float us[4] = {u0, u0 + 0.5f, u0 + 0.5f, u0}, vs[4] = {v0, v0, v0 + 0.5f, v0 + 0.5f};
    for (int i = 0; i < 4; ++i) e->vertices[i] = D3DVertex{xs[i], ys[i], 1.0f, 1.0f, colour, 0xff000000u, us[i], vs[i]};
    e->vertexCount = 4;
    e->textureHandle = texture;
    e->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
    e->stateFlags = kBatchTranslucent | kBatchAdditive;
    D3DBatchCommit();
    return true;
}

namespace {

uint32_t HwTextureHandle(int32_t id) { return g_pTextureManager ? g_pTextureManager->GetTextureHandle(id) : 0; }

}  // namespace

void DrawSunHW(const ViewContext& ctx, uint32_t renderFlags, bool cockpitView) {
    g_HwSun = HwSunPoint{};
    const float depth = g_HwCameraLight[0] * 1000.0f, left = g_HwCameraLight[1] * 1000.0f,
                up = g_HwCameraLight[2] * 1000.0f;
    if (depth <= 0.0f) return;
    const float z = depth / (ctx.zoomF != 0.0f ? ctx.zoomF : 1.0f);
    const float mirror = g_Camera.mirror ? -1.0f : 1.0f;
    g_HwSun.x = ctx.centreXF - mirror * left * (ctx.centreXF - ctx.clipLeftF) / z;
    g_HwSun.y = ctx.centreYF - up * ctx.aspectF * (ctx.centreYF - ctx.clipTopF) / z;
    if (!(renderFlags & kDetailSun) || g_HwSun.x <= 0 || g_HwSun.y <= 0) return;
    if (std::fabs(g_HwSun.x - g_HwGlow.x) > 2 || std::fabs(g_HwSun.y - g_HwGlow.y) > 2)
        g_HwGlow.frame = g_HwGlow.frame >= 20 ? 17 : g_HwGlow.frame + 1;
    if (const uint32_t glow = HwTextureHandle(kSunTextureId))
        DrawBillboardHW(g_HwSun.x, g_HwSun.y, 26, g_HwGlow.frame, 0xff201010u, glow);
    g_HwGlow.x = g_HwSun.x;
    g_HwGlow.y = g_HwSun.y;
    if (cockpitView && (renderFlags & kDetailFlare))
        if (const uint32_t flare = HwTextureHandle(kFlareTextureId))
            DrawBillboardHW(g_HwSun.x, g_HwSun.y, 85, 19, 0xff700000u, flare);
}

int32_t DrawSunFlareHW(const ViewContext& ctx, uint32_t renderFlags, bool cockpitView) {
    const uint32_t flare = HwTextureHandle(kFlareTextureId);
    if (!flare) return 0;
    int32_t drawn = 0;
    for (int i = 0; i < static_cast<int>(kFlareElements.size()); ++i) {
        float x, y;
        if (!FlarePointHW(i, ctx.centreXF, ctx.centreYF, g_HwSun.x, g_HwSun.y, (renderFlags & kDetailFlare) != 0,
                          cockpitView, &x, &y))
            return drawn;
        const FlareElement& f = kFlareElements[size_t(i)];
        drawn += DrawBillboardHW(x, y, float(f.halfSize), f.frame, f.colour, flare);
    }
    return drawn;
}
