/*
 * Turns camera-space faces into pixels by gathering their vertices from a point buffer, clipping
 * them, projecting them and passing them to DrawPolygon, or to DrawLine when they collapse. The
 * stages hand results on through globals: faces read g_TransformedPoints, and each projection
 * overwrites g_ProjectedList and g_ProjectedCount, so one face must be finished before the next is
 * projected and two threads cannot draw at once. The DrawFace routines use points the caller has
 * placed, while DrawTerrainObject and DrawObjectShadow refill the point buffer themselves. Lit
 * faces read g_Light.camera, so SetLightAngles and then UpdateCameraLight must run before them.
 */
#include "render/pipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/flight_palette.h"
#include "render/camera.h"
#include "render/pixels8.h"

ClipVertex g_TransformedPoints[kMaxTransformedPoints];
int32_t g_TransformedPointCount = 0;
PolyVertex g_ProjectedList[kClipListSize + 4];
int32_t g_ProjectedCount = 0;
LightState g_Light;
bool g_ColourRemapOn = false;
int32_t g_ColourRemap[256] = {};
bool g_FlightRunning = false;

namespace {

// The palette is laid out in ramps of 16 colours, darkest first. The colour maps move a
// colour down its own ramp by these offsets (entry i of a ramp becomes entry map[i]).
constexpr uint8_t kTranslucentRamp[16] = {0, 0, 0, 0, 0, 3, 3, 3, 4, 4, 8, 9, 10, 10, 10, 10};
constexpr uint8_t kTranslucent79Ramp[16] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11};
// Halves the position in the ramp: entry 13 becomes 6.
constexpr uint8_t kShadowRamp[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};

// The high four bits of an index choose the ramp and are kept; the low four are looked up. With
// the shadow ramp 0x4F becomes 0x47, since ramp[15] is 7.
constexpr std::array<uint8_t, 256> RampMap(const uint8_t (&ramp)[16]) {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 256; ++i) m[i] = static_cast<uint8_t>((i & 0xF0) | ramp[i & 15]);
    return m;
}

// The second buffer of ClipPolygonToView's passes. It is shared, so clipping is not reentrant.
ClipVertex g_ClipScratchList[kClipListSize];

// The points DrawShadowFace gathers from, placed by the last ProjectShadowPoints.
const ClipVertex* g_ShadowPoints = nullptr;
// Goes with the pointer above, which borrows the caller's buffer: refilling that buffer changes
// what later shadow faces are gathered from.
int32_t g_ShadowPointCount = 0;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// (num + h) / den with h = |den| / 2 carrying the sign of num: rounded to nearest.
int32_t RoundedDiv(int64_t num, int64_t den) {
    // Halves round away from zero: 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives (-7 - 1) / 2 = -4.
    const int64_t h = (den < 0 ? -den : den) / 2;
    return static_cast<int32_t>((num + (num < 0 ? -h : h)) / den);
}

// There is no near plane. A vertex inside both left planes has -depth <= left <= depth, which
// already forces depth >= 0.
enum Plane { kLeftNeg, kLeftPos, kUpNeg, kUpPos };

// The tests are strict, so a vertex exactly on a plane counts as inside and is kept as it is.
bool Outside(const ClipVertex& p, Plane plane) {
    switch (plane) {
        case kLeftNeg: return p.left < -p.depth;
        case kLeftPos: return p.depth < p.left;
        case kUpNeg: return p.up < -p.depth;
        case kUpPos: return p.depth < p.up;
    }
    return false;
}

// The distance of p inside the plane (zero on it).
int64_t Inside(const ClipVertex& p, Plane plane) {
    switch (plane) {
        case kLeftNeg: return int64_t(p.left) + p.depth;
        case kLeftPos: return int64_t(p.depth) - p.left;
        case kUpNeg: return int64_t(p.up) + p.depth;
        case kUpPos: return int64_t(p.depth) - p.up;
    }
    return 0;
}

