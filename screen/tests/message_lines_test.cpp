#include "screen/message_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/string_table.h"
#include "screen/flight_strings.h"
#include "screen/tests/flight_screen_fixture.h"
#include "screen/vew_draw.h"
#include "sim/model/flight_model.h"

namespace {

class MessageLinesTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        context.active = true;
        context.offlineFlight = true;
        SetMessageContextSource([this] { return context; });
        // 640 / 8 = 80 characters; (410 - 12) / 12 = 33 lines kept besides the three shown.
        ASSERT_TRUE(ResetMessageRing(MessageGeometryFor(640, 410, 8, 12)));
    }
    std::string Newest() { return VisibleMessageLine(2); }
    MessageContext context;
};

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST_F(MessageLinesTest, AddMessageLineCases) {
    struct Case {
        const char* name;
        bool offline, currentIsOwn, ownSide;
        int kind;
        const char* text;
        const char* shown;  // nullptr: not added
    };
    const Case cases[] = {
        {"offline kind 0 of the own aircraft", true, true, true, 0, "Gear wrecked!", "Gear wrecked!"},
        {"offline kind 0 while another aircraft is current", true, false, true, 0, "Gear wrecked!", nullptr},
        {"offline kind 1", true, false, true, 1, "plain", "plain"},
        {"offline kind 2", true, true, true, 2, "Roger.", "(0):Roger."},
        {"offline kind 3 of the own side", true, true, true, 3, "Bandit on my six!", "*RED2:Bandit on my six!"},
        {"offline kind 3 of the other side", true, true, false, 3, "I'm hit!", "RED2:I'm hit!"},
        {"online kind 2", false, true, true, 2, "Roger.", "Roger."},
        {"online kind 0 of another aircraft", false, false, true, 0, "Hello", "Hello"},
    };
    for (const Case& c : cases) {
        context.offlineFlight = c.offline;
        context.currentIsOwn = c.currentIsOwn;
        context.currentOnOwnSide = c.ownSide;
        context.senderId = "RED2";
        AddMessageLineText("before", 1);
        AddMessageLineText(c.text, c.kind);
        EXPECT_EQ(Trim(Newest()), c.shown ? c.shown : "before") << c.name;
    }
    // Nothing while no flight runs and no film plays.
    context.active = false;
    AddMessageLineText("ignored", 1);
    EXPECT_NE(Trim(Newest()), "ignored");
}

TEST_F(MessageLinesTest, LinesAreCutOrPaddedToTheLineLength) {
    AddMessageLineText(std::string(200, 'x').c_str(), 1);
    EXPECT_EQ(Newest(), std::string(80, 'x'));
    AddMessageLineText("short", 1);
    EXPECT_EQ(Newest(), "short" + std::string(75, ' '));
    const uint8_t* slot = MessageSlots().back();
    EXPECT_EQ(slot[0], 1);   // the default colour
    EXPECT_EQ(slot[81], 0);  // the terminating 0
    g_NextLineColour = 0x13;
    AddMessageLineText("coloured", 1);
    EXPECT_EQ(MessageSlots().back()[0], 0x13);
    EXPECT_EQ(g_NextLineColour, 0);
}

