/*
 * Draws what surrounds the scene: a sky band, a ground quad, a ground mesh, the sun's glow and the
 * lens flare. Points are placed relative to the eye, turned into camera space by the view matrix,
 * clipped and written as polygons, while the glow and flare go in as screen-space billboards.
 * DrawSunHW must run before DrawSunFlareHW, which reads the g_HwSun it sets, and
 * UpdateTerrainMeshHW before DrawTerrainMeshHW, which draws nothing from a mesh not yet made.
 */
#include "render/hw_sky.h"

#include <cmath>
#include <cstdlib>

#include "render/hw_billboards.h"
#include "render/hw_geometry.h"
#include "render/hw_objects.h"
#include "render/hw_textures.h"
#include "render/hw_tint.h"
#include "render/camera.h"

HwGlowState g_HwGlow;
HwTerrainMesh g_HwMesh;
bool g_HwSunCovered = false;

namespace {

// The horizontal frame of the view heading: forward and right unit vectors in world axes.
void HwHeadingFrame(const ViewContext& ctx, float* fwd, float* right) {
    // Row 0 of the view matrix is the forward axis. Looking straight up or down leaves it no
    // horizontal part, and the world x axis then stands in. Facing +y (0, 1), right comes out as
    // (1, 0), which is +x.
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
    // Entries 3, 7 and 11 are passed over: the point is already relative to the eye, so only the
    // rotation applies.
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
    // The band's 120000 units cover 1200 tenths of a degree, so each tenth past 2400 moves the
    // seam 100 units left. At 3000 the split is 0: u runs 0.8333 to 1 on the left half and 0 to
    // 0.1667 on the right.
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
    // atan2 times 572.958 (1800 / pi) gives about -1800 to 1800; fx = -1 with fy = 1 is -450,
    // which becomes 3150.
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
        // Both edges sink as the eye climbs: at a height of 16000 the bottom is -162.5 and the top
        // 21000.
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
            // A polygon colour of 0 lets the vertices' own skyHigh and skyLow show, which shades
            // the untextured band.
            drawn += HwDrawQuad(l, ctx, textured ? 0xffffffu : 0u, kPolyUnfogged);
        }
    }
    // Tilted, not level: 400 below the eye at 20000 behind, 200 below it underneath, and at eye
    // height 20000 ahead, so the far edge lies on the horizon.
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
    // Frames 17 to 20 give q 0 to 3, where bit 0 picks the right half and bit 1 the lower. Frame
    // 19 is q 2, so u0 is 0 and v0 is 0.5.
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

uint32_t HwTextureHandle(int32_t id) { return EffectTextureHW(id); }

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
    // The point is stored before these tests, so the flare can use it even when the glow is
    // switched off or covered.
    if (!(renderFlags & kDetailSun) || g_HwSun.x <= 0 || g_HwSun.y <= 0) return;
    if (cockpitView && g_HwSunCovered) return;
    // The last position is stored each time control passes here, so a drift of under 2 pixels a
    // frame never adds up to a change. The frames run 17, 18, 19, 20, 17.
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
        // The first element without a point ends the whole chain, later elements included.
        if (!FlarePointHW(i, ctx.centreXF, ctx.centreYF, g_HwSun.x, g_HwSun.y, (renderFlags & kDetailFlare) != 0,
                          cockpitView, &x, &y))
            return drawn;
        const FlareElement& f = kFlareElements[size_t(i)];
        drawn += DrawBillboardHW(x, y, float(f.halfSize), f.frame, f.colour, flare);
    }
    return drawn;
}

void UpdateTerrainMeshHW(HwTerrainMesh& m, const int32_t eye[3], uint32_t seed) {
    constexpr int n = HwTerrainMesh::kSide;
    if (!m.made) {
        m.made = true;
        m.coarse = eye[2] >= 16000;
        m.spacing = m.coarse ? 180000.0f : 90000.0f;
        m.textureScale = m.coarse ? 2.0f : 1.0f;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                float* p = m.points[j * n + i];
                p[0] = float(i - 10) * m.spacing;
                // The grid is made off centre: point (10, 10) lies 360000 from the eye along +y.
                // That puts the eye on row 6 of the fine grid, or row 8 of the coarse one.
                p[1] = float(j - 10) * m.spacing + 360000.0f;
                p[2] = -float(eye[2]);
            }
        // The pattern: a small linear congruential generator from the seed, its high bits.
        uint32_t r = seed;
        for (uint8_t& c : m.choice) {
            // Shifting 15 bits right by 13 leaves 0 to 3. From the seed 0x5EED the first r is
            // 3043152162, whose 15 bits are 13666, so the first choice is 1.
            r = r * 1103515245u + 12345u;
            c = uint8_t(((r >> 16) & 0x7FFF) >> 13);
        }
        m.anchorX = eye[0], m.anchorY = eye[1];
        for (int k = 0; k < 3; ++k) m.lastEye[k] = eye[k];
        return;
    }
    // Steps that keep the eye near the middle of the grid.
    const int32_t steps[2] = {eye[0] - m.anchorX, eye[1] - m.anchorY};
    for (int a = 0; a < 2; ++a) {
        if (std::abs(steps[a]) <= 180000) continue;
        // At most one step per axis and call. As 180000 is two fine cells or one coarse cell, the
        // grid lines land on the same ground positions as before.
        const int32_t s = steps[a] > 0 ? 180000 : -180000;
        (a == 0 ? m.anchorX : m.anchorY) += s;
        for (auto& p : m.points) p[a] += float(s);
    }
    // The spacing follows the height; the middle point stays where it is.
    const bool toFine = m.coarse && eye[2] < 16000, toCoarse = !m.coarse && eye[2] >= 16001;
    if (toFine || toCoarse) {
        const float k = toFine ? 0.5f : 2.0f;
        const float mx = m.points[10 * n + 10][0], my = m.points[10 * n + 10][1];
        for (auto& p : m.points) p[0] = mx + (p[0] - mx) * k, p[1] = my + (p[1] - my) * k;
        m.coarse = toCoarse;
        m.spacing = toCoarse ? 180000.0f : 90000.0f;
        m.textureScale = toCoarse ? 2.0f : 1.0f;
    }
    // Moving the points against the eye keeps them fixed on the ground, in height too. lastEye
    // must be updated right after, or the same motion would count again on the next call.
    for (auto& p : m.points)
        for (int k = 0; k < 3; ++k) p[k] -= float(eye[k] - m.lastEye[k]);
    for (int k = 0; k < 3; ++k) m.lastEye[k] = eye[k];
}

