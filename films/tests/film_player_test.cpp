#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "films/film_flight.h"
#include "films/film_player.h"
#include "films/film_recorder.h"
#include "films/tests/film_test_util.h"
#include "core/host_number.h"
#include "platform/base/files.h"
#include "render/smoke_emitters.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

using namespace filmtest;

namespace {

// A world that keeps what the player did to it.
struct PlayerTestWorld : FilmPlaybackWorld {
    bool theaterLoads = true;
    int theaterCalls = 0, resets = 0;
    std::vector<std::string> messages;
    std::vector<int> keys;
    std::map<uint32_t, FilmPose> placed;
    uint32_t now = 0;
    bool LoadTheater(const FilmRecord::Theater&) override {
        ++theaterCalls;
        return theaterLoads;
    }
    void ResetFlight(int, int, uint32_t) override { ++resets; }
    void PlaceOwn(const FilmPose& p) override { placed[now] = p; }
    std::vector<std::string> states;  // "kind=value" of each state the own aircraft took
    void ApplyState(int kind, int value) override { states.push_back(std::to_string(kind) + "=" + std::to_string(value)); }
    int guns = 0, flown = 0, locks = 0;
    void Gunfire(uint32_t) override { ++guns; }
    void FlyOwn(uint32_t) override { ++flown; }
    void LockControls() override { ++locks; }
    void Message(const std::string& t) override { messages.push_back(t); }
    void Key(int code, int) override { keys.push_back(code); }
    std::vector<std::string> world;  // the light, bomb and sector records as the world got them
    void Light(int a, int e) override { world.push_back("light " + std::to_string(a) + " " + std::to_string(e)); }
    void Bomb(int32_t x, int32_t y, int32_t z, int s, int vs, int h, int release, int fall, uint32_t) override {
        world.push_back("bomb " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " " +
                        std::to_string(s) + " " + std::to_string(vs) + " " + std::to_string(h) + " " +
                        std::to_string(release) + " " + std::to_string(fall));
    }
    void SectorOffsets(int x, int y) override {
        world.push_back("sector " + std::to_string(x) + " " + std::to_string(y));
    }
    std::vector<std::string> objects;  // "slot:state" of each film object change, "-" when freed
    void FilmObjectChanged(int slot, const FilmObject& o) override {
        objects.push_back(std::to_string(slot) + ":" + std::to_string(o.state) + (o.active ? "" : "-"));
    }
    std::vector<std::pair<int32_t, uint32_t>> timed;  // object, restore tick
    void TimedFlag(int32_t object, uint32_t tick) override { timed.emplace_back(object, tick); }
    std::vector<std::string> prompts, lines;  // prompts as given; text lines "colour:text"
    void Prompt(const std::string& t) override { prompts.push_back(t); }
    void TextLine(const std::string& t, int colour) override { lines.push_back(std::to_string(colour) + ":" + t); }
    std::vector<FilmRecordedAircraft> recorded;  // the recorded aircraft as shown while followed
    int hidden = 0;
    void ShowRecorded(const FilmRecordedAircraft& a) override { recorded.push_back(a); }
    void HideRecorded() override { ++hidden; }
    std::vector<std::string> voices;  // "flags/channel:data" of each voice record
    void Voice(const FilmRecord& r) override {
        voices.push_back(std::to_string(r.voice.flags) + "/" + std::to_string(r.voice.channel) + ":" +
                         std::string(reinterpret_cast<const char*>(r.data), static_cast<size_t>(r.dataLength)));
    }
};

FilmRecord::Position PositionValues(std::initializer_list<int16_t> v) {
    FilmRecord::Position p;
    p.aircraftType = 5;
    int i = 0;
    for (int16_t x : v) p.values[i++] = x;
    return p;
}

// A film: head, start, stream mode, theater, then the given records, then an end.
struct FilmBuilder {
    std::string bytes = Head();
    std::string theater = "SMALL.BTF";
    FilmBuilder() {
        auto s = NewRecord(kFilmStart);
        s->start.aircraftType = 5;
        bytes += Encode(s.get());
        auto m = NewRecord(kFilmStreamMode);
        bytes += Encode(m.get());
    }
    FilmBuilder& Theater() {
        auto t = NewRecord(kFilmTheater);
        std::snprintf(t->theater.terrain, sizeof t->theater.terrain, "%s", theater.c_str());
        std::snprintf(t->theater.objects, sizeof t->theater.objects, "%s", "SMALL.ODT");
        bytes += Encode(t.get());
        return *this;
    }
    FilmBuilder& Add(std::unique_ptr<FilmRecord> r) {
        bytes += Encode(r.get());
        return *this;
    }
    FilmBuilder& AddBytes(const std::string& record) {
        bytes += record;
        return *this;
    }
    FilmBuilder& Position(int32_t time, FilmRecord::Position p) {
        auto r = NewRecord(kFilmPosition, time);
        r->position = p;
        return Add(std::move(r));
    }
    std::string End(int32_t time) {
        auto e = NewRecord(kFilmEnd, time);
        return bytes + Encode(e.get());
    }
};

class FilmPlayerTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    PlayerTestWorld world;
    std::string Write(const std::string& bytes, const std::string& name = "film.cam") {
        return dir.Write(name, bytes).string();
    }
    // One step of the playback at `now`, the game's tick (the film's reader restores the
    // records' times against it).
    static bool StepAt(FilmPlayback& p, uint32_t now) {
        g_gameTick = now;
        return p.Step(now);
    }
    // Plays a film from tick 0 to its end (at most `limit` ticks).
    void PlayToEnd(FilmPlayback& p, uint32_t limit = 100000) {
        for (world.now = 1; world.now < limit && !StepAt(p, world.now); ++world.now) {
        }
    }
};

}  // namespace

