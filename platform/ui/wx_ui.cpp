// wxWidgets headers first: they define macros (TRUE, FALSE) our headers never use.
#include <wx/wx.h>
#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/gauge.h>
#include <wx/graphics.h>
#include <wx/notebook.h>
#include <wx/popupwin.h>
#include <wx/spinbutt.h>
#include <wx/toolbar.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "platform/ui/wx_ui_impl.h"
#include "platform/ui/mdi_frame.h"

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <thread>
#include <utility>

#include "platform/ui/input.h"
#include "platform/ui/runtime.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/wx_owner_draw.h"
#include "platform/ui/wx_print.h"

using wxui::N;
using wxui::W;

namespace {

// While a window's first paint is waited for, no message reaches a window: the program is
// in the middle of its own work then.
bool g_wxHoldMessages = false;

// The window being painted now and its paint DC: ui::PaintImage calls made from the
// WM_PAINT / WM_DRAWITEM handler draw through it; other calls use a client DC.
struct PaintScope {
  static inline wxWindow* win = nullptr;
  static inline wxWindowDC* dc = nullptr;
  wxWindow* prevWin;
  wxWindowDC* prevDc;
  PaintScope(wxWindow* w, wxWindowDC* d) : prevWin(win), prevDc(dc) { win = w; dc = d; }
  ~PaintScope() { win = prevWin; dc = prevDc; }
};

class SkyrenWxApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // The program's mouse filter sees every left-button press first (a true answer
  // swallows it).
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if ((type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) && ui::GetMouseFilter()) {
      auto& e = static_cast<wxMouseEvent&>(event);
      auto* src = wxDynamicCast(e.GetEventObject(), wxWindow);
      const wxPoint sp = src ? src->ClientToScreen(e.GetPosition()) : wxGetMousePosition();
      if (ui::GetMouseFilter()(WM_LBUTTONDOWN, POINT{sp.x, sp.y})) return Event_Processed;
    }
    return Event_Skip;
  }
};

bool IsInput(Control k) {
  return k == Control::Edit || k == Control::ListBox || k == Control::ComboBox || k == Control::DropList ||
         k == Control::Slider || k == Control::Tree || k == Control::Progress;
}

// The virtual-key code of a wx key event, for WM_KEYDOWN and WM_KEYUP.
UINT VirtualKey(const wxKeyEvent& e) {
  int k = e.GetKeyCode();
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return static_cast<UINT>(k);
  if (k >= 'a' && k <= 'z') return static_cast<UINT>(k - 'a' + 'A');
  if (k >= WXK_F1 && k <= WXK_F12) return VK_F1 + static_cast<UINT>(k - WXK_F1);
  switch (k) {
    case WXK_BACK: return VK_BACK;
    case WXK_TAB: return VK_TAB;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_SHIFT: return VK_SHIFT;
    case WXK_CONTROL: return VK_CONTROL;
    case WXK_ALT: return VK_MENU;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_SPACE: return VK_SPACE;
    case WXK_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN: return VK_NEXT;
    case WXK_END: return VK_END;
    case WXK_HOME: return VK_HOME;
    case WXK_LEFT: return VK_LEFT;
    case WXK_UP: return VK_UP;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_DOWN: return VK_DOWN;
    case WXK_INSERT: return VK_INSERT;
    case WXK_DELETE: return VK_DELETE;
    default: return k > 0 && k < 256 ? static_cast<UINT>(k) : 0;
  }
}

// lParam of a key message: the PC set-1 scan code in bits 16-23 and the extended-key flag
// in bit 24. The X server's key code is the Linux input code + 8; below 96 the Linux codes
// are the set-1 codes, above they are the keys that set 1 reaches with the E0 prefix.
// Keys pressed with Alt, and Alt itself, are system keys. The toolkit reports the Alt key's
// own release without the Alt modifier (it is no longer held), so it is told by its code.
bool IsSystemKey(const wxKeyEvent& e) { return e.AltDown() || VirtualKey(e) == VK_MENU; }

LPARAM KeyData(const wxKeyEvent& e) {
  int linuxCode = static_cast<int>(e.GetRawKeyFlags()) - 8;
  int scan = 0;
  bool extended = false;
  if (linuxCode > 0 && linuxCode < 96) {
    scan = linuxCode;
  } else {
    static const std::pair<int, int> kExtended[] = {
        {96, 0x1C}, {97, 0x1D}, {98, 0x35}, {100, 0x38}, {102, 0x47}, {103, 0x48}, {104, 0x49},
        {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52}, {111, 0x53}};
    for (auto [from, to] : kExtended)
      if (from == linuxCode) {
        scan = to;
        extended = true;
      }
  }
  return static_cast<LPARAM>(1 | (scan << 16) | (extended ? 1 << 24 : 0));
}

}  // namespace

namespace {

// Sends user actions from the widgets into the dialog, unless we are mirroring state.
struct SyncGuard {
  int& n;
  explicit SyncGuard(int& c) : n(c) { ++n; }
  ~SyncGuard() { --n; }
};

CDialog* DialogOf(HWND h) { return dynamic_cast<CDialog*>(CWnd::FromHandle(h)); }

}  // namespace

