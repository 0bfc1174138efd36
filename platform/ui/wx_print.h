// Printing through the toolkit: its print dialog, then the pages drawn on the chosen
// printer (a real printer, or the dialog's print to a PDF file).
#pragma once

#include "platform/ui/backend.h"

namespace ui::wxprint {

// `owner` is the owning top-level window of the toolkit (a wxWindow*), or null.
PrintResult PrintWithDialog(void* owner, const PrintRequest& request, const PageMaker& pages);

}  // namespace ui::wxprint
