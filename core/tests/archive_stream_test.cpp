/*
 * Checks that archives built in memory come back byte for byte from ReadArchive, and that damaged
 * ones end with the expected code. BuildArchive packs a whole payload, while
 * BuildArchiveFromDecoded takes stream bytes written by hand with Method1Writer or Method2Writer,
 * so a test can place one exact code where it needs it. The result mostly goes to a Reader, which
 * opens it and appends what each call produces to a string; the test then compares that string and
 * the last return code. The flags and key given to the Reader are passed separately from the
 * packing options and have to agree with them.
 */
#include "core/archive_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/file_keys.h"
#include "testsupport/archive_writer.h"

namespace {

using testsupport::ArchiveOptions;
using testsupport::BuildArchive;
using testsupport::BuildArchiveFromDecoded;
using testsupport::Method1Writer;
using testsupport::Method2Writer;
using testsupport::StreamHeaderBytes;
using testsupport::StreamHeaderFields;

// Scrambling and checksums are both on, as in the defaults of Options(). Archives packed with
// other settings need FlagsFor() or flags of their own.
constexpr uint32_t kReaderFlags = AS_SCRAMBLED_IN | AS_CHECKSUMS_IN | 0x2;  // as the art reader

// Gives the read flags that match the packing options. A reader that expects checksums the archive
// does not have would take data bytes for them, so tests that vary the options derive the flags
// here.
uint32_t FlagsFor(const ArchiveOptions& o) {
    return (o.blocks.scrambled ? AS_SCRAMBLED_IN : 0) | (o.blocks.checksums ? AS_CHECKSUMS_IN : 0);
}

// An open archive over bytes in memory, read into the caller's buffers.
class Reader {
public:
    // Keeps its own copy of the archive, because fmemopen reads straight from the memory it is
    // given and that memory must live until the file is closed. Method 0 accepts whichever method
    // the stream names, while 1 or 2 insists on that one. The result of opening is only stored; a
    // test that cares asks header().
    Reader(const std::string& file, uint32_t flags, int method = 0, uint32_t key = kCockpitArtReadKey)
        : bytes_(file) {
        f_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
        s_ = CreateArchiveStream(f_, nullptr, flags, method, key, 0);
        TypedFileHeader h;
        header_ = OpenArchiveHeader(s_, &h);
    }
    // The stream is closed before the file it was created over.
    ~Reader() {
        CloseArchiveStream(s_);
        if (f_) std::fclose(f_);
    }
    int header() const { return header_; }
    ArchiveStream* stream() { return s_; }

    // One call: returns the code and appends what it produced.
    int Read(int32_t size, std::string* out) {
        // One byte is allocated even for a read of size 0, so the call still gets a real buffer.
        // The filling of 0x55 makes bytes that are counted but were not written show up when the
        // output is compared.
        buf_.assign(size_t(size > 0 ? size : 1), '\x55');
        // Goes in as the room in the buffer and comes back as the number of bytes produced.
        int32_t n = size;
        const int r = ReadArchive(s_, buf_.data(), &n);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, size > 0 ? size : 0);
        // AS_BUFFER_FULL promises exactly the size asked for. With other codes the count may be
        // smaller, down to 0.
        if (r == AS_BUFFER_FULL) {
            EXPECT_EQ(n, size);
        }
        out->append(buf_.data(), size_t(n));
        return r;
    }
    // Reads with the given chunk sizes (the last repeated) until a call does not fill its
    // buffer; returns that call's code.
    int ReadAll(std::string* out, std::vector<int32_t> chunks = {64}, size_t limit = 1u << 24) {
        // Chunks {3, 6} give reads of 3, 6, 6, 6 and so on; the list must not be empty, or size()
        // - 1 wraps round. Output beyond the limit ends the loop with AS_BUFFER_FULL, so a decoder
        // that never stops fails its test instead of hanging it.
        for (size_t i = 0;; ++i) {
            const int32_t size = chunks[std::min(i, chunks.size() - 1)];
            const int r = Read(size, out);
            if (r != AS_BUFFER_FULL || out->size() > limit) return r;
        }
    }

private:
    std::string bytes_;
    std::vector<char> buf_;
    std::FILE* f_ = nullptr;
    ArchiveStream* s_ = nullptr;
    int header_ = 0;
};

// The meaning of a and b depends on the method. For method 1 they are the window bits (4 to 16)
// and the length bits (2 to 6); for method 2 they are the initial and the maximum code width (4 to
// 20, the maximum not below the initial).
ArchiveOptions Options(int method, int a, int b, uint32_t blockSize = 4096, bool scrambled = true,
                       bool checksums = true) {
    ArchiveOptions o;
    o.method = method;
    o.paramA = a;
    o.paramB = b;
    o.blocks.blockSize = blockSize;
    o.blocks.scrambled = scrambled;
    o.blocks.checksums = checksums;
    return o;
}

// Puts the stream header that fits the options before hand-written code bits. The result is the
// stream as it is before it is cut into blocks, scrambled and given checksums.
std::string Decoded(const ArchiveOptions& o, const std::string& bits) {
    return StreamHeaderBytes(testsupport::StreamHeaderFor(o)) + bits;
}

// The standard fixes the output of mt19937 for a given seed, so a failing payload can be made
// again from its seed.
std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

