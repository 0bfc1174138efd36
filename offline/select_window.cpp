/*
 * Runs a 640 by 480 pick-list window over a list model, with the helpers it is made from. Create
 * opens the popup, InitPicture builds the grid, and Refresh reads the model and fills the rows.
 * Commands then arrive at OnCommand: a row click copies the grid's selection to the model,
 * recolours the rows and shows the orders, while a right click selects the row and extends the
 * menu. Grid row and model row share one index, so the rows must be added in the model's order.
 */
#include "offline/select_window.h"

#include <algorithm>

#include "core/system.h"
#include "frontend/hot_spots.h"
#include "frontend/main_airfield.h"
#include "offline/campaign_select.h"
#include "offline/mission_select.h"

// Centres the window: a 1024 by 768 screen gives left 192, top 144, right 832 and bottom 624.
RECT SelectWindowRect() {
    int32_t w = 1024, h = 768;
    g_System.GetScreenSize(&w, &h);
    return RECT{(w - 640) / 2, (h - 480) / 2, (w - 640) / 2 + 640, (h - 480) / 2 + 480};
}

int32_t SelectLineHeight() { return g_TextHeight > 0 ? g_TextHeight : 16; }

std::string SelectListFile(const std::string& name) {
    std::string dir = g_System.GetDir(kDirMissions);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir + name;
}

void CreateSelectWindow(CDibPopupWnd& window, const RECT& at, CWnd* parent, int32_t dragHeight) {
    DibPopupParams p;
    p.left = at.left;
    p.top = at.top;
    p.right = at.right;
    p.bottom = at.bottom;
    p.style = WS_VISIBLE;
    p.parent = parent;
    // Qualified so that the base Create runs, as CSelectWnd's own Create calls this function.
    window.CDibPopupWnd::Create(p);
    window.m_rcDragArea = RECT{0, 0, 640, dragHeight};
}

void AddSelectSpots(CDibPopupWnd& window, std::span<const SelectSpot> spots) {
    for (const SelectSpot& s : spots) {
        auto* region = new CPolyRegion;
        region->SetRect(s.r);
        window.m_HotSpots[static_cast<size_t>(window.AddHotSpot(region, s.text, s.command))].tip->Scale(1.0, 1.0);
    }
}

void ShowSelectOrders(CBriefingOrdersWnd& orders, CWnd* owner, const std::string& mission, std::string text) {
    orders.SetText(mission, text);
    // Taken before ShowWindow, after which the window would count as visible anyway; one already
    // on screen is redrawn to show its new text.
    const bool wasVisible = orders.IsWindow() && orders.IsWindowVisible();
    if (!orders.IsWindow()) orders.Create(owner);
    orders.ShowWindow(SW_SHOW);
    if (wasVisible) orders.Redraw();
    orders.BringWindowToTop();
}

int32_t SelectRowAtClick(CGridBox& grid, bool* onRow) {
    const POINT click = grid.GetClickPoint();
    // With top row 3, area top 100 and row height 16, a click at y 140 gives 3 + 40 / 16 = row 5.
    // Division truncates towards zero, so a click just above the area also yields the top row;
    // onRow therefore tests y as well.
    const int32_t row = grid.GetTopRow() + (click.y - grid.GetRowArea().top) / std::max<int32_t>(1, grid.GetRowHeight());
    *onRow = click.y >= grid.GetRowArea().top && row < grid.GetRowCount();
    return row;
}

bool ForwardSelectScroll(CGridBox& grid, UINT command) {
    if (command != CGridBox::kCmdScrollUp && command != CGridBox::kCmdScrollDown) return false;
    grid.SendMessage(WM_COMMAND, command, 0);
    return true;
}

// ---- The window ----

template <class Model>
CSelectWnd<Model>::CSelectWnd(const SelectWindowLayout& layout) : m_layout(layout) {
    m_rcWindow = SelectWindowRect();
    // The object outlives its window and can create it again, so the state of the old one is reset
    // here.
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bOpen = 0;
        // The next creation comes back where the window was moved to.
        m_rcWindow = m_rect;
        if (m_orders.IsWindow()) m_orders.DestroyWindow();
        m_model.ClearRows();
        m_visible = false;
        m_HotSpots.clear();
        return 0;
    });
    BindMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        EndPopup();
        return 0;
    });
}

