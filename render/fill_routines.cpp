// The fill routines of g_FillRoutines, generated from the render-mode word: one edge walker
// and one span rule, instantiated per mode, so that no span loop tests the mode.
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/projection_divide.h"
#include "render/raster.h"

namespace {

// What a render-mode word asks of the edge walker and the span writer.
template <int Mode>
struct ModeTraits {
    static constexpr bool kTextured = (Mode & 0x400) != 0;
    static constexpr bool kPerspective = kTextured && (Mode & 0x200) != 0;
    static constexpr int kZeroRule = kTextured ? (Mode & 7) : 0;
    static constexpr bool kWrapSub = kTextured && (Mode & 0x008) != 0;
    static constexpr bool kWrapMask = kTextured && (Mode & 0x010) != 0;
    static constexpr bool kDouble = kTextured && (Mode & 0x020) != 0;
    static constexpr bool kShadePass = kTextured && (Mode & 0x040) != 0;
    static constexpr bool kColourMap = kTextured && (Mode & 0x080) != 0;
    // Untextured kinds.
    static constexpr bool kShadeExisting = Mode == 0x040;
    static constexpr bool kMapExisting = Mode == 0x080;
    static constexpr bool kShadeColour = Mode == 0x240;
    static constexpr bool kFlat = Mode == 0x280;
    static constexpr bool kRamp = Mode == 0x2C0;
    static constexpr bool kGouraud = Mode == 0x300;
    // The span needs the interpolated shade.
    static constexpr bool kShadeSpan = kShadeExisting || kShadeColour || kRamp || kGouraud ||
                                       kShadePass || kZeroRule == 7;
    // The tables the mode reads.
    static constexpr bool kNeedsTable =
        kShadeExisting || kMapExisting || kShadeColour || kShadePass || kColourMap;
    static constexpr bool kNeedsRamp = kRamp;
};

// Attributes carried down an edge.
struct EdgeWalker {
    int index = 0;      // current end vertex
    int32_t rows = 0;   // rows left on the edge
    int32_t x = 0, dx = 0;
    int32_t shade = 0, dshade = 0;
    int32_t u = 0, du = 0, v = 0, dv = 0, q = 0, dq = 0;
};

int32_t StepOf(int32_t from, int32_t to, int32_t dy) {
    return static_cast<int32_t>((int64_t(to) - from) / dy);
}

template <typename T>
void SetUpEdge(EdgeWalker& w, const PolyVertex& a, const PolyVertex& b, int32_t dy) {
    w.rows = dy;
    w.x = static_cast<int32_t>(uint32_t(a.x) << 16) + 32768;
    w.dx = static_cast<int32_t>((int64_t(b.x) - a.x) * 65536 / dy);
    if constexpr (T::kShadeSpan) {
        w.shade = a.shade;
        w.dshade = StepOf(a.shade, b.shade, dy);
    }
    if constexpr (T::kTextured) {
        w.u = a.u;
        w.du = StepOf(a.u, b.u, dy);
        w.v = a.v;
        w.dv = StepOf(a.v, b.v, dy);
    }
    if constexpr (T::kPerspective) {
        w.q = a.q;
        w.dq = StepOf(a.q, b.q, dy);
    }
}

template <typename T>
inline void StepEdge(EdgeWalker& w) {
    w.x += w.dx;
    if constexpr (T::kShadeSpan) w.shade += w.dshade;
    if constexpr (T::kTextured) {
        w.u += w.du;
        w.v += w.dv;
    }
    if constexpr (T::kPerspective) w.q += w.dq;
}

// Per-polygon values the span writers read.
struct SpanContext {
    uint8_t* row = nullptr;
    int32_t left = 0, right = -1;  // the clip rectangle's columns
    int32_t d0 = 0, d1 = 0;  // working dither pair, exchanged after every row
    const uint8_t* const* texRows = nullptr;
    // Texel (c, r) is texBase[r * pitch + c] when the rows lie evenly spaced and every such
    // offset fits 16 bits (see PackedTexels); otherwise texBase is null and the row table is
    // read.
    const uint8_t* texBase = nullptr;
    uint32_t pitch = 0;
    uint64_t faceWord = 0;  // the face colour in every byte
    uint32_t wrapW = 0, wrapH = 0;  // size (one subtraction) or size - 1 (mask)
    uint32_t lastC = 0, lastR = 0;  // last column and row, for the unwrapped modes
    uint8_t faceColour = 0;
    uint8_t flatColour = 0;
    const uint8_t* table = nullptr;
    const uint8_t* ramp = nullptr;
    uint32_t colour = 0;
};

// Shaded span: the shade advances once per pixel pair; even pixels use d0, odd ones d1.
// Level(L) turns the level (and the pixel's current value) into the colour written.
template <typename Write>
inline void ShadeSpan(uint8_t* p, int32_t n, int32_t c0, int32_t c1, int32_t d0, int32_t d1,
                      Write write) {
    int32_t pairs = (n - 1) / 2;
    if (pairs == 0) pairs = 1;
    const int32_t s = (c1 - c0) / pairs;
    int32_t a0 = c0 + d0, a1 = c0 + d1;
    int32_t j = 0;
    for (; j + 1 < n; j += 2) {
        write(p + j, static_cast<uint8_t>(a0 >> 16));
        write(p + j + 1, static_cast<uint8_t>(a1 >> 16));
        a0 += s;
        a1 += s;
    }
    if (j < n) write(p + j, static_cast<uint8_t>(a0 >> 16));
}

// The same for colours that do not depend on the pixel already there: each pair of
// pixels is one 16-bit store.
template <typename Colour>
inline void ShadeSpanStore(uint8_t* p, int32_t n, int32_t c0, int32_t c1, int32_t d0,
                           int32_t d1, Colour colour) {
    int32_t pairs = (n - 1) / 2;
    if (pairs == 0) pairs = 1;
    const int32_t s = (c1 - c0) / pairs;
    int32_t a0 = c0 + d0, a1 = c0 + d1;
    int32_t j = 0;
    // Two pairs per 32-bit store, then the last pair.
    const int32_t s2 = 2 * s;
    int32_t b0 = a0 + s, b1 = a1 + s;
    for (; j + 3 < n; j += 4) {
        const uint32_t quad = uint32_t(colour(static_cast<uint8_t>(a0 >> 16))) |
                              uint32_t(colour(static_cast<uint8_t>(a1 >> 16))) << 8 |
                              uint32_t(colour(static_cast<uint8_t>(b0 >> 16))) << 16 |
                              uint32_t(colour(static_cast<uint8_t>(b1 >> 16))) << 24;
        std::memcpy(p + j, &quad, 4);
        a0 += s2;
        a1 += s2;
        b0 += s2;
        b1 += s2;
    }
    for (; j + 1 < n; j += 2) {
        const uint16_t pair = static_cast<uint16_t>(
            colour(static_cast<uint8_t>(a0 >> 16)) | colour(static_cast<uint8_t>(a1 >> 16)) << 8);
        std::memcpy(p + j, &pair, 2);
        a0 += s;
        a1 += s;
    }
    if (j < n) p[j] = colour(static_cast<uint8_t>(a0 >> 16));
}

#if defined(__SSE2__)
// Sixteen Gouraud pixels from four level vectors: byte b of lane i is the level (bits 16..23)
// of lane i of vector b.
inline void StoreLevels16(uint8_t* q, __m128i e, __m128i f, __m128i g, __m128i h) {
    const __m128i b0 = _mm_and_si128(_mm_srli_epi32(e, 16), _mm_set1_epi32(0xFF));
    const __m128i b1 = _mm_and_si128(_mm_srli_epi32(f, 8), _mm_set1_epi32(0xFF00));
    const __m128i b2 = _mm_and_si128(g, _mm_set1_epi32(0xFF0000));
    const __m128i b3 = _mm_and_si128(_mm_slli_epi32(h, 8), _mm_set1_epi32(int32_t(0xFF000000u)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3)));
}
#endif

