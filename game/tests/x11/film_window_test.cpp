// The game program under a (virtual) X server plays a film: the Main Airfield's film
// projector asks for a film in the film folder, the film plays on the flight screen, seeks
// back to its film break, looks another way and ends back at the Main Airfield.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "films/tests/film_test_util.h"
#include "films/film_recorder.h"
#include "flight/flight_scene.h"
#include "frontend/film_doc.h"
#include "frontend/flying_doc.h"
#include "platform/base/files.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "platform/ui/wx_ui.h"
#include "screen/message_lines.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CFilmDoc* FilmDocument() { return dynamic_cast<CFilmDoc*>(g_pCurrentDoc); }

// Where the film starts (recorded positions are the world's units / 16): west of the
// airfield of the theater's terrain, at 600 m.
constexpr int32_t kFilmStartX = testsupport::kAirfieldX / 16 - 1500, kFilmStartY = testsupport::kAirfieldY / 16;

// A 20-second film over the theater: a start, then a climbing turn recorded every 20 ticks.
std::string TwentySecondFilm() {
    return filmtest::TheaterFilm(kFilmStartX, kFilmStartY, 128 * 600, 1200, [](int32_t time, FilmRecord& p) {
        p.position.values[0] = 40;
        p.position.values[1] = 10;
        p.position.values[2] = 2;
        p.position.values[3] = static_cast<int16_t>((time / 2) % 3600);
        p.position.values[5] = 50;
        p.position.values[6] = 300;
    });
}

// The colours of the 3D window's area (the top left 400 x 300 of the screen): two for the
// plain view, many where a scene is drawn.
int FilmWindowColours(const Png& png) {
    std::set<uint32_t> colours;
    for (int y = 20; y < std::min(300, png.H()); ++y)
        for (int x = 130; x < std::min(510, png.W()); ++x) colours.insert(png.At(x, y));
    return static_cast<int>(colours.size());
}

// Where the film document stands, for a failed wait.
std::string FilmDocumentState() {
    CFilmDoc* d = FilmDocument();
    if (!d) return "no film document";
    FilmPlayback& p = d->player();
    char text[200];
    std::snprintf(text, sizeof text, "state %d phase %d seconds %u interpolating %d paused %d released %d ended %d tick %u",
                  d->state(), static_cast<int>(d->phase()), p.FilmSeconds(g_gameTick), p.interpolating, p.paused,
                  p.ControlsReleased(), p.ended, g_gameTick);
    return text;
}

// The program run from a film's program folder (`game`) or from the build's own.
struct FilmWindow : room_window::ProgramWindowTest {
    testsupport::TempDir game;
};

TEST_F(FilmWindow, TheFilmProjectorPlaysAFilmAndComesBack) {
    ASSERT_TRUE(room_window::EnterFilmProgramFolder(windows, game));
    // Its terrain: the scene's airfield.
    const fs::path support = game.path() / "SUPPORT";
    testsupport::WriteAirfieldTheater(support.string());
    fs::rename(support / testsupport::kAirfieldTerrain, support / "tertfeur.btf");
    const std::string film = game.Write("FILMS/climb.cam", TwentySecondFilm()).string();
    ASSERT_TRUE(Start());

    // The projector asks for a gun-camera film in the film folder.
    ui.AnswerFileDialog(film);
    CMainAirfield::OnPlayFilm(0, 0, 0);
    ASSERT_FALSE(ui.FileDialogRequests().empty());
    const ui::FileDialogRequest& asked = ui.FileDialogRequests().back();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(fs::path(asked.initialDir), game.path() / "FILMS");
    EXPECT_NE(asked.filter.find("*.cam"), std::string::npos);

    ASSERT_TRUE(RunUntil(ui, [] { return FilmDocument() && FilmDocument()->state() == CFilmDoc::kPlaying; }));
    CFilmDoc* doc = FilmDocument();
    ASSERT_NE(GetFlyingView(), nullptr);
    // Eight seconds in, the film's aircraft comes to where the film put it (the pose is that
    // of the last frame drawn, which a loaded machine draws later).
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->player().FilmSeconds(g_gameTick) >= 8; }, 20000));
    EXPECT_TRUE(RunUntil(ui, [&] { return doc->player().pose.x > kFilmStartX + 7 * 60 * 2 - 100; }, 20000))
        << doc->player().pose.x;
    // The scene of the film's theater, not the plain view: the terrain is drawn.
    EXPECT_TRUE(FlightTerrainLoaded());
    const std::string playing = CapturePath("film_window_playing.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), playing, [](const std::string& path) {
        const Png png(path);
        return png.Ok() && png.W() >= 640 && png.Count(0) < png.W() * png.H() && FilmWindowColours(png) > 8;
    }));

    // Seek back: the film goes back to its film break at 0 seconds.
    doc->commands().DoFlightAction(0, 0, 59);
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->player().FilmSeconds(g_gameTick) < 2; }, 5000));
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->player().pose.x < kFilmStartX + 2 * 60 * 2 + 100; }, 2000));
    EXPECT_EQ(doc->player().SeekPointCount(), 1);
    // Another point of view: the view looks to the side.
    doc->commands().DoFlightAction(0, 0, 4);
    EXPECT_EQ(doc->commands().view.viewDirection, 1);
    ASSERT_TRUE(RunUntil(ui, [&] { return doc->player().FilmSeconds(g_gameTick) >= 3; }, 10000));
    const std::string side = CapturePath("film_window_after_seek.png");
    EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), side));

    // The film ends and the Main Airfield comes back.
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 40000));
    EXPECT_EQ(GetFlyingView(), nullptr);
    EXPECT_EQ(g_filmPlayback, 0);
}

