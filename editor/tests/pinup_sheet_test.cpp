// The pinnable sheets and the page protocol: pending edits, Apply, OK, Cancel, Keep, the
// click outside and its prompt, the shared mouse filter.
#include <gtest/gtest.h>

#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// Puts a minimal page with one title field on a minimal sheet, to test what editor sheets share.
// Typing changes the page's copy and marks it pending; Apply or OK stores it in the mission, and
// Cancel drops it. Open sheets are counted globally, and one mouse filter serves them all: it is
// installed with the first and removed with the last. The tests call the filter procedure directly
// with window and screen points, so no real mouse is needed. The fixture creates the sheet and its
// pages but leaves it closed, so a test calls Show before it uses the controls.
constexpr int kTitleEdit = 2001;
const DialogResource kTitlePage{145, "Details", {
    {Control::Edit, kTitleEdit, "Title"},
    {Control::CheckBox, 1085, "Keep"},
    {Control::Button, 1086, "OK"},
    {Control::Button, 1087, "Apply"},
    {Control::Button, 1088, "Cancel"},
    {Control::Button, 1089, "Help"},
}};

// A page that edits the mission's title.
class TitlePage : public CEditorPage {
public:
    // The five ids are given as Keep, OK, Apply, Cancel and Help, and must match the buttons in
    // kTitlePage.
    explicit TitlePage(CEditorSheet* sheet) : CEditorPage(kTitlePage, sheet, {1085, 1086, 1087, 1088, 1089}) {
        BindCommand(kTitleEdit, EN_CHANGE, &TitlePage::OnTitleChanged);
    }
    // The page's working copy. The mission's title stays as it was until StoreData runs.
    std::string title;

protected:
    void LoadData() override {
        title = GetMission()->GetMissionTitle();
        SetDlgItemText(kTitleEdit, title);
    }
    void StoreData() override { GetMission()->SetTitle(title); }

private:
    void OnTitleChanged() {
        // The text is taken before the page is marked as edited, so whatever applies the edit
        // finds the new title here.
        title = GetDlgItemText(kTitleEdit);
        PageEdited();
    }
};

class TitleSheet : public CEditorSheet {
public:
    explicit TitleSheet(CMsnView* view) : CEditorSheet(kStrMissionSheet, view, kSheetMission, kStrMissionPrompt) {}
    // Takes the first page, so CreatePages must have run. The cast holds because MakePages creates
    // nothing but a TitlePage.
    TitlePage* Page() const { return static_cast<TitlePage*>(Pages().front()); }

protected:
    std::vector<CEditorPage*> MakePages() override { return {new TitlePage(this)}; }
};

class SheetTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        doc_ = New();
        ASSERT_NE(doc_, nullptr);
        doc_->GetMission().SetTitle("Old");
        sheet_ = std::make_unique<TitleSheet>(View(doc_));
        sheet_->CreatePages();
    }
    void TearDown() override {
        // The sheet goes before the fixture takes down the document and view it points to. The
        // installer is reset for tests that stop halfway, as theirs refer to local variables.
        sheet_.reset();
        SetPinupHookInstaller({});
        EditorFixture::TearDown();
    }
    // The point lies far outside the sheet. The result tells whether the filter swallows the
    // press.
    bool ClickOutside() { return ZPinupMouseHookProc(WM_LBUTTONDOWN, sheet_.get(), POINT{-5000, -5000}); }
    void TypeTitle(const std::string& t) { ui_.Type(*sheet_->Page(), kTitleEdit, t); }
    const std::string& Title() { return doc_->GetMission().GetMissionTitle(); }

    CMsnDoc* doc_ = nullptr;
    std::unique_ptr<TitleSheet> sheet_;
};

TEST_F(SheetTest, ShowOpensUnpinnedOnceAndInstallsTheFilter) {
    ASSERT_TRUE(sheet_->Show(false));
    EXPECT_TRUE(sheet_->IsOpen());
    EXPECT_FALSE(sheet_->IsPinned());
    EXPECT_EQ(g_PinupSheetCount, 1);
    EXPECT_TRUE(g_hPinupHook);
    EXPECT_EQ(sheet_->Page()->GetDlgItemText(kTitleEdit), "Old");
    EXPECT_FALSE(DlgItemEnabled(*sheet_->Page(), 1087));  // nothing pending
    // Showing an open sheet again succeeds without counting it twice; otherwise one Cancel would
    // not bring the count back to 0 and the filter would stay.
    ASSERT_TRUE(sheet_->Show(false));
    EXPECT_EQ(g_PinupSheetCount, 1);
    sheet_->OnSheetCancel();
    EXPECT_FALSE(sheet_->IsOpen());
    EXPECT_EQ(g_PinupSheetCount, 0);
    EXPECT_FALSE(g_hPinupHook);
}

