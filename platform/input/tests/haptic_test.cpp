// The force-feedback stick: the effects its operations play, and a machine without a device.
#include "platform/input/haptic.h"

#include <gtest/gtest.h>

namespace {

using platform::HapticWave;

TEST(HapticWaves, StrengthsBecomeDeviceLevels) {
    struct Case {
        int percent, level;
    } cases[] = {{0, 0}, {50, 16383}, {100, 32767}, {150, 32767}, {-100, -32767}, {-400, -32767}};
    for (const Case& c : cases) EXPECT_EQ(platform::HapticLevel(c.percent), c.level) << c.percent;
}

TEST(HapticWaves, EachOperationPlaysItsEffect) {
    const HapticWave engine = platform::VibrationWave(30);
    EXPECT_EQ(engine.kind, HapticWave::Triangle);
    EXPECT_EQ(engine.level, 9830);
    EXPECT_EQ(engine.lengthMs, 0u);  // until stopped
    EXPECT_EQ(engine.periodMs, 25);

    const HapticWave shake = platform::ShakeWave(25, 50);
    EXPECT_EQ(shake.kind, HapticWave::Sine);
    EXPECT_EQ(shake.level, 16383);
    EXPECT_EQ(shake.attackLevel, 8191);

    // A jolt at 180 degrees pushes the stick back for its duration.
    const HapticWave jolt = platform::JoltWave(40, 180, 600);
    EXPECT_EQ(jolt.kind, HapticWave::Constant);
    EXPECT_EQ(jolt.level, 13106);
    EXPECT_EQ(jolt.lengthMs, 600u);
    EXPECT_EQ(jolt.dirX, 0);
    EXPECT_EQ(jolt.dirY, -10000);
    const HapticWave right = platform::JoltWave(40, 90 + 360, 20);
    EXPECT_EQ(right.dirX, 10000);
    EXPECT_EQ(right.dirY, 0);

    const HapticWave buffet = platform::BuffetWave(70, -90);
    EXPECT_EQ(buffet.lengthMs, 100u);
    EXPECT_EQ(buffet.dirX, -10000);
}

TEST(HapticWaves, StickLoadPushesAlongTheForceWithinFullStrength) {
    struct Case {
        int x, y, level, dirX, dirY;
    } cases[] = {
        {0, 100, 32767, 0, 100},
        {-30, 40, 16383, -30, 40},       // length 50
        {100, 100, 32767, 100, 100},     // limited to full strength
        {300, 0, 32767, 100, 0},         // each axis limited to 100
    };
    for (const Case& c : cases) {
        const HapticWave w = platform::StickForceWave(c.x, c.y);
        EXPECT_EQ(w.kind, HapticWave::Constant);
        EXPECT_EQ(w.level, c.level) << c.x << " " << c.y;
        EXPECT_EQ(w.dirX, c.dirX);
        EXPECT_EQ(w.dirY, c.dirY);
        EXPECT_EQ(w.lengthMs, 0u);
    }
    const HapticWave spring = platform::SpringWave(0, 400);  // coefficients 1..200
    EXPECT_EQ(spring.kind, HapticWave::Spring);
    EXPECT_EQ(spring.level, 163);
    EXPECT_EQ(spring.levelY, 32767);
}

// This machine has no force-feedback device: the stick does not open, says why, and
// ignores every operation.
TEST(HapticStick, WithoutADeviceItStaysClosed) {
    platform::HapticStick stick;
    const int error = stick.Open();
    if (error == platform::kHapticOk) GTEST_SKIP() << "a force-feedback device is attached: " << stick.Name();
    EXPECT_TRUE(error == platform::kHapticNoDevice || error == platform::kHapticNoSubsystem) << error;
    EXPECT_FALSE(stick.IsOpen());
    stick.Enable(true);
    stick.Vibration(50);
    stick.Shake(25, 50);
    stick.Buffet(50, 90);
    stick.StickLoad(10, 10, 20, 30);
    stick.Jolt(100, 0, 150);
    stick.Close();
    stick.Close();
    EXPECT_EQ(stick.Open(), error);  // opening again answers the same
}

}  // namespace
