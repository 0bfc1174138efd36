// The game program with the hardware renderer chosen (the Performance page's OpenGL device)
// under the virtual X server: where an OpenGL context opens (Mesa here) the flight draws its
// scene on the OpenGL device and the window shows the device's picture in the 3D window, the
// dash and cockpit around it as on the software path; where none opens the display driver
// offers the software renderer only, says so, and the same flight draws in software.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "missions/mission.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/hw_objects.h"
#include "render/hw_pipeline.h"
#include "render/hw_sky.h"
#include "render/hw_textures.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "screen/display_driver.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

CFlyingDoc* HwFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

bool HwInMainAirfield() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" && g_pCurrentRoom->IsActive();
}

struct HwCase {
    const char* name;
    MachineDisplaySource::OpenGlProbe probe;  // null: the machine's own
    bool hardware;
};

// Flies Instant Action over the sample world (the Pacific, from the field) with the OpenGL
// renderer chosen in the user settings, and checks the picture the window shows.
void FlyWithTheHardwareRendererChosen(const HwCase& c) {
    testsupport::TempDir windows;
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\nInstantActionMission=2\r\n[Flight]\r\nHW=1\r\n"
                  "[Hardware]\r\nCurrentRenderer=OpenGL\r\n");
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    g_InstantActionIndex = -1;  // read from the settings: instant2.msn, the Pacific
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    {
        CGameApp app;
        if (c.probe) app.m_steps.openGlProbe = c.probe;
        ASSERT_TRUE(app.InitInstance());
        // The start-up's enumeration: the software renderer, and OpenGL where it opened.
        ASSERT_EQ(g_DisplayDriver.DriverCount(), c.hardware ? 2 : 1);
        EXPECT_STREQ(g_DisplayDriver.GetDriverRecord(0)->name.data(), kSoftwareRendererName);
        if (c.hardware) {
            EXPECT_STREQ(g_DisplayDriver.GetDriverRecord(1)->name.data(), kOpenGlRendererName);
            EXPECT_TRUE(g_DisplayDriver.Note().empty());
        } else {
            EXPECT_EQ(g_DisplayDriver.Note(), kNoOpenGlNote);
        }
        EXPECT_EQ(g_User.GetNumRenderers(), c.hardware ? 2 : 1);
        ASSERT_TRUE(RunUntil(ui, [] { return HwInMainAirfield() && g_LobbyEnabled; }));
        g_User.SetControlsSetUp();
        CWnd* view = static_cast<CWnd*>(g_System.GetView());
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 640));
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 640));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 640));
        ASSERT_TRUE(RunUntil(ui, [] { return HwFlight() && HwFlight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = HwFlight();
        EXPECT_EQ(g_Hardware3D, c.hardware ? 1 : 0);
        EXPECT_EQ(GetFlyingView()->HardwareDevice() != nullptr, c.hardware);
        EXPECT_EQ(GetFlyingView()->ScreenWidth(), 640);
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 300; }));
        EXPECT_TRUE(doc->run().Running());
        if (c.hardware) {
            EXPECT_FALSE(GetFlyingView()->HardwarePicture().empty());
            // The textures come from the game's support folder (its generated "<id>.bmp"
            // files): the sky band's and the ground mesh's.
            ASSERT_NE(g_pTextureManager, nullptr);
            std::array<int32_t, CTextureManager::kMaxTextures> ids{};
            g_pTextureManager->ListTextureIds(ids.data());
            const std::set<int32_t> loaded(ids.begin(), ids.begin() + g_pTextureManager->TextureCount());
            EXPECT_EQ(loaded.count(kSkyTextureId), 1u);
            EXPECT_TRUE(loaded.count(kSeaTextureId) || loaded.count(kGroundTextureId)) << loaded.size() << " loaded";
        }
        // The render switches: the OpenGL record's (screen-space vertices, keyed textures)
        // from the display's start, fog from the detail level (every default level fogs).
        EXPECT_EQ(g_HwSwitches.transparentTextures, c.hardware);
        EXPECT_EQ(g_HwSwitches.fog, c.hardware);
        EXPECT_EQ(g_HwFog.on, c.hardware);
        // The small window (400 x 300 at 120, 10) shows the sky above and the island below
        // in many colours, with the painted dash around it; on the hardware path none of its
        // pixels keeps the key colour the page holds there.
        const std::string shot = CapturePath(std::string("hardware_flight_") + c.name + ".png");
        const gfx::PaletteEntry key = GetFlyingView()->GetPalette()->Entry(CDDView::kHardwareKeyColour);
        const uint32_t keyRgb = uint32_t(key.red) << 16 | uint32_t(key.green) << 8 | key.blue;
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [&](const std::string& path) {
            const Png png(path);
            if (!png.Ok() || png.W() < 640 || png.H() < 480) return false;
            int sky = 0, ground = 0, keyed = 0;
            std::set<uint32_t> colours;
            for (int x = 124; x < 516; x += 8) {
                const uint32_t top = png.At(x, 14), bottom = png.At(x, 290);
                sky += (top & 0xFF) > ((top >> 16) & 0xFF) + 40;
                ground += (bottom & 0xFF) <= ((bottom >> 8) & 0xFF);
                for (int y = 14; y < 306; y += 12) {
                    colours.insert(png.At(x, y));
                    keyed += c.hardware && png.At(x, y) == keyRgb;
                }
            }
            return sky > 40 && ground > 20 && colours.size() > 8 && keyed == 0 && png.At(40, 200) != png.At(320, 20);
        }));
        doc->run().flightEndTime = g_gameTick + 30;
        ASSERT_TRUE(RunUntil(ui, [] { return HwInMainAirfield(); }, 10000));
        // The device is closed with the flight, and its switches with it.
        EXPECT_EQ(g_Hardware3D, 0);
        EXPECT_FALSE(g_HwSwitches.transparentTextures);
        EXPECT_FALSE(g_HwFog.on);
        app.ExitInstance();
        ui::ClearQuit();
    }
    OverrideProgramDirectory(std::nullopt);
    unsetenv("SKYREN_WINDOWS_DIR");
}

}  // namespace

