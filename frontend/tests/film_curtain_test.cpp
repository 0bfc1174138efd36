// The fades of a film on the hardware path: the film's services fade by the flight screen's
// curtain, as a flight's do.
#include <gtest/gtest.h>

#include "frontend/film_doc.h"
#include "frontend/flight_services.h"
#include "platform/gfx/render_device.h"
#include "render/view_setup.h"
#include "screen/flight_frame.h"
#include "screen/tests/flight_screen_fixture.h"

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

}  // namespace
