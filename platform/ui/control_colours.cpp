/*
 * Finds a control's background by sending its dialog WM_CTLCOLOR and reading the answer from the
 * returned brush or the DC. The message is sent synchronously, which is why the query can live on
 * the stack.
 */
#include "platform/ui/control_colours.h"

#include "platform/ui/owner_draw.h"

namespace ui {

UINT CtlColorKind(Control kind) {
  switch (kind) {
    case Control::Edit:
    case Control::ComboBox:
      return CTLCOLOR_EDIT;
    case Control::ListBox:
    case Control::DropList:
    case Control::Tree:
      return CTLCOLOR_LISTBOX;
    case Control::Button:
      return CTLCOLOR_BTN;
    case Control::ScrollBar:
      return CTLCOLOR_SCROLLBAR;
    default:
      // Statics, check boxes, radio buttons, group boxes and the rest paint as statics.
      return CTLCOLOR_STATIC;
  }
}

HBRUSH QueryControlColours(CDialog& dlg, int id, CDC& dc) {
  CtlColorQuery q;
  q.ctrlId = id;
  if (id != 0) {
    // An unknown id gives 0 without asking the dialog; id 0 skips the lookup and keeps the query's
    // default kind.
    const ControlState* c = dlg.FindControl(id);
    if (!c) return 0;
    q.ctlColor = CtlColorKind(c->spec.kind);
  }
  if (!dlg.GetSafeHwnd()) return 0;
  return static_cast<HBRUSH>(
      dlg.SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(&q)));
}

ControlColours QueryControlColours(CDialog& dlg, int id) {
  // Nothing is drawn here; the tiny DC just gives the handler somewhere to set its colour.
  CDC dc(RECT{0, 0, 1, 1});
  const HBRUSH brush = QueryControlColours(dlg, id, dc);
  ControlColours out;
  COLORREF c = 0;
  if (GetBrushColour(brush, &c)) {
    out.hasBackground = true;
    out.background = c;
  } else if (dc.BkColourSet()) {
    out.hasBackground = true;
    out.background = dc.GetBkColor();
  }
  return out;
}

}  // namespace ui
