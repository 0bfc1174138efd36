/*
 * Turns camera-space polygons and text into entries of the vertex batch. D3DDrawPolygon and
 * DrawCharQuad3D each reserve an entry, fill it in place and commit it. Polygons get a perspective
 * divide, a clamp to the view port and a fog factor in the specular alpha from HwFogSpecular; text
 * is laid out by DrawText3D directly in pixels and carries no fog. The fog state g_HwFog is
 * shared, so SetHwFog has to run before the polygons it should affect.
 */
#include "render/hw_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/camera.h"

HwFog g_HwFog;

// The result stays positive at ground level: 6e11 - 20000 * 24899998 is about 1.02e11, a distance
// of some 319000 units. The cap of 1.96e12 takes over at a height of about 74600.
float HwFogFarSquared(int32_t eyeHeight) {
    // The same slope on above 20000, up to where the coarse ground mesh ends.
    const double far2 = 6e11 + double(std::max(eyeHeight, 0) - 20000) * 24899998.0;
    return static_cast<float>(std::min(far2, double(kHwFogFarestSquared)));
}

void SetHwFog(bool on, int32_t eyeHeight) {
    g_HwFog.on = on;
    g_HwFog.nearSquared = kHwFogNearSquared;
    g_HwFog.farSquared = HwFogFarSquared(eyeHeight);
    g_HwFog.farValue = 0;
}

// The alpha byte runs from 255 for no fog to 0 for full fog. The fog switch is tested first, so
// kPolyNoFogFactor has no effect while fog is off.
uint32_t HwFogSpecular(float x, float y, float depth, uint32_t flags) {
    if (!g_HwFog.on) return 0xFF000000u;
    if (flags & kPolyNoFogFactor) return 0;
    const float d2 = x * x + y * y + depth * depth;
    if (d2 >= g_HwFog.farSquared) return g_HwFog.farValue << 24;
    if (d2 > g_HwFog.nearSquared) {
        // Falls from 255 at distance 0 to -0.5 at the far distance, which truncates to 0. At half
        // the far squared distance, 511 / 1.5 - 256 = 84.67 gives 84. The clamp comes before the
        // cast because a negative float has no defined unsigned value.
        const float f = g_HwFog.farSquared * 511.0f / (d2 + g_HwFog.farSquared) - 256.0f;
        return static_cast<uint32_t>(std::clamp(std::trunc(f), 0.0f, 255.0f)) << 24;
    }
    return 0xFF000000u;
}

