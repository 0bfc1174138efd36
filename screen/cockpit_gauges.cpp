#include "screen/cockpit_gauges.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdlib>
#include <string>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/map_overlays.h"
#include "render/pixels8.h"
#include "screen/blackout.h"
#include "screen/cockpit_frame.h"
#include "screen/dash_file.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/full_dash.h"
#include "screen/cockpit_art.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_hooks.h"

int32_t g_GaugesEnabled = 0;
int32_t g_PanelDrawn = 0;
int32_t g_DashChanged = 0;
int16_t g_SpeedScale = 9600, g_ClimbScale = 51;
int32_t g_TurnScale = 70;
int32_t g_CountryColours[3] = {7, 9, 10};
int32_t g_ArtHorizonOn = 0;

namespace {

// The gauges a station may show: by aircraft class x 2 + riding as crew.
constexpr uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t m = 0;
    for (int b : bits) m |= 1u << b;
    return m;
}
constexpr uint32_t kGaugeRange0to16 = (1u << 17) - 1;
const uint32_t kStationMasks[12] = {
    kGaugeRange0to16 | Bits({20, 21}),           Bits({5, 6, 15}),
    kGaugeRange0to16 | Bits({20, 21}),           Bits({2, 5, 6, 15}),
    Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 20, 21}), Bits({2, 5, 6, 15}),
    Bits({1, 2, 4, 5, 6, 7, 9, 12, 15, 17, 18}), Bits({2, 5, 6, 15}),
    Bits({0, 6, 12, 15}),                        0,
    Bits({0, 6, 12, 15}),                        0,
};

// The places of the gauges that drew since the dash was last copied to the screen.
std::array<gfx::Rect, kDashGauges> g_dirtyGauges{};
int g_dirtyCount = 0;
void MarkRectDrawn(const gfx::Rect& r) {
    for (int i = 0; i < g_dirtyCount; ++i)
        if (g_dirtyGauges[size_t(i)].left == r.left && g_dirtyGauges[size_t(i)].top == r.top &&
            g_dirtyGauges[size_t(i)].right >= r.right && g_dirtyGauges[size_t(i)].bottom >= r.bottom)
            return;
    if (g_dirtyCount < kDashGauges) g_dirtyGauges[size_t(g_dirtyCount++)] = r;
    else g_DashDirty = 1;  // more places than the list holds: the whole dash goes again
    g_DashChanged = 1;
}
void QueueGaugeUpdate(int n) {
    const DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    MarkRectDrawn(gfx::Rect{g.x, g.y, g.x + g.width + 1, g.y + g.height + 1});
}

// Gear lever (gauge 18): current and target slot and depth.
int16_t g_leverSlot = -1, g_leverDepth = 0, g_leverTargetSlot = 0, g_leverTargetDepth = 0;

// The film record kind of each gauge (0: a film keeps nothing of it).
constexpr uint8_t kGaugeFilmKinds[kDashGauges] = {0, 0, 0, 0, 15, 31, 0, 16, 9, 5, 4, 8,
                                                  0, 7, 0, 32, 0, 0, 10, 18, 30, 0};

// The counter drums of gauge 6: each digit's value and roll offset (pixels the drum still has
// to turn), and for a tape counter the previous value and the units' easing.
struct CounterDrums {
    int16_t digit[3] = {0, 0, 0};
    int16_t roll[3] = {0, 0, 0};
    int32_t previous = 0;
    int32_t decay = 0;
    int32_t shownTape = -1;  // the tape position a tape counter shows (-1 none)
};
CounterDrums g_drums;

// Whether the gauges draw on the full-screen dash (the current art page) rather than on the
// dash surface.
bool OnFullDash() { return g_ViewWindowLayout == 3 && g_FullDashShown; }
// The gauges' saved lines lie on the full-screen dash: the dash surface under them was not
// touched since, but still shows the needles of before.
bool g_linesOnFullDash = false;

// The surface the gauges draw on, locked for one gauge's drawing: the dash surface (17) of
// the active view, or while the full-screen dash is shown the current art page.
struct DashCanvas {
    CDDView* view = nullptr;
    int index = kSurfaceDash;
    SurfaceBits bits;
    int32_t width = 0, height = 0, left = 0, top = 0;
    bool Lock() {
        view = g_pFlightView;
        const bool full = OnFullDash();
        index = full ? kSurfaceArtFirst + g_CurrentArtPage : kSurfaceDash;
        gfx::Surface8* s = view ? view->GetSurface(index) : nullptr;
        if (!s || !view->GetBits(index, &bits)) return false;
        if (full) {
            g_linesOnFullDash = true;
            width = s->Width(), height = s->Height();
            left = top = 0;
            return true;
        }
        width = std::min<int32_t>(s->Width(), g_ScreenLayout[kLayDashWidth]);
        height = std::min<int32_t>(s->Height(), g_ScreenLayout[kLayDashHeight]);
        left = g_ScreenLayout[kLayDashLeft];
        top = g_ScreenLayout[kLayDashTop];
        return true;
    }
    ~DashCanvas() {
        if (view && bits.bits) view->ReleaseBits(index);
    }
    uint8_t* At(int32_t sx, int32_t sy) {
        const int32_t x = sx - left, y = sy - top;
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch + x;
    }
};

