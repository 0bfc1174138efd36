/*
 * Draws the small readouts over the flight view: the frame rate, the sight's zoom and the station
 * angle, as picture drums where the art has them and as text otherwise. DrawCockpitReadouts
 * compares the inputs with what was last drawn and redraws just what differs, so that memory has
 * to be forgotten whenever the art page is redrawn or switched. StepPingFlash tints the palette
 * for a few ticks and puts it back. The tag functions erase lines of the tag list and hand the
 * list its drawing calls and layout.
 */
#include "screen/frame_readouts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "render/aircraft_tags.h"
#include "render/palette_effects.h"
#include "render/view_setup.h"
#include "screen/blackout.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_strings.h"
#include "screen/dd_view.h"
#include "screen/flight_frame.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"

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
// The zoom drum: its roll (pixels off the shown digit) and the zoom picture's digit drawn.
int32_t g_zoomScroll = 0;
int32_t g_drawnZoomFrame = -1;

// The station angle's drums and lamps by art level: x of the hundreds, tens and units drums,
// x of the second and the first lamp, y of the drums and of the lamps.
struct AngleDrumPlaces {
    int32_t drums[3], secondLamp, firstLamp, drumY, lampY;
};
// One row for each art level, 0 to 4, picked by g_ArtLevel.
constexpr AngleDrumPlaces kAngleDrums[5] = {
    {{190, 202, 214}, 238, 148, 5, 3}, {{238, 253, 268}, 298, 185, 6, 4}, {{304, 323, 342}, 381, 237, 8, 5},
    {{380, 404, 428}, 476, 296, 10, 6}, {{486, 517, 548}, 609, 379, 13, 8},
};
constexpr int32_t kLampWidth = 28, kLampHeight = 24;

// A block of one of the art's readout images onto the current art page at (x, y) of the
// window (below the window top); nothing for a block outside the image.
void CopyReadoutBlock(const std::vector<uint8_t>& image, int32_t pitch, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      int32_t x, int32_t y) {
    // The block must lie inside one image row and inside the stored rows; the 64-bit product keeps
    // the size test from overflowing.
    if (pitch <= 0 || w <= 0 || h <= 0 || sx < 0 || sy < 0 || sx + w > pitch) return;
    if (static_cast<int64_t>(sy + h) * pitch > static_cast<int64_t>(image.size())) return;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    vewStretchCopy(image.data(), sx, w, pitch, sy, h, x, top + y, 4);
}

// The drums need the digit strip and, for the zoom, the zoom pictures; the types 30 and 31
// show the zoom as text unless their art has the lamp image too.
bool ZoomDrumShown() {
    const CockpitArtState& a = g_CockpitArt;
    if (a.digits.empty() || a.knob.empty() || a.digW <= 0 || a.digH <= 0 || a.knobW <= 0 || a.knobH <= 0) return false;
    const int type = g_pOwnAircraft ? g_pOwnAircraft->type : 0;
    return !((type == 30 || type == 31) && a.arrow.empty());
}
bool AngleDrumShown() {
    const CockpitArtState& a = g_CockpitArt;
    return !a.digits.empty() && !a.arrow.empty() && a.digW > 0 && a.digH > 0;
}

// The flash: its end tick (0 none).
uint32_t g_flashEnd = 0;
constexpr uint32_t kFlashTicks = 15;
constexpr int kFlashEntries = 32;

const PaletteBuffer& FlightPalette() { return g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette(); }

}  // namespace

// Each call stores a rate, so call it once per frame. Before the colon stands the mean of the
// positive rates in the ring, after it the last two digits of the newest: 2450 and then 2550 give
// " 25:50". Without a positive rate the text is empty and nothing is drawn.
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
    if (!text.empty()) vewDrawText(60, 0, text, kFlightTextColour, 0);
}

std::string ZoomReadoutText(int32_t level) {
    char text[16];
    std::snprintf(text, sizeof text, "x%2d", std::clamp(level, 1, 8));
    // The number keeps its padding to two places: level 4 gives "x", two spaces and "4".
    return std::string("x ") + (text + 1);
}

// The last digit of the angle is dropped and the sign becomes a letter: 1234 gives "123L" and -450
// gives " 45R".
std::string StationAngleText(int16_t angle) {
    const int a = angle / 10;
    char text[16];
    std::snprintf(text, sizeof text, "%3d%c", std::abs(a), a >= 0 ? 'L' : 'R');
    return text;
}

