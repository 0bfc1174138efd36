#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "controls/keyboard.h"
#include "films/tests/film_test_util.h"
#include "films/film_flight.h"
#include "films/film_recorder.h"
#include "frontend/film_doc.h"
#include "frontend/flight_services.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "platform/base/files.h"
#include "platform/base/mmtime.h"
#include "sim/model/player_slots.h"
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
    std::vector<std::string> messages;
    void Message(const std::string& t) override { messages.push_back(t); }
    uint32_t* clock = nullptr;  // moved on by `loadTicks` while a theater loads
    uint32_t loadTicks = 0;
    bool LoadTheater(const FilmRecord::Theater&) override {
        if (clock) *clock += loadTicks;
        return theater;
    }
    std::vector<std::string> sounds;  // "start N", "event N", "guns", "stop"
    void StartSounds(int type) override { sounds.push_back("start " + std::to_string(type)); }
    void StopSounds() override { sounds.push_back("stop"); }
    void SoundEvent(int e) override { sounds.push_back("event " + std::to_string(e)); }
    void GunSound() override { sounds.push_back("guns"); }
    // The pictures asked for (those in `missing` cannot be shown), the fade steps
    // ("out N" / "in N") and "clear" when the picture goes.
    std::vector<std::string> pictures, missing, fades;
    bool ShowPicture(const std::string& name) override {
        pictures.push_back(name);
        return std::find(missing.begin(), missing.end(), name) == missing.end();
    }
    void ClearPicture() override { fades.push_back("clear"); }
    void FadeScreenPalette(int percent, bool out) override {
        fades.push_back((out ? "out " : "in ") + std::to_string(percent));
    }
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
                      const std::vector<std::unique_ptr<FilmRecord>>& between = {}, const std::string& rawBetween = "") {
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
    bytes += rawBetween;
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
// A theater that takes twenty seconds to load costs the film nothing: its clock starts
// once the world is ready, and the film plays its whole length.
TEST_F(FilmDocFixture, TheFilmClockStartsOnceTheTheaterIsLoaded) {
    svc.clock = &tick;
    svc.loadTicks = 1200;
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 300));
    ASSERT_TRUE(doc->OnNewDocument());
    doc->Heartbeat();
    ASSERT_EQ(doc->state(), CFilmDoc::kPlaying);
    EXPECT_EQ(doc->player().FilmSeconds(tick), 0u);
    const uint32_t start = tick;
    Run(*doc);
    EXPECT_EQ(doc->state(), CFilmDoc::kEnded);
    EXPECT_GE(tick - start, 300u);
}

// The film resets the game clock as it starts: a clock left stopped by a paused flight
// does not hold the film in its fade-out.
TEST_F(FilmDocFixture, AClockLeftPausedDoesNotHoldTheFadeOut) {
    uint32_t now = 1000;
    platform::SetMillisecondSource([&] { return now; });
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 3000));
    doc->gameClock = [] { return UpdateGameClock(); };
    SetClockPaused(1);
    ASSERT_TRUE(doc->OnNewDocument());
    for (int i = 0; i < 200 && doc->phase() == CFilmDoc::kFadeOut; ++i) {
        now += 17;
        doc->Heartbeat();
    }
    EXPECT_NE(doc->phase(), CFilmDoc::kFadeOut);
    platform::SetMillisecondSource({});
    SetClockPaused(0);
}

// A film ended while it stands paused leaves the game clock running.
TEST_F(FilmDocFixture, EndingAPausedFilmLetsTheClockRun) {
    uint32_t now = 1000;
    platform::SetMillisecondSource([&] { return now; });
    auto doc = Make(ShortFilm('*', 600));
    doc->gameClock = [] { return UpdateGameClock(); };
    ASSERT_TRUE(doc->OnNewDocument());
    for (int i = 0; i < 20; ++i) {
        now += 17;
        doc->Heartbeat();
    }
    doc->commands().DoFlightAction(0, 0, 54);
    for (int i = 0; i < 20; ++i) {
        now += 17;
        doc->Heartbeat();
    }
    ASSERT_TRUE(doc->player().paused);
    const uint32_t held = UpdateGameClock();
    now += 1000;
    ASSERT_EQ(UpdateGameClock(), held);
    // The camera key ends a film.
    doc->commands().DoFlightAction(0, 0, 50);
    for (int i = 0; i < 400 && doc->state() != CFilmDoc::kEnded; ++i) {
        now += 17;
        doc->Heartbeat();
    }
    ASSERT_EQ(doc->state(), CFilmDoc::kEnded);
    const uint32_t ended = UpdateGameClock();
    now += 1000;
    EXPECT_GE(UpdateGameClock(), ended + 50);
    platform::SetMillisecondSource({});
}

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