// The interpolation's edge cases: a steady move, the remainder carried from frame to frame
// and the heading taking the short way round.
TEST_F(FilmPlayerTest, InterpolationTable) {
    struct Case {
        const char* what;
        int16_t dx, h0, h1;
        std::vector<uint32_t> frames;
        std::vector<int32_t> x;
        std::vector<int16_t> heading;
    } cases[] = {
        {"40 units in 20 ticks", 40, 0, 0, {1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
        {"10 units in 20 ticks carries", 10, 0, 0, {1, 2, 3}, {0, 1, 2}, {0, 0, 0}},
        {"heading 3590 to 10", 0, 3590, 10, {10, 20}, {0, 0}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilmBuilder b;
        b.Theater();
        b.Position(0, PositionValues({0, 0, 0, c.h0}));
        b.Position(20, PositionValues({c.dx, 0, 0, c.h1}));
        FilmPlayback p(&world);
        world.placed.clear();
        ASSERT_EQ(p.Open(Write(b.End(40))), FilmPlayback::OpenResult::Ok);
        ASSERT_TRUE(p.Begin(0));
        ASSERT_FALSE(p.Step(0));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            world.now = c.frames[i];
            p.Step(world.now);
            EXPECT_EQ(world.placed[world.now].x, c.x[i]) << "tick " << world.now;
            EXPECT_EQ(world.placed[world.now].heading, c.heading[i]) << "tick " << world.now;
        }
    }
}

TEST_F(FilmPlayerTest, SeekPointsKeepTwentyAndAFiveSecondGap) {
    FilmPlayback p(&world);
    for (uint32_t i = 0; i < 25; ++i) p.AddSeekPoint(static_cast<long>(i), i * 10);
    ASSERT_EQ(p.SeekPointCount(), 20);
    EXPECT_EQ(p.SeekPoint(0).seconds, 50u);  // the five oldest dropped
    p.AddSeekPoint(99, 244);                 // 4 seconds after the latest (240)
    EXPECT_EQ(p.SeekPointCount(), 20);
    EXPECT_EQ(p.SeekPoint(19).seconds, 240u);
    p.AddSeekPoint(99, 245);
    EXPECT_EQ(p.SeekPoint(19).seconds, 245u);
    EXPECT_EQ(p.FindSeekPoint(247), 19);
    EXPECT_EQ(p.FindSeekPoint(61), 0);
    EXPECT_EQ(p.FindSeekPoint(10), -1);
    // A point's own second finds that point, not the one before.
    EXPECT_EQ(p.FindSeekPoint(245), 19);
    EXPECT_EQ(p.FindSeekPoint(230), 17);
    EXPECT_EQ(p.FindSeekPoint(60), 0);
}

TEST_F(FilmPlayerTest, SpeedNeverFallsBelowRealTimeAndStopsAtTen) {
    FilmPlayback p(&world);
    p.Slower();
    EXPECT_EQ(world.messages.back(), "Time now passes at 1x normal.");
    EXPECT_EQ(p.ratioNumerator, 1);
    EXPECT_EQ(p.ratioDenominator, 1);
    for (int i = 0; i < 15; ++i) p.Faster();
    EXPECT_EQ(world.messages.back(), "Time now passes at 10x normal.");
    p.Slower();
    EXPECT_EQ(world.messages.back(), "Time now passes at 9x normal.");
}

// A theater that does not load, or that names a file outside the terrain folder, ends the
// film with a message; playback never goes on over a world that failed to load.
TEST_F(FilmPlayerTest, AFailedTheaterEndsTheFilm) {
    struct Case {
        const char* name;
        bool loads;
        const char* message;
        int calls;
    } cases[] = {
        {"SMALL.BTF", false, kFilmTheaterFailed, 1},
        // The reader refuses a name with a folder, a drive or "..": the film cannot be read.
        {"..\\EVIL.BTF", true, "The film cannot be read.", 0},
        {"C:EVIL.BTF", true, "The film cannot be read.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = PlayerTestWorld{};
        world.theaterLoads = c.loads;
        FilmBuilder b;
        b.theater = c.name;
        b.Theater();
        FilmPlayback p(&world);
        ASSERT_EQ(p.Open(Write(b.End(40))), FilmPlayback::OpenResult::Ok);
        EXPECT_FALSE(p.Begin(0));
        EXPECT_TRUE(p.ended);
        EXPECT_TRUE(p.Step(1));
        EXPECT_EQ(world.theaterCalls, c.calls);
        ASSERT_FALSE(world.messages.empty());
        EXPECT_EQ(world.messages.back(), c.message);
    }
}

// Voice records reach the world in film order with their flags, channel and bytes.
// The light, another aircraft's bomb and the sector offsets come back as the recorder put
// them: the bomb's speeds split into horizontal and (signed) vertical, its ticks from now.
TEST_F(FilmPlayerTest, LightBombAndSectorRecordsReachTheWorld) {
    FilmBuilder b;
    b.Theater();
    auto light = NewRecord(kFilmLight, 10);
    light->light[0] = 225;
    light->light[1] = 35;
    b.Add(std::move(light));
    auto bomb = NewRecord(kFilmBomb, 20);
    bomb->bomb.x = 9000;
    bomb->bomb.y = 7000;
    bomb->bomb.z = 300;
    bomb->bomb.heading = 1800;
    bomb->bomb.speeds = 250u | (static_cast<uint32_t>(static_cast<uint16_t>(-12)) << 16);
    bomb->bomb.ticks = (16384u + 5) | ((16384u + 90) << 16);
    b.Add(std::move(bomb));
    auto sector = NewRecord(kFilmSectorOffsets, 30);
    sector->sectorOffsets[0] = -3;
    sector->sectorOffsets[1] = 7;
    b.Add(std::move(sector));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(60))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p);
    EXPECT_EQ(world.world, (std::vector<std::string>{"light 225 35", "bomb 9000 7000 300 250 -12 1800 5 90",
                                                     "sector -3 7"}));
}

// A film object (kind 19) shows at state 80, blinks -48 / 48 every 20 ticks and stands at
// 48 after its 100 ticks; freeing one that blinks dark with its end to come leaves 32, else
// 80. The slot is taken modulo 30; a placed slot is not placed again; a record with its
// flag set does nothing; kind 21 frees them all.
TEST_F(FilmPlayerTest, FilmObjectsBlinkAndAreFreed) {
    FilmBuilder b;
    b.Theater();
    b.AddBytes(FilmObjectRecord(10, 1, 33, 0, 9));  // slot 3
    b.AddBytes(FilmObjectRecord(15, 1, 3));          // already placed
    b.AddBytes(FilmObjectRecord(200, 1, 34));        // slot 4, freed while dark
    b.AddBytes(FilmObjectRecord(225, 2, 4));
    b.AddBytes(FilmObjectRecord(300, 1, 5));         // slot 5, freed while at 80
    b.AddBytes(FilmObjectRecord(302, 1, 6, 1));      // flagged: nothing
    b.AddBytes(ClearFilmObjectsRecord(305));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(400))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p);
    EXPECT_EQ(world.objects, (std::vector<std::string>{"3:80", "3:-48", "3:48", "3:-48", "3:48", "3:-48", "3:48",
                                                       "4:80", "4:-48", "4:32-", "5:80", "3:80-", "5:80-"}));
    EXPECT_EQ(p.Object(3).colour, 9);
    EXPECT_EQ(p.Object(3).values[3], 4);
    EXPECT_FALSE(p.Object(3).active);
}

