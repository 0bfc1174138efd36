// The game program under a (virtual) X server flies: Instant Action from the Main Airfield
// opens the flight's window (black: the flight screen draws nothing yet), the flight runs
// from the program's idle passes in real time, a crash shows the debriefing picture in the
// flight's window, and the Main Airfield comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CFlyingDoc* Flight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

bool InMainAirfield() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" && g_pCurrentRoom->IsActive();
}

}  // namespace

TEST(FlightWindow, InstantActionOpensTheFlightWindowAndComesBack) {
    testsupport::TempDir windows, game;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n");
    for (const char* dir : {"DIBS", "SOUND", "ART", "FILMS", "MISSIONS", "TEMP", "SUPPORT"})
        fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");  // the program file the program's folder is known by
    const fs::path support = game.path() / "SUPPORT";
    fs::copy_file(std::string(SKYREN_SOURCE_DIR) + "/data/support/Objects.lst", support / "Objects.lst");
    // The small theater under the name of the mission's theater 0.
    const std::string odt = testsupport::WriteSmallTheater(support.string());
    ASSERT_FALSE(odt.empty());
    fs::rename(odt, support / "tertfeur.odt");
    for (const auto& e : fs::directory_iterator(SKYREN_DRIVERS_DIR)) fs::copy_file(e.path(), support / e.path().filename());
    const std::string mission = testsupport::WriteTwoSidedMission((game.path() / "scratch").string(), 9);
    ASSERT_FALSE(mission.empty());
    fs::copy_file(mission, game.path() / "MISSIONS" / "instant0.msn");
    // The crash's debriefing pictures, a bright square each.
    testsupport::BmpImage square = testsupport::TestImage(8, 8);
    for (auto& c : square.colours) c = {250, 200, 40};
    for (const char* name : {"emauger2.dib", "emdead_2.dib"})
        game.Write(std::string("DIBS/") + name, testsupport::WriteWindowsBmp(square));
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();

        CMainAirfield::OnInstantAction(0, 0, 0);
        ASSERT_TRUE(RunUntil(ui, [] { return Flight() && Flight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = Flight();
        ASSERT_NE(GetFlyingView(), nullptr);
        const std::string black = CapturePath("flight_window_black.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), black, [](const std::string& path) {
            const Png png(path);
            return png.Ok() && png.W() > 600 && png.Count(0) == png.W() * png.H();
        }));
        // A few seconds of flight, then a crash: the debriefing picture holds the window.
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 120; }));
        EXPECT_TRUE(doc->run().Running());
        SelectAircraftSlot(0);
        doc->run().EndAircraftFlight(kOutcomeCrashed);
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kPictureHold; }, 2000));
        const std::string picture = CapturePath("flight_window_debriefing.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), picture, [](const std::string& path) {
            const Png png(path);
            return png.Ok() && png.Count(0xFAC828) > png.W() * png.H() / 2;
        }));
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield(); }, 10000));
        EXPECT_EQ(GetFlyingView(), nullptr);
        EXPECT_EQ(g_flightOutcome, kOutcomeCrashed);
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}

TEST(FlightWindow, InstantActionFliesOverTheSampleWorld) {
    // The program beside its generated sample world (SUPPORT, MISSIONS) and art set.
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\nInstantActionMission=2\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/frontend");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        // A click on the Instant Action hot spot flies instant2.msn, in the Pacific.
        CWnd* view = static_cast<CWnd*>(g_System.GetView());
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 640));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 640));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 640));
        ASSERT_TRUE(RunUntil(ui, [] { return Flight() && Flight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = Flight();
        ASSERT_NE(g_pMissionCore, nullptr);
        EXPECT_EQ(g_pMissionCore->theater, 6);  // terhtpac
        const std::string black = CapturePath("flight_window_sample_world.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), black, [](const std::string& path) {
            const Png png(path);
            return png.Ok() && png.W() > 600;
        }));
        // Some seconds of flight with every group aloft, then the end of the mission's time.
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 300; }));
        EXPECT_TRUE(doc->run().Running());
        int computer = 0;
        for (int s = 1; s < g_numAircraft; ++s)
            computer += g_aircraft[size_t(s)] && (g_aircraft[size_t(s)]->flags & kAircraftInUse) ? 1 : 0;
        EXPECT_EQ(computer, 4);  // the wingman and three Zeros
        doc->run().flightEndTime = g_gameTick + 30;
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield(); }, 10000));
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 3);
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
