#include "offline/select_window.h"

#include <algorithm>

#include "core/system.h"
#include "frontend/hot_spots.h"

RECT SelectWindowRect() {
    int32_t w = 1024, h = 768;
    g_System.GetScreenSize(&w, &h);
    return RECT{(w - 640) / 2, (h - 480) / 2, (w - 640) / 2 + 640, (h - 480) / 2 + 480};
}

void CreateSelectWindow(CDibPopupWnd& window, const RECT& at, CWnd* parent, int32_t dragHeight) {
    DibPopupParams p;
    p.left = at.left;
    p.top = at.top;
    p.right = at.right;
    p.bottom = at.bottom;
    p.style = WS_VISIBLE;
    p.parent = parent;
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
    const bool wasVisible = orders.IsWindow() && orders.IsWindowVisible();
    if (!orders.IsWindow()) orders.Create(owner);
    orders.ShowWindow(SW_SHOW);
    if (wasVisible) orders.Redraw();
    orders.BringWindowToTop();
}

int32_t SelectRowAtClick(CGridBox& grid, bool* onRow) {
    const POINT click = grid.GetClickPoint();
    const int32_t row = grid.GetTopRow() + (click.y - grid.GetRowArea().top) / std::max<int32_t>(1, grid.GetRowHeight());
    *onRow = click.y >= grid.GetRowArea().top && row < grid.GetRowCount();
    return row;
}

bool ForwardSelectScroll(CGridBox& grid, UINT command) {
    if (command != CGridBox::kCmdScrollUp && command != CGridBox::kCmdScrollDown) return false;
    grid.SendMessage(WM_COMMAND, command, 0);
    return true;
}
