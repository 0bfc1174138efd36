// CErrorReporter: the error log "skyren.log" in the program folder and the error reports.
//
// The log is recreated by OpenLog at start-up with a description of the machine; every
// report and every line handed to WriteLog is then appended (open, append, close, so the
// log is complete on disk after each line). Reports are shown through the report display
// of core/report_display.h. A fatal report ends the program: it never returns.
#pragma once

#include <cstdint>
#include <string>

extern std::string g_ErrorLogName;

class CErrorReporter {
public:
    static constexpr int kLogToFile = 1;
    static constexpr int kShowDialogs = 2;

    CErrorReporter() = default;

    // Flag 1: recreate the log and write its header; flag 2: show non-fatal dialogs.
    void OpenLog(int flags);
    // The next report that shows a dialog closes it by itself after that many seconds.
    void SetDialogTimeout(int32_t seconds) { m_dialogTimeout = seconds; }
    // The front end's name for the same setting (120 before the library's texts).
    void SetDialogStyle(int32_t style) { SetDialogTimeout(style); }
    // Appends the text unchanged (no line end added); false when the line was dropped.
    bool WriteLog(const std::string& text);
    void CloseLog() {}
    bool IsLogging() const { return m_logging != 0; }
    bool DialogsOn() const { return m_dialogs != 0; }

    // Facts of the machine for the log header that the higher layers know best. Until one
    // is set its line comes from the system: the display driver from the session type the
    // environment names ("x11" or "wayland"), the sound, display card and MIDI lines from
    // the system's device lists (sysinfo.h); "Unknown" when the system names nothing.
    void SetSoundDriverText(const std::string& text) { m_soundDriver = text; }
    void SetDisplayDriverText(const std::string& text) { m_displayDriver = text; }
    void SetDisplayCardText(const std::string& text) { m_displayCard = text; }
    void SetMidiDriverText(const std::string& text) { m_midiDriver = text; }

    // Non-fatal reports: logged ("Non-Fatal Error : %s"), shown when dialogs are on.
    void ReportError(int id);
    void ReportErrorNumber(int formatId, int32_t number);
    void ReportErrorText(int formatId, const std::string& text);
    void ReportErrorMessage(const std::string& text);

    // Fatal reports: logged ("Fatal Error : %s"), shown always, then the program ends.
    [[noreturn]] void FatalError(int id);
    [[noreturn]] void FatalErrorNumber(int formatId, int32_t number);
    [[noreturn]] void FatalErrorMessage(const std::string& text);

    static std::string FormatErrorNumber(int32_t number) { return std::to_string(number); }

private:
    void LogReport(int prefixId, const std::string& text);
    int32_t TakeTimeout();
    std::string HeaderText();

    int32_t m_logging = 0;
    int32_t m_dialogs = 0;
    int32_t m_dialogTimeout = 0;
    std::string m_soundDriver;
    std::string m_displayDriver;
    std::string m_displayCard;
    std::string m_midiDriver;
};

extern CErrorReporter g_ErrorReporter;
