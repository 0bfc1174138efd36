/*
 * Serves the millisecond clock from an installed source or, when there is none, from the steady
 * clock, with one mutex guarding the source.
 */
#include "platform/base/mmtime.h"

#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::mutex g_sourceLock;
MillisecondSource g_source;

uint32_t MonotonicMilliseconds() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // The cast keeps the low 32 bits, so 4294967301 ms reads as 5.
    return static_cast<uint32_t>(ms);
}

}  // namespace

void SetMillisecondSource(MillisecondSource source) {
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_source = std::move(source);
}

}  // namespace platform

uint32_t timeGetTime() {
    std::lock_guard<std::mutex> lock(platform::g_sourceLock);
    // Runs with the lock held, so a source must not call timeGetTime or SetMillisecondSource
    // itself.
    if (platform::g_source) return platform::g_source();
    return platform::MonotonicMilliseconds();
}

uint32_t timeBeginPeriod(uint32_t) { return 0; }
uint32_t timeEndPeriod(uint32_t) { return 0; }

uint32_t timeGetDevCaps(TIMECAPS* caps, uint32_t size) {
    if (caps == nullptr || size < sizeof(TIMECAPS)) return 97;  // TIMERR_NOCANDO
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return 0;
}
