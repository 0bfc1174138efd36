// The flight screen's drawing primitives: fills, texts and characters on the screen page
// (index 0: the safe-mode copy of the screen, or the screen itself), on the 3D surface and
// on the full-buffer text surface of the active view. Each locks its surface, draws and
// unlocks; in safe mode it queues the rectangle it changed for the end-of-frame batch. A
// failed lock draws nothing. Colours are palette indices.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/surface.h"
#include "render/palette_effects.h"

// Gives the active view this palette (all its entries).
bool vewSetPalette(const PaletteBuffer& palette);
// Fills the whole screen page.
void vewFillScreen(int colour);
// Fills left..right-1, top..bottom-1 of the screen page.
void vewFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour);
// Fills the 3D window's rows of the 3D surface.
void vewClear3DView(int colour);
// Text in the cockpit font on the screen page; nothing in the full-screen layout unless
// text is forced.
void vewDrawText(int32_t x, int32_t y, const std::string& text, int foreground, int background);
void vewDrawChar(int32_t x, int32_t y, char c, int foreground, int background);
// Text on the 3D surface (font 1 the cockpit font, else the readout font).
void vewDrawTextSurface(int32_t x, int32_t y, const std::string& text, int foreground, int background, int font);
// Text in the readout font on the full-buffer text surface.
void vewDrawFullBufText(int32_t x, int32_t y, const std::string& text, int foreground, int background);
// Queues the screen update of a rectangle in safe mode, clipped to the screen (a rectangle
// reaching the right edge is queued as far as the screen goes). False when nothing was queued.
bool QueueScreenUpdate(gfx::Rect rect);
