/*
 * Draws the map view's overlays: sector grid, labels, count squares, course and range markers, and
 * aircraft marks. Ground points are taken relative to the eye, scaled to 16 bits, rotated by the
 * camera matrix, clipped to the view and projected to pixels. The projected line is left in the
 * shared g_OverlayLine, which the drawing helpers read straight afterwards, so a projection must
 * come just before the drawing that uses it. DrawSectorGrid also works out the visible ground
 * range and hands it to the sector counts.
 */
#include "render/map_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/camera.h"
#include "render/object_draw.h"
#include "render/pixels8.h"
#include "render/scene_view.h"
#include "sim/model/player_slots.h"
#include "world/world_objects.h"

// One shared line, overwritten by each projection. A count of 2 means both ends are valid window
// points; 0 means nothing is in view and the coordinates are left over from earlier.
OverlayLine g_OverlayLine;
MarkerList g_MarkerList;
OverlayStats g_OverlayStats;
MapObjectList g_MapObjects;
int16_t g_MapOwnCountry = 0;
MapTextSettings g_MapTexts;
MapTextStats g_MapTextStats;
SectorCountTable g_SectorCounts;
MapAircraftSettings g_MapAircraft;
MapAircraftStats g_MapAircraftStats;

namespace {

// Clips a against b on the plane f >= 0 (f of a and b given); false when both are out.
bool OverlayClip(OverlayPoint& a, OverlayPoint& b, int32_t fa, int32_t fb) {
    if (fa >= 0 && fb >= 0) return true;
    if (fa < 0 && fb < 0) return false;
    OverlayPoint& out = fa < 0 ? a : b;
    const OverlayPoint& in = fa < 0 ? b : a;
    const int64_t num = fa < 0 ? fa : fb;
    // t is the way from the outer end to the inner one in 1/16384 units. With f = -100 outside and
    // 300 inside, t = -100 * 16384 / -400 = 4096, a quarter of the way. The 64-bit type keeps the
    // product from overflowing.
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
    // DrawLine takes coordinates relative to the target's corner, whereas g_OverlayLine holds
    // bitmap coordinates, hence the subtraction.
    DrawLine(&t, g_OverlayLine.x0 - t.left, g_OverlayLine.y0 - t.top, g_OverlayLine.x1 - t.left,
             g_OverlayLine.y1 - t.top, kLineColour, ColourWord(colour));
}

// The two ends are scaled separately and may be halved a different number of times. That does not
// bend the line: scaling a point towards the eye keeps it on the same ray, so the ends and any
// crossing with a view plane still project onto the same screen line, apart from rounding.
void OverlayWorldSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int16_t a[3], b[3];
    ScaleShiftForDistance(x0, y0, 0, &a[0], &a[1], &a[2]);
    ScaleShiftForDistance(x1, y1, 0, &b[0], &b[1], &b[2]);
    RotateShortVector(&a[0], &a[1], &a[2], g_Camera.cameraMatrix);
    RotateShortVector(&b[0], &b[1], &b[2], g_Camera.cameraMatrix);
    ClipProjectedPolygon(a[0], a[1], a[2], b[0], b[1], b[2], ctx);
}

}  // namespace

// A sector is 2^19 units wide and the numbers wrap at 32: 0x180000 gives 3, and -1 gives 31.
int32_t SectorNumber(int32_t coordinate) { return (coordinate >> 19) & 31; }

// The range widens with the eye's height. For eye 100000 and height 300000 the start would be
// negative and becomes 0, and the end is 0x100000 + 600000 = 1648576 before rounding down to a
// sector line. Sums are made in 64 bits, then capped at the largest sector line that fits 32 bits.
void SectorGridRange(int32_t eye, int32_t eyeZ, int32_t* start, int32_t* end) {
    const int64_t s = std::max<int64_t>(int64_t(eye) - eyeZ, 0) / kSectorSize * kSectorSize;
    const int64_t e = (s + 0x100000 + 2 * int64_t(eyeZ)) / kSectorSize * kSectorSize;
    *start = int32_t(std::min<int64_t>(s, INT32_MAX / kSectorSize * kSectorSize));
    *end = int32_t(std::min<int64_t>(e, INT32_MAX / kSectorSize * kSectorSize));
}

