// The help card in film playback: under the (virtual) X server F1 on the film screen shows
// the film's help card over the 3D window, and F1 again puts it away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game_clock.h"
#include "core/user.h"
#include "films/tests/film_test_util.h"
#include "frontend/film_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "platform/base/files.h"
#include "platform/ui/wx_ui.h"
#include "screen/help_image.h"
#include "screen/screen_layout.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CFilmDoc* HelpFilmDocument() { return dynamic_cast<CFilmDoc*>(g_pCurrentDoc); }

// A 30-second film of a level flight over the theater's object data.
std::string HelpFilm() {
    return filmtest::TheaterFilm(160000, 160000, 128 * 600, 1800, [](int32_t, FilmRecord& p) {
        p.position.values[0] = 40;
        p.position.values[5] = 50;
        p.position.values[6] = 300;
    });
}

// Pixels of the help card's buff (the card colour the flight palette takes without cockpit
// art) in the small 3D window of 640 x 480 (400 x 300 at 120, 10).
int CardPixels(const Png& png) {
    int n = 0;
    for (int y = 10; y < 310 && y < png.H(); ++y)
        for (int x = 120; x < 520 && x < png.W(); ++x) {
            const uint32_t c = png.At(x, y);
            const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
            n += std::abs(r - 236) < 8 && std::abs(g - 232) < 8 && std::abs(b - 214) < 8;
        }
    return n;
}

struct FilmHelpWindow : room_window::ProgramWindowTest {
    testsupport::TempDir game;
};

TEST_F(FilmHelpWindow, F1ShowsTheFilmHelpCardAndF1AgainPutsItAway) {
    // The help cards as the build draws them.
    ASSERT_TRUE(room_window::EnterFilmProgramFolder(windows, game, {"filmhlp0.bin", "filmhlp1.bin", "filmhlp2.bin"}));
    const std::string film = game.Write("FILMS/level.cam", HelpFilm()).string();
    ASSERT_TRUE(Start());
    ui.AnswerFileDialog(film);
    CMainAirfield::OnPlayFilm(0, 0, 0);
    ASSERT_TRUE(RunUntil(ui, [] { return HelpFilmDocument() && HelpFilmDocument()->state() == CFilmDoc::kPlaying; }));
    CFilmDoc* doc = HelpFilmDocument();
    ASSERT_NE(GetFlyingView(), nullptr);
    // Past the fades: the film's picture is on the screen.
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFilmDoc::kShown && doc->player().FilmSeconds(g_gameTick) >= 2; },
                         20000));
    EXPECT_EQ(g_HelpImageShown, 0);
    // F1 through the window layer: the film's help card over the 3D window.
    ASSERT_TRUE(ui.PressKey(VK_F1));
    ASSERT_TRUE(RunUntil(ui, [] { return g_HelpImageShown == 1; }, 5000));
    EXPECT_EQ(g_HelpImageIndex, 1);
    const std::string shot = CapturePath("film_help_window_card.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), shot, [](const std::string& path) {
        const Png png(path);
        return png.Ok() && CardPixels(png) > 400 * 300 / 3;
    }));
    // F1 again: the card goes and the film shows again.
    ASSERT_TRUE(ui.PressKey(VK_F1));
    ASSERT_TRUE(RunUntil(ui, [] { return g_HelpImageShown == 0; }, 5000));
    const std::string after = CapturePath("film_help_window_after.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), after, [](const std::string& path) {
        const Png png(path);
        return png.Ok() && CardPixels(png) < 400 * 300 / 10;
    }));
    // The film ends and the Main Airfield comes back.
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 60000));
}

}  // namespace
