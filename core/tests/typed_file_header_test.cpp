/*
 * Pins down the typed file header: 64 bytes in front of a body, holding the kind, flags, body
 * length, checksum seed and checksum. The checksum is tested against fixed values and against a
 * plain one-byte-at-a-time version. WriteTyped produces files through WriteFileHeader, which are
 * then read back with ReadFileHeader or compared byte for byte with files from the test support
 * writer. The read error cases start from a support-built file and alter its header or bytes.
 * Streams are temporary and not shared between tests.
 */
#include "core/typed_file_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/archive_writer.h"

namespace {

// A temporary binary stream holding the given bytes, positioned at the end.
struct TempFile {
    std::FILE* f = std::tmpfile();
    explicit TempFile(const std::string& bytes = {}) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    // A stream from tmpfile is deleted when it is closed. The struct owns its stream, so hand it
    // on by reference, as WriteTyped takes it; a copy would close the stream a second time.
    ~TempFile() { std::fclose(f); }
    // Reads the whole file and puts the position back, so a test may check the position before or
    // after looking at the bytes. The seek to the start also meets C's rule that a stream is
    // repositioned between writing and reading.
    std::string Contents() const {
        const long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        std::string s(size_t(std::ftell(f)), '\0');
        std::fseek(f, 0, SEEK_SET);
        if (!s.empty()) {
            EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
        }
        std::fseek(f, here, SEEK_SET);
        return s;
    }
    void Append(const std::string& bytes) {
        std::fseek(f, 0, SEEK_END);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    void Poke(long at, char c) {
        std::fseek(f, at, SEEK_SET);
        std::fputc(c, f);
    }
};

// Packs four letters with the first in the lowest byte: "MISN" becomes 0x4E53494D. The array size
// 5 counts the terminator, so a literal of another length does not compile. The casts through
// uint8_t keep a char above 0x7F from spreading its sign into the higher bytes.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
           uint32_t(uint8_t(t[3])) << 24;
}

// Writes the way the system's writers do: blank header, body, real header.
void WriteTyped(TempFile& t, const std::string& body, int kind, uint32_t format, uint32_t flags,
                uint32_t seed) {
    // The blank header takes up the first 64 bytes and leaves the stream just behind them, where
    // the body goes.
    ASSERT_EQ(WriteFileHeader(t.f, 0, 1, 0, FH_BLANK), 0);
    std::fwrite(body.data(), 1, body.size(), t.f);
    // Length and checksum depend on the body, so this call has to follow it. A failed ASSERT ends
    // only this helper; the calling test goes on.
    ASSERT_EQ(WriteFileHeader(t.f, seed, kind, format, flags), 0);
}

TEST(TypedFileHeader, ChecksumMatchesKnownValues) {
    // Values worked out by hand from the 19-bit register rules; a change here would make
    // every stored file unreadable.
    struct Case {
        std::string bytes;
        uint32_t seed, expected;
    } cases[] = {
        {"", 0, 0},
        {"", 0x12345, 0x11b7a},
        {"SKYREN3D", 0x12345, 0x39b0e},
    };
    // The second case in full: without bytes only the three closing rounds run, mixing in 0x45,
    // 0x23 and 1 from the seed. 0x12345 becomes 0x246cf, then 0x48dbd; the last shift gives
    // 0x91b7a, whose bit 19 wraps round to leave 0x11b7b, and the XOR with 1 ends at 0x11b7a.
    for (const auto& c : cases)
        EXPECT_EQ(ComputeChecksum(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                  c.seed),
                  c.expected)
            << c.bytes;
    // A seed wider than 19 bits: its high bits shift out.
    std::string ramp;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) ramp.push_back(char(i));
    EXPECT_EQ(ComputeChecksum(reinterpret_cast<const uint8_t*>(ramp.data()), ramp.size(), 0xFFFFFFFFu),
              0x6e034u);
    // The file version reads in chunks and puts the position back.
    TempFile t("xxxx" + ramp + "yy");
    // Position 3 lies just outside the summed range, so finding it again shows that it was
    // restored.
    std::fseek(t.f, 3, SEEK_SET);
    EXPECT_EQ(ComputeFileChecksum(t.f, 0xFFFFFFFFu, 4, uint32_t(ramp.size())), 0x6e034u);
    EXPECT_EQ(std::ftell(t.f), 3);
    // A range running past the end covers what is there.
    EXPECT_EQ(ComputeFileChecksum(t.f, 0x12345, 4 + 768 + 2, 1000), 0x11b7au);
}

