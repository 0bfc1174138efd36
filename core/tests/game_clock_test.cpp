#include "core/game_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The millisecond counter stands still unless a test moves it.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetClockModule();
        g_offlineSim = 1;
        g_filmPlayback = 0;
        platform::SetMillisecondSource([this] { return now; });
    }
    void TearDown() override {
        platform::SetMillisecondSource({});
        core::SetTimerMessageBox({});
        core::SetTimerCapsQuery({});
        core::ResetClockModule();
        g_offlineSim = 1;
        g_filmPlayback = 0;
    }
    // Starts the timer and the game clock with the counter at `start` ms.
    void StartAt(uint32_t start) {
        now = start;
        ASSERT_EQ(StartGameTimer(), 1);
        ResetGameClock();
    }
    uint32_t Advance(uint32_t ms) {
        now += ms;
        return UpdateGameClock();
    }
    uint32_t Remainder() {
        GameClockState state;
        SaveGameClock(&state);
        return state.remainder;
    }

    uint32_t now = 0;
};

TEST_F(GameClockTest, RunningTicksAreSixtiethsOfTheRunningTotal) {
    StartAt(1000);  // the first reading adds the counter's whole value
    EXPECT_EQ(GetRunningTicks(), 60u);
    now = 1016;
    EXPECT_EQ(GetRunningTicks(), 60u);
    now = 1017;
    EXPECT_EQ(GetRunningTicks(), 61u);
    EXPECT_EQ(ReadRunningClock(), 17u);  // since the start mark
}

TEST_F(GameClockTest, FollowsRunningTicksAtOneToOne) {
    StartAt(1000);
    EXPECT_EQ(g_GameClock, 60u);
    EXPECT_EQ(Advance(500), 90u);
    EXPECT_EQ(Advance(17), 91u);
    EXPECT_EQ(g_gameTick, 91u);
    g_offlineSim = 0;  // shared flight: the clock is the running ticks
    EXPECT_EQ(Advance(1000), 151u);
}

TEST_F(GameClockTest, ThreeToOneRunsThreeTimesFaster) {
    StartAt(1000);
    EXPECT_EQ(SetTimeRatio(3, 1), 3u);
    EXPECT_EQ(Advance(500), 60u + 90u);  // 30 real ticks
    EXPECT_EQ(Advance(17), 153u);
    g_offlineSim = 0;
    g_filmPlayback = 1;  // films use the ratio too
    EXPECT_EQ(Advance(1000), 333u);
}

TEST_F(GameClockTest, OneToThreeCarriesTheRemainder) {
    StartAt(1000);  // 60 ticks
    SetTimeRatio(1, 3);
    // Three updates one running tick apart (1017 -> 61, 1034 -> 62, 1050 -> 63).
    EXPECT_EQ(Advance(17), 60u);
    EXPECT_EQ(Advance(17), 60u);
    EXPECT_EQ(Advance(16), 61u);
    EXPECT_EQ(Remainder(), 0u);

    SetTimeRatio(1, 4);
    now = 1000 + 50 + 167;  // 10 more running ticks (1217 ms -> 73)
    EXPECT_EQ(UpdateGameClock(), 63u);
    EXPECT_EQ(Remainder(), 2u);
    SetTimeRatio(2, 1);
    EXPECT_EQ(Remainder(), 0u);
}

TEST_F(GameClockTest, SetTimeRatioIgnoresZero) {
    StartAt(0);
    SetTimeRatio(1, 4);
    Advance(50);  // 3 ticks: remainder 3
    ASSERT_EQ(Remainder(), 3u);
    EXPECT_EQ(SetTimeRatio(0, 5), 0u);
    EXPECT_EQ(SetTimeRatio(5, 0), 5u);
    uint32_t n, d;
    GetTimeRatio(&n, &d);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 4u);
    EXPECT_EQ(Remainder(), 3u);
    SetNormalTimeRatio();
    GetTimeRatio(&n, &d);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(Remainder(), 0u);
}

