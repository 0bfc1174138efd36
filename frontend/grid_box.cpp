/*
 * Shows tab-separated rows as a table over a picture, with sortable, resizable columns and
 * page-wise scrolling. Rows live in parallel lists of text, data and colour that share one index,
 * and AddRow puts a new row in its sorted place. Mouse presses change the selection or drag state
 * here and post commands to the parent, which decides what they mean. Painting draws picture,
 * arrows, header and visible rows afresh into an off-screen canvas. Create sets the areas and the
 * font; the column count comes before the columns, and the sort column before the rows.
 */
#include "frontend/grid_box.h"

#include <algorithm>
#include <cstdlib>

#include "core/system.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "frontend/online_link.h"
#include "frontend/widget_strings.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Contains(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Splits the next tab-separated field off text at pos; the last field takes the rest.
bool NextField(const std::string& text, size_t& pos, std::string& field) {
    // After the last field pos becomes npos, which ends the next call. "a\tb" yields "a" with pos
    // 2, then "b" with pos npos, then false; an empty text still yields one empty field.
    if (pos == std::string::npos) return false;
    const size_t tab = text.find('\t', pos);
    if (tab == std::string::npos) {
        field = text.substr(pos);
        pos = std::string::npos;
    } else {
        field = text.substr(pos, tab - pos);
        pos = tab + 1;
    }
    return true;
}

}  // namespace

// The key runs from the chosen column to the end of the row, so the later columns settle ties:
// column 1 of "Bob\t12\tRed" gives "12\tRed". A row with too few columns has an empty key and
// sorts first.
std::string GridSortKey(const std::string& text, int32_t column) {
    size_t pos = 0;
    for (int32_t i = 0; i < column; ++i) {
        const size_t tab = text.find('\t', pos);
        if (tab == std::string::npos) return {};
        pos = tab + 1;
    }
    return text.substr(pos);
}

// Folds ASCII letters alone and compares bytes as unsigned, so accented characters sort after
// plain ones. Numbers compare as text: "10" comes before "9". Where one text begins the other, the
// shorter comes first.
int GridCompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The column lists get their full size here, so an index below kMaxColumns is valid in all of them
// whatever the current column count.
CGridBox::CGridBox()
    : m_widths(kMaxColumns, 8),
      m_defaultWidths(kMaxColumns, 8),
      m_titles(kMaxColumns),
      m_keys(kMaxColumns),
      m_pictureColumns(kMaxColumns, 0) {
    RegisterWidgetStrings();
    BindMessage(WM_PAINT, &CGridBox::OnPaintGrid);
    BindMessage(WM_LBUTTONDOWN, &CGridBox::OnLButtonDown);
    BindMessage(WM_LBUTTONUP, &CGridBox::OnLButtonUp);
    BindMessage(WM_LBUTTONDBLCLK, &CGridBox::OnLButtonDblClk);
    BindMessage(WM_MOUSEMOVE, &CGridBox::OnMouseMove);
    BindMessage(WM_RBUTTONDOWN, &CGridBox::OnRButtonDown);
    // The grid chooses no cursor of its own: the window it lies on does, as for its own area.
    BindMessage(WM_SETCURSOR, [this](WPARAM w, LPARAM l) -> LRESULT {
        CWnd* parent = GetParent();
        return parent ? parent->SendMessage(WM_SETCURSOR, w, l) : 0;
    });
    BindCommand(kCmdScrollUp, &CGridBox::OnPrevPage);
    BindCommand(kCmdScrollDown, &CGridBox::OnNextPage);
    BindCommand(kCmdResetWidths, &CGridBox::OnResetColumnWidths);
}

CGridBox::~CGridBox() = default;

// The header strip lies one row height above the row area. Only whole rows count as visible: an
// area 100 high with rows of 16 holds 6, and 4 pixels stay over.
void CGridBox::SetupAreas(const RECT& rowArea) {
    m_rowArea = rowArea;
    m_gridArea = rowArea;
    m_gridArea.top -= m_nRowHeight;
    m_nVisibleRows = m_nRowHeight > 0 ? (m_rowArea.bottom - m_rowArea.top) / m_nRowHeight : 0;
    MakeFont();
}