// The checksum folded by places modulo 19 equals the byte-by-byte rounds for every length
// around the folded stretches and every kind of seed (below 2^19, above it, all ones).
TEST(TypedFileHeader, ChecksumEqualsTheByteByByteRounds) {
    // The reference: a body byte costs one round and one XOR, then the closing rounds feed the
    // register's own 19 bits back in as pieces of 8, 8 and 3.
    auto plain = [](const std::string& bytes, uint32_t seed) {
        auto round = [](uint32_t r) {
            r <<= 1;
            // A bit leaving the 19-bit register comes back as bit 0. Higher bits of a wide seed
            // are cleared only when bit 19 gets set and otherwise move on upwards, so a result can
            // be wider than 19 bits: no bytes with seed 0x80000 gives 0x400000.
            if (r & 0x80000u) r = (r & 0x7FFFFu) | 1u;
            return r;
        };
        uint32_t r = seed;
        for (char c : bytes) r = round(r) ^ uint8_t(c);
        // The closing rounds change r, so their pieces come from this copy.
        const uint32_t t = r;
        r = round(r) ^ (t & 0xFFu);
        r = round(r) ^ ((t >> 8) & 0xFFu);
        r = round(r) ^ ((t >> 16) & 7u);
        return r;
    };
    uint32_t g = 4711;
    // The start is fixed and unsigned arithmetic wraps, so the bytes and cases are the same at
    // each run.
    auto next = [&g] { return g = g * 1664525u + 1013904223u; };
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes.push_back(char(next() >> 24));
    const uint32_t seeds[] = {0, 1, 0x7FFFF, 0x80000, 0x12345678, 0xFFFFFFFFu, 0x40000000};
    // 19 rounds bring a 19-bit register back to where it began. 152 = 8 x 19 and 304 = 16 x 19 are
    // whole cycles, and their neighbours catch a fold that is off by one byte.
    for (size_t length : {0, 1, 12, 13, 14, 151, 152, 153, 170, 303, 304, 305, 1000, 4999, 5000}) {
        for (uint32_t seed : seeds) {
            // For length 0 the start equals the size, which substr accepts, giving an empty
            // string.
            const std::string part = bytes.substr(5000 - length);
            EXPECT_EQ(ComputeChecksum(reinterpret_cast<const uint8_t*>(part.data()), part.size(), seed),
                      plain(part, seed))
                << length << " bytes, seed " << seed;
        }
    }
    for (int k = 0; k < 200; ++k) {
        // At most 1999, so 5000 - length stays above 3000 and is a valid divisor below.
        const size_t length = next() % 2000;
        // A shift of 0 to 31 varies the width of the seeds and stays within what a 32-bit value
        // allows.
        const uint32_t seed = next() >> (next() % 32);
        const std::string part = bytes.substr(next() % (5000 - length), length);
        ASSERT_EQ(ComputeChecksum(reinterpret_cast<const uint8_t*>(part.data()), part.size(), seed),
                  plain(part, seed))
            << length << " bytes, seed " << seed;
    }
}

// Kinds count from 1, and the two lookups are inverses for 1 to 6. Both answer -1 for anything
// else, which cannot be mistaken for one of these tags, as their letters keep the top bit clear.
TEST(TypedFileHeader, KindTable) {
    const char* tags[] = {"CPAR", "CPDA", "CSHP", "CDIB", "CMPN", "MISN"};
    for (int i = 1; i <= 6; ++i) {
        const char* t = tags[i - 1];
        const uint32_t word = uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 |
                              uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24;
        EXPECT_EQ(GetFileKindTag(i), int32_t(word));
        EXPECT_EQ(GetFileKindIndex(word), i);
    }
    EXPECT_EQ(GetFileKindTag(0), -1);
    EXPECT_EQ(GetFileKindTag(7), -1);
    EXPECT_EQ(GetFileKindIndex(Tag("MISN")), 6);
    EXPECT_EQ(GetFileKindIndex(Tag("NSIM")), -1);
    EXPECT_EQ(GetFileKindIndex(0), -1);
}

TEST(TypedFileHeader, EmptyBodyWithFlagsZeroChecksumsTheSeedAlone) {
    TempFile t;
    WriteTyped(t, "", FILE_KIND_MISSION, 7, 0, 0x12345);
    TypedFileHeader h;
    EXPECT_EQ(ReadFileHeader(t.f, &h, 0), 0);
    EXPECT_EQ(h.bodyLength, 0u);
    EXPECT_EQ(h.checksumSeed, 0x12345u);
    EXPECT_EQ(h.bodyChecksum, 0x11b7au);
    EXPECT_EQ(h.kindTag, Tag("MISN"));
    EXPECT_EQ(h.formatWord, 7u);
    // The reader leaves the stream at the first body byte.
    EXPECT_EQ(std::ftell(t.f), 64);
}

TEST(TypedFileHeader, BlankHeader) {
    TempFile t;
    // Seed, kind, format and the extra flag bits leave no trace in a blank header.
    EXPECT_EQ(WriteFileHeader(t.f, 0xDEADBEEF, 6, 99, FH_BLANK | 3), 0);
    EXPECT_EQ(std::ftell(t.f), 64);
    // The explicit length 8 keeps the zero bytes; without it the string would end at the first
    // one.
    std::string expected = std::string("\x40\0\0\0\x01\0\0\0", 8) + std::string(56, '\0');
    EXPECT_EQ(t.Contents(), expected);
}