// A film recorded in Instant Action with the camera key plays from the projector: the
// pre-flight picture of the sample art stands while the screen fades to black, then the
// flight fades in along the recorded track.
TEST_F(FilmWindow, AFilmOfInstantActionPlaysFromTheProjector) {
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=2\r\n"));
    CFlyingDoc* doc = FlyInstantAction(60);
    ASSERT_NE(doc, nullptr);
    // The camera key starts the film; twenty-four seconds of flight go into it (the pre-flight
    // picture and the fades take their part of it on a loaded machine).
    doc->commands().DoFlightAction(0, 0, 50);
    ASSERT_TRUE(g_Film.recording);
    const std::string film = platform::ToHostPath(g_Film.path);
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > start + 1440; }, 90000));
    // Back at the Main Airfield the film is offered for a name; it stays where it is.
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    doc->run().flightEndTime = g_gameTick + 30;
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 20000));
    ASSERT_FALSE(g_Film.recording);
    ASSERT_TRUE(fs::exists(film));

    // The projector plays it.
    ui.AnswerFileDialog(film);
    CMainAirfield::OnPlayFilm(0, 0, 0);
    ASSERT_TRUE(RunUntil(ui, [] { return FilmDocument() && FilmDocument()->state() == CFilmDoc::kPlaying; }));
    if (FilmDocument()->phase() == CFilmDoc::kFadeOut) {
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("film_window_preflight.png")));
    }
    // The document goes when the film ends: it is asked for afresh each time.
    ASSERT_TRUE(RunUntil(ui, [] { return !FilmDocument() || FilmDocument()->phase() == CFilmDoc::kShown; }, 20000))
        << FilmDocumentState();
    ASSERT_NE(FilmDocument(), nullptr);
    ASSERT_TRUE(RunUntil(ui, [] { return !FilmDocument() || FilmDocument()->player().FilmSeconds(g_gameTick) >= 3; },
                         20000));
    ASSERT_NE(FilmDocument(), nullptr);
    const std::string playing = CapturePath("film_window_instant_action.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), playing, [](const std::string& path) {
        const Png png(path);
        return png.Ok() && png.W() >= 640 && png.Count(0) < png.W() * png.H();
    }));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 90000));
    std::error_code ec;
    fs::remove(film, ec);
}