// The take-over command (64) releases the controls of the film's aircraft to the player; a
// film break takes them back (the flight commands lock them) and the throttle recorded
// meanwhile reaches the aircraft.
TEST_F(FilmDocFixture, TheTakeOverCommandReleasesTheControlsAndAFilmBreakLocksThem) {
    std::vector<std::unique_ptr<FilmRecord>> between;
    between.push_back(filmtest::NewRecord(kFilmThrottle, 500));
    between.back()->value = 90;
    between.push_back(filmtest::NewRecord(kFilmStart, 500));  // applied right after the throttle
    between.back()->start.aircraftType = 3;
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 900, between));
    ASSERT_TRUE(doc->OnNewDocument());
    // Past the fade-out: the film plays (its first start record taken).
    for (int i = 0; i < 200 && (doc->state() != CFilmDoc::kPlaying || doc->phase() == CFilmDoc::kFadeOut); ++i)
        doc->Heartbeat();
    for (int i = 0; i < 5; ++i) doc->Heartbeat();
    ASSERT_EQ(doc->state(), CFilmDoc::kPlaying);
    ASSERT_NE(g_pOwnAircraft, nullptr);
    g_pOwnAircraft->throttleLever = 10;
    doc->commands().DoFlightAction(0, 0, 64);
    ASSERT_TRUE(doc->commands().film.taken);
    int beats = 0;
    doc->Heartbeat();
    ASSERT_TRUE(doc->player().ControlsReleased());
    EXPECT_EQ(doc->state(), CFilmDoc::kPlaying);
    while (beats < 2000 && doc->commands().film.taken && doc->state() == CFilmDoc::kPlaying) {
        doc->Heartbeat();
        ++beats;
    }
    EXPECT_FALSE(doc->commands().film.taken);
    EXPECT_FALSE(doc->player().ControlsReleased());
    EXPECT_EQ(g_pOwnAircraft->throttleLever, 90);
}

// The follow command (65), while the controls are released, shows the recorded aircraft
// as another aircraft where the film has it; given again it stops, and the aircraft goes.
TEST_F(FilmDocFixture, TheFollowCommandShowsTheRecordedAircraftBesideTheReleasedOne) {
    std::vector<std::unique_ptr<FilmRecord>> between;
    for (int32_t t = 20; t <= 880; t += 20) {
        between.push_back(filmtest::NewRecord(kFilmPosition, t));
        between.back()->position.aircraftType = 3;
        between.back()->position.values[0] = 40;
        between.back()->position.values[3] = 450;
    }
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 900, between));
    ASSERT_TRUE(doc->OnNewDocument());
    for (int i = 0; i < 400 && (doc->state() != CFilmDoc::kPlaying || doc->phase() != CFilmDoc::kShown); ++i)
        doc->Heartbeat();
    ASSERT_EQ(doc->phase(), CFilmDoc::kShown);
    auto recordedSlot = [] {
        const int i = FindPlayerSlot(kPktRecordedPlayer);
        return i >= 0 && g_PlayerSlots[static_cast<size_t>(i)].active ? &g_PlayerSlots[static_cast<size_t>(i)] : nullptr;
    };
    // Not released: following is refused.
    doc->commands().DoFlightAction(0, 0, 65);
    for (int i = 0; i < 30; ++i) doc->Heartbeat();
    EXPECT_FALSE(doc->player().FollowRecorded());
    EXPECT_EQ(recordedSlot(), nullptr);
    doc->commands().DoFlightAction(0, 0, 64);
    doc->commands().DoFlightAction(0, 0, 65);
    for (int i = 0; i < 30; ++i) doc->Heartbeat();
    ASSERT_TRUE(doc->player().FollowRecorded());
    const PlayerSlot* s = recordedSlot();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 2);
    EXPECT_EQ(s->reportedX, doc->player().recordedX * 16);
    EXPECT_EQ(s->reportedHeading, 450);
    // It moves on with the film's records.
    const int32_t before = s->reportedX;
    for (int i = 0; i < 45; ++i) doc->Heartbeat();
    EXPECT_GE(s->reportedX, before + 2 * 40 * 16);
    doc->commands().DoFlightAction(0, 0, 65);
    doc->Heartbeat();
    EXPECT_FALSE(doc->player().FollowRecorded());
    EXPECT_EQ(recordedSlot(), nullptr);
    Run(*doc);
}