// The same with the shade itself as the colour (Gouraud): sixteen pixels per vector store.
inline void GouraudSpan(uint8_t* p, int32_t n, int32_t c0, int32_t c1, int32_t d0, int32_t d1) {
    int32_t pairs = (n - 1) / 2;
    if (pairs == 0) pairs = 1;
    const uint32_t s = static_cast<uint32_t>((c1 - c0) / pairs);
    const uint32_t a0 = uint32_t(c0) + uint32_t(d0), a1 = uint32_t(c0) + uint32_t(d1);
    // The level of pixel m is bits 16..23 of this.
    auto level = [a0, a1, s](int32_t m) { return ((m & 1) ? a1 : a0) + uint32_t(m >> 1) * s; };
#if defined(__SSE2__)
    if (n >= 16) {
        // Pixel m + 4i + b is lane i of vector b: level(m + b) plus 2i steps.
        const __m128i lanes = _mm_set_epi32(int32_t(6 * s), int32_t(4 * s), int32_t(2 * s), 0);
        auto vector = [&](int32_t m) { return _mm_add_epi32(_mm_set1_epi32(int32_t(level(m))), lanes); };
        __m128i e = vector(0), f = vector(1), g = vector(2), h = vector(3);
        const __m128i step = _mm_set1_epi32(int32_t(8 * s));
        int32_t j = 0;
        for (; n - j >= 16; j += 16) {
            StoreLevels16(p + j, e, f, g, h);
            e = _mm_add_epi32(e, step);
            f = _mm_add_epi32(f, step);
            g = _mm_add_epi32(g, step);
            h = _mm_add_epi32(h, step);
        }
        // The last pixels: the last 16 again, rewriting some with the values they have.
        if (j < n) {
            const int32_t m = n - 16;
            StoreLevels16(p + m, vector(m), vector(m + 1), vector(m + 2), vector(m + 3));
        }
        return;
    }
#endif
    for (int32_t j = 0; j < n; ++j) p[j] = static_cast<uint8_t>(level(j) >> 16);
}

// One texture sample at 16.16 (u, v), translated and addressed as the mode says.
template <typename T>
inline uint8_t Sample(const SpanContext& k, int32_t u, int32_t v) {
    uint32_t c = static_cast<uint32_t>(u >> 16);
    uint32_t r = static_cast<uint32_t>(v >> 16);
    if constexpr (T::kWrapMask) {
        c &= k.wrapW;
        r &= k.wrapH;
    } else {
        if constexpr (T::kWrapSub) {
            if (c >= k.wrapW) c -= k.wrapW;
            if (r >= k.wrapH) r -= k.wrapH;
        }
        // Coordinates that the caller let stray beyond the texture read its edge.
        if (c > k.lastC) c = k.lastC;
        if (r > k.lastR) r = k.lastR;
    }
    uint8_t t = k.texRows[r][c];
    if constexpr (T::kColourMap) t = k.table[t];
    return t;
}

template <typename T>
inline void Put(const SpanContext& k, uint8_t* p, uint8_t t) {
    if constexpr (T::kZeroRule == 0) {
        *p = t;
    } else if constexpr (T::kZeroRule == 2) {
        *p = t ? t : k.faceColour;
    } else {
        if (t) *p = t;
    }
}