// Crossing vertex of the edge P -> C on the plane; false for a zero denominator.
bool Cross(const ClipVertex& P, const ClipVertex& C, Plane plane, ClipVertex& out) {
    // The crossing lies s / den of the way from P to C. With P at depth 100, left 50 and C at
    // depth 100, left 150, kLeftPos gives distances 50 and -50, so den is 100 and the crossing is
    // halfway, at left 100.
    const int64_t s = Inside(P, plane);
    const int64_t den = s - Inside(C, plane);
    if (den == 0) return false;
    out.depth = P.depth + RoundedDiv((int64_t(C.depth) - P.depth) * s, den);
    const bool leftPlane = plane == kLeftNeg || plane == kLeftPos;
    if (leftPlane) {
        out.up = P.up + RoundedDiv((int64_t(C.up) - P.up) * s, den);
        // Copied from the new depth instead of interpolated, so rounding cannot push the crossing
        // off the plane. This is why depth is computed first.
        out.left = plane == kLeftNeg ? -out.depth : out.depth;
    } else {
        out.left = P.left + RoundedDiv((int64_t(C.left) - P.left) * s, den);
        out.up = plane == kUpNeg ? -out.depth : out.depth;
    }
    // Reads depth, left and up of out to find the fraction along the edge, so it must follow all
    // three.
    InterpolateClipVertex(P, C, out);
    return true;
}

// One pass; returns the output count, or -1 when a denominator was zero or the output would
// outgrow a clip list.
int32_t ClipPass(const ClipVertex* in, int32_t n, ClipVertex* out, Plane plane) {
    // Sutherland-Hodgman clipping against one plane. The walk starts with the closing edge from
    // the last vertex to the first, so n must be at least 1, and in and out must be different
    // arrays.
    int32_t m = 0;
    const ClipVertex* prev = &in[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertex& cur = in[i];
        const bool prevOut = Outside(*prev, plane), curOut = Outside(cur, plane);
        if (prevOut != curOut) {
            // The room check comes first, so that Cross never writes past the list. A convex face
            // gains at most one vertex per plane, but a concave one can cross a plane more often
            // and run out of room.
            if (m >= kClipListSize || !Cross(*prev, cur, plane, out[m])) return -1;
            ++m;
        }
        // The crossing was stored before the vertex it leads to, which keeps the vertices in order
        // around the face.
        if (!curOut) {
            if (m >= kClipListSize) return -1;
            out[m++] = cur;
        }
        prev = &cur;
    }
    return m;
}

// A zoom of zero stands for 1.0.
int32_t EffectiveZoom(const ViewContext& ctx) { return ctx.zoom == 0 ? 0x10000 : ctx.zoom; }

int32_t ZoomedDepth(int32_t depth, const ViewContext& ctx) {
    // The result is a divisor in the projections and must not be zero. It is tested again after
    // the division because a small depth can scale down to zero.
    if (depth == 0) depth = 1;
    const int32_t zoom = EffectiveZoom(ctx);
    int32_t d = zoom == 0x10000 ? depth : FixDiv(depth, zoom);
    return d == 0 ? 1 : d;
}

// Appends (x, y) unless it repeats the previous vertex, or is the last and equals the first.
bool Append(PolyVertex* out, int32_t& count, bool last, int32_t x, int32_t y) {
    // The first vertex is accepted whatever its position, so a non-empty list projects to at least
    // one vertex. The line fallbacks rely on this when they read g_ProjectedList[0].
    if (count > 0 && out[count - 1].x == x && out[count - 1].y == y) return false;
    if (last && count > 0 && out[0].x == x && out[0].y == y) return false;
    out[count].x = x;
    out[count].y = y;
    ++count;
    return true;
}

// The table holds 16.16 offsets, not replacement colours, and the fraction survives: 0x4F8000 with
// entry 0x4F holding 0x10000 becomes 0x508000.
int32_t Remap(int32_t colour) {
    if (!g_ColourRemapOn) return colour;
    return colour + g_ColourRemap[(colour >> 16) & 0xFF];
}

uint32_t Word(int32_t colour16) { return ColourWord(static_cast<uint8_t>(colour16 >> 16)); }

// Lines are given to DrawLine relative to the target's corner.
void Line(const ViewContext& ctx, const PolyVertex& a, const PolyVertex& b, uint32_t colour) {
    const RenderTarget& t = *ctx.target;
    DrawLine(&t, a.x - t.left, a.y - t.top, b.x - t.left, b.y - t.top, kLineColour, colour);
}

