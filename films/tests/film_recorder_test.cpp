/*
 * Tests the film recorder by recording short films and reading the files back through the film
 * reader, record by record. A fixture hands the recorder a fake flight, a fake list of timed
 * restores and a sink for message lines, and moves the global game tick by hand, so record times
 * can be predicted exactly. A typical test picks a film name, starts recording, advances the
 * clock, puts records and stops; the stop must come before the read, because it writes the end
 * record and closes the file. The last tests feed edited film bytes to the playback reader through
 * the same global film state the recorder uses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "films/film_flight.h"
#include "films/film_recorder.h"
#include "films/tests/film_test_util.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "render/smoke_emitters.h"
#include "testsupport/core_sandbox.h"

using filmtest::MemFile;

namespace {

// Answers the recorder's questions from public fields. A test may change a field at any moment,
// and the recorder sees the change the next time it asks.
class FakeFlight : public FilmFlightSource {
public:
    FilmStartInfo GetStart() override { return start; }
    FilmSnapshot GetSnapshot() override { return snapshot; }
    FilmPositionInfo GetPosition() override { return position; }
    FilmTheaterInfo GetTheater() override { return theater; }
    int GetDirectoryCapacity() override { return capacity; }
    std::vector<FilmPlayer> GetDirectoryPlayers() override { return players; }

    // Type 5, 600 flight ticks, then x 100000, y 200000 and z 3000. Position records hold movement
    // since this point, so tests that check them set the position relative to it.
    FilmStartInfo start{5, 0, 600, 100000, 200000, 3000};
    FilmSnapshot snapshot;
    FilmPositionInfo position;
    FilmTheaterInfo theater{"EUROPE.BTF", {11, 12}, "EUROPE.DAT", {13, 14}};
    int capacity = 64;
    std::vector<FilmPlayer> players;
};

// Stands in for the flight's list of waiting restores. An entry is an absolute game tick followed
// by an object number; the film stores the tick as a distance from the current one.
class FakeRing : public FilmTimedRestores {
public:
    std::vector<FilmRestoreEntry> Entries() override { return entries; }
    std::vector<FilmRestoreEntry> entries;
};

// A sandboxed program with its data folders, the user's default settings, a fake flight
// and the recorder's message lines collected.
class FilmRecorderTest : public ::testing::Test {
protected:
    // The module is reset before the fakes are installed, and the clock is set to 100000, the tick
    // from which tests work out their times. One test calls this again for each of its cases.
    void SetUp() override {
        ASSERT_EQ(g_System.InitDirectories(), 1);
        g_User.LoadSettings();
        reset_film_module();
        set_film_message_function([this](const std::string& line) { lines.push_back(line); });
        set_film_flight_source(&flight);
        set_film_timed_restores(&ring);
        g_gameTick = 100000;
        g_filmPlayback = 0;
    }
    // The module is reset while the fakes are still connected; then the pointers are cleared,
    // since they lead into this fixture and the recorder's state is global. The message function
    // goes too because it captures this.
    void TearDown() override {
        reset_film_module();
        set_film_flight_source(nullptr);
        set_film_timed_restores(nullptr);
        set_film_message_function({});
    }

    std::string Host(const std::string& documented) const { return platform::ToHostPath(documented); }
    // Reads a film from the temporary folder in binary mode. A file that cannot be opened gives an
    // empty string, not an error.
    std::string FilmBytes(const std::string& name = "FILM0000.CAM") const {
        std::ifstream in(Host(g_System.GetDir(kDirTemp) + "\\" + name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The records of a film, read as a player would (the reader following the film's time).
    std::vector<std::unique_ptr<FilmRecord>> Records(const std::string& bytes) const {
        // Each record's time is passed back as the elapsed time for reading the next, which is how
        // the reader follows the film's clock. The -1 accepts any kind. The loop ends at the first
        // kFilmError, so the end record is still part of the result; bytes without a valid head
        // give an empty list.
        std::vector<std::unique_ptr<FilmRecord>> out;
        MemFile m(bytes);
        FilmHead head;
        if (!FilmReadHead(m.file, &head)) return out;
        uint32_t elapsed = 0;
        for (;;) {
            auto r = std::make_unique<FilmRecord>();
            if (FilmReadRecord(m.file, r.get(), -1, elapsed) == kFilmError) break;
            elapsed = static_cast<uint32_t>(r->time);
            out.push_back(std::move(r));
        }
        return out;
    }
    std::vector<int> KindsOf(const std::string& bytes) const {
        std::vector<int> kinds;
        for (auto& r : Records(bytes)) kinds.push_back(r->kind);
        return kinds;
    }
    void Advance(uint32_t ticks) { g_gameTick += ticks; }
    // Matches a whole message line exactly, punctuation included; part of a line does not count.
    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    // Declared first, so the sandbox exists before the other members and outlives them.
    testsupport::CoreSandbox box;
    FakeFlight flight;
    FakeRing ring;
    std::vector<std::string> lines;
};

// Record kinds, in file order, of the snapshot written at a start when the fake flight's snapshot
// has its default values. Aircraft with optional equipment get a longer list, spelled out in the
// next test but one group of records at a time.
std::vector<int> SnapshotKinds() { return {14, 5, 7, 9, 15, 16, 25, 27, 29, 34, 30, 31, 32}; }

}  // namespace

TEST_F(FilmRecorderTest, StartWritesTheHeadStartRecordTheaterAndSnapshot) {
    new_film_name();
    start_film_recording();
    ASSERT_TRUE(g_Film.recording);
    stop_film_recording();
    // Read after the stop, when the file has been closed and its contents are complete.
    const std::string bytes = FilmBytes();
    EXPECT_EQ(bytes.substr(0, 10), "SR FILM@*!");
    // Three records come before the snapshot: start, stream mode and theater. Their order is part
    // of what is checked, and the end record closes the list.
    std::vector<int> expected{kFilmStart, kFilmStreamMode, kFilmTheater};
    for (int k : SnapshotKinds()) expected.push_back(k);
    expected.push_back(kFilmEnd);
    EXPECT_EQ(KindsOf(bytes), expected);
    auto records = Records(bytes);
    EXPECT_EQ(records[0]->start.aircraftType, 5);
    EXPECT_EQ(records[0]->start.flightTicks, 600);
    EXPECT_EQ(records[0]->start.x, 100000);
    EXPECT_STREQ(records[2]->theater.terrain, "EUROPE.BTF");
    EXPECT_EQ(records[2]->theater.objectsId[1], 14u);
    EXPECT_TRUE(Saw("Camera starts (file " + g_System.GetDir(kDirTemp) + "\\FILM0000.CAM)."));
    EXPECT_FALSE(g_Film.started);
    EXPECT_EQ(g_Film.file, nullptr);
}

TEST_F(FilmRecorderTest, SnapshotWritesTheOptionalStatesOnlyWhereTheAircraftHasThem) {
    flight.snapshot.retractableGear = true;
    flight.snapshot.gearBits = 2;
    flight.snapshot.hasFlaps = true;
    flight.snapshot.vehicleClass3 = true;
    flight.snapshot.extraGauge = 95;
    flight.snapshot.boostOn = true;
    flight.snapshot.anyEngineRunning = true;
    flight.snapshot.fuel = 50;
    flight.snapshot.fullFuel = 200;
    flight.snapshot.engineGauge = 3750;
    flight.snapshot.rudder = -28;
    // Entries on both sides of the clock at 100000: the first is due in 600 ticks, the second was
    // due 5 ticks ago.
    ring.entries = {{100000 + 600, 42}, {100000 - 5, 7}};
    new_film_name();
    start_film_recording();
    stop_film_recording();
    auto records = Records(FilmBytes());
    std::vector<int> kinds;
    for (auto& r : records) kinds.push_back(r->kind);
    // Compared with the default snapshot, kind 6 takes the place of 5, and kinds 4, 8, 10, 18 and
    // 26 are added at fixed places between the others. The leading 0, 33, 36 and the final 1 are
    // the records around the snapshot.
    EXPECT_EQ(kinds, (std::vector<int>{0, 33, 36, 14, 6, 4, 7, 9, 8, 10, 15, 16, 18, 25, 26, 27, 29, 34, 30, 31, 32, 1}));
    // Gives the value of the first record of a kind, or -1 when the film has none, so a missing
    // record fails the comparison.
    auto value = [&](int kind) {
        for (auto& r : records)
            if (r->kind == kind) return static_cast<int>(r->value);
        return -1;
    };
    EXPECT_EQ(value(kFilmEngine), 0);
    EXPECT_EQ(value(kFilmGear), 3);
    // The rudder is stored with 128 added: -28 becomes 100.
    EXPECT_EQ(value(kFilmRudder), 100);
    // Fuel is stored as a share of the full load on a scale of 128: 50 of 200 gives 50 * 128 / 200
    // = 32.
    EXPECT_EQ(value(kFilmFuel), 32);
    EXPECT_EQ(value(kFilmEngineGauge), 64);
    for (auto& r : records) {
        if (r->kind != kFilmTimedFlags) continue;
        ASSERT_EQ(r->timedCount, 2);
        EXPECT_EQ(r->timed[0].object, 42);
        EXPECT_EQ(r->timed[0].ticks, 600);
        // An overdue restore is still written, with a negative wait: 99995 - 100000 = -5.
        EXPECT_EQ(r->timed[1].ticks, -5);
    }
}

// The flight's own timed restores go into the film: each waiting object with the ticks it
// still waits.
TEST_F(FilmRecorderTest, TheFlightsTimedRestoresGoIntoTheFilm) {
    ClearTimedRestores();
    // Added with the later one first. The film is expected to list object 7, due in 30 ticks,
    // ahead of object 42, due in 900.
    ASSERT_TRUE(AddTimedRestore(100000 + 900, 42));
    ASSERT_TRUE(AddTimedRestore(100000 + 30, 7));
    FilmSceneTimedRestores scene;
    set_film_timed_restores(&scene);
    new_film_name();
    start_film_recording();
    stop_film_recording();
    // The local scene object ends with this test body, before TearDown resets the module, so the
    // recorder is pointed back at the fixture's ring. The global restore list is emptied as well,
    // to leave nothing for later tests.
    set_film_timed_restores(&ring);
    ClearTimedRestores();
    int found = 0;
    for (auto& r : Records(FilmBytes())) {
        if (r->kind != kFilmTimedFlags) continue;
        ++found;
        ASSERT_EQ(r->timedCount, 2);
        EXPECT_EQ(r->timed[0].object, 7);
        EXPECT_EQ(r->timed[0].ticks, 30);
        EXPECT_EQ(r->timed[1].object, 42);
        EXPECT_EQ(r->timed[1].ticks, 900);
    }
    // Guards the checks inside the loop, which would pass unnoticed if the film held no such
    // record.
    EXPECT_EQ(found, 1);
}

// Asking for a name moves the counter on even when nothing is recorded, so ten requests reach
// number 9. The names queue up and come out oldest first.
TEST_F(FilmRecorderTest, TheTenthFilmOfARunIsFilm0009AndEveryNameIsListed) {
    for (int i = 0; i < 10; ++i) new_film_name();
    EXPECT_EQ(g_Film.path, g_System.GetDir(kDirTemp) + "\\FILM0009.CAM");
    std::string name;
    std::vector<std::string> listed;
    while (next_queued_film_name(&name)) listed.push_back(name);
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.front(), "FILM0000.CAM");
    EXPECT_EQ(listed.back(), "FILM0009.CAM");
    // Once the queue is empty the call returns false and leaves the caller's string untouched.
    name = "unchanged";
    EXPECT_FALSE(next_queued_film_name(&name));
    EXPECT_EQ(name, "unchanged");
    // Clearing the queue forgets the names but does not turn the counter back, so the next film is
    // number 10.
    clear_film_name_queue();
    new_film_name();
    ASSERT_TRUE(next_queued_film_name(&name));
    EXPECT_EQ(name, "FILM0010.CAM");
}

// Films an earlier run left in the temporary folder (their renaming cancelled) keep their
// names: this run's counter starts again at FILM0000 and passes over them.
TEST_F(FilmRecorderTest, AFilmAnEarlierRunLeftIsNotOverwritten) {
    for (const char* left : {"FILM0000.CAM", "FILM0001.CAM", "FILM0003.CAM"}) {
        std::ofstream(Host(g_System.GetDir(kDirTemp) + "\\" + left), std::ios::binary) << "left by " << left;
    }
    // 0000 and 0001 are taken, so the first free name is 0002. The next request passes over 0003
    // and gives 0004.
    new_film_name();
    start_film_recording();
    stop_film_recording();
    EXPECT_EQ(g_Film.path, g_System.GetDir(kDirTemp) + "\\FILM0002.CAM");
    EXPECT_EQ(FilmBytes("FILM0002.CAM").substr(0, 10), "SR FILM@*!");
    new_film_name();
    EXPECT_EQ(g_Film.path, g_System.GetDir(kDirTemp) + "\\FILM0004.CAM");
    for (const char* left : {"FILM0000.CAM", "FILM0001.CAM", "FILM0003.CAM"}) {
        EXPECT_EQ(FilmBytes(left), std::string("left by ") + left);
    }
    std::string name;
    std::vector<std::string> listed;
    while (next_queued_film_name(&name)) listed.push_back(name);
    // Names that were skipped belong to the earlier run and are not queued.
    EXPECT_EQ(listed, (std::vector<std::string>{"FILM0002.CAM", "FILM0004.CAM"}));
}

// Ticks run 100000 start, 100100 gunfire and pause, 100150 ignored gunfire, 100200 resume, 100230
// gunfire. The resume continues the same file and makes 100200 the new origin, so later times
// count from there.
TEST_F(FilmRecorderTest, PauseAndResumeWriteASecondStartRecordWithANewOrigin) {
    new_film_name();
    start_film_recording();
    Advance(100);
    put_film_gunfire();
    pause_film_recording();
    EXPECT_TRUE(Saw("Camera stopped."));
    Advance(50);
    put_film_gunfire();  // the callers test the flag; a writer called anyway writes nothing
    Advance(50);
    start_film_recording();
    EXPECT_EQ(g_Film.origin, 100200u);
    Advance(30);
    put_film_gunfire();
    stop_film_recording();
    const auto records = Records(FilmBytes());
    int starts = 0, gunfire = 0;
    for (auto& r : records) {
        starts += r->kind == kFilmStart;
        gunfire += r->kind == kFilmGunfire;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(gunfire, 2);
    EXPECT_EQ(records.back()->kind, kFilmEnd);
}

// A text or host line written before the film's first position record carries the start's
// time, after a fresh start as after a long pause: stamped with an old position's tick it
// read up to half a minute off and held the player waiting for it.
TEST_F(FilmRecorderTest, LinesBeforeTheFirstPositionCarryTheStartsTime) {
    // 0 stands for a fresh start with no pause; 3000 records one position, pauses that many ticks
    // and resumes.
    for (const uint32_t pause : {0u, 3000u}) {
        SCOPED_TRACE(pause);
        reset_film_module();
        g_gameTick = 100000 + 1234;
        new_film_name();
        // The second pass may not get the same name as the first, whose file is still in the
        // folder, so the name is taken from the path just chosen.
        const std::string made = g_Film.path.substr(g_Film.path.rfind('\\') + 1);
        start_film_recording();
        if (pause != 0) {
            Advance(100);
            put_film_position();
            pause_film_recording();
            Advance(pause);
            start_film_recording();
        }
        put_film_text("Camera starts");
        const char line[] = "abc";
        put_film_host_records(16000, 32000, 4800, line, 3);
        Advance(25);
        put_film_position();
        stop_film_recording();
        int seen = 0, starts = 0;
        for (auto& r : Records(FilmBytes(made))) {
            starts += r->kind == kFilmStart;
            // Looks at lines after the start under test: the first start without a pause, the
            // second with one. One text and one host line must be found there, which makes the 2
            // expected below.
            if (starts == (pause != 0 ? 2 : 1) && (r->kind == kFilmText || r->kind == kFilmHostLine)) {
                EXPECT_EQ(r->time, 0) << "kind " << int(r->kind);
                ++seen;
            }
        }
        EXPECT_EQ(seen, 2);
    }
}

// A paused film is ended and closed when stopped, and when a new film replaces it.
TEST_F(FilmRecorderTest, StoppingOrReplacingAPausedFilmEndsAndClosesIt) {
    new_film_name();
    start_film_recording();
    pause_film_recording();
    stop_film_recording();
    EXPECT_EQ(g_Film.file, nullptr);
    EXPECT_FALSE(g_Film.started);
    EXPECT_EQ(KindsOf(FilmBytes()).back(), kFilmEnd);

    new_film_name();
    start_film_recording();
    pause_film_recording();
    // Choosing a new name while a film is paused finishes the old file first. No new file is
    // opened until the next start, so the file pointer is null here.
    new_film_name();
    EXPECT_EQ(g_Film.file, nullptr);
    EXPECT_EQ(KindsOf(FilmBytes("FILM0001.CAM")).back(), kFilmEnd);
}

// A start after a stop takes a new name by itself, without a call to new_film_name, and the
// finished film's bytes stay as they were.
TEST_F(FilmRecorderTest, AStartAfterAnEndedFilmBeginsANewOneAndKeepsTheOld) {
    new_film_name();
    start_film_recording();
    stop_film_recording();
    const std::string first = FilmBytes();
    start_film_recording();
    EXPECT_EQ(g_Film.path, g_System.GetDir(kDirTemp) + "\\FILM0001.CAM");
    stop_film_recording();
    EXPECT_EQ(FilmBytes(), first);
}

// Height is stored in eighths with the remainder kept for the next record: 13 gives 1 and leaves
// 5, then 5 + 3 = 8 gives 1 and leaves 0. Sideways movement is stored whole. Positions are at
// least 20 ticks apart, so the call at tick 39 writes nothing and the one at tick 40 does.
TEST_F(FilmRecorderTest, AClimbOf13Stores1AndCarriesTheRest) {
    new_film_name();
    start_film_recording();
    flight.position.x = flight.start.x + 40;
    flight.position.y = flight.start.y - 7;
    flight.position.z = flight.start.z + 13;
    Advance(20);
    put_film_position();
    Advance(19);
    put_film_position();  // fewer than 20 ticks: nothing
    flight.position.z += 3;
    Advance(1);
    put_film_position();
    stop_film_recording();
    std::vector<const FilmRecord*> positions;
    const auto records = Records(FilmBytes());
    for (auto& r : records)
        if (r->kind == kFilmPosition) positions.push_back(r.get());
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]->position.values[0], 40);
    EXPECT_EQ(positions[0]->position.values[1], -7);
    EXPECT_EQ(positions[0]->position.values[2], 1);
    // Values are movement since the previous record, and x has not changed since then.
    EXPECT_EQ(positions[1]->position.values[0], 0);
    EXPECT_EQ(positions[1]->position.values[2], 1);  // 5 carried + 3
    EXPECT_EQ(positions[1]->time, 40);
    EXPECT_EQ(records.back()->time, 60);  // the end record: the last position + 20
}

// A move larger than a position value carries is kept within the field and taken up by
// the records after it, so the film's position comes back to the aircraft's.
TEST_F(FilmRecorderTest, AJumpBeyondTheFieldIsCarriedIntoTheNextRecords) {
    // Two position records are needed: the first is cut off at the field's limit, and the second
    // holds what is left, for x -5000 - kFilmPositionMin. If the remainder were dropped, the
    // played aircraft would stay away from its true place.
    new_film_name();
    start_film_recording();
    flight.position.x = flight.start.x - 5000;
    flight.position.y = flight.start.y + 4000;
    flight.position.z = flight.start.z;
    flight.position.heading = -7200;
    for (int i = 0; i < 2; ++i) {
        Advance(20);
        put_film_position();
    }
    stop_film_recording();
    std::vector<const FilmRecord*> positions;
    const auto records = Records(FilmBytes());
    for (auto& r : records)
        if (r->kind == kFilmPosition) positions.push_back(r.get());
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]->position.values[0], kFilmPositionMin);
    EXPECT_EQ(positions[0]->position.values[1], kFilmPositionMax);
    EXPECT_EQ(positions[0]->position.values[3], kFilmPositionMin);
    EXPECT_EQ(positions[1]->position.values[0], -5000 - kFilmPositionMin);
    EXPECT_EQ(positions[1]->position.values[1], 4000 - kFilmPositionMax);
}

// The same input of -17 gives -2 as a pilot's vertical speed but -3 as a vehicle value, as an
// eighth does when cut towards zero or rounded down. In a crew station the aim is scaled by the
// screen size, so the middle of an 800 by 600 screen gives 320 on both axes. Without a screen size
// the aim is stored as 0, which avoids a division by zero.
TEST_F(FilmRecorderTest, PositionValuesFollowTheStationAndVehicleRules) {
    struct Case {
        const char* what;
        std::function<void(FilmPositionInfo&)> set;
        int kind;
        int values[4];  // values 7, 9, 10, 11
    };
    const Case cases[] = {
        {"pilot", [](FilmPositionInfo& p) { p.verticalSpeed = -17, p.stickX = 12, p.stickY = -3; }, kFilmPosition,
         {-2, 12, -3, 0}},
        {"vehicle", [](FilmPositionInfo& p) { p.vehicleClass3 = true, p.vehicleValue = -17; }, kFilmPosition,
         {-3, 0, 0, 0}},
        {"gunner",
         [](FilmPositionInfo& p) {
             p.inCrewStation = true, p.aimX = 400, p.aimY = 300, p.screenWidth = 800, p.screenHeight = 600;
             p.stationAngles[0] = 450;
         },
         kFilmStationPosition, {0, 320, 320, 450}},
        {"gunner without a screen size", [](FilmPositionInfo& p) { p.inCrewStation = true, p.aimX = 400; },
         kFilmStationPosition, {0, 0, 0, 0}},
        {"station type", [](FilmPositionInfo& p) { p.stationCapability = true, p.stickX = 5; }, kFilmStationPosition,
         {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        // Puts the module and the clock back for each case, since a position is written only when
        // 20 ticks have passed.
        SetUp();
        flight.position = FilmPositionInfo{};
        c.set(flight.position);
        new_film_name();
        start_film_recording();
        Advance(20);
        put_film_position();
        stop_film_recording();
        // The name comes from the recorder's own list, because films of earlier cases may already
        // hold the lower numbers.
        const auto records = Records(FilmBytes(g_Film.newFilms.back()));
        const FilmRecord* p = nullptr;
        for (auto& r : records)
            if (r->kind == kFilmPosition || r->kind == kFilmStationPosition) p = r.get();
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->kind, c.kind) << c.what;
        EXPECT_EQ(p->position.values[7], c.values[0]) << c.what;
        EXPECT_EQ(p->position.values[9], c.values[1]) << c.what;
        EXPECT_EQ(p->position.values[10], c.values[2]) << c.what;
        EXPECT_EQ(p->position.values[11], c.values[3]) << c.what;
    }
}

// One add record holds at most 227 players here, so 500 split into 227 + 227 + 46. The reset
// record comes with the directory capacity, 64 from the fake flight.
TEST_F(FilmRecorderTest, FiveHundredPlayersAreOneResetAndThreeAddRecords) {
    for (int i = 0; i < 500; ++i) flight.players.push_back({i + 1, i == 0 ? "ABC" : "P" + std::to_string(i % 1000)});
    new_film_name();
    start_film_recording();
    stop_film_recording();
    std::vector<int> counts;
    const auto records = Records(FilmBytes());
    const FilmRecord* reset = nullptr;
    std::vector<const FilmRecord*> adds;
    for (auto& r : records) {
        if (r->kind != kFilmPlayerDirectory) continue;
        if (r->directory.operation == 0) reset = r.get();
        else adds.push_back(r.get());
    }
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->directory.value, 64);
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0]->entryCount, 227);
    EXPECT_EQ(adds[1]->entryCount, 227);
    EXPECT_EQ(adds[2]->entryCount, 46);
    // 12 fixed bytes and 18 for each player: 12 + 18 * 227 = 4098.
    EXPECT_EQ(adds[0]->length, 12 + 18 * 227);
    // Short names are filled with spaces to five characters.
    EXPECT_STREQ(adds[0]->entries[0].cpid, "ABC  ");
    EXPECT_EQ(adds[2]->entries[45].id, 500);
}

TEST_F(FilmRecorderTest, AFilmStopsAtItsSizeLimitWithItsEndRecord) {
    ASSERT_EQ(g_User.GetMaxFilmSize(), 1000000);
    new_film_name();
    start_film_recording();
    const std::string text(200, 't');
    int written = 0;
    // Records of about 205 bytes reach a limit of 1000000 after fewer than 5000 texts, so the
    // bound of 10000 ends the loop if the limit is never noticed.
    while (g_Film.recording && written < 10000) {
        put_film_text(text);
        ++written;
    }
    ASSERT_FALSE(g_Film.recording);
    EXPECT_TRUE(Saw("Out of Film!"));
    EXPECT_TRUE(g_Film.full);
    EXPECT_EQ(g_Film.file, nullptr);
    const std::string bytes = FilmBytes();
    // The record that would have reached the limit was dropped; the end record was written.
    // With S the size before the end record: the last text passed (S + 10 < 1000000) and
    // the next one (length field 205) reached the limit (S + 205 + 10 >= 1000000).
    const size_t s = bytes.size() - 5;
    EXPECT_LT(s + 10, 1000000u);
    EXPECT_GE(s + 205 + 10, 1000000u);
    EXPECT_EQ(KindsOf(bytes).back(), kFilmEnd);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), g_Film.size);
    // The next record command begins a new film.
    start_film_recording();
    EXPECT_TRUE(g_Film.recording);
    EXPECT_EQ(g_Film.path, g_System.GetDir(kDirTemp) + "\\FILM0001.CAM");
    stop_film_recording();
    EXPECT_EQ(FilmBytes(), bytes);
}

TEST_F(FilmRecorderTest, ARemainingFilmOfAZeroLimitIsShownWithoutDividing) {
    // SetUp has already loaded the settings, so they must be loaded again for the new limit to
    // count. With a limit of 0 the start itself runs out of film, and the percentage must come out
    // as 0 although there is nothing to divide by.
    ASSERT_TRUE(WritePrivateProfileString("Flight", "MaxFilmSize", "0", kProfileFileName));
    g_User.LoadSettings();
    new_film_name();
    start_film_recording();
    EXPECT_TRUE(Saw("Out of Film!"));
    lines.clear();
    show_film_remaining();
    EXPECT_EQ(lines, std::vector<std::string>{"You have 0% film remaining."});
}

// The writer refuses a pause record with a message but keeps recording. The gunfire put afterwards
// must therefore stand directly before the end record.
TEST_F(FilmRecorderTest, ARefusedKindShowsBadFrameAndTheFilmGoesOn) {
    new_film_name();
    start_film_recording();
    auto r = filmtest::NewRecord(kFilmPause);
    put_film_packet(r.get());
    EXPECT_TRUE(Saw("Bad frame!"));
    EXPECT_TRUE(g_Film.recording);
    put_film_gunfire();
    stop_film_recording();
    const auto kinds = KindsOf(FilmBytes());
    EXPECT_EQ(kinds[kinds.size() - 2], kFilmGunfire);
}

TEST_F(FilmRecorderTest, AFilmThatCannotBeOpenedIsACameraMalfunction) {
    new_film_name();
    // The path is replaced after the name was chosen, so opening the file fails at the start.
    // Neither flag may be left set.
    g_Film.path = g_System.GetDir(kDirTemp) + "\\no such folder\\FILM0000.CAM";
    start_film_recording();
    EXPECT_TRUE(Saw("Camera malfunction."));
    EXPECT_FALSE(g_Film.recording);
    EXPECT_FALSE(g_Film.started);
}

// A disk that takes nothing: /dev/full behind the film's name.
TEST_F(FilmRecorderTest, AWriteFailureIsReportedAsOneAndEndsTheFilm) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    new_film_name();
    // Works because choosing a name does not create the file; create_symlink would throw if
    // something were already there. Opening /dev/full succeeds and writing to it fails.
    std::filesystem::create_symlink("/dev/full", Host(g_Film.path));
    start_film_recording();
    const std::string text(300, 'w');
    // Up to 30000 bytes of text, since a buffered file may report the failure only when its buffer
    // is written out.
    for (int i = 0; i < 100 && g_Film.recording; ++i) put_film_text(text);
    EXPECT_FALSE(g_Film.recording);
    EXPECT_TRUE(Saw("Film write error; disk could be full! Recording Aborted."));
    EXPECT_EQ(g_Film.file, nullptr);
    lines.clear();
    start_film_recording();
    // A later start says what went wrong, not that the film ran out.
    EXPECT_EQ(lines, std::vector<std::string>{"Film write error; disk could be full! Recording Aborted."});
    // The new-film command leaves this state.
    new_film_name();
    start_film_recording();
    EXPECT_TRUE(g_Film.recording);
    stop_film_recording();
}

TEST_F(FilmRecorderTest, NothingIsRecordedWhileAFilmIsPlayed) {
    new_film_name();
    g_filmPlayback = 1;
    start_film_recording();
    EXPECT_FALSE(g_Film.recording);
    g_filmPlayback = 0;
}

TEST_F(FilmRecorderTest, HostLinesAreRecordedWhenTheyCarryRecordsOrEvery15Ticks) {
    new_film_name();
    start_film_recording();
    // Asking is not free of effect: a true answer restarts the 15 tick wait, so the same question
    // at the same tick is then answered false. A line that carries records is due regardless of
    // the wait.
    EXPECT_TRUE(film_host_line_due(false));  // the first one after the start
    EXPECT_FALSE(film_host_line_due(false));
    EXPECT_TRUE(film_host_line_due(true));
    Advance(15);
    EXPECT_TRUE(film_host_line_due(false));
    // The literal is split because a hex escape takes in as many hex digits as follow, and a, b
    // and c would be read as part of it. The line is 6 characters long with both escape
    // characters.
    const char line[] = "\x1b" "abc\n" "\x1b";
    put_film_host_records(1600, 3200, 48, line, 6);
    stop_film_recording();
    for (auto& r : Records(FilmBytes())) {
        if (r->kind != kFilmHostLine) continue;
        // Host coordinates are stored in sixteenths: 1600, 3200 and 48 become 100, 200 and 3.
        EXPECT_EQ(r->host.x, 100);
        EXPECT_EQ(r->host.y, 200);
        EXPECT_EQ(r->host.z, 3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(r->data), r->dataLength), std::string(line, 6));
    }
}

TEST_F(FilmRecorderTest, BombVoiceLightOffsetsAndStateRecordsCarryTheirValues) {
    flight.snapshot.lightAzimuth = 120;
    flight.snapshot.lightElevation = 35;
    flight.snapshot.sectorOffsets[0] = -3;
    new_film_name();
    start_film_recording();
    Advance(10);
    // Called at tick 100010, so the record's time is 10. Coordinates are divided by 16: 16000
    // gives 1000, -320 gives -20 and 800 gives 50.
    put_film_bomb(16000, -320, 800, 300, -20, 900, g_gameTick + 5, g_gameTick + 200);
    const uint8_t voice[3] = {1, 10, 255};
    put_film_voice(1, 2, 3, voice);
    put_film_state(kFilmSound, 7);
    put_film_light();
    put_film_offsets();
    stop_film_recording();
    bool bomb = false, sound = false, voiceSeen = false;
    for (auto& r : Records(FilmBytes())) {
        if (r->kind == kFilmBomb) {
            bomb = true;
            EXPECT_EQ(r->time, 10);
            EXPECT_EQ(r->bomb.x, 1000);
            EXPECT_EQ(r->bomb.y, -20);
            EXPECT_EQ(r->bomb.z, 50);
            // Two signed speeds share one 32-bit value, 300 in the low half and -20 as 16 bits in
            // the high half.
            EXPECT_EQ(r->bomb.speeds, (300u | (static_cast<uint32_t>(-20) << 16)));
            // Each tick is stored as its distance from the current one plus 16384, two to a value:
            // 5 gives 16389 in the low half and 200 gives 16584 in the high half.
            EXPECT_EQ(r->bomb.ticks, (16389u | (16584u << 16)));
        } else if (r->kind == kFilmSound) {
            sound = r->value == 7;
        } else if (r->kind == kFilmVoice) {
            voiceSeen = r->dataLength == 3 && r->data[2] == 255 && r->voice.flags == 2;
        } else if (r->kind == kFilmLight) {
            EXPECT_EQ(r->light[0], 120);
        } else if (r->kind == kFilmSectorOffsets) {
            EXPECT_EQ(r->sectorOffsets[0], -3);
        }
    }
    EXPECT_TRUE(bomb);
    EXPECT_TRUE(sound);
    EXPECT_TRUE(voiceSeen);
}

TEST_F(FilmRecorderTest, GetNextFrameReadsTheOpenFilmAndReportsABadKind) {
    new_film_name();
    start_film_recording();
    Advance(4095);
    put_film_gunfire();
    stop_film_recording();
    std::string bytes = FilmBytes();
    // A record of kind 40 after the gunfire.
    const size_t endAt = bytes.size() - 5;
    // A film ends with a 5 byte end record whose first byte is the kind plus 33. Overwriting that
    // byte turns it into a record of unknown kind right after the gunfire.
    bytes[endAt] = static_cast<char>(40 + 33);
    MemFile m(bytes);
    FilmHead head;
    ASSERT_TRUE(FilmReadHead(m.file, &head));
    g_Film.file = m.file;
    g_Film.origin = 500;
    // Playback stands at 4100 ticks after the origin, 5 past the gunfire, whose time must still
    // come back as 4095.
    g_gameTick = 500 + 4100;
    auto r = std::make_unique<FilmRecord>();
    ASSERT_EQ(get_next_frame(r.get(), kFilmStart), kFilmStart);
    int kind;
    while ((kind = get_next_frame(r.get(), -1)) != kFilmError && kind != kFilmGunfire) {
    }
    ASSERT_EQ(kind, kFilmGunfire);
    EXPECT_EQ(r->time, 4095);
    lines.clear();
    EXPECT_EQ(get_next_frame(r.get(), -1), kFilmError);
    EXPECT_EQ(lines, std::vector<std::string>{"Bad packet type in get_next_frame()!"});
    // The file belongs to the local m, so the global state must not keep pointing at it when the
    // test body ends.
    g_Film.file = nullptr;
}

// Mutated films read until kind 12 without reading or writing out of bounds.
TEST_F(FilmRecorderTest, MutatedFilmsEndCleanly) {
    // Players, restores, text, host lines and voice fill the film with records of varying length,
    // where a damaged length or count matters most.
    for (int i = 0; i < 20; ++i) flight.players.push_back({i, "X" + std::to_string(i)});
    ring.entries = {{100100, 3}, {100200, 4}};
    new_film_name();
    start_film_recording();
    for (int i = 0; i < 40; ++i) {
        Advance(20);
        flight.position.x += 50;
        put_film_position();
        put_film_text("line " + std::to_string(i) + "\n");
        const char line[] = "\x1b" "0!!k\n" "\x1b";
        put_film_host_records(1000, 1000, 1000, line, 7);
        const uint8_t voice[5] = {9, 8, 7, 6, 5};
        put_film_voice(1, 1, 5, voice);
    }
    stop_film_recording();
    const std::string film = FilmBytes();
    std::mt19937 rng(9025);
    auto r = std::make_unique<FilmRecord>();
    for (int round = 0; round < 400; ++round) {
        std::string bytes = film;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // Edits start at byte 10, behind the film's opening signature, so damage falls on what
            // follows it. They overwrite, remove or insert bytes, or cut the film short.
            const size_t at = 10 + rng() % (bytes.size() - 10);
            switch (rng() % 4) {
                case 0: bytes[at] = static_cast<char>(rng()); break;
                case 1: bytes.erase(at, 1 + rng() % 40); break;
                case 2: bytes.insert(at, std::string(1 + rng() % 6, static_cast<char>(rng()))); break;
                default: bytes.resize(at); break;
            }
            // With 10 bytes or fewer left, the next edit would take a remainder by zero or by a
            // wrapped size.
            if (bytes.size() <= 10) break;
        }
        MemFile m(bytes);
        FilmHead head;
        if (!FilmReadHead(m.file, &head)) continue;
        g_Film.file = m.file;
        int count = 0;
        while (get_next_frame(r.get(), -1) != kFilmError) {
            // A reader that stopped moving forward would loop forever; this bound turns that into
            // a failure.
            ASSERT_LT(++count, 100000);
            ASSERT_GE(r->dataLength, 0);
            ASSERT_LE(r->dataLength, kFilmMaxData);
        }
        g_Film.file = nullptr;
    }
}