TEST_F(MessageLinesTest, AScrolledBackViewKeepsItsLinesWhileNewOnesArrive) {
    for (int i = 0; i < 10; ++i) AddMessageLineText(("line " + std::to_string(i)).c_str(), 1);
    ScrollMessagesUp(false);
    ScrollMessagesUp(false);
    std::vector<std::string> before;
    for (int i = 0; i < 3; ++i) before.push_back(VisibleMessageLine(i));
    EXPECT_EQ(Trim(before[2]), "line 7");
    for (int i = 10; i < 15; ++i) AddMessageLineText(("line " + std::to_string(i)).c_str(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(VisibleMessageLine(i), before[static_cast<size_t>(i)]) << i;
    ScrollMessagesDown(true);
    EXPECT_EQ(Trim(Newest()), "line 14");
}

// The ends: at the oldest lines Up does nothing (nor draws), at the newest Down likewise.
TEST_F(MessageLinesTest, ScrollingStopsAtTheEndsOfTheHistory) {
    for (int i = 0; i < 10; ++i) AddMessageLineText(("line " + std::to_string(i)).c_str(), 1);
    const int32_t n = CurrentMessageGeometry().storedLines;
    ASSERT_EQ(MessageTop(), n);
    EXPECT_FALSE(ScrollMessagesDown(false));
    EXPECT_FALSE(ScrollMessagesDown(true));
    EXPECT_EQ(MessageTop(), n);
    EXPECT_TRUE(ScrollMessagesUp(false));
    EXPECT_EQ(MessageTop(), n - 1);
    EXPECT_TRUE(ScrollMessagesUp(true));
    EXPECT_EQ(MessageTop(), 0);
    EXPECT_FALSE(ScrollMessagesUp(false));
    EXPECT_FALSE(ScrollMessagesUp(true));
    EXPECT_EQ(MessageTop(), 0);
    EXPECT_TRUE(ScrollMessagesDown(false));
    EXPECT_EQ(MessageTop(), 1);
    EXPECT_TRUE(ScrollMessagesDown(true));
    EXPECT_EQ(MessageTop(), n);
}

TEST_F(MessageLinesTest, TheRingIsSizedFromTheFontHoweverManyLinesItGives) {
    // A tiny font at 1024x768 gives 256 characters and 108 stored lines: far more than a
    // ring of 10000 bytes would hold.
    ASSERT_TRUE(ResetMessageRing(MessageGeometryFor(1024, 656, 4, 6)));
    EXPECT_EQ(CurrentMessageGeometry().lineLength, 256);
    EXPECT_EQ(CurrentMessageGeometry().storedLines, 108);
    for (int i = 0; i < 300; ++i) AddMessageLineText((std::to_string(i) + std::string(300, 'y')).c_str(), 1);
    EXPECT_EQ(Newest().substr(0, 4), "299y");
    EXPECT_EQ(MessageSlots().size(), 111u);
}

TEST_F(MessageLinesTest, TheVisibleLinesAreDrawnInTheMessageArea) {
    std::vector<std::pair<int32_t, std::string>> drawn;
    SetMessageLineDrawer([&](const std::string& text, int, int32_t, int32_t y) { drawn.push_back({y, Trim(text)}); });
    AddMessageLineText("hello", 1);
    drawn.clear();
    EXPECT_EQ(DrawMessageLines(), 3);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].first, 410 + 2 * 12);
    EXPECT_EQ(drawn[2].second, "hello");
    // The full-screen layout shows them as the FullText setting says, F12 (forced text)
    // switching.
    g_FullTextSetting = 0;
    SetViewWindowLayout(3);
    EXPECT_EQ(DrawMessageLines(), 0);
    g_TextForced = 1;
    EXPECT_EQ(DrawMessageLines(), 3);
    g_FullTextSetting = 1;
    SetViewWindowLayout(3);
    EXPECT_EQ(DrawMessageLines(), 3);
}

// Pixels of the flight's text colour in the input line's cell at x (one character wide).
int InkInInputCell(CDDView& view, int32_t x) {
    SurfaceBits bits;
    if (!view.GetBits(0, &bits)) return -1;
    int ink = 0;
    for (int32_t y = g_ScreenLayout[kLayInputTop]; y < g_ScreenLayout[kLayInputTop] + 12; ++y)
        for (int32_t i = x; i < x + 8; ++i) ink += bits.bits[static_cast<ptrdiff_t>(y) * bits.pitch + i] == kFlightTextColour;
    view.ReleaseBits(0);
    return ink;
}

TEST_F(MessageLinesTest, TheInputLineKeepsTheTextAfterItsPromptAndAtMostEightyCharacters) {
    const int32_t left = g_ScreenLayout[kLayInputLeft];
    ClearInputLine();
    TypeInputChar('>');
    for (char c : std::string("abc")) TypeInputChar(c);
    EXPECT_EQ(InputLineText(), "abc");
    EXPECT_EQ(InputCursorX(), left + 4 * 8);
    EXPECT_GT(InkInInputCell(view, left), 0);           // the prompt is shown
    EXPECT_GT(InkInInputCell(view, left + 3 * 8), 0);   // 'c'
    ShowInputLine(">");                                 // the text taken back to the prompt
    EXPECT_EQ(InputLineText(), "");
    EXPECT_EQ(InputCursorX(), left + 8);
    EXPECT_GT(InkInInputCell(view, left), 0);           // the prompt stays
    EXPECT_EQ(InkInInputCell(view, left + 8), 0);       // 'a' erased
    // 81 characters on a line 400 pixels wide: the 81st is ignored; those whose cell would
    // reach the right edge are kept, not shown.
    g_ScreenLayout[kLayInputRight] = left + 400;
    for (int i = 0; i < 81; ++i) TypeInputChar(static_cast<char>('a' + i % 26));
    ASSERT_EQ(InputLineText().size(), 80u);
    EXPECT_EQ(InputLineText().back(), static_cast<char>('a' + 79 % 26));
    EXPECT_GT(InkInInputCell(view, left + 384), 0);
    EXPECT_EQ(InkInInputCell(view, left + 392), 0);
}

