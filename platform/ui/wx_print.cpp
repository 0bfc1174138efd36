/*
 * Shows the toolkit's print dialog, has the caller's page maker produce the pages at the chosen
 * printer's pixel size, and draws their images one by one. The pages can't exist before the dialog
 * closes, since their size depends on the printer picked there. The outcome combines the toolkit's
 * own result with whether the page maker delivered.
 */
#include "platform/ui/wx_print.h"

#include "platform/ui/print_dialog.h"

#include <wx/wx.h>
#include <wx/cmndata.h>
#include <wx/print.h>

#include <algorithm>

namespace ui::wxprint {
namespace {

// The document's pages, made once the printer is known (its printable area in the
// printer's pixels is the device context's size) and drawn one by one.
class PagesPrintout : public wxPrintout {
 public:
  PagesPrintout(const std::string& title, const PageMaker& make)
      : wxPrintout(wxString(title.c_str(), wxConvISO8859_1)), make_(make) {}

  void OnPreparePrinting() override {
    wxDC* dc = GetDC();
    if (!dc) return;
    PrinterChoice printer;
    dc->GetSize(&printer.width, &printer.height);
    // The toolkit prints the copies the user asked for itself.
    printer.copies = 1;
    if (std::optional<std::vector<PrintedPage>> made = make_ ? make_(printer) : std::nullopt) {
      // An empty result from the maker only sets the flag; pages_ stays empty, so HasPage refuses
      // every page.
      pages_ = std::move(*made);
    } else {
      failed_ = true;
    }
  }

  // With no pages the range is still 1 to 1.
  void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
    *minPage = 1;
    *maxPage = std::max(1, int(pages_.size()));
    *fromPage = 1;
    *toPage = *maxPage;
  }

  bool HasPage(int page) override { return page >= 1 && page <= int(pages_.size()); }

  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page)) return false;
    for (const PrintedImage& image : pages_[size_t(page - 1)].images) {
      if (image.width <= 0 || image.height <= 0) continue;
      wxImage picture(image.width, image.height, false);
      unsigned char* rgb = picture.GetData();
      // Pixels are packed 0xRRGGBB: 0xFF8040 becomes the bytes FF, 80, 40. The top byte is
      // dropped.
      for (uint32_t p : image.pixels) {
        *rgb++ = uint8_t(p >> 16);
        *rgb++ = uint8_t(p >> 8);
        *rgb++ = uint8_t(p);
      }
      const wxBitmap bitmap(picture);
      const int width = image.dst.right - image.dst.left, height = image.dst.bottom - image.dst.top;
      dc->SetDeviceOrigin(image.dst.left, image.dst.top);
      // The scale stretches the image to its target: 300 pixels across a 600-wide rectangle give
      // 2.0.
      dc->SetUserScale(double(width) / image.width, double(height) / image.height);
      dc->DrawBitmap(bitmap, 0, 0, false);
      dc->SetUserScale(1.0, 1.0);
      dc->SetDeviceOrigin(0, 0);
    }
    return true;
  }

  bool Failed() const { return failed_; }

 private:
  // Held by reference, so the caller's maker must outlive the printout.
  const PageMaker& make_;
  std::vector<PrintedPage> pages_;
  bool failed_ = false;
};

}  // namespace

PrintResult PrintWithDialog(void* owner, const PrintRequest& request, const PageMaker& pages) {
  wxPrintDialogData data;
  data.SetAllPages(true);
  data.EnablePageNumbers((request.flags & PD_NOPAGENUMS) == 0);
  data.EnableSelection((request.flags & PD_NOSELECTION) == 0);
  data.EnablePrintToFile((request.flags & PD_HIDEPRINTTOFILE) == 0);
  data.SetMinPage(1);
  data.SetMaxPage(1);
  wxPrinter printer(&data);
  PagesPrintout printout(request.document, pages);
  const bool printed = printer.Print(static_cast<wxWindow*>(owner), &printout, true);
  // Print can succeed although the maker failed, so both are checked.
  if (printed && !printout.Failed()) return PrintResult::Printed;
  // GetLastError tells a cancelled dialog from a printing error, as Print returns false for both.
  if (!printed && wxPrinter::GetLastError() == wxPRINTER_CANCELLED) return PrintResult::Cancelled;
  return PrintResult::Failed;
}

}  // namespace ui::wxprint