// The flight keyboard of the program, keeping the key numbers it hands to the commands.
struct KeptKeys : FlightViewKeyboard {
    std::vector<int> scans;
    bool NextKey(int* ch, int* scan) override {
        FlightViewKeyboard::NextKey(ch, scan);
        scans.push_back(*scan);
        return true;
    }
};
struct KeyedFilmServices : FakeFilmServices {
    KeptKeys keys;
    FlightKeyboard* Keyboard() override { return &keys; }
};

// A prompt shows its lines and hands the keyboard to the film's key ring: a key the viewer
// types meanwhile is set aside, the film's keys (only those of the view and playback
// commands) are read, and a key with feed mode 0 gives the keyboard back. The ring goes
// with the film.
TEST_F(FilmDocFixture, APromptFeedsTheKeyboardFromTheFilmsKeyRing) {
    KeyedFilmServices keyed;
    SetFilmDocServices(&keyed);
    KbdResetAll();
    const std::string raw = filmtest::FilmTextRecord(kFilmPrompt, 40, "Watch the\\nturn") +
                            filmtest::FilmKeyRecord(60, 0x1D, 1) +  // Ctrl: not a film's key
                            filmtest::FilmKeyRecord(70, 0x19, 1) +  // P pressed
                            filmtest::FilmKeyRecord(80, 0x99, 0);   // P released, feed mode 0
    auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 400, {}, raw));
    ASSERT_TRUE(doc->OnNewDocument());
    for (int i = 0; i < 400 && keyed.messages.empty(); ++i) doc->Heartbeat();
    EXPECT_EQ(keyed.messages, (std::vector<std::string>{"Watch the", "turn"}));
    EXPECT_EQ(KbdRingIdle(), 0);
    g_Keyboard.AddKey(0x1E, 2);  // the viewer's A
    for (int i = 0; i < 400 && keyed.keys.scans.size() < 2; ++i) doc->Heartbeat();
    EXPECT_EQ(keyed.keys.scans, (std::vector<int>{0x19, 0}));
    EXPECT_EQ(g_Keyboard.GetCount(), 0);
    EXPECT_NE(KbdRingIdle(), 0);
    // A prompt that the film leaves in force goes with it.
    KbdSetRingMode(1);
    Run(*doc);
    EXPECT_NE(KbdRingIdle(), 0);
    SetFilmDocServices(&svc);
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

// The pre-flight pictures: ten drawn by the seeded random numbers, the common one when the
// drawn one cannot be shown.
TEST(FilmDocPicture, PreflightPictureNames) {
    struct Case {
        int r;
        const char* name;
    } cases[] = {{0, "preflta0.dib"}, {4, "preflte0.dib"}, {9, "prefltj0.dib"}, {-1, "preflt_0.dib"}, {10, "preflt_0.dib"}};
    for (const Case& c : cases) EXPECT_EQ(CFilmDoc::PreflightPictureName(c.r), c.name) << c.r;
}

TEST_F(FilmDocFixture, APreflightPictureThatCannotBeShownGivesWayToTheCommonOne) {
    for (bool drawnMissing : {false, true}) {
        SCOPED_TRACE(drawnMissing);
        svc = FakeFilmServices{};
        if (drawnMissing)
            for (int r = 0; r < 10; ++r) svc.missing.push_back(CFilmDoc::PreflightPictureName(r));
        auto doc = Make(ShortFilm());
        ASSERT_TRUE(doc->OnNewDocument());
        doc->Heartbeat();
        ASSERT_EQ(svc.pictures.size(), drawnMissing ? 2u : 1u);
        EXPECT_EQ(svc.pictures[0].size(), 12u);
        EXPECT_EQ(svc.pictures[0].substr(0, 6), "preflt");
        EXPECT_TRUE(svc.pictures[0][6] >= 'a' && svc.pictures[0][6] <= 'j') << svc.pictures[0];
        EXPECT_EQ(svc.pictures[0].substr(7), "0.dib");
        if (drawnMissing) { EXPECT_EQ(svc.pictures[1], "preflt_0.dib"); }
    }
}

