// The multi-column list of the front end's dialogs: an owner-drawn list with fixed-height
// rows of tab-separated text or pictures, column titles as labels just above the list,
// column borders the user drags (widths kept in the same profile section as the grid box)
// and grouped rows that select and highlight together.
//
// Row data: bit 0 marks the first row of a group, bit 1 the last; a single row carries both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/grid_columns.h"
#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

class CArenaMenu;
class CDlgDib;

// The pictures of all grid lists by file name (null: tried and missing). Emptied when any
// grid list is destroyed and at program exit.
CDlgDib* GetGridPicture(const std::string& name);
void FreeGridPictures();
size_t GridPictureCount();

// A column title of a grid list: a static label that paints its text in the list's font,
// left aligned on one line, in black on the background its parent answers to WM_CTLCOLOR
// for a static control (the button face by default).
class CGridTitle : public CWnd {
public:
    static constexpr gfx::Rgb kDefaultText = 0x000000, kDefaultBack = 0xC0C0C0;
    static constexpr int kNoControlId = 0xFFFF;
    explicit CGridTitle(const gfx::Font& font);
    const gfx::Font& GetFont() const { return m_font; }
    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    gfx::Font m_font;
};

class CGridList : public CWnd {
public:
    static constexpr int32_t kMaxColumns = 100;
    static constexpr UINT kCmdBuildMenu = kGridCmdBuildMenu, kCmdResetWidths = kGridCmdResetWidths;
    static constexpr gfx::Rgb kRowBack = 0xC0C0C0, kRowBackSelected = 0x808080;

    CGridList();
    ~CGridList() override;

    bool Create(const RECT& rect, CWnd* parent, UINT id, DWORD extraStyle = 0);
    void SetColumnCount(int32_t count);
    void AddColumn(int32_t column, int32_t width, const std::string& title, const std::string& key);
    void AddColumnById(int32_t column, int32_t width, UINT titleId, const std::string& key);
    int32_t AddRow(const std::string& text);
    int32_t AddRows(int32_t count, const std::string* texts);
    void ResetContent();
    bool ShowWindow(int cmd);

    int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
    uint32_t GetItemData(int32_t index) const;
    std::string GetText(int32_t index) const;
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t SetCurSel(int32_t index);
    int32_t GetItemHeight() const { return m_nRowHeight; }
    int32_t GetTopIndex() const { return m_nTopRow; }
    // Where the right button was last pressed, in the list's client coordinates.
    POINT GetClickPoint() const { return m_clickPoint; }
    int32_t GetColumnWidth(int32_t c) const { return m_widths[static_cast<size_t>(c)]; }
    int32_t GetDefaultWidth(int32_t c) const { return m_defaultWidths[static_cast<size_t>(c)]; }
    bool IsPictureColumn(int32_t c) const { return m_pictureColumns[static_cast<size_t>(c)] != 0; }
    CGridTitle* GetLabel(int32_t c) const { return m_labels[static_cast<size_t>(c)].get(); }
    int32_t GetDragState() const { return m_nDragState; }
    CArenaMenu* GetPopupMenu() const { return m_pPopupMenu; }
    // The rows drawn with the item's state when the item is drawn: its whole group.
    void GroupSpan(int32_t index, int32_t* first, int32_t* last) const;

    void OnResetColumnWidths();
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    void DrawRow(gfx::Canvas32& c, int32_t index, int32_t top, bool selected) const;
    int32_t BorderX(int32_t border) const;
    void PlaceLabels();
    void Notify(int code);

    int32_t m_nColumnCount = 0;
    std::vector<int32_t> m_widths;
    std::vector<int32_t> m_defaultWidths;
    std::vector<std::unique_ptr<CGridTitle>> m_labels;
    std::vector<std::string> m_keys;
    std::vector<uint8_t> m_pictureColumns;
    gfx::Font m_font;
    RECT m_listRect{};
    CWnd* m_pParentWnd = nullptr;
    UINT m_id = 0;
    int32_t m_nDragState = 1;
    int32_t m_nDragBorder = 0;
    int32_t m_nDragStart = 0;
    int32_t m_nDragLine = -1;
    POINT m_clickPoint{};
    CArenaMenu* m_pPopupMenu = nullptr;

    std::vector<std::string> m_rows;
    std::vector<uint32_t> m_rowData;
    int32_t m_nCurSel = -1;
    int32_t m_nTopRow = 0;
    int32_t m_nRowHeight = 18;
};
