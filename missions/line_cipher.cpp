/*
 * Rotates the printable characters of a line by a key and back, and draws new keys from the clock;
 * both directions share Rotate, so they cannot drift apart.
 */
#include "missions/line_cipher.h"

namespace {

std::string Rotate(const std::string& text, uint32_t key, bool forward) {
    int shift = static_cast<int>(key % kLineCipherSize);
    if (shift == 0) {
        return text;
    }
    if (!forward) {
        // Backward is a forward turn by the rest of the range: key 10 becomes 85, which keeps the
        // modulo operand non-negative.
        shift = kLineCipherSize - shift;
    }
    std::string out = text;
    for (char& c : out) {
        int code = static_cast<unsigned char>(c);
        if (code >= kLineCipherFirst && code < kLineCipherFirst + kLineCipherSize) {
            code = kLineCipherFirst + (code - kLineCipherFirst + shift) % kLineCipherSize;
            c = static_cast<char>(code);
        }
    }
    return out;
}

}  // namespace

std::string EncipherLine(const std::string& text, uint32_t key) {
    return Rotate(text, key, true);
}

std::string DecipherLine(const std::string& text, uint32_t key) {
    return Rotate(text, key, false);
}

uint32_t NewLineCipherKey(std::time_t seconds) {
    int64_t s = static_cast<int64_t>(seconds);
    int64_t r = s % kLineCipherKeyRange;
    // C++ remainders keep the sign: second -1 gives -1, then 62, so key 63.
    if (r < 0) {
        r += kLineCipherKeyRange;
    }
    return static_cast<uint32_t>(r) + 1;
}

uint32_t NewLineCipherKey() {
    return NewLineCipherKey(std::time(nullptr));
}