// The fades: 21 steps to black, one a tick, under the pre-flight picture, which then goes;
// the flight fades in over 21 steps once the player interpolates the own aircraft, while
// the film stands. A film without positions stays dark to its end.
TEST_F(FilmDocFixture, TheFilmFadesOutAtItsStartAndInAtTheFirstInterpolatedFrame) {
    std::vector<std::string> out, in;
    for (int p = 0; p <= 100; p += 5) out.push_back("out " + std::to_string(p)), in.push_back("in " + std::to_string(p));
    using namespace filmtest;
    std::vector<std::unique_ptr<FilmRecord>> positions;
    for (int32_t t : {40, 60, 80}) {
        auto r = NewRecord(kFilmPosition, t);
        r->position.aircraftType = 3;
        r->position.values[0] = 10;
        positions.push_back(std::move(r));
    }
    for (bool withPositions : {false, true}) {
        SCOPED_TRACE(withPositions);
        svc = FakeFilmServices{};
        const std::vector<std::unique_ptr<FilmRecord>> none;
        auto doc = Make(ShortFilm(kFilmCurrentVersionChar, 400, withPositions ? positions : none));
        ASSERT_TRUE(doc->OnNewDocument());
        doc->Heartbeat();
        EXPECT_EQ(doc->phase(), CFilmDoc::kFadeOut);
        for (int i = 0; i < 20; ++i) doc->Heartbeat();
        EXPECT_EQ(svc.fades, std::vector<std::string>(out.begin(), out.end() - 1));  // the picture stands
        doc->Heartbeat();
        std::vector<std::string> blacked = out;
        blacked.push_back("clear");
        EXPECT_EQ(svc.fades, blacked);
        EXPECT_EQ(doc->phase(), CFilmDoc::kFadeInPending);
        // Up to the first position record (tick 40 of the film) the screen stays dark.
        for (int i = 0; i < 10; ++i) doc->Heartbeat();
        EXPECT_EQ(doc->phase(), CFilmDoc::kFadeInPending);
        Run(*doc);
        std::vector<std::string> expected = out;
        expected.push_back("clear");
        if (withPositions) expected.insert(expected.end(), in.begin(), in.end());
        EXPECT_EQ(doc->phase(), withPositions ? CFilmDoc::kShown : CFilmDoc::kFadeInPending);
        expected.push_back("clear");  // the end takes away a picture that may stand
        EXPECT_EQ(svc.fades, expected);
    }
}

namespace {

// The other player of a head-to-head flight: a straight, climbing line (fine units per tick).
constexpr int32_t kOtherX0 = 160000, kOtherY0 = 80000, kOtherZ0 = 32000;
constexpr int32_t kOtherVx = 40, kOtherVy = -16, kOtherVz = 2;
int32_t OtherX(uint32_t t) { return kOtherX0 + kOtherVx * static_cast<int32_t>(t); }
int32_t OtherY(uint32_t t) { return kOtherY0 + kOtherVy * static_cast<int32_t>(t); }

// The other player's line at tick t, as its link sends it (ESC-framed).
std::string OtherPlayersLine(uint32_t t) {
    g_gameTick = t;
    PktBeginFrame();
    PktPutOwnStateRecord({0, 0x3, 0, 0});
    PktPutSeparator();
    PktPutObjectState(1, 3 + 1, 5, OtherX(t), OtherY(t), kOtherZ0 + kOtherVz * static_cast<int32_t>(t), 900, 0, 0,
                      1 | 4, 0, kOtherVx * 60, kOtherVy * 60, kOtherVz * 60);
    const int32_t n = PktEndFrame(static_cast<int>(t / 15 % 85), 0, t);
    return n > 2 ? std::string(g_PktOutgoingLine, static_cast<size_t>(n)) : std::string();
}

// The kind-3 records of a film.
int CountHostLines(const std::string& film) {
    filmtest::MemFile f(film);
    std::fseek(f.file, kFilmHeadSize, SEEK_SET);
    FilmRecord r;
    int n = 0;
    for (int kind = FilmReadRecord(f.file, &r, -1, 0); kind != kFilmEnd && kind != kFilmError;
         kind = FilmReadRecord(f.file, &r, -1, 0))
        n += kind == kFilmHostLine;
    return n;
}

// The slot the film's lines fill, each frame as it is drawn: the slot's position against
// where the other player was at that moment of the recording.
struct SlotWatch : FakeFilmServices {
    CFilmDoc* doc = nullptr;
    uint32_t recordingOrigin = 0;
    int framesWithSlot = 0;
    int32_t worst = 0;
    int16_t type = -1;
    void DrawFrame() override {
        ++frames;
        UpdateRemoteAircraft();
        const uint32_t t = g_gameTick - doc->player().origin + recordingOrigin;
        for (int i = 0; i < g_PlayerSlotCount; ++i) {
            const PlayerSlot& s = g_PlayerSlots[static_cast<size_t>(i)];
            if (!s.active) continue;
            ++framesWithSlot;
            type = s.type;
            if (t > 120) worst = std::max({worst, std::abs(s.x - OtherX(t)), std::abs(s.y - OtherY(t))});
        }
    }
};

}  // namespace