void CGridBox::MakeFont() { m_font = gfx::Font::Points("Arial", 9); }

bool CGridBox::Create(const std::string& picture, DWORD style, const RECT& rect, const RECT& rowArea, CWnd* parent,
                      UINT id) {
    // Areas and font are ready before the window exists, so a message arriving during creation
    // finds them set.
    SetupAreas(rowArea);
    return CDIBWnd::Create(picture, style, rect, parent, id);
}

void CGridBox::SetRowHeight(int32_t height) {
    // A row is at least one pixel high, so the visible-row division stays defined.
    m_nRowHeight = static_cast<int16_t>(std::max<int32_t>(1, static_cast<int16_t>(height)));
    m_nVisibleRows = (m_rowArea.bottom - m_rowArea.top) / m_nRowHeight;
    // The header strip is measured upwards from the fixed row area, so it has to move with the row
    // height.
    m_gridArea.top = m_rowArea.top - m_nRowHeight;
    if (IsWindow()) Invalidate();
}

// The rectangle is both the place where the arrow is drawn and the area that takes its click; an
// empty one turns off both.
void CGridBox::SetScrollUpRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_upRect = RECT{left, top, right, bottom};
}

void CGridBox::SetScrollDownRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_downRect = RECT{left, top, right, bottom};
}

void CGridBox::SetCrossRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_crossRect = RECT{left, top, right, bottom};
    if (IsWindow()) Invalidate(false);
}

void CGridBox::SetColumnCount(int32_t count) {
    count = std::clamp<int32_t>(count, 0, kMaxColumns);
    // Covers the old and the new columns, so no width survives a change of count. Widths given by
    // an earlier AddColumn are lost, which is why the count is set first.
    for (int32_t i = 0; i < std::max(count, m_nColumnCount); ++i) m_widths[static_cast<size_t>(i)] = 8;
    m_nColumnCount = count;
}

// A width below 1000 counts characters; from 1000 up it marks a picture column whose pixels are
// the remainder. 12 characters of 7 pixels make 84, stored as 87 with the 3 pixels of margin; 1032
// makes a picture column of 32, stored as 35. The column count is not raised here.
void CGridBox::AddColumn(int32_t column, int32_t width, const std::string& title, const std::string& key) {
    if (column < 0 || column >= kMaxColumns) return;
    const size_t c = static_cast<size_t>(column);
    m_titles[c] = title;
    m_keys[c] = key.empty() ? title : key;
    const int32_t cw = GridCharWidth();
    int32_t pixels;
    if (width >= 1000) {
        pixels = width % 1000;
        m_pictureColumns[c] = 1;
    } else {
        pixels = width * cw;
        m_pictureColumns[c] = 0;
    }
    // A column starts out no narrower than its title.
    pixels = std::max(pixels, gfx::MeasureText(m_font, title).width);
    m_defaultWidths[c] = pixels + 3;
    m_widths[c] = ReadGridWidth(m_keys[c], pixels) + 3;
    // Picture cells are square, so the row height follows the column's width.
    if (m_pictureColumns[c]) SetRowHeight(m_widths[c]);
}