wxWindow* WxUi::Impl::MakeWidget(CDialog& dlg, wxWindow* parent, ControlState& c, bool firstOfGroup, Native& nat) {
  HWND h = dlg.GetSafeHwnd();
  int id = c.spec.id;
  Impl* self = this;
  auto dialog = [h]() { return DialogOf(h); };
  wxWindow* w = nullptr;
  switch (c.spec.kind) {
    case Control::Edit: {
      long style = 0;
      if (c.spec.style & Style::MultiLine) style |= wxTE_MULTILINE;
      if (c.spec.style & Style::ReadOnly) style |= wxTE_READONLY;
      if (c.spec.style & Style::Password) style |= wxTE_PASSWORD;
      auto* t = new wxTextCtrl(parent, wxID_ANY, W(c.text), wxDefaultPosition,
                               (style & wxTE_MULTILINE) ? wxSize(260, 90) : wxSize(180, -1), style);
      t->Bind(wxEVT_TEXT, [self, dialog, id, t](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Type(*d, id, N(t->GetValue()));
      });
      w = t;
      break;
    }
    case Control::Static: {
      long style = (c.spec.style & Style::Centre) ? wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE
                   : (c.spec.style & Style::Right) ? wxALIGN_RIGHT | wxST_NO_AUTORESIZE : 0;
      w = new wxStaticText(parent, wxID_ANY, W(c.text), wxDefaultPosition, wxDefaultSize, style);
      break;
    }
    case Control::Button: {
      if (c.spec.style & Style::OwnerDraw) {
        w = wxui::MakeOwnerDrawButton(parent, h, id, &self->syncing);
        break;
      }
      // A template button keeps its size: it measures its text without the default width.
      auto* b = new wxButton(parent, wxID_ANY, W(c.text), wxDefaultPosition, wxDefaultSize,
                             c.spec.w > 0 ? wxBU_EXACTFIT : 0);
      if ((c.spec.style & Style::DefaultButton) || id == IDOK) b->SetDefault();
      b->Bind(wxEVT_BUTTON, [self, dialog, id](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Click(*d, id);
      });
      w = b;
      break;
    }
    case Control::CheckBox: {
      const auto clicked = [self, dialog, id](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) {
          ui::input::Click(*d, id);
          self->Sync(*d, id);
        }
      };
      if (c.spec.style & Style::PushLike) {
        // A check box drawn as a button: down while checked.
        auto* b = new wxToggleButton(parent, wxID_ANY, W(c.text), wxDefaultPosition, wxDefaultSize,
                                     c.spec.w > 0 ? wxBU_EXACTFIT : 0);
        b->Bind(wxEVT_TOGGLEBUTTON, clicked);
        w = b;
        break;
      }
      auto* b = new wxCheckBox(parent, wxID_ANY, W(c.text));
      b->Bind(wxEVT_CHECKBOX, clicked);
      w = b;
      break;
    }
    case Control::RadioButton: {
      auto* b = new wxRadioButton(parent, wxID_ANY, W(c.text), wxDefaultPosition, wxDefaultSize,
                                  firstOfGroup ? wxRB_GROUP : 0);
      b->Bind(wxEVT_RADIOBUTTON, [self, dialog, id](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Click(*d, id);
      });
      w = b;
      break;
    }
    case Control::ListBox: {
      if (c.spec.style & Style::OwnerDraw) {
        w = wxui::MakeOwnerDrawList(parent, h, id, &self->syncing);
        break;
      }
      const bool multi = (c.spec.style & Style::MultiSelect) != 0;
      auto* l = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 90), 0, nullptr,
                              multi ? wxLB_EXTENDED : wxLB_SINGLE);
      l->Bind(wxEVT_LISTBOX, [self, dialog, id, multi, l](wxCommandEvent& e) {
        if (self->syncing) return;
        CDialog* d = dialog();
        if (!d) return;
        if (!multi) {
          ui::input::Select(*d, id, e.GetSelection());
          return;
        }
        wxArrayInt chosen;
        l->GetSelections(chosen);
        std::vector<int> rows(chosen.begin(), chosen.end());
        ui::input::SelectRows(*d, id, rows);
      });
      l->Bind(wxEVT_LISTBOX_DCLICK, [self, dialog, id](wxCommandEvent& e) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::DoubleClick(*d, id, e.GetSelection());
      });
      w = l;
      break;
    }
    case Control::ComboBox: {
      auto* cb = new wxComboBox(parent, wxID_ANY, W(c.text), wxDefaultPosition, wxSize(180, -1));
      cb->Bind(wxEVT_COMBOBOX, [self, dialog, id](wxCommandEvent& e) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Select(*d, id, e.GetSelection());
      });
      cb->Bind(wxEVT_TEXT, [self, dialog, id, cb](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Type(*d, id, N(cb->GetValue()));
      });
      w = cb;
      break;
    }
    case Control::DropList: {
      auto* ch = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxSize(180, -1));
      ch->Bind(wxEVT_CHOICE, [self, dialog, id](wxCommandEvent& e) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Select(*d, id, e.GetSelection());
      });
      w = ch;
      break;
    }
    case Control::UpDown: {
      auto* s = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      // The dialog takes the step (or refuses it) and the widget then shows the dialog's
      // position. The toolkit's own step is let through rather than vetoed: a veto sets the
      // widget back, which the toolkit reports as a step the other way, and a handler that
      // moves the position itself would be stepped back and forth without end.
      auto step = [self, dialog, id](wxSpinEvent&, int delta) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Spin(*d, id, delta);
        wxTheApp->CallAfter([self, dialog, id] {
          if (CDialog* d = dialog()) self->Sync(*d, id);
        });
      };
      s->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, 1); });
      s->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, -1); });
      w = s;
      break;
    }
    case Control::Slider: {
      long style = (c.spec.style & Style::Vertical) ? wxSL_VERTICAL : wxSL_HORIZONTAL;
      auto* s = new wxSlider(parent, wxID_ANY, c.pos, c.rangeMin, std::max(c.rangeMin + 1, c.rangeMax),
                             wxDefaultPosition, wxSize(180, -1), style);
      s->Bind(wxEVT_SLIDER, [self, dialog, id, s](wxCommandEvent&) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::Slide(*d, id, s->GetValue());
      });
      w = s;
      break;
    }
    case Control::ScrollBar: {
      long style = (c.spec.style & Style::Vertical) ? wxSB_VERTICAL : wxSB_HORIZONTAL;
      auto* s = new wxScrollBar(parent, wxID_ANY, wxDefaultPosition, wxSize(180, -1), style);
      auto fire = [self, dialog, id](wxScrollEvent& e, int code) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) {
          ControlState* st = d->FindControl(id);
          ui::input::Scroll(*d, id, code, e.GetPosition() + (st ? st->rangeMin : 0));
          self->Sync(*d, id);
        }
      };
      s->Bind(wxEVT_SCROLL_LINEUP, [fire](wxScrollEvent& e) { fire(e, SB_LINEUP); });
      s->Bind(wxEVT_SCROLL_LINEDOWN, [fire](wxScrollEvent& e) { fire(e, SB_LINEDOWN); });
      s->Bind(wxEVT_SCROLL_PAGEUP, [fire](wxScrollEvent& e) { fire(e, SB_PAGEUP); });
      s->Bind(wxEVT_SCROLL_PAGEDOWN, [fire](wxScrollEvent& e) { fire(e, SB_PAGEDOWN); });
      s->Bind(wxEVT_SCROLL_THUMBTRACK, [fire](wxScrollEvent& e) { fire(e, SB_THUMBTRACK); });
      s->Bind(wxEVT_SCROLL_THUMBRELEASE, [fire](wxScrollEvent& e) { fire(e, SB_THUMBPOSITION); });
      w = s;
      break;
    }
    case Control::Tab: {
      auto* nb = new wxNotebook(parent, wxID_ANY, wxDefaultPosition, wxSize(260, 28));
      nb->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [self, dialog, id, nb](wxBookCtrlEvent& e) {
        if (self->syncing) return;
        // The dialog decides: the toolkit goes on to the tab the dialog took, else stays.
        CDialog* d = dialog();
        if (!d) return e.Veto();
        self->bookChanging = nb;
        ui::input::SelectTab(*d, id, e.GetSelection());
        self->bookChanging = nullptr;
        d = dialog();
        const ControlState* c = d ? d->FindControl(id) : nullptr;
        if (!c || c->curSel != e.GetSelection()) e.Veto();
      });
      w = nb;
      break;
    }
    case Control::Tree: {
      auto* t = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(240, 120),
                               wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
      t->AddRoot("");
      t->Bind(wxEVT_TREE_SEL_CHANGED, [self, dialog, id, h](wxTreeEvent& e) {
        if (self->syncing) return;
        CDialog* d = dialog();
        Native* n = self->Find(h);
        if (!d || !n) return;
        // The handle is found first: selecting may change the tree and its map.
        HTREEITEM chosen = 0;
        for (auto& [handle, tid] : n->controls[id].treeIds)
          if (tid == e.GetItem()) chosen = handle;
        if (chosen) ui::input::SelectTreeItem(*d, id, chosen);
      });
      // Our handle of a toolkit item (0: none).
      auto handleOf = [self, h, id](const wxTreeItemId& item) -> HTREEITEM {
        Native* n = self->Find(h);
        if (!n || !item.IsOk()) return 0;
        for (auto& [handle, tid] : n->controls[id].treeIds)
          if (tid == item) return handle;
        return 0;
      };
      t->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [self, dialog, id, handleOf](wxTreeEvent& e) {
        if (self->syncing) return;
        if (CDialog* d = dialog(); d && handleOf(e.GetItem())) ui::input::RightClickTreeItem(*d, id, handleOf(e.GetItem()));
      });
      t->Bind(wxEVT_TREE_BEGIN_DRAG, [self, dialog, id, handleOf](wxTreeEvent& e) {
        if (self->syncing) return;
        CDialog* d = dialog();
        if (d && handleOf(e.GetItem()) && ui::input::BeginTreeDrag(*d, id, handleOf(e.GetItem()))) e.Allow();
      });
      t->Bind(wxEVT_TREE_END_DRAG, [self, dialog, id, handleOf](wxTreeEvent& e) {
        if (self->syncing) return;
        if (CDialog* d = dialog()) ui::input::EndTreeDrag(*d, id, handleOf(e.GetItem()));
      });
      w = t;
      break;
    }
    case Control::Progress:
      w = new wxGauge(parent, wxID_ANY, std::max(1, c.rangeMax - c.rangeMin), wxDefaultPosition, wxSize(180, -1));
      break;
    case Control::GroupBox:
      break;
    case Control::Picture: {
      wxSize size(std::max(1, c.spec.cx), std::max(1, c.spec.cy));
      auto* p = new wxWindow(parent, wxID_ANY, wxDefaultPosition, size);
      p->SetMinSize(size);
      p->Bind(wxEVT_PAINT, [h, id, p](wxPaintEvent&) {
        wxPaintDC dc(p);
        PaintScope scope(p, &dc);
        SendMessage(h, WM_DRAWITEM, static_cast<WPARAM>(id), 0);
      });
      // A picture is transparent to the pointer, as a static control is: the dialog hears
      // of the moves and clicks over it, at the point in its own client area.
      const auto forward = [h, p](wxMouseEvent& e, UINT msg) {
        const wxPoint at = p->GetPosition() + e.GetPosition();
        const WPARAM keys = (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.RightIsDown() ? MK_RBUTTON : 0);
        SendMessage(h, msg, keys, MAKELPARAM(at.x, at.y));
        e.Skip();
      };
      p->Bind(wxEVT_MOTION, [forward](wxMouseEvent& e) { forward(e, WM_MOUSEMOVE); });
      p->Bind(wxEVT_LEFT_DOWN, [forward](wxMouseEvent& e) { forward(e, WM_LBUTTONDOWN); });
      p->Bind(wxEVT_LEFT_UP, [forward](wxMouseEvent& e) { forward(e, WM_LBUTTONUP); });
      w = p;
      break;
    }
  }
  if (w) nat.controls[id == IDC_STATIC ? -(static_cast<int>(nat.controls.size()) + 1000) : id].widget = w;
  return w;
}

void WxUi::Impl::Build(CDialog& dlg, wxWindow* parent, Native& nat) {
  auto& cs = dlg.Controls();
  const DialogResource& res = dlg.Resource();
  if (res.cx > 0 && res.cy > 0) {
    // Placed from the template: dialog units converted by the dialog font's base units.
    std::string face = "Liberation Sans";
    if (res.fontFace.find("Times") != std::string::npos) face = "Liberation Serif";
    if (res.fontFace.find("Courier") != std::string::npos) face = "Liberation Mono";
    wxFont font(wxFontInfo(std::max(1, res.fontPoints)).FaceName(face));
    parent->SetFont(font);
    wxClientDC dc(parent);
    dc.SetFont(font);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &tw, &th);
    int bx = 0, by = 0;
    DialogBaseUnits(tw, dc.GetCharHeight(), &bx, &by);
    bool prevRadio = false;
    for (ControlState& c : cs) {
      const Control k = c.spec.kind;
      wxWindow* w = nullptr;
      if (k == Control::GroupBox) {
        w = new wxStaticBox(parent, wxID_ANY, W(c.text));
        if (c.spec.id != IDC_STATIC) nat.controls[c.spec.id].widget = w;
      } else {
        const bool firstOfGroup = k == Control::RadioButton && (!prevRadio || (c.spec.style & Style::Group));
        w = MakeWidget(dlg, parent, c, firstOfGroup, nat);
      }
      prevRadio = k == Control::RadioButton;
      if (w && c.spec.w > 0) {
        const RECT px = MapDialogRect(RECT{c.spec.x, c.spec.y, c.spec.x + c.spec.w, c.spec.y + c.spec.h}, bx, by);
        if (dynamic_cast<wxButton*>(w) && w->GetBestSize().x > px.right - px.left) {
          wxWindow* old = w;
          w = wxui::ReplaceWithCompactButton(old, dlg.GetSafeHwnd(), c.spec.id, &syncing);
          for (auto& entry : nat.controls)
            if (entry.second.widget == old) entry.second.widget = w;
        }
        RECT at = px;
        // A toolkit slider shorter than its least height is not drawn at all: it keeps the
        // template's width and grows about the template row's middle.
        if (k == Control::Slider && !(c.spec.style & Style::Vertical)) {
          const int least = w->GetBestSize().y, have = px.bottom - px.top;
          if (least > have) {
            at.top = px.top - (least - have) / 2;
            at.bottom = at.top + least;
          }
        }
        w->SetSize(at.left, at.top, at.right - at.left, at.bottom - at.top);
        w->SetMinSize(wxSize(at.right - at.left, at.bottom - at.top));
      }
    }
    const RECT size = MapDialogRect(RECT{0, 0, res.cx, res.cy}, bx, by);
    parent->SetClientSize(size.right, size.bottom);
    wxui::ApplyControlColours(parent, dlg, 0);
    for (auto& c : cs) Sync(dlg, c.spec.id);
    return;
  }
  auto* root = new wxBoxSizer(wxVERTICAL);
  wxSizer* body = root;
  wxFlexGridSizer* grid = nullptr;
  const int pad = 6;
  auto addRow = [&](wxWindow* label, wxObject* item, bool expand) {
    if (!grid) {
      grid = new wxFlexGridSizer(2, 4, 8);
      grid->AddGrowableCol(1, 1);
      body->Add(grid, 0, wxEXPAND | wxALL, pad);
    }
    if (label) grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    else grid->AddSpacer(0);
    if (auto* s = dynamic_cast<wxSizer*>(item)) grid->Add(s, 1, expand ? wxEXPAND : 0);
    else grid->Add(static_cast<wxWindow*>(item), 1, expand ? wxEXPAND : 0);
  };
  auto addWhole = [&](wxWindow* w, bool expand) {
    grid = nullptr;
    body->Add(w, expand ? 1 : 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, pad);
  };
  bool prevRadio = false;
  for (size_t i = 0; i < cs.size(); ++i) {
    ControlState& c = cs[i];
    Control k = c.spec.kind;
    if (k == Control::GroupBox) {
      grid = nullptr;
      auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, W(c.text));
      root->Add(box, 0, wxEXPAND | wxALL, pad);
      body = box;
      prevRadio = false;
      if (c.spec.id != IDC_STATIC) nat.controls[c.spec.id].widget = box->GetStaticBox();
      continue;
    }
    if (k == Control::Button) {
      size_t j = i;
      while (j < cs.size() && cs[j].spec.kind == Control::Button) ++j;
      bool closing = j == cs.size();
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      if (closing) row->AddStretchSpacer();
      for (size_t b = i; b < j; ++b) row->Add(MakeWidget(dlg, parent, cs[b], false, nat), 0, wxLEFT, 6);
      grid = nullptr;
      if (closing) {
        body = root;
        root->Add(row, 0, wxEXPAND | wxALL, pad + 2);
      } else {
        body->Add(row, 0, wxALL, pad);
      }
      i = j - 1;
      prevRadio = false;
      continue;
    }
    // A static text just before an unlabelled input is its label.
    if (k == Control::Static && i + 1 < cs.size() && IsInput(cs[i + 1].spec.kind) && cs[i + 1].spec.text.empty()) {
      wxWindow* label = MakeWidget(dlg, parent, c, false, nat);
      ControlState& in = cs[i + 1];
      wxWindow* w = MakeWidget(dlg, parent, in, false, nat);
      nat.controls[in.spec.id].label = nullptr;
      ++i;
      // An edit with an up-down after it share the row here too.
      if (in.spec.kind == Control::Edit && i + 1 < cs.size() && cs[i + 1].spec.kind == Control::UpDown) {
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(w, 1, wxEXPAND);
        pair->Add(MakeWidget(dlg, parent, cs[i + 1], false, nat), 0, wxLEFT, 2);
        addRow(label, pair, true);
        ++i;
      } else {
        addRow(label, w, true);
      }
      prevRadio = false;
      continue;
    }
    if (k == Control::Picture) {
      grid = nullptr;
      body->Add(MakeWidget(dlg, parent, c, false, nat), 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, pad);
      prevRadio = false;
      continue;
    }
    bool firstOfGroup = k == Control::RadioButton && (!prevRadio || (c.spec.style & Style::Group));
    wxWindow* w = MakeWidget(dlg, parent, c, firstOfGroup, nat);
    prevRadio = k == Control::RadioButton;
    if (IsInput(k) || k == Control::UpDown) {
      wxStaticText* label = c.spec.text.empty() ? nullptr : new wxStaticText(parent, wxID_ANY, W(c.spec.text));
      if (label) nat.controls[c.spec.id].label = label;
      wxObject* item = w;
      // An edit with an up-down after it share the row.
      if (k == Control::Edit && i + 1 < cs.size() && cs[i + 1].spec.kind == Control::UpDown) {
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(w, 1, wxEXPAND);
        pair->Add(MakeWidget(dlg, parent, cs[i + 1], false, nat), 0, wxLEFT, 2);
        item = pair;
        ++i;
      }
      bool tall = k == Control::ListBox || k == Control::Tree || (c.spec.style & Style::MultiLine);
      if (!label && tall) {
        addWhole(w, true);
      } else {
        addRow(label, item, true);
      }
      continue;
    }
    addWhole(w, k == Control::Tab);
  }
  parent->SetSizer(root);
  wxui::ApplyControlColours(parent, dlg, 0);
  for (auto& c : cs) Sync(dlg, c.spec.id);
}