// A film of a head-to-head flight keeps the lines received from the other player (kind 3,
// the stream's taken lines as the program records them); playing it feeds them to the
// stream's own dispatcher, and the other aircraft flies its track again. A film whose lines
// fail the stream's checks (a changed byte) shows no other aircraft.
TEST_F(FilmDocFixture, TheOtherAircraftOfAHeadToHeadFilmFliesAgain) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        SlotWatch watch;
        SetFilmDocServices(&watch);
        // Recording: the own aircraft stands, the other player's lines come in every 15 ticks.
        watch.ResetFlightWorld(3, 0, 0);
        reset_film_module();
        FilmAircraftSource source(FilmTheaterInfo{"SMALL.BTF", {0, 0}, "SMALL.ODT", {0, 0}});
        set_film_flight_source(&source);
        PktReset();
        PktResetStream();
        PktResetReceiver();
        ResetPlayerSlots();
        g_headToHead = 1;
        PktSetLink(PktLink::HeadToHead);
        PktSetMode(0);
        g_PlayerSlotCount = 1;
        g_PktLineTaken = RecordTakenLineInFilm;
        uint32_t recordingOrigin = 0;
        for (uint32_t t = 1; t <= 900; ++t) {
            g_gameTick = t;
            if (t == 1) {
                start_film_recording();
                recordingOrigin = g_Film.origin;
            }
            put_film_position();
            if (t % 15 == 0) {
                std::string line = OtherPlayersLine(t);
                ASSERT_FALSE(line.empty());
                g_gameTick = t;
                if (damaged) {
                    // A forged film: the line goes into the film with a byte changed.
                    line[line.size() / 2] ^= 1;
                    RecordTakenLineInFilm(line.data() + 1, static_cast<int32_t>(line.size() - 2));
                } else {
                    for (char c : line) ReceiveHostByte(static_cast<uint8_t>(c));
                }
            }
        }
        g_PktLineTaken = nullptr;
        const std::string path = platform::ToHostPath(g_Film.path);
        stop_film_recording();
        set_film_flight_source(nullptr);
        std::ifstream in(path, std::ios::binary);
        const std::string film{std::istreambuf_iterator<char>(in), {}};
        reset_film_module();
        g_headToHead = 0;
        PktSetLink(PktLink::Offline);
        // Playback.
        auto doc = Make(film);
        watch.doc = doc.get();
        watch.recordingOrigin = recordingOrigin;
        ASSERT_TRUE(doc->OnNewDocument());
        Run(*doc);
        EXPECT_GT(CountHostLines(film), 50);
        if (damaged) {
            EXPECT_EQ(watch.framesWithSlot, 0);
        } else {
            EXPECT_GT(watch.framesWithSlot, 600);
            EXPECT_EQ(watch.type, 3);
            EXPECT_LE(watch.worst, 20 * kOtherVx);
        }
        SetFilmDocServices(&svc);
    }
}
