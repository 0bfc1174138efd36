/*
 * Draws the name and range boxes of targets and composes the two curtain transitions, one picture
 * per call. DrawTargetInfo first tests the label's spot against the cockpit art, then places the
 * box within the window and draws its text. Lock and unlock both find the art page through
 * g_CurrentArtPage, so that index must stay unchanged between them. CurtainFrame turns elapsed
 * time into a row count, paints whole screen rows and presents the page.
 */
#include "screen/target_info.h"

#include <algorithm>
#include <cstdio>

#include "core/game_clock.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

int32_t g_TagShortRange = 0;
char g_RangeUnit = 'k';

std::string TargetInfoRange(int32_t range, bool shortRange, char unit) {
    char b[16];
    if (range < 0) range = 0;
    // Thousands are cut, not rounded: with unit k, 1999 gives "1999", or "1k" with shortRange;
    // 12345 gives "12k" and 250000 stops at "99k".
    if (range <= 9999 && !(shortRange && range >= 1000)) std::snprintf(b, sizeof b, "%d", range);
    else if (range <= 9999) std::snprintf(b, sizeof b, "%d%c", range / 1000, unit);
    else std::snprintf(b, sizeof b, "%d%c", std::min(range / 1000, 99), unit);
    return b;
}

void TargetInfoPlace(int32_t x, int32_t y, int resolution, int32_t boxWidth, int32_t cellHeight, int32_t windowRight,
                     int32_t windowBottom, int32_t* bx, int32_t* by) {
    static const int32_t kD[3] = {5, 6, 8};
    const int32_t d = kD[std::clamp(resolution, 0, 2)];
    *bx = x + d;
    *by = y + d;
    // Each axis flips on its own, and a box that just touches the edge stays. With x 300, d 5 and
    // width 78, the box would end at 383; a right edge of 380 moves its left to 217.
    if (*bx + boxWidth > windowRight) *bx = x - d - boxWidth;
    if (*by + cellHeight > windowBottom) *by = y - d - cellHeight;
}

int TargetInfoColour(int c, bool highlight) {
    if (highlight) return c;
    switch (c) {
    case 1: return 12;
    case 4: return 160;
    case 5: return 168;
    case 7: return 144;
    case 8: return 3;
    case 9: return 2;
    case 10: return 11;
    case 12: return 13;
    default: return 0;
    }
}

namespace {
// The 3D window's first row on the art pages (the full-screen layout has none above it).
int32_t ArtWindowTop() { return g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop]; }
}  // namespace

bool LockWorldSurface(SurfaceBits* out) {
    *out = SurfaceBits{};
    return g_pFlightView && g_pFlightView->GetBits(kSurfaceArtFirst + g_CurrentArtPage, out) && out->bits;
}

void UnlockWorldSurface() {
    if (g_pFlightView) g_pFlightView->ReleaseBits(kSurfaceArtFirst + g_CurrentArtPage);
}

bool IsArtPixelClear(int32_t x, int32_t y) {
    CDDView* v = g_pFlightView;
    gfx::Surface8* page = v ? v->GetSurface(kSurfaceArtFirst + g_CurrentArtPage) : nullptr;
    const int32_t row = ArtWindowTop() + y;
    // A spot that cannot be read counts as clear, so the box is drawn rather than hidden.
    if (!page || x < 0 || y < 0 || x >= page->Width() || row >= page->Height()) return true;
    SurfaceBits bits;
    if (!LockWorldSurface(&bits)) return true;
    const bool clear = bits.bits[static_cast<ptrdiff_t>(row) * bits.pitch + x] == 0;
    UnlockWorldSurface();
    return clear;
}

bool DrawTargetInfo(const TargetInfo& info, bool highlight) {
    CDDView* v = g_pFlightView;
    if (!v || info.x < 0 || info.y < 0) return false;
    // Behind the cockpit art: the current art page's pixel at the spot is not clear.
    if (g_CockpitShown && !g_MapMode && !IsArtPixelClear(info.x, info.y)) return false;
    const int32_t top = ArtWindowTop();
    const int32_t cw = g_ReadoutFont.width > 0 ? g_ReadoutFont.width : 6;
    const int32_t ch = g_ReadoutFont.height > 0 ? g_ReadoutFont.height : 8;
    int32_t bx = 0, by = 0;
    // The width is 13 character cells whatever the text's length, 78 pixels at the fallback width
    // of 6. The result is relative to the window, so top is added only when drawing.
    TargetInfoPlace(info.x, info.y, v->GetResolutionIndex(), 13 * cw, ch, g_ScreenLayout[kLayWindowWidth],
                    g_ScreenLayout[kLayWindowHeight], &bx, &by);
    const std::string text = info.name + ":" + TargetInfoRange(info.range, g_TagShortRange != 0, g_RangeUnit);
    vewDrawTextSurface(bx, top + by, text, TargetInfoColour(info.countryColour, highlight), 0, 0);
    return true;
}


int32_t CurtainRows(uint32_t elapsedMs, uint32_t ms, int32_t half) {
    if (half <= 0) return 0;
    if (ms == 0 || elapsedMs >= ms) return half;
    // The product needs 64 bits for long times. With half 240 and 250 of 1000 ms gone, this gives
    // 60 rows; the line above keeps a zero ms out of the division.
    return int32_t(int64_t(half) * elapsedMs / ms);
}

void CurtainFrame(bool closing, uint32_t elapsedMs, uint32_t ms, int colour) {
    CDDView* v = g_pFlightView;
    if (!v) return;
    const int32_t w = v->ScreenWidth(), h = v->ScreenHeight(), half = h / 2;
    const int32_t rows = CurtainRows(elapsedMs, ms, half);
    auto fill = [&](int32_t y0, int32_t y1, int c) {
        if (y1 <= y0) return;
        const gfx::Rect r{0, y0, w, y1};
        v->BltSurface(-1, -1, &r, &r, c & 255, CDDView::kBltFill);
    };
    if (closing) {
        fill(0, rows, colour);
        fill(h - rows, h, colour);
    } else if (v->GetSurface(kSurfaceSafe) != v->GetSurface(-1) && v->GetSurface(kSurfaceSafe)) {
        // The back page keeps the picture being revealed (without one the screen is shown
        // as it is).
        fill(0, half - rows, 0);
        // For h 480 and 60 rows, black covers rows 0 to 179 and 300 to 479, and the picture fills
        // the 120 between.
        fill(half + rows, h, 0);
        if (rows > 0) {
            const gfx::Rect middle{0, half - rows, w, half + rows};
            v->BltSurface(kSurfaceSafe, -1, &middle, &middle, 0, CDDView::kBltCopy);
        }
    }
    v->PresentPage();
}