void WxUi::Impl::Sync(CDialog& dlg, int id) {
  Native* nat = Find(dlg.GetSafeHwnd());
  ControlState* c = dlg.FindControl(id);
  if (!nat || !c) return;
  auto it = nat->controls.find(id);
  if (it == nat->controls.end() || !it->second.widget) return;
  SyncGuard guard(syncing);
  Ctl& ctl = it->second;
  wxWindow* w = ctl.widget;
  bool relayout = false;
  if (w->IsEnabled() != c->enabled) w->Enable(c->enabled);
  if (ctl.label && ctl.label->IsEnabled() != c->enabled) ctl.label->Enable(c->enabled);
  if (w->IsShown() != c->visible) {
    w->Show(c->visible);
    if (ctl.label) ctl.label->Show(c->visible);
    relayout = true;
  }
  auto sameItems = [&](const wxArrayString& have) {
    if (have.size() != c->items.size()) return false;
    for (size_t i = 0; i < have.size(); ++i)
      if (N(have[i]) != c->items[i].text) return false;
    return true;
  };
  auto itemStrings = [&]() {
    wxArrayString a;
    for (auto& item : c->items) a.Add(W(item.text));
    return a;
  };
  switch (c->spec.kind) {
    case Control::Edit: {
      auto* t = static_cast<wxTextCtrl*>(w);
      // The box refuses keys past the limit itself, as the system's edit box does.
      if (!(c->spec.style & Style::MultiLine)) t->SetMaxLength(static_cast<unsigned long>(std::max(0, c->limit)));
      if (N(t->GetValue()) != c->text) {
        // New text keeps the caret where the dialog has it (typing goes on in order).
        t->ChangeValue(W(c->text));
        t->SetInsertionPoint(std::clamp<long>(c->selEnd, 0, t->GetLastPosition()));
      }
      t->SetEditable(!c->readOnly);
      break;
    }
    case Control::Static:
    case Control::Button:
      if (c->spec.style & Style::OwnerDraw) {
        w->Refresh();
        break;
      }
      if (N(w->GetLabel()) != c->text) {
        w->SetLabel(W(c->text));
        relayout = true;
      }
      break;
    case Control::CheckBox:
      w->SetLabel(W(c->text));
      if (auto* toggle = dynamic_cast<wxToggleButton*>(w)) toggle->SetValue(c->check == BST_CHECKED);
      else static_cast<wxCheckBox*>(w)->SetValue(c->check == BST_CHECKED);
      break;
    case Control::RadioButton:
      w->SetLabel(W(c->text));
      if (c->check == BST_CHECKED) static_cast<wxRadioButton*>(w)->SetValue(true);
      break;
    case Control::ListBox: {
      if (c->spec.style & Style::OwnerDraw) {
        wxui::SyncOwnerDrawList(w, *c);
        break;
      }
      auto* l = static_cast<wxListBox*>(w);
      if (!sameItems(l->GetStrings())) l->Set(itemStrings());
      if (c->spec.style & Style::MultiSelect) {
        for (size_t i = 0; i < c->items.size() && i < l->GetCount(); ++i) {
          const int row = static_cast<int>(i);
          if (l->IsSelected(row) != c->items[i].selected) l->SetSelection(row, c->items[i].selected);
        }
      } else if (c->curSel >= 0) l->SetSelection(c->curSel);
      else if (l->GetSelection() != wxNOT_FOUND) l->SetSelection(wxNOT_FOUND);
      break;
    }
    case Control::ComboBox: {
      auto* cb = static_cast<wxComboBox*>(w);
      if (!sameItems(cb->GetStrings())) cb->Set(itemStrings());
      if (c->curSel >= 0) cb->SetSelection(c->curSel);
      cb->SetMaxLength(static_cast<unsigned long>(std::max(0, c->limit)));
      if (N(cb->GetValue()) != c->text) {
        cb->ChangeValue(W(c->text));
        cb->SetInsertionPoint(std::clamp<long>(c->selEnd, 0, cb->GetLastPosition()));
      }
      break;
    }
    case Control::DropList: {
      auto* ch = static_cast<wxChoice*>(w);
      if (!sameItems(ch->GetStrings())) ch->Set(itemStrings());
      ch->SetSelection(c->curSel >= 0 ? c->curSel : wxNOT_FOUND);
      break;
    }
    case Control::UpDown: {
      auto* s = static_cast<wxSpinButton*>(w);
      s->SetRange(std::min(c->rangeMin, c->rangeMax), std::max(c->rangeMin, c->rangeMax));
      s->SetValue(c->pos);
      break;
    }
    case Control::Slider: {
      auto* s = static_cast<wxSlider*>(w);
      s->SetRange(c->rangeMin, std::max(c->rangeMin + 1, c->rangeMax));
      s->SetValue(c->pos);
      break;
    }
    case Control::ScrollBar: {
      auto* s = static_cast<wxScrollBar*>(w);
      int range = std::max(1, c->rangeMax - c->rangeMin + 1);
      s->SetScrollbar(c->pos - c->rangeMin, 1, range, std::max(1, range / 10));
      break;
    }
    case Control::Progress: {
      auto* g = static_cast<wxGauge*>(w);
      g->SetRange(std::max(1, c->rangeMax - c->rangeMin));
      g->SetValue(std::max(0, c->pos - c->rangeMin));
      break;
    }
    case Control::Tab: {
      auto* nb = static_cast<wxNotebook*>(w);
      bool same = nb->GetPageCount() == c->items.size();
      for (size_t i = 0; same && i < c->items.size(); ++i) same = N(nb->GetPageText(i)) == c->items[i].text;
      if (!same) {
        nb->DeleteAllPages();
        for (auto& item : c->items) nb->AddPage(new wxPanel(nb, wxID_ANY, wxDefaultPosition, wxSize(1, 1)), W(item.text));
      }
      if (c->curSel >= 0 && static_cast<size_t>(c->curSel) < nb->GetPageCount() && nb != bookChanging &&
          nb->GetSelection() != c->curSel)
        nb->ChangeSelection(c->curSel);
      break;
    }
    case Control::Tree: {
      auto* t = static_cast<wxTreeCtrl*>(w);
      const auto same = [](const ControlState::TreeNode& a, const ControlState::TreeNode& b) {
        return a.handle == b.handle && a.parent == b.parent && a.text == b.text && a.expanded == b.expanded;
      };
      if (!std::equal(c->tree.begin(), c->tree.end(), ctl.shownTree.begin(), ctl.shownTree.end(), same)) {
        t->DeleteChildren(t->GetRootItem());
        ctl.treeIds.clear();
        for (auto& node : c->tree) {
          wxTreeItemId parent = node.parent ? ctl.treeIds[node.parent] : t->GetRootItem();
          if (!parent.IsOk()) parent = t->GetRootItem();
          ctl.treeIds[node.handle] = t->AppendItem(parent, W(node.text));
        }
        for (auto& node : c->tree)
          if (node.expanded) t->Expand(ctl.treeIds[node.handle]);
        ctl.shownTree = c->tree;
      }
      if (c->treeSel && ctl.treeIds.count(c->treeSel)) t->SelectItem(ctl.treeIds[c->treeSel]);
      break;
    }
    case Control::GroupBox:
      w->SetLabel(W(c->text));
      break;
    case Control::Picture:
      w->Refresh();
      break;
  }
  if (c->moved) {
    // Placed by the program: the control leaves any automatic layout.
    if (wxSizer* sizer = w->GetContainingSizer()) sizer->Detach(w);
    const wxRect want(c->rect.left, c->rect.top, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
    if (w->GetRect() != want) {
      w->SetMinSize(wxSize(-1, -1));
      w->SetSize(want);
    }
    relayout = false;
  }
  wxui::ApplyControlColours(w, dlg, id);
  if (relayout && w->GetParent()) {
    wxWindow* p = w->GetParent();
    w->InvalidateBestSize();
    // A dialog grows when a text set after its layout needs more room (a message of
    // several lines in an error dialog); it never shrinks under the user.
    if (auto* tl = dynamic_cast<wxTopLevelWindow*>(p); tl && tl->GetSizer()) {
      wxSize best = tl->GetSizer()->ComputeFittingWindowSize(tl);
      wxSize cur = tl->GetSize();
      if (best.x > cur.x || best.y > cur.y) tl->SetSize(wxSize(std::max(best.x, cur.x), std::max(best.y, cur.y)));
    }
    p->Layout();
  }
}

void WxUi::Impl::OnIdle(wxIdleEvent& e) {
  e.Skip();
  // Asking for more idle time after a quit would keep the toolkit from ever leaving its loop.
  if (ui::QuitRequested()) return;
  if (ui::HasPostedMessages()) {
    ui::DeliverPostedMessages();
    idleCount = 0;
  }
  if (ui::IdlePass(idleCount++)) {
    e.RequestMore();
    unsigned y = ui::GetIdleYield();
    if (y) std::this_thread::sleep_for(std::chrono::milliseconds(y));
  }
}

// ---- WxUi ----

namespace {
std::atomic<int> g_toolkitAssertions{0};

// A toolkit assertion is a fault of ours: it goes to standard error and is counted, rather
// than shown in a dialog whose Stop would end the program.
void ToolkitAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg) {
  ++g_toolkitAssertions;
  std::fprintf(stderr, "toolkit assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
               func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}
}  // namespace

int WxUi::ToolkitAssertions() { return g_toolkitAssertions.load(); }

WxUi::WxUi(int argc, char** argv) : m(std::make_unique<Impl>()) {
  ui::detail::ResetForBackend();
  if (!wxTheApp) {
    static char arg0[] = "skyren";
    static char* defaultArgv[] = {arg0, nullptr};
    static int storedArgc;
    storedArgc = argc > 0 ? argc : 1;
    char** useArgv = argc > 0 ? argv : defaultArgv;
    wxApp::SetInstance(new SkyrenWxApp());
    if (wxEntryStart(storedArgc, useArgv) && wxTheApp->CallOnInit()) {
      m->ready = true;
      m->ownsWx = true;
    }
  } else {
    m->ready = true;
  }
  if (m->ready) {
    wxSetAssertHandler(&ToolkitAssertion);
    wxInitAllImageHandlers();
    wxTheApp->Bind(wxEVT_IDLE, &Impl::OnIdle, m.get());
  }
  ui::InstallBackend(this);
}

WxUi::~WxUi() {
  ui::InstallBackend(nullptr);
  m->timers.clear();
  if (m->ready) {
    wxTheApp->Unbind(wxEVT_IDLE, &Impl::OnIdle, m.get());
    while (wxWindow* cur = wxWindow::GetCapture()) cur->ReleaseMouse();
    for (auto& [h, n] : m->natives)
      if (n.win && n.win->IsTopLevel()) n.win->Destroy();
    m->natives.clear();
    if (m->ownsWx) {
      wxTheApp->ProcessPendingEvents();
      wxTheApp->OnExit();
      wxEntryCleanup();
    }
  }
  ui::detail::ResetForBackend();
}

bool WxUi::IsReady() const { return m->ready; }

void WxUi::WindowCreated(CWnd& w) {
  if (!m->ready) return;
  HWND h = w.GetSafeHwnd();
  Impl::Native nat;
  CWnd* parent = w.GetParent();
  Impl::Native* pn = parent ? m->Find(parent->GetSafeHwnd()) : nullptr;
  wxWindow* pw = pn ? pn->win : nullptr;
  Impl* impl = m.get();

  if (auto* page = dynamic_cast<CPropertyPage*>(&w)) {
    CPropertySheet* sheet = page->GetSheet();
    Impl::Native* sn = sheet ? m->Find(sheet->GetSafeHwnd()) : nullptr;
    int index = sheet ? sheet->GetPageIndex(page) : -1;
    if (!sn || index < 0 || index >= static_cast<int>(sn->pages.size())) return;
    wxPanel* panel = sn->pages[static_cast<size_t>(index)];
    nat.win = panel;
    nat.body = panel;
    m->natives[h] = nat;
    m->Build(*page, panel, m->natives[h]);
    panel->Layout();
    if (sn->win->GetSizer()) sn->win->GetSizer()->SetSizeHints(sn->win);
    sn->win->Layout();
    return;
  }
  if (auto* sheet = dynamic_cast<CPropertySheet*>(&w)) {
    auto* d = new wxDialog(pw, wxID_ANY, W(sheet->GetWindowText()));
    auto* root = new wxBoxSizer(wxVERTICAL);
    auto* nb = new wxNotebook(d, wxID_ANY);
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      auto* panel = new wxPanel(nb);
      nb->AddPage(panel, W(sheet->GetPage(i)->GetTitle()));
      nat.pages.push_back(panel);
    }
    root->Add(nb, 1, wxEXPAND | wxALL, 8);
    // A modeless sheet has no standard buttons: its pages carry their own.
    auto* row = sheet->HasStandardButtons() ? new wxBoxSizer(wxHORIZONTAL) : nullptr;
    if (row) {
    row->AddStretchSpacer();
    auto addButton = [&](const char* text, int button) {
      auto* b = new wxButton(d, wxID_ANY, text);
      b->Bind(wxEVT_BUTTON, [h, button](wxCommandEvent&) {
        if (auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(h))) ui::input::PressSheetButton(*s, button);
      });
      row->Add(b, 0, wxLEFT, 6);
      return b;
    };
    addButton("OK", PSBTN_OK)->SetDefault();
    addButton("Cancel", PSBTN_CANCEL);
    if (sheet->HasApplyButton()) nat.apply = addButton("&Apply", PSBTN_APPLYNOW);
    if (sheet->HasHelpButton()) addButton("Help", PSBTN_HELP);
    root->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    }
    d->SetSizer(root);
    nb->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [impl, h, nb](wxBookCtrlEvent& e) {
      if (impl->syncing) return;
      // The sheet decides (the page shown may refuse to go): the toolkit goes on to the page
      // the sheet took, else stays where it was.
      auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(h));
      if (!s) return e.Veto();
      impl->bookChanging = nb;
      ui::input::SelectPage(*s, e.GetSelection());
      impl->bookChanging = nullptr;
      s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(h));
      if (!s || s->GetActiveIndex() != e.GetSelection()) e.Veto();
    });
    d->Bind(wxEVT_CLOSE_WINDOW, [h](wxCloseEvent&) {
      if (auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(h))) ui::input::CloseSheet(*s);
    });
    // The toolkit sizes and places the sheet: its window rectangle follows, so that what asks
    // where the sheet is (a press inside it or outside) gets the sheet on the screen.
    auto follow = [d, h](wxEvent& e) {
      if (CWnd* x = CWnd::FromHandle(h)) {
        const wxRect r = d->GetScreenRect();
        x->m_rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
      }
      e.Skip();
    };
    d->Bind(wxEVT_SIZE, follow);
    d->Bind(wxEVT_MOVE, follow);
    d->Bind(wxEVT_SHOW, follow);
    d->Bind(wxEVT_CHAR_HOOK, [h](wxKeyEvent& e) {
      auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandle(h));
      if (s && e.GetKeyCode() == WXK_ESCAPE) ui::input::CloseSheet(*s);
      else e.Skip();
    });
    nat.win = d;
    nat.notebook = nb;
    m->natives[h] = nat;
    return;
  }
  if (auto* dlg = dynamic_cast<CDialog*>(&w); dlg && pw && (dlg->Resource().style & DialogStyle::Child)) {
    // A child dialog: a control area of its parent window, at the parent's client origin.
    auto* panel = new wxPanel(pw, wxID_ANY, wxPoint(0, 0));
    panel->Hide();
    nat.win = panel;
    nat.body = panel;
    m->natives[h] = nat;
    m->Build(*dlg, panel, m->natives[h]);
    if (panel->GetSizer()) panel->GetSizer()->SetSizeHints(panel);
    panel->Fit();
    const wxSize size = panel->GetSize();
    w.m_rect = RECT{0, 0, size.x, size.y};
    return;
  }
  if (auto* dlg = dynamic_cast<CDialog*>(&w)) {
    // A tool dialog floats over its parent's top-level window with a small caption.
    const bool floating = ui::IsFloating(&w);
    auto* d = floating ? new wxDialog(wxGetTopLevelParent(pw), wxID_ANY, W(dlg->GetWindowText()), wxDefaultPosition,
                                      wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT)
                       : new wxDialog(pw, wxID_ANY, W(dlg->GetWindowText()));
    nat.win = d;
    nat.body = d;
    m->natives[h] = nat;
    m->Build(*dlg, d, m->natives[h]);
    if (d->GetSizer()) {
      d->GetSizer()->SetSizeHints(d);
      d->Fit();
    }
    d->CentreOnScreen();
    // The laid-out size, for code that places things by the dialog's client rectangle.
    wxPoint at = d->GetScreenPosition();
    wxSize client = d->GetClientSize();
    w.m_rect = RECT{at.x, at.y, at.x + client.x, at.y + client.y};
    d->Bind(wxEVT_CLOSE_WINDOW, [h](wxCloseEvent&) {
      if (CDialog* x = DialogOf(h)) ui::input::PressEscape(*x);
    });
    d->Bind(wxEVT_CHAR_HOOK, [h](wxKeyEvent& e) {
      CDialog* x = DialogOf(h);
      if (x && e.GetKeyCode() == WXK_ESCAPE) ui::input::PressEscape(*x);
      else e.Skip();
    });
    // Shown, the dialog's focus control gets the keyboard (the toolkit would pick a widget
    // of its own, and Enter would press that button rather than the default one).
    d->Bind(wxEVT_SHOW, [this, h](wxShowEvent& e) {
      if (e.IsShown()) {
        wxTheApp->CallAfter([this, h] {
          if (CDialog* x = DialogOf(h); x && x->GetFocusId() != 0) FocusChanged(*x, x->GetFocusId());
        });
      }
      e.Skip();
    });
    // The toolkit hands the keyboard to the first control when the window is first
    // activated, which may come after it is shown: the dialog's focus control takes it back.
    auto firstActivation = std::make_shared<bool>(true);
    d->Bind(wxEVT_ACTIVATE, [this, h, firstActivation](wxActivateEvent& e) {
      if (e.GetActive() && *firstActivation) {
        *firstActivation = false;
        wxTheApp->CallAfter([this, h] {
          if (CDialog* x = DialogOf(h); x && x->GetFocusId() != 0) FocusChanged(*x, x->GetFocusId());
        });
      }
      e.Skip();
    });
    return;
  }
  // A plain window: a frame at top level, else a child window; its input arrives as messages.
  RECT r = w.m_rect;
  wxPoint pos(r.left, r.top);
  wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  wxWindow* win = nullptr;
  auto* tool = ui::IsFloating(&w) ? static_cast<CToolWnd*>(&w) : nullptr;
  if (tool && pw) {
    // A floating window: over its owner's top-level window, never taking the focus.
    wxWindow* ownerTop = wxGetTopLevelParent(pw);
    if (tool->GetKind() == CToolWnd::Kind::Popup) {
      auto* p = new wxPopupWindow(ownerTop, wxBORDER_NONE);
      p->SetPosition(pos);
      p->SetSize(size);
      win = p;
    } else {
      auto* f = new wxFrame(ownerTop, wxID_ANY, W(w.GetWindowText()), pos, wxDefaultSize,
                            wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT |
                                wxFRAME_NO_TASKBAR);
      f->SetClientSize(size);
      f->Bind(wxEVT_CLOSE_WINDOW, [h](wxCloseEvent&) { SendMessage(h, WM_CLOSE); });
      win = f;
    }
  } else if (!pw) {
    auto* f = new wxFrame(nullptr, wxID_ANY, W(w.GetWindowText()), pos, wxDefaultSize);
    f->SetClientSize(size);
    f->Bind(wxEVT_CLOSE_WINDOW, [h](wxCloseEvent&) { SendMessage(h, WM_CLOSE); });
    if (dynamic_cast<CMDIFrameWnd*>(&w)) BindMdiFrame(*f, h);
    win = f;
  } else {
    win = new wxWindow(pw, wxID_ANY, pos, size, wxWANTS_CHARS);
  }
  auto mouse = [h](wxMouseEvent& e, UINT msg) {
    WPARAM keys = (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.RightIsDown() ? MK_RBUTTON : 0) |
                  (e.ShiftDown() ? MK_SHIFT : 0) | (e.ControlDown() ? MK_CONTROL : 0);
    // With the mouse captured, the capturing window gets it.
    HWND target = ui::detail::RT().capture ? ui::detail::RT().capture : h;
    if (auto* src = wxDynamicCast(e.GetEventObject(), wxWindow)) {
      wxPoint sp = src->ClientToScreen(e.GetPosition());
      ui::SetCursorPosition(POINT{sp.x, sp.y});
    }
    int x = e.GetX(), y = e.GetY();
    if (target != h) {
      // The capturing window gets the point in its own client coordinates.
      CWnd* from = CWnd::FromHandle(h);
      CWnd* to = CWnd::FromHandle(target);
      if (from && to) {
        POINT p{x, y};
        from->ClientToScreen(&p);
        to->ScreenToClient(&p);
        x = p.x;
        y = p.y;
      }
    }
    // The cursor is chosen by the window under the pointer before it hears of the move.
    if (msg == WM_MOUSEMOVE) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(1, WM_MOUSEMOVE));
    SendMessage(target, msg, keys, MAKELPARAM(x, y));
    e.Skip();
  };
  win->Bind(wxEVT_LEFT_DOWN, [mouse](wxMouseEvent& e) { mouse(e, WM_LBUTTONDOWN); });
  win->Bind(wxEVT_LEFT_UP, [mouse](wxMouseEvent& e) { mouse(e, WM_LBUTTONUP); });
  win->Bind(wxEVT_LEFT_DCLICK, [mouse](wxMouseEvent& e) { mouse(e, WM_LBUTTONDBLCLK); });
  win->Bind(wxEVT_RIGHT_DOWN, [mouse](wxMouseEvent& e) { mouse(e, WM_RBUTTONDOWN); });
  win->Bind(wxEVT_RIGHT_UP, [mouse](wxMouseEvent& e) { mouse(e, WM_RBUTTONUP); });
  win->Bind(wxEVT_MOTION, [mouse](wxMouseEvent& e) { mouse(e, WM_MOUSEMOVE); });
  win->Bind(wxEVT_MOUSEWHEEL, [h, win](wxMouseEvent& e) {
    // The wheel's turn in 120ths of a notch, the pointer in screen coordinates.
    const WPARAM keys = (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.RightIsDown() ? MK_RBUTTON : 0) |
                        (e.ShiftDown() ? MK_SHIFT : 0) | (e.ControlDown() ? MK_CONTROL : 0);
    const int delta = e.GetWheelDelta() > 0 ? e.GetWheelRotation() * 120 / e.GetWheelDelta() : 0;
    const wxPoint sp = win->ClientToScreen(e.GetPosition());
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(keys), static_cast<unsigned>(delta)),
                MAKELPARAM(sp.x, sp.y));
  });
  win->Bind(wxEVT_CHAR, [h](wxKeyEvent& e) {
    // Alt with a key is a system key (the menu bar's mnemonics), never a typed character.
    if (e.AltDown()) return e.Skip();
    int c = e.GetKeyCode();
    if (c > 0 && c < 256) SendMessage(h, WM_CHAR, static_cast<WPARAM>(c), 1);
  });
  win->Bind(wxEVT_KEY_DOWN, [h](wxKeyEvent& e) {
    ui::SetKeyDown(VirtualKey(e), true);
    if (e.AltDown()) ui::SetKeyDown(VK_MENU, true);
    SendMessage(h, IsSystemKey(e) ? WM_SYSKEYDOWN : WM_KEYDOWN, VirtualKey(e), KeyData(e));
    e.Skip();
  });
  win->Bind(wxEVT_KEY_UP, [h](wxKeyEvent& e) {
    ui::SetKeyDown(VirtualKey(e), false);
    SendMessage(h, IsSystemKey(e) ? WM_SYSKEYUP : WM_KEYUP, VirtualKey(e), KeyData(e));
    e.Skip();
  });
  win->Bind(wxEVT_PAINT, [h, win](wxPaintEvent&) {
    wxPaintDC dc(win);
    PaintScope scope(win, &dc);
    SendMessage(h, WM_PAINT);
  });
  win->Bind(wxEVT_ERASE_BACKGROUND, [h](wxEraseEvent& e) {
    if (!SendMessage(h, WM_ERASEBKGND)) e.Skip();
  });
  const bool mdiFrame = dynamic_cast<CMDIFrameWnd*>(&w) != nullptr;
  win->Bind(wxEVT_SIZE, [h, win, mdiFrame](wxSizeEvent& e) {
    // An MDI frame lays its bars and document windows out in its client area.
    const wxSize size = mdiFrame ? win->GetClientSize() : e.GetSize();
    SendMessage(h, WM_SIZE, 0, MAKELPARAM(size.x, size.y));
    // The toolkit would stretch a frame's only child over it: the MDI frame places its own.
    if (!mdiFrame) e.Skip();
  });
  if (auto* tl = dynamic_cast<wxTopLevelWindow*>(win)) {
    // The user activates a window (a click, the window manager): the layer's active window
    // and order follow; a floating window counts as its owner. Nothing is raised from here:
    // raising asks for the focus, which would answer with another activation.
    tl->Bind(wxEVT_ACTIVATE, [h](wxActivateEvent& e) {
      if (CWnd* cw = e.GetActive() ? CWnd::FromHandle(h) : nullptr) ui::detail::NoteActivated(*cw);
      e.Skip();
    });
  }
  if (auto* tl = dynamic_cast<wxTopLevelWindow*>(win); tl && tool && w.m_visible) tl->ShowWithoutActivating();
  else win->Show(w.m_visible);
  nat.win = win;
  m->natives[h] = nat;
}

