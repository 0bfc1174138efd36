// Owner-drawn lists and buttons, bitmap button windows and control colours as real widgets under a (virtual)
// X server: the dialog draws the rows and the button face, the captures show them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/control_colours.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/wx_ui.h"

namespace {

std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }

constexpr int kList = 100, kButton = 5, kNote = 102;
// The captures are judged by counting pixels of these colours, so they must stay distinct from one
// another.
constexpr COLORREF kRow = RGB(192, 192, 192), kSelected = RGB(128, 128, 128), kUp = RGB(0, 160, 0),
                   kDown = RGB(200, 0, 0), kBack = RGB(40, 60, 90);

DialogResource Resource() {
  DialogResource r{910, "Owner Draw", {
      {Control::ListBox, kList, "", Style::OwnerDraw},
      {Control::Static, kNote, "Players present"},
      {Control::Button, kButton, "COMPLAIN", Style::OwnerDraw},
      {Control::Button, IDOK, "OK", Style::DefaultButton},
  }};
  r.cx = 160;
  r.cy = 100;
  // The indexes follow the order of the list above; a control inserted there shifts all the
  // positions below.
  r.controls[0].x = 7, r.controls[0].y = 7, r.controls[0].w = 100, r.controls[0].h = 60;
  r.controls[1].x = 7, r.controls[1].y = 72, r.controls[1].w = 100, r.controls[1].h = 10;
  r.controls[2].x = 115, r.controls[2].y = 7, r.controls[2].w = 20, r.controls[2].h = 14;
  r.controls[3].x = 110, r.controls[3].y = 80, r.controls[3].w = 45, r.controls[3].h = 14;
  return r;
}

class RoomBitsDlg : public CDialog {
 public:
  explicit RoomBitsDlg(const DialogResource& r) : CDialog(r) {
    BindMessage(WM_MEASUREITEM, [](WPARAM, LPARAM l) -> LRESULT {
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 18;
      return 1;
    });
    BindMessage(WM_DRAWITEM, [this](WPARAM id, LPARAM l) -> LRESULT {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      if (!dis) return 0;
      // For WM_DRAWITEM the WPARAM is the control id, which separates the button's face from the
      // list's rows; other ids are left unhandled with 0.
      if (id == kButton) {
        // The face: the picture of the button's state at its top left.
        const CBitmap& face = ui::PictureForState(up, down, CBitmap(), CBitmap(), dis->itemState);
        CDC::FromHandle(dis->hDC)->DrawBitmap(face, dis->rcItem.left, dis->rcItem.top);
        ++facesDrawn;
        return 1;
      }
      if (id != kList) return 0;
      ++rowsDrawn;
      CDC* dc = CDC::FromHandle(dis->hDC);
      // itemState is a set of flags, so the selected bit is tested on its own; a selected row may
      // carry others, such as focus.
      const bool sel = dis->itemState & ODS_SELECTED;
      dc->FillSolidRect(dis->rcItem, sel ? kSelected : kRow);
      return 1;
    });
  }
  bool OnInitDialog() override {
    CListBox list(this, kList);
    for (const char* s : {"Kowalski", "Nowak", "Smith", "Jones"}) list.AddString(s);
    list.SetCurSel(1);
    // The button takes its up picture's size, its top left where the template puts it.
    loaded = up.LoadBitmap("COMPLAINU") && down.LoadBitmap("COMPLAIND");
    // Without both pictures the button keeps its template size. With them only the right and
    // bottom edges move: a picture 20 wide gives a right edge of left + 20.
    CControl* button = GetDlgItem(kButton);
    if (loaded && button) {
      const RECT r = GetControlRect(kButton);
      button->MoveWindow(RECT{r.left, r.top, r.left + up.Width(), r.top + up.Height()});
    }
    return CDialog::OnInitDialog();
  }
  // The returned brush fills the background, while SetBkColor sets the colour behind text, so the
  // list needs both to match its rows. Kinds not named here return 0.
  HBRUSH OnCtlColor(CDC* dc, CControl*, UINT kind) override {
    if (kind == CTLCOLOR_LISTBOX) {
      dc->SetBkColor(kRow);
      return GetStockObject(LTGRAY_BRUSH);
    }
    if (kind == CTLCOLOR_STATIC || kind == CTLCOLOR_DLG) return CreateSolidBrush(kBack);
    return 0;
  }
  CBitmap up, down;
  bool loaded = false;
  int rowsDrawn = 0, facesDrawn = 0;
};

// Pixels of each colour in a PNG capture.
std::map<uint32_t, int> Colours(const std::string& png) {
  // A capture that cannot be read gives an empty map, and looking up a colour in it yields 0.
  std::map<uint32_t, int> out;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int r = 0; r < h; ++r) {
      // Rows are found through the stride, which may be larger than four bytes times the width.
      // The mask drops the top byte, leaving 0xRRGGBB as the key.
      auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + r * cairo_image_surface_get_stride(s));
      for (int c = 0; c < w; ++c) ++out[p[c] & 0xFFFFFF];
    }
  }
  cairo_surface_destroy(s);
  return out;
}

