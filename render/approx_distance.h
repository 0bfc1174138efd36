// A fast length estimate of a vector from its three non-negative components, shared by the
// renderer, the simulation and the sound manager. No state.
#pragma once

#include <cstdint>

// m = a + b/2 when b < a, else b + a/2; then c + m/2 when m < c, else m + c/2 (halvings
// are arithmetic shifts). Within about 12% of the true length.
constexpr int32_t ApproxDistance3(int32_t a, int32_t b, int32_t c) {
    const int32_t m = b < a ? a + (b >> 1) : b + (a >> 1);
    return m < c ? c + (m >> 1) : m + (c >> 1);
}