namespace {
// The toolkit keeps a stack of windows holding the mouse; a window destroyed while on it
// is released later through a dangling pointer. Whatever of `win` (or its children) holds
// the mouse lets it go first.
void ReleaseCaptureWithin(wxWindow* win) {
  for (wxWindow* cur = wxWindow::GetCapture(); cur && (cur == win || win->IsDescendant(cur));
       cur = wxWindow::GetCapture())
    cur->ReleaseMouse();
}
}  // namespace

void WxUi::WindowDestroyed(CWnd& w) {
  HWND h = w.GetSafeHwnd();
  Impl::Native* n = m->Find(h);
  if (!n) return;
  for (auto it = m->timers.begin(); it != m->timers.end();) {
    if (it->first.first == h) it = m->timers.erase(it);
    else ++it;
  }
  wxWindow* win = n->win;
  bool page = dynamic_cast<CPropertyPage*>(&w) != nullptr;
  m->natives.erase(h);
  m->menuCommands.erase(h);
  if (!win) return;
  if (page) {
    // The panel belongs to the sheet's notebook; only its contents go.
    win->DestroyChildren();
    win->SetSizer(nullptr);
    return;
  }
  if (auto* d = dynamic_cast<wxDialog*>(win); d && d->IsModal()) d->EndModal(wxID_CANCEL);
  ReleaseCaptureWithin(win);
  win->Hide();
  // The window may be going while one of its own events is being handled (a click on a
  // label that the room takes to another room): a top-level window's Destroy waits for the
  // idle time by itself, any other window is deleted then too, not under its handler.
  if (dynamic_cast<wxTopLevelWindow*>(win)) win->Destroy();
  else wxTheApp->ScheduleForDestruction(win);
}