// Where gauge n draws: its rectangle on the dash, or on the full-screen dash the rectangle
// of its place (a needle's place is its pivot and reach, the multi-hand dial's its centre and
// size) moved by the cockpit's full-dash offset.
struct GaugeBox {
    int32_t x, y, w, h;
};
GaugeBox BoxOf(int n) {
    const DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    if (!OnFullDash()) return {g.x, g.y, g.width, g.height};
    const FullDashPlace& p = g_FullDashPlaces[size_t(n)];
    const int32_t ox = g_CockpitArt.fullDashOffsetX, oy = g_CockpitArt.fullDashOffsetY;
    if (g.type == 0 || g.type == 8) return {p.x - p.width + ox, p.y - p.height + oy, 2 * p.width, 2 * p.height};
    if (g.type == 1) return {p.x - p.width / 2 + ox, p.y - p.height / 2 + oy, p.width, p.height};
    return {p.x + ox, p.y + oy, p.width, p.height};
}

// A w x h window of an image (rows of `pitch` bytes, `rows` of them; columns taken modulo the
// pitch, so that a tape wraps) at (sx, sy), scaled onto the box.
void PutImageWindow(DashCanvas& c, const std::vector<uint8_t>& image, int32_t pitch, int32_t sx, int32_t sy, int32_t w,
                    int32_t h, const GaugeBox& box) {
    if (pitch <= 0 || w <= 0 || h <= 0 || box.w <= 0 || box.h <= 0) return;
    const int32_t rows = static_cast<int32_t>(image.size() / size_t(pitch));
    for (int32_t y = 0; y < box.h; ++y) {
        const int32_t iy = sy + y * h / box.h;
        if (iy < 0 || iy >= rows) continue;
        for (int32_t x = 0; x < box.w; ++x) {
            const int32_t ix = (((sx + x * w / box.w) % pitch) + pitch) % pitch;
            if (uint8_t* p = c.At(box.x + x, box.y + y)) *p = image[size_t(iy * pitch + ix)];
        }
    }
}

// A line in screen coordinates whose pixels are kept in `save` (at most save.size() / 3
// points: x, y as two bytes each would not fit, so the pixel and a 16-bit index).
struct SavedLine {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool drawn = false;
};
std::array<std::array<SavedLine, 4>, kDashGauges> g_savedLines{};
std::array<std::array<std::vector<uint8_t>, 4>, kDashGauges> g_savedPixels{};

template <typename F>
void ForEachLinePoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, F f) {
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (int guard = 0; guard < 4096; ++guard) {
        f(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void DrawSavedLine(DashCanvas& c, int gauge, int hand, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    std::vector<uint8_t>& save = g_savedPixels[size_t(gauge)][size_t(hand)];
    save.clear();
    ForEachLinePoint(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
        uint8_t* p = c.At(x, y);
        save.push_back(p ? *p : 0);
        if (p) *p = colour;
    });
    g_savedLines[size_t(gauge)][size_t(hand)] = {x0, y0, x1, y1, true};
}

// Erases a hand the gauge drew last, giving back the pixels under it.
void DrawGaugeNeedleGeometry(DashCanvas& c, int gauge, int hand) {
    SavedLine& l = g_savedLines[size_t(gauge)][size_t(hand)];
    if (!l.drawn) return;
    const std::vector<uint8_t>& save = g_savedPixels[size_t(gauge)][size_t(hand)];
    // Back to front, so that a point the line crossed twice gets its first pixel back.
    std::vector<uint8_t*> points;
    ForEachLinePoint(l.x0, l.y0, l.x1, l.y1, [&](int32_t x, int32_t y) { points.push_back(c.At(x, y)); });
    for (size_t i = std::min(points.size(), save.size()); i-- > 0;)
        if (points[i]) *points[i] = save[i];
    l.drawn = false;
}

uint8_t GaugeColour(int key) { return static_cast<uint8_t>(GaugeKeyCode(key) & 0xFF); }

// The end of a radius r (x, y) at angle (tenths, clockwise from +x) from the centre.
void RadiusPoint(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t angle, int32_t* x, int32_t* y) {
    int16_t s = 0, co = 0;
    SinCosTenths(static_cast<int16_t>(((angle % 3600) + 3600) % 3600), &s, &co);
    *x = cx + rx * co / 16384;
    *y = cy + ry * s / 16384;
}

// One needle: kind 0 from the centre to the rim less the inset (the level markers of the
// dial gauges, DrawDialGauge, are needles as well); kind 8 the knob line from the needle
// length to the rim (DrawKnobGauge). The pixels under it are kept for its erasing.
void DrawGaugeNeedle(DashCanvas& c, int n, int32_t angle, int inset) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    DrawGaugeNeedleGeometry(c, n, 0);
    const GaugeBox b = BoxOf(n);
    const int32_t cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    int32_t ex = 0, ey = 0, hx = cx, hy = cy;
    if (g.type == 0) {
        RadiusPoint(cx, cy, (b.w - inset) / 2, (b.h - inset) / 2, angle + g.word[0], &ex, &ey);
        DrawSavedLine(c, n, 0, cx, cy, ex, ey, GaugeColour(g.word[1]));
    } else if (g.type == 8) {
        int32_t a = angle;
        while (a < 0) a += 3600;
        // On the full-screen dash the needle starts 2 pixels from the pivot.
        const bool full = OnFullDash();
        RadiusPoint(cx, cy, full ? 2 : b.w / 2 - g.word[1], full ? 2 : b.h / 2 - g.word[1], a + g.word[0], &hx, &hy);
        RadiusPoint(cx, cy, b.w / 2, b.h / 2, a + g.word[0], &ex, &ey);
        DrawSavedLine(c, n, 0, hx, hy, ex, ey, GaugeColour(g.word[2]));
    } else {
        return;
    }
    g.lastAngle = static_cast<int16_t>(angle);
    g.lastInset = static_cast<int16_t>(inset);
    g.state = angle;
}

// The altimeter's hands: a tick at the rim for the ten-thousands and three hands, white
// as the needles. The hands cross, so the dial comes back in the reverse of the drawing
// order: each hand's saved pixels are what lay under it when it was drawn.
void DrawNeedleGauge(DashCanvas& c, int n, int32_t value) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    for (int h = 3; h >= 0; --h) DrawGaugeNeedleGeometry(c, n, h);
    g.state = value;
    const GaugeBox b = BoxOf(n);
    const int32_t cx = b.x + b.w / 2, cy = b.y + b.h / 2, w = b.w, hh = b.h, inset = g.word[1];
    int32_t v = value;
    const int32_t angles[4] = {v / 1000, 0, 0, 0};
    while (v >= 360000) v -= 360000;
    while (v < 0) v += 360000;
    const int32_t a[4] = {angles[0], v / 100, (v % 36000) / 10, v % 3600};
    const int32_t r0x[4] = {(w - 1) / 2, inset, inset, inset}, r1x[4] = {(w - 10) / 2, w / 4, (w - w / 4) / 2, (w - 1) / 2};
    const int32_t r0y[4] = {(hh - 1) / 2, inset, inset, inset}, r1y[4] = {(hh - 10) / 2, hh / 4, (hh - hh / 4) / 2, (hh - 1) / 2};
    for (int h = 0; h < 4; ++h) {
        int32_t x0, y0, x1, y1;
        RadiusPoint(cx, cy, r0x[h], r0y[h], a[h] + g.word[0], &x0, &y0);
        RadiusPoint(cx, cy, r1x[h], r1y[h], a[h] + g.word[0], &x1, &y1);
        DrawSavedLine(c, n, h, x0, y0, x1, y1, h == 0 ? 9 : GaugeColour(32));
    }
}

