/*
 * Shows tab-separated rows in columns with draggable borders, where neighbouring rows can form a
 * group that is highlighted as one. Create sets the font, then SetColumnCount and AddColumn set up
 * the columns from left to right, since each column's place is the sum of the widths before it.
 * Row texts and their group flags sit in two parallel vectors. Mouse handlers change the
 * selection, the widths or the drag state and invalidate the window; the next paint renders
 * everything afresh from those members. Column titles are separate windows on the parent, so
 * moving, showing and destroying them is done explicitly here.
 */
#include "frontend/grid_list.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/system.h"
#include "core/user.h"
#include "frontend/dlg_dib.h"
#include "frontend/grid_box.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "frontend/online_link.h"
#include "frontend/widget_strings.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/owner_draw.h"

namespace {

// One cache serves all grid lists. A null entry records a picture that failed to load.
std::map<std::string, std::unique_ptr<CDlgDib>>& PictureCache() {
    static std::map<std::string, std::unique_ptr<CDlgDib>> cache;
    return cache;
}

// Empty fields are kept: "a\t\tb" gives "a", "" and "b". An empty text gives one empty field, so
// the result has at least one entry.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        const size_t tab = text.find('\t', pos);
        out.push_back(text.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) break;
        pos = tab + 1;
    }
    return out;
}

}  // namespace

// Returns null for a picture that cannot be loaded, and does not try it again until the cache is
// cleared. The cache owns the result, so callers must not delete it.
CDlgDib* GetGridPicture(const std::string& name) {
    auto& cache = PictureCache();
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto dib = std::make_unique<CDlgDib>();
        if (!dib->Load(name)) dib.reset();
        it = cache.emplace(name, std::move(dib)).first;
    }
    return it->second.get();
}

// Pointers obtained earlier from GetGridPicture dangle after this call.
void FreeGridPictures() { PictureCache().clear(); }
size_t GridPictureCount() { return PictureCache().size(); }

// The per-column vectors get their full size here, so an index below kMaxColumns is valid before
// any column is added.
CGridList::CGridList()
    : m_widths(kMaxColumns, 2), m_defaultWidths(kMaxColumns, 2), m_labels(kMaxColumns), m_keys(kMaxColumns),
      m_pictureColumns(kMaxColumns, 0) {
    RegisterWidgetStrings();
    // The product is truncated: a scale of 1.5 gives 10. This global is the unit GridCharWidth
    // uses to turn character counts and stored widths into pixels.
    g_CharWidth = static_cast<int32_t>(7.0 * (g_CharWidthScale > 0 ? g_CharWidthScale : 1.0));
    BindMessage(WM_PAINT, &CGridList::OnPaint);
    BindMessage(WM_LBUTTONDOWN, &CGridList::OnLButtonDown);
    BindMessage(WM_LBUTTONUP, &CGridList::OnLButtonUp);
    BindMessage(WM_LBUTTONDBLCLK, &CGridList::OnLButtonDblClk);
    BindMessage(WM_MOUSEMOVE, &CGridList::OnMouseMove);
    BindMessage(WM_RBUTTONDOWN, &CGridList::OnRButtonDown);
    BindCommand(kCmdResetWidths, &CGridList::OnResetColumnWidths);
}

CGridList::~CGridList() {
    for (auto& label : m_labels)
        if (label) label->DestroyWindow();
    // This empties the cache for other lists too. They load their pictures again on the next draw,
    // because DrawRow looks each one up by name and keeps no pointer.
    FreeGridPictures();
}

// Must run before AddColumn, which measures titles with this font and places them relative to
// m_listRect. The style argument is ignored.
bool CGridList::Create(const RECT& rect, CWnd* parent, UINT id, DWORD) {
    m_font = gfx::Font::Points("Arial", 9);
    m_pParentWnd = parent;
    m_listRect = rect;
    m_id = id;
    m_nRowHeight = (g_TextHeight > 0 ? g_TextHeight : 16) + 2;
    const bool ok = CreateWnd(parent, "", rect, true);
    if (ok) BringWindowToTop();
    return ok;
}

void CGridList::SetColumnCount(int32_t count) {
    count = std::clamp<int32_t>(count, 0, kMaxColumns);
    // Runs over the larger of the old and new counts, so that titles of columns being dropped are
    // destroyed as well. Keys, defaults and picture flags keep their values until AddColumn
    // replaces them.
    for (int32_t i = 0; i < std::max(count, m_nColumnCount); ++i) {
        const size_t c = static_cast<size_t>(i);
        m_widths[c] = 8;
        if (m_labels[c]) {
            m_labels[c]->DestroyWindow();
            m_labels[c].reset();
        }
    }
    m_nColumnCount = count;
}

