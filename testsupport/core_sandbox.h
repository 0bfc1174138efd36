// A sandbox for tests of the core services (system object, user object, error reporter):
// a temporary program folder holding the program file, a Windows folder for the profile
// ($SKYREN_WINDOWS_DIR), no CD-ROM drives, no TEMP/TMP/TMPDIR, fresh g_System, g_User and
// g_ErrorReporter, a clear error state, and report, prompt and terminate hooks that record
// instead of showing or exiting. Everything is put back when the sandbox goes away.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/report_display.h"
#include "testsupport/temp_dir.h"

namespace testsupport {

// The profile file's value of a key; "<none>" when it has none.
std::string Profile(const std::string& section, const std::string& key);
// Makes the system object measure a screen of width x height and read it.
void SetScreen(int width, int height);

// Thrown by the sandbox's terminate hook: where the program would have ended.
struct ProgramEnded {
    int exitCode;
};

class CoreSandbox {
public:
    CoreSandbox();
    // The sandbox's folders below `base` (see MemoryTempBase) instead of the temporary folder.
    explicit CoreSandbox(const std::filesystem::path& base);
    ~CoreSandbox();
    CoreSandbox(const CoreSandbox&) = delete;
    CoreSandbox& operator=(const CoreSandbox&) = delete;

    const TempDir& dir() const { return temp_; }
    // Host paths and documented ("C:\...") names of the program and Windows folders.
    std::string ProgramHost() const { return programHost_; }
    std::string ProgramDir() const { return programDoc_; }
    std::string WindowsHost() const { return windowsHost_; }
    // Documented name of a host path below the sandbox ("game/DIBS" -> "C:\tmp\...\game\DIBS").
    std::string Doc(const std::string& relative) const;
    // Writes a file below the sandbox; returns its host path.
    std::string Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const { return temp_.Read(relative); }
    // The profile file's text ("" when it does not exist).
    std::string ProfileText() const;

    // Mounts a folder of the sandbox as the next CD-ROM drive (D:, E:, ... by mount point
    // name order).
    void MountCdRom(const std::string& relative);

    // What the hooks saw.
    std::vector<ReportRequest> reports;
    std::vector<PromptRequest> prompts;
    // Answers for the next reports and prompts (front first); then 1 / Cancel.
    std::vector<int> reportAnswers;
    std::vector<int> promptAnswers;
    // Run before a prompt is answered (e.g. to put the CD in).
    std::function<void()> onPrompt;

private:
    TempDir temp_;
    std::string programHost_;
    std::string programDoc_;
    std::string windowsHost_;
    std::string mountTable_;
    std::string savedCwd_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

}  // namespace testsupport
