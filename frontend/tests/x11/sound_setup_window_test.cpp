// "Sound Setup" and "Custom Sound Setup" as real windows: shown, captured by window id, and
// the captures checked for drawn controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/user.h"
#include "frontend/sound_setup_dlg.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"

// Both handlers capture locals by reference, which holds because DoModal returns only after the
// dialogs have closed.
TEST(SoundSetupWindow, BothDialogsAreDrawn) {
    testsupport::CoreSandbox box;
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    g_User.SetSoundMode(2);
    g_User.SetZamtorMode(2);
    g_User.SetEffectsVolume(90);
    g_User.SetMusicVolume(40);
    const std::string setup = CapturePath("sound_setup_dialog.png");
    const std::string custom = CapturePath("custom_sound_setup_dialog.png");
    // Pictures from an earlier run are removed first, so a capture that writes nothing cannot
    // leave an old file behind.
    std::remove(setup.c_str());
    std::remove(custom.c_str());
    bool capturedSetup = false, capturedCustom = false;
    CSoundSetup dlg;
    // The handler is set before DoModal, which blocks until the dialog ends. The one for the
    // second dialog is likewise set before the click on 1191.
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CSoundSetup&>(w);
        capturedSetup = ui.CaptureWindowWhen(d.GetSafeHwnd(), setup, WxUi::ImageHasContent);
        ui.OnNextModal([&](CWnd& c) {
            auto& cd = static_cast<CDialog&>(c);
            capturedCustom = ui.CaptureWindowWhen(cd.GetSafeHwnd(), custom, WxUi::ImageHasContent);
            ui.Click(cd, IDCANCEL);
        });
        ui.Click(d, 1191);
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(capturedSetup);
    EXPECT_TRUE(capturedCustom);
    // Both dialogs were left with IDCANCEL, so the mode set above must be unchanged.
    EXPECT_EQ(g_User.GetSoundMode(), 2);
}