template <class Model>
CSelectWnd<Model>::~CSelectWnd() {
    if (m_orders.IsWindow()) m_orders.DestroyWindow();
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

template <class Model>
int CSelectWnd<Model>::Create(CWnd* parent) {
    CreateSelectWindow(*this, m_rcWindow, parent, SelectLineHeight() + m_layout.dragMargin);
    m_bOpen = 1;
    return 1;
}

template <class Model>
int CSelectWnd<Model>::InitPicture() {
    CDibPopupWnd::InitPicture();
    const SelectWindowLayout& l = m_layout;
    RECT rows = l.rows;
    // Leaves two text lines free above the rows: a layout top of 60 with 16-pixel lines starts
    // them at 92.
    rows.top += 2 * SelectLineHeight();
    m_grid.Create(l.picture, WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, rows, this, 0);
    m_grid.SetTextColor(l.textColour);
    m_grid.SetColumnCount(static_cast<int32_t>(l.columns.size()));
    for (size_t i = 0; i < l.columns.size(); ++i)
        m_grid.AddColumn(static_cast<int32_t>(i), l.columns[i].width, "", l.columns[i].name);
    m_grid.SetScrollUpRect(l.scrollUp.left, l.scrollUp.top, l.scrollUp.right, l.scrollUp.bottom);
    m_grid.SetScrollDownRect(l.scrollDown.left, l.scrollDown.top, l.scrollDown.right, l.scrollDown.bottom);
    Refresh();
    AddSelectSpots(*this, l.spots);
    BringWindowToTop();
    return 1;
}

template <class Model>
void CSelectWnd<Model>::Refresh() {
    m_model.Read(g_TheaterIndex);
    FillList();
}

template <class Model>
void CSelectWnd<Model>::FillList() {
    m_grid.ResetContent();
    const std::vector<std::string> texts = m_model.RowTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t row = m_grid.AddRow(texts[i]);
        m_grid.SetRowColor(row, m_model.RowColour(static_cast<int32_t>(i)));
    }
    // Titles are short and shown whole; the description beside them takes the rest.
    m_grid.FitColumnToRows(0);
    if (m_grid.IsWindow()) m_grid.Invalidate();
}

template <class Model>
void CSelectWnd<Model>::OnRowClick() {
    m_model.m_nSelection = m_grid.GetCurSel();
    // Asked again for every row once the selection is stored, so a colour that depends on it
    // changes on the old row as well as the new one.
    for (int32_t i = 0; i < m_grid.GetRowCount(); ++i) m_grid.SetRowColor(i, m_model.RowColour(i));
    m_grid.Invalidate();
    OnShowOrders();
}

template <class Model>
void CSelectWnd<Model>::OnShowOrders() {
    std::string mission, orders;
    if (!m_model.MakeOrders(&mission, &orders)) return;
    ShowSelectOrders(m_orders, this, mission, std::move(orders));
}

template <class Model>
void CSelectWnd<Model>::OnRowMenu() {
    bool onRow = false;
    const int32_t row = SelectRowAtClick(m_grid, &onRow);
    // The orders entry works on the model's selection, so the clicked row is selected first. Off
    // the rows the selection stays and the entry is greyed.
    if (onRow) {
        m_model.m_nSelection = row;
        FillList();
    }
    if (CArenaMenu* menu = m_grid.GetPopupMenu()) {
        menu->AppendStringId(onRow ? MF_STRING : MF_GRAYED, kCmdShowOrders, 5678);
        AddRowMenuEntries(*menu, onRow, row);
    }
}

// Adds nothing unless specialised for a model. The row is passed even when onRow is false and may
// then be out of range, so test onRow first.
template <class Model>
void CSelectWnd<Model>::AddRowMenuEntries(CArenaMenu&, bool, int32_t) {}

template <class Model>
void CSelectWnd<Model>::EndPopup() {
    // Hidden, not destroyed, so ShowSelectOrders can use the same window again.
    if (m_orders.IsWindow()) m_orders.ShowWindow(SW_HIDE);
    CDibPopupWnd::HidePopup();
}

template <class Model>
bool CSelectWnd<Model>::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kCmdShowOrders:
            OnShowOrders();
            return true;
        case CGridBox::kCmdSelChange:
        // Handled like a new selection, so clicking the selected row shows its orders again.
        case CGridBox::kCmdSelAgain:
            OnRowClick();
            return true;
        case CGridBox::kCmdBuildMenu:
            OnRowMenu();
            return true;
        case 150:
        case 1094:
            WinHelp(m_layout.helpContext);
            return true;
        default:
            if (ForwardSelectScroll(m_grid, LOWORD(wParam))) return true;
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}

// The member definitions are in this source file, so a further model needs its own line here to
// link.
template class CSelectWnd<MissionListModel>;
template class CSelectWnd<CampaignListModel>;
