#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "films/tests/film_test_util.h"
#include "frontend/film_doc.h"
#include "sim/model/flight_model.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/flight_rig.h"
#include "testsupport/temp_dir.h"

namespace {

struct FakeFilmServices : FilmDocServices {
    uint32_t volume = 77;
    std::vector<uint32_t> volumeSet;
    bool display = true;
    bool theater = true;
    int shutdowns = 0, frames = 0;
    std::vector<std::string> boxes;
    uint32_t DigitalVolume() override { return volume; }
    void SetDigitalVolume(uint32_t v) override { volumeSet.push_back(v); }
    bool Start3D() override { return display; }
    void Shutdown3D() override { ++shutdowns; }
    void DrawFrame() override { ++frames; }
    void ShowMessageBox(const std::string& t) override { boxes.push_back(t); }
    bool LoadTheater(const FilmRecord::Theater&) override { return theater; }
    std::vector<std::string> sounds;  // "start N", "event N", "guns", "stop"
    void StartSounds(int type) override { sounds.push_back("start " + std::to_string(type)); }
    void StopSounds() override { sounds.push_back("stop"); }
    void SoundEvent(int e) override { sounds.push_back("event " + std::to_string(e)); }
    void GunSound() override { sounds.push_back("guns"); }
    // The film's own aircraft, as the program's flight world makes it.
    void ResetFlightWorld(int type, int station, uint32_t) override {
        g_curPlaneType = static_cast<int16_t>(type);
        g_curCountry = 1;
        g_curStation = static_cast<int16_t>(station);
        CreatePlaneSlot(0, 0, 1);
        g_numAircraft = 1;
    }
};

// A film of a start, its stream mode and theater records, and an end `length` ticks later:
// no position record, so the player never interpolates.
std::string ShortFilm(char versionChar = kFilmCurrentVersionChar, int32_t length = 100,
                      const std::vector<std::unique_ptr<FilmRecord>>& between = {}) {
    using namespace filmtest;
    std::string bytes = std::string(kFilmMagic) + versionChar + kFilmRevisionChar;
    auto s = NewRecord(kFilmStart);
    s->start.aircraftType = 3;
    bytes += Encode(s.get());
    auto m = NewRecord(kFilmStreamMode);
    bytes += Encode(m.get());
    auto t = NewRecord(kFilmTheater);
    std::snprintf(t->theater.terrain, sizeof t->theater.terrain, "%s", "SMALL.BTF");
    std::snprintf(t->theater.objects, sizeof t->theater.objects, "%s", "SMALL.ODT");
    bytes += Encode(t.get());
    for (const auto& r : between) bytes += Encode(r.get());
    auto e = NewRecord(kFilmEnd, length);
    return bytes + Encode(e.get());
}

struct FilmDocFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    FlightRig rig;
    testsupport::TempDir dir;
    FakeFilmServices svc;
    uint32_t tick = 5000;
    void SetUp() override {
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        SetFilmDocServices(&svc);
    }
    void TearDown() override { SetFilmDocServices(nullptr); }
    std::unique_ptr<CFilmDoc> Make(const std::string& film) {
        g_User.SetFilmToPlay(dir.Write("f.cam", film).string());
        auto doc = std::make_unique<CFilmDoc>();
        doc->gameClock = [this] { return ++tick; };
        return doc;
    }
    // Heartbeats until the film has ended (at most n).
    int Run(CFilmDoc& doc, int n = 10000) {
        int i = 0;
        while (i < n && doc.state() != CFilmDoc::kEnded) {
            doc.Heartbeat();
            ++i;
        }
        return i;
    }
};

}  // namespace

// A film that cannot be played is refused with a message: the document reports failure
// and asks for the offline front end.
TEST_F(FilmDocFixture, AFilmThatCannotBePlayedIsRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* box;
    } cases[] = {
        {"version 7", ShortFilm('&'), kFilmOutOfDate},
        {"no film", "hello", kFilmNotAFilm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        svc.boxes.clear();
        g_System.SetNextDocument(kDocFilm);
        auto doc = Make(c.bytes);
        EXPECT_FALSE(doc->OnNewDocument());
        ASSERT_EQ(svc.boxes.size(), 1u);
        EXPECT_EQ(svc.boxes[0], c.box);
        EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
        EXPECT_TRUE(svc.volumeSet.empty());  // never muted
    }
}

