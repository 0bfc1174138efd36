// The fades of a film on the hardware path: the film's services fade by the flight screen's
// curtain, as a flight's do.
#include <gtest/gtest.h>

#include "core/system.h"
#include "frontend/film_doc.h"
#include "frontend/flight_services.h"
#include "frontend/flying_view.h"
#include "frontend/screen_fade.h"
#include "platform/gfx/render_device.h"
#include "render/view_setup.h"
#include "screen/flight_frame.h"
#include "screen/tests/flight_screen_fixture.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/recording_device.h"

namespace {

class FilmCurtainTest : public FlightScreenTest {
protected:
    void TearDown() override {
        view.SetHardwareDevice(nullptr);
        g_Hardware3D = 0;
        FlightScreenTest::TearDown();
    }
    gfx::RecordingDevice device;
};

TEST_F(FilmCurtainTest, AFilmOnTheHardwarePathFadesByTheCurtain) {
    GameFilmServices film;
    GameFlightServices flight;
    g_Hardware3D = 1;
    EXPECT_FALSE(film.Hardware()) << "no hardware device: the palette fades";
    view.SetHardwareDevice(&device);
    EXPECT_TRUE(film.Hardware());
    EXPECT_EQ(film.Hardware(), flight.Hardware());
    const gfx::Rect all{0, 0, 640, 480};
    view.BltSurface(-1, -1, &all, &all, 5, CDDView::kBltFill);
    // Closing half way: a quarter of the height from either edge, black.
    film.CurtainClose(3000);
    film.CurtainFrame(1500);
    const gfx::Surface8* screen = view.GetSurface(-1);
    EXPECT_EQ(screen->Pixel(10, 119), 0);
    EXPECT_EQ(screen->Pixel(10, 120), 5);
    EXPECT_EQ(screen->Pixel(10, 360), 0);
    // Opening: closed at once over the frame just shown, and the frames under it get the
    // flight palette again (the fade to black left the page's black).
    view.BltSurface(-1, -1, &all, &all, 5, CDDView::kBltFill);
    g_PaletteGiven = 1;
    film.CurtainOpen(3000);
    screen = view.GetSurface(-1);
    EXPECT_EQ(screen->Pixel(320, 240), 0);
    EXPECT_EQ(g_PaletteGiven, 0);
}

TEST_F(FilmCurtainTest, ThePreflightPictureStaysInViewUntilTheScreenIsBlack) {
    testsupport::CoreSandbox box;
    box.Write("game/DIBS/preflt_0.dib", testsupport::WriteWindowsBmp(testsupport::TestImage(8, 6)));
    ASSERT_EQ(g_System.InitDirectories(), 1);
    CFlyingView flying;  // the flight screen's window, which shows the picture
    g_Hardware3D = 1;
    view.SetHardwareDevice(&device);
    GameFilmServices film;
    ASSERT_TRUE(film.ShowPicture("preflt_0.dib"));
    // The fade-out the film runs under its picture: the curtain's heartbeats present no page
    // over the picture.
    const int shown = presenter.shown;
    ScreenFade fade;
    fade.Start(film, true, 0);
    uint32_t ms = 0;
    while (!fade.Advance(film, 0, ms)) ms += 250;
    EXPECT_EQ(ms, ScreenFade::kCurtainMs);
    EXPECT_EQ(presenter.shown, shown);
    EXPECT_TRUE(flying.HasPicture());
    // Once it is taken away the curtain shows again: the fade-in opens over the pages.
    film.ClearPicture();
    EXPECT_FALSE(flying.HasPicture());
    fade.Start(film, false, 0);
    fade.Advance(film, 0, 1500);
    EXPECT_GT(presenter.shown, shown);
}

}  // namespace