// Moves the drum one step per call. The digit changes halfway, where the scroll flips sign so that
// the new digit comes in from the other side. With height 20 and step 3 the half is 9: going from
// 2 to 3 the scroll runs -3, -6, then the digit becomes 3 with scroll 9, then 6, 3, 0.
void StepZoomDrum(int32_t level, int32_t digitHeight, int32_t step, int32_t* shown, int32_t* scroll) {
    // The first value after a reset is shown at once, without rolling.
    if (*shown == -1) {
        *shown = level;
        *scroll = 0;
        return;
    }
    step = std::max(step, 1);
    // Rounded down to a multiple of the step, so the scroll meets the limit exactly, and at least
    // one step, so a very low digit still changes.
    const int32_t half = std::max(digitHeight / 2 / step * step, step);
    if (*shown < level) {
        *scroll -= step;
        if (*scroll <= -half) ++*shown, *scroll = half;
    } else if (*shown > level) {
        *scroll += step;
        if (*scroll >= half) --*shown, *scroll = -half;
    } else if (*scroll > 0) {
        *scroll = std::max(*scroll - step, 0);
    } else if (*scroll < 0) {
        *scroll = std::min(*scroll + step, 0);
    }
}

// Gives the top row of each drum's block in the digit strip, where digit d starts at row height *
// (10 - d). The units drum turns with the dropped last digit, and a higher drum joins in just when
// all the digits below it are 9. For 1995 and height 20 the shift is 10, and the tops are 170, 10
// and 10.
void AngleDrumTops(int16_t angle, int32_t digitHeight, int32_t tops[3]) {
    const int32_t v = std::abs(static_cast<int32_t>(angle));
    const int32_t digits[3] = {v / 1000, v % 1000 / 100, v % 100 / 10};
    const int32_t f = v % 10 * digitHeight / 10;
    tops[2] = digitHeight * (10 - digits[2]) - f;
    tops[1] = digitHeight * (10 - digits[1]) - (digits[2] == 9 ? f : 0);
    tops[0] = digitHeight * (10 - digits[0]) - (digits[2] == 9 && digits[1] == 9 ? f : 0);
}

void DrawZoomReadout(int32_t x, int32_t y, int foreground, int background) {
    const int32_t level = std::clamp(g_CockpitReadoutInputs.zoomLevel, 1, 8);
    if (!ZoomDrumShown()) {
        // The text path keeps the drum state settled on the level, so DrawCockpitReadouts sees
        // nothing left to roll.
        g_shownZoom = level;
        g_zoomScroll = 0;
        vewDrawArtText(x, y, ZoomReadoutText(g_shownZoom), foreground, background);
        return;
    }
    const CockpitArtState& a = g_CockpitArt;
    StepZoomDrum(level, a.digH, a.digS, &g_shownZoom, &g_zoomScroll);
    // A negative scroll takes the block from higher up the strip, toward the next larger digit.
    // For height 20, step 3 and a change from 2 to 3 the source row runs 160, 157, 154, 149, 146,
    // 143, 140.
    CopyReadoutBlock(a.digits, a.digW, 0, a.digH * (10 - g_shownZoom) + g_zoomScroll, a.digW, a.digH, a.digX, a.digY);
    if (g_shownZoom != g_drawnZoomFrame) {
        // The zoom pictures stand side by side, eight to a row, so level 3 starts at 2 * knobW.
        // They are copied just when the digit changes, not on each step of the roll.
        CopyReadoutBlock(a.knob, a.knobW * 8, (g_shownZoom - 1) * a.knobW, 0, a.knobW, a.knobH, a.knobX, a.knobY);
        g_drawnZoomFrame = g_shownZoom;
    }
}

void DrawStationAngleReadout(int32_t x, int32_t y, int foreground, int background) {
    const int16_t angle = g_CockpitReadoutInputs.stationAngle;
    g_shownAngle = angle;
    if (!AngleDrumShown()) {
        vewDrawArtText(x, y, StationAngleText(angle), foreground, background);
        return;
    }
    const CockpitArtState& a = g_CockpitArt;
    const AngleDrumPlaces& p = kAngleDrums[std::clamp(g_ArtLevel, 0, 4)];
    int32_t tops[3];
    AngleDrumTops(angle, a.digH, tops);
    for (int i = 0; i < 3; ++i) CopyReadoutBlock(a.digits, a.digW, 0, tops[i], a.digW, a.digH, p.drums[i], p.drumY);
    // The first lamp lit for an angle to the left, the second for one to the right.
    CopyReadoutBlock(a.arrow, 2 * kLampWidth, 0, angle >= 1 ? kLampHeight : 0, kLampWidth, kLampHeight, p.firstLamp, p.lampY);
    // The lamp image has the two lamps side by side, with the dark row above and the lit row
    // kLampHeight below. At angle 0 neither test holds and both lamps are dark.
    CopyReadoutBlock(a.arrow, 2 * kLampWidth, kLampWidth, angle < 0 ? kLampHeight : 0, kLampWidth, kLampHeight,
                     p.secondLamp, p.lampY);
}