TEST_F(SheetTest, EditIsPendingUntilApply) {
    ASSERT_TRUE(sheet_->Show(false));
    TypeTitle("New");
    EXPECT_TRUE(sheet_->SetModified(-1));
    EXPECT_TRUE(DlgItemEnabled(*sheet_->Page(), 1087));
    EXPECT_EQ(Title(), "Old");
    // Cleared so that Apply alone can set it.
    doc_->SetModifiedFlag(false);
    ui_.Click(*sheet_->Page(), 1087);  // Apply
    EXPECT_EQ(Title(), "New");
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_TRUE(sheet_->IsOpen());
    EXPECT_FALSE(sheet_->SetModified(-1));
    EXPECT_FALSE(DlgItemEnabled(*sheet_->Page(), 1087));
}

TEST_F(SheetTest, OkAppliesAndCloses) {
    ASSERT_TRUE(sheet_->Show(false));
    TypeTitle("Ok");
    ui_.Click(*sheet_->Page(), 1086);
    EXPECT_EQ(Title(), "Ok");
    EXPECT_FALSE(sheet_->IsOpen());
}

TEST_F(SheetTest, CancelDropsTheEdit) {
    ASSERT_TRUE(sheet_->Show(false));
    TypeTitle("Dropped");
    ui_.Click(*sheet_->Page(), 1088);
    EXPECT_EQ(Title(), "Old");
    EXPECT_FALSE(sheet_->IsOpen());
    EXPECT_FALSE(sheet_->SetModified(-1));
}

struct OutsideCase {
    bool pinned;
    bool pending;
    int answer;
    bool openAfter;
    const char* title;
    // Number of questions expected. A value of 0 also means that answer is not used.
    size_t prompts;
};

TEST_F(SheetTest, ClickOutsideTable) {
    const OutsideCase cases[] = {
        {false, false, IDYES, false, "Old", 0},
        {false, true, IDYES, false, "Edited", 1},
        {false, true, IDNO, false, "Old", 1},
        {true, true, IDYES, true, "Old", 0},
    };
    for (const auto& c : cases) {
        doc_->GetMission().SetTitle("Old");
        ASSERT_TRUE(sheet_->Show(false));
        if (c.pinned) ui_.Click(*sheet_->Page(), 1085);  // Keep
        EXPECT_EQ(sheet_->IsPinned(), c.pinned);
        if (c.pending) TypeTitle("Edited");
        const size_t boxes = ui_.MessageBoxes().size();
        // An answer is set only where a question is expected, so none is left over for a later
        // case.
        if (c.prompts) ui_.AnswerMessageBox(c.answer);
        EXPECT_FALSE(ClickOutside());  // an editor sheet always lets the click through
        EXPECT_EQ(sheet_->IsOpen(), c.openAfter);
        EXPECT_EQ(Title(), c.title);
        ASSERT_EQ(ui_.MessageBoxes().size(), boxes + c.prompts);
        if (c.prompts) {
            EXPECT_EQ(ui_.MessageBoxes().back().text, "Do you want to apply the changes to the mission properties?");
        }
        // Only the pinned case is still open here. Cancel drops its pending title, and the pin is
        // cleared for whatever case follows.
        if (sheet_->IsOpen()) sheet_->OnSheetCancel();
        sheet_->SetPinned(false);
    }
}

TEST_F(SheetTest, BaseSheetBeepsAndSwallowsWhenUnpinned) {
    TitleSheet* dummy = sheet_.get();
    ZPinupPropertySheet& base = *dummy;
    ASSERT_TRUE(sheet_->Show(false));
    // The qualified call runs the base class version even where the editor sheet overrides it. It
    // returns false when unpinned, with one beep, and true when pinned.
    EXPECT_FALSE(base.ZPinupPropertySheet::OnClickOutside());
    EXPECT_EQ(ui_.Beeps(), 1);
    base.SetPinned(true);
    EXPECT_TRUE(base.ZPinupPropertySheet::OnClickOutside());
}

