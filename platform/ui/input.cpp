/*
 * Plays user actions on dialog controls: each call checks that the control can be reached, changes
 * its stored state, then sends the notifications a real action would cause. Reach is the common
 * gate for the control calls, while Escape and the property sheet calls go straight to their
 * window. State is written before the change notification, so handlers read the new value. Where a
 * handler may refuse, the question is sent first, and the control is looked up again afterwards
 * because the handler may have altered the dialog.
 */
#include "platform/ui/input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/backend.h"

namespace ui::input {
namespace {

// The control the user can reach: it exists, the dialog is up and shown, the control is
// enabled and visible.
ControlState* Reach(CDialog& dlg, int id) {
  if (!dlg.GetSafeHwnd() || !dlg.IsWindowVisible()) return nullptr;
  ControlState* s = dlg.FindControl(id);
  if (!s || !s->enabled || !s->visible) return nullptr;
  return s;
}

void TakeFocus(CDialog& dlg, int id) {
  if (dlg.GetFocusId() == id) return;
  ControlState* s = dlg.FindControl(id);
  if (!s) return;
  // A click or typing puts the focus on the control without selecting its text.
  int a = s->selStart, b = s->selEnd;
  dlg.GotoDlgCtrl(id);
  s->selStart = a;
  s->selEnd = b;
}

// An up-down control counts as vertical whatever its style says. The lParam carries the control's
// id, not a window handle, and the position shares the wParam with the code, so only its low 16
// bits arrive.
void ScrollMessage(CDialog& dlg, const ControlState& s, int code, int pos) {
  UINT msg = (s.spec.style & Style::Vertical) || s.spec.kind == Control::UpDown ? WM_VSCROLL : WM_HSCROLL;
  dlg.SendMessage(msg, MAKEWPARAM(static_cast<unsigned>(code), static_cast<unsigned>(pos)),
                  static_cast<LPARAM>(s.spec.id));
}

}  // namespace

bool Type(CDialog& dlg, int id, const std::string& text) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->readOnly) return false;
  if (s->spec.kind != Control::Edit && s->spec.kind != Control::ComboBox) return false;
  TakeFocus(dlg, id);
  std::string t = text;
  // Digits are filtered before the limit is applied, so dropped characters do not use it up. With
  // a limit of 3, "12a45" becomes "1245" and is then cut to "124". A minus sign is dropped as
  // well.
  if (s->spec.style & Style::Number)
    t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c < '0' || c > '9'; }), t.end());
  bool cut = s->limit > 0 && static_cast<int>(t.size()) > s->limit;
  if (cut) t.resize(static_cast<size_t>(s->limit));
  s->text = t;
  // Leaves the caret after the last character with nothing selected.
  s->selStart = s->selEnd = static_cast<int>(t.size());
  dlg.ControlChanged(id);
  if (s->spec.kind == Control::Edit) {
    dlg.NotifyCommand(id, EN_UPDATE);
    dlg.NotifyCommand(id, EN_CHANGE);
    if (cut) dlg.NotifyCommand(id, EN_MAXTEXT);
  } else {
    dlg.NotifyCommand(id, CBN_EDITUPDATE);
    dlg.NotifyCommand(id, CBN_EDITCHANGE);
  }
  return true;
}

bool Click(CDialog& dlg, int id) {
  ControlState* s = Reach(dlg, id);
  if (!s) return false;
  switch (s->spec.kind) {
    case Control::Button:
      break;
    case Control::CheckBox:
      // A box in any state other than BST_CHECKED becomes checked, so an indeterminate one does
      // too.
      s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      dlg.ControlChanged(id);
      break;
    case Control::RadioButton: {
      // The group: the run of radio buttons around this one, cut at Style::Group.
      auto& cs = dlg.Controls();
      // Turns the pointer into an index, which relies on Reach returning an element of this same
      // array.
      size_t me = static_cast<size_t>(s - cs.data());
      size_t first = me;
      // Style::Group marks the first button of a group, so the backward scan stops on such a
      // button and the forward scan stops before one. For radios A (Group), B, C, D (Group), a
      // click on C covers A to C.
      while (first > 0 && !(cs[first].spec.style & Style::Group) && cs[first - 1].spec.kind == Control::RadioButton)
        --first;
      size_t last = me;
      while (last + 1 < cs.size() && cs[last + 1].spec.kind == Control::RadioButton &&
             !(cs[last + 1].spec.style & Style::Group))
        ++last;
      for (size_t i = first; i <= last; ++i) {
        int want = i == me ? BST_CHECKED : BST_UNCHECKED;
        // Only buttons whose state really changes are reported to the dialog.
        if (cs[i].check != want) {
          cs[i].check = want;
          dlg.ControlChanged(cs[i].spec.id);
        }
      }
      break;
    }
    default:
      return false;
  }
  TakeFocus(dlg, id);
  dlg.NotifyCommand(id, BN_CLICKED);
  return true;
}

