#include "render/raster.h"

#include <cstdlib>

FillSetup g_FillSetup;
PolyVertex g_ClipScratch[kRasterScratchVertices];
RasterStats g_RasterStats;

namespace {

// Where a pass goes instead of the caller's array when its output outgrows that array.
PolyVertex g_ClipSpill[kRasterScratchVertices];

uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t(-v) : uint64_t(v); }

// |dividend| / |divisor| rounded to nearest (a remainder of at least ceil(|divisor| / 2)
// rounds up), negated when exactly one of the signs is negative.
int32_t RoundedQuotient(uint64_t dividend, int32_t divisor, bool negative) {
    const uint64_t d = Magnitude(divisor);
    uint64_t q = dividend / d;
    if (dividend % d >= (d + 1) / 2) ++q;
    const uint32_t r = static_cast<uint32_t>(q);
    return static_cast<int32_t>(negative ? 0u - r : r);
}

// Clip edges in the order the passes run.
enum ClipEdge { kRight, kTop, kLeft, kBottom };

bool Inside(const PolyVertex& p, ClipEdge edge, const RenderTarget& t) {
    switch (edge) {
        case kRight: return p.x <= t.right;
        case kTop: return p.y >= t.top;
        case kLeft: return p.x >= t.left;
        case kBottom: return p.y <= t.bottom;
    }
    return true;
}

int32_t Lerp30(int32_t cur, int32_t prev, int32_t t) {
    return cur + FixMul30(prev - cur, t);
}

// The vertex on the clip line between prev and cur. Only x, y and the flagged fields are
// written; the others keep what the output slot held.
void Intersect(const PolyVertex& prev, const PolyVertex& cur, ClipEdge edge,
               const RenderTarget& target, PolyVertex& out) {
    const bool vertical = edge == kRight || edge == kLeft;
    const int32_t e = edge == kRight ? target.right
                    : edge == kLeft  ? target.left
                    : edge == kTop   ? target.top
                                     : target.bottom;
    const int32_t pc = vertical ? prev.x : prev.y;
    const int32_t cc = vertical ? cur.x : cur.y;
    const int32_t t = FixDiv30(e - cc, pc - cc);
    if (vertical) {
        out.x = e;
        out.y = Lerp30(cur.y, prev.y, t);
    } else {
        out.y = e;
        out.x = Lerp30(cur.x, prev.x, t);
    }
    if (g_FillSetup.interpolateUV) {
        out.u = Lerp30(cur.u, prev.u, t);
        out.v = Lerp30(cur.v, prev.v, t);
    }
    if (g_FillSetup.interpolateQ) out.q = Lerp30(cur.q, prev.q, t);
    if (g_FillSetup.interpolateShade) out.shade = Lerp30(cur.shade, prev.shade, t);
}

// One Sutherland-Hodgman pass into out, which has room for room records; returns the
// output count, or -1 when the output would not fit (a polygon that is not convex can gain
// a vertex for every two it has on each clip edge).
int32_t ClipPass(const PolyVertex* in, int32_t n, PolyVertex* out, int32_t room, ClipEdge edge,
                 const RenderTarget& target) {
    int32_t m = 0;
    const PolyVertex* prev = &in[n - 1];
    bool prevIn = Inside(*prev, edge, target);
    for (int32_t i = 0; i < n; ++i) {
        const PolyVertex& cur = in[i];
        const bool curIn = Inside(cur, edge, target);
        if (prevIn) {
            if (m >= room) return -1;
            out[m++] = *prev;
        }
        if (prevIn != curIn) {
            if (m >= room) return -1;
            Intersect(*prev, cur, edge, target, out[m++]);
        }
        prev = &cur;
        prevIn = curIn;
    }
    return m;
}

int Dispatch(const RenderTarget* target, const PolyVertex* vertices, int32_t count,
             int32_t mode, int32_t colour, const RasterTexture* texture, const uint8_t* table,
             const uint8_t* ramp) {
    FillSetup& s = g_FillSetup;
    s.stride = target->bitmap->lastColumn + 1;
    s.rowBase = target->bitmap->bits;
    s.clipLeft = target->left;
    s.clipRight = target->right;
    s.vertices = vertices;
    s.vertexCount = count;
    s.colour = colour;
    s.texture = texture;
    s.table = table;
    s.ramp = ramp;
    return g_FillRoutines[mode]();
}

bool KnownMode(int32_t mode) {
    if (mode >= 0 && mode < kRenderModeCount && g_FillRoutines[mode]) return true;
    ++g_RasterStats.unknownModes;
    return false;
}

}  // namespace

int32_t FixDiv30(int32_t a, int32_t b) {
    return RoundedQuotient(Magnitude(a) << 30, b, (a < 0) != (b < 0));
}

int32_t FixMul30(int32_t a, int32_t b) {
    const int64_t p = int64_t(a) * b + (int64_t(1) << 29);
    return static_cast<int32_t>(p >> 30);
}

void SetDitherOffsets(int32_t first, int32_t second) {
    g_FillSetup.dither[0] = first;
    g_FillSetup.dither[1] = second;
}

int DrawPolygon(const RenderTarget* target, PolyVertex* vertices, int32_t count, int32_t mode,
                int32_t colour, const RasterTexture* texture, const uint8_t* table,
                const uint8_t* ramp) {
    if (count > kRasterMaxVertices) {
        ++g_RasterStats.refusedCalls;
        return 0;
    }
    // Outcodes of all vertices together.
    int codes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const PolyVertex& p = vertices[i];
        if (p.x > target->right) codes |= 8;
        if (p.x < target->left) codes |= 4;
        if (p.y > target->bottom) codes |= 2;
        if (p.y < target->top) codes |= 1;
    }
    const PolyVertex* list = vertices;
    if (codes != 0 && count > 0) {
        g_FillSetup.interpolateUV = ModeReadsUV(mode);
        g_FillSetup.interpolateQ = ModeReadsQ(mode);
        g_FillSetup.interpolateShade = ModeReadsShade(mode);
        static constexpr struct { int bit; ClipEdge edge; } kPasses[] = {
            {8, kRight}, {1, kTop}, {4, kLeft}, {2, kBottom}};
        // The passes alternate between the scratch list and the caller's array, which has
        // room for count + 4 records; a pass that would outgrow it goes to the spill list,
        // which then takes the caller's array's turn.
        PolyVertex* other = vertices;
        int32_t otherRoom = count + 4;
        PolyVertex* in = vertices;
        for (const auto& pass : kPasses) {
            if (!(codes & pass.bit)) continue;
            const bool toScratch = in != g_ClipScratch;
            PolyVertex* out = toScratch ? g_ClipScratch : other;
            int32_t n = ClipPass(in, count, out, toScratch ? kRasterScratchVertices : otherRoom, pass.edge, *target);
            if (n < 0 && out == vertices) {
                other = out = g_ClipSpill;
                otherRoom = kRasterScratchVertices;
                n = ClipPass(in, count, out, otherRoom, pass.edge, *target);
            }
            if (n < 0) {
                ++g_RasterStats.refusedCalls;
                return 0;
            }
            count = n;
            if (count == 0) return 0;
            in = out;
        }
        list = in;
    }
    if (count < 3) return count;
    if (!KnownMode(mode)) return 0;
    return Dispatch(target, list, count, mode, colour, texture, table, ramp);
}

