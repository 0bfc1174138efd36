// The single missions the game lists for one theater of operations, reached as a player
// reaches them: the program runs from the folder of argument 1 (its settings in a folder of
// their own, remembering the theater of argument 2), starts at the Main Airfield, "Fly a
// Mission" leads to that theater's operations room and its chalkboard opens the mission
// list. Each row of the list is printed as "path<TAB>title", in the list's order. For the
// window tests of other programs that must see what the game lists (the mission editor's);
// exit code 0 once the list was shown, 1 when the program never got there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/room.h"
#include "offline/mission_select.h"
#include "offline/offline_rooms.h"
#include "offline/ops_room.h"
#include "platform/ui/wx_ui.h"
#include "game/tests/x11/screen_capture.h"
#include "testsupport/temp_dir.h"

namespace {

// How long each room may take to come up on a loaded machine before the program gives up.
constexpr int kWaitMs = 120000;

bool InRoom(const char* title) {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == title && g_pCurrentRoom->IsActive();
}

void Click(int x, int y) {
    auto* view = static_cast<CWnd*>(g_System.GetView());
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: game_mission_list <program folder> <theater of operations>\n");
        return 2;
    }
    const int theater = std::atoi(argv[2]);
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\nOpsTheater=" + std::to_string(theater) +
                                      "\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n[FlightControls]\r\nSetup=1\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.str().c_str(), 1);
    OverrideProgramDirectory(std::filesystem::absolute(argv[1]).string());
    WxUi ui(argc, argv);
    if (!ui.IsReady()) return 1;
    InstallOfflineRooms();
    int result = 1;
    {
        CGameApp app;
        if (app.InitInstance()) {
            if (RunUntil(ui, [] { return InRoom("Main Airfield") && g_LobbyEnabled; }, kWaitMs)) {
                Click(660, 460);  // "Fly a Mission"
                if (RunUntil(ui, [] { return InRoom("Ops Room"); }, kWaitMs)) {
                    Click(690, 250);  // the missions chalkboard
                    auto* room = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
                    CMissionSelectWnd* list = room ? room->m_pMissionWnd.get() : nullptr;
                    if (list && RunUntil(ui, [&] { return list->IsWindow() && list->IsWindowVisible(); }, kWaitMs)) {
                        for (int32_t row = 0; row < list->m_grid.GetRowCount(); ++row)
                            std::printf("%s\t%s\n", list->m_model.Row(row).path.c_str(),
                                        list->m_model.Row(row).title.c_str());
                        result = 0;
                    }
                }
            }
            app.ExitInstance();
        }
    }
    OverrideProgramDirectory(std::nullopt);
    return result;
}
