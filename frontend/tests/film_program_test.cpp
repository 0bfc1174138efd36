// The game program plays a film through its own wiring (the film services over the flight
// screen), driven by the program's idle passes on the headless back end: the film's theater
// is drawn, not the plain view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/keyboard.h"
#include "core/game_clock.h"
#include "core/user.h"
#include "films/tests/film_test_util.h"
#include "flight/flight_scene.h"
#include "frontend/film_doc.h"
#include "frontend/flying_view.h"
#include "net/pkt_stream.h"
#include "render/scene_view.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/player_slots.h"
#include "screen/flight_frame.h"
#include "testsupport/scene_rig.h"
#include "testsupport/two_sided_mission.h"
#include "frontend/tests/program_rig.h"

namespace {

namespace fs = std::filesystem;

// A film over the airfield theater: a start, its theater (then `afterTheater`), a level run
// recorded every 20 ticks for `seconds`, then its end.
std::string FilmProgramAirfieldFilm(int seconds, const std::string& afterTheater = "") {
    // Recorded positions are the world's units / 16: west of the airfield.
    return filmtest::TheaterFilm(
        testsupport::kAirfieldX / 16 - 600, testsupport::kAirfieldY / 16, 128 * 150, seconds * 60,
        [](int32_t, FilmRecord& p) {
            p.position.values[0] = 4;
            p.position.values[6] = 300;
        },
        afterTheater);
}

struct FilmProgramFixture : ::testing::Test, ProgramRig {
    RoomSound sound;
    fs::path support;