// All three components are halved together, so the direction survives while the length does not:
// (20000, 0, -300) becomes (5000, 0, -75) after two rounds. The limit of 8575 leaves room for
// rotation, since even the longest diagonal, about 14852, fits 16 bits.
void ScaleShiftForDistance(int32_t x, int32_t y, int32_t z, int16_t* a, int16_t* b, int16_t* c) {
    int64_t v[3] = {int64_t(x) - g_Eye[0], int64_t(y) - g_Eye[1], int64_t(z) - g_Eye[2]};
    while (std::max({std::llabs(v[0]), std::llabs(v[1]), std::llabs(v[2])}) > 8575)
        for (int64_t& k : v) k /= 2;
    *a = int16_t(v[0]), *b = int16_t(v[1]), *c = int16_t(v[2]);
}

void ClipProjectedPolygon(int32_t d0, int32_t l0, int32_t u0, int32_t d1, int32_t l1, int32_t u1,
                          const ViewContext& ctx) {
    ++g_OverlayStats.segments;
    // Cleared before any test, so each early return below leaves a line that callers recognise as
    // not drawable.
    g_OverlayLine.count = 0;
    const int32_t zoom = std::max<int32_t>(g_Camera.zoom, 1);
    // Dividing depth by the zoom narrows the view, and stretching up by 4/3 lets both axes use the
    // same planes at plus and minus depth.
    OverlayPoint a{d0 / zoom, l0, u0 * 4 / 3}, b{d1 / zoom, l1, u1 * 4 / 3};
    // Each test must compute its distances from the points as the previous clip left them. After
    // all four, left and up lie within plus or minus depth, so depth is not negative beyond
    // rounding.
    if (!OverlayClip(a, b, a.d + a.l, b.d + b.l)) return;   // left >= -depth
    if (!OverlayClip(a, b, a.d - a.l, b.d - b.l)) return;   // left <= depth
    if (!OverlayClip(a, b, a.d + a.u, b.d + b.u)) return;   // up >= -depth
    if (!OverlayClip(a, b, a.d - a.u, b.d - b.u)) return;   // up <= depth
    // A point at depth 0 lies at the eye and would divide by zero below.
    if (a.d == 0 || b.d == 0) return;
    const int32_t cx = ctx.centreX, cy = ctx.centreY;
    auto project = [&](const OverlayPoint& p, int16_t* x, int16_t* y) {
        // Left equal to depth lands on clipLeft. With centreX 160, clipLeft 0, left 50 and depth
        // 100 the offset is 80, so x is 80, or 240 in a mirrored view. The clamps take up rounding
        // and a window that is not symmetric about its centre.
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

// Clips the polygon against one plane after another, each pass feeding its result to the next. A
// convex polygon gains at most one vertex per plane, so out needs room for n + 4 of them. A result
// of 0 leaves both out and depth untouched.
int ClipOverlayPolygon(const OverlayPoint* in, int n, const OverlayProjection& p, OverlayVertex* out,
                       int32_t* depth) {
    if (n < 1 || n > kOverlayPolygonMax) return 0;
    OverlayPoint a[kOverlayClippedMax], b[kOverlayClippedMax];
    std::copy(in, in + n, a);
    // The planes f >= 0, in the clipper's order.
    static int32_t (*const kPlanes[4])(const OverlayPoint&) = {
        [](const OverlayPoint& v) { return v.d - v.u; }, [](const OverlayPoint& v) { return v.d + v.u; },
        [](const OverlayPoint& v) { return v.d + v.l; }, [](const OverlayPoint& v) { return v.d - v.l; }};
    for (auto plane : kPlanes) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const OverlayPoint& prev = a[(i + n - 1) % n];
            const OverlayPoint& cur = a[i];
            const int32_t fp = plane(prev), fc = plane(cur);
            if ((fp >= 0) != (fc >= 0)) {
                // The crossing, reached from the end outside.
                OverlayPoint s = prev, t = cur;
                // The signs differ here, so the clip always succeeds and moves whichever of the
                // two copies was outside. Working on copies keeps prev and cur intact for the
                // neighbouring edges.
                OverlayClip(s, t, fp, fc);
                b[m++] = fp < 0 ? s : t;
            }
            if (fc >= 0) b[m++] = cur;
        }
        n = m;
        std::copy(b, b + n, a);
        if (n == 0) return 0;
    }
    int32_t deepest = 0;
    for (int i = 0; i < n; ++i) {
        // A single vertex at depth 0 drops the whole polygon, and this is checked before out is
        // written.
        if (a[i].d == 0) return 0;
        deepest = std::max(deepest, a[i].d);
    }
    for (int i = 0; i < n; ++i) {
        const int64_t x = p.centreX - int64_t(p.centreX - p.left) * a[i].l / a[i].d;
        const int64_t y = p.centreY - int64_t(p.centreY - p.top) * a[i].u / a[i].d;
        out[i] = OverlayVertex{};
        out[i].x = int16_t(std::clamp<int64_t>(x, p.left, p.right));
        out[i].y = int16_t(std::clamp<int64_t>(y, p.top, p.bottom));
    }
    if (depth) *depth = deepest;
    return n;
}

void DrawGroundSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    OverlayWorldSegment(ctx, x0, y0, x1, y1);
    OverlayLineDraw(ctx, colour);
}

// Any country other than 1 to 3 is labelled N:. The name's length is bounded, so a name without a
// terminator within kMapObjectNameMax characters is cut there.
std::string MapObjectLabel(int32_t country, const char* name) {
    std::string label = country == 1 ? "A:" : country == 2 ? "B:" : country == 3 ? "C:" : "N:";
    if (name) label.append(name, strnlen(name, kMapObjectNameMax));
    return label;
}

void BuildMapObjectList() {
    g_MapObjects.entries.clear();
    // Set even if no airfield is found, so an empty list still counts as built.
    g_MapObjects.built = true;
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
        const int32_t id = ODT_GetAirfieldObject(n);
        const FineUnits* pos = ODT_GetAirfieldPosition(n);
        // The airfield's own position is preferred and its object's position is the fallback. An
        // airfield with neither gets no entry, so indices into the list need not match airfield
        // numbers.
        if (!pos) pos = ODT_GetObjectPosition(id);
        if (!pos) continue;
        MapObject o;
        o.x = pos[0], o.y = pos[1], o.z = pos[2];
        o.owner = ODT_GetObjectCountry(id);
        o.kind = 1;
        o.name = MapObjectLabel(o.owner, ODT_GetAirfieldName(n));
        g_MapObjects.entries.push_back(std::move(o));
    }
}

std::string SectorLabel(int32_t coordinate) {
    // Sector numbers stay within 0 to 31, so two digits and the terminator fit.
    char text[4];
    std::snprintf(text, sizeof text, "%02d", int(SectorNumber(coordinate)));
    return text;
}

int32_t DrawMapText(const ViewContext& ctx, int32_t x, int32_t y, std::string_view text, uint8_t foreground,
                    uint8_t background) {
    const PixelLayout& font = g_PixelLayout;
    if (!ctx.target || !ctx.target->bitmap || !ctx.target->bitmap->bits || !font.glyphOffsets || !font.glyphData ||
        font.charWidth <= 0 || font.lineHeight <= 0)
        return 0;
    const RenderTarget& t = *ctx.target;
    // Text is bounded by both the target rectangle and the bitmap's last column and row, because
    // glyphs are written straight into the bitmap's memory.
    const int32_t right = std::min(t.right, t.bitmap->lastColumn), bottom = std::min(t.bottom, t.bitmap->lastRow);
    // A line that does not fit in height is dropped whole; there are no partly drawn rows.
    if (y < t.top || y + font.lineHeight - 1 > bottom) return 0;
    int32_t drawn = 0;
    for (const char c : text) {
        // A character that would cross a side edge is skipped, but x still advances, so the rest
        // keep their places. The return value counts only the glyphs drawn, which lets callers
        // tell an invisible label from a visible one.
        if (x >= t.left && x + font.charWidth - 1 <= right) {
            DrawGlyph8(x, y, uint8_t(c), ColourWord(foreground), ColourWord(background), font.glyphOffsets,
                       font.charWidth, font.lineHeight, font.glyphData, t.bitmap->bits, t.bitmap->lastColumn + 1);
            ++drawn;
        }
        x += font.charWidth;
    }
    return drawn;
}

void DrawHLine(const ViewContext& ctx, int32_t row, int32_t x0, int32_t x1, uint8_t colour) {
    if (!ctx.target) return;
    const RenderTarget& t = *ctx.target;
    DrawLine(&t, x0 - t.left, row - t.top, x1 - t.left, row - t.top, kLineColour, ColourWord(colour));
}

void DrawHLines(const ViewContext& ctx, int32_t x0, int32_t row0, int32_t x1, int32_t row1, uint8_t colour) {
    // Both end rows are included and may come in either order: rows 4 to 6 draw three lines.
    for (int32_t row = std::min(row0, row1); row <= std::max(row0, row1); ++row) DrawHLine(ctx, row, x0, x1, colour);
}