// COLORREF keeps red in the low byte, while the pixels keep it in the third. kBack, RGB(40, 60,
// 90), is 0x5A3C28 as a COLORREF and becomes 0x283C5A.
uint32_t Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

}  // namespace

TEST(WxOwnerDraw, RowsButtonFaceAndColoursAreDrawnByTheDialog) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  // Has to be set before Create, because OnInitDialog loads the pictures. Black stands for an
  // unknown name here, so neither picture could be black.
  ui::SetBitmapLoader([](const std::string& name, CBitmap& out) {
    const COLORREF c = name == "COMPLAINU" ? kUp : name == "COMPLAIND" ? kDown : 0;
    if (!c) return false;
    out.SetPixels(20, 16, std::vector<uint32_t>(20 * 16, Px(c)));
    return true;
  });
  const DialogResource res = Resource();
  RoomBitsDlg dlg(res);
  ASSERT_TRUE(dlg.Create());
  ASSERT_TRUE(dlg.loaded);
  const std::string shown = CapturePath("ui_owner_draw.png");
  // Removes the capture of an earlier run, so that it cannot be taken for this one.
  std::remove(shown.c_str());
  auto drawn = [&](const std::string& path) {
    auto colours = Colours(path);
    // The picture has 20 * 16 = 320 pixels and 280 are enough, which leaves room for two rows that
    // do not show.
    return colours[Px(kUp)] >= 20 * 14 && colours[Px(kSelected)] > 100 && colours[Px(kRow)] > 100;
  };
  EXPECT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), shown, drawn));
  EXPECT_GT(dlg.rowsDrawn, 0);
  EXPECT_GT(dlg.facesDrawn, 0);
  auto colours = Colours(shown);
  EXPECT_GT(colours[Px(kBack)], 1000) << "the dialog's own colour";
  // The button is not pressed, so nothing of its down picture may appear.
  EXPECT_EQ(colours[Px(kDown)], 0);
  // The button on the screen has its picture's size, its top left where the template puts it.
  RECT native{};
  ASSERT_TRUE(ui.ControlRect(dlg, kButton, &native));
  EXPECT_EQ(native.right - native.left, 20);
  EXPECT_EQ(native.bottom - native.top, 16);
  EXPECT_GT(native.left, 100);

  // A selection made in code repaints the rows: the selected grey leaves the list.
  const int selectedBefore = colours[Px(kSelected)];
  // An index of -1 clears the selection, and ControlChanged then has the list shown anew. The
  // capture is repeated until no selected grey is left.
  CListBox(&dlg, kList).SetCurSel(-1);
  dlg.ControlChanged(kList);
  const std::string cleared = CapturePath("ui_owner_draw_cleared.png");
  EXPECT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), cleared,
                                   [&](const std::string& p) { return Colours(p)[Px(kSelected)] == 0; }));
  EXPECT_GT(selectedBefore, 0);
  // The bitmap button takes a click as a button does.
  bool clicked = false;
  dlg.BindMessage(WM_COMMAND, [&](WPARAM w, LPARAM) -> LRESULT {
    // The low word is the control id and the high word the notification. Keeping the earlier value
    // stops a later command from clearing a click already seen.
    clicked = clicked || (LOWORD(w) == kButton && HIWORD(w) == BN_CLICKED);
    return 0;
  });
  EXPECT_TRUE(ui.Click(dlg, kButton));
  EXPECT_TRUE(clicked);
  dlg.DestroyWindow();
  // The loader is set through a free function and not through ui or dlg, so it is reset here for
  // the tests that follow.
  ui::SetBitmapLoader(nullptr);
}

TEST(WxOwnerDraw, BitmapButtonWindowInAViewShowsItsPicture) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  ui::SetBitmapLoader([](const std::string& name, CBitmap& out) {
    // LoadBitmaps(300) below asks for its picture by number, which reaches the loader as the name
    // "#300".
    if (name != "#300") return false;
    out.SetPixels(28, 20, std::vector<uint32_t>(28 * 20, Px(kUp)));
    return true;
  });
  CWnd view;
  ASSERT_TRUE(view.CreateWnd(nullptr, "View", RECT{40, 40, 240, 140}));
  CBitmapButtonWnd button;
  // The rectangle is 28 by 20, exactly the picture's size, so all 560 of its pixels have to appear
  // in the capture.
  ASSERT_TRUE(button.Create("", RECT{160, 70, 188, 90}, &view, 5));
  ASSERT_TRUE(button.LoadBitmaps(300));
  const std::string shot = CapturePath("ui_bitmap_button_window.png");
  std::remove(shot.c_str());
  EXPECT_TRUE(ui.CaptureWindowWhen(view.GetSafeHwnd(), shot,
                                   [](const std::string& p) { return Colours(p)[Px(kUp)] >= 28 * 20; }));
  button.DestroyWindow();
  view.DestroyWindow();
  ui::SetBitmapLoader(nullptr);
}
