#include <gtest/gtest.h>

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
        EXPECT_EQ(static_cast<uint32_t>(HostDecodeNumber(c.text, c.sizeCode)), c.value);
    }
    // Out of range: unclamped, the leading digit runs past 84.
    char out[2] = {};
    HostEncodeNumber(out, 1, 7225);
    EXPECT_EQ(out[0], static_cast<char>(85 + 33));
    EXPECT_EQ(HostClampNumber(1, 7225), 7224u);
    EXPECT_EQ(HostClampNumber(3, 0xFFFFFFFFu), 52200624u);
    EXPECT_EQ(HostClampNumber(4, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(HostEncodeNumber(out, 0, 1), 0);
}

}  // namespace
