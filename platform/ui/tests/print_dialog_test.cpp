// The print dialog's flow and the printer's pages: what the program puts on the device
// context is what the back end receives.
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/headless_ui.h"
#include "platform/ui/print_dialog.h"

namespace {

// A 4 x 3 picture, rows 8 pixels apart in memory: pixel (x, y) is 0x10 * y + x.
struct PrintTestPicture {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(8 * 3, 0xFFFFFF);
  PrintTestPicture() {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) pixels[size_t(y * 8 + x)] = uint32_t(0x10 * y + x);
  }
  ui::ImageView View() const { return {pixels.data(), 4, 3, 8 * 4, nullptr}; }
};

TEST(PrinterDC, PagesHoldTheStretchedSourceClippedToThePicture) {
  CPrinterDC dc(ui::PrinterChoice{"p", 600, 800, 1});
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 600);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 800);
  EXPECT_EQ(dc.GetDeviceCaps(88), 0);
  const PrintTestPicture picture;
  // Nothing is drawn without an open page; a page is not started twice.
  EXPECT_FALSE(dc.StretchImage(0, 0, 600, 800, picture.View(), RECT{0, 0, 4, 3}));
  EXPECT_LE(dc.EndPage(), 0);
  EXPECT_GT(dc.StartPage(), 0);
  EXPECT_LE(dc.StartPage(), 0);
  struct Case {
    RECT src;
    bool drawn;
    int width, height;
    uint32_t first, last;
  };
  const Case cases[] = {
      {{0, 0, 4, 3}, true, 4, 3, 0x00, 0x23},
      {{1, 1, 3, 3}, true, 2, 2, 0x11, 0x22},
      {{-5, 2, 9, 9}, true, 4, 1, 0x20, 0x23},  // clipped to the picture
      {{4, 0, 6, 3}, false, 0, 0, 0, 0},        // wholly outside
      {{2, 2, 2, 3}, false, 0, 0, 0, 0},        // empty
  };
  size_t drawn = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(dc.StretchImage(10, 20, 300, 400, picture.View(), c.src), c.drawn) << c.src.left;
    if (!c.drawn) continue;
    ++drawn;
    dc.EndPage();
    const ui::PrintedImage& image = dc.Pages().back().images.back();
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_EQ(image.pixels.size(), size_t(c.width * c.height));
    EXPECT_EQ(image.pixels.front(), c.first);
    EXPECT_EQ(image.pixels.back(), c.last);
    EXPECT_EQ(image.dst.left, 10);
    EXPECT_EQ(image.dst.top, 20);
    EXPECT_EQ(image.dst.right, 310);
    EXPECT_EQ(image.dst.bottom, 420);
    dc.StartPage();
  }
  EXPECT_FALSE(dc.StretchImage(0, 0, 0, 800, picture.View(), RECT{0, 0, 4, 3}));  // no destination
  EXPECT_EQ(dc.Pages().size(), drawn);
}

TEST(PrintDialog, TheChosenPrinterGetsTheDocumentTheProgramPutOnIt) {
  HeadlessUi ui;
  const PrintTestPicture picture;
  int fills = 0;
  auto twoPages = [&](CPrinterDC& dc) {
    ++fills;
    for (int page = 0; page < 2; ++page) {
      dc.StartPage();
      dc.StretchImage(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES), picture.View(), RECT{0, 0, 4, 3});
      if (page == 0) dc.EndPage();  // the last page is left open: it is ended for the program
    }
  };
  // No answer: the user cancelled; nothing is made or printed.
  CPrintDialog cancelled(false, PD_ALLPAGES | PD_NOSELECTION, nullptr);
  EXPECT_EQ(cancelled.PrintDocument("Doc", twoPages), IDCANCEL);
  EXPECT_EQ(fills, 0);
  ASSERT_EQ(ui.PrintDialogs().size(), 1u);
  EXPECT_EQ(ui.PrintDialogs()[0].flags, PD_ALLPAGES | PD_NOSELECTION);
  EXPECT_EQ(ui.PrintDialogs()[0].document, "Doc");

  ui.AnswerPrintDialog(ui::PrinterChoice{"Office", 1200, 1600, 3});
  CPrintDialog dlg(false, PD_ALLPAGES, nullptr);
  EXPECT_EQ(dlg.PrintDocument("Doc", twoPages), IDOK);
  EXPECT_EQ(dlg.GetCopies(), 3);
  EXPECT_EQ(dlg.GetDeviceName(), "Office");
  ASSERT_EQ(ui.PrintedDocuments().size(), 1u);
  const ui::PrintedDocument& doc = ui.PrintedDocuments()[0];
  EXPECT_EQ(doc.name, "Doc");
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[1].images.at(0).dst.right, 1200);
  EXPECT_EQ(doc.pages[1].images.at(0).dst.bottom, 1600);

  // A printer without a printable area, or a document without pages, fails.
  ui.AnswerPrintDialog(ui::PrinterChoice{"Broken", 0, 1600, 1});
  EXPECT_EQ(dlg.PrintDocument("Doc", twoPages), IDABORT);
  ui.AnswerPrintDialog(ui::PrinterChoice{"Office", 1200, 1600, 1});
  EXPECT_EQ(dlg.PrintDocument("Doc", [](CPrinterDC&) {}), IDABORT);
  EXPECT_EQ(ui.PrintedDocuments().size(), 1u);
}

}  // namespace
