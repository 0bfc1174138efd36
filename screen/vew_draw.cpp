/*
 * Draws into the surfaces of the view g_pFlightView points to, and does nothing while there is
 * none. Text goes through DrawTextOn, and code that writes pixels directly brackets the work with
 * GetBits and ReleaseBits on the same surface index. Drawing on surface 0 is followed by
 * QueueScreenUpdate, which has an effect only in safe mode; drawing on the 3D surface or an art
 * page queues nothing.
 */
#include "screen/vew_draw.h"

#include <algorithm>
#include <cstdlib>

#include "render/pixels8.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"

int32_t g_FullDashShown = 0;

namespace {

// Layout 3 suppresses text unless it is forced or the help image is up. vewDrawText and
// vewDrawArtText ask this; vewDrawTag and vewDrawTextSurface draw regardless.
bool TextHidden() { return g_ViewWindowLayout == 3 && !g_TextForced && !g_HelpImageShown; }

void DrawTextOn(int index, int32_t x, int32_t y, const std::string& text, int fg, int bg, const BitmapFont& font) {
    CDDView* v = g_pFlightView;
    gfx::Surface8* s = v ? v->GetSurface(index) : nullptr;
    SurfaceBits bits;
    // Nothing may return between a successful GetBits and the ReleaseBits below, or the surface
    // would stay locked.
    if (!s || !v->GetBits(index, &bits)) return;
    DrawFontString8(bits.bits, bits.pitch, s->Width(), s->Height(), x, y, text, static_cast<uint8_t>(fg),
                    static_cast<uint8_t>(bg), font);
    v->ReleaseBits(index);
}

}  // namespace

bool QueueScreenUpdate(gfx::Rect r) {
    CDDView* v = g_pFlightView;
    if (!v || !v->SafeMode()) return false;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, v->ScreenWidth());
    r.bottom = std::min(r.bottom, v->ScreenHeight());
    if (r.IsEmpty()) return false;
    return v->QueueColorFill(r, r, 0, CDDView::kBltCopy);
}

bool vewSetPalette(const PaletteBuffer& palette) {
    CDDView* v = g_pFlightView;
    if (!v) return false;
    v->SetDDPaletteEntries(palette);
    return true;
}

void vewFillScreen(int colour) {
    CDDView* v = g_pFlightView;
    if (!v) return;
    const gfx::Rect all{0, 0, v->ScreenWidth(), v->ScreenHeight()};
    v->BltSurface(0, 0, &all, &all, colour & 255, CDDView::kBltFill);
    QueueScreenUpdate(all);
}

void vewFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour) {
    CDDView* v = g_pFlightView;
    if (!v) return;
    const gfx::Rect r{left, top, right, bottom};
    // Queued only when the fill succeeded; QueueScreenUpdate trims the rectangle to the screen
    // itself.
    if (v->BltSurface(0, 0, &r, &r, colour & 255, CDDView::kBltFill)) QueueScreenUpdate(r);
}

void vewDrawText(int32_t x, int32_t y, const std::string& text, int foreground, int background) {
    if (TextHidden() || !g_pFlightView) return;
    DrawTextOn(0, x, y, text, foreground, background, g_CockpitFont);
    QueueScreenUpdate({x, y, x + static_cast<int32_t>(text.size()) * g_CockpitFont.width, y + g_CockpitFont.height});
}

void vewDrawChar(int32_t x, int32_t y, char c, int foreground, int background) {
    vewDrawText(x, y, std::string(1, c), foreground, background);
}

void vewDrawTag(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* cell, int foreground,
                int background) {
    CDDView* v = g_pFlightView;
    gfx::Surface8* s = v ? v->GetSurface(0) : nullptr;
    SurfaceBits bits;
    if (!s || !cell || !v->GetBits(0, &bits)) return;
    // Clipping moves the loop limits, but cx and cy stay cell coordinates, so the source index
    // needs no correction: with y = -3 drawing starts with cell row 3 on screen row 0. Zero bytes
    // are painted in the background colour, not left transparent.
    for (int32_t cy = std::max(0, -y); cy < height && y + cy < s->Height(); ++cy)
        for (int32_t cx = std::max(0, -x); cx < width && x + cx < s->Width(); ++cx)
            bits.bits[static_cast<ptrdiff_t>(y + cy) * bits.pitch + x + cx] =
                static_cast<uint8_t>(cell[cy * width + cx] ? foreground : background);
    v->ReleaseBits(0);
    QueueScreenUpdate({x, y, x + width, y + height});
}

void vewDrawTextSurface(int32_t x, int32_t y, const std::string& text, int foreground, int background, int font) {
    DrawTextOn(kSurface3D, x, y, text, foreground, background, font == 1 ? g_CockpitFont : g_ReadoutFont);
}

void vewDrawArtText(int32_t x, int32_t y, const std::string& text, int foreground, int background) {
    if (TextHidden() || !g_pFlightView) return;
    DrawTextOn(kSurfaceArtFirst + g_CurrentArtPage, x, y, text, foreground, background, g_CockpitFont);
}

// Copies one to one, without scaling. A block that starts at a negative source position or runs
// past pitch is refused whole, not trimmed. The image's row count is not passed, so the caller
// must keep sourceY + height within it.
void vewStretchCopy(const uint8_t* image, int32_t sourceX, int32_t width, int32_t pitch, int32_t sourceY,
                    int32_t height, int32_t x, int32_t y, int target) {
    CDDView* v = g_pFlightView;
    if (!v || !image || width <= 0 || height <= 0 || sourceX < 0 || sourceY < 0 || sourceX + width > pitch) return;
    const int index = target == 4 ? kSurfaceArtFirst + g_CurrentArtPage : target;
    gfx::Surface8* s = v->GetSurface(index);
    if (!s) return;
    // Clip the block to the surface.
    const int32_t left = std::max(0, -x), top = std::max(0, -y);
    // With x = -10 and width 50 on a 640-wide surface, left is 10 and w is min(50, 650) - 10 = 40:
    // 40 pixels land at column 0, read from sourceX + 10.
    const int32_t w = std::min(width, s->Width() - x) - left, h = std::min(height, s->Height() - y) - top;
    if (w <= 0 || h <= 0) return;
    SurfaceBits bits;
    if (!v->GetBits(index, &bits)) return;
    CopyRect8(image, sourceX + left, w, pitch, sourceY + top, h, x + left, y + top, bits.bits, bits.pitch);
    v->ReleaseBits(index);
    if (index == 0) QueueScreenUpdate({x + left, y + top, x + left + w, y + top + h});
}

