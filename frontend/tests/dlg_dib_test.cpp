/*
 * Checks that pictures are read from bitmap bytes, survive a failed read and paint in the right
 * colours. Most tests build a BmpImage, write it in the Windows or OS/2 layout, and give it to
 * CDlgDib as a temporary file, an LZ handle or a name to look up. Pixel and colour values are
 * simple formulas of position and index, so a painted value shows which source pixel it came from.
 * The painting tests create a HeadlessUi before their windows and read back the images it records,
 * which pile up in order over the whole test. The last test follows a CDIB through palette,
 * presenter and window instead.
 */
#include "frontend/dlg_dib.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data_file.h"
#include "core/system.h"
#include "platform/base/lz32.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/window_present.h"
#include "testsupport/headless_ui.h"
#include "screen/dib.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/szdd_writer.h"
#include "testsupport/temp_dir.h"

using testsupport::BmpImage;

namespace {

// A small picture with distinct colours: colour i is (i, 255 - i, i / 2).
BmpImage Colourful(int32_t w, int32_t h, int colours = 256) {
    BmpImage img = testsupport::TestImage(w, h, colours);
    for (int i = 0; i < colours; ++i)
        img.colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
    return img;
}

// Gives colour i of Colourful as 0x00RRGGBB, for i from 0 to 255. Rgb(50) is red 50, green 205 and
// blue 25, or 0x32CD19.
uint32_t Rgb(int i) { return (static_cast<uint32_t>(i) << 16) | (static_cast<uint32_t>(255 - i) << 8) | (i / 2); }

// Passes the bytes through a real file and returns what ReadFile returned. The file object is
// declared after the directory, so it is destroyed first. The open is checked with EXPECT because
// ASSERT works only in functions returning void.
int ReadBytes(CDlgDib& dib, const std::string& bytes) {
    testsupport::TempDir dir;
    auto path = dir.Write("pic.dib", bytes);
    CFile file;
    EXPECT_TRUE(file.Open(path.string(), CFile::modeRead));
    return dib.ReadFile(&file);
}

}  // namespace

TEST(DlgDibTest, NewPictureIsBlankGreyRamp) {
    CDlgDib dib;
    EXPECT_EQ(dib.GetWidth(), 16);
    EXPECT_EQ(dib.GetHeight(), 16);
    EXPECT_EQ(dib.m_nPaintWidth, 16);
    EXPECT_EQ(dib.GetNumColors(), 256);
    // The table has four bytes a colour, so entry 77 starts at byte 308. Its first and third bytes
    // are blue and red, equal in a grey.
    EXPECT_EQ(dib.GetColorTable()[4 * 77], 77);
    EXPECT_EQ(dib.GetColorTable()[4 * 77 + 2], 77);
    EXPECT_EQ(dib.GetPixel(3, 3), 0);

    CDlgDib sized;
    EXPECT_EQ(sized.GetWidth(), 16);
    EXPECT_EQ(sized.Create(5, 3), 1);
    // Five 8-bit pixels are padded to the next multiple of four bytes, which is 8.
    EXPECT_EQ(sized.GetStride(), 8);
    // A zero width is refused before the 5 by 3 picture is touched.
    EXPECT_EQ(sized.Create(0, 3), 0);
    EXPECT_EQ(sized.GetWidth(), 5);
}

TEST(DlgDibTest, ReadsWindowsFileRowsAndColours) {
    CDlgDib dib;
    ASSERT_EQ(ReadBytes(dib, testsupport::WriteWindowsBmp(Colourful(7, 5))), 1);
    EXPECT_EQ(dib.GetWidth(), 7);
    EXPECT_EQ(dib.GetHeight(), 5);
    EXPECT_EQ(dib.GetNumColors(), 256);
    // TestImage pixels are (x + 16 y) & 0xFF, top row first.
    EXPECT_EQ(dib.GetPixel(2, 3), 2 + 48);
    // The pixel is 2 + 16 * 3 = 50. Bitmap files store the bottom row first, so a reader that
    // missed this would find row 1 here and give 18.
    EXPECT_EQ(dib.GetPixelColour(2, 3), Rgb(50));
    // Columns run from 0 to 6, and a point outside the picture gives -1.
    EXPECT_EQ(dib.GetPixel(7, 0), -1);
}