// Four samples at a time: the 16.16 coordinates of four pixels in the lanes of one
// vector turn into texel columns or rows as the mode says; then the texels are fetched one
// by one and gathered into a word, which is written with the mode's zero rule.
using U32x4 = uint32_t __attribute__((vector_size(16)));
using I32x4 = int32_t __attribute__((vector_size(16)));
using U64x2 = uint64_t __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "words are assembled first pixel lowest");

inline U32x4 Splat(uint32_t x) { return U32x4{x, x, x, x}; }

// Lanes x, x + d, x + 2d, x + 3d (modulo 2^32, as repeated 32-bit additions give).
inline U32x4 Ramp4(uint32_t x, uint32_t d) { return U32x4{x, x + d, x + 2 * d, x + 3 * d}; }

// The texel column (or row) of four 16.16 coordinates; wrap is the mode's size or mask,
// last the last column (or row).
template <typename T>
inline U32x4 TexelLanes(U32x4 coord, U32x4 wrap, U32x4 last) {
    U32x4 c = reinterpret_cast<U32x4>(reinterpret_cast<I32x4>(coord) >> 16);
    if constexpr (T::kWrapMask) {
        c &= wrap;
    } else {
        if constexpr (T::kWrapSub) c -= reinterpret_cast<U32x4>(c >= wrap) & wrap;
        c = c > last ? last : c;
    }
    return c;
}
template <typename T>
inline U32x4 TexelLanes(U32x4 coord, uint32_t wrap, uint32_t last) {
    return TexelLanes<T>(coord, Splat(wrap), Splat(last));
}

// The offsets of the texels of four pixels in a packed texture. Column and row go into the
// low and high halves of each lane and one multiply-add of 16-bit pairs gives
// column + row * pitch; the multiply-add takes the halves as signed, but the low 16 bits of
// its result, which are all an offset below 2^16 has, come out the same either way.
template <typename T>
inline U32x4 Offsets4(const SpanContext& k, U32x4 U, U32x4 V) {
    U32x4 w;
    if constexpr (T::kWrapMask) {
        // Column: the low half of u >> 16 under the width mask; row: the high half of v under
        // the height mask (both masks are below 2^16, see PackedTexels).
        w = ((U >> 16) | (V & Splat(0xFFFF0000u))) & Splat(k.wrapW | k.wrapH << 16);
    } else {
        w = TexelLanes<T>(U, k.wrapW, k.lastC) | TexelLanes<T>(V, k.wrapH, k.lastR) << 16;
    }
#if defined(__SSE2__)
    return reinterpret_cast<U32x4>(
        _mm_madd_epi16(reinterpret_cast<__m128i>(w), reinterpret_cast<__m128i>(Splat(1u | k.pitch << 16))));
#else
    return (w & Splat(0xFFFF)) + (w >> 16) * Splat(k.pitch);
#endif
}

// Four texels, first in the lowest byte, translated when the mode says so.
template <typename T>
inline uint32_t Translated(const SpanContext& k, uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3) {
    if constexpr (T::kColourMap) {
        t0 = k.table[t0];
        t1 = k.table[t1];
        t2 = k.table[t2];
        t3 = k.table[t3];
    }
    return t0 | t1 << 8 | t2 << 16 | t3 << 24;
}

// Four texels of a packed texture at the given offsets (of which the multiply-add's low 16
// bits are read).
template <typename T>
inline uint32_t FetchPacked4(const SpanContext& k, U32x4 offsets) {
    const uint8_t* b = k.texBase;
#if defined(__SSE2__)
    const __m128i i = reinterpret_cast<__m128i>(offsets);
    return Translated<T>(k, b[_mm_extract_epi16(i, 0)], b[_mm_extract_epi16(i, 2)],
                         b[_mm_extract_epi16(i, 4)], b[_mm_extract_epi16(i, 6)]);
#else
    return Translated<T>(k, b[offsets[0]], b[offsets[1]], b[offsets[2]], b[offsets[3]]);
#endif
}

// Four texels at (c, r) through the row table.
template <typename T>
inline uint32_t FetchRows4(const SpanContext& k, U32x4 c, U32x4 r) {
    const U64x2 cc = reinterpret_cast<U64x2>(c), rr = reinterpret_cast<U64x2>(r);
    const uint64_t c01 = cc[0], c23 = cc[1], r01 = rr[0], r23 = rr[1];
    return Translated<T>(k, k.texRows[uint32_t(r01)][uint32_t(c01)], k.texRows[r01 >> 32][c01 >> 32],
                         k.texRows[uint32_t(r23)][uint32_t(c23)], k.texRows[r23 >> 32][c23 >> 32]);
}

template <typename T, bool kPacked>
inline uint32_t Fetch4(const SpanContext& k, U32x4 U, U32x4 V) {
    if constexpr (kPacked) {
        return FetchPacked4<T>(k, Offsets4<T>(k, U, V));
    } else {
        return FetchRows4<T>(k, TexelLanes<T>(U, k.wrapW, k.lastC), TexelLanes<T>(V, k.wrapH, k.lastR));
    }
}

// Eight texels written under the mode's zero rule: zero bytes keep the pixel (transparent)
// or take the face colour.
template <typename T>
inline void Put8(const SpanContext& k, uint8_t* p, uint64_t t) {
    if constexpr (T::kZeroRule != 0) {
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        // 0xFF in each byte of t that is not zero, 0x00 in the others.
        const uint64_t set = (((((t & kLow7) + kLow7) | t) & ~kLow7) >> 7) * 0xFF;
        uint64_t under;
        if constexpr (T::kZeroRule == 2) under = k.faceWord;
        else std::memcpy(&under, p, 8);
        t = (t & set) | (under & ~set);
    }
    std::memcpy(p, &t, 8);
}

