#include "screen/frame_readouts.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/aircraft_tags.h"
#include "render/palette_effects.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_frame.h"
#include "screen/flight_strings.h"
#include "screen/outcome_flash.h"
#include "screen/tests/flight_screen_fixture.h"
#include "screen/vew_draw.h"

namespace {

class FrameReadoutsTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        view.InitPalette(DefaultFlightPalette());
        ResetPingFlash();
        for (TagLine& t : g_TagLines) t = TagLine{-1, -1, 32767};
        g_CockpitReadoutInputs = CockpitReadoutInputs{};
        g_CurrentArtPage = 0;
        g_ArtDrawn = 0;
    }
    void TearDown() override {
        ResetPingFlash();
        g_ShowFrameRate = 0;
        g_PingFlashOn = 1;
        g_FullDashShown = 0;
        g_CockpitReadoutInputs = CockpitReadoutInputs{};
        FlightScreenTest::TearDown();
    }
    gfx::PaletteEntry Shown(int i) { return view.GetPalette()->Entry(i); }
    const gfx::Surface8& Page() { return *view.GetSurface(0); }
    const gfx::Surface8& ArtPage() { return *view.GetSurface(kSurfaceArtFirst + g_CurrentArtPage); }
};

TEST(FrameRateReadout, TheAverageIgnoresEmptyEntriesAndTheHundredthsAreTheRatesOwn) {
    ResetPingFlash();
    EXPECT_EQ(FrameRateText(0), "");
    EXPECT_EQ(FrameRateText(2507), " 25:07");  // one entry: 25
    EXPECT_EQ(FrameRateText(3512), " 30:12");  // (2507 + 3512) / 200
    for (int i = 0; i < 3; ++i) FrameRateText(1000);
    EXPECT_EQ(FrameRateText(12345), " 37:45");  // the ring's five: 3512, 1000 x 3, 12345
    ResetPingFlash();
}

TEST_F(FrameReadoutsTest, TheFrameRateShowsOnlyInTheSmallWindowAndOnlyWhenAskedFor) {
    DrawFrameRateReadout(3000);
    EXPECT_EQ(Page().Pixel(60, 0), 0);
    g_ShowFrameRate = 1;
    SetViewWindowMedium();
    DrawFrameRateReadout(3000);
    EXPECT_EQ(Page().Pixel(60 + 8, 0), 0);
    SetViewWindowSmall();
    DrawFrameRateReadout(3000);
    // " 30:00": the test font's ink at each glyph's top left, from the second cell on.
    EXPECT_EQ(Page().Pixel(60, 0), 0);
    EXPECT_EQ(Page().Pixel(60 + 8, 0), kFlightTextColour);
}

TEST(CockpitReadoutTexts, ZoomAndStationAngle) {
    EXPECT_EQ(ZoomReadoutText(4), "x  4");
    EXPECT_EQ(ZoomReadoutText(8), "x  8");
    struct Case {
        int16_t angle;
        const char* text;
    };
    for (const Case& c : {Case{0, "  0L"}, Case{455, " 45L"}, Case{-9, "  0L"}, Case{-10, "  1R"}, Case{-1800, "180R"}})
        EXPECT_EQ(StationAngleText(c.angle), c.text) << c.angle;
}

TEST_F(FrameReadoutsTest, TheReadoutsAreDrawnOnTheArtPageWhenTheyChangeAndAgainOnANewPage) {
    CockpitReadoutInputs& in = g_CockpitReadoutInputs;
    in.cockpitView = true;
    in.sightingStation = true;
    in.zoomLevel = 3;
    in.stationAngle = 200;
    // At the window's lower left: x 5, y = top 10 + bottom row 299 - 2 x 12 - 5.
    const int32_t x = 5, y = 10 + 299 - 24 - 5;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(x, y), kFlightTextColour);       // "x  3"
    EXPECT_EQ(ArtPage().Pixel(x + 8, y + 12), kFlightTextColour);  // " 20L"
    // Nothing changed: nothing drawn again.
    view.GetSurface(kSurfaceArtFirst)->Fill(nullptr, 0);
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(x, y), 0);
    // A page drawn anew: both again.
    g_ArtDrawn = 1;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(x, y), kFlightTextColour);
    EXPECT_EQ(g_ArtDrawn, 0);
    // Outside the cockpit: none.
    in.cockpitView = false;
    in.zoomLevel = 5;
    view.GetSurface(kSurfaceArtFirst)->Fill(nullptr, 0);
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(x, y), 0);
}

