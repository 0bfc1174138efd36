// The room widgets as real windows under a (virtual) X server: a test room with a grid box
// and the text window, captured by window id; a border dragged and rows clicked with the
// mouse messages the windows get.
#include <gtest/gtest.h>

#include <string>

#include "core/system.h"
#include "frontend/grid_box.h"
#include "frontend/offline_front.h"
#include "frontend/text_window.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/core_sandbox.h"
#include "screen_capture.h"

namespace {

class TestRoom : public CWnd {
public:
    TestRoom() {
        BindMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
            commands.push_back(LOWORD(w));
            return 0;
        });
    }
    std::vector<UINT> commands;
};

}  // namespace

TEST(WidgetsWindow, GridBoxRoomIsDrawnAndDragged) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;  // the widths and sort column go to a profile of its own
    g_CharWidth = 7;
    g_TextHeight = 16;
    TestRoom room;
    ASSERT_TRUE(room.CreateWnd(nullptr, "Widgets", RECT{50, 50, 470, 330}));
    CGridBox grid;
    ASSERT_TRUE(grid.Create("none.bmp", 0, RECT{10, 10, 410, 190}, RECT{10, 30, 390, 170}, &room, 900));
    grid.SetRowHeight(20);
    grid.SetColumnCount(3);
    grid.AddColumn(0, 14, "Handle", "X11Handle");
    grid.AddColumn(1, 10, "Country", "X11Country");
    grid.AddColumn(2, 12, "Location", "X11Location");
    grid.SetSortColumn(1, "X11Sort");
    grid.AddRow("Red Baron\tGermany\tDouai");
    grid.AddRow("Ace\tFrance\tVerdun");
    grid.AddRow("Camel\tEngland\tArras");
    grid.SetRowColor(1, 0xFFFF40);
    grid.SetCrossRect(395, 5, 405, 15);
    CTextWnd text;
    ASSERT_TRUE(text.Create(&room, RECT{10, 200, 410, 270}));
    text.AppendText("Welcome to the test room.\r\n");
    ui.Process(200);
    const std::string shot = CapturePath("widgets_room_grid.png");
    ASSERT_TRUE(ui.CaptureWindowWhen(grid.GetSafeHwnd(), shot, WxUi::ImageHasContent));

    // Sorted by country: England, France, Germany.
    std::string first;
    grid.GetRowText(0, first);
    EXPECT_EQ(first.substr(0, 5), "Camel");
    // Click a row, then drag the first border 20 pixels right.
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(40, 35));
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 35));
    ui.Process(50);
    EXPECT_EQ(grid.GetCurSel(), 0);
    const int32_t w0 = grid.GetColumnWidth(0), border = grid.BorderX(1);
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(border, 60));
    grid.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(border + 1, 60));
    grid.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(border + 20, 60));
    grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(border + 20, 60));
    ui.Process(50);
    EXPECT_EQ(grid.GetColumnWidth(0), w0 + 20);
    EXPECT_EQ(g_System.GetProfile().GetProfileString(kGridboxSection, "X11Handle", ""),
              GridWidthText(w0 + 20, 7));
    grid.DestroyWindow();
    text.DestroyWindow();
    room.DestroyWindow();
}