// Widens a text column to its longest field, and never narrows it. A width that differs from the
// default was chosen elsewhere and is left alone, as are picture columns.
void CGridBox::FitColumnToRows(int32_t column) {
    if (column < 0 || column >= m_nColumnCount) return;
    const size_t c = static_cast<size_t>(column);
    if (m_pictureColumns[c] || m_widths[c] != m_defaultWidths[c]) return;
    int32_t widest = 0;
    for (int32_t row = 0; row < m_nRowCount; ++row) {
        const std::string& text = m_rowTexts[static_cast<size_t>(row)];
        size_t pos = 0;
        std::string field;
        for (int32_t k = 0; k <= column && NextField(text, pos, field); ++k)
            if (k == column) widest = std::max(widest, gfx::MeasureText(m_font, field).width);
    }
    // Columns to the left count with their present widths, those to the right with their defaults.
    // In an area 400 wide with 250 taken by the others the limit is 144, so a longest field of 120
    // gets 129 and one of 200 gets 144.
    int32_t others = 0;
    for (int32_t k = 0; k < m_nColumnCount; ++k)
        if (k != column) others += k < column ? m_widths[static_cast<size_t>(k)] : m_defaultWidths[static_cast<size_t>(k)];
    const int32_t want = std::min(widest + 9, (m_rowArea.right - m_rowArea.left) - 6 - others);
    // The default moves along with the width: the column still counts as unchanged, can grow again
    // on a later call, and a reset returns to the fitted width.
    if (want > m_widths[c]) m_widths[c] = m_defaultWidths[c] = want;
}

void CGridBox::AddColumnById(int32_t column, int32_t width, UINT titleId, const std::string& key) {
    AddColumn(column, width, titleId ? ::LoadString(titleId) : std::string(), key);
}

void CGridBox::RowsChanged() {
    // No background erase is needed, since Render fills the whole client area. Rows may be added
    // before the window is created.
    if (IsWindow()) Invalidate(false);
}

// Returns the index the row landed on, which the caller needs for SetRowData and SetRowColor. A
// later sorted insertion above it shifts that index by one.
int32_t CGridBox::AddRow(const std::string& text) {
    int32_t at = m_nRowCount;
    if (m_nSortColumn >= 0) {
        const std::string key = GridSortKey(text, m_nSortColumn);
        for (int32_t i = 0; i < m_nRowCount; ++i) {
            // Only a strictly greater key stops the search, so rows with equal keys keep the order
            // in which they were added.
            if (GridCompareNoCase(GridSortKey(m_rowTexts[static_cast<size_t>(i)], m_nSortColumn), key) > 0) {
                at = i;
                break;
            }
        }
    }
    m_rowTexts.insert(m_rowTexts.begin() + at, text);
    m_rowData.insert(m_rowData.begin() + at, 0);
    // The colour list may be shorter than the rows. It is filled up to the count before this
    // insertion, otherwise the insert position could lie past its end.
    if (m_rowColours.size() < m_rowTexts.size() - 1) m_rowColours.resize(m_rowTexts.size() - 1, m_textColour);
    m_rowColours.insert(m_rowColours.begin() + at, m_textColour);
    ++m_nRowCount;
    if (at >= m_nTopRow && at < m_nTopRow + m_nVisibleRows) RowsChanged();
    return at;
}

// Drops the rows, the scroll position and the selection; columns, widths and the sort column stay
// for the next filling. The parent gets no selection command.
void CGridBox::ResetContent() {
    m_rowTexts.clear();
    m_rowData.clear();
    m_rowColours.clear();
    m_nRowCount = 0;
    m_nTopRow = 0;
    m_nCurSel = -1;
    RowsChanged();
}

// Changes the text in place: the row is neither sorted again nor repainted.
void CGridBox::SetRowText(int32_t index, const std::string& text) {
    if (index >= 0 && index < m_nRowCount) m_rowTexts[static_cast<size_t>(index)] = text;
}

void CGridBox::GetRowText(int32_t index, std::string& text) const {
    text = (index >= 0 && index < m_nRowCount) ? m_rowTexts[static_cast<size_t>(index)] : std::string();
}

void CGridBox::SetRowData(int32_t index, uint32_t data) {
    if (index >= 0 && index < m_nRowCount) m_rowData[static_cast<size_t>(index)] = data;
}

// Returns -1 for an index out of range, which stored data of 0xFFFFFFFF also reads as. A row whose
// data was never set returns 0.
int32_t CGridBox::GetRowData(int32_t index) const {
    if (index < 0 || index >= m_nRowCount) return -1;
    return static_cast<int32_t>(m_rowData[static_cast<size_t>(index)]);
}

