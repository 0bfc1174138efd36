// Bitmaps read through the LZ32 expander, from files made by the SZDD writer.
#include <gtest/gtest.h>

#include "screen/dib.h"
#include "screen/fade_palette.h"
#include "screen/tests/screen_fixture.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/temp_dir.h"

#include "platform/base/lz32.h"
#include "testsupport/szdd_writer.h"

namespace {

using DibLzTest = ScreenTest;

// The caller opens and closes the handle; ReadCompressedFile only reads from it. Each pixel of the
// test image is x + 16 * y, so (7, 3) is 7 + 48 = 0x37 in both formats.
TEST_F(DibLzTest, ReadsCompressedWindowsAndOs2Bitmaps) {
    testsupport::TempDir dir;
    const auto image = testsupport::TestImage(8, 4);
    for (const std::string& bmp : {testsupport::WriteWindowsBmp(image), testsupport::WriteOs2Bmp(image)}) {
        const auto path = dir.Write("PICTURE.DI_", testsupport::SzddCompress(bmp));
        const int handle = LZOpenFileA(path.string());
        ASSERT_GE(handle, 0);
        CFadePalette palette;
        CDIB dib;
        EXPECT_EQ(dib.ReadCompressedFile(handle, &palette, 0, 0), 1);
        LZClose(handle);
        EXPECT_EQ(*dib.GetPixelAddress(7, 3), 0x37);
        EXPECT_EQ(palette.GetColorCount(), 256);
    }
}

TEST_F(DibLzTest, ACompressedBitmapMustStartTheFile) {
    testsupport::TempDir dir;
    const std::string bmp = testsupport::WriteWindowsBmp(testsupport::TestImage(8, 4));
    const auto path = dir.Write("PICTURE.DI_", testsupport::SzddCompress("JUNK" + bmp));
    const int handle = LZOpenFileA(path.string());
    ASSERT_GE(handle, 0);
    // The handle now stands exactly on the bitmap's header, yet the read still fails: a position
    // past the start of the expanded file is not accepted.
    ASSERT_EQ(LZSeek(handle, 4, 0), 4);
    CFadePalette palette;
    CDIB dib;
    EXPECT_EQ(dib.ReadCompressedFile(handle, &palette, 0, 0), 0);
    EXPECT_EQ(dib.IsValid(), 0);
    LZClose(handle);
    // A truncated compressed bitmap is refused like a plain one.
    const auto cut = dir.Write("CUT.DI_", testsupport::SzddCompress(bmp.substr(0, bmp.size() - 5)));
    // The file expands without trouble but is five bytes short of its pixels. The same dib is used
    // again after its first failure.
    const int h2 = LZOpenFileA(cut.string());
    ASSERT_GE(h2, 0);
    EXPECT_EQ(dib.ReadCompressedFile(h2, &palette, 0, 0), 0);
    LZClose(h2);
}

}  // namespace