void WxUi::WindowChanged(CWnd& w) {
  Impl::Native* n = m->Find(w.GetSafeHwnd());
  if (!n || !n->win || dynamic_cast<CPropertyPage*>(&w)) return;
  wxWindow* win = n->win;
  if (auto* tl = dynamic_cast<wxTopLevelWindow*>(win)) {
    if (N(tl->GetTitle()) != w.GetWindowText()) tl->SetTitle(W(w.GetWindowText()));
  }
  if (win->IsEnabled() != w.IsWindowEnabled()) win->Enable(w.IsWindowEnabled());
  bool modalDialog = (dynamic_cast<CDialog*>(&w) && static_cast<CDialog&>(w).IsModal()) ||
                     (dynamic_cast<CPropertySheet*>(&w) && static_cast<CPropertySheet&>(w).IsModal());
  // A modal window is shown by its modal loop.
  auto* floating = dynamic_cast<wxTopLevelWindow*>(win);
  if (floating && ui::IsFloating(&w) && w.IsWindowVisible() && !win->IsShown()) floating->ShowWithoutActivating();
  else if (win->IsShown() != w.IsWindowVisible() && !(modalDialog && w.IsWindowVisible())) win->Show(w.IsWindowVisible());
  const bool childDialog = dynamic_cast<CDialog*>(&w) && (static_cast<CDialog&>(w).Resource().style & DialogStyle::Child);
  if (childDialog || (!dynamic_cast<CDialog*>(&w) && !dynamic_cast<CPropertySheet*>(&w))) {
    RECT r = w.m_rect;
    if (r.right > r.left && r.bottom > r.top) {
      if (win->IsTopLevel()) {
        win->Move(r.left, r.top);
        win->SetClientSize(r.right - r.left, r.bottom - r.top);
      } else {
        win->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
      }
    }
  }
}

void WxUi::Restacked(const std::vector<HWND>& topFirst, size_t raised) {
  if (!m->ready) return;
  const bool same = m->stack == topFirst;
  m->stack = topFirst;
  if (same) return;
  // The windows brought up are raised again, bottom first. A floating window is mapped anew
  // rather than raised: raising a top-level window asks for the focus, which a floating
  // window never takes, and without a window manager nothing else keeps it above its owner.
  for (size_t i = std::min(raised, topFirst.size()); i-- > 0;) {
    Impl::Native* n = m->Find(topFirst[i]);
    if (!n || !n->win || !n->win->IsShown()) continue;
    auto* tl = dynamic_cast<wxTopLevelWindow*>(n->win);
    if (ui::IsFloating(CWnd::FromHandle(topFirst[i]))) {
      n->win->Hide();
      if (tl) tl->ShowWithoutActivating();
      else n->win->Show();
    } else {
      n->win->Raise();
    }
  }
}