// Frame n of a frame gauge's picture at the gauge's place; the lamps (DrawGaugeLamp) show
// their state as the frame.
void DrawGaugeSprite(DashCanvas& c, int n, int32_t frame) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    const int32_t w = g.width, h = g.height, perRow = std::max<int16_t>(g.word[2], 1);
    if (g.image.empty() || w <= 0 || h <= 0) return;
    const int32_t pitch = perRow * w, rows = static_cast<int32_t>(g.image.size()) / std::max(pitch * h, 1);
    if (frame < 0 || frame >= perRow * rows) return;
    PutImageWindow(c, g.image, pitch, (frame % perRow) * w, (frame / perRow) * h, w, h, BoxOf(n));
    g.state = frame;
}

// A window of the tape at column value mod row width.
void DrawGaugeDigits(DashCanvas& c, int n, int32_t value, int32_t range, int32_t scale, int32_t* shown = nullptr) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    if (!shown) shown = &g.state;
    const int32_t f = g.word[2], q = scale * g.word[3], rowsOfTape = std::max<int16_t>(g.word[4], 1),
                  pitch = g.word[5];
    if (g.image.empty() || q == 0 || pitch <= 0) return;
    const int32_t pos = value * f / q;
    if (pos == *shown) return;
    const int32_t r = std::max<int32_t>(static_cast<int16_t>(range * f / q) / rowsOfTape, 1);
    const int32_t sx = ((pos % r) + r) % r, sy = (pos / r) * g.height;
    PutImageWindow(c, g.image, pitch, sx, sy, g.width, g.height, BoxOf(n));
    *shown = ((pos % r) + r) % r;
}

// The ammunition strip: a picture as wide as the gauge and taller than it, of which the
// window of the gauge's height starting at (picture height - height) x rounds / 84 shows.
void DrawAmmunitionStrip(DashCanvas& c, int n, int32_t rounds) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    if (g.image.empty() || g.width <= 0 || g.height <= 0) return;
    const int32_t imageHeight = static_cast<int32_t>(g.image.size() / size_t(g.width));
    if (imageHeight < g.height) return;
    const int32_t row = (imageHeight - g.height) * std::clamp(rounds, 0, 84) / 84;
    if (row == g.state) return;
    PutImageWindow(c, g.image, g.width, 0, row, g.width, g.height, BoxOf(n));
    g.state = row;
}

// The counter (gauge 6) as three characters of the cockpit font, hundreds, tens and units,
// 10 pixels apart, in the gauge's foreground colour on its background colour (the gauge's
// text in its own two colours: DrawGaugeLabel).
void DrawCounterDigits(DashCanvas& c, int n, int32_t value) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    if (g_CockpitFont.width <= 0) return;
    const int32_t v = std::clamp(value, 0, 999);
    const char digits[3] = {char('0' + v / 100), char('0' + v % 100 / 10), char('0' + v % 10)};
    for (int i = 0; i < 3; ++i)
        DrawFontString8(c.bits.bits, c.bits.pitch, c.width, c.height, g.x - c.left + 10 * i, g.y - c.top + 1,
                        std::string(1, digits[i]), static_cast<uint8_t>(g.word[1]), static_cast<uint8_t>(g.word[2]),
                        g_CockpitFont);
    g.state = v;
}

