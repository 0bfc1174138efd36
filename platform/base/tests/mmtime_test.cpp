/*
 * Replaces the millisecond clock with an injected function, checks its values across a 32-bit
 * wraparound, then checks the clock after the function is removed.
 */
#include "platform/base/mmtime.h"

#include <gtest/gtest.h>

TEST(MillisecondClock, InjectedSourceIsUsedAndRemoved) {
    uint32_t now = 0xFFFFFFF0u;
    platform::SetMillisecondSource([&] { return now; });
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    now += 0x20;  // wraps
    EXPECT_EQ(timeGetTime(), 0x10u);
    platform::SetMillisecondSource({});
    uint32_t a = timeGetTime();
    uint32_t b = timeGetTime();
    EXPECT_LE(static_cast<uint32_t>(b - a), 1000u);
}