// Running fast to the next film break takes every film object away.
TEST_F(FilmPlayerTest, SeekingForwardFreesTheFilmObjects) {
    FilmBuilder b;
    b.Theater();
    b.AddBytes(FilmObjectRecord(10, 1, 2));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(400))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    for (uint32_t t = 1; t <= 12; ++t) p.Step(t);
    ASSERT_TRUE(p.Object(2).active);
    p.SeekForward();
    EXPECT_FALSE(p.Object(2).active);
    EXPECT_EQ(world.objects.back(), "2:80-");
}

// Timed flags (kind 26) reach the world with their restore ticks counted from now (a
// negative count lies in the past); the program's world destroys each object once, keeps
// it in the ring of timed restores and brings it back when its tick has passed.
TEST_F(FilmPlayerTest, TimedFlagsDestroyObjectsUntilTheirTick) {
    FilmBuilder b;
    b.Theater();
    auto flags = NewRecord(kFilmTimedFlags, 50);
    flags->timedCount = 2;
    flags->timed[0] = FilmTimedFlag{12, 100};
    flags->timed[1] = FilmTimedFlag{13, -10};
    b.Add(std::move(flags));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(60))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p);
    // The start record, applied at the first step (tick 1), is the time origin.
    EXPECT_EQ(world.timed, (std::vector<std::pair<int32_t, uint32_t>>{{12, 151}, {13, 41}}));

    ClearTimedRestores();
    FilmAircraftWorld program;
    program.TimedFlag(12, 150);
    program.TimedFlag(12, 400);  // already waiting
    program.TimedFlag(-1, 150);  // not an object number
    program.TimedFlag(70000, 150);
    EXPECT_EQ(TimedRestoreCount(), 1);
    EXPECT_TRUE(TimedRestorePending(12));
    program.Frame(150);
    EXPECT_EQ(TimedRestoreCount(), 1);
    program.Frame(151);
    EXPECT_EQ(TimedRestoreCount(), 0);
}