TEST(DlgDibTest, Os2FileGetsColoursFromTriples) {
    CDlgDib dib;
    ASSERT_EQ(ReadBytes(dib, testsupport::WriteOs2Bmp(Colourful(9, 4))), 1);
    EXPECT_EQ(dib.GetWidth(), 9);
    EXPECT_EQ(dib.GetNumColors(), 256);
    for (int i : {0, 1, 128, 255}) {
        // The file has three bytes a colour but the table in memory has four, so the entries must
        // be spread out and the fourth byte cleared.
        const uint8_t* q = dib.GetColorTable() + 4 * i;
        EXPECT_EQ(q[2], i);
        EXPECT_EQ(q[1], 255 - i);
        EXPECT_EQ(q[3], 0);
    }
    EXPECT_EQ(dib.GetPixelColour(1, 2), Rgb(33));
}

TEST(DlgDibTest, ColoursUsedReadsExactlyThatMany) {
    BmpImage img = Colourful(4, 2, 16);
    img.colorsUsed = 16;
    // Keeps each index within the 16 colours written. Row 1 would otherwise hold 16 to 19, and now
    // holds 0 to 3.
    for (auto& p : img.pixels) p &= 15;
    CDlgDib dib;
    ASSERT_EQ(ReadBytes(dib, testsupport::WriteWindowsBmp(img)), 1);
    EXPECT_EQ(dib.GetNumColors(), 16);
    EXPECT_EQ(dib.GetColorTable()[4 * 15 + 2], 15);
    // Entries past the count stay zero.
    EXPECT_EQ(dib.GetColorTable()[4 * 16 + 1], 0);
}

