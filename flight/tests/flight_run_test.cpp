/*
 * Drives a flight run tick by tick and checks how it starts, ends, restarts and scores, along with
 * the calculations around it, such as frame watching, mode choice and waypoints. Most run tests
 * place aircraft in global slots, enter the flight, select the current aircraft, then tick or end
 * it and read the run's fields. Several loops ask the rig for a new flight in each pass because
 * the tables are global. Seams are local objects that record calls and are detached before they go
 * out of scope. Time advances with each clock reading, which makes tick limits exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/user.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "flight/flight_run.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "world/theater.h"

namespace {

TEST(FrameTimeWatch, SlowFramesSilenceThenEnd) {
    struct Case {
        std::vector<int> frames;  // frame lengths in ticks
        int slow;
        FrameTimeWatch::Action last;
        int counter;  // histogram entry of the last frame
    };
    // A frame is slow above 120 ticks: 120 passes, 121 counts. The first two slow frames silence
    // the guns, the third also warns, and from the fourth on the flight is to end. A quick frame
    // in between doesn't clear the count, as {121, 5, 200} still ends at 2.
    const Case cases[] = {
        {{120}, 0, FrameTimeWatch::Action::None, 120},
        {{121}, 1, FrameTimeWatch::Action::SilenceGuns, 120},
        {{121, 5, 200}, 2, FrameTimeWatch::Action::SilenceGuns, 120},
        {{121, 121, 121}, 3, FrameTimeWatch::Action::WarnAndSilenceGuns, 120},
        {{121, 121, 121, 500}, 4, FrameTimeWatch::Action::EndFlight, 120},
        {{121, 121, 121, 121, 121}, 5, FrameTimeWatch::Action::EndFlight, 120},
        {{0}, 0, FrameTimeWatch::Action::None, 0},
        {{119}, 0, FrameTimeWatch::Action::None, 119},
    };
    for (const Case& c : cases) {
        FrameTimeWatch w;
        w.Reset();
        uint32_t now = 500;
        w.Record(now);  // the first frame starts the watch
        FrameTimeWatch::Action a = FrameTimeWatch::Action::None;
        for (int f : c.frames) {
            now += static_cast<uint32_t>(f);
            a = w.Record(now);
        }
        EXPECT_EQ(w.slowFrames, c.slow) << c.frames.back();
        EXPECT_EQ(a, c.last) << c.frames.size();
        // Long frames share the last entry, so 500 ticks is counted at 120. At least one is asked
        // for, because several frames can fall in the same entry.
        EXPECT_GE(w.histogram[static_cast<size_t>(c.counter)], 1);
    }
}

TEST(FrameTimeWatch, TimeGoingBackIndexesNothingBelowTheTable) {
    FrameTimeWatch w;
    w.Reset();
    w.Record(1000);
    EXPECT_EQ(w.Record(900), FrameTimeWatch::Action::None);
    // The two are the starting record and the step from 1000 back to 900, which is held at 0.
    // Unsigned subtraction alone would make that step a huge length.
    EXPECT_EQ(w.histogram[0], 2);
}

TEST(FlightModes, DecidedFromConnectionAndSettings) {
    struct Case {
        bool connected, h2h, cbSetting;
        int32_t options;
        bool offline, h2hOut, local, cb;
    };
    // Offline means neither connected nor head to head, and local means offline or head to head.
    // Continuous battle follows the user's setting only when offline; otherwise bit 0x80 of the
    // flight options decides, so the last row has the setting on and still gets false.
    const Case cases[] = {
        {false, false, true, 0, true, false, true, true},
        {false, false, false, 0x80, true, false, true, false},
        {true, false, true, 0, false, false, false, false},
        {true, false, false, 0x80, false, false, false, true},
        {true, true, false, 0x80, false, true, true, true},
        {false, true, true, 0, false, true, true, false},
    };
    for (const Case& c : cases) {
        FlightModeInput in;
        in.connected = c.connected;
        in.headToHead = c.h2h;
        in.continuousBattleSetting = c.cbSetting;
        in.flightOptions = c.options;
        const FlightModes m = DecideFlightModes(in);
        EXPECT_EQ(m.offline, c.offline);
        EXPECT_EQ(m.headToHead, c.h2hOut);
        EXPECT_EQ(m.local, c.local);
        EXPECT_EQ(m.continuousBattle, c.cb);
    }
}

// A flight run over the rig's flat world with a clock the test moves.
struct RunFixture : ::testing::Test {
    FlightRig rig;
    FlightRun run;
    uint32_t now = 1000;
    std::vector<std::string> messages;

    void SetUp() override {
        // Each reading moves the time by one, so a step that reads the clock once lasts exactly
        // one tick. A test that needs an exact time sets now one lower than the value the run
        // should see.
        run.clock = [this] { return ++now; };
        run.message = [this](const char* t, int) { messages.emplace_back(t); };
    }
    void Enter(bool connected, bool h2h = false, bool cb = false, bool mission = false) {
        FlightModeInput in;
        in.connected = connected;
        in.headToHead = h2h;
        in.continuousBattleSetting = cb;
        in.missionLoaded = mission;
        run.EnterFlight(in, now);
    }
    // Slot 0 is the player's own aircraft and is left without the computer flag, which higher
    // slots get. Ending slot 0 can stop the run, while ending another slot leaves it running.
    Aircraft& Plane(int slot, int country) {
        Aircraft& a = rig.InAir(0, 1000 * 128, 5000, 170, slot);
        a.country = static_cast<int16_t>(country);
        if (slot > 0) a.flags = static_cast<int16_t>(a.flags | kAircraftComputer);
        return a;
    }
};

// A new flight's world: the last flight's aircraft are gone, the player's own is made on
// the take-off field, the target tables are empty and the line starts again.
TEST_F(RunFixture, ResetFlightWorldMakesTheOwnAircraftAfresh) {
    struct Seams : FlightSeams {
        int lines = 0;
        void ResetLine() override { ++lines; }
    } seams;
    run.SetSeams(&seams);
    Plane(0, 1);
    Plane(1, 2);
    Plane(5, 2);
    g_numAircraft = 6;
    g_viewedAircraft = 5;
    g_targets[3].id = 77;
    Enter(false, true);
    g_curPlaneType = 6;
    g_curCountry = 2;
    g_curStation = 0;
    now = 5000;
    run.ResetFlightWorld(now);
    EXPECT_EQ(g_numAircraft, 1);
    EXPECT_EQ(g_viewedAircraft, 0);
    ASSERT_NE(g_aircraft[0], nullptr);
    EXPECT_EQ(g_aircraft[0]->flags & kAircraftInUse, kAircraftInUse);
    EXPECT_EQ(g_aircraft[0]->type, 6);
    EXPECT_EQ(g_aircraft[0]->country, 2);
    EXPECT_EQ(g_aircraft[1]->flags, 0);
    EXPECT_EQ(g_aircraft[5]->flags, 0);
    EXPECT_EQ(g_targets[3].id, 0);
    EXPECT_EQ(seams.lines, 1);
    // Head to head: the faster link, its first send ten seconds in.
    EXPECT_EQ(run.sendInterval, 15);
    EXPECT_EQ(run.nextSendTick, 5600u);
    EXPECT_EQ(run.lastHostLineTick, 5000u);
    // The seams object is a local and the run belongs to the fixture, which outlives it, so the
    // pointer is taken back before the test body ends.
    run.SetSeams(nullptr);
}

TEST_F(RunFixture, OutcomeScoreTableOffline) {
    struct Case {
        int outcome;
        int32_t score;
        const char* text;
    };
    const Case cases[] = {
        {0, 10000, nullptr},
        {1, -100000, "You have ripped your wings off"},
        {2, -1000000, "You have been shot down"},
        {3, -100000, "You have hit a building"},
        {4, -100000, "You have crashed"},
        {6, -500000, "You have bailed out"},
        {7, 10000, nullptr},
        {9, -100000, "You have crashed"},
        {11, 0, nullptr},
        {13, 10000, nullptr},
        {14, 10000, nullptr},
        {15, 10000, nullptr},
    };
    for (const Case& c : cases) {
        Plane(0, 1);
        Enter(false);
        SelectAircraftSlot(0);
        run.EndOfFlight(c.outcome);
        EXPECT_FALSE(run.Running());
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.score[0], c.score) << c.outcome;
        EXPECT_EQ(run.outcomeMessage, c.text ? c.text : "") << c.outcome;
    }
    EXPECT_STREQ(GetOutcomeInfo(5).debrief, "Unknown.");
    EXPECT_STREQ(GetOutcomeInfo(-7).debrief, "Unknown.");
}

TEST_F(RunFixture, OnlineEndKeepsTheFirstOutcomeAndScoresNothing) {
    Plane(0, 1);
    Enter(true);
    SelectAircraftSlot(0);
    run.EndOfFlight(4);
    run.EndOfFlight(2);
    EXPECT_EQ(run.outcome, 4);
    EXPECT_EQ(run.score[0], 0);
    // Online the first end wins, so 4 survives the later 2. Outcome 11, the one a silent host
    // produces, is the exception: it replaces what was there and marks the host as silent.
    run.EndOfFlight(11);
    EXPECT_EQ(run.outcome, 11);
    EXPECT_TRUE(run.hostSilent);
}

struct KillSeams : FlightSeams {
    std::vector<std::pair<int, int>> kills;
    std::vector<std::pair<int, int>> tallies;
    void CountKill(int v, int c) override { kills.emplace_back(v, c); }
    void TallyAircraftEnd(int s, int r) override { tallies.emplace_back(s, r); }
};

TEST_F(RunFixture, KillCreditAndFriendlyKillSideChange) {
    struct Case {
        int victimCountry;
        int reason;
        int friendlyHits;
        int ownCountry;
        bool credited;
        int credit;
        int countryAfter;
        int hitsAfter;
    };
    const Case cases[] = {
        {2, 2, 0, 1, true, 0, 1, 0},   // enemy kill
        {2, 6, 0, 1, false, 0, 1, 0},  // a bail-out gives no credit even when damaged
        {1, 2, 3, 1, true, -1, 1, 3},  // friendly kill at 3: only the reproach
        {1, 2, 4, 1, true, -1, 2, 0},  // above 3: the side changes
        {3, 2, 4, 3, true, -1, 1, 0},  // 3 becomes 1
    };
    for (const Case& c : cases) {
        KillSeams seams;
        run.SetSeams(&seams);
        rig.NewFlight(now);
        Aircraft& own = Plane(0, c.ownCountry);
        own.friendlyHits = static_cast<uint8_t>(c.friendlyHits);
        Plane(2, c.ownCountry);  // a wingman who speaks
        Aircraft& victim = Plane(1, c.victimCountry);
        g_numAircraft = 3;
        victim.damageBySlot.fill(0);
        victim.damageBySlot[0] = 10;
        victim.damageBySlot[2] = 10;  // equal share: the first wins
        Enter(false);
        messages.clear();
        // EndAircraftFlight takes only a reason and works on the current aircraft, so the victim
        // has to be selected first.
        SelectAircraft(&victim);
        run.EndAircraftFlight(c.reason);
        EXPECT_FALSE(victim.flags & kAircraftInUse);
        ASSERT_EQ(seams.kills.size(), c.credited ? 1u : 0u) << c.reason;
        if (c.credited) {
            EXPECT_EQ(seams.kills[0].second, c.credit);
        }
        // Credit is -1 for a victim of the own side and 0 for an enemy. A friendly kill with
        // friendlyHits at 4 moves the player from country 1 to 2, or from 3 to 1, and clears the
        // count; at 3 both stay as they were.
        EXPECT_EQ(own.country, c.countryAfter);
        EXPECT_EQ(own.friendlyHits, c.hitsAfter);
        EXPECT_EQ(seams.tallies.size(), 1u);
        EXPECT_TRUE(run.Running());
        run.SetSeams(nullptr);
    }
}

TEST_F(RunFixture, ContinuousBattleRestartsAfter180Ticks) {
    for (bool cb : {true, false}) {
        rig.NewFlight(now);
        Aircraft& own = Plane(0, 1);
        Enter(false, false, cb);
        SelectAircraft(&own);
        // The crash is scored at once in both modes. Without continuous battle it also stops the
        // run; with it the run goes on and counts down a restart delay of 180 ticks.
        run.EndAircraftFlight(4);
        EXPECT_EQ(run.score[0], -100000);
        if (!cb) {
            EXPECT_FALSE(run.Running());
            continue;
        }
        EXPECT_TRUE(run.Running());
        own.flags = 0;  // the wreck
        // After 179 ticks the delay is 1 and the slot is still empty. The next tick brings it to
        // 0, fills the slot again and sets the outcome back to 0, so the checks on both sides fix
        // the exact tick.
        for (int i = 0; i < 179; ++i) run.FlightTick();
        EXPECT_EQ(run.restartDelay, 1);
        EXPECT_FALSE(g_aircraft[0]->flags & kAircraftInUse);
        run.FlightTick();
        EXPECT_EQ(run.restartDelay, 0);
        EXPECT_TRUE(g_aircraft[0]->flags & kAircraftInUse);
        EXPECT_EQ(run.outcome, 0);
    }
}

// The restart's new aircraft starts at its type's full strength, not with the wreck's dead
// damage record; with a take-off position set it starts there in the air.
TEST_F(RunFixture, ContinuousBattleRestartTakesAFreshDamageRecord) {
    for (bool override : {false, true}) {
        SCOPED_TRACE(override);
        rig.NewFlight(now);
        Aircraft& own = Plane(0, 1);
        g_numAircraft = 1;
        Enter(false, false, true);
        SelectAircraft(&own);
        // Shot down: its record is at strength 0.
        const int r = GetTargetRecord(1);
        ASSERT_LT(r, kTargetRecords);
        g_targets[static_cast<size_t>(r)].id = 1;
        g_targets[static_cast<size_t>(r)].strength = 0;
        run.EndAircraftFlight(2);
        // The override lives in the global user and would carry over into later flights, so the
        // pass without one clears it, and so does the end of each pass.
        if (override) g_User.SetTakeoffOverride(5000, 6000, 2000, 900, 1);
        else g_User.ClearTakeoffOverride();
        own.flags = 0;
        for (int i = 0; i < 180; ++i) run.FlightTick();
        ASSERT_TRUE(g_aircraft[0]->flags & kAircraftInUse);
        const int fresh = GetTargetRecord(1);
        ASSERT_LT(fresh, kTargetRecords);
        EXPECT_EQ(g_targets[static_cast<size_t>(fresh)].strength, TypeStrength(g_aircraft[0]->type));
        if (override) {
            EXPECT_GT(g_aircraft[0]->altitude, 1900 * 78);
            EXPECT_EQ(g_aircraft[0]->restartX, 5000);
        }
        g_User.ClearTakeoffOverride();
    }
}

// A new flight's world has an empty message area and no object left destroyed by the last.
TEST_F(RunFixture, ResetFlightWorldEmptiesMessagesAndRestoresTheWorld) {
    struct Services : WorldServices {
        int drains = 0;
        void DrainDestroyedObjects(const std::function<void(int32_t)>&) override { ++drains; }
    } services;
    // Being static, the counter can be used by a lambda that captures nothing. It also keeps its
    // value if the test runs again in the same process, so it is set to 0 explicitly.
    static int resets;
    resets = 0;
    SetResetMessageAreaHandler([] { ++resets; });
    SetWorldServices(&services);
    Enter(false);
    run.ResetFlightWorld(now);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(services.drains, 1);
    SetWorldServices(nullptr);
    SetResetMessageAreaHandler(nullptr);
}

// The new aircraft of a continuous battle starts in a fresh world: the message area is
// emptied, the other players' slots are free and the objects destroyed are standing again.
TEST_F(RunFixture, ContinuousBattleRestartResetsTheWorld) {
    struct Services : WorldServices {
        int drains = 0;
        void DrainDestroyedObjects(const std::function<void(int32_t)>&) override { ++drains; }
    } services;
    static int resets;
    resets = 0;
    SetResetMessageAreaHandler([] { ++resets; });
    SetWorldServices(&services);
    rig.NewFlight(now);
    Aircraft& own = Plane(0, 1);
    g_numAircraft = 1;
    Enter(false, false, true);
    SelectAircraft(&own);
    g_PlayerSlots[3].active = 1;
    g_PlayerSlots[3].playerId = 7;
    run.EndAircraftFlight(4);
    own.flags = 0;
    for (int i = 0; i < 179; ++i) run.FlightTick();
    // Nothing may be reset while the delay runs: after 179 ticks both counts are still 0, and the
    // 180th does each exactly once.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(services.drains, 0);
    run.FlightTick();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(services.drains, 1);
    EXPECT_EQ(g_PlayerSlots[3].active, 0);
    EXPECT_EQ(FindPlayerSlot(7), -1);
    SetWorldServices(nullptr);
    SetResetMessageAreaHandler(nullptr);
}

// Whatever next flies in a computer aircraft's slot can be hurt: the slot's damage record
// leaves with the aircraft, however it left.
TEST_F(RunFixture, AComputerAircraftsEndFreesItsDamageRecord) {
    for (int reason : {2, 14, 0, -1}) {
        SCOPED_TRACE(reason);
        rig.NewFlight(now);
        Plane(0, 1);
        Aircraft& victim = Plane(5, 2);
        g_numAircraft = 6;
        Enter(false);
        const int r = GetTargetRecord(6);
        ASSERT_LT(r, kTargetRecords);
        g_targets[static_cast<size_t>(r)].id = 6;
        // Id 6 belongs to slot 5. If this spent record stayed, the next lookup for id 6 would find
        // strength 0, and the new aircraft in the slot would begin as already destroyed.
        g_targets[static_cast<size_t>(r)].strength = 0;
        SelectAircraft(&victim);
        run.EndAircraftFlight(reason);
        Plane(5, 2);  // the slot used again
        const int fresh = GetTargetRecord(6);
        ASSERT_LT(fresh, kTargetRecords);
        EXPECT_EQ(g_targets[static_cast<size_t>(fresh)].strength, TypeStrength(0));
    }
}

TEST_F(RunFixture, EndTimeEndsWithOutcomeZero) {
    Plane(0, 1);
    g_numAircraft = 1;
    Enter(false);
    // The end time itself is still flown: three ticks read times up to now + 3 and keep going, and
    // the fourth reads now + 4 and ends with outcome 0.
    run.flightEndTime = now + 3;
    for (int i = 0; i < 3; ++i) run.FlightTick();
    EXPECT_TRUE(run.Running());
    run.FlightTick();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, 0);
}

TEST_F(RunFixture, SettlingTurnsLandedIntoEndedWithoutTouchdown) {
    for (bool touched : {false, true}) {
        Plane(0, 1);
        Enter(false, false, false, true);
        SelectAircraftSlot(0);
        run.EndOfFlight(14);
        // Touchdown is looked at when the flight is settled, not when it ends, so setting the flag
        // after EndOfFlight still counts. Outcome 14 stands only with a touchdown; without one it
        // becomes 0.
        run.ownTouchedDown = touched;
        EXPECT_EQ(run.SettleFlight(), touched ? 14 : 0);
    }
}

// Puts one label per call into a single list, which turns the order of a tick's stages into a
// plain list comparison. Pilot labels carry the slot and display labels the number passed, so the
// list also shows which aircraft a pilot call was for.
struct OrderSeams : FlightSeams {
    std::vector<std::string> calls;
    void FireAntiAircraft(uint32_t) override { calls.push_back("flak"); }
    void StepBombs(uint32_t) override { calls.push_back("bombs"); }
    void ActivateWaitingGroups(uint32_t) override { calls.push_back("activate"); }
    void RunComputerGroups(uint32_t) override { calls.push_back("groups"); }
    void UpdateComputerPilot(Aircraft& a, uint32_t) override {
        calls.push_back("pilot" + std::to_string(a.slot));
    }
    void PlayerWaypoints(Aircraft&, uint32_t) override { calls.push_back("waypoints"); }
    void RadioSightings(uint32_t) override { calls.push_back("sightings"); }
    void SectorReports(uint32_t) override { calls.push_back("hq"); }
    void UpdateSmoke(uint32_t) override { calls.push_back("smoke"); }
    void ExpireTimedFlags(uint32_t) override { calls.push_back("expire"); }
    void CheckSectorChange(uint32_t) override { calls.push_back("sector"); }
    void PutSeparator() override { calls.push_back("separator"); }
    void AircraftProximity(int n, const Aircraft&, const Aircraft&) override {
        calls.push_back("display" + std::to_string(n));
    }
    void ReportFlak(const Aircraft&) override { calls.push_back("flakreport"); }
    void LoopBackOfflineLine() override { calls.push_back("loopback"); }
    void SendOwnFlightLine() override { calls.push_back("send"); }
    void DrainReceivedHostData() override { calls.push_back("drain"); }
};

TEST_F(RunFixture, OfflineTickCallOrder) {
    OrderSeams seams;
    run.SetSeams(&seams);
    Plane(0, 1);
    Aircraft& b = Plane(1, 2);
    PilotData pilot{};
    b.pilot = &pilot;
    g_numAircraft = 2;
    Enter(false, false, false, true);
    run.SimTick();
    // Both aircraft pass the pilot stage, including the player's own in slot 0, and bombs step
    // after them. The line comes last and is looped back; send and drain must not appear in an
    // offline tick.
    const std::vector<std::string> want = {"flak",  "activate",  "groups",    "sector",
                                           "pilot0", "pilot1", "bombs",    "separator", "display2",
                                           "waypoints", "sightings", "smoke",  "hq",
                                           "flakreport", "loopback"};
    EXPECT_EQ(seams.calls, want);
    EXPECT_TRUE(b.flags & kAircraftShown);
    b.pilot = nullptr;
    run.SetSeams(nullptr);
}

TEST_F(RunFixture, OnlineHostTimeOuts) {
    struct Case {
        bool reported;
        uint32_t silentFor;
        bool ends;
    };
    // Limits are exclusive: 7200 silent ticks are borne and 7201 end the flight. Once the end has
    // been reported the limit drops to 900, so 901 is enough.
    const Case cases[] = {
        {false, 7200, false},
        {false, 7201, true},
        {true, 900, false},
        {true, 901, true},
    };
    for (const Case& c : cases) {
        rig.NewFlight(now);
        Plane(0, 1);
        g_numAircraft = 1;
        Enter(true);
        const uint32_t start = now;
        if (c.reported) run.endReportedTick = start;
        run.nextSendTick = start + 100000;  // nothing due
        // For a silence of 7201, now becomes start + 7200 and the tick reads start + 7201. The
        // host's last line is then put at start, so the difference is exactly the row's value.
        now = start + c.silentFor - 1;  // the tick's clock call adds one
        run.lastHostLineTick = start;
        run.SimTick();
        EXPECT_EQ(!run.Running(), c.ends) << c.silentFor;
        if (c.ends) {
            EXPECT_EQ(run.outcome, 11);
        }
    }
}

TEST_F(RunFixture, SendPacingAdvancesTheSequence) {
    struct Case {
        int32_t lateBy;  // next send tick relative to now + frame step
        bool force;
        int seq;         // sequence advance
        bool sent;
    };
    const Case cases[] = {
        {1, false, 2, true},     // late: +2
        {0, false, 0, false},    // on time, nothing asked
        {-5, true, 1, true},     // forced inside the half window: +1
        {-20, true, 0, true},    // forced outside the half window: sent, no advance
        {-31, true, 0, false},   // too early even when forced
    };
    for (const Case& c : cases) {
        OrderSeams seams;
        run.SetSeams(&seams);
        rig.NewFlight(now);
        Plane(0, 1);
        g_numAircraft = 1;
        Enter(true);
        run.sequence = 10;
        run.lastTick = now;  // frame step 1
        // The tick will read now + 1, and with lastTick at now the frame step is 1, so the time
        // compared is now + 2. A lateBy of 1 puts the due tick at now + 1, already passed; -20
        // puts it at now + 22, still ahead.
        run.nextSendTick = now + 2 - static_cast<uint32_t>(c.lateBy);
        run.forceSend = c.force;
        run.SimTick();
        EXPECT_EQ(run.sequence, 10 + c.seq) << c.lateBy;
        EXPECT_EQ(std::count(seams.calls.begin(), seams.calls.end(), "send"), c.sent ? 1 : 0)
            << c.lateBy;
        run.SetSeams(nullptr);
    }
}

TEST_F(RunFixture, DisplaySetKeepsTheNearestAndEarlierTies) {
    Plane(0, 1);
    // Distances by slot: 1..40 near; 41 and 42 equally far (600); 43 and 44 tie with them;
    // 45 farther still; 46 nearer than 600 replaces the first of the two at 600 (41);
    // 47 replaces 42.
    auto distance = [](int slot) {
        if (slot <= 40) return slot;
        if (slot <= 44) return 600;
        if (slot == 45) return 100000;
        return 590;
    };
    for (int slot = 1; slot <= 47; ++slot) {
        Aircraft& a = Plane(slot, 2);
        // Altitude and posY match the own aircraft's, so posX alone sets the distance and the
        // slots at 600 are true ties.
        a.altitudeCoarse = g_aircraft[0]->altitudeCoarse;
        a.posY = g_aircraft[0]->posY;
        a.posX = g_aircraft[0]->posX + distance(slot);
    }
    g_numAircraft = 47;
    for (int n : {46, 47}) {
        // Slot 0 counts too, so the count is the highest slot plus one. Up to slot 46 the set is 1
        // to 40, 42 and 46; with 47 present, slot 42 gives way, leaving 1 to 40, 46 and 47.
        g_numAircraft = static_cast<int16_t>(n + 1);
        const std::vector<int> set = ChooseDisplaySet(0, 42);
        ASSERT_EQ(set.size(), 42u);
        std::vector<bool> in(48, false);
        for (int s : set) in[static_cast<size_t>(s)] = true;
        for (int s = 1; s <= 40; ++s) EXPECT_TRUE(in[static_cast<size_t>(s)]) << s;
        EXPECT_FALSE(in[41]);
        EXPECT_EQ(in[42], n == 46);
        EXPECT_FALSE(in[43] || in[44] || in[45]);
        EXPECT_TRUE(in[46]);
        EXPECT_EQ(in[47], n == 47);
    }
}

TEST(Waypoints, ReachedNearOrBehind) {
    struct Case {
        int32_t dx, dy, m00, m10;
        bool reached;
    };
    // The sign of dx * m00 + dy * m10 tells ahead from behind. Ahead, the waypoint is reached
    // below a distance of 4500; behind or abeam, below 10000, so one that was flown past still
    // counts. With m00 at -16384, a dx of 9999 is behind and is reached.
    const Case cases[] = {
        {4499, 0, 16384, 0, true},
        {4500, 0, 16384, 0, false},    // ahead
        {-9999, 0, 16384, 0, true},    // behind
        {-10000, 0, 16384, 0, false},
        {0, 9999, 16384, 0, true},     // abeam counts as behind (product 0)
        {9999, 0, -16384, 0, true},
        {200000, 200000, 16384, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(WaypointReached(c.dx, c.dy, c.m00, c.m10), c.reached) << c.dx;
    EXPECT_NEAR(ScaledDistance(300000, 400000), 500000, 16);
}

TEST(HeadlessFlight, TwoSidedFlightEndsAndRepeats) {
    HeadlessFlightOptions o;
    o.seed = 7;
    o.aircraft = 21;
    o.tickLimit = 1200;
    const HeadlessFlightResult a = RunHeadlessFlight(o);
    ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_EQ(a.outcome, 0);
    EXPECT_EQ(a.score, 10000);
    // The limit of 1200 is still flown and the tick after it ends the flight, hence 1201.
    EXPECT_EQ(a.ticks, 1201);
    ASSERT_EQ(a.sides.size(), 2u);
    EXPECT_EQ(a.sides[0].aircraft + a.sides[1].aircraft, 21);
    // The same options must repeat the flight exactly, in fingerprint and formatted text, which
    // can't hold if the flight draws on the real time or an unseeded random source. Changing just
    // the seed must then change the fingerprint.
    const HeadlessFlightResult b = RunHeadlessFlight(o);
    EXPECT_EQ(a.fingerprint, b.fingerprint);
    EXPECT_EQ(FormatHeadlessFlightResult(a), FormatHeadlessFlightResult(b));
    o.seed = 8;
    EXPECT_NE(RunHeadlessFlight(o).fingerprint, a.fingerprint);
}

}  // namespace

#include "flight/flight_document.h"

namespace {

TEST(PostFlightPicture, ChosenByModeAndOutcome) {
    struct Case {
        bool show, offline, mission;
        int index, outcome, type;
        bool vehicle, touched;
        int station, window;
        const char* name;
    };
    // Offline a picture needs a loaded mission and an index in range: 4 gives a name, 0 and 16
    // give none. Online the outcome chooses, and 0 and 11 give none. The digit is the window type
    // less one, so window 2 ends in 1. Outcome 7 depends on more than the outcome: type 19 gives
    // bailed_, station 2 gives ldsafe_, and the remaining row gives abort__.
    const Case cases[] = {
        {false, false, false, 0, 2, 0, false, false, 0, 1, ""},
        {true, true, true, 0, 2, 0, false, false, 0, 1, ""},
        {true, true, true, 16, 2, 0, false, false, 0, 1, ""},
        {true, true, false, 4, 2, 0, false, false, 0, 1, ""},
        {true, true, true, 4, 2, 0, false, false, 0, 2, "emace__1.dib"},
        {true, false, false, 0, 2, 0, false, false, 0, 1, "shotdwn0.dib"},
        {true, false, false, 0, 0, 0, false, false, 0, 1, ""},
        {true, false, false, 0, 11, 0, false, false, 0, 1, ""},
        {true, false, false, 0, 7, 19, false, false, 0, 3, "bailed_2.dib"},
        {true, false, false, 0, 14, 5, true, false, 0, 1, ""},
        {true, false, false, 0, 14, 5, false, true, 0, 1, "ldsafe_0.dib"},
        {true, false, false, 0, 7, 5, false, false, 2, 1, "ldsafe_0.dib"},
        {true, false, false, 0, 7, 5, false, false, 0, 1, "abort__0.dib"},
        {true, false, false, 0, 13, 5, false, false, 0, 1, "captrd_0.dib"},
    };
    for (const Case& c : cases) {
        PostFlightPictureInput in;
        in.show = c.show;
        in.offline = c.offline;
        in.missionLoaded = c.mission;
        in.pictureIndex = c.index;
        in.outcome = c.outcome;
        in.planeType = c.type;
        in.groundVehicle = c.vehicle;
        in.touchedDown = c.touched;
        in.station = c.station;
        in.windowType = c.window;
        EXPECT_EQ(PostFlightPictureName(in), c.name) << c.outcome << " " << c.index;
    }
}

TEST_F(RunFixture, DocumentStepsWatchOnlineFramesAndLeave) {
    for (bool connected : {true, false}) {
        rig.NewFlight(now);
        Plane(0, 1);
        g_numAircraft = 1;
        FlightDocumentSteps doc(run);
        int silenced = 0, warned = 0, next = 0;
        // The last host line is put ahead of the clock, so no host silence builds up during these
        // few long frames.
        doc.enter = [&] { Enter(connected); run.lastHostLineTick = now + 100000; };
        doc.silenceGuns = [&](int delay, bool warn) {
            EXPECT_EQ(delay, 600);
            ++silenced;
            warned += warn;
        };
        doc.leave = [&](int n) { next = n; };
        doc.gameTime = [&] {
            now += 121;  // every frame is slow
            return now;
        };
        doc.Heartbeat();
        EXPECT_EQ(doc.state(), FlightDocumentSteps::kFlying);
        // Six more heartbeats are enough for the online case, where the fourth slow frame ends the
        // flight. The bound keeps the loop finite offline, where slow frames aren't acted on and
        // the flight goes on.
        for (int i = 0; i < 6 && doc.state() != FlightDocumentSteps::kEnded; ++i) doc.Heartbeat();
        if (connected) {
            // Frames 2..4 are slow (the first starts the watch); the online end is reported.
            EXPECT_EQ(silenced, 3);
            EXPECT_EQ(warned, 1);
            EXPECT_NE(run.endReportedTick, 0u);
        } else {
            EXPECT_EQ(silenced, 0);
            EXPECT_TRUE(run.Running());
            // Nothing has ended the offline flight, so the test ends it itself; the next heartbeat
            // notices, calls leave with 2 and moves to the ended state.
            run.EndOfFlight(0);
            doc.Heartbeat();
            EXPECT_EQ(next, 2);
            EXPECT_EQ(doc.state(), FlightDocumentSteps::kEnded);
        }
    }
}

}  // namespace

namespace {

TEST(Waypoints, CourseReport) {
    struct Case {
        int index;
        int32_t dx, dy, alt;
        bool past, bomb;
        int32_t airspeed;
        const char* text;
    };
    // The course is measured from the y axis towards x, so dx 10000 with dy 0 is 090. Altitudes
    // are doubled in the text, 1500 becoming 3000 ft, and 0 is left out. An ETA appears only with
    // an airspeed: 10000 at 3900 takes 100 seconds, printed as 1:40. A bomb run replaces the
    // waypoint number.
    const Case cases[] = {
        {2, 0, 10000, 1500, false, false, 0, "WP 2: course 000 at 3000 ft"},
        {3, 10000, 0, 0, false, false, 0, "WP 3: course 090"},
        {4, 0, -10000, 0, true, false, 0, "WP 4: course 180, landing"},
        {5, -10000, 0, 100, false, false, 3900, "WP 5: course 270 at 200 ft, ETA 1:40"},
        {1, 1000, 1000, 0, false, true, 0, "Bomb run: course 045"},
        {1, -1, 1000, 0, false, false, 0, "WP 1: course 000"},  // 359.9 rounds to 000
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeWaypointCourse(c.index, c.dx, c.dy, c.alt, c.past, c.bomb, c.airspeed), c.text);
}

}  // namespace

namespace {

// A flight run with its hooks, on a clock that moves one tick a reading.
class RunHooksFixture : public ::testing::Test {
protected:
    RunHooksFixture() {
        run.clock = [this] { return ++now; };
        run.message = [](const char*, int) {};
    }
    // The order of these members matters, because C++ initialises them as declared: hooks is built
    // on run, and now copies its start from rig, so both must come after what they use.
    FlightRig rig;
    FlightRun run;
    FlightRunHooks hooks{run};
    uint32_t now = rig.now;
};

// The flight model's end of an aircraft's flight reaches the run through its hooks, for
// the aircraft it names, and leaves the current aircraft as it was.
TEST_F(RunHooksFixture, TheNamedAircraftEndsAndTheCurrentOneStays) {
    Aircraft& own = rig.InAir(0, 300 * 128, 6000, 200, 0);
    Aircraft& other = rig.InAir(6, 300 * 128, 6000, 200, 1);
    other.flags = static_cast<int16_t>(other.flags | kAircraftComputer);
    other.country = 2;
    g_numAircraft = 2;
    run.EnterFlight(FlightModeInput{}, now);
    // The current aircraft differs from the one named in the call. A hook that ended the current
    // one instead would leave the run going and outcome 4 unset.
    SelectAircraft(&other);
    hooks.EndAircraftFlight(own, 4);
    EXPECT_EQ(g_pCurAircraft, &other);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.outcome, 4);
    EXPECT_EQ(run.score[0], -100000);
    EXPECT_EQ(run.score[1], 0);
}

// The state record goes into the outgoing line: offline for a computer aircraft ('D', its
// slot + 1, the state word), never for the own aircraft.
TEST_F(RunHooksFixture, TheStateRecordOfTheCurrentAircraftGoesIntoTheLine) {
    Aircraft& own = rig.InAir(0, 300 * 128, 6000, 200, 0);
    Aircraft& other = rig.InAir(10, 300 * 128, 6000, 200, 5);
    other.flags = static_cast<int16_t>(other.flags | kAircraftComputer);
    other.enginesRunning = 0xB;
    other.enginesDead = 0x2;
    g_numAircraft = 6;
    run.EnterFlight(FlightModeInput{}, now);
    ASSERT_TRUE(g_offlineSim);
    PktBeginFrame();
    const int32_t start = g_PktWriteCursor.pos;
    SelectAircraft(&own);
    hooks.SendOwnStateRecord();
    EXPECT_EQ(g_PktWriteCursor.pos, start);  // offline, the own aircraft writes nothing
    SelectAircraft(&other);
    hooks.SendOwnStateRecord();
    ASSERT_EQ(g_PktWriteCursor.pos, start + 5);
    EXPECT_EQ(g_PktWriteCursor.buffer[start], 'D');
    // The same record the stream's own writer makes for that aircraft.
    const std::string written(g_PktWriteCursor.buffer + start, 5);
    PktBeginFrame();
    PktOwnStateInput in;
    in.slot = 5;
    in.controlBits = 0xB;
    in.disabledBits = 0x2;
    in.flags = other.flags;
    PktPutOwnStateRecord(in);
    EXPECT_EQ(std::string(g_PktWriteCursor.buffer + start, 5), written);
    // Engines marked dead are taken out of the running bits: 0xB without 0x2 leaves 0x9.
    EXPECT_EQ(PktOwnStateWord(in) & 0xF, 0x9);
}

}  // namespace