// The program's world places the film's pose on the own aircraft, and its cockpit view
// looks along that attitude, not along a view attitude left from before.
TEST(FilmAircraftWorld, ThePlacedAircraftLooksAlongTheRecordedAttitude) {
    FlightRig rig;
    Aircraft& a = rig.InAir(3, 128 * 500, 64 * 100);
    for (int16_t& v : a.viewOrient) v = 0;
    a.viewOrient[0] = -16384;  // looking back
    FilmPose pose;
    pose.x = 1000;
    pose.y = 2000;
    pose.altitude = 128 * 300;
    pose.heading = 900;
    pose.pitch = 100;
    FilmAircraftWorld program;
    program.PlaceOwn(pose);
    EXPECT_EQ(a.fineX, 1000 * 16);
    EXPECT_EQ(a.fineY, 2000 * 16);
    EXPECT_EQ(a.heading, 900);
    EXPECT_NE(a.orient[0], 16384);  // turned
    EXPECT_TRUE(std::equal(std::begin(a.orient), std::end(a.orient), std::begin(a.viewOrient)));
}

// Every state record of a film reaches the own aircraft, as the gauges recorded it.
TEST(FilmAircraftWorld, StateRecordsReachTheOwnAircraft) {
    FlightRig rig;
    Aircraft& a = rig.InAir(3, 128 * 500, 64 * 100);
    FilmAircraftWorld program;
    program.ApplyState(kFilmGear, 3);
    EXPECT_EQ(a.gearState, 2);
    program.ApplyState(kFilmThrottleBoost, 150);
    EXPECT_EQ(a.throttleLever, 150);
    EXPECT_EQ(a.boostOn, 1);
    program.ApplyState(kFilmThrottle, 90);
    EXPECT_EQ(a.boostOn, 0);
    program.ApplyState(kFilmRudder, 100);
    EXPECT_EQ(a.rudder, -28);
    program.ApplyState(kFilmFlaps, 40);
    EXPECT_EQ(a.flapPos, 40);
    EXPECT_EQ(a.flapTarget, 40);
    program.ApplyState(kFilmWarningLamps, 6);
    EXPECT_EQ(a.warnLights, 6);
    program.ApplyState(kFilmGearSelector, 2);
    EXPECT_EQ(a.vehicleGear, 2);
    program.ApplyState(kFilmEngineGauge, 64);
    EXPECT_EQ(a.engineHealthAvg, 3750);
    program.ApplyState(kFilmExtraGauge, 120);
    EXPECT_EQ(a.mach, 120);
    program.ApplyState(kFilmAutopilot, 1);
    EXPECT_EQ(a.autopilotMode, 1);
    program.ApplyState(kFilmAmmunition, 33);
    EXPECT_EQ(a.ammoRounds, 33);
    program.ApplyState(kFilmCountry, 2);
    EXPECT_EQ(a.country, 2);
    program.ApplyState(kFilmEngine, 3);
    EXPECT_EQ(a.enginesRunning, 0);
    program.ApplyState(kFilmEngine, 0);
    EXPECT_EQ(a.enginesRunning, (1 << std::clamp<int>(a.engineCount, 0, 6)) - 1);
}

// A damaged film's pose cannot put the own aircraft under the sea, above the highest a
// flight reaches or beyond the world (the fine units would overflow); taking the controls
// then flies it from there.
TEST(FilmAircraftWorld, APlaceOutOfReachIsBroughtIntoTheWorld) {
    FlightRig rig;
    Aircraft& a = rig.InAir(3, 128 * 500, 64 * 100);
    struct Case {
        int32_t x, altitude, wantX, wantAltitude;
    } cases[] = {
        {1000, -128 * 40000, 1000, 0},
        {1000, INT32_MAX, 1000, FilmAircraftWorld::kFilmHighestAltitude},
        {INT32_MAX, 128 * 300, FilmAircraftWorld::kFilmFarthest, 128 * 300},
        {INT32_MIN, 128 * 300, -FilmAircraftWorld::kFilmFarthest, 128 * 300},
    };
    FilmAircraftWorld program;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        FilmPose pose;
        pose.x = c.x;
        pose.y = c.x;
        pose.altitude = c.altitude;
        program.PlaceOwn(pose);
        EXPECT_EQ(a.altitude, c.wantAltitude);
        EXPECT_EQ(a.fineX, c.wantX * 16);
        EXPECT_EQ(a.fineY, c.wantX * 16);
        program.FlyOwn(rig.now + 1);
    }
}