TEST(DlgDibTest, BadFilesAreRefusedAndKeepThePicture) {
    const std::string good = testsupport::WriteWindowsBmp(Colourful(6, 6));
    namespace off = testsupport::bmp_offset;
    // Each change is made to a fresh copy of the good file, so a case has just the one fault it
    // names.
    auto with = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // The sizes follow from the layout: 14 bytes of file header, 40 of info header, then 1024 of
    // colours, of which the truncated case keeps 100. A 6-pixel row takes 8 bytes, so a file size
    // 8 too small is short by exactly one row. The height 0xFFFFFFFA is -6 as a signed number, the
    // mark of a top-down bitmap, which is refused as well.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short file header", good.substr(0, 10)},
        {"not BM", with([](std::string& b) { b[0] = 'M'; })},
        {"short info header", good.substr(0, 30)},
        {"header size 20", with([&](std::string& b) { testsupport::PutLe32(b, off::kHeaderSize, 20); })},
        {"colours used 300", with([&](std::string& b) { testsupport::PutLe32(b, off::kColorsUsed, 300); })},
        {"truncated colour table", good.substr(0, 14 + 40 + 100)},
        {"truncated bits", good.substr(0, good.size() - 5)},
        {"file size below bits offset", with([&](std::string& b) { testsupport::PutLe32(b, off::kFileSize, 10); })},
        {"file size too small for rows",
         with([&](std::string& b) { testsupport::PutLe32(b, off::kFileSize, static_cast<uint32_t>(b.size() - 8)); })},
        {"huge width", with([&](std::string& b) { testsupport::PutLe32(b, off::kWidth, 0x7FFFFFFF); })},
        {"negative height", with([&](std::string& b) { testsupport::PutLe32(b, off::kHeight, 0xFFFFFFFA); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgDib dib;
        // 3 by 2 differs from both the default 16 by 16 and the file's 6 by 6, so the checks below
        // catch a reset as well as a half-finished read.
        ASSERT_EQ(dib.Create(3, 2), 1);
        EXPECT_EQ(ReadBytes(dib, c.bytes), 0);
        EXPECT_EQ(dib.GetWidth(), 3);
        EXPECT_EQ(dib.GetHeight(), 2);
    }
}

TEST(DlgDibTest, ReadsThroughLzAndClosesTheHandle) {
    testsupport::TempDir dir;
    auto path = dir.Write("pic.di_", testsupport::SzddCompress(testsupport::WriteWindowsBmp(Colourful(5, 3)), 'b'));
    int h = LZOpenFileA(path.string());
    ASSERT_GE(h, 0);
    CDlgDib dib;
    // ReadLZFile closes the handle whether or not the read succeeds, so the caller must not use it
    // afterwards. A negative LZRead result shows that it is closed.
    EXPECT_EQ(dib.ReadLZFile(h), 1);
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetPixel(4, 2), 4 + 32);
    char c;
    EXPECT_LT(LZRead(h, &c, 1), 0);  // closed

    auto bad = dir.Write("bad.di_", testsupport::SzddCompress("not a bitmap", 'b'));
    h = LZOpenFileA(bad.string());
    ASSERT_GE(h, 0);
    EXPECT_EQ(dib.ReadLZFile(h), 0);
    EXPECT_LT(LZRead(h, &c, 1), 0);
    // The failed read leaves the picture from the earlier one in place.
    EXPECT_EQ(dib.GetWidth(), 5);
}

TEST(DlgDibTest, LoadFindsPlainAndCompressedPictures) {
    testsupport::CoreSandbox box;
    box.Write("game/DIBS/plain.dib", testsupport::WriteWindowsBmp(Colourful(8, 2)));
    box.Write("game/DIBS/packed.di_", testsupport::SzddCompress(testsupport::WriteOs2Bmp(Colourful(3, 9)), 'b'));
    ASSERT_EQ(g_System.InitDirectories(), 1);
    CDlgDib plain;
    EXPECT_EQ(plain.Load("plain.dib"), 1);
    EXPECT_EQ(plain.GetWidth(), 8);
    CDlgDib packed;
    // Only packed.di_ exists on disk. Load is asked for the plain name and has to find the
    // compressed file by itself.
    EXPECT_EQ(packed.Load("packed.dib"), 1);
    EXPECT_EQ(packed.GetHeight(), 9);
    CDlgDib missing;
    EXPECT_EQ(missing.Load("missing.dib"), 0);
    EXPECT_EQ(missing.GetWidth(), 16);
}

TEST(DlgDibTest, PaintStretchesInModeOneElsePaintsAtPaintSize) {
    HeadlessUi ui;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateWnd(nullptr, "pic", RECT{0, 0, 100, 100}));
    CDlgDib dib;
    // The paint size is set before the read and must outlast it: the second paint below still uses
    // 3 by 2 although the file is 4 by 4.
    dib.m_nPaintWidth = 3;
    dib.m_nPaintHeight = 2;
    ASSERT_EQ(ReadBytes(dib, testsupport::WriteWindowsBmp(Colourful(4, 4))), 1);

    // The 2 x 2 source at (1, 1) doubled onto a 4 x 4 destination at (10, 20).
    EXPECT_EQ(dib.Paint(wnd, RECT{10, 20, 14, 24}, RECT{1, 1, 3, 3}, 1), 2);
    ASSERT_EQ(ui.PaintedImages().size(), 1u);
    const auto& p = ui.PaintedImages()[0];
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    ASSERT_EQ(p.pixels.size(), 16u);
    // Each source pixel fills a 2 by 2 block. The first, 1 + 16 = 17, covers columns 0 and 1; 18
    // starts at column 2; the third row begins with 1 + 32 = 33; the last pixel is 2 + 32 = 34.
    EXPECT_EQ(p.pixels[0], Rgb(17));
    EXPECT_EQ(p.pixels[1], Rgb(17));
    EXPECT_EQ(p.pixels[2], Rgb(18));
    EXPECT_EQ(p.pixels[8], Rgb(33));
    EXPECT_EQ(p.pixels[15], Rgb(34));

    // Any other mode: the paint size (3 x 2), whatever the destination's size.
    dib.Paint(wnd, RECT{0, 0, 50, 50}, RECT{0, 0, 3, 2}, 0);
    ASSERT_EQ(ui.PaintedImages().size(), 2u);
    EXPECT_EQ(ui.PaintedImages()[1].src.right, 3);
    EXPECT_EQ(ui.PaintedImages()[1].src.bottom, 2);
    // In an image 3 pixels wide, element 4 is column 1 of row 1, so its colour is 1 + 16 = 17. A
    // stretch to 50 wide would put a pixel of row 0 there.
    EXPECT_EQ(ui.PaintedImages()[1].pixels[4], Rgb(16 + 1));
}

