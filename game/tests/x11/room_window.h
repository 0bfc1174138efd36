// What the window tests of the program share: the game's view, a click on it, the room that
// is up, the view captured and compared with a reference picture, the rooms' pictures copied
// into a program folder, program folders (bare, with the sample world, for films), and the
// program started at the Main Airfield and ended (ProgramWindowTest).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace room_window {

inline CWnd* View() { return static_cast<CWnd*>(g_System.GetView()); }

// A left click at (x, y) of the view, the pointer moved there first.
inline void Click(int x, int y) {
    View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The room of that title is up and active.
inline bool InRoom(const char* title) {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == title && g_pCurrentRoom->IsActive();
}

// The view's area of the screen, floating windows included.
inline void Capture(WxUi& ui, const std::string& path) {
    ui.Process(300);
    RECT r{0, 0, 1024, 768};
    View()->ClientToScreen(&r);
    const char* display = std::getenv("DISPLAY");
    EXPECT_TRUE(CaptureScreenRect(display ? display : "", r.left, r.top, r.right - r.left, r.bottom - r.top, path));
}

// A capture against a reference picture a person looked at, loosely (share of differing pixels).
inline void ExpectLike(const std::string& capture, const std::string& reference, double share = 0.03) {
    Png got(capture);
    ASSERT_TRUE(got.Ok()) << capture;
    Png want(ReferencePath(reference));
    ASSERT_TRUE(want.Ok()) << "no reference " << reference;
    EXPECT_LT(DifferentShare(got, want), share) << capture << " against " << reference;
}

// The rooms' pictures as the build paints them, into the program folder's DIBS (the opening
// film's title and credits pictures left out, so that the opening ends at once).
inline void CopyRoomPictures(const std::filesystem::path& game) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(std::string(SKYREN_BINARY_DIR) + "/game/DIBS")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("titldrv", 0) == 0 || name.rfind("credits", 0) == 0) continue;
        fs::copy_file(e.path(), game / "DIBS" / name);
    }
}

// The program run from `game` with the user's settings in `windows` (no guide, no tips, the
// flight controls set up): the program's folders, empty. Undone by LeaveProgramFolder.
inline void EnterBareProgramFolder(const testsupport::TempDir& windows, const testsupport::TempDir& game) {
    namespace fs = std::filesystem;
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n[FlightControls]\r\nSetup=1\r\n");
    for (const char* dir : {"DIBS", "SOUND", "ART", "FILMS", "MISSIONS", "TEMP", "SUPPORT"})
        fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
}

#ifdef SKYREN_WORLD_DIR
// The bare program folder with the sample world's support and missions folders, the rooms'
// pictures and the cockpit art (linked, file by file, so that a test may take one away).
// Undone by LeaveProgramFolder.
inline void EnterProgramFolder(const testsupport::TempDir& windows, const testsupport::TempDir& game) {
    namespace fs = std::filesystem;
    EnterBareProgramFolder(windows, game);
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game.path() / folder, fs::copy_options::recursive);
    CopyRoomPictures(game.path());
    for (const auto& e : fs::directory_iterator(fs::path(SKYREN_WORLD_DIR) / "ART"))
        fs::create_symlink(e.path(), game.path() / "ART" / e.path().filename());
}
#endif

#ifdef SKYREN_FONTS_DIR
// A program folder for films: the bare folder whose SUPPORT holds the object list, a small
// theater's object data as "tertfeur.odt" (the theater the test films name), the flight
// screen's fonts and `buildFiles` as the build makes them. False when the theater could not
// be written. Undone by LeaveProgramFolder.
inline bool EnterFilmProgramFolder(const testsupport::TempDir& windows, const testsupport::TempDir& game,
                                   std::initializer_list<const char*> buildFiles = {}) {
    namespace fs = std::filesystem;
    EnterBareProgramFolder(windows, game);
    const fs::path support = game.path() / "SUPPORT";
    fs::copy_file(std::string(SKYREN_SOURCE_DIR) + "/data/support/Objects.lst", support / "Objects.lst");
    const std::string odt = testsupport::WriteSmallTheater(support.string());
    if (odt.empty()) return false;
    fs::rename(odt, support / "tertfeur.odt");
    for (const char* font : {"cournew0.fnt", "cournew1.fnt", "cournew2.fnt", "fullbuf0.fnt"})
        fs::copy_file(fs::path(SKYREN_FONTS_DIR) / font, support / font);
    for (const char* file : buildFiles) fs::copy_file(fs::path(SKYREN_FONTS_DIR) / file, support / file);
    return true;
}
#endif

inline void LeaveProgramFolder() {
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}

// A window test of the game program. Start() runs the program from a folder the test
// entered (one of the Enter...ProgramFolder above, with `windows`), StartInBuildFolder from
// the build's own, until the Main Airfield stands with its lobby open; TearDown ends the
// program and leaves the folder.
class ProgramWindowTest : public ::testing::Test {
protected:
    // The program run from the build's own folder (beside the sample world and the rooms'
    // art) with the user's settings `ini`.
    bool StartInBuildFolder(const std::string& ini) {
        windows.Write("SKYREN3D.INI", ini);
        setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
        OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
        return Start();
    }
    // True once the program stands at the Main Airfield with its lobby open; the flight
    // controls then count as set up.
    bool Start() {
        if (!ui.IsReady()) return false;
        app = std::make_unique<CGameApp>();
        if (gameKeyBindings) app->UseGameKeyBindings();
        if (!app->InitInstance()) return false;
        started_ = true;
        if (!RunUntil(ui, [] { return InRoom("Main Airfield") && g_LobbyEnabled; })) return false;
        g_User.SetControlsSetUp();
        return true;
    }
    // A click on the Main Airfield's Instant Action hot spot: the flight's document once it
    // flies with its fades done and `ticks` more game ticks gone; null when it never did.
    CFlyingDoc* FlyInstantAction(uint32_t ticks) {
        const auto flight = [] { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); };
        Click(300, 640);
        if (!RunUntil(ui, [&] { return flight() && flight()->state() == CFlyingDoc::kFlying; })) return nullptr;
        const uint32_t start = g_gameTick;
        if (!RunUntil(ui, [&] { return flight() && flight()->phase() == CFlyingDoc::kNone && g_gameTick > start + ticks; }))
            return nullptr;
        return flight();
    }
    void TearDown() override {
        if (started_) {
            app->ExitInstance();
            ui::ClearQuit();
        }
        app.reset();
        LeaveProgramFolder();
    }

    testsupport::TempDir windows;
    WxUi ui;
    std::unique_ptr<CGameApp> app;
    bool gameKeyBindings = false;  // set before Start: the keys reach the game as a player's do

private:
    bool started_ = false;
};

}  // namespace room_window
