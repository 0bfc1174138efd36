/*
 * Checks CDIB from file bytes to pixels: reading Windows and OS/2 bitmaps, refusing damaged ones,
 * remapping to the screen palette, and creating, copying and stretching. Most reads go through
 * DibTest::Read, which puts the bytes in a temporary file and fills the fixture's palette along
 * with the bitmap. Test images hold x + 16 * y at each pixel unless a test overwrites them, so an
 * expected value names its source position. Pixel coordinates count from the top left, whichever
 * way the rows are stored.
 */
#include "screen/dib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "screen/fade_palette.h"
#include "screen/tests/screen_fixture.h"
#include "testsupport/bmp_writer.h"

namespace {

using testsupport::BmpImage;

// A stdio file over bytes in memory, at position `at`.
struct MemFile {
    // The seek is needed even for position 0: the stream has just been written, and C requires
    // repositioning before it is read.
    explicit MemFile(const std::string& bytes, long at = 0) {
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fseek(file, at, SEEK_SET);
    }
    // Closing a tmpfile also deletes it.
    ~MemFile() { std::fclose(file); }
    std::FILE* file;
};

class DibTest : public ScreenTest {
protected:
    // The file is closed on return, so the bitmap has to hold its own copy of the pixels. The
    // palette is shared by all reads of one test and shows the latest one that filled it.
    int Read(CDIB& dib, const std::string& bytes, int realize = 0) {
        MemFile f(bytes);
        return dib.ReadFile(f.file, &palette, realize, 1);
    }
    CFadePalette palette;
};

TEST_F(DibTest, ReadsWindowsAndOs2Files) {
    struct Case { const char* name; std::string bytes; int topDown; };
    BmpImage bottomUp = testsupport::TestImage(8, 3);
    BmpImage topDown = bottomUp;
    topDown.topDown = true;
    const Case cases[] = {{"windows", testsupport::WriteWindowsBmp(bottomUp), 0},
                          {"windows top-down", testsupport::WriteWindowsBmp(topDown), 1},
                          {"os2", testsupport::WriteOs2Bmp(bottomUp), 0}};
    for (const Case& c : cases) {
        CDIB dib;
        ASSERT_EQ(Read(dib, c.bytes), 1) << c.name;
        EXPECT_EQ(dib.GetWidth(), 8);
        EXPECT_EQ(dib.GetHeight(), 3);
        EXPECT_EQ(dib.IsTopDown(), c.topDown) << c.name;
        EXPECT_EQ(dib.RowDirection(), c.topDown ? 1 : -1);
        // The OS/2 file starts with a 12-byte header, but the bitmap presents the 40-byte form for
        // both kinds.
        EXPECT_EQ(dib.GetHeader()->biSize, 40u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(*dib.GetPixelAddress(x, y), x + 16 * y) << c.name;
        EXPECT_EQ(palette.GetColorCount(), 256);
        EXPECT_EQ(palette.Colour(9), (gfx::PaletteEntry{9, 246, 4, 1}));
    }
}

TEST_F(DibTest, ColourCountFromBitsOrColoursUsed) {
    struct Case { uint32_t used; int colours; int32_t expect; };
    for (const Case c : {Case{0, 256, 256}, Case{16, 16, 16}}) {
        BmpImage image = testsupport::TestImage(4, 2, c.colours);
        image.colorsUsed = c.used;
        // A 4x2 image has indices up to 3 + 16 = 19; the mask keeps them inside the 16-colour
        // table.
        for (auto& p : image.pixels) p &= 15;
        CDIB dib;
        ASSERT_EQ(Read(dib, testsupport::WriteWindowsBmp(image)), 1);
        EXPECT_EQ(palette.GetColorCount(), c.expect);
    }
    // With no colours-used value the count is 2 to the power of the bits, 16 for 4 bits, and 0 for
    // 24 bits, which have no table. The short 12-byte header has no colours-used field, so the 5
    // set below must not count.
    BITMAPINFOHEADER h;
    h.biBitCount = 4;
    EXPECT_EQ(CDIB::NumColors(h), 16);
    h.biBitCount = 24;
    EXPECT_EQ(CDIB::NumColors(h), 0);
    h.biSize = 12;
    h.biClrUsed = 5;
    EXPECT_EQ(CDIB::NumColors(h), 0);
    EXPECT_EQ(CDIB::IsWin30Header(h), 0);
}

// As a signed 16-bit number 40000 would be -25536, which would turn the picture into a top-down
// one of 25536 rows.
TEST_F(DibTest, Os2SizesAreUnsigned16Bit) {
    BmpImage image = testsupport::TestImage(4, 40000);
    for (auto& p : image.pixels) p = 1;
    CDIB dib;
    ASSERT_EQ(Read(dib, testsupport::WriteOs2Bmp(image)), 1);
    EXPECT_EQ(dib.GetHeight(), 40000);
    EXPECT_EQ(dib.IsTopDown(), 0);
    EXPECT_EQ(palette.GetColorCount(), 256);
}

// A return of 0 does not always mean that the old bitmap is still there: here the new one is
// installed and valid, and only the result reports failure.
TEST_F(DibTest, TwentyFourBitInstallsButFails) {
    BmpImage image;
    image.width = 4;
    image.height = 2;
    image.bitsPerPixel = 24;
    image.pixels.assign(4 * 2 * 3, 7);
    CDIB dib;
    EXPECT_EQ(Read(dib, testsupport::WriteWindowsBmp(image)), 0);
    EXPECT_EQ(dib.IsValid(), 1);
    EXPECT_EQ(dib.GetWidth(), 4);
}

// Offsets inside the bitmap count from where its header starts, here byte 6, and not from the
// start of the file.
TEST_F(DibTest, ReadsFromThePositionOfTheFile) {
    const std::string bmp = testsupport::WriteWindowsBmp(testsupport::TestImage(4, 4));
    MemFile f("PREFIX" + bmp, 6);
    CDIB dib;
    ASSERT_EQ(dib.ReadFile(f.file, &palette, 0, 0), 1);
    EXPECT_EQ(*dib.GetPixelAddress(3, 3), 0x33);
}

// Every truncation and every lying field is refused and leaves the old bitmap in place.
TEST_F(DibTest, TruncatedOrLyingHeadersAreRefused) {
    namespace off = testsupport::bmp_offset;
    const std::string good = testsupport::WriteWindowsBmp(testsupport::TestImage(8, 4));
    const std::string os2 = testsupport::WriteOs2Bmp(testsupport::TestImage(8, 4));
    std::vector<std::pair<std::string, std::string>> bad;
    // Cuts at every length from 0 to one byte short, so headers, colour table and pixels are each
    // broken off at every point.
    for (size_t n = 0; n < good.size(); ++n) bad.emplace_back("windows cut at " + std::to_string(n), good.substr(0, n));
    for (size_t n = 0; n < os2.size(); ++n) bad.emplace_back("os2 cut at " + std::to_string(n), os2.substr(0, n));
    // Each lie changes one field of an otherwise good file, so a refusal can come only from that
    // field.
    auto lie32 = [&](const char* what, size_t at, uint32_t v) {
        std::string s = good;
        testsupport::PutLe32(s, at, v);
        bad.emplace_back(what, s);
    };
    auto lie16 = [&](const char* what, size_t at, uint16_t v) {
        std::string s = good;
        testsupport::PutLe16(s, at, v);
        bad.emplace_back(what, s);
    };
    lie16("type", off::kType, 0x4D43);
    lie32("file size huge", off::kFileSize, 0xFFFFFFF0u);
    // The pixels start at 14 + 40 + 1024 = 1078, so a file size of 100 ends before them.
    lie32("file size below bits offset", off::kFileSize, 100);
    lie32("bits offset beyond the file", off::kBitsOffset, 0x7FFFFFFFu);
    lie32("bits offset inside the header", off::kBitsOffset, 20);
    lie32("header size", off::kHeaderSize, 64);
    lie32("width huge", off::kWidth, 0x10000000u);
    lie32("width negative", off::kWidth, 0xFFFFFFF8u);
    lie32("width zero", off::kWidth, 0);
    // This height cannot be negated in 32 bits, so the usual sign flip for top-down files would
    // overflow.
    lie32("height most negative", off::kHeight, 0x80000000u);
    // 400 rows of 8 bytes need 3200 bytes, and the file holds 32.
    lie32("height beyond the bits", off::kHeight, 400);
    lie32("colours used above 256", off::kColorsUsed, 1000);
    lie32("colours used huge", off::kColorsUsed, 0xFFFFFFFFu);
    {
        // A 4-bit file holds half a byte per pixel: too few for one byte each.
        std::string s = good;
        testsupport::PutLe16(s, off::kBitCount, 4);
        // File header, info header and 256 colours of 4 bytes. The 8x4 picture takes 16 bytes at
        // half a byte per pixel, where one byte each needs 32.
        const uint32_t bitsOffset = 14 + 40 + 1024;
        testsupport::PutLe32(s, off::kFileSize, bitsOffset + 16);
        bad.emplace_back("4 bits per pixel", s.substr(0, bitsOffset + 16));
    }

    CDIB dib;
    ASSERT_EQ(Read(dib, testsupport::WriteWindowsBmp(testsupport::TestImage(4, 4))), 1);
    // Comparing the pointer shows that a refused read does not even replace the buffer. The width
    // 4 differs from the 8 in the bad files, so a half-installed header would show.
    const uint8_t* bits = dib.GetBits();
    for (const auto& [what, bytes] : bad) {
        ASSERT_EQ(Read(dib, bytes), 0) << what;
        ASSERT_EQ(dib.GetBits(), bits) << what;
        ASSERT_EQ(dib.GetWidth(), 4) << what;
    }
}

TEST_F(DibTest, RandomlyDamagedFilesNeverReadOutOfBounds) {
    const std::string good = testsupport::WriteWindowsBmp(testsupport::TestImage(8, 4, 16));
    // A fixed seed gives the same 3000 files on every run, so a failure can be repeated.
    std::mt19937 rng(5209);
    for (int i = 0; i < 3000; ++i) {
        std::string s = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // The first 60 bytes are the two headers, 54 bytes, and the start of the colour table.
        for (int f = 0; f < flips; ++f) s[rng() % 60] = static_cast<char>(rng());
        CDIB dib;
        if (Read(dib, s) && dib.IsValid()) {
            // Whatever was accepted is addressable throughout.
            for (int y = 0; y < dib.GetHeight(); ++y) *dib.GetPixelAddress(dib.GetWidth() - 1, y) ^= 1;
        }
    }
}

TEST_F(DibTest, RealizeFlagRemapsPixelsToTheScreenPalette) {
    BmpImage image = testsupport::TestImage(16, 16);
    CDIB dib;
    ASSERT_EQ(Read(dib, testsupport::WriteWindowsBmp(image), 1), 1);
    EXPECT_EQ(dib.GetHeader()->biClrUsed, 256u);
    // Every pixel now indexes the screen's colour nearest to its file colour.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t original = static_cast<uint8_t>(x + 16 * y);
            const gfx::PaletteEntry shown = screen.Colours().Entry(*dib.GetPixelAddress(x, y));
            const auto& want = image.colours[original];
            // Entries 0 to 9 and 246 to 255 are the screen's static colours, so only file colours
            // 10 to 245 are sure of an exact match; the others get the nearest.
            if (original >= 10 && original <= 245) {
                ASSERT_EQ(shown.red, want[0]);
                ASSERT_EQ(shown.green, want[1]);
                ASSERT_EQ(shown.blue, want[2]);
            }
            // The palette's entries are the screen's now.
            ASSERT_EQ(palette.Colour(*dib.GetPixelAddress(x, y)).red, shown.red);
        }
    }
    // Without a bitmap or without a palette there is nothing to map, and the result is 0.
    CDIB empty;
    EXPECT_EQ(empty.MapToPalette(&palette), 0);
    EXPECT_EQ(dib.MapToPalette(nullptr), 0);
}

