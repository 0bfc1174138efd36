// The game clock and the millisecond timers.
//
// All timing of the simulation and of film playback is counted in ticks of 1/60 second
// on one global game clock. It follows real time while a flight is shared with other
// players, and runs faster or slower by a small whole-number ratio offline and during
// film playback. Beneath it runs a millisecond clock that can be paused. CGameTimer is a
// separate millisecond stopwatch (g_MainTimer) for the flight document, the film player
// and the title screen.
//
// Everything is polled on the UI thread: the clocks advance only when read; there is no
// timer callback and no thread. The millisecond counter is timeGetTime, which tests
// drive through platform::SetMillisecondSource. All counters are unsigned 32-bit and
// wrap; differences of readings are taken with wrap-around subtraction.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/mmtime.h"

// Flight-wide flags the clock reads: the flight is simulated locally (non-zero at program
// start) and a film is being played back. While either is set the time ratio applies.
// The flight and film code set them.
extern int32_t g_offlineSim;
extern int32_t g_filmPlayback;

// The game clock in ticks of 1/60 s.
extern uint32_t g_GameClock;
// The simulation's "now": the value returned by the last UpdateGameClock (the
// simulation tick also stores it).
extern uint32_t g_gameTick;

// The clock state saved around an in-flight dialog and restored afterwards, so that
// updates made meanwhile are undone.
struct GameClockState {
    uint32_t gameClock;
    uint32_t lastRunningTicks;
    uint32_t remainder;
};

// Sets the finest multimedia timer period (first call) or ends and begins it again, then
// marks the start. 1 ok, 0 when the timer capabilities cannot be read.
int32_t StartGameTimer();
// Takes a reading of the running clock; returns milliseconds since StartGameTimer.
uint32_t ReadRunningClock();
// Takes a reading; returns the running total (paused time left out) in ticks.
uint32_t GetRunningTicks();
// While set, the running total, and so the game clock, stand still.
void SetClockPaused(int32_t paused);
// Advances the game clock and returns it (also left in g_gameTick).
uint32_t UpdateGameClock();
// Game clock = last running ticks = GetRunningTicks; ratio 1:1; remainder 0. Returns it.
uint32_t ResetGameClock();
void SaveGameClock(GameClockState* state);
void RestoreGameClock(const GameClockState* state);
void GetTimeRatio(uint32_t* numerator, uint32_t* denominator);
// Stores the ratio and clears the remainder only when both are non-zero. Returns numerator.
uint32_t SetTimeRatio(uint32_t numerator, uint32_t denominator);
// SetTimeRatio(1, 1).
uint32_t SetNormalTimeRatio();
// One step faster / slower, between 1:10 and 10:1.
void SpeedUpTime();
void SlowDownTime();

// A millisecond stopwatch at the finest multimedia timer period.
class CGameTimer {
public:
    CGameTimer() = default;
    ~CGameTimer() = default;

    // Restarts the stopwatch. Returns 1, or 0 (after telling the user "Timer res not
    // fine enough") when the timer capabilities cannot be read.
    int32_t Reset();
    // Milliseconds since the reset, paused time included. Adds the time since the last
    // reading to the unpaused total unless paused.
    uint32_t GetElapsed();
    // Set while film playback is paused; affects only the unpaused total.
    void SetPaused(int32_t paused) { m_paused = paused; }
    int32_t IsPaused() const { return m_paused; }
    uint32_t GetUnpausedTotal() const { return m_unpausedTotal; }
    int32_t IsStarted() const { return m_started; }
    uint32_t GetPeriod() const { return m_period; }

private:
    uint32_t m_startTime = 0;
    uint32_t m_lastReading = 0;
    uint32_t m_elapsed = 0;
    uint32_t m_unpausedTotal = 0;
    int32_t m_started = 0;
    int32_t m_paused = 0;
    uint32_t m_period = 0;
};

// The program-wide stopwatch.
extern CGameTimer g_MainTimer;

namespace core {

// How CGameTimer::Reset tells the user that the timer cannot be used (a message box with
// an OK button). The program installs its message box at start-up; until then the text
// goes to stderr.
void SetTimerMessageBox(std::function<void(const char* text)> show);
// Replaces the timer-capabilities query (timeGetDevCaps by default; an empty function
// restores it). Lets tests make the query fail.
void SetTimerCapsQuery(std::function<uint32_t(TIMECAPS* caps, uint32_t size)> query);
// Puts the clock module back to its program-start state (tests start from it).
void ResetClockModule();

}  // namespace core
