// The 64-byte header that begins every structured data file (campaigns, missions, cockpit
// art and dash archives): the file's kind, one word of the kind's own, and an optional
// length and 19-bit checksum of the body behind it.
//
// All words are 32-bit little-endian; the body starts at offset 64. The operations work on
// a stdio stream opened in binary mode and return 0 or a negative code.
#pragma once

#include <cstdint>
#include <cstdio>

struct TypedFileHeader {
    uint32_t headerSize = 0;     // always 64
    uint32_t headerVersion = 0;  // always 1
    uint32_t flags = 0;          // FH_NO_CHECKSUM, FH_NO_LENGTH
    uint32_t bodyLength = 0;     // file size - 64 when written
    uint32_t checksumSeed = 0;
    uint32_t bodyChecksum = 0;
    uint32_t kindTag = 0;        // four letters, the first in the lowest byte
    uint32_t formatWord = 0;     // belongs to the kind
    uint8_t reserved[32] = {};
};

constexpr int kTypedFileHeaderSize = 64;
constexpr uint32_t kTypedFileHeaderVersion = 1;

// Flags of the header and of the calls.
constexpr uint32_t FH_NO_CHECKSUM = 0x1;      // body not checksummed / checksum test off
constexpr uint32_t FH_NO_LENGTH = 0x2;        // body length not checked / length test off
constexpr uint32_t FH_BLANK = 0x10000;        // WriteFileHeader: write a blank header
constexpr uint32_t FH_RETURN_KIND = 0x20000;  // ReadFileHeader: return the kind index

// Kind indexes.
constexpr int FILE_KIND_COCKPIT_ART = 1;   // "CPAR"
constexpr int FILE_KIND_COCKPIT_DASH = 2;  // "CPDA"
constexpr int FILE_KIND_SHAPE = 3;         // "CSHP"
constexpr int FILE_KIND_DIB = 4;           // "CDIB"
constexpr int FILE_KIND_CAMPAIGN = 5;      // "CMPN"
constexpr int FILE_KIND_MISSION = 6;       // "MISN"

// Results.
constexpr int FH_OK = 0;
constexpr int FH_BAD_KIND = -1;       // WriteFileHeader: kind index outside 1..6
constexpr int FH_IO_ERROR = -2;       // seek, tell, read or write failed; file under 64 bytes
constexpr int FH_BAD_HEADER = -3;     // header size not 64 or version not 1
constexpr int FH_BAD_LENGTH = -4;     // file size differs from 64 + body length
constexpr int FH_BAD_CHECKSUM = -5;   // body checksum differs

// Writes the header at offset 0 (see the flags above); only flag bits 0..15 are stored.
// The file position afterwards is where it was, or 64 if it was before 64.
int WriteFileHeader(std::FILE* file, uint32_t checksumSeed, int kindIndex, uint32_t formatWord,
                    uint32_t flags);

// Reads and tests the header; header may be null. Returns 0 (or, with FH_RETURN_KIND, the
// kind index 1..6 or -1 for an unknown tag) and leaves the position at 64; or a negative code.
// A stored body length that runs past the end of the file (length test off) fails the
// checksum test.
int ReadFileHeader(std::FILE* file, TypedFileHeader* header, uint32_t flags);

int GetFileKindIndex(uint32_t tag);
int32_t GetFileKindTag(int index);

// 19-bit checksum of count bytes from offset start; the file position is kept. Bytes past
// the end of the file are not part of the range (the checksum covers what is there).
uint32_t ComputeFileChecksum(std::FILE* file, uint32_t seed, int64_t start, uint32_t count);

// The same checksum over bytes in memory.
uint32_t ComputeChecksum(const uint8_t* bytes, size_t count, uint32_t seed);
