#include "core/archive_stream.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "core/file_keys.h"

namespace {

// Decoder states. 0 before the first read; method 1 uses 1..6, method 2 uses 7..14; both
// end in 15 (tables freed) and 16 (ended); 17 marks a decoder found in a foreign state.
enum : int {
    kStart = 0,
    kM1Setup = 1,
    kM1Token = 2,
    kM1Literal = 3,
    kM1Position = 4,
    kM1Length = 5,
    kM1Copy = 6,
    kM2Setup = 7,
    kM2Code = 8,
    kM2Phrase = 12,
    kM2Output = 13,
    kM2Define = 14,
    kEndCode = 15,
    kEnded = 16,
    kBadState = 17,
};

constexpr uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint64_t GetLE64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

}  // namespace

struct ArchiveStream {
    std::FILE* input = nullptr;
    std::FILE* output = nullptr;
    uint32_t readKey = 0, writeKey = 0, initialReadKey = 0, initialWriteKey = 0;
    uint32_t flags = 0;
    int askedMethod = 0;
    int method = 0;
    int state = kStart;
    int sticky = 0;  // the result every further call gives once the stream has ended or failed

    uint32_t blockSeed = 0;
    uint32_t blockSize = 0;
    std::unique_ptr<uint8_t[]> readBuf;  // one block, already checked and unscrambled
    uint32_t readPos = 0, readCount = 0;
    uint64_t bits = 0;  // unread bits, the next one lowest
    int bitCount = 0;
    std::unique_ptr<uint8_t[]> outBlock;  // output file mode: the block being filled
    uint32_t outCount = 0;
    uint8_t streamHeader[kArchiveStreamHeaderSize] = {};
    uint32_t paramA = 0, paramB = 0;

    // Method 1. Whole tokens are decoded ahead into `decoded`, which also holds the window:
    // the bytes before decEnd (at least the window's size of them, or all there are) are
    // what matches copy from. Reads copy out of [decBegin, decEnd); when that is used up the
    // next chunk is decoded. A code met while decoding ahead (the end code, a damaged
    // input) waits in `pending` until the reads reach it.
    std::unique_ptr<uint8_t[]> decoded;
    uint32_t decBegin = 0, decEnd = 0, decCapacity = 0, decChunk = 0;
    uint64_t decodedTotal = 0;  // bytes decoded (up to decEnd)
    int pending = 0;
    bool endCodeRead = false;
    uint32_t windowMask = 0, minMatch = 0;

    // Method 2.
    uint32_t width = 0, nextFree = 0, dictSize = 0;
    std::unique_ptr<uint32_t[]> prefix;
    std::unique_ptr<uint8_t[]> suffix;
    std::unique_ptr<uint8_t[]> stack;
    uint32_t depth = 0;
    uint32_t code = 0;
    uint8_t literal = 0;

    void FreeTables() {
        decoded.reset();
        prefix.reset();
        suffix.reset();
        stack.reset();
    }
};

uint32_t BlockChecksum(const uint8_t* bytes, size_t count, uint32_t seed) {
    return ComputeChecksum(bytes, count, seed);
}

uint32_t ScrambleBlock(uint8_t* bytes, size_t length, uint32_t key) {
    const size_t n = length / 4;
    if (n < 2) return key;
    for (size_t i = 0; i + 1 < n; ++i) {
        bytes[i] ^= uint8_t(key);
        key = key * kScrambleMultiplier + 1u;
        key += (key << 16) | (key >> 16);
    }
    return key;
}

