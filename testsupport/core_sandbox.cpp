/*
 * Gives a test its own folders, environment and freshly made global objects, and undoes this in
 * the destructor. The constructor saves the working directory and environment before changing
 * them, points the platform layer at the temporary folders, resets the globals and then installs
 * the hooks. From then on reports and prompts land in the sandbox's vectors and are answered from
 * its queues. The globals and hooks belong to the whole process, so two sandboxes must not be
 * alive at once.
 */
#include "testsupport/core_sandbox.h"

#include <cstdlib>
#include <filesystem>

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/drives.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"
#include "platform/base/sysinfo.h"

namespace testsupport {

namespace {

const char* const kClearedVariables[] = {"SKYREN_WINDOWS_DIR", "TEMP", "TMP", "TMPDIR",
                                         "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY"};

}  // namespace

CoreSandbox::CoreSandbox() : CoreSandbox(std::filesystem::temp_directory_path()) {}

CoreSandbox::CoreSandbox(const std::filesystem::path& base) : temp_(base) {
    savedCwd_ = std::filesystem::current_path().string();
    for (const char* name : kClearedVariables) {
        const char* value = std::getenv(name);
        // An unset variable is kept apart from an empty one so that each is restored as it was.
        // The value is copied before unsetenv, which may invalidate the pointer.
        savedEnv_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    programHost_ = (temp_.path() / "game").string();
    windowsHost_ = (temp_.path() / "windows").string();
    temp_.Write("game/SKYREN3D", "\x7f" "ELF");
    std::filesystem::create_directories(windowsHost_);
    // Must follow the loop above, which saves and clears this same variable.
    setenv("SKYREN_WINDOWS_DIR", windowsHost_.c_str(), 1);
    platform::SetMountTableText(std::string());
    programDoc_ = platform::ToDocumentedPath(programHost_);
    OverrideProgramDirectory(programDoc_);
    platform::SetResourceModule(platform::kOwnResources);

    g_System = CSystem();
    g_User = CUser();
    g_ErrorReporter = CErrorReporter();
    g_ErrorLogName.clear();
    g_CdFoundDir = "N/A";
    g_InstalledLanguages = LanguageTable{};
    ClearErrorState();

    // The hook captures this, so it must not outlive the sandbox; the destructor removes it.
    SetReportDisplay([this](const ReportRequest& request) {
        reports.push_back(request);
        if (reportAnswers.empty()) return 1;
        const int answer = reportAnswers.front();
        reportAnswers.erase(reportAnswers.begin());
        return answer;
    });
    SetPromptDisplay([this](const PromptRequest& request) {
        prompts.push_back(request);
        // Runs before the queue is looked at, so the callback may still add the answer to this
        // very prompt.
        if (onPrompt) onPrompt();
        if (promptAnswers.empty()) return kAnswerCancel;
        const int answer = promptAnswers.front();
        promptAnswers.erase(promptAnswers.begin());
        return answer;
    });
    // Throwing keeps the calling code from running on past the point where the program would have
    // ended.
    SetTerminateHook([](int code) { throw ProgramEnded{code}; });
}

CoreSandbox::~CoreSandbox() {
    SetReportDisplay(nullptr);
    SetPromptDisplay(nullptr);
    SetTerminateHook(nullptr);
    SetRestoreStaticColors(nullptr);
    platform::SetMountTableText(std::nullopt);
    platform::SetSystemFacts(std::nullopt);
    platform::SetResourceModule(platform::kOwnResources);
    OverrideProgramDirectory(std::nullopt);
    g_System = CSystem();
    g_User = CUser();
    g_ErrorReporter = CErrorReporter();
    g_ErrorLogName.clear();
    std::error_code ec;
    // Leaves the temporary folder before temp_ is destroyed, which happens after this body. The
    // error code form is used because a destructor must not throw.
    std::filesystem::current_path(savedCwd_, ec);
    for (const auto& [name, value] : savedEnv_) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

std::string CoreSandbox::Doc(const std::string& relative) const {
    return platform::ToDocumentedPath((temp_.path() / relative).string());
}

std::string CoreSandbox::Write(const std::string& relative, const std::string& bytes) const {
    return temp_.Write(relative, bytes).string();
}

std::string CoreSandbox::ProfileText() const { return temp_.Read("windows/SKYREN3D.INI"); }

void CoreSandbox::MountCdRom(const std::string& relative) {
    const std::filesystem::path point = temp_.path() / relative;
    std::filesystem::create_directories(point);
    // The text's length serves as device number: it grows with each mount, so names never repeat,
    // starting with /dev/sr0.
    mountTable_ += "/dev/sr" + std::to_string(mountTable_.size()) + " " + point.string() + " iso9660 ro 0 0\n";
    platform::SetMountTableText(mountTable_);
}

std::string Profile(const std::string& section, const std::string& key) {
    return GetPrivateProfileString(section, key, "<none>", kProfileFileName);
}

void SetScreen(int width, int height) {
    // Width and height are captured by value because the system object may call this after
    // SetScreen has returned.
    g_System.SetScreenMeasure([width, height](int* w, int* h) {
        *w = width;
        *h = height;
        return true;
    });
    g_System.InitScreenSize();
}

}  // namespace testsupport
