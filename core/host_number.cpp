#include "core/host_number.h"

namespace {

// 85^k for k = 0..4.
constexpr uint32_t kPow85[5] = {1u, 85u, 7225u, 614125u, 52200625u};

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
    // Digits from the last; the leading digit is what is left, unreduced: an out-of-range
    // value shows as a digit above 84.
    uint32_t v = value;
    for (int k = digits - 1; k > 0; --k) {
        out[k] = static_cast<char>(v % 85u + kHostCodeBase);
        v /= 85u;
    }
    out[0] = static_cast<char>(v + kHostCodeBase);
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
