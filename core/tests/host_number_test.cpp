/*
 * Checks the text form of unsigned numbers: base-85 digits, highest first, each stored as the
 * character 33 + digit. A size code of 1 to 4 selects 2 to 5 digits, and encoding does not limit
 * the value, so a caller that may exceed the range has to clamp first.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/host_number.h"

namespace {

TEST(HostNumberTest, DigitsPerSizeCode) {
    const int expected[] = {0, 2, 3, 4, 5, 0};
    for (int code = 0; code <= 5; ++code) EXPECT_EQ(HostNumberDigits(code), expected[code]) << code;
    EXPECT_EQ(HostNumberDigits(-1), 0);
}

TEST(HostNumberTest, EncodeDecodeAndClamp) {
    const struct {
        int sizeCode;
        uint32_t value;
        const char* text;
    } cases[] = {
        {1, 0, "!!"}, {1, 7224, "uu"}, {2, 614124, "uuu"}, {3, 85, "!!\"!"},
        {4, 32767, "!!%NK"}, {4, 0xFFFFFFFEu, "s8W,u"},
    };
    for (const auto& c : cases) {
        char out[5] = {};
        ASSERT_EQ(HostEncodeNumber(out, c.sizeCode, c.value), HostNumberDigits(c.sizeCode));
        EXPECT_EQ(std::string(out, static_cast<size_t>(HostNumberDigits(c.sizeCode))), c.text);
        // For example "!!%NK" holds the digits 0, 0, 4, 45, 42, and 4 x 7225 + 45 x 85 + 42 =
        // 32767. The cast matters for 0xFFFFFFFE, which is negative as a signed result.
        EXPECT_EQ(static_cast<uint32_t>(HostDecodeNumber(c.text, c.sizeCode)), c.value);
    }
    // Out of range: unclamped, the leading digit runs past 84.
    char out[2] = {};
    HostEncodeNumber(out, 1, 7225);
    EXPECT_EQ(out[0], static_cast<char>(85 + 33));
    EXPECT_EQ(HostClampNumber(1, 7225), 7224u);
    EXPECT_EQ(HostClampNumber(3, 0xFFFFFFFFu), 52200624u);
    // Five digits reach 85^5 - 1, more than 32 bits can hold, so size code 4 never needs clamping.
    EXPECT_EQ(HostClampNumber(4, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(HostEncodeNumber(out, 0, 1), 0);
}

// Seeded values of every size: what is written reads back, and any digits read as the sum
// of digit x 85^power in wrapping arithmetic.
TEST(HostNumberTest, RoundTripAndDigitSums) {
    std::mt19937 rng(19);
    const uint32_t limit[] = {0, 7225u, 614125u, 52200625u, 0};
    for (int i = 0; i < 20000; ++i) {
        const int code = 1 + static_cast<int>(rng() % 4);
        // Code 4 takes the raw draw; its limit entry of 0 must not be used as a divisor.
        const uint32_t value = code == 4 ? static_cast<uint32_t>(rng()) : static_cast<uint32_t>(rng() % limit[code]);
        char out[5] = {};
        HostEncodeNumber(out, code, value);
        ASSERT_EQ(static_cast<uint32_t>(HostDecodeNumber(out, code)), value) << code;
        char digits[5];
        uint32_t sum = 0, power = 1;
        // Runs from the last digit to the first so that the power can start at 1.
        for (int k = HostNumberDigits(code) - 1; k >= 0; --k) {
            digits[k] = static_cast<char>(33 + rng() % 90);  // up to 89: past the range too
            sum += static_cast<uint32_t>(digits[k] - 33) * power;
            power *= 85u;
        }
        ASSERT_EQ(static_cast<uint32_t>(HostDecodeNumber(digits, code)), sum);
    }
}

}  // namespace