// Pictures of 1 and 4 bits a pixel paint their colours like 8-bit ones.
TEST(DlgDibTest, OneAndFourBitPicturesPaint) {
    HeadlessUi ui;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateWnd(nullptr, "pic", RECT{0, 0, 100, 100}));
    struct Case {
        uint16_t bits;
        int colours;
        int32_t width;  // odd widths: the last byte of a row is partly used
    };
    // The widths also vary the row padding. At 1 bit, 11 pixels need 2 bytes and 33 need 5; at 4
    // bits, 5 pixels need 3 bytes and 9 need 5. Rows are therefore 4 bytes long in the narrow
    // cases and 8 in the wide ones.
    for (const Case c : {Case{1, 2, 11}, Case{4, 16, 5}, Case{1, 2, 33}, Case{4, 16, 9}}) {
        SCOPED_TRACE(c.bits);
        BmpImage img = Colourful(c.width, 3, c.colours);
        img.bitsPerPixel = c.bits;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                img.pixels[static_cast<size_t>(y * c.width + x)] = static_cast<uint8_t>((x * 7 + y * 3) % c.colours);
        for (const std::string& file : {testsupport::WriteWindowsBmp(img), testsupport::WriteOs2Bmp(img)}) {
            CDlgDib dib;
            dib.m_nPaintWidth = c.width;
            dib.m_nPaintHeight = 3;
            ASSERT_EQ(ReadBytes(dib, file), 1);
            EXPECT_EQ(dib.GetBitCount(), c.bits);
            // The recorded images add up over all cases and both file layouts, so the check is for
            // one more than before.
            const size_t before = ui.PaintedImages().size();
            EXPECT_EQ(dib.Paint(wnd, RECT{0, 0, c.width, 3}, RECT{0, 0, c.width, 3}, 1), 3);
            ASSERT_EQ(ui.PaintedImages().size(), before + 1);
            const auto& p = ui.PaintedImages().back();
            ASSERT_EQ(p.pixels.size(), static_cast<size_t>(c.width * 3));
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < c.width; ++x) {
                    const int index = (x * 7 + y * 3) % c.colours;
                    EXPECT_EQ(dib.GetPixel(x, y), index) << x << "," << y;
                    EXPECT_EQ(p.pixels[static_cast<size_t>(y * c.width + x)], Rgb(index)) << x << "," << y;
                }
            }
        }
    }
}

namespace {

// A parent window that records the three mouse messages in order of arrival, with their parameters
// unchanged. The handlers hold a pointer to this object, so it must not be copied or moved once
// built.
class ClickSink : public CWnd {
public:
    ClickSink() {
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE})
            BindMessage(m, [this, m](WPARAM w, LPARAM l) {
                got.push_back({m, w, l});
                return 0;
            });
    }
    struct Got {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Got> got;
};

}  // namespace