int32_t TerrainMeshCellChoice(const HwTerrainMesh& m, int32_t r, int32_t c) {
    // The fine grid shows the middle of the same pattern, with neighbouring cells sharing a
    // choice: r 5, c 7 gives 3 + 40 + 105 = 148, the entry that coarse cell (6, 8) uses. Division
    // truncates, so row -1 shares with rows 0 and 1.
    const int32_t i = m.coarse ? (r + 1) * 20 + c : c / 2 + (r / 2) * 20 + 105;
    return i >= 0 && i < 420 ? m.choice[i] : 0;
}

int32_t DrawTerrainMeshHW(const HwTerrainMesh& m, const ViewContext& ctx, uint32_t renderFlags, int32_t worldType,
                          bool mapShown, uint32_t groundColour) {
    constexpr int n = HwTerrainMesh::kSide;
    const bool haze = (renderFlags & 0x10) != 0;
    if (!m.made || mapShown || !(haze || (renderFlags & kDetailFogFarCut))) return 0;
    ClipVertexF eyeSpace[n * n];
    const float* v = ctx.viewMatrixF;
    for (int i = 0; i < n * n; ++i) {
        const float* p = m.points[i];
        eyeSpace[i] = ClipVertexF{v[0] * p[0] + v[1] * p[1] + v[2] * p[2], v[4] * p[0] + v[5] * p[1] + v[6] * p[2],
                                  v[8] * p[0] + v[9] * p[1] + v[10] * p[2], 0, 0, 0};
    }
    const int passes = haze && worldType != 1 ? 4 : 1;
    int32_t drawn = 0;
    for (int k = 0; k < passes; ++k) {
        uint32_t texture = 0;
        if (haze) {
            texture = EffectTextureHW(worldType == 1 ? kSeaTextureId : kGroundTextureId + k);
            // A texture that is not loaded drops only its own pass; cells with the other choices
            // still draw.
            if (texture == 0) continue;
        }
        for (int32_t r = -1; r <= 17; ++r)
            for (int32_t c = 0; c <= 18; ++c) {
                if (passes == 4 && TerrainMeshCellChoice(m, r, c) != k) continue;
                // Row -1 starts at point 0, and cell (17, 18) ends at 399, the last of the 400
                // points.
                const int corners[4] = {(r + 1) * n + c, (r + 1) * n + c + 1, (r + 2) * n + c + 1, (r + 2) * n + c};
                const float us[4] = {0, m.textureScale, m.textureScale, 0}, vs[4] = {0, 0, m.textureScale, m.textureScale};
                ClipListF l;
                l.count = 4;
                l.textureHandle = texture;
                for (int q = 0; q < 4; ++q) {
                    l.v[q] = eyeSpace[corners[q]];
                    l.v[q].u = us[q], l.v[q].v = vs[q];
                }
                drawn += HwDrawQuad(l, ctx, haze ? 0xffffffu : groundColour, 0);
            }
    }
    return drawn;
}

bool IsSunOccluded(const uint8_t* page, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   float x, float y, uint8_t clear) {
    if (!page) return true;
    const int32_t sx = int32_t(std::floor(x)), sy = int32_t(std::floor(y));
    struct Probe {
        int32_t dx, dy;
        int edge;  // 0 top, 1 left, 2 right, 3 bottom
    };
    // For a sun at (100, 50) the probes are (100, 55), (95, 60), (105, 60) and (100, 65), a
    // diamond about (100, 60).
    const Probe probes[4] = {{0, 5, 0}, {-5, 10, 1}, {5, 10, 2}, {0, 15, 3}};
    for (const Probe& p : probes) {
        const int32_t px = sx + p.dx, py = sy + p.dy;
        const bool beyond = p.edge == 0 ? py < top : p.edge == 1 ? px < left : p.edge == 2 ? px > right : py > bottom;
        if (beyond) continue;
        // A point off the window on another side shows no 3D picture either.
        if (px < left || px > right || py < top || py > bottom) continue;
        // One clear pixel is enough to uncover the sun. The window must lie inside the page, since
        // it is the only bound on this index.
        if (page[size_t(py) * size_t(pitch) + size_t(px)] == clear) return false;
    }
    return true;
}
