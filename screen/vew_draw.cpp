#include "screen/vew_draw.h"

#include <algorithm>

#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"

namespace {

bool TextHidden() { return g_ViewWindowLayout == 3 && !g_TextForced && !g_HelpImageShown; }

void DrawTextOn(int index, int32_t x, int32_t y, const std::string& text, int fg, int bg, const BitmapFont& font) {
    CDDView* v = g_pFlightView;
    gfx::Surface8* s = v ? v->GetSurface(index) : nullptr;
    SurfaceBits bits;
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
    if (v->BltSurface(0, 0, &r, &r, colour & 255, CDDView::kBltFill)) QueueScreenUpdate(r);
}

void vewClear3DView(int colour) {
    CDDView* v = g_pFlightView;
    if (!v) return;
    const int32_t top = g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop];
    const gfx::Rect r{0, top, g_ScreenLayout[kLayWindowWidth], top + g_ScreenLayout[kLayWindowHeight]};
    v->BltSurface(kSurface3D, kSurface3D, &r, &r, colour & 255, CDDView::kBltFill);
}

void vewDrawText(int32_t x, int32_t y, const std::string& text, int foreground, int background) {
    if (TextHidden() || !g_pFlightView) return;
    DrawTextOn(0, x, y, text, foreground, background, g_CockpitFont);
    QueueScreenUpdate({x, y, x + static_cast<int32_t>(text.size()) * g_CockpitFont.width, y + g_CockpitFont.height});
}

void vewDrawChar(int32_t x, int32_t y, char c, int foreground, int background) {
    vewDrawText(x, y, std::string(1, c), foreground, background);
}

void vewDrawTextSurface(int32_t x, int32_t y, const std::string& text, int foreground, int background, int font) {
    DrawTextOn(kSurface3D, x, y, text, foreground, background, font == 1 ? g_CockpitFont : g_ReadoutFont);
}

void vewDrawFullBufText(int32_t x, int32_t y, const std::string& text, int foreground, int background) {
    DrawTextOn(kSurfaceFullBuff, x, y, text, foreground, background, g_ReadoutFont);
}
