#include "screen/frame_readouts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "render/aircraft_tags.h"
#include "render/palette_effects.h"
#include "render/view_setup.h"
#include "screen/blackout.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_frame.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

int32_t g_ShowFrameRate = 0;
int32_t g_PingFlashRequest = 0;
int32_t g_PingFlashOn = 1;
CockpitReadoutInputs g_CockpitReadoutInputs;

namespace {

constexpr int kRateRing = 5;
int32_t g_rateRing[kRateRing] = {};
int g_rateIndex = 0;

// The readouts as drawn: the zoom digit (-1 none yet), the angle (-32767 none yet), and the
// art page they were drawn on.
int32_t g_shownZoom = -1;
int32_t g_shownAngle = -32767;
int32_t g_readoutPage = -1;

// The flash: its end tick (0 none).
uint32_t g_flashEnd = 0;
constexpr uint32_t kFlashTicks = 15;
constexpr int kFlashEntries = 32;

const PaletteBuffer& FlightPalette() { return g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette(); }

}  // namespace

std::string FrameRateText(int32_t rate) {
    g_rateRing[g_rateIndex] = rate;
    g_rateIndex = (g_rateIndex + 1) % kRateRing;
    uint32_t sum = 0, count = 0;
    for (int32_t r : g_rateRing)
        if (r > 0) sum += static_cast<uint32_t>(r), ++count;
    if (count == 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%3u:%02d", sum / (count * 100), ((rate % 100) + 100) % 100);
    return text;
}

void DrawFrameRateReadout(int32_t rate) {
    if (!g_ShowFrameRate || g_ViewWindowLayout != 1) return;
    const std::string text = FrameRateText(rate);
    if (!text.empty()) vewDrawText(60, 0, text, 1, 0);
}

std::string ZoomReadoutText(int32_t level) {
    char text[16];
    std::snprintf(text, sizeof text, "x%2d", std::clamp(level, 1, 8));
    return std::string("x ") + (text + 1);
}

std::string StationAngleText(int16_t angle) {
    const int a = angle / 10;
    char text[16];
    std::snprintf(text, sizeof text, "%3d%c", std::abs(a), a >= 0 ? 'L' : 'R');
    return text;
}

void DrawZoomReadout(int32_t x, int32_t y, int foreground, int background) {
    g_shownZoom = std::clamp(g_CockpitReadoutInputs.zoomLevel, 1, 8);
    vewDrawArtText(x, y, ZoomReadoutText(g_shownZoom), foreground, background);
}

void DrawStationAngleReadout(int32_t x, int32_t y, int foreground, int background) {
    g_shownAngle = g_CockpitReadoutInputs.stationAngle;
    vewDrawArtText(x, y, StationAngleText(g_CockpitReadoutInputs.stationAngle), foreground, background);
}

void ForgetDrawnReadouts() {
    g_shownZoom = -1;
    g_shownAngle = -32767;
}

void DrawCockpitReadouts() {
    const CockpitReadoutInputs& in = g_CockpitReadoutInputs;
    // A page drawn anew (or another page) has lost what was written on it.
    if (g_ArtDrawn || g_readoutPage != g_CurrentArtPage) {
        ForgetDrawnReadouts();
        g_ArtDrawn = 0;
        g_readoutPage = g_CurrentArtPage;
    }
    if (!in.cockpitView || in.bombView || g_HelpImageShown) return;
    const int32_t band = g_ScreenLayout[kLayCellHeight] > 0 ? g_ScreenLayout[kLayCellHeight] : 12;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    const int32_t x = 5, y = top + g_ScreenLayout[kLayWindowBottom] - 2 * band - 5;
    if ((in.bombsightShown || in.sightingStation) && g_shownZoom != std::clamp(in.zoomLevel, 1, 8))
        DrawZoomReadout(x, y, 1, 0);
    if (in.sightingStation && g_shownAngle != in.stationAngle) DrawStationAngleReadout(x, y + band, 1, 0);
}

bool StepPingFlash(uint32_t tick) {
    CDDView* v = g_pFlightView;
    if (g_PingFlashRequest) {
        g_PingFlashRequest = 0;
        if (g_ControlHold == 0 && g_PingFlashOn && !g_Hardware3D && v) {
            PaletteBuffer flash = FlightPalette();
            flash.count = kFlashEntries;
            for (int i = 0; i < kFlashEntries; ++i) flash.rgb[i][0] = static_cast<uint8_t>(flash.rgb[i][0] + 128);
            vewSetPalette(flash);
            g_flashEnd = tick + kFlashTicks;
            if (g_flashEnd == 0) g_flashEnd = 1;
        }
    }
    if (g_flashEnd != 0 && g_flashEnd < tick) {
        g_flashEnd = 0;
        vewSetPalette(FlightPalette());
    }
    return g_flashEnd != 0;
}

void ResetPingFlash() {
    g_PingFlashRequest = 0;
    g_flashEnd = 0;
    for (int32_t& r : g_rateRing) r = 0;
    g_rateIndex = 0;
    ForgetDrawnReadouts();
    g_readoutPage = -1;
}

void EraseTagBox(int line) {
    if (g_TextForced || line < 0 || line >= kTagLineCount) return;
    const int32_t x = line < 6 ? g_ScreenLayout[kLayTagLeftX] : g_ScreenLayout[kLayTagRightX];
    const int32_t y = (line % 6) * g_ScreenLayout[kLayTagHeight] + g_ScreenLayout[kLayTagTop];
    vewFillRect(x, y, x + g_ScreenLayout[kLayTagWidth], y + g_ScreenLayout[kLayTagHeight], 0);
}

void EraseFreedTags() {
    for (int i = 0; i < kTagLineCount; ++i) {
        const TagLine& t = g_TagLines[static_cast<size_t>(i)];
        if (t.previous != -1 && t.current == -1) EraseTagBox(i);
    }
}

void ResetTagSlots() {
    for (int i = 0; i < kTagLineCount; ++i) {
        EraseTagBox(i);
        g_TagLines[static_cast<size_t>(i)] = TagLine{-1, -1, 32767};
    }
}

void InstallTagListScreen() {
    TagListScreen& s = g_TagListScreen;
    s.eraseLine = [](int32_t line) { EraseTagBox(line); };
    s.drawText = [](int32_t x, int32_t y, const char* text, uint8_t fg, uint8_t bg) { vewDrawText(x, y, text, fg, bg); };
    s.drawPicture = [](int32_t x, int32_t y, const uint8_t* picture, uint8_t fg, uint8_t bg) {
        vewDrawTag(x, y, kTagPictureWidth, kTagPictureHeight, picture, fg, bg);
    };
    if (s.windowLayout != g_ViewWindowLayout) s.layoutChanged = true;
    s.windowLayout = g_ViewWindowLayout;
    s.columnX[0] = g_ScreenLayout[kLayTagLeftX];
    s.columnX[1] = g_ScreenLayout[kLayTagRightX];
    s.listTop = g_ScreenLayout[kLayTagTop];
    s.lineHeight = g_ScreenLayout[kLayTagHeight];
    s.lineWidth = g_ScreenLayout[kLayTagWidth];
    if (g_ScreenLayout[kLayCellWidth] > 0) s.charWidth = g_ScreenLayout[kLayCellWidth];
    s.helpShown = g_HelpImageShown != 0;
}
