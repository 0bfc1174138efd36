// What the tests of the offline road without a display share: a sandbox with the program's
// folders, the settings read and the road's prompts installed, whose tear-down forgets every
// campaign, mission and hand-over a test left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/shell.h"
#include "frontend/shell_strings.h"
#include "missions/crew_roster.h"
#include "offline/list_caches.h"
#include "offline/mission_select.h"
#include "offline/offline_road.h"
#include "offline/tests/hawk_prompts.h"
#include "testsupport/headless_ui.h"
#include "screen/flight_font.h"
#include "testsupport/core_sandbox.h"

// The program's folders in a sandbox with an empty MISSIONS folder, the user's settings read,
// the theater of operations 0 chosen and the road asking HawkPrompts.
struct OfflineRoadSandbox : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    // The road's rand(); a fixture may set another before SetUp.
    AviatorRandom roadRandom = [] { return int32_t(0); };

    void SetUp() override {
        RegisterShellStrings();
        std::filesystem::create_directories(box.ProgramHost() + "/MISSIONS");
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        ResetListCaches();
        g_TheaterIndex = 0;
        g_ReturningFromFlight = 0;
        g_ErrorReporter.OpenLog(CErrorReporter::kShowDialogs);
        SetOfflineRoadPrompts(HawkPrompts, roadRandom);
    }
    void TearDown() override {
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
        SetOfflineRoadPrompts(nullptr, nullptr);
        SetOfflineRoadScreens({});
        SetCrewStationListSource(nullptr);
        delete g_pCrewRoster;
        g_pCrewRoster = nullptr;
        FreeOfflineCampaign();
        ReleaseOfflineMission();
        ResetListCaches();
        g_TheaterIndex = -1;
        g_ReturningFromFlight = 0;
        g_pCurrentDoc = nullptr;
        g_BriefingMissionFile.clear();
        g_BriefedFlightFile.clear();
        g_BriefedFlightVariation = 0;
        g_CampaignMissionDir.clear();
        SetFlightScreenFileOpener({});
    }

#ifdef SKYREN_WORLD_DIR
    // The sample world's SUPPORT and MISSIONS folders in the program's folder, the guide
    // never shown; false when the program's folders are not found again.
    bool UseSampleWorld() {
        namespace fs = std::filesystem;
        for (const char* folder : {"SUPPORT", "MISSIONS"})
            fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, fs::path(box.ProgramHost()) / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The cockpits to fly with.
        if (!fs::exists(fs::path(box.ProgramHost()) / "ART"))
            fs::create_directory_symlink(fs::path(SKYREN_WORLD_DIR) / "ART", fs::path(box.ProgramHost()) / "ART");
        const bool found = g_System.InitDirectories();
        g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
        return found;
    }
#endif
};
