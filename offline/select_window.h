// What the mission and campaign selection windows share: their place (640 x 480, centred on
// the screen), their creation as picture pop-ups, their hot spots, the orders window shown
// beside them, the grid row under a right click, the grid's scroll commands, and the window
// itself over its list model (CSelectWnd).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "offline/orders_window.h"

// The window's rectangle, centred on the screen.
RECT SelectWindowRect();

// The height of a line of the grid's text.
int32_t SelectLineHeight();

// A listed file's path in the missions folder.
std::string SelectListFile(const std::string& name);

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

// What sets a selection window apart: its picture, its grid (where its rows lie, their text
// colour, the columns' widths and names, the scroll arrows), its hot spots, its drag area and
// its Help topic.
struct SelectColumn {
    int32_t width;
    const char* name;
};
struct SelectWindowLayout {
    const char* picture;
    RECT rows;  // the top below two lines of text
    gfx::Rgb textColour;
    std::span<const SelectColumn> columns;
    RECT scrollUp, scrollDown;
    std::span<const SelectSpot> spots;
    int32_t dragMargin;  // the drag area's height beyond one line of text
    uint32_t helpContext;
};

// A selection window over its list model: a picture pop-up with the model's rows in a grid,
// the selected row's orders in the orders window over it, a menu on the rows and Help. The
// model reads the rows of a theater of operations (Read), gives their texts and colours
// (RowTexts, RowColour), makes the orders of the selected row (MakeOrders, m_nSelection) and
// forgets its rows (ClearRows). Instantiated for the mission and the campaign lists.
template <class Model>
class CSelectWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdShowOrders = 121;

    ~CSelectWnd() override;
    int Create(CWnd* parent);
    // The rows of the current theater read afresh and shown.
    void Refresh();
    void FillList();
    void OnShowOrders();
    void OnRowClick();
    void OnRowMenu();

    int InitPicture() override;
    void EndPopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    Model m_model;
    // The rows: a plain grid box serves the mission list (CMissionGridBox) and the campaign
    // list (CCampaignGridBox).
    CGridBox m_grid;
    CBriefingOrdersWnd m_orders;
    RECT m_rcWindow{};
    int32_t m_bOpen = 0;

protected:
    // `layout` lives as long as the window.
    explicit CSelectWnd(const SelectWindowLayout& layout);
    // The row menu's entries after Show Orders.
    virtual void AddRowMenuEntries(CArenaMenu& menu, bool onRow, int32_t row);

private:
    const SelectWindowLayout& m_layout;
};