void CGridBox::SetRowColor(int32_t index, gfx::Rgb colour) {
    if (index < 0) return;
    // The index is not held against the row count; the list grows to reach it, and the gap takes
    // the text colour.
    if (m_rowColours.size() <= static_cast<size_t>(index)) m_rowColours.resize(static_cast<size_t>(index) + 1, m_textColour);
    m_rowColours[static_cast<size_t>(index)] = colour;
}

gfx::Rgb CGridBox::GetRowColor(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_rowColours.size()) return m_textColour;
    return m_rowColours[static_cast<size_t>(index)];
}

// Gives -1 outside the row area and below the last row. With the area's top at 40, rows of 16 and
// top row 10, y = 75 gives 10 + 35 / 16 = 12.
int32_t CGridBox::RowFromPoint(int32_t x, int32_t y) const {
    if (!Contains(m_rowArea, x, y)) return -1;
    const int32_t row = m_nTopRow + (y - m_rowArea.top) / m_nRowHeight;
    return row < m_nRowCount ? row : -1;
}

int32_t CGridBox::LoadSortColumn(const std::string& key) {
    m_nSortColumn = g_System.GetProfile().GetProfileInt(kGridboxSection, key, -1);
    // The profile may hold any number; one outside the column range means unsorted. The limit is
    // kMaxColumns rather than the present count, so this can run before the columns are set.
    if (m_nSortColumn >= kMaxColumns || m_nSortColumn < -1) m_nSortColumn = -1;
    return m_nSortColumn;
}

// Stores the choice for later rows: those already in the grid keep their places until they are
// added again. Any negative column is saved as -1, for unsorted.
void CGridBox::SetSortColumn(int32_t column, const std::string& key) {
    if (column >= m_nColumnCount) return;
    m_nSortColumn = column < 0 ? -1 : column;
    g_System.GetProfile().WriteProfileInt(kGridboxSection, key, m_nSortColumn);
}

// Moves by whole pages and may end on a partly filled one: 25 rows with 10 visible go from top row
// 0 to 10 to 20 and stop there.
void CGridBox::OnNextPage() {
    if (m_nTopRow + m_nVisibleRows < m_nRowCount) m_nTopRow += m_nVisibleRows;
    RowsChanged();
}

void CGridBox::OnPrevPage() {
    if (m_nTopRow - m_nVisibleRows >= 0) m_nTopRow -= m_nVisibleRows;
    RowsChanged();
}

// Arrow clicks are posted to the parent, not handled on the spot; through this call the parent can
// hand the command back to turn the page.
bool CGridBox::OnPageCommand(UINT id) {
    if (id == kCmdScrollUp) OnPrevPage();
    else if (id == kCmdScrollDown) OnNextPage();
    else return false;
    return true;
}

void CGridBox::OnResetColumnWidths() {
    ResetGridWidths(m_widths, m_defaultWidths, m_keys, m_nColumnCount);
    for (int32_t i = 0; i < m_nColumnCount; ++i) {
        const size_t c = static_cast<size_t>(i);
        if (m_pictureColumns[c]) SetRowHeight(m_widths[c]);
    }
    RowsChanged();
}

// The base class has the first say, then the parent, whose nonzero answer means handled. What is
// left goes to the conference view, if there is one, by id alone; posting brings no answer back,
// so it counts as handled.
bool CGridBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam)) return true;
    const UINT id = LOWORD(wParam);
    if (CWnd* parent = GetParent())
        if (parent->SendMessage(WM_COMMAND, wParam, lParam) != 0) return true;
    if (g_pConferenceView) {
        g_pConferenceView->PostCommand(id);
        return true;
    }
    return false;
}

// Border 0 is the left edge of the row area and border i the right edge of column i - 1. With left
// 10 and widths 50 and 30, border 1 lies at 60.
int32_t CGridBox::BorderX(int32_t border) const {
    int32_t x = m_rowArea.left;
    for (int32_t i = 0; i < border && i < m_nColumnCount; ++i) x += m_widths[static_cast<size_t>(i)];
    return x;
}

