#include "screen/flight_sights.h"

#include <algorithm>
#include <cmath>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/pipeline.h"

#include "screen/screen_layout.h"
#include "sim/model/aircraft_table.h"

int32_t g_SightColour = 29, g_SightDotColour = 29, g_CrosshairColour = 29;
int32_t g_SightFlags = 0x3;

void PlotSightPoint(uint8_t* bits, int32_t pitch, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t hx,
                    int32_t hy, uint8_t colour) {
    if (x < cx - (hx - 1) || x > cx + (hx - 1) || y < cy - (hy - 1) || y > cy + (hy - 1)) return;
    bits[static_cast<ptrdiff_t>(y) * pitch + x] = colour;
}

int32_t BombGroundDistance(int32_t altitude, int16_t v, int16_t k) {
    const int64_t under = int64_t(v) * v + 627LL * std::max(altitude, 0);
    const int64_t t = v + static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(under))));
    const int64_t d = 10 * t / 98;
    const int16_t e = static_cast<int16_t>(int64_t(k) * d / 4096);
    return static_cast<int16_t>(39 * int32_t(e) / 24);
}

void DrawDropCross(uint8_t* bits, int32_t pitch, int32_t sx, int32_t sy, int32_t cx, int32_t cy, int32_t hx, int32_t hy,
                   uint8_t colour) {
    const int32_t u = g_ScreenLayout[kLayDropArmX], o = g_ScreenLayout[kLayDropArmY];
    for (int32_t i = 0; i <= 2 * u; ++i) PlotSightPoint(bits, pitch, sx - u + i, sy - o + i, cx, cy, hx, hy, colour);
    for (int32_t i = 0; i <= 2 * u; ++i) PlotSightPoint(bits, pitch, sx - u + i, sy + o - i, cx, cy, hx, hy, colour);
}

namespace {
// round(c x g / 16384), symmetric for negative values.
int32_t DropRound(int32_t c, int32_t g) {
    const int64_t p = int64_t(c) * g;
    return static_cast<int32_t>(p >= 0 ? (p + 8192) >> 14 : -((-p + 8192) >> 14));
}
}  // namespace

namespace {

// The window the sights draw into: its pixels, the centre and the clip box's half-sizes.
struct SightWindow {
    uint8_t* bits;
    int32_t pitch, width, height;
    int32_t cx, cy, hx, hy;
};

// Each point of a list that lies in the clip box, in one colour.
template <size_t N>
void PlotSightPoints(const SightWindow& w, const int32_t (&pts)[N][2], uint8_t colour) {
    for (const auto& p : pts) PlotSightPoint(w.bits, w.pitch, p[0], p[1], w.cx, w.cy, w.hx, w.hy, colour);
}

// The ring sight: four 3-pixel arrowheads pointing in at the ring's half-width and height,
// with the centre dot.
void DrawRingSight(const Aircraft& a, const SightWindow& w) {
    if (!((a.visualFlags & 8) && (g_SightFlags & 1))) return;
    const int32_t cx = w.cx, cy = w.cy, e = a.sightBoxHalfWidth, g = a.sightBoxHalfHeight;
    const int32_t pts[12][2] = {{cx, cy - g},     {cx - 1, cy - g + 1}, {cx + 1, cy - g + 1}, {cx + e, cy},
                                {cx + e - 1, cy - 1}, {cx + e - 1, cy + 1}, {cx, cy + g},     {cx - 1, cy + g - 1},
                                {cx + 1, cy + g - 1}, {cx - e, cy},     {cx - e + 1, cy - 1}, {cx - e + 1, cy + 1}};
    PlotSightPoints(w, pts, uint8_t(g_SightColour));
    if (g_SightFlags & 2) {
        const int32_t dot[4][2] = {{cx - 1, cy - 1}, {cx, cy - 1}, {cx - 1, cy}, {cx, cy}};
        PlotSightPoints(w, dot, uint8_t(g_SightDotColour));
    }
}

// Where a bomb released now meets the ground, through the frame's camera.
void DrawBombDropMarker(const Aircraft& a, const SightWindow& w) {
    if (!(a.visualFlags & 4)) return;
    const int32_t g = BombGroundDistance(a.altitude, a.climbRate, a.speedShown);
    const int32_t x = g_Eye[0] + 16 * DropRound(a.cosHeading, g), y = g_Eye[1] + 16 * DropRound(a.sinHeading, g);
    int16_t v[3];
    ScaleShiftForDistance(x, y, 0, &v[0], &v[1], &v[2]);
    RotateShortVector(&v[0], &v[1], &v[2], g_Camera.cameraMatrix);
    int16_t sx = -100, sy = -100;
    ProjectToScreen(v[0], v[1], v[2], &sx, &sy);
    if (sx != -100 || sy != -100) DrawDropCross(w.bits, w.pitch, sx, sy, w.cx, w.cy, w.hx, w.hy, uint8_t(g_SightColour));
}

// The gunner's fixed brackets: half the sight's size each side of the centre.
void DrawCrosshair(const Aircraft& a, const SightWindow& sw) {
    if (!(a.visualFlags & 2)) return;
    uint8_t* bits = sw.bits;
    const int32_t pitch = sw.pitch, width = sw.width, height = sw.height, cx = sw.cx, cy = sw.cy;
    const int32_t w = g_ScreenLayout[kLaySightX] / 2, h = g_ScreenLayout[kLaySightY] / 2;
    for (int side = -1; side <= 1; side += 2) {
        const int32_t x = cx + side * w;
        if (x < 0 || x >= width) continue;
        for (int32_t y = std::max(cy - h, 0); y <= std::min(cy + h, height - 1); ++y)
            bits[static_cast<ptrdiff_t>(y) * pitch + x] = uint8_t(g_CrosshairColour);
        for (int t = 1; t <= 2; ++t) {
            const int32_t tx = x - side * t;
            if (tx < 0 || tx >= width) continue;
            if (cy - h >= 0) bits[static_cast<ptrdiff_t>(cy - h) * pitch + tx] = uint8_t(g_CrosshairColour);
            if (cy + h < height) bits[static_cast<ptrdiff_t>(cy + h) * pitch + tx] = uint8_t(g_CrosshairColour);
        }
    }
}

}  // namespace

// The software sights: the lead gunsight (DrawLeadGunsight) is the ring sight drawn where the
// lead puts it (DrawRingSight), then the drop marker and the gunner's crosshair. The
// hardware path draws the same sights onto the 8-bit page over the device's picture, so
// they need no hardware twins (DrawGunsightHW, DrawBombImpactMarkHW, DrawCrosshairHW).
void DrawSoftwareSights(const Aircraft& a, uint8_t* bits, int32_t pitch, int32_t width, int32_t height) {
    if (!bits || width <= 0 || height <= 0) return;
    SightWindow w{bits, pitch, width, height, 0, 0, 0, 0};
    w.cx = std::clamp(g_ScreenLayout[kLayCentreX], 0, width - 1);
    w.cy = std::clamp(g_ScreenLayout[kLayCentreY], 0, height - 1);
    // The clip box never reaches past the window.
    w.hx = std::clamp(g_ScreenLayout[kLaySightX], 1, std::min(w.cx + 1, width - w.cx));
    w.hy = std::clamp(g_ScreenLayout[kLaySightY], 1, std::min(w.cy + 1, height - w.cy));
    DrawRingSight(a, w);
    DrawBombDropMarker(a, w);
    DrawCrosshair(a, w);
}
