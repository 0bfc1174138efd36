// The grid box, the chat entry line and the text window, without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/system.h"
#include "core/user.h"
#include "frontend/file_exists_dlg.h"
#include "frontend/grid_box.h"
#include "frontend/grid_list.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "frontend/online_link.h"
#include "frontend/shell_strings.h"
#include "frontend/text_window.h"
#include "platform/ui/control_colours.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/owner_draw.h"
#include "testsupport/core_sandbox.h"

namespace {

// A parent window that records the commands its grid posts or sends.
class RecordingParent : public CWnd {
public:
    RecordingParent() {
        BindMessage(WM_COMMAND, [this](WPARAM w, LPARAM) -> LRESULT {
            commands.push_back(LOWORD(w));
            if (LOWORD(w) == CGridBox::kCmdBuildMenu && grid) menuDuringBuild = grid->GetPopupMenu();
            return 0;
        });
        BindMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM) -> LRESULT {
            ++pressesPassedOn;
            return 0;
        });
        CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
    }
    std::vector<UINT> commands;
    int pressesPassedOn = 0;
    CGridBox* grid = nullptr;
    CArenaMenu* menuDuringBuild = nullptr;
};

struct GridFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    RecordingParent parent;
    CGridBox grid;
    int32_t savedCharWidth = g_CharWidth, savedTextHeight = g_TextHeight;
    double savedScale = g_CharWidthScale;
    void SetUp() override {
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        g_CharWidthScale = 1.0;  // a grid list sets the character width from it
        g_CharWidth = 7;
        g_TextHeight = 16;
        parent.grid = &grid;
        // Row area 100 pixels high with 10-pixel rows: 10 visible rows.
        ASSERT_TRUE(grid.Create("none.bmp", 0, RECT{0, 0, 400, 200}, RECT{10, 40, 390, 140}, &parent, 900));
        grid.SetRowHeight(10);
    }
    void TearDown() override {
        g_CharWidth = savedCharWidth;
        g_TextHeight = savedTextHeight;
        g_CharWidthScale = savedScale;
    }
    std::string Stored(const std::string& key) {
        return g_System.GetProfile().GetProfileString(kGridboxSection, key, "<none>");
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < grid.GetRowCount(); ++i) {
            std::string t;
            grid.GetRowText(i, t);
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(GridFixture, StoredWidthsAddTheMarginOnEachLoad) {
    g_System.GetProfile().WriteProfileString(kGridboxSection, "RosterHandle", "10.000000");
    grid.SetColumnCount(2);
    grid.AddColumn(0, 20, "Handle", "RosterHandle");
    EXPECT_EQ(grid.GetColumnWidth(0), 73);
    EXPECT_EQ(GridWidthText(73, 7), "10.428571");
    // Saved and read back, a width keeps its pixels (the margin is added on top once more).
    EXPECT_EQ(GridWidthFromText(GridWidthText(73, 7), 7, 0), 73);
    EXPECT_EQ(GridWidthFromText(GridWidthText(64, 7), 7, 0), 64);
    // No stored value: the default (chars x width, at least the title) + 3.
    grid.AddColumn(1, 4, "Location", "");
    EXPECT_EQ(grid.GetDefaultWidth(1), grid.GetColumnWidth(1));
    EXPECT_GE(grid.GetColumnWidth(1), 28 + 3);
    // A damaged value falls back to the default; a huge one cannot overflow.
    EXPECT_EQ(GridWidthFromText("junk", 7, 40), 40);
    EXPECT_EQ(GridWidthFromText("1e300", 7, 40), 100000);
}

TEST_F(GridFixture, PictureColumnMakesSquareRows) {
    grid.SetColumnCount(1);
    grid.AddColumn(0, 1032, "", "Pic");
    EXPECT_TRUE(grid.IsPictureColumn(0));
    EXPECT_EQ(grid.GetColumnWidth(0), 35);
    EXPECT_EQ(grid.GetRowHeight(), 35);
}

TEST_F(GridFixture, SortedInsertKeepsEqualKeysInOrder) {
    grid.SetColumnCount(2);
    grid.SetSortColumn(1, "TestSort");
    EXPECT_EQ(g_System.GetProfile().GetProfileInt(kGridboxSection, "TestSort", -5), 1);
    EXPECT_EQ(grid.AddRow("a\tM"), 0);
    EXPECT_EQ(grid.AddRow("b\tZ"), 1);
    struct Case {
        const char* text;
        int32_t at;
    };
    const Case cases[] = {
        {"c\tA", 0},   // before M
        {"d\tz", 3},   // after the existing Z (equal keys keep their order, case ignored)
        {"e", 0},      // no second field: empty key, first
        {"f\tm\tx", 3},  // the key runs to the end of the text: "m\tx" after "M"
    };
    for (const Case& c : cases) EXPECT_EQ(grid.AddRow(c.text), c.at) << c.text;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"e", "c\tA", "a\tM", "f\tm\tx", "b\tZ", "d\tz"}));
    EXPECT_EQ(grid.GetRowData(0), 0);
    EXPECT_EQ(grid.GetRowData(6), -1);
    // A column past the count is refused.
    grid.SetSortColumn(5, "TestSort");
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_EQ(grid.LoadSortColumn("TestSort"), 1);
}

