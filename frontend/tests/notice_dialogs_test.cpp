/*
 * Runs the guide window and several notice dialogs headless and checks what they show, store and
 * return. The guide is modeless: a test calls it directly and looks at its window, its text and
 * the Wizard profile value. The other dialogs are modal, so a test first queues a callback, then
 * calls DoModal, which runs the callback while the dialog is open; the callback has to end the
 * dialog or let its timer do so. Message box answers are likewise queued before the call that
 * asks. String lookup, help folder and assets folder are shared by the whole process, so the tests
 * that set them put them back.
 */
#include "frontend/notice_dialogs.h"

#include <gtest/gtest.h>

#include "core/system.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/temp_dir.h"
#include "testsupport/dialog_view.h"

#include <cstdlib>

namespace {

// The default of -99 is none of the values these tests expect, so a key that was never written
// cannot pass for a stored 0 or 1.
int Profile(const char* key, int def = -99) { return g_System.GetProfile().GetProfileInt("Skyrend", key, def); }

// Strings of our own for the hints the rooms would show.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first two strings end in a space because the guide joins its parts with nothing
        // between them. Other ids give no string at all.
        ui::SetStringLookup([](UINT id) -> std::optional<std::string> {
            if (id == 100) return std::string("Welcome. ");
            if (id == 101) return std::string("Click the hangar. ");
            if (id == 102) return std::string("Or fly.");
            return std::nullopt;
        });
    }
    // The lookup is global; an empty function removes it, so these strings do not reach tests
    // outside the fixture.
    void TearDown() override { ui::SetStringLookup({}); }
    testsupport::CoreSandbox box;
    HeadlessUi ui;
};

}  // namespace

