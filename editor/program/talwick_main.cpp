// The mission editor Talwick.
#include <cstdio>
#include <string>

#include "editor/editor_app.h"
#include "editor/shell_registration.h"
#include "platform/base/files.h"
#include "platform/ui/wx_ui.h"

int main(int argc, char** argv) {
    // "--register": the mission files are registered with the desktop, nothing else.
    if (argc == 2 && std::string(argv[1]) == "--register") {
        const std::string folder = platform::ToHostPath(platform::GetProgramDirectory());
        std::string error;
        if (!RegisterShellFileTypes(DesktopDataHome(), folder + "/Talwick", folder, &error)) {
            std::fprintf(stderr, "Talwick: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    WxUi ui(argc, argv);
    if (!ui.IsReady()) return 1;
    CEditorApp app;
    // The missions named on the command line open at start.
    for (int i = 1; i < argc; ++i) app.m_args.emplace_back(argv[i]);
    return app.Run();
}