// The counter's three drums (gauge 6 of kind 5): the image is a drum strip as wide as the
// gauge, row h x (10 - d) showing digit d (row 0 the 0 once more, where a 9 rolls on). Each
// drum whose roll offset is not 0 turns by the layout's rolling step toward its digit and is
// drawn; the drums stand `word 56` pixels apart.
void DrawRollingDigits(DashCanvas& c) {
    DashGaugeRecord& g = g_Dash.gauges[6];
    const int32_t w = g.width, h = g.height;
    if (g.image.empty() || w <= 0 || h <= 0) return;
    const int32_t imageRows = static_cast<int32_t>(g.image.size() / size_t(w));
    const int32_t step = std::max<int32_t>(g_ScreenLayout[kLayRollStep], 1);
    const int32_t gap = g_ScreenLayout[kLayGauge6Offset];
    for (int i = 0; i < 3; ++i) {
        int16_t& roll = g_drums.roll[i];
        if (roll == 0) continue;
        roll = static_cast<int16_t>(roll > 0 ? std::max(roll - step, 0) : std::min(roll + step, 0));
        const int32_t row = h * (10 - g_drums.digit[i]) + roll;
        if (row < 0 || row + h > imageRows) continue;
        const int32_t x0 = g.x + i * (w + gap);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (uint8_t* p = c.At(x0 + x, g.y + y)) *p = g.image[size_t((row + y) * w + x)];
        MarkRectDrawn(gfx::Rect{x0, g.y, x0 + w + 1, g.y + h + 1});
    }
}

// The extra gauge of the jet family (gauge 19): three digit cells of the gauge's picture
// (digit d the cell at row d), hundreds at the gauge's x, tens and units after it with the
// spacing of the cell width.
void DrawExtraGauge(DashCanvas& c, int32_t value) {
    DashGaugeRecord& g = g_Dash.gauges[19];
    const int32_t w = g.width, h = g.height, pitch = w * std::max<int16_t>(g.word[2], 1);
    if (!(g_DashGaugeMask & (1u << 19)) || g.image.empty() || w <= 0 || h <= 0) return;
    if (g.image.size() < size_t(pitch) * size_t(h) * 10) return;
    const int32_t b = w == 9 ? 3 : (w == 10 ? 4 : 6), gap = w == 9 ? 4 : (w == 10 ? 6 : 8);
    const int32_t v = std::clamp(value, 0, 999);
    const int32_t digits[3] = {v / 100, v % 100 / 10, v % 10}, xs[3] = {g.x, g.x + w + b, g.x + 2 * w + gap};
    for (int i = 0; i < 3; ++i)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (uint8_t* p = c.At(xs[i] + x, g.y + y)) *p = g.image[size_t((digits[i] * h + y) * pitch + x)];
    g.state = v;
    MarkRectDrawn(gfx::Rect{g.x, g.y, xs[2] + w + 1, g.y + h + 1});
}

// The warning lamps (gauge 8): on the panel the frame of the bits; on the full-screen dash
// one lamp at each of the places of gauges 8, 7 and 17 (the engine gauges do not show
// there), the one of the bits lit in its frame, the others dark (frame 0). The lamp at 8's
// place fills it; at 7's and 17's, which are dial places, it is centred on the pivot and
// reaches the place's width and height each way. The state keeps the bits.
void DrawWarningLamps(DashCanvas& c, int32_t bits) {
    DashGaugeRecord& g = g_Dash.gauges[8];
    const int32_t w = g.width, h = g.height, perRow = std::max<int16_t>(g.word[2], 1);
    if (g.image.empty() || w <= 0 || h <= 0) return;
    const int32_t pitch = perRow * w, rows = static_cast<int32_t>(g.image.size()) / std::max(pitch * h, 1);
    auto put = [&](int32_t frame, const GaugeBox& box) {
        if (frame < 0 || frame >= perRow * rows) frame = 0;
        PutImageWindow(c, g.image, pitch, (frame % perRow) * w, (frame / perRow) * h, w, h, box);
    };
    const int32_t frame = WarningLampFrame(bits);
    if (!OnFullDash()) {
        put(frame, BoxOf(8));
    } else {
        const int lit = WarningLampPlace(bits);
        const int32_t ox = g_CockpitArt.fullDashOffsetX, oy = g_CockpitArt.fullDashOffsetY;
        for (int place : {8, 7, 17}) {
            const FullDashPlace& p = g_FullDashPlaces[size_t(place)];
            if (p.width <= 0 || p.height <= 0) continue;
            const GaugeBox box = place == 8 ? GaugeBox{p.x + ox, p.y + oy, p.width, p.height}
                                            : GaugeBox{p.x - p.width + ox, p.y - p.height + oy, 2 * p.width, 2 * p.height};
            put(place == lit ? frame : 0, box);
        }
    }
    g.state = bits;
}

// The country letters at the gauge's place, each in the colours it is given (DrawGaugeText).
void DrawLetters(DashCanvas& c, int n, int own) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    if (g_CockpitFont.width <= 0) return;
    for (int i = 0; i < 3; ++i) {
        const uint8_t colour = static_cast<uint8_t>(g_CountryColours[i]);
        const bool mine = i + 1 == own;
        DrawFontString8(c.bits.bits, c.bits.pitch, c.width, c.height, g.x - c.left + 10 + 20 * i, g.y - c.top,
                        std::string(1, char('A' + i)), mine ? 0 : colour, mine ? colour : 0, g_CockpitFont);
    }
    g.state = own;
}

// The stick indicator (gauge 12): a cross of two 5-pixel arms at the stick's place in the
// gauge's rectangle; -1 while none is drawn.
int32_t g_stickCrossX = -1, g_stickCrossY = -1;
int16_t g_stickDx = 0, g_stickDy = 0;

int32_t StickCrossOffset(int32_t side, int32_t deflection) {
    const int32_t half = (side - 2) >> 1;
    return std::clamp<int32_t>(half * deflection / 200, -half, half);
}

