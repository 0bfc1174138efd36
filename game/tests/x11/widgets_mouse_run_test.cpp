// A test room with each room widget, driven by the real pointer through the X server: the
// pointer rests on a hot spot until its label shows, clicks it, sorts the grid with the
// column buttons above it (the grid box's own title line is not clickable; a room sorts by
// buttons of its own and refills), and drags a column border of the grid. The screen over
// the room, label included, is captured and compared with the reference picture a person
// looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/grid_box.h"
#include "frontend/grid_list.h"
#include "frontend/tests/support/hot_spot_wnd.h"
#include "frontend/offline_front.h"
#include "frontend/text_window.h"
#include "platform/ui/app.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"

namespace {

// The room: a plain window that paints its background and a plate under the hot spot.
class MouseRoom : public CWnd {
public:
    static constexpr RECT kPlate{430, 40, 620, 90};
    MouseRoom() {
        BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
            const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
            std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0x203828);
            for (int y = kPlate.top; y < kPlate.bottom && y < h; ++y)
                for (int x = kPlate.left; x < kPlate.right && x < w; ++x)
                    px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0x806030;
            ui::PaintImage(*this, 0, ui::ImageView{px.data(), w, h, w * 4, nullptr}, RECT{0, 0, w, h}, 0, 0);
            return 0;
        });
        BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
        BindMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
            commands.push_back(LOWORD(w));
            return 0;
        });
    }
    std::vector<UINT> commands;
};

// The buttons over the grid's columns: each sorts by its column, as a room's header buttons do.
constexpr int kSortFirst = 1251;
const DialogResource kSortBar{902, "", {
    {Control::Button, kSortFirst, "Handle", 0, 0, 0, 0, 0, 40, 12},
    {Control::Button, kSortFirst + 1, "Country", 0, 0, 0, 40, 0, 40, 12},
    {Control::Button, kSortFirst + 2, "Location", 0, 0, 0, 80, 0, 40, 12},
}, DialogStyle::Child, 200, 14};

const char* const kPilots[] = {"Red Baron\tGermany\tDouai", "Ace\tFrance\tVerdun", "Camel\tEngland\tArras",
                               "Nieuport\tFrance\tBar-le-Duc"};

class SortBar : public CDialog {
public:
    explicit SortBar(CGridBox& grid) : CDialog(kSortBar), m_grid(grid) {
        BindCommandRange(kSortFirst, kSortFirst + 2, BN_CLICKED, &SortBar::OnSort);
    }
    void OnSort(UINT id) {
        m_grid.SetSortColumn(static_cast<int32_t>(id) - kSortFirst, "MouseRunSort");
        Fill();
    }
    void Fill() {
        m_grid.ResetContent();
        for (const char* row : kPilots) m_grid.AddRow(row);
        m_grid.Invalidate();
    }
    // Puts each button over its column, from the grid's borders, at run time.
    void Align(const RECT& gridInRoom) {
        int left = gridInRoom.left;
        for (int c = 0; c < 3; ++c) {
            const int right = c < 2 ? gridInRoom.left + m_grid.BorderX(c + 1) : gridInRoom.right - 20;
            GetDlgItem(kSortFirst + c)->MoveWindow(RECT{left, 0, right, 22});
            left = right;
        }
    }

private:
    CGridBox& m_grid;
};

std::string FirstField(CGridBox& grid, int row) {
    std::string text;
    grid.GetRowText(row, text);
    return text.substr(0, text.find('\t'));
}

}  // namespace

