// Dialogs declared as their resource, MFC-shaped access to their controls by id, and data
// exchange.
//
//   const DialogResource kGuide{203, "Guide", {
//       {Control::Edit, 1142, "", Style::ReadOnly | Style::MultiLine},
//       {Control::CheckBox, 1141, "&Always Show Guide"},
//       {Control::Button, IDOK, "OK", Style::DefaultButton},
//   }};
//   class CGuideDlg : public CDialog {
//    public:
//     CGuideDlg() : CDialog(kGuide) { BindCommand(1141, BN_CLICKED, &CGuideDlg::OnAlwaysShow); }
//     ...
//   };
//
// Controls are laid out automatically, in the order given: a label beside its control (the
// text of an edit, list, combo, slider, tree or progress entry, or a static placed just
// before such a control), check boxes and radio buttons one per row, consecutive push
// buttons in one row, a group box framing what follows it up to the next group box or the
// closing button row. Consecutive radio buttons form one group; Style::Group starts a new one.
//
// The dialog holds every control's state itself; calls that change a control behave as the
// Windows controls did: setting an edit's text sends EN_UPDATE and EN_CHANGE, while
// CheckDlgButton and SetCurSel send nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

enum class Control {
  Edit, Static, Button, CheckBox, RadioButton, GroupBox, ListBox, ComboBox, DropList,
  UpDown, Slider, ScrollBar, Tab, Tree, Progress,
  // An owner-drawn picture area of cx x cy pixels: the dialog paints it when it gets
  // WM_DRAWITEM with the control id (ui::PaintImage with that id).
  Picture
};

namespace Style {
inline constexpr uint32_t ReadOnly = 1u << 0;   // edit
inline constexpr uint32_t MultiLine = 1u << 1;  // edit
inline constexpr uint32_t Password = 1u << 2;   // edit
inline constexpr uint32_t Number = 1u << 3;     // edit: digits only
inline constexpr uint32_t DefaultButton = 1u << 4;
inline constexpr uint32_t Group = 1u << 5;      // starts a new radio group
inline constexpr uint32_t Vertical = 1u << 6;   // slider, scroll bar
inline constexpr uint32_t Sort = 1u << 7;       // list box, combo box
inline constexpr uint32_t Disabled = 1u << 8;
inline constexpr uint32_t Hidden = 1u << 9;
inline constexpr uint32_t BuddyInt = 1u << 10;  // up-down: shows its position in the control before it
inline constexpr uint32_t Centre = 1u << 11;    // static text centred
inline constexpr uint32_t PushLike = 1u << 12;  // check box drawn as a button
inline constexpr uint32_t Right = 1u << 13;     // static text right-aligned
inline constexpr uint32_t Wrap = 1u << 14;      // up-down: past one end goes to the other
// List box: rows of a fixed height drawn by the owner; button: drawn by the owner (a bitmap
// button). See platform/ui/owner_draw.h.
inline constexpr uint32_t OwnerDraw = 1u << 15;
inline constexpr uint32_t MultiSelect = 1u << 16;  // list box: any number of rows selected
}  // namespace Style

namespace DialogStyle {
inline constexpr uint32_t NoIdleMessage = 1u << 0;  // no WM_ENTERIDLE to the owner while modal
inline constexpr uint32_t Hidden = 1u << 1;         // a modeless dialog created hidden
// A child dialog: a control area inside its parent window (a view), placed in the parent's
// client coordinates at (0, 0) and moved with MoveWindow; it has no frame or caption.
inline constexpr uint32_t Child = 1u << 2;
// A tool window: a small-captioned dialog floating over its parent (see tool_window.h): it
// never takes the focus and comes up whenever its parent does.
inline constexpr uint32_t Tool = 1u << 3;
}  // namespace DialogStyle

struct ControlSpec {
  Control kind = Control::Static;
  int id = IDC_STATIC;
  std::string text;
  uint32_t style = 0;
  int cx = 0, cy = 0;  // Picture: its size in pixels
  // Where the dialog's template puts the control, in dialog units; w 0: the control is laid
  // out automatically.
  int x = 0, y = 0, w = 0, h = 0;
};

struct DialogResource {
  int id = 0;
  std::string caption;
  std::vector<ControlSpec> controls;
  uint32_t style = 0;
  // The template's size in dialog units and its font. With a size, every control sits where
  // its template position puts it; without one the controls are laid out automatically.
  int cx = 0, cy = 0;
  std::string fontFace = "MS Sans Serif";
  int fontPoints = 8;
};

