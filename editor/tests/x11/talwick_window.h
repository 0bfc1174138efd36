// What the window tests of Talwick share: the captures' folder, waiting on the toolkit,
// keys and menus through the X server, clicks with the real pointer, Talwick started in a
// program folder of the game for the editor and the game to share, and the fixture that makes
// that folder and flies a saved mission headless.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "editor/editor_app.h"
#include "editor/main_frame.h"
#include "platform/ui/wx_ui.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"

inline std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/editor/" + name; }

template <class F>
bool RunUntil(WxUi& ui, F done, int maxMs = 20000) {
    for (int t = 0; t < maxMs; t += 20) {
        if (done()) return true;
        ui.Process(20);
    }
    return done();
}

// Talwick started in the game folder with its main frame shown; null when it did not start.
inline CMainFrame* StartTalwick(WxUi& ui, CEditorApp& app, const std::string& game) {
    app.m_startDirectory = game;
    if (!app.InitInstance() || !app.MainFrame()) return nullptr;
    CMainFrame* frame = app.MainFrame();
    if (!RunUntil(ui, [&] { return frame->IsWindowVisible(); })) return nullptr;
    ui.Process(300);
    return frame;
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

// File, Exit by its keys: true once the frame is gone; the program's run then ends.
inline bool ExitTalwick(WxUi& ui, CEditorApp& app, CMainFrame* frame) {
    Menu(ui, 'F', {'X'});
    const bool gone = RunUntil(ui, [&] { return !frame->IsWindow(); });
    app.ExitInstance();
    return gone;
}

// Lower-case letters, digits and spaces typed key by key.
inline void TypeKeys(WxUi& ui, const std::string& text) {
    for (char c : text) {
        const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
        ui.KeyTo(vk, true);
        ui.KeyTo(vk, false);
        ui.Process(20);
    }
    ui.Process(100);
}

// The text of an edit cleared by keys: to its end, then back over every character.
inline void ClearByKeys(WxUi& ui, size_t chars) {
    Keys(ui, {}, VK_END);
    for (size_t i = 0; i < chars; ++i) {
        ui.KeyTo(VK_BACK, true);
        ui.KeyTo(VK_BACK, false);
    }
    ui.Process(100);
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

// A press and release of the real pointer at a screen point.
inline void ClickScreen(WxUi& ui, POINT p) {
    ui.MouseMoveTo(p.x, p.y);
    ui.MouseButton(true);
    ui.MouseButton(false);
    ui.Process(200);
}

// The same in the middle of a screen rectangle; false for an empty one.
inline bool ClickScreen(WxUi& ui, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return false;
    ClickScreen(ui, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
}

// A shown control of a dialog clicked with the real pointer, `dx` pixels in from its left
// edge and `dy` down from its top (0: its middle).
inline bool ClickControl(WxUi& ui, CDialog& dlg, int id, int dx = 0, int dy = 0) {
    RECT r{};
    if (!ui.ControlScreenRect(dlg.GetSafeHwnd(), id, &r) || r.right <= r.left || r.bottom <= r.top) return false;
    ClickScreen(ui, POINT{dx ? r.left + dx : (r.left + r.right) / 2, dy ? r.top + dy : (r.top + r.bottom) / 2});
    return true;
}

// A tab of a sheet clicked with the real pointer, the tab strip scrolled by its arrows towards
// a tab out of its view; true once the sheet shows that page.
inline bool ClickTab(WxUi& ui, CPropertySheet& sheet, int index) {
    RECT tab{};
    for (int scroll = 0; scroll < 10 && !ui.SheetTabRect(sheet, index, &tab); ++scroll) {
        RECT strip{};
        if (!ui.SheetTabStripRect(sheet, &strip)) return false;
        const int y = (strip.top + strip.bottom) / 2;
        ClickScreen(ui, index < ui.SheetShownPage(sheet) ? POINT{strip.left + 8, y} : POINT{strip.right - 8, y});
    }
    if (!ui.SheetTabRect(sheet, index, &tab) || !ClickScreen(ui, tab)) return false;
    const bool shown = RunUntil(
        ui, [&] { return ui.SheetShownPage(sheet) == index && sheet.GetActiveIndex() == index; }, 3000);
    ui.Process(150);
    return shown;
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

// Each test: Talwick's settings in a folder of their own, and a game folder of the sample
// world for it to start in.
class TalwickWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SKYREN_WINDOWS_DIR", windows_.str().c_str(), 1);
        ASSERT_TRUE(std::filesystem::exists(std::string(SKYREN_WORLD_DIR) + "/SUPPORT/terhteur.btf"))
            << "the sample world is not built";
        EnterGameFolder(folder_.path());
    }
    // A saved mission flown headless over the Channel theater, as the game's flight runs it.
    void FlyHeadless(const std::string& mission) const {
        MissionFlightOptions flight;
        flight.theaterDir = game + "/SUPPORT/terhteur.odt";
        flight.missionFile = mission;
        flight.tickLimit = 300;
        const MissionFlightResult r = RunMissionFlight(flight);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_GT(r.computerAircraft, 0);
        EXPECT_GT(r.ticks, 0);
    }
    testsupport::TempDir windows_, folder_;
    const std::string game = folder_.str();
};