// Finds a border up to 7 pixels away on either side. The outer edges are left out, so the result
// is at least 1 and there is a column to the left of it to resize.
int32_t CGridBox::BorderNear(int32_t x, int32_t y) const {
    if (!Contains(m_rowArea, x, y)) return -1;
    for (int32_t i = 1; i < m_nColumnCount; ++i)
        if (std::abs(x - BorderX(i)) < 8) return i;
    return -1;
}

LRESULT CGridBox::OnLButtonDown(WPARAM w, LPARAM l) {
    const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    CWnd* parent = GetParent();
    if (!IsEmpty(m_upRect) && Contains(m_upRect, x, y)) {
        if (parent) parent->PostMessage(WM_COMMAND, kCmdScrollUp, 0);
        return 0;
    }
    if (!IsEmpty(m_downRect) && Contains(m_downRect, x, y)) {
        if (parent) parent->PostMessage(WM_COMMAND, kCmdScrollDown, 0);
        return 0;
    }
    const int32_t row = RowFromPoint(x, y);
    if (row >= 0 && parent) {
        // A press on the selected row sends a different command, so the parent can tell a repeated
        // choice from a new one. m_nCurSel is already updated when the posted command is handled.
        if (row == m_nCurSel) {
            parent->PostMessage(WM_COMMAND, kCmdSelAgain, 0);
        } else {
            m_nCurSel = row;
            parent->PostMessage(WM_COMMAND, kCmdSelChange, 0);
        }
    }
    const int32_t border = BorderNear(x, y);
    if (border > 0) {
        // State 2 only arms the drag; a border moves on release in state 3 alone. The starting x
        // is kept because the release works with the distance moved, and a drag line of -1 means
        // none is shown.
        m_nDragState = 2;
        m_nDragBorder = border;
        m_nDragStart = BorderX(border);
        m_nDragLine = -1;
        return 0;
    }
    return CDIBWnd::OnMouse(WM_LBUTTONDOWN, w, l);
}

LRESULT CGridBox::OnLButtonDblClk(WPARAM, LPARAM l) {
    const int32_t row = RowFromPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
    if (row >= 0) {
        m_nCurSel = row;
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kCmdSelAgain, 0);
    }
    return 0;
}

LRESULT CGridBox::OnMouseMove(WPARAM w, LPARAM l) {
    const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    // WM_SETCURSOR goes to the parent, so the sizing cursor is set here on each move, but not
    // while a menu is open.
    if (g_MenuDepth <= 0 && BorderNear(x, y) > 0) ::SetCursor(LoadStandardCursor(IDC_SIZEWE));
    // Called on every move, drag or not; the state passed in tells whether one is under way.
    FollowGridDrag(*this, x, m_widths, m_nDragBorder, m_nDragStart, m_nDragState, m_nDragLine);
    return CDIBWnd::OnMouse(WM_MOUSEMOVE, w, l);
}

LRESULT CGridBox::OnLButtonUp(WPARAM w, LPARAM l) {
    m_clickPoint = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    if (m_nDragState == 3 && m_nDragLine >= 0) {
        ReleaseCapture();
        const size_t b = static_cast<size_t>(m_nDragBorder);
        // The border moves by the distance between the line and its start: from 60 to 75 widens
        // the column on its left by 15.
        MoveGridBorder(m_widths, m_keys, m_nDragBorder, m_nDragLine - m_nDragStart);
        // Dragging a picture column changes the row height too, but not below the text height plus
        // 2, so that text in the other columns still fits.
        if (m_pictureColumns[b - 1]) SetRowHeight(std::max(m_widths[b - 1], g_TextHeight + 2));
        m_nDragLine = -1;
        RowsChanged();
    } else if (m_nDragState == 3) {
        // A drag that ends without a line changes no width, but the mouse capture must still be
        // given back.
        ReleaseCapture();
    }
    m_nDragState = 1;
    m_nDragLine = -1;
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kCmdRelease, 0);
    return CDIBWnd::OnMouse(WM_LBUTTONUP, w, l);
}