// Each of four texels twice.
inline uint64_t Doubled(uint32_t t4) {
    uint64_t x = t4;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    x = (x | x << 8) & 0x00FF00FF00FF00FFull;
    return x | x << 8;
}

// The leading whole groups of 8 pixels of a run; returns the pixels written and advances
// (u, v) past them.
template <typename T, bool kPacked>
[[gnu::always_inline]] inline int32_t TextureGroups(const SpanContext& k, uint8_t* p, int32_t count, uint32_t& u,
                             uint32_t& v, uint32_t du, uint32_t dv) {
    int32_t j = 0;
    if constexpr (T::kDouble) {
        const uint32_t du2 = 2 * du, dv2 = 2 * dv;
        U32x4 U = Ramp4(u, du2), V = Ramp4(v, dv2);
        const U32x4 stepU = Splat(4 * du2), stepV = Splat(4 * dv2);
        for (; count - j >= 8; j += 8) {
            const uint32_t t = Fetch4<T, kPacked>(k, U, V);
            Put8<T>(k, p + j, Doubled(t));
            U += stepU;
            V += stepV;
        }
    } else {
        U32x4 U0 = Ramp4(u, du), V0 = Ramp4(v, dv);
        U32x4 U1 = U0 + Splat(4 * du), V1 = V0 + Splat(4 * dv);
        const U32x4 stepU = Splat(8 * du), stepV = Splat(8 * dv);
        for (; count - j >= 8; j += 8) {
            const uint32_t lo = Fetch4<T, kPacked>(k, U0, V0);
            const uint32_t hi = Fetch4<T, kPacked>(k, U1, V1);
            Put8<T>(k, p + j, uint64_t(lo) | uint64_t(hi) << 32);
            U0 += stepU;
            V0 += stepV;
            U1 += stepU;
            V1 += stepV;
        }
    }
    u += uint32_t(j) * du;
    v += uint32_t(j) * dv;
    return j;
}

// Samples count pixels from (u, v) stepping by (du, dv), double-width groups of 8 while at
// least 8 pixels remain when the mode asks for them, and leaves (u, v) past the last pixel.
// Whole groups of 8 go through the word loop; the rest pixel by pixel. k is the span's local
// copy of the context: byte stores may alias anything, and a local keeps the loops free of
// reloads.
template <typename T>
[[gnu::always_inline]] inline void TextureRun(const SpanContext& k, uint8_t* p, int32_t count,
                                              int32_t& uRef, int32_t& vRef, int32_t du, int32_t dv) {
    uint32_t u = static_cast<uint32_t>(uRef), v = static_cast<uint32_t>(vRef);
    int32_t j = 0;
    if (count >= 8) {
        j = k.texBase ? TextureGroups<T, true>(k, p, count, u, v, uint32_t(du), uint32_t(dv))
                      : TextureGroups<T, false>(k, p, count, u, v, uint32_t(du), uint32_t(dv));
    }
    for (; j < count; ++j) {
        Put<T>(k, p + j, Sample<T>(k, static_cast<int32_t>(u), static_cast<int32_t>(v)));
        u += uint32_t(du);
        v += uint32_t(dv);
    }
    uRef = static_cast<int32_t>(u);
    vRef = static_cast<int32_t>(v);
}

// Whole 16-pixel runs of a perspective span, single-width modes: run b ends where the
// coordinates (ends[2b], ends[2b + 1]) lie, and its pixels step evenly from the run's start towards
// them, as TextureRun steps them. The lanes of the two 8-pixel groups of a run are built in
// vector registers from the run's steps alone, so that a run costs little more than its
// texels. (uRef, vRef) start at the first run and are left past the last.
template <typename T, bool kPacked>
[[gnu::always_inline]] inline void PerspectiveRuns(const SpanContext& k, uint8_t* p, int32_t runs,
                                                   const int32_t* ends, int32_t& uRef, int32_t& vRef) {
    static_assert(!T::kDouble);
    // Lanes 0 and 2 carry u, lanes 1 and 3 carry v.
    U32x4 uv = {uint32_t(uRef), uint32_t(vRef), uint32_t(uRef), uint32_t(vRef)};
    const U32x4 highLanes = {0, 0, ~0u, ~0u};
    for (int32_t b = 0; b < runs; ++b, p += 16) {
        uint64_t pair;
        std::memcpy(&pair, ends + 2 * b, 8);
        const U32x4 end = reinterpret_cast<U32x4>(U64x2{pair, pair});
        // The per-pixel steps (du, dv, du, dv): the difference modulo 2^32, shifted as a
        // signed value.
        const U32x4 d = reinterpret_cast<U32x4>(reinterpret_cast<I32x4>(end - uv) >> 4);
        const U32x4 du = Splat(d[0]);
        const U32x4 dv = Splat(d[1]);
        // {0, d, 2d, 3d}: d in lanes 1 and 3, plus 2d in lanes 2 and 3.
        const U32x4 rampU = (du & U32x4{0, ~0u, 0, ~0u}) + ((du + du) & highLanes);
        const U32x4 rampV = (dv & U32x4{0, ~0u, 0, ~0u}) + ((dv + dv) & highLanes);
        U32x4 U0 = Splat(uv[0]) + rampU;
        U32x4 V0 = Splat(uv[1]) + rampV;
        U32x4 U1 = U0 + (du << 2), V1 = V0 + (dv << 2);
        for (int g = 0; g < 2; ++g) {
            const uint32_t lo = Fetch4<T, kPacked>(k, U0, V0);
            const uint32_t hi = Fetch4<T, kPacked>(k, U1, V1);
            Put8<T>(k, p + 8 * g, uint64_t(lo) | uint64_t(hi) << 32);
            U0 += du << 3;
            V0 += dv << 3;
            U1 += du << 3;
            V1 += dv << 3;
        }
        uv += d << 4;
    }
    uRef = int32_t(uv[0]);
    vRef = int32_t(uv[1]);
}

