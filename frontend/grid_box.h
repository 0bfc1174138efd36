// The multi-column list drawn on a room picture: a header line of column titles, rows of
// tab-separated text or small pictures, column borders the user drags (the widths are kept
// in the user's profile), page scrolling through two painted arrows, an optional cross mark
// and a right-button menu the parent can extend. The grid has no selection highlight of its
// own: it reports clicks to its parent by command messages and the parent colours rows.
//
// Commands to the parent (WM_COMMAND, wParam the command):
//   151 / 152 posted  left press in the scroll-up / scroll-down arrow
//   127 posted        left press on a row other than the selected one (it becomes selected)
//   128 posted        left press on the selected row, or a double click on a row
//   159 posted        every left release, after the click point is stored
//   79  sent          right press, before the popup menu shows (the parent may append items)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dlg_dib.h"
#include "frontend/grid_columns.h"
#include "platform/gfx/draw.h"

class CArenaMenu;

// The tab-separated field `column` of a row's text to the end of the text (empty when the
// text has fewer fields): the key rows are sorted by.
std::string GridSortKey(const std::string& text, int32_t column);
// Case-insensitive ordinal comparison of the platform's list order (ASCII letters fold).
int GridCompareNoCase(const std::string& a, const std::string& b);

class CGridBox : public CDIBWnd {
public:
    static constexpr int32_t kMaxColumns = 100;
    static constexpr UINT kCmdScrollUp = 151, kCmdScrollDown = 152, kCmdSelChange = 127, kCmdSelAgain = 128,
                          kCmdRelease = 159, kCmdBuildMenu = kGridCmdBuildMenu,
                          kCmdResetWidths = kGridCmdResetWidths;
    static constexpr gfx::Rgb kDefaultTextColour = 0xFEFEFE;

    CGridBox();
    ~CGridBox() override;

    bool Create(const std::string& picture, DWORD style, const RECT& rect, const RECT& rowArea, CWnd* parent,
                UINT id);

    void SetRowHeight(int32_t height);
    void SetScrollUpRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetScrollDownRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetCrossRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    void SetColumnCount(int32_t count);
    // width: characters, or 1000 + pixels for a picture column. An empty key uses the title.
    void AddColumn(int32_t column, int32_t width, const std::string& title, const std::string& key);
    void AddColumnById(int32_t column, int32_t width, UINT titleId, const std::string& key);
    // A text column still at its given width is widened to its widest row text (no wider
    // than leaves the next columns their given widths), so that no row's text is cut or
    // broken over a line the row cannot show. A width the user dragged is kept.
    void FitColumnToRows(int32_t column);

    int32_t AddRow(const std::string& text);
    void ResetContent();
    void SetRowText(int32_t index, const std::string& text);
    void GetRowText(int32_t index, std::string& text) const;
    void SetRowData(int32_t index, uint32_t data);
    int32_t GetRowData(int32_t index) const;
    void SetRowColor(int32_t index, gfx::Rgb colour);
    gfx::Rgb GetRowColor(int32_t index) const;

    int32_t GetRowCount() const { return m_nRowCount; }
    int32_t GetRowHeight() const { return m_nRowHeight; }
    int32_t GetTopRow() const { return m_nTopRow; }
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t GetVisibleRows() const { return m_nVisibleRows; }
    int32_t RowFromPoint(int32_t x, int32_t y) const;

    int32_t LoadSortColumn(const std::string& key);
    void SetSortColumn(int32_t column, const std::string& key);
    int32_t GetSortColumn() const { return m_nSortColumn; }

    int32_t GetColumnCount() const { return m_nColumnCount; }
    int32_t GetColumnWidth(int32_t column) const { return m_widths[static_cast<size_t>(column)]; }
    int32_t GetDefaultWidth(int32_t column) const { return m_defaultWidths[static_cast<size_t>(column)]; }
    bool IsPictureColumn(int32_t column) const { return m_pictureColumns[static_cast<size_t>(column)] != 0; }
    // x of border i (between columns i-1 and i), client coordinates.
    int32_t BorderX(int32_t border) const;
    int32_t GetDragState() const { return m_nDragState; }
    int32_t GetDragLine() const { return m_nDragLine; }
    POINT GetClickPoint() const { return m_clickPoint; }
    // The popup menu while it is being built and tracked (parents append to it on 79).
    CArenaMenu* GetPopupMenu() const { return m_pPopupMenu; }
    const RECT& GetRowArea() const { return m_rowArea; }
    const RECT& GetGridArea() const { return m_gridArea; }
    void SetTextColor(gfx::Rgb colour) { m_textColour = colour; }
    // The look of a page of text (the scenario's orders and debrief): the titles centred
    // over their columns and underlined, the columns parted by one line, and no frame or
    // lines between the rows.
    void SetTextPageLook(bool on) { m_bTextPage = on; }

    void OnNextPage();
    void OnPrevPage();
    // Back (kCmdScrollUp) and More (kCmdScrollDown) as a popup window passes them on; false
    // for any other command.
    bool OnPageCommand(UINT id);
    void OnResetColumnWidths();

    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The picture with the grid drawn over it (what a paint shows).
    std::unique_ptr<gfx::Canvas32> Render() const;

protected:
    LRESULT OnPaintGrid(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);

private:
    void SetupAreas(const RECT& rowArea);
    void MakeFont();
    void RowsChanged();
    int32_t BorderNear(int32_t x, int32_t y) const;
    void DrawLine(gfx::Canvas32& c, int32_t index, int32_t top, int32_t height) const;

    RECT m_rowArea{};
    RECT m_gridArea{};
    POINT m_clickPoint{};
    CArenaMenu* m_pPopupMenu = nullptr;
    std::vector<std::string> m_rowTexts;
    std::vector<uint32_t> m_rowData;
    std::vector<gfx::Rgb> m_rowColours;
    int16_t m_nRowHeight = 18;
    int32_t m_nTopRow = 0;
    int32_t m_nRowCount = 0;
    int32_t m_nVisibleRows = 0;
    int32_t m_nCurSel = -1;
    int32_t m_nColumnCount = 0;
    std::vector<int32_t> m_widths;
    std::vector<int32_t> m_defaultWidths;
    std::vector<std::string> m_titles;
    std::vector<std::string> m_keys;
    std::vector<uint8_t> m_pictureColumns;
    gfx::Font m_font;
    int32_t m_nDragState = 1;
    int32_t m_nDragBorder = 0;
    int32_t m_nDragStart = 0;
    int32_t m_nDragLine = -1;
    int32_t m_nSortColumn = -1;
    gfx::Rgb m_textColour = kDefaultTextColour;
    bool m_bTextPage = false;
    RECT m_crossRect{};
    RECT m_upRect{};
    RECT m_downRect{};
};
