// The game program SKYREN3D.
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/system.h"
#include "frontend/game_app.h"
#include "platform/base/files.h"
#include "platform/ui/wx_ui.h"

namespace {

// Another running copy holds the lock of the Windows folder's lock file; its main window
// carries the program's title.
int g_lockFd = -1;

std::vector<std::string> RunningCopies() {
    const std::string path = platform::ToHostPath(platform::GetWindowsDirectory() + "\\skyren3d.lock");
    g_lockFd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (g_lockFd < 0) return {};
    if (flock(g_lockFd, LOCK_EX | LOCK_NB) == 0) return {};
    return {kMainWindowTitle};
}

}  // namespace

int main(int argc, char** argv) {
    WxUi ui(argc, argv);
    if (!ui.IsReady()) return 1;
    CGameApp app;
    // The launcher's command line (its words after the program name); a password is never
    // taken from here.
    for (int i = 1; i < argc; ++i) {
        if (!app.m_commandLine.empty()) app.m_commandLine += ' ';
        app.m_commandLine += argv[i];
    }
    app.m_steps.topLevelTitles = RunningCopies;
    const int code = app.Run();
    if (g_lockFd >= 0) close(g_lockFd);
    return code;
}
