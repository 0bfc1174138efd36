/*
 * Table-driven checks of two independent calculations: the line statistics that turn counts of
 * lines into warnings, and the conversion of a direction into heading and pitch. Each row builds
 * its own input, so rows don't affect one another.
 */
#include <gtest/gtest.h>

#include "flight/flight_link.h"

namespace {

TEST(LinkStatistics, WarningsAfter180Lines) {
    struct Case {
        int sent, ack, good, rejected;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {180, 0, 0, 0, {}},
        {181, 100, 100, 0, {}},
        {181, 90, 100, 0, {"Noisy outgoing line consider redialing"}},
        {181, 100, 10, 7, {"Poor host response", "Noisy incoming line consider redialing"}},
        {181, 100, 8, 2, {"Poor host response"}},  // 10 received: not enough to judge noise
        {181, 100, 0, 0, {"Poor host response"}},
    };
    for (const Case& c : cases) {
        LinkStatistics s{c.sent, c.ack, c.good, c.rejected};
        EXPECT_EQ(s.Check(), c.warnings) << c.sent << " " << c.good;
        // At exactly 180 lines sent nothing is judged; from 181 on, the check also starts the sent
        // count again at 0.
        if (c.sent > 180) {
            EXPECT_EQ(s.sent, 0);
        }
    }
}

TEST(AimAttitude, QuadrantsAndStraightUp) {
    struct Case {
        int32_t x, y, z;
        int16_t heading, pitch;
    };
    // Angles are in tenths of a degree, and a downward pitch wraps to 3150 instead of going
    // negative.
    const Case cases[] = {
        {1000, 0, 0, 0, 0},
        {0, 1000, 0, 900, 0},
        {-1000, 0, 0, 1800, 0},
        {0, -1000, 0, 2700, 0},
        {1000, 1000, 0, 450, 0},
        {-1000, -1000, 0, 2250, 0},
        {1000, 0, 1000, 0, 450},
        {1000, 0, -1000, 0, 3150},
        {0, 0, 500, 900, 900},
        {0, 0, -500, 900, 2700},
    };
    for (const Case& c : cases) {
        int16_t h = -1, p = -1;
        AimAttitude(c.x, c.y, c.z, &h, &p);
        EXPECT_NEAR(h, c.heading, 2) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(p, c.pitch, 2) << c.x << "," << c.y << "," << c.z;
    }
}

}  // namespace