namespace {

// Reads the next stored block into the read buffer, tests its checksum and unscrambles it.
// Returns 0, AS_END when the input has no further block, or AS_BAD_BLOCK.
[[gnu::noinline]] int FillBlock(ArchiveStream& s) {
    uint8_t* buf = s.readBuf.get();
    s.readPos = s.readCount = 0;
    const size_t n = std::fread(buf, 1, s.blockSize, s.input);
    if (n == 0) return AS_END;
    size_t data = n;
    if (s.flags & AS_CHECKSUMS_IN) {
        uint32_t stored;
        if (n < s.blockSize) {
            if (n <= 4) return AS_END;
            data = n - 4;
            stored = GetLE32(buf + data);
        } else {
            uint8_t c[4];
            if (std::fread(c, 1, 4, s.input) != 4) return AS_BAD_BLOCK;
            stored = GetLE32(c);
        }
        if (BlockChecksum(buf, data, s.blockSeed) != stored) return AS_BAD_BLOCK;
    }
    if (s.flags & AS_SCRAMBLED_IN) s.readKey = ScrambleBlock(buf, data, s.readKey);
    s.readCount = uint32_t(data);
    return 0;
}

// First read: block word, buffers, stream header, method.
int Start(ArchiveStream& s) {
    uint8_t word[4];
    if (s.input == nullptr || std::fread(word, 1, 4, s.input) != 4) return AS_NO_BLOCK_WORD;
    const uint32_t blockWord = GetLE32(word);
    s.blockSeed = blockWord >> 16;
    s.blockSize = (blockWord & 0xFFFFu) + 1;
    s.readBuf.reset(new (std::nothrow) uint8_t[s.blockSize]);
    if (!s.readBuf) return AS_NO_MEMORY;
    if (s.output) {
        s.outBlock.reset(new (std::nothrow) uint8_t[s.blockSize]);
        if (!s.outBlock) return AS_NO_MEMORY;
    }
    for (int i = 0; i < kArchiveStreamHeaderSize; ++i) {
        if (s.readPos == s.readCount) {
            const int r = FillBlock(s);
            if (r < 0) return r;
        }
        s.streamHeader[i] = s.readBuf[s.readPos++];
    }
    const uint8_t* h = s.streamHeader;
    if (GetLE32(h) != uint32_t(kArchiveStreamHeaderSize) || GetLE32(h + 4) != kArchiveStreamVersion)
        return AS_BAD_STREAM_HEADER;
    if ((s.flags & AS_SCRAMBLED_IN) && GetLE32(h + 8) != s.initialReadKey) return AS_BAD_KEY;
    const uint32_t method = GetLE32(h + 12);
    if (s.askedMethod != 0 && method != uint32_t(s.askedMethod)) return AS_WRONG_METHOD;
    s.paramA = GetLE32(h + 16);
    s.paramB = GetLE32(h + 20);
    if (method == 1) {
        s.method = 1;
        s.state = kM1Setup;
    } else if (method == 2) {
        s.method = 2;
        s.state = kM2Setup;
    } else {
        return AS_BAD_METHOD;
    }
    return 0;
}

// The bit reader of the decoders works on local copies of the stream's bit buffer and
// read cursor; these macros take them from the stream and put them back.
#define LOAD_BITS()                          \
    uint64_t acc = s.bits;                   \
    int nb = s.bitCount;                     \
    const uint8_t* const buf = s.readBuf.get(); \
    uint32_t rp = s.readPos;                 \
    uint32_t rc = s.readCount
#define SAVE_BITS()   \
    s.bits = acc;     \
    s.bitCount = nb;  \
    s.readPos = rp;   \
    s.readCount = rc

// Makes sure at least n (<= 32) bits are buffered. Whole bytes are taken from the current
// block as needed; the next block is read only when the current one is used up, so errors
// of later blocks surface exactly when their bytes are needed.
#define NEED(n)                                                      \
    do {                                                             \
        if (nb < (n)) {                                              \
            if (rc - rp >= 8) {                                      \
                acc |= GetLE64(buf + rp) << nb;                      \
                rp += uint32_t(63 - nb) >> 3;                        \
                nb |= 56;                                            \
            } else {                                                 \
                while (nb < (n)) {                                   \
                    if (rp == rc) {                                  \
                        const int r_ = FillBlock(s);                 \
                        rp = 0;                                      \
                        rc = s.readCount;                            \
                        if (r_ < 0) {                                \
                            result = r_;                             \
                            goto out;                                \
                        }                                            \
                    }                                                \
                    acc |= uint64_t(buf[rp++]) << nb;                \
                    nb += 8;                                         \
                }                                                    \
            }                                                        \
        }                                                            \
    } while (0)
#define TAKE(var, n)                                   \
    do {                                               \
        var = uint32_t(acc & ((uint64_t(1) << (n)) - 1)); \
        acc >>= (n);                                   \
        nb -= (n);                                     \
    } while (0)

// Room past a chunk's end: the longest match (2^6 - 1 + 2 + 1 bytes) and the 8 bytes a
// match copy may write beyond its end.
constexpr uint32_t kDecodedSlack = 128;

// Sliding-window decoder, decoding ahead: decodes whole tokens after decEnd until a chunk is
// there or the stream stops (end code, or an error, kept in s.pending). Returns 0, or the
// error of a setup that failed.
int FillMethod1(ArchiveStream& s) {
    int result = 0;
    LOAD_BITS();
    // Keep the window's bytes before the chunk (all of them at the start).
    if (s.decEnd + s.decChunk + kDecodedSlack > s.decCapacity) {
        const uint32_t keep = s.decEnd < s.windowMask + 1 ? s.decEnd : s.windowMask + 1;
        std::memmove(s.decoded.get(), s.decoded.get() + s.decEnd - keep, keep);
        s.decBegin = s.decEnd = keep;
    }
    uint8_t* const base = s.decoded.get();
    uint8_t* const start = base + s.decEnd;
    uint8_t* const limit = start + s.decChunk;
    uint8_t* out = start;
    const uint32_t mask = s.windowMask;
    const uint32_t posBits = s.paramA, lenBits = s.paramB, minMatch = s.minMatch;
    while (out < limit) {
        NEED(1);
        if (acc & 1) {
            NEED(9);
            *out++ = uint8_t(acc >> 1);
            acc >>= 9;
            nb -= 9;
            continue;
        }
        acc >>= 1;
        nb -= 1;
        uint32_t pos, n;
        NEED(int(posBits));
        TAKE(pos, posBits);
        if (pos == 0) {
            s.endCodeRead = true;
            result = AS_END;
            goto out;
        }
        // The window's first contents are undefined: a match must start on a byte already
        // written. Window positions are written in the order 1, 2, ..., mask, 0 (the next
        // byte goes to (1 + written) & mask); the match starts `distance` bytes back.
        const uint64_t written = s.decodedTotal + uint64_t(out - start);
        if (written <= mask && ((pos - 1) & mask) >= written) {
            result = AS_UNWRITTEN_POSITION;
            goto out;
        }
        NEED(int(lenBits));
        TAKE(n, lenBits);
        const uint32_t distance = ((uint32_t(written) - pos) & mask) + 1;
        const uint32_t total = n + minMatch + 1;
        const uint8_t* from = out - distance;
        if (distance >= 8) {
            // Eight bytes at a time, each eight already final; up to 7 bytes past the match
            // are written and then overwritten by what follows.
            for (uint32_t i = 0; i < total; i += 8) {
                uint64_t w;
                std::memcpy(&w, from + i, 8);
                std::memcpy(out + i, &w, 8);
            }
        } else {
            for (uint32_t i = 0; i < total; ++i) out[i] = from[i];
        }
        out += total;
    }
out:
    SAVE_BITS();
    s.decodedTotal += uint64_t(out - start);
    s.decEnd += uint32_t(out - start);
    if (result != 0) s.pending = result;
    return 0;
}

// Method 1 reads: copies decoded bytes into [out, end), decoding further chunks as needed;
// AS_BUFFER_FULL when end is reached, or the code the decoding stopped at.
int RunMethod1(ArchiveStream& s, uint8_t* const start, uint8_t* const end, size_t* produced) {
    uint8_t* out = start;
    int result = 0;
    switch (s.state) {
        case kM1Setup: {
            if (s.paramA < 4 || s.paramA > 16 || s.paramB < 2 || s.paramB > 6) {
                result = AS_BAD_PARAMETERS;
                goto out;
            }
            const uint32_t size = uint32_t(1) << s.paramA;
            s.decChunk = size < 8192 ? 16384 : 2 * size;
            s.decCapacity = size + s.decChunk + kDecodedSlack;
            s.decoded.reset(new (std::nothrow) uint8_t[s.decCapacity]);
            if (!s.decoded) {
                result = AS_NO_MEMORY;
                goto out;
            }
            s.windowMask = size - 1;
            s.minMatch = (s.paramA + s.paramB + 1) / 9;
            s.state = kM1Token;
            break;
        }
        case kM1Token:
            break;
        case kEnded:
            result = AS_END;
            goto out;
        default:
            s.state = kBadState;
            result = AS_BAD_STATE;
            goto out;
    }
    for (;;) {
        const size_t room = size_t(end - out);
        const uint32_t ready = s.decEnd - s.decBegin;
        if (ready >= room) {
            std::memcpy(out, s.decoded.get() + s.decBegin, room);
            s.decBegin += uint32_t(room);
            out += room;
            result = AS_BUFFER_FULL;
            break;
        }
        std::memcpy(out, s.decoded.get() + s.decBegin, ready);
        s.decBegin += ready;
        out += ready;
        if (s.pending != 0) {
            result = s.pending;
            if (s.endCodeRead) s.state = kEndCode;
            break;
        }
        FillMethod1(s);
    }
out:
    *produced = size_t(out - start);
    return result;
}

// Phrase-dictionary decoder: writes into [out, end) and stops with AS_BUFFER_FULL when end
// is reached. *produced is the number of bytes written.
int RunMethod2(ArchiveStream& s, uint8_t* const start, uint8_t* const end, size_t* produced) {
    uint8_t* out = start;
    int result = 0;
    LOAD_BITS();

    switch (s.state) {
        case kM2Setup: {
            if (s.paramA < 4 || s.paramB > 20 || s.paramB < s.paramA) {
                result = AS_BAD_PARAMETERS;
                goto out;
            }
            s.dictSize = uint32_t(1) << s.paramB;
            s.prefix.reset(new (std::nothrow) uint32_t[s.dictSize]);
            s.suffix.reset(new (std::nothrow) uint8_t[s.dictSize]);
            s.stack.reset(new (std::nothrow) uint8_t[s.dictSize]);
            if (!s.prefix || !s.suffix || !s.stack) {
                result = AS_NO_MEMORY;
                goto out;
            }
            s.nextFree = 4;
            s.width = s.paramA;
            s.state = kM2Code;
            goto code;
        }
        case kM2Code:
        case kM2Phrase:
            goto code;
        case kM2Output:
            goto output;
        case kM2Define:
            goto define;
        case kEnded:
            result = AS_END;
            goto out;
        default:
            s.state = kBadState;
            result = AS_BAD_STATE;
            goto out;
    }

code:
    for (;;) {
        uint32_t c;
        {
            const uint32_t w = s.width;
            NEED(int(w));
            TAKE(c, w);
        }
        if (c == 1) {
            s.state = kEndCode;
            result = AS_END;
            goto out;
        }
        if (c == 2) {
            s.nextFree = 4;
            s.width = s.paramA;
            continue;
        }
        if (c == 3) {
            if (s.width < s.paramB) ++s.width;
            continue;
        }
        // A phrase number must name the empty phrase or an entry defined since the last
        // reset. Each entry's prefix is then an earlier entry, so a chain always ends.
        if (c != 0 && c >= s.nextFree) {
            result = AS_UNDEFINED_PHRASE;
            goto out;
        }
        uint32_t lit;
        NEED(8);
        TAKE(lit, 8);
        {
            uint8_t* const stack = s.stack.get();
            const uint32_t* const prefix = s.prefix.get();
            const uint8_t* const suffix = s.suffix.get();
            const uint32_t limit = s.dictSize;
            uint32_t depth = 0;
            stack[depth++] = uint8_t(lit);
            for (uint32_t k = c; k != 0; k = prefix[k]) {
                if (depth >= limit || k >= limit) {
                    result = AS_PHRASE_LOOP;
                    goto out;
                }
                stack[depth++] = suffix[k];
            }
            s.depth = depth;
            s.code = c;
            s.literal = uint8_t(lit);
        }
    output:
        {
            const uint8_t* const stack = s.stack.get();
            uint32_t depth = s.depth;
            while (depth > 0) {
                *out++ = stack[--depth];
                if (out == end) {
                    s.depth = depth;
                    s.state = kM2Output;
                    result = AS_BUFFER_FULL;
                    goto out;
                }
            }
            s.depth = 0;
        }
    define:
        if (s.nextFree < s.dictSize) {
            s.prefix[s.nextFree] = s.code;
            s.suffix[s.nextFree] = s.literal;
            ++s.nextFree;
        }
        s.state = kM2Code;
    }

out:
    SAVE_BITS();
    *produced = size_t(out - start);
    return result;
}

#undef NEED
#undef TAKE
#undef LOAD_BITS
#undef SAVE_BITS

// Runs the stream's decoder into [out, end), which is never empty.
int Decode(ArchiveStream& s, uint8_t* out, uint8_t* end, size_t* produced) {
    *produced = 0;
    int r;
    if (s.method == 1) {
        r = RunMethod1(s, out, end, produced);
    } else if (s.method == 2) {
        r = RunMethod2(s, out, end, produced);
    } else {
        s.state = kBadState;
        r = AS_BAD_STATE;
    }
    if (s.state == kEndCode) {
        s.FreeTables();
        s.state = kEnded;
    }
    return r;
}

// Output file mode: writes one block, scrambled and followed by its checksum as asked.
int WriteOutBlock(ArchiveStream& s) {
    uint8_t* block = s.outBlock.get();
    const uint32_t n = s.outCount;
    s.outCount = 0;
    if (n == 0) return 0;
    if (s.flags & AS_SCRAMBLED_OUT) s.writeKey = ScrambleBlock(block, n, s.writeKey);
    if (std::fwrite(block, 1, n, s.output) != n) return AS_WRITE_FAILED;
    if (s.flags & AS_CHECKSUMS_OUT) {
        uint8_t c[4];
        PutLE32(c, BlockChecksum(block, n, s.blockSeed));
        if (std::fwrite(c, 1, 4, s.output) != 4) return AS_WRITE_FAILED;
    }
    return 0;
}

// Copies n bytes; small reads (the items of a file, a few bytes each) without a call.
inline void CopyOut(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        std::memcpy(to, from, n);
    }
}

}  // namespace

