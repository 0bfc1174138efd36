// The line cipher of the mission and campaign files.
//
// Every body line of a ".msn" or ".cmp" file may be enciphered with a one-byte key: each
// character in the printable range [kLineCipherFirst, kLineCipherFirst + kLineCipherSize)
// is rotated within that range, forward by the key when written and backward when read.
// Every other byte (the line end, TAB, bytes with the high bit set) passes unchanged, so
// an enciphered line never gains or loses a line end. Key 0 leaves the text as it is.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The cipher's constants, chosen once for SKYREN3D and shared by the mission and the
// campaign files; changing them makes every enciphered file written before unreadable.
// The range is the printable ASCII set, space to '~'. New keys run from 1 to
// kLineCipherKeyRange, well inside the range size so that no key is a whole turn.
constexpr int kLineCipherFirst = 32;     // first shifted code (the line-end codes lie below)
constexpr int kLineCipherSize = 95;      // number of shifted codes: 32..126
constexpr int kLineCipherKeyRange = 63;  // new keys are 1..63

// Rotates every code of the range forward by key (writing).
std::string EncipherLine(const std::string& text, uint32_t key);
// Rotates every code of the range backward by key (reading).
std::string DecipherLine(const std::string& text, uint32_t key);

// A new key drawn from the calendar time in seconds: (seconds mod range) + 1.
uint32_t NewLineCipherKey(std::time_t seconds);
uint32_t NewLineCipherKey();
