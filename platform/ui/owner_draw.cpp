/*
 * Gives owner-drawn controls an off-screen surface to draw on and supplies the brushes, bitmaps
 * and bitmap buttons that go with it. A paint request creates a CDC over a cairo image, the
 * dialog's handlers or a button's own code draw into it, and the finished pixels are handed on as
 * an ImageView. Views borrow their pixels, so the CDC or CBitmap behind one must outlive it.
 * Bitmaps come from one process-wide loader, which has to be installed before any LoadBitmap call
 * can succeed. Messages to the dialog run owner code, so controls are looked up again afterwards.
 */
#include "platform/ui/owner_draw.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/control_colours.h"

// ---- brushes ----

namespace {

// A brush is its colour with a marker bit, so that black is a brush too.
constexpr HBRUSH kBrushBit = 0x01000000u;

// Indexed directly by the stock object number, so the order must match WHITE_BRUSH (0) to
// BLACK_BRUSH (4).
constexpr COLORREF kStockColours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                      RGB(0, 0, 0)};

// A function-local static is built on first use, so a loader can be installed even while other
// globals are still being initialised.
ui::BitmapLoader& Loader() {
  static ui::BitmapLoader loader;
  return loader;
}

void SetSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

}  // namespace

// Black gives 0x01000000 and light grey 0x01C0C0C0. The mask keeps stray high bits of the colour
// out of the marker.
HBRUSH CreateSolidBrush(COLORREF colour) { return kBrushBit | (colour & 0xFFFFFF); }

// An unknown number gives 0, which lacks the marker bit and so reads as no brush in
// GetBrushColour.
HBRUSH GetStockObject(int object) {
  if (object < 0 || object >= static_cast<int>(std::size(kStockColours))) return 0;
  return CreateSolidBrush(kStockColours[object]);
}

// On false the output is left untouched, so a caller can preset a default colour, as
// PaintOwnerDrawControl does.
bool GetBrushColour(HBRUSH brush, COLORREF* colour) {
  if (!(brush & kBrushBit)) return false;
  if (colour) *colour = brush & 0xFFFFFF;
  return true;
}

// ---- CBitmap ----

bool CBitmap::LoadBitmap(const std::string& name) {
  // The old picture goes first, so a failed load never leaves the previous one showing.
  SetPixels(0, 0, {});
  if (name.empty() || !Loader()) return false;
  CBitmap loaded;
  // Loading goes into a temporary, so whatever a failing loader has already written is thrown
  // away.
  if (!Loader()(name, loaded) || !loaded.IsLoaded()) return false;
  *this = std::move(loaded);
  return true;
}

void CBitmap::SetPixels(int width, int height, std::vector<uint32_t> pixels) {
  // A 2 by 3 picture needs exactly 6 pixels; any mismatch empties the bitmap, so drawing code can
  // rely on the buffer matching its size. Widening before the multiplication keeps large sizes
  // from overflowing int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    m_width = m_height = 0;
    m_pixels.clear();
    return;
  }
  m_width = width;
  m_height = height;
  m_pixels = std::move(pixels);
}

ui::ImageView CBitmap::View() const {
  ui::ImageView v;
  v.pixels = m_pixels.data();
  v.width = m_width;
  v.height = m_height;
  // The stride is in bytes, four for each pixel, with no padding between rows.
  v.stride = m_width * 4;
  return v;
}

// ---- CDC ----

CDC::CDC(const RECT& area) : m_area(area) {
  // An empty or inverted area still gets a 1 by 1 surface, and m_area is adjusted to match it.
  const int w = std::max(1, area.right - area.left), h = std::max(1, area.bottom - area.top);
  m_area.right = m_area.left + w;
  m_area.bottom = m_area.top + h;
  auto* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Shifts client coordinates onto the surface: for an area from (10, 20) to (110, 70) the surface
  // is 100 by 50, and drawing at (10, 20) lands on its first pixel.
  cairo_surface_set_device_offset(s, -area.left, -area.top);
  m_surface = s;
  m_cr = cairo_create(s);
  auto* cr = static_cast<cairo_t*>(m_cr);
  // A new DC shows white, as a cleared window would.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Without antialiasing, filled edges stay hard and do not blend with the neighbouring pixels.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

CDC::~CDC() {
  cairo_destroy(static_cast<cairo_t*>(m_cr));
  cairo_surface_destroy(static_cast<cairo_surface_t*>(m_surface));
}

ui::ImageView CDC::View() const {
  auto* s = static_cast<cairo_surface_t*>(m_surface);
  // Cairo may hold back drawing, so the surface must be flushed before its memory is read
  // directly.
  cairo_surface_flush(s);
  ui::ImageView v;
  v.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  v.width = cairo_image_surface_get_width(s);
  v.height = cairo_image_surface_get_height(s);
  v.stride = cairo_image_surface_get_stride(s);
  v.cairo = s;
  return v;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
  // After the swap the parameter holds the previous colour, which is what gets returned. m_bkSet
  // turns true even if the new colour equals the old one.
  std::swap(m_bk, colour);
  m_bkSet = true;
  return colour;
}

void CDC::FillSolidRect(const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  auto* cr = static_cast<cairo_t*>(m_cr);
  SetSource(cr, colour);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

void CDC::StretchImage(const ui::ImageView& image, const RECT& r) {
  if (!image.pixels || image.width <= 0 || image.height <= 0 || r.right <= r.left || r.bottom <= r.top) return;
  // Wraps the caller's pixels without copying them. The const_cast only satisfies cairo's
  // signature, as the surface is used purely as a source.
  auto* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels)), CAIRO_FORMAT_RGB24, image.width,
      image.height, image.stride);
  auto* cr = static_cast<cairo_t*>(m_cr);
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
  // The translation must come before the scale, or the offset would be scaled too. A picture 16
  // wide in a rectangle 32 wide is scaled by 2.
  cairo_translate(cr, r.left, r.top);
  cairo_scale(cr, static_cast<double>(r.right - r.left) / image.width,
              static_cast<double>(r.bottom - r.top) / image.height);
  cairo_set_source_surface(cr, src, 0, 0);
  // The filter belongs to the current source pattern, so it can be set only after the source.
  // Nearest keeps enlarged pixels sharp.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  // Restoring drops the clip, the transform and the source, so later drawing is in client
  // coordinates again.
  cairo_restore(cr);
  cairo_surface_destroy(src);
}

