/*
 * Runs a property sheet with three small pages and checks the order in which it calls them. Each
 * Page writes its callbacks to a shared log, and a scripted user switches pages and presses the
 * sheet's buttons. The refuse flags let a test make a page block leaving or applying. Modal tests
 * must queue their script before DoModal; the last two tests use modeless sheets and look at how
 * windows and objects go away.
 */
#include "platform/ui/property_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/headless_ui.h"

namespace {

const DialogResource kPageA{167, "File Locations", {{Control::Edit, 1007, "Plane Art :"}}};
const DialogResource kPageB{165, "Flight Window", {{Control::CheckBox, 1100, "&Full screen"}}};
const DialogResource kPageC{295, "Cockpit Display", {{Control::Edit, 1200, "Scale:"}}};

// Shared by all pages, so the log shows the order across pages. SetUp clears it, and some tests
// clear it again to look at one step.
std::vector<std::string> g_sheetLog;

class Page : public CPropertyPage {
 public:
  Page(const DialogResource& r, std::string n) : CPropertyPage(r), name(std::move(n)) {
    // Takes the id of the first control, so a page's resource must list at least one.
    BindCommand(r.controls[0].id, EN_CHANGE, &Page::OnEdit);
  }
  void OnEdit() {
    // Loading the controls in OnInitDialog notifies too; only the user's edits count.
    if (ready) SetModified(true);
  }
  bool OnInitDialog() override {
    g_sheetLog.push_back(name + ".init");
    CPropertyPage::OnInitDialog();
    ready = true;
    return true;
  }
  bool OnSetActive() override {
    g_sheetLog.push_back(name + ".set");
    return true;
  }
  bool OnKillActive() override {
    g_sheetLog.push_back(name + ".kill");
    // The call is logged before the refusal, so a blocked attempt leaves a ".kill" entry too.
    if (refuseLeave) return false;
    return CPropertyPage::OnKillActive();
  }
  bool OnApply() override {
    g_sheetLog.push_back(name + ".apply");
    if (refuseApply) return false;
    return CPropertyPage::OnApply();
  }
  void OnOK() override { g_sheetLog.push_back(name + ".ok"); }
  void OnCancel() override { g_sheetLog.push_back(name + ".cancel"); }
  std::string name;
  bool ready = false, refuseLeave = false, refuseApply = false;
};

struct Sheet : ::testing::Test {
  void SetUp() override {
    g_sheetLog.clear();
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
  }
  HeadlessUi ui;
  // Members go in reverse order: the pages are destroyed before the sheet that was given their
  // addresses, and ui goes last.
  CPropertySheet sheet{"User Preferences"};
  Page a{kPageA, "a"}, b{kPageB, "b"}, c{kPageC, "c"};
};

}  // namespace

TEST_F(Sheet, OkStoresOnlyThePagesThatWereShown) {
  ui.OnNextModal([&](CWnd&) { ui.PressButton(sheet, PSBTN_OK); });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Pages b and c were not brought to the front, so they are neither created nor asked to apply.
  EXPECT_EQ(g_sheetLog, (std::vector<std::string>{"a.init", "a.set", "a.kill", "a.apply", "a.ok"}));
  EXPECT_FALSE(a.IsPageCreated());
}