void DrawObjectMarkers(const ViewContext& ctx, size_t i, int32_t x, int32_t y) {
    if (!g_MapObjects.built || i >= g_MapObjects.entries.size()) return;
    MapObject& o = g_MapObjects.entries[i];
    const int32_t cw = g_PixelLayout.charWidth, fh = g_PixelLayout.lineHeight;
    // The short form keeps five characters, two of which are the country prefix, leaving three of
    // the name.
    const std::string_view name =
        g_MapTexts.longNames ? std::string_view(o.name) : std::string_view(o.name).substr(0, 5);
    const int32_t width = int32_t(name.size()) * cw;
    int32_t lx = x - width / 2;
    // The label is centred on x and then pushed inside. With clipRight 319, width 40 and x 310, it
    // starts at 290, would end past the edge and moves to 279. The left limit is applied last, so
    // a label wider than the window keeps its beginning.
    if (lx + width > ctx.clipRight) lx = ctx.clipRight - width;
    lx = std::max(lx, ctx.clipLeft + 1);
    int32_t ly = y - fh / 2;
    if (ly + fh > ctx.clipBottom) ly = ctx.clipBottom - fh;
    ly = std::max(ly, ctx.clipTop + 1);
    // Neutral sites are written in the numbers' colour, never black on the black background.
    const uint8_t colour = g_MapTexts.ownerColours[size_t(o.owner >= 1 && o.owner <= 3 ? o.owner : 0)];
    if (DrawMapText(ctx, lx, ly, name, colour, 0) > 0) ++g_MapTextStats.objectLabels;
    // The position is recorded even when no glyph was drawn.
    o.screenX = x, o.screenY = y;
    o.drawn = 1;
}

void DrawMapTitleBand(const ViewContext& ctx) {
    const int32_t fh = g_PixelLayout.lineHeight;
    if (!g_PixelLayout.glyphData || fh <= 0) return;
    // The band is one row taller than the font, since both end rows are filled, and must be
    // painted before the title.
    DrawHLines(ctx, ctx.clipLeft, ctx.clipTop, ctx.clipRight, ctx.clipTop + fh, 0);
    DrawMapText(ctx, ctx.clipLeft, ctx.clipTop, g_MarkerList.title, kMapTextColour, 0);
}

namespace {

// The screen point of a ground point through the overlays' own projection (so that labels
// lie where the lines do); false when it is outside the view.
bool OverlayGroundPoint(const ViewContext& ctx, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    int16_t p[3];
    ScaleShiftForDistance(x, y, 0, &p[0], &p[1], &p[2]);
    RotateShortVector(&p[0], &p[1], &p[2], g_Camera.cameraMatrix);
    // A point is projected as a segment with two equal ends. This overwrites g_OverlayLine, so a
    // caller must have finished with any line held there.
    ClipProjectedPolygon(p[0], p[1], p[2], p[0], p[1], p[2], ctx);
    if (g_OverlayLine.count != 2) return false;
    *sx = g_OverlayLine.x0, *sy = g_OverlayLine.y0;
    return true;
}

void OverlayObjectNames(const ViewContext& ctx) {
    if (!g_MapObjects.built) return;
    const int32_t fh = g_PixelLayout.lineHeight;
    const bool all = g_MapTexts.allNames && g_Eye[2] <= kAllNamesMaxHeight;
    for (size_t i = 0; i < g_MapObjects.entries.size(); ++i) {
        const MapObject& o = g_MapObjects.entries[i];
        // Kind 1 entries, the airfields, are named at any height; the others need the allNames
        // setting and a low enough eye.
        if (o.kind != 1 && !all) continue;
        int32_t sx, sy;
        if (!OverlayGroundPoint(ctx, o.x, o.y, &sx, &sy)) continue;
        // The name goes one text line below its point, so the window test is made on the shifted
        // position.
        sy += fh;
        if (sx < ctx.clipLeft || sx > ctx.clipRight || sy < ctx.clipTop || sy > ctx.clipBottom) continue;
        DrawObjectMarkers(ctx, i, sx, sy);
    }
}

}  // namespace

