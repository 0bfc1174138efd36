// Glyph, mask and save-and-restore line writers for 16-bit surfaces (the work surfaces of
// the hardware renderer's flight screen). Colours arrive as 16-bit pixel values; a mask
// byte that is not 0 gives the foreground, 0 the background. Pixel (x, y) is the word at
// index x + y * (pitch / 2). No clipping: the caller keeps everything inside the surface.
#pragma once

#include <cstdint>

// A width x height block whose mask rows lie g_PixelLayout.tagCellWidth bytes apart.
void DrawFontBlock16(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                     uint16_t foreground, uint16_t background, uint16_t* destination,
                     int32_t pitch);
// One tag cell (g_PixelLayout's tag cell size) at destination.
void DrawFontGlyph16(const uint8_t* mask, uint16_t foreground, uint16_t background,
                     uint16_t* destination, int32_t pitch);
// One glyph: cell row r, column c reads glyphData + glyphOffsets[character] + c + r * cellWidth.
void DrawFontChar16(int32_t x, int32_t y, uint8_t character, uint16_t foreground,
                    uint16_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                    int32_t cellHeight, const uint8_t* glyphData, uint16_t* destination,
                    int32_t pitch);
// Each character of the NUL-terminated text at x + i * cellWidth.
void DrawFontString16(int32_t x, int32_t y, const char* text, uint16_t foreground,
                      uint16_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                      int32_t cellHeight, const uint8_t* glyphData, uint16_t* destination,
                      int32_t pitch);

constexpr int32_t kLine16Draw = 1, kLine16Restore = 2;
// The line runs downward (the ends are exchanged when y1 < y0); one loop steps it along its
// major axis, x or y (DrawLineSpan16, DrawLineSpan16Steep). kLine16Draw appends each
// old pixel to save and writes colour; kLine16Restore writes the saved values back.
// save holds max(|dx|, |dy|) + 1 words.
void DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, uint16_t* save,
                uint16_t* destination, int32_t pitch, int32_t mode);
