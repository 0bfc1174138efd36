/*
 * Accumulates the millisecond counter into a running total that can be paused, and derives the
 * 1/60-second game clock from it. A reading adds the time since the previous one; UpdateGameClock
 * converts the total to ticks and either advances the game clock by the scaled difference from its
 * last call or sets it to the total outright. CGameTimer works the same way on its own fields,
 * sharing only the choice of period.
 */
#include "core/game_clock.h"

#include <cstdio>
#include <utility>

int32_t g_offlineSim = 1;
int32_t g_filmPlayback = 0;
uint32_t g_GameClock = 0;
uint32_t g_gameTick = 0;
CGameTimer g_MainTimer;

namespace {

// The running clock. The running total is kept in 64 bits: the 32-bit total wraps
// together with the system counter (its first reading adds the counter's whole value),
// and a 32-bit total converted to ticks would then fall back to 0 and throw the game
// clock by billions of ticks. Its low 32 bits are the documented running total.
uint64_t g_runningTotal = 0;
uint32_t g_lastMsReading = 0;
uint32_t g_sinceStart = 0;
uint32_t g_startMark = 0;
int32_t g_paused = 0;
uint16_t g_timerPeriod = 0;
int32_t g_started = 0;

// The game clock's own state besides g_GameClock.
uint32_t g_lastRunningTicks = 0;
uint32_t g_remainder = 0;
uint32_t g_ratioNumerator = 1;
uint32_t g_ratioDenominator = 1;

std::function<void(const char*)> g_timerMessageBox;
std::function<uint32_t(TIMECAPS*, uint32_t)> g_capsQuery;

constexpr const char* kTimerResMessage = "Timer res not fine enough";

// Reads the device's timer capabilities and chooses the finest period it allows:
// min(max(minimum, 1), maximum). False when the capabilities cannot be read.
bool ChooseTimerPeriod(uint32_t* period) {
    TIMECAPS caps{};
    uint32_t result = g_capsQuery ? g_capsQuery(&caps, sizeof caps) : timeGetDevCaps(&caps, sizeof caps);
    if (result != 0) return false;
    uint32_t p = caps.wPeriodMin < 1 ? 1 : caps.wPeriodMin;
    if (p >= caps.wPeriodMax) p = caps.wPeriodMax;
    *period = p;
    return true;
}

// Converting the whole total instead of each interval keeps fractions of a tick: ten intervals of
// 10 ms from 0 make 6 ticks, where ten separate conversions would make 0.
uint32_t TicksOf(uint64_t milliseconds) { return static_cast<uint32_t>(milliseconds * 60 / 1000); }

}  // namespace

int32_t StartGameTimer() {
    if (g_started) {
        // Each timeBeginPeriod needs a timeEndPeriod with the same value, so the earlier request
        // is ended before a new one is made.
        timeEndPeriod(g_timerPeriod);
    } else {
        uint32_t period = 0;
        if (!ChooseTimerPeriod(&period)) return 0;
        g_timerPeriod = static_cast<uint16_t>(period);
    }
    timeBeginPeriod(g_timerPeriod);
    g_startMark = timeGetTime();
    g_paused = 0;
    g_started = 1;
    return 1;
}

uint32_t ReadRunningClock() {
    uint32_t now = timeGetTime();
    g_sinceStart = now - g_startMark;
    if (!g_paused) g_runningTotal += static_cast<uint32_t>(now - g_lastMsReading);
    // The mark moves even while paused; otherwise the first reading after a pause would add the
    // whole paused span.
    g_lastMsReading = now;
    return g_sinceStart;
}

uint32_t GetRunningTicks() {
    ReadRunningClock();
    return TicksOf(g_runningTotal);
}

// Takes no reading itself: the flag found at the next reading decides for the whole interval since
// the previous one. With readings at 1000 and 1500 ms and a pause set at 1400, all 500 ms are left
// out.
void SetClockPaused(int32_t paused) { g_paused = paused; }

