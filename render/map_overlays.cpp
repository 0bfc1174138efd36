#include "render/map_overlays.h"

#include <algorithm>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/camera.h"
#include "render/pixels8.h"

OverlayLine g_OverlayLine;
MarkerList g_MarkerList;
OverlayStats g_OverlayStats;

namespace {

struct OverlayPoint {
    int32_t d, l, u;
};

// Clips a against b on the plane f >= 0 (f of a and b given); false when both are out.
bool OverlayClip(OverlayPoint& a, OverlayPoint& b, int32_t fa, int32_t fb) {
    if (fa >= 0 && fb >= 0) return true;
    if (fa < 0 && fb < 0) return false;
    OverlayPoint& out = fa < 0 ? a : b;
    const OverlayPoint& in = fa < 0 ? b : a;
    const int64_t num = fa < 0 ? fa : fb;
    const int64_t den = int64_t(fa < 0 ? fa : fb) - (fa < 0 ? fb : fa);
    int64_t t;
    if (den == 0) {
        ++g_OverlayStats.zeroDenominators;
        t = num < 0 ? -16384 : 16384;
    } else {
        t = num * 16384 / den;
    }
    auto lerp = [&](int32_t o, int32_t i) { return int32_t(o + ((int64_t(i) - o) * t + (t < 0 ? -8192 : 8192)) / 16384); };
    out = {lerp(out.d, in.d), lerp(out.l, in.l), lerp(out.u, in.u)};
    return true;
}

void OverlayLineDraw(const ViewContext& ctx, uint8_t colour) {
    if (g_OverlayLine.count != 2 || !ctx.target) return;
    const RenderTarget& t = *ctx.target;
    DrawLine(&t, g_OverlayLine.x0 - t.left, g_OverlayLine.y0 - t.top, g_OverlayLine.x1 - t.left,
             g_OverlayLine.y1 - t.top, kLineColour, ColourWord(colour));
}

void OverlayWorldSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int16_t a[3], b[3];
    ScaleShiftForDistance(x0, y0, 0, &a[0], &a[1], &a[2]);
    ScaleShiftForDistance(x1, y1, 0, &b[0], &b[1], &b[2]);
    RotateShortVector(&a[0], &a[1], &a[2], g_Camera.cameraMatrix);
    RotateShortVector(&b[0], &b[1], &b[2], g_Camera.cameraMatrix);
    ClipProjectedPolygon(a[0], a[1], a[2], b[0], b[1], b[2], ctx);
}

}  // namespace

int32_t SectorNumber(int32_t coordinate) { return (coordinate >> 19) & 31; }

void SectorGridRange(int32_t eye, int32_t eyeZ, int32_t* start, int32_t* end) {
    const int64_t s = std::max<int64_t>(int64_t(eye) - eyeZ, 0) / kSectorSize * kSectorSize;
    const int64_t e = (s + 0x100000 + 2 * int64_t(eyeZ)) / kSectorSize * kSectorSize;
    *start = int32_t(std::min<int64_t>(s, INT32_MAX / kSectorSize * kSectorSize));
    *end = int32_t(std::min<int64_t>(e, INT32_MAX / kSectorSize * kSectorSize));
}

void ScaleShiftForDistance(int32_t x, int32_t y, int32_t z, int16_t* a, int16_t* b, int16_t* c) {
    int64_t v[3] = {int64_t(x) - g_Eye[0], int64_t(y) - g_Eye[1], int64_t(z) - g_Eye[2]};
    while (std::max({std::llabs(v[0]), std::llabs(v[1]), std::llabs(v[2])}) > 8575)
        for (int64_t& k : v) k /= 2;
    *a = int16_t(v[0]), *b = int16_t(v[1]), *c = int16_t(v[2]);
}

