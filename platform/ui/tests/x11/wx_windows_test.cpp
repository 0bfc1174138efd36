// The wx back end under a real (virtual) X server: dialogs and property sheets built from
// their resources, driven through the widgets, captured to PNG files by window id.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testsupport/example_dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/dialog_view.h"

namespace {

// Captures go into the binary directory under the name given; the test uses fixed names, so it has
// to remove the old image first.
std::string WindowCapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }

const DialogResource kNamesPage{301, "Names", {
    {Control::Edit, 2001, "&Pilot name:"},
    {Control::Edit, 2002, "&Squadron:"},
    {Control::CheckBox, 2003, "Show &guide"},
}};

// 2101 to 2103 are consecutive because the page and the test address the radio group as a range by
// its first and last id.
const DialogResource kOptionsPage{302, "Options", {
    {Control::GroupBox, IDC_STATIC, "Tooltips"},
    {Control::RadioButton, 2101, "Display &all tooltips"},
    {Control::RadioButton, 2102, "&Enable fly-by help"},
    {Control::RadioButton, 2103, "&Disable tooltips"},
    {Control::Static, 2104, "Time elapse:"},
    {Control::DropList, 2105, ""},
    {Control::Slider, 2106, "Detail:"},
}};

// A change of edit 2001 marks the page modified, which is what the test's Apply check rests on.
// OnOK copies the text into stored, so the test can read it after the sheet's modal loop is over.
class NamesPage : public CPropertyPage {
 public:
  NamesPage() : CPropertyPage(kNamesPage) { BindCommand(2001, EN_CHANGE, &NamesPage::OnChange); }
  void OnChange() { SetModified(true); }
  void OnOK() override { stored = GetDlgItemText(2001); }
  std::string stored;
};

class OptionsPage : public CPropertyPage {
 public:
  OptionsPage() : CPropertyPage(kOptionsPage) {}
  bool OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    // Starts on 2102, so the test's later click on 2103 has to move the selection to be noticed.
    CheckRadioButton(2101, 2103, 2102);
    CComboBox delay(this, 2105);
    for (const char* s : {"Immediate", "1 Second", "2 Seconds"}) delay.AddString(s);
    delay.SetCurSel(1);
    CSliderCtrl(this, 2106).SetRange(0, 4);
    CSliderCtrl(this, 2106).SetPos(2);
    return true;
  }
  bool OnSetActive() override {
    ++activations;
    return true;
  }
  // Counts activations, so the test can require exactly one after the switch to this page.
  int activations = 0;
};

}  // namespace

TEST(WxWindows, DialogAndPropertySheetAreDrivenAndCaptured) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());

  CExampleDlg dlg;
  ASSERT_TRUE(dlg.Create());
  ui.Process(100);
  ASSERT_TRUE(ui.Type(dlg, 1001, "Kowalski"));
  EXPECT_EQ(dlg.GetDlgItemText(1001), "Kowalski");
  EXPECT_TRUE(DlgItemEnabled(dlg, 1006));  // EN_UPDATE came through the widget
  ASSERT_TRUE(ui.Click(dlg, 1006));
  EXPECT_EQ(dlg.m_list.GetCount(), 1);
  ui.Type(dlg, 1001, "Nowak");
  std::string dialogPng = WindowCapturePath("ui_example_dialog.png");
  // Without this, an image left by an earlier run could satisfy the content check.
  std::remove(dialogPng.c_str());
  ASSERT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), dialogPng, WxUi::ImageHasContent));
  EXPECT_TRUE(WxUi::ImageHasContent(dialogPng));
  dlg.DestroyWindow();

  CPropertySheet sheet("User Preferences");
  NamesPage names;
  OptionsPage options;
  sheet.AddPage(&names);
  sheet.AddPage(&options);
  std::string sheetPng = WindowCapturePath("ui_property_sheet.png");
  std::remove(sheetPng.c_str());
  bool captured = false;
  // DoModal does not return until the sheet is closed, so the steps are handed over beforehand.
  // The last one presses OK; the IDOK and stored checks below depend on it.
  ui.OnNextModal([&](CWnd&) {
    ui.Process(100);
    ui.Type(names, 2001, "Lt. Hallworth");
    EXPECT_TRUE(sheet.IsApplyEnabled());
    EXPECT_TRUE(ui.SelectPage(sheet, 1));
    EXPECT_EQ(options.activations, 1);
    ui.Click(options, 2103);
    EXPECT_EQ(CheckedRadioButton(options, 2101, 2103), 2103);
    captured = ui.CaptureWindowWhen(sheet.GetSafeHwnd(), sheetPng, WxUi::ImageHasContent);
    ui.PressButton(sheet, PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(captured);
  EXPECT_TRUE(WxUi::ImageHasContent(sheetPng));
  EXPECT_EQ(names.stored, "Lt. Hallworth");
}
