/*
 * Exercises dialogs, their controls, message boxes, help pages and file choosers with a scripted
 * user in place of a display. A HeadlessUi is made before any dialog and plays the user: it
 * clicks, types and spins, and keeps the message boxes, file dialogs and help pages for the
 * checks. Most dialog tests share one template and one dialog class, whose handlers write what
 * they receive into a list of strings. A modal dialog blocks inside DoModal, so its script or its
 * answer has to be queued before the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "testsupport/headless_ui.h"
#include "testsupport/dialog_view.h"

namespace {

// The order of the entries matters. The first one that takes input gets the initial focus, and the
// up-down 1003 uses the edit just before it, 1002, as its buddy. The three radio buttons come
// first and act as one group, so a click on one clears the others.
const DialogResource kPrefs{168, "Interface", {
    {Control::RadioButton, 1142, "Display &All Tooltips All the Time"},
    {Control::RadioButton, 1017, "&Enable Tooltips as Fly-by Help"},
    {Control::RadioButton, 1018, "&Disable Tooltips"},
    {Control::Static, 1016, "Time Elapse:"},
    {Control::DropList, 1015, ""},
    {Control::CheckBox, 1168, "Show &Guide"},
    {Control::Edit, 1001, "&Name:"},
    {Control::Edit, 1002, "&Count:"},
    {Control::UpDown, 1003, "", Style::BuddyInt},
    {Control::ListBox, 1005, "Sorted:", Style::Sort},
    {Control::Slider, 1006, "Detail:"},
    {Control::Tab, 1007, ""},
    {Control::Tree, 1008, ""},
    {Control::Progress, 1009, ""},
    {Control::Edit, 1010, "Read only:", Style::ReadOnly | Style::MultiLine},
    {Control::Button, 1011, "&Hidden", Style::Hidden},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

// Records every notification it gets, and exchanges members with data exchange.
class PrefsDlg : public CDialog {
 public:
  // Both edit notifications of 1001 go to the same handler, so one change of its text leaves two
  // "note" entries. Edit 1002 is not bound, and its changes leave no trace in the list.
  PrefsDlg() : CDialog(kPrefs) {
    BindCommand(1001, EN_UPDATE, &PrefsDlg::Note);
    BindCommand(1001, EN_CHANGE, &PrefsDlg::Note);
    BindCommand(1015, CBN_SELCHANGE, &PrefsDlg::Note);
    BindCommand(1005, LBN_SELCHANGE, &PrefsDlg::Note);
    BindCommand(1005, LBN_DBLCLK, &PrefsDlg::Note);
    // The range form hands the handler the id of the clicked button, so one method serves both
    // radio buttons. 1142 lies outside the range and is not recorded.
    BindCommandRange(1017, 1018, BN_CLICKED, &PrefsDlg::OnRadio);
    BindCommand(1003, UDN_DELTAPOS, &PrefsDlg::OnDeltaPos);
    BindCommand(1007, TCN_SELCHANGING, &PrefsDlg::OnTabChanging);
  }
  void Note() { seen.push_back("note"); }
  void OnRadio(UINT id) { seen.push_back("radio" + std::to_string(id)); }
  // The position recorded is the one before the step: going from 4 to 5 gives "delta4+1", and a
  // step down from 5 gives "delta5+-1". A nonzero result refuses the step, which leaves the
  // position as it was.
  void OnDeltaPos(Notification& n) {
    seen.push_back("delta" + std::to_string(n.pos) + "+" + std::to_string(n.delta));
    n.result = refuseSpin ? 1 : 0;
  }
  // Asked before the tab changes; a nonzero result keeps the current tab.
  void OnTabChanging(Notification& n) { n.result = lockTabs ? 1 : 0; }
  void OnHScroll(UINT code, UINT pos, int id) override {
    seen.push_back("hscroll" + std::to_string(code) + ":" + std::to_string(pos) + "@" + std::to_string(id));
  }
  // The strings and ranges are put in before the base class's initialisation runs, so the controls
  // are ready by the time the members are loaded into them.
  bool OnInitDialog() override {
    CComboBox delay(this, 1015);
    for (const char* s : {"Immediate", "1 Second", "2 Seconds"}) delay.AddString(s);
    CSpinButtonCtrl(this, 1003).SetRange(0, 5);
    CSliderCtrl(this, 1006).SetRange(0, 4);
    return CDialog::OnInitDialog();
  }
  // Runs in both directions: members to controls on creation, controls to members on
  // UpdateData(true). Each check stands directly after the exchange of its own field, and it looks
  // at the member, so a typed number is stored before it is judged. Since count comes last, guide
  // and name have already been saved when its check fails.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Check(pDX, 1168, guide);
    DDX_Text(pDX, 1001, name);
    // Besides checking on save, this gives the edit its limit of 12 characters, which the
    // ReplaceSel test relies on.
    DDV_MaxChars(pDX, name, 12);
    DDX_Text(pDX, 1002, count);
    DDV_MinMaxInt(pDX, count, 0, 5);
  }
  int guide = 1, count = 3;
  std::string name = "Hallworth";
  bool refuseSpin = false, lockTabs = false;
  std::vector<std::string> seen;
};

}  // namespace

// Create alone must bring the members' starting values into the controls; the test makes no
// UpdateData call of its own.
TEST(DialogData, InitialisationLoadsMembersIntoControls) {
  HeadlessUi ui;
  PrefsDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.IsDlgButtonChecked(1168), BST_CHECKED);
  EXPECT_EQ(dlg.GetDlgItemText(1001), "Hallworth");  // loading ignores the limit it sets
  EXPECT_EQ(dlg.GetDlgItemInt(1002), 3);
  // Loading an edit notifies like typing does; check boxes and selections do not.
  EXPECT_EQ(dlg.seen, (std::vector<std::string>{"note", "note"}));
  EXPECT_EQ(dlg.GetFocusId(), 1142);  // the first control that takes input
}

TEST(DialogData, SavingReadsControlsAndValidates) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  // The box starts checked because guide is 1, so one click clears it.
  ui.Click(dlg, 1168);
  ui.Type(dlg, 1001, "Kowalski");
  ui.Type(dlg, 1002, "4");
  ASSERT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.guide, BST_UNCHECKED);
  EXPECT_EQ(dlg.name, "Kowalski");
  EXPECT_EQ(dlg.count, 4);

  // A value out of range: the message, the focus on that control, nothing more saved.
  ui.Type(dlg, 1002, "9");
  EXPECT_FALSE(dlg.UpdateData(true));
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].text, "Please enter an integer between 0 and 5.");
  EXPECT_EQ(dlg.GetFocusId(), 1002);
  // Text that is no number fails in the exchange itself, before the range check, hence the other
  // message without the bounds.
  ui.Type(dlg, 1002, "x1");
  EXPECT_FALSE(dlg.UpdateData(true));
  EXPECT_EQ(ui.MessageBoxes().back().text, "Please enter an integer.");
}

TEST(DialogData, OkWithInvalidDataKeepsAModalDialogOpen) {
  HeadlessUi ui;
  PrefsDlg dlg;
  // The script runs inside DoModal. OK with 99 fails the check against 0 to 5 and must leave the
  // dialog up; after 5 is typed, Enter presses the default button, OK, and DoModal returns.
  ui.OnNextModal([&](CWnd&) {
    ui.Type(dlg, 1002, "99");
    ui.Click(dlg, IDOK);
    EXPECT_TRUE(dlg.IsWindowVisible());
    ui.Type(dlg, 1002, "5");
    ui.PressEnter(dlg);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.count, 5);
}

TEST(DialogControls, GetDlgItemIntReadsLikeTheOriginal) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  struct Case {
    const char* text;
    bool isSigned;
    bool ok;
    int value;
  };
  // A failed reading gives 0 and ok false. Signed readings stop at 2147483647, so one more fails.
  // Unsigned ones take no minus sign but go up to 4294967295, which comes back as -1 because the
  // return type is int.
  const Case cases[] = {
      {"42", true, true, 42},          {"  -17", true, true, -17},   {"-17", false, false, 0},
      {"", true, false, 0},            {"12ab", true, false, 0},     {"2147483647", true, true, 2147483647},
      {"2147483648", true, false, 0},  {"4294967295", false, true, -1}, {"99999999999", false, false, 0},
  };
  for (const auto& c : cases) {
    dlg.SetDlgItemText(1002, c.text);
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the test.
    bool ok = !c.ok;
    EXPECT_EQ(dlg.GetDlgItemInt(1002, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  dlg.SetDlgItemInt(1002, -5);
  EXPECT_EQ(dlg.GetDlgItemText(1002), "-5");
}

TEST(DialogControls, AListOfSeveralSelectedRowsKeepsThemWithTheirItems) {
  static const DialogResource kMulti{1, "Members", {
      {Control::ListBox, 7, "", Style::MultiSelect},
      {Control::ListBox, 8, ""},
  }};
  HeadlessUi ui;
  CDialog dlg(kMulti);
  dlg.Create();
  CListBox rows(&dlg, 7), single(&dlg, 8);
  for (const char* s : {"ACE", "BOB", "CY", "DAN"}) {
    rows.AddString(s);
    single.AddString(s);
  }
  EXPECT_TRUE(rows.GetSelItems().empty());
  ASSERT_TRUE(ui::input::SelectRows(dlg, 7, {1, 3}));
  // With several rows selected, GetCurSel answers with the first of them, here 1, and with -1 when
  // there are none.
  EXPECT_EQ(rows.GetSelItems(), (std::vector<int>{1, 3}));
  EXPECT_EQ(rows.GetCurSel(), 1);
  // A row taken out takes its selection with it; the rows after it keep theirs.
  rows.DeleteString(0);
  // Rows 1 and 3 have become 0 and 2, since every row after the deleted one moves up by one.
  EXPECT_EQ(rows.GetSelItems(), (std::vector<int>{0, 2}));
  EXPECT_EQ(rows.GetText(2), "DAN");
  // Rows that are not there, and a list of one selection, refuse it.
  EXPECT_FALSE(ui::input::SelectRows(dlg, 7, {0, 9}));
  // One bad index refuses the whole request: row 0 is not taken and the earlier selection stays.
  EXPECT_EQ(rows.GetSelItems(), (std::vector<int>{0, 2}));
  EXPECT_FALSE(ui::input::SelectRows(dlg, 8, {0, 1}));
  ASSERT_TRUE(ui::input::SelectRows(dlg, 7, {}));
  EXPECT_TRUE(rows.GetSelItems().empty());
  EXPECT_EQ(rows.GetCurSel(), -1);
}

TEST(DialogControls, ListBoxOperations) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  CListBox list(&dlg, 1005);
  // AddString returns the row where the text landed in the sorted list, so "corsair" goes in at 0
  // and pushes "Mustang" to 1.
  EXPECT_EQ(list.AddString("Mustang"), 0);
  EXPECT_EQ(list.AddString("corsair"), 0);  // sorted without regard to case
  EXPECT_EQ(list.AddString("Spitfire"), 2);
  // Index -1 appends at the end. An index beyond the count, such as 9 with four rows, is refused
  // and adds nothing.
  EXPECT_EQ(list.InsertString(-1, "Zero"), 3);
  EXPECT_EQ(list.InsertString(9, "x"), LB_ERR);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetText(1), "Mustang");
  list.SetItemData(2, 0xBEEF);
  EXPECT_EQ(list.GetItemData(2), 0xBEEFu);
  EXPECT_EQ(list.SetCurSel(2), 2);
  // The return value is the number of rows left. The selected "Spitfire" moves from row 2 to row 1
  // and takes its item data along.
  EXPECT_EQ(list.DeleteString(0), 3);  // selection moves with its item
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.GetText(1), "Spitfire");
  EXPECT_EQ(list.GetItemData(1), 0xBEEFu);
  EXPECT_EQ(list.SetCurSel(7), LB_ERR);  // out of range clears the selection
  EXPECT_EQ(list.GetCurSel(), -1);
  EXPECT_EQ(list.DeleteString(5), LB_ERR);
  EXPECT_EQ(list.GetText(5), "");
  // Drops the notes left by loading the members, so that only the double click is counted.
  dlg.seen.clear();
  ASSERT_TRUE(ui.DoubleClick(dlg, 1005, 0));
  EXPECT_EQ(dlg.seen, (std::vector<std::string>{"note", "note"}));  // LBN_SELCHANGE, LBN_DBLCLK
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCurSel(), -1);
}

TEST(DialogControls, ButtonsRadioGroupsAndWhatTheUserCannotReach) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  dlg.seen.clear();
  dlg.CheckDlgButton(1142, BST_CHECKED);  // no notification
  EXPECT_TRUE(dlg.seen.empty());
  ASSERT_TRUE(ui.Click(dlg, 1017));
  EXPECT_EQ(dlg.IsDlgButtonChecked(1142), BST_UNCHECKED);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1017), BST_CHECKED);
  EXPECT_EQ(dlg.seen, (std::vector<std::string>{"radio1017"}));
  // Checks the third id and clears the rest of the range from the first id to the second.
  dlg.CheckRadioButton(1017, 1018, 1018);
  EXPECT_EQ(CheckedRadioButton(dlg, 1017, 1018), 1018);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1017), BST_UNCHECKED);

  // Click and Type return false when the user could not have done the action, which is how the
  // cases below tell a blocked control from a working one.
  EXPECT_FALSE(ui.Click(dlg, 1011));  // hidden
  dlg.ShowDlgItem(1011, true);
  dlg.EnableDlgItem(1168, false);
  EXPECT_FALSE(ui.Click(dlg, 1168));  // disabled
  EXPECT_FALSE(ui.Type(dlg, 1010, "x"));  // read-only
  EXPECT_FALSE(ui.Click(dlg, 4242));  // no such control
  EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
  ASSERT_NE(dlg.GetDlgItem(1168), nullptr);
  dlg.EnableDlgItem(1168, true);
  EXPECT_TRUE(ui.Click(dlg, 1168));
  dlg.ShowWindow(SW_HIDE);
  EXPECT_FALSE(ui.Click(dlg, 1168));  // nothing can be clicked in a hidden dialog
}

TEST(DialogControls, EditSelectionReplaceAndLimit) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  CEdit edit(&dlg, 1001);
  dlg.SetDlgItemText(1001, "ABCDE");
  // Selects "BC". With those gone three characters remain, so nine of the inserted ones fit under
  // the limit of 12: "xyz123456". The cut falls on the inserted text, and "DE" survives.
  edit.SetSel(1, 3);
  edit.ReplaceSel("xyz1234567890");  // the limit of 12 cuts the insertion
  EXPECT_EQ(dlg.GetDlgItemText(1001), "Axyz123456DE");
  edit.LimitText(0);
  // From 0 to -1 selects the whole text.
  edit.SetSel(0, -1);
  edit.ReplaceSel("all replaced");
  EXPECT_EQ(dlg.GetDlgItemText(1001), "all replaced");
  // Read-only stops the user's typing, not the program's own calls.
  dlg.SetDlgItemText(1010, "first\r\nsecond");
  EXPECT_EQ(CEdit(&dlg, 1010).GetLineCount(), 2);
  EXPECT_EQ(CEdit(&dlg, 1010).GetLine(0), "first");
  EXPECT_EQ(CEdit(&dlg, 1010).GetLine(1), "second");
}

TEST(DialogControls, UpDownSliderTabTreeAndProgress) {
  HeadlessUi ui;
  PrefsDlg dlg;
  dlg.Create();
  dlg.seen.clear();
  CSpinButtonCtrl spin(&dlg, 1003);
  spin.SetPos(4);
  EXPECT_EQ(dlg.GetDlgItemText(1002), "4");  // the buddy shows the position
  ui.Spin(dlg, 1003, 1);
  ui.Spin(dlg, 1003, 1);  // held at the top of the range
  EXPECT_EQ(spin.GetPos(), 5);
  dlg.refuseSpin = true;
  ui.Spin(dlg, 1003, -1);
  EXPECT_EQ(spin.GetPos(), 5);
  EXPECT_EQ(dlg.seen[0], "delta4+1");

  dlg.seen.clear();
  // The slider's range ends at 4, so 9 is held there. One move sends two scroll notifications,
  // with codes 4 and 8, and both carry the held position.
  ui.Slide(dlg, 1006, 9);
  EXPECT_EQ(CSliderCtrl(&dlg, 1006).GetPos(), 4);
  EXPECT_EQ(dlg.seen, (std::vector<std::string>{"hscroll4:4@1006", "hscroll8:4@1006"}));

  CTabCtrl tabs(&dlg, 1007);
  tabs.InsertItem(0, "General");
  tabs.InsertItem(1, "Details");
  // The first tab inserted becomes the current one without being selected.
  EXPECT_EQ(tabs.GetCurSel(), 0);
  ui.SelectTab(dlg, 1007, 1);
  EXPECT_EQ(tabs.GetCurSel(), 1);
  dlg.lockTabs = true;
  ui.SelectTab(dlg, 1007, 0);
  EXPECT_EQ(tabs.GetCurSel(), 1);

  CTreeCtrl tree(&dlg, 1008);
  HTREEITEM group = tree.InsertItem("Blue flight");
  HTREEITEM a = tree.InsertItem("Lead", group);
  HTREEITEM b = tree.InsertItem("Wing", group);
  EXPECT_EQ(tree.GetChildItem(group), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetParentItem(b), group);
  EXPECT_TRUE(ui.SelectTab(dlg, 1007, 0));  // refused by the handler, still an action
  // The selection is placed inside the branch about to be deleted: removing the group must take
  // its children and the selection with it, leaving no handle to a deleted item.
  tree.SelectItem(b);
  tree.DeleteItem(group);
  EXPECT_EQ(tree.GetRootItem(), 0u);
  EXPECT_EQ(dlg.FindControl(1008)->treeSel, 0u);
}

TEST(DialogLifecycle, ModalEndsWithEscapeAndModelessHidesOnEndDialog) {
  HeadlessUi ui;
  PrefsDlg modal;
  ui.OnNextModal([&](CWnd&) { ui.PressEscape(modal); });
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  EXPECT_FALSE(modal.IsWindow());

  PrefsDlg modeless;
  ASSERT_TRUE(modeless.Create());
  // A second Create on a live dialog is refused and leaves the first window in place.
  EXPECT_FALSE(modeless.Create());
  EXPECT_TRUE(modeless.IsWindowVisible());
  modeless.EndDialog(IDOK);
  EXPECT_TRUE(modeless.IsWindow());
  EXPECT_FALSE(modeless.IsWindowVisible());
  ui.Type(modeless, 1001, "x");  // hidden: nothing typed
  modeless.ShowWindow(SW_SHOW);
  // Changes only the control. Without UpdateData(true) the member name keeps "Hallworth", which is
  // what the next Create shows.
  ui.Type(modeless, 1001, "Changed");
  modeless.DestroyWindow();
  EXPECT_FALSE(modeless.IsWindow());
  // Created again: the controls start from the resource, the members fill them again.
  modeless.Create();
  EXPECT_EQ(modeless.GetDlgItemText(1001), "Hallworth");
}

TEST(DialogLifecycle, AModalLoopNobodyClosesEndsWithMinusOne) {
  HeadlessUi ui;
  PrefsDlg dlg;
  // No script was queued with OnNextModal, so nothing can close the dialog. The loop gives up with
  // -1 instead of hanging the test run, and the window is destroyed all the same.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(ui.ModalLoopsLeftOpen(), 1);
  EXPECT_FALSE(dlg.IsWindow());
}

TEST(DialogLifecycle, EndDialogInsideOnInitDialogNeverShows) {
  HeadlessUi ui;
  struct Quick : CDialog {
    Quick() : CDialog(kPrefs) {}
    bool OnInitDialog() override {
      // Ending the dialog here, before the modal loop starts, means the loop is never entered, yet
      // DoModal still returns the given code.
      EndDialog(IDNO);
      return true;
    }
  } dlg;
  EXPECT_EQ(dlg.DoModal(), IDNO);
  EXPECT_EQ(ui.ModalLoopsRun(), 0);
}

TEST(MessageBoxes, ScriptedAnswersAndDefaults) {
  HeadlessUi ui;
  ui::SetStringLookup([](UINT id) -> std::optional<std::string> {
    if (id == 5002) return std::string("Would you like a guide to walk you through the program?");
    return std::nullopt;
  });
  // Yes would be the default of this box, so getting IDNO shows that the queued answer was used.
  ui.AnswerMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox(5002, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(ui.MessageBoxes()[0].text, "Would you like a guide to walk you through the program?");
  EXPECT_EQ(ui.MessageBoxes()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(ui.MessageBoxes()[0].caption, ui::GetAppTitle());
  EXPECT_EQ(AfxMessageBox(9999), IDOK);
  EXPECT_EQ(ui.MessageBoxes()[1].text, "");  // an unknown id shows an empty text
  struct Case {
    UINT type;
    int answer;
  };
  // With no answer queued the default button is taken: the first one, unless the type names the
  // second or third. MB_OK has only one button, so MB_DEFBUTTON2 falls back to it.
  for (Case c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNO, IDYES}, Case{MB_YESNOCANCEL, IDYES},
                 Case{MB_RETRYCANCEL, IDRETRY}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                 Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_OK | MB_DEFBUTTON2, IDOK}})
    EXPECT_EQ(AfxMessageBox("?", c.type), c.answer) << c.type;
  // The lookup was set through a free function rather than through ui, so the test takes it out
  // itself.
  ui::SetStringLookup(nullptr);
}

TEST(Help, OpensAPageOnlyWhenTheHelpFolderExists) {
  HeadlessUi ui;
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("skyren_help_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ui::SetHelpFolder(dir.string());
  CWnd w;
  // 0x20000 + 168 is 131240, the number that names the page written below. The folder does not
  // exist yet, so nothing may open.
  w.WinHelp(0x20000 + 168);
  EXPECT_TRUE(ui.HelpPagesOpened().empty());
  fs::create_directories(dir);
  // The temporary streams close at the end of their statements, so both files are complete before
  // WinHelp looks for them.
  std::ofstream(dir / "index.html") << "help";
  std::ofstream(dir / "131240.html") << "interface";
  w.WinHelp(131240);
  // This number has no page of its own, so the index is opened instead.
  w.WinHelp(131236);
  ASSERT_EQ(ui.HelpPagesOpened().size(), 2u);
  EXPECT_EQ(ui.HelpPagesOpened()[0], (dir / "131240.html").string());
  EXPECT_EQ(ui.HelpPagesOpened()[1], (dir / "index.html").string());
  fs::remove_all(dir);
}

TEST(FileDialogs, ChosenPathsAndCancel) {
  HeadlessUi ui;
  CFileDialog save(false, "msn", "mission", OFN_OVERWRITEPROMPT, "Missions (*.msn)|*.msn||");
  // The answer has no extension, so the dialog adds its default one, "msn".
  ui.AnswerFileDialog("/tmp/missions/raid");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "/tmp/missions/raid.msn");
  EXPECT_EQ(save.GetFileName(), "raid.msn");
  EXPECT_FALSE(ui.FileDialogs()[0].open);
  CFileDialog open(true);
  // No answer is queued for this dialog, which counts as cancelling.
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  std::string dir = "/start";
  // An empty optional stands for cancelling, and the caller's path must then stay untouched.
  ui.AnswerDirectoryDialog(std::nullopt);
  EXPECT_FALSE(BrowseForDirectory(nullptr, "Films", dir));
  EXPECT_EQ(dir, "/start");
  ui.AnswerDirectoryDialog("/data/films");
  EXPECT_TRUE(BrowseForDirectory(nullptr, "Films", dir));
  EXPECT_EQ(dir, "/data/films");
}

TEST(DialogUnits, BaseUnitsAndMapping) {
  int bx = 0, by = 0;
  // 52 letters 312 pixels wide: (12 + 1) / 2 = 6 across; the character height down.
  DialogBaseUnits(312, 13, &bx, &by);
  EXPECT_EQ(bx, 6);
  EXPECT_EQ(by, 13);
  struct Case {
    RECT dlu, px;
  };
  // Across is x * 6 / 4 and down is y * 13 / 8. For the second case 81 gives 121.5 and becomes
  // 122, 76 gives 123.5 and becomes 124, and 90 gives 146.25 and becomes 146.
  const Case cases[] = {
      {{0, 0, 4, 8}, {0, 0, 6, 13}},
      {{81, 76, 206, 90}, {122, 124, 309, 146}},  // rounded to the nearest pixel
      {{-4, -8, 0, 0}, {-6, -13, 0, 0}},
  };
  for (const Case& c : cases) {
    const RECT r = MapDialogRect(c.dlu, bx, by);
    EXPECT_EQ(r.left, c.px.left);
    EXPECT_EQ(r.top, c.px.top);
    EXPECT_EQ(r.right, c.px.right);
    EXPECT_EQ(r.bottom, c.px.bottom);
  }
}

TEST(DialogControls, UpDownStartsFromTheTypedValueAndCanWrap) {
  HeadlessUi ui;
  // Two pairs in one template: each up-down works on the edit just before it, and only the second
  // may wrap.
  static const DialogResource kAltitude{900, "Altitude", {
      {Control::Edit, 1, "Altitude"},
      {Control::UpDown, 2, "", Style::BuddyInt},
      {Control::Edit, 3, "Hour"},
      {Control::UpDown, 4, "", Style::BuddyInt | Style::Wrap},
  }};
  CDialog dlg(kAltitude);
  ASSERT_TRUE(dlg.Create());
  CSpinButtonCtrl(&dlg, 2).SetRange(0, 30000);
  CSpinButtonCtrl(&dlg, 4).SetRange(0, 23);
  // The step has to start from the text the user typed, 6500, and not from the position the
  // up-down held before.
  ui.Type(dlg, 1, "6500");
  ui.Spin(dlg, 2, 1);
  EXPECT_EQ(CSpinButtonCtrl(&dlg, 2).GetPos(), 6501);
  EXPECT_EQ(dlg.GetDlgItemText(1), "6501");
  struct Case {
    const char* typed;
    int delta, pos;
  };
  // With the range 0 to 23, a step past either end comes out at the other. 99 is first held to 23,
  // so one step up wraps to 0.
  const Case cases[] = {{"23", 1, 0}, {"0", -1, 23}, {"12", 1, 13}, {"99", 1, 0}};  // 99 reads as 23
  for (const Case& c : cases) {
    ui.Type(dlg, 3, c.typed);
    ui.Spin(dlg, 4, c.delta);
    EXPECT_EQ(CSpinButtonCtrl(&dlg, 4).GetPos(), c.pos) << c.typed;
  }
}
