// The game program under a (virtual) X server flies: Instant Action from the Main Airfield
// opens the flight screen (the 3D window in the middle of the small layout: a plain sky over
// ground over a theater without terrain, the scene over the sample world's), the flight runs from the program's idle passes in real
// time, Ctrl+Shift+C writes a screenshot equal to the screen, ESC ends the flight, the
// debriefing picture shows in the flight's window, and the Main Airfield comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/sound_manager.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "pilots/scenario_scores.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/png_file.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "render/scene_view.h"
#include "screen/cockpit_art.h"
#include "screen/screen_layout.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

// An 8-bit bitmap file (bottom-up rows, 256 colours) written as a PNG of its colours.
bool DibToPng(const std::string& dib, const std::string& png) {
    std::ifstream in(dib, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 1078) return false;
    auto le32 = [&b](size_t at) { return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    const int32_t w = le32(18), h = le32(22);
    if (w <= 0 || h <= 0 || b.size() < 1078 + size_t(w) * size_t(h)) return false;
    std::vector<uint32_t> rgb(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t i = b[1078 + size_t(h - 1 - y) * size_t(w) + size_t(x)];
            rgb[size_t(y) * size_t(w) + size_t(x)] = uint32_t(b[54 + i * 4 + 2]) << 16 | uint32_t(b[54 + i * 4 + 1]) << 8 | b[54 + i * 4];
        }
    return gfx::WriteRgbPng(png, rgb.data(), w, h, w * 4);
}

CFlyingDoc* Flight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

// The program's sound, counting the calls that stop every sound.
struct CountingSound : RoomSound {
    void Panic() override {
        ++panics;
        RoomSound::Panic();
    }
    int panics = 0;
};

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
    for (const char* font : {"cournew0.fnt", "cournew1.fnt", "cournew2.fnt", "fullbuf0.fnt", "misshlp0.bin"})
        fs::copy_file(fs::path(SKYREN_FONTS_DIR) / font, support / font);
    const std::string mission = testsupport::WriteTwoSidedMission((game.path() / "scratch").string(), 9);
    ASSERT_FALSE(mission.empty());
    fs::copy_file(mission, game.path() / "MISSIONS" / "instant0.msn");
    // The crash's debriefing pictures, a bright square each.
    testsupport::BmpImage square = testsupport::TestImage(8, 8);
    for (auto& c : square.colours) c = {250, 200, 40};
    for (const char* name : {"emauger2.dib", "emdead_2.dib", "empng__2.dib"})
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
        // The flight screen: the small window's sky and ground in the middle of a black screen.
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 120; }));
        EXPECT_TRUE(doc->run().Running());
        const std::string shown = CapturePath("flight_window_screen.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shown, [](const std::string& path) {
            const Png png(path);
            return png.Ok() && png.W() >= 640 && png.At(320, 100) == 0x5076C2 && png.At(320, 280) == 0x217032 &&
                   png.At(60, 100) == 0;
        }));
        // F1: the mission's help card covers the window; F1 again brings the sky back.
        ASSERT_TRUE(ui.PressKey(VK_F1));
        ASSERT_TRUE(RunUntil(ui, [] { return g_HelpImageShown != 0; }, 5000));
        const gfx::PaletteEntry card = GetFlyingView()->GetPalette()->Entry(17);
        const uint32_t cardRgb = uint32_t(card.red) << 16 | uint32_t(card.green) << 8 | card.blue;
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_window_help.png"),
                                         [cardRgb](const std::string& path) {
                                             const Png png(path);
                                             return png.Ok() && png.At(320, 100) != 0x5076C2 &&
                                                    png.Count(cardRgb) > 400 * 300 / 2;
                                         }));
        ASSERT_TRUE(ui.PressKey(VK_F1));
        ASSERT_TRUE(RunUntil(ui, [] { return g_HelpImageShown == 0; }, 5000));
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("flight_window_after_help.png"),
                                         [](const std::string& path) {
                                             const Png png(path);
                                             return png.Ok() && png.At(320, 100) == 0x5076C2;
                                         }));
        // Ctrl+Shift+C: the screenshot is the screen's page, as shown.
        ui::SetKeyDown(VK_CONTROL, true);
        ui::SetKeyDown(VK_SHIFT, true);
        GetFlyingView()->SendMessage(WM_KEYDOWN, 0x43, 0x2E << 16);
        ui::SetKeyDown(VK_SHIFT, false);
        ui::SetKeyDown(VK_CONTROL, false);
        GetFlyingView()->SendMessage(WM_KEYUP, 0x43, 0x2E << 16);
        const std::string shot = GetFlyingView()->lastScreenshot;
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(fs::path(shot).filename(), "screen1.dib");
        const std::string shotPng = CapturePath("flight_window_screenshot.png");
        ASSERT_TRUE(DibToPng(shot, shotPng));
        const std::string now = CapturePath("flight_window_at_screenshot.png");
        ASSERT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), now));
        const Png a(shotPng), b(now);
        ASSERT_TRUE(a.Ok() && b.Ok());
        EXPECT_EQ(a.W(), 640);
        EXPECT_EQ(a.H(), 480);
        ASSERT_GE(b.W(), 640);
        ASSERT_GE(b.H(), 480);
        int differ = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) differ += a.At(x, y) != b.At(x, y);
        EXPECT_EQ(differ, 0);
        // ESC ends the flight; its tallies earned a debriefing picture, which holds the window.
        g_killTallies[3] = 1;
        // ESC on the keyboard: the flight view holds the mouse and the keyboard.
        CountingSound sound;
        SetSound(&sound);
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->state() == CFlyingDoc::kEnded; }, 5000));
        EXPECT_EQ(g_debriefPicture, 13);
        ASSERT_EQ(doc->phase(), CFlyingDoc::kPictureHold);
        // The flight's sounds stopped with its end: the picture holds in silence.
        EXPECT_GE(sound.panics, 1);
        const std::string picture = CapturePath("flight_window_debriefing.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), picture, [](const std::string& path) {
            const Png png(path);
            return png.Ok() && png.Count(0xFAC828) > png.W() * png.H() / 2;
        }));
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield(); }, 10000));
        SetSound(nullptr);
        EXPECT_EQ(GetFlyingView(), nullptr);
        EXPECT_EQ(g_flightOutcome, kOutcomeEnded);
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
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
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
        // The cockpit of the player's type over the view: its painted art is read.
        EXPECT_EQ(g_CockpitArt.status, 0);
        EXPECT_GE(g_CockpitArt.type, 1);
        const std::string cockpit = CapturePath("flight_window_cockpit.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), cockpit, [](const std::string& path) {
            // The small window at (120, 10): the scene's sky through the windscreen (blue over
            // red), the painted panel across its bottom.
            const Png png(path);
            if (!png.Ok() || png.W() <= 600) return false;
            const auto sky = [](uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 40; };
            const uint32_t panel = png.At(320, 290);
            return sky(png.At(320, 40)) && panel != 0 && !sky(panel);
        }));
        // The dash of the type's family frames the small window: its panel left of the window
        // and the airspeed dial's black face with a white needle from its hub.
        const std::string dash = CapturePath("flight_window_dash.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), dash, [](const std::string& path) {
            const Png png(path);
            if (!png.Ok() || png.W() < 640) return false;
            int white = 0;
            for (int y = 186; y < 246; ++y)
                for (int x = 30; x < 90; ++x) white += png.At(x, y) == 0xFFFFFF;
            return png.At(112, 250) != 0 && png.At(40, 200) != png.At(112, 250) && white > 10;
        }));
        int computer = 0;
        for (int s = 1; s < g_numAircraft; ++s)
            computer += g_aircraft[size_t(s)] && (g_aircraft[size_t(s)]->flags & kAircraftInUse) ? 1 : 0;
        EXPECT_EQ(computer, 4);  // the wingman and three Zeros
        // The world from the cockpit on the field: the small window (400 x 300 at 120, 10)
        // shows the sky above, the island's ground below, in many colours of the scene.
        const std::string world = CapturePath("flight_window_sample_world_view.png");
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), world, [](const std::string& path) {
            const Png png(path);
            if (!png.Ok() || png.W() < 640 || png.H() < 480) return false;
            int sky = 0, ground = 0;
            std::set<uint32_t> colours;
            for (int x = 124; x < 516; x += 8) {
                const uint32_t top = png.At(x, 14), bottom = png.At(x, 305);
                sky += (top & 0xFF) > ((top >> 16) & 0xFF) + 40;  // blue over red
                ground += (bottom & 0xFF) <= ((bottom >> 8) & 0xFF);  // not blue: land
                for (int y = 14; y < 306; y += 12) colours.insert(png.At(x, y));
            }
            return sky == 49 && ground > 25 && colours.size() > 8;
        }));
        // The island's relief and the sea to the horizon are the theater's blocks, not a plain
        // ground plane.
        EXPECT_GT(g_SceneStats.blocksDrawn, 10);
        doc->run().flightEndTime = g_gameTick + 30;
        ASSERT_TRUE(RunUntil(ui, [] { return InMainAirfield(); }, 10000));
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 3);
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}
