#include "screen/help_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_frame.h"
#include "render/palette_effects.h"
#include "screen/tests/flight_screen_fixture.h"
#include "testsupport/rle_writer.h"

namespace {

// Help image files by name, served through the flight screen's file opener.
std::map<std::string, std::vector<uint8_t>> g_helpFiles;

std::vector<uint8_t> HelpFile(const std::vector<uint8_t>& px, int32_t w, int32_t h) {
    const std::string file = testsupport::HelpImageFile(px, w, h);
    return std::vector<uint8_t>(file.begin(), file.end());
}

// A picture whose left half is colour a and right half colour b.
std::vector<uint8_t> Halves(int32_t w, int32_t h, uint8_t a, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y * w + x)] = x < w / 2 ? a : b;
    return px;
}

class HelpImageTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        view.InitPalette(DefaultFlightPalette());
        MessageContext c;
        c.active = true;
        c.offlineFlight = true;
        c.currentIsOwn = true;
        SetMessageContextSource([c] { return c; });
        ResetMessageRing(MessageGeometryFor(640, g_ScreenLayout[kLayMessageTop], 8, 12));
        SetFlightScreenFileOpener([](const std::string& name) -> std::FILE* {
            auto it = g_helpFiles.find(name);
            if (it == g_helpFiles.end()) return nullptr;
            std::FILE* f = std::tmpfile();
            std::fwrite(it->second.data(), 1, it->second.size(), f);
            std::rewind(f);
            return f;
        });
        g_ArtLevel = 2;
        ResetHelpImage();
        InvalidateFlightScreen();
        g_CurrentArtPage = g_NextArtPage = 0;
    }
    void TearDown() override {
        g_helpFiles.clear();
        SetFlightScreenFileOpener(nullptr);
        ResetHelpImage();
        FlightScreenTest::TearDown();
    }
    std::string Line(int i) {
        std::string s = VisibleMessageLine(i);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(HelpImageTest, F1ShowsTheImageOverTheWindowAndASecondPressBringsTheCockpitBack) {
    // The small window (400 x 300 at 120, 10) takes the 400 x 300 card; the larger sizes
    // are there too.
    g_helpFiles["misshlp0.bin"] = HelpFile(Halves(400, 300, 40, 41), 400, 300);
    g_helpFiles["misshlp1.bin"] = HelpFile(Halves(500, 375, 50, 51), 500, 375);
    g_helpFiles["misshlp2.bin"] = HelpFile(Halves(640, 480, 60, 61), 640, 480);
    ToggleHelpImage(4);
    ASSERT_EQ(g_HelpImageShown, 1);
    EXPECT_EQ(g_HelpImageIndex, 4);
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_EQ(presenter.last.Pixel(120, 10), 40);
    EXPECT_EQ(presenter.last.Pixel(319, 309), 40);
    EXPECT_EQ(presenter.last.Pixel(320, 10), 41);
    EXPECT_EQ(presenter.last.Pixel(519, 309), 41);
    EXPECT_EQ(presenter.last.Pixel(119, 100), 0);
    ToggleHelpImage(4);
    EXPECT_EQ(g_HelpImageShown, 0);
    EXPECT_EQ(g_DrawnPitch, -10000);  // the cockpit art is decoded again
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_NE(presenter.last.Pixel(120, 10), 40);
    // The medium window (500 x 375) takes the 500 x 375 card, the full screen the largest.
    SetViewWindowMedium();
    ToggleHelpImage(4);
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_EQ(presenter.last.Pixel(70, 10), 50);
    ToggleHelpImage(4);
    SetViewWindowFull();
    ToggleHelpImage(4);
    ASSERT_TRUE(ComposeFlightFrame());
    EXPECT_EQ(presenter.last.Pixel(0, 0), 60);
}

TEST_F(HelpImageTest, AMapImageWithoutASizeDigitIsReadAtTheSmallestSize) {
    // Rows alternate 7 and 8 at 400 pixels a row; read at another width they would slant.
    std::vector<uint8_t> rows(400 * 300);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = (i / 400) % 2 ? 7 : 8;
    g_helpFiles["emap.bin"] = HelpFile(rows, 400, 300);
    SetViewWindowLayout(3);  // the full screen: 640 x 480 from the top
    ToggleHelpImage(2);
    ASSERT_EQ(g_HelpImageShown, 1);
    ASSERT_TRUE(ComposeFlightFrame());
    // Row 3 of the screen shows image row 1 (480 rows from 300): 7 across the whole width.
    for (int32_t x : {0, 300, 500, 639}) EXPECT_EQ(presenter.last.Pixel(x, 3), 7) << x;
    EXPECT_EQ(presenter.last.Pixel(639, 0), 8);
}

TEST_F(HelpImageTest, AMissingOrShortImageSaysSoAndShowsNothing) {
    ToggleHelpImage(0);
    EXPECT_EQ(g_HelpImageShown, 0);
    EXPECT_EQ(Line(1), "Can't open file flgthlp0.bin!");
    EXPECT_EQ(Line(2), "Can't display image");
    std::vector<uint8_t> shortFile = HelpFile(Halves(400, 300, 1, 2), 400, 300);
    shortFile.resize(shortFile.size() / 2);
    g_helpFiles["flgthlp0.bin"] = shortFile;
    ToggleHelpImage(0);
    EXPECT_EQ(g_HelpImageShown, 0);
    g_helpFiles["flgthlp0.bin"] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};  // a byte count no image has
    ToggleHelpImage(0);
    EXPECT_EQ(g_HelpImageShown, 0);
}

