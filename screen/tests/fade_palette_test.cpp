/*
 * Checks CFadePalette, which keeps a set of colours, realizes them into the screen's palette and
 * fades that palette to or from one flat colour. The order of calls is SetColors, Realize, one
 * BeginFade call, then one step call per frame until 0 is left. Steps change the active screen
 * palette that the fixture provides, while the colours set at first stay as they were. RGBQUAD and
 * RGBTRIPLE list blue first and PaletteEntry red first, so expected values appear reversed.
 */
#include "screen/fade_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/tests/screen_fixture.h"

namespace {

// Colours picked so that per-step increments do not add up exactly in single precision.
std::vector<RGBQUAD> OddColours() {
    // The multipliers are odd, so each channel takes every value from 0 to 255 exactly once. Entry
    // 0 is blue 11, green 3, red 200.
    std::vector<RGBQUAD> c(256);
    for (int i = 0; i < 256; ++i)
        c[i] = {static_cast<uint8_t>((i * 37 + 11) & 255), static_cast<uint8_t>((i * 101 + 3) & 255),
                static_cast<uint8_t>((i * 7 + 200) & 255), 0};
    return c;
}

using FadePaletteTest = ScreenTest;

TEST_F(FadePaletteTest, SetColorsRefusesBadCountsAndFlagsTheEnds) {
    CFadePalette pal;
    const auto colours = OddColours();
    ASSERT_TRUE(pal.SetColors(colours.data(), 256));
    const gfx::PaletteEntry before = pal.Colour(1);
    // Counts from 2 to 256 are accepted; 1 and 257 are refused and leave the colours as they were.
    EXPECT_EQ(pal.SetColors(colours.data() + 5, 1), 0);
    EXPECT_EQ(pal.SetColors(colours.data(), 257), 0);
    EXPECT_EQ(pal.Colour(1), before);
    const RGBQUAD two[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    CFadePalette fresh;
    EXPECT_EQ(fresh.IsChanged(), 0);
    ASSERT_EQ(fresh.SetColors(two, 2), 1);
    EXPECT_EQ(fresh.Colour(0), (gfx::PaletteEntry{3, 2, 1, 0}));
    // Entry 1 carries flag 1 although it is the last of the two colours set, while entry 0 has
    // none. Entries beyond the count stay empty.
    EXPECT_EQ(fresh.Colour(1), (gfx::PaletteEntry{6, 5, 4, 1}));
    EXPECT_EQ(fresh.Colour(2), (gfx::PaletteEntry{}));
    EXPECT_EQ(fresh.GetColorCount(), 2);
    EXPECT_EQ(fresh.IsChanged(), 1);
}

TEST_F(FadePaletteTest, ColourOrdersOfEntriesAndTriples) {
    CFadePalette pal;
    ASSERT_TRUE(pal.SetEntry(7, RGBTRIPLE{10, 20, 30}));
    RGBTRIPLE t;
    ASSERT_TRUE(pal.GetEntry(7, t));
    EXPECT_EQ(t.rgbtBlue, 10);
    EXPECT_EQ(pal.Colour(7).red, 30);
    EXPECT_EQ(pal.GetEntry(256, t), 0);

    std::vector<gfx::PaletteEntry> out(3);
    // The arguments are a first entry and an end that is left out: 6 to 9 fills three places, and
    // out[1] is entry 7. An end past 256 is refused, and so is a vector too small for the range,
    // as with four entries into three.
    EXPECT_EQ(pal.GetColors(6, 9, out), 1);
    EXPECT_EQ(out[1], (gfx::PaletteEntry{30, 20, 10, 0}));
    EXPECT_EQ(pal.GetColors(0, 257, out), 0);
    EXPECT_EQ(pal.GetColors(0, 4, out), 0);
}

TEST_F(FadePaletteTest, RealizeWithStaticColoursFlagsTheMiddle) {
    CFadePalette pal;
    const auto colours = OddColours();
    pal.SetColors(colours.data(), 256);
    struct Case { int keepStatic, reserve; uint8_t middle, edge1, edge254; };
    // With static colours kept, entries 0 to 9 and 246 to 255 have no flag and only 10 to 245 get
    // the middle one. Without them 1 to 254 are reserved. Entries 0 and 255 stay unflagged either
    // way.
    const Case cases[] = {{1, 1, gfx::PC_RESERVED, 0, 0}, {1, 0, gfx::PC_NOCOLLAPSE, 0, 0},
                          {0, 1, gfx::PC_RESERVED, gfx::PC_RESERVED, gfx::PC_RESERVED}};
    for (const Case& c : cases) {
        ASSERT_EQ(pal.Realize(c.keepStatic, c.reserve), 1);
        gfx::PaletteEntry e[256];
        ASSERT_EQ(pal.GetPaletteEntries(0, 256, e), 256);
        EXPECT_EQ(e[9].flags, c.keepStatic ? 0 : gfx::PC_RESERVED);
        EXPECT_EQ(e[10].flags, c.middle);
        EXPECT_EQ(e[245].flags, c.middle);
        EXPECT_EQ(e[246].flags, c.keepStatic ? 0 : gfx::PC_RESERVED);
        EXPECT_EQ(e[1].flags, c.edge1);
        EXPECT_EQ(e[254].flags, c.edge254);
        EXPECT_EQ(e[0].flags, 0);
        EXPECT_EQ(e[255].flags, 0);
        // The GDI palette is the screen's palette entry for entry.
        for (int i = 0; i < 256; ++i) {
            gfx::PaletteEntry s = screen.Colours().Entry(i);
            EXPECT_EQ(s.red, e[i].red);
            EXPECT_EQ(s.blue, e[i].blue);
        }
        EXPECT_EQ(screen.Colours().Entry(100).green, pal.Colour(100).green);
    }
    // Realizing leaves the colour entries alone.
    EXPECT_EQ(pal.Colour(3).red, colours[3].rgbRed);
    // GetPaletteColors reads the realized palette, so entry 3 is the screen's static colour here,
    // while Colour(3) still gives the one that was set.
    RGBQUAD q[256];
    EXPECT_EQ(pal.GetPaletteColors(q, 257), 0);
    ASSERT_EQ(pal.GetPaletteColors(q, 256), 1);
    EXPECT_EQ(q[3].rgbRed, screen.Colours().Entry(3).red);
    EXPECT_EQ(q[3].rgbReserved, 0);

    // The second argument makes this a screen without a changeable palette, on which Realize
    // reports 0.
    gfx::ScreenPalette trueColour(20, false);
    gfx::SetActiveScreenPalette(&trueColour);
    EXPECT_EQ(pal.Realize(1, 1), 0);
}

// Fades in and out of every length end exactly on their last step, entries 0 and 255 never move.
TEST_F(FadePaletteTest, FadesEndExactlyOnTheirLastStep) {
    const auto colours = OddColours();
    const RGBTRIPLE flat{13, 77, 201};
    for (const int32_t n : {1, 3, 7, 20, 33}) {
        for (const bool in : {true, false}) {
            CFadePalette pal;
            pal.SetColors(colours.data(), 256);
            // Static colours are given up and entries reserved, so 1 to 254 can all animate.
            ASSERT_EQ(pal.Realize(0, 1), 1);
            const gfx::PaletteEntry first = screen.Colours().Entry(0), last = screen.Colours().Entry(255);
            in ? pal.BeginFadeIn(flat, n) : pal.BeginFadeOut(flat, n);
            for (int32_t k = 1; k <= n; ++k) {
                // The result is the number of steps left: a fade of 3 returns 2, 1 and 0.
                EXPECT_EQ(in ? pal.FadeInStep() : pal.FadeOutStep(), n - k);
                EXPECT_EQ(screen.Colours().Entry(0), first);
                EXPECT_EQ(screen.Colours().Entry(255), last);
            }
            for (int i = 1; i <= 254; ++i) {
                const gfx::PaletteEntry want = in ? gfx::PaletteEntry{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0}
                                                  : gfx::PaletteEntry{201, 77, 13, 0};
                // The match is exact and not within a tolerance, so rounding gathered over the
                // steps must be gone by the last one.
                ASSERT_EQ(screen.Colours().Entry(i), want) << "n=" << n << " in=" << in << " entry " << i;
            }
            // Stepping past the end counts on below 0 and never overshoots the end colours.
            EXPECT_EQ(in ? pal.FadeInStep() : pal.FadeOutStep(), -1);
            EXPECT_EQ(screen.Colours().Entry(5).red, in ? colours[5].rgbRed : 201);
        }
    }
}

TEST_F(FadePaletteTest, StepsWithoutTheirFadeDoNothing) {
    const auto colours = OddColours();
    CFadePalette pal;
    pal.SetColors(colours.data(), 256);
    pal.Realize(0, 1);
    // Counted after Realize, which changes the screen itself. The count must still be the same at
    // the end, so starting a fade does not touch the screen either.
    const uint32_t changes = screen.Colours().ChangeCount();
    EXPECT_EQ(pal.FadeInStep(), 0);
    EXPECT_EQ(pal.FadeOutStep(), 0);
    EXPECT_EQ(pal.GetFadeMode(), CFadePalette::kIdle);
    pal.BeginFadeIn(RGBTRIPLE{}, 4);
    // A step of the wrong kind returns 0, the same as a finished fade, but uses up none of the 4
    // steps.
    EXPECT_EQ(pal.FadeOutStep(), 0);
    EXPECT_EQ(screen.Colours().ChangeCount(), changes);
    EXPECT_EQ(pal.GetStepsLeft(), 4);
}

TEST_F(FadePaletteTest, AFadeOfNoStepsEndsOnItsFirst) {
    const auto colours = OddColours();
    CFadePalette pal;
    pal.SetColors(colours.data(), 256);
    pal.Realize(0, 1);
    // With zero steps there is no increment to divide out; the first step goes straight to the
    // flat colour.
    pal.BeginFadeOut(RGBTRIPLE{1, 2, 3}, 0);
    pal.FadeOutStep();
    EXPECT_EQ(screen.Colours().Entry(40), (gfx::PaletteEntry{3, 2, 1, 0}));
}

TEST_F(FadePaletteTest, OnlyReservedEntriesAnimateWithStaticColoursKept) {
    const auto colours = OddColours();
    CFadePalette pal;
    pal.SetColors(colours.data(), 256);
    ASSERT_EQ(pal.Realize(1, 1), 1);
    const gfx::PaletteEntry staticColour = screen.Colours().Entry(5);
    pal.BeginFadeOut(RGBTRIPLE{0, 0, 0}, 2);
    pal.FadeOutStep();
    pal.FadeOutStep();
    // Entry 5 is static and so not reserved: the fade passes it by, while entry 50 reaches black
    // in two steps.
    EXPECT_EQ(screen.Colours().Entry(5), staticColour);
    EXPECT_EQ(screen.Colours().Entry(50), (gfx::PaletteEntry{0, 0, 0, 0}));
    pal.RestoreStaticColors();
    EXPECT_EQ(screen.GetSystemPaletteUse(), gfx::SystemPaletteUse::Static);
}

}  // namespace
