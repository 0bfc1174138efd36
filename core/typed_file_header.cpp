#include "core/typed_file_header.h"

#include <bit>
#include <cstring>

namespace {

// Kind tags, index 1..6; the first letter is the lowest byte.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}
constexpr uint32_t kKindTags[6] = {Tag("CPAR"), Tag("CPDA"), Tag("CSHP"),
                                   Tag("CDIB"), Tag("CMPN"), Tag("MISN")};

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One round of the 19-bit register: shift, and fold bit 19 back in as bit 0.
inline uint32_t Round(uint32_t r) {
    r <<= 1;
    if (r & 0x80000u) r = (r & 0x7FFFFu) | 1u;
    return r;
}
inline uint32_t Finish(uint32_t r) {
    const uint32_t t = r;
    r = Round(r) ^ (t & 0xFFu);
    r = Round(r) ^ ((t >> 8) & 0xFFu);
    r = Round(r) ^ ((t >> 16) & 7u);
    return r;
}

bool FileSize(std::FILE* file, int64_t* size) {
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, here, SEEK_SET) != 0) return false;
    *size = end;
    return true;
}

}  // namespace

int GetFileKindIndex(uint32_t tag) {
    for (int i = 0; i < 6; ++i)
        if (kKindTags[i] == tag) return i + 1;
    return -1;
}

int32_t GetFileKindTag(int index) {
    if (index < 1 || index > 6) return -1;
    return int32_t(kKindTags[index - 1]);
}

namespace {

// r turned left by n (0..18) places within 19 bits; r below 2^19.
inline uint32_t Turn19(uint32_t r, uint32_t n) {
    return ((r << n) | (r >> (19 - n))) & 0x7FFFFu;
}

}  // namespace

// Round is a turn of 19 bits by one place once r is below 2^19, which it is after at most 13
// rounds (bits above bit 18 only move up and out; a carry into bit 19 clears them all). From
// there, r after m bytes is r turned by m places, XORed with each byte turned by the places
// that follow it; turns repeat every 19 places, so the bytes fold by their place modulo 19:
// whole stretches of 152 bytes (19 words of 8) are XORed word by word, and the 152 byte
// positions of the folded words fall to their places modulo 19.
uint32_t ComputeChecksum(const uint8_t* bytes, size_t count, uint32_t seed) {
    uint32_t r = seed;
    size_t i = 0;
    for (; i < count && r >= 0x80000u; ++i) r = Round(r) ^ bytes[i];
    const uint8_t* p = bytes + i;
    const size_t m = count - i;
    if (m < 152) {
        for (size_t j = 0; j < m; ++j) r = Round(r) ^ p[j];
        return Finish(r);
    }
    uint64_t words[19] = {};
    size_t j = 0;
    for (; m - j >= 152; j += 152) {
        for (int w = 0; w < 19; ++w) {
            uint64_t x;
            std::memcpy(&x, p + j + 8 * w, 8);
            words[w] ^= x;
        }
    }
    uint32_t places[19] = {};
    for (int w = 0; w < 19; ++w) {
        uint64_t x = words[w];
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        for (int b = 0; b < 8; ++b) places[(8 * w + b) % 19] ^= uint32_t(x >> (8 * b)) & 0xFFu;
    }
    for (; j < m; ++j) places[j % 19] ^= p[j];
    // The byte at place k is followed by m - 1 - k bytes.
    const uint32_t mod = uint32_t(m % 19);
    r = Turn19(r, mod);
    for (uint32_t k = 0; k < 19; ++k) r ^= Turn19(places[k], (mod + 37 - k) % 19);
    return Finish(r);
}

uint32_t ComputeFileChecksum(std::FILE* file, uint32_t seed, int64_t start, uint32_t count) {
    uint32_t r = seed;
    const off_t here = ftello(file);
    if (start >= 0 && fseeko(file, off_t(start), SEEK_SET) == 0) {
        uint8_t chunk[128];
        uint32_t left = count;
        while (left > 0) {
            const size_t want = left < sizeof chunk ? left : sizeof chunk;
            const size_t got = std::fread(chunk, 1, want, file);
            for (size_t i = 0; i < got; ++i) r = Round(r) ^ chunk[i];
            if (got < want) break;  // the range runs past the end of the file
            left -= uint32_t(got);
        }
    }
    std::clearerr(file);
    if (here >= 0) fseeko(file, here, SEEK_SET);
    return Finish(r);
}