#if defined(__SSE2__)
// The packed-texture offsets of four pixels whose coordinates come in pairs: a holds
// (u, v, u, v) of the first two, b of the other two. The columns and rows, all below 2^16
// (see PackedTexels), are packed to 16-bit halves, column low and row high in each lane,
// through the signed pack (with a bias where the values may reach 2^15); one multiply-add
// then gives column + row * pitch as in Offsets4. wrap holds the packed masks in mask
// modes, the sizes in (column, row) lanes in the others.
template <typename T>
inline U32x4 PairOffsets4(U32x4 a, U32x4 b, U32x4 wrap, U32x4 last, __m128i madd) {
    __m128i w;
    if constexpr (T::kWrapMask) {
        // The whole parts (u >> 16) fit the signed pack as they are; the masks, below 2^16,
        // apply to the packed halves.
        const __m128i ca = _mm_srai_epi32(reinterpret_cast<__m128i>(a), 16);
        const __m128i cb = _mm_srai_epi32(reinterpret_cast<__m128i>(b), 16);
        w = _mm_and_si128(_mm_packs_epi32(ca, cb), reinterpret_cast<__m128i>(wrap));
    } else {
        const __m128i bias = _mm_set1_epi32(0x8000);
        const __m128i ca = _mm_sub_epi32(reinterpret_cast<__m128i>(TexelLanes<T>(a, wrap, last)), bias);
        const __m128i cb = _mm_sub_epi32(reinterpret_cast<__m128i>(TexelLanes<T>(b, wrap, last)), bias);
        w = _mm_xor_si128(_mm_packs_epi32(ca, cb), _mm_set1_epi16(int16_t(-0x8000)));
    }
    return reinterpret_cast<U32x4>(_mm_madd_epi16(w, madd));
}

// PerspectiveRuns for a packed texture: u and v share the lanes of one vector, two pixels
// to a vector, so that a run's lanes are a few additions of its steps.
template <typename T>
[[gnu::always_inline]] inline void PerspectiveRunsPacked(const SpanContext& k, uint8_t* p, int32_t runs,
                                                         const int32_t* ends, int32_t& uRef, int32_t& vRef) {
    static_assert(!T::kDouble);
    U32x4 uv = {uint32_t(uRef), uint32_t(vRef), uint32_t(uRef), uint32_t(vRef)};
    // Mask modes apply the masks to packed halves (column low, row high); the others to
    // (column, row) lanes.
    const U32x4 wrap = T::kWrapMask ? Splat(k.wrapW | k.wrapH << 16) : U32x4{k.wrapW, k.wrapH, k.wrapW, k.wrapH};
    const U32x4 last = {k.lastC, k.lastR, k.lastC, k.lastR};
    const __m128i madd = _mm_set1_epi32(int32_t(1u | k.pitch << 16));
    const U32x4 second = {0, 0, ~0u, ~0u};
    for (int32_t b = 0; b < runs; ++b, p += 16) {
        uint64_t pair;
        std::memcpy(&pair, ends + 2 * b, 8);
        const U32x4 end = reinterpret_cast<U32x4>(U64x2{pair, pair});
        // (du, dv, du, dv) as in PerspectiveRuns.
        const U32x4 d = reinterpret_cast<U32x4>(reinterpret_cast<I32x4>(end - uv) >> 4);
        const U32x4 d2 = d + d;
        U32x4 a = uv + (d & second);
        for (int g = 0; g < 2; ++g) {
            const U32x4 b0 = a + d2, a1 = b0 + d2, b1 = a1 + d2;
            const uint32_t lo = FetchPacked4<T>(k, PairOffsets4<T>(a, b0, wrap, last, madd));
            const uint32_t hi = FetchPacked4<T>(k, PairOffsets4<T>(a1, b1, wrap, last, madd));
            Put8<T>(k, p + 8 * g, uint64_t(lo) | uint64_t(hi) << 32);
            a = b1 + d2;
        }
        uv += d << 4;
    }
    uRef = int32_t(uv[0]);
    vRef = int32_t(uv[1]);
}
#endif