TEST_F(SheetTest, WindowSwitchingIgnoredOnlyWhileUnpinned) {
    ASSERT_TRUE(sheet_->Show(false));
    // Windows uses the low four bits of a system command for itself, so the command must still be
    // recognised with 3 added.
    EXPECT_TRUE(sheet_->OnSysCommand(SC_NEXTWINDOW | 3, 0x75));
    EXPECT_TRUE(sheet_->OnSysCommand(SC_PREVWINDOW, 0x75));
    EXPECT_FALSE(sheet_->OnSysCommand(SC_NEXTWINDOW, 0));
    sheet_->SetPinned(true);
    EXPECT_FALSE(sheet_->OnSysCommand(SC_NEXTWINDOW, 0x75));
}

TEST_F(SheetTest, PressesInsideTheSheetOrOfOtherButtonsPass) {
    ASSERT_TRUE(sheet_->Show(false));
    sheet_->MoveWindow(RECT{100, 100, 400, 300});
    EXPECT_FALSE(ZPinupMouseHookProc(WM_LBUTTONDOWN, sheet_.get(), POINT{100, 100}));
    // The right and bottom edges of a RECT lie outside it, so 399, 299 is the last point inside
    // and 100, 100 the first.
    EXPECT_FALSE(ZPinupMouseHookProc(WM_NCLBUTTONDOWN, sheet_.get(), POINT{399, 299}));
    EXPECT_FALSE(ZPinupMouseHookProc(WM_RBUTTONDOWN, sheet_.get(), POINT{-5000, -5000}));
    // The press is far outside the sheet, but it is sent to the main window and not to a sheet, so
    // it passes.
    EXPECT_FALSE(ZPinupMouseHookProc(WM_LBUTTONDOWN, &main_, POINT{-5000, -5000}));
    EXPECT_TRUE(sheet_->IsOpen());
}

// A filter that cannot be installed leaves no sheet open that would never close.
TEST_F(SheetTest, FailedFilterInstallLeavesNoWindow) {
    int installs = 0;
    // Refuses each request but counts only installs, so the count shows that Show tried once and
    // gave up.
    SetPinupHookInstaller([&](bool install) {
        if (install) ++installs;
        return false;
    });
    EXPECT_FALSE(sheet_->Show(false));
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(sheet_->IsWindow());
    EXPECT_FALSE(sheet_->IsOpen());
    EXPECT_EQ(g_PinupSheetCount, 0);
    EXPECT_FALSE(g_hPinupHook);
    // The installer refers to the local counter and must not stay in place after the test returns.
    SetPinupHookInstaller({});
}

TEST_F(SheetTest, TheFilterIsInstalledWithTheFirstSheetAndRemovedWithTheLast) {
    std::vector<bool> calls;
    SetPinupHookInstaller([&](bool install) {
        calls.push_back(install);
        return true;
    });
    TitleSheet second(View(doc_));
    second.CreatePages();
    ASSERT_TRUE(sheet_->Show(false));
    ASSERT_TRUE(second.Show(false));
    EXPECT_EQ(g_PinupSheetCount, 2);
    sheet_->OnSheetCancel();
    // One sheet is still open, so closing the first asks for no removal.
    EXPECT_EQ(calls, std::vector<bool>{true});
    second.OnSheetCancel();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    ASSERT_TRUE(sheet_->Show(false));
    // After the count has dropped to 0, opening a sheet installs the filter afresh.
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true}));
    sheet_->OnSheetCancel();
    SetPinupHookInstaller({});
}

TEST_F(SheetTest, KeepAndApplyStateShowOnEveryPageWhenShown) {
    ASSERT_TRUE(sheet_->Show(false));
    TypeTitle("x");
    sheet_->SetPinned(true);
    // Called directly, as when the user turns to the page, so that the page takes the Keep box and
    // the Apply button from the sheet's state.
    sheet_->Page()->OnSetActive();
    EXPECT_EQ(sheet_->Page()->IsDlgButtonChecked(1085), BST_CHECKED);
    EXPECT_TRUE(DlgItemEnabled(*sheet_->Page(), 1087));
}

// A selection change first settles the pending edit of an open sheet of the view.
TEST_F(SheetTest, UpdateAllSettlesThenReReads) {
    ASSERT_TRUE(sheet_->Show(false));
    TypeTitle("Typed");
    // The mission now differs from both the old title and the pending one. Answering No drops
    // "Typed", so the page must read "Elsewhere"; a Yes would have stored "Typed" over it.
    doc_->GetMission().SetTitle("Elsewhere");
    ui_.AnswerMessageBox(IDNO);
    sheet_->UpdateAll();
    EXPECT_EQ(sheet_->Page()->GetDlgItemText(kTitleEdit), "Elsewhere");
    EXPECT_FALSE(sheet_->SetModified(-1));
}

}  // namespace