TEST_F(MessageLinesTest, TheTypedLineIsShownWholeAndComesBackWithTheMessageArea) {
    const int32_t left = g_ScreenLayout[kLayInputLeft];
    ShowInputLine(">hi");
    EXPECT_EQ(InputLineText(), "hi");
    EXPECT_GT(InkInInputCell(view, left + 8), 0);
    // The screen cleared: the area's redraw brings the line back.
    vewFillRect(0, 0, g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayScreenHeight], 0);
    EXPECT_EQ(InkInInputCell(view, left + 8), 0);
    DrawMessageLines();
    EXPECT_GT(InkInInputCell(view, left + 8), 0);
    // Enter: the line is cleared and stays so.
    ShowInputLine("");
    EXPECT_EQ(InkInInputCell(view, left), 0);
    DrawMessageLines();
    EXPECT_EQ(InkInInputCell(view, left), 0);
}

// String sources of a language: the program's texts with a few changes.
std::map<uint32_t, std::string>* g_language = nullptr;
bool LanguageSource(uint32_t id, std::string* text) {
    if (g_language) {
        auto it = g_language->find(id);
        if (it != g_language->end()) {
            *text = it->second;
            return !text->empty();
        }
    }
    return LoadString(id, text);
}

TEST(FlightStrings, NamesAreCutToTheirFieldsAndAFailedReloadKeepsTheTablesInUse) {
    std::map<uint32_t, std::string> language{{kPlaneShortNameBase + 5, "Spitfir"}, {kPlaneCodeBase + 5, "SP"}};
    g_language = &language;
    SetFlightStringSource(LanguageSource);
    ASSERT_EQ(LoadFlightStrings(), 1);
    EXPECT_STREQ(g_PlaneShortNames[5].data(), "Spitf");
    EXPECT_STREQ(g_PlaneCodes[5].data(), "SP");
    ASSERT_EQ(g_FlightStrings.size(), 433u);
    EXPECT_STREQ(LoadedFlightString(10431), "Switching to %s.");
    EXPECT_EQ(g_VehicleNames[54], "Kittyhawk");
    // Loading again leaves no duplicate.
    ASSERT_EQ(LoadFlightStrings(), 1);
    EXPECT_EQ(g_FlightStrings.size(), 433u);
    // A language that lacks one string fails, and the tables in use stay.
    language[10200] = "";
    language[kPlaneShortNameBase + 5] = "Other";
    EXPECT_EQ(LoadFlightStrings(), 0);
    EXPECT_STREQ(g_PlaneShortNames[5].data(), "Spitf");
    EXPECT_EQ(g_FlightStrings.size(), 433u);
    EXPECT_EQ(g_VehicleNames.size(), 62u);
    EXPECT_STREQ(LoadedFlightString(10200), " low");
    SetFlightStringSource(nullptr);
    g_language = nullptr;
    FreeFlightStrings();
}

// The flight model's messages speak the loaded language; with no table loaded they fall
// back to the built-in English texts.
TEST(FlightStrings, TheFlightModelsMessagesComeFromTheLoadedLanguage) {
    std::map<uint32_t, std::string> language{{10087, "Belle atterrissage !"}};
    g_language = &language;
    SetFlightStringSource(LanguageSource);
    ASSERT_EQ(LoadFlightStrings(), 1);
    EXPECT_STREQ(FlightString(10087), "Belle atterrissage !");
    FreeFlightStrings();
    EXPECT_STREQ(FlightString(10087), "Nice landing!");
    SetFlightStringSource(nullptr);
    g_language = nullptr;
}

}  // namespace
