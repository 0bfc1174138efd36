/*
 * Checks the ASCII-only case folding, the comparisons built on it and the trimming of names. Bytes
 * outside ASCII must pass through unchanged and compare by value.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, OnlyAsciiLettersChangeCase) {
    // The characters @ [ ` { sit directly outside the two letter ranges, so a range check that is
    // off by one would alter them.
    EXPECT_EQ(platform::AsciiLower("MAPS\\Theater.BTF @[`{"), "maps\\theater.btf @[`{");
    EXPECT_EQ(platform::AsciiUpper("maps\\theater.btf @[`{"), "MAPS\\THEATER.BTF @[`{");
    EXPECT_EQ(platform::AsciiLower("\xC4\xE4"), "\xC4\xE4");  // code-page letters stay
    EXPECT_TRUE(platform::EqualNoCase("Flight Window", "FLIGHT window"));
    EXPECT_FALSE(platform::EqualNoCase("\xC4", "\xE4"));
    EXPECT_FALSE(platform::EqualNoCase("abc", "abcd"));
}

TEST(TextTest, CompareNoCaseOrdersBytesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1}, {"ab", "abc", -1},
        {"", "", 0},       {"", "a", -1},      {"\xE4", "z", 1},  {"_", "a", -1},  // '_' is between 'Z' and 'a'
    };
    for (const Case& c : cases) {
        const int r = platform::CompareNoCase(c.a, c.b);
        // Reduced to its sign, since the size of the result carries no meaning; the swapped call
        // below must give the opposite sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        const int back = platform::CompareNoCase(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(TextTest, TrimTakesBlanksAndTabsOnly) {
    EXPECT_EQ(platform::Trim(" \tSpit \t"), "Spit");
    EXPECT_EQ(platform::Trim("Bf 110"), "Bf 110");
    EXPECT_EQ(platform::Trim(" \t "), "");
    EXPECT_EQ(platform::Trim(""), "");
    EXPECT_EQ(platform::Trim("\r\nx\r\n"), "\r\nx\r\n");
}

}  // namespace
