/*
 * Builds station view tables in memory and checks what ParseStationViews makes of them. A helper
 * writes the tag, the count and the fixed-size entries. One test reads the fields back from a good
 * table; the other spoils a good table in one way at a time and expects a refusal with an empty
 * result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/station_views.h"

namespace {

// A table of the given entries' words, the way the shape tool writes it.
std::vector<uint8_t> Table(const std::vector<std::vector<int>>& entries) {
    std::vector<uint8_t> out = {'S', 'T', 'V', '1'};
    auto word = [&](int v) {
        // Low byte first, negatives in two's complement: -719 is 0xFD31 and goes out as 0x31,
        // 0xFD.
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t((v >> 8) & 0xFF));
    };
    word(int(entries.size()));
    for (const auto& e : entries) {
        // Each entry must hold twelve values: ten words, then two single bytes, 22 bytes in all.
        for (size_t i = 0; i < 10; ++i) word(e[i]);
        out.push_back(uint8_t(e[10]));
        out.push_back(uint8_t(e[11]));
    }
    return out;
}

}  // namespace

TEST(StationViews, ReadsEveryFieldOfAnEntry) {
    // The software and hardware eyes differ, so a parser that mixed them up would fail.
    const auto bytes = Table({{1011, 9, -719, 0, 41, -700, 2, 40, 1800, -100, 0x2, 0x5}, {1012, 1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}});
    std::vector<StationViewEntry> out;
    ASSERT_TRUE(ParseStationViews(bytes.data(), bytes.size(), &out));
    ASSERT_EQ(out.size(), 2u);
    const StationViewEntry& tail = out[0];
    EXPECT_EQ(tail.shapeFile, 1011);
    EXPECT_EQ(tail.station, 9);
    EXPECT_EQ(tail.view.eyeSoftware[0], -719);
    EXPECT_EQ(tail.view.eyeSoftware[2], 41);
    EXPECT_EQ(tail.view.eyeHardware[0], -700);
    EXPECT_EQ(tail.view.eyeHardware[1], 2);
    EXPECT_EQ(tail.view.eyeHardware[2], 40);
    EXPECT_EQ(tail.view.headingOffset, 1800);
    EXPECT_EQ(tail.view.pitchOffset, -100);
    EXPECT_EQ(tail.view.flags, 0x2);
    EXPECT_EQ(tail.view.artMask, 0x5);
    EXPECT_EQ(out[1].shapeFile, 1012);
}

// A damaged table is none: nothing of it is taken.
TEST(StationViews, ADamagedTableGivesNoEntries) {
    const auto good = Table({{1011, 9, -719, 0, 41, -719, 0, 41, 1800, 0, 0, 0}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Five bytes hold the tag and half of the count word.
    cases.push_back({"head only, cut", {good.begin(), good.begin() + 5}});
    auto tag = good;
    tag[3] = '2';
    cases.push_back({"another tag", tag});
    cases.push_back({"an entry cut short", {good.begin(), good.end() - 1}});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"bytes after the last entry", longer});
    auto count = good;
    // Byte 4 is the low byte of the count, which now promises two entries where one follows.
    count[4] = 2;
    cases.push_back({"a count above the entries", count});
    // Its size is right, so only the value of the station can get it refused.
    cases.push_back({"a negative station", Table({{1011, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}})});
    for (const Case& c : cases) {
        // Starts with one entry, so the check for empty shows that the parser cleared it.
        std::vector<StationViewEntry> out(1);
        EXPECT_FALSE(ParseStationViews(c.bytes.data(), c.bytes.size(), &out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // The unspoiled table still parses, so the refusals above come from the damage.
    std::vector<StationViewEntry> out;
    EXPECT_TRUE(ParseStationViews(good.data(), good.size(), &out));
    EXPECT_EQ(out.size(), 1u);
}