TEST(CockpitReadoutDrums, ZoomDrumRollsHalfADigitEachWay) {
    // Digits 10 high, 3 pixels a frame: half a digit is 3 (5 down to a multiple of 3).
    int32_t shown = -1, scroll = 0;
    StepZoomDrum(3, 10, 3, &shown, &scroll);
    EXPECT_EQ(shown, 3) << "the first frame jumps to the level";
    struct Step {
        int32_t level, shown, scroll;
    };
    for (const Step& k : {Step{5, 4, 3}, Step{5, 4, 0}, Step{5, 5, 3}, Step{5, 5, 0}, Step{5, 5, 0}, Step{4, 4, -3},
                          Step{4, 4, 0}}) {
        StepZoomDrum(k.level, 10, 3, &shown, &scroll);
        EXPECT_EQ(shown, k.shown) << k.level;
        EXPECT_EQ(scroll, k.scroll) << k.level;
    }
}

TEST(CockpitReadoutDrums, AngleDrumsCarryLikeAnOdometer) {
    struct Case {
        int16_t angle;
        int32_t hundreds, tens, units;
    };
    for (const Case& k : {Case{1235, 90, 80, 65}, Case{-1235, 90, 80, 65}, Case{1995, 85, 5, 5}, Case{1895, 90, 15, 5},
                          Case{0, 100, 100, 100}, Case{3599, 70, 41, 1}}) {
        int32_t tops[3];
        AngleDrumTops(k.angle, 10, tops);
        EXPECT_EQ(tops[0], k.hundreds) << k.angle;
        EXPECT_EQ(tops[1], k.tens) << k.angle;
        EXPECT_EQ(tops[2], k.units) << k.angle;
    }
}

TEST_F(FrameReadoutsTest, DrumsAndLampsWhereTheArtHasTheirPictures) {
    // A strip of 12 digits 4 x 10 (band k colour 100 + k), zoom pictures 5 x 4 (frame k colour
    // 150 + k), lamps dark 60 / 62 and lit 61 / 63 (left / right).
    CockpitArtState& art = g_CockpitArt;
    for (int k = 0; k < 12; ++k) art.digits.insert(art.digits.end(), 40, static_cast<uint8_t>(100 + k));
    for (int y = 0; y < 4; ++y)
        for (int k = 0; k < 8; ++k) art.knob.insert(art.knob.end(), 5, static_cast<uint8_t>(150 + k));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 56; ++x) art.arrow.push_back(static_cast<uint8_t>(60 + (y >= 24) + 2 * (x >= 28)));
    art.digX = 20, art.digY = 250, art.digW = 4, art.digH = 10, art.digS = 3;
    art.knobX = 30, art.knobY = 250, art.knobW = 5, art.knobH = 4;
    g_ArtLevel = 0;
    CockpitReadoutInputs& in = g_CockpitReadoutInputs;
    in.cockpitView = true;
    in.bombsightShown = true;
    in.zoomLevel = 3;
    const int32_t top = 10;  // the window top
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(20, top + 250), 100 + 7) << "the 3 at the drum's top";
    EXPECT_EQ(ArtPage().Pixel(30, top + 250), 150 + 2) << "zoom picture 3";
    // To zoom 4: the drum rolls over three frames and then stands.
    in.zoomLevel = 4;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(20, top + 250), 100 + 6);
    EXPECT_EQ(ArtPage().Pixel(20, top + 257), 100 + 7) << "the 3 still in the window's foot";
    EXPECT_EQ(ArtPage().Pixel(30, top + 250), 150 + 3);
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(20, top + 259), 100 + 6) << "the 4 whole";
    view.GetSurface(kSurfaceArtFirst)->Fill(nullptr, 0);
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(20, top + 250), 0) << "a standing drum is not drawn again";
    // The station angle: 123.5 degrees to the left, then to the right.
    in.bombsightShown = false;
    in.sightingStation = true;
    in.stationAngle = 1235;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(190, top + 5), 100 + 9);
    EXPECT_EQ(ArtPage().Pixel(202, top + 5), 100 + 8);
    EXPECT_EQ(ArtPage().Pixel(214, top + 5), 100 + 6) << "the units half way from the 3 to the 4";
    EXPECT_EQ(ArtPage().Pixel(148, top + 3), 61) << "the left lamp lit";
    EXPECT_EQ(ArtPage().Pixel(238, top + 3), 62);
    in.stationAngle = -1235;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(148, top + 3), 60);
    EXPECT_EQ(ArtPage().Pixel(238, top + 3), 63) << "the right lamp lit";
    // Without the lamp picture the angle is text again.
    art.arrow.clear();
    view.GetSurface(kSurfaceArtFirst)->Fill(nullptr, 0);
    in.stationAngle = 200;
    DrawCockpitReadouts();
    EXPECT_EQ(ArtPage().Pixel(190, top + 5), 0);
    EXPECT_EQ(ArtPage().Pixel(5 + 8, 10 + 299 - 24 - 5 + 12), kFlightTextColour) << "\" 20L\" as text";
    g_CockpitArt = CockpitArtState{};
}

