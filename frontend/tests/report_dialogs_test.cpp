/*
 * Checks that reports, prompts and mission messages from the core reach the player as dialogs and
 * message boxes, and that the player's answer travels back. InstallErrorDialogs connects the
 * core's hooks to the front end. Expect then registers a script that copies what the next dialog
 * shows into a Seen and closes it, and only after that is the report made, because the call blocks
 * until the dialog ends. The hooks are global, so the tests clear them at the end.
 */
#include "frontend/report_dialogs.h"

#include <gtest/gtest.h>

#include "core/error_reporter.h"
#include "frontend/notice_dialogs.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

struct Seen {
    int dialogId = 0;
    std::string caption;
    std::string text;
    bool timer = false;
};

// Records the dialog the report display runs, then ends it with `button` (0: leaves it to
// the auto-close timer, advancing the clock by `advanceMs`).
void Expect(HeadlessUi& ui, Seen& seen, int button, uint32_t advanceMs = 0) {
    // The script runs after Expect has returned. The button and time are therefore captured by
    // value, while ui and seen are references and must outlive the dialog.
    ui.OnNextModal([&ui, &seen, button, advanceMs](CWnd& w) {
        auto& d = static_cast<CErrorPictureDlg&>(w);
        seen.dialogId = d.GetDialogId();
        seen.caption = d.GetWindowText();
        seen.text = d.GetDlgItemText(d.GetTextId());
        // Read before the click or the clock advance, since both can end the dialog and its timer.
        seen.timer = ui.IsTimerSet(d, kAutoCloseTimer);
        if (button) ui.Click(d, button);
        else ui.AdvanceTime(advanceMs);
    });
}

}  // namespace

TEST(ReportDialogsTest, EachKindRunsItsDialog) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    InstallErrorDialogs();
    const struct {
        ReportDialog kind;
        int dialogId;
        const char* caption;
        int button;
        int result;
    } cases[] = {
        {ReportDialog::NonFatal, 186, "Skyrend Error", IDOK, IDOK},
        {ReportDialog::Fatal, 188, "Skyrend Fatal Error", IDOK, IDOK},
        {ReportDialog::PossibleFatal, 189, "Skyrend Possible Fatal Error", kContinueId, kContinueId},
        {ReportDialog::PossibleFatal, 189, "Skyrend Possible Fatal Error", IDOK, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogId);
        Seen seen;
        Expect(ui, seen, c.button);
        // The last field, 0, asks for no timeout, which is why no timer may be set below.
        EXPECT_EQ(ShowReport({c.kind, "Something went wrong.", 0}), c.result);
        EXPECT_EQ(seen.dialogId, c.dialogId);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, "Something went wrong.");
        // Seen is made anew for each row, but its timer flag also starts as false; the dialog id
        // checked above shows that the script really ran.
        EXPECT_FALSE(seen.timer);
    }
    SetReportDisplay({});
}

// The system's prompts (a folder it cannot use) reach the player as message boxes, and
// the player's answer comes back; so do the missions' messages.
TEST(ReportDialogsTest, PromptsAreMessageBoxes) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    InstallErrorDialogs();
    ui.AnswerMessageBox(IDRETRY);
    EXPECT_EQ(ShowPrompt({"Insert the disc.", kPromptRetryCancel}), kAnswerRetry);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Insert the disc.");
    // The low four bits of a message box type select its buttons; the mask drops icon and other
    // flags.
    EXPECT_EQ(ui.MessageBoxes()[0].type & 0x0F, kPromptRetryCancel);
    ShowMissionMessage("The mission cannot be imported.");
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[1].text, "The mission cannot be imported.");
    SetReportDisplay({});
    SetPromptDisplay({});
    SetMissionMessageBox({});
}

TEST(ReportDialogsTest, TimeoutClosesTheDialogByItself) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    InstallErrorDialogs();
    Seen seen;
    // The report's timeout is in seconds and the clock in milliseconds: 300 s = 300000 ms, just
    // enough for the timer to fire. No button is pressed, yet the result is IDOK.
    Expect(ui, seen, 0, 300000);
    EXPECT_EQ(ShowReport({ReportDialog::NonFatal, "Lost the host.", 300}), IDOK);
    EXPECT_TRUE(seen.timer);
    EXPECT_EQ(ui.ModalLoopsLeftOpen(), 0);
    SetReportDisplay({});
}

TEST(ReportDialogsTest, ErrorReporterReachesTheDialogs) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    int closed = 0;
    InstallErrorDialogs([&] { ++closed; });
    g_ErrorReporter.OpenLog(2);
    Seen seen;
    Expect(ui, seen, IDOK);
    g_ErrorReporter.ReportErrorMessage("Disk full.");
    EXPECT_EQ(seen.dialogId, 186);
    EXPECT_EQ(seen.text, "Disk full.");

    // The possible-fatal path: 1135 means go on (0), anything else 1.
    Expect(ui, seen, kContinueId);
    EXPECT_EQ(ShowReport({ReportDialog::PossibleFatal, "x", 0}), kContinueId);

    // Before a fatal dialog the display is given back and the capture released.
    CWnd wnd;
    // A real window is needed to hold the mouse capture, so that its release can be seen below.
    ASSERT_TRUE(wnd.CreateWnd(nullptr, "w", RECT{0, 0, 10, 10}));
    wnd.SetCapture();
    Expect(ui, seen, IDOK);
    ShowReport({ReportDialog::Fatal, "Fatal.", 0});
    // Two other dialogs ran earlier in this test, so a count of 1 shows that the callback runs for
    // the fatal report alone.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(seen.dialogId, 188);
    SetReportDisplay({});
}