    void SetUp() override {
        support = Support();
        const std::string odt = testsupport::WriteSmallTheater(support.string());
        ASSERT_FALSE(odt.empty());
        fs::rename(odt, support / "tertfeur.odt");
        ASSERT_TRUE(Start(sound));
    }
    void TearDown() override { Stop(); }
    static CFilmDoc* Film() { return dynamic_cast<CFilmDoc*>(g_pCurrentDoc); }
    // The projector's choice: the film is played from the offline front end.
    void PlayFilm(const std::string& bytes) {
        const fs::path films = fs::path(box.ProgramHost()) / "FILMS";
        fs::create_directories(films);
        const std::string path = box.Write("game/FILMS/run.cam", bytes);
        g_User.SetFilmToPlay(path);
        GetConfigDoc()->LeaveDocument(kDocFilm);
    }
};

TEST_F(FilmProgramFixture, TheFilmIsDrawnOverItsTheatersTerrain) {
    testsupport::WriteAirfieldTheater(support.string());
    fs::rename(support / testsupport::kAirfieldTerrain, support / "tertfeur.btf");
    PlayFilm(FilmProgramAirfieldFilm(10));
    ASSERT_TRUE(RunUntil([] { return Film() && Film()->state() == CFilmDoc::kPlaying; }, 20));
    EXPECT_TRUE(box.reports.empty());
    ASSERT_TRUE(FlightTerrainLoaded());
    // The flight palette is given for the film, whatever the front end showed before.
    EXPECT_EQ(g_ScreenPalette.count, 256);
    EXPECT_EQ(g_ScreenPalette.rgb[176][2], DefaultFlightPalette().rgb[176][2]);
    // The scene draws the terrain's blocks once the film shows, with the program's hooks.
    ASSERT_TRUE(RunUntil([] { return Film() && Film()->phase() == CFilmDoc::kShown; }, 400));
    g_SceneStats = SceneStats{};
    ASSERT_TRUE(RunUntil([] { return g_SceneStats.blocksDrawn > 0; }, 20))
        << g_SceneStats.entries << " entries, " << g_SceneStats.culled << " culled";
    EXPECT_NE(GetSceneHooks().objectType, nullptr);
    EXPECT_NE(GetSceneHooks().aircraftRecord, nullptr);
    // F9 with the controls taken: the recorded aircraft is followed, shown in a player slot
    // beside the released one; F9 again stops it.
    CFilmDoc* doc = Film();
    GetFlyingView()->SendMessage(WM_COMMAND, 32776, 0);
    Pass();
    EXPECT_FALSE(doc->player().FollowRecorded());
    doc->commands().DoFlightAction(0, 0, 64);
    GetFlyingView()->SendMessage(WM_COMMAND, 32776, 0);
    ASSERT_TRUE(RunUntil([] { return FindPlayerSlot(kPktRecordedPlayer) >= 0; }, 20));
    EXPECT_TRUE(doc->player().FollowRecorded());
    GetFlyingView()->SendMessage(WM_COMMAND, 32776, 0);
    Pass();
    EXPECT_FALSE(doc->player().FollowRecorded());
    EXPECT_LT(FindPlayerSlot(kPktRecordedPlayer), 0);
    // F9 with the controls back with the film: in the cockpit nothing, in the outside view
    // the next plane of the own side in range.
    doc->commands().DoFlightAction(0, 0, 64);
    Pass();
    ASSERT_FALSE(doc->commands().film.taken);
    ASSERT_NE(g_aircraft[0], nullptr);
    Aircraft wingman = *g_aircraft[0];
    wingman.fineX += 16 * 300;
    Aircraft* const held = g_aircraft[1];
    const int16_t count = g_numAircraft;
    g_aircraft[1] = &wingman;
    g_numAircraft = std::max<int16_t>(count, 2);
    g_viewedAircraft = 0;
    GetFlyingView()->SendMessage(WM_COMMAND, 32776, 0);
    EXPECT_EQ(g_viewedAircraft, 0);
    doc->commands().view.externalView = true;
    GetFlyingView()->SendMessage(WM_COMMAND, 32776, 0);
    EXPECT_EQ(g_viewedAircraft, 1);
    g_aircraft[1] = held;
    g_numAircraft = count;
    g_viewedAircraft = 0;
    doc->commands().view.externalView = false;
    // The terrain goes with the film.
    ASSERT_TRUE(RunUntil([] { return InFrontEnd(); }, 1200));
    EXPECT_FALSE(FlightTerrainLoaded());
}

// ESC on the film screen ends the film, also while a prompt has the keyboard fed from the
// film's key ring (the viewer's keys set aside).
TEST_F(FilmProgramFixture, EscapeEndsTheFilmEvenWhileAPromptHoldsTheKeyboard) {
    PlayFilm(FilmProgramAirfieldFilm(60, filmtest::FilmTextRecord(kFilmPrompt, 10, "Watch")));
    ASSERT_TRUE(RunUntil([] { return Film() && Film()->phase() == CFilmDoc::kShown; }, 400));
    ASSERT_TRUE(RunUntil([] { return KbdRingIdle() == 0; }, 200));
    GetFlyingView()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ASSERT_TRUE(RunUntil([] { return InFrontEnd(); }, 20));
    EXPECT_NE(KbdRingIdle(), 0);
}

// A film object gives the film view its colour state: 80 when placed, then -48 and 48 in
// turn every 20 ticks, standing at 48 once its blinking ends; freeing it (a clear record)
// leaves the state as it was.
TEST_F(FilmProgramFixture, AFilmObjectGivesTheFilmViewItsColourState) {
    PlayFilm(FilmProgramAirfieldFilm(6, filmtest::FilmObjectRecord(30, 1, 7) + filmtest::ClearFilmObjectsRecord(250)));
    ASSERT_TRUE(RunUntil([] { return Film() && Film()->state() == CFilmDoc::kPlaying; }, 20));
    CFilmDoc* doc = Film();
    ASSERT_NE(GetFlyingView(), nullptr);
    EXPECT_EQ(GetFlyingView()->filmColourState, 0);
    std::vector<int32_t> shown;  // each state the view took, in turn
    bool cleared = false;
    for (int i = 0; i < 1200 && Film() == doc && GetFlyingView(); ++i) {
        const int32_t state = GetFlyingView()->filmColourState;
        if (state != 0 && (shown.empty() || shown.back() != state)) shown.push_back(state);
        cleared = cleared || (shown.size() > 1 && !doc->player().Object(7).active);
        Pass();
    }
    EXPECT_TRUE(cleared);
    EXPECT_EQ(shown, (std::vector<int32_t>{80, -48, 48, -48, 48, -48, 48}));
}

TEST_F(FilmProgramFixture, ATheaterWithoutTerrainIsShownAsThePlainViewAndAnUnreadableOneEndsTheFilm) {
    // No terrain file: the film plays over the plain view.
    PlayFilm(FilmProgramAirfieldFilm(2));
    ASSERT_TRUE(RunUntil([] { return Film() && Film()->state() == CFilmDoc::kPlaying; }, 20));
    EXPECT_FALSE(FlightTerrainLoaded());
    ASSERT_TRUE(RunUntil([] { return InFrontEnd(); }, 1200));
    EXPECT_TRUE(box.reports.empty());
    // A terrain file that cannot be read: the film is not played over a broken world.
    box.Write("game/SUPPORT/tertfeur.btf", "not a terrain");
    PlayFilm(FilmProgramAirfieldFilm(2));
    ASSERT_TRUE(RunUntil([] { return InFrontEnd(); }, 40));
    EXPECT_FALSE(FlightTerrainLoaded());
    EXPECT_EQ(g_filmPlayback, 0);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, kFilmTheaterFailed);
}

}  // namespace