TEST_F(GridFixture, WithoutSortRowsKeepInsertionOrder) {
    grid.SetColumnCount(2);
    for (const char* t : {"z", "a", "m"}) grid.AddRow(t);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"z", "a", "m"}));
    grid.ResetContent();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetCurSel(), -1);
}

TEST_F(GridFixture, Paging) {
    for (int i = 0; i < 25; ++i) grid.AddRow("r" + std::to_string(i));
    ASSERT_EQ(grid.GetVisibleRows(), 10);
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollDown);
    EXPECT_EQ(grid.GetTopRow(), 10);
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollDown);
    EXPECT_EQ(grid.GetTopRow(), 20);
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollDown);  // 30 is not below 25
    EXPECT_EQ(grid.GetTopRow(), 20);
    grid.SetRowHeight(20);  // 5 visible rows
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollUp);
    EXPECT_EQ(grid.GetTopRow(), 15);
    grid.SetRowHeight(10);  // 10 visible rows again
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollUp);
    EXPECT_EQ(grid.GetTopRow(), 5);
    grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollUp);  // 5 - 10 is negative
    EXPECT_EQ(grid.GetTopRow(), 5);
    EXPECT_EQ(grid.RowFromPoint(20, 45), 5);
    EXPECT_EQ(grid.RowFromPoint(20, 30), -1);  // header line, not a row
}

// The next page is turned only when rows lie past the shown page: a last page that is
// exactly full stays shown rather than giving way to an empty one.
TEST_F(GridFixture, NextPageStopsAtTheLastPageWhenItIsExactlyFull) {
    struct Case {
        int rows;
        std::vector<int> tops;  // the top row after each next page
    };
    const Case cases[] = {{20, {10, 10}}, {10, {0}}, {21, {10, 20, 20}}, {0, {0}}};
    for (const Case& c : cases) {
        grid.ResetContent();
        for (int i = 0; i < c.rows; ++i) grid.AddRow("r" + std::to_string(i));
        ASSERT_EQ(grid.GetVisibleRows(), 10);
        std::vector<int> tops;
        for (size_t i = 0; i < c.tops.size(); ++i) {
            grid.SendMessage(WM_COMMAND, CGridBox::kCmdScrollDown);
            tops.push_back(grid.GetTopRow());
        }
        EXPECT_EQ(tops, c.tops) << c.rows << " rows";
    }
}

TEST_F(GridFixture, ClicksReportToTheParent) {
    grid.SetColumnCount(1);
    grid.AddColumn(0, 50, "Name", "");
    grid.SetScrollUpRect(360, 0, 390, 30);
    for (int i = 0; i < 3; ++i) grid.AddRow("r");
    struct Step {
        UINT msg;
        int x, y;
        std::vector<UINT> posted;
        int selected;
    };
    const Step steps[] = {
        {WM_LBUTTONDOWN, 20, 55, {127}, 1},
        {WM_LBUTTONDOWN, 20, 55, {128}, 1},   // the selected row again
        {WM_LBUTTONUP, 20, 55, {159}, 1},
        {WM_LBUTTONDBLCLK, 20, 65, {128}, 2},
        {WM_LBUTTONDOWN, 20, 120, {}, 2},     // below the rows: nothing, but passed on
        {WM_LBUTTONDOWN, 370, 10, {151}, 2},  // the up arrow
    };
    for (const Step& s : steps) {
        parent.commands.clear();
        ui.Mouse(grid, s.msg, s.x, s.y);
        ui.Pump();
        EXPECT_EQ(parent.commands, s.posted) << s.msg << " " << s.y;
        EXPECT_EQ(grid.GetCurSel(), s.selected);
    }
    EXPECT_EQ(parent.pressesPassedOn, 3);  // the arrow press is not passed on
    EXPECT_EQ(grid.GetClickPoint().y, 55);
}