uint32_t UpdateGameClock() {
    uint32_t a = GetRunningTicks();
    uint32_t delta = a - g_lastRunningTicks;
    g_lastRunningTicks = a;
    if ((g_offlineSim || g_filmPlayback) && g_ratioNumerator != 0 && g_ratioDenominator != 0) {
        // The remainder carries parts of a tick between calls: at 1:3 a delta of 4 adds 1 and
        // keeps 1, then a delta of 5 makes 6 and adds 2.
        g_remainder += delta * g_ratioNumerator;
        g_GameClock += g_remainder / g_ratioDenominator;
        g_remainder %= g_ratioDenominator;
    } else {
        // Any lead or lag gained under a ratio disappears here in one step.
        g_GameClock = a;
    }
    g_gameTick = g_GameClock;
    return g_GameClock;
}

uint32_t ResetGameClock() {
    uint32_t ticks = GetRunningTicks();
    g_GameClock = ticks;
    g_lastRunningTicks = ticks;
    g_ratioNumerator = 1;
    g_ratioDenominator = 1;
    g_remainder = 0;
    return ticks;
}

void SaveGameClock(GameClockState* state) {
    state->gameClock = g_GameClock;
    state->lastRunningTicks = g_lastRunningTicks;
    state->remainder = g_remainder;
}

// The ratio is not part of the state. The next update counts from the restored mark, so it takes
// in the running ticks since the save; only paused time stays out.
void RestoreGameClock(const GameClockState* state) {
    g_GameClock = state->gameClock;
    g_lastRunningTicks = state->lastRunningTicks;
    g_remainder = state->remainder;
}

void GetTimeRatio(uint32_t* numerator, uint32_t* denominator) {
    *numerator = g_ratioNumerator;
    *denominator = g_ratioDenominator;
}

uint32_t SetTimeRatio(uint32_t numerator, uint32_t denominator) {
    if (numerator != 0 && denominator != 0) {
        g_ratioNumerator = numerator;
        g_ratioDenominator = denominator;
        // The remainder is in parts of the old denominator: 8 left over at 1:10 would wrongly be
        // worth 4 ticks at 1:2.
        g_remainder = 0;
    }
    return numerator;
}

uint32_t SetNormalTimeRatio() { return SetTimeRatio(1, 1); }

// Lowers the denominator to 1 before raising the numerator, so 1:3 goes to 1:2, 1:1, then 2:1.
void SpeedUpTime() {
    if (g_ratioDenominator > 1) {
        SetTimeRatio(g_ratioNumerator, g_ratioDenominator - 1);
    } else if (g_ratioNumerator < 10) {
        SetTimeRatio(g_ratioNumerator + 1, g_ratioDenominator);
    }
}

void SlowDownTime() {
    if (g_ratioNumerator > 1) {
        SetTimeRatio(g_ratioNumerator - 1, g_ratioDenominator);
    } else if (g_ratioDenominator < 10) {
        SetTimeRatio(g_ratioNumerator, g_ratioDenominator + 1);
    }
}

int32_t CGameTimer::Reset() {
    if (m_started) {
        timeEndPeriod(m_period);
    } else {
        uint32_t period = 0;
        if (!ChooseTimerPeriod(&period)) {
            if (g_timerMessageBox) {
                g_timerMessageBox(kTimerResMessage);
            } else {
                std::fprintf(stderr, "%s\n", kTimerResMessage);
            }
            return 0;
        }
        m_period = period;
    }
    timeBeginPeriod(m_period);
    m_startTime = timeGetTime();
    m_paused = 0;
    m_started = 1;
    return 1;
}

uint32_t CGameTimer::GetElapsed() {
    uint32_t now = timeGetTime();
    m_elapsed = now - m_startTime;
    if (!m_paused) m_unpausedTotal += now - m_lastReading;
    m_lastReading = now;
    return m_elapsed;
}

namespace core {

void SetTimerMessageBox(std::function<void(const char*)> show) { g_timerMessageBox = std::move(show); }

void SetTimerCapsQuery(std::function<uint32_t(TIMECAPS*, uint32_t)> query) {
    g_capsQuery = std::move(query);
}

void ResetClockModule() {
    g_runningTotal = 0;
    g_lastMsReading = 0;
    g_sinceStart = 0;
    g_startMark = 0;
    g_paused = 0;
    g_timerPeriod = 0;
    g_started = 0;
    g_GameClock = 0;
    g_lastRunningTicks = 0;
    g_remainder = 0;
    g_ratioNumerator = 1;
    g_ratioDenominator = 1;
}

}  // namespace core
