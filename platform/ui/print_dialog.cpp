/*
 * Collects a document's pages through a callback while the back end's print call is under way,
 * then maps its result to a dialog code. A page is built in m_page and joins m_pages only in
 * EndPage, so starts and ends must alternate.
 */
#include "platform/ui/print_dialog.h"

int CPrinterDC::StartPage() {
  if (m_open) return 0;
  m_open = true;
  m_page = {};
  return 1;
}

int CPrinterDC::EndPage() {
  if (!m_open) return 0;
  m_open = false;
  m_pages.push_back(std::move(m_page));
  m_page = {};
  return 1;
}

CPrintDialog::CPrintDialog(bool /*printSetupOnly*/, DWORD flags, CWnd* parent) : m_flags(flags), m_pParent(parent) {}

int CPrintDialog::PrintDocument(const std::string& documentName, const std::function<void(CPrinterDC&)>& fill) {
  ui::PrintRequest request;
  request.document = documentName;
  request.flags = m_flags;
  request.owner = m_pParent ? m_pParent->GetSafeHwnd() : 0;
  const ui::PrintResult result =
      ui::GetBackend().Print(request, [&](const ui::PrinterChoice& printer) -> std::optional<std::vector<ui::PrintedPage>> {
        m_choice = printer;
        // A choice without a positive width and height ends the job before fill runs.
        if (printer.width <= 0 || printer.height <= 0) return std::nullopt;
        CPrinterDC dc;
        if (fill) fill(dc);
        // A page fill left open is ended here; otherwise Pages() would lack it.
        if (dc.PageOpen()) dc.EndPage();
        if (dc.Pages().empty()) return std::nullopt;
        return std::move(dc.Pages());
      });
  switch (result) {
    case ui::PrintResult::Printed: return IDOK;
    case ui::PrintResult::Cancelled: return IDCANCEL;
    default: return IDABORT;
  }
}
