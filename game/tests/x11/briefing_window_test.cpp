// The briefing room under a (virtual) X server with the sample world: a Channel mission
// briefed on the terrain of its theater with its orders and groups, the map dragged and
// zoomed by the mouse, Fly pressed and the flight entered. Each picture is captured and
// compared, loosely, with the reference pictures a person looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_room.h"
#include "frontend/flying_doc.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/offline_front.h"
#include "frontend/status_window.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

#ifdef SKYREN_WORLD_DIR

namespace {

namespace fs = std::filesystem;

bool InBriefingRoom() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Briefing Room" && g_pCurrentRoom->IsActive();
}

void BriefCapture(WxUi& ui, const std::string& name) {
    ui.Process(300);
    RECT r{0, 0, 1024, 768};
    room_window::View()->ClientToScreen(&r);
    const char* display = std::getenv("DISPLAY");
    const std::string path = CapturePath(name);
    ASSERT_TRUE(CaptureScreenRect(display ? display : "", r.left, r.top, r.right - r.left, r.bottom - r.top, path));
    Png got(path);
    ASSERT_TRUE(got.Ok()) << path;
    Png want(ReferencePath(name));
    ASSERT_TRUE(want.Ok()) << "no reference " << name;
    // The orders and the group list; the map's own pixels are checked by the golden maps
    // (its colours here follow the flight palette the program loads with a flight).
    EXPECT_LT(DifferentShare(got, want, RECT{760, 60, 1010, 766}), 0.03) << path;
}

}  // namespace

TEST(BriefingWindow, SampleMissionBriefedDraggedZoomedAndFlown) {
    testsupport::TempDir windows, game;
    room_window::EnterProgramFolder(windows, game);
    for (const auto& e : fs::directory_iterator(SKYREN_DRIVERS_DIR))
        fs::copy_file(e.path(), game.path() / "SUPPORT" / e.path().filename(), fs::copy_options::overwrite_existing);
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" &&
                                             g_pCurrentRoom->IsActive() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        // The mission chosen in the operations room: the sweep over the Channel.
        g_BriefingMissionFile = g_System.GetDir(kDirMissions) + "\\e0sweep.msn";
        g_pCurrentRoom->GoToRoom("briefing");
        ASSERT_TRUE(RunUntil(ui, InBriefingRoom));
        auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(room->Briefed());
        EXPECT_TRUE(ui.MessageBoxTexts().empty()) << ui.MessageBoxTexts().front();
        ASSERT_FALSE(room->PanelLines().empty());
        ASSERT_FALSE(room->ShownRows().empty());
        BriefCapture(ui, "briefing_sample.png");

        // A drag on the map: the map follows the mouse.
        const RECT pane = room->PaneRect();
        const int32_t cx = room->Map().centreX(), cy = room->Map().centreY();
        const int x0 = pane.left + 250, y0 = pane.top + 200;
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
        room_window::View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x0 - 120, y0 - 80));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x0 - 120, y0 - 80));
        EXPECT_GT(room->Map().centreX(), cx);
        EXPECT_LT(room->Map().centreY(), cy);
        BriefCapture(ui, "briefing_sample_dragged.png");

        // Both buttons dragged up by half the pane: zoomed out.
        const int32_t scale = room->Map().scale();
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
        room_window::View()->SendMessage(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(x0, y0));
        room_window::View()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON,
                                 MAKELPARAM(x0, y0 - (pane.bottom - pane.top) / 2));
        room_window::View()->SendMessage(WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(x0, y0 - (pane.bottom - pane.top) / 2));
        room_window::View()->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(x0, y0 - (pane.bottom - pane.top) / 2));
        EXPECT_GT(room->Map().scale(), scale);
        BriefCapture(ui, "briefing_sample_zoomed.png");

        // Fly: the flight's sites load behind "Loading Terrain...", and the flight is entered.
        const int32_t statusWindows = StatusWindows().opened;
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(270, 645));
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(270, 645));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(270, 645));
        ASSERT_TRUE(RunUntil(ui, [] {
            auto* doc = dynamic_cast<CFlyingDoc*>(g_pCurrentDoc);
            return doc && doc->state() == CFlyingDoc::kFlying;
        }));
        // ... and the flight's theater and terrain behind it again.
        EXPECT_EQ(StatusWindows().opened, statusWindows + 2);
        EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
        EXPECT_FALSE(StatusWindows().open);

        app.ExitInstance();
        ui::ClearQuit();
    }
    g_BriefingMissionFile.clear();
    room_window::LeaveProgramFolder();
}

#endif
