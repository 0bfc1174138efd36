// What a dialog shows, as a test reads it: a control's enabled and visible flags and the
// checked button of a radio group, from the dialog's own control states.
#pragma once

#include <cctype>
#include <string>

#include "platform/ui/dialog.h"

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