void CDC::DrawBitmap(const CBitmap& bitmap, int x, int y) {
  if (!bitmap.IsLoaded()) return;
  StretchImage(bitmap.View(), RECT{x, y, x + bitmap.Width(), y + bitmap.Height()});
}

// ---- CBitmapButtonWnd ----

CBitmapButtonWnd::CBitmapButtonWnd() {
  BindMessage(WM_PAINT, &CBitmapButtonWnd::OnPaint);
  BindMessage(WM_LBUTTONDOWN, &CBitmapButtonWnd::OnLButtonDown);
  // The second press of a fast double click arrives as this message; without the binding that
  // click would be lost.
  BindMessage(WM_LBUTTONDBLCLK, &CBitmapButtonWnd::OnLButtonDown);
  BindMessage(WM_MOUSEMOVE, &CBitmapButtonWnd::OnMouseMove);
  BindMessage(WM_LBUTTONUP, &CBitmapButtonWnd::OnLButtonUp);
}

bool CBitmapButtonWnd::Create(const std::string& caption, const RECT& rect, CWnd* parent, UINT id) {
  m_id = id;
  return CreateWnd(parent, caption, rect, true);
}

bool CBitmapButtonWnd::LoadBitmaps(const std::string& up, const std::string& down, const std::string& focus,
                                   const std::string& disabled) {
  m_bitmapSel.LoadBitmap(down);
  m_bitmapFocus.LoadBitmap(focus);
  m_bitmapDisabled.LoadBitmap(disabled);
  // Only the up picture decides the result, since PictureForState can fall back to it when others
  // are missing.
  const bool ok = m_bitmap.LoadBitmap(up);
  if (IsWindow()) Invalidate(false);
  return ok;
}

bool CBitmapButtonWnd::LoadBitmaps(UINT up, UINT down, UINT focus, UINT disabled) {
  // An id of 0 means no picture: it gives an empty name, which LoadBitmap turns into an empty
  // bitmap.
  auto name = [](UINT id) { return id ? "#" + std::to_string(id) : std::string(); };
  return LoadBitmaps(name(up), name(down), name(focus), name(disabled));
}

const CBitmap& CBitmapButtonWnd::CurrentPicture() const {
  const UINT state = (m_pressed ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED);
  return ui::PictureForState(m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled, state);
}

LRESULT CBitmapButtonWnd::OnPaint(WPARAM, LPARAM) {
  RECT client;
  GetClientRect(&client);
  CDC dc(client);
  dc.FillSolidRect(dc.Area(), RGB(192, 192, 192));
  dc.DrawBitmap(CurrentPicture(), 0, 0);
  const ui::ImageView view = dc.View();
  // The whole face is composed off screen and handed over in one call while dc, which owns the
  // pixels, is still alive.
  ui::PaintImage(*this, 0, view, RECT{0, 0, view.width, view.height}, 0, 0);
  return 0;
}

bool CBitmapButtonWnd::Inside(LPARAM l) const {
  RECT client;
  GetClientRect(&client);
  // The coordinates are signed: with the mouse captured, the pointer can be left of or above the
  // button.
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

LRESULT CBitmapButtonWnd::OnLButtonDown(WPARAM, LPARAM) {
  if (!IsWindowEnabled()) return 0;
  m_tracking = true;
  m_pressed = true;
  // Capture keeps moves and the release coming here after the pointer leaves the button, so the
  // press can always be ended.
  SetCapture();
  Invalidate(false);
  return 0;
}

LRESULT CBitmapButtonWnd::OnMouseMove(WPARAM, LPARAM l) {
  if (!m_tracking) return 0;
  // While tracking, the button pops up when the pointer leaves and goes down when it returns; it
  // is repainted only on such a change.
  if (Inside(l) != m_pressed) {
    m_pressed = !m_pressed;
    Invalidate(false);
  }
  return 0;
}

LRESULT CBitmapButtonWnd::OnLButtonUp(WPARAM, LPARAM l) {
  if (!m_tracking) return 0;
  m_tracking = false;
  m_pressed = false;
  if (GetCapture() == this) ReleaseCapture();
  Invalidate(false);
  // The command goes out last, after the press state and capture are cleared, because the parent's
  // handler may run any code, even code that destroys this button.
  if (Inside(l) && IsWindowEnabled() && GetParent())
    GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, BN_CLICKED), static_cast<LPARAM>(m_hWnd));
  return 0;
}