TEST_F(Sheet, PagesInitialiseOnceAndActivateEachTime) {
  sheet.SetActivePage(2);
  ui.OnNextModal([&](CWnd&) {
    EXPECT_EQ(sheet.GetActivePage(), &c);
    ui.SelectPage(sheet, 0);
    ui.SelectPage(sheet, 2);
    EXPECT_FALSE(b.IsPageCreated());
    ui.PressButton(sheet, PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Page c comes back with ".set" but no second ".init". On OK the front page is left first, then
  // the created pages apply in sheet order, a before c, although c is in front.
  EXPECT_EQ(g_sheetLog, (std::vector<std::string>{"c.init", "c.set", "c.kill", "a.init", "a.set", "a.kill", "c.set",
                                             "c.kill", "a.apply", "a.ok", "c.apply", "c.ok"}));
}

TEST_F(Sheet, APageThatRefusesToBeLeftStaysInFrontAndBlocksOk) {
  ui.OnNextModal([&](CWnd&) {
    a.refuseLeave = true;
    EXPECT_FALSE(ui.SelectPage(sheet, 1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // OK first has to leave the front page, so the same refusal stops it and the sheet stays open.
    EXPECT_FALSE(ui.PressButton(sheet, PSBTN_OK));
    EXPECT_TRUE(sheet.IsWindowVisible());
    a.refuseLeave = false;
    ui.PressButton(sheet, PSBTN_OK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_FALSE(b.IsPageCreated());
}

TEST_F(Sheet, ApplyFollowsSetModifiedAndKeepsTheSheetOpen) {
  ui.OnNextModal([&](CWnd&) {
    EXPECT_FALSE(sheet.IsApplyEnabled());
    EXPECT_FALSE(ui.PressButton(sheet, PSBTN_APPLYNOW));  // disabled
    ui.Type(a, 1007, "/data/art");
    EXPECT_TRUE(sheet.IsApplyEnabled());
    g_sheetLog.clear();
    EXPECT_TRUE(ui.PressButton(sheet, PSBTN_APPLYNOW));
    // Apply makes the same calls on the page as OK does, but the sheet remains open.
    EXPECT_EQ(g_sheetLog, (std::vector<std::string>{"a.kill", "a.apply", "a.ok"}));
    EXPECT_FALSE(sheet.IsApplyEnabled());
    EXPECT_FALSE(a.IsModified());
    EXPECT_TRUE(sheet.IsWindowVisible());
    ui.PressButton(sheet, PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(Sheet, EnterAndEscapeInAPageActOnTheSheet) {
  ui.OnNextModal([&](CWnd&) { ui.PressEnter(a); });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // The same sheet object can run again once its first modal run has ended.
  ui.OnNextModal([&](CWnd&) { ui.PressEscape(a); });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(Sheet, CancelResetsEveryShownPageAndStoresNothing) {
  ui.OnNextModal([&](CWnd&) {
    ui.SelectPage(sheet, 1);
    g_sheetLog.clear();
    ui.PressButton(sheet, PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(g_sheetLog, (std::vector<std::string>{"a.cancel", "b.cancel"}));
}

TEST_F(Sheet, AnApplyThatRefusesKeepsTheSheetOpenOnThatPage) {
  ui.OnNextModal([&](CWnd&) {
    ui.SelectPage(sheet, 1);
    // Page b is in front, but OK also applies a, which was shown earlier. Its refusal brings a
    // back to the front at index 0.
    a.refuseApply = true;
    EXPECT_FALSE(ui.PressButton(sheet, PSBTN_OK));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    a.refuseApply = false;
    EXPECT_TRUE(ui.PressButton(sheet, PSBTN_OK));
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(Sheet, ModelessSheetEndsByDestroyingItselfAndHelpGoesToTheSheet) {
  int helps = 0;
  sheet.BindMessage(WM_COMMAND, std::function<LRESULT(WPARAM, LPARAM)>([&](WPARAM w, LPARAM) {
    if (LOWORD(w) == ID_HELP) ++helps;
    return LRESULT(0);
  }));
  ASSERT_TRUE(sheet.Create());
  EXPECT_TRUE(sheet.IsWindowVisible());
  EXPECT_TRUE(ui.PressButton(sheet, PSBTN_HELP));
  EXPECT_EQ(helps, 1);
  // With no modal loop to end, OK destroys the sheet's window and its pages' windows; the objects
  // themselves live on.
  EXPECT_TRUE(ui.PressButton(sheet, PSBTN_OK));
  EXPECT_FALSE(sheet.IsWindow());
  EXPECT_FALSE(a.IsPageCreated());
}

TEST(SheetLifetime, PagesAndSheetMayGoInEitherOrder) {
  HeadlessUi ui;
  auto page = std::make_unique<Page>(kPageA, "p");
  {
    CPropertySheet sheet("S");
    sheet.AddPage(page.get());
    sheet.Create();
    EXPECT_TRUE(page->IsPageCreated());
  }
  // The sheet's end took the page's window with it, while the page object is still owned here.
  EXPECT_FALSE(page->IsPageCreated());
  page->SetModified(true);  // the sheet is gone: nothing to tell
  auto sheet = std::make_unique<CPropertySheet>("T");
  {
    Page local(kPageB, "l");
    sheet->AddPage(&local);
    sheet->Create();
    // The opposite order: the page's window goes first, then the page is taken out of the sheet,
    // and the sheet is destroyed after the page object is gone.
    local.DestroyWindow();
    sheet->RemovePage(0);
  }
  sheet.reset();
}
