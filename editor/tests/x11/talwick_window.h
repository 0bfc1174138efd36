// What the window tests of Talwick share: the captures' folder, waiting on the toolkit,
// keys and menus through the X server, a click with the real pointer, and a program folder
// of the game for the editor and the game to share.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/ui/wx_ui.h"

inline std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/editor/" + name; }

template <class F>
bool RunUntil(WxUi& ui, F done, int maxMs = 20000) {
    for (int t = 0; t < maxMs; t += 20) {
        if (done()) return true;
        ui.Process(20);
    }
    return done();
}

// A key with modifiers through the X server.
inline void Keys(WxUi& ui, std::initializer_list<UINT> held, UINT key) {
    for (UINT k : held) ui.KeyTo(k, true);
    ui.KeyTo(key, true);
    ui.KeyTo(key, false);
    for (UINT k : held) ui.KeyTo(k, false);
    ui.Process(150);
}

// A menu command by its mnemonics: Alt and the menu's letter, then the item's letters.
inline void Menu(WxUi& ui, UINT menu, std::initializer_list<UINT> items) {
    Keys(ui, {VK_MENU}, menu);
    ui.Process(200);
    for (UINT k : items) Keys(ui, {}, k);
    ui.Process(200);
}

// A left click at a pixel of a window's client area, with the real pointer.
inline void ClickAt(WxUi& ui, CWnd& wnd, int x, int y) {
    POINT p{x, y};
    wnd.ClientToScreen(&p);
    ui.MouseMoveTo(p.x, p.y);
    ui.MouseButton(true);
    ui.MouseButton(false);
    ui.Process(100);
}

// A program folder of the game for the editor and the game to share: the sample world's
// support files (linked), a copy of its missions, and the rooms' pictures (linked; without the
// opening's titles, so that the game's opening ends at once).
inline void EnterGameFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path world = SKYREN_WORLD_DIR;
    fs::create_directory_symlink(world / "SUPPORT", folder / "SUPPORT");
    fs::copy(world / "MISSIONS", folder / "MISSIONS", fs::copy_options::recursive);
    fs::create_directories(folder / "DIBS");
    for (const auto& e : fs::directory_iterator(world / "DIBS")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("titldrv", 0) == 0 || name.rfind("credits", 0) == 0) continue;
        fs::create_symlink(e.path(), folder / "DIBS" / name);
    }
    std::ofstream(folder / "SKYREN3D").put('\n');
}