void DrawSectorGrid(const ViewContext& ctx, uint8_t colour, bool texts, bool objects) {
    g_OverlayStats.gridLines = 0;
    g_MapTextStats = MapTextStats{};
    const bool font = texts && g_PixelLayout.glyphData && g_PixelLayout.charWidth > 0 && g_PixelLayout.lineHeight > 0;
    const bool numbers = font && g_MapTexts.sectorLabels && g_Eye[2] < kSectorLabelMaxHeight;
    const int32_t cw = g_PixelLayout.charWidth, fh = g_PixelLayout.lineHeight;
    // Column numbers move down one text line when a mission is loaded, leaving the top row to the
    // title.
    const int32_t numberRow = ctx.clipTop + 2 + (g_MapTexts.missionLoaded ? fh : 0);
    int32_t x0, x1, y0, y1;
    SectorGridRange(g_Eye[0], g_Eye[2], &x0, &x1);
    SectorGridRange(g_Eye[1], g_Eye[2], &y0, &y1);
    // The counter is 64 bits wide because the step past the last possible sector line would
    // overflow 32 bits.
    for (int64_t x = x0; x <= x1; x += kSectorSize) {
        DrawGroundSegment(ctx, int32_t(x), y0, int32_t(x), y1, colour);
        if (g_OverlayLine.count != 2) continue;
        ++g_OverlayStats.gridLines;
        // The number stands at the line's second end, and is left out where two digits would not
        // fit before the right edge.
        if (numbers && g_OverlayLine.x1 < ctx.clipRight - 2 * cw &&
            DrawMapText(ctx, g_OverlayLine.x1, numberRow, SectorLabel(int32_t(x)), kMapTextColour, 0) > 0)
            ++g_MapTextStats.sectorNumbers;
    }
    for (int64_t y = y0; y <= y1; y += kSectorSize) {
        DrawGroundSegment(ctx, x0, int32_t(y), x1, int32_t(y), colour);
        if (g_OverlayLine.count != 2) continue;
        ++g_OverlayStats.gridLines;
        // Row numbers sit just above their line and must stay clear of the column numbers. With
        // clipTop 0, a line height of 8 and a mission loaded, numberRow is 10, so only lines below
        // row 18 get one.
        if (numbers && g_OverlayLine.y1 > numberRow + fh &&
            DrawMapText(ctx, ctx.clipLeft + 2, g_OverlayLine.y1 - fh, SectorLabel(int32_t(y)), kMapTextColour, 0) > 0)
            ++g_MapTextStats.sectorNumbers;
    }
    if (font && objects) OverlayObjectNames(ctx);
    // Counts are drawn as squares and need no font, so they depend on texts alone.
    if (texts) DrawSectorCounts(ctx, x0, x1, y0, y1);
}

// Centre and radius are in units of 16 world units, and step is in tenths of a degree. A step of
// 150 gives 24 chords. A step that does not divide 3600 leaves the circle open: 1000 stops at 300
// degrees.
void DrawCircleMarker(const ViewContext& ctx, int32_t cx, int32_t cy, int32_t r, int32_t step, uint8_t colour) {
    if (r <= 0 || step <= 0) return;
    r = std::min(r, kCircleMarkerMaxRadius);
    int32_t px = cx + r, py = cy;
    for (int32_t a = step; a <= 3600; a += step) {
        int16_t s, c;
        SinCosTenths(int16_t(a), &s, &c);
        // Sine and cosine are scaled so that 16384 stands for 1.
        const int32_t nx = cx + r * c / 16384, ny = cy + r * s / 16384;
        DrawGroundSegment(ctx, px * 16, py * 16, nx * 16, ny * 16, colour);
        px = nx, py = ny;
    }
}

bool DrawClippedMarkerLine(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    if (!ctx.target) return false;
    // Liang-Barsky against the window rectangle (inclusive bounds).
    double t0 = 0.0, t1 = 1.0;
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(x0) - ctx.clipLeft, double(ctx.clipRight) - x0, double(y0) - ctx.clipTop,
                         double(ctx.clipBottom) - y0};
    // Each edge narrows the visible stretch from t0 to t1. A line from x = -10 to 30 with clipLeft
    // 0 has p = -40 and q = -10, so it enters at t0 = 0.25, which is x = 0. An edge parallel to
    // the line (p = 0) can only reject it.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    const RenderTarget& t = *ctx.target;
    const int32_t cx0 = int32_t(std::lround(x0 + t0 * dx)), cy0 = int32_t(std::lround(y0 + t0 * dy));
    const int32_t cx1 = int32_t(std::lround(x0 + t1 * dx)), cy1 = int32_t(std::lround(y0 + t1 * dy));
    DrawLine(&t, cx0 - t.left, cy0 - t.top, cx1 - t.left, cy1 - t.top, kLineColour, ColourWord(colour));
    return true;
}

