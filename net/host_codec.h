// The checksum and sequence counter of the host protocol, as standalone functions, with
// the number coding (core/host_number.h: kHostCodeBase, kHostNumberMax, HostNumberDigits,
// HostClampNumber, HostEncodeNumber, HostDecodeNumber) that host messages, in-flight lines
// and films share with the profile's packed calibration texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/host_number.h"

// Escape character that opens and closes a framed message or in-flight line.
inline constexpr char kHostEscape = 27;

// Seeds of the 19-bit rotating checksum, shared with the host and every peer. The
// outgoing seed serves host messages and in-flight lines sent to the host; the incoming
// seed serves lines that the host sends and lines written offline, head to head and into
// films. Both are kept below 2^19 so that the sum stays a clean 19-bit rotation.
inline constexpr uint32_t kHostOutgoingSeed = 0x4B2D9u;
inline constexpr uint32_t kHostIncomingSeed = 0x36E51u;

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
