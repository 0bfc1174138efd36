#include "core/error_reporter.h"

#include <cstdio>

#include "core/message_format.h"
#include "core/report_display.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/files.h"
#include "platform/base/sysinfo.h"

namespace {

// The log is a text file: each line feed reaches the disk as CR LF.
std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string OrUnknown(const std::string& value) { return value.empty() ? LoadString(5905) : value; }

std::string SessionDisplayDriver() {
    std::string value;
    if (GetEnvironmentVariable("XDG_SESSION_TYPE", &value) && (value == "x11" || value == "wayland")) return value;
    if (GetEnvironmentVariable("WAYLAND_DISPLAY", &value) && !value.empty()) return "wayland";
    if (GetEnvironmentVariable("DISPLAY", &value) && !value.empty()) return "x11";
    return std::string();
}

// Text of a string id; empty when there is none.
bool LoadId(int id, std::string* text) { return id >= 0 && LoadString(static_cast<uint32_t>(id), text); }

}  // namespace

std::string CErrorReporter::HeaderText() {
    std::string header = LoadString(5907);
    header += FormatPrintf(LoadString(5913), {g_User.GetVersionText()});

    // The system's own name (Linux) and its kernel's version.
    OSVERSIONINFO version;
    GetVersionEx(&version);
    header += FormatPrintf(LoadString(5914), {version.szSystemName.empty() ? LoadString(5905) : version.szSystemName,
                                              int64_t{version.dwMajorVersion}, int64_t{version.dwMinorVersion},
                                              int64_t{version.dwBuildNumber & 0xFFFF}});
    header += version.szCSDVersion;
    header += "\n";

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    switch (system.dwProcessorType) {
        case 386: header += LoadString(5902); break;
        case 486: header += LoadString(5899); break;
        case 586: header += LoadString(5900); break;
        default: header += LoadString(5901); break;
    }
    // What the sound, display and music layers set wins; before they do (or without them)
    // the lines come from the session and the system's own device lists.
    auto either = [](const std::string& set, std::string (*listed)()) { return set.empty() ? listed() : set; };
    header += LoadString(5903) + OrUnknown(either(m_soundDriver, platform::SoundDeviceName)) + "\n";
    header += LoadString(5904) + OrUnknown(either(m_displayDriver, SessionDisplayDriver)) + "\n";
    header += LoadString(6108) + OrUnknown(either(m_displayCard, platform::DisplayCardName)) + "\n";
    header += LoadString(5906) + OrUnknown(either(m_midiDriver, platform::MidiDeviceName)) + "\n";
    header += "\n";
    return header;
}

void CErrorReporter::OpenLog(int flags) {
    if (flags == 0) return;
    RegisterCoreStrings();
    // Without a program folder there is no place for the log (the name would fall to the
    // root of the file system): logging stays off.
    if ((flags & kLogToFile) && !g_System.GetDir(kDirProgram).empty()) {
        g_ErrorLogName = g_System.GetDir(kDirProgram) + "\\skyren.log";
        const std::string host = platform::ToHostPath(g_ErrorLogName);
        std::FILE* file = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
        if (file != nullptr) {
            const std::string header = ToCrLf(HeaderText());
            const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
            if (std::fclose(file) == 0 && written) m_logging = 1;
        }
    }
    if (flags & kShowDialogs) m_dialogs = 1;
}

bool CErrorReporter::WriteLog(const std::string& text) {
    if (!m_logging) return false;
    const std::string host = platform::ToHostPath(g_ErrorLogName);
    if (host.empty()) return false;
    // Appends to the log as it is; a log that has gone away is not made again.
    std::FILE* file = std::fopen(host.c_str(), "r+b");
    if (file == nullptr) return false;
    const std::string bytes = ToCrLf(text);
    bool ok = std::fseek(file, 0, SEEK_END) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

void CErrorReporter::LogReport(int prefixId, const std::string& text) {
    if (!m_logging) return;
    // Each report is a line of its own, whether or not its text ends one.
    std::string line = FormatPrintf(LoadString(static_cast<uint32_t>(prefixId)), {text});
    if (line.empty() || line.back() != '\n') line += '\n';
    WriteLog(line);
}

int32_t CErrorReporter::TakeTimeout() {
    const int32_t timeout = m_dialogTimeout;
    m_dialogTimeout = 0;
    return timeout;
}

// --- Non-fatal ---------------------------------------------------------------------------

void CErrorReporter::ReportErrorMessage(const std::string& text) {
    RegisterCoreStrings();
    LogReport(5909, text);
    if (m_dialogs) ShowReport({ReportDialog::NonFatal, text, TakeTimeout()});
}

void CErrorReporter::ReportError(int id) {
    RegisterCoreStrings();
    std::string text;
    if (!LoadId(id, &text)) {
        ReportErrorNumber(5241, id);
        return;
    }
    ReportErrorMessage(text);
}

void CErrorReporter::ReportErrorNumber(int formatId, int32_t number) {
    RegisterCoreStrings();
    std::string format;
    LoadId(formatId, &format);
    ReportErrorMessage(FormatString1(format, FormatErrorNumber(number)));
}

void CErrorReporter::ReportErrorText(int formatId, const std::string& text) {
    RegisterCoreStrings();
    std::string format;
    LoadId(formatId, &format);
    ReportErrorMessage(FormatString1(format, text));
}

// --- Fatal -------------------------------------------------------------------------------

void CErrorReporter::FatalErrorMessage(const std::string& text) {
    RegisterCoreStrings();
    LogReport(5911, text);
    // The display closes the full-screen display and releases the mouse before it shows
    // the dialog; the dialog is shown whether or not dialogs are on.
    ShowReport({ReportDialog::Fatal, text, TakeTimeout()});
    TerminateProgram(1);
}

void CErrorReporter::FatalError(int id) {
    RegisterCoreStrings();
    std::string text;
    if (!LoadId(id, &text)) FatalErrorNumber(5240, id);
    FatalErrorMessage(text);
}

void CErrorReporter::FatalErrorNumber(int formatId, int32_t number) {
    RegisterCoreStrings();
    std::string format;
    LoadId(formatId, &format);
    FatalErrorMessage(FormatString1(format, FormatErrorNumber(number)));
}