LRESULT CGridBox::OnRButtonDown(WPARAM, LPARAM l) {
    m_clickPoint = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    TrackGridPopupMenu(*this, GetParent(), m_clickPoint, &m_pPopupMenu);
    return 0;
}

// ---- Painting ----

void CGridBox::DrawLine(gfx::Canvas32& c, int32_t index, int32_t top, int32_t height) const {
    const int32_t bottom = top + height;
    const bool header = index < 0;
    if (!header && !m_bTextPage) c.Line(m_rowArea.left, bottom, m_rowArea.right - 1, bottom, m_textColour);
    if (header && m_bTextPage) c.Line(m_rowArea.left, bottom, m_rowArea.right - 1, bottom, m_textColour);
    const std::string& text = header ? std::string() : m_rowTexts[static_cast<size_t>(index)];
    const gfx::Rgb colour = header ? m_textColour : GetRowColor(index);
    int32_t x = m_rowArea.left + 3;
    size_t pos = 0;
    for (int32_t col = 0; col < m_nColumnCount; ++col) {
        const size_t ci = static_cast<size_t>(col);
        std::string field;
        const bool have = header ? true : NextField(text, pos, field);
        if (header) field = m_titles[ci];
        if (!have) {
            // Separators for the columns left over when the text runs out of fields.
            x += m_widths[ci];
            if (!m_bTextPage) c.Line(x - 2, bottom - 1, x - 2, top - 1, m_textColour);
            continue;
        }
        // The last column runs to the right edge of the row area whatever its stored width, so no
        // gap is left there.
        const int32_t right = col == m_nColumnCount - 1 ? m_rowArea.right - 3 : x + m_widths[ci] - 3;
        const gfx::Rect cell{x, top + 1, right, bottom - 1};
        if (!header && m_pictureColumns[ci]) {
            // The field of a picture column names the picture, which is loaded at each paint; an
            // empty name or a failed load leaves the cell as it is.
            CDlgDib pic;
            if (!field.empty() && pic.Load(field)) {
                // The terms in x cancel out, leaving the column width plus 1. A 64 by 64 source is
                // sampled to fit: in a column of 35, w is 36 and px 18 reads source column 32.
                const int32_t w = x + m_widths[ci] - 2 - (x - 3), h = bottom - 1 - (top + 1);
                for (int32_t py = 0; py < h; ++py)
                    for (int32_t px = 0; px < w; ++px)
                        c.Fill(gfx::Rect{x - 3 + px, top + 1 + py, x - 2 + px, top + 2 + py},
                               pic.GetPixelColour(px * 64 / std::max(w, 1), py * 64 / std::max(h, 1)));
            }
        } else {
            // A vertical tab splits a field into a left and a right-aligned part, and the
            // character before it is dropped: "Fuel \x0b80" draws "Fuel" at the left and "80" at
            // the right.
            const size_t vt = field.find('\x0b');
            if (vt != std::string::npos) {
                c.Text(m_font, field.substr(vt + 1), cell, colour, gfx::kTextRight);
                c.Text(m_font, field.substr(0, vt > 0 ? vt - 1 : 0), cell, colour, gfx::kTextLeft | gfx::kTextWordBreak);
            } else {
                const unsigned align = header && m_bTextPage ? gfx::kTextCentre : gfx::kTextLeft;
                c.Text(m_font, field, cell, colour, align | gfx::kTextWordBreak);
            }
        }
        x += m_widths[ci];
        if (!header && !m_bTextPage && pos != std::string::npos && col + 1 < m_nColumnCount)
            c.Line(x - 2, bottom - 1, x - 2, top - 1, m_textColour);
    }
}

