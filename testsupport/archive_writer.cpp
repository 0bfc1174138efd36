/*
 * Builds compressed archive files from the inside out: a payload becomes a bit stream, a stream
 * header goes in front, the result is cut into blocks, and a block word and typed header precede
 * those. The encoders choose the tokens, and the token writers turn them into bits while tracking
 * the code width and entry count. Scrambling carries its key from block to block, so blocks have
 * to be produced in order. The typed header comes last because it can record the length and
 * checksum of the finished body.
 */
#include "testsupport/archive_writer.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/archive_stream.h"

namespace testsupport {

namespace {

void AppendLE32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char(uint8_t(v >> (8 * i))));
}

}  // namespace

// Bits of value above the given count are dropped, and fewer than 8 bits stay pending between
// calls. For example, Put(1, 1) then Put(0x41, 8) stores the byte 0x83 and leaves one 0 bit
// pending.
void BitWriter::Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        acc_ |= ((value >> i) & 1u) << n_;
        if (++n_ == 8) {
            bytes_.push_back(char(uint8_t(acc_)));
            acc_ = 0;
            n_ = 0;
        }
    }
    total_ += size_t(bits);
}

// Pads a copy, so more bits can still be put afterwards without a gap.
std::string BitWriter::Bytes() const {
    std::string out = bytes_;
    if (n_ > 0) out.push_back(char(uint8_t(acc_)));
    return out;
}

Method1Writer::Method1Writer(int windowBits, int lengthBits)
    : windowBits_(windowBits), lengthBits_(lengthBits) {}

void Method1Writer::Literal(uint8_t byte) {
    bits_.Put(1, 1);
    bits_.Put(byte, 8);
}

// The position must not be 0 here, since a 0 flag followed by position 0 is what End() writes.
void Method1Writer::Match(uint32_t position, uint32_t lengthField) {
    bits_.Put(0, 1);
    bits_.Put(position, windowBits_);
    bits_.Put(lengthField, lengthBits_);
}

void Method1Writer::End() {
    bits_.Put(0, 1);
    bits_.Put(0, windowBits_);
}

Method2Writer::Method2Writer(int initialWidth, int maxWidth)
    : initialWidth_(initialWidth), maxWidth_(maxWidth), width_(initialWidth) {}

// Codes 1 to 3 are control codes, which is why entries start at 4. With a width of 3, phrase 9
// first sends code 3 in 3 bits and then goes out in 4 bits.
void Method2Writer::Phrase(uint32_t code, uint8_t literal) {
    while (code >= (uint32_t(1) << width_) && width_ < maxWidth_) Widen();
    bits_.Put(code, width_);
    bits_.Put(literal, 8);
    if (nextFree_ < capacity()) ++nextFree_;
}

void Method2Writer::Reset() {
    // The code goes out at the old width, before the width drops back to its initial value.
    bits_.Put(2, width_);
    width_ = initialWidth_;
    nextFree_ = 4;
}

void Method2Writer::Widen() {
    // Announced at the old width; only the codes after it use the wider one.
    bits_.Put(3, width_);
    if (width_ < maxWidth_) ++width_;
}

void Method2Writer::End() { bits_.Put(1, width_); }