ArchiveStream* CreateArchiveStream(std::FILE* input, std::FILE* output, uint32_t flags, int method,
                                   uint32_t readKey, uint32_t writeKey) {
    ArchiveStream* s = new (std::nothrow) ArchiveStream;
    if (!s) return nullptr;
    s->input = input;
    s->output = output;
    if (!output) flags |= AS_TO_BUFFER;
    s->flags = flags;
    s->askedMethod = method;
    s->readKey = s->initialReadKey = readKey;
    s->writeKey = s->initialWriteKey = writeKey;
    return s;
}

int OpenArchiveHeader(ArchiveStream* stream, TypedFileHeader* header) {
    if (!stream || !stream->input) return FH_IO_ERROR;
    return ReadFileHeader(stream->input, header, FH_NO_CHECKSUM | FH_NO_LENGTH);
}

namespace {

// ReadArchive past the reads the decoded bytes hold.
[[gnu::noinline]] int ReadArchiveDecoding(ArchiveStream* stream, void* buffer, int32_t* size) {
    if (!stream || (buffer && !size) || (!buffer && !stream->output)) return AS_BAD_CALL;
    ArchiveStream& s = *stream;
    if (s.sticky != 0) {
        if (size) *size = 0;
        return s.sticky;
    }
    int r = 0;
    if (s.state == kStart) {
        r = Start(s);
        if (r < 0) {
            s.sticky = r;
            if (size) *size = 0;
            return r;
        }
    }
    if (buffer) {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        size_t n = 0;
        if (*size > 0) {
            r = Decode(s, out, out + *size, &n);
            *size = int32_t(n);
        } else {
            // Nothing fits: one byte is decoded and lost.
            uint8_t lost;
            r = Decode(s, &lost, &lost + 1, &n);
            if (r == AS_BUFFER_FULL) r = AS_OVERRUN;
            *size = 0;
        }
    } else {
        uint64_t total = 0;
        for (;;) {
            size_t n = 0;
            r = Decode(s, s.outBlock.get() + s.outCount, s.outBlock.get() + s.blockSize, &n);
            s.outCount += uint32_t(n);
            total += n;
            if (r == AS_BUFFER_FULL) {
                const int w = WriteOutBlock(s);
                if (w < 0) {
                    r = w;
                    break;
                }
                continue;
            }
            // The last, partly filled block is written at the end as well.
            if (r == AS_END) {
                const int w = WriteOutBlock(s);
                if (w < 0) r = w;
                else if (std::fflush(s.output) != 0) r = AS_WRITE_FAILED;
            }
            break;
        }
        if (size) *size = total > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(total);
    }
    if (r != AS_BUFFER_FULL && r != AS_OVERRUN) s.sticky = r;
    return r;
}

}  // namespace

