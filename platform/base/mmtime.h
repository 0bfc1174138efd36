// Millisecond clock of the multimedia timer: timeGetTime and the period calls.
//
// The real source is the monotonic clock. Tests install their own source so that time
// moves only when they say so; nothing in the game sleeps to make time pass.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using MillisecondSource = std::function<uint32_t()>;

// Replaces the millisecond source; an empty function restores the monotonic clock.
void SetMillisecondSource(MillisecondSource source);

}  // namespace platform

// Milliseconds since an arbitrary start, as a 32-bit counter that wraps at 2^32.
uint32_t timeGetTime();

// The timer resolution calls. The monotonic clock already has millisecond resolution,
// so they only report success (0, TIMERR_NOERROR).
uint32_t timeBeginPeriod(uint32_t period);
uint32_t timeEndPeriod(uint32_t period);

struct TIMECAPS {
    uint32_t wPeriodMin;
    uint32_t wPeriodMax;
};
uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size);