bool WxUi::ControlRect(const CDialog& dlg, int id, RECT* r) {
  Impl::Native* n = m->Find(dlg.GetSafeHwnd());
  if (!m->ready || !n) return false;
  auto it = n->controls.find(id);
  if (it == n->controls.end() || !it->second.widget) return false;
  const wxRect g = it->second.widget->GetRect();
  *r = RECT{g.x, g.y, g.x + g.width, g.y + g.height};
  return true;
}

void WxUi::Invalidate(CWnd& w) {
  if (Impl::Native* n = m->Find(w.GetSafeHwnd()); n && n->win) n->win->Refresh(false);
}

namespace {
struct FirstPaintWatch : wxEvtHandler {
  bool drawn = false;
  void OnPaint(wxPaintEvent& e) {
    drawn = true;
    e.Skip();
  }
};
}  // namespace

void WxUi::UpdateNow(CWnd& w) {
  Impl::Native* n = m->Find(w.GetSafeHwnd());
  if (!n || !n->win) return;
  // A top-level window shown but never painted yet: the toolkit maps and draws it only from
  // its own events. Those of the window system alone are let through (no input, no message
  // to a window) until it was drawn, so that a caller about to work without handling
  // messages leaves it standing on the screen.
  if (n->win->IsTopLevel() && n->win->IsShown() && !n->painted) {
    FirstPaintWatch watch;
    wxWindow* win = n->win;
    win->Bind(wxEVT_PAINT, &FirstPaintWatch::OnPaint, &watch);
    std::unique_ptr<wxGUIEventLoop> own;
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!wxEventLoopBase::GetActive()) {
      own = std::make_unique<wxGUIEventLoop>();
      activator = std::make_unique<wxEventLoopActivator>(own.get());
    }
    const bool held = std::exchange(g_wxHoldMessages, true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (int extra = 2; extra > 0 && std::chrono::steady_clock::now() < end;) {
      wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI);
      if (watch.drawn) --extra;  // a pass more for the children drawn after their window
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    g_wxHoldMessages = held;
    win->Unbind(wxEVT_PAINT, &FirstPaintWatch::OnPaint, &watch);
    n = m->Find(w.GetSafeHwnd());
    if (!n || !n->win) return;
    n->painted = true;
    if (!held && std::exchange(m->deliveryHeld, false)) MessagePosted();
  }
  n->win->Update();
}

void WxUi::ControlChanged(CDialog& dlg, int id) { m->Sync(dlg, id); }

void WxUi::FocusChanged(CDialog& dlg, int id) {
  Impl::Native* n = m->Find(dlg.GetSafeHwnd());
  if (!n) return;
  auto it = n->controls.find(id);
  // A control the user clicked or typed into has the keyboard already: focusing it again
  // would select its text, and the next key would replace what was typed.
  if (it != n->controls.end() && it->second.widget && it->second.widget->IsShownOnScreen() &&
      !it->second.widget->HasFocus()) {
    SyncGuard g(m->syncing);
    it->second.widget->SetFocus();
  }
}

void WxUi::SheetChanged(CPropertySheet& sheet) {
  Impl::Native* n = m->Find(sheet.GetSafeHwnd());
  if (!n || !n->notebook) return;
  SyncGuard g(m->syncing);
  int active = sheet.GetActiveIndex();
  if (active >= 0 && static_cast<size_t>(active) < n->notebook->GetPageCount() &&
      n->notebook->GetSelection() != active && n->notebook != m->bookChanging)
    n->notebook->ChangeSelection(static_cast<size_t>(active));
  if (n->apply) n->apply->Enable(sheet.IsApplyEnabled());
}

void* WxUi::NativeHandle(const CWnd& w) {
  Impl::Native* n = m->Find(w.GetSafeHwnd());
  return n ? static_cast<void*>(n->win) : nullptr;
}

void WxUi::MessagePosted() {
  if (!m->ready || m->deliveryScheduled.exchange(true)) return;
  Impl* impl = m.get();
  wxTheApp->CallAfter([impl] {
    impl->deliveryScheduled = false;
    if (g_wxHoldMessages) {
      impl->deliveryHeld = true;
      return;
    }
    ui::DeliverPostedMessages();
    if (ui::QuitRequested() && wxTheApp->IsMainLoopRunning()) {
      for (auto* loop : impl->loops) loop->Exit(IDCANCEL);
      wxTheApp->ExitMainLoop();
    }
  });
  wxWakeUpIdle();
}

namespace {
class MessageTimer : public wxTimer {
 public:
  MessageTimer(HWND h, UINT_PTR id) : m_h(h), m_id(id) {}
  // A tick that falls while messages are held is dropped, as a late timer's ticks are.
  void Notify() override {
    if (!g_wxHoldMessages) SendMessage(m_h, WM_TIMER, m_id, 0);
  }

 private:
  HWND m_h;
  UINT_PTR m_id;
};
}  // namespace

void WxUi::TimerSet(HWND h, UINT_PTR id, UINT ms) {
  if (!m->ready) return;
  auto& t = m->timers[{h, id}];
  if (!t) t = std::make_unique<MessageTimer>(h, id);
  t->Start(static_cast<int>(ms));
}

void WxUi::TimerKilled(HWND h, UINT_PTR id) { m->timers.erase({h, id}); }

void WxUi::CaptureChanged(HWND h) {
  wxWindow* cur = wxWindow::GetCapture();
  if (cur) cur->ReleaseMouse();
  if (Impl::Native* n = m->Find(h); n && n->win) {
    n->win->CaptureMouse();
    // A child window that takes the mouse (the flight view) takes the keyboard with it.
    if (!n->win->IsTopLevel()) n->win->SetFocus();
  }
}

bool WxUi::ClientOrigin(const CWnd& w, POINT* pt) {
  Impl::Native* n = m->Find(w.GetSafeHwnd());
  if (!m->ready || !n || !n->win) return false;
  wxPoint o = n->win->ClientToScreen(wxPoint(0, 0));
  *pt = POINT{o.x, o.y};
  return true;
}

bool WxUi::ScreenSize(int* width, int* height) {
  if (!m->ready) return false;
  wxSize s = wxGetDisplaySize();
  if (width) *width = s.x;
  if (height) *height = s.y;
  return s.x > 0 && s.y > 0;
}

bool WxUi::SetFullScreen(CWnd& top, int width, int height) {
  Impl::Native* n = m->Find(top.GetSafeHwnd());
  auto* tl = n ? dynamic_cast<wxTopLevelWindow*>(n->win) : nullptr;
  if (!m->ready || !tl) return false;
  wxDisplay display(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(tl))));
  if (width <= 0) {
    if (tl->IsFullScreen()) tl->ShowFullScreen(false);
    if (m->displayModeChanged) display.ResetMode();
    m->displayModeChanged = false;
    return true;
  }
  const wxVideoMode current = display.GetCurrentMode();
  const wxRect area = display.GetGeometry();
  const bool same = current.IsOk() ? (current.GetWidth() == width && current.GetHeight() == height)
                                   : (area.width == width && area.height == height);
  if (!same) {
    if (!display.ChangeMode(wxVideoMode(width, height))) return false;
    m->displayModeChanged = true;
  }
  tl->ShowFullScreen(true, wxFULLSCREEN_ALL);
  return true;
}

void WxUi::CursorWarped(int x, int y) {
  if (!m->ready) return;
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return;
  wxPoint c = top->ScreenToClient(wxPoint(x, y));
  top->WarpPointer(c.x, c.y);
}

void WxUi::CursorChanged() {
  if (!m->ready) return;
  HCURSOR c = GetEffectiveCursor();
  wxCursor cursor;
  if (c == IDC_WAIT) cursor = wxCursor(wxCURSOR_WAIT);
  else if (c == IDC_IBEAM) cursor = wxCursor(wxCURSOR_IBEAM);
  else if (c == IDC_CROSS) cursor = wxCursor(wxCURSOR_CROSS);
  else if (c == IDC_UPARROW) cursor = wxCursor(wxCURSOR_POINT_LEFT);
  else if (c == IDC_HAND) cursor = wxCursor(wxCURSOR_HAND);
  else if (c == IDC_NO) cursor = wxCursor(wxCURSOR_NO_ENTRY);
  else if (c == IDC_SIZEALL) cursor = wxCursor(wxCURSOR_SIZING);
  else if (c == IDC_SIZEWE) cursor = wxCursor(wxCURSOR_SIZEWE);
  else if (m->cursors.count(c)) cursor = m->cursors[c];
  else cursor = wxCursor(wxCURSOR_ARROW);
  wxSetCursor(cursor);
}

bool WxUi::RegisterCursor(UINT id, const std::string& path, int hotX, int hotY) {
  if (!m->ready) return true;
  wxImage img;
  if (!img.LoadFile(W(path))) return false;
  img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
  img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
  m->cursors[id] = wxCursor(img);
  return true;
}

void WxUi::RunModalLoop(CWnd& wnd, bool) {
  if (!m->ready) {
    wnd.EndModalLoop(-1);
    return;
  }
  HWND h = wnd.GetSafeHwnd();
  if (!m->modalScripts.empty()) {
    auto script = std::move(m->modalScripts.front());
    m->modalScripts.pop_front();
    wxTheApp->CallAfter([h, script] {
      if (CWnd* w = CWnd::FromHandle(h)) script(*w);
    });
  }
  if (wnd.GetModalEnded()) return;
  Impl::Native* n = m->Find(h);
  if (n && n->win) {
    if (auto* d = dynamic_cast<wxDialog*>(n->win)) {
      d->Hide();
      d->ShowModal();
      return;
    }
  }
  wxGUIEventLoop loop;
  m->loops.push_back(&loop);
  if (!wnd.GetModalEnded()) loop.Run();
  m->loops.pop_back();
}

void WxUi::ModalLoopEnded(CWnd& wnd) {
  Impl::Native* n = m->Find(wnd.GetSafeHwnd());
  if (n && n->win) {
    if (auto* d = dynamic_cast<wxDialog*>(n->win); d && d->IsModal()) {
      d->EndModal(wxID_OK);
      return;
    }
  }
  if (!m->loops.empty()) m->loops.back()->Exit(0);
}

void WxUi::Beep() { wxBell(); }

namespace {
// The toolkit's style of a message box of these MB_ flags: its buttons, icon and default.
long MessageBoxStyle(UINT type) {
  long style = 0;
  const UINT set = type & MB_TYPEMASK;
  switch (set) {
    case MB_OKCANCEL: case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_YESNOCANCEL: case MB_ABORTRETRYIGNORE: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
  }
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  if ((type & MB_DEFMASK) == MB_DEFBUTTON2 && (style & wxYES_NO)) style |= wxNO_DEFAULT;
  return style;
}
}  // namespace

