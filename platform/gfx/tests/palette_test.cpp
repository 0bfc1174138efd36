/*
 * Exercises palettes as programs hold them and the screen palette they are realized into. Most
 * tests load a grey ramp in which entry i has the colour i, so a colour read back from the screen
 * tells which entry it came from. The screen's state carries over from step to step within a test,
 * so the order of the Realize, Animate and static-use calls matters.
 */
#include "platform/gfx/palette.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

// Fills the caller's palette and returns the same object; the flags go into all 256 entries.
GdiPalette& Grey(GdiPalette& p, uint8_t flags) {
    std::vector<PaletteEntry> e(256);
    for (int i = 0; i < 256; ++i) e[i] = {uint8_t(i), uint8_t(i), uint8_t(i), flags};
    EXPECT_TRUE(p.CreatePalette(e));
    return p;
}

TEST(GdiPalette, CreateResizeAndNearest) {
    GdiPalette p;
    EXPECT_FALSE(p.CreatePalette({}));
    // The refused empty palette left nothing to resize.
    EXPECT_FALSE(p.ResizePalette(10));
    Grey(p, 0);
    EXPECT_EQ(p.GetNearestPaletteIndex(100, 101, 99), 100);
    EXPECT_TRUE(p.ResizePalette(16));
    EXPECT_FALSE(p.ResizePalette(257));
    // Only greys 0 to 15 remain, so the closest to 200 is the last.
    EXPECT_EQ(p.GetNearestPaletteIndex(200, 200, 200), 15);
    PaletteEntry out[4];
    // Entries 14 and 15 exist, so a request for four is cut to two.
    EXPECT_EQ(p.GetPaletteEntries(14, 4, out), 2);
    EXPECT_EQ(p.GetPaletteEntries(16, 1, out), 0);
}

TEST(ScreenPalette, RealizeKeepsStaticColoursWhileStaticUseIsOn) {
    ScreenPalette screen(20);
    GdiPalette p;
    Grey(p, 0);
    screen.Realize(p);
    EXPECT_EQ(screen.Colours().Entry(9), ScreenPalette::StandardStaticColours()[9]);
    EXPECT_EQ(screen.Colours().Entry(10), (PaletteEntry{10, 10, 10, 0}));
    // The 20 static colours split into slots 0 to 9 and 246 to 255, so static colour 10 sits in
    // slot 246.
    EXPECT_EQ(screen.Colours().Entry(246), ScreenPalette::StandardStaticColours()[10]);
    screen.SetSystemPaletteUse(SystemPaletteUse::NoStatic);
    screen.Realize(p);
    EXPECT_EQ(screen.Colours().Entry(1), (PaletteEntry{1, 1, 1, 0}));
    EXPECT_EQ(screen.Colours().Entry(255), (PaletteEntry{255, 255, 255, 0}));
    screen.SetSystemPaletteUse(SystemPaletteUse::Static);
    // No Realize comes before this check: switching back must restore the static colours by
    // itself.
    EXPECT_EQ(screen.Colours().Entry(1), ScreenPalette::StandardStaticColours()[1]);
}

TEST(ScreenPalette, AnimateChangesReservedEntriesOfTheRealizedPaletteOnly) {
    ScreenPalette screen(20);
    int hooks = 0;
    screen.SetChangeHook([&] { ++hooks; });
    GdiPalette shown, other;
    Grey(shown, 0);
    shown.SetPaletteEntries(50, 1, std::vector<PaletteEntry>{{50, 50, 50, PC_RESERVED}}.data());
    Grey(other, PC_RESERVED);
    screen.Realize(shown);
    const uint32_t before = screen.Colours().ChangeCount();
    const PaletteEntry red[2] = {{255, 0, 0, 0}, {255, 0, 0, 0}};
    // The range covers 49 and 50, but just 50 is reserved, so one entry changes and 49 keeps its
    // grey.
    EXPECT_EQ(screen.Animate(shown, 49, 2, red), 1);
    EXPECT_EQ(screen.Colours().Entry(49), (PaletteEntry{49, 49, 49, 0}));
    EXPECT_EQ(screen.Colours().Entry(50), (PaletteEntry{255, 0, 0, 0}));
    EXPECT_GT(screen.Colours().ChangeCount(), before);
    // Taken after the first Animate, so the last check counts calls caused by the unrealized
    // palette alone.
    const int hooksBefore = hooks;
    EXPECT_EQ(screen.Animate(other, 60, 1, red), 1);  // its own entry changes, not the screen
    EXPECT_EQ(screen.Colours().Entry(60), (PaletteEntry{60, 60, 60, 0}));
    EXPECT_EQ(hooks, hooksBefore);
}

TEST(ScreenPalette, WithoutPaletteNothingRealizes) {
    ScreenPalette screen(20, false);
    GdiPalette p;
    Grey(p, 0);
    EXPECT_EQ(screen.Realize(p), 0);
    PaletteEntry e;
    EXPECT_EQ(screen.GetSystemPaletteEntries(0, 1, &e), 0);
}

}  // namespace
}  // namespace gfx
