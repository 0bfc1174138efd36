/*
 * Checks stick, rudder and throttle conditioning against hand-worked numbers on axes running from
 * 0 to 65535 with the centre at 32767. ComputeAxisScaling turns a calibration into dead bands and
 * ranges, and ScaleStickInput takes that result together with the calibration. StickFilter is
 * tested apart from them; it carries history from one reading to the next, so the order of the
 * calls decides the expected values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/stick_conditioning.h"

namespace {

TEST(StickConditioning, AxisScalingTable) {
    struct Case {
        const char* name;
        StickCalibration c;
        int deadX, rangeLeftX, rangeRightX, rudderDead;
    };
    StickCalibration defaults;
    StickCalibration leftAtCentre;
    // The left travel is now zero, yet the table expects rangeLeftX to be 1, not 0. The right
    // range is the full 65535 - 32767 = 32768.
    leftAtCentre.leftX = leftAtCentre.centreX;
    leftAtCentre.deadBandX = 0;
    StickCalibration reversedRudder;
    reversedRudder.rudderAnalog = 1;
    reversedRudder.rudderLeft = 65535;
    reversedRudder.rudderRight = 0;
    StickCalibration rudder = reversedRudder;
    // Puts the rudder ends back in rising order, so the last two rows differ in direction alone
    // and must give the same dead band of 3276.
    std::swap(rudder.rudderLeft, rudder.rudderRight);
    // For the defaults, the left range is 32767 - 3276 = 29491 and the right is 65535 - 32767 -
    // 3276 = 29492.
    const Case cases[] = {
        {"defaults", defaults, 3276, 29491, 29492, 0},
        {"left X at the centre", leftAtCentre, 0, 1, 32768, 0},
        {"rudder", rudder, 3276, 29491, 29492, 3276},
        {"reversed rudder", reversedRudder, 3276, 29491, 29492, 3276},
    };
    for (const Case& k : cases) {
        const AxisScaling s = ComputeAxisScaling(k.c);
        EXPECT_EQ(s.deadX, k.deadX) << k.name;
        EXPECT_EQ(s.rangeLeftX, k.rangeLeftX) << k.name;
        EXPECT_EQ(s.rangeRightX, k.rangeRightX) << k.name;
        EXPECT_EQ(s.rudderDead, k.rudderDead) << k.name;
        EXPECT_EQ(s.throttleSpan, 65535) << k.name;
    }
}

TEST(StickConditioning, FilterSequences) {
    StickCalibration c;
    c.noiseFilter = 0;
    StickFilter f;
    f.ReadStickXY(1000, 1000, c);
    EXPECT_EQ(f.x, 1000);
    f.ReadStickXY(3000, 1000, c);
    EXPECT_EQ(f.x, 2000);  // (v + w) / 2
    f.ReadStickXY(3000, 1000, c);
    EXPECT_EQ(f.x, 2500);  // (previous + w) / 2
    EXPECT_EQ(f.ReadThrottle(500, c), 500);
    EXPECT_EQ(f.ReadThrottle(900, c), 900);  // noise filter 0: the throttle follows at once
    // Noise filter 10: the throttle reaches a step exactly on the eleventh reading.
    StickCalibration c10;
    c10.noiseFilter = 10;
    StickFilter g;
    // This first reading stands in for the whole history, so k readings of 1100 give 100 * k: 100
    // after one, 1100 after eleven.
    EXPECT_EQ(g.ReadThrottle(0, c10), 0);
    for (int k = 1; k <= 11; ++k) EXPECT_EQ(g.ReadThrottle(1100, c10), (k * 1100) / 11) << k;
    // The profile default -1 is used as 0 and stored back as 0.
    StickCalibration cd;
    StickFilter h;
    h.ReadStickXY(10, 10, cd);
    EXPECT_EQ(cd.noiseFilter, 0);
}

// A reset re-primes the rudder and throttle filters too: the first reading of a new flight
// is taken as it is, without the last flight's history.
TEST(StickConditioning, ResetReprimesRudderAndThrottle) {
    StickCalibration c;
    c.noiseFilter = 10;
    StickFilter f;
    // Leaves zeros in both histories; if Reset kept them, they would pull the 60000 readings below
    // down.
    for (int i = 0; i < 5; ++i) {
        f.ReadRudder(0, c);
        f.ReadThrottle(0, c);
    }
    f.Reset();
    EXPECT_EQ(f.ReadRudder(60000, c), 60000);
    EXPECT_EQ(f.ReadThrottle(60000, c), 60000);
}

TEST(StickConditioning, ScaleStickInputByCurve) {
    StickCalibration c;
    const AxisScaling s = ComputeAxisScaling(c);
    struct Case {
        int x, y;
        std::array<uint8_t, 11> roll;
        int wantX, wantY;
    };
    const std::array<uint8_t, 11> flat = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    const std::array<uint8_t, 11> half = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    const std::array<uint8_t, 11> ramp = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    // Curve values are percentages of the deflection from the centre. At 50, full right gives
    // 32767 + 16384 = 49151 and full left gives 32767 - 16383 = 16384, because 32767 / 2 rounds
    // down.
    const Case cases[] = {
        {65535, 0, flat, 65535, 0},
        {0, 32767, flat, 0, 32767},
        {65535, 32767, half, 32767 + 32768 / 2, 32767},
        {0, 32767, half, 32767 - 32767 / 2, 32767},
        {32767, 32767, ramp, 32767, 32767},
    };
    for (const Case& k : cases) {
        StickCalibration cc = c;
        cc.rollCurve = k.roll;
        int32_t x = k.x, y = k.y;
        ScaleStickInput(&x, &y, cc, s);
        EXPECT_EQ(x, k.wantX) << k.x;
        EXPECT_EQ(y, k.wantY) << k.y;
    }
}

}  // namespace
