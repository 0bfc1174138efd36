/*
 * Plays a user at the example dialog through a headless back end: typing, clicks and Enter go in
 * through HeadlessUi, and the tests read the result from the dialog's controls and members.
 * Control 1001 is the name edit, and 1006 is the button that adds its text to the list. Two tests
 * create the dialog modeless, the third runs it modally from a script.
 */
#include "testsupport/example_dialog.h"

#include <gtest/gtest.h>

#include "testsupport/headless_ui.h"
#include "testsupport/dialog_view.h"

TEST(ExampleDialog, TypingEnablesAddAndAddingFillsTheList) {
  HeadlessUi ui;
  CExampleDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetFocusId(), 1001);
  EXPECT_FALSE(DlgItemEnabled(dlg, 1006));
  EXPECT_FALSE(ui.Click(dlg, 1006));  // disabled: the user cannot press it

  ASSERT_TRUE(ui.Type(dlg, 1001, "Kowalski"));
  EXPECT_TRUE(DlgItemEnabled(dlg, 1006));
  ASSERT_TRUE(ui.Click(dlg, 1006));
  EXPECT_EQ(dlg.m_name, "Kowalski");
  EXPECT_EQ(dlg.m_list.GetCount(), 1);
  EXPECT_EQ(dlg.m_list.GetText(0), "Kowalski");
  EXPECT_FALSE(DlgItemEnabled(dlg, 1006));

  // The same name again is not added twice.
  ui.Type(dlg, 1001, "kowalski");
  ui.Click(dlg, 1006);
  EXPECT_EQ(dlg.m_list.GetCount(), 1);
  EXPECT_TRUE(ui.MessageBoxes().empty());
  dlg.DestroyWindow();
}

TEST(ExampleDialog, EmptyNameShowsAMessageAndTheLimitCutsTyping) {
  HeadlessUi ui;
  CExampleDlg dlg;
  dlg.Create();
  // Typing an empty text enables 1006 as well, so the click gets through and brings up the
  // message.
  ui.Type(dlg, 1001, "");
  ui.Click(dlg, 1006);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].text, "Enter a name first.");
  ui.Type(dlg, 1001, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(dlg.GetDlgItemText(1001), "ABCDEFGHIJKLMNOP");
}

TEST(ExampleDialog, RunsModallyUntilTheScriptPressesOk) {
  HeadlessUi ui;
  CExampleDlg dlg;
  // The script has to be in place before DoModal, which does not return until the dialog ends.
  ui.OnNextModal([&](CWnd& w) {
    auto& d = static_cast<CDialog&>(w);
    ui.Type(d, 1001, "Nowak");
    ui.Click(d, 1006);
    // This name is typed but not added, so m_name still holds "Nowak" after OK.
    ui.Type(d, 1001, "Nowicki");
    ui.PressEnter(d);  // from the edit, Enter presses the default button, OK
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_name, "Nowak");
  EXPECT_FALSE(dlg.IsWindow());
}