// Sets a column's key, width and title window, and enlarges the list if the column does not fit.
// Columns to the left must already have their widths, because BorderX adds them up. A column
// number out of range is ignored.
void CGridList::AddColumn(int32_t column, int32_t width, const std::string& title, const std::string& key) {
    if (column < 0 || column >= kMaxColumns) return;
    const size_t c = static_cast<size_t>(column);
    m_keys[c] = key.empty() ? title : key;
    const int32_t x = BorderX(column);
    const int32_t cw = GridCharWidth();
    int32_t pixels;
    m_pictureColumns[c] = width >= 1000 ? 1 : 0;
    // A width of 1064 means a picture column of 64 pixels; a width of 10 at 7 pixels per character
    // gives 70.
    pixels = width >= 1000 ? width % 1000 : width * cw;
    const gfx::TextSize titleSize = gfx::MeasureText(m_font, title);
    // The title's width raises the default only. A narrower width stored in the profile still wins
    // in the next step.
    pixels = std::max(pixels, titleSize.width);
    const int32_t w = ReadGridWidth(m_keys[c], pixels);
    if (m_pictureColumns[c]) {
        m_widths[c] = w;
        m_defaultWidths[c] = pixels;
        // The row height follows the picture column at half its width, so 64 pixels give rows of
        // 32. The minimum of 1 keeps the height usable as a divisor and as the step of the drawing
        // loop.
        m_nRowHeight = std::max<int32_t>(1, w / 2);
    } else {
        m_widths[c] = w + 3;
        m_defaultWidths[c] = pixels + 3;
    }
    // Widen the list, and its dialog, to show the new column (never past the desktop).
    RECT client;
    GetClientRect(&client);
    // A column starting at 100 with width 73 in a client area 150 wide is short by 23 pixels.
    const int32_t shortfall = x + m_widths[c] - (client.right - client.left);
    if (shortfall > 0 && IsWindow()) {
        if (m_pParentWnd) {
            RECT pr;
            m_pParentWnd->GetWindowRect(&pr);
            int dw = 0, dh = 0;
            g_User.GetScreenSize(&dw, &dh);
            pr.right += shortfall;
            if (dw > 0) pr.right = std::min<int32_t>(pr.right, pr.left + dw);
            if (dh > 0) pr.bottom = std::min<int32_t>(pr.bottom, pr.top + dh);
            m_pParentWnd->MoveWindow(pr, true);
        }
        m_listRect.right += shortfall;
        MoveWindow(m_listRect, true);
    }
    // Adding the same column again replaces its title, so the old window is destroyed first.
    if (m_labels[c]) m_labels[c]->DestroyWindow();
    m_labels[c] = std::make_unique<CGridTitle>(m_font);
    if (m_pParentWnd) {
        // The title is a child of the parent, so its place comes from m_listRect and not from the
        // list's client area. Its bottom edge sits 5 pixels above the list.
        const RECT lr{m_listRect.left + x + 3, m_listRect.top - titleSize.height - 5,
                      m_listRect.left + x + titleSize.width + 3, m_listRect.top - 5};
        m_labels[c]->CreateWnd(m_pParentWnd, title, lr, true);
        m_labels[c]->BringWindowToTop();
    }
}

void CGridList::AddColumnById(int32_t column, int32_t width, UINT titleId, const std::string& key) {
    AddColumn(column, width, titleId ? ::LoadString(titleId) : std::string(), key);
}

// The data value 3 sets both group bits, 1 for first row and 2 for last row, which makes this row
// a group of its own. Returns the new row's index.
int32_t CGridList::AddRow(const std::string& text) {
    m_rows.push_back(text);
    m_rowData.push_back(3);
    if (IsWindow()) Invalidate(false);
    return GetCount() - 1;
}

// Adds the rows as one group: three rows get the data 1, 0 and 2, and a single row gets 3. texts
// must hold count strings. With a count of zero nothing is added and the current row count is
// returned.
int32_t CGridList::AddRows(int32_t count, const std::string* texts) {
    const int32_t first = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        uint32_t data = 0;
        if (i == 0) data |= 1;
        if (i == count - 1) data |= 2;
        m_rows.push_back(texts[i]);
        m_rowData.push_back(data);
    }
    if (IsWindow()) Invalidate(false);
    return first;
}

// Texts and group data are cleared together because they share an index. Columns and their widths
// stay.
void CGridList::ResetContent() {
    m_rows.clear();
    m_rowData.clear();
    m_nCurSel = -1;
    m_nTopRow = 0;
    if (IsWindow()) Invalidate();
}