void Outline(const ViewContext& ctx, const PolyVertex* v, int32_t n, uint32_t colour) {
    // The modulo joins the last vertex to the first. With two vertices the same segment is drawn
    // in both directions.
    for (int32_t i = 0; i < n; ++i) Line(ctx, v[i], v[(i + 1) % n], colour);
}

// A copy of the projected list for DrawPolygon, which may overwrite its array.
struct PolygonCopy {
    PolyVertex v[kClipListSize + 4];
    // The original stays intact for the outlines, fallback lines and second texture pass that read
    // g_ProjectedList afterwards. n must not exceed the array size.
    explicit PolygonCopy(int32_t n) { std::memcpy(v, g_ProjectedList, sizeof(PolyVertex) * n); }
};

// Gathers and clips a face; false when nothing is left.
bool GatherAndClip(const BlockFace& face, const ClipVertex* points, int32_t pointCount,
                   const ViewContext& ctx, ClipList& list) {
    // A rejected face also arrives here as an empty list. After a true result the list holds at
    // least one vertex.
    GatherFaceVertices(face, points, pointCount, list);
    if (list.count == 0) return false;
    ClipPolygonToView(list, ctx);
    return list.count > 0;
}

// The remap comes first, so light shifts the remapped colour. For lit faces transformedNormal must
// already be in camera axes, like the light it is multiplied with.
int32_t FaceColour(const BlockFace& face, int32_t colour) {
    colour = Remap(colour);
    if (face.flags & kFaceLit) colour = LightColour(colour, face.transformedNormal, g_Light.camera);
    return colour;
}

}  // namespace

// constinit has the three maps built at compile time, so static initialisers elsewhere can read
// them in whatever order they run.
constinit const std::array<uint8_t, 256> g_ShadowMap = RampMap(kShadowRamp);
constinit const std::array<uint8_t, 256> g_TranslucencyMap = RampMap(kTranslucentRamp);
constinit const std::array<uint8_t, 256> g_TranslucencyMap79 = RampMap(kTranslucent79Ramp);

int32_t GatherFaceVertices(const BlockFace& face, const ClipVertex* points, int32_t pointCount,
                           ClipList& list) {
    // Cleared first, so that each early return leaves an empty list, even when a bad index turns
    // up after some vertices were copied.
    list.count = 0;
    if (face.count < 0 || face.count > kMaxFaceVertices || !face.indices) return 0;
    int32_t largest = 0;
    for (int16_t i = 0; i < face.count; ++i) {
        const int16_t index = face.indices[i];
        if (index < 0 || index >= pointCount) return 0;
        const ClipVertex& p = points[index];
        list.v[i] = p;
        largest = std::max({largest, Abs(p.depth), Abs(p.left), Abs(p.up)});
    }
    list.count = face.count;
    // One shift serves the whole face, which keeps left / depth and up / depth, and so the screen
    // position, the same but for rounding. A largest value of 40000 goes to 20000, then 10000,
    // giving n = 2.
    int32_t n = 0;
    while ((largest >> n) > 16384) ++n;
    if (n > 0)
        for (int16_t i = 0; i < list.count; ++i) {
            list.v[i].depth >>= n;
            list.v[i].left >>= n;
            list.v[i].up >>= n;
        }
    return n;
}

void InterpolateClipVertex(const ClipVertex& a, const ClipVertex& b, ClipVertex& out) {
    // The fraction r / d is measured on the axis where the edge is longest, which is the most
    // precise and is zero only when the ends coincide. From left 0 to 200 at equal depth and up, a
    // crossing at left 50 gives 50 / 200, so u running from 0 to 0x8000 becomes 0x2000.
    int32_t d = Abs(b.depth - a.depth), r = Abs(out.depth - a.depth);
    if (Abs(b.left - a.left) > d) {
        d = Abs(b.left - a.left);
        r = Abs(out.left - a.left);
    }
    if (Abs(b.up - a.up) > d) {
        d = Abs(b.up - a.up);
        r = Abs(out.up - a.up);
    }
    // Both ends are at the same place, so there is no fraction to take.
    if (d == 0) {
        out.u = b.u;
        out.v = b.v;
        out.shade = b.shade;
        return;
    }
    out.u = a.u + FixMulDiv(b.u - a.u, r, d);
    out.v = a.v + FixMulDiv(b.v - a.v, r, d);
    out.shade = a.shade + FixMulDiv(b.shade - a.shade, r, d);
}

