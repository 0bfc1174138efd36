// wxWidgets headers first: they define macros (TRUE, FALSE) our headers never use.
#include <wx/wx.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/vlbox.h>

#include "platform/ui/wx_owner_draw.h"

#include "platform/ui/control_colours.h"
#include "platform/ui/input.h"
#include "platform/ui/owner_draw.h"

namespace wxui {

namespace {

// Draws list rows and button faces that the dialog paints itself, and sends the user's selections
// and clicks back into the dialog. Going out, the dialog paints into a memory CDC, and Blit copies
// its pixels to the wx paint DC. Coming in, the widgets call ui::input with the dialog and control
// id. Widgets keep the dialog's handle and look the dialog up at each use, so a handle that no
// longer resolves makes the event do nothing. They share the caller's syncing counter: while it is
// nonzero, list events and button clicks are dropped.
CDialog* DialogOf(HWND h) { return dynamic_cast<CDialog*>(CWnd::FromHandle(h)); }

wxColour Colour(COLORREF c) { return wxColour(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Copies a DC's pixels to a wx DC with its area's top left at (x, y).
void Blit(wxDC& to, const CDC& from, int x, int y) {
  const ui::ImageView v = from.View();
  // An empty view draws nothing; the size is also used below to allocate the image, so it must be
  // positive.
  if (!v.pixels || v.width <= 0 || v.height <= 0) return;
  wxImage image(v.width, v.height, false);
  unsigned char* rgb = image.GetData();
  for (int row = 0; row < v.height; ++row) {
    // The stride counts bytes, so the row offset is added to a byte pointer before the cast to
    // 32-bit pixels.
    const auto* line = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(v.pixels) + row * v.stride);
    for (int col = 0; col < v.width; ++col, rgb += 3) {
      // Each pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while wxImage
      // wants the bytes R, G, B: 0x00FF8000 becomes 255, 128, 0. The top byte is ignored.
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
  // Brings the widget in line with the control's state. The height is stored before SetItemCount
  // because OnMeasureItem answers with it, and a changed height alone also resets the count so
  // that the rows are measured again.
  void Sync(const ControlState& c) {
    const size_t count = c.items.size();
    const int height = c.itemHeight > 0 ? c.itemHeight : ui::kDefaultItemHeight;
    if (GetItemCount() != count || height != m_height) {
      m_height = height;
      SetItemCount(count);
    }
    // A selection outside the items clears the highlight: with 3 items, curSel 3 or -1 gives
    // wxNOT_FOUND.
    SetSelection(c.curSel >= 0 && static_cast<size_t>(c.curSel) < count ? c.curSel : wxNOT_FOUND);
    // Scrolls only when topIndex differs from the one last synced, so a sync for another reason
    // leaves the user's own scrolling alone.
    if (c.topIndex != m_top && c.topIndex >= 0 && static_cast<size_t>(c.topIndex) < count) ScrollToRow(c.topIndex);
    m_top = c.topIndex;
    // Item contents can change while their count stays the same, so the rows are repainted on
    // every sync.
    RefreshAll();
  }

 protected:
  wxCoord OnMeasureItem(size_t) const override { return m_height; }
  // Left empty because OnDrawItem fills the whole row, selection included.
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    CDialog* d = DialogOf(m_dlg);
    if (!d) return;
    // The memory DC covers the row's own rectangle in list coordinates, so the dialog draws at the
    // row's real position and Blit puts the result back at the same corner.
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

// A push button of our own: pressed while the left button is held on it, clicked by a
// release on it, by the space key, or by a button event sent to it.
class PushButton : public wxControl {
 public:
  PushButton(wxWindow* parent, HWND dlg, int id, const int* syncing, const wxString& label = {})
      : wxControl(parent, wxID_ANY, wxDefaultPosition, wxSize(28, 24), wxBORDER_NONE | wxWANTS_CHARS),
        m_dlg(dlg), m_id(id), m_syncing(syncing) {
    wxControl::SetLabel(label);
    // Tells wx not to erase the background before a paint event, which avoids flicker; Paint
    // supplies the pixels.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      Paint(dc, m_pressed);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      SetFocus();
      // With the mouse captured, moves and the release reach the button even when the pointer has
      // left it.
      if (!HasCapture()) CaptureMouse();
      m_pressed = true;
      Refresh();
    });
    // wx reports the second press of a quick pair as a double click instead of a left down, so
    // without this handler every second fast click would be lost.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
      if (!HasCapture()) CaptureMouse();
      m_pressed = true;
      Refresh();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (!HasCapture()) return;
      // Dragging off the button raises it and dragging back presses it again, while the capture
      // stays.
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
    // wx requires a window that captures the mouse to handle losing it. The press is abandoned:
    // HasCapture is then false, so a later release does not click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
      m_pressed = false;
      Refresh();
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_SPACE) Click();
      else e.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Click(); });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
  }
  bool AcceptsFocus() const override { return IsEnabled(); }
  void SetLabel(const wxString& label) override {
    if (label == GetLabel()) return;
    wxControl::SetLabel(label);
    Refresh();
  }