// Titles are not children of the list, so they would stay on screen if only the list were hidden.
bool CGridList::ShowWindow(int cmd) {
    for (auto& label : m_labels)
        if (label) label->ShowWindow(cmd);
    return CWnd::ShowWindow(cmd);
}

// An index out of range returns all bits set, which would read as a one-row group, so test the
// index first.
uint32_t CGridList::GetItemData(int32_t index) const {
    return index >= 0 && index < GetCount() ? m_rowData[static_cast<size_t>(index)] : static_cast<uint32_t>(-1);
}

std::string CGridList::GetText(int32_t index) const {
    return index >= 0 && index < GetCount() ? m_rows[static_cast<size_t>(index)] : std::string();
}

// An index out of range clears the selection. The parent is not told; the mouse handlers call
// Notify themselves.
int32_t CGridList::SetCurSel(int32_t index) {
    m_nCurSel = index >= 0 && index < GetCount() ? index : -1;
    if (IsWindow()) Invalidate(false);
    return m_nCurSel;
}

// Finds the group around a row by walking up to the first-row bit and down to the last-row bit,
// stopping at the ends of the list. With data 1, 0, 2, 3, index 1 gives 0 to 2 and index 3 gives 3
// to 3. An invalid index comes back unchanged in both results.
void CGridList::GroupSpan(int32_t index, int32_t* first, int32_t* last) const {
    *first = *last = index;
    if (index < 0 || index >= GetCount()) return;
    if ((m_rowData[static_cast<size_t>(index)] & 3) == 3) return;
    while (*first > 0 && !(m_rowData[static_cast<size_t>(*first)] & 1)) --*first;
    while (*last < GetCount() - 1 && !(m_rowData[static_cast<size_t>(*last)] & 2)) ++*last;
}

// Sums the widths to the left: widths 73 and 67 put border 1 at 73 and border 2 at 140. The same
// value is the left edge of the column numbered border.
int32_t CGridList::BorderX(int32_t border) const {
    int32_t x = 0;
    for (int32_t i = 0; i < border && i < kMaxColumns; ++i) x += m_widths[static_cast<size_t>(i)];
    return x;
}

// Realigns the titles after widths change, keeping each one's height. The last title runs to the
// list's right edge, the others to their own column's border, all less 3 pixels.
void CGridList::PlaceLabels() {
    int32_t x = m_listRect.left;
    for (int32_t i = 0; i < m_nColumnCount; ++i) {
        const size_t c = static_cast<size_t>(i);
        if (m_labels[c]) {
            RECT lr;
            m_labels[c]->GetClientRect(&lr);
            const int32_t h = lr.bottom - lr.top;
            const int32_t right = i == m_nColumnCount - 1 ? m_listRect.right - 3 : x + m_widths[c] - 3;
            m_labels[c]->MoveWindow(RECT{x + 3, m_listRect.top - h - 5, right, m_listRect.top - 5}, true);
        }
        x += m_widths[c];
    }
}

void CGridList::OnResetColumnWidths() {
    ResetGridWidths(m_widths, m_defaultWidths, m_keys, m_nColumnCount);
    // The row height is derived from the restored widths, so this follows the reset. With several
    // picture columns the last one decides.
    for (int32_t i = 0; i < m_nColumnCount; ++i) {
        const size_t c = static_cast<size_t>(i);
        if (m_pictureColumns[c]) m_nRowHeight = std::max<int32_t>(1, m_widths[c] / 2);
    }
    PlaceLabels();
    if (IsWindow()) Invalidate();
}

// Help goes straight to the conference view and counts as handled even without one. Other commands
// try the list's own handlers, then the parent, whose nonzero answer ends the search, and last the
// conference view by a posted command.
bool CGridList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == static_cast<UINT>(ID_HELP)) {
        if (g_pConferenceView) g_pConferenceView->SendCommand(id);
        return true;
    }
    if (CWnd::OnCommand(wParam, lParam)) return true;
    if (m_pParentWnd && m_pParentWnd->SendMessage(WM_COMMAND, wParam, lParam) != 0) return true;
    if (g_pConferenceView) {
        g_pConferenceView->PostCommand(id);
        return true;
    }
    return false;
}

// Packs the code into the high word and the list's id into the low word, as a standard list box
// does. Posting lets the mouse handler finish before the parent reacts.
void CGridList::Notify(int code) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, (static_cast<WPARAM>(code) << 16) | (m_id & 0xFFFF), 0);
}

