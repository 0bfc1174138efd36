/*
 * Runs the sound dialogs and the calibration dialog against the global g_Sound and g_User, with a
 * manual clock as the audio backend. Each test queues a callback with ui.OnNextModal before it
 * calls DoModal; the callback acts on the open dialog and closes it, and the checks after DoModal
 * see what is left. Because settings and sound manager are globals, SetUp gives them fixed
 * starting values, which the Cancel test expects back.
 */
#include "frontend/sound_setup_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/system.h"
#include "core/user.h"
#include "frontend/controls_dialogs.h"
#include "gamesound/flight_sound.h"
#include "platform/audio/driver.h"
#include "testsupport/headless_ui.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/dialog_view.h"

namespace {

// The sound manager started for the front end over the manual clock, with the authored sound
// files (the test file and the music bank among them) in the sandbox's sound folder.
class SoundSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto dir = std::filesystem::path(box.ProgramHost()) / "SOUND";
        std::filesystem::create_directories(dir);
        for (const auto& e : std::filesystem::directory_iterator(SKYREN_BINARY_DIR "/data/sound"))
            std::filesystem::copy_file(e.path(), dir / e.path().filename());
        ASSERT_EQ(g_System.InitDirectories(), 1);
        // The backend goes in before Init, so that the manager starts on the manual clock.
        audio::UseBackend(&clock);
        quelto::g_lib.digFreq = 22050;
        g_User.SetSoundMode(2);
        g_User.SetZamtorMode(2);
        g_User.SetMusicVolume(40);
        g_User.SetEffectsVolume(63);
        ASSERT_EQ(g_Sound.Init(1), 1);
        ASSERT_TRUE(g_Sound.MusicLoaded());
    }
    void TearDown() override {
        g_Sound.UnloadSoundFile(g_System.GetDir(kDirSounds) + "\\sndtest.qtb");
        g_Sound.Shutdown();
        // The backend is a member of this fixture, so the global pointer to it is cleared before
        // the member is destroyed, and only once Shutdown has run.
        audio::UseBackend(nullptr);
    }
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    audio::ManualClockBackend clock;
};