// The perspective coordinates at the ends of `count` runs, interleaved (u, v) in ends: run b
// ends at the numerators (nu, nv) and weight q advanced b + 1 times by (su, sv, sq), each
// addition modulo 2^32 as in the edge walk; (nu, nv, q) are left advanced count times. Two
// runs take one step: their four quotients come from two divisions of the same kind as
// PerspectivePair's (nu / (q / 2^30) is the same correctly rounded double as
// nu * 2^30 / q), and any quotient the fast test does not take goes through
// PerspectivePair itself.
[[gnu::noinline]] void PerspectiveEnds(uint32_t& nu, uint32_t& nv, uint32_t& q, int32_t su, int32_t sv, int32_t sq,
                            int32_t count, int32_t* ends) {
    int32_t b = 0;
#if defined(__SSE2__)
    const uint32_t u1 = nu + uint32_t(su), v1 = nv + uint32_t(sv), q1 = q + uint32_t(sq);
    __m128i num = _mm_set_epi32(int32_t(v1 + uint32_t(sv)), int32_t(u1 + uint32_t(su)), int32_t(v1), int32_t(u1));
    __m128i wq = _mm_set_epi32(0, 0, int32_t(q1 + uint32_t(sq)), int32_t(q1));
    const __m128i stepNum = _mm_set_epi32(int32_t(2u * uint32_t(sv)), int32_t(2u * uint32_t(su)),
                                          int32_t(2u * uint32_t(sv)), int32_t(2u * uint32_t(su)));
    const __m128i stepQ = _mm_set_epi32(0, 0, int32_t(2u * uint32_t(sq)), int32_t(2u * uint32_t(sq)));
    const __m128d one = _mm_set1_pd(1.0), scale = _mm_set1_pd(0x1p-30), lowest = _mm_set1_pd(-0x1p31);
    const __m128i half = _mm_set1_epi32(32768);
    for (; count - b >= 2; b += 2) {
        // A weight below 1 counts as 1.
        const __m128d w = _mm_mul_pd(_mm_max_pd(_mm_cvtepi32_pd(wq), one), scale);
        const __m128d d0 = _mm_div_pd(_mm_cvtepi32_pd(num), _mm_unpacklo_pd(w, w));
        const __m128d d1 = _mm_div_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(num, 0xEE)), _mm_unpackhi_pd(w, w));
        const __m128i t0 = _mm_cvttpd_epi32(d0), t1 = _mm_cvttpd_epi32(d1);
        // PerspectivePair's test: below 2^31 in size and not whole. A quotient out of range
        // converts to -2^31, which the second comparison turns away (with the in-range ones
        // that truncate to -2^31, left to PerspectivePair as well).
        const __m128d back0 = _mm_cvtepi32_pd(t0), back1 = _mm_cvtepi32_pd(t1);
        const __m128d ok0 = _mm_and_pd(_mm_cmpneq_pd(back0, d0), _mm_cmpneq_pd(back0, lowest));
        const __m128d ok1 = _mm_and_pd(_mm_cmpneq_pd(back1, d1), _mm_cmpneq_pd(back1, lowest));
        if (_mm_movemask_pd(_mm_and_pd(ok0, ok1)) == 3) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(ends + 2 * b),
                             _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), half));
        } else {
            // The same quotients through the remainder check, as PerspectivePair takes them.
            alignas(16) int32_t n[4], qs[4];
            alignas(16) double d[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(n), num);
            _mm_store_si128(reinterpret_cast<__m128i*>(qs), wq);
            _mm_store_pd(d, d0);
            _mm_store_pd(d + 2, d1);
            for (int i = 0; i < 4; ++i) {
                const int64_t weight = qs[i / 2] < 1 ? 1 : qs[i / 2];
                ends[2 * b + i] = CoordinateOf(CorrectedQuotient(int64_t(n[i]) * (int64_t(1) << 30), weight, d[i]));
            }
        }
        num = _mm_add_epi32(num, stepNum);
        wq = _mm_add_epi32(wq, stepQ);
    }
    nu += uint32_t(b) * uint32_t(su);
    nv += uint32_t(b) * uint32_t(sv);
    q += uint32_t(b) * uint32_t(sq);
#endif
    for (; b < count; ++b) {
        nu += uint32_t(su);
        nv += uint32_t(sv);
        q += uint32_t(sq);
        PerspectivePair(int32_t(nu), int32_t(nv), int32_t(q), ends[2 * b], ends[2 * b + 1]);
    }
}