TEST_F(GridFixture, DragIsClampedFiveShortOfTheNextBorders) {
    g_CharWidth = 10;
    grid.SetColumnCount(3);
    grid.AddColumn(0, 5, "", "ColA");  // 53
    grid.AddColumn(1, 6, "", "ColB");  // 63
    grid.AddColumn(2, 7, "", "ColC");  // 73
    const int32_t border = grid.BorderX(1);
    ASSERT_EQ(border, 10 + 53);
    struct Case {
        int toX;
        int widthA, widthB;
    };
    const Case cases[] = {
        {0, 5, 53 + 63 - 5},       // far left: 5 pixels of column A stay
        {400, 53 + 63 - 5, 5},     // far right: 5 pixels of column B stay
        {border + 7, 60, 56},      // within range: moved as asked
    };
    for (const Case& c : cases) {
        g_System.GetProfile().WriteProfileString(kGridboxSection, std::nullopt, std::nullopt);
        grid.SendMessage(WM_COMMAND, CGridBox::kCmdResetWidths);
        ui.Mouse(grid, WM_LBUTTONDOWN, border + 3, 60);
        EXPECT_EQ(grid.GetDragState(), 2);
        ui.Mouse(grid, WM_MOUSEMOVE, border + 4, 60);
        EXPECT_EQ(grid.GetDragState(), 3);
        EXPECT_EQ(CWnd::GetCapture(), &grid);
        ui.Mouse(grid, WM_MOUSEMOVE, c.toX, 60);
        ui.Mouse(grid, WM_LBUTTONUP, c.toX, 60);
        EXPECT_EQ(grid.GetDragState(), 1);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_EQ(grid.GetColumnWidth(0), c.widthA) << c.toX;
        EXPECT_EQ(grid.GetColumnWidth(1), c.widthB) << c.toX;
        EXPECT_EQ(grid.GetColumnWidth(2), 73);
        EXPECT_EQ(Stored("ColA"), GridWidthText(c.widthA, 10));
        EXPECT_EQ(Stored("ColB"), GridWidthText(c.widthB, 10));
    }
    // A press far from any border does not drag.
    ui.Mouse(grid, WM_LBUTTONDOWN, border + 30, 60);
    EXPECT_EQ(grid.GetDragState(), 1);
}

TEST_F(GridFixture, RightButtonMenuAndReset) {
    grid.SetColumnCount(1);
    grid.AddColumn(0, 10, "Name", "NameKey");
    g_System.GetProfile().WriteProfileString(kGridboxSection, "NameKey", "3.0");
    ui.AnswerMenu(CGridBox::kCmdResetWidths);
    ui.Mouse(grid, WM_RBUTTONDOWN, 50, 60);
    ASSERT_EQ(ui.MenusShown().size(), 1u);
    EXPECT_NE(parent.menuDuringBuild, nullptr);  // the parent could append to it
    EXPECT_EQ(grid.GetPopupMenu(), nullptr);
    const auto& items = ui.MenusShown()[0].Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].id, CGridBox::kCmdResetWidths);
    EXPECT_EQ(items[0].text, "Reset Column Widths");
    ui.Pump();  // the chosen command is posted to the grid
    EXPECT_EQ(Stored("NameKey"), "<none>");
    EXPECT_EQ(grid.GetColumnWidth(0), grid.GetDefaultWidth(0));
}

TEST_F(GridFixture, PaintsRowsAndHeader) {
    grid.SetColumnCount(2);
    grid.AddColumn(0, 10, "Name", "");
    grid.AddColumn(1, 10, "Where", "");
    grid.SetRowHeight(20);
    grid.AddRow("Alpha\tFrance");
    grid.SetRowColor(0, 0xFF0000);
    auto canvas = grid.Render();
    ASSERT_EQ(canvas->Width(), 400);
    int red = 0;
    for (int y = 40; y < 60; ++y)
        for (int x = 10; x < 80; ++x)
            if (const uint32_t p = canvas->Pixel(x, y); ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x40) ++red;
    EXPECT_GT(red, 5);  // the row's text in its colour
    EXPECT_EQ(canvas->Pixel(10, 90) & 0xFFFFFF, CGridBox::kDefaultTextColour);  // the outline
}

TEST_F(GridFixture, APageOfTextHasNoOutlineAndNoLinesBetweenItsRows) {
    grid.SetColumnCount(1);
    grid.AddColumn(0, 10, "Orders", "");
    grid.SetRowHeight(20);
    grid.AddRow("One");
    grid.AddRow("Two");
    grid.SetTextPageLook(true);
    auto canvas = grid.Render();
    EXPECT_NE(canvas->Pixel(10, 90) & 0xFFFFFF, CGridBox::kDefaultTextColour);
    int lines = 0;  // rows of the text's colour across the whole area
    for (int y = 0; y < canvas->Height(); ++y) {
        int lit = 0;
        for (int x = 12; x < 380; ++x) lit += (canvas->Pixel(x, y) & 0xFFFFFF) == CGridBox::kDefaultTextColour;
        lines += lit > 300;
    }
    EXPECT_EQ(lines, 1);  // the title's underline alone
}

