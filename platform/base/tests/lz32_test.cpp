#include "platform/base/lz32.h"

#include <gtest/gtest.h>

#include <random>

#include "testsupport/szdd_writer.h"
#include "testsupport/temp_dir.h"

namespace {

std::string ReadAll(int handle) {
    std::string out;
    char buf[333];
    for (;;) {
        const int32_t got = LZRead(handle, buf, sizeof buf);
        if (got <= 0) {
            EXPECT_EQ(got, 0);
            return out;
        }
        out.append(buf, static_cast<size_t>(got));
    }
}

// Text with repeats (long matches, matches into the starting blanks) and random bytes.
std::string Sample(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string out = "    leading blanks match the window ";
    while (out.size() < size) {
        if (rng() % 3 == 0) {
            out += "the quick brown fox jumps over the lazy dog ";
        } else {
            out.push_back(static_cast<char>(rng()));
        }
    }
    out.resize(size);
    return out;
}

class Lz32Test : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string Name(const std::string& file) const { return dir.str() + "\\" + file; }
};

TEST_F(Lz32Test, ReadsAHandMadeFixture) {
    // "ABC" as literals, then a six-byte match at the window's start position that runs
    // into the bytes it writes: "ABCABCABC".
    const std::string fixture("SZDD\x88\xf0\x27\x33" "A" "T" "\x09\x00\x00\x00" "\x07" "ABC" "\xf0\xf3", 20);
    dir.Write("fixture.tx_", fixture);
    const int h = LZOpenFileA(Name("FIXTURE.TX_"));
    ASSERT_GE(h, 0);
    EXPECT_EQ(ReadAll(h), "ABCABCABC");
    LZClose(h);
}

TEST_F(Lz32Test, ExpandsCompressedFilesOfManySizes) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{17}, size_t{4096}, size_t{9000}, size_t{300000}}) {
        const std::string plain = Sample(size, static_cast<uint32_t>(size));
        const std::string packed = testsupport::SzddCompress(plain, 'B');
        if (size > 4000) {
            EXPECT_LT(packed.size(), plain.size());
        }
        dir.Write("TITLE0.DI_", packed);
        const int h = LZOpenFileA(Name("title0.di_"));
        ASSERT_GE(h, 0) << size;
        EXPECT_EQ(ReadAll(h), plain) << size;
        LZClose(h);
    }
    // Runs longer than a match, and a match that overlaps what it writes.
    const std::string runs = std::string(5000, 'a') + std::string(3000, ' ') + "abcabcabcabcabcabcabc";
    dir.Write("runs.da_", testsupport::SzddCompress(runs));
    const int h = LZOpenFileA(Name("RUNS.DA_"));
    ASSERT_GE(h, 0);
    EXPECT_EQ(ReadAll(h), runs);
    LZClose(h);
}

TEST_F(Lz32Test, PlainFilesPassThroughAndSeekWorks) {
    dir.Write("plain.txt", "0123456789");
    dir.Write("packed.tx_", testsupport::SzddCompress("0123456789"));
    for (const char* name : {"PLAIN.TXT", "packed.tx_"}) {
        const int h = LZOpenFileA(Name(name));
        ASSERT_GE(h, 0);
        char buf[4] = {};
        EXPECT_EQ(LZSeek(h, 3, 0), 3);
        EXPECT_EQ(LZRead(h, buf, 2), 2);
        EXPECT_EQ(std::string(buf, 2), "34");
        EXPECT_EQ(LZSeek(h, 1, 1), 6);
        EXPECT_EQ(LZSeek(h, -1, 2), 9);
        EXPECT_EQ(LZRead(h, buf, 4), 1);
        EXPECT_EQ(buf[0], '9');
        EXPECT_EQ(LZRead(h, buf, 4), 0);
        EXPECT_EQ(LZSeek(h, -1, 0), LZERROR_BADVALUE);
        EXPECT_EQ(LZSeek(h, 11, 0), LZERROR_BADVALUE);
        EXPECT_EQ(LZSeek(h, 0, 3), LZERROR_BADVALUE);
        EXPECT_EQ(LZRead(h, buf, -1), LZERROR_BADVALUE);
        LZClose(h);
        EXPECT_EQ(LZRead(h, buf, 1), LZERROR_BADINHANDLE);
        EXPECT_EQ(LZSeek(h, 0, 0), LZERROR_BADINHANDLE);
    }
    EXPECT_EQ(LZOpenFileA(Name("missing.dat")), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZOpenFileA(dir.str()), LZERROR_BADINHANDLE);  // a folder
}

TEST_F(Lz32Test, RefusesTruncatedAndCorruptFiles) {
    const std::string plain = Sample(6000, 7);
    const std::string packed = testsupport::SzddCompress(plain);
    // Cut at every kind of place: inside the header, just after it, in the data, one byte short.
    for (size_t keep : {size_t{9}, size_t{13}, size_t{14}, size_t{100}, packed.size() / 2, packed.size() - 1}) {
        dir.Write("cut.da_", packed.substr(0, keep));
        EXPECT_LT(LZOpenFileA(Name("cut.da_")), 0) << keep;
    }
    // A header that promises more or less than the data holds.
    for (int delta : {-1, 1}) {
        std::string wrongLength = packed;
        const uint32_t length = static_cast<uint32_t>(plain.size() + delta);
        for (int i = 0; i < 4; ++i) wrongLength[10 + i] = static_cast<char>(length >> (8 * i));
        dir.Write("len.da_", wrongLength);
        EXPECT_LT(LZOpenFileA(Name("len.da_")), 0) << delta;
    }
    std::string otherMethod = packed;
    otherMethod[8] = 'B';
    dir.Write("method.da_", otherMethod);
    EXPECT_EQ(LZOpenFileA(Name("method.da_")), LZERROR_UNKNOWNALG);
    // Random damage never crashes; when the file still opens, it holds exactly its length.
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = packed;
        for (int k = 0; k < 4; ++k) damaged[14 + rng() % (damaged.size() - 14)] = static_cast<char>(rng());
        if (rng() % 2) damaged.resize(14 + rng() % (damaged.size() - 14));
        dir.Write("bad.da_", damaged);
        const int h = LZOpenFileA(Name("bad.da_"));
        if (h >= 0) {
            EXPECT_EQ(ReadAll(h).size(), plain.size());
            LZClose(h);
        }
    }
}

// The expansion in memory replaces what its output held, so one buffer serves many files.
TEST(ExpandSzdd, ReplacesWhatItsOutputHeld) {
    const std::string first = Sample(5000, 3), second = Sample(300, 4);
    std::string out = "left over";
    ASSERT_EQ(platform::ExpandSzdd(testsupport::SzddCompress(first), &out), 0);
    EXPECT_EQ(out, first);
    ASSERT_EQ(platform::ExpandSzdd(testsupport::SzddCompress(second), &out), 0);
    EXPECT_EQ(out, second);
    EXPECT_EQ(platform::ExpandSzdd("not an SZDD file at all", &out), LZERROR_UNKNOWNALG);
}

TEST_F(Lz32Test, OnlyReadingIsSupported) {
    dir.Write("plain.txt", "x");
    EXPECT_EQ(LZOpenFileA(Name("plain.txt"), 1), LZERROR_BADVALUE);
}

}  // namespace