int ReadArchive(ArchiveStream* stream, void* buffer, int32_t* size) {
    // A read that the decoded bytes hold copies them (method 1 only decodes ahead, and only
    // while no code is waiting: the bytes run out before any code is given).
    if (stream && buffer && size && stream->state == kM1Token && *size > 0 &&
        stream->decEnd - stream->decBegin >= uint32_t(*size)) {
        ArchiveStream& s = *stream;
        CopyOut(static_cast<uint8_t*>(buffer), s.decoded.get() + s.decBegin, uint32_t(*size));
        s.decBegin += uint32_t(*size);
        return AS_BUFFER_FULL;
    }
    return ReadArchiveDecoding(stream, buffer, size);
}

int ReadArchiveExactly(ArchiveStream* stream, void* buffer, int32_t n) {
    if (n == 0) return AS_BUFFER_FULL;
    int32_t got = n;
    const int rc = ReadArchive(stream, buffer, &got);
    return (rc == AS_BUFFER_FULL && got == n) ? AS_BUFFER_FULL : (rc == AS_BUFFER_FULL ? AS_END : rc);
}

bool ReadArchiveLe32(ArchiveStream* stream, int32_t* value, int* code) {
    uint8_t b[4];
    *code = ReadArchiveExactly(stream, b, 4);
    if (*code != AS_BUFFER_FULL) return false;
    *value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool ReadArchiveBlock(ArchiveStream* stream, std::vector<uint8_t>* out, int32_t maxBytes, int* code) {
    int32_t n = 0;
    out->clear();
    if (!ReadArchiveLe32(stream, &n, code)) return false;
    if (n < 0 || n > maxBytes) {
        *code = AS_BAD_PARAMETERS;
        return false;
    }
    out->assign(static_cast<size_t>(n), 0);
    *code = ReadArchiveExactly(stream, out->data(), n);
    if (*code != AS_BUFFER_FULL) {
        out->clear();
        return false;
    }
    return true;
}

void CloseArchiveStream(ArchiveStream* stream) {
    delete stream;
}
