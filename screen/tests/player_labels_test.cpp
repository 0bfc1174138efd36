#include "screen/player_labels.h"

#include <gtest/gtest.h>

#include "render/scene_view.h"
#include "screen/blackout.h"
#include "screen/cockpit_gauges.h"
#include "screen/flight_frame.h"
#include "screen/target_info.h"
#include "screen/tests/flight_screen_fixture.h"
#include "sim/model/player_slots.h"

namespace {

class PlayerLabelsTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        ResetPlayerSlots();
        g_FrameTagList = FrameTagList{};
        g_PlayerLabelsOn = g_PlayerLabelsRestart = g_PlayerLabelsNext = 0;
        g_LabelList = PlayerLabelList{};
        g_LabelMaxTagged = 6;
        g_LabelClearFrames = 0;
        g_BlackoutState = 0;
        view.InitPalette(DefaultFlightPalette());
    }
    void TearDown() override {
        ResetPlayerSlots();
        g_FrameTagList = FrameTagList{};
        g_PlayerLabelsOn = g_PlayerLabelsRestart = g_PlayerLabelsNext = 0;
        g_LabelList = PlayerLabelList{};
        g_BlackoutState = 0;
        FlightScreenTest::TearDown();
    }
    // Lists slot i (player id 100 + i) of a side at a place of the 3D surface.
    void List(int i, int side, int16_t x, int16_t y, int32_t range = 1500) {
        PlayerSlot& s = g_PlayerSlots[size_t(i)];
        s.playerId = int16_t(100 + i);
        s.slotIndex = int16_t(i);
        s.side = int8_t(side);
        s.screenX = x, s.screenY = y;
        s.tagRange = range;
        s.flags = 0;
        g_FrameTagList.slots[size_t(g_FrameTagList.count++)] = int16_t(i);
    }
    uint8_t Pixel3D(int32_t x, int32_t y) {
        return view.GetSurface(kSurface3D)->Pixel(x, g_ScreenLayout[kLayWindowTop] + y);
    }
};

TEST_F(PlayerLabelsTest, F3SwitchesOnThenAsksForTheNextAndShiftF3SwitchesOff) {
    struct Step {
        bool off;
        int on, restart, next;
    };
    const Step steps[] = {{false, 1, 1, 0}, {false, 1, 1, 1}, {true, 0, 0, 0}, {true, 0, 0, 0}, {false, 1, 1, 0}};
    for (const Step& s : steps) {
        PlayerLabelsCommand(s.off);
        EXPECT_EQ(g_PlayerLabelsOn, s.on);
        EXPECT_EQ(g_PlayerLabelsRestart, s.restart);
        EXPECT_EQ(g_PlayerLabelsNext, s.next);
    }
}

TEST_F(PlayerLabelsTest, TheMarkerSitsAboveEachListedAircraftInItsSideColour) {
    List(0, 2, 200, 150);
    List(1, 3, 398, 20);  // at the right edge and near the top: kept inside the window
    List(2, 4, 300, 200); // side 4: no label
    PlayerLabelsCommand(false);
    DrawPlayerLabels(1, 0);
    ASSERT_EQ(g_LabelList.count, 2);
    const LabelEntry& a = g_LabelList.entries[0];
    EXPECT_EQ(a.x, 200 - kLabelWidth / 2);
    EXPECT_EQ(a.y, 150 - g_ScreenLayout[kLayWindowTop] - kLabelRise);  // the slot's row is the surface's
    // The chevron's top corners and its point.
    EXPECT_EQ(Pixel3D(a.x, a.y), g_CountryColours[1]);
    EXPECT_EQ(Pixel3D(a.x + 7, a.y), g_CountryColours[1]);
    EXPECT_EQ(Pixel3D(a.x + 3, a.y + kLabelHeight - 1), g_CountryColours[1]);
    const LabelEntry& b = g_LabelList.entries[1];
    EXPECT_EQ(b.x, 400 - kLabelWidth);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(Pixel3D(b.x, b.y), g_CountryColours[2]);
    EXPECT_EQ(g_LabelClearFrames, 2);
    // Off: nothing is drawn or listed.
    PlayerLabelsCommand(true);
    DrawPlayerLabels(1, 0);
    EXPECT_EQ(g_LabelList.count, 0);
}