// The player's road through a film by keys: Ctrl+R films a stretch of Instant Action, the
// projector plays it back, and the real keys act on it as the film's help card says: P
// pauses (the film's clock stands), Shift+Period and Shift+Comma speed it up and slow it
// down, Ctrl+T takes the controls and Ctrl+F follows the recorded aircraft, Esc ends it.
TEST_F(FilmWindow, AFilmRecordedByKeysPausesSpeedsUpAndIsFollowedByKeys) {
    gameKeyBindings = true;
    ASSERT_TRUE(StartInBuildFolder("[Skyrend]\r\nWizard=0\r\nInstantActionMission=2\r\n"));
    const auto tap = [&](UINT vk) {
        ASSERT_TRUE(ui.KeyTo(vk, true));
        ui.Process(40);
        ASSERT_TRUE(ui.KeyTo(vk, false));
        ui.Process(40);
    };
    const auto with = [&](UINT modifier, UINT vk) {
        ASSERT_TRUE(ui.KeyTo(modifier, true));
        ui.Process(20);
        tap(vk);
        ASSERT_TRUE(ui.KeyTo(modifier, false));
        ui.Process(40);
    };
    CFlyingDoc* doc = FlyInstantAction(60);
    ASSERT_NE(doc, nullptr);
    with(VK_CONTROL, 'R');
    ASSERT_TRUE(RunUntil(ui, [] { return g_Film.recording; }, 5000));
    const std::string film = platform::ToHostPath(g_Film.path);
    // The camera says so in the flight's message area.
    const auto shown = [](const std::string& start) {
        for (int i = 0; i < 3; ++i)
            if (VisibleMessageLine(i).rfind(start, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(RunUntil(ui, [&] { return shown("Camera starts (file "); }, 5000))
        << VisibleMessageLine(0) << "|" << VisibleMessageLine(1) << "|" << VisibleMessageLine(2);
    const uint32_t start = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > start + 1500; }, 90000));
    // Esc leaves the flight; the film is offered for a name and stays where it is.
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 20000));
    ASSERT_FALSE(g_Film.recording);
    ASSERT_TRUE(fs::exists(film));

    ui.AnswerFileDialog(film);
    CMainAirfield::OnPlayFilm(0, 0, 0);
    ASSERT_TRUE(RunUntil(ui, [] { return FilmDocument() && FilmDocument()->phase() == CFilmDoc::kShown; }, 30000))
        << FilmDocumentState();
    CFilmDoc* playing = FilmDocument();
    FilmPlayback& p = playing->player();
    ASSERT_TRUE(RunUntil(ui, [&] { return FilmDocument() == playing && p.FilmSeconds(g_gameTick) >= 2; }, 20000))
        << FilmDocumentState();

    // P: the film stands; its clock does not move while the program runs on.
    tap('P');
    ASSERT_TRUE(RunUntil(ui, [&] { return p.paused; }, 5000)) << FilmDocumentState();
    const uint32_t pausedAt = p.FilmSeconds(g_gameTick);
    const int32_t pausedX = p.pose.x;
    // (The game's clock stands too: the program runs on for a while by the wall clock.)
    ui.Process(2500);
    EXPECT_TRUE(p.paused);
    EXPECT_EQ(p.FilmSeconds(g_gameTick), pausedAt);
    EXPECT_EQ(p.pose.x, pausedX);
    EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("film_keys_paused.png")));
    tap('P');
    ASSERT_TRUE(RunUntil(ui, [&] { return !p.paused; }, 5000)) << FilmDocumentState();

    // Shift+Period: twice as fast, on the game's clock too; Shift+Comma: back to normal.
    const auto clockRatio = [] {
        uint32_t num = 1, den = 1;
        GetTimeRatio(&num, &den);
        return den ? num / den : 0;
    };
    ASSERT_EQ(p.ratioNumerator / p.ratioDenominator, 1);
    with(VK_SHIFT, 0xBE);  // the period key
    ASSERT_TRUE(RunUntil(ui, [&] { return p.ratioNumerator / p.ratioDenominator == 2; }, 5000))
        << p.ratioNumerator << "/" << p.ratioDenominator;
    EXPECT_EQ(clockRatio(), 2u);
    with(VK_SHIFT, 0xBC);  // the comma key
    ASSERT_TRUE(RunUntil(ui, [&] { return p.ratioNumerator / p.ratioDenominator == 1; }, 5000))
        << p.ratioNumerator << "/" << p.ratioDenominator;
    EXPECT_EQ(clockRatio(), 1u);

    // Ctrl+T takes the controls, Ctrl+F follows the recorded aircraft.
    with(VK_CONTROL, 'T');
    ASSERT_TRUE(RunUntil(ui, [&] { return p.ControlsReleased(); }, 5000)) << FilmDocumentState();
    with(VK_CONTROL, 'F');
    ASSERT_TRUE(RunUntil(ui, [&] { return p.FollowRecorded(); }, 5000)) << FilmDocumentState();
    EXPECT_TRUE(playing->commands().followMode);
    const uint32_t following = g_gameTick;
    ASSERT_TRUE(RunUntil(ui, [&] { return FilmDocument() != playing || g_gameTick > following + 120; }, 20000));
    ASSERT_EQ(FilmDocument(), playing) << "the film ended before it was followed";
    EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("film_keys_following.png")));
    // Ctrl+F again lets the recorded aircraft go, Esc ends the film.
    with(VK_CONTROL, 'F');
    ASSERT_TRUE(RunUntil(ui, [&] { return !p.FollowRecorded(); }, 5000)) << FilmDocumentState();
    ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
    ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield"); }, 30000)) << FilmDocumentState();
    EXPECT_EQ(g_filmPlayback, 0);
    std::error_code ec;
    fs::remove(film, ec);
}

// A film the game cannot play (an old version, a head with no records after it, a head
// over damaged records) gives one message box, shown with its modal loop running, and the
// Main Airfield comes back.
TEST_F(FilmWindow, AFilmThatCannotBePlayedGivesOneMessageAndComesBack) {
    ASSERT_TRUE(room_window::EnterFilmProgramFolder(windows, game));
    const std::string full = TwentySecondFilm();
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"old.cam", "SR FILM@&" + full.substr(9), kFilmOutOfDate},
        {"truncated.cam", full.substr(0, 10), nullptr},
        {"damaged.cam", full.substr(0, 10) + std::string(60, '\x7f') + full.substr(70), nullptr},
    };
    ASSERT_TRUE(Start());
    ui.AnswerMessageBoxesShown(IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxes = ui.MessageBoxTexts().size();
        ui.AnswerFileDialog(game.Write(std::string("FILMS/") + c.name, c.bytes).string());
        CMainAirfield::OnPlayFilm(0, 0, 0);
        ASSERT_TRUE(RunUntil(ui, [&] { return ui.MessageBoxTexts().size() > boxes; }, 20000));
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Main Airfield") && !FilmDocument(); }, 20000));
        ui.Process(300);
        ASSERT_EQ(ui.MessageBoxTexts().size(), boxes + 1) << ui.MessageBoxTexts().back();
        if (c.message) {
            EXPECT_EQ(ui.MessageBoxTexts().back(), c.message);
        }
        EXPECT_EQ(g_filmPlayback, 0);
    }
}

}  // namespace
