// The status window as a real window: it stands painted on the screen as soon as it is
// made, before the work it announces starts (the caller waits without handling messages).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/status_window.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"

namespace {

// The screen's middle, where a window without an owner is centred.
bool StatusScreenMiddle(const std::string& display, const std::string& name, std::string* path) {
    *path = CapturePath(name);
    return CaptureScreenRect(display, 1280 / 2 - 200, 1024 / 2 - 60, 400, 120, *path);
}

int StatusDifferingPixels(const Png& a, const Png& b) {
    int n = 0;
    for (int y = 0; y < a.H() && y < b.H(); ++y)
        for (int x = 0; x < a.W() && x < b.W(); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

}  // namespace

TEST(StatusWindowWindow, StandsPaintedBeforeTheWorkStarts) {
    const char* shown = std::getenv("DISPLAY");
    const std::string display = shown ? shown : "";  // the sandbox hides it from the program
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;
    ui.Process(200);
    std::string before, during, after;
    ASSERT_TRUE(StatusScreenMiddle(display, "status_window_before.png", &before));
    {
        const StatusWindowScope status(6004);
        // No message handled from here: what is on the screen is what the player sees while
        // the work runs.
        ASSERT_TRUE(StatusScreenMiddle(display, "status_window_during.png", &during));
        EXPECT_TRUE(StatusWindows().open);
        EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
    }
    EXPECT_FALSE(StatusWindows().open);
    ui.Process(300);
    ASSERT_TRUE(StatusScreenMiddle(display, "status_window_after.png", &after));
    const Png pBefore(before), pDuring(during), pAfter(after);
    ASSERT_TRUE(pBefore.Ok() && pDuring.Ok() && pAfter.Ok());
    // The window covers the middle while it stands, and is gone afterwards.
    EXPECT_GT(StatusDifferingPixels(pBefore, pDuring), 400 * 120 / 4);
    EXPECT_LT(StatusDifferingPixels(pBefore, pAfter), 400 * 120 / 100);
}