// ---- Text window and entry line ----

class FakeView : public IConferenceView {
public:
    void PostCommand(UINT id) override { posted.push_back(id); }
    void SendCommand(UINT id) override { sent.push_back(id); }
    void OnChatLine(const std::string& line) override { lines.push_back(line); }
    std::vector<UINT> posted, sent;
    std::vector<std::string> lines;
};

class FakeRoom : public IOnlineRoom {
public:
    void OnKey(CWnd&, UINT msg, WPARAM key, LPARAM) override { keys.emplace_back(msg, key); }
    int32_t GetRoomNumber() const override { return number; }
    void HideHotSpotTips() override { ++hides; }
    void BuildPopupMenu(CWnd*, CArenaMenu* menu) override { menu->AppendText(MF_STRING, 700, "Room item"); }
    bool OnCmdMsg(UINT id) override { return id == 700; }
    std::vector<std::pair<UINT, WPARAM>> keys;
    int32_t number = 1;
    int hides = 0;
};

struct TextFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    FakeView view;
    FakeRoom room;
    CWnd parent;
    CTextWnd text;
    void SetUp() override {
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        g_pConferenceView = &view;
        g_pOnlineRoom = &room;
        parent.CreateWnd(nullptr, "", RECT{0, 0, 640, 480});
        text.Create(&parent, RECT{0, 0, 600, 160});  // 10 lines of 16 pixels
    }
    void TearDown() override {
        if (g_pCaptureLog) text.StopCapture();
        g_pConferenceView = nullptr;
        g_pOnlineRoom = nullptr;
        g_System.SetHostState(0);
        g_scenarioState = g_scenarioStep = 0;
    }
};

TEST_F(TextFixture, AppendMovesTheLineEndToTheFront) {
    text.AppendText("xyz");
    text.AppendText("abc\r\n");
    EXPECT_EQ(text.GetWindowText(), "xyz\r\nabc");
    text.AppendText("\r\n");
    EXPECT_EQ(text.GetWindowText(), "xyz\r\nabc\r\n");
}

TEST_F(TextFixture, HistoryIsCappedByLinesAndCharacters) {
    std::string lines;
    for (int i = 0; i < 501; ++i) lines += (i ? "\n" : "") + std::string("L") + std::to_string(i);
    text.SetWindowText(lines);
    ASSERT_EQ(text.GetLineCount(), 501);
    text.AppendText("\nnew");
    EXPECT_EQ(text.GetLineCount(), 501 - 50 + 1);
    EXPECT_EQ(text.GetWindowText().substr(0, 4), "L50\n");
    // 500 lines do not trigger it.
    text.SetWindowText(lines.substr(0, lines.rfind('\n')));
    text.AppendText("\nx");
    EXPECT_EQ(text.GetLineCount(), 501);
    // Characters: 29,990 + 10 reaches 30,000.
    text.SetWindowText(std::string(29990, 'a'));  // one line: the whole text goes
    text.AppendText("0123456789");
    EXPECT_EQ(text.GetWindowText(), "0123456789");
}

TEST_F(TextFixture, ScrolledBackStaysAtTheBottomFollows) {
    for (int i = 0; i < 30; ++i) text.AppendText("line\r\n");
    EXPECT_TRUE(text.AtBottom());
    EXPECT_EQ(text.GetFirstVisibleLine(), text.GetLineCount() - 10);
    text.LineScroll(-15);
    const int32_t first = text.GetFirstVisibleLine();
    text.AppendText("more\r\n");
    EXPECT_EQ(text.GetFirstVisibleLine(), first);
    text.LineScroll(100);
    text.AppendText("end\r\n");
    EXPECT_TRUE(text.AtBottom());
}

TEST_F(TextFixture, UploadLimitAndPieces) {
    g_System.SetHostState(1);
    const std::string ok = box.Write("ok.txt", std::string(2047, 'a') + "\n");
    const std::string big = box.Write("big.txt", std::string(2049, 'a'));
    const std::string longLine = box.Write("long.txt", std::string(200, 'b') + "\r\n");
    EXPECT_TRUE(text.UploadFile(ok));
    EXPECT_GT(view.lines.size(), 1u);
    view.lines.clear();
    EXPECT_FALSE(text.UploadFile(big));
    EXPECT_TRUE(view.lines.empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error uploading file - too large (2K max)");
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(text.UploadFile(longLine));
    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.lines[0], std::string(79, 'b'));
    EXPECT_EQ(view.lines[1], std::string(79, 'b'));
    EXPECT_EQ(view.lines[2], std::string(42, 'b') + "\n");
    EXPECT_EQ(view.lines[3], "");  // the read after the final line break
    // Not connected: nothing is sent.
    view.lines.clear();
    g_System.SetHostState(0);
    EXPECT_TRUE(text.UploadFile(longLine));
    EXPECT_TRUE(view.lines.empty());
}