std::string EncodeMethod1(std::string_view payload, int windowBits, int lengthBits) {
    Method1Writer w(windowBits, lengthBits);
    const size_t n = payload.size();
    const uint32_t windowSize = uint32_t(1) << windowBits;
    const uint32_t mask = windowSize - 1;
    const size_t minLen = size_t(w.minMatch()) + 1;
    // The largest length field plus minLen. With 12 window bits and 4 length bits, minMatch() is
    // 17 / 9 = 1, so matches run from 2 to 1 + 16 = 17 bytes.
    const size_t maxLen = size_t(w.minMatch()) + (size_t(1) << lengthBits);
    const size_t matchBits = size_t(1 + windowBits + lengthBits);
    const auto* p = reinterpret_cast<const uint8_t*>(payload.data());

    // Hash chains over 3-byte prefixes; shorter matches are tried only one byte back.
    constexpr int kHashBits = 15;
    constexpr int kMaxChain = 48;
    std::vector<int64_t> head(size_t(1) << kHashBits, -1);
    std::vector<int64_t> prev(n, -1);
    auto hashAt = [&](size_t i) {
        const uint32_t v = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        // The last two positions have no 3-byte prefix, and hashing them would read past the
        // payload.
        if (i + 3 > n) return;
        const uint32_t h = hashAt(i);
        // Each chain runs from the newest position to the oldest, which the search below relies
        // on.
        prev[i] = head[h];
        head[h] = int64_t(i);
    };
    // The source may run into the bytes being matched, so a run can copy itself. With 12 and 4
    // bits, "aaaaa" becomes a literal and one match at position 1 with length field 2, that is 4
    // bytes.
    auto matchLength = [&](size_t from, size_t i) {
        const size_t limit = std::min(maxLen, n - i);
        size_t len = 0;
        while (len < limit && p[from + len] == p[i + len]) ++len;
        return len;
    };
    // A source byte j is usable when it is still in the window and its window position is
    // not 0 (the end code).
    auto usable = [&](size_t j, size_t i) {
        // With 12 window bits, source byte 4095 lands at position 4096 mod 4096 = 0 and cannot be
        // named.
        return i - j < windowSize && ((j + 1) & mask) != 0;
    };

    size_t i = 0;
    while (i < n) {
        size_t bestLen = 0, bestFrom = 0;
        if (i > 0 && usable(i - 1, i)) {
            bestLen = matchLength(i - 1, i);
            bestFrom = i - 1;
        }
        if (i + 3 <= n) {
            int64_t cand = head[hashAt(i)];
            for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[size_t(cand)]) {
                const size_t j = size_t(cand);
                // Later candidates are older still, so the search can stop here; a candidate at
                // position 0 is merely skipped.
                if (i - j >= windowSize) break;
                if (!usable(j, i)) continue;
                const size_t len = matchLength(j, i);
                if (len > bestLen) {
                    bestLen = len;
                    bestFrom = j;
                    if (len == maxLen) break;
                }
            }
        }
        // A literal costs 9 bits, so the match must be cheaper than the literals it replaces. With
        // 12 and 4 bits, a match costs 17 and already pays for 2 bytes (18).
        if (bestLen >= minLen && matchBits < 9 * bestLen) {
            w.Match(uint32_t((bestFrom + 1) & mask), uint32_t(bestLen - minLen));
            // Bytes inside the match are indexed too, so later matches can start at them.
            for (size_t k = 0; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            w.Literal(p[i]);
            insert(i);
            ++i;
        }
    }
    w.End();
    return w.Bytes();
}

// Each step sends the longest known phrase plus one literal, which together define the next entry.
// "aaa" gives phrase 0 with 'a', defining entry 4, then phrase 4 with 'a'.
std::string EncodeMethod2(std::string_view payload, int initialWidth, int maxWidth,
                          bool resetWhenFull) {
    Method2Writer w(initialWidth, maxWidth);
    std::unordered_map<uint64_t, uint32_t> child;  // (phrase << 8 | byte) -> entry
    const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
    const size_t n = payload.size();
    size_t i = 0;
    while (i < n) {
        uint32_t code = 0;
        size_t len = 0;
        // Stops one byte early, because a phrase is always followed by a literal and the payload
        // must still supply it.
        while (i + len + 1 < n) {
            auto it = child.find(uint64_t(code) << 8 | p[i + len]);
            if (it == child.end()) break;
            code = it->second;
            ++len;
        }
        const uint8_t literal = p[i + len];
        // Read before Phrase(), which advances it. At capacity no entry is defined, so the map
        // must not gain one either.
        const uint32_t entry = w.nextFree();
        const bool defines = entry < w.capacity();
        w.Phrase(code, literal);
        if (defines) child[uint64_t(code) << 8 | literal] = entry;
        i += len + 1;
        // No reset is sent after the last byte. The map is cleared together with the writer, since
        // entry numbers start again at 4.
        if (resetWhenFull && w.nextFree() >= w.capacity() && i < n) {
            w.Reset();
            child.clear();
        }
    }
    w.End();
    return w.Bytes();
}

std::string StreamHeaderBytes(const StreamHeaderFields& f) {
    std::string s;
    for (uint32_t v : {f.size, f.version, f.keyCheck, f.method, f.paramA, f.paramB}) AppendLE32(s, v);
    // The six fields take 24 bytes and the rest is zero. The size field is only written; it does
    // not change this length.
    s.resize(48, '\0');
    return s;
}