// Later steps paint over earlier ones, so the order is picture, cross and arrows, grid, then the
// drag line. The canvas is at least 1 by 1 even when the client area is empty.
std::unique_ptr<gfx::Canvas32> CGridBox::Render() const {
    RECT client;
    GetClientRect(&client);
    const int32_t w = std::max<int32_t>(1, client.right), h = std::max<int32_t>(1, client.bottom);
    auto canvas = std::make_unique<gfx::Canvas32>(w, h);
    gfx::Canvas32& c = *canvas;
    // The picture, pixel by pixel at its own size.
    const int32_t pw = std::min(w, m_dib.GetWidth()), ph = std::min(h, m_dib.GetHeight());
    // Black shows wherever the picture is smaller than the window.
    c.Fill(gfx::Rect{0, 0, w, h}, 0);
    for (int32_t y = 0; y < ph; ++y) {
        int32_t x0 = 0;
        while (x0 < pw) {
            const gfx::Rgb col = m_dib.GetPixelColour(x0, y);
            // Neighbouring pixels of one colour are joined into a single fill: a line of three
            // equal pixels and a fourth different one takes two fills.
            int32_t x1 = x0 + 1;
            while (x1 < pw && m_dib.GetPixelColour(x1, y) == col) ++x1;
            c.Fill(gfx::Rect{x0, y, x1, y + 1}, col);
            x0 = x1;
        }
    }
    if (!IsEmpty(m_crossRect)) {
        c.Line(m_crossRect.left, m_crossRect.top, m_crossRect.right, m_crossRect.bottom, m_textColour, 3);
        c.Line(m_crossRect.right, m_crossRect.top, m_crossRect.left, m_crossRect.bottom, m_textColour, 3);
    }
    if (!IsEmpty(m_upRect) && m_nTopRow > 0) {
        const RECT& r = m_upRect;
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        c.Line(cx, r.bottom, cx, r.top, m_textColour, 2);
        c.Line(cx, r.top, r.left, cy, m_textColour, 2);
        c.Line(cx, r.top, r.right, cy, m_textColour, 2);
    }
    // The same test as in OnNextPage, so the arrow shows just when there is a further page.
    if (!IsEmpty(m_downRect) && m_nTopRow + m_nVisibleRows < m_nRowCount) {
        const RECT& r = m_downRect;
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        c.Line(cx, r.top, cx, r.bottom, m_textColour, 2);
        c.Line(cx, r.bottom, r.left, cy, m_textColour, 2);
        c.Line(cx, r.bottom, r.right, cy, m_textColour, 2);
    }
    const int32_t textHeight = g_TextHeight > 0 ? g_TextHeight : m_nRowHeight;
    if (!m_bTextPage) {
        c.Frame(gfx::Rect{m_rowArea.left, m_rowArea.top, m_rowArea.right, m_rowArea.bottom}, m_textColour);
    } else {
        // DrawLine draws no separators between filled columns of a text page, so they are drawn
        // here in one stroke through header and rows.
        for (int32_t col = 1; col < m_nColumnCount; ++col)
            c.Line(BorderX(col) - 2, m_rowArea.top - textHeight, BorderX(col) - 2, m_rowArea.bottom - 1, m_textColour);
    }
    // The header ends exactly at the top of the row area, so the first row starts where
    // RowFromPoint expects it, even if the text height differs from the row height.
    int32_t y = m_rowArea.top - textHeight;
    DrawLine(c, -1, y, textHeight);
    y += textHeight;
    for (int32_t row = m_nTopRow; y < m_rowArea.bottom && row < m_nRowCount && row < m_nTopRow + m_nVisibleRows;
         ++row) {
        DrawLine(c, row, y, m_nRowHeight);
        y += m_nRowHeight;
    }
    // Drawn last so that no row covers it.
    if (m_nDragState == 3 && m_nDragLine >= 0)
        c.Line(m_nDragLine, m_rowArea.top, m_nDragLine, m_rowArea.bottom - 1, 0xFFFFFF);
    return canvas;
}

LRESULT CGridBox::OnPaintGrid(WPARAM, LPARAM) {
    // The temporary canvas lives until the call returns, so PaintGridCanvas may use it only during
    // the call.
    PaintGridCanvas(*this, *Render());
    return 0;
}
