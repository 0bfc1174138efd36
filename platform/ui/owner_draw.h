// Owner-drawn controls of dialogs: list boxes whose rows, and buttons whose faces, the
// owner draws into a device context it is handed, and bitmap button windows that show one of
// four pictures (up, down, focused, disabled).
//
// An owner-drawn list (Control::ListBox with Style::OwnerDraw) asks its dialog for the row
// height once, with WM_MEASUREITEM, when the dialog is created; every row shown is then
// drawn by WM_DRAWITEM (wParam the control id, lParam a DRAWITEMSTRUCT*) into the DC of the
// list, in the list's client coordinates. An owner-drawn button (Control::Button with
// Style::OwnerDraw) is drawn the same way, pressed (ODS_SELECTED), focused or disabled.
//
//   BindMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM l) -> LRESULT {
//     auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
//     if (id != kList || !dis) return 0;
//     CDC* dc = CDC::FromHandle(dis->hDC);
//     dc->FillSolidRect(dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(128, 128, 128) : RGB(192, 192, 192));
//     return 1;
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

// Owner-draw control types, actions and states.
inline constexpr UINT ODT_LISTBOX = 2, ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10;
// Stock objects.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4;

// A solid brush of that colour (brushes are never freed: they are values).
HBRUSH CreateSolidBrush(COLORREF colour);
// The stock brushes: white, light grey (192), grey (128), dark grey (64), black.
HBRUSH GetStockObject(int object);
// The colour a brush paints; false for no brush.
bool GetBrushColour(HBRUSH brush, COLORREF* colour);

// A picture for a bitmap button or a DC: 0x00RRGGBB pixels, rows top first.
class CBitmap {
 public:
  // Through the installed bitmap loader (ui::SetBitmapLoader); a numeric id is looked up
  // as "#<id>". False (and the bitmap empty) when there is no such picture.
  bool LoadBitmap(const std::string& name);
  bool IsLoaded() const { return m_width > 0 && m_height > 0; }
  void SetPixels(int width, int height, std::vector<uint32_t> pixels);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  ui::ImageView View() const;

 private:
  int m_width = 0, m_height = 0;
  std::vector<uint32_t> m_pixels;
};

// A device context over a rectangle of a window: drawing coordinates are the window's
// client coordinates, and what falls outside the rectangle is clipped. Its background
// colour starts white, as Windows starts it; an owner answering WM_CTLCOLOR sets it.
class CDC {
 public:
  explicit CDC(const RECT& area);
  ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  static CDC* FromHandle(CDC* dc) { return dc; }

  const RECT& Area() const { return m_area; }
  // The pixels (0x00RRGGBB), the area's top left first.
  ui::ImageView View() const;

  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_bk; }
  // Whether the background colour was set since the DC was made.
  bool BkColourSet() const { return m_bkSet; }

  void FillSolidRect(const RECT& r, COLORREF colour);
  // A picture with its top left at (x, y), or stretched into r.
  void DrawBitmap(const CBitmap& bitmap, int x, int y);
  void StretchImage(const ui::ImageView& image, const RECT& r);

 private:
  RECT m_area;
  void* m_surface = nullptr;  // cairo_surface_t*
  void* m_cr = nullptr;       // cairo_t*
  COLORREF m_bk = RGB(255, 255, 255);
  bool m_bkSet = false;
};

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem = 0;  // the dialog
  CDC* hDC = nullptr;
  RECT rcItem{};
  uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  uintptr_t itemData = 0;
};

// A bitmap button that is a child window of its own, for windows that are not dialogs (a
// view's buttons): the same four pictures, drawn at its top left over the button face; a
// left click released on it sends WM_COMMAND (its id, BN_CLICKED) to its parent. A
// disabled button shows its disabled picture and takes no clicks.
class CBitmapButtonWnd : public CWnd {
 public:
  CBitmapButtonWnd();
  bool Create(const std::string& caption, const RECT& rect, CWnd* parent, UINT id);
  bool LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
  bool LoadBitmaps(const std::string& up, const std::string& down = {}, const std::string& focus = {},
                   const std::string& disabled = {});
  UINT GetDlgCtrlID() const { return m_id; }
  bool IsPressed() const { return m_pressed; }
  // The picture shown now.
  const CBitmap& CurrentPicture() const;

  CBitmap m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled;

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnLButtonDown(WPARAM, LPARAM);
  LRESULT OnMouseMove(WPARAM, LPARAM);
  LRESULT OnLButtonUp(WPARAM, LPARAM);
  bool Inside(LPARAM l) const;
  UINT m_id = 0;
  bool m_pressed = false;
  bool m_tracking = false;
};

namespace ui {

// The picture of a set of four (up, down, focused, disabled) for a state (ODS_ flags); a
// missing down, focused or disabled picture gives the up one.
const CBitmap& PictureForState(const CBitmap& up, const CBitmap& down, const CBitmap& focus, const CBitmap& disabled,
                               UINT state);

// The pictures of bitmap buttons and CBitmap come from the layer above through this.
using BitmapLoader = std::function<bool(const std::string& name, CBitmap& out)>;
void SetBitmapLoader(BitmapLoader loader);

// The default row height of an owner-drawn list: the character height of the dialog font
// (8-point MS Sans Serif).
inline constexpr int kDefaultItemHeight = 13;

// Sends WM_MEASUREITEM for every owner-drawn list of the dialog (when it is created).
void MeasureOwnerDrawLists(CDialog& dlg);
// Draws one row of an owner-drawn list into dc (rect in the list's client coordinates);
// false for a row that does not exist.
bool DrawListItem(CDialog& dlg, int id, int index, CDC& dc, const RECT& rect, UINT state, UINT action = ODA_DRAWENTIRE);
// Paints a whole owner-drawn control of the given client size: the background in the
// control's colours (WM_CTLCOLOR), then the face of a button (pressed: ODS_SELECTED) or
// the list's rows from its top index. Null for a control that is not owner-drawn.
std::unique_ptr<CDC> PaintOwnerDrawControl(CDialog& dlg, int id, int width, int height, bool focused = false,
                                           bool pressed = false);

}  // namespace ui