std::string BlockWord(uint32_t blockSize, uint16_t seed) {
    if (blockSize < 1 || blockSize > 65536) throw std::invalid_argument("block size");
    std::string s;
    // Storing size - 1 lets 65536 fit in 16 bits, as 0xFFFF. Size 4096 with seed 0x1234 gives
    // 0x12340FFF.
    AppendLE32(s, uint32_t(seed) << 16 | (blockSize - 1));
    return s;
}

std::string PackBlocks(std::string_view decoded, const BlockOptions& o) {
    if (o.blockSize < 1 || o.blockSize > 65536) throw std::invalid_argument("block size");
    std::string data(decoded);
    const size_t tail = data.size() % o.blockSize;
    // With 4096-byte blocks, tails of 4092 to 4095 bytes are padded, while a tail of 4091 stays
    // short.
    if (o.checksums && o.padLastBlock && tail != 0 && tail + 4 >= o.blockSize)
        data.resize(data.size() + (o.blockSize - tail), '\0');
    std::string out;
    uint32_t key = o.key;
    for (size_t at = 0; at < data.size(); at += o.blockSize) {
        const size_t len = std::min<size_t>(o.blockSize, data.size() - at);
        auto* block = reinterpret_cast<uint8_t*>(data.data() + at);
        // Scrambles in place in the local copy, and the returned key feeds the next block. It must
        // precede the checksum, which covers the stored bytes.
        if (o.scrambled) key = ScrambleBlock(block, len, key);
        out.append(reinterpret_cast<const char*>(block), len);
        if (o.checksums) AppendLE32(out, BlockChecksum(block, len, o.seed));
    }
    return out;
}

StreamHeaderFields StreamHeaderFor(const ArchiveOptions& o) {
    StreamHeaderFields f;
    f.keyCheck = o.blocks.key;
    f.method = uint32_t(o.method);
    f.paramA = uint32_t(o.paramA);
    f.paramB = uint32_t(o.paramB);
    return f;
}

std::string EncodePayload(std::string_view payload, const ArchiveOptions& o) {
    if (o.method == 1) return EncodeMethod1(payload, o.paramA, o.paramB);
    if (o.method == 2) return EncodeMethod2(payload, o.paramA, o.paramB, o.resetWhenFull);
    throw std::invalid_argument("method");
}

std::string BuildArchiveFromDecoded(std::string_view decoded, const ArchiveOptions& o) {
    std::string body = BlockWord(o.blocks.blockSize, o.blocks.seed) + PackBlocks(decoded, o.blocks);
    return TypedFile(body, o.kindIndex, o.formatWord, o.headerFlags, o.headerSeed);
}

std::string BuildArchive(std::string_view payload, const ArchiveOptions& o) {
    return BuildArchiveFromDecoded(StreamHeaderBytes(StreamHeaderFor(o)) + EncodePayload(payload, o),
                                   o);
}

TypedHeaderFields TypedHeaderFor(std::string_view body, int kindIndex, uint32_t formatWord,
                                 uint32_t flags, uint32_t seed) {
    TypedHeaderFields f;
    f.flags = flags & 0xFFFFu;
    // Bit 0 alone drops the seed and checksum but keeps the length; only bits 0 and 1 together
    // drop the length too. Dropped fields stay 0.
    if ((flags & 3u) != 3u) f.bodyLength = uint32_t(body.size());
    if (!(flags & 1u)) {
        f.checksumSeed = seed;
        f.bodyChecksum =
            ComputeChecksum(reinterpret_cast<const uint8_t*>(body.data()), body.size(), seed);
    }
    f.kindTag = uint32_t(GetFileKindTag(kindIndex));
    f.formatWord = formatWord;
    return f;
}

std::string TypedHeaderBytes(const TypedHeaderFields& f) {
    std::string s;
    for (uint32_t v : {f.headerSize, f.headerVersion, f.flags, f.bodyLength, f.checksumSeed,
                       f.bodyChecksum, f.kindTag, f.formatWord})
        AppendLE32(s, v);
    s.resize(64, '\0');
    return s;
}

std::string TypedFile(std::string_view body, int kindIndex, uint32_t formatWord, uint32_t flags,
                      uint32_t seed) {
    return TypedHeaderBytes(TypedHeaderFor(body, kindIndex, formatWord, flags, seed)) +
           std::string(body);
}

}  // namespace testsupport
