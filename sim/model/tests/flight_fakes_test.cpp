// The recording hooks' flat ground: a probed segment meets it where it crosses the plane,
// which is what bomb falls and the bomb sight in the flight tests land on.
#include <gtest/gtest.h>

#include <cmath>

#include "testsupport/flight_fakes.h"

namespace {

struct ProbeCase {
    const char* what;
    int32_t groundZ;
    int32_t x0, y0, z0, x1, y1, z1;
    int hits;  // 0: no crossing
    int32_t x, y;
};

TEST(FlightFakesTest, TheFlatGroundIsMetWhereTheSegmentCrossesIt) {
    const ProbeCase cases[] = {
        {"straight down", 0, 100, 200, 1000, 100, 200, -8, 1, 100, 200},
        {"a long slant, near its end", 0, 0, 0, 900, 1000, 500, -100, 1, 900, 450},
        {"upwards from below", 0, 0, 0, -100, 400, -800, 300, 1, 100, -200},
        {"raised ground, rounded", 50, 0, 0, 250, 1000, 0, -50, 1, 667, 0},
        {"a bomb-sight fall", 0, 16000, 3200, 16224, 48000, 3200, -8, 1, 47984, 3200},
        {"lying in the plane: its start", 0, 10, 20, 0, 500, 20, 0, 1, 10, 20},
        {"above the ground", 0, 0, 0, 1000, 500, 0, 10, 0, 0, 0},
        {"below the ground", 0, 0, 0, -10, 500, 0, -1000, 0, 0, 0},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFlightHooks hooks;
        hooks.groundZ = c.groundZ;
        hooks.groundObject = 7;
        TerrainProbeResult r;
        r.count = -1;
        ASSERT_EQ(hooks.ProbeTerrainSegment(&r, c.x0, c.y0, c.z0, c.x1, c.y1, c.z1, 2), c.hits);
        ASSERT_EQ(r.count, c.hits);
        if (c.hits == 0) continue;
        const TerrainHit& h = r.hits[0];
        EXPECT_EQ(h.id, 7);
        EXPECT_EQ(h.x, c.x);
        EXPECT_EQ(h.y, c.y);
        EXPECT_EQ(h.z, c.groundZ);
        const double dx = h.x - c.x0, dy = h.y - c.y0, dz = h.z - c.z0;
        // (the point is rounded to whole units; the distance is not)
        EXPECT_NEAR(h.distanceSquared, dx * dx + dy * dy + dz * dz,
                    2.0 * (1 + std::abs(dx) + std::abs(dy)));
    }
}

TEST(FlightFakesTest, NoGroundObjectMeansNoHit) {
    RecordingFlightHooks hooks;
    hooks.groundObject = 0;
    TerrainProbeResult r;
    r.count = -1;
    EXPECT_EQ(hooks.ProbeTerrainSegment(&r, 0, 0, 1000, 0, 0, -8, 2), 0);
    EXPECT_EQ(r.count, 0);
}

}  // namespace