TEST(DIBWndTest, ForwardsMouseInItsOwnCoordinatesAndPaintsItsPicture) {
    testsupport::CoreSandbox box;
    box.Write("game/DIBS/grid.dib", testsupport::WriteWindowsBmp(Colourful(6, 4)));
    ASSERT_EQ(g_System.InitDirectories(), 1);
    HeadlessUi ui;
    ClickSink parent;
    ASSERT_TRUE(parent.CreateWnd(nullptr, "room", RECT{0, 0, 300, 200}));
    CDIBWnd child;
    ASSERT_TRUE(child.Create("grid.dib", 0, RECT{100, 50, 106, 54}, &parent, 42));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(child.GetDib().GetWidth(), 6);

    // The child sits at (100, 50) in its parent, yet the parent must receive (5, 7) and not (105,
    // 57). Row 7 lies below the child's four rows and the message is forwarded all the same.
    ui.Mouse(child, WM_LBUTTONDOWN, 5, 7, MK_LBUTTON);
    ui.Mouse(child, WM_MOUSEMOVE, 1, 2);
    ui.Mouse(child, WM_LBUTTONUP, 5, 7);
    ASSERT_EQ(parent.got.size(), 3u);
    EXPECT_EQ(parent.got[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(parent.got[0].w, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(parent.got[0].l, MAKELPARAM(5, 7));
    EXPECT_EQ(parent.got[1].l, MAKELPARAM(1, 2));

    child.SendMessage(WM_PAINT);
    ASSERT_EQ(ui.PaintedImages().size(), 1u);
    EXPECT_EQ(ui.PaintedImages()[0].hwnd, child.GetSafeHwnd());
    EXPECT_EQ(ui.PaintedImages()[0].pixels.size(), 24u);
    // Element 6 + 2 is column 2 of row 1 in a picture 6 wide, which holds 2 + 16 = 18.
    EXPECT_EQ(ui.PaintedImages()[0].pixels[6 + 2], Rgb(18));

    // A missing picture leaves the blank one, which paints black.
    CDIBWnd blank;
    // Create succeeds even when the picture cannot be found.
    ASSERT_TRUE(blank.Create("nothing.dib", 0, RECT{0, 0, 16, 16}, &parent, 43));
    blank.SendMessage(WM_PAINT);
    ASSERT_EQ(ui.PaintedImages().size(), 2u);
    EXPECT_EQ(ui.PaintedImages()[1].pixels[0], 0u);
}

// A full-screen CDIB picture shown in a window through the presenter: the frame is
// converted through the palette and the window paints the presenter's surface.
TEST(PictureWindowTest, ShowsCdibThroughThePresenter) {
    HeadlessUi ui;
    CDIB pic;
    ASSERT_EQ(pic.Create(8, 4, 1), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) pic.SetPixel(x, y, static_cast<uint8_t>(x + 8 * y));
    gfx::Surface8 surface(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) surface.Row(y)[x] = *pic.GetPixelAddress(x, y);
    gfx::Palette palette;
    std::vector<gfx::PaletteEntry> colours(256);
    // Red rises and blue falls with the index while green stays 0, so a painted colour gives back
    // its index.
    for (int i = 0; i < 256; ++i) colours[i] = gfx::PaletteEntry{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)};
    palette.SetEntries(0, 256, colours.data());

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateWnd(nullptr, "picture", RECT{0, 0, 8, 4}));
    gfx::WindowPresentTarget target(&wnd);
    wnd.BindMessage(WM_PAINT, [&](WPARAM, LPARAM) -> LRESULT {
        target.Paint();
        return 0;
    });
    gfx::Presenter presenter;
    ASSERT_TRUE(presenter.Resize(8, 4));
    presenter.SetTarget(&target);
    // Before the first Present there is nothing to show, so Paint returns false and records no
    // image.
    EXPECT_FALSE(target.Paint());  // no frame yet
    ASSERT_TRUE(presenter.Present(surface, palette));
    // Presenting only hands the frame to the target. The image count of 1 after WM_PAINT shows
    // that the drawing happens there.
    EXPECT_EQ(target.FramesSeen(), 1);
    wnd.SendMessage(WM_PAINT);
    ASSERT_EQ(ui.PaintedImages().size(), 1u);
    const auto& p = ui.PaintedImages()[0];
    ASSERT_EQ(p.pixels.size(), 32u);
    // The mask drops the top byte, which carries no colour. Column 3 of row 2 holds index 3 + 8 *
    // 2 = 19.
    EXPECT_EQ(p.pixels[8 * 2 + 3] & 0xFFFFFF, (19u << 16) | (255u - 19u));
    // A part of the frame lands where asked.
    target.Paint(gfx::Rect{2, 1, 4, 3}, 5, 6);
    ASSERT_EQ(ui.PaintedImages().size(), 2u);
    EXPECT_EQ(ui.PaintedImages()[1].x, 5);
    EXPECT_EQ(ui.PaintedImages()[1].pixels.size(), 4u);
    // The part runs from (2, 1) up to but not including (4, 3), which makes four pixels. The first
    // has index 2 + 8 = 10.
    EXPECT_EQ(ui.PaintedImages()[1].pixels[0] & 0xFFFFFF, (10u << 16) | (255u - 10u));
}