int32_t ClipPolygonToView(ClipList& list, const ViewContext& ctx) {
    if (list.count <= 0) {
        list.count = 0;
        return 0;
    }
    // Scales up in place, even for a face that then needs no clipping, so a list must go through
    // here only once. After the scaling one test against depth serves both axes.
    for (int16_t i = 0; i < list.count; ++i) {
        int32_t& up = list.v[i].up;
        if (ctx.aspect == 0x20000) up *= 2;
        else if (ctx.aspect != 0x10000) up = FixMul(up, ctx.aspect);
    }
    const int32_t before = list.count;
    int32_t n = list.count;
    // Which planes each vertex lies outside of: a face inside all four passes through the
    // passes unchanged, and one wholly outside a plane leaves nothing, so neither is clipped.
    unsigned any = 0, all = 15;
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertex& p = list.v[i];
        // A vertex at depth 100, left 150, up 0 gets code 2. One behind the eye at depth -10 on
        // the axis fails all four tests and gets 15, so a face wholly behind the eye is dropped
        // below.
        const unsigned code = (p.left < -p.depth ? 1u : 0u) | (p.depth < p.left ? 2u : 0u) |
                              (p.up < -p.depth ? 4u : 0u) | (p.depth < p.up ? 8u : 0u);
        any |= code;
        all &= code;
    }
    if (all != 0) {
        list.count = 0;
        return 0;
    }
    if (any == 0) return 0;
    // The buffers swap after each plane, so an odd number of planes would leave the result in the
    // scratch list.
    static constexpr Plane kPlanes[] = {kLeftNeg, kLeftPos, kUpNeg, kUpPos};
    ClipVertex* in = list.v;
    ClipVertex* out = g_ClipScratchList;
    for (Plane plane : kPlanes) {
        n = ClipPass(in, n, out, plane);
        // Covers both an empty result and the -1 of a failed pass; the face is dropped in either
        // case.
        if (n <= 0) {
            list.count = 0;
            return 0;
        }
        std::swap(in, out);
    }
    // Four passes: the result is back in the caller's list.
    list.count = static_cast<int16_t>(n);
    // A triangle with one corner cut off returns 1. Zero does not mean the face survived, so
    // callers test list.count.
    return n > before ? n - before : 0;
}

int ProjectFace(const ClipList& list, PolyVertex* out, const ViewContext& ctx, int32_t shade) {
    // Half the view size in pixels: a vertex with left == depth lands on clipLeft when the view is
    // not mirrored. With centreX 320, clipLeft 0, zoom 1.0, depth 100 and left 50, dx is 160 and x
    // is 160.
    const double sx = ctx.centreX - ctx.clipLeft, sy = ctx.centreY - ctx.clipTop;
    const bool mirror = g_Camera.mirror != 0;
    int32_t count = 0;
    for (int16_t i = 0; i < list.count; ++i) {
        const ClipVertex& p = list.v[i];
        const double d = ZoomedDepth(p.depth, ctx);
        const double dx = p.left * sx / d;
        const int32_t x = static_cast<int32_t>(mirror ? ctx.centreX + dx : ctx.centreX - dx);
        const int32_t y = static_cast<int32_t>(ctx.centreY - p.up * sy / d);
        if (Append(out, count, i == list.count - 1, x, y)) {
            out[count - 1].shade = shade ? shade : p.shade;
        }
    }
    // The count goes to the global whichever array out is, so callers read it before projecting
    // anything else.
    g_ProjectedCount = count;
    return 1;
}