TEST_F(GameClockTest, SpeedUpAndSlowDownSteps) {
    struct Case { uint32_t n, d; bool faster; uint32_t n2, d2; };
    const Case cases[] = {
        {1, 2, true, 1, 1},   {1, 1, true, 2, 1},  {10, 1, true, 10, 1}, {1, 10, true, 1, 9},
        {2, 1, false, 1, 1},  {1, 1, false, 1, 2}, {1, 10, false, 1, 10}, {10, 1, false, 9, 1},
    };
    for (const Case& c : cases) {
        SetTimeRatio(c.n, c.d);
        c.faster ? SpeedUpTime() : SlowDownTime();
        uint32_t n, d;
        GetTimeRatio(&n, &d);
        EXPECT_EQ(n, c.n2) << c.n << ":" << c.d << (c.faster ? " faster" : " slower");
        EXPECT_EQ(d, c.d2) << c.n << ":" << c.d << (c.faster ? " faster" : " slower");
    }
    // From 1:1 the steps reach exactly 10:1 and 1:10.
    SetNormalTimeRatio();
    for (int i = 0; i < 20; ++i) SpeedUpTime();
    uint32_t n, d;
    GetTimeRatio(&n, &d);
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(d, 1u);
    for (int i = 0; i < 40; ++i) SlowDownTime();
    GetTimeRatio(&n, &d);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 10u);
}

TEST_F(GameClockTest, PausedIntervalIsSkippedNotCaughtUp) {
    StartAt(1000);
    EXPECT_EQ(Advance(500), 90u);
    SetClockPaused(1);
    EXPECT_EQ(Advance(5000), 90u);
    EXPECT_EQ(GetRunningTicks(), 90u);
    EXPECT_EQ(ReadRunningClock(), 5500u);  // since-start still counts paused time
    SetClockPaused(0);
    EXPECT_EQ(Advance(0), 90u);
    EXPECT_EQ(Advance(500), 120u);
    g_offlineSim = 0;  // also when following the running ticks
    SetClockPaused(1);
    EXPECT_EQ(Advance(1000), 120u);
}

TEST_F(GameClockTest, ClearingTheFlagsJumpsToTheRunningTicks) {
    StartAt(1000);
    SetTimeRatio(10, 1);
    EXPECT_EQ(Advance(1000), 660u);
    g_offlineSim = 0;
    EXPECT_EQ(Advance(0), 120u);
    g_offlineSim = 1;  // from there it goes on at the ratio
    EXPECT_EQ(Advance(100), 180u);
}

TEST_F(GameClockTest, ResetGameClockRestoresOneToOne) {
    StartAt(1000);
    SetTimeRatio(1, 3);
    Advance(17);
    EXPECT_EQ(ResetGameClock(), 61u);
    EXPECT_EQ(g_GameClock, 61u);
    uint32_t n, d;
    GetTimeRatio(&n, &d);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, 1u);
    EXPECT_EQ(Remainder(), 0u);
    EXPECT_EQ(Advance(500), 91u);
}

TEST_F(GameClockTest, SaveAndRestoreUndoUpdatesMadeMeanwhile) {
    StartAt(1000);
    SetTimeRatio(1, 4);
    Advance(50);  // 3 ticks: clock 60, remainder 3
    GameClockState saved;
    SaveGameClock(&saved);
    EXPECT_EQ(saved.gameClock, 60u);
    EXPECT_EQ(saved.lastRunningTicks, 63u);
    EXPECT_EQ(saved.remainder, 3u);
    Advance(10000);  // an in-flight dialog stays open for ten seconds
    EXPECT_NE(g_GameClock, 60u);
    RestoreGameClock(&saved);
    EXPECT_EQ(g_GameClock, 60u);
    EXPECT_EQ(Remainder(), 3u);
    // The next update counts the dialog's time from the restored mark.
    EXPECT_EQ(Advance(0), 60u + (3 + 600) / 4);
}

