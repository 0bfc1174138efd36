#include "platform/ui/print_dialog.h"

#include <algorithm>

int CPrinterDC::GetDeviceCaps(int index) const {
  switch (index) {
    case HORZRES: return m_printer.width;
    case VERTRES: return m_printer.height;
    default: return 0;
  }
}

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

bool CPrinterDC::StretchImage(int x, int y, int width, int height, const ui::ImageView& image, const RECT& src) {
  if (!m_open || !image.pixels || width <= 0 || height <= 0) return false;
  const int left = std::max(0, int(src.left)), top = std::max(0, int(src.top));
  const int right = std::min(image.width, int(src.right)), bottom = std::min(image.height, int(src.bottom));
  if (right <= left || bottom <= top) return false;
  ui::PrintedImage out;
  out.width = right - left;
  out.height = bottom - top;
  out.pixels.reserve(size_t(out.width) * size_t(out.height));
  for (int row = top; row < bottom; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                                         size_t(row) * size_t(image.stride));
    out.pixels.insert(out.pixels.end(), line + left, line + right);
  }
  out.dst = {x, y, x + width, y + height};
  m_page.images.push_back(std::move(out));
  return true;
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
        if (printer.width <= 0 || printer.height <= 0) return std::nullopt;
        CPrinterDC dc(printer);
        if (fill) fill(dc);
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