TEST_F(TextFixture, UploadSetsCaptureAside) {
    g_System.SetHostState(1);
    const std::string cap = box.dir().path().string() + "/cap.txt";
    ASSERT_TRUE(text.StartCapture(cap));
    std::FILE* open = g_pCaptureLog;
    std::FILE* during = open;
    class Peek : public FakeView {
    public:
        std::FILE** seen;
        void OnChatLine(const std::string&) override { *seen = g_pCaptureLog; }
    } peek;
    peek.seen = &during;
    g_pConferenceView = &peek;
    text.UploadFile(box.Write("u.txt", "hi"));
    EXPECT_EQ(during, nullptr);
    EXPECT_EQ(g_pCaptureLog, open);
}

TEST_F(TextFixture, CaptureAndSaveSelectionAskBeforeWritingOver) {
    const std::string path = box.Write("cap.txt", "old\n");
    struct Case {
        int answer;
        bool opened;
        std::string after;
    };
    const Case cases[] = {
        {kFileExistsAppend, true, "old\nsel"},
        {kFileExistsOverwrite, true, "sel"},
        {IDCANCEL, false, "old\n"},
    };
    text.SetWindowText("a sel b");
    text.SetSel(2, 5);
    for (const Case& c : cases) {
        box.Write("cap.txt", "old\n");
        ui.OnNextModal([&](CWnd& w) { static_cast<CDialog&>(w).EndDialog(c.answer); });
        EXPECT_EQ(text.SaveSelection(path), c.opened);
        EXPECT_EQ(box.Read("cap.txt"), c.after) << c.answer;
    }
    // Capture: the menu item follows the state.
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).EndDialog(kFileExistsOverwrite); });
    ASSERT_TRUE(text.StartCapture(path));
    ASSERT_NE(g_pCaptureLog, nullptr);
    text.ShowMenu(POINT{5, 5});
    const auto& items = ui.MenusShown().back().Items();
    EXPECT_EQ(items[2].text, "Capture off");
    EXPECT_EQ(items[3].id, 700u);  // the room's own item
    EXPECT_EQ(items[4].id, CTextWnd::kCmdSaveSelection);
    EXPECT_EQ(items[4].flags & MF_GRAYED, 0u);
    text.SendMessage(WM_COMMAND, CTextWnd::kCmdCapture);
    EXPECT_EQ(g_pCaptureLog, nullptr);
}

TEST_F(TextFixture, CommandsAndKeysRoute) {
    text.SendMessage(WM_COMMAND, 700);   // the room's
    text.SendMessage(WM_COMMAND, 54);    // accepted, nothing
    text.SendMessage(WM_COMMAND, CTextWnd::kCmdToggleSize);
    text.SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(view.posted, (std::vector<UINT>{CTextWnd::kCmdToggleSize}));
    EXPECT_EQ(view.sent, (std::vector<UINT>{static_cast<UINT>(ID_HELP)}));
    ui.Key(text, WM_KEYDOWN, 'A');
    ASSERT_EQ(room.keys.size(), 1u);
    EXPECT_EQ(room.keys[0].first, WM_KEYDOWN);
}

TEST_F(TextFixture, EntryLine) {
    CChatEdit edit;
    edit.Create(&parent, RECT{0, 170, 600, 190});
    for (char ch : std::string("hi\tthere")) edit.SendMessage(WM_CHAR, static_cast<unsigned char>(ch));
    EXPECT_EQ(edit.GetWindowText(), "hithere");  // Tab changes nothing
    edit.SendMessage(WM_CHAR, 13);
    EXPECT_EQ(edit.GetWindowText(), "");
    edit.SendMessage(WM_CHAR, 13);  // an empty line still goes to the view
    EXPECT_EQ(view.lines, (std::vector<std::string>{"hithere", ""}));
    // On a radio channel while the scenario is committed at step 5, lines are dropped.
    g_scenarioState = 2;
    g_scenarioStep = 5;
    room.number = 5001;
    edit.SendMessage(WM_CHAR, 'x');
    edit.SendMessage(WM_CHAR, 13);
    EXPECT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(edit.GetWindowText(), "");
    room.number = 10000;
    edit.SendMessage(WM_CHAR, 13);
    EXPECT_EQ(view.lines.size(), 3u);
    // Without a room, lines still reach the view.
    g_pOnlineRoom = nullptr;
    edit.SendMessage(WM_CHAR, 13);
    EXPECT_EQ(view.lines.size(), 4u);
}