TEST(HardwareFlightWindow, FliesOnTheOpenGlDeviceWhereAContextOpens) {
    FlyWithTheHardwareRendererChosen({"opengl", nullptr, true});
}

TEST(HardwareFlightWindow, FallsBackToSoftwareWhereNoContextOpens) {
    FlyWithTheHardwareRendererChosen({"software", [](std::string*) { return false; }, false});
}

namespace {

struct HardwareViewWindow : room_window::ProgramWindowTest {
    HardwareViewWindow() { gameKeyBindings = true; }
};

// How many pixels within 8 of (x, y) are redder by 25 than the plain sky of their row (the
// least red of the row's sky blue in the small window): the sun's glow over the blue.
int GlowPixels(const Png& png, int x, int y) {
    int n = 0;
    for (int row = std::max(y - 8, 10); row <= y + 8 && row < 310 && row < png.H(); ++row) {
        int sky = 256;
        for (int col = 120; col < 520 && col < png.W(); ++col) {
            const uint32_t p = png.At(col, row);
            if ((p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150) sky = std::min<int>(sky, int((p >> 16) & 0xFF));
        }
        for (int col = std::max(x - 8, 120); col <= x + 8 && col < 520 && col < png.W(); ++col) {
            const uint32_t p = png.At(col, row);
            n += (p & 0xFF) > 200 && int((p >> 16) & 0xFF) >= sky + 25;
        }
    }
    return n;
}

}  // namespace

// The view keys turn the scene behind the cockpit art on the OpenGL device: over the Pacific
// field the sun stands behind the aircraft, out of the forward view; Shift+Down looks to the
// rear, where the sun's glow shows over the sky (a capture of the real window).
TEST_F(HardwareViewWindow, LookingToTheRearShowsTheSunOnTheOpenGlDevice) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=2\r\n[Flight]\r\nHW=1\r\n"
                                   "[Hardware]\r\nCurrentRenderer=OpenGL\r\n"));
    if (g_DisplayDriver.DriverCount() < 2) GTEST_SKIP() << "no OpenGL context opens here";
    CFlyingDoc* doc = FlyInstantAction(30);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(g_Hardware3D, 1);
    ui.Process(200);
    EXPECT_LT(g_HwSun.x, 0) << "ahead the sun is behind the eye";
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, true));
    EXPECT_TRUE(ui.KeyTo(VK_DOWN, true));
    // The rear view's art is drawn and the sun's point lies in the small window.
    EXPECT_TRUE(RunUntil(ui, [] { return g_HwSun.x > 0 && g_HwSun.y > 20 && g_HwSun.x < 400 && g_HwSun.y < 300; }, 10000))
        << "sun at " << g_HwSun.x << ", " << g_HwSun.y;
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("hardware_rear_sun.png"),
                                     [](const std::string& path) {
                                         const Png png(path);
                                         if (!png.Ok() || png.W() < 640 || png.H() < 480) return false;
                                         // The device's picture lies at (120, 10) of the window.
                                         return GlowPixels(png, int(g_HwSun.x) + 120, int(g_HwSun.y) + 10) >= 20;
                                     }));
    EXPECT_TRUE(ui.KeyTo(VK_DOWN, false));
    EXPECT_TRUE(ui.KeyTo(VK_SHIFT, false));
    ui.Process(100);
    doc->run().flightEndTime = g_gameTick + 30;
    EXPECT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 30000));
}