// Released controls: the own aircraft flies by itself (no pose from the film, no recorded
// gunfire), position records move only the recorded aircraft, state records are held and
// reach the own aircraft (the latest of each kind) when the controls are locked. A film
// break locks them; so does a position record of another aircraft type.
TEST_F(FilmPlayerTest, ReleasedControlsFlyTheAircraftAndHoldTheRecordedState) {
    auto state = [](int kind, int value, int32_t time) {
        auto r = NewRecord(kind, time);
        r->value = static_cast<int16_t>(value);
        return r;
    };
    struct Case {
        const char* what;
        bool breakAt100;  // a start record after 100, else position records of type 6
    } cases[] = {{"a film break locks", true}, {"another aircraft type locks", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = PlayerTestWorld{};
        FilmBuilder b;
        b.Theater();
        for (int32_t t = 0; t <= 80; t += 20) b.Position(t, PositionValues({10, 0, 0, 900, 0, 0}));
        b.Add(state(kFilmThrottle, 50, 30));
        b.Add(state(kFilmFlaps, 20, 35));
        b.Add(state(kFilmThrottle, 80, 45));
        b.Add(NewRecord(kFilmGunfire, 50));
        // A start record is applied as soon as the record before it has been: that one is
        // due at 100.
        FilmRecord::Position after = PositionValues({10, 0, 0, 900});
        if (c.breakAt100) {
            b.Add(state(kFilmWarningLamps, 1, 100));
            auto s = NewRecord(kFilmStart, 100);
            s->start.aircraftType = 5;
            b.Add(std::move(s));
        } else {
            after.aircraftType = 6;
            b.Position(100, after);
        }
        b.Position(120, after);
        b.Position(140, after);
        FilmPlayback p(&world);
        ASSERT_EQ(p.Open(Write(b.End(200))), FilmPlayback::OpenResult::Ok);
        ASSERT_TRUE(p.Begin(0));
        for (world.now = 1; world.now <= 25; ++world.now) p.Step(world.now);
        ASSERT_FALSE(world.placed.empty());
        const int32_t recordedBefore = p.recordedX;
        p.SetControlsReleased(true);
        world.placed.clear();
        world.states.clear();
        for (; world.now <= 90; ++world.now) p.Step(world.now);
        EXPECT_TRUE(world.placed.empty());
        EXPECT_EQ(world.flown, 65);
        EXPECT_EQ(world.guns, 0);
        EXPECT_TRUE(world.states.empty());
        EXPECT_EQ(p.recordedX, recordedBefore + 30);  // the records at 40, 60 and 80
        EXPECT_EQ(p.recordedAttitude[0], 900);
        EXPECT_TRUE(p.ControlsReleased());
        for (; world.now <= 250; ++world.now) p.Step(world.now);
        EXPECT_EQ(world.locks, 1);
        EXPECT_FALSE(p.ControlsReleased());
        EXPECT_EQ(world.states, c.breakAt100 ? (std::vector<std::string>{"8=20", "5=80", "9=1"})
                                             : (std::vector<std::string>{"8=20", "5=80"}));
        EXPECT_FALSE(world.placed.empty());  // the film flies the aircraft again
    }
}

// Following the recorded aircraft: only while the controls are released; each position
// record of the own type then shows it where the film has it (fine units, the altitude as
// the scene's height), and locking the controls ends following and hides it.
TEST_F(FilmPlayerTest, AFollowedRecordedAircraftIsShownAtEachPositionRecordUntilTheControlsLock) {
    FilmBuilder b;
    b.Theater();
    for (int32_t t = 0; t <= 200; t += 20) b.Position(t, PositionValues({10, -4, 39, 900, 30, 20}));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(300))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    for (world.now = 1; world.now <= 25; ++world.now) p.Step(world.now);
    // Not released: the command does nothing.
    p.SetFollowRecorded(true);
    EXPECT_FALSE(p.FollowRecorded());
    p.SetControlsReleased(true);
    p.SetFollowRecorded(true);
    EXPECT_TRUE(p.FollowRecorded());
    for (; world.now <= 90; ++world.now) p.Step(world.now);
    ASSERT_EQ(world.recorded.size(), 3u);  // the records at 40, 60 and 80
    const FilmRecordedAircraft& last = world.recorded.back();
    EXPECT_EQ(last.type, 5);
    EXPECT_EQ(last.x, p.recordedX * 16);
    EXPECT_EQ(last.y, p.recordedY * 16);
    EXPECT_EQ(last.z, p.recordedZ * 64 / 312);
    EXPECT_EQ(world.recorded[1].x + 10 * 16, last.x);
    EXPECT_EQ(world.recorded[1].z + (8 * 39 * 64) / 312, last.z);
    EXPECT_EQ(last.heading, 900);
    EXPECT_EQ(last.bank, 30);
    EXPECT_EQ(last.pitch, 20);
    // Stopping follows at once; following again, then locking, hides it once more.
    p.SetFollowRecorded(false);
    EXPECT_EQ(world.hidden, 1);
    for (; world.now <= 110; ++world.now) p.Step(world.now);
    EXPECT_EQ(world.recorded.size(), 3u);
    p.SetFollowRecorded(true);
    p.SetControlsReleased(false);
    EXPECT_FALSE(p.FollowRecorded());
    EXPECT_EQ(world.hidden, 2);
    for (; world.now <= 200; ++world.now) p.Step(world.now);
    EXPECT_EQ(world.recorded.size(), 3u);
}