// Expects g_OverlayLine to hold the leg just projected; the arrowhead goes on its second end.
void DrawRunwayMarker(const ViewContext& ctx, uint8_t colour) {
    if (g_OverlayLine.count != 2) return;
    OverlayLineDraw(ctx, colour);
    const int32_t x0 = g_OverlayLine.x0, y0 = g_OverlayLine.y0, x1 = g_OverlayLine.x1, y1 = g_OverlayLine.y1;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;  // a leg seen end on has no direction to show
    // The slope alone cannot tell opposite directions apart, so half a turn is added when the leg
    // runs left: dx -10 and dy 10 give -450 + 1800 = 1350, or 135 degrees. A vertical leg is
    // handled apart to avoid dividing by zero.
    int32_t a = dx == 0 ? (dy > 0 ? 900 : -900) : ArcTanTenths(dy * 1000 / dx) + (dx < 0 ? 1800 : 0);
    // The head's two strokes lean back from the tip, 20 degrees either side of the leg.
    bool drawn = false;
    for (const int32_t side : {200, -200}) {
        int16_t s, c;
        SinCosTenths(int16_t((a + 1800 + side + 3600) % 3600), &s, &c);
        drawn |= DrawClippedMarkerLine(ctx, x1, y1, x1 + kArrowStroke * c / 16384, y1 + kArrowStroke * s / 16384,
                                       colour);
    }
    if (drawn) ++g_OverlayStats.arrowheads;
}

void DrawFieldMarker(const ViewContext& ctx, uint8_t colour) {
    if (g_OverlayLine.count != 2) return;
    const int32_t x = g_OverlayLine.x1, y = g_OverlayLine.y1;
    // The four sides form a 5 x 5 pixel outline around the line's second end. Each side is clipped
    // by itself, so a box at the window's edge is drawn in part and still counts once.
    bool drawn = DrawClippedMarkerLine(ctx, x - 2, y - 2, x + 2, y - 2, colour);
    drawn |= DrawClippedMarkerLine(ctx, x + 2, y - 2, x + 2, y + 2, colour);
    drawn |= DrawClippedMarkerLine(ctx, x + 2, y + 2, x - 2, y + 2, colour);
    drawn |= DrawClippedMarkerLine(ctx, x - 2, y + 2, x - 2, y - 2, colour);
    if (drawn) ++g_OverlayStats.fieldBoxes;
}

void DrawRangeMarkers(const ViewContext& ctx, const MapMarker& m, uint8_t colour, bool box) {
    // The arm length grows with the eye's height, so the cross keeps roughly the same size on
    // screen. A height of 48000 and clipBottom 479 give 480000 / 480 = 1000 units; 10 is the
    // least.
    const int32_t h = std::max(g_Eye[2] * 10 / std::max(ctx.clipBottom + 1, 1), 10);
    DrawGroundSegment(ctx, m.x0 - h, m.y0, m.x0 + h, m.y0, colour);
    DrawGroundSegment(ctx, m.x0, m.y0 - h, m.x0, m.y0 + h, colour);
    // The box is a diamond joining the ends of the cross's arms.
    if (box) {
        DrawGroundSegment(ctx, m.x0 - h, m.y0, m.x0, m.y0 - h, colour);
        DrawGroundSegment(ctx, m.x0, m.y0 - h, m.x0 + h, m.y0, colour);
        DrawGroundSegment(ctx, m.x0 + h, m.y0, m.x0, m.y0 + h, colour);
        DrawGroundSegment(ctx, m.x0, m.y0 + h, m.x0 - h, m.y0, colour);
    }
    DrawCircleMarker(ctx, m.x0 / 16, m.y0 / 16, std::min(m.x1, kCircleMarkerMaxRadius), 150, colour);
}

void DrawMapMarkers(const ViewContext& ctx) {
    g_OverlayStats.arrowheads = g_OverlayStats.fieldBoxes = 0;
    const int32_t n = std::clamp(g_MarkerList.count, 0, kMarkerCount);
    // The clamped count keeps the index inside the fixed array, whatever the list claims to hold.
    for (int32_t i = 0; i < n; ++i) {
        const MapMarker& m = g_MarkerList.entries[size_t(i)];
        const uint8_t colour = uint8_t(m.colour);
        switch (m.kind) {
            case 1:
                OverlayWorldSegment(ctx, m.x0, m.y0, m.x1, m.y1);
                DrawRunwayMarker(ctx, colour);
                break;
            case 2:
                // The current leg drawn again in its own colour, ending in the box.
                OverlayWorldSegment(ctx, m.x0, m.y0, m.x1, m.y1);
                OverlayLineDraw(ctx, colour);
                DrawFieldMarker(ctx, colour);
                break;
            // From here x1 and y1 are no longer an end point: x1 is the radius, and for kind 16 y1
            // is the angle step.
            case 4:
            case 8: DrawRangeMarkers(ctx, m, colour, m.kind == 4); break;
            case 16: DrawCircleMarker(ctx, m.x0 / 16, m.y0 / 16, m.x1, m.y1, colour); break;
            // Kind 32, the labels, are written by the flight screen in its own font
            // (DrawMarkerLabel) once the frame is drawn.
            default: break;
        }
    }
}

