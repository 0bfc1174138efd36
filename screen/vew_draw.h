// The flight screen's drawing primitives: fills, texts and characters on the screen page
// (index 0: the safe-mode copy of the screen, or the screen itself), on the 3D surface and
// on the full-buffer text surface of the active view. Each locks its surface, draws and
// unlocks; in safe mode it queues the rectangle it changed for the end-of-frame batch. A
// failed lock draws nothing. Colours are palette indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"
#include "render/palette_effects.h"

// The colour of the flight screen's own texts (readouts, the typed line): white, the top of
// the flight palette's grey ramp, readable over the sky, the ground and the dark panel.
constexpr int kFlightTextColour = 15;

// Gives the active view this palette (all its entries).
bool vewSetPalette(const PaletteBuffer& palette);
// Fills the whole screen page (with colour 0: the views' ClearScreen).
void vewFillScreen(int colour);
// Fills left..right-1, top..bottom-1 of the screen page.
void vewFillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int colour);
// Text in the cockpit font on the screen page; nothing in the full-screen layout unless
// text is forced.
void vewDrawText(int32_t x, int32_t y, const std::string& text, int foreground, int background);
void vewDrawChar(int32_t x, int32_t y, char c, int foreground, int background);
// A cell of width x height bytes (non-zero the foreground) on the screen page, clipped to it.
void vewDrawTag(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* cell, int foreground,
                int background);
// Text on the 3D surface (font 1 the cockpit font, else the readout font).
void vewDrawTextSurface(int32_t x, int32_t y, const std::string& text, int foreground, int background, int font);
// Queues the screen update of a rectangle in safe mode, clipped to the screen (a rectangle
// reaching the right edge is queued as far as the screen goes). False when nothing was queued.
bool QueueScreenUpdate(gfx::Rect rect);

// Text in the cockpit font on the current cockpit art page (it shows wherever the page is
// not colour 0); nothing in the full-screen layout unless text is forced.
void vewDrawArtText(int32_t x, int32_t y, const std::string& text, int foreground, int background);

// The full-screen dash is on the current art page.
extern int32_t g_FullDashShown;

// Copies width x height pixels at (sourceX, sourceY) of an 8-bit image (pitch bytes a row)
// to (x, y) of a surface: 0 the screen page (queued in safe mode), 4 the current art page,
// else that surface index. The part outside the image or the surface is left out.
void vewStretchCopy(const uint8_t* image, int32_t sourceX, int32_t width, int32_t pitch, int32_t sourceY,
                    int32_t height, int32_t x, int32_t y, int target);
