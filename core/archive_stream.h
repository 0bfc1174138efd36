// Reading the compressed archives behind a typed file header (the cockpit art and dash
// files): blocks with optional checksums and key-stream scrambling, carrying a 48-byte
// stream header and a bit stream compressed by a sliding window (method 1) or a phrase
// dictionary with explicit width codes (method 2).
//
// The caller asks for the next n decoded bytes again and again; the decoder stops when the
// caller's buffer is full and goes on at the next call exactly where it stopped, so any
// item size can be read without holding the decoded file in memory. Method 1 decodes ahead
// a chunk at a time (32 KiB, or twice its window), so that small reads mostly copy.
//
// Input is not trusted: a damaged or hand-made archive ends the read with a negative code,
// in bounded time and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <cstdio>

#include "core/typed_file_header.h"

struct ArchiveStream;

// Flags.
constexpr uint32_t AS_COMPRESSOR = 0x1;          // compressor side (not part of this system)
constexpr uint32_t AS_SCRAMBLED_IN = 0x10000;    // input blocks are scrambled (read key)
constexpr uint32_t AS_SCRAMBLED_OUT = 0x20000;   // output blocks are scrambled (write key)
constexpr uint32_t AS_CHECKSUMS_IN = 0x40000;    // input blocks carry checksums
constexpr uint32_t AS_CHECKSUMS_OUT = 0x80000;   // output blocks get checksums
constexpr uint32_t AS_TO_BUFFER = 0x100000;      // decoded bytes go to the caller's buffer

// Results of ReadArchive. Never 0.
constexpr int AS_END = -1;                 // end code read, or the input ran out
constexpr int AS_BAD_STREAM_HEADER = -3;   // stream header size not 48 or version not 1
constexpr int AS_BAD_KEY = -4;             // key check differs from the read key
constexpr int AS_WRONG_METHOD = -5;        // method differs from the one asked for
constexpr int AS_BAD_BLOCK = -6;           // block checksum missing or wrong
constexpr int AS_BAD_STATE = -7;           // decoder in a state its method does not have
constexpr int AS_NO_MEMORY = -8;
constexpr int AS_BAD_CALL = -9;            // no stream, or nowhere to put the decoded bytes
constexpr int AS_BUFFER_FULL = -10;        // success: the caller's buffer was filled exactly
constexpr int AS_OVERRUN = -11;            // a byte was decoded for a buffer of size 0 (lost)
constexpr int AS_BAD_METHOD = -12;         // method neither 1 nor 2
constexpr int AS_NO_BLOCK_WORD = -14;      // the block word could not be read
constexpr int AS_BAD_PARAMETERS = -15;     // method parameters out of range
constexpr int AS_UNDEFINED_PHRASE = -16;   // method 2: phrase number of an entry not defined
constexpr int AS_PHRASE_LOOP = -17;        // method 2: phrase chain longer than the dictionary
constexpr int AS_UNWRITTEN_POSITION = -18; // method 1: match from a window byte not yet written
constexpr int AS_WRITE_FAILED = -19;       // writing the output file failed

// Sizes of the format.
constexpr int kArchiveStreamHeaderSize = 48;
constexpr uint32_t kArchiveStreamVersion = 1;

// A new stream over the caller's files (the files stay the caller's; nothing is read yet).
// method 0 takes the method from the stream header, 1 or 2 requires it. Null when out of
// memory. Without an output file the decoded bytes go to the caller's buffer.
ArchiveStream* CreateArchiveStream(std::FILE* input, std::FILE* output, uint32_t flags, int method,
                                   uint32_t readKey, uint32_t writeKey);

// Reads the typed header of the input (length and checksum tests off) and returns
// ReadFileHeader's result; the input is then at the block word. The caller checks the kind
// and format word.
int OpenArchiveHeader(ArchiveStream* stream, TypedFileHeader* header);

// Decodes the next bytes. With a buffer: up to *size bytes are written to it and *size is
// set to the number written by this call; AS_BUFFER_FULL when the buffer was filled. Without
// a buffer the bytes go to the output file until the end. Returns a negative code, never 0.
int ReadArchive(ArchiveStream* stream, void* buffer, int32_t* size);

// Reads exactly n bytes: AS_BUFFER_FULL when all came, AS_END when the stream ended first,
// else the stream's negative code.
int ReadArchiveExactly(ArchiveStream* stream, void* buffer, int32_t n);
// A little-endian 32-bit word read exactly; *code is ReadArchiveExactly's result.
bool ReadArchiveLe32(ArchiveStream* stream, int32_t* value, int* code);
// A 32-bit length and that many bytes; a length outside 0..maxBytes is refused with
// AS_BAD_PARAMETERS. *out is empty unless the whole block came.
bool ReadArchiveBlock(ArchiveStream* stream, std::vector<uint8_t>* out, int32_t maxBytes, int* code);

// Frees the stream; the files stay open.
void CloseArchiveStream(ArchiveStream* stream);

// The 19-bit checksum of a block's stored bytes.
uint32_t BlockChecksum(const uint8_t* bytes, size_t count, uint32_t seed);

// Scrambles or unscrambles (the same operation) a block of length bytes in place, starting
// from key; returns the key for the next block. Only the first length / 4 - 1 bytes change.
uint32_t ScrambleBlock(uint8_t* bytes, size_t length, uint32_t key);