// The signed bytes are added as 32-bit values, so the sum cannot wrap. A negative total counts as
// none: 5 and -2 give 3, while 1 and -4 give 0.
int32_t SectorFirstCount(const std::array<int8_t, 4>& e) { return std::max(int32_t(e[0]) + e[1], 0); }
int32_t SectorSecondCount(const std::array<int8_t, 4>& e) { return std::max(int32_t(e[2]) + e[3], 0); }

// Tens become large blocks 9 pixels apart, followed by units in rows of five. For 27 there are
// blocks at x and x + 9, then five units from x + 18 and two more 4 pixels lower. With n capped at
// 254 the most squares come from 249, 24 blocks and 9 units, so out must hold 33.
int32_t SectorCountSquares(int32_t n, int32_t x, int32_t y, CountSquare* out) {
    if (n <= 0) return 0;
    n = std::min(n, 254);
    int32_t k = 0;
    const int32_t blocks = n / 10, units = n % 10;
    for (int32_t b = 0; b < blocks; ++b) out[k++] = {x + b * 9, y, kCountBlockSize};
    const int32_t ux = x + blocks * 9;
    for (int32_t u = 0; u < units; ++u) out[k++] = {ux + (u % 5) * 5, y + (u / 5) * 4, kCountUnitSize};
    return k;
}

void ResetMapAircraft() {
    g_SectorCounts = SectorCountTable{};
    g_MapAircraft = MapAircraftSettings{};
}

namespace {

// The squares of a count from (x, y) that lie wholly inside the window.
void MapCountDraw(const ViewContext& ctx, int32_t n, int32_t x, int32_t y, uint8_t colour) {
    CountSquare squares[kCountSquaresMax];
    const int32_t count = SectorCountSquares(n, x, y, squares);
    for (int32_t i = 0; i < count; ++i) {
        const CountSquare& q = squares[i];
        // A square that crosses the window's edge is left out whole, because a trimmed block could
        // be mistaken for a unit.
        if (q.x < ctx.clipLeft || q.y < ctx.clipTop || q.x + q.size - 1 > ctx.clipRight ||
            q.y + q.size - 1 > ctx.clipBottom)
            continue;
        DrawHLines(ctx, q.x, q.y, q.x + q.size - 1, q.y + q.size - 1, colour);
        ++g_MapAircraftStats.countSquares;
    }
}

uint8_t MapSideColour(int32_t side) { return g_MapTexts.ownerColours[size_t(side >= 1 && side <= 3 ? side : 0)]; }

// A short line between two window points, clipped to the window.
void MapMarkLine(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    if (!ctx.target) return;
    // Works on a copy of the target narrowed to the part shared with the window, so the real
    // target keeps its bounds. Coordinates are then taken from the narrowed corner, and an empty
    // overlap draws nothing.
    RenderTarget window = *ctx.target;
    window.left = std::max(window.left, ctx.clipLeft), window.top = std::max(window.top, ctx.clipTop);
    window.right = std::min(window.right, ctx.clipRight), window.bottom = std::min(window.bottom, ctx.clipBottom);
    if (window.right < window.left || window.bottom < window.top) return;
    DrawLine(&window, x0 - window.left, y0 - window.top, x1 - window.left, y1 - window.top, kLineColour,
             ColourWord(colour));
}

}  // namespace

