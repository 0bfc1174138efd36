// A modeless sheet placed by the toolkit and a spin whose handler moves it itself, driven
// through the X server with the real pointer.
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wx_ui.h"

namespace {

void ClickScreen(WxUi& ui, int x, int y) {
  ui.MouseMoveTo(x, y);
  ui.MouseButton(true);
  ui.MouseButton(false);
  ui.Process(300);
}

// An edit and its spin: each arrow is one step of the dialog's own value, written into the
// edit and the spin by the handler, the control's own step refused.
class StepDlg : public CDialog {
 public:
  StepDlg() : CDialog(kResource) { BindCommand(1002, UDN_DELTAPOS, &StepDlg::OnStep); }
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    CSpinButtonCtrl(this, 1002).SetRange(0, 1000);
    Show();
    return true;
  }
  void Show() {
    SetDlgItemInt(1001, value);
    CSpinButtonCtrl(this, 1002).SetPos(value);
  }
  void OnStep(Notification& n) {
    ++steps;
    value += n.delta;
    Show();
    n.result = 1;
  }
  int value = 500;
  int steps = 0;

 private:
  static inline const DialogResource kResource{400, "Steps", {
      {Control::Static, IDC_STATIC, "Range"}, {Control::Edit, 1001, ""}, {Control::UpDown, 1002, ""},
      {Control::Button, IDOK, "OK"}}};
};

}  // namespace

TEST(WxSheet, AModelessSheetKnowsWhereTheToolkitPutIt) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  static const DialogResource kPage{300, "General", {{Control::Edit, 1010, "Name:"}, {Control::Button, 1, "OK"}}};
  CPropertyPage page(kPage);
  CPropertySheet sheet("Group");
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create());
  ui.Process(200);
  RECT window{}, name{};
  sheet.GetWindowRect(&window);
  ASSERT_TRUE(ui.ControlScreenRect(page.GetSafeHwnd(), 1010, &name));
  EXPECT_GT(window.right - window.left, 0);
  EXPECT_TRUE(name.left >= window.left && name.right <= window.right && name.top >= window.top &&
              name.bottom <= window.bottom);
  sheet.DestroyWindow();
}

TEST(WxSpin, AStepTheHandlerTakesItselfIsOneStep) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  StepDlg dlg;
  ASSERT_TRUE(dlg.Create());
  ui.Process(200);
  RECT spin{};
  ASSERT_TRUE(ui.ControlScreenRect(dlg.GetSafeHwnd(), 1002, &spin));
  ClickScreen(ui, spin.right - 8, (spin.top + spin.bottom) / 2);  // "+"
  EXPECT_EQ(dlg.steps, 1);
  EXPECT_EQ(dlg.value, 501);
  EXPECT_EQ(dlg.GetDlgItemText(1001), "501");
  ClickScreen(ui, spin.right - 44, (spin.top + spin.bottom) / 2);  // "-", left of "+"
  EXPECT_EQ(dlg.steps, 2);
  EXPECT_EQ(dlg.value, 500);
  dlg.DestroyWindow();
}