// On the full-screen dash: the gauges with a place there, but for the engine gauges (7, 17)
// and the counter (6), which it does not show.
bool FullDashShowsGauge(int n) { return FullDashGaugePlaced(n) && n != 6 && n != 7 && n != 17; }

bool GaugeMayDraw(int n) {
    const bool onDash = g_ViewWindowLayout == 1 && g_PanelDrawn;
    const bool onFullDash = OnFullDash() && !g_HelpImageShown && FullDashShowsGauge(n);
    return g_GaugesEnabled && !g_MapMode && (onDash || onFullDash) && n >= 0 && n < kDashGauges &&
           (g_DashGaugeMask & (1u << n)) && g_BlackoutState != kBlackedOut && g_BlackoutState != kReddedOut;
}

}  // namespace

// A blank is the white of the needles: entry 15, the flight palette's white (its entry 1 is
// the grey ramp's near-black, which the scene's shapes use).
// (GaugeKeyToCode)
int GaugeKeyCode(int c) {
    if (c == ' ') return 15;
    if (c == '0') return 15;
    if (c == 'P') return 9;
    return c;
}

int32_t GaugeSpriteFrame(int32_t value, int32_t maximum, int32_t frames) {
    if (maximum <= 0 || frames <= 0) return 0;
    int32_t n = static_cast<int32_t>(static_cast<int64_t>(value) * frames / maximum);
    if (n == frames) --n;
    return std::clamp(n, 0, frames - 1);
}

int32_t GaugeValue(int n, const Aircraft& a) {
    switch (n) {
    case 0: return static_cast<int32_t>(static_cast<int64_t>(a.altitude - (a.gearState ? a.gearHeight : 0)) * 720 / 780);
    case 1: {
        int32_t v = static_cast<int16_t>(a.speedShown * 1749 / std::max<int16_t>(g_SpeedScale, 1));
        if (v > 3500) v = 3500;
        if (v < 0) v += 3600;
        return v;
    }
    case 2: {
        int32_t v = 900 - a.heading;
        while (v < 0) v += 3600;
        while (v >= 3600) v -= 3600;
        return v;
    }
    case 3: {
        const int32_t climb = a.altitude == a.floorAltitude ? 0 : a.climbRate;
        return std::clamp<int32_t>(climb * 63 / std::max<int16_t>(g_ClimbScale, 1), -1600, 1600);
    }
    case 4: return a.fuelCapacity > 0 ? static_cast<int32_t>(static_cast<int64_t>(a.fuel) * 700 / a.fuelCapacity) : 0;
    case 5: return a.ammoRounds;
    case 7: return std::max<int32_t>(a.engineHealthAvg, 0) * 950 / 7500;
    case 6: return a.gaugeSix;
    case 9: return a.throttleLever;
    case 10: return (a.gearState & 4) ? 3 : ((a.gearState & 3) == 1 ? 2 : ((a.gearState & 3) == 2 ? 1 : (a.gearState & 3)));
    case 11: return std::clamp<int32_t>(a.flapTarget, 0, 100);
    case 13: return a.rudder * -600 / (g_TurnScale != 0 ? g_TurnScale : 70);
    case 14: return std::clamp<int32_t>(a.gLoad * 1800 / 90, -1000, 1800);
    case 16: return a.boostOn ? 1 : 0;
    case 17: {
        int32_t v = a.engineRpm * 2750 / 5500;
        if (v > 3500) v = 3500;
        if (v < 0) v += 3600;
        return v;
    }
    case 8: return (a.warnLights & 0xE) | ((a.warnLights & 1) || a.stalled ? 1 : 0);
    case 19: return a.mach;
    case 20: return a.autopilotMode ? 1 : 0;
    default: return 0;
    }
}

int32_t WarningLampFrame(int32_t bits) {
    if (bits & 0x8) return 1;
    if (bits & 0x4) return 3;
    if (bits & 0x2) return 2;
    return (bits & 0x1) ? 1 : 0;
}

int WarningLampPlace(int32_t bits) {
    if (bits & 0x8) return 8;
    if (bits & 0x4) return 7;
    if (bits & 0x2) return 17;
    return (bits & 0x1) ? 8 : -1;
}

void GearLeverTarget(int selector, int16_t* slot, int16_t* depth) {
    static const int16_t kTargets[5][2] = {{0, 3}, {1, 0}, {1, 3}, {2, 3}, {4, 3}};
    const int s = std::clamp(selector, 0, 4);
    *slot = kTargets[s][0];
    *depth = kTargets[s][1];
}

void StepGearLever(int16_t* s, int16_t* d, int16_t S, int16_t D) {
    if (*s == -1) {
        *s = S;
        *d = D;
    } else if (*d == 0) {
        *s = S;
        if (D != 0) *d = 1;
    } else if (*d == 1 && D != 0) {
        if ((*s == 0 && S == 3) || (*s == 3 && S == 0) || (*s == 1 && S == 2) || (*s == 2 && S == 1)) *s = S;
        else if (*s == S) *d = 2;
        else *d = 0;
    } else if (*s == S && *d <= D) {
        ++*d;
    } else {
        --*d;
    }
}