TEST(WidgetsMouseRun, HoverClickSortAndDragWithTheRealPointer) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    const char* display = std::getenv("DISPLAY");
    const std::string displayName = display ? display : "";
    testsupport::CoreSandbox box;
    // The grid list measures its characters from the front end's scale; another room may
    // have set it.
    g_CharWidthScale = 1.0;
    g_CharWidth = 7;
    g_TextHeight = 16;
    g_User.SetTooltipsEnabled(1);
    g_User.SetTooltipsAlways(0);
    g_User.SetTooltipDelay(0);

    MouseRoom room;
    ASSERT_TRUE(room.CreateWnd(nullptr, "Widgets", RECT{60, 60, 700, 480}));
    CWinApp app;
    app.m_pMainWnd = &room;

    CGridBox grid;
    const RECT gridRect{10, 30, 410, 210};
    ASSERT_TRUE(grid.Create("none.bmp", 0, gridRect, RECT{10, 30, 390, 170}, &room, 900));
    grid.SetRowHeight(20);
    grid.SetColumnCount(3);
    grid.AddColumn(0, 14, "Handle", "MouseRunHandle");
    grid.AddColumn(1, 10, "Country", "MouseRunCountry");
    grid.AddColumn(2, 12, "Location", "MouseRunLocation");
    SortBar bar(grid);
    ASSERT_TRUE(bar.Create(&room));
    bar.MoveWindow(RECT{0, 4, 420, 28});
    bar.Align(RECT{10, 0, 410, 24});
    bar.Fill();

    CGridList list;
    ASSERT_TRUE(list.Create(RECT{430, 130, 630, 250}, &room, 1200));
    list.SetColumnCount(2);
    list.AddColumn(0, 12, "Squadron", "MouseRunSquadron");
    list.AddColumn(1, 10, "Field", "MouseRunField");
    const std::string groups[] = {"Jasta 11\tDouai", "\tRoucourt", "No. 56\tVert Galant"};
    list.AddRows(2, groups);
    list.AddRows(1, groups + 2);

    CHotSpotWnd spot;
    ASSERT_TRUE(spot.Create(CHotSpotWnd::kStyleVisible, MouseRoom::kPlate, &room, 77));
    int clicked = 0;
    spot.SetTip("Leave the room", [&](CHotSpotWnd*) { ++clicked; });
    spot.SetDelay(100);

    CTextWnd text;
    ASSERT_TRUE(text.Create(&room, RECT{10, 260, 410, 370}));
    text.AppendText("Welcome to the test room.\r\n");
    text.AppendText("Rest the pointer on the plate for its label.\r\n");
    CChatEdit chat;
    ASSERT_TRUE(chat.Create(&room, RECT{10, 378, 410, 400}));
    ui.Process(300);

    auto screen = [&](CWnd& w, int x, int y) {
        POINT p{x, y};
        w.ClientToScreen(&p);
        return p;
    };

    // Hover: the pointer rests on the hot spot until its label shows.
    const POINT over = screen(spot, 95, 25);
    ASSERT_TRUE(ui.MouseMoveTo(over.x - 3, over.y));
    ASSERT_TRUE(ui.MouseMoveTo(over.x, over.y));
    ASSERT_TRUE(RunUntil(ui, [&] { return spot.IsTipShown() && spot.GetTooltip()->IsWindowVisible(); }));
    EXPECT_EQ(spot.GetTooltip()->GetText(), "Leave the room");

    const std::string shot = CapturePath("widgets_mouse_room.png");
    // The screen over the room: the label floats in a window of its own above it.
    POINT origin{0, 0};
    room.ClientToScreen(&origin);
    RECT client;
    room.GetClientRect(&client);
    ui.Process(200);
    ASSERT_TRUE(CaptureScreenRect(displayName, origin.x, origin.y, client.right, client.bottom, shot));
    {
        Png got(shot), want(ReferencePath("widgets_mouse_room.png"));
        ASSERT_TRUE(got.Ok());
        ASSERT_TRUE(want.Ok()) << "no reference widgets_mouse_room.png";
        // What the run acts on: the sort buttons and the grid, the hot spot with its label; and
        // the grid list's column titles over it. The edit windows are drawn by code that has
        // pictures of its own.
        EXPECT_LT(DifferentShare(got, want, RECT{0, 0, 420, 215}), 0.02) << shot;
        EXPECT_LT(DifferentShare(got, want, RECT{425, 35, 625, 95}), 0.02) << shot;
        EXPECT_LT(DifferentShare(got, want, RECT{425, 100, 635, 130}), 0.02) << shot;
    }

    // Click: the hot spot's command runs, the label goes.
    ASSERT_TRUE(ui.MouseButton(true));
    ASSERT_TRUE(ui.MouseButton(false));
    EXPECT_TRUE(RunUntil(ui, [&] { return clicked == 1; }));
    EXPECT_FALSE(spot.IsTipShown());

    // Sort: the Location button over the grid's third column.
    EXPECT_EQ(FirstField(grid, 0), "Red Baron");  // no sort column yet: as added
    RECT button = bar.GetControlRect(kSortFirst + 2);
    bar.ClientToScreen(&button);
    ASSERT_TRUE(ui.MouseMoveTo((button.left + button.right) / 2, (button.top + button.bottom) / 2));
    ASSERT_TRUE(ui.MouseButton(true));
    ASSERT_TRUE(ui.MouseButton(false));
    ASSERT_TRUE(RunUntil(ui, [&] { return FirstField(grid, 0) == "Camel"; }));
    EXPECT_EQ(FirstField(grid, 1), "Nieuport");  // Arras, Bar-le-Duc, Douai, Verdun
    EXPECT_EQ(FirstField(grid, 3), "Ace");
    EXPECT_EQ(g_System.GetProfile().GetProfileString(kGridboxSection, "MouseRunSort", ""), "2");

    // Drag: the border between the first two columns, 20 pixels right.
    const int32_t w0 = grid.GetColumnWidth(0), w1 = grid.GetColumnWidth(1);
    const POINT border = screen(grid, grid.BorderX(1), 80);
    ASSERT_TRUE(ui.MouseMoveTo(border.x, border.y));
    ASSERT_TRUE(ui.MouseButton(true));
    ASSERT_TRUE(ui.MouseMoveTo(border.x + 1, border.y));
    ASSERT_TRUE(ui.MouseMoveTo(border.x + 10, border.y));
    ASSERT_TRUE(ui.MouseMoveTo(border.x + 20, border.y));
    ASSERT_TRUE(ui.MouseButton(false));
    ASSERT_TRUE(RunUntil(ui, [&] { return grid.GetColumnWidth(0) != w0; }));
    EXPECT_EQ(grid.GetColumnWidth(0), w0 + 20);
    EXPECT_EQ(grid.GetColumnWidth(1), w1 - 20);
    EXPECT_EQ(g_System.GetProfile().GetProfileString(kGridboxSection, "MouseRunHandle", ""),
              GridWidthText(w0 + 20, 7));

    app.m_pMainWnd = nullptr;
    room.DestroyWindow();
}
