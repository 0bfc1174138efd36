/*
 * Routes reports, prompts, colour restoring and program exit through four replaceable handlers
 * kept in file-level variables. Each call looks at its handler at that moment and uses the
 * built-in behaviour when it is empty, so a handler can be installed or removed between calls.
 */
#include "core/report_display.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

ReportDisplayFn g_reportDisplay;
PromptDisplayFn g_promptDisplay;
std::function<void()> g_restoreStaticColors;
TerminateFn g_terminate;

// The answer 1 differs from the control id 1135, so without a dialog a possible fatal error is not
// answered with "go on".
int DefaultReport(const ReportRequest& request) {
    const char* title = request.dialog == ReportDialog::Fatal           ? "Skyrend Fatal Error"
                        : request.dialog == ReportDialog::PossibleFatal ? "Skyrend Possible Fatal Error"
                                                                        : "Skyrend Error";
    std::fprintf(stderr, "%s: %s\n", title, request.text.c_str());
    return 1;
}

int DefaultPrompt(const PromptRequest& request) {
    std::fprintf(stderr, "Skyrend: %s\n", request.text.c_str());
    // The low four bits select the buttons; masking drops the icon, so 0x0015 (retry/cancel with
    // the stop icon) still compares as 5.
    return (request.style & 0x0F) == kPromptRetryCancel ? kAnswerCancel : kAnswerOk;
}

}  // namespace

void SetReportDisplay(ReportDisplayFn display) { g_reportDisplay = std::move(display); }

int ShowReport(const ReportRequest& request) {
    return g_reportDisplay ? g_reportDisplay(request) : DefaultReport(request);
}

void SetPromptDisplay(PromptDisplayFn display) { g_promptDisplay = std::move(display); }

int ShowPrompt(const PromptRequest& request) {
    return g_promptDisplay ? g_promptDisplay(request) : DefaultPrompt(request);
}

void SetRestoreStaticColors(std::function<void()> restore) { g_restoreStaticColors = std::move(restore); }

void RestoreStaticColors() {
    if (g_restoreStaticColors) g_restoreStaticColors();
}

void SetTerminateHook(TerminateFn hook) { g_terminate = std::move(hook); }

void TerminateProgram(int exitCode) {
    if (g_terminate) g_terminate(exitCode);
    std::exit(exitCode);
}
