// The number coding of the host protocol: host messages, in-flight lines, films and the
// profile's packed calibration texts all write their numbers this way. A leaf: no
// dependencies beyond the C++ library, so every layer can use it.
//
// A number of size code c (1..4) is c + 1 base-85 digits, most significant first, each
// written as digit + 33, so a number within its range codes to bytes 33..117.
#pragma once

#include <cstdint>

// Offset added to every coded value.
inline constexpr int kHostCodeBase = 33;

// Largest value of each size code (index = size code); index 4 is the full 32 bits.
inline constexpr uint32_t kHostNumberMax[5] = {0, 7224u, 614124u, 52200624u, 0xFFFFFFFFu};

// Digits of a number of the given size code: size code + 1 for 1..4, 0 for any other.
inline int HostNumberDigits(int sizeCode) {
    return (sizeCode >= 1 && sizeCode <= 4) ? sizeCode + 1 : 0;
}

// The value clamped to the range of its size code (taken as unsigned): what the host
// message writer puts on the wire. Size code 4 and unknown codes leave it unchanged.
uint32_t HostClampNumber(int sizeCode, uint32_t value);

// Writes the digits of value for the size code at out (HostNumberDigits bytes) without
// clamping: the leading digit is value / 85^c, so a value above the range gives a leading
// digit above 84. Returns the number of bytes written (0 for an unknown size code).
// Inline, like the reader: the line writers and readers call them for every field, mostly
// with a constant size code.
inline int HostEncodeNumber(char* out, int sizeCode, uint32_t value) {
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

// Reads HostNumberDigits(sizeCode) digits at in (the caller has checked that they are
// there): sum of (byte - 33) * 85^power, in wrapping 32-bit arithmetic.
inline int32_t HostDecodeNumber(const char* in, int sizeCode) {
    const int digits = HostNumberDigits(sizeCode);
    // Horner's rule: the same sum of digit x 85^power, wrapping alike.
    uint32_t value = 0;
    for (int k = 0; k < digits; ++k) {
        const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(in[k])) -
                               static_cast<uint32_t>(kHostCodeBase);
        value = value * 85u + digit;
    }
    return static_cast<int32_t>(value);
}
