/*
 * Connects the error reporter, the system prompts and the mission messages to dialogs on the
 * screen. InstallErrorDialogs stores the display-closing callback and registers the handlers;
 * ShowErrorDialog later picks a dialog by the kind of report and runs it modally.
 */
#include "frontend/report_dialogs.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "frontend/notice_dialogs.h"
#include "missions/mission.h"

namespace {

// Empty until InstallErrorDialogs stores a callback, and calling an empty std::function throws,
// hence the test before its use.
std::function<void()> g_closeDisplay;

}  // namespace

int ShowErrorDialog(const ReportRequest& request) {
    std::unique_ptr<CErrorPictureDlg> dlg;
    switch (request.dialog) {
        case ReportDialog::Fatal:
            if (g_closeDisplay) g_closeDisplay();
            CWnd::ReleaseCapture();
            dlg = std::make_unique<CFatalErrorDlg>();
            break;
        case ReportDialog::PossibleFatal:
            dlg = std::make_unique<CPossibleFatalErrorDlg>();
            break;
        case ReportDialog::NonFatal:
        default:
            dlg = std::make_unique<CNonFatalErrorDlg>();
            break;
    }
    dlg->m_strText = request.text;
    // A negative time-out is stored as 0, the same as none.
    dlg->m_nTimeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 0;
    const int result = dlg->DoModal();
    if (result < 0) {
        // No dialog could be shown: the report still reaches the user's terminal.
        std::fprintf(stderr, "%s: %s\n", dlg->Resource().caption.c_str(), request.text.c_str());
        return IDOK;
    }
    return result;
}

void InstallErrorDialogs(std::function<void()> closeDisplay) {
    g_closeDisplay = std::move(closeDisplay);
    SetReportDisplay(ShowErrorDialog);
    SetPromptDisplay([](const PromptRequest& r) { return AfxMessageBox(r.text, r.style); });
    SetMissionMessageBox([](const std::string& text) { AfxMessageBox(text, MB_OK); });
}