void SetupCockpitGauges(const Aircraft& a, int station, bool riding) {
    const int cls = std::clamp<int>(a.vehicleClass, 0, 5);
    (void)station;
    g_DashGaugeMask &= kStationMasks[cls * 2 + (riding ? 1 : 0)];
    g_DashGaugeMask |= 1u << 15;
    switch (g_Dash.loadedFamily) {
    case 1: g_SpeedScale = 3200, g_ClimbScale = 25, g_TurnScale = 180; break;
    case 2: g_SpeedScale = 9600, g_ClimbScale = 51, g_TurnScale = 70, g_DashGaugeMask |= 1u << 19; break;
    // Ground vehicles keep the turn scale they had: it is never unset (70 at start).
    case 3:
        g_SpeedScale = 1443, g_ClimbScale = 1;
        if (g_TurnScale == 0) g_TurnScale = 70;
        break;
    default: g_SpeedScale = 9600, g_ClimbScale = 51, g_TurnScale = 70; break;
    }
    g_leverSlot = -1;
    RedrawAllGauges();
}

namespace {

// The gauge's own step on the locked dash; false when it ended early (nothing of it shown).
bool StepGauge(int n, const Aircraft& a) {
    DashGaugeRecord& g = g_Dash.gauges[size_t(n)];
    DashCanvas c;
    if (!c.Lock()) return false;
    const int32_t v = GaugeValue(n, a);
    const int32_t before = g.state;
    switch (n) {
    case 0: if (g.type == 1 && v != g.state) DrawNeedleGauge(c, n, v); break;
    case 1: if (v != g.state) DrawGaugeNeedle(c, n, v, 3); break;
    case 2: if (g.type == 2) DrawGaugeDigits(c, n, v, 3600, 10); break;
    case 3: case 14: if (v != g.state) DrawGaugeNeedle(c, n, v, 2); break;
    case 4: case 7: case 13: case 17: if (v != g.state) DrawGaugeNeedle(c, n, v, 0); break;
    case 5:
        if (g.type == 8 && v != g.state) DrawGaugeNeedle(c, n, v * (g.word[0] == 1800 ? 1800 : 700) / 84, 0);
        else if (g.type == 5) DrawAmmunitionStrip(c, n, v);
        break;
    case 9: {
        const int32_t frame = a.vehicleClass == kClassGroundVehicle ? GaugeSpriteFrame(v, 200, 16)
                                                                   : std::min(v * 15 / 200 + (a.boostOn ? 1 : 0), 15);
        if (frame != g.state) DrawGaugeSprite(c, n, frame);
        break;
    }
    case 10: if (GaugeSpriteFrame(v, 4, 4) != g.state) DrawGaugeSprite(c, n, GaugeSpriteFrame(v, 4, 4)); break;
    case 11: {
        const int32_t frames = std::max<int16_t>(g.word[2], 1) *
                               std::max<int32_t>(1, int32_t(g.image.size()) / std::max(g.width * g.height * std::max<int16_t>(g.word[2], 1), 1));
        const int32_t frame = GaugeSpriteFrame(v, 100, frames);
        if (frame != g.state) DrawGaugeSprite(c, n, frame);
        break;
    }
    case 6: {
        const int32_t value = std::clamp<int32_t>(v, 0, 999);
        const int16_t digits[3] = {int16_t(value / 100), int16_t(value % 100 / 10), int16_t(value % 10)};
        if (g.type == 3) {
            if (value != g.state) DrawCounterDigits(c, n, v);
        } else if (g.type == 5) {
            if (g.image.empty()) return false;
            for (int i = 0; i < 3; ++i) {
                // A drum not shown yet turns by one pixel onto its digit; a shown one rolls
                // from its old digit to the new one.
                g_drums.roll[i] = static_cast<int16_t>(
                    g.state == -1 ? 1 : g_drums.roll[i] + g.height * (digits[i] - g_drums.digit[i]));
                g_drums.digit[i] = digits[i];
            }
            g.state = value;
        } else if (g.type == 2) {
            if (g.image.empty()) return false;
            g_drums.decay = g.state == -1 ? 0 : value - g_drums.previous;
            g_drums.previous = value;
            g.state = value;
        }
        break;
    }
    case 15: if (a.country != g.state) DrawLetters(c, n, a.country); break;
    case 16: case 20: if (v != g.state) DrawGaugeSprite(c, n, v); break;
    case 8: if (v != g.state) DrawWarningLamps(c, v); break;
    case 19: {
        // The digits sit in the airspeed dial: its needle goes, the digits change, the
        // needle comes back over them.
        const int32_t value = std::clamp<int32_t>(v, 0, 999);
        if (value == g.state || g.image.empty()) break;
        DrawGaugeNeedleGeometry(c, 1, 0);
        g_Dash.gauges[1].state = -1;
        DrawExtraGauge(c, value);
        break;
    }
    case 18: {
        GearLeverTarget(a.vehicleGear, &g_leverTargetSlot, &g_leverTargetDepth);
        if (g_leverSlot == -1) {
            StepGearLever(&g_leverSlot, &g_leverDepth, g_leverTargetSlot, g_leverTargetDepth);
            DrawGaugeSprite(c, n, g_leverDepth + 4 * g_leverSlot);
        }
        break;
    }
    default: break;
    }
    if (g.state != before && n != 19) QueueGaugeUpdate(n);
    return true;
}

// While a film is recorded, the own aircraft's gauge change as a one-value film record.
void RecordGaugeInFilm(int n, const Aircraft& a) {
    int kind = kGaugeFilmKinds[size_t(n)];
    if (kind == 0 || g_pCurAircraft != g_pOwnAircraft || !Hooks().FilmRecording()) return;
    if (n == 9 && a.boostOn) kind = 6;
    Hooks().FilmState(kind, GaugeFilmValue(n, a));
}

}  // namespace