LRESULT CGridList::OnLButtonDown(WPARAM, LPARAM l) {
    const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    // The later of two close borders wins.
    for (int32_t i = 1; i < m_nColumnCount; ++i) {
        // A press within 8 pixels of a border only arms the drag (state 2). The row under the
        // mouse is still selected below.
        if (std::abs(x - BorderX(i)) < 8) {
            m_nDragState = 2;
            m_nDragBorder = i;
            m_nDragStart = BorderX(i);
            m_nDragLine = -1;
        }
    }
    // With top row 5, row height 18 and y at 40 the row is 5 + 2 = 7. Pressing the selected row
    // again, or below the last row, sends nothing.
    const int32_t row = m_nTopRow + y / std::max(m_nRowHeight, 1);
    if (y >= 0 && row < GetCount() && row != m_nCurSel) {
        SetCurSel(row);
        Notify(LBN_SELCHANGE);
    }
    return 0;
}

// Unlike a single press, this notifies the parent even when the row is already selected.
LRESULT CGridList::OnLButtonDblClk(WPARAM, LPARAM l) {
    const int32_t row = m_nTopRow + GET_Y_LPARAM(l) / std::max(m_nRowHeight, 1);
    if (row < GetCount()) {
        SetCurSel(row);
        Notify(LBN_DBLCLK);
    }
    return 0;
}

LRESULT CGridList::OnMouseMove(WPARAM, LPARAM l) {
    const int32_t x = GET_X_LPARAM(l);
    bool near = false;
    for (int32_t i = 1; i < m_nColumnCount; ++i) near = near || std::abs(x - BorderX(i)) < 8;
    // Uses the same 8 pixel reach as the button press, so the sizing cursor shows where a drag can
    // start.
    if (near && g_MenuDepth <= 0) ::SetCursor(LoadStandardCursor(IDC_SIZEWE));
    FollowGridDrag(*this, x, m_widths, m_nDragBorder, m_nDragStart, m_nDragState, m_nDragLine);
    return 0;
}

LRESULT CGridList::OnLButtonUp(WPARAM, LPARAM) {
    if (m_nDragState == 3) ReleaseCapture();
    if (m_nDragState == 3 && m_nDragLine >= 0) {
        const size_t b = static_cast<size_t>(m_nDragBorder);
        MoveGridBorder(m_widths, m_keys, m_nDragBorder, m_nDragLine - m_nDragStart);
        PlaceLabels();
        // Only the column left of the border is checked. Half its new width becomes the row
        // height, but no less than the text height plus 2.
        if (m_pictureColumns[b - 1]) m_nRowHeight = std::max(m_widths[b - 1] / 2, g_TextHeight + 2);
        if (IsWindow()) Invalidate();
    }
    m_nDragState = 1;
    m_nDragLine = -1;
    return 0;
}

// The click point is stored before the menu is built, so the parent can read it while adding
// items. The selection does not change.
LRESULT CGridList::OnRButtonDown(WPARAM, LPARAM l) {
    m_clickPoint = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    TrackGridPopupMenu(*this, m_pParentWnd, m_clickPoint, &m_pPopupMenu);
    return 0;
}

// Paints one row at top: the background, then its fields, the column lines and, on a group's last
// row, the closing line. Picture columns show a picture only on a group's first row; on later rows
// the field is drawn as text.
void CGridList::DrawRow(gfx::Canvas32& c, int32_t index, int32_t top, bool selected) const {
    const int32_t bottom = top + m_nRowHeight;
    const uint32_t data = m_rowData[static_cast<size_t>(index)];
    const bool groupFirst = (data & 1) != 0;
    // Leaves the selection colour off the first column when a picture goes there.
    const int32_t fillLeft = (m_pictureColumns[0] && groupFirst) ? m_widths[0] + 1 : 0;
    c.Fill(gfx::Rect{fillLeft, top, c.Width(), bottom}, selected ? kRowBackSelected : kRowBack);
    const std::vector<std::string> fields = Fields(m_rows[static_cast<size_t>(index)]);
    int32_t x = 3;
    int32_t col = 0;
    for (; col < m_nColumnCount && col < static_cast<int32_t>(fields.size()); ++col) {
        const size_t ci = static_cast<size_t>(col);
        const std::string& f = fields[ci];
        CDlgDib* pic = (m_pictureColumns[ci] && groupFirst) ? GetGridPicture(f) : nullptr;
        if (pic) {
            // Stretches the picture over the cell by taking the nearest source pixel: in a cell 65
            // wide, pixel 10 of a picture 130 wide comes from source column 20. Subtracting 3 from
            // x undoes the text margin, so the picture starts at the column's edge.
            const int32_t w = m_widths[ci] + 1, h = bottom - 1 - top;
            for (int32_t py = 0; py < h; ++py)
                for (int32_t px = 0; px < w; ++px)
                    c.Fill(gfx::Rect{x - 3 + px, top + py, x - 2 + px, top + py + 1},
                           pic->GetPixelColour(px * pic->GetWidth() / std::max(w, 1),
                                               py * pic->GetHeight() / std::max(h, 1)));
        } else if (!(m_pictureColumns[ci] && groupFirst)) {
            c.Text(m_font, f, gfx::Rect{x, top + 1, x + m_widths[ci] - 3, bottom - 1}, 0x000000,
                   gfx::kTextLeft | gfx::kTextSingleLine);
        }
        x += m_widths[ci];
        if (col + 1 < static_cast<int32_t>(fields.size())) c.Line(x - 2, bottom - 1, x - 2, top - 2, 0x000000);
    }
    // Columns beyond the row's last field get only the line at their right side.
    for (; col < m_nColumnCount; ++col) {
        x += m_widths[static_cast<size_t>(col)];
        c.Line(x - 2, bottom - 1, x - 2, top - 1, 0x000000);
    }
    // Drawn for a group's last row alone, so rows of one group are not parted by lines.
    if (data & 2) c.Line(0, bottom - 1, c.Width(), bottom - 1, 0x000000);
}