 protected:
  virtual void Paint(wxDC& dc, bool pressed) = 0;
  HWND m_dlg;
  int m_id;

 private:
  void Click() {
    // Every way of clicking ends here, so one test covers mouse, space key and button events.
    if (*m_syncing || !IsEnabled()) return;
    if (CDialog* d = DialogOf(m_dlg)) ui::input::Click(*d, m_id);
  }
  const int* m_syncing;
  bool m_pressed = false;
};

// The face drawn by the dialog (WM_DRAWITEM), or by the bitmap button attached to it.
class OwnerDrawButton : public PushButton {
 public:
  using PushButton::PushButton;

 protected:
  void Paint(wxDC& dc, bool pressed) override {
    CDialog* d = DialogOf(m_dlg);
    const wxSize size = GetClientSize();
    auto face = d ? ui::PaintOwnerDrawControl(*d, m_id, size.x, size.y, HasFocus(), pressed) : nullptr;
    if (face) Blit(dc, *face, 0, 0);
  }
};

// The toolkit's button face with its label centred, without the toolkit's padding: a
// template button too small for that padding still shows its text.
class CompactButton : public PushButton {
 public:
  using PushButton::PushButton;

 protected:
  void Paint(wxDC& dc, bool pressed) override {
    const wxRect r = GetClientRect();
    // The parent's colour goes down first, as a native face may leave its corners uncovered.
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    int flags = 0;
    if (pressed) flags |= wxCONTROL_PRESSED;
    if (HasFocus()) flags |= wxCONTROL_FOCUSED;
    if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawPushButton(this, dc, r, flags);
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    wxRect text = r;
    if (pressed) text.Offset(1, 1);
    // The label keeps its mnemonic mark, which is stripped for drawing: "&Close" shows as "Close".
    dc.DrawLabel(wxControl::RemoveMnemonics(GetLabel()), text, wxALIGN_CENTRE);
  }
};

}  // namespace

// The parent window owns the new widget and deletes it. The syncing pointer is read at each event,
// so the counter must outlive the widget.
wxWindow* MakeOwnerDrawList(wxWindow* parent, HWND dlg, int id, const int* syncing) {
  return new OwnerDrawList(parent, dlg, id, syncing);
}

void SyncOwnerDrawList(wxWindow* list, const ControlState& c) {
  if (auto* l = dynamic_cast<OwnerDrawList*>(list)) l->Sync(c);
}

wxWindow* MakeOwnerDrawButton(wxWindow* parent, HWND dlg, int id, const int* syncing) {
  return new OwnerDrawButton(parent, dlg, id, syncing);
}

// Label, font, enabled and shown state are copied before the old button is destroyed. Position and
// size are not: the new button starts at 28 by 24 and the caller places it. The caller must use
// the returned pointer from then on.
wxWindow* ReplaceWithCompactButton(wxWindow* button, HWND dlg, int id, const int* syncing) {
  auto* b = new CompactButton(button->GetParent(), dlg, id, syncing, button->GetLabel());
  b->SetFont(button->GetFont());
  b->Enable(button->IsEnabled());
  b->Show(button->IsShown());
  button->Destroy();
  return b;
}

void ApplyControlColours(wxWindow* widget, CDialog& dlg, int id) {
  if (!widget) return;
  const ui::ControlColours c = ui::QueryControlColours(dlg, id);
  bool changed = false;
  if (c.hasBackground) {
    // Setting the colour only when it differs spares a repaint on repeated calls.
    if (!widget->UseBackgroundColour() || widget->GetBackgroundColour() != Colour(c.background)) {
      widget->SetBackgroundColour(Colour(c.background));
      changed = true;
    }
  } else if (widget->UseBackgroundColour()) {
    // The null colour drops the widget's own background, after which UseBackgroundColour is false
    // and the next call changes nothing.
    widget->SetBackgroundColour(wxNullColour);
    changed = true;
  }
  if (changed) widget->Refresh();
}

}  // namespace wxui
