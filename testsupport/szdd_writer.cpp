#include "testsupport/szdd_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {
namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kMask = kWindow - 1;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
constexpr size_t kStartPosition = kWindow - 16;  // where the expander starts writing
constexpr char kWindowFill = 0x20;               // the expander's window starts as blanks
constexpr int kHashBits = 14;
constexpr int kChainLimit = 32;  // candidates tried per position: ratio against speed

}  // namespace

std::string SzddCompress(const std::string& data, char missingChar) {
    std::string out = std::string("SZDD\x88\xf0\x27\x33", 8);
    out.push_back('A');
    out.push_back(missingChar);
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));

    // The text as the expander sees it: a window of blanks, then the data. Text index s
    // sits at ring position (s - kWindow + kStartPosition) mod kWindow.
    std::string text(kWindow, kWindowFill);
    text += data;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    std::vector<int64_t> head(size_t{1} << kHashBits, -1), prev(n, -1);
    auto hash = [p](size_t i) {
        const uint32_t v = uint32_t{p[i]} | uint32_t{p[i + 1]} << 8 | uint32_t{p[i + 2]} << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > n) return;
        const uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = static_cast<int64_t>(i);
    };
    for (size_t i = 0; i < kWindow; ++i) insert(i);

    size_t i = kWindow;
    while (i < n) {
        const size_t flagAt = out.size();
        out.push_back(0);
        uint8_t flags = 0;
        for (int bit = 0; bit < 8 && i < n; ++bit) {
            // Longest match among the most recent candidates less than a window back (older
            // ring positions have been overwritten). The expander copies byte by byte, so a
            // match may run on into the bytes it is writing.
            size_t bestLen = 0, bestFrom = 0;
            if (i + kMinMatch <= n) {
                const size_t limit = std::min(kMaxMatch, n - i);
                int64_t c = head[hash(i)];
                for (int k = 0; c >= 0 && k < kChainLimit && i - static_cast<size_t>(c) < kWindow;
                     ++k, c = prev[static_cast<size_t>(c)]) {
                    const size_t from = static_cast<size_t>(c);
                    size_t len = 0;
                    while (len < limit && p[from + len] == p[i + len]) ++len;
                    if (len > bestLen) {
                        bestLen = len;
                        bestFrom = from;
                        if (len == limit) break;
                    }
                }
            }
            if (bestLen >= kMinMatch) {
                const size_t pos = (bestFrom - kWindow + kStartPosition) & kMask;
                out.push_back(static_cast<char>(pos & 0xFF));
                out.push_back(static_cast<char>(((pos >> 4) & 0xF0) | (bestLen - kMinMatch)));
            } else {
                bestLen = 1;
                flags |= static_cast<uint8_t>(1u << bit);
                out.push_back(static_cast<char>(p[i]));
            }
            for (size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        }
        out[flagAt] = static_cast<char>(flags);
    }
    return out;
}

}  // namespace testsupport