TEST(TypedFileHeader, WriterKeepsThePositionAndMatchesTheTestWriter) {
    const std::string body = "campaign body bytes \x01\x02\xff";
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0xF001u}) {
        TempFile t;
        WriteTyped(t, body, FILE_KIND_CAMPAIGN, 0x00010002, flags, kCampaignFileSeed);
        EXPECT_EQ(std::ftell(t.f), long(64 + body.size())) << flags;
        EXPECT_EQ(t.Contents(), testsupport::TypedFile(body, FILE_KIND_CAMPAIGN, 0x00010002, flags,
                                                       kCampaignFileSeed))
            << flags;
        // A null header pointer will do when only the result matters. FH_RETURN_KIND replaces the
        // 0 of success with the kind.
        EXPECT_EQ(ReadFileHeader(t.f, nullptr, FH_RETURN_KIND), FILE_KIND_CAMPAIGN) << flags;
        EXPECT_EQ(std::ftell(t.f), 64);
    }
    // With flags 3 the length, seed and checksum words are 0.
    TempFile t;
    WriteTyped(t, body, FILE_KIND_MISSION, 5, 3, kMissionFileSeed);
    TypedFileHeader h;
    EXPECT_EQ(ReadFileHeader(t.f, &h, 0x20003), FILE_KIND_MISSION);
    EXPECT_EQ(h.flags, 3u);
    EXPECT_EQ(h.bodyLength, 0u);
    EXPECT_EQ(h.checksumSeed, 0u);
    EXPECT_EQ(h.bodyChecksum, 0u);
}

TEST(TypedFileHeader, BadKindWritesNothing) {
    for (int kind : {0, 7, -1}) {
        TempFile t;
        EXPECT_EQ(WriteFileHeader(t.f, 1, kind, 1, 0), FH_BAD_KIND);
        EXPECT_EQ(t.Contents(), "");
    }
}

TEST(TypedFileHeader, ReadErrors) {
    const std::string body = "0123456789";
    const std::string good = testsupport::TypedFile(body, FILE_KIND_MISSION, 1, 0, 77);
    testsupport::TypedHeaderFields f = testsupport::TypedHeaderFor(body, FILE_KIND_MISSION, 1, 0, 77);
    // Changes a copy of the good fields and keeps the body, so cases do not affect each other.
    auto with = [&](auto change) {
        testsupport::TypedHeaderFields g = f;
        change(g);
        return testsupport::TypedHeaderBytes(g) + body;
    };
    const std::string headerOnlyBit1 = testsupport::TypedFile(body, FILE_KIND_MISSION, 1, 2, 77);
    // The flags here are the reader's, not those stored in the header. Offset 70 is body byte 6,
    // replaced without changing the length, so only the checksum can notice. The version 2 case
    // also has a byte too many, and its result shows that the header test comes before the length
    // test.
    struct Case {
        const char* name;
        std::string file;
        uint32_t flags;
        int expected;
    } cases[] = {
        {"good", good, 0, 0},
        {"short file", good.substr(0, 63), 0, FH_IO_ERROR},
        {"empty file", "", 0, FH_IO_ERROR},
        {"version 2 before the other tests", with([](auto& g) { g.headerVersion = 2; }) + "x", 0,
         FH_BAD_HEADER},
        {"size 65", with([](auto& g) { g.headerSize = 65; }), 0, FH_BAD_HEADER},
        {"appended byte", good + "x", 0, FH_BAD_LENGTH},
        {"appended byte, length test off", good + "x", FH_NO_LENGTH, 0},
        {"changed byte", good.substr(0, 70) + "#" + good.substr(71), 0, FH_BAD_CHECKSUM},
        {"changed byte, checksum test off", good.substr(0, 70) + "#" + good.substr(71),
         FH_NO_CHECKSUM, 0},
        {"header bit 1: appended byte is checksummed", headerOnlyBit1 + "x", 0, FH_BAD_CHECKSUM},
        {"header bit 1: good", headerOnlyBit1, 0, 0},
        {"length lies, past the end", with([](auto& g) { g.bodyLength = 1000; }), FH_NO_LENGTH,
         FH_BAD_CHECKSUM},
        {"unknown tag gives -1 kind", with([](auto& g) { g.kindTag = Tag("ABCD"); }),
         FH_RETURN_KIND | 3, -1},
    };
    for (const auto& c : cases) {
        // A new TempFile stands at its end, so the reader has to go back to the header by itself.
        TempFile t(c.file);
        EXPECT_EQ(ReadFileHeader(t.f, nullptr, c.flags), c.expected) << c.name;
    }
}

}  // namespace
