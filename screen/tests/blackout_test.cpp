/*
 * Drives the blackout state machine tick by tick with fixed loads and checks its states,
 * deadlines, sound volume and stick hold. The fixture replaces the volume and random hooks, so
 * runs repeat exactly and each volume set is recorded. Loads are in tenths of a g.
 */
#include "screen/blackout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_volumes;
int g_userVolume = 127;

class BlackoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_volumes.clear();
        g_userVolume = 127;
        BlackoutHooks h;
        h.setVolume = [](int v) { g_volumes.push_back(v); };
        h.userVolume = [] { return g_userVolume; };
        h.random7 = [] { return 3; };
        SetBlackoutHooks(h);
        // The reset follows the hooks, so each test starts from fresh state with the test's hooks
        // already in place.
        ResetBlackout();
    }
    void TearDown() override {
        SetBlackoutHooks({});
        ResetBlackout();
    }
    // Steps of one tick at load g until the state is `state` (at most n ticks); the tick.
    uint32_t RunUntil(int16_t g, int16_t state, uint32_t start, int n = 20000) {
        // Running out of ticks is not reported here, so callers check the state themselves. The
        // tick returned is that of the last update.
        uint32_t t = start;
        for (int i = 0; i < n && g_BlackoutState != state; ++i) UpdateBlackout(g, 30, -40, 1, ++t);
        return t;
    }
};

TEST_F(BlackoutTest, EightGBlacksOutForTwoHundredFortyTicks) {
    EXPECT_EQ(g_BlackoutOnset, 63);
    uint32_t t = RunUntil(80, kBlackedOut, 0);
    ASSERT_EQ(g_BlackoutState, kBlackedOut);
    // The deadline is three ticks per tenth of a g: 3 x 80 = 240.
    EXPECT_EQ(g_UnconsciousUntil, t + 240);
    EXPECT_EQ(g_ControlHold, 1);
    EXPECT_EQ(g_HeldStickX, 30);
}

TEST_F(BlackoutTest, OverTwelveGBlacksOutAtOnceWithAFullReserve) {
    UpdateBlackout(121, 0, 0, 1, 1);
    EXPECT_EQ(g_BlackoutState, kBlackingOut);
    EXPECT_EQ(g_GReserve, 12000);
    ResetBlackout();
    // A steady 5 g greys toward its level and stays conscious while the reserve lasts.
    for (uint32_t t = 1; t <= 200; ++t) UpdateBlackout(50, 0, 0, 1, t);
    EXPECT_EQ(g_BlackoutState, kGreyingOut);
    // Integer division: 1000 / 57 gives a level of 17.
    EXPECT_EQ(g_BlackoutLevel, (50 - 40) * 100 / (120 - 63));
}

TEST_F(BlackoutTest, WakingKeepsTheStickUntilCentredAndRestoresTheUsersVolume) {
    g_userVolume = 64;
    uint32_t t = RunUntil(80, kBlackedOut, 0);
    // Ticks carry on from the blackout, so time never runs backwards past the deadline.
    t = RunUntil(10, kWakingFromBlackout, t);
    ASSERT_EQ(g_BlackoutState, kWakingFromBlackout);
    ASSERT_FALSE(g_volumes.empty());
    EXPECT_EQ(g_volumes.back(), 64);  // the user's level, not the loudest
    for (int v : g_volumes) EXPECT_LE(v, 64);
    EXPECT_EQ(g_ControlHold, 2);
    UpdateControlHold(21, 0);
    EXPECT_EQ(g_ControlHold, 2);
    // The limit of 20 is inclusive on both axes; 21 above still held the stick.
    UpdateControlHold(-20, 20);
    EXPECT_EQ(g_ControlHold, 0);
}

TEST_F(BlackoutTest, UnconsciousTimeIsClampedAndMinusSixGHoldsTheRedState) {
    struct Case {
        int16_t g;
        uint32_t ticks;
    };
    // Timeouts for the load at the moment the level reaches 100.
    for (const Case& c : {Case{121, 300}, Case{125, 300}}) {
        ResetBlackout();
        const uint32_t t = RunUntil(c.g, kBlackedOut, 0);
        // Three times the load would be 363 and 375 ticks, so both cases end at the cap of 300.
        EXPECT_EQ(g_UnconsciousUntil - t, std::min<uint32_t>(c.ticks, 3u * uint32_t(c.g) > 300 ? 300 : 3u * uint32_t(c.g)));
    }
    ResetBlackout();
    UpdateBlackout(-30, 0, 0, 1, 1);
    ASSERT_EQ(g_BlackoutState, kReddening);
    const int16_t level = g_BlackoutLevel;
    UpdateBlackout(-60, 0, 0, 1, 2);
    EXPECT_EQ(g_BlackoutState, kReddening);
    EXPECT_EQ(g_BlackoutLevel, level);
}

}  // namespace
