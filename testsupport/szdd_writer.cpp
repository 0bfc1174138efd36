#include "testsupport/szdd_writer.h"

#include <algorithm>
#include <cstdint>

namespace testsupport {
namespace {

constexpr int kWindow = 4096;
constexpr int kMask = kWindow - 1;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
constexpr int kStartPosition = kWindow - 16;  // where the expander starts writing
constexpr uint8_t kWindowFill = 0x20;          // the expander's window starts as blanks

}  // namespace

std::string SzddCompress(const std::string& data, char missingChar) {
    std::string out = std::string("SZDD\x88\xf0\x27\x33", 8);
    out.push_back('A');
    out.push_back(missingChar);
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));

    // The ring as the expander will hold it.
    uint8_t ring[kWindow];
    for (uint8_t& b : ring) b = kWindowFill;
    int writePos = kStartPosition;

    size_t i = 0;
    while (i < data.size()) {
        const size_t flagAt = out.size();
        out.push_back(0);
        uint8_t flags = 0;
        for (int bit = 0; bit < 8 && i < data.size(); ++bit) {
            // Longest match: the expander copies byte by byte, so a match may run into the
            // bytes it is writing.
            int bestLen = 0, bestPos = 0;
            const int maxLen = static_cast<int>(std::min<size_t>(kMaxMatch, data.size() - i));
            for (int p = 0; p < kWindow; ++p) {
                int len = 0;
                while (len < maxLen) {
                    const int q = (p + len) & kMask;
                    const int written = (q - writePos) & kMask;  // offset into the bytes being written
                    const uint8_t b = written < len ? static_cast<uint8_t>(data[i + static_cast<size_t>(written)]) : ring[q];
                    if (b != static_cast<uint8_t>(data[i + static_cast<size_t>(len)])) break;
                    ++len;
                }
                if (len > bestLen) {
                    bestLen = len;
                    bestPos = p;
                    if (len == maxLen) break;
                }
            }
            if (bestLen >= kMinMatch) {
                out.push_back(static_cast<char>(bestPos & 0xFF));
                out.push_back(static_cast<char>(((bestPos >> 4) & 0xF0) | (bestLen - kMinMatch)));
            } else {
                bestLen = 1;
                flags |= static_cast<uint8_t>(1u << bit);
                out.push_back(data[i]);
            }
            for (int k = 0; k < bestLen; ++k) {
                ring[writePos] = static_cast<uint8_t>(data[i++]);
                writePos = (writePos + 1) & kMask;
            }
        }
        out[flagAt] = static_cast<char>(flags);
    }
    return out;
}

}  // namespace testsupport