void DrawSectorCounts(const ViewContext& ctx, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    g_MapAircraftStats.countSquares = 0;
    const uint8_t first = kSectorCountColour, second = MapSideColour(g_MapAircraft.ownSide);
    for (int32_t j = 0; j < kSectorCountSide; ++j) {
        for (int32_t i = 0; i < kSectorCountSide; ++i) {
            const std::array<int8_t, 4>& e = g_SectorCounts.entries[size_t(j * kSectorCountSide + i)];
            const int32_t a = SectorFirstCount(e), b = SectorSecondCount(e);
            if (a == 0 && b == 0) continue;
            const int64_t x = int64_t(g_SectorCounts.originX) + int64_t(i) * kSectorSize;
            const int64_t y = int64_t(g_SectorCounts.originY) + int64_t(j) * kSectorSize;
            // Only sectors inside the grid's range are considered. The last test keeps y +
            // kSectorSize within 32 bits for the cast below.
            if (x < x0 || x >= x1 || y < y0 || y >= y1 || y + kSectorSize > INT32_MAX) continue;
            int32_t sx, sy;
            // The squares hang from the sector's corner with the lowest x and highest y. If that
            // corner is out of view, both counts are skipped, even if the rest of the sector is
            // visible.
            if (!OverlayGroundPoint(ctx, int32_t(x), int32_t(y + kSectorSize), &sx, &sy)) continue;
            if (sx < ctx.clipLeft || sx > ctx.clipRight || sy < ctx.clipTop || sy > ctx.clipBottom) continue;
            MapCountDraw(ctx, a, sx + kCountInset, sy + kCountInset, first);
            MapCountDraw(ctx, b, sx + kCountInset, sy + kCountInset + kCountSecondRow, second);
        }
    }
}

// Marks the other aircraft from the slot list, then the own position as a cross. The own slot is
// passed over in the loop. A null own leaves the stored tagRange values in use and omits the
// cross.
void DrawOwnPlaneMarkers(const ViewContext& ctx, const int32_t* own) {
    g_MapAircraftStats.markers = 0;
    g_MapAircraftStats.ownCross = false;
    g_FrameTagList.count = 0;
    const int32_t n = std::clamp<int32_t>(g_PlayerSlotCount, 0, kPlayerSlotMax);
    for (int32_t k = 0; k < n; ++k) {
        PlayerSlot* s = g_PlayerSlotList[size_t(k)];
        if (!s || (s->flags & (kSlotNoState | kSlotStatus2 | kSlotNoScreenPos)) || s->slotIndex == g_MapAircraft.ownSlot)
            continue;
        int32_t sx, sy;
        if (!OverlayGroundPoint(ctx, s->x, s->y, &sx, &sy)) continue;
        s->screenX = int16_t(sx), s->screenY = int16_t(sy);
        // The mark reaches two pixels to each side, so the margin keeps it wholly inside the
        // window. The screen position has already been stored by then.
        if (sx < ctx.clipLeft + 2 || sx > ctx.clipRight - 2 || sy < ctx.clipTop + 2 || sy > ctx.clipBottom - 2) continue;
        if (own) {
            const double dx = (double(s->x) - own[0]) / 16, dy = (double(s->y) - own[1]) / 16,
                         dz = (double(s->z) - own[2]) / 16;
            // The range is two thirds of the distance in units of 16: a plane 48000 world units
            // away gives 3000 and then 2000. It is capped before the conversion so the result fits
            // an int32_t.
            s->tagRange = int32_t(std::min(std::sqrt(dx * dx + dy * dy + dz * dz), double(INT32_MAX)) * 2 / 3);
        }
        // The type is forced into 0 to 61 before it indexes the table, and the class is reduced to
        // 0 or 1 to pick one of two marker ranges.
        const int32_t type = std::clamp<int32_t>(s->type, 0, 61);
        const int32_t vclass = std::min<int32_t>(g_ObjectDraw.visibilityClass[size_t(type)] & 7, 1);
        if (s->tagRange > g_MapAircraft.markerRange[size_t(vclass)]) break;
        const uint8_t colour = MapSideColour(s->side);
        MapMarkLine(ctx, sx - 2, sy, sx + 2, sy, colour);
        // Types with capability bit 0x10 get a short upright tick at the right end of the bar.
        if (GetPlaneCapabilities(type) & 0x10) MapMarkLine(ctx, sx + 2, sy - 1, sx + 2, sy - 2, colour);
        s->tagCandidate = 1;
        ++g_MapAircraftStats.markers;
    }
    if (!own) return;
    int32_t sx, sy;
    if (!OverlayGroundPoint(ctx, own[0], own[1], &sx, &sy)) return;
    // No margin is needed here, since MapMarkLine trims a cross that overlaps the window's edge.
    if (sx < ctx.clipLeft || sx > ctx.clipRight || sy < ctx.clipTop || sy > ctx.clipBottom) return;
    MapMarkLine(ctx, sx - 2, sy, sx + 2, sy, kOwnPlaneCrossColour);
    MapMarkLine(ctx, sx, sy - 2, sx, sy + 2, kOwnPlaneCrossColour);
    g_MapAircraftStats.ownCross = true;
}