int ProjectTexturedVertices(const ClipList& list, PolyVertex* out, const ViewContext& ctx,
                            int32_t shade, const RasterTexture& texture, int32_t flags) {
    const int64_t sx = ctx.centreX - ctx.clipLeft, sy = ctx.centreY - ctx.clipTop;
    const bool mirror = g_Camera.mirror != 0;
    int32_t count = 0;
    for (int16_t i = 0; i < list.count; ++i) {
        const ClipVertex& p = list.v[i];
        const int32_t d = ZoomedDepth(p.depth, ctx);
        // sx is 64-bit, so the product is formed in 64 bits before the division.
        const int64_t dx = p.left * sx / d;
        const int32_t x = static_cast<int32_t>(mirror ? ctx.centreX + dx : ctx.centreX - dx);
        const int32_t y = static_cast<int32_t>(ctx.centreY - p.up * sy / d);
        if (!Append(out, count, i == list.count - 1, x, y)) continue;
        PolyVertex& o = out[count - 1];
        o.shade = shade ? shade : p.shade;
        if (flags & 2) {
            // k is the depth in hundreds, rounded up so that a depth of 1 still gives 1 and not a
            // zero divisor. Depth 250 gives k = 3. Storing 1 / k and u / k lets them be
            // interpolated linearly across the screen.
            const int64_t k = (int64_t(d) + 99) / 100;
            o.q = static_cast<int32_t>(((int64_t(1) << 30) + k / 2) / k);
            o.u = static_cast<int32_t>((int64_t(texture.width) * p.u + k / 2) / k);
            o.v = static_cast<int32_t>((int64_t(texture.height) * p.v + k / 2) / k);
        } else {
            // The limit keeps a coordinate of 1.0 on the last texel: with width 64, 0xFFFF gives
            // 0x3FFFC0, texel 63, where 0x10000 would give 64.
            o.u = texture.width * std::min(p.u, 0xFFFF);
            o.v = texture.height * std::min(p.v, 0xFFFF);
        }
    }
    g_ProjectedCount = count;
    return 1;
}

void ProjectVertex(const ClipVertex& vertex, PolyVertex& out, const ViewContext& ctx) {
    // The horizontal half size scales both axes here, and the aspect is not applied, as only
    // ClipPolygonToView does that. Depth is not tested, so the caller must pass a vertex in front
    // of the eye.
    const int64_t half = ctx.centreX - ctx.clipLeft;
    const int32_t d = ZoomedDepth(vertex.depth, ctx);
    const int64_t dx = vertex.left * half / d;
    out.x = static_cast<int32_t>(g_Camera.mirror ? ctx.centreX + dx : ctx.centreX - dx);
    out.y = static_cast<int32_t>(ctx.centreY - vertex.up * half / d);
    out.shade = vertex.shade;
    out.u = vertex.u;
    out.v = vertex.v;
}

int32_t ComputeViewOctant(const int32_t* m) {
    // Row 3 of the matrix is the model's origin as seen from the eye. Its dot product with a model
    // axis tells on which side of the model the eye lies along that axis.
    auto dot = [m](int row) {
        return int64_t(FixMul(m[row * 4], m[12])) + FixMul(m[row * 4 + 1], m[13]) +
               FixMul(m[row * 4 + 2], m[14]);
    };
    // The middle test has the opposite sign to the other two. An unrotated model 1000 units
    // straight ahead gives products 1000, 0, 0 and so octant 1.
    return (dot(0) > 0 ? 1 : 0) | (dot(1) < 0 ? 2 : 0) | (dot(2) > 0 ? 4 : 0);
}

int32_t LightColour(int32_t colour, const int32_t* normal, const int32_t* light) {
    // Both vectors must be in the same axes. A normal along up with a light whose up part is 0.5
    // gives d = 0x8000 and a shift of 0x30000, three palette steps; the clamp holds normals longer
    // than 1.0 to six.
    const int32_t d = FixMul(normal[0], light[0]) + FixMul(normal[1], light[1]) +
                      FixMul(normal[2], light[2]);
    return LitPaint(colour, std::clamp(FixMul(0x60000, d), -0x60000, 0x60000));
}

// Works on a list the caller has gathered and clips it in place, so the list cannot be drawn
// again.
void DrawFaceLit(ClipList& list, const ViewContext& ctx, const int32_t* normal, int32_t colour,
                 int32_t unlit) {
    ClipPolygonToView(list, ctx);
    if (list.count == 0) return;
    ProjectFace(list, g_ProjectedList, ctx, colour);
    const int32_t n = g_ProjectedCount;
    if (n >= 3) {
        const int32_t c = unlit ? colour : LightColour(colour, normal, g_Light.camera);
        PolygonCopy pc(n);
        DrawPolygon(ctx.target, pc.v, n, 0x280, c, nullptr, nullptr, nullptr);
    } else {
        // With a single vertex both ends are the same and a point is drawn. The colour here is the
        // unlit one.
        Line(ctx, g_ProjectedList[0], g_ProjectedList[n - 1], Word(colour));
    }
}