TEST_F(TextFixture, EntryLineCaretKeys) {
    CChatEdit edit;
    edit.Create(&parent, RECT{0, 170, 600, 190});
    struct Case {
        int32_t selStart, selEnd;
        UINT key;
        const char* text;
        int32_t caret;
    } cases[] = {
        {3, 3, VK_LEFT, "abcdef", 2},   {0, 0, VK_LEFT, "abcdef", 0},  {1, 4, VK_LEFT, "abcdef", 1},
        {3, 3, VK_RIGHT, "abcdef", 4},  {6, 6, VK_RIGHT, "abcdef", 6}, {1, 4, VK_RIGHT, "abcdef", 4},
        {3, 3, VK_HOME, "abcdef", 0},   {3, 3, VK_END, "abcdef", 6},   {2, 2, VK_DELETE, "abdef", 2},
        {1, 4, VK_DELETE, "aef", 1},    {6, 6, VK_DELETE, "abcdef", 6}, {2, 2, VK_F1, "abcdef", 2},
    };
    for (const Case& c : cases) {
        edit.SetWindowText("abcdef");
        edit.SetSel(c.selStart, c.selEnd);
        edit.DefKeyDown(c.key);
        int32_t start = 0, end = 0;
        edit.GetSel(start, end);
        EXPECT_EQ(edit.GetWindowText(), c.text) << c.key << " at " << c.selStart;
        EXPECT_EQ(start, c.caret) << c.key << " at " << c.selStart;
        EXPECT_EQ(end, c.caret) << c.key << " at " << c.selStart;
    }
    // Typing goes in at the caret.
    edit.SetWindowText("abef");
    edit.SetSel(2, 2);
    edit.SendMessage(WM_CHAR, 'c');
    edit.SendMessage(WM_CHAR, 'd');
    EXPECT_EQ(edit.GetWindowText(), "abcdef");
}

// The text window as painted: ink in a line's band, the selection's navy, the thumb.
int32_t CountColour(const gfx::Canvas32& c, gfx::Rgb colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(c.Height(), y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(c.Width(), x1); ++x) n += (c.Pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

std::string Numbered(int count) {
    std::string t;
    for (int i = 0; i < count; ++i) t += (i ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
    return t;
}

TEST_F(TextFixture, PaintsTheVisibleLinesTheSelectionAndTheThumb) {
    text.SetWindowText(Numbered(30));
    text.LineScroll(5);  // lines 5 to 14 on screen
    auto c = text.Render();
    ASSERT_EQ(c->Width(), 600);
    const int32_t bar = 600 - CEditWnd::kScrollBarWidth;
    // Ink in every row band of the 10 visible lines, nothing selected yet.
    for (int row = 0; row < 10; ++row) EXPECT_GT(CountColour(*c, 0x000000, 0, row * 16, bar, row * 16 + 16), 3) << row;
    EXPECT_EQ(CountColour(*c, 0x000080, 0, 0, bar, 160), 0);
    // "Line 6" selected whole: navy in the second band only.
    const int32_t at = text.LineIndex(6);
    text.SetSel(at, at + 6);
    c = text.Render();
    EXPECT_EQ(CountColour(*c, 0x000080, 0, 0, bar, 16), 0);
    EXPECT_GT(CountColour(*c, 0x000080, 0, 16, bar, 32), 20);
    EXPECT_EQ(CountColour(*c, 0x000080, 0, 32, bar, 160), 0);
    // The thumb moves down the track as the text scrolls down.
    auto thumbTop = [&]() {
        auto canvas = text.Render();
        for (int32_t y = 16; y < 160 - 16; ++y)
            if ((canvas->Pixel(bar + 8, y) & 0xFFFFFF) == 0x808080) return y;
        return -1;
    };
    text.LineScroll(-100);
    EXPECT_EQ(thumbTop(), 16);
    text.LineScroll(100);
    const int32_t bottom = thumbTop();
    EXPECT_GT(bottom, 16 + 40);
}

TEST_F(TextFixture, MouseSelectsAndScrolls) {
    text.SetWindowText(Numbered(30));
    text.LineScroll(5);
    // Press at the start of line 5, drag to the far right of line 6.
    ui.Mouse(text, WM_LBUTTONDOWN, 0, 4, MK_LBUTTON);
    ui.Mouse(text, WM_MOUSEMOVE, 500, 20, MK_LBUTTON);
    ui.Mouse(text, WM_LBUTTONUP, 500, 20);
    int32_t start = 0, end = 0;
    text.GetSel(start, end);
    EXPECT_EQ(text.GetWindowText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
              "Line 5\r\nLine 6");
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Dragging backwards selects up to the anchor; past the bottom edge the text scrolls.
    ui.Mouse(text, WM_LBUTTONDOWN, 500, 4, MK_LBUTTON);
    ui.Mouse(text, WM_MOUSEMOVE, 500, 200, MK_LBUTTON);
    EXPECT_EQ(text.GetFirstVisibleLine(), 6);
    ui.Mouse(text, WM_LBUTTONUP, 500, 200);
    // Where a point falls: left of the text, right of it, below the last line.
    text.LineScroll(-1);  // lines 5 to 14 again
    struct Case {
        POINT pt;
        int32_t at;
    } cases[] = {{{-30, 1}, text.LineIndex(5)}, {{590, 17}, text.LineIndex(6) + 6}, {{10, 5000}, text.LineIndex(29) + 1}};
    for (const Case& k : cases) EXPECT_EQ(text.CharFromPos(k.pt), k.at) << k.pt.x << "," << k.pt.y;
    // The scroll bar: arrows a line, the track a page; the wheel three lines a notch.
    const int32_t x = 600 - CEditWnd::kScrollBarWidth / 2;
    struct Step {
        int32_t y;
        int32_t first;
    } steps[] = {{155, 6}, {5, 5}, {130, 15}, {30, 5}};
    for (const Step& k : steps) {
        ui.Mouse(text, WM_LBUTTONDOWN, x, k.y, MK_LBUTTON);
        ui.Mouse(text, WM_LBUTTONUP, x, k.y);
        EXPECT_EQ(text.GetFirstVisibleLine(), k.first) << k.y;
    }
    text.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120)));
    EXPECT_EQ(text.GetFirstVisibleLine(), 8);
    text.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
    EXPECT_EQ(text.GetFirstVisibleLine(), 2);
}

