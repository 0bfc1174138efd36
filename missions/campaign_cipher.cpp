/*
 * Enciphering and deciphering share one in-place rotation, run in opposite directions, and new
 * keys come from the clock.
 */
#include "missions/campaign_cipher.h"

#include <ctime>

namespace {

void Rotate(std::string& line, int shift) {
    int s = shift % kLineCipherRange;
    // The remainder keeps the sign, so a shift of -10 becomes 85: 'A' rotated by 10 is 'K', and 85
    // more brings 'A' back.
    if (s < 0) s += kLineCipherRange;
    if (s == 0) return;
    for (char& c : line) {
        int code = static_cast<unsigned char>(c);
        if (code >= kLineCipherFirst && code < kLineCipherFirst + kLineCipherRange) {
            c = static_cast<char>(kLineCipherFirst + (code - kLineCipherFirst + s) % kLineCipherRange);
        }
    }
}

}  // namespace

void EncipherLine(std::string& line, int key) { Rotate(line, key % kLineCipherRange); }

void DecipherLine(std::string& line, int key) { Rotate(line, -(key % kLineCipherRange)); }

int NewLineCipherKey() {
    long long seconds = static_cast<long long>(std::time(nullptr));
    if (seconds < 0) seconds = -seconds;
    return static_cast<int>(seconds % kLineCipherKeyRange) + 1;
}