TEST_F(FrameReadoutsTest, ThePingFlashReddensTheFirst32EntriesFor15Ticks) {
    const PaletteBuffer& base = DefaultFlightPalette();
    g_PingFlashRequest = 1;
    EXPECT_TRUE(StepPingFlash(1000));
    EXPECT_EQ(Shown(1).red, static_cast<uint8_t>(base.rgb[1][0] + 128));
    EXPECT_EQ(Shown(2).red, static_cast<uint8_t>(base.rgb[2][0] + 128));
    EXPECT_EQ(Shown(2).green, base.rgb[2][1]);
    EXPECT_EQ(Shown(32).red, base.rgb[32][0]);
    EXPECT_EQ(g_PingFlashRequest, 0);
    EXPECT_TRUE(StepPingFlash(1015));
    EXPECT_FALSE(StepPingFlash(1016));
    EXPECT_EQ(Shown(1).red, base.rgb[1][0]);
    // Off by the preference, or while the blackout holds the controls: no flash.
    g_PingFlashOn = 0;
    g_PingFlashRequest = 1;
    EXPECT_FALSE(StepPingFlash(2000));
    EXPECT_EQ(g_PingFlashRequest, 0);
    EXPECT_EQ(Shown(1).red, base.rgb[1][0]);
}

TEST_F(FrameReadoutsTest, TheBoxesOfTagLinesLeftFreeAreClearedInTheirColumns) {
    InstallTagListScreen();
    for (int16_t p = 0; p < kTagLineCount; ++p) EXPECT_EQ(ClaimTagSlot(p, 100 + p), p);
    BeginTagFrame();
    vewFillRect(0, 0, 640, 480, 9);
    // Next frame: player 3 keeps its line; the others are not claimed and their boxes clear.
    EXPECT_EQ(ClaimTagSlot(3, 100), 3);
    EraseFreedTags();
    // Line 0 the left column's first box (x 0, y 30), line 6 the right column's (x 521);
    // the boxes are 118 x 17.
    EXPECT_EQ(Page().Pixel(0, 30), 0);
    EXPECT_EQ(Page().Pixel(117, 30 + 16), 0);
    EXPECT_EQ(Page().Pixel(118, 30), 9);
    EXPECT_EQ(Page().Pixel(521, 30), 0);
    EXPECT_EQ(Page().Pixel(520, 30), 9);
    EXPECT_EQ(Page().Pixel(0, 30 + 3 * 17), 9);
    EXPECT_EQ(Page().Pixel(0, 30 + 4 * 17), 0);
    EXPECT_EQ(Page().Pixel(0, 29), 9);
    ResetTagSlots();
    EXPECT_EQ(Page().Pixel(0, 30 + 3 * 17), 0);
    EXPECT_EQ(g_TagLines[3].current, -1);
    // The tag list draws its pictures through the screen.
    const std::vector<uint8_t> picture(kTagPictureWidth * kTagPictureHeight, 1);
    g_TagListScreen.drawPicture(200, 100, picture.data(), 5, 0);
    EXPECT_EQ(Page().Pixel(200, 100), 5);
    EXPECT_EQ(Page().Pixel(207, 108), 5);
    EXPECT_EQ(Page().Pixel(208, 108), 9);
    // The type names are the flight's short names.
    ASSERT_NE(g_TagListScreen.typeNames, nullptr);
    g_PlaneShortNames[5] = {'S', 'p', 'i', 't', '9', '\0'};
    EXPECT_STREQ(g_TagListScreen.typeNames[5], "Spit9");
    g_PlaneShortNames[5] = {};
    g_TagListScreen = TagListScreen{};
}