int32_t GaugeFilmValue(int n, const Aircraft& a) {
    switch (n) {
    case 4: return a.fuelCapacity > 0 ? static_cast<int32_t>(static_cast<int64_t>(a.fuel) * 128 / a.fuelCapacity) : 0;
    case 5: return a.ammoRounds;
    case 7: return std::max<int32_t>(a.engineHealthAvg, 0) * 128 / 7500;
    case 8: return GaugeValue(8, a);
    case 9: return a.throttleLever;
    case 10: return a.gearState ^ 1;
    case 11: return std::clamp<int32_t>(a.flapTarget, 0, 100);
    case 13: return a.rudder + 128;
    case 15: return a.country;
    case 18: return a.vehicleGear;
    case 19: return std::clamp<int32_t>(a.mach, 0, 999);
    case 20: return a.autopilotMode ? 1 : 0;
    default: return 0;
    }
}

void UpdateGauge(int n) {
    if (!GaugeMayDraw(n) || !g_pOwnAircraft) return;
    const Aircraft& a = *g_pOwnAircraft;
    if (!StepGauge(n, a)) return;
    // The extra gauge took the airspeed needle away: it comes back over the digits.
    if (n == 19 && g_Dash.gauges[1].state == -1) UpdateGauge(1);
    if (n == 6) UpdateGauge6();
    RecordGaugeInFilm(n, a);
}

void UpdateGauge6() {
    if (!GaugeMayDraw(6)) return;
    DashGaugeRecord& g = g_Dash.gauges[6];
    if ((g.type != 5 && g.type != 2) || g.state < 0) return;
    DashCanvas c;
    if (!c.Lock()) return;
    if (g.type == 5) {
        DrawRollingDigits(c);
        return;
    }
    // The tape counter eases toward the value: the units' offset halves every frame.
    g_drums.decay /= 2;
    const int32_t before = g_drums.shownTape;
    DrawGaugeDigits(c, 6, (g.state - g_drums.decay) * 10, 10000, 10, &g_drums.shownTape);
    if (g_drums.shownTape != before) QueueGaugeUpdate(6);
}

void ShowGauge(int n) {
    if (n < 0 || n >= kDashGauges || !(g_DashGaugeMask & (1u << n))) return;
    g_Dash.gauges[size_t(n)].state = -1;
    if (n == 18) g_leverSlot = -1;
    if (n == 6) g_drums = CounterDrums{};
    if (n == 12) {
        // The cross is drawn afresh at the stick's place (the dash under it was repainted).
        g_stickCrossX = g_stickCrossY = -1;
        const int16_t dx = g_stickDx, dy = g_stickDy;
        g_stickDx = g_stickDy = 0;
        MoveStickIndicator(dx, dy);
    }
    UpdateGauge(n);
}

// Both axes of the stick indicator at once (SetStickIndicatorX and SetStickIndicatorY): the
// cross drawn by DrawCockpitPanel's stick part.
void MoveStickIndicator(int16_t dx, int16_t dy) {
    const bool moved = dx != g_stickDx || dy != g_stickDy;
    g_stickDx = dx, g_stickDy = dy;
    if (!GaugeMayDraw(12) || !g_pOwnAircraft || g_pOwnAircraft->vehicleClass == kClassGroundVehicle) return;
    if (DashHorizonShown()) return;  // the horizon takes the stick box's place
    if (!moved && g_stickCrossX != -1) return;
    const DashGaugeRecord& g = g_Dash.gauges[size_t(12)];
    if (g.width <= 2 || g.height <= 2) return;
    DashCanvas c;
    if (!c.Lock()) return;
    DrawGaugeNeedleGeometry(c, 12, 1);
    DrawGaugeNeedleGeometry(c, 12, 0);
    const int32_t x = g.x + g.width / 2 + StickCrossOffset(g.width, dx);
    const int32_t y = g.y + g.height / 2 + StickCrossOffset(g.height, dy);
    const uint8_t colour = GaugeColour(g.word[1]);
    DrawSavedLine(c, 12, 0, x - 2, y, x + 2, y, colour);
    DrawSavedLine(c, 12, 1, x, y - 2, x, y + 2, colour);
    g_stickCrossX = x, g_stickCrossY = y;
    QueueGaugeUpdate(12);
}

void RedrawAllGauges() {
    // Gauge 20, the autopilot lamp, is redrawn in the list (RedrawGauge20).
    static const int kOrder[] = {15, 4, 7, 1, 3, 0, 8, 14, 16, 5, 17, 9, 2, 18, 6, 20, 19, 11, 10, 12, 13};
    for (int n : kOrder) ShowGauge(n);
    // The horizon is drawn afresh by the next frame.
    g_Dash.gauges[21].state = -1;
}

void DrawIndicatorSprite() {
    if (!GaugeMayDraw(18) || g_leverSlot == -1) return;
    if (g_leverSlot == g_leverTargetSlot && g_leverDepth == g_leverTargetDepth) return;
    DashCanvas c;
    if (!c.Lock()) return;
    StepGearLever(&g_leverSlot, &g_leverDepth, g_leverTargetSlot, g_leverTargetDepth);
    DrawGaugeSprite(c, 18, g_leverDepth + 4 * g_leverSlot);
    QueueGaugeUpdate(18);
}

bool DashHorizonShown() {
    const DashGaugeRecord& g = g_Dash.gauges[21];
    return g_ArtHorizonOn && (g_DashGaugeMask & (1u << 21)) && g.type == 9 && g.width > 0 && g.height > 0 &&
           g.image.size() >= size_t(g.width) * size_t(g.height);
}