TEST_F(SoundSetupTest, OpeningSilencesAndPageRightStopsAt127) {
    CSoundSetup dlg;
    ui.OnNextModal([&](CWnd&) {
        EXPECT_EQ(QELT_getParam(9, -1L), 127u);  // the music falls silent
        g_User.SetEffectsVolume(120);
        // Setting and bar both start at 120, which leaves 7 steps to the top for the page to run
        // into.
        CScrollBar(&dlg, 1016).SetScrollPos(120);
        dlg.OnHScroll(SB_PAGERIGHT, 0, 1016);
        EXPECT_EQ(g_User.GetEffectsVolume(), 127);
        ui.Click(dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(SoundSetupTest, TheTestFileIsLoadedOnce) {
    void* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        CSoundSetup dlg;
        ui.OnNextModal([&](CWnd&) {
            void* h = g_Sound.FileHandle(dlg.TestFile());
            ASSERT_NE(h, nullptr);
            if (!first) first = h;
            EXPECT_EQ(h, first);  // the second opening keeps the first load
            ui.Click(dlg, IDOK);
        });
        dlg.DoModal();
    }
    // The one file counted is the test file, which stays loaded after both dialogs have closed;
    // TearDown unloads it.
    EXPECT_EQ(g_Sound.FileCount(), 1);
}

TEST_F(SoundSetupTest, CancelPutsBackTheSettingsAndTheMusic) {
    CSoundSetup dlg;
    ui.OnNextModal([&](CWnd&) {
        ui.Click(dlg, 1517);  // incidental music off
        // The bar is put at 10, far from the 40 of SetUp, so a volume that Cancel failed to
        // restore would show.
        CScrollBar(&dlg, 1017).SetScrollPos(10);
        dlg.OnHScroll(SB_LINELEFT, 0, 1017);
        ui.Click(dlg, 1519);  // sound off
        ui.PressEscape(dlg);
    });
    dlg.DoModal();
    EXPECT_EQ(g_User.GetSoundMode(), 2);
    EXPECT_EQ(g_User.GetZamtorMode(), 2);
    EXPECT_EQ(g_User.GetMusicVolume(), 40);
    EXPECT_TRUE(g_Sound.MusicLoaded());
    // The driver is asked as well as g_User, since a restored setting alone would not prove that
    // the playing music follows it.
    EXPECT_EQ(QELT_getParam(9, -1L), 40u);  // the music volume is back
}

TEST_F(SoundSetupTest, CustomizeCancelledGoesBackToAllEffects) {
    // One effect on and one off: Set All alters at least one of them, so the final checks can tell
    // whether Escape undid it.
    g_User.EnableSoundEffect(3);
    g_User.DisableSoundEffect(4);
    CSoundSetup dlg;
    ui.OnNextModal([&](CWnd&) {
        // The inner callback must be queued before the click on 1191, which opens the nested
        // dialog.
        ui.OnNextModal([&](CWnd& w) {
            auto& custom = static_cast<CDialog&>(w);
            ui.Click(custom, 1392);  // Set All
            ui.PressEscape(custom);
        });
        ui.Click(dlg, 1191);
        EXPECT_EQ(g_User.GetSoundMode(), 2);
        EXPECT_EQ(dlg.IsDlgButtonChecked(1189), 1);
        ui.Click(dlg, IDOK);
    });
    dlg.DoModal();
    // Mode 1 makes the individual switches count; in mode 2 the effects sound whatever their
    // switches say.
    g_User.SetSoundMode(1);
    EXPECT_EQ(g_User.IsSoundEffectOn(3), 1);
    EXPECT_EQ(g_User.IsSoundEffectOn(4), 0);
}

TEST_F(SoundSetupTest, EngineSwitchEnablesHighRevAndIdle) {
    g_User.SetSoundMode(1);
    g_User.DisableSoundEffect(2);
    CCustomSoundSetup dlg;
    ui.OnNextModal([&](CWnd&) {
        for (int id : {1364, 1365, 1385, 1386}) EXPECT_FALSE(DlgItemEnabled(dlg, id)) << id;
        ui.Click(dlg, 1210);
        for (int id : {1364, 1365, 1385, 1386}) EXPECT_TRUE(DlgItemEnabled(dlg, id)) << id;
        EXPECT_EQ(g_User.IsSoundEffectOn(2), 1);
        ui.Click(dlg, IDOK);
    });
    dlg.DoModal();
}

// The Test and Calibrate dialog plays the test sound while it is open, when the effects of
// the first two kinds sound, and unloads it when it closes.
TEST_F(SoundSetupTest, TheCalibrationDialogPlaysTheTestSoundWhileOpen) {
    const std::string path = g_System.GetDir(kDirSounds) + "\\sndtest.qtb";
    struct Case {
        int mode, effect1, effect2;
        bool sounds;
    };
    // Mode 2 sounds with both switches off, mode 1 needs at least one of the two on, and mode 0
    // stays silent even with both on.
    const Case cases[] = {{2, 0, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 1, false}};
    for (const Case& c : cases) {
        // Packs the case into one number for failure messages: mode 1 with effects 0 and 1 reads
        // 101.
        SCOPED_TRACE(c.mode * 100 + c.effect1 * 10 + c.effect2);
        g_User.SetSoundMode(c.mode);
        c.effect1 ? g_User.EnableSoundEffect(1) : g_User.DisableSoundEffect(1);
        c.effect2 ? g_User.EnableSoundEffect(2) : g_User.DisableSoundEffect(2);
        CCalibrateControls dlg;
        bool loaded = false, playing = false;
        ui.OnNextModal([&](CWnd&) {
            loaded = g_Sound.FileHandle(path) != nullptr;
            playing = g_Sound.SampleIsPlaying(CCalibrateControls::kTestSoundSample) != 0;
            ui.Click(dlg, IDOK);
        });
        dlg.DoModal();
        EXPECT_EQ(loaded, c.sounds);
        EXPECT_EQ(playing, c.sounds);
        EXPECT_EQ(g_Sound.FileHandle(path), nullptr);  // unloaded with the dialog
    }
}

}  // namespace