// ---- Grid list ----

struct ListFixture : GridFixture {
    CWnd dialog;
    void SetUp() override {
        GridFixture::SetUp();
        dialog.CreateWnd(nullptr, "", RECT{100, 100, 400, 300});
    }
};

TEST_F(ListFixture, GroupsCarryFirstAndLastBits) {
    CGridList list;
    ASSERT_TRUE(list.Create(RECT{10, 30, 290, 190}, &dialog, 1200));
    const std::string three[] = {"a", "b", "c"};
    EXPECT_EQ(list.AddRows(3, three), 0);
    EXPECT_EQ(list.AddRows(1, three), 3);
    EXPECT_EQ(list.AddRow("d"), 4);
    const uint32_t want[] = {1, 0, 2, 3, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetItemData(i), want[i]) << i;
    int32_t first, last;
    list.GroupSpan(1, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    list.GroupSpan(3, &first, &last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    // Selecting the middle row draws all three selected.
    list.SetCurSel(1);
    auto canvas = list.Render();
    const int h = list.GetItemHeight();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(canvas->Pixel(200, row * h + h / 2) & 0xFFFFFF, row < 3 ? CGridList::kRowBackSelected : CGridList::kRowBack)
            << row;
}

TEST_F(ListFixture, PictureColumnAndWideningStopAtTheDesktop) {
    CGridList list;
    ASSERT_TRUE(list.Create(RECT{10, 30, 290, 190}, &dialog, 1200));
    list.SetColumnCount(2);
    list.AddColumn(0, 1064, "", "ListPic");
    EXPECT_EQ(list.GetColumnWidth(0), 64);  // no margin for pictures
    EXPECT_EQ(list.GetItemHeight(), 32);
    // 150 characters of 7 pixels does not fit in 280: list and dialog grow, the dialog to
    // the desktop width at most.
    list.AddColumn(1, 150, "Wide", "ListWide");
    RECT lr, dr;
    list.GetWindowRect(&lr);
    dialog.GetWindowRect(&dr);
    EXPECT_EQ(lr.right - lr.left, 64 + 1050 + 3);
    int dw = 0, dh = 0;
    g_User.GetScreenSize(&dw, &dh);
    EXPECT_EQ(dr.right - dr.left, std::min(300 + 64 + 1053 - 280, dw));
    ASSERT_NE(list.GetLabel(1), nullptr);
    EXPECT_EQ(list.GetLabel(1)->GetWindowText(), "Wide");
}

TEST_F(ListFixture, ResetDeletesKeysAndDestroyDropsEveryPicture) {
    g_System.GetProfile().WriteProfileString(kGridboxSection, "ListA", "20.0");
    {
        CGridList list;
        list.Create(RECT{10, 30, 290, 190}, &dialog, 1200);
        list.SetColumnCount(2);
        list.AddColumn(0, 10, "A", "ListA");
        list.AddColumn(1, 10, "B", "ListB");
        EXPECT_EQ(list.GetColumnWidth(0), 143);
        list.SendMessage(WM_COMMAND, CGridList::kCmdResetWidths);
        EXPECT_EQ(list.GetColumnWidth(0), list.GetDefaultWidth(0));
        EXPECT_EQ(Stored("ListA"), "<none>");
        EXPECT_EQ(GetGridPicture("missing.bmp"), nullptr);  // remembered as missing
        CGridList other;
        EXPECT_EQ(GridPictureCount(), 1u);
    }
    EXPECT_EQ(GridPictureCount(), 0u);
}

TEST_F(ListFixture, DragMovesLabelsAndSavesWidths) {
    g_CharWidth = 10;
    CGridList list;
    list.Create(RECT{10, 30, 290, 190}, &dialog, 1200);
    g_CharWidth = 10;
    list.SetColumnCount(2);
    list.AddColumn(0, 5, "", "LA");  // 53
    list.AddColumn(1, 5, "", "LB");
    ui.Mouse(list, WM_LBUTTONDOWN, 55, 5);
    ui.Mouse(list, WM_MOUSEMOVE, 54, 5);
    ui.Mouse(list, WM_MOUSEMOVE, -100, 5);
    ui.Mouse(list, WM_LBUTTONUP, -100, 5);
    EXPECT_EQ(list.GetColumnWidth(0), 5);
    EXPECT_EQ(list.GetColumnWidth(1), 101);
    EXPECT_EQ(Stored("LB"), GridWidthText(101, 10));
    RECT label;
    list.GetLabel(1)->GetWindowRect(&label);
    EXPECT_EQ(label.left, 10 + 5 + 3);
}


// Pixels of the canvas within the tolerance of that colour on every channel, and the others.
std::pair<int, int> CountColour(const gfx::Canvas32& c, uint32_t colour, int tolerance = 0) {
    int same = 0, other = 0;
    for (int32_t y = 0; y < c.Height(); ++y)
        for (int32_t x = 0; x < c.Width(); ++x) {
            const uint32_t p = c.Pixel(x, y);
            bool near = true;
            for (int k = 0; k < 24; k += 8) near = near && std::abs(int((p >> k) & 255) - int((colour >> k) & 255)) <= tolerance;
            (near ? same : other)++;
        }
    return {same, other};
}

TEST_F(ListFixture, TitlesPaintTheirTextOnTheBackgroundTheParentAnswers) {
    // The parent answers a static control's background: dark blue.
    CWnd coloured;
    coloured.BindMessage(WM_CTLCOLOR, [](WPARAM, LPARAM l) -> LRESULT {
        auto* q = reinterpret_cast<ui::CtlColorQuery*>(l);
        if (q->ctlColor != CTLCOLOR_STATIC) return 0;
        return static_cast<LRESULT>(CreateSolidBrush(RGB(0, 0, 128)));
    });
    ASSERT_TRUE(coloured.CreateWnd(nullptr, "", RECT{100, 100, 400, 300}));
    struct Case {
        CWnd* parent;
        uint32_t back, text;
    } cases[] = {
        {&dialog, CGridTitle::kDefaultBack, CGridTitle::kDefaultText},  // no answer: black on grey
        {&coloured, 0x000080, CGridTitle::kDefaultText},
    };
    for (const Case& c : cases) {
        CGridList list;
        ASSERT_TRUE(list.Create(RECT{10, 40, 290, 190}, c.parent, 1200));
        list.SetColumnCount(2);
        list.AddColumn(0, 10, "Squadron", "TitleA");
        list.AddColumn(1, 10, "", "TitleB");
        CGridTitle* title = list.GetLabel(0);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetParent(), c.parent);
        auto canvas = title->Render();
        const gfx::TextSize size = gfx::MeasureText(title->GetFont(), "Squadron");
        EXPECT_EQ(canvas->Width(), size.width);
        EXPECT_EQ(canvas->Height(), size.height);
        // The background, with the title's strokes in the text colour over it.
        const auto [back, notBack] = CountColour(*canvas, c.back);
        EXPECT_GT(back, canvas->Width() * canvas->Height() / 2);
        EXPECT_GT(notBack, 20);
        EXPECT_GT(CountColour(*canvas, c.text, 0x40).first, 10);  // text strokes, smoothed at the edges
        // An empty title paints only the background.
        auto empty = list.GetLabel(1)->Render();
        EXPECT_EQ(CountColour(*empty, c.back).second, 0);
    }
}

}  // namespace
