// The print dialog's flow and the printer's pages: what the program puts on the device
// context is what the back end receives.
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/headless_ui.h"
#include "platform/ui/print_dialog.h"

namespace {

TEST(PrinterDC, PagesAreStartedAndEndedInTurn) {
  CPrinterDC dc;
  EXPECT_LE(dc.EndPage(), 0);  // none open
  EXPECT_GT(dc.StartPage(), 0);
  EXPECT_LE(dc.StartPage(), 0);  // not twice
  EXPECT_TRUE(dc.PageOpen());
  EXPECT_TRUE(dc.Pages().empty());  // an open page is not part of the document yet
  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_FALSE(dc.PageOpen());
  EXPECT_EQ(dc.Pages().size(), 1u);
}

TEST(PrintDialog, TheChosenPrinterGetsTheDocumentTheProgramPutOnIt) {
  HeadlessUi ui;
  int fills = 0;
  auto twoPages = [&](CPrinterDC& dc) {
    ++fills;
    for (int page = 0; page < 2; ++page) {
      dc.StartPage();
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
  EXPECT_EQ(doc.pages.size(), 2u);

  // A printer without a printable area, or a document without pages, fails.
  ui.AnswerPrintDialog(ui::PrinterChoice{"Broken", 0, 1600, 1});
  EXPECT_EQ(dlg.PrintDocument("Doc", twoPages), IDABORT);
  ui.AnswerPrintDialog(ui::PrinterChoice{"Office", 1200, 1600, 1});
  EXPECT_EQ(dlg.PrintDocument("Doc", [](CPrinterDC&) {}), IDABORT);
  EXPECT_EQ(ui.PrintedDocuments().size(), 1u);
}

}  // namespace
