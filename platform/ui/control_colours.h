// Control colours: before a control is drawn its dialog is asked for the control's
// background colour with WM_CTLCOLOR (wParam a CDC* to set it on, lParam a
// ui::CtlColorQuery*; the result is the background brush, 0 for the default). A dialog
// answers by overriding CDialog::OnCtlColor or binding WM_CTLCOLOR:
//
//   HBRUSH OnCtlColor(CDC* dc, CControl*, UINT kind) override {
//     if (kind != CTLCOLOR_LISTBOX) return 0;
//     dc->SetBkColor(RGB(192, 192, 192));
//     return GetStockObject(LTGRAY_BRUSH);
//   }
#pragma once

#include "platform/ui/dialog.h"

inline constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
    CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;

namespace ui {

struct CtlColorQuery {
  int ctrlId = 0;  // 0: the dialog itself
  UINT ctlColor = CTLCOLOR_DLG;
};

// The kind of colour query a control of that kind makes.
UINT CtlColorKind(Control kind);

// A dialog's answer for one control; without one the toolkit's default stays.
struct ControlColours {
  bool hasBackground = false;
  COLORREF background = 0;  // the brush's colour, else the DC's background colour
  bool operator==(const ControlColours&) const = default;
};

// Asks the dialog for the background of control id (0: the dialog's own background). The
// background is the brush's colour when a brush is returned, else the background colour
// set on the DC.
ControlColours QueryControlColours(CDialog& dlg, int id);
// The same, with the DC the owner set its background colour on kept for drawing; returns
// the brush.
HBRUSH QueryControlColours(CDialog& dlg, int id, CDC& dc);

}  // namespace ui
