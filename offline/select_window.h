// What the mission and campaign selection windows share: their place (640 x 480, centred on
// the screen), their creation as picture pop-ups, their hot spots, the orders window shown
// beside them, the grid row under a right click and the grid's scroll commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "offline/orders_window.h"

// The window's rectangle, centred on the screen.
RECT SelectWindowRect();

// Creates the pop-up at `at` with a drag area `dragHeight` high along its top.
void CreateSelectWindow(CDibPopupWnd& window, const RECT& at, CWnd* parent, int32_t dragHeight);

struct SelectSpot {
    RECT r;
    UINT text, command;
};
void AddSelectSpots(CDibPopupWnd& window, std::span<const SelectSpot> spots);

// The orders window over the selection window with a row's mission and orders, drawn
// afresh when it was up already.
void ShowSelectOrders(CBriefingOrdersWnd& orders, CWnd* owner, const std::string& mission, std::string text);

// The row under the grid's last click; *onRow false when the click fell above the rows or
// below the last.
int32_t SelectRowAtClick(CGridBox& grid, bool* onRow);

// The grid's scroll commands passed on to it; false for any other command.
bool ForwardSelectScroll(CGridBox& grid, UINT command);
