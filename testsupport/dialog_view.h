// What a dialog shows, as a test reads it: a control's enabled and visible flags, the
// checked button of a radio group, a list row or tree label (from the dialog's own control
// states), and the pixels an owner drew.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/owner_draw.h"

inline bool DlgItemEnabled(const CDialog& dlg, int id) {
  const ControlState* s = dlg.FindControl(id);
  return s && s->enabled;
}

inline bool DlgItemVisible(const CDialog& dlg, int id) {
  const ControlState* s = dlg.FindControl(id);
  return s && s->visible;
}

// The id of the checked radio button whose id lies in [first, last]; 0 when none is.
inline int CheckedRadioButton(const CDialog& dlg, int first, int last) {
  for (const ControlState& c : dlg.Controls())
    if (c.spec.id >= first && c.spec.id <= last && c.check == BST_CHECKED) return c.spec.id;
  return 0;
}

// The first row of a list (or combo box) whose text is `text`, letters in either case;
// LB_ERR when none is.
inline int ListRowOf(const CListBox& list, const std::string& text) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int i = 0; i < list.GetCount(); ++i)
    if (lower(list.GetText(i)) == lower(text)) return i;
  return LB_ERR;
}

// The label of a tree item; empty when the tree has no such item.
inline std::string TreeItemText(const CTreeCtrl& tree, HTREEITEM item) {
  if (const ControlState* s = tree.State())
    for (const ControlState::TreeNode& n : s->tree)
      if (n.handle == item) return n.text;
  return {};
}

// A pixel an owner drew into the device context, in the context's own coordinates;
// 0xFFFFFFFF outside its area.
inline COLORREF PixelAt(const CDC& dc, int x, int y) {
  const ui::ImageView v = dc.View();
  x -= dc.Area().left;
  y -= dc.Area().top;
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0xFFFFFFFFu;
  const uint32_t p = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(v.pixels) + y * v.stride)[x];
  return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}
