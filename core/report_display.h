// How core shows reports and questions to the user, and how the program ends.
//
// Core sits below the user-interface layer, so the dialogs it needs (the error dialogs,
// the "insert the CD" question, the invalid-directory message) are shown through small
// handlers that the front end installs at start-up. Until one is installed, texts go to
// stderr and questions are answered with Cancel (or OK where OK is the only button).
//
// The front end installs, once, before the first report:
//   SetReportDisplay([](const ReportRequest& r) { ... run dialog 186/188/189 (or a
//       message box) with r.text, closing by itself after r.timeoutSeconds when not 0;
//       for ReportDialog::Fatal first close the DirectDraw display and release the mouse
//       capture; return the id of the control that ended it ... });
//   SetPromptDisplay([](const PromptRequest& p) { return MessageBox(p.text, p.style); });
//   SetRestoreStaticColors([] { CFadePalette::RestoreStaticColors(); });
//   SetTerminateHook([](int code) { ... orderly exit: InhibitScreenSaver(1), Shutdown,
//       RestoreWorkingDir, then std::exit(code) ... });
// Every handler runs on the UI thread. An empty function restores the default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class ReportDialog {
    NonFatal,       // dialog 186 "Skyrend Error"
    Fatal,          // dialog 188 "Skyrend Fatal Error"; the program ends after it
    PossibleFatal,  // dialog 189; the control id 1135 means "go on"
};

struct ReportRequest {
    ReportDialog dialog = ReportDialog::NonFatal;
    std::string text;
    int32_t timeoutSeconds = 0;  // 0: wait for the button
};

// Returns the id of the control that ended the dialog (1 for its OK/Exit button).
using ReportDisplayFn = std::function<int(const ReportRequest&)>;
void SetReportDisplay(ReportDisplayFn display);
int ShowReport(const ReportRequest& request);

// Message-box styles and answers, with the Win32 values.
constexpr uint32_t kPromptOk = 0x0000;
constexpr uint32_t kPromptRetryCancel = 0x0005;
constexpr uint32_t kPromptIconStop = 0x0010;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerRetry = 4;

struct PromptRequest {
    std::string text;
    uint32_t style = kPromptOk;
};
using PromptDisplayFn = std::function<int(const PromptRequest&)>;
void SetPromptDisplay(PromptDisplayFn display);
int ShowPrompt(const PromptRequest& request);

// Gives the static system colours back before a message box is shown over the game's
// palette. Default: nothing.
void SetRestoreStaticColors(std::function<void()> restore);
void RestoreStaticColors();

// Ends the program. The hook must not return; if it does, the process ends anyway, so no
// code of a fatal report's caller ever runs after it. Default: std::exit(code).
// Tests install a hook that throws to see where the program would have stopped.
using TerminateFn = std::function<void(int exitCode)>;
void SetTerminateHook(TerminateFn hook);
[[noreturn]] void TerminateProgram(int exitCode);
