// The perspective fills' texel coordinates (u, v) of a span end or run boundary: each
// numerator * 2^30 / q truncated toward zero (kept modulo 2^32), plus half a texel in 16.16,
// q < 1 taken as 1. Inline: the span loops of the fill routines call it per run.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The truncated quotient n / q (q >= 1) from d, the correctly rounded double quotient of
// the same exact values: below 2^50 in size, trunc(d) is at most one off (only where the
// true quotient lies just short of a whole number), and the remainder shows which way.
// Larger quotients take the integer division.
inline int64_t CorrectedQuotient(int64_t n, int64_t q, double d) {
    if (!(d < 0x1p50 && d > -0x1p50)) return n / q;
    int64_t t = static_cast<int64_t>(d);
    const int64_t rem = n - t * q;
    if (n >= 0) {
        if (rem < 0) --t;
        else if (rem >= q) ++t;
    } else {
        if (rem > 0) ++t;
        else if (rem <= -q) --t;
    }
    return t;
}

inline int32_t CoordinateOf(int64_t quotient) {
    return static_cast<int32_t>(static_cast<uint32_t>(quotient) + 32768u);
}

// The perspective coordinates of both numerators over one weight, both quotients in one
// double division. A quotient d below 2^31 in size that is not a whole number truncates to
// the exact truncated quotient x: rounding never carries d across a whole number, it can
// only land on one. Whole or larger quotients take the remainder check.
using F64x2 = double __attribute__((vector_size(16)));
[[gnu::always_inline]] inline void PerspectivePair(int32_t nu, int32_t nv, int32_t q, int32_t& u, int32_t& v) {
    if (q < 1) q = 1;
    const int64_t a = int64_t(nu) * (int64_t(1) << 30), b = int64_t(nv) * (int64_t(1) << 30);
    const double dq = double(q);
    const F64x2 d = F64x2{double(a), double(b)} / F64x2{dq, dq};
#if defined(__SSE2__)
    const __m128d dd = reinterpret_cast<__m128d>(d);
    const __m128i t = _mm_cvttpd_epi32(dd);
    const __m128d small = _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), dd), _mm_set1_pd(0x1p31));
    const __m128d fractional = _mm_cmpneq_pd(_mm_cvtepi32_pd(t), dd);
    if (_mm_movemask_pd(_mm_and_pd(small, fractional)) == 3) {
        u = CoordinateOf(_mm_cvtsi128_si32(t));
        v = CoordinateOf(_mm_cvtsi128_si32(_mm_shuffle_epi32(t, 1)));
        return;
    }
#endif
    u = CoordinateOf(CorrectedQuotient(a, q, d[0]));
    v = CoordinateOf(CorrectedQuotient(b, q, d[1]));
}