namespace {

// The horizon window's last polygon (-1 vertices: none drawn yet) and the window it is
// filled into before the picture goes over it.
std::array<OverlayVertex, kOverlayClippedMax + 1> g_horizonPolygon;
int g_horizonVertices = -1;
std::vector<uint8_t> g_horizonWindow;

}  // namespace

void BlitDash(OverlayVertex* first, OverlayVertex* end, uint8_t sky, uint8_t ground) {
    DashGaugeRecord& g = g_Dash.gauges[21];
    DashCanvas c;
    if (!c.Lock()) return;
    g_horizonWindow.resize(size_t(g.width) * size_t(g.height));
    DrawPolygonDashed(first, end, ColourWord(sky), ColourWord(ground), g_horizonWindow.data(), g.width, g.width,
                      g.height);
    // The instrument's picture over the window: its colour-0 pixels show the sky and ground.
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            uint8_t* px = c.At(g.x + x, g.y + y);
            if (!px) continue;
            const size_t i = size_t(y * g.width + x);
            *px = g.image[i] != 0 ? g.image[i] : g_horizonWindow[i];
        }
    QueueGaugeUpdate(21);
}

void CopyOwnStateToPanel(const int16_t* orient) {
    if (!GaugeMayDraw(21) || !DashHorizonShown()) return;
    DashGaugeRecord& g = g_Dash.gauges[21];
    // The ground: a square about the eye, just below it, seen along the aircraft's axes
    // (the rows of the transposed orientation: nose, left wing, roof).
    static constexpr int16_t kCorners[4][3] = {{6400, 6400, -5}, {6400, -6400, -5}, {-6400, -6400, -5}, {-6400, 6400, -5}};
    const int16_t view[9] = {orient[0], orient[3], orient[6], orient[1], orient[4], orient[7], orient[2], orient[5], orient[8]};
    OverlayPoint corners[4];
    for (int i = 0; i < 4; ++i) {
        int16_t d = kCorners[i][0], l = kCorners[i][1], u = kCorners[i][2];
        RotateShortVector(&d, &l, &u, view);
        corners[i] = {d, l, u};
    }
    // Projected about the window's own centre, without the view's aspect step or zoom.
    const OverlayProjection window{g.width / 2, g.height / 2, 0, 0, g.width - 1, g.height - 1};
    std::array<OverlayVertex, kOverlayClippedMax + 1> polygon{};
    const int n = ClipOverlayPolygon(corners, 4, window, polygon.data());
    const auto same = [&] {
        for (int i = 0; i < n; ++i)
            if (polygon[size_t(i)].x != g_horizonPolygon[size_t(i)].x || polygon[size_t(i)].y != g_horizonPolygon[size_t(i)].y)
                return false;
        return true;
    };
    if (g.state != -1 && n == g_horizonVertices && same()) return;
    g_horizonPolygon = polygon;
    g_horizonVertices = n;
    BlitDash(polygon.data(), polygon.data() + n, kHorizonSky, kHorizonGround);
    g.state = n;
}

void ForgetGaugeLines() {
    for (auto& hands : g_savedLines)
        for (SavedLine& l : hands) l.drawn = false;
}

bool ComposeDash() {
    CDDView* v = g_pFlightView;
    if (!v || g_ViewWindowLayout != 1 || !g_GaugesEnabled || g_MapMode) return true;
    if (g_linesOnFullDash) {
        // Back from the full-screen dash: the dash still shows the needles it had then.
        g_linesOnFullDash = false;
        if (!DrawDashImage()) return true;
    }
    if (!g_PanelDrawn) {
        g_PanelDrawn = 1;
        RedrawAllGauges();
        g_DashDirty = 1;
    }
    if (g_pOwnAircraft && g_pOwnAircraft->vehicleClass == kClassGroundVehicle) DrawIndicatorSprite();
    // The stick as the controls apply it (the joystick's, the keyboard stick's, or the one
    // held while the pilot is out).
    else if (g_pOwnAircraft && DashHorizonShown()) CopyOwnStateToPanel(g_pOwnAircraft->orient);
    else if (g_pOwnAircraft) MoveStickIndicator(g_pOwnAircraft->rollCommand, g_pOwnAircraft->pitchCommand);
    // The counter's drums turn on toward their digits.
    UpdateGauge6();
    if (!g_DashDirty && !g_DashChanged) return true;
    const int32_t l = g_ScreenLayout[kLayDashLeft], t = g_ScreenLayout[kLayDashTop];
    const int32_t w = g_ScreenLayout[kLayDashWidth], h = g_ScreenLayout[kLayDashHeight];
    // The whole dash after it was painted or the screen cleared; else only the gauges that drew.
    const gfx::Rect whole{l, t, l + w, t + h};
    const int n = g_DashDirty ? 1 : g_dirtyCount;
    for (int i = 0; i < n; ++i) {
        gfx::Rect dst = g_DashDirty ? whole : g_dirtyGauges[size_t(i)];
        dst.left = std::max(dst.left, whole.left), dst.top = std::max(dst.top, whole.top);
        dst.right = std::min(dst.right, whole.right), dst.bottom = std::min(dst.bottom, whole.bottom);
        if (dst.IsEmpty()) continue;
        const gfx::Rect src{dst.left - l, dst.top - t, dst.right - l, dst.bottom - t};
        if (!v->BltSurface(kSurfaceDash, 0, &src, &dst, 0, CDDView::kBltCopy)) return false;
        QueueScreenUpdate(dst);
    }
    g_DashDirty = 0;
    g_DashChanged = 0;
    g_dirtyCount = 0;
    return true;
}