TEST_F(DibTest, CreateTopDownAndBadSizes) {
    CDIB dib;
    ASSERT_EQ(dib.Create(8, 2, 1), 1);
    // A negative height marks top-down rows, as in the file format.
    EXPECT_EQ(dib.GetHeader()->biHeight, -2);
    EXPECT_EQ(*dib.GetPixelAddress(7, 1), 0);
    EXPECT_EQ(dib.GetPixelAddress(8, 0), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(0, -1), nullptr);
    dib.SetPixel(100, 0, 1);  // ignored
    // A refused Create drops the old bitmap, unlike a refused read. The object can be used again
    // after the next good Create.
    EXPECT_EQ(dib.Create(-1, 2, 0), 0);
    EXPECT_EQ(dib.IsValid(), 0);

    ASSERT_EQ(dib.Create(2, 2, 0), 1);  // valid again
    EXPECT_EQ(dib.IsValid(), 1);
}

TEST_F(DibTest, CopyRectanglesBetweenTopDownAndBottomUp) {
    CDIB src, dst;
    src.Create(4, 4, 1);
    dst.Create(6, 6, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, static_cast<uint8_t>(x + 16 * y));
    // CopyTo and CopyFrom take rectangles with right and bottom included: this one is 2 wide and 3
    // high. At (3, 0) it covers columns 3 to 4 and rows 0 to 2, so (4, 2) receives source pixel
    // (2, 3), 0x32.
    gfx::Rect r{1, 1, 2, 3};
    ASSERT_EQ(src.CopyTo(&dst, 3, 0, r), 1);
    EXPECT_EQ(*dst.GetPixelAddress(3, 0), 0x11);
    EXPECT_EQ(*dst.GetPixelAddress(4, 2), 0x32);
    EXPECT_EQ(*dst.GetPixelAddress(5, 0), 0);
    EXPECT_EQ(*dst.GetPixelAddress(3, 3), 0);
    ASSERT_EQ(dst.CopyFrom(&src, 5, 5, {0, 0, 3, 3}), 1);  // clipped to one pixel
    EXPECT_EQ(*dst.GetPixelAddress(5, 5), 0x00);
    // Nothing lands inside the target, yet clipping everything away counts as success. Only a
    // rectangle with its edges reversed fails, as the next two calls show.
    EXPECT_EQ(dst.CopyFrom(&src, -100, 2, {-5, -5, 100, 100}), 1);
    EXPECT_EQ(src.CopyTo(&dst, 0, 0, {2, 0, 1, 3}), 0);
    EXPECT_EQ(src.CopyTo(&dst, 0, 0, {0, 2, 3, 1}), 0);
    gfx::Rect whole;
    // The far edge is the last row, 3, and not the height 4.
    EXPECT_EQ(src.GetRect(whole), 3);
    EXPECT_EQ(whole.bottom, 3);
}