void ClipProjectedPolygon(int32_t d0, int32_t l0, int32_t u0, int32_t d1, int32_t l1, int32_t u1,
                          const ViewContext& ctx) {
    ++g_OverlayStats.segments;
    g_OverlayLine.count = 0;
    const int32_t zoom = std::max<int32_t>(g_Camera.zoom, 1);
    OverlayPoint a{d0 / zoom, l0, u0 * 4 / 3}, b{d1 / zoom, l1, u1 * 4 / 3};
    if (!OverlayClip(a, b, a.d + a.l, b.d + b.l)) return;   // left >= -depth
    if (!OverlayClip(a, b, a.d - a.l, b.d - b.l)) return;   // left <= depth
    if (!OverlayClip(a, b, a.d + a.u, b.d + b.u)) return;   // up >= -depth
    if (!OverlayClip(a, b, a.d - a.u, b.d - b.u)) return;   // up <= depth
    if (a.d == 0 || b.d == 0) return;
    const int32_t cx = ctx.centreX, cy = ctx.centreY;
    auto project = [&](const OverlayPoint& p, int16_t* x, int16_t* y) {
        const int64_t dx = int64_t(cx - ctx.clipLeft) * p.l / p.d;
        const int64_t px = g_Camera.mirror ? cx + dx : cx - dx;
        const int64_t py = cy - int64_t(cy - ctx.clipTop) * p.u / p.d;
        *x = int16_t(std::clamp<int64_t>(px, ctx.clipLeft, ctx.clipRight));
        *y = int16_t(std::clamp<int64_t>(py, ctx.clipTop, ctx.clipBottom));
    };
    project(a, &g_OverlayLine.x0, &g_OverlayLine.y0);
    project(b, &g_OverlayLine.x1, &g_OverlayLine.y1);
    g_OverlayLine.depth = std::max(a.d, b.d);
    g_OverlayLine.count = 2;
}

void DrawGroundSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    OverlayWorldSegment(ctx, x0, y0, x1, y1);
    OverlayLineDraw(ctx, colour);
}

void DrawSectorGrid(const ViewContext& ctx, uint8_t colour) {
    g_OverlayStats.gridLines = 0;
    int32_t x0, x1, y0, y1;
    SectorGridRange(g_Eye[0], g_Eye[2], &x0, &x1);
    SectorGridRange(g_Eye[1], g_Eye[2], &y0, &y1);
    for (int64_t x = x0; x <= x1; x += kSectorSize) {
        DrawGroundSegment(ctx, int32_t(x), y0, int32_t(x), y1, colour);
        g_OverlayStats.gridLines += g_OverlayLine.count == 2;
    }
    for (int64_t y = y0; y <= y1; y += kSectorSize) {
        DrawGroundSegment(ctx, x0, int32_t(y), x1, int32_t(y), colour);
        g_OverlayStats.gridLines += g_OverlayLine.count == 2;
    }
}

void DrawCircleMarker(const ViewContext& ctx, int32_t cx, int32_t cy, int32_t r, int32_t step, uint8_t colour) {
    if (r <= 0 || step <= 0) return;
    r = std::min(r, kCircleMarkerMaxRadius);
    int32_t px = cx + r, py = cy;
    for (int32_t a = step; a <= 3600; a += step) {
        int16_t s, c;
        SinCosTenths(int16_t(a), &s, &c);
        const int32_t nx = cx + r * c / 16384, ny = cy + r * s / 16384;
        DrawGroundSegment(ctx, px * 16, py * 16, nx * 16, ny * 16, colour);
        px = nx, py = ny;
    }
}

void DrawMapMarkers(const ViewContext& ctx) {
    const int32_t n = std::clamp(g_MarkerList.count, 0, kMarkerCount);
    for (int32_t i = 0; i < n; ++i) {
        const MapMarker& m = g_MarkerList.entries[size_t(i)];
        const uint8_t colour = uint8_t(m.colour);
        switch (m.kind) {
            case 1:
            case 2: DrawGroundSegment(ctx, m.x0, m.y0, m.x1, m.y1, colour); break;
            case 4:
            case 8: {
                const int32_t h = std::max(g_Eye[2] * 10 / std::max(ctx.clipBottom + 1, 1), 10);
                DrawGroundSegment(ctx, m.x0 - h, m.y0, m.x0 + h, m.y0, colour);
                DrawGroundSegment(ctx, m.x0, m.y0 - h, m.x0, m.y0 + h, colour);
                if (m.kind == 4) {
                    DrawGroundSegment(ctx, m.x0 - h, m.y0, m.x0, m.y0 - h, colour);
                    DrawGroundSegment(ctx, m.x0, m.y0 - h, m.x0 + h, m.y0, colour);
                    DrawGroundSegment(ctx, m.x0 + h, m.y0, m.x0, m.y0 + h, colour);
                    DrawGroundSegment(ctx, m.x0, m.y0 + h, m.x0 - h, m.y0, colour);
                }
                DrawCircleMarker(ctx, m.x0 / 16, m.y0 / 16, std::min(m.x1, kCircleMarkerMaxRadius), 150, colour);
                break;
            }
            case 16: DrawCircleMarker(ctx, m.x0 / 16, m.y0 / 16, m.x1, m.y1, colour); break;
            default: break;
        }
    }
}