// a - b modulo 2^32.
inline int32_t Difference(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

template <typename T>
inline void Span(SpanContext& k, const EdgeWalker& l, const EdgeWalker& r) {
    int32_t x0 = l.x >> 16, x1 = r.x >> 16;
    if (x0 < k.left) x0 = k.left;
    if (x1 > k.right) x1 = k.right;
    if (x1 < x0) return;
    const int32_t n = x1 - x0 + 1;
    uint8_t* p = k.row + x0;
    if constexpr (T::kFlat) {
        std::memset(p, k.flatColour, static_cast<size_t>(n));
    } else if constexpr (T::kMapExisting) {
        const uint8_t* map = k.table;
        for (int32_t j = 0; j < n; ++j) p[j] = map[p[j]];
    } else if constexpr (T::kShadeExisting) {
        const uint8_t* tab = k.table;
        ShadeSpan(p, n, l.shade, r.shade, k.d0, k.d1,
                  [tab](uint8_t* q, uint8_t lv) { *q = tab[lv * 256 + *q]; });
    } else if constexpr (T::kShadeColour) {
        const uint8_t* tab = k.table + (k.colour & 0xFF);
        ShadeSpanStore(p, n, l.shade, r.shade, k.d0, k.d1,
                       [tab](uint8_t lv) { return tab[lv * 256]; });
    } else if constexpr (T::kRamp) {
        const uint8_t* ramp = k.ramp;
        ShadeSpanStore(p, n, l.shade, r.shade, k.d0, k.d1,
                       [ramp](uint8_t lv) { return ramp[lv]; });
    } else if constexpr (T::kGouraud) {
        GouraudSpan(p, n, l.shade, r.shade, k.d0, k.d1);
    } else {
        static_assert(T::kTextured);
        if constexpr (T::kZeroRule == 7) GouraudSpan(p, n, l.shade, r.shade, k.d0, k.d1);
        const SpanContext c = k;
        if constexpr (!T::kPerspective) {
            const int32_t du = (r.u - l.u) / n, dv = (r.v - l.v) / n;
            int32_t u = l.u + 32768, v = l.v + 32768;
            TextureRun<T>(c, p, n, u, v, du, dv);
        } else {
            const int32_t su = 16 * ((r.u - l.u) / n), sv = 16 * ((r.v - l.v) / n);
            const int32_t sq = 16 * ((r.q - l.q) / n);
            uint32_t pu = uint32_t(l.u), pv = uint32_t(l.v), pq = uint32_t(l.q);
            int32_t u, v;
            PerspectivePair(l.u, l.v, l.q, u, v);
            int32_t j = 0;
            // The coordinates at the end of each 16-pixel run are worked out for a batch of
            // runs before the batch is textured: the divisions then follow one another
            // through the divider instead of holding up the texturing behind each one.
            constexpr int32_t kBatch = 32;
            for (int32_t runs = n / 16; runs > 0;) {
                const int32_t batch = runs < kBatch ? runs : kBatch;
                int32_t ends[2 * kBatch];
                PerspectiveEnds(pu, pv, pq, su, sv, sq, batch, ends);
                if constexpr (T::kDouble) {
                    for (int32_t b = 0; b < batch; ++b, j += 16) {
                        const int32_t du = Difference(ends[2 * b], u) >> 4;
                        const int32_t dv = Difference(ends[2 * b + 1], v) >> 4;
                        TextureRun<T>(c, p + j, 16, u, v, du, dv);
                    }
                } else {
#if defined(__SSE2__)
                    if (c.texBase) PerspectiveRunsPacked<T>(c, p + j, batch, ends, u, v);
#else
                    if (c.texBase) PerspectiveRuns<T, true>(c, p + j, batch, ends, u, v);
#endif
                    else PerspectiveRuns<T, false>(c, p + j, batch, ends, u, v);
                    j += 16 * batch;
                }
                runs -= batch;
            }
            const int32_t rest = n % 16;
            if (rest) {
                int32_t ur, vr;
                PerspectivePair(r.u, r.v, r.q, ur, vr);
                TextureRun<T>(c, p + j, rest, u, v, Difference(ur, u) / rest, Difference(vr, v) / rest);
            }
        }
        if constexpr (T::kShadePass) {
            const uint8_t* tab = k.table;
            ShadeSpan(p, n, l.shade, r.shade, k.d0, k.d1,
                      [tab](uint8_t* q, uint8_t lv) { *q = tab[lv * 256 + *q]; });
        }
    }
}

// The first texel when the texture's rows lie evenly spaced, at least the width apart, and
// every texel's offset from the first is below 2^16; null otherwise.
const uint8_t* PackedTexels(const RasterTexture& tex, uint32_t* pitchOut) {
    const uint8_t* base = tex.rows[0];
    uintptr_t pitch = uintptr_t(tex.width);
    if (tex.height > 1) pitch = uintptr_t(tex.rows[1]) - uintptr_t(base);
    if (pitch < uintptr_t(tex.width) ||
        uint64_t(tex.height - 1) * pitch + uint64_t(tex.width - 1) >= 0x10000)
        return nullptr;
    for (int32_t r = 2; r < tex.height; ++r)
        if (uintptr_t(tex.rows[r]) - uintptr_t(base) != uintptr_t(r) * pitch) return nullptr;
    *pitchOut = static_cast<uint32_t>(pitch);
    return base;
}

template <int Mode>
int PolyFill() {
    using T = ModeTraits<Mode>;
    const FillSetup& s = g_FillSetup;
    const PolyVertex* vs = s.vertices;
    const int n = s.vertexCount;
    if (n < 1) return -1;
    // A call without the texture or table its mode reads draws nothing.
    bool missing = false;
    if constexpr (T::kTextured)
        missing = !s.texture || !s.texture->rows || s.texture->width < 1 || s.texture->height < 1;
    if constexpr (T::kNeedsTable) missing = missing || !s.table;
    if constexpr (T::kNeedsRamp) missing = missing || !s.ramp;
    if (missing) {
        ++g_RasterStats.missingTables;
        return 0;
    }

    int top = 0;
    int32_t minY = vs[0].y, maxY = vs[0].y;
    for (int i = 0; i < n; ++i) {
        if (vs[i].y <= minY) {
            minY = vs[i].y;
            top = i;
        }
        if (vs[i].y > maxY) maxY = vs[i].y;
    }
    if (maxY == minY) return -1;

    auto prevOf = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    auto nextOf = [n](int i) { return i == n - 1 ? 0 : i + 1; };

    // Walker 0 runs backwards through the list, walker 1 forwards; flat edges at the top
    // are skipped.
    EdgeWalker w[2];
    {
        int a = top, b = prevOf(a);
        while (vs[b].y == vs[a].y) {
            a = b;
            b = prevOf(b);
        }
        w[0].index = b;
        SetUpEdge<T>(w[0], vs[a], vs[b], vs[b].y - vs[a].y);
        a = top;
        b = nextOf(a);
        while (vs[b].y == vs[a].y) {
            a = b;
            b = nextOf(b);
        }
        w[1].index = b;
        SetUpEdge<T>(w[1], vs[a], vs[b], vs[b].y - vs[a].y);
    }

    SpanContext k;
    k.row = s.rowBase + static_cast<intptr_t>(minY) * s.stride;
    k.left = s.clipLeft;
    k.right = s.clipRight;
    k.d0 = s.dither[0];
    k.d1 = s.dither[1];
    k.table = s.table;
    k.ramp = s.ramp;
    k.colour = static_cast<uint32_t>(s.colour);
    k.flatColour = static_cast<uint8_t>(s.colour >> 16);
    k.faceColour = static_cast<uint8_t>(vs[0].shade >> 16);
    k.faceWord = uint64_t(k.faceColour) * 0x0101010101010101ull;
    if constexpr (T::kTextured) {
        const RasterTexture* tex = s.texture;
        k.texRows = tex->rows;
        k.lastC = static_cast<uint32_t>(tex->width - 1);
        k.lastR = static_cast<uint32_t>(tex->height - 1);
        k.texBase = PackedTexels(*tex, &k.pitch);
        if constexpr (T::kWrapMask) {
            k.wrapW = static_cast<uint32_t>(tex->width - 1);
            k.wrapH = static_cast<uint32_t>(tex->height - 1);
        } else {
            k.wrapW = static_cast<uint32_t>(tex->width);
            k.wrapH = static_cast<uint32_t>(tex->height);
        }
    }

    for (int32_t rowsLeft = maxY - minY; ; --rowsLeft) {
        if (w[1].x > w[0].x)
            Span<T>(k, w[0], w[1]);
        else
            Span<T>(k, w[1], w[0]);
        if (rowsLeft == 0) return 0;
        k.row += s.stride;
        if constexpr (T::kShadeSpan) {
            const int32_t d = k.d0;
            k.d0 = k.d1;
            k.d1 = d;
        }
        if (rowsLeft == 1) {
            StepEdge<T>(w[0]);
            StepEdge<T>(w[1]);
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            EdgeWalker& e = w[side];
            if (--e.rows == 0) {
                const int a = e.index;
                const int b = side == 0 ? prevOf(a) : nextOf(a);
                int32_t dy = vs[b].y - vs[a].y;
                if (dy == 0) dy = 1;
                e.index = b;
                SetUpEdge<T>(e, vs[a], vs[b], dy);
            } else {
                StepEdge<T>(e);
            }
        }
    }
}

// The 27 modes that have a routine, each by the name of its mode; every other entry of the
// table stays empty.
constexpr FillRoutine PolyFill40 = &PolyFill<0x040>;
constexpr FillRoutine PolyFill80 = &PolyFill<0x080>;
constexpr FillRoutine PolyFill240 = &PolyFill<0x240>;
constexpr FillRoutine PolyFill280 = &PolyFill<0x280>;
constexpr FillRoutine PolyFill2C0 = &PolyFill<0x2C0>;
constexpr FillRoutine PolyFill300 = &PolyFill<0x300>;
constexpr FillRoutine PolyFill400 = &PolyFill<0x400>;
constexpr FillRoutine PolyFill401 = &PolyFill<0x401>;
constexpr FillRoutine PolyFill402 = &PolyFill<0x402>;
constexpr FillRoutine PolyFill408 = &PolyFill<0x408>;
constexpr FillRoutine PolyFill410 = &PolyFill<0x410>;
constexpr FillRoutine PolyFill421 = &PolyFill<0x421>;
constexpr FillRoutine PolyFill422 = &PolyFill<0x422>;
constexpr FillRoutine PolyFill450 = &PolyFill<0x450>;
constexpr FillRoutine PolyFill491 = &PolyFill<0x491>;
constexpr FillRoutine PolyFill497 = &PolyFill<0x497>;
constexpr FillRoutine PolyFill600 = &PolyFill<0x600>;
constexpr FillRoutine PolyFill601 = &PolyFill<0x601>;
constexpr FillRoutine PolyFill610 = &PolyFill<0x610>;
constexpr FillRoutine PolyFill621 = &PolyFill<0x621>;
constexpr FillRoutine PolyFill650 = &PolyFill<0x650>;
constexpr FillRoutine PolyFill680 = &PolyFill<0x680>;
constexpr FillRoutine PolyFill690 = &PolyFill<0x690>;
constexpr FillRoutine PolyFill691 = &PolyFill<0x691>;
constexpr FillRoutine PolyFill697 = &PolyFill<0x697>;
constexpr FillRoutine PolyFill6A0 = &PolyFill<0x6A0>;
constexpr FillRoutine PolyFill6B1 = &PolyFill<0x6B1>;

struct FillEntry {
    int mode;
    FillRoutine routine;
};
constexpr std::array<FillEntry, 27> kFillEntries = {{
    FillEntry{0x040, PolyFill40},
    FillEntry{0x080, PolyFill80},
    FillEntry{0x240, PolyFill240},
    FillEntry{0x280, PolyFill280},
    FillEntry{0x2C0, PolyFill2C0},
    FillEntry{0x300, PolyFill300},
    FillEntry{0x400, PolyFill400},
    FillEntry{0x401, PolyFill401},
    FillEntry{0x402, PolyFill402},
    FillEntry{0x408, PolyFill408},
    FillEntry{0x410, PolyFill410},
    FillEntry{0x421, PolyFill421},
    FillEntry{0x422, PolyFill422},
    FillEntry{0x450, PolyFill450},
    FillEntry{0x491, PolyFill491},
    FillEntry{0x497, PolyFill497},
    FillEntry{0x600, PolyFill600},
    FillEntry{0x601, PolyFill601},
    FillEntry{0x610, PolyFill610},
    FillEntry{0x621, PolyFill621},
    FillEntry{0x650, PolyFill650},
    FillEntry{0x680, PolyFill680},
    FillEntry{0x690, PolyFill690},
    FillEntry{0x691, PolyFill691},
    FillEntry{0x697, PolyFill697},
    FillEntry{0x6A0, PolyFill6A0},
    FillEntry{0x6B1, PolyFill6B1},
}};

constexpr std::array<FillRoutine, kRenderModeCount> BuildFillTable() {
    std::array<FillRoutine, kRenderModeCount> table{};
    for (const FillEntry& e : kFillEntries) table[size_t(e.mode)] = e.routine;
    return table;
}

}  // namespace

constinit const std::array<FillRoutine, kRenderModeCount> g_FillRoutines = BuildFillTable();