TEST_F(FrameReadoutsTest, StretchCopiesClipToTheirSurface) {
    std::vector<uint8_t> image(20 * 10);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(30 + i % 20);
    vewStretchCopy(image.data(), 2, 10, 20, 1, 5, 635, 477, 0);  // cut at the page's corner
    EXPECT_EQ(Page().Pixel(635, 477), 32);
    EXPECT_EQ(Page().Pixel(639, 479), 36);
    vewStretchCopy(image.data(), 0, 20, 20, 0, 10, -5, -5, 4);
    EXPECT_EQ(ArtPage().Pixel(0, 0), 35);
}

TEST_F(FrameReadoutsTest, ACrashFadesToRedAStepAPresentAndHoldsFiveSecondsAnyOtherEndKeepsOnlyItsText) {
    int presents = 0;
    const auto present = [&presents] { ++presents; };
    EXPECT_TRUE(ShowOutcomeFlash("SHOT", "You have\r\n been shot down", 1000));
    // Each step fades one per cent further and is shown before the next; the clock does not
    // move the fade, so no step is skipped however slowly the steps come.
    const uint8_t before = Shown(1).red;
    EXPECT_FALSE(AdvanceOutcomeFlash(1000, present));
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(Shown(1).red, static_cast<uint8_t>(before + (240 - before) / 100));
    for (int i = 2; i <= 100; ++i) EXPECT_FALSE(AdvanceOutcomeFlash(1000 + 900, present));
    EXPECT_EQ(presents, 100);
    EXPECT_EQ(Shown(1).red, 240);
    EXPECT_EQ(Shown(1).green, 32);
    // Then the red holds until 300 ticks since the flash began, presenting nothing more.
    EXPECT_FALSE(AdvanceOutcomeFlash(1299, present));
    EXPECT_TRUE(AdvanceOutcomeFlash(1300, present));
    EXPECT_EQ(presents, 100);
    EXPECT_TRUE(AdvanceOutcomeFlash(1400, present));  // over: nothing more
    EXPECT_EQ(OutcomeText(), "You have been shot down");
    // A hold far longer than the fade ends on the clock alone.
    EXPECT_TRUE(ShowOutcomeFlash("CRMP", "You have crashed", 5000));
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(AdvanceOutcomeFlash(5000 + static_cast<uint32_t>(i), present));
    EXPECT_FALSE(AdvanceOutcomeFlash(5299, present));
    EXPECT_TRUE(AdvanceOutcomeFlash(5300, present));
    view.InitPalette(DefaultFlightPalette());
    presents = 0;
    EXPECT_FALSE(ShowOutcomeFlash("BAIL", std::string(100, 'a').c_str(), 7000));
    EXPECT_TRUE(AdvanceOutcomeFlash(7000, present));
    EXPECT_EQ(presents, 0);
    EXPECT_EQ(Shown(1).red, DefaultFlightPalette().rgb[1][0]);  // left as it was
    EXPECT_EQ(OutcomeText().size(), 80u);
    EXPECT_FALSE(ShowOutcomeFlash(nullptr, nullptr, 0));
    EXPECT_EQ(OutcomeText(), "");
}

}  // namespace
