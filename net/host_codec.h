// The number coding, checksum and sequence counter of the host protocol, as standalone
// functions: host messages, in-flight lines, the profile's packed calibration texts and
// films all code their numbers this way.
//
// A number of size code c (1..4) is c + 1 base-85 digits, most significant first, each
// written as digit + 33, so a number within its range codes to bytes 33..117.
#pragma once

#include <cstddef>
#include <cstdint>

// Offset added to every coded value.
inline constexpr int kHostCodeBase = 33;
// Escape character that opens and closes a framed message or in-flight line.
inline constexpr char kHostEscape = 27;

// Largest value of each size code (index = size code); index 4 is the full 32 bits.
inline constexpr uint32_t kHostNumberMax[5] = {0, 7224u, 614124u, 52200624u, 0xFFFFFFFFu};

// Seeds of the 19-bit rotating checksum, shared with the host and every peer. The
// outgoing seed serves host messages and in-flight lines sent to the host; the incoming
// seed serves lines that the host sends and lines written offline, head to head and into
// films. Both are kept below 2^19 so that the sum stays a clean 19-bit rotation.
inline constexpr uint32_t kHostOutgoingSeed = 0x4B2D9u;
inline constexpr uint32_t kHostIncomingSeed = 0x36E51u;

// Digits of a number of the given size code: size code + 1 for 1..4, 0 for any other.
int HostNumberDigits(int sizeCode);

// The value clamped to the range of its size code (taken as unsigned): what the host
// message writer puts on the wire. Size code 4 and unknown codes leave it unchanged.
uint32_t HostClampNumber(int sizeCode, uint32_t value);

// Writes the digits of value for the size code at out (HostNumberDigits bytes) without
// clamping: the leading digit is value / 85^c, so a value above the range gives a leading
// digit above 84. Returns the number of bytes written (0 for an unknown size code).
int HostEncodeNumber(char* out, int sizeCode, uint32_t value);

// Reads HostNumberDigits(sizeCode) digits at in (the caller has checked that they are
// there): sum of (byte - 33) * 85^power, in wrapping 32-bit arithmetic.
int32_t HostDecodeNumber(const char* in, int sizeCode);

// The checksum of bytes[0..n): the 19-bit rotating sum from the seed with its 3-step fold.
// The result is below 2^19 and is written as a number of size code 2.
uint32_t HostChecksum(uint32_t seed, const char* bytes, size_t n);

// The shared sequence counter of host messages and in-flight lines. Host messages run it
// modulo 43; the in-flight line sender of offline and head-to-head flights modulo 85.
inline constexpr int kHostSequenceModulus = 43;
inline constexpr int kLocalSequenceModulus = 85;
extern uint16_t g_HostSequence;

// Advances the shared counter: (counter + 1) mod modulus; returns the new value.
uint16_t HostNextSequence(int modulus);