int WriteFileHeader(std::FILE* file, uint32_t checksumSeed, int kindIndex, uint32_t formatWord,
                    uint32_t flags) {
    if (file == nullptr) return FH_IO_ERROR;
    uint32_t words[8] = {};
    if (!(flags & FH_BLANK)) {
        uint32_t bodyLength = 0;
        if ((flags & (FH_NO_CHECKSUM | FH_NO_LENGTH)) != (FH_NO_CHECKSUM | FH_NO_LENGTH)) {
            int64_t size = 0;
            if (!FileSize(file, &size)) return FH_IO_ERROR;
            // A file not yet holding its header gets one now, so its body is empty.
            const int64_t body = size > kTypedFileHeaderSize ? size - kTypedFileHeaderSize : 0;
            if (body > int64_t(UINT32_MAX)) return FH_IO_ERROR;
            bodyLength = uint32_t(body);
        }
        if (!(flags & FH_NO_CHECKSUM)) {
            words[4] = checksumSeed;
            words[5] = ComputeFileChecksum(file, checksumSeed, kTypedFileHeaderSize, bodyLength);
        }
        const int32_t tag = GetFileKindTag(kindIndex);
        if (tag == -1) return FH_BAD_KIND;
        words[3] = bodyLength;
        words[6] = uint32_t(tag);
        words[2] = flags & 0xFFFFu;
        words[7] = formatWord;
    }
    words[0] = kTypedFileHeaderSize;
    words[1] = kTypedFileHeaderVersion;
    uint8_t bytes[kTypedFileHeaderSize] = {};
    for (int i = 0; i < 8; ++i) PutLE32(bytes + 4 * i, words[i]);

    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_SET) != 0) return FH_IO_ERROR;
    if (std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes) return FH_IO_ERROR;
    if (here > kTypedFileHeaderSize && fseeko(file, here, SEEK_SET) != 0) return FH_IO_ERROR;
    if (std::fflush(file) != 0) return FH_IO_ERROR;
    return FH_OK;
}

int ReadFileHeader(std::FILE* file, TypedFileHeader* header, uint32_t flags) {
    if (file == nullptr) return FH_IO_ERROR;
    TypedFileHeader local;
    TypedFileHeader& h = header ? *header : local;
    uint8_t bytes[kTypedFileHeaderSize];
    if (fseeko(file, 0, SEEK_SET) != 0) return FH_IO_ERROR;
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return FH_IO_ERROR;
    h.headerSize = GetLE32(bytes + 0);
    h.headerVersion = GetLE32(bytes + 4);
    h.flags = GetLE32(bytes + 8);
    h.bodyLength = GetLE32(bytes + 12);
    h.checksumSeed = GetLE32(bytes + 16);
    h.bodyChecksum = GetLE32(bytes + 20);
    h.kindTag = GetLE32(bytes + 24);
    h.formatWord = GetLE32(bytes + 28);
    std::memcpy(h.reserved, bytes + 32, sizeof h.reserved);

    if (h.headerSize != uint32_t(kTypedFileHeaderSize) || h.headerVersion != kTypedFileHeaderVersion)
        return FH_BAD_HEADER;
    const uint32_t off = flags | h.flags;
    if (!(off & FH_NO_LENGTH) || !(off & FH_NO_CHECKSUM)) {
        int64_t size = 0;
        if (!FileSize(file, &size)) return FH_IO_ERROR;
        if (!(off & FH_NO_LENGTH) && size != int64_t(h.headerSize) + int64_t(h.bodyLength))
            return FH_BAD_LENGTH;
        if (!(off & FH_NO_CHECKSUM)) {
            uint32_t length = h.bodyLength;
            if (h.flags & FH_NO_LENGTH) {
                const int64_t body = size - kTypedFileHeaderSize;
                length = body > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(body);
            }
            // A body that is not all in the file (the length test being off) fails too.
            if (int64_t(kTypedFileHeaderSize) + length > size ||
                ComputeFileChecksum(file, h.checksumSeed, kTypedFileHeaderSize, length) !=
                    h.bodyChecksum)
                return FH_BAD_CHECKSUM;
        }
    }
    if (fseeko(file, kTypedFileHeaderSize, SEEK_SET) != 0) return FH_IO_ERROR;
    if (flags & FH_RETURN_KIND) return GetFileKindIndex(h.kindTag);
    return FH_OK;
}
