/*
 * Checks a generator whose whole state is one global 32-bit word, and a formatter that
 * right-aligns numbers in a text field. A draw first advances g_randomState and then takes its
 * result from it, so one sequence is shared by whoever draws, and the fixture sets the seed to 0
 * before and after each test.
 */
#include "core/game_random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

class GameRandomTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomSeed(0); }
    void TearDown() override { SetRandomSeed(0); }
};

TEST_F(GameRandomTest, SequenceFromZero) {
    // The result is the new state modulo the range: 65537 % 100 = 37.
    EXPECT_EQ(GameRandom(100), 37u);
    EXPECT_EQ(g_randomState, 65537u);
    EXPECT_EQ(GameRandom(100), 35u);
    EXPECT_EQ(g_randomState, 3789873635u);
    EXPECT_EQ(GameRandom(100), 33u);
    EXPECT_EQ(g_randomState, 3002184433u);
}

TEST_F(GameRandomTest, RawDrawIsTheWholeState) {
    EXPECT_EQ(GameRandomRaw(), 65537u);
    EXPECT_EQ(GameRandomRaw(), 3789873635u);
    EXPECT_EQ(g_randomState, 3789873635u);
}

TEST_F(GameRandomTest, ZeroAndOneStillAdvanceTheState) {
    // A range of 0 yields 0 without a division but still uses up a draw, so later values move on
    // by one.
    EXPECT_EQ(GameRandom(0), 0u);
    EXPECT_EQ(g_randomState, 65537u);
    EXPECT_EQ(GameRandom(1), 0u);
    EXPECT_EQ(g_randomState, 3789873635u);
    SetRandomSeed(0);
    EXPECT_EQ(GameRandom(6), 5u);
}

TEST_F(GameRandomTest, SetSeedRepeatsTheSequence) {
    SetRandomSeed(123 * 456);
    uint32_t first[5];
    for (uint32_t& v : first) v = GameRandom(1000);
    SetRandomSeed(123 * 456);
    for (uint32_t v : first) EXPECT_EQ(GameRandom(1000), v);
    SetRandomSeed(0xffffffffu);
    EXPECT_LT(GameRandom(0xffffffffu), 0xffffffffu);
}

TEST_F(GameRandomTest, SeedFromCalendarTimeDiscardsTwoDraws) {
    uint32_t expected = 0;
    uint32_t state = 0;
    // Retry in the rare case that the second changes between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t before = std::time(nullptr);
        SeedGameRandom();
        // Taken here because the reference draws below overwrite the state.
        state = g_randomState;
        if (std::time(nullptr) != before) continue;
        SetRandomSeed(static_cast<uint32_t>(before));
        GameRandomRaw();
        expected = GameRandomRaw();
        break;
    }
    EXPECT_EQ(state, expected);
}

std::string Field(int32_t width, int32_t value) {
    char buffer[16];
    // The fill shows how far the formatter wrote: the field and its terminating zero, or the zero
    // alone when the width is 0 or less. Index width + 1 must exist, so 14 is the widest field
    // this helper can check.
    std::memset(buffer, '#', sizeof buffer);
    FormatNumberField(buffer, width, value);
    EXPECT_EQ(buffer[width > 0 ? width + 1 : 1], '#') << "wrote past the field";
    return buffer;
}

TEST(NumberText, FormatNumberField) {
    EXPECT_EQ(Field(5, 123), "  123");
    EXPECT_EQ(Field(5, 0), "    0");
    EXPECT_EQ(Field(5, -7), "    0");
    EXPECT_EQ(Field(5, 123456), "23456");
    EXPECT_EQ(Field(1, 9), "9");
    EXPECT_EQ(Field(1, 10), "0");
    EXPECT_EQ(Field(10, 2147483647), "2147483647");
    EXPECT_EQ(Field(12, 2147483647), "  2147483647");
    EXPECT_EQ(Field(0, 5), "");  // nothing but the terminating zero
    EXPECT_EQ(Field(-3, 5), "");
}

}  // namespace
