// What the window tests of the rooms share: the game's view, a click on it, the room that is
// up, the view captured and compared with a reference picture, the rooms' pictures copied
// into a program folder, and a whole program folder with the sample world.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/system.h"
#include "frontend/offline_front.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/temp_dir.h"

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
    for (const auto& e : fs::directory_iterator(std::string(SKYREN_BINARY_DIR) + "/frontend/DIBS")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("titldrv", 0) == 0 || name.rfind("credits", 0) == 0) continue;
        fs::copy_file(e.path(), game / "DIBS" / name);
    }
}

#ifdef SKYREN_WORLD_DIR
// The program run from `game` with the user's settings in `windows` (no guide, no tips, the
// flight controls set up): the program's folders, the sample world's support and missions
// folders and the rooms' pictures. Undone by LeaveProgramFolder.
inline void EnterProgramFolder(const testsupport::TempDir& windows, const testsupport::TempDir& game) {
    namespace fs = std::filesystem;
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n[FlightControls]\r\nSetup=1\r\n");
    for (const char* dir : {"DIBS", "SOUND", "ART", "FILMS", "TEMP"}) fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game.path() / folder, fs::copy_options::recursive);
    CopyRoomPictures(game.path());
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
}
#endif

inline void LeaveProgramFolder() {
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}

}  // namespace room_window
