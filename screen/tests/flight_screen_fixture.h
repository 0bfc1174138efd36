// A started flight-screen view at 640x480 (or another resolution) in safe mode, with a small
// made-up cockpit font, the layout of that resolution and a presenter that keeps the last
// page shown; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/surface.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"

// A font of w x h cells whose glyph for c has ink at its top-left pixel and at pixel c % (w*h).
inline BitmapFont TestFont(int32_t w, int32_t h) {
    BitmapFont f;
    f.width = w;
    f.height = h;
    const size_t cell = static_cast<size_t>(w * h);
    f.data.assign(cell * 256, 0);
    for (size_t c = 0; c < 256; ++c) {
        f.offsets[c] = static_cast<uint32_t>(c * cell);
        if (c == ' ') continue;
        f.data[c * cell] = 1;
        f.data[c * cell + c % cell] = 1;
    }
    return f;
}

class ShowingPresenter : public FramePresenter {
public:
    bool PresentFrame(const gfx::Surface8& page, const gfx::Palette&) override {
        ++shown;
        if (fail) return false;
        last = page;
        return true;
    }
    gfx::Surface8 last;
    int shown = 0;
    bool fail = false;
};

class FlightScreenTest : public ::testing::Test {
protected:
    void Start(int n, bool safe = true, int artPages = 1) {
        ApplyLayoutTemplate(n);
        g_ViewWindowLayout = 1;
        view.SetSafeMode(safe);
        ViewSurfaceSizes s;
        s.screenWidth = g_ScreenLayout[kLayScreenWidth];
        s.screenHeight = g_ScreenLayout[kLayScreenHeight];
        s.width3D = s.screenWidth;
        s.height3D = s.screenHeight + 26;
        s.fullBuffWidth = 600;
        s.fullBuffHeight = 75;
        s.fullDashWidth = g_ScreenLayout[kLayFullDashWidth];
        s.fullDashHeight = g_ScreenLayout[kLayFullDashHeight];
        s.artPages = artPages;
        ASSERT_TRUE(view.Initialize3D(n, 10, 0, s));
        view.SetPresenter(&presenter);
        g_pFlightView = &view;
        SetViewWindowLayout(1);
        g_CockpitFont = TestFont(8, 12);
        g_ReadoutFont = TestFont(6, 8);
        g_ScreenLayout[kLayCellWidth] = 8;
        g_ScreenLayout[kLayCellHeight] = 12;
    }
    void SetUp() override { Start(1); }
    void TearDown() override {
        g_pFlightView = nullptr;
        g_CockpitFont = BitmapFont{};
        g_ReadoutFont = BitmapFont{};
        g_ViewWindowLayout = 1;
        g_TextForced = g_HelpImageShown = g_FullRedraw = g_RedrawMessageLines = 0;
        ResetMessageRing(MessageGeometry{});
        SetMessageContextSource(nullptr);
        SetMessageLineDrawer(nullptr);
        SetMessageFilmWriter(nullptr);
    }
    CDDView view;
    ShowingPresenter presenter;
};