// Choosing the item that is already current still sends the notifications.
bool Select(CDialog& dlg, int id, int index) {
  ControlState* s = Reach(dlg, id);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return false;
  bool combo = s->spec.kind == Control::ComboBox || s->spec.kind == Control::DropList;
  if (!combo && s->spec.kind != Control::ListBox) return false;
  TakeFocus(dlg, id);
  s->curSel = index;
  // A combo box shows its selection as text, so the text must follow the index; a list box has
  // only the index.
  if (combo) s->text = s->items[static_cast<size_t>(index)].text;
  dlg.ControlChanged(id);
  if (combo) {
    dlg.NotifyCommand(id, CBN_SELCHANGE);
    dlg.NotifyCommand(id, CBN_SELENDOK);
  } else {
    dlg.NotifyCommand(id, LBN_SELCHANGE);
  }
  return true;
}

bool SelectRows(CDialog& dlg, int id, const std::vector<int>& rows) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::ListBox || !(s->spec.style & Style::MultiSelect)) return false;
  // Every row is checked before anything changes, so one bad index leaves the old selection whole.
  for (const int row : rows)
    if (row < 0 || row >= static_cast<int>(s->items.size())) return false;
  TakeFocus(dlg, id);
  for (auto& item : s->items) item.selected = false;
  for (const int row : rows) s->items[static_cast<size_t>(row)].selected = true;
  // The current row is the first one given, not the lowest: {4, 1} makes it 4. An empty list
  // clears the selection and sets -1.
  s->curSel = rows.empty() ? -1 : rows.front();
  dlg.ControlChanged(id);
  dlg.NotifyCommand(id, LBN_SELCHANGE);
  return true;
}

bool DoubleClick(CDialog& dlg, int id, int index) {
  ControlState* s = Reach(dlg, id);
  if (!s) return false;
  // When the item is already current, Select is skipped and only the double-click is sent.
  if (s->curSel != index && !Select(dlg, id, index)) return false;
  if (s->spec.kind == Control::ListBox) dlg.NotifyCommand(id, LBN_DBLCLK);
  else if (s->spec.kind == Control::ComboBox || s->spec.kind == Control::DropList) dlg.NotifyCommand(id, CBN_DBLCLK);
  else return false;
  return true;
}

bool Spin(CDialog& dlg, int id, int delta) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::UpDown) return false;
  // The partner edit's value, as typed, is where the step starts.
  if (s->spec.style & Style::BuddyInt) {
    auto& cs = dlg.Controls();
    // The partner is the edit directly before the up-down in the control list, so the search
    // starts at 1.
    for (size_t i = 1; i < cs.size(); ++i) {
      if (cs[i].spec.id != id || cs[i - 1].spec.kind != Control::Edit) continue;
      const std::string& t = cs[i - 1].text;
      char* end = nullptr;
      const long v = std::strtol(t.c_str(), &end, 10);
      // Text without a leading number leaves the old position. "12px" counts as 12, and 250 in a
      // range of 0 to 100 starts from 100.
      if (end != t.c_str()) {
        const int lo = std::min(s->rangeMin, s->rangeMax), hi = std::max(s->rangeMin, s->rangeMax);
        s->pos = static_cast<int>(std::max<long>(lo, std::min<long>(hi, v)));
      }
      break;
    }
  }
  Notification n;
  n.idFrom = id;
  n.code = UDN_DELTAPOS;
  n.pos = s->pos;
  n.delta = delta;
  // A refusal still returns true, because the user was able to press the arrow.
  if (dlg.NotifyParent(n) != 0) return true;  // refused by the handler
  s = dlg.FindControl(id);
  if (!s) return true;
  // The range may be stored with its ends reversed, so they are sorted first.
  int lo = std::min(s->rangeMin, s->rangeMax), hi = std::max(s->rangeMin, s->rangeMax);
  int next = s->pos + delta;
  // Wrapping lands on the opposite end without carrying the remainder: in 0 to 10, a step of 3
  // from 9 gives 0. Without Style::Wrap it stops at 10.
  if (s->spec.style & Style::Wrap) {
    if (next > hi) next = lo;
    else if (next < lo) next = hi;
  }
  CSpinButtonCtrl(&dlg, id).SetPos(std::max(lo, std::min(hi, next)));
  ScrollMessage(dlg, *s, SB_THUMBPOSITION, s->pos);
  ScrollMessage(dlg, *s, SB_ENDSCROLL, s->pos);
  return true;
}

