/*
 * Computes full-screen colour effects over the entries of g_ScreenPalette. BuildFlashPalettes has
 * to run once that palette is filled, and a fade also needs SetFadeBasePalette. In software mode
 * FadeScreenPalette works out g_LivePalette afresh from the fixed base, while BlendScreenPalette
 * moves it on from its present values; either shows it when it reports a change. In hardware mode
 * both leave the palettes alone and set g_ScreenTint instead.
 */
#include "render/palette_effects.h"

#include <algorithm>

#include "render/view_setup.h"

PaletteBuffer g_ScreenPalette;
PaletteBuffer g_LivePalette;
PaletteBuffer g_FadeBasePalette;
PaletteBuffer g_FlashPalettes[3];
ScreenTint g_ScreenTint;
void (*g_SetViewPalette)(const PaletteBuffer& palette) = nullptr;

namespace {

// Kept within 0 to 256 because the result bounds loops and copies over the 256-entry arrays.
int32_t Count() { return std::clamp(g_ScreenPalette.count, 0, 256); }

void Fill(PaletteBuffer& b, uint8_t r, uint8_t g, uint8_t bl) {
    b.count = Count();
    for (int32_t i = 0; i < b.count; ++i) {
        b.rgb[i][0] = r;
        b.rgb[i][1] = g;
        b.rgb[i][2] = bl;
    }
}

int32_t ClampPercent(int32_t p) { return std::clamp<int32_t>(static_cast<int16_t>(p), 0, 100); }

void Show() {
    if (g_SetViewPalette) g_SetViewPalette(g_LivePalette);
}

void Tint(int32_t percent, uint32_t colour) {
    g_ScreenTint.active = true;
    g_ScreenTint.percent = percent;
    g_ScreenTint.colour = colour;
}

}  // namespace

void MakeBlackPalette(PaletteBuffer& buffer) { Fill(buffer, 0, 0, 0); }
void MakeGreyPalette(PaletteBuffer& buffer) { Fill(buffer, 128, 128, 128); }
void MakeRedPalette(PaletteBuffer& buffer) { Fill(buffer, 240, 32, 32); }

void CopyScreenPalette(PaletteBuffer& buffer) {
    buffer.count = Count();
    std::copy(&g_ScreenPalette.rgb[0][0], &g_ScreenPalette.rgb[0][0] + 3 * buffer.count,
              &buffer.rgb[0][0]);
}

// Entries are filled only up to the present count, so a longer screen palette needs a new call.
void BuildFlashPalettes() {
    MakeGreyPalette(g_FlashPalettes[kFlashGrey]);
    MakeRedPalette(g_FlashPalettes[kFlashRed]);
    MakeBlackPalette(g_FlashPalettes[kFlashBlack]);
    CopyScreenPalette(g_LivePalette);
}

void SetFadeBasePalette(const PaletteBuffer& palette) {
    g_FadeBasePalette.count = Count();
    std::copy(&palette.rgb[0][0], &palette.rgb[0][0] + 3 * g_FadeBasePalette.count,
              &g_FadeBasePalette.rgb[0][0]);
}

int FadeScreenPalette(const PaletteBuffer& target, int32_t percent) {
    const int32_t p = ClampPercent(percent);
    if (g_Hardware3D) {
        // Targets are recognised by address, so a copy of a flash palette with equal colours
        // clears the tint instead.
        if (&target == &g_FlashPalettes[kFlashBlack]) {
            Tint(p, 0x000000);
        } else if (&target == &g_FlashPalettes[kFlashGrey]) {
            Tint(p, 0x505050);
        } else if (&target == &g_FlashPalettes[kFlashRed]) {
            Tint(p, 0xFF0000);
        } else {
            g_ScreenTint.active = false;
            g_ScreenTint.percent = 0;
        }
        return 1;
    }
    bool changed = false;
    const int32_t n = Count();
    g_LivePalette.count = n;
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const int32_t b = g_FadeBasePalette.rgb[i][k], t = target.rgb[i][k];
            int32_t value = b;
            // Base 100, target 200 and 25 percent give 125; target 0 gives 75. The result rests on
            // the base and not on the last shown value, so repeating a call changes nothing and
            // returns 0.
            if (b < t) value = b + static_cast<int16_t>(p * (t - b) / 100);
            else if (t < b) value = b - static_cast<int16_t>(p * (b - t) / 100);
            const uint8_t v = static_cast<uint8_t>(value);
            if (g_LivePalette.rgb[i][k] != v) {
                g_LivePalette.rgb[i][k] = v;
                changed = true;
            }
        }
    if (changed) Show();
    return changed ? 1 : 0;
}

int BlendScreenPalette(const PaletteBuffer& target, int32_t percent) {
    const int32_t p = ClampPercent(percent);
    if (g_Hardware3D) {
        if (&target == &g_FlashPalettes[kFlashBlack]) Tint(p, 0x000000);
        else if (&target == &g_FlashPalettes[kFlashGrey]) Tint(p, 0x505050);
        else Tint(p, 0xFF0000);
        return 1;
    }
    bool changed = false;
    const int32_t n = Count();
    g_LivePalette.count = n;
    for (int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const int32_t c = g_LivePalette.rgb[i][k], t = target.rgb[i][k];
            if (c == t) continue;
            // From 100 toward 200 at 50 percent, successive calls give 150, then 175. Division
            // truncates, so a gap of 3 at 25 percent moves by 0 and stays open; 100 percent closes
            // it at once.
            g_LivePalette.rgb[i][k] = static_cast<uint8_t>(c + p * (t - c) / 100);
            changed = true;
        }
    if (changed) Show();
    return changed ? 1 : 0;
}
