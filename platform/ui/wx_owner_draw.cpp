// wxWidgets headers first: they define macros (TRUE, FALSE) our headers never use.
#include <wx/wx.h>
#include <wx/dcclient.h>
#include <wx/vlbox.h>

#include "platform/ui/wx_owner_draw.h"

#include "platform/ui/control_colours.h"
#include "platform/ui/input.h"
#include "platform/ui/owner_draw.h"

namespace wxui {

namespace {

CDialog* DialogOf(HWND h) { return dynamic_cast<CDialog*>(CWnd::FromHandle(h)); }

wxColour Colour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Copies a DC's pixels to a wx DC with its area's top left at (x, y).
void Blit(wxDC& to, const CDC& from, int x, int y) {
  const ui::ImageView v = from.View();
  if (!v.pixels || v.width <= 0 || v.height <= 0) return;
  wxImage image(v.width, v.height, false);
  unsigned char* rgb = image.GetData();
  for (int row = 0; row < v.height; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(v.pixels) + row * v.stride);
    for (int col = 0; col < v.width; ++col, rgb += 3) {
      rgb[0] = static_cast<unsigned char>(line[col] >> 16);
      rgb[1] = static_cast<unsigned char>(line[col] >> 8);
      rgb[2] = static_cast<unsigned char>(line[col]);
    }
  }
  to.DrawBitmap(wxBitmap(image), x, y, false);
}

class OwnerDrawList : public wxVListBox {
 public:
  OwnerDrawList(wxWindow* parent, HWND dlg, int id, const int* syncing)
      : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(200, 90), wxBORDER_SUNKEN),
        m_dlg(dlg), m_id(id), m_syncing(syncing) {
    Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
      if (*m_syncing) return;
      if (CDialog* d = DialogOf(m_dlg)) ui::input::Select(*d, m_id, e.GetSelection());
    });
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) {
      if (*m_syncing) return;
      if (CDialog* d = DialogOf(m_dlg)) ui::input::DoubleClick(*d, m_id, e.GetSelection());
    });
  }
  void Sync(const ControlState& c) {
    const size_t count = c.items.size();
    const int height = c.itemHeight > 0 ? c.itemHeight : ui::kDefaultItemHeight;
    if (GetItemCount() != count || height != m_height) {
      m_height = height;
      SetItemCount(count);
    }
    SetSelection(c.curSel >= 0 && static_cast<size_t>(c.curSel) < count ? c.curSel : wxNOT_FOUND);
    if (c.topIndex != m_top && c.topIndex >= 0 && static_cast<size_t>(c.topIndex) < count) ScrollToRow(c.topIndex);
    m_top = c.topIndex;
    RefreshAll();
  }

 protected:
  wxCoord OnMeasureItem(size_t) const override { return m_height; }
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    CDialog* d = DialogOf(m_dlg);
    if (!d) return;
    CDC item(RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
    // The list's colours are set on the DC and its brush fills the row, as an erased list would show.
    COLORREF back = RGB(255, 255, 255);
    GetBrushColour(ui::QueryControlColours(*d, m_id, item), &back);
    item.FillSolidRect(item.Area(), back);
    UINT state = IsSelected(n) ? ODS_SELECTED : 0;
    if (HasFocus() && static_cast<int>(n) == GetSelection()) state |= ODS_FOCUS;
    ui::DrawListItem(*d, m_id, static_cast<int>(n), item, item.Area(), state);
    Blit(dc, item, rect.x, rect.y);
  }

 private:
  HWND m_dlg;
  int m_id;
  const int* m_syncing;
  int m_height = ui::kDefaultItemHeight;
  int m_top = 0;
};

class OwnerDrawButton : public wxControl {
 public:
  OwnerDrawButton(wxWindow* parent, HWND dlg, int id, const int* syncing)
      : wxControl(parent, wxID_ANY, wxDefaultPosition, wxSize(28, 24), wxBORDER_NONE | wxWANTS_CHARS),
        m_dlg(dlg), m_id(id), m_syncing(syncing) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      CDialog* d = DialogOf(m_dlg);
      const wxSize size = GetClientSize();
      auto face = d ? ui::PaintOwnerDrawControl(*d, m_id, size.x, size.y, HasFocus(), m_pressed) : nullptr;
      if (face) Blit(dc, *face, 0, 0);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      SetFocus();
      if (!HasCapture()) CaptureMouse();
      m_pressed = true;
      Refresh();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (!HasCapture()) return;
      const bool inside = GetClientRect().Contains(e.GetPosition());
      if (inside != m_pressed) {
        m_pressed = inside;
        Refresh();
      }
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
      if (!HasCapture()) return;
      ReleaseMouse();
      const bool click = GetClientRect().Contains(e.GetPosition());
      m_pressed = false;
      Refresh();
      if (click) Click();  // last: the click may end the dialog
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
      m_pressed = false;
      Refresh();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_SPACE) Click();
      else e.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
  }
  bool AcceptsFocus() const override { return IsEnabled(); }

 private:
  void Click() {
    if (*m_syncing) return;
    if (CDialog* d = DialogOf(m_dlg)) ui::input::Click(*d, m_id);
  }
  HWND m_dlg;
  int m_id;
  const int* m_syncing;
  bool m_pressed = false;
};

}  // namespace

wxWindow* MakeOwnerDrawList(wxWindow* parent, HWND dlg, int id, const int* syncing) {
  return new OwnerDrawList(parent, dlg, id, syncing);
}

void SyncOwnerDrawList(wxWindow* list, const ControlState& c) {
  if (auto* l = dynamic_cast<OwnerDrawList*>(list)) l->Sync(c);
}

wxWindow* MakeOwnerDrawButton(wxWindow* parent, HWND dlg, int id, const int* syncing) {
  return new OwnerDrawButton(parent, dlg, id, syncing);
}

void ApplyControlColours(wxWindow* widget, CDialog& dlg, int id) {
  if (!widget) return;
  const ui::ControlColours c = ui::QueryControlColours(dlg, id);
  bool changed = false;
  if (c.hasText) {
    if (!widget->UseForegroundColour() || widget->GetForegroundColour() != Colour(c.text)) {
      widget->SetForegroundColour(Colour(c.text));
      changed = true;
    }
  } else if (widget->UseForegroundColour()) {
    widget->SetForegroundColour(wxNullColour);
    changed = true;
  }
  if (c.hasBackground) {
    if (!widget->UseBackgroundColour() || widget->GetBackgroundColour() != Colour(c.background)) {
      widget->SetBackgroundColour(Colour(c.background));
      changed = true;
    }
  } else if (widget->UseBackgroundColour()) {
    widget->SetBackgroundColour(wxNullColour);
    changed = true;
  }
  if (changed) widget->Refresh();
}

}  // namespace wxui