TEST(FilmPromptText, EscapesAndControlCharacters) {
    struct Case {
        std::string in;
        int32_t length;
        std::string out;
    } cases[] = {
        {"one\\ntwo", 99, "one\ntwo"},  // "\n": a line feed
        {"a\\Nb", 99, "aNb"},  // a backslash before another character goes
        {"\\\\x", 99, "\\x"},  // an escaped backslash stays
        {"tab\there\r", 99, "tab here "},  // control characters become spaces
        {"end\\", 99, "end\\"},  // a backslash at the end stays
        {"cut here", 3, "cut"},  // no further than the record's length
        {std::string("nul\0after", 9), 9, "nul"},  // nor past a 0
        {"x", -5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FilmPromptText(c.in.data(), c.length), c.out) << c.in;
    EXPECT_EQ(FilmPromptText(nullptr, 4), "");
}

// A prompt reaches the world as one text (line feeds kept, for the world to show and to set
// its key ring); text lines go one by one in the record's colour.
TEST_F(FilmPlayerTest, PromptsAndTextLinesReachTheWorld) {
    FilmBuilder b;
    b.Theater();
    b.AddBytes(FilmTextRecord(kFilmPrompt, 10, "Press\\nP"));
    b.AddBytes(FilmTextRecord(kFilmTextLines, 20, "first\\Nsecond\\nthird", 0x13));
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(40))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    for (world.now = 1; world.now <= 50 && !p.ended; ++world.now) p.Step(world.now);
    EXPECT_EQ(world.prompts, (std::vector<std::string>{"Press\nP"}));
    EXPECT_EQ(world.lines, (std::vector<std::string>{"19:first", "19:second", "19:third"}));
    EXPECT_TRUE(world.messages.empty());
}

// The player reads through the film module's reader: a record of an unknown kind ends the
// film with the reader's message; and while one film is open the module holds it, so a
// second cannot be opened beside it.
TEST_F(FilmPlayerTest, AnUnknownRecordEndsTheFilmWithTheReadersMessage) {
    std::vector<std::string> shown;
    set_film_message_function([&](const std::string& text) { shown.push_back(text); });
    FilmBuilder b;
    b.Theater();
    std::string bytes = b.End(30);
    bytes[bytes.size() - 5] = static_cast<char>(40 + 33);  // the end record's kind byte: 40
    const std::string film = Write(bytes);
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(film), FilmPlayback::OpenResult::Ok);
    FilmPlayback second(&world);
    EXPECT_EQ(second.Open(film), FilmPlayback::OpenResult::CannotOpen);
    g_gameTick = 0;
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p, 100);
    EXPECT_TRUE(p.ended);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Bad packet type in get_next_frame()!");
    p.Close();
    EXPECT_EQ(second.Open(film), FilmPlayback::OpenResult::Ok);
    set_film_message_function(nullptr);
}

TEST_F(FilmPlayerTest, VoiceRecordsArePlayed) {
    FilmBuilder b;
    b.Theater();
    const std::pair<int16_t, std::string> said[] = {{0x11, "abc"}, {0x12, "de"}, {0x14, ""}};
    int32_t t = 10;
    for (const auto& [flags, bytes] : said) {
        auto r = NewRecord(kFilmVoice, t += 10);
        r->voice.flags = flags;
        r->voice.channel = 3;
        std::copy(bytes.begin(), bytes.end(), r->data);
        r->dataLength = static_cast<int32_t>(bytes.size());
        b.Add(std::move(r));
    }
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(Write(b.End(60))), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p);
    EXPECT_EQ(world.voices, (std::vector<std::string>{"17/3:abc", "18/3:de", "20/3:"}));
}

TEST_F(FilmPlayerTest, OpenChecksTheHead) {
    FilmBuilder b;
    b.Theater();
    const std::string film = b.End(40);
    FilmPlayback p(&world);
    std::string old = film;
    old[8] = '&';  // version 7
    EXPECT_EQ(p.Open(Write(old)), FilmPlayback::OpenResult::OutOfDate);
    EXPECT_EQ(p.Open(Write("not a film at all")), FilmPlayback::OpenResult::NotAFilm);
    EXPECT_EQ(p.Open((dir.path() / "none.cam").string()), FilmPlayback::OpenResult::CannotOpen);
    ASSERT_EQ(p.Open(Write(std::string(128, 'x') + film)), FilmPlayback::OpenResult::Ok);
    EXPECT_EQ(p.headerEnd, 138);
    EXPECT_TRUE(p.Begin(0));
    EXPECT_EQ(world.theaterCalls, 1);
}

// Key records drive only the view and playback commands: never recording, screenshots,
// saving or settings.
TEST(FilmKeys, OnlyViewAndPlaybackKeysPass) {
    struct Case {
        int code;
        bool allowed;
    } cases[] = {{0x19, true},  {0x3B, true},  {0x44, true},  {0x48, true},  {0x13, false},
                 {0x2E, false}, {0x1F, false}, {0x3E, false}, {0x58, false}, {0x01, false},
                 // Releases (bit 7) of the same keys; nothing beyond a byte.
                 {0x99, true},  {0xC8, true},  {0x81, false}, {0xAE, false}, {0x119, false}, {-1, false}};
    for (const Case& c : cases) EXPECT_EQ(FilmKeyAllowed(c.code), c.allowed) << c.code;
}

