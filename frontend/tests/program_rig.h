// The game program without a display, for the tests that fly through its own wiring: a
// sandboxed program folder, the headless back end, the program itself on a scripted
// millisecond clock, and its loop run one pass at a time.
//
// A fixture derives from ::testing::Test and this rig, fills the program folder (Support()
// gives SUPPORT with the pilots' programs and the flight fonts), then calls Start(); its
// TearDown calls Stop().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "frontend/sound_manager.h"
#include "platform/base/mmtime.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

struct ProgramRig {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    std::unique_ptr<CGameApp> app;
    uint32_t now = 1000;  // the millisecond clock the program reads

    // The program folder's SUPPORT, made, with the pilots' programs and the flight screen's
    // fonts as the build generates them.
    std::filesystem::path Support() {
        namespace fs = std::filesystem;
        const fs::path support = fs::path(box.ProgramHost()) / "SUPPORT";
        fs::create_directories(support);
        for (const auto& e : fs::directory_iterator(SKYREN_DRIVERS_DIR))
            fs::copy_file(e.path(), support / e.path().filename(), fs::copy_options::overwrite_existing);
        for (const char* font : {"cournew0.fnt", "cournew1.fnt", "cournew2.fnt", "fullbuf0.fnt"})
            fs::copy_file(fs::path(SKYREN_FONTS_DIR) / font, support / font, fs::copy_options::overwrite_existing);
        return support;
    }

    // The clock and sound installed, the program started without its splash and error
    // dialogs, the controls counted as set up; true once the offline front end is current.
    bool Start(RoomSound& sound) {
        platform::SetMillisecondSource([this] { return now; });
        SetSound(&sound);
        box.Write("windows/SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n");
        app = std::make_unique<CGameApp>();
        app->m_steps.objectsList = [] { return 0; };
        app->m_bInstallErrorDialogs = false;
        app->m_bShowSplash = false;
        if (!app->InitInstance()) return false;
        g_User.SetControlsSetUp();
        CMainAirfield::EnableLobby();
        return RunUntil([] { return InFrontEnd(); }, 10);
    }
    void Stop() {
        if (app) app->ExitInstance();
        app.reset();
        g_pCurrentDoc = nullptr;
        SetSound(nullptr);
        platform::SetMillisecondSource({});
    }

    // One pass of the program's loop: posted messages, then an idle pass, a tick later.
    void Pass() {
        ui.Pump();
        app->OnIdle(0);
        now += 17;
    }
    template <class Done>
    bool RunUntil(Done done, int passes) {
        for (int i = 0; i < passes; ++i) {
            if (done()) return true;
            Pass();
        }
        return done();
    }

    static bool InFrontEnd() { return GetConfigDoc() != nullptr && g_pCurrentDoc == GetConfigDoc(); }
    static CFlyingDoc* Flight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }
};