// Dialog base units from the dialog font, as Windows computes them: the width of the 52
// letters A-Z a-z gives the average character width ((width / 26 + 1) / 2), the
// character height the vertical unit.
void DialogBaseUnits(int lettersWidth, int charHeight, int* baseX, int* baseY);
// A rectangle in dialog units to pixels: x * baseX / 4, y * baseY / 8.
RECT MapDialogRect(const RECT& dialogUnits, int baseX, int baseY);

// The live state of one control.
struct ControlState {
  struct Item {
    std::string text;
    uintptr_t data = 0;
    bool selected = false;  // a row of a Style::MultiSelect list box
  };
  struct TreeNode {
    HTREEITEM handle = 0;
    HTREEITEM parent = 0;  // 0: a root item
    std::string text;
    uintptr_t data = 0;
    bool expanded = false;
  };
  ControlSpec spec;
  std::string text;  // edits, statics, buttons, combo edit text
  bool enabled = true;
  bool visible = true;
  int check = BST_UNCHECKED;
  std::vector<Item> items;  // list, combo, tab
  int curSel = -1;
  int rangeMin = 0, rangeMax = 100, pos = 0, step = 10;
  int limit = 0;  // edit: 0 means no limit of our own
  int selStart = 0, selEnd = 0;
  bool readOnly = false;
  std::vector<TreeNode> tree;
  HTREEITEM treeSel = 0;
  HTREEITEM nextTreeHandle = 1;
  // Where the program moved the control (CControl::MoveWindow), in the dialog's client
  // coordinates; until then the template or the layout places it.
  bool moved = false;
  RECT rect{};
  int itemHeight = 0;  // owner-drawn list: the row height in pixels (0 until measured)
  int topIndex = 0;    // owner-drawn list: the first row shown
};

class CDialog;
class CDataExchange;
class CDC;

// A control of a dialog, reached by id: the CWnd-like calls MFC code makes on GetDlgItem.
// A handle is cheap to copy; it stays valid while its dialog lives.
class CControl {
 public:
  CControl() = default;
  CControl(CDialog* dlg, int id) : m_pDlg(dlg), m_id(id) {}
  virtual ~CControl() = default;
  CControl(const CControl& other) : m_pDlg(other.m_pDlg), m_id(other.m_id) {}
  CControl& operator=(const CControl& other) { m_pDlg = other.m_pDlg; m_id = other.m_id; return *this; }
  void Attach(CDialog* dlg, int id) { m_pDlg = dlg; m_id = id; }
  int GetDlgCtrlID() const { return m_id; }
  CDialog* GetDialog() const { return m_pDlg; }
  ControlState* State() const;

  // Placing at run time, in the dialog's client coordinates.
  void MoveWindow(const RECT& rect, bool repaint = true);

 protected:
  void Changed() const;
  CDialog* m_pDlg = nullptr;
  int m_id = 0;
  friend class CDialog;
};

class CButton : public CControl {
 public:
  using CControl::CControl;
};

class CStatic : public CControl {
 public:
  using CControl::CControl;
};

class CEdit : public CControl {
 public:
  using CControl::CControl;
  // 0 removes the limit.
  void LimitText(int chars);
  // (0, -1) selects all; start -1 removes the selection.
  void SetSel(int start, int end);
  // Replaces the selection (cut to the limit), sends EN_UPDATE and EN_CHANGE.
  void ReplaceSel(const std::string& text);
  int GetLineCount() const;
  std::string GetLine(int index) const;
  void SetReadOnly(bool readOnly = true);
};

class CListBox : public CControl {
 public:
  using CControl::CControl;
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetText(int index, std::string& text) const;
  std::string GetText(int index) const;
  int SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;
  // Style::MultiSelect lists: the selected rows in order.
  std::vector<int> GetSelItems() const;
};

class CComboBox : public CListBox {
 public:
  using CListBox::CListBox;
  int GetLBText(int index, std::string& text) const { return GetText(index, text); }
  std::string GetLBText(int index) const { return GetText(index); }
};

class CSliderCtrl : public CControl {
 public:
  using CControl::CControl;
  void SetRange(int minPos, int maxPos, bool redraw = false);
  void SetPos(int pos);
  int GetPos() const;
};

class CSpinButtonCtrl : public CControl {
 public:
  using CControl::CControl;
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
};

class CScrollBar : public CControl {
 public:
  using CControl::CControl;
  void SetScrollRange(int minPos, int maxPos, bool redraw = true);
  int SetScrollPos(int pos, bool redraw = true);
  int GetScrollPos() const;
};

