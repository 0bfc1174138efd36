// The game program SKYREN3D.
#include <string>
#include <vector>

#include "core/system.h"
#include "frontend/game_app.h"
#include "offline/offline_rooms.h"
#include "online/online_rooms.h"
#include "platform/base/files.h"
#include "platform/ui/wx_ui.h"

namespace {

// Another running copy holds the lock of the Windows folder's lock file; its main window
// carries the program's title.
int g_lock = -1;

std::vector<std::string> RunningCopies() {
    const std::string path = platform::ToHostPath(platform::GetWindowsDirectory() + "\\skyren3d.lock");
    bool locked = false;
    g_lock = platform::OpenLockFile(path, &locked);
    if (g_lock < 0 || locked) return {};
    return {kMainWindowTitle};
}

}  // namespace

int main(int argc, char** argv) {
    WxUi ui(argc, argv);
    if (!ui.IsReady()) return 1;
    InstallOfflineRooms();
    InstallOnlineRooms();
    CGameApp app;
    // The launcher's command line (its words after the program name); a password is never
    // taken from here.
    for (int i = 1; i < argc; ++i) {
        if (!app.m_commandLine.empty()) app.m_commandLine += ' ';
        app.m_commandLine += argv[i];
    }
    app.m_steps.topLevelTitles = RunningCopies;
    app.UseGameKeyBindings();
    const int code = app.Run();
    platform::CloseLockFile(g_lock);
    return code;
}