int32_t D3DDrawPolygon(ClipListF& list, const ViewContext& ctx, uint32_t colour, uint32_t flags) {
    D3DBatchEntry* e = D3DBatchReserve();
    if (!e) return 0;
    const float mirror = g_Camera.mirror ? -1.0f : 1.0f;
    // The snapped extent: from the polygon's own vertices, whatever the window's size.
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX;
    int32_t kept = 0;
    // Bounds both the reads from the list and the vertices written to the entry.
    const int32_t count = std::clamp<int32_t>(list.count, 0, kClipListFMax);
    for (int32_t i = 0; i < count; ++i) {
        const ClipVertexF& c = list.v[i];
        const float rhw = c.depth != 0.0f ? 1.0f / c.depth : 1.0f;
        // A 90-degree projection: left equal to depth lands on the view's left edge. With centre
        // 320, left edge 0, depth 1000 and left 500, x is 320 - 160 = 160.
        float x = ctx.centreXF - mirror * c.left * (ctx.centreXF - ctx.clipLeftF) * rhw;
        float y = ctx.centreYF - c.up * (ctx.centreYF - ctx.clipTopF) * rhw;
        if (x >= ctx.clipRightF + 0.5f)
            x = ctx.clipRightF;
        else if (x <= ctx.clipLeftF)
            x = ctx.clipLeftF;
        if (y >= ctx.clipBottomF + 0.5f)
            y = ctx.clipBottomF;
        else if (y < ctx.clipTopF)
            y = ctx.clipTopF;
        if (flags & kPolySnap) {
            // Moves a fractional position up to the next whole pixel: 10.2 becomes 10.7 and rounds
            // to 11.
            x = std::nearbyint(x + 0.5f);
            y = std::nearbyint(y + 0.5f);
            // Snapping can merge neighbours. Only the last kept vertex is compared, so the first
            // and last may still coincide.
            if (kept > 0 && e->vertices[kept - 1].sx == x && e->vertices[kept - 1].sy == y) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        D3DVertex& v = e->vertices[kept++];
        v.sx = x;
        v.sy = y;
        v.sz = c.depth;
        // The common factor cancels in perspective-correct interpolation, where only the ratios
        // between vertices count.
        v.rhw = 1000.0f * rhw;
        v.color = colour != 0 ? colour : static_cast<uint32_t>(c.colour);
        v.tu = list.textureHandle ? c.u : 0.0f;
        v.tv = list.textureHandle ? c.v : 0.0f;
        uint32_t specular = HwFogSpecular(x, y, c.depth, flags);
        // With both flags set kPolyNoFogFactor wins, and its 0 stays.
        if (g_HwFog.on && (flags & kPolyUnfogged) && !(flags & kPolyNoFogFactor)) specular = 0xFF000000u;
        v.specular = specular;
    }
    e->vertexCount = kept;
    e->textureHandle = list.textureHandle;
    e->stateFlags = (flags & kPolyTranslucent) ? uint32_t(kBatchTranslucent) : 0u;
    gfx::Primitive type = gfx::Primitive::kTriangleFan;
    // The type follows the vertices kept, not those given. A snapped polygon under 2 pixels wide
    // or high becomes a line, as a fan that thin could miss the pixel centres: x from 100 to 101
    // gives a line, 100 to 102 a fan.
    if (kept == 1)
        type = gfx::Primitive::kPointList;
    else if (kept == 2 || (flags & kPolyOutline))
        type = gfx::Primitive::kLineStrip;
    else if ((flags & kPolySnap) && kept > 0 && (maxX - minX < 2.0f || maxY - minY < 2.0f))
        type = gfx::Primitive::kLineStrip;
    e->primitiveType = static_cast<int32_t>(type);
    // An empty list still commits its reserved entry, with no vertices, and returns 1.
    if (kept == 0) e->primitiveType = 0;
    D3DBatchCommit();
    return 1;
}

// 'A' (65) gives glyph 33, which is column 8 of row 1 at 25 a row.
int32_t Text3DGlyph(uint8_t code) { return code < 32 || code >= 128 ? 111 : code - 32; }

namespace {

// A quad of the text in its colour as given: its alpha (the text and its background are
// translucent) is kept. Untextured it is the text's background; with the font texture and a
// glyph's coordinates it is one character (DrawCharQuadTextured3D).
int32_t DrawCharQuad3D(float x0, float y0, float x1, float y1, uint32_t colour, uint32_t texture, const float uv[4]) {
    D3DBatchEntry* e = D3DBatchReserve();
    if (!e) return kBatchOutOfMemory;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    // Depth and rhw of 1 make the quad flat, without perspective, and the full specular alpha
    // keeps it out of the fog.
    for (int i = 0; i < 4; ++i)
        e->vertices[i] = D3DVertex{xs[i], ys[i], 1.0f, 1.0f, colour, 0xff000000u, us[i], vs[i]};
    e->vertexCount = 4;
    e->textureHandle = texture;
    e->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
    e->stateFlags = kBatchFlagsText3D;
    D3DBatchCommit();
    return 1;
}

}  // namespace

int32_t DrawText3D(const char* text, float x, float y, uint32_t colour, uint32_t backColour, int32_t font,
                   const ViewContext& ctx, uint32_t fontTexture) {
    const float cellW = font == 1 ? 8.0f : 10.0f, cellH = font == 1 ? 12.0f : 14.0f;
    // On whole pixels: a glyph between pixels has rows and columns of its texels doubled or
    // lost.
    x = std::floor(x + 0.5f), y = std::floor(y + 0.5f);
    if (y + cellH >= ctx.clipBottomF) return 0;
    const float none[4] = {0, 0, 0, 0};
    const float length = static_cast<float>(std::strlen(text));
    // The background goes in first so that the translucent characters blend over it; it is cut at
    // the right edge.
    DrawCharQuad3D(x, y + 2.0f, std::min(x + length * cellW, ctx.clipRightF), y + cellH, backColour, 0, none);
    float cx = x + 1.0f;
    for (const char* p = text; *p; ++p, cx += cellW) {
        // Text is cut at the first character that would reach the right edge; it does not wrap.
        if (cx + cellW >= ctx.clipRightF) break;
        const int32_t g = Text3DGlyph(static_cast<uint8_t>(*p));
        float uv[4] = {0, 0, 0, 0};
        if (font == 0 || font == 1) {
            const float u0 = static_cast<float>(g % 25) * 5.0f / 128.0f, v0 = static_cast<float>(g / 25) * 7.0f / 128.0f;
            uv[0] = u0;
            uv[1] = v0;
            uv[2] = u0 + 5.0f / 128.0f;
            uv[3] = v0 + 7.0f / 128.0f;
            if (font == 1) {
                // Font 1 sits in the lower half of the texture. The shrink of half a texel (1/256
                // of 128 texels) on each side keeps neighbouring glyphs out of the cell.
                const float shrink = 1.0f / 256.0f, down = 0.5f;
                uv[0] += shrink;
                uv[2] -= shrink;
                uv[1] += down + shrink;
                uv[3] += down - shrink;
            }
        }
        // Half a pixel up and left: the pixel centres (whole coordinates) then fall on the
        // texel centres, and a filtering device shows each glyph texel whole instead of
        // blending it with its neighbours.
        DrawCharQuad3D(cx - 0.5f, y - 0.5f, cx + cellW - 0.5f, y + cellH - 0.5f, colour, fontTexture, uv);
    }
    return 1;
}