void DrawFaceShaded(const BlockFace& face, const ViewContext& ctx, int32_t colour) {
    ClipList list;
    if (!GatherAndClip(face, g_TransformedPoints, g_TransformedPointCount, ctx, list)) return;
    ProjectFace(list, g_ProjectedList, ctx, colour);
    const int32_t c = FaceColour(face, colour);
    const int32_t n = g_ProjectedCount;
    if (n < 3) {
        // Picks vertex 0 twice when only one is left, so the line does not read a stale second
        // vertex.
        Line(ctx, g_ProjectedList[0], g_ProjectedList[n > 1 ? 1 : 0], Word(c));
        return;
    }
    PolygonCopy pc(n);
    int r;
    if (face.flags & kFaceTranslucent) {
        // The comparison uses the caller's colour before remap and light, and needs a zero
        // fraction to match. 0x4F is 79.
        const uint8_t* map =
            colour == 0x4F0000 ? g_TranslucencyMap79.data() : g_TranslucencyMap.data();
        r = DrawPolygon(ctx.target, pc.v, n, 0x080, 0, nullptr, map, nullptr);
    } else {
        r = DrawPolygon(ctx.target, pc.v, n, 0x280, c, nullptr, nullptr, nullptr);
    }
    // Falls back to lines along the projected vertices, without the edge from the last back to the
    // first. For a translucent face this is the only use of c.
    if (r == -1)
        for (int32_t i = 0; i + 1 < n; ++i) Line(ctx, g_ProjectedList[i], g_ProjectedList[i + 1], Word(c));
}

void DrawFaceColoured(const BlockFace& face, const ViewContext& ctx, int32_t colour,
                      int32_t outlineIndex) {
    ClipList list;
    if (!GatherAndClip(face, g_TransformedPoints, g_TransformedPointCount, ctx, list)) return;
    ProjectFace(list, g_ProjectedList, ctx, colour);
    const int32_t c = FaceColour(face, colour);
    const int32_t n = g_ProjectedCount;
    const uint32_t outline = ColourWord(static_cast<uint8_t>(outlineIndex));
    // Only one vertex is left, so the face becomes a point in the outline colour.
    if (n < 2) {
        Line(ctx, g_ProjectedList[0], g_ProjectedList[0], outline);
        return;
    }
    PolygonCopy pc(n);
    DrawPolygon(ctx.target, pc.v, n, 0x280, c, nullptr, nullptr, nullptr);
    // Drawn after the fill so that the edges lie on top. The outline colour is neither remapped
    // nor lit.
    Outline(ctx, g_ProjectedList, n, outline);
}

void DrawFaceTextured(const BlockFace& face, const ViewContext& ctx, const RasterTexture& texture,
                      int32_t flags) {
    ClipList list;
    if (!GatherAndClip(face, g_TransformedPoints, g_TransformedPointCount, ctx, list)) return;
    // Needed before projecting, because it is stored in each vertex. A result of exactly zero
    // would select the vertices' own shade instead.
    const int32_t shade = FaceColour(face, face.fillColour);
    ProjectTexturedVertices(list, g_ProjectedList, ctx, shade, texture, flags);
    const int32_t n = g_ProjectedCount;
    // Unlike the filled faces, a collapsed textured face leaves no line behind.
    if (n < 3) return;
    const bool wide = flags & 0x20;
    if (flags & 2) {
        // Perspective faces: the face colour first, then the texture with its zero texels
        // transparent, which is the face-colour rule of the affine modes.
        PolygonCopy base(n);
        DrawPolygon(ctx.target, base.v, n, 0x280, shade, nullptr, nullptr, nullptr);
        // A fresh copy, since the fill may have overwritten the first.
        PolygonCopy pc(n);
        DrawPolygon(ctx.target, pc.v, n, wide ? 0x621 : 0x601, 0, &texture, nullptr, nullptr);
    } else {
        PolygonCopy pc(n);
        DrawPolygon(ctx.target, pc.v, n, wide ? 0x422 : 0x402, 0, &texture, nullptr, nullptr);
    }
}