void ForgetDrawnReadouts() {
    // No clamped zoom level equals -1, so the next comparison redraws, and StepZoomDrum jumps to
    // the level instead of rolling.
    g_shownZoom = -1;
    g_shownAngle = -32767;
    g_zoomScroll = 0;
    g_drawnZoomFrame = -1;
}

void DrawCockpitReadouts() {
    const CockpitReadoutInputs& in = g_CockpitReadoutInputs;
    // A page drawn anew (or another page) has lost what was written on it.
    if (g_ArtDrawn || g_readoutPage != g_CurrentArtPage) {
        // Done before the early return below, so a page redrawn while the readouts are hidden is
        // not mistaken later for one that still carries them.
        ForgetDrawnReadouts();
        g_ArtDrawn = 0;
        g_readoutPage = g_CurrentArtPage;
    }
    if (!in.cockpitView || in.bombView || g_HelpImageShown) return;
    const int32_t band = g_ScreenLayout[kLayCellHeight] > 0 ? g_ScreenLayout[kLayCellHeight] : 12;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    // Leaves room for two text lines above the window's bottom edge, the zoom first and the angle
    // one band below it.
    const int32_t x = 5, y = top + g_ScreenLayout[kLayWindowBottom] - 2 * band - 5;
    // The scroll test keeps the calls coming after the digit already matches, until the drum has
    // settled at 0.
    if ((in.bombsightShown || in.sightingStation) && (g_shownZoom != std::clamp(in.zoomLevel, 1, 8) || g_zoomScroll != 0))
        DrawZoomReadout(x, y, kFlightTextColour, 0);
    if (in.sightingStation && g_shownAngle != in.stationAngle) DrawStationAngleReadout(x, y + band, kFlightTextColour, 0);
}

// Call it steadily with the current tick, as the palette is put back here; returns true while the
// flash is on.
bool StepPingFlash(uint32_t tick) {
    CDDView* v = g_pFlightView;
    if (g_PingFlashRequest) {
        // The request is used up even when the conditions below refuse the flash, so it cannot go
        // off later.
        g_PingFlashRequest = 0;
        if (g_ControlHold == 0 && g_PingFlashOn && !g_Hardware3D && v) {
            // The tint starts from a fresh copy of the plain palette, so a request during a
            // running flash extends it without adding to the colour.
            PaletteBuffer flash = FlightPalette();
            flash.count = kFlashEntries;
            for (int i = 0; i < kFlashEntries; ++i) flash.rgb[i][0] = static_cast<uint8_t>(flash.rgb[i][0] + 128);
            vewSetPalette(flash);
            g_flashEnd = tick + kFlashTicks;
            // 0 means no flash, so an end tick that wraps to 0 is moved to 1.
            if (g_flashEnd == 0) g_flashEnd = 1;
        }
    }
    // The comparison is strict: a flash requested at tick 100 ends at 115 and is taken off by the
    // first call at 116 or later.
    if (g_flashEnd != 0 && g_flashEnd < tick) {
        g_flashEnd = 0;
        vewSetPalette(FlightPalette());
    }
    return g_flashEnd != 0;
}

// Also empties the frame rate ring and forgets the drawn readouts. It does not set the palette
// itself.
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
        // A line that held a tag before and holds none now; a line whose tag was replaced is not
        // erased here.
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
    // Must run before the new layout is stored on the next line. The flag is just set here, not
    // cleared.
    if (s.windowLayout != g_ViewWindowLayout) s.layoutChanged = true;
    s.windowLayout = g_ViewWindowLayout;
    s.columnX[0] = g_ScreenLayout[kLayTagLeftX];
    s.columnX[1] = g_ScreenLayout[kLayTagRightX];
    s.listTop = g_ScreenLayout[kLayTagTop];
    s.lineHeight = g_ScreenLayout[kLayTagHeight];
    s.lineWidth = g_ScreenLayout[kLayTagWidth];
    // A layout without a cell width leaves the earlier charWidth in force.
    if (g_ScreenLayout[kLayCellWidth] > 0) s.charWidth = g_ScreenLayout[kLayCellWidth];
    s.helpShown = g_HelpImageShown != 0;
    // The tag lines name a computer aircraft by its short type name (the flight's string
    // tables, loaded at start-up and again with the language).
    static std::array<const char*, kPlaneNameCount> shortNames{};
    // The array is static because the tag list keeps a pointer to it after this call. The names
    // are fixed buffers that LoadFlightStrings overwrites in place, so the pointers hold after a
    // language change.
    for (size_t i = 0; i < shortNames.size(); ++i) shortNames[i] = g_PlaneShortNames[i].data();
    s.typeNames = shortNames.data();
}