// Draws the rows from m_nTopRow down until the canvas is full; the last may be cut off. The size
// is at least 1 by 1, even for an empty client area.
std::unique_ptr<gfx::Canvas32> CGridList::Render() const {
    RECT client;
    GetClientRect(&client);
    auto canvas = std::make_unique<gfx::Canvas32>(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
    canvas->Fill(gfx::Rect{0, 0, canvas->Width(), canvas->Height()}, kRowBack);
    int32_t selFirst = -1, selLast = -1;
    // The whole group of the selected row is highlighted, not just that row. Without a selection
    // both ends stay -1.
    GroupSpan(m_nCurSel, &selFirst, &selLast);
    int32_t y = 0;
    for (int32_t row = m_nTopRow; row < GetCount() && y < canvas->Height(); ++row, y += m_nRowHeight)
        DrawRow(*canvas, row, y, m_nCurSel >= 0 && row >= selFirst && row <= selLast);
    // Drawn after the rows, which would otherwise paint over it.
    if (m_nDragState == 3 && m_nDragLine >= 0) canvas->Line(m_nDragLine, 0, m_nDragLine, canvas->Height() - 1, 0xFFFFFF);
    return canvas;
}

CGridTitle::CGridTitle(const gfx::Font& font) : m_font(font) {
    BindMessage(WM_PAINT, &CGridTitle::OnPaint);
    // Reports the background as erased, since Render fills the whole area itself; this avoids a
    // flash before the paint.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
}

// Asks the parent for the title's background as a static control would. A colour from the returned
// brush comes first, then a background colour set on the device context, then kDefaultBack. The 1
// by 1 context exists only to carry the parent's settings back.
std::unique_ptr<gfx::Canvas32> CGridTitle::Render() const {
    RECT client;
    GetClientRect(&client);
    auto canvas = std::make_unique<gfx::Canvas32>(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
    gfx::Rgb back = kDefaultBack;
    if (CWnd* parent = GetParent()) {
        CDC dc(RECT{0, 0, 1, 1});
        ui::CtlColorQuery query;
        query.ctrlId = kNoControlId;
        query.ctlColor = CTLCOLOR_STATIC;
        const auto brush = static_cast<HBRUSH>(
            parent->SendMessage(WM_CTLCOLOR, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(&query)));
        // COLORREF holds red in its lowest byte, gfx::Rgb in its highest: 0x112233 becomes
        // 0x332211.
        auto rgb = [](COLORREF c) { return (gfx::Rgb(GetRValue(c)) << 16) | (gfx::Rgb(GetGValue(c)) << 8) | GetBValue(c); };
        COLORREF c = 0;
        if (GetBrushColour(brush, &c)) back = rgb(c);
        else if (dc.BkColourSet()) back = rgb(dc.GetBkColor());
    }
    canvas->Fill(gfx::Rect{0, 0, canvas->Width(), canvas->Height()}, back);
    canvas->Text(m_font, GetWindowText(), gfx::Rect{0, 0, canvas->Width(), canvas->Height()}, kDefaultText,
                 gfx::kTextLeft | gfx::kTextSingleLine);
    return canvas;
}

LRESULT CGridTitle::OnPaint(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}

// Each paint renders the list anew, so a handler that changes state needs only to invalidate the
// window.
LRESULT CGridList::OnPaint(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}
