// The splash window: shown once while enabled and its picture exists, gone after its
// 750 ms timer or on a key or click, and made again by a later show.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/splash.h"
#include "testsupport/headless_ui.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/temp_dir.h"

namespace {

struct SplashFixture : ::testing::Test {
    testsupport::TempDir assets;
    HeadlessUi ui;
    void SetUp() override {
        testsupport::BmpImage img;
        img.width = 8;
        img.height = 6;
        img.colours.assign(256, {10, 20, 30});
        img.pixels.assign(48, 1);
        assets.Write("bitmap267.bmp", testsupport::WriteWindowsBmp(img));
        setenv("SKYREN_ASSETS_DIR", assets.path().c_str(), 1);
    }
    void TearDown() override {
        CSplashScreen::HideSplash();
        unsetenv("SKYREN_ASSETS_DIR");
    }
};

TEST_F(SplashFixture, ShownUntilItsTimerOrAPress) {
    CSplashScreen::EnableSplash(false);
    CSplashScreen::ShowSplash(nullptr);
    EXPECT_EQ(CSplashScreen::Current(), nullptr);
    CSplashScreen::EnableSplash(true);
    CSplashScreen::ShowSplash(nullptr);
    CSplashScreen* first = CSplashScreen::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(CSplashScreen::IsShown());
    CSplashScreen::ShowSplash(nullptr);  // the main frame asks again: still the same one
    EXPECT_EQ(CSplashScreen::Current(), first);
    ui.AdvanceTime(749);
    EXPECT_NE(CSplashScreen::Current(), nullptr);
    ui.AdvanceTime(1);
    EXPECT_EQ(CSplashScreen::Current(), nullptr);
    // A later show makes a new one; a key press hides it.
    CSplashScreen::ShowSplash(nullptr);
    ASSERT_NE(CSplashScreen::Current(), nullptr);
    CSplashScreen::PreTranslateAppMessage(WM_MOUSEMOVE);
    EXPECT_NE(CSplashScreen::Current(), nullptr);
    CSplashScreen::PreTranslateAppMessage(WM_KEYDOWN);
    EXPECT_EQ(CSplashScreen::Current(), nullptr);
}

}  // namespace