int WxUi::MessageBox(const ui::MessageBoxRequest& r) {
  if (!m->ready) return IDCANCEL;
  m->boxTexts.push_back(r.text);
  if (!m->boxAnswers.empty()) {
    const int answer = m->boxAnswers.front();
    m->boxAnswers.pop_front();
    return answer;
  }
  if (m->shownBoxAnswer != 0 && m->boxScripts.empty()) {
    if (m->shownBoxUp) return m->shownBoxAnswer;
    // The toolkit's own box in the program's modal loop: its idle passes reach the owner.
    wxGenericMessageDialog box(nullptr, W(r.text), W(r.caption), wxOK);
    CWnd* ownerWnd = CWnd::FromHandle(r.owner);
    struct Counter {
      wxGenericMessageDialog* box;
      int passes, wanted;
      void OnIdle(wxIdleEvent& e) {
        e.Skip();
        if (box->IsModal() && ++passes >= wanted) box->EndModal(wxID_OK);
        else e.RequestMore();
      }
    } counter{&box, 0, m->shownBoxIdlePasses};
    wxTheApp->Bind(wxEVT_IDLE, &Counter::OnIdle, &counter);
    m->shownBoxUp = true;
    ui::detail::PushModal(ownerWnd ? ownerWnd : AfxGetMainWnd(), true);
    box.ShowModal();
    ui::detail::PopModal(ownerWnd ? ownerWnd : AfxGetMainWnd());
    m->shownBoxUp = false;
    wxTheApp->Unbind(wxEVT_IDLE, &Counter::OnIdle, &counter);
    return m->shownBoxAnswer;
  }
  const UINT set = r.type & MB_TYPEMASK;
  const long style = MessageBoxStyle(r.type);
  Impl::Native* owner = m->Find(r.owner);
  CWnd* ownerWnd = CWnd::FromHandle(r.owner);
  int res = wxID_CANCEL;
  if (!m->boxScripts.empty()) {
    // A test answers this box through its buttons: the toolkit's own box, whose buttons are
    // widgets, with the script run inside its modal loop once it is up.
    auto script = std::move(m->boxScripts.front());
    m->boxScripts.pop_front();
    wxGenericMessageDialog box(owner ? owner->win : nullptr, W(r.text), W(r.caption), style);
    if (set == MB_RETRYCANCEL) box.SetOKCancelLabels("&Retry", "Cancel");
    if (set == MB_ABORTRETRYIGNORE) box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    const std::string text = r.text;
    box.CallAfter([script, text] { script(text); });
    m->scriptedBox = &box;
    ui::detail::PushModal(ownerWnd ? ownerWnd : AfxGetMainWnd(), true);
    res = box.ShowModal();
    ui::detail::PopModal(ownerWnd ? ownerWnd : AfxGetMainWnd());
    m->scriptedBox = nullptr;
  } else {
    wxMessageDialog box(owner ? owner->win : nullptr, W(r.text), W(r.caption), style);
    if (set == MB_RETRYCANCEL) box.SetOKCancelLabels("&Retry", "Cancel");
    if (set == MB_ABORTRETRYIGNORE) box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    ui::detail::PushModal(ownerWnd ? ownerWnd : AfxGetMainWnd(), true);
    res = box.ShowModal();
    ui::detail::PopModal(ownerWnd ? ownerWnd : AfxGetMainWnd());
  }
  switch (res) {
    case wxID_OK: return set == MB_RETRYCANCEL ? IDRETRY : IDOK;
    case wxID_YES: return set == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
    case wxID_NO: return set == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
    default: return set == MB_ABORTRETRYIGNORE ? IDIGNORE : (set == MB_OK ? IDOK : IDCANCEL);
  }
}

namespace {
// The toolkit takes menu ids below 32767 only, while commands such as ID_HELP (57670) lie
// above it. Each command item is shown under its position in `commands` (plus
// kFirstMenuItemId) and the chosen one is mapped back to its command id.
constexpr int kFirstMenuItemId = 1;

// The virtual key of a key the toolkit parsed from a menu text; 0 for one we do not bind.
UINT AcceleratorKey(int code) {
  if (code >= 'A' && code <= 'Z') return static_cast<UINT>(code);
  if (code >= 'a' && code <= 'z') return static_cast<UINT>(code - 'a' + 'A');
  if (code >= '0' && code <= '9') return static_cast<UINT>(code);
  if (code >= WXK_F1 && code <= WXK_F12) return VK_F1 + static_cast<UINT>(code - WXK_F1);
  switch (code) {
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_BACK: return VK_BACK;
    case WXK_DELETE: return VK_DELETE;
    case WXK_INSERT: return VK_INSERT;
    case WXK_LEFT: return VK_LEFT;
    case WXK_RIGHT: return VK_RIGHT;
    case WXK_UP: return VK_UP;
    case WXK_DOWN: return VK_DOWN;
    default: return 0;
  }
}

// The text of a menu-bar item: the key named after its TAB is kept (and so bound by the
// toolkit) only when the accelerator table binds that key to the same command; other key
// names are dropped, so that a key the menu shows is the key the program obeys.
wxString MenuBarItemText(const CMenu::Item& item) {
  const wxString text = W(item.text);
  if (text.Find('\t') == wxNOT_FOUND) return text;
  wxLogNull quiet;  // a key name the toolkit does not know is simply dropped
  std::unique_ptr<wxAcceleratorEntry> parsed(wxAcceleratorEntry::Create(text));
  if (parsed) {
    const int flags = parsed->GetFlags();
    const UINT vk = AcceleratorKey(parsed->GetKeyCode());
    for (const Accelerator& a : ui::GetAccelerators())
      if (a.command == item.id && a.vk == vk && vk != 0 && a.ctrl == ((flags & wxACCEL_CTRL) != 0) &&
          a.shift == ((flags & wxACCEL_SHIFT) != 0) && a.alt == ((flags & wxACCEL_ALT) != 0))
        return text;
  }
  return text.BeforeFirst('\t');
}

void FillMenu(wxMenu& out, const CMenu& in, std::vector<UINT>& commands, bool menuBar = false) {
  for (auto& item : in.Items()) {
    if (item.flags & MF_SEPARATOR) {
      out.AppendSeparator();
    } else if ((item.flags & MF_POPUP) && item.sub) {
      auto* sub = new wxMenu;
      FillMenu(*sub, *item.sub, commands, menuBar);
      out.AppendSubMenu(sub, W(item.text));
    } else {
      const int shownId = kFirstMenuItemId + static_cast<int>(commands.size());
      commands.push_back(item.id);
      wxMenuItem* mi = out.Append(shownId, menuBar ? MenuBarItemText(item) : W(item.text), wxEmptyString,
                                  (item.flags & (MF_CHECKED | MF_CHECKABLE)) ? wxITEM_CHECK : wxITEM_NORMAL);
      if (item.flags & MF_CHECKED) mi->Check(true);
      if (item.flags & (MF_GRAYED | MF_DISABLED)) mi->Enable(false);
    }
  }
}
}  // namespace

namespace {
// The state of each command item of a menu bar, in FillMenu's order of ids.
void ApplyMenuState(wxMenuBar& bar, const CMenu& in, int* next) {
  for (auto& item : in.Items()) {
    if (item.flags & MF_SEPARATOR) continue;
    if ((item.flags & MF_POPUP) && item.sub) {
      ApplyMenuState(bar, *item.sub, next);
      continue;
    }
    const int id = (*next)++;
    wxMenuItem* mi = bar.FindItem(id);
    if (!mi) continue;
    mi->Enable(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (mi->IsCheckable()) mi->Check((item.flags & MF_CHECKED) != 0);
  }
}
}  // namespace

namespace {
// The toolkit's ids of a frame's toolbar buttons: kFirstToolId + the button's index.
constexpr int kFirstToolId = 20000;
constexpr int kMaxTools = 1000;

// The toolkit's own picture of each kind of toolbar button.
wxArtID ToolArt(const std::string& picture) {
  static const std::map<std::string, wxArtID> art = {
      {"new", wxART_NEW},          {"open", wxART_FILE_OPEN},      {"save", wxART_FILE_SAVE},
      {"cut", wxART_CUT},          {"copy", wxART_COPY},           {"paste", wxART_PASTE},
      {"first", wxART_GOTO_FIRST}, {"last", wxART_GOTO_LAST},      {"back", wxART_GO_BACK},
      {"forward", wxART_GO_FORWARD}, {"add", wxART_PLUS},          {"folder", wxART_NEW_DIR},
      {"find", wxART_FIND},        {"replace", wxART_FIND_AND_REPLACE}, {"home", wxART_GO_HOME},
      {"edit", wxART_EDIT},        {"about", wxART_INFORMATION},   {"help", wxART_HELP},
  };
  auto it = art.find(picture);
  return it != art.end() ? it->second : wxART_MISSING_IMAGE;
}

}  // namespace

UINT wxui::ToolCommand(HWND h, int toolkitId) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
  const int index = toolkitId - kFirstToolId;
  if (!frame || index < 0 || index >= static_cast<int>(frame->GetToolBar().size())) return 0;
  return frame->GetToolBar()[static_cast<size_t>(index)].id;
}

void WxUi::BindMdiFrame(wxFrame& f, HWND h) {
  Impl* impl = m.get();
  // A toolbar button: its command, as a menu's.
  f.Bind(
      wxEVT_TOOL,
      [h](wxCommandEvent& e) {
        if (const UINT command = wxui::ToolCommand(h, e.GetId()))
          if (CWnd* frame = CWnd::FromHandle(h)) frame->SendMessage(WM_COMMAND, command, 0);
      },
      kFirstToolId, kFirstToolId + kMaxTools - 1);
  // The toolkit asks for the buttons' state while idle: the update handlers answer.
  f.Bind(
      wxEVT_UPDATE_UI,
      [h](wxUpdateUIEvent& e) {
        auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
        const UINT command = wxui::ToolCommand(h, e.GetId());
        if (!frame || !command) return e.Skip();
        e.Enable(frame->IsToolButtonEnabled(command));
        if (e.IsCheckable()) e.Check(frame->IsToolButtonChecked(command));
      },
      kFirstToolId, kFirstToolId + kMaxTools - 1);
  // Files dropped from the desktop.
  f.DragAcceptFiles(true);
  f.Bind(wxEVT_DROP_FILES, [h](wxDropFilesEvent& e) {
    std::vector<std::string> paths;
    for (int i = 0; i < e.GetNumberOfFiles(); ++i) paths.push_back(N(e.GetFiles()[i]));
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h))) frame->OnDropFiles(paths);
  });
  // The pointer over a button (or off the buttons): the frame describes its command.
  f.Bind(wxEVT_TOOL_ENTER, [h](wxCommandEvent& e) {
    SendMessage(h, WM_SETMESSAGESTRING, wxui::ToolCommand(h, e.GetSelection()), 0);
  });
  f.Bind(wxEVT_MENU, [impl, h](wxCommandEvent& e) {
    auto it = impl->menuCommands.find(h);
    const int index = e.GetId() - kFirstMenuItemId;
    if (it == impl->menuCommands.end() || index < 0 || index >= static_cast<int>(it->second.size())) return e.Skip();
    const UINT command = it->second[static_cast<size_t>(index)];
    if (CWnd* frame = CWnd::FromHandle(h)) frame->SendMessage(WM_COMMAND, command, 0);
  });
  // A menu of the bar opens: each command shows the state its update handler gives now.
  f.Bind(wxEVT_MENU_OPEN, [h, &f](wxMenuEvent& e) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandle(h));
    if (frame && f.GetMenuBar()) {
      int next = kFirstMenuItemId;
      ApplyMenuState(*f.GetMenuBar(), frame->ShownMenuBar(), &next);
    }
    e.Skip();
  });
  // The keys of the accelerator table, wherever the keyboard is in the frame.
  f.Bind(wxEVT_CHAR_HOOK, [h](wxKeyEvent& e) {
    CWnd* frame = CWnd::FromHandle(h);
    const UINT vk = VirtualKey(e);
    if (frame && vk != 0 && ui::TranslateAcceleratorKey(*frame, vk, e.ControlDown(), e.ShiftDown(), e.AltDown())) return;
    e.Skip();
  });
}

