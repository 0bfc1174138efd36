/*
 * Checks owner drawing, control colours, picture loading, the bitmap button and the drawing
 * surface without a real screen. ListDlg and ButtonDlg answer the owner messages and record what
 * they were sent; the tests create such a dialog, ask the ui functions to paint or query a
 * control, then compare the records and single pixels. Pictures come from a process-wide loader
 * that LoaderScope installs and removes, so a test that needs them must hold a LoaderScope before
 * the first load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control_colours.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/owner_draw.h"
#include "testsupport/dialog_view.h"

namespace {

constexpr int kList = 100, kButton = 5, kEdit = 101, kPlain = 102;

// Holds one owner-drawn list and one plain list, so a test can tell whether the style or just the
// control type decides who gets asked.
const DialogResource kRoomBits{900, "Owner Draw", {
    {Control::ListBox, kList, "", Style::OwnerDraw},
    {Control::Edit, kEdit, ""},
    {Control::ListBox, kPlain, ""},
    {Control::Button, kButton, "COMPLAIN", Style::OwnerDraw},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

constexpr COLORREF kLight = RGB(192, 192, 192), kDark = RGB(128, 128, 128);

// Draws its rows as the online lists do: light grey, grey when selected, the text at
// (left + 1, top + 1); answers the row height and the list colours.
class ListDlg : public CDialog {
 public:
  explicit ListDlg(int rowHeight = 0) : CDialog(kRoomBits), m_rowHeight(rowHeight) {
    // Bound in the constructor because the height is asked for while Create runs.
    BindMessage(WM_MEASUREITEM, [this](WPARAM id, LPARAM l) -> LRESULT {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // The proposed height is recorded before it is overwritten, so measured holds the default
      // and not the answer.
      measured.push_back({static_cast<int>(id), static_cast<int>(mis->itemHeight)});
      if (m_rowHeight > 0) mis->itemHeight = static_cast<UINT>(m_rowHeight);
      return 1;
    });
    BindMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM l) -> LRESULT {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      // The owner-drawn button sends its draw requests to this dialog too; they are answered with
      // 0 and not recorded.
      if (!dis || id != kList) return 0;
      // Stored as a copy, since the tests read the rows after the paint call has returned.
      drawn.push_back(*dis);
      CDC* dc = CDC::FromHandle(dis->hDC);
      const bool sel = dis->itemState & ODS_SELECTED;
      dc->FillSolidRect(dis->rcItem, sel ? kDark : kLight);
      return 1;
    });
  }
  bool OnInitDialog() override {
    CListBox list(this, kList);
    // Each row carries the item data 7, which a test later expects to find in the draw request.
    for (const char* s : {"Alpha", "Bravo", "Charlie", "Delta"}) list.SetItemData(list.AddString(s), 7);
    return CDialog::OnInitDialog();
  }
  // Answers by kind and not by control, so both lists get the light grey. For other kinds it sets
  // no colour and returns no brush, which the query reports as having no background.
  HBRUSH OnCtlColor(CDC* dc, CControl*, UINT kind) override {
    kinds.push_back(kind);
    if (kind != CTLCOLOR_LISTBOX) return 0;
    dc->SetBkColor(kLight);
    return GetStockObject(LTGRAY_BRUSH);
  }
  std::vector<std::pair<int, int>> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<UINT> kinds;

 private:
  int m_rowHeight;
};

TEST(OwnerDrawList, MeasuredOnceAtCreationWithTheOwnersHeight) {
  HeadlessUi ui;
  // With 0 the handler leaves the proposed height alone, 30 is taken as given, and 300 is not
  // accepted, so the list falls back to the default height.
  struct Case {
    int answer;
    int expected;
  } cases[] = {{0, ui::kDefaultItemHeight}, {30, 30}, {300, ui::kDefaultItemHeight}};
  for (const Case& c : cases) {
    ListDlg dlg(c.answer);
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(dlg.measured.size(), 1u) << c.answer;  // the plain list is not asked
    EXPECT_EQ(dlg.measured[0].first, kList);
    EXPECT_EQ(dlg.measured[0].second, ui::kDefaultItemHeight);
    EXPECT_EQ(dlg.FindControl(kList)->itemHeight, c.expected) << c.answer;
    dlg.DestroyWindow();
  }
}

TEST(OwnerDrawList, PaintsVisibleRowsFromTheTopIndexWithTheirState) {
  HeadlessUi ui;
  ListDlg dlg(10);
  ASSERT_TRUE(dlg.Create());
  ASSERT_TRUE(ui.Select(dlg, kList, 2));
  dlg.FindControl(kList)->topIndex = 1;  // scrolled down by a row
  // 25 pixels: rows 1 and 2 whole, row 3 cut; row 0 is above the top.
  auto dc = ui::PaintOwnerDrawControl(dlg, kList, 50, 25, true);
  ASSERT_TRUE(dc);
  ASSERT_EQ(dlg.drawn.size(), 3u);
  // Row 1 is the top index and so starts at y 0, row 2 follows at 10 and row 3 at 20, where the 25
  // pixel height cuts it.
  EXPECT_EQ(dlg.drawn[0].itemID, 1u);
  EXPECT_EQ(dlg.drawn[0].rcItem.top, 0);
  EXPECT_EQ(dlg.drawn[1].rcItem.top, 10);
  EXPECT_EQ(dlg.drawn[1].rcItem.right, 50);
  // Row 2 was selected above, and the last argument of the paint call gives the list the focus;
  // the unselected row 1 gets neither flag.
  EXPECT_EQ(dlg.drawn[1].itemState, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(dlg.drawn[0].itemState, 0u);
  EXPECT_EQ(dlg.drawn[2].itemData, 7u);
  EXPECT_EQ(dlg.drawn[0].CtlType, ODT_LISTBOX);
  // y 5 falls in row 1 (0 to 9) and y 15 in the selected row 2 (10 to 19).
  EXPECT_EQ(PixelAt(*dc, 5, 5), kLight);
  EXPECT_EQ(PixelAt(*dc, 5, 15), kDark);
}

TEST(OwnerDrawList, BelowTheRowsTheBrushOfTheControlColours) {
  HeadlessUi ui;
  ListDlg dlg(10);
  ASSERT_TRUE(dlg.Create());
  // Deleting index 1 over and over works because the later rows move up; it ends with the first
  // row alone.
  CListBox list(&dlg, kList);
  while (list.GetCount() > 1) list.DeleteString(1);
  dlg.drawn.clear();
  auto dc = ui::PaintOwnerDrawControl(dlg, kList, 40, 40);
  ASSERT_EQ(dlg.drawn.size(), 1u);
  // The one row covers y 0 to 9, so y 30 shows the list's own background, filled with the brush
  // that OnCtlColor returned.
  EXPECT_EQ(PixelAt(*dc, 3, 30), kLight);
  // A disabled list draws its rows disabled.
  dlg.EnableDlgItem(kList, false);
  // Records add up over paint calls, so they are cleared to count this one alone.
  dlg.drawn.clear();
  ui::PaintOwnerDrawControl(dlg, kList, 40, 40);
  ASSERT_EQ(dlg.drawn.size(), 1u);
  EXPECT_TRUE(dlg.drawn[0].itemState & ODS_DISABLED);
}

TEST(OwnerDrawList, OnlyOwnerDrawnControlsPaint) {
  HeadlessUi ui;
  ListDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(ui::PaintOwnerDrawControl(dlg, kPlain, 10, 10));
  EXPECT_FALSE(ui::PaintOwnerDrawControl(dlg, kEdit, 10, 10));
  EXPECT_FALSE(ui::PaintOwnerDrawControl(dlg, 4242, 10, 10));
  // Index 4 is one past the last of the four rows, 0 to 3, so there is nothing to draw.
  EXPECT_FALSE(ui::DrawListItem(dlg, kList, 4, *std::make_unique<CDC>(RECT{0, 0, 1, 1}), RECT{}, 0));
}

TEST(ControlColours, TheOwnerAnswersPerControlKind) {
  HeadlessUi ui;
  ListDlg dlg;
  ASSERT_TRUE(dlg.Create());
  // The id 0 asks for the dialog's own colours. Each query must reach the owner once, with the
  // kind that fits the control.
  struct Case {
    int id;
    UINT kind;
    bool background;
  } cases[] = {{kList, CTLCOLOR_LISTBOX, true},
               {kPlain, CTLCOLOR_LISTBOX, true},
               {kEdit, CTLCOLOR_EDIT, false},
               {kButton, CTLCOLOR_BTN, false},
               {0, CTLCOLOR_DLG, false}};
  for (const Case& c : cases) {
    dlg.kinds.clear();
    const ui::ControlColours colours = ui::QueryControlColours(dlg, c.id);
    ASSERT_EQ(dlg.kinds.size(), 1u) << c.id;
    EXPECT_EQ(dlg.kinds[0], c.kind) << c.id;
    EXPECT_EQ(colours.hasBackground, c.background) << c.id;
    if (c.background) {
      EXPECT_EQ(colours.background, kLight);
    }
  }
  // An unknown id gives default colours without asking the owner at all.
  dlg.kinds.clear();
  EXPECT_EQ(ui::QueryControlColours(dlg, 4242), ui::ControlColours{});
  EXPECT_TRUE(dlg.kinds.empty());
}

TEST(ControlColours, ABoundHandlerWinsAndABackgroundColourWithoutBrushCounts) {
  HeadlessUi ui;
  ListDlg dlg;
  // For this message wParam carries the CDC pointer itself, not a handle, and lParam points to the
  // query that names the control.
  dlg.BindMessage(WM_CTLCOLOR, [](WPARAM w, LPARAM l) -> LRESULT {
    auto* dc = reinterpret_cast<CDC*>(w);
    const auto* q = reinterpret_cast<const ui::CtlColorQuery*>(l);
    if (q->ctrlId == kEdit) {
      dc->SetBkColor(RGB(0, 0, 64));
    }
    // No brush is returned for any control, so the edit has a background purely because SetBkColor
    // was called, and the list has none.
    return 0;
  });
  ASSERT_TRUE(dlg.Create());
  const ui::ControlColours edit = ui::QueryControlColours(dlg, kEdit);
  EXPECT_TRUE(edit.hasBackground);
  EXPECT_EQ(edit.background, RGB(0, 0, 64));
  EXPECT_FALSE(ui::QueryControlColours(dlg, kList).hasBackground);
  EXPECT_TRUE(dlg.kinds.empty());  // the virtual was not asked
}

// Pictures a test loader hands out: a solid square per name.
std::map<std::string, COLORREF>& Pictures() {
  // One map shared by the tests and the loader; it outlives each test, so LoaderScope empties it
  // at the end.
  static std::map<std::string, COLORREF> pictures;
  return pictures;
}

// Installs the test loader for the length of a scope. The loader is global, so without the reset
// in the destructor a later test that expects no loader would find this one.
struct LoaderScope {
  LoaderScope() {
    ui::SetBitmapLoader([](const std::string& name, CBitmap& out) {
      auto it = Pictures().find(name);
      if (it == Pictures().end()) return false;
      const COLORREF c = it->second;
      // A COLORREF keeps red in its low byte while picture pixels are 0xRRGGBB, so the channels
      // are swapped: RGB(10, 0, 0) becomes 0x0A0000.
      const uint32_t px = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      out.SetPixels(4, 3, std::vector<uint32_t>(12, px));
      return true;
    });
  }
  ~LoaderScope() {
    ui::SetBitmapLoader(nullptr);
    Pictures().clear();
  }
};

// An owner-drawn button whose dialog paints one of four pictures (up, down, focused,
// disabled) for the state it is drawn in.
class ButtonDlg : public CDialog {
 public:
  ButtonDlg() : CDialog(kRoomBits) {
    BindMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM l) -> LRESULT {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (!dis || id != kButton) return 0;
      states.push_back(dis->itemState);
      // The choice is left to PictureForState, which gives the up picture when the one for the
      // state is not loaded.
      const CBitmap& shown = ui::PictureForState(up, down, focus, disabled, dis->itemState);
      CDC::FromHandle(dis->hDC)->DrawBitmap(shown, dis->rcItem.left, dis->rcItem.top);
      return 1;
    });
  }
  // Load results are ignored on purpose of the draw handler's fallback: a name the loader does not
  // know leaves that picture empty. The loader must be installed before Create.
  bool OnInitDialog() override {
    up.LoadBitmap("COMPLAINU");
    down.LoadBitmap("COMPLAIND");
    focus.LoadBitmap("COMPLAINF");
    disabled.LoadBitmap("COMPLAINX");
    return CDialog::OnInitDialog();
  }
  CBitmap up, down, focus, disabled;
  std::vector<UINT> states;
};

TEST(OwnerDrawButton, TheDialogDrawsTheFaceOfEachState) {
  HeadlessUi ui;
  LoaderScope loader;
  // COMPLAINF is left out, so the focus picture stays empty and the focused case below has to show
  // the up picture.
  Pictures() = {{"COMPLAINU", RGB(10, 0, 0)}, {"COMPLAIND", RGB(20, 0, 0)}, {"COMPLAINX", RGB(40, 0, 0)}};
  ButtonDlg dlg;
  ASSERT_TRUE(dlg.Create());
  struct Case {
    bool enabled, focused, pressed;
    UINT state;
    COLORREF shown;
  } cases[] = {
      {true, false, false, 0, RGB(10, 0, 0)},
      {true, false, true, ODS_SELECTED, RGB(20, 0, 0)},
      {true, true, false, ODS_FOCUS, RGB(10, 0, 0)},  // no focus picture: the up one
      {false, false, false, ODS_DISABLED, RGB(40, 0, 0)},
  };
  for (const Case& c : cases) {
    dlg.EnableDlgItem(kButton, c.enabled);
    dlg.states.clear();
    // The 4 x 3 picture sits at the top left of a 6 x 5 area: (3, 2) is its last pixel and (5, 4)
    // lies outside it.
    auto dc = ui::PaintOwnerDrawControl(dlg, kButton, 6, 5, c.focused, c.pressed);
    ASSERT_TRUE(dc);
    ASSERT_EQ(dlg.states.size(), 1u);
    EXPECT_EQ(dlg.states[0], c.state);
    EXPECT_EQ(PixelAt(*dc, 0, 0), c.shown) << c.enabled << c.focused << c.pressed;
    EXPECT_EQ(PixelAt(*dc, 3, 2), c.shown);
    // Outside the picture the button face.
    EXPECT_EQ(PixelAt(*dc, 5, 4), RGB(192, 192, 192));
  }
  // Clicking it still sends the command.
  bool clicked = false;
  // The low word of wParam is the control id and the high word the notification; both must match
  // for the click to count.
  dlg.BindMessage(WM_COMMAND, [&](WPARAM w, LPARAM) -> LRESULT {
    clicked = LOWORD(w) == kButton && HIWORD(w) == BN_CLICKED;
    return 0;
  });
  // The last case left the button disabled, and a disabled button cannot be clicked.
  dlg.EnableDlgItem(kButton, true);
  ASSERT_TRUE(ui.Click(dlg, kButton));
  EXPECT_TRUE(clicked);
}

TEST(Bitmap, LoadsThroughTheInstalledLoader) {
  HeadlessUi ui;
  CBitmap none;
  // Has to come before LoaderScope, while no loader is installed.
  EXPECT_FALSE(none.LoadBitmap("#300"));  // no loader
  LoaderScope loader;
  EXPECT_FALSE(none.LoadBitmap("#300"));
  EXPECT_FALSE(none.LoadBitmap(""));
  Pictures()["#300"] = RGB(3, 0, 0);
  EXPECT_TRUE(none.LoadBitmap("#300"));
  EXPECT_EQ(none.Width(), 4);
  // A failed load empties the picture.
  EXPECT_FALSE(none.LoadBitmap("#301"));
  EXPECT_FALSE(none.IsLoaded());
}

TEST(BitmapButtonWnd, PressedWhileHeldClickedWhenReleasedOnIt) {
  HeadlessUi ui;
  LoaderScope loader;
  Pictures() = {{"#300", RGB(10, 0, 0)}, {"#301", RGB(20, 0, 0)}};
  CWnd view;
  std::vector<WPARAM> commands;
  view.BindMessage(WM_COMMAND, [&](WPARAM w, LPARAM) -> LRESULT {
    commands.push_back(w);
    return 0;
  });
  ASSERT_TRUE(view.CreateWnd(nullptr, "view", RECT{0, 0, 200, 100}));
  CBitmapButtonWnd button;
  // The button is 28 x 20 pixels. The mouse positions below are relative to its own corner, not to
  // the view.
  ASSERT_TRUE(button.Create("", RECT{100, 50, 128, 70}, &view, 5));
  // The numbers are looked up by name, 300 as "#300" and 301 as "#301", which are the keys put in
  // the map above.
  ASSERT_TRUE(button.LoadBitmaps(300, 301));
  EXPECT_EQ(button.CurrentPicture().Pixels()[0], 0x0A0000u);
  ui.Mouse(button, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_EQ(button.CurrentPicture().Pixels()[0], 0x140000u);
  ui.Mouse(button, WM_MOUSEMOVE, 40, 3, MK_LBUTTON);  // off the button: up again
  EXPECT_FALSE(button.IsPressed());
  ui.Mouse(button, WM_MOUSEMOVE, 4, 4, MK_LBUTTON);
  EXPECT_TRUE(button.IsPressed());
  ui.Mouse(button, WM_LBUTTONUP, 4, 4);
  EXPECT_FALSE(button.IsPressed());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], MAKEWPARAM(5, BN_CLICKED));
  // Released away from it: no command.
  ui.Mouse(button, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
  // x -5 is left of the button, so the release ends the press and gives up the capture, but the
  // count stays at the one earlier command.
  ui.Mouse(button, WM_LBUTTONUP, -5, 3);
  EXPECT_EQ(commands.size(), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // Painted: the picture at the top left, the face beside it.
  ui.ClearPaintedImages();
  button.SendMessage(WM_PAINT);
  ASSERT_EQ(ui.PaintedImages().size(), 1u);
  const auto& painted = ui.PaintedImages()[0];
  EXPECT_EQ(painted.src.right, 28);
  // The mask drops the top byte, leaving the colour. Pixel 0 is in the 4 pixel wide picture; pixel
  // 27 ends the first row, beside it.
  EXPECT_EQ(painted.pixels[0] & 0xFFFFFF, 0x0A0000u);
  EXPECT_EQ(painted.pixels[27] & 0xFFFFFF, 0xC0C0C0u);
}

TEST(DeviceContext, DrawsInClientCoordinatesOfItsArea) {
  CDC dc(RECT{10, 20, 30, 40});
  // The fill spans 0 to 14 across and 0 to 24 down, but the area starts at (10, 20), so just x 10
  // to 14 and y 20 to 24 are painted. The rest of the area keeps its initial white.
  dc.FillSolidRect(RECT{0, 0, 15, 25}, RGB(1, 2, 3));
  EXPECT_EQ(PixelAt(dc, 10, 20), RGB(1, 2, 3));
  EXPECT_EQ(PixelAt(dc, 14, 24), RGB(1, 2, 3));
  EXPECT_EQ(PixelAt(dc, 15, 25), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(dc, 9, 20), 0xFFFFFFFFu);  // outside the area
}

}  // namespace

TEST(DeviceContext, PicturesStretchIntoTheirRectangleAndEmptyOnesDrawNothing) {
  CBitmap two;
  // One red and one blue pixel, stretched to 20 x 10: each becomes ten columns, so the colour
  // changes between x 9 and x 10.
  two.SetPixels(2, 1, {0xFF0000, 0x0000FF});
  CDC dc(RECT{0, 0, 20, 10});
  dc.StretchImage(two.View(), RECT{0, 0, 20, 10});
  EXPECT_EQ(PixelAt(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(dc, 9, 9), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(dc, 10, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(dc, 19, 9), RGB(0, 0, 255));
  CBitmap bad;
  bad.SetPixels(3, 3, {1, 2});  // too few pixels: no picture
  EXPECT_FALSE(bad.IsLoaded());
  CDC blank(RECT{0, 0, 4, 4});
  blank.DrawBitmap(bad, 0, 0);
  // This target has no width and the next rectangle has its edges reversed; like the unloaded
  // picture, both must leave every pixel white.
  blank.StretchImage(two.View(), RECT{3, 3, 3, 8});
  blank.FillSolidRect(RECT{3, 3, 1, 1}, RGB(1, 1, 1));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(blank, x, y), RGB(255, 255, 255));
}
