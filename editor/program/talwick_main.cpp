// The mission editor Talwick.
#include <string>

#include "editor/editor_app.h"
#include "platform/ui/wx_ui.h"

int main(int argc, char** argv) {
    WxUi ui(argc, argv);
    if (!ui.IsReady()) return 1;
    CEditorApp app;
    // The missions named on the command line open at start.
    for (int i = 1; i < argc; ++i) app.m_args.emplace_back(argv[i]);
    return app.Run();
}
