// The application object of the game program: start-up in its fixed order, the game loop
// run from the idle handler, and shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/shell.h"
#include "platform/ui/app.h"
#include "screen/display_driver.h"

class GameFlightServices;
class GameFilmServices;

// The title of the program's main window, and the one the single-instance check looks for.
inline constexpr const char* kMainWindowTitle = "Skyrend III";

// The loaders start-up runs under the global status word. The subsystems that are part of
// the program are the defaults; tests replace them.
struct StartupSteps {
    std::function<void()> keyBindings;
    std::function<void()> macrosAndWorld;
    std::function<void()> effects;
    std::function<void()> flightData;
    // LoadObjectsList's result: 0, or the bits 16 (missing), 32 (bad check), 64 (format).
    std::function<int32_t()> objectsList;
    // The display's open result: 0, -1, -2 or another failure.
    std::function<int32_t()> openDisplay;
    // Whether an OpenGL device opens (the display driver's enumeration asks it once at
    // start-up, before openDisplay); the machine's probe unless a test says otherwise.
    MachineDisplaySource::OpenGlProbe openGlProbe = &MachineDisplaySource::ProbeMachineOpenGl;
    // The names of the top-level windows of the running programs.
    std::function<std::vector<std::string>()> topLevelTitles;
    // Brings the window of that title to the front.
    std::function<void(const std::string&)> activateWindow;
};

class CGameApp : public CWinApp {
public:
    CGameApp();
    ~CGameApp() override;
    // The program's key bindings: loaded from the support folder at start-up (a missing or
    // bad binding file is fatal) and again after a change of language. The program calls
    // it; a test that does not leaves the flight without bound keys.
    void UseGameKeyBindings();

    bool InitInstance() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;

    void OnFileNew();

    StartupSteps m_steps;
    std::string m_commandLine;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    // Reports are shown in the front end's error dialogs (tests keep their own display).
    bool m_bInstallErrorDialogs = true;
    // The splash window while the program loads (the command line's choice).
    bool m_bShowSplash = true;
    // Where start-up stopped: 0 when it completed.
    int m_nStartupStop = 0;

private:
    bool CheckStatus();
    std::unique_ptr<GameFlightServices> m_pFlightServices;
    std::unique_ptr<GameFilmServices> m_pFilmServices;
};

// The template of a document kind 1..5 (null for the kinds the program does not have).
CDocTemplate* GetDocumentTemplate(int kind);
// The window layer's string lookup the program installs: the current resource module's
// string (a language catalogue's, else the default table's), none when neither has it.
std::optional<std::string> ProgramString(UINT id);