void DrawTerrainObject(const BlockPart& block, const int32_t* matrix, const ViewContext& ctx) {
    const int32_t points = std::min<int32_t>(block.pointCount, kMaxTransformedPoints);
    for (int32_t i = 0; i < points; ++i) {
        const ShapePoint& p = block.points[i];
        int32_t rec[6] = {p.x, p.y, p.z, p.u, p.v, 0};
        TransformVertices(rec, rec, 1, matrix);
        g_TransformedPoints[i] = {rec[0], rec[1], rec[2], rec[3], rec[4], rec[5]};
    }
    // A negative point count leaves an empty buffer, and the index checks then reject the faces.
    g_TransformedPointCount = std::max(points, 0);
    const OctantFaceList& faces = block.octants[ComputeViewOctant(matrix)];
    // Faces are drawn in the order of the octant's list, with no sorting here.
    for (int16_t f = 0; f < faces.count; ++f) {
        BlockFace& face = *faces.faces[f];
        // Written into the face itself, where both the culling below and FaceColour read it.
        TransformPoint(face.normal, face.transformedNormal, matrix);
        if (!(face.flags & kFaceTwoSided)) {
            if (face.count <= 0 || !face.indices) continue;
            const int16_t first = face.indices[0];
            if (first < 0 || first >= g_TransformedPointCount) continue;
            const ClipVertex& p = g_TransformedPoints[first];
            // Dot product of the eye-to-vertex vector and the normal, positive when the face looks
            // away. A vertex at depth 100 with normal (-1.0, 0, 0) gives -100 and is drawn, as is
            // an edge-on face at 0.
            const int64_t dot = int64_t(FixMul(p.depth, face.transformedNormal[0])) +
                                FixMul(p.left, face.transformedNormal[1]) +
                                FixMul(p.up, face.transformedNormal[2]);
            if (dot >= 1) continue;  // a back face
        }
        ClipList list;
        if (!GatherAndClip(face, g_TransformedPoints, g_TransformedPointCount, ctx, list)) continue;
        ProjectFace(list, g_ProjectedList, ctx, face.fillColour);
        const int32_t c = FaceColour(face, face.fillColour);
        const int32_t n = g_ProjectedCount;
        if (n < 2) {
            Line(ctx, g_ProjectedList[0], g_ProjectedList[0], Word(c));
            continue;
        }
        PolygonCopy pc(n);
        DrawPolygon(ctx.target, pc.v, n, 0x280, c, nullptr, nullptr, nullptr);
        Outline(ctx, g_ProjectedList, n, Word(c));
    }
}

bool ProjectShadowPoints(const ShapePoint* points, ClipVertex* out, int32_t count,
                         const int32_t* modelMatrix, const int32_t* viewMatrix,
                         const ViewContext& ctx) {
    // Cleared first, so that after a failure DrawShadowFace draws nothing instead of using earlier
    // points.
    g_ShadowPoints = nullptr;
    g_ShadowPointCount = 0;
    // A light at or below the horizon casts no ground shadow (and t below would divide
    // by zero at the horizon).
    if (g_Light.world[2] <= 0) return false;
    count = std::clamp<int32_t>(count, 0, kMaxTransformedPoints);
    const float lx = float(g_Light.world[0]), ly = float(g_Light.world[1]);
    const float lz = float(g_Light.world[2]);
    // Under a low light the offset can exceed an int32_t, and converting such a float is
    // undefined, so it is limited to 2^30 either way.
    auto along = [](float v) {
        return static_cast<int32_t>(std::clamp(v, -1073741824.0f, 1073741824.0f));
    };
    for (int32_t i = 0; i < count; ++i) {
        const ShapePoint& p = points[i];
        int32_t rec[6] = {p.x, p.y, p.z, 0, 0, 0};
        TransformVertices(rec, rec, 1, modelMatrix);
        // Slides the point against the light until its height is zero. At height 50 with light
        // (0.6, 0, 0.8) the shift is 50 * 0.6 / 0.8 = 37.5, cut to 37. The 16.16 scale cancels
        // out.
        const float t = float(rec[2]) / lz;
        rec[0] -= along(t * lx) + ctx.terrainEye[0];
        rec[1] -= along(t * ly) + ctx.terrainEye[1];
        // The ground is at height 0, which is minus the eye's height once positions are relative
        // to the eye, as viewMatrix needs them here.
        rec[2] = -ctx.terrainEye[2];
        TransformVertices(rec, rec, 1, viewMatrix);
        out[i] = {rec[0], rec[1], rec[2], p.u, p.v, 0};
    }
    g_ShadowPoints = out;
    g_ShadowPointCount = count;
    return true;
}