TEST_F(PlayerLabelsTest, TheSelectionStartsAtTheFirstAndStepsWithWrapping) {
    List(0, 2, 100, 100);
    List(1, 1, 150, 100);
    List(2, 2, 200, 100);
    PlayerLabelsCommand(false);
    struct Case {
        int tagMode;
        int16_t expected;
    };
    // Tag mode 0: 100, 101, 102, 100. Tag mode 2: the own side's 101 is passed over to the first.
    const Case mode0[] = {{0, 100}, {0, 101}, {0, 102}, {0, 100}};
    for (const Case& c : mode0) {
        DrawPlayerLabels(1, c.tagMode);
        EXPECT_EQ(g_LabelList.selectedId, c.expected);
        EXPECT_EQ(g_LabelList.selected.playerId, c.expected);
        PlayerLabelsCommand(false);
    }
    g_LabelList.selectedId = 100;
    DrawPlayerLabels(1, 2);
    EXPECT_EQ(g_LabelList.selectedId, 100);
    // In tag mode 2 the own side's aircraft gets no label place.
    EXPECT_EQ(g_LabelList.entries[1].x, -1);
    EXPECT_GE(g_LabelList.entries[2].x, 0);
}

TEST_F(PlayerLabelsTest, OnlyMaxTaggedListedPlayersGetAPlace) {
    for (int i = 0; i < 4; ++i) List(i, 2, int16_t(50 + i * 60), 120);
    g_LabelMaxTagged = 2;
    PlayerLabelsCommand(false);
    DrawPlayerLabels(1, 0);
    ASSERT_EQ(g_LabelList.count, 4);
    EXPECT_GE(g_LabelList.entries[1].x, 0);
    EXPECT_EQ(g_LabelList.entries[2].x, -1);
    EXPECT_EQ(g_LabelList.entries[3].x, -1);
}

TEST_F(PlayerLabelsTest, FullBlackoutDrawsNoLabelsAndNoBoxes) {
    List(0, 2, 200, 150);
    PlayerLabelsCommand(false);
    for (int16_t state : {int16_t(5), int16_t(9)}) {
        g_BlackoutState = state;
        DrawPlayerLabels(1, 0);
        EXPECT_EQ(g_LabelList.count, 0) << state;
        EXPECT_EQ(DrawLabelInfoBoxes(), 0) << state;
    }
}

TEST_F(PlayerLabelsTest, AComposedFrameShowsTheLabelsAndTheirBoxesTheSelectedOneHighlighted) {
    List(0, 2, 200, 150, 1500);
    List(1, 3, 300, 200, 12345);
    PlayerLabelsCommand(false);
    g_FullRedraw = 1;
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_EQ(g_LabelList.selectedId, 100);
    const int32_t left = g_ScreenLayout[kLayWindowLeft], top = g_ScreenLayout[kLayWindowTop];
    const gfx::Surface8& shown = presenter.last;
    // The markers, on the screen page.
    const LabelEntry& a = g_LabelList.entries[0];
    const LabelEntry& b = g_LabelList.entries[1];
    EXPECT_EQ(shown.Pixel(left + a.x, top + a.y), g_CountryColours[1]);
    // Each box below right of its marker by 5 pixels: its first glyph's ink at its top left,
    // the selected box in the side's own colour, the other in the plain colour of its code.
    EXPECT_EQ(shown.Pixel(left + a.x + 5, top + a.y + 5), TargetInfoColour(g_CountryColours[1], true));
    EXPECT_EQ(shown.Pixel(left + b.x + 5, top + b.y + 5), TargetInfoColour(g_CountryColours[2], false));
    EXPECT_EQ(DrawLabelInfoBoxes(), 2);
    // A help image hides the boxes.
    g_HelpImageShown = 1;
    EXPECT_EQ(DrawLabelInfoBoxes(), 0);
    g_HelpImageShown = 0;
}

}  // namespace