// ---- painting ----

namespace ui {

const CBitmap& PictureForState(const CBitmap& up, const CBitmap& down, const CBitmap& focus, const CBitmap& disabled,
                               UINT state) {
  // Disabled outranks pressed, and pressed outranks focused. A missing picture passes on to the
  // next test: pressed and focused (0x11) without a down picture shows the focus picture if there
  // is one. The result refers to an argument, so the arguments must outlive it.
  if ((state & ODS_DISABLED) && disabled.IsLoaded()) return disabled;
  if ((state & ODS_SELECTED) && down.IsLoaded()) return down;
  if ((state & ODS_FOCUS) && focus.IsLoaded()) return focus;
  return up;
}

void SetBitmapLoader(BitmapLoader loader) { Loader() = std::move(loader); }

void MeasureOwnerDrawLists(CDialog& dlg) {
  for (ControlState& c : dlg.Controls()) {
    if (c.spec.kind != Control::ListBox || !(c.spec.style & Style::OwnerDraw)) continue;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(c.spec.id);
    // Preset so that a dialog that does not answer gets the default row height. Answers outside 1
    // to 255 fall back to it as well: 0 and 300 both give 13.
    mis.itemHeight = kDefaultItemHeight;
    const int id = c.spec.id;
    dlg.SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&mis));
    // The control list may not move under us, but look the control up again all the same.
    if (ControlState* s = dlg.FindControl(id); s && s->itemHeight <= 0)
      s->itemHeight = mis.itemHeight > 0 && mis.itemHeight <= 255 ? static_cast<int>(mis.itemHeight)
                                                                    : kDefaultItemHeight;
  }
}

bool DrawListItem(CDialog& dlg, int id, int index, CDC& dc, const RECT& rect, UINT state, UINT action) {
  const ControlState* c = dlg.FindControl(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return false;
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(id);
  dis.itemID = static_cast<UINT>(index);
  dis.itemAction = action;
  dis.itemState = state | (c->enabled ? 0 : ODS_DISABLED);
  dis.hwndItem = dlg.GetSafeHwnd();
  dis.hDC = &dc;
  dis.rcItem = rect;
  dis.itemData = c->items[static_cast<size_t>(index)].data;
  // The message is handled before SendMessage returns, so the structure can live on the stack; a
  // handler must not keep its address or the DC's.
  dlg.SendMessage(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
  return true;
}

std::unique_ptr<CDC> PaintOwnerDrawControl(CDialog& dlg, int id, int width, int height, bool focused,
                                           bool pressed) {
  const ControlState* c = dlg.FindControl(id);
  if (!c || !(c->spec.style & Style::OwnerDraw)) return nullptr;
  const Control kind = c->spec.kind;
  if (kind != Control::ListBox && kind != Control::Button) return nullptr;
  const RECT client{0, 0, std::max(1, width), std::max(1, height)};
  auto dc = std::make_unique<CDC>(client);
  const HBRUSH brush = QueryControlColours(dlg, id, *dc);
  // These defaults hold when the colour query returns no brush.
  COLORREF back = kind == Control::Button ? RGB(192, 192, 192) : RGB(255, 255, 255);
  GetBrushColour(brush, &back);
  dc->FillSolidRect(client, back);
  c = dlg.FindControl(id);  // the colour query ran the owner's code
  if (!c) return dc;
  if (kind == Control::Button) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(id);
    dis.itemState = (pressed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (c->enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = dlg.GetSafeHwnd();
    dis.hDC = dc.get();
    dis.rcItem = client;
    dlg.SendMessage(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
    return dc;
  }
  const int rowHeight = c->itemHeight > 0 ? c->itemHeight : kDefaultItemHeight;
  const int count = static_cast<int>(c->items.size());
  // With rows of 13, a height of 30 and top index 2, rows 2, 3 and 4 are drawn at 0, 13 and 26,
  // the last one cut off at the bottom.
  for (int i = std::max(0, c->topIndex), y = 0; i < count && y < client.bottom; ++i, y += rowHeight) {
    // Looked up for each row because the previous row's draw handler may have removed the control
    // or shortened its list.
    const ControlState* now = dlg.FindControl(id);
    if (!now || i >= static_cast<int>(now->items.size())) break;
    // Only the selected row can carry the focus flag.
    const UINT state = (now->curSel == i ? ODS_SELECTED | (focused ? ODS_FOCUS : 0) : 0);
    DrawListItem(dlg, id, i, *dc, RECT{0, y, client.right, y + rowHeight}, state);
  }
  return dc;
}

}  // namespace ui