// The film's key records reach the world as the player pressed them: every view, layout,
// map, help and playback key (F9 and the others), in order; keys that
// would record, save or change settings never do.
TEST_F(FilmPlayerTest, KeyRecordsReplayTheViewAndPlaybackKeys) {
    const int pressed[] = {0x43, 0x3F, 0x40, 0x41, 0x44, 0x3B, 0x47, 0x48, 0x4B, 0x4D, 0x50, 0x53,
                           0x1A, 0x1B, 0x0C, 0x0D, 0x13, 0x2E, 0x42, 0x46, 0x54, 0x58, 0x01};
    const std::vector<int> replayed = {0x43, 0x3F, 0x40, 0x41, 0x44, 0x3B, 0x47, 0x48, 0x4B,
                                       0x4D, 0x50, 0x53, 0x1A, 0x1B, 0x0C, 0x0D};
    FilmBuilder b;
    b.Theater();
    int32_t t = 0;
    for (int code : pressed) {
        RawRecord k;
        k.Byte(code).Byte(0);
        while (k.fixed.size() < size_t(FilmFixedPartSize(kFilmKey))) k.Byte(0);
        b.AddBytes(k.Bytes(kFilmKey, t += 5));
    }
    FilmPlayback p(&world);
    const std::string bytes = b.End(t + 20);
    ASSERT_EQ(p.Open(Write(bytes)), FilmPlayback::OpenResult::Ok);
    ASSERT_TRUE(p.Begin(0));
    PlayToEnd(p);
    EXPECT_EQ(world.keys, replayed);
}

// After a seek the aircraft is where the film was at the seek point: from the seek on, the
// film places it exactly as a fresh playback of that stretch does, never on the way from
// where it stood before the seek.
TEST_F(FilmPlayerTest, AfterASeekTheAircraftFliesTheStretchFromItsSeekPoint) {
    // Two stretches, each a start record and 600 ticks of positions 20 ticks apart: the first
    // flies east from x 0, the second (after a pause) from x 50000 north.
    FilmBuilder b;
    b.Theater();
    for (int32_t t = 0; t <= 600; t += 20) b.Position(t, PositionValues({40, 0, 1, 900}));
    auto second = NewRecord(kFilmStart);  // a start record carries time 0
    second->start.aircraftType = 5;
    second->start.x = 50000;
    b.Add(std::move(second));
    for (int32_t t = 0; t <= 600; t += 20) b.Position(t, PositionValues({0, 30, -1, 0}));
    const std::string film = Write(b.End(620));

    // A fresh playback: the poses from the second stretch's start.
    FilmPlayback fresh(&world);
    ASSERT_EQ(fresh.Open(film), FilmPlayback::OpenResult::Ok);
    g_gameTick = 0;
    ASSERT_TRUE(fresh.Begin(0));
    PlayToEnd(fresh);
    ASSERT_EQ(fresh.SeekPointCount(), 2);
    const std::map<uint32_t, FilmPose> played = world.placed;
    uint32_t secondStart = 0;  // the first tick a pose of the second stretch was placed
    for (const auto& [tick, pose] : played)
        if (pose.x >= 50000) {
            secondStart = tick;
            break;
        }
    ASSERT_GT(secondStart, 600u);
    fresh.Close();

    // Played to the middle of the second stretch, then back to its seek point.
    world.placed.clear();
    FilmPlayback p(&world);
    ASSERT_EQ(p.Open(film), FilmPlayback::OpenResult::Ok);
    g_gameTick = 0;
    ASSERT_TRUE(p.Begin(0));
    for (world.now = 1; world.now < secondStart + 300; ++world.now) ASSERT_FALSE(StepAt(p, world.now));
    const FilmPose before = world.placed.rbegin()->second;
    ASSERT_GT(before.y, 200);
    p.SeekBack();
    const uint32_t seek = world.now;
    world.placed.clear();
    for (; world.now < seek + 400; ++world.now) ASSERT_FALSE(StepAt(p, world.now));
    ASSERT_FALSE(world.placed.empty());
    for (const auto& [tick, pose] : world.placed) {
        SCOPED_TRACE(tick - seek);
        const auto same = played.find(tick - seek + secondStart);
        ASSERT_NE(same, played.end());
        EXPECT_EQ(pose.x, same->second.x);
        EXPECT_EQ(pose.y, same->second.y);
        EXPECT_EQ(pose.altitude, same->second.altitude);
        EXPECT_EQ(pose.heading, same->second.heading);
    }
}