// Text-like bytes: words from a small vocabulary, numbers and line breaks.
std::string RepetitiveBytes(size_t n, uint32_t seed) {
    static const char* words[] = {"gauge ", "needle ", "dash ", "0x1F ", "throttle ", "boost ",
                                  "\r\n", "altimeter ", "\0\0\0\0", "compass "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        // The modulus is the number of entries in words and has to change with the table.
        const char* w = words[rng() % 10];
        // The entry of zero bytes has length 0 as a C string, so its four bytes are counted by
        // hand; otherwise it would add nothing and no zero bytes would reach the payload.
        s.append(w, w[0] ? std::char_traits<char>::length(w) : 4);
    }
    // The last word may run past n and is cut here, so the size is exact.
    s.resize(n);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Edge cases

TEST(ArchiveStream, SplitReadsEqualOneRead) {
    // The payload has repeats for the packers to use. Only its first 10 bytes are read, once in
    // one call and once as 4 + 4 + 2, so decoding has to stop and resume inside the data.
    const std::string payload = "ABCABCABCABCxyzxyz--ABCABC";
    for (int method : {1, 2}) {
        ArchiveOptions o = method == 1 ? Options(1, 8, 3) : Options(2, 9, 12);
        const std::string file = BuildArchive(payload, o);
        std::string whole, split;
        Reader a(file, kReaderFlags), b(file, kReaderFlags);
        ASSERT_EQ(a.header(), 0);
        EXPECT_EQ(a.Read(10, &whole), AS_BUFFER_FULL);
        for (int32_t size : {4, 4, 2}) EXPECT_EQ(b.Read(size, &split), AS_BUFFER_FULL);
        // Comparing with the payload as well keeps two equally wrong outputs from passing.
        EXPECT_EQ(whole, payload.substr(0, 10));
        EXPECT_EQ(split, whole) << "method " << method;
    }
}

// Match(1, 4) with minimum match 1 gives 4 + 1 + 1 = 6 bytes, though only two have been written
// when it starts. The rest of its source is its own output, so a cut inside the match must keep
// both the position and the remaining length for the next call.
TEST(ArchiveStream, MatchesCutByTheCallersBuffer) {
    // "ab" then a match of 6 bytes from position 1: "ababab", then "Z" and the end.
    Method1Writer w(8, 3);  // minimum match 1: a match produces n + 2 bytes
    w.Literal('a');
    w.Literal('b');
    w.Match(1, 4);
    w.Literal('Z');
    w.End();
    ArchiveOptions o = Options(1, 8, 3, 64);
    const std::string file = BuildArchiveFromDecoded(Decoded(o, w.Bytes()), o);
    const std::string expected = "abababab" "Z";
    const std::vector<std::vector<int32_t>> splits = {
        {9},           // all at once
        {8, 1},        // the buffer ends exactly at the end of the match
        {3, 6},        // cut after the match's first byte
        {5, 1, 1, 2},  // cut several times inside the match
        {1},           // byte by byte
        {2, 7},        // the match starts a call
    };
    for (const auto& split : splits) {
        Reader r(file, kReaderFlags);
        std::string out;
        // A read that takes exactly the last byte still reports a full buffer. In the splits that
        // add up to 9, AS_END therefore comes from the following call, which produces nothing.
        for (int32_t size : split) ASSERT_EQ(r.Read(size, &out), AS_BUFFER_FULL);
        EXPECT_EQ(out, expected.substr(0, out.size()));
        EXPECT_EQ(r.ReadAll(&out, split), AS_END);
        EXPECT_EQ(out, expected);
    }
}

// The source is always the byte just written, so a copy that moves several bytes at once without
// minding the overlap would go wrong. With parameters 4 and 2 the minimum match is 0, and the
// output is 1 + 3 + 0 + 1 = 5 bytes.
TEST(ArchiveStream, MatchOneByteBehindRepeatsTheByte) {
    for (int a : {4, 9, 16}) {
        for (int b : {2, 6}) {
            Method1Writer w(a, b);
            w.Literal('q');       // window position 1
            w.Match(1, 3);        // n + m + 1 copies of it
            w.End();
            ArchiveOptions o = Options(1, a, b, 4096, false, false);
            Reader r(BuildArchiveFromDecoded(Decoded(o, w.Bytes()), o), 0);
            std::string out;
            EXPECT_EQ(r.ReadAll(&out, {3}), AS_END);
            EXPECT_EQ(out, std::string(size_t(1 + 3 + w.minMatch() + 1), 'q')) << a << "," << b;
        }
    }
}

// A phrase is a code for an earlier entry plus one byte, and it becomes the next entry itself.
// Code 0 stands for the empty prefix and the first entry is 4. The test shows that widening stops
// at the maximum and that a reset brings back both the first entry number and the initial width.
TEST(ArchiveStream, WidenAtMaximumAndResetCodes) {
    Method2Writer w(4, 5);
    w.Phrase(0, 'a');  // entry 4 = "a"
    w.Phrase(4, 'b');  // entry 5 = "ab"
    w.Widen();         // width 5
    w.Widen();         // already at the maximum: still 5
    EXPECT_EQ(w.width(), 5);
    w.Phrase(5, 'c');  // read at width 5: "abc", entry 6
    w.Reset();         // entry 4 is the next defined, width 4
    w.Phrase(0, 'z');  // entry 4 = "z"
    w.Phrase(4, 'q');  // "zq": the new entry 4, not "a"
    w.End();
    ArchiveOptions o = Options(2, 4, 5, 16);
    Reader r(BuildArchiveFromDecoded(Decoded(o, w.Bytes()), o), kReaderFlags);
    std::string out;
    EXPECT_EQ(r.ReadAll(&out, {1}), AS_END);
    EXPECT_EQ(out, "a" "ab" "abc" "z" "zq");
}

// The width cannot grow here, so the dictionary is full after 12 phrases and the rest of the 3000
// bytes must be coded with those entries alone. A reader that kept adding entries or reset itself
// would lose step with the writer.
TEST(ArchiveStream, FullDictionaryStaysUntilReset) {
    // Width 4 only: entries 4..15. Once full, phrases still decode and nothing is redefined.
    const std::string payload = RepetitiveBytes(3000, 5);
    ArchiveOptions o = Options(2, 4, 4, 512);
    o.resetWhenFull = false;
    Reader r(BuildArchive(payload, o), kReaderFlags);
    std::string out;
    EXPECT_EQ(r.ReadAll(&out, {7}), AS_END);
    EXPECT_EQ(out, payload);
}

// Blocks shorter than 8 bytes are left alone and the key comes back unchanged; from 8 bytes on the
// key moves forward. Zero-filled buffers make visible what the scrambling mixes in, so at 8 bytes
// the first byte can be compared with the low byte of the key.
TEST(ArchiveStream, ScrambleBlockLengths) {
    const uint32_t key = kCockpitArtReadKey;
    std::vector<uint8_t> seven(7, 0), eight(8, 0), sixteen(16, 0);
    EXPECT_EQ(ScrambleBlock(seven.data(), 7, key), key);
    EXPECT_EQ(seven, std::vector<uint8_t>(7, 0));
    EXPECT_NE(ScrambleBlock(eight.data(), 8, key), key);
    EXPECT_EQ(eight[0], uint8_t(key));
    EXPECT_EQ(std::vector<uint8_t>(eight.begin() + 1, eight.end()), std::vector<uint8_t>(7, 0));
    // Pinned: the key stream of the chosen constants; stored files depend on it.
    EXPECT_EQ(ScrambleBlock(sixteen.data(), 16, key), 0x152f152eu);
    EXPECT_EQ(sixteen[0], 0xb1);
    EXPECT_EQ(sixteen[1], 0xb1);
    EXPECT_EQ(sixteen[2], 0xc7);
    EXPECT_EQ(sixteen[3], 0x00);
    // Its own inverse.
    EXPECT_EQ(ScrambleBlock(sixteen.data(), 16, key), 0x152f152eu);
    EXPECT_EQ(sixteen, std::vector<uint8_t>(16, 0));
}

// The sizes lie around 4, the length of a checksum, and around 8, the shortest block that is
// scrambled. With blocks of 1 byte the stream header itself is spread over many blocks, while
// 65536 holds the whole 1000-byte payload in one.
TEST(ArchiveStream, BlockSizes) {
    const std::string payload = RepetitiveBytes(700, 1) + RandomBytes(300, 2);
    for (uint32_t blockSize : {1u, 2u, 4u, 5u, 7u, 8u, 9u, 52u, 100u, 65536u}) {
        for (int method : {1, 2}) {
            for (bool checksums : {false, true}) {
                ArchiveOptions o = method == 1 ? Options(1, 10, 4, blockSize, true, checksums)
                                               : Options(2, 8, 11, blockSize, true, checksums);
                Reader r(BuildArchive(payload, o), FlagsFor(o), method);
                std::string out;
                EXPECT_EQ(r.ReadAll(&out, {33}), AS_END);
                EXPECT_EQ(out, payload) << blockSize << " " << method << " " << checksums;
            }
        }
    }
}

// Up to 4 trailing bytes cannot hold data and a checksum, so they end the stream quietly. Five
// bytes are taken as 1 byte of data and 4 of checksum, which do not agree, and give AS_BAD_BLOCK.
TEST(ArchiveStream, LastBlockOfFourBytesEndsWithoutChecksumTest) {
    // A stream of literals without an end code, padded to full blocks with bytes that read
    // as more literals (0xFF), then a tail: the last literal needs the tail's bytes.
    Method1Writer w(8, 3);
    for (char c : std::string("cockpits")) w.Literal(uint8_t(c));
    ArchiveOptions o = Options(1, 8, 3, 16);
    std::string decoded = Decoded(o, w.Bytes());
    // Rounds up to a whole number of 16-byte blocks, so that the tail starts a block of its own.
    decoded.resize((decoded.size() + 15) / 16 * 16, '\xff');
    const std::string file = BuildArchiveFromDecoded(decoded, o);
    struct Case {
        std::string tail;
        int expected;
    } cases[] = {{"", AS_END}, {"\x01\x02\x03\x04", AS_END}, {"\x01", AS_END},
                 {"\x01\x02\x03\x04\x05", AS_BAD_BLOCK}};
    for (const auto& c : cases) {
        Reader r(file + c.tail, kReaderFlags);
        std::string out;
        EXPECT_EQ(r.ReadAll(&out, {5}), c.expected) << c.tail.size();
        // The six extra bytes are the padding decoded as literals; a seventh would need bits from
        // the tail.
        EXPECT_EQ(out, "cockpits" + std::string(6, '\xff'));
    }
}

// Takes both sides of the scrambling limit through a whole archive, where the key has to carry on
// correctly from block to block.
TEST(ArchiveStream, ScrambledSevenAndEightByteBlocks) {
    const std::string payload = RepetitiveBytes(500, 9);
    for (uint32_t blockSize : {7u, 8u}) {
        for (bool checksums : {false, true}) {
            ArchiveOptions o = Options(1, 12, 4, blockSize, true, checksums);
            const std::string file = BuildArchive(payload, o);
            Reader r(file, FlagsFor(o));
            std::string out;
            EXPECT_EQ(r.ReadAll(&out, {11}), AS_END);
            EXPECT_EQ(out, payload);
            // Seven-byte blocks are stored plain: the file equals the unscrambled one.
            ArchiveOptions plain = o;
            plain.blocks.scrambled = false;
            if (blockSize == 7) EXPECT_EQ(file, BuildArchive(payload, plain));
            else EXPECT_NE(file, BuildArchive(payload, plain));
        }
    }
}

// The size of the blocks decides which check notices the wrong key. In blocks of 4096 the stream
// header is scrambled and comes out as nonsense; in blocks of 7 it is readable, and its key field
// differs from the key given.
TEST(ArchiveStream, WrongReadKeyIsRefused) {
    const std::string payload = "dash";
    struct Case {
        uint32_t blockSize;
        int expected;
    } cases[] = {
        {4096, AS_BAD_STREAM_HEADER},  // the header's first bytes unscramble wrongly
        {7, AS_BAD_KEY},               // blocks of 7 are plain: only the key check sees it
    };
    for (const auto& c : cases) {
        ArchiveOptions o = Options(1, 12, 4, c.blockSize);
        Reader r(BuildArchive(payload, o), kReaderFlags, 0, kCockpitDashReadKey);
        std::string out;
        EXPECT_EQ(r.Read(4, &out), c.expected);
        EXPECT_EQ(r.Read(4, &out), c.expected);  // and stays refused
        EXPECT_EQ(out, "");
    }
}

// Reading past the end is harmless: each further call gives AS_END again and a count of 0.
TEST(ArchiveStream, EndCodeThenEndForever) {
    for (int method : {1, 2}) {
        ArchiveOptions o = method == 1 ? Options(1, 12, 4) : Options(2, 9, 12);
        Reader r(BuildArchive("abc", o), kReaderFlags);
        std::string out;
        EXPECT_EQ(r.Read(3, &out), AS_BUFFER_FULL);
        for (int i = 0; i < 4; ++i) {
            // Set anew for each call, because ReadArchive overwrites it with the count produced.
            int32_t size = 8;
            char buf[8];
            EXPECT_EQ(ReadArchive(r.stream(), buf, &size), AS_END);
            EXPECT_EQ(size, 0);
        }
        EXPECT_EQ(out, "abc");
    }
}

// Pins what a read of size 0 does: 'x' is decoded, finds no room and is gone, and the call reports
// AS_OVERRUN with a count of 0. Unlike the codes for damaged input this one does not stay, and the
// next read goes on with "yz".
TEST(ArchiveStream, ZeroSizeLosesOneByte) {
    Reader r(BuildArchive("xyz", Options(1, 12, 4)), kReaderFlags);
    std::string out;
    EXPECT_EQ(r.Read(0, &out), AS_OVERRUN);
    EXPECT_EQ(out, "");
    EXPECT_EQ(r.ReadAll(&out), AS_END);
    EXPECT_EQ(out, "yz");
}

// ---------------------------------------------------------------------------------------------
// Errors

std::string WithHeader(StreamHeaderFields f, const std::string& bits, uint32_t blockSize = 4096,
                       bool scrambled = true) {
    // The stream header is taken from f as it stands, so fields out of range reach the reader. The
    // 12 and 4 here do not change what that header says.
    ArchiveOptions o = Options(int(f.method), 12, 4, blockSize, scrambled);
    return BuildArchiveFromDecoded(StreamHeaderBytes(f) + bits, o);
}

// Each case spoils one thing in an archive that is otherwise valid and names the code it must
// give. Together with values used by other tests, the cases mark the ends of the parameter ranges:
// 3 and 17 window bits are refused, 4 and 16 are read.
TEST(ArchiveStream, ErrorCodes) {
    Method1Writer m1(12, 4);
    m1.Literal('a');
    m1.End();
    const std::string bits = m1.Bytes();
    StreamHeaderFields good;
    good.keyCheck = kCockpitArtReadKey;
    // Each change is applied to a fresh copy of good, so the cases do not affect one another.
    auto header = [&](auto change) {
        StreamHeaderFields f = good;
        change(f);
        return f;
    };
    const std::string valid = WithHeader(good, bits);
    // Blocks of 16 read as one block of 65536: its last 4 bytes are no checksum of the rest.
    std::string lyingBlockWord = WithHeader(good, bits, 16);
    // The typed header takes bytes 0 to 63 and the block word bytes 64 to 67. These two bytes now
    // say 65535, and the block size read is one more than that.
    lyingBlockWord[64] = lyingBlockWord[65] = char(0xff);
    std::string badChecksum = valid;
    // Byte 70 is the third byte of the first block. The damage lies within the stream header, but
    // the block's checksum is tested first, so the code is AS_BAD_BLOCK and not
    // AS_BAD_STREAM_HEADER.
    badChecksum[70] ^= 0x10;
    // Cut so that a whole block (2 bytes of data here) has no checksum after it.
    const std::string missingChecksum =
        BuildArchiveFromDecoded(StreamHeaderBytes(good) + bits, Options(1, 12, 4, 2)).substr(0, 64 + 4 + 6 + 2);

    struct Case {
        const char* name;
        std::string file;
        int method;
        int expected;
    } cases[] = {
        {"valid", valid, 0, AS_END},
        {"no block word", valid.substr(0, 66), 0, AS_NO_BLOCK_WORD},
        {"no stream header", valid.substr(0, 68), 0, AS_END},
        {"stream header size 64", WithHeader(header([](auto& f) { f.size = 64; }), bits), 0,
         AS_BAD_STREAM_HEADER},
        {"stream header version 2", WithHeader(header([](auto& f) { f.version = 2; }), bits), 0,
         AS_BAD_STREAM_HEADER},
        {"key check differs", WithHeader(header([](auto& f) { f.keyCheck ^= 1; }), bits), 0,
         AS_BAD_KEY},
        {"method asked differs", valid, 2, AS_WRONG_METHOD},
        {"method asked matches", valid, 1, AS_END},
        {"method 3", WithHeader(header([](auto& f) { f.method = 3; }), bits), 0, AS_BAD_METHOD},
        {"method 0", WithHeader(header([](auto& f) { f.method = 0; }), bits), 0, AS_BAD_METHOD},
        {"checksum wrong", badChecksum, 0, AS_BAD_BLOCK},
        {"checksum missing", missingChecksum, 0, AS_BAD_BLOCK},
        {"window bits 3", WithHeader(header([](auto& f) { f.paramA = 3; }), bits), 0,
         AS_BAD_PARAMETERS},
        {"window bits 17", WithHeader(header([](auto& f) { f.paramA = 17; }), bits), 0,
         AS_BAD_PARAMETERS},
        {"length bits 1", WithHeader(header([](auto& f) { f.paramB = 1; }), bits), 0,
         AS_BAD_PARAMETERS},
        {"length bits 7", WithHeader(header([](auto& f) { f.paramB = 7; }), bits), 0,
         AS_BAD_PARAMETERS},
        {"width 3", WithHeader(header([](auto& f) { f.method = 2; f.paramA = 3; f.paramB = 8; }), bits),
         0, AS_BAD_PARAMETERS},
        {"width 21", WithHeader(header([](auto& f) { f.method = 2; f.paramA = 9; f.paramB = 21; }), bits),
         0, AS_BAD_PARAMETERS},
        {"max below initial", WithHeader(header([](auto& f) { f.method = 2; f.paramA = 9; f.paramB = 8; }), bits),
         0, AS_BAD_PARAMETERS},
        {"block word lies: 65536", lyingBlockWord, 0, AS_BAD_BLOCK},
    };
    for (const auto& c : cases) {
        Reader r(c.file, kReaderFlags, c.method);
        std::string out;
        EXPECT_EQ(r.ReadAll(&out, {4}), c.expected) << c.name;
        std::string again;
        // A failed stream stays failed: the second call gives the same code and no bytes.
        EXPECT_EQ(r.Read(4, &again), c.expected) << c.name << " (again)";
        EXPECT_EQ(again, "");
    }
}

// The body length in the typed header is not used for decoding, so a wrong one does not stop the
// stream. ReadFileHeader called directly on the same bytes does test it and refuses the file.
TEST(ArchiveStream, TypedHeaderThatLiesAboutItsLength) {
    ArchiveOptions o = Options(2, 9, 12);
    std::string file = BuildArchive("the dash", o);
    file[12] = char(0x7f);  // body length
    Reader r(file, kReaderFlags);
    EXPECT_EQ(r.header(), 0);  // the stream reads the header with both tests off
    std::string out;
    EXPECT_EQ(r.ReadAll(&out), AS_END);
    EXPECT_EQ(out, "the dash");
    std::FILE* f = fmemopen(file.data(), file.size(), "rb");
    EXPECT_EQ(ReadFileHeader(f, nullptr, 0), FH_BAD_LENGTH);
    std::fclose(f);
}

// The bits are written by hand because a packer would not produce them. The bytes decoded before
// the bad code must still be delivered, and the error has to follow them.
TEST(ArchiveStream, BadInputEndsWithItsOwnCode) {
    struct Case {
        const char* name;
        int method, a, b;
        std::string bits;
        std::string before;  // decoded before the error
        int expected;
    };
    std::vector<Case> cases;
    {
        Method1Writer w(8, 3);
        w.Match(5, 0);  // nothing written yet
        cases.push_back({"match from an empty window", 1, 8, 3, w.Bytes(), "", AS_UNWRITTEN_POSITION});
    }
    {
        Method1Writer w(8, 3);
        w.Literal('a');
        w.Literal('b');
        // Two bytes from position 2: the 'b' there, then position 3, which this match has just
        // written. The output so far is "abbb".
        w.Match(2, 0);  // written
        w.Match(6, 0);  // positions 1..4 written, 6 not
        cases.push_back({"match beyond the written part", 1, 8, 3, w.Bytes(), "abbb",
                         AS_UNWRITTEN_POSITION});
    }
    {
        Method1Writer w(8, 3);
        w.Literal('a');
        w.Literal('b');
        w.Match(2, 0);  // positions 1..4 written
        w.Match(4, 0);  // the last written position
        w.Match(7, 0);  // positions 1..6 written: 7 is the first one not
        cases.push_back({"match just past the written part", 1, 8, 3, w.Bytes(), "abbbbb",
                         AS_UNWRITTEN_POSITION});
    }
    {
        Method1Writer w(4, 2);
        for (int i = 0; i < 15; ++i) w.Literal(uint8_t('A' + i));  // positions 1..15
        // With parameters 4 and 2 this match is a single byte, the 'O' at position 15. Its copy
        // lands on position 0, the one window position not yet written.
        w.Match(0xF, 0);  // fine
        // Position 0 now holds data, yet a match that names it must still mean the end.
        w.Match(0, 1);    // ... still the end code
        cases.push_back({"position 0 stays the end code", 1, 4, 2, w.Bytes(),
                         "ABCDEFGHIJKLMNO" "O", AS_END});
    }
    {
        Method1Writer w(4, 2);
        // Sixteen literals fill positions 1 to 15 and then 0, so the match that follows finds 'a'
        // still at position 1.
        for (int i = 0; i < 16; ++i) w.Literal(uint8_t('a' + i));  // wraps onto position 0
        w.Match(1, 0);  // every position written now
        w.End();
        cases.push_back({"full window", 1, 4, 2, w.Bytes(), "abcdefghijklmnop" "a", AS_END});
    }
    {
        Method2Writer w(5, 8);
        w.Phrase(0, 'a');   // entry 4
        // Raw puts out a code as it is, followed below by the byte that completes the phrase. Only
        // entry 4 exists at this point.
        w.Raw(5, 5);        // entry 5 is not defined yet
        w.Raw('x', 8);
        cases.push_back({"phrase not yet defined", 2, 5, 8, w.Bytes(), "a", AS_UNDEFINED_PHRASE});
    }
    {
        Method2Writer w(5, 8);
        for (char c : std::string("abcdef")) w.Phrase(0, uint8_t(c));  // entries 4..9
        w.Reset();
        w.Raw(6, 5);  // defined before the reset only
        w.Raw('x', 8);
        cases.push_back({"phrase of before the reset", 2, 5, 8, w.Bytes(), "abcdef",
                         AS_UNDEFINED_PHRASE});
    }
    {
        Method2Writer w(4, 6);
        w.Raw(31 & 15, 4);  // 15 at width 4: nothing defined
        w.Raw('x', 8);
        cases.push_back({"highest code of the width", 2, 4, 6, w.Bytes(), "", AS_UNDEFINED_PHRASE});
    }
    for (const auto& c : cases) {
        ArchiveOptions o = Options(c.method, c.a, c.b, 64);
        Reader r(BuildArchiveFromDecoded(Decoded(o, c.bits), o), kReaderFlags);
        std::string out;
        // Reading one byte at a time separates the good bytes from the code: every byte before the
        // damage fills its buffer, and the call after the last one brings the error.
        EXPECT_EQ(r.ReadAll(&out, {1}), c.expected) << c.name;
        EXPECT_EQ(out, c.before) << c.name;
        EXPECT_EQ(r.Read(1, &out), c.expected) << c.name;
    }
}

// Method 1 decodes ahead of the reads: a damaged block far behind the bytes read must not
// cut them short, and every read size gives the same bytes and then the same code where
// the damage is (the code reaches the reader once the bytes before it are out).
TEST(ArchiveStream, DamageAheadOfTheReadsShowsWhereItIs) {
    const std::string payload = RepetitiveBytes(200000, 5) + RandomBytes(60000, 6);
    for (int a : {8, 12, 16}) {
        // The three window sizes are 256, 4096 and 65536 bytes, against a payload of 260000, so
        // each window wraps many times before the damage is met.
        const ArchiveOptions o = Options(1, a, a == 16 ? 6 : 4, 1024);
        std::string file = BuildArchive(payload, o);
        file[file.size() * 3 / 4] ^= 0x40;  // a block's checksum no longer holds
        std::string reference;
        int code = 0;
        // The largest read is bigger than the payload, so one call must return both the bytes and
        // the code. With reads of 1 byte the code comes in a call of its own with a count of 0.
        for (std::vector<int32_t> sizes : std::vector<std::vector<int32_t>>{{1}, {16}, {13, 3}, {4096}, {1 << 20}}) {
            Reader r(file, kReaderFlags);
            std::string out;
            const int got = r.ReadAll(&out, sizes);
            EXPECT_EQ(got, AS_BAD_BLOCK) << a << " bits, reads of " << sizes[0];
            EXPECT_EQ(out, payload.substr(0, out.size())) << a << " bits, reads of " << sizes[0];
            // The first read size sets the length and code that the other sizes must repeat. The
            // check against half the payload rules out a reader that stops early in the same place
            // each time.
            if (reference.empty()) {
                reference = out;
                code = got;
                EXPECT_GT(out.size(), payload.size() / 2);
            }
            EXPECT_EQ(out.size(), reference.size()) << a << " bits, reads of " << sizes[0];
            EXPECT_EQ(got, code);
            // The code stays.
            std::string more;
            EXPECT_EQ(r.Read(16, &more), AS_BAD_BLOCK);
            EXPECT_EQ(more, "");
        }
    }
}

TEST(ArchiveStream, TruncatedAnywhere) {
    const std::string payload = RepetitiveBytes(400, 3);
    for (int method : {1, 2}) {
        ArchiveOptions o = method == 1 ? Options(1, 10, 4, 64) : Options(2, 9, 12, 64);
        const std::string file = BuildArchive(payload, o);
        // The cuts start inside the 64-byte typed header and go on through the block word, the
        // stream header and the data, up to a file that lacks only its last byte.
        for (size_t cut = 60; cut < file.size(); ++cut) {
            Reader r(file.substr(0, cut), kReaderFlags);
            std::string out;
            const int code = r.ReadAll(&out, {13});
            EXPECT_TRUE(code == AS_END || code == AS_BAD_BLOCK || code == AS_NO_BLOCK_WORD ||
                        (cut < 64 && code == AS_NO_BLOCK_WORD))
                << cut << ": " << code;
            EXPECT_EQ(out, payload.substr(0, out.size())) << cut;
            // Even one missing byte must cost output. If the payload came out complete, the
            // incomplete last block would have been accepted.
            EXPECT_LT(out.size(), payload.size()) << cut;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Output file

TEST(ArchiveStream, DecodesIntoAnOutputFile) {
    const std::string payload = RepetitiveBytes(5000, 11);
    ArchiveOptions o = Options(1, 12, 5, 300);
    std::string file = BuildArchive(payload, o);
    // The output is written once plain and once scrambled with checksums. In the second case it
    // uses a key other than the read key, so mixing up the two keys would show.
    for (uint32_t outFlags : {0u, AS_SCRAMBLED_OUT | AS_CHECKSUMS_OUT}) {
        std::FILE* in = fmemopen(file.data(), file.size(), "rb");
        std::FILE* out = std::tmpfile();
        ArchiveStream* s = CreateArchiveStream(in, out, kReaderFlags | outFlags, 1, kCockpitArtReadKey,
                                               kCockpitDashReadKey);
        ASSERT_EQ(OpenArchiveHeader(s, nullptr), 0);
        int32_t size = 0;
        // Without a buffer the whole archive is decoded into the output file by one call, and size
        // returns the total number of bytes.
        EXPECT_EQ(ReadArchive(s, nullptr, &size), AS_END);
        EXPECT_EQ(size, int32_t(payload.size()));
        std::string written(size_t(std::ftell(out)), '\0');
        // The length is taken from the file position before this call. The repositioning is also
        // what the C library requires between writing a file and reading it.
        std::rewind(out);
        ASSERT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
        testsupport::BlockOptions b;
        b.blockSize = 300;
        b.scrambled = b.checksums = outFlags != 0;
        b.key = kCockpitDashReadKey;
        // The output uses the input's block size of 300. The 5000 bytes make 16 full blocks and
        // one of 200, which is written short and not filled up.
        b.padLastBlock = false;
        EXPECT_EQ(written, testsupport::PackBlocks(payload, b)) << outFlags;
        EXPECT_EQ(ReadArchive(s, nullptr, &size), AS_END);
        CloseArchiveStream(s);
        std::fclose(out);
        std::fclose(in);
    }
}

// Calls with a missing stream, size or destination are refused without harm to the stream: the
// read of 1 byte after them still succeeds.
TEST(ArchiveStream, BadCallsAndAnEarlyClose) {
    std::string file = BuildArchive("x", Options(1, 12, 4));
    std::FILE* in = fmemopen(file.data(), file.size(), "rb");
    ArchiveStream* s = CreateArchiveStream(in, nullptr, kReaderFlags, 1, kCockpitArtReadKey, 0);
    ASSERT_NE(s, nullptr);
    TypedFileHeader h;
    EXPECT_EQ(OpenArchiveHeader(s, &h), 0);
    EXPECT_EQ(GetFileKindIndex(h.kindTag), FILE_KIND_COCKPIT_ART);
    EXPECT_EQ(h.formatWord, 1u);
    int32_t size = 4;
    EXPECT_EQ(ReadArchive(s, nullptr, &size), AS_BAD_CALL);  // no buffer and no output file
    EXPECT_EQ(ReadArchive(nullptr, nullptr, &size), AS_BAD_CALL);
    char c;
    EXPECT_EQ(ReadArchive(s, &c, nullptr), AS_BAD_CALL);
    // One byte is just the payload, so the end code has not been read when the stream is closed.
    size = 1;
    EXPECT_EQ(ReadArchive(s, &c, &size), AS_BUFFER_FULL);
    EXPECT_EQ(c, 'x');
    // Closing a stream in the middle of its decoding frees everything (checked by the sanitizer).
    CloseArchiveStream(s);
    std::fclose(in);
}

// ---------------------------------------------------------------------------------------------
// Round trips

struct Method {
    // Parameters as for Options(). resetWhenFull tells the packer whether to start the dictionary
    // anew once it is full, so it matters to method 2 only.
    int method, a, b;
    bool resetWhenFull;
};

// Random and text-like payloads of many sizes, every flag combination, a spread of block
// sizes, each read back through every buffer size from 1 to 64.
void RoundTrips(const std::vector<Method>& methods) {
    // Each method gives 4 flag settings x 11 sizes x 2 kinds of payload = 88 archives, each read
    // with 64 buffer sizes. Size 0 checks that an empty payload ends at once, and 64 and 65 lie at
    // and just above the largest buffer.
    const size_t sizes[] = {0, 1, 2, 3, 8, 47, 64, 65, 200, 1111, 3000};
    uint32_t seed = 1;
    for (const Method& m : methods) {
        for (int flags = 0; flags < 4; ++flags) {
            for (size_t size : sizes) {
                for (bool random : {false, true}) {
                    const std::string payload =
                        random ? RandomBytes(size, seed) : RepetitiveBytes(size, seed);
                    ++seed;
                    // The seed has already moved on, so each archive gets another block size,
                    // between 5 and 704. The first one uses seed 2: 5 + 74 = 79.
                    ArchiveOptions o = Options(m.method, m.a, m.b, uint32_t(5 + (seed * 37) % 700),
                                               flags & 1, flags & 2);
                    o.resetWhenFull = m.resetWhenFull;
                    const std::string file = BuildArchive(payload, o);
                    const int32_t step = 1;
                    for (int32_t chunk = 1; chunk <= 64; chunk += step) {
                        Reader r(file, FlagsFor(o), m.method);
                        std::string out;
                        // A failed assertion leaves RoundTrips at once, so the first bad
                        // combination is reported without thousands more after it.
                        ASSERT_EQ(r.ReadAll(&out, {chunk}), AS_END)
                            << m.method << " " << m.a << "," << m.b << " flags " << flags
                            << " size " << size << " chunk " << chunk;
                        ASSERT_EQ(out, payload) << m.method << " " << m.a << "," << m.b
                                                << " flags " << flags << " size " << size
                                                << " chunk " << chunk;
                    }
                }
            }
        }
    }
}

TEST(ArchiveStream, WidestDictionary) {
    // Width 20 means a dictionary of 2^20 entries per stream: a few reads only.
    const std::string payload = RepetitiveBytes(20000, 77) + RandomBytes(3000, 78);
    // Starting at 4 the codes have to widen as the dictionary grows, while at 20 they begin at
    // full width. Each phrase yields at least one byte, so 23000 bytes cannot fill 2^20 entries.
    for (int a : {4, 20}) {
        ArchiveOptions o = Options(2, a, 20, 65536);
        const std::string file = BuildArchive(payload, o);
        for (int32_t chunk : {1, 64}) {
            Reader r(file, kReaderFlags, 2);
            std::string out;
            EXPECT_EQ(r.ReadAll(&out, {chunk}), AS_END);
            EXPECT_EQ(out, payload) << a << " " << chunk;
        }
    }
}

TEST(ArchiveStream, RoundTripsMethod1SmallWindows) { RoundTrips({{1, 4, 2, true}, {1, 8, 3, true}}); }

TEST(ArchiveStream, RoundTripsMethod1LargeWindows) { RoundTrips({{1, 12, 4, true}, {1, 16, 6, true}}); }

TEST(ArchiveStream, RoundTripsMethod2) {
    // The first entry has 12 dictionary places and resets often, the second fills its 60 places
    // and keeps them, and the third widens from 9 to 12 bits.
    RoundTrips({{2, 4, 4, true}, {2, 4, 6, false}, {2, 9, 12, true}});
}

// ---------------------------------------------------------------------------------------------
// Mutated archives

TEST(ArchiveStream, MutatedArchivesGiveOnlyErrorCodes) {
    // AS_BUFFER_FULL is allowed because ReadAll returns it when the output passes its limit.
    // AS_BAD_CALL and AS_OVERRUN are left out, as the calls here are valid and have room for at
    // least one byte.
    const std::set<int> allowed = {AS_END,          AS_BAD_STREAM_HEADER, AS_BAD_KEY,
                                   AS_WRONG_METHOD, AS_BAD_BLOCK,         AS_BAD_METHOD,
                                   AS_NO_BLOCK_WORD, AS_BAD_PARAMETERS,   AS_UNDEFINED_PHRASE,
                                   AS_UNWRITTEN_POSITION, AS_BUFFER_FULL};
    std::vector<std::pair<std::string, uint32_t>> seeds;
    const std::string payload = RepetitiveBytes(600, 21) + RandomBytes(100, 22);
    for (int method : {1, 2}) {
        for (int flags = 0; flags < 4; ++flags) {
            ArchiveOptions o = method == 1 ? Options(1, 9, 4, 128, flags & 1, flags & 2)
                                           : Options(2, 5, 10, 128, flags & 1, flags & 2);
            seeds.push_back({BuildArchive(payload, o), FlagsFor(o)});
        }
    }
    std::mt19937 rng(1234);
    std::map<int, int> seen;
    for (int iter = 0; iter < 4000; ++iter) {
        // Both values are copies, so the edits do not pile up in the seed archives.
        auto [file, flags] = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = 64 + rng() % (file.size() - 64);  // the body: the typed header is not read
            switch (rng() % 5) {
                case 0: file[at] = char(file[at] ^ (1 << (rng() % 8))); break;
                case 1: file[at] = char(rng()); break;
                case 2: file.resize(at); break;
                case 3: file.insert(at, 1, char(rng())); break;
                case 4: file.erase(at, 1 + rng() % 8); break;
            }
            // Leaves the loop over the edits when no body is left; the next edit would otherwise
            // take a remainder by 0.
            if (file.size() <= 64) break;
        }
        // The method asked for is 0, 1 or 2 at random, so AS_WRONG_METHOD turns up even where the
        // edits did not touch the header.
        Reader r(file, flags, int(rng() % 3));
        std::string out;
        const int code = r.ReadAll(&out, {int32_t(1 + rng() % 40)}, 1u << 22);
        EXPECT_TRUE(allowed.count(code)) << "iteration " << iter << " code " << code;
        ++seen[code];
    }
    // The mutations reach the decoders, not only the block checks.
    EXPECT_GT(seen[AS_UNWRITTEN_POSITION] + seen[AS_UNDEFINED_PHRASE], 0);
    EXPECT_GT(seen[AS_BAD_BLOCK], 0);
}

}  // namespace