TEST_F(GameClockTest, CounterWrapAround) {
    // The counter, and with it the running total, passes 2^32 during the flight.
    StartAt(0xFFFFFFFFu - 999);
    uint32_t before = g_GameClock;
    EXPECT_EQ(Advance(1000), before + 60u);
    EXPECT_EQ(Advance(1000), before + 120u);
    EXPECT_EQ(now, 1000u);
    EXPECT_EQ(ReadRunningClock(), 2000u);
    g_offlineSim = 0;  // following the running ticks, the clock does not fall back
    EXPECT_EQ(Advance(1000), before + 180u);
    g_offlineSim = 1;
    SetTimeRatio(3, 1);
    EXPECT_EQ(Advance(1000), before + 360u);
}

TEST_F(GameClockTest, StartGameTimerFailsWithoutTimerCapabilities) {
    core::SetTimerCapsQuery([](TIMECAPS*, uint32_t) -> uint32_t { return 97; });
    now = 5000;
    EXPECT_EQ(StartGameTimer(), 0);
    EXPECT_EQ(ReadRunningClock(), 5000u);  // no start mark was taken
    core::SetTimerCapsQuery({});
    EXPECT_EQ(StartGameTimer(), 1);
    EXPECT_EQ(ReadRunningClock(), 0u);
    now = 6000;
    // A second start needs no capabilities: it restarts the same period.
    core::SetTimerCapsQuery([](TIMECAPS*, uint32_t) -> uint32_t { return 97; });
    EXPECT_EQ(StartGameTimer(), 1);
    EXPECT_EQ(ReadRunningClock(), 0u);
}

TEST_F(GameClockTest, GameTimerChoosesTheFinestPeriod) {
    struct Case { uint32_t minimum, maximum, period; };
    const Case cases[] = {{0, 100, 1}, {5, 100, 5}, {5, 3, 3}, {7, 7, 7}, {1, 1000000, 1}};
    for (const Case& c : cases) {
        core::SetTimerCapsQuery([c](TIMECAPS* caps, uint32_t) -> uint32_t {
            caps->wPeriodMin = c.minimum;
            caps->wPeriodMax = c.maximum;
            return 0;
        });
        CGameTimer timer;
        EXPECT_EQ(timer.Reset(), 1);
        EXPECT_EQ(timer.GetPeriod(), c.period) << c.minimum << ".." << c.maximum;
    }
}

TEST_F(GameClockTest, GameTimerResetFailureTellsTheUser) {
    std::vector<std::string> shown;
    core::SetTimerMessageBox([&](const char* text) { shown.push_back(text); });
    core::SetTimerCapsQuery([](TIMECAPS*, uint32_t) -> uint32_t { return 97; });
    CGameTimer timer;
    EXPECT_EQ(timer.Reset(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Timer res not fine enough");
    EXPECT_EQ(timer.IsStarted(), 0);
}

TEST_F(GameClockTest, GameTimerElapsedAndUnpausedTotal) {
    now = 0xFFFFFFFFu - 99;  // the readings wrap past 2^32 below
    CGameTimer timer;
    ASSERT_EQ(timer.Reset(), 1);
    EXPECT_EQ(timer.GetElapsed(), 0u);
    uint32_t base = timer.GetUnpausedTotal();  // the first reading counts from 0
    now += 100;
    EXPECT_EQ(timer.GetElapsed(), 100u);
    timer.SetPaused(1);
    now += 300;
    EXPECT_EQ(timer.GetElapsed(), 400u);  // paused time included
    timer.SetPaused(0);
    now += 50;
    EXPECT_EQ(timer.GetElapsed(), 450u);
    EXPECT_EQ(timer.GetUnpausedTotal() - base, 150u);  // paused time left out

    now += 1000;
    ASSERT_EQ(timer.Reset(), 1);  // restarts; the unpaused total is kept
    EXPECT_EQ(timer.GetElapsed(), 0u);
    EXPECT_EQ(timer.GetUnpausedTotal() - base, 1150u);
    timer.SetPaused(1);
    ASSERT_EQ(timer.Reset(), 1);
    EXPECT_EQ(timer.IsPaused(), 0);
}

}  // namespace
