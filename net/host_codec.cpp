#include "net/host_codec.h"

uint16_t g_HostSequence = 0;

namespace {

// One step of the rotating sum: doubled, bit 19 carried round into bit 0.
inline uint32_t Rotate19(uint32_t s) {
    s <<= 1;
    if (s & 0x80000u) s = (s & 0x7FFFFu) | 1u;
    return s;
}

}  // namespace

uint32_t HostChecksum(uint32_t seed, const char* bytes, size_t n) {
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i) {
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