void DrawShadowFace(const BlockFace& face, const ViewContext& ctx, int32_t /*colour*/) {
    if (!g_ShadowPoints) return;
    const int64_t lit = int64_t(FixMul(face.normal[0], g_Light.world[0])) +
                        FixMul(face.normal[1], g_Light.world[1]) +
                        FixMul(face.normal[2], g_Light.world[2]);
    if (lit <= 0) return;
    ClipList list;
    if (!GatherAndClip(face, g_ShadowPoints, g_ShadowPointCount, ctx, list)) return;
    ProjectFace(list, g_ProjectedList, ctx, 0);
    const int32_t n = g_ProjectedCount;
    if (n < 3) return;
    PolygonCopy pc(n);
    DrawPolygon(ctx.target, pc.v, n, 0x080, 0, nullptr, g_ShadowMap.data(), nullptr);
}

void DrawObjectShadow(const BlockPart& part, const ViewContext& ctx, const int32_t* modelMatrix,
                      const int32_t* viewMatrix) {
    // Overwrites g_TransformedPoints, so points already transformed for the model's own faces are
    // lost and must be transformed again.
    if (!ProjectShadowPoints(part.points, g_TransformedPoints, part.pointCount, modelMatrix,
                             viewMatrix, ctx))
        return;
    g_TransformedPointCount = g_ShadowPointCount;
    for (int16_t f = 0; f < part.faceCount; ++f) DrawShadowFace(part.faces[f], ctx, 0);
}

void SetLightAngles(int32_t azimuth, int32_t elevation) {
    g_Light.azimuth = azimuth;
    g_Light.elevation = elevation;
    // The second modulo brings negative angles into 0..359: azimuth -100 gives -10, then 350. The
    // added 90 turns the cosine into -sin and the sine into cos, hence the minus sign on world[0].
    const int32_t a = ((azimuth + 90) % 360 + 360) % 360;
    const int32_t e = (elevation % 360 + 360) % 360;
    int32_t s1, c1, s2, c2;
    SinCos16(a * 182, &s1, &c1);
    SinCos16(e * 182, &s2, &c2);
    g_Light.world[0] = -FixMul(c2, c1);
    g_Light.world[1] = FixMul(c2, s1);
    g_Light.world[2] = s2;
    // The float copy is refreshed here, but g_Light.camera keeps the old direction until
    // UpdateCameraLight runs.
    for (int k = 0; k < 3; ++k) g_Light.worldF[k] = g_Light.world[k] / 65536.0f;
}

void UpdateCameraLight(const ViewContext& ctx) {
    TransformPoint(g_Light.world, g_Light.camera, ctx.viewMatrix);
}

void ProjectToScreen(int16_t depth, int16_t left, int16_t up, int16_t* sx, int16_t* sy) {
    // The depth test also protects the divisions below. In flight at depth 100, left 199 halves to
    // 99 and passes, while 200 is rejected.
    if (depth < 1 ||
        (g_FlightRunning && (Abs(left) / 2 >= depth || Abs(up) / 2 >= depth))) {
        *sx = *sy = -100;
        return;
    }
    // Uses the global camera and view context, so both must be set up for the current frame.
    const int32_t dx = g_Camera.projScale * left / depth;
    *sx = static_cast<int16_t>(g_Camera.mirror ? g_ViewContext.centreX + dx
                                               : g_ViewContext.centreX - dx);
    *sy = static_cast<int16_t>(g_ViewContext.centreY - g_Camera.projScale * up / depth);
}
