// Writers of the compressed archives (cockpit art and dash files) and of the typed file
// header, for tests and fixtures. The system itself only reads these files.
//
// Layers, each usable alone so that tests can build damaged or hand-made files:
//   bit stream   Method1Writer / Method2Writer token by token, or EncodeMethod1/2 whole;
//   decoded      StreamHeaderBytes + bit stream;
//   stored       PackBlocks: blocks, scrambled and checksummed; BlockWord;
//   file         TypedHeaderBytes / TypedFile; BuildArchive does everything at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_keys.h"
#include "core/typed_file_header.h"

namespace testsupport {

// Bits packed least significant first, fields least significant bit first.
class BitWriter {
public:
    void Put(uint32_t value, int bits);
    // The bytes so far, the last one padded with zero bits.
    std::string Bytes() const;
    size_t bitCount() const { return total_; }

private:
    std::string bytes_;
    uint32_t acc_ = 0;
    int n_ = 0;
    size_t total_ = 0;
};

// Method 1 (sliding window) tokens. Output byte i lands at window position (i + 1) mod
// 2^windowBits; a match names the window position of its first byte and a length field n,
// and produces n + minMatch() + 1 bytes. Position 0 is the end code.
class Method1Writer {
public:
    Method1Writer(int windowBits, int lengthBits);
    void Literal(uint8_t byte);
    void Match(uint32_t position, uint32_t lengthField);
    void End();
    std::string Bytes() const { return bits_.Bytes(); }
    int minMatch() const { return (windowBits_ + lengthBits_ + 1) / 9; }

private:
    BitWriter bits_;
    int windowBits_, lengthBits_;
};

// Method 2 (phrase dictionary) codes, mirroring the reader's dictionary: the writer keeps the
// current width and the next free entry.
class Method2Writer {
public:
    Method2Writer(int initialWidth, int maxWidth);
    // A phrase number (0 = empty) and its literal; defines the next entry while there is room.
    // Widens first (code 3) as needed for the phrase number to fit.
    void Phrase(uint32_t code, uint8_t literal);
    void Reset();  // code 2
    void Widen();  // code 3
    void End();    // code 1
    // Any value at the current width, dictionary untouched (for hand-made streams).
    void Raw(uint32_t value, int bits) { bits_.Put(value, bits); }
    int width() const { return width_; }
    uint32_t nextFree() const { return nextFree_; }
    uint32_t capacity() const { return uint32_t(1) << maxWidth_; }
    std::string Bytes() const { return bits_.Bytes(); }

private:
    BitWriter bits_;
    int initialWidth_, maxWidth_, width_;
    uint32_t nextFree_ = 4;
};

// Whole payloads to bit streams ending with the end code. Method 1 is greedy with hash
// chains; method 2 resets its dictionary when it is full (resetWhenFull) or keeps it.
std::string EncodeMethod1(std::string_view payload, int windowBits, int lengthBits);
std::string EncodeMethod2(std::string_view payload, int initialWidth, int maxWidth,
                          bool resetWhenFull = true);

// The 48-byte stream header in front of the bit stream.
struct StreamHeaderFields {
    uint32_t size = 48;
    uint32_t version = 1;
    uint32_t keyCheck = 0;
    uint32_t method = 1;
    uint32_t paramA = 12;
    uint32_t paramB = 4;
};
std::string StreamHeaderBytes(const StreamHeaderFields& fields);

// The block word: checksum seed in the high half, block size - 1 in the low half.
std::string BlockWord(uint32_t blockSize, uint16_t seed);

struct BlockOptions {
    uint32_t blockSize = 4096;  // 1..65536
    uint16_t seed = kArchiveBlockSeed;
    bool checksums = true;
    bool scrambled = true;
    uint32_t key = kCockpitArtReadKey;
    // With checksums a last block whose data and checksum would fill a whole block (or one
    // the reader would take for the end) is padded with zeros to a full block; the decoder
    // stops at the end code and never reads them.
    bool padLastBlock = true;
};
// Splits the decoded stream into stored blocks: scrambled, then followed by the checksum of
// the stored bytes. No block word.
std::string PackBlocks(std::string_view decoded, const BlockOptions& options);

struct ArchiveOptions {
    int method = 1;
    int paramA = 12;  // method 1 window bits, method 2 initial width
    int paramB = 4;   // method 1 length bits, method 2 maximum width
    bool resetWhenFull = true;
    BlockOptions blocks;
    int kindIndex = FILE_KIND_COCKPIT_ART;
    uint32_t formatWord = 1;
    uint32_t headerFlags = 0;  // typed header flags (length and checksum recorded)
    uint32_t headerSeed = kCockpitArtFileSeed;
};

// The compressed bit stream of a payload by options.method.
std::string EncodePayload(std::string_view payload, const ArchiveOptions& options);
// A whole file: typed header, block word, blocks of (stream header + bit stream).
std::string BuildArchive(std::string_view payload, const ArchiveOptions& options);
// The same around a ready decoded stream (stream header included), for hand-made streams.
std::string BuildArchiveFromDecoded(std::string_view decoded, const ArchiveOptions& options);
// The stream header the options describe (key check = the block key).
StreamHeaderFields StreamHeaderFor(const ArchiveOptions& options);

// The typed header, field by field (any field may be made to lie).
struct TypedHeaderFields {
    uint32_t headerSize = 64;
    uint32_t headerVersion = 1;
    uint32_t flags = 0;
    uint32_t bodyLength = 0;
    uint32_t checksumSeed = 0;
    uint32_t bodyChecksum = 0;
    uint32_t kindTag = 0;
    uint32_t formatWord = 0;
};
// The header a writer stores for this body (flag bits as in WriteFileHeader, bits 0 and 1).
TypedHeaderFields TypedHeaderFor(std::string_view body, int kindIndex, uint32_t formatWord,
                                 uint32_t flags, uint32_t seed);
std::string TypedHeaderBytes(const TypedHeaderFields& fields);
// Header + body.
std::string TypedFile(std::string_view body, int kindIndex, uint32_t formatWord, uint32_t flags,
                      uint32_t seed);

}  // namespace testsupport