namespace {

// The own aircraft's pose in the position record's units (x, y its fine position / 16).
FilmPose FilmPoseOf(const Aircraft& a) {
    FilmPose p;
    p.x = a.posX;
    p.y = a.posY;
    p.altitude = a.altitude;
    p.heading = a.heading;
    p.pitch = a.pitch;
    p.bank = a.bank;
    p.airspeed = a.airspeed;
    p.gLoad = a.gLoad;
    return p;
}

// Records a film of the two-sided battle flown headless, and keeps the own
// aircraft's pose at every tick.
struct RecordedFlight {
    std::string film;
    std::map<uint32_t, FilmPose> track;
    std::vector<uint32_t> positionTicks;
};

RecordedFlight RecordFlight(const testsupport::TempDir& dir, uint32_t seed) {
    RecordedFlight out;
    reset_film_module();
    FilmAircraftSource source(FilmTheaterInfo{"SMALL.BTF", {0, 0}, "SMALL.ODT", {0, 0}});
    set_film_flight_source(&source);
    (void)dir;
    HeadlessFlightOptions o;
    o.aircraft = 8;
    o.tickLimit = 1800;
    o.seed = seed;
    o.onTick = [&out](int tick) {
        g_gameTick = static_cast<uint32_t>(tick);
        if (tick == 1) start_film_recording();
        const uint32_t before = g_Film.last_position;
        put_film_position();
        if (g_Film.last_position != before) out.positionTicks.push_back(g_gameTick);
        if (g_aircraft[0] && (g_aircraft[0]->flags & kAircraftInUse)) out.track[g_gameTick] = FilmPoseOf(*g_aircraft[0]);
    };
    const HeadlessFlightResult r = RunHeadlessFlight(o);
    EXPECT_EQ(r.error, "");
    const std::string path = platform::ToHostPath(g_Film.path);
    stop_film_recording();
    set_film_flight_source(nullptr);
    std::ifstream in(path, std::ios::binary);
    out.film.assign(std::istreambuf_iterator<char>(in), {});
    reset_film_module();
    return out;
}

// How many of the flight's position records the film's playback meets.
int MetPositions(const RecordedFlight& flight, PlayerTestWorld& world, const std::string& path) {
    FilmPlayback p(&world);
    if (p.Open(path) != FilmPlayback::OpenResult::Ok || !p.Begin(1)) return -1;
    for (world.now = 1; world.now < 100000 && !p.Step(world.now); ++world.now) {
    }
    int met = 0;
    for (uint32_t t : flight.positionTicks) {
        auto placed = world.placed.find(t);
        auto flown = flight.track.find(t);
        if (placed == world.placed.end() || flown == flight.track.end()) continue;
        const FilmPose& a = placed->second;
        const FilmPose& b = flown->second;
        if (a.x == b.x && a.y == b.y && std::abs(a.altitude - b.altitude) < 8 && a.heading == b.heading) ++met;
    }
    return met;
}

}  // namespace

class FilmReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(g_System.InitDirectories(), 1);
        g_User.LoadSettings();
        g_filmPlayback = 0;
    }
    testsupport::CoreSandbox box;
    testsupport::TempDir dir;
};

// A film is a regression test of the whole flight: the two-sided battle recorded headless
// plays back to the own aircraft's position, altitude and heading at every position record;
// the film of a changed flight does not.
TEST_F(FilmReplayTest, AHeadlessFlightPlaysBackToItsTrack) {
    const RecordedFlight a = RecordFlight(dir, 7);
    ASSERT_GT(a.positionTicks.size(), 80u);
    PlayerTestWorld world;
    const std::string path = dir.Write("a.cam", a.film).string();
    const int met = MetPositions(a, world, path);
    // The last record has no successor to interpolate towards; the one before it is met
    // at the end of its stretch.
    EXPECT_GE(met, static_cast<int>(a.positionTicks.size()) - 1);

    const RecordedFlight b = RecordFlight(dir, 8);
    ASSERT_NE(a.film, b.film);
    PlayerTestWorld other;
    EXPECT_LT(MetPositions(a, other, dir.Write("b.cam", b.film).string()), met / 2);
}

// Damaged films (seeded random edits of a recorded one) play to a clean end or are
// refused; none hangs or reads out of bounds.
TEST_F(FilmReplayTest, DamagedFilmsEndCleanly) {
    const RecordedFlight a = RecordFlight(dir, 7);
    std::mt19937 random(39);
    for (int n = 0; n < 60; ++n) {
        std::string film = a.film;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits && !film.empty(); ++e) {
            const size_t at = random() % film.size();
            switch (random() % 3) {
                case 0: film[at] = static_cast<char>(random()); break;
                case 1: film.erase(at, 1 + random() % 40); break;
                default: film.insert(at, std::string(1 + random() % 40, static_cast<char>(33 + random() % 90))); break;
            }
        }
        PlayerTestWorld world;
        FilmPlayback p(&world);
        if (p.Open(dir.Write("d.cam", film).string()) != FilmPlayback::OpenResult::Ok || !p.Begin(1)) continue;
        uint32_t t = 1;
        while (t < 200000 && !p.Step(t)) {
            if (p.paused) p.TogglePause();  // the viewer resumes a paused film
            ++t;
        }
        EXPECT_LT(t, 200000u) << "edit " << n;
    }
}