// The start is silent; the volume comes back when playback begins and stays when the film
// ends, though this film has no position record to interpolate.
TEST_F(FilmDocFixture, VolumeComesBackWhenTheFilmStartsAndEnds) {
    auto doc = Make(ShortFilm());
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(svc.volumeSet, (std::vector<uint32_t>{0}));
    doc->Heartbeat();
    EXPECT_EQ(doc->state(), CFilmDoc::kPlaying);
    EXPECT_EQ(svc.volumeSet, (std::vector<uint32_t>{0, 77}));
    EXPECT_LT(Run(*doc), 500);
    EXPECT_EQ(svc.volumeSet.back(), 77u);
    EXPECT_GT(svc.frames, 50);
    EXPECT_EQ(svc.shutdowns, 1);
    EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
}

// A display that does not start, or a theater that does not load, ends the film at once
// with a message, the volume given back and the front end asked for.
TEST_F(FilmDocFixture, ADisplayOrTheaterFailureEndsTheFilm) {
    struct Case {
        bool display, theater;
        const char* box;
    } cases[] = {{false, true, kFilmDisplayFailed}, {true, false, kFilmTheaterFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        svc = FakeFilmServices{};
        svc.display = c.display;
        svc.theater = c.theater;
        auto doc = Make(ShortFilm());
        ASSERT_TRUE(doc->OnNewDocument());
        doc->Heartbeat();
        EXPECT_EQ(doc->state(), CFilmDoc::kEnded);
        EXPECT_EQ(svc.frames, 0);
        ASSERT_EQ(svc.boxes.size(), 1u);
        EXPECT_EQ(svc.boxes[0], c.box);
        EXPECT_EQ(svc.volumeSet.back(), 77u);
        EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
    }
}

// The playback keys reach the player through the flight commands: pause stops the film's
// clock, the time text follows the film seconds.
TEST_F(FilmDocFixture, PauseCommandHoldsTheFilm) {
    auto doc = Make(ShortFilm('*', 600));
    ASSERT_TRUE(doc->OnNewDocument());
    doc->Heartbeat();
    doc->commands().DoFlightAction(0, 0, 54);
    for (int i = 0; i < 1000; ++i) doc->Heartbeat();
    EXPECT_TRUE(doc->player().paused);
    EXPECT_EQ(doc->state(), CFilmDoc::kPlaying);
    doc->commands().DoFlightAction(0, 0, 54);
    EXPECT_LT(Run(*doc), 700);
    EXPECT_EQ(CFilmDoc::FilmTimeText(75, false), "Time:   1:15");
    EXPECT_EQ(CFilmDoc::FilmTimeText(3599, true), "Seek:   59:59");
}

// The film's sounds: the own type's flight sound at the start, every recorded sound event,
// the guns once per burst however many gunfire records it has, and the release at the end.
TEST_F(FilmDocFixture, SoundsOfTheFilmArePlayed) {
    using namespace filmtest;
    std::vector<std::unique_ptr<FilmRecord>> rs;
    auto sound = [&](int32_t time, int16_t value) {
        auto r = NewRecord(kFilmSound, time);
        r->value = value;
        rs.push_back(std::move(r));
    };
    sound(10, 10);
    sound(12, 0);   // not a sound event
    sound(14, 12);  // nor this
    for (int32_t t : {20, 21, 22, 40}) rs.push_back(NewRecord(kFilmGunfire, t));
    sound(50, 1);
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 100, rs));
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_LT(Run(*doc), 500);
    EXPECT_EQ(svc.sounds, (std::vector<std::string>{"start 2", "event 10", "guns", "guns", "event 1", "stop"}));
}
