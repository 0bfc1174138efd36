#include "net/host_codec.h"

uint16_t g_HostSequence = 0;

namespace {

// One step of the rotating sum: doubled, bit 19 carried round into bit 0.
inline uint32_t Rotate19(uint32_t s) {
    s <<= 1;
    if (s & 0x80000u) s = (s & 0x7FFFFu) | 1u;
    return s;
}

// Turns a 19-bit value left by k (0 < k < 19).
inline uint32_t Turn19(uint32_t s, int k) { return ((s << k) | (s >> (19 - k))) & 0x7FFFFu; }

}  // namespace

uint32_t HostChecksum(uint32_t seed, const char* bytes, size_t n) {
    uint32_t s = seed;
    size_t i = 0;
    if (s < 0x80000u) {
        // Within 19 bits a step is a plain rotation, and rotation spreads over XOR, so eight
        // bytes fold into one step: the state turned by 8, each byte turned by the steps
        // still to come. A byte turned by at most 7 stays below bit 19: no carry round.
        const auto* u = reinterpret_cast<const unsigned char*>(bytes);
        for (; i + 8 <= n; i += 8) {
            const uint32_t fold = (uint32_t{u[i]} << 7) ^ (uint32_t{u[i + 1]} << 6) ^
                                  (uint32_t{u[i + 2]} << 5) ^ (uint32_t{u[i + 3]} << 4) ^
                                  (uint32_t{u[i + 4]} << 3) ^ (uint32_t{u[i + 5]} << 2) ^
                                  (uint32_t{u[i + 6]} << 1) ^ uint32_t{u[i + 7]};
            s = Turn19(s, 8) ^ fold;
        }
    }
    for (; i < n; ++i) {
        s = Rotate19(s) ^ static_cast<unsigned char>(bytes[i]);
    }
    const uint32_t t = s;
    s = Rotate19(s) ^ (t & 0xFFu);
    s = Rotate19(s) ^ ((t >> 8) & 0xFFu);
    s = Rotate19(s) ^ ((t >> 16) & 7u);
    return s;
}

uint16_t HostNextSequence(int modulus) {
    if (modulus <= 0) return g_HostSequence;
    g_HostSequence = static_cast<uint16_t>((g_HostSequence + 1) % modulus);
    return g_HostSequence;
}
