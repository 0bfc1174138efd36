// The print dialog and the printer's pages. The dialog is the desktop's own (the toolkit's
// print dialog, with its printers and its print to a PDF file); once the user chose, the
// program puts its pages on a printer device context, and the back end sends them to the
// chosen printer as one document.
//
//   CPrintDialog dlg(false, PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION, parent);
//   int r = dlg.PrintDocument(title, [](CPrinterDC& dc) {
//     dc.StartPage();
//     dc.EndPage();
//   });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/wnd.h"

inline constexpr DWORD PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8, PD_PRINTTOFILE = 0x20, PD_HIDEPRINTTOFILE = 0x100000;

// The device context of the chosen printer: the pages of one document, each started and
// ended in turn.
class CPrinterDC {
 public:
  // > 0 when a page was started; <= 0 while one is open already.
  int StartPage();
  int EndPage();
  // The pages ended so far (a page still open is not part of the document).
  std::vector<ui::PrintedPage>& Pages() { return m_pages; }
  bool PageOpen() const { return m_open; }

 private:
  std::vector<ui::PrintedPage> m_pages;
  ui::PrintedPage m_page;
  bool m_open = false;
};

class CPrintDialog {
 public:
  CPrintDialog(bool printSetupOnly, DWORD flags = PD_ALLPAGES, CWnd* parent = nullptr);
  // Shows the print dialog; when the user chooses a printer, `fill` puts the document's
  // pages on its device context and the document goes to the printer. IDOK when it was
  // printed, IDCANCEL when the user cancelled, IDABORT when the printer failed or no page
  // was put on it.
  int PrintDocument(const std::string& documentName, const std::function<void(CPrinterDC&)>& fill);
  // The chosen printer (valid inside `fill` and afterwards).
  int GetCopies() const { return m_choice.copies; }
  std::string GetDeviceName() const { return m_choice.name; }
  DWORD Flags() const { return m_flags; }

 private:
  DWORD m_flags;
  CWnd* m_pParent;
  ui::PrinterChoice m_choice;
};