void WxUi::MenuBarChanged(CWnd& w) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(&w);
  Impl::Native* n = m->Find(w.GetSafeHwnd());
  auto* f = n ? dynamic_cast<wxFrame*>(n->win) : nullptr;
  if (!frame || !f) return;
  const CMenu shown = frame->ShownMenuBar();
  std::vector<UINT>& commands = m->menuCommands[w.GetSafeHwnd()];
  commands.clear();
  auto* bar = new wxMenuBar;
  for (auto& item : shown.Items()) {
    if (!(item.flags & MF_POPUP) || !item.sub) continue;
    auto* menu = new wxMenu;
    FillMenu(*menu, *item.sub, commands, true);
    bar->Append(menu, W(item.text));
  }
  wxMenuBar* old = f->GetMenuBar();
  f->SetMenuBar(bar);
  delete old;
  // The client area shrank or grew by the bar: the frame lays itself out again.
  const wxSize client = f->GetClientSize();
  SendMessage(w.GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(client.x, client.y));
}

wxFrame* wxui::NativeFrame(WxUi::Impl& impl, const CWnd& w) {
  WxUi::Impl::Native* n = impl.Find(w.GetSafeHwnd());
  return n ? dynamic_cast<wxFrame*>(n->win) : nullptr;
}

void WxUi::ToolBarChanged(CWnd& w) {
  auto* frame = dynamic_cast<CMDIFrameWnd*>(&w);
  wxFrame* f = wxui::NativeFrame(*m, w);
  if (!frame || !f) return;
  if (wxToolBar* old = f->GetToolBar()) {
    f->SetToolBar(nullptr);
    old->Destroy();
  }
  if (frame->IsToolBarVisible()) {
    wxToolBar* bar = f->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    bar->SetToolBitmapSize(wxSize(16, 16));
    const std::vector<ToolButton>& buttons = frame->GetToolBar();
    for (size_t i = 0; i < buttons.size() && i < size_t(kMaxTools); ++i) {
      const ToolButton& b = buttons[i];
      if (b.id == 0) {
        bar->AddSeparator();
        continue;
      }
      // A button whose command carries a check mark stays down while it is set.
      const bool check = frame->IsToolButtonChecked(b.id);
      CCmdUI state(b.id);
      const bool checkable = frame->OnUpdateCmdUI(state) && state.m_bCheckable;
      bar->AddTool(kFirstToolId + static_cast<int>(i), W(b.tip),
                   wxArtProvider::GetBitmap(ToolArt(b.picture), wxART_TOOLBAR, wxSize(16, 16)), W(b.tip),
                   checkable ? wxITEM_CHECK : wxITEM_NORMAL);
      if (checkable) bar->ToggleTool(kFirstToolId + static_cast<int>(i), check);
      bar->EnableTool(kFirstToolId + static_cast<int>(i), frame->IsToolButtonEnabled(b.id));
    }
    bar->Realize();
  }
  // The client area shrank or grew by the bar: the frame lays itself out again.
  const wxSize client = f->GetClientSize();
  SendMessage(w.GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(client.x, client.y));
}

UINT WxUi::TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner) {
  if (!m->ready) return 0;
  Impl::Native* n = owner ? m->Find(owner->GetSafeHwnd()) : nullptr;
  wxWindow* win = n ? n->win : wxTheApp->GetTopWindow();
  if (!win) return 0;
  wxMenu wm;
  std::vector<UINT> commands;
  FillMenu(wm, menu, commands);
  // A test's script runs once the menu is up (the toolkit's popup runs its own loop).
  std::unique_ptr<wxTimer> scriptTimer;
  if (!m->modalScripts.empty() && owner) {
    auto script = std::move(m->modalScripts.front());
    m->modalScripts.pop_front();
    const HWND h = owner->GetSafeHwnd();
    scriptTimer = std::make_unique<wxTimer>();
    scriptTimer->Bind(wxEVT_TIMER, [h, script](wxTimerEvent&) {
      if (CWnd* w = CWnd::FromHandle(h)) script(*w);
    });
    scriptTimer->StartOnce(200);
  }
  const int chosen = win->GetPopupMenuSelectionFromUser(wm, win->ScreenToClient(wxPoint(x, y)));
  const int index = chosen - kFirstMenuItemId;
  if (chosen == wxID_NONE || index < 0 || index >= static_cast<int>(commands.size())) return 0;
  return commands[static_cast<size_t>(index)];
}

std::optional<std::string> WxUi::FileDialog(const ui::FileDialogRequest& r) {
  if (!m->ready) return std::nullopt;
  m->fileRequests.push_back(r);
  if (!m->fileAnswers.empty()) {
    std::optional<std::string> answer = std::move(m->fileAnswers.front());
    m->fileAnswers.pop_front();
    return answer;
  }
  // "Text (*.txt)|*.txt|All (*.*)|*.*||" is already wx's wildcard form once the closing bars go.
  std::string filter = r.filter;
  while (!filter.empty() && filter.back() == '|') filter.pop_back();
  long style = r.open ? wxFD_OPEN : wxFD_SAVE;
  if (r.open && (r.flags & 0x1000)) style |= wxFD_FILE_MUST_EXIST;
  if (!r.open && (r.flags & 0x2)) style |= wxFD_OVERWRITE_PROMPT;
  Impl::Native* owner = m->Find(r.owner);
  wxFileDialog d(owner ? owner->win : nullptr, W(r.title.empty() ? (r.open ? "Open" : "Save As") : r.title),
                 W(r.initialDir), W(r.fileName), filter.empty() ? wxString("*") : W(filter), style);
  if (d.ShowModal() != wxID_OK) return std::nullopt;
  return N(d.GetPath());
}

std::optional<std::string> WxUi::DirectoryDialog(const std::string& title, const std::string& start, HWND owner) {
  if (!m->ready) return std::nullopt;
  Impl::Native* o = m->Find(owner);
  wxDirDialog d(o ? o->win : nullptr, W(title.empty() ? "Choose a folder" : title), W(start));
  if (d.ShowModal() != wxID_OK) return std::nullopt;
  return N(d.GetPath());
}

ui::PrintResult WxUi::Print(const ui::PrintRequest& r, const ui::PageMaker& pages) {
  if (!m->ready) return ui::PrintResult::Cancelled;
  m->printRequests.push_back(r);
  if (!m->printAnswers.empty()) {
    const std::optional<ui::PrinterChoice> printer = m->printAnswers.front();
    m->printAnswers.pop_front();
    if (!printer) return ui::PrintResult::Cancelled;
    std::optional<std::vector<ui::PrintedPage>> made = pages ? pages(*printer) : std::nullopt;
    if (!made) return ui::PrintResult::Failed;
    m->printed.push_back({r.document, std::move(*made)});
    return ui::PrintResult::Printed;
  }
  Impl::Native* owner = m->Find(r.owner);
  CWnd* ownerWnd = CWnd::FromHandle(r.owner);
  // A test's script runs once the dialog is up (the toolkit's dialog runs its own loop).
  std::unique_ptr<wxTimer> scriptTimer;
  if (!m->modalScripts.empty() && ownerWnd) {
    auto script = std::move(m->modalScripts.front());
    m->modalScripts.pop_front();
    const HWND h = r.owner;
    scriptTimer = std::make_unique<wxTimer>();
    scriptTimer->Bind(wxEVT_TIMER, [h, script](wxTimerEvent&) {
      if (CWnd* w = CWnd::FromHandle(h)) script(*w);
    });
    scriptTimer->StartOnce(200);
  }
  ui::detail::PushModal(ownerWnd ? ownerWnd : AfxGetMainWnd(), true);
  const ui::PrintResult result = ui::wxprint::PrintWithDialog(owner ? owner->win : nullptr, r, pages);
  ui::detail::PopModal(ownerWnd ? ownerWnd : AfxGetMainWnd());
  return result;
}

void WxUi::OpenHelpPage(const std::string& path) {
  if (m->ready) wxLaunchDefaultBrowser(wxString("file://") + W(path));
}

int WxUi::RunApplication(CWinApp& app) {
  if (!m->ready) return -1;
  if (!app.InitInstance()) return app.ExitInstance();
  if (!ui::QuitRequested()) {
    if (!wxTheApp->GetTopWindow()) wxTheApp->SetExitOnFrameDelete(false);
    wxTheApp->OnRun();
  }
  int code = 0;
  ui::QuitRequested(&code);
  ui::ClearQuit();
  app.m_exitCode = code;
  return app.ExitInstance();
}

void WxUi::PaintImage(CWnd& wnd, int ctrlId, const ui::ImageView& image, const RECT& src, int x, int y) {
  Impl::Native* n = m->Find(wnd.GetSafeHwnd());
  if (!n) return;
  wxWindow* target = n->win;
  if (ctrlId != 0) {
    auto it = n->controls.find(ctrlId);
    target = it == n->controls.end() ? nullptr : it->second.widget;
  }
  if (!target || !target->IsShownOnScreen()) return;
  std::unique_ptr<wxClientDC> own;
  wxWindowDC* dc = PaintScope::win == target ? PaintScope::dc : nullptr;
  if (!dc) {
    own = std::make_unique<wxClientDC>(target);
    dc = own.get();
  }
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(*dc));
  auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  if (!cr) return;
  // The presenter's persistent surface when there is one; otherwise a surface header over
  // the caller's pixels (no copy).
  cairo_surface_t* surface = static_cast<cairo_surface_t*>(image.cairo);
  cairo_surface_t* wrapped = nullptr;
  if (!surface) {
    wrapped = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels)), CAIRO_FORMAT_RGB24, image.width,
        image.height, image.stride);
    surface = wrapped;
  }
  cairo_save(cr);
  cairo_rectangle(cr, x, y, src.right - src.left, src.bottom - src.top);
  cairo_clip(cr);
  cairo_set_source_surface(cr, surface, x - src.left, y - src.top);
  cairo_paint(cr);
  cairo_restore(cr);
  if (wrapped) cairo_surface_destroy(wrapped);
}
