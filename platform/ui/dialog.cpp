/*
 * Keeps a dialog's controls as plain ControlState records and mirrors changes to the back end. The
 * control classes hold only a dialog and an id: a call looks the record up, changes it and reports
 * through Changed, which reaches the back end once the window exists. Creating a dialog rebuilds
 * the records from its resource, registers the window and sends WM_INITDIALOG. The DDX and DDV
 * functions then move values between variables and controls, in the direction UpdateData chose.
 * Notifications are sent synchronously, so a handler can run inside a call that sets a control.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/ui/backend.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/runtime.h"

namespace {

bool IsListKind(Control k) { return k == Control::ListBox || k == Control::ComboBox || k == Control::DropList; }
bool IsCombo(Control k) { return k == Control::ComboBox || k == Control::DropList; }

// Orders by lower-cased bytes, and puts the shorter text first when one begins the other: "abc"
// comes before "ABCD". The casts to unsigned char are needed because tolower is undefined for
// negative values.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Accepts the bounds in either order, so a control whose range runs from 100 down to 0 still
// clamps correctly.
int Clamp(int v, int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  return std::max(lo, std::min(hi, v));
}

}  // namespace

// ---- CControl ----

ControlState* CControl::State() const { return m_pDlg ? m_pDlg->FindControl(m_id) : nullptr; }
// A control object without a dialog does nothing here, just as State gives it null.
void CControl::Changed() const {
  if (m_pDlg) m_pDlg->ControlChanged(m_id);
}

// ---- CEdit ----

void CEdit::LimitText(int chars) {
  // Zero means no limit, and negative values become zero. Text already longer than the limit is
  // not cut.
  if (ControlState* s = State()) s->limit = std::max(0, chars);
  Changed();
}

void CEdit::SetSel(int start, int end) {
  ControlState* s = State();
  if (!s) return;
  int len = static_cast<int>(s->text.size());
  // A negative start drops the selection and leaves the caret at its old end. Otherwise a negative
  // or too large end means the end of the text: in "hello", (0, -1) selects everything and (4, 2)
  // becomes 2 to 4.
  if (start < 0) {
    s->selStart = s->selEnd = std::min(s->selEnd, len);
  } else {
    if (end < 0 || end > len) end = len;
    start = std::min(start, len);
    if (start > end) std::swap(start, end);
    s->selStart = start;
    s->selEnd = end;
  }
  Changed();
}

void CEdit::ReplaceSel(const std::string& text) {
  ControlState* s = State();
  if (!s) return;
  int len = static_cast<int>(s->text.size());
  // The stored selection may lie beyond the text after the text was changed elsewhere, so it is
  // clamped before it is used for cutting.
  int a = Clamp(s->selStart, 0, len), b = Clamp(s->selEnd, 0, len);
  if (a > b) std::swap(a, b);
  std::string insert = text;
  if (s->limit > 0) {
    // Room is what the limit leaves after the selected part is gone: with limit 10, 8 characters
    // and 3 of them selected, 10 - (8 - 3) = 5 characters fit. Longer input is cut, not refused.
    int room = s->limit - (len - (b - a));
    if (room < 0) room = 0;
    if (static_cast<int>(insert.size()) > room) insert.resize(static_cast<size_t>(room));
  }
  s->text = s->text.substr(0, static_cast<size_t>(a)) + insert + s->text.substr(static_cast<size_t>(b));
  s->selStart = s->selEnd = a + static_cast<int>(insert.size());
  Changed();
  // The record is complete before the dialog hears of it, since the handlers run right here and
  // may read or change the text. State returned a record, so m_pDlg cannot be null.
  m_pDlg->NotifyCommand(m_id, EN_UPDATE);
  m_pDlg->NotifyCommand(m_id, EN_CHANGE);
}

int CEdit::GetLineCount() const {
  ControlState* s = State();
  if (!s) return 0;
  // Empty text counts as one line, and a final newline opens another, empty one.
  return 1 + static_cast<int>(std::count(s->text.begin(), s->text.end(), '\n'));
}

std::string CEdit::GetLine(int index) const {
  ControlState* s = State();
  if (!s || index < 0) return {};
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    size_t nl = s->text.find('\n', start);
    if (nl == std::string::npos) return {};
    start = nl + 1;
  }
  size_t end = s->text.find('\n', start);
  std::string line = s->text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void CEdit::SetReadOnly(bool readOnly) {
  if (ControlState* s = State()) {
    s->readOnly = readOnly;
    Changed();
  }
}

// ---- CListBox / CComboBox ----

int CListBox::AddString(const std::string& text) {
  ControlState* s = State();
  if (!s || !IsListKind(s->spec.kind)) return LB_ERR;
  size_t at = s->items.size();
  // In a sorted list the new entry goes after those that compare equal, so equal texts keep the
  // order in which they were added.
  if (s->spec.style & Style::Sort) {
    at = 0;
    while (at < s->items.size() && CompareNoCase(s->items[at].text, text) <= 0) ++at;
  }
  s->items.insert(s->items.begin() + static_cast<long>(at), {text, 0});
  // Keeps the same entry selected when the new one lands at or before it. With no selection curSel
  // is -1, which is below any position and stays as it is.
  if (s->curSel >= static_cast<int>(at)) ++s->curSel;
  Changed();
  return static_cast<int>(at);
}

int CListBox::InsertString(int index, const std::string& text) {
  ControlState* s = State();
  if (!s || !IsListKind(s->spec.kind)) return LB_ERR;
  // A negative index appends. The Sort style is not consulted here, so the caller's position
  // stands even in a sorted list.
  if (index < 0) index = static_cast<int>(s->items.size());
  if (index > static_cast<int>(s->items.size())) return LB_ERR;
  s->items.insert(s->items.begin() + index, {text, 0});
  if (s->curSel >= index) ++s->curSel;
  Changed();
  return index;
}

int CListBox::DeleteString(int index) {
  ControlState* s = State();
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
  s->items.erase(s->items.begin() + index);
  // Removing the selected entry leaves no selection; removing one above it moves the index down so
  // that the same entry stays selected. The result is the number of entries left.
  if (s->curSel == index) s->curSel = -1;
  else if (s->curSel > index) --s->curSel;
  Changed();
  return static_cast<int>(s->items.size());
}

void CListBox::ResetContent() {
  ControlState* s = State();
  if (!s) return;
  s->items.clear();
  s->curSel = -1;
  // A drop list's text is that of its selected entry, so it goes with the entries. The text of a
  // ComboBox stays.
  if (s->spec.kind == Control::DropList) s->text.clear();
  Changed();
}

int CListBox::GetCount() const { ControlState* s = State(); return s ? static_cast<int>(s->items.size()) : LB_ERR; }
int CListBox::GetCurSel() const { ControlState* s = State(); return s ? s->curSel : LB_ERR; }

std::vector<int> CListBox::GetSelItems() const {
  std::vector<int> rows;
  if (ControlState* s = State())
    for (size_t i = 0; i < s->items.size(); ++i)
      if (s->items[i].selected) rows.push_back(static_cast<int>(i));
  return rows;
}

int CListBox::SetCurSel(int index) {
  ControlState* s = State();
  if (!s) return LB_ERR;
  // An index out of range clears the selection, as the list boxes did.
  if (index < 0 || index >= static_cast<int>(s->items.size())) {
    s->curSel = -1;
    if (s->spec.kind == Control::DropList) s->text.clear();
    Changed();
    return LB_ERR;
  }
  s->curSel = index;
  // For both combo kinds the chosen entry also becomes the control's text. The dialog gets no
  // notification of a selection made by the program.
  if (IsCombo(s->spec.kind)) s->text = s->items[static_cast<size_t>(index)].text;
  Changed();
  return index;
}

int CListBox::GetText(int index, std::string& text) const {
  ControlState* s = State();
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
  text = s->items[static_cast<size_t>(index)].text;
  return static_cast<int>(text.size());
}

// An invalid index gives an empty string, which looks the same as an entry with empty text; the
// overload above tells them apart by its result.
std::string CListBox::GetText(int index) const {
  std::string t;
  GetText(index, t);
  return t;
}

int CListBox::SetItemData(int index, uintptr_t data) {
  ControlState* s = State();
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
  // The back end is not told, since the data is a value for the caller and not part of what is
  // shown.
  s->items[static_cast<size_t>(index)].data = data;
  return 0;
}

uintptr_t CListBox::GetItemData(int index) const {
  ControlState* s = State();
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return static_cast<uintptr_t>(LB_ERR);
  return s->items[static_cast<size_t>(index)].data;
}

// ---- slider, up-down, progress, scroll bar ----

namespace {
void SetRangeOf(ControlState* s, int lo, int hi) {
  s->rangeMin = lo;
  s->rangeMax = hi;
}
}  // namespace

void CSliderCtrl::SetRange(int minPos, int maxPos, bool) {
  if (ControlState* s = State()) {
    SetRangeOf(s, minPos, maxPos);
    // The position is pulled into the new range at once: a slider at 80 whose range becomes 0 to
    // 50 moves to 50.
    s->pos = Clamp(s->pos, minPos, maxPos);
    Changed();
  }
}
void CSliderCtrl::SetPos(int pos) {
  if (ControlState* s = State()) {
    s->pos = Clamp(pos, s->rangeMin, s->rangeMax);
    Changed();
  }
}
int CSliderCtrl::GetPos() const { ControlState* s = State(); return s ? s->pos : 0; }

namespace {
// Writes the up-down's position into its buddy edit, provided the up-down has the BuddyInt style.
// SetDlgItemInt sends edit notifications, so the dialog's handlers run inside this call.
void ShowBuddy(CDialog* dlg, int id) {
  // The up-down's buddy is the control declared just before it.
  auto& cs = dlg->Controls();
  for (size_t i = 1; i < cs.size(); ++i) {
    if (cs[i].spec.id == id && cs[i].spec.kind == Control::UpDown && (cs[i].spec.style & Style::BuddyInt)) {
      if (cs[i - 1].spec.kind == Control::Edit) dlg->SetDlgItemInt(cs[i - 1].spec.id, cs[i].pos);
      return;
    }
  }
}
}  // namespace

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  if (ControlState* s = State()) {
    // Unlike the slider's, this leaves the position alone; the next SetPos clamps to the new
    // range. The limits are kept in the order given, so GetRange returns them unswapped.
    SetRangeOf(s, lower, upper);
    Changed();
  }
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  ControlState* s = State();
  lower = s ? s->rangeMin : 0;
  upper = s ? s->rangeMax : 0;
}
int CSpinButtonCtrl::SetPos(int pos) {
  ControlState* s = State();
  if (!s) return 0;
  // Taken before ShowBuddy, whose notifications may lead a handler to change the position again.
  int prev = s->pos;
  s->pos = Clamp(pos, s->rangeMin, s->rangeMax);
  Changed();
  ShowBuddy(m_pDlg, m_id);
  return prev;
}
int CSpinButtonCtrl::GetPos() const { ControlState* s = State(); return s ? s->pos : 0; }

void CScrollBar::SetScrollRange(int minPos, int maxPos, bool) {
  if (ControlState* s = State()) {
    SetRangeOf(s, minPos, maxPos);
    s->pos = Clamp(s->pos, minPos, maxPos);
    Changed();
  }
}
int CScrollBar::SetScrollPos(int pos, bool) {
  ControlState* s = State();
  if (!s) return 0;
  int prev = s->pos;
  s->pos = Clamp(pos, s->rangeMin, s->rangeMax);
  Changed();
  return prev;
}
int CScrollBar::GetScrollPos() const { ControlState* s = State(); return s ? s->pos : 0; }

// ---- tab control ----

int CTabCtrl::InsertItem(int index, const std::string& text) {
  ControlState* s = State();
  if (!s || index < 0) return -1;
  // An index past the end appends, while a negative one is refused.
  index = std::min(index, static_cast<int>(s->items.size()));
  s->items.insert(s->items.begin() + index, {text, 0});
  // The first tab inserted becomes the selected one. Later insertions at or before the selected
  // tab move the index up so that the same tab stays selected.
  if (s->curSel < 0) s->curSel = 0;
  else if (s->curSel >= index && s->items.size() > 1) ++s->curSel;
  Changed();
  return index;
}
int CTabCtrl::GetCurSel() const { ControlState* s = State(); return s ? s->curSel : -1; }
int CTabCtrl::SetCurSel(int index) {
  ControlState* s = State();
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return -1;
  int prev = s->curSel;
  s->curSel = index;
  Changed();
  return prev;
}

// ---- tree control ----

namespace {
// Accepts a null record so that callers can pass State() directly. The pointer leads into the tree
// vector and is good only until a node is inserted or erased.
ControlState::TreeNode* Node(ControlState* s, HTREEITEM h) {
  if (!s) return nullptr;
  for (auto& n : s->tree)
    if (n.handle == h) return &n;
  return nullptr;
}
}  // namespace

// The tree is one flat vector in which a node names its parent, with parent 0 for the top level.
// Only the order among siblings carries meaning, so a node's children need not follow it directly.
// The result is the new handle, or 0 when the control or the parent does not exist.
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
  ControlState* s = State();
  if (!s) return 0;
  if (parent == TVI_ROOT) parent = 0;
  if (parent != 0 && !Node(s, parent)) return 0;
  ControlState::TreeNode n{s->nextTreeHandle++, parent, text, 0, false};
  // Nodes are kept in display order among their siblings.
  auto pos = s->tree.end();
  // TVI_FIRST goes before the first existing sibling. TVI_LAST, an unknown handle and a parent
  // without children all lead to the end of the vector.
  if (after == TVI_FIRST) {
    pos = std::find_if(s->tree.begin(), s->tree.end(), [&](const auto& x) { return x.parent == parent; });
  } else if (after != TVI_LAST) {
    auto it = std::find_if(s->tree.begin(), s->tree.end(), [&](const auto& x) { return x.handle == after; });
    if (it != s->tree.end()) pos = it + 1;
  }
  s->tree.insert(pos, n);
  Changed();
  return n.handle;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  ControlState* s = State();
  if (!s || !Node(s, item)) return false;
  // Collects the item and then its descendants level by level: the list grows while it is walked,
  // and it is indexed because push_back may move its storage. Erasing waits until the list is
  // complete, since a missing parent would leave its children unreachable.
  std::vector<HTREEITEM> doomed{item};
  for (size_t i = 0; i < doomed.size(); ++i)
    for (auto& n : s->tree)
      if (n.parent == doomed[i]) doomed.push_back(n.handle);
  s->tree.erase(std::remove_if(s->tree.begin(), s->tree.end(),
                               [&](const auto& n) {
                                 return std::find(doomed.begin(), doomed.end(), n.handle) != doomed.end();
                               }),
                s->tree.end());
  // The selection may have been a descendant of the deleted item, so the whole list is searched.
  if (std::find(doomed.begin(), doomed.end(), s->treeSel) != doomed.end()) s->treeSel = 0;
  Changed();
  return true;
}

bool CTreeCtrl::DeleteAllItems() {
  ControlState* s = State();
  if (!s) return false;
  s->tree.clear();
  s->treeSel = 0;
  Changed();
  return true;
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  auto* n = Node(State(), item);
  if (!n) return false;
  n->text = text;
  Changed();
  return true;
}
bool CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  auto* n = Node(State(), item);
  if (!n) return false;
  n->data = data;
  return true;
}
uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  auto* n = Node(State(), item);
  return n ? n->data : 0;
}
bool CTreeCtrl::SelectItem(HTREEITEM item) {
  ControlState* s = State();
  // Handle 0 is allowed and clears the selection.
  if (!s || (item != 0 && !Node(s, item))) return false;
  s->treeSel = item;
  Changed();
  return true;
}
// Top-level nodes have parent 0, so the root item is the first child of 0.
HTREEITEM CTreeCtrl::GetRootItem() const { return GetChildItem(0); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  auto* n = Node(State(), item);
  return n ? n->parent : 0;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  ControlState* s = State();
  if (!s) return 0;
  if (item == TVI_ROOT) item = 0;
  for (auto& n : s->tree)
    if (n.parent == item) return n.handle;
  return 0;
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  ControlState* s = State();
  auto* me = Node(s, item);
  if (!me) return 0;
  // Siblings stand in display order in the vector, so the next one is the first node after the
  // item with the same parent. Nodes of other parents in between are passed over.
  bool seen = false;
  for (auto& n : s->tree) {
    if (n.handle == item) seen = true;
    else if (seen && n.parent == me->parent) return n.handle;
  }
  return 0;
}
bool CTreeCtrl::Expand(HTREEITEM item, bool expand) {
  auto* n = Node(State(), item);
  if (!n) return false;
  n->expanded = expand;
  Changed();
  return true;
}

// ---- CDialog ----

CDialog::CDialog(const DialogResource& resource, CWnd* parent) : m_pResource(&resource) {
  m_pParent = parent;
  m_text = resource.caption;
  ResetControls();
}

CDialog::~CDialog() {
  // The back end is told first, while the window is still registered and before the base class is
  // torn down.
  if (m_hWnd) {
    ui::GetBackend().WindowDestroyed(*this);
    UnregisterWindow();
  }
}

// Puts the controls back to what the resource says. This frees the objects GetDlgItem handed out
// and the records FindControl pointed to, so neither kind of pointer may be kept across a creation
// of the dialog.
void CDialog::ResetControls() {
  m_controls.clear();
  m_handles.clear();
  m_controls.reserve(m_pResource->controls.size());
  for (const auto& spec : m_pResource->controls) {
    ControlState s;
    s.spec = spec;
    // The text of an input control is its label; the control starts empty.
    bool labelled = spec.kind == Control::Edit || IsListKind(spec.kind) || spec.kind == Control::Slider ||
                    spec.kind == Control::Tree || spec.kind == Control::Progress || spec.kind == Control::Tab ||
                    spec.kind == Control::UpDown || spec.kind == Control::ScrollBar;
    if (!labelled) s.text = spec.text;
    s.enabled = !(spec.style & Style::Disabled);
    s.visible = !(spec.style & Style::Hidden);
    s.readOnly = (spec.style & Style::ReadOnly) != 0;
    m_controls.push_back(std::move(s));
  }
  m_focusId = 0;
}

ControlState* CDialog::FindControl(int id) {
  // IDC_STATIC is shared by labels that need no id of their own, so it cannot name one control.
  // With other repeated ids the first control wins.
  if (id == IDC_STATIC) return nullptr;
  for (auto& c : m_controls)
    if (c.spec.id == id) return &c;
  return nullptr;
}

const ControlState* CDialog::FindControl(int id) const { return const_cast<CDialog*>(this)->FindControl(id); }

CControl* CDialog::GetDlgItem(int id) {
  if (!FindControl(id)) return nullptr;
  // The lookup above comes first so that unknown ids leave no empty entries in the map. The dialog
  // owns the object and returns the same one on later calls.
  auto& h = m_handles[id];
  if (!h) h = std::make_unique<CControl>(this, id);
  return h.get();
}

void CDialog::ControlChanged(int id) {
  if (m_hWnd) ui::GetBackend().ControlChanged(*this, id);
}

// Starts from fresh controls, so values set on them before the window exists are lost; set them in
// OnInitDialog or through data exchange. The back end learns of the window before WM_INITDIALOG is
// sent, so that changes made by the handler reach a window it already knows.
bool CDialog::CreateFromResource(CWnd* parent) {
  if (m_hWnd) return false;
  ResetControls();
  m_text = m_pResource->caption;
  if (!RegisterWindow(parent ? parent : m_pParent)) return false;
  ui::MeasureOwnerDrawLists(*this);
  ui::GetBackend().WindowCreated(*this);
  bool focusDefault = SendMessage(WM_INITDIALOG) != 0;
  if (!m_hWnd) return false;  // destroyed by its own initialisation
  // A handler returning false has placed the focus itself. One that returns true after calling
  // GotoDlgCtrl keeps its choice too, because m_focusId is then set.
  if (focusDefault && m_focusId == 0) {
    // The first enabled, visible control that takes input.
    for (auto& c : m_controls) {
      if (c.spec.id == IDC_STATIC || !c.enabled || !c.visible) continue;
      if (c.spec.kind == Control::Static || c.spec.kind == Control::GroupBox || c.spec.kind == Control::Progress)
        continue;
      GotoDlgCtrl(c.spec.id);
      break;
    }
  }
  return true;
}

bool CDialog::Create(CWnd* parent) {
  m_modal = false;
  if (!CreateFromResource(parent)) return false;
  if (!(m_pResource->style & DialogStyle::Hidden)) ShowWindow(SW_SHOW);
  return true;
}

int CDialog::DoModal() {
  // A dialog whose window already exists, modal or not, cannot be started again.
  if (m_hWnd) return -1;
  m_modal = true;
  m_modalResult = -1;
  m_modalEnded = false;
  m_inModalLoop = true;  // EndDialog inside OnInitDialog ends the dialog before it shows
  if (!CreateFromResource(m_pParent)) {
    m_inModalLoop = false;
    m_modal = false;
    return -1;
  }
  // EndDialog has stored its result here if initialisation already ended the dialog; in that case
  // it is not shown and no loop runs.
  int result = m_modalResult;
  if (!m_modalEnded) {
    ShowWindow(SW_SHOW);
    m_inModalLoop = false;
    result = RunModalLoop((m_pResource->style & DialogStyle::NoIdleMessage) ? MLF_NOIDLEMSG : 0);
  }
  m_inModalLoop = false;
  // The base version is called directly because the loop is over and the override's ending of it
  // is not wanted. A handler may have destroyed the window already, hence the check.
  if (m_hWnd) CWnd::DestroyWindow();
  m_modal = false;
  return result;
}

// A modal dialog only has its loop ended here, and DoModal destroys the window after the loop
// returns. A modeless one is merely hidden: its window and controls live on until it is destroyed.
void CDialog::EndDialog(int result) {
  m_modalResult = result;
  if (m_modal) {
    if (m_inModalLoop) EndModalLoop(result);
  } else {
    ShowWindow(SW_HIDE);
  }
}

bool CDialog::DestroyWindow() {
  // Destroying a running modal dialog counts as a cancel; the loop is ended first so that DoModal
  // can return.
  if (m_modal && m_inModalLoop) {
    EndModalLoop(IDCANCEL);
  }
  return CWnd::DestroyWindow();
}

bool CDialog::OnInitDialog() {
  // Fills the controls from the variables. An override that does not call this version has to call
  // UpdateData(false) itself if it uses data exchange.
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // When a field is refused the dialog stays open, with the focus on that field.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::UpdateData(bool saveAndValidate) {
  // The same DoDataExchange serves both directions. A failed save is not rolled back: variables of
  // fields handled before the refused one already have their new values.
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_failed;
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
  if (msg == WM_CLOSE) {
    // The close box acts as Cancel.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  // A handler bound in the message map takes precedence over the virtual OnCtlColor. A missing
  // query is treated as one about the dialog itself.
  if (msg == WM_CTLCOLOR && !m_messageMap.count(msg)) {
    const auto* q = reinterpret_cast<const ui::CtlColorQuery*>(lParam);
    return static_cast<LRESULT>(OnCtlColor(reinterpret_cast<CDC*>(wParam), q ? GetDlgItem(q->ctrlId) : nullptr,
                                           q ? q->ctlColor : CTLCOLOR_DLG));
  }
  if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
    auto it = m_messageMap.find(msg);
    if (it != m_messageMap.end()) return it->second(wParam, lParam);
    if (msg == WM_HSCROLL) OnHScroll(LOWORD(wParam), HIWORD(wParam), static_cast<int>(lParam));
    else OnVScroll(LOWORD(wParam), HIWORD(wParam), static_cast<int>(lParam));
    return 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Bound handlers get the command first. The default OnOK and OnCancel run only when none has
  // taken it.
  if (CWnd::OnCommand(wParam, lParam)) return true;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED && id == IDOK) {
    OnOK();
    return true;
  }
  if (code == BN_CLICKED && id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void CDialog::NotifyCommand(int id, int code) {
  // Without a window there is nobody to notify, so texts set before creation cause no EN_CHANGE.
  if (!m_hWnd) return;
  SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), static_cast<unsigned>(code)), 0);
}

LRESULT CDialog::NotifyParent(Notification& n) {
  if (!m_hWnd) return 0;
  // The handler receives the address of the caller's structure, which it must not keep after
  // returning.
  return SendMessage(WM_NOTIFY, static_cast<WPARAM>(n.idFrom), reinterpret_cast<LPARAM>(&n));
}

std::string CDialog::GetDlgItemText(int id) const {
  const ControlState* s = FindControl(id);
  return s ? s->text : std::string();
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  ControlState* s = FindControl(id);
  if (!s) return;
  s->text = text;
  if (s->spec.kind == Control::Edit) s->selStart = s->selEnd = 0;
  ControlChanged(id);
  // Setting an edit's text notifies like typing does.
  if (s->spec.kind == Control::Edit) {
    // Sent even when the text is the same as before, so an EN_CHANGE handler that sets the text of
    // its own edit calls itself again unless it guards against that.
    NotifyCommand(id, EN_UPDATE);
    NotifyCommand(id, EN_CHANGE);
  }
}

int CDialog::GetDlgItemInt(int id, bool* ok, bool isSigned) const {
  // Cleared up front so that each early return reports failure; the returned 0 alone cannot be
  // told from a typed 0.
  if (ok) *ok = false;
  const ControlState* s = FindControl(id);
  if (!s) return 0;
  const std::string& t = s->text;
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (isSigned && i < t.size() && t[i] == '-') {
    neg = true;
    ++i;
  }
  if (i >= t.size()) return 0;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
    // Checked after each digit, so a long row of digits stops here before it can overflow v.
    if (v > 0xFFFFFFFFLL) return 0;
  }
  if (neg) v = -v;
  // Signed values must fit an int. Unsigned ones may use all 32 bits and come back as the same
  // bits in an int: "4294967295" returns -1 with ok true.
  if (isSigned ? (v < INT_MIN || v > INT_MAX) : (v > 0xFFFFFFFFLL)) return 0;
  if (ok) *ok = true;
  return static_cast<int>(static_cast<uint32_t>(v));
}

void CDialog::SetDlgItemInt(int id, int value, bool isSigned) {
  // Unsigned output reverses that: -1 is written as "4294967295".
  SetDlgItemText(id, isSigned ? std::to_string(value) : std::to_string(static_cast<uint32_t>(value)));
}

void CDialog::CheckDlgButton(int id, int state) {
  ControlState* s = FindControl(id);
  if (!s) return;
  s->check = state;
  ControlChanged(id);
}

int CDialog::IsDlgButtonChecked(int id) const {
  const ControlState* s = FindControl(id);
  return s ? s->check : 0;
}

// Works on the id range first to last, so the buttons of a group need ids in one run with no
// foreign check boxes among them. A check outside the range clears the group, and only buttons
// that really change are reported.
void CDialog::CheckRadioButton(int first, int last, int check) {
  for (auto& c : m_controls) {
    if (c.spec.id < first || c.spec.id > last) continue;
    if (c.spec.kind != Control::RadioButton && c.spec.kind != Control::CheckBox) continue;
    int want = c.spec.id == check ? BST_CHECKED : BST_UNCHECKED;
    if (c.check != want) {
      c.check = want;
      ControlChanged(c.spec.id);
    }
  }
}

void CDialog::EnableDlgItem(int id, bool enable) {
  ControlState* s = FindControl(id);
  if (!s) return;
  s->enabled = enable;
  ControlChanged(id);
}

void CDialog::ShowDlgItem(int id, bool show) {
  ControlState* s = FindControl(id);
  if (!s) return;
  s->visible = show;
  ControlChanged(id);
}

void CDialog::GotoDlgCtrl(int id) {
  ControlState* s = FindControl(id);
  if (!s) return;
  // Remembered even without a window.
  m_focusId = id;
  // An edit that gets the focus from the dialog has all its text selected.
  if (s->spec.kind == Control::Edit) {
    s->selStart = 0;
    s->selEnd = static_cast<int>(s->text.size());
  }
  if (m_hWnd) ui::GetBackend().FocusChanged(*this, id);
}

// ---- data exchange ----

void CDataExchange::Fail() {
  m_failed = true;
  // DDV functions are given no id, so the focus goes to the control last prepared. A DDV call must
  // therefore directly follow the DDX call for its field.
  if (m_idLast) m_pDlgWnd->GotoDlgCtrl(m_idLast);
}

namespace {
bool Skip(CDataExchange* pDX, int id) {
  // After the first failure the remaining exchanges do nothing, so the user sees one message and
  // the focus stays on the field that caused it. A control missing from the dialog is passed over
  // without failing.
  if (pDX->m_failed) return true;
  pDX->PrepareCtrl(id);
  return pDX->m_pDlgWnd->FindControl(id) == nullptr;
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  if (Skip(pDX, id)) return;
  if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->GetDlgItemText(id);
  else pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  if (Skip(pDX, id)) return;
  if (!pDX->m_bSaveAndValidate) {
    pDX->m_pDlgWnd->SetDlgItemInt(id, value);
    return;
  }
  bool ok = false;
  int v = pDX->m_pDlgWnd->GetDlgItemInt(id, &ok, true);
  // The variable keeps its old value when the text is not a valid integer.
  if (!ok) {
    AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
    return;
  }
  value = v;
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  if (Skip(pDX, id)) return;
  if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->IsDlgButtonChecked(id);
  else pDX->m_pDlgWnd->CheckDlgButton(id, value);
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
  if (pDX->m_failed) return;
  if (!pDX->m_bSaveAndValidate) {
    // When filling the dialog the limit is set on the edit, so that typing is held to it; the
    // check below covers the way back. Lengths are in bytes.
    CEdit(pDX->m_pDlgWnd, pDX->m_idLast).LimitText(maxChars);
    return;
  }
  if (static_cast<int>(value.size()) > maxChars) {
    AfxMessageBox("Enter no more than " + std::to_string(maxChars) + " characters.", MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both bounds are allowed values. Nothing is checked while filling the dialog, so a variable out
  // of range is still shown.
  if (pDX->m_failed || !pDX->m_bSaveAndValidate) return;
  if (value < minVal || value > maxVal) {
    AfxMessageBox("Please enter an integer between " + std::to_string(minVal) + " and " + std::to_string(maxVal) + ".",
                  MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

// Averages over 52 letters, rounding to the nearest unit: a width of 312 gives 312 / 26 = 12 and
// (12 + 1) / 2 = 6, while 338 gives 13 and then 7.
void DialogBaseUnits(int lettersWidth, int charHeight, int* baseX, int* baseY) {
  *baseX = (lettersWidth / 26 + 1) / 2;
  *baseY = charHeight;
}

RECT MapDialogRect(const RECT& r, int baseX, int baseY) {
  // Multiplies in 64 bits and rounds halves away from zero, so mirrored coordinates stay mirrored:
  // 7 units at base 6 are 42 / 4 = 10.5, giving 11, and -7 gives -11.
  auto mulDiv = [](int v, int m, int d) {
    const long long p = static_cast<long long>(v) * m;
    return static_cast<int>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
  };
  // Horizontal units are quarters of baseX and vertical ones eighths of baseY. The edges are
  // converted one by one, so rectangles that share an edge still share it afterwards.
  return RECT{mulDiv(r.left, baseX, 4), mulDiv(r.top, baseY, 8), mulDiv(r.right, baseX, 4), mulDiv(r.bottom, baseY, 8)};
}