bool Slide(CDialog& dlg, int id, int pos) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Slider) return false;
  TakeFocus(dlg, id);
  CSliderCtrl(&dlg, id).SetPos(pos);
  // Sends the position the control holds after SetPos, not the one asked for.
  ScrollMessage(dlg, *s, TB_THUMBPOSITION, s->pos);
  ScrollMessage(dlg, *s, TB_ENDTRACK, s->pos);
  return true;
}

// Passes code and pos on unchanged; the control's state and the focus stay as they were.
bool Scroll(CDialog& dlg, int id, int code, int pos) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::ScrollBar) return false;
  ScrollMessage(dlg, *s, code, pos);
  return true;
}

bool SelectTab(CDialog& dlg, int id, int index) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Tab || index < 0 || index >= static_cast<int>(s->items.size())) return false;
  Notification n;
  n.idFrom = id;
  n.code = TCN_SELCHANGING;
  if (dlg.NotifyParent(n) != 0) return true;
  s = dlg.FindControl(id);
  if (!s) return true;
  // The index changes between the two notifications, so the handler of TCN_SELCHANGING still sees
  // the old tab and that of TCN_SELCHANGE the new one.
  s->curSel = index;
  dlg.ControlChanged(id);
  Notification c;
  c.idFrom = id;
  c.code = TCN_SELCHANGE;
  dlg.NotifyParent(c);
  return true;
}

bool SelectTreeItem(CDialog& dlg, int id, HTREEITEM item) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Tree) return false;
  CTreeCtrl tree(&dlg, id);
  if (!tree.SelectItem(item)) return false;
  Notification n;
  n.idFrom = id;
  n.code = TVN_SELCHANGED;
  n.item = item;
  dlg.NotifyParent(n);
  return true;
}

namespace {
// The answer is taken from the result field of the notification, not from NotifyParent's return
// value.
LRESULT NotifyTree(CDialog& dlg, int id, int code, HTREEITEM item) {
  Notification n;
  n.idFrom = id;
  n.code = code;
  n.item = item;
  dlg.NotifyParent(n);
  return n.result;
}
bool HasTreeItem(const ControlState& s, HTREEITEM item) {
  return std::any_of(s.tree.begin(), s.tree.end(), [item](const ControlState::TreeNode& n) { return n.handle == item; });
}
}  // namespace

bool RightClickTreeItem(CDialog& dlg, int id, HTREEITEM item) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Tree || !HasTreeItem(*s, item)) return false;
  // The selection moves first, so a handler of NM_RCLICK finds the clicked item selected.
  if (s->treeSel != item && !SelectTreeItem(dlg, id, item)) return false;
  NotifyTree(dlg, id, NM_RCLICK, item);
  return true;
}

// False means either that the drag could not start or that the handler refused it.
bool BeginTreeDrag(CDialog& dlg, int id, HTREEITEM item) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Tree || !HasTreeItem(*s, item)) return false;
  return NotifyTree(dlg, id, TVN_BEGINDRAG, item) == 0;
}

// The target is not looked up in the tree, since 0 is a valid release over no item.
bool EndTreeDrag(CDialog& dlg, int id, HTREEITEM target) {
  ControlState* s = Reach(dlg, id);
  if (!s || s->spec.kind != Control::Tree) return false;
  NotifyTree(dlg, id, TVN_ENDDRAG, target);
  return true;
}

// Needs only the dialog's window: the command is sent even if there is no cancel button or it is
// disabled.
bool PressEscape(CDialog& dlg) {
  if (!dlg.GetSafeHwnd()) return false;
  dlg.NotifyCommand(IDCANCEL, BN_CLICKED);
  return true;
}

bool SelectPage(CPropertySheet& sheet, int index) {
  if (!sheet.GetSafeHwnd()) return false;
  return sheet.SetActivePage(index);
}

bool PressSheetButton(CPropertySheet& sheet, int button) { return sheet.PressButton(button); }

// Closing the sheet is the same as pressing its Cancel button.
bool CloseSheet(CPropertySheet& sheet) { return sheet.PressButton(PSBTN_CANCEL); }

}  // namespace ui::input