TEST_F(GuideTest, NeverAskedYesWritesOneAndShowsTheGuide) {
    CGuideDlg guide;
    ui.AnswerMessageBox(IDYES);
    guide.ShowGuide(100, 101, 102);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Would you like a guide to walk you through the program?");
    // The mask drops the icon and default-button bits, leaving just the set of buttons to compare.
    EXPECT_EQ(ui.MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(Profile("Wizard"), 1);
    ASSERT_TRUE(guide.IsWindow());
    EXPECT_TRUE(guide.IsWindowVisible());
    EXPECT_EQ(guide.GetDlgItemText(1142), "Welcome. Click the hangar. Or fly.");
    EXPECT_EQ(guide.IsDlgButtonChecked(1141), BST_CHECKED);
    EXPECT_EQ(guide.GetFocusId(), IDOK);

    // Asked once only.
    guide.ShowGuide(101);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(guide.GetDlgItemText(1142), "Click the hangar. ");
}

TEST_F(GuideTest, NoWritesZeroAndNothingShowsUntilTurnedOn) {
    CGuideDlg guide;
    ui.AnswerMessageBox(IDNO);
    guide.ShowGuide(100);
    EXPECT_EQ(Profile("Wizard"), 0);
    EXPECT_FALSE(guide.IsWindow());
    guide.ShowGuide(101);
    EXPECT_FALSE(guide.IsWindow());
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    // The text is kept up to date even while the guide is turned off and has no window.
    EXPECT_EQ(guide.GetText(), "Click the hangar. ");

    // Turned on again (the Interface page), the next room entry shows it.
    guide.SetAlwaysShow(CGuideDlg::kShow);
    EXPECT_EQ(Profile("Wizard"), 1);
    guide.ShowGuide(102);
    EXPECT_TRUE(guide.IsWindowVisible());
}

TEST_F(GuideTest, StoredStatesAreReadOnce) {
    // A stored 1 shows the guide and 0 keeps it away, both without a question. The other values
    // tried, 2 and 7, count as not yet answered, so the guide asks, and the queued Yes makes it
    // show.
    const struct {
        int stored;
        bool asks;
        bool shows;
    } cases[] = {{1, false, true}, {0, false, false}, {2, true, true}, {7, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case has its own UI, so the message boxes counted below are those of this case.
        HeadlessUi local;
        g_System.GetProfile().WriteProfileInt("Skyrend", "Wizard", c.stored);
        CGuideDlg guide;
        local.AnswerMessageBox(IDYES);
        guide.ShowGuide(100);
        EXPECT_EQ(local.MessageBoxes().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(guide.IsWindow(), c.shows);
        // Changing the profile behind its back changes nothing: it was read once.
        g_System.GetProfile().WriteProfileInt("Skyrend", "Wizard", 0);
        // For 2 and 7 the Yes has turned the state into 1. The 0 just written to the profile is
        // not picked up in any case, as the state lives in the guide after the first read.
        EXPECT_EQ(guide.GetAlwaysShow(), c.stored == 0 ? 0 : 1);
    }
}

TEST_F(GuideTest, FirstIdMinusOneKeepsTextStoresIdsAndStillAsks) {
    CGuideDlg guide;
    ui.AnswerMessageBox(IDYES);
    // A first id of -1 brings no new text, so even after Yes no window is created. The question is
    // still asked, and the second and third ids are still stored.
    guide.ShowGuide(-1, 101, 102);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_FALSE(guide.IsWindow());
    EXPECT_EQ(guide.GetText(), "");
    EXPECT_EQ(guide.GetStringId(1), 101);
    EXPECT_EQ(guide.GetStringId(2), 102);

    guide.ShowGuide(100, -1, 102);  // c is dropped without b
    EXPECT_EQ(guide.GetText(), "Welcome. ");
    // With text already there, -1 leaves it in place instead of clearing it.
    guide.ShowGuide(-1);
    EXPECT_EQ(guide.GetDlgItemText(1142), "Welcome. ");
}

TEST_F(GuideTest, OkHidesAndTheNextEntryShowsItAgain) {
    // A stored 1 means the guide is already accepted, so no answer has to be queued.
    g_System.GetProfile().WriteProfileInt("Skyrend", "Wizard", 1);
    CGuideDlg guide;
    guide.ShowGuide(100);
    ASSERT_TRUE(guide.IsWindowVisible());
    // OK hides the window without destroying it, so the next ShowGuide can reuse it with new text.
    ui.Click(guide, IDOK);
    EXPECT_TRUE(guide.IsWindow());
    EXPECT_FALSE(guide.IsWindowVisible());
    EXPECT_TRUE(guide.IsCreated());
    guide.ShowGuide(101);
    EXPECT_TRUE(guide.IsWindowVisible());
    EXPECT_EQ(guide.GetDlgItemText(1142), "Click the hangar. ");

    guide.Close();
    EXPECT_FALSE(guide.IsWindowVisible());
    guide.Toggle();
    EXPECT_TRUE(guide.IsWindowVisible());
}

TEST_F(GuideTest, CheckBoxWritesWizardAndRefreshRebuilds) {
    g_System.GetProfile().WriteProfileInt("Skyrend", "Wizard", 1);
    CGuideDlg guide;
    guide.ShowGuide(100, 101);
    // The guide starts checked, so the first click clears the box and the second sets it; each one
    // writes the profile straight away.
    ui.Click(guide, 1141);  // unchecks
    EXPECT_EQ(Profile("Wizard"), 0);
    ui.Click(guide, 1141);
    EXPECT_EQ(Profile("Wizard"), 1);

    // The old handle is taken before Refresh, since a different handle afterwards is the proof
    // that the window was built anew.
    HWND before = guide.GetSafeHwnd();
    ui::SetStringLookup([](UINT id) -> std::optional<std::string> {
        if (id == 100) return std::string("Willkommen. ");
        if (id == 101) return std::string("Zum Hangar.");
        return std::nullopt;
    });
    // The ids 100 and 101 are kept from ShowGuide and looked up again, so the text changes with
    // the lookup. A guide that kept just the finished text would still show the English.
    guide.Refresh();
    EXPECT_TRUE(guide.IsWindow());
    EXPECT_NE(guide.GetSafeHwnd(), before);
    EXPECT_EQ(guide.GetDlgItemText(1142), "Willkommen. Zum Hangar.");
}

TEST_F(GuideTest, ToggleBeforeAnyRoomCreatesTheWindow) {
    CGuideDlg guide;
    EXPECT_FALSE(guide.IsCreated());
    guide.Toggle();
    EXPECT_TRUE(guide.IsCreated());
    EXPECT_TRUE(guide.IsWindowVisible());
    // Toggle opens the window without the question that a first ShowGuide would ask, although
    // nothing is stored in the profile yet.
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// ---- error picture dialogs ----

TEST(ErrorPictureDlgTest, AutoCloseTimerEndsTheDialogAsOk) {
    HeadlessUi ui;
    CNonFatalErrorDlg dlg;
    dlg.m_strText = "File mission.msn not found.";
    // The timeout is in seconds and the timer in milliseconds: 120 becomes 120000. The callback
    // stops at 119999 with the dialog still open, and one more millisecond ends it.
    dlg.m_nTimeout = 120;
    bool sawTimer = false;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CNonFatalErrorDlg&>(w);
        EXPECT_EQ(d.GetDlgItemText(1131), "File mission.msn not found.");
        sawTimer = ui.IsTimerSet(d, kAutoCloseTimer);
        EXPECT_EQ(ui.TimerElapse(d, kAutoCloseTimer), 120000u);
        ui.AdvanceTime(119999);
        EXPECT_FALSE(d.GetModalEnded());
        ui.AdvanceTime(1);
        EXPECT_FALSE(ui.IsTimerSet(d, kAutoCloseTimer));
        // The timer also sets the timeout to 0, so the caller can tell an automatic close from a
        // click on OK, as both return IDOK.
        EXPECT_EQ(d.m_nTimeout, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(sawTimer);
    EXPECT_EQ(ui.ModalLoopsLeftOpen(), 0);
}

TEST(ErrorPictureDlgTest, WithoutTimeoutNoTimerAndOkEnds) {
    HeadlessUi ui;
    CNonFatalErrorDlg dlg;
    dlg.m_strText = "x";
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_FALSE(ui.IsTimerSet(d, kAutoCloseTimer));
        // A timeout left unset means no limit: after 1000 seconds the dialog is still waiting for
        // its button.
        ui.AdvanceTime(1000000);
        EXPECT_FALSE(d.GetModalEnded());
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(ErrorPictureDlgTest, DestroyKillsTheTimerAndPaintsTheBitmap) {
    HeadlessUi ui;
    CPossibleFatalErrorDlg dlg;
    dlg.m_strText = "Possibly fatal";
    // The five seconds never pass here, as the clock is not moved. The timer is therefore still
    // set when the button ends the dialog, and the check after DoModal shows that closing removes
    // it.
    dlg.m_nTimeout = 5;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CPossibleFatalErrorDlg&>(w);
        EXPECT_EQ(d.GetDlgItemText(1138), "Possibly fatal");
        ASSERT_NE(d.GetBitmap(), nullptr);
        EXPECT_EQ(d.m_cx, 320);
        EXPECT_EQ(d.m_cy, 107);
        // The picture control is owner-drawn, so painting is triggered by sending the draw message
        // with the control's id.
        d.SendMessage(WM_DRAWITEM, kErrorPictureCtrl);
        ASSERT_EQ(ui.PaintedImages().size(), 1u);
        const auto& p = ui.PaintedImages()[0];
        EXPECT_EQ(p.ctrlId, kErrorPictureCtrl);
        EXPECT_EQ(p.src.right, 320);
        EXPECT_EQ(p.src.bottom, 107);
        EXPECT_EQ(p.pixels[0], d.GetBitmap()->GetPixelColour(0, 0));
        ui.Click(d, kContinueId);
    });
    // The button's own id comes back, not IDOK, so callers have to compare with kContinueId.
    EXPECT_EQ(dlg.DoModal(), kContinueId);
    EXPECT_FALSE(ui.IsTimerSet(dlg, kAutoCloseTimer));
    // The bitmap lives only as long as the dialog's window; it has to be inspected inside the
    // callback.
    EXPECT_EQ(dlg.GetBitmap(), nullptr);
}

TEST(ErrorPictureDlgTest, MissingBitmapLeavesThePictureEmpty) {
    HeadlessUi ui;
    testsupport::TempDir empty;
    // Points the asset lookup at an empty folder, so loading the picture fails while the dialog
    // itself still opens.
    setenv("SKYREN_ASSETS_DIR", empty.str().c_str(), 1);
    CFatalErrorDlg dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CFatalErrorDlg&>(w);
        EXPECT_EQ(d.GetBitmap(), nullptr);
        // With no bitmap the draw message returns 0 and paints nothing.
        EXPECT_EQ(d.SendMessage(WM_DRAWITEM, kErrorPictureCtrl), 0);
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The environment belongs to the whole process, so the variable is removed before later tests
    // need their pictures. The EXPECT checks above do not leave the test early, so this line is
    // reached even when one fails.
    unsetenv("SKYREN_ASSETS_DIR");
    EXPECT_TRUE(ui.PaintedImages().empty());
}

// At the dialog font's base units each error dialog's template holds its bitmap whole,
// inside the dialog and above the message, and no two controls overlap.
TEST(ErrorPictureDlgTest, TemplatesHoldTheBitmapAboveTheMessage) {
    int bx = 0, by = 0;
    DialogBaseUnits(312, 13, &bx, &by);  // 8-point MS Sans Serif
    struct Case {
        const DialogResource* res;
        int textId;
    } cases[] = {{&kNonFatalErrorDialog, 1131}, {&kFatalErrorDialog, 1134}};
    for (const Case& c : cases) {
        const DialogResource& r = *c.res;
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.cx, 225);
        EXPECT_EQ(r.cy, 175);
        std::vector<RECT> placed;
        RECT picture{}, text{};
        for (const ControlSpec& s : r.controls) {
            ASSERT_GT(s.w, 0);
            EXPECT_GE(s.x, 0);
            EXPECT_GE(s.y, 0);
            EXPECT_LE(s.x + s.w, r.cx);
            EXPECT_LE(s.y + s.h, r.cy);
            // Overlap is checked in pixels, after mapping, because rounding from dialog units
            // could push two neighbours into each other.
            const RECT px = MapDialogRect(RECT{s.x, s.y, s.x + s.w, s.y + s.h}, bx, by);
            // Compares with the controls placed before, so each pair is met once. Two controls
            // that merely share an edge do not count as overlapping.
            for (const RECT& o : placed)
                EXPECT_TRUE(px.right <= o.left || o.right <= px.left || px.bottom <= o.top || o.bottom <= px.top);
            placed.push_back(px);
            if (s.id == kErrorPictureCtrl) {
                picture = px;
                // w and h are in dialog units and have been mapped to pixels, while cx and cy are
                // the picture's size in pixels already, so they are compared unmapped.
                EXPECT_GE(px.right - px.left, s.cx);
                EXPECT_GE(px.bottom - px.top, s.cy);
            }
            if (s.id == c.textId) text = px;
        }
        EXPECT_LE(picture.bottom, text.top);
        // Centred across the dialog, to the pixel.
        const RECT whole = MapDialogRect(RECT{0, 0, r.cx, r.cy}, bx, by);
        // Compares the left margin with the right one. Margins of 20 and 23 differ by 3 and pass,
        // which puts the picture one and a half pixels off centre at most.
        EXPECT_LE(std::abs((picture.left - whole.left) - (whole.right - picture.right)), 3);
    }
}

// ---- aviator name ----

TEST(AviatorNameDlgTest, OkGivesTheTypedNameAutoAssignCancels) {
    HeadlessUi ui;
    CAviatorNameDlg dlg;
    EXPECT_EQ(dlg.m_strName, "");
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_EQ(d.GetFocusId(), 1147);
        ui.Type(d, 1147, "Capt. Ward");
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Capt. Ward");

    CAviatorNameDlg autoDlg;
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    EXPECT_EQ(autoDlg.DoModal(), IDCANCEL);
}

TEST(AviatorNameDlgTest, NameLongerThan255IsNotAccepted) {
    HeadlessUi ui;
    CAviatorNameDlg dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        // One character too many: OK leaves the dialog open, and the same run then goes on with
        // 255, the longest name accepted.
        d.SetDlgItemText(1147, std::string(256, 'a'));
        ui.Click(d, IDOK);
        EXPECT_FALSE(d.GetModalEnded());
        d.SetDlgItemText(1147, std::string(255, 'a'));
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName.size(), 255u);
}

// ---- cockpit art ----

TEST(CockpitArtDlgTest, OffersGenericArtOrScalingByTheResolution) {
    // A resolution of -1 offers the generic art through OK; 0 and 2 offer scaling instead. The two
    // choices exclude each other, and Cancel is available in each case.
    const struct {
        int16_t resolution;
        bool generic, scale;
    } cases[] = {{-1, true, false}, {0, false, true}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        HeadlessUi ui;
        CCockpitArtDlg dlg;
        dlg.m_strMessage = "The cockpit art of the Spitfire is missing.";
        dlg.m_nResolution = c.resolution;
        ui.OnNextModal([&](CWnd& w) {
            auto& d = static_cast<CCockpitArtDlg&>(w);
            EXPECT_EQ(d.GetDlgItemText(1147), "The cockpit art of the Spitfire is missing.");
            EXPECT_EQ(DlgItemEnabled(d, IDOK), c.generic);
            EXPECT_EQ(DlgItemEnabled(d, kScaleArtworkId), c.scale);
            EXPECT_FALSE(DlgItemVisible(d, kAdjustResolutionId));
            EXPECT_TRUE(DlgItemEnabled(d, IDCANCEL));
            ui.Click(d, c.scale ? kScaleArtworkId : IDOK);
        });
        // The scaling button also ends the dialog with IDOK, so the result does not say which of
        // the two was pressed.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_bAdjust, 0);
    }
}

TEST(CockpitArtDlgTest, AdjustCancelHelpAndTheWarningsCheck) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    // The page is written to the sandbox before the help button is clicked, so there is a file for
    // it to open.
    box.Write("help/131287.html", "<html>cockpit art</html>");
    ui::SetHelpFolder(box.dir().str() + "/help");
    CCockpitArtDlg dlg;
    dlg.m_nResolution = 1;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CCockpitArtDlg&>(w);
        // The first click turns the warnings off and stores 0 at once, without waiting for the
        // dialog to end; the second brings back 1.
        ui.Click(d, kNoMoreWarningsId);
        EXPECT_EQ(d.m_bWarnings, 0);
        EXPECT_EQ(Profile("ShowCockpitArtWarnings"), 0);
        ui.Click(d, kNoMoreWarningsId);
        EXPECT_EQ(Profile("ShowCockpitArtWarnings"), 1);
        // Help leaves the dialog running, so the command sent next still has an open dialog to
        // end.
        ui.Click(d, kCockpitHelpId);
        // A hidden button still ends the dialog when its command comes.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kAdjustResolutionId, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Adjusting returns IDOK like the other choices; m_bAdjust is what tells it apart.
    EXPECT_EQ(dlg.m_bAdjust, 1);
    ASSERT_EQ(ui.HelpPagesOpened().size(), 1u);
    EXPECT_NE(ui.HelpPagesOpened()[0].find("131287"), std::string::npos);
    // The folder setting is global and points into this test's sandbox, so it is cleared before
    // the test ends.
    ui::SetHelpFolder("");

    CCockpitArtDlg cancel;
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
}
