// The aircraft tag list: range texts, line claims and what a line shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/aircraft_tags.h"

namespace {

struct Drawn {
    char what;  // 'p' picture, 't' text, 'e' erase
    int32_t x, y;
    std::string text;
};
// The drawing hooks below are lambdas without captures, so they record their calls in this global.
std::vector<Drawn> g_Drawn;

struct Tags : ::testing::Test {
    std::vector<uint8_t> pictures = std::vector<uint8_t>(size_t(kPlayerSlotMax) * 72, 1);
    void SetUp() override {
        g_Drawn.clear();
        ResetPlayerSlots();
        for (TagLine& t : g_TagLines) t = {-1, -1, 0};
        g_TagListScreen = TagListScreen{};
        g_TagListScreen.pictures = pictures.data();
        g_TagListScreen.drawPicture = [](int32_t x, int32_t y, const uint8_t*, uint8_t, uint8_t) {
            g_Drawn.push_back({'p', x, y, ""});
        };
        g_TagListScreen.drawText = [](int32_t x, int32_t y, const char* t, uint8_t, uint8_t) {
            g_Drawn.push_back({'t', x, y, t});
        };
        g_TagListScreen.eraseLine = [](int32_t line) { g_Drawn.push_back({'e', line, 0, ""}); };
        // Static because the screen keeps the pointer after SetUp returns. Entry 2 is the type
        // that Slot gives its players.
        static const char* const names[62] = {"", "", "SPITFIRE"};
        g_TagListScreen.typeNames = names;
    }
    PlayerSlot& Slot(int index, int16_t player, int8_t side = 1) {
        PlayerSlot& s = g_PlayerSlots[size_t(index)];
        s.playerId = player;
        s.side = side;
        s.type = 2;
        return s;
    }
};

TEST(TagRange, Texts) {
    // From 10000 up the text shows whole thousands, cut and not rounded: 65535 gives 65k. All the
    // texts are four characters wide.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "   0"}, {7, "   7"}, {9999, "9999"}, {10000, " 10k"}, {12345, " 12k"}, {65535, " 65k"}};
    for (auto [range, text] : cases) EXPECT_EQ(FormatTagRange(range), text) << range;
}

TEST_F(Tags, SameLineRefreshesTheRangeAndANewOccupantGetsTheWholeLine) {
    PlayerSlot& a = Slot(0, 100);
    DrawAircraftTags(a, 1500);
    ASSERT_EQ(g_Drawn.size(), 2u);  // picture and text
    // The type name is cut to five letters, and the range fills the four places after the colon.
    EXPECT_EQ(g_Drawn[1].text, "SPITF:1500");
    EXPECT_EQ(a.flags & kSlotNoState, 0);
    BeginTagFrame();
    g_Drawn.clear();
    DrawAircraftTags(a, 1400);
    // The same player on the same line costs one call: the range text alone, without picture or
    // name.
    ASSERT_EQ(g_Drawn.size(), 1u);
    EXPECT_EQ(g_Drawn[0].text, "1400");
    EXPECT_EQ(g_Drawn[0].x, 36);  // six characters in from the column
    // Another player takes line 0 in the next frame: erased first, then drawn whole.
    BeginTagFrame();
    g_Drawn.clear();
    PlayerSlot& b = Slot(1, 200, 2);
    DrawAircraftTags(b, 900);
    ASSERT_GE(g_Drawn.size(), 3u);
    EXPECT_EQ(g_Drawn[0].what, 'e');
    EXPECT_EQ(g_Drawn[2].text, "SPITF: 900");
}

TEST_F(Tags, FullLinesGoToTheNearerPlayerAndSideFourDrawsNothing) {
    // Line i is held at range 1000 + i * 100, so the lines are full and ordered by distance.
    for (int i = 0; i < kTagLineCount; ++i) DrawAircraftTags(Slot(i, int16_t(i), 1), 1000 + i * 100);
    // Line 11 holds the farthest (2100): a nearer player takes it.
    EXPECT_EQ(ClaimTagSlot(500, 1050), 11);
    EXPECT_EQ(ClaimTagSlot(501, 5000), -1);
    BeginTagFrame();
    for (TagLine& t : g_TagLines) t = {-1, -1, 0};
    g_Drawn.clear();
    PlayerSlot& s = Slot(20, 300, 4);
    DrawAircraftTags(s, 100);
    EXPECT_TRUE(g_Drawn.empty());
    // Side 4 still claims its line, although nothing is drawn on it.
    EXPECT_EQ(g_TagLines[0].current, 300);
}

TEST_F(Tags, NothingDuringBlackoutOrHelp) {
    for (int32_t state : {5, 9}) {
        g_TagListScreen.blackoutState = state;
        DrawAircraftTags(Slot(0, 1), 100);
    }
    g_TagListScreen.blackoutState = 0;
    g_TagListScreen.helpShown = true;
    DrawAircraftTags(Slot(0, 1), 100);
    EXPECT_TRUE(g_Drawn.empty());
    // Still -1, so the call gave up before claiming a line, not just before drawing.
    EXPECT_EQ(g_TagLines[0].current, -1);
}

}  // namespace
