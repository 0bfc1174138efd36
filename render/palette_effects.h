// Full-screen colour effects: fades, blackout, redout, grey-outs and flashes. The software
// renderer moves the shown palette from a base toward a target palette; the hardware
// renderer records a screen tint (colour and percentage) drawn over the frame instead.
#pragma once

#include <cstdint>

// A palette buffer: an entry count and that many RGB triples (room for 256).
struct PaletteBuffer {
    int32_t count = 0;
    uint8_t rgb[256][3] = {};
};

// The flight-screen palette; every effect works on as many entries as it has.
extern PaletteBuffer g_ScreenPalette;
// The palette shown during fades and flashes, and the one fades start from.
extern PaletteBuffer g_LivePalette;
extern PaletteBuffer g_FadeBasePalette;
// The flash targets.
enum FlashPalette { kFlashBlack, kFlashGrey, kFlashRed };
extern PaletteBuffer g_FlashPalettes[3];

// The hardware renderer's screen tint.
struct ScreenTint {
    bool active = false;
    uint32_t colour = 0;  // 0x00RRGGBB
    int32_t percent = 0;  // 0..100
    bool flash = false;
};
extern ScreenTint g_ScreenTint;

// Shows a palette (the flight view installs it; nothing is shown without it).
extern void (*g_SetViewPalette)(const PaletteBuffer& palette);

void BuildFlashPalettes();
void MakeBlackPalette(PaletteBuffer& buffer);
void MakeGreyPalette(PaletteBuffer& buffer);
void MakeRedPalette(PaletteBuffer& buffer);
void CopyScreenPalette(PaletteBuffer& buffer);
void SetFadeBasePalette(const PaletteBuffer& palette);
// Places the shown palette percent (0..100) of the way from the base to target; 1 when
// the shown palette changed (always 1 for the hardware renderer).
int FadeScreenPalette(const PaletteBuffer& target, int32_t percent);
// Moves every shown component toward target by percent of its distance; 1 when any
// component differed (even when the step rounds to 0).
int BlendScreenPalette(const PaletteBuffer& target, int32_t percent);