class CTabCtrl : public CControl {
 public:
  using CControl::CControl;
  int InsertItem(int index, const std::string& text);
  int GetCurSel() const;
  int SetCurSel(int index);
};

class CTreeCtrl : public CControl {
 public:
  using CControl::CControl;
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();
  bool SetItemText(HTREEITEM item, const std::string& text);
  bool SetItemData(HTREEITEM item, uintptr_t data);
  uintptr_t GetItemData(HTREEITEM item) const;
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetRootItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  bool Expand(HTREEITEM item, bool expand = true);
};

class CDialog : public CWnd {
 public:
  explicit CDialog(const DialogResource& resource, CWnd* parent = nullptr);
  ~CDialog() override;

  const DialogResource& Resource() const { return *m_pResource; }
  int GetDialogId() const { return m_pResource->id; }

  // Modeless: creates the window and its controls from the resource, runs OnInitDialog,
  // shows it (unless DialogStyle::Hidden). False when it exists already.
  virtual bool Create(CWnd* parent = nullptr);
  // Modal: creates, initialises, shows and runs the dialog until EndDialog; then destroys
  // the window. Returns the EndDialog code, or -1 when the dialog could not run.
  virtual int DoModal();
  // Modal: ends the loop with the result. Modeless: hides the window (which stays).
  void EndDialog(int result);
  bool DestroyWindow() override;
  bool IsModal() const { return m_modal; }

  virtual bool OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}
  // Save: controls to members (with validation); load: members to controls.
  bool UpdateData(bool saveAndValidate = true);

  // Access by id. Unknown ids are ignored (getters give empty, 0 or -1).
  std::string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const std::string& text);
  // Reads a decimal number (leading blanks, a sign when isSigned); ok is false for any
  // other text or a value out of range, and the result is 0 then.
  int GetDlgItemInt(int id, bool* ok = nullptr, bool isSigned = true) const;
  void SetDlgItemInt(int id, int value, bool isSigned = true);
  void CheckDlgButton(int id, int state);
  int IsDlgButtonChecked(int id) const;
  // Checks `check` and clears every other radio button whose id lies in [first, last].
  void CheckRadioButton(int first, int last, int check);
  void EnableDlgItem(int id, bool enable = true);
  void ShowDlgItem(int id, bool show = true);
  void GotoDlgCtrl(int id);
  int GetFocusId() const { return m_focusId; }
  // The control with that id; null when the dialog has none.
  CControl* GetDlgItem(int id);

  ControlState* FindControl(int id);
  const ControlState* FindControl(int id) const;
  std::vector<ControlState>& Controls() { return m_controls; }
  const std::vector<ControlState>& Controls() const { return m_controls; }
  int GetModalResult() const { return m_modalResult; }

  // The control's rectangle in the dialog's client coordinates: where it was moved, else
  // where the back end placed it, else its template rectangle in the classic dialog font's
  // base units (6 x 13); empty for a control laid out automatically without a display.
  RECT GetControlRect(int id) const;

  // Sends a control notification to this dialog as the control would.
  void NotifyCommand(int id, int code);
  LRESULT NotifyParent(Notification& n);
  // The state of a control changed: tell the back end.
  void ControlChanged(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void OnHScroll(UINT /*code*/, UINT /*pos*/, int /*ctrlId*/) {}
  virtual void OnVScroll(UINT /*code*/, UINT /*pos*/, int /*ctrlId*/) {}
  // WM_CTLCOLOR: the colours of a control (ctl null and nCtlColor CTLCOLOR_DLG: the dialog
  // itself) set on the DC; the brush paints its background. 0: the default colours.
  virtual HBRUSH OnCtlColor(CDC* /*pDC*/, CControl* /*ctl*/, UINT /*nCtlColor*/) { return 0; }

 protected:
  // Builds the window and control state and runs OnInitDialog (used by Create, DoModal and
  // property pages).
  bool CreateFromResource(CWnd* parent);
  void ResetControls();

  const DialogResource* m_pResource;
  std::vector<ControlState> m_controls;
  std::map<int, std::unique_ptr<CControl>> m_handles;
  friend class CControl;
  int m_focusId = 0;
  bool m_modal = false;
};

// Data exchange between members and controls, MFC-shaped: DoDataExchange calls the DDX_
// and DDV_ functions; a failed validation shows its message, puts the focus on the control
// and makes UpdateData return false (later calls in the same pass do nothing).
class CDataExchange {
 public:
  CDataExchange(CDialog* dlg, bool save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
  void PrepareCtrl(int id) { m_idLast = id; }
  void Fail();
  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  int m_idLast = 0;
  bool m_failed = false;
};

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
