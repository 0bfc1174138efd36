#include "net/host_codec.h"

uint16_t g_HostSequence = 0;

namespace {

// 85^k for k = 0..4.
constexpr uint32_t kPow85[5] = {1u, 85u, 7225u, 614125u, 52200625u};

// One step of the rotating sum: doubled, bit 19 carried round into bit 0.
inline uint32_t Rotate19(uint32_t s) {
    s <<= 1;
    if (s & 0x80000u) s = (s & 0x7FFFFu) | 1u;
    return s;
}

}  // namespace

int HostNumberDigits(int sizeCode) {
    return (sizeCode >= 1 && sizeCode <= 4) ? sizeCode + 1 : 0;
}

uint32_t HostClampNumber(int sizeCode, uint32_t value) {
    if (sizeCode >= 1 && sizeCode <= 3 && value > kHostNumberMax[sizeCode]) {
        return kHostNumberMax[sizeCode];
    }
    return value;
}

int HostEncodeNumber(char* out, int sizeCode, uint32_t value) {
    const int digits = HostNumberDigits(sizeCode);
    if (digits == 0) return 0;
    // Leading digit unreduced: an out-of-range value shows as a digit above 84.
    out[0] = static_cast<char>(value / kPow85[sizeCode] + kHostCodeBase);
    for (int k = 1; k < digits; ++k) {
        out[k] = static_cast<char>((value / kPow85[sizeCode - k]) % 85u + kHostCodeBase);
    }
    return digits;
}

int32_t HostDecodeNumber(const char* in, int sizeCode) {
    const int digits = HostNumberDigits(sizeCode);
    uint32_t value = 0;
    for (int k = 0; k < digits; ++k) {
        const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(in[k])) -
                               static_cast<uint32_t>(kHostCodeBase);
        value += digit * kPow85[sizeCode - k];
    }
    return static_cast<int32_t>(value);
}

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