TEST_F(DibTest, StretchEnlargesAndRefusesToShrink) {
    CDIB src, same, big, small;
    src.Create(2, 2, 0);
    src.SetPixel(0, 0, 1);
    src.SetPixel(1, 0, 2);
    src.SetPixel(0, 1, 3);
    src.SetPixel(1, 1, 4);
    // The source is bottom-up and this target top-down, so equal sizes still need their rows
    // matched by picture position.
    same.Create(2, 2, 1);
    ASSERT_EQ(same.StretchFrom(&src), 1);
    EXPECT_EQ(*same.GetPixelAddress(1, 1), 4);
    EXPECT_EQ(*same.GetPixelAddress(1, 0), 2);
    big.Create(4, 4, 0);
    ASSERT_EQ(big.StretchFrom(&src), 1);
    const uint8_t want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(*big.GetPixelAddress(x, y), want[y][x]) << x << "," << y;
    // One side too small is enough to refuse, even though the other grows from 2 to 3; the target
    // stays untouched.
    small.Create(1, 3, 0);
    EXPECT_EQ(small.StretchFrom(&src), 0);
    EXPECT_EQ(*small.GetPixelAddress(0, 0), 0);
    // Awkward ratios stay inside the source.
    CDIB odd;
    // The last pixel, (6, 4), must come from source (1, 1); a scale rounded up would reach for
    // column or row 2.
    odd.Create(7, 5, 0);
    EXPECT_EQ(odd.StretchFrom(&src), 1);
    EXPECT_EQ(*odd.GetPixelAddress(6, 4), 4);
}

}  // namespace
