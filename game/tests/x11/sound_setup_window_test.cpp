// "Sound Setup" and "Custom Sound Setup" as real windows: shown, captured by window id, and
// the captures checked for drawn controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "frontend/sound_setup_dlg.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"

TEST(SoundSetupWindow, BothDialogsAreDrawn) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;  // after the window layer, which needs the display
    // The authored sound files, so that every row of the custom dialog is offered.
    const auto dir = std::filesystem::path(box.ProgramHost()) / "SOUND";
    std::filesystem::create_directories(dir);
    for (const auto& e : std::filesystem::directory_iterator(SKYREN_BINARY_DIR "/data/sound"))
        std::filesystem::copy_file(e.path(), dir / e.path().filename());
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.SetSoundMode(2);
    g_User.SetZamtorMode(2);
    g_User.SetEffectsVolume(90);
    g_User.SetMusicVolume(40);
    g_User.SetAudibleDistance(1500);
    for (int k = 0; k < 20; ++k) {
        g_User.EnableSoundEffect(k);
        g_User.SetSoundEffectVolume(k, static_cast<int16_t>(4 + k % 7));
    }
    g_User.DisableSoundEffect(3);  // the gear switched off: its volume is greyed
    const std::string setup = CapturePath("sound_setup_dialog.png");
    const std::string custom = CapturePath("custom_sound_setup_dialog.png");
    std::remove(setup.c_str());
    std::remove(custom.c_str());
    bool capturedSetup = false, capturedCustom = false;
    CSoundSetup dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CSoundSetup&>(w);
        capturedSetup = ui.CaptureWindowWhen(d.GetSafeHwnd(), setup, WxUi::ImageHasContent);
        ui.OnNextModal([&](CWnd& c) {
            auto& cd = static_cast<CDialog&>(c);
            capturedCustom = ui.CaptureWindowWhen(cd.GetSafeHwnd(), custom, WxUi::ImageHasContent);
            // The rows' sliders and the distance slider are tall enough to be drawn.
            for (int id : {static_cast<int>(CCustomSoundSetup::kRows[0].slider), 1394}) {
                int shown = 0, least = 0;
                ASSERT_TRUE(ui.ControlHeights(cd.GetSafeHwnd(), id, &shown, &least)) << id;
                EXPECT_GE(shown, least) << id;
            }
            ui.Click(cd, IDCANCEL);
        });
        ui.Click(d, 1191);
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(capturedSetup);
    EXPECT_TRUE(capturedCustom);
    EXPECT_EQ(g_User.GetSoundMode(), 2);
}