TEST_F(HelpImageTest, TheFlightsRequestIsFollowedAndGivenUpWhenTheScreenPutsTheImageAway) {
    g_helpFiles["misshlp0.bin"] = HelpFile(Halves(400, 300, 40, 41), 400, 300);
    g_helpFiles["flgthlp0.bin"] = HelpFile(Halves(400, 300, 50, 51), 400, 300);
    int request = 4;
    FollowHelpImageRequest(&request);
    EXPECT_EQ(g_HelpImageShown, 1);
    EXPECT_EQ(g_HelpImageIndex, 4);
    FollowHelpImageRequest(&request);  // nothing changed: still shown
    EXPECT_EQ(g_HelpImageShown, 1);
    request = -1;
    FollowHelpImageRequest(&request);
    EXPECT_EQ(g_HelpImageShown, 0);
    request = 0;
    FollowHelpImageRequest(&request);
    EXPECT_EQ(g_HelpImageIndex, 0);
    // F6 puts the image away: the request goes back to none, so that F1 shows it again.
    SetViewWindowMedium();
    FollowHelpImageRequest(&request);
    EXPECT_EQ(request, -1);
    EXPECT_EQ(g_HelpImageShown, 0);
    // An image that cannot be shown gives the request up at once.
    request = 5;
    FollowHelpImageRequest(&request);
    EXPECT_EQ(request, -1);
    EXPECT_EQ(g_HelpImageShown, 0);
}

TEST_F(HelpImageTest, WithoutCockpitArtTheFlightPaletteTakesTheCardsColours) {
    g_helpFiles["misshlp0.bin"] = HelpFile(Halves(400, 300, 16, 17), 400, 300);
    const PaletteBuffer saved = g_ScreenPalette;
    g_ScreenPalette = PaletteBuffer{};
    g_CockpitArt.hasPpal = false;
    g_PaletteGiven = 1;
    ToggleHelpImage(4);
    ASSERT_EQ(g_HelpImageShown, 1);
    EXPECT_EQ(g_ScreenPalette.count, 256);
    EXPECT_EQ(g_ScreenPalette.rgb[17][0], 236);
    EXPECT_EQ(g_ScreenPalette.rgb[17][2], 214);
    EXPECT_EQ(g_ScreenPalette.rgb[16][0], 8);
    EXPECT_EQ(g_ScreenPalette.rgb[2][2], DefaultFlightPalette().rgb[2][2]);
    EXPECT_EQ(g_PaletteGiven, 0);  // the next frame gives it to the screen
    // An art archive's colours are the card's already: the palette is left alone.
    ToggleHelpImage(4);
    g_ScreenPalette = PaletteBuffer{};
    g_CockpitArt.hasPpal = true;
    ToggleHelpImage(4);
    EXPECT_EQ(g_ScreenPalette.count, 0);
    g_CockpitArt.hasPpal = false;
    g_ScreenPalette = saved;
    g_PaletteGiven = 0;
}

TEST_F(HelpImageTest, AnyPictureWrittenAsAHelpFileIsShownPixelForPixel) {
    // At 1024 x 768 the small window is 640 x 480, the size of an art level 2 help image:
    // the page shows the picture unscaled.
    Start(3);
    ResetMessageRing(MessageGeometryFor(1024, g_ScreenLayout[kLayMessageTop], 8, 12));
    std::mt19937 random(35);
    for (int round = 0; round < 6; ++round) {
        // Runs of random lengths and colours, some single pixels among them.
        std::vector<uint8_t> px(640 * 480);
        for (size_t i = 0; i < px.size();) {
            const size_t run = random() % 4 == 0 ? 1 : 1 + random() % (round * 300 + 20);
            const uint8_t c = static_cast<uint8_t>(random() % 256);
            for (size_t k = 0; k < run && i < px.size(); ++k) px[i++] = c;
        }
        g_helpFiles["misshlp2.bin"] = HelpFile(px, 640, 480);
        ResetHelpImage();
        ToggleHelpImage(4);
        ASSERT_EQ(g_HelpImageShown, 1) << round;
        const gfx::Surface8& page = *view.GetSurface(kSurfaceArtFirst + g_CurrentArtPage);
        const int32_t top = g_ScreenLayout[kLayWindowTop];
        int differ = 0;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) differ += page.Pixel(x, top + y) != px[static_cast<size_t>(y * 640 + x)];
        EXPECT_EQ(differ, 0) << round;
    }
}

}  // namespace
