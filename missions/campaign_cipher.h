// The line cipher of the campaign and mission files: each line is enciphered on its own by
// rotating the characters of a fixed printable range by a one-byte key; every other byte
// (line ends, control codes, bytes with the high bit set) passes unchanged. Key 0 leaves
// the text plain.
#pragma once

#include <string>

// The cipher's constants, chosen once for this system's files; changing them would make
// every file written before unreadable.
// - the range is the printable ASCII characters, space (0x20) to '~' (0x7E), so the line
//   ends lie below it and Windows-1252 letters above it pass unchanged;
// - new keys are 1..63: the calendar time in seconds modulo 63, plus 1.
constexpr int kLineCipherFirst = 0x20;   // P
constexpr int kLineCipherRange = 95;     // N
constexpr int kLineCipherKeyRange = 63;  // K (smaller than N)

// Enciphers (writing) or deciphers (reading) a line in place. Any key value works; it is
// taken modulo the range.
void EncipherLine(std::string& line, int key);
void DecipherLine(std::string& line, int key);

// A new write key from the clock: 1..K.
int NewLineCipherKey();
