/*
 * Draws font cells and lines directly into a buffer of 16-bit pixels. The font routines all end in
 * Block16 and differ in where they take the mask and cell size from. Pitches are in bytes, and a
 * null destination draws nothing. Coordinates are not clipped, so the caller must keep the whole
 * cell or line inside the buffer.
 */
#include "render/pixels16.h"

#include <utility>

#include "render/pixels8.h"

namespace {

void Block16(uint16_t* dst, int32_t pitch, const uint8_t* mask, int32_t maskStride, int32_t width,
             int32_t height, uint16_t foreground, uint16_t background) {
    // Pointer steps count 16-bit pixels, so a pitch of 640 bytes is 320 steps.
    const intptr_t words = pitch / 2;
    for (int32_t r = 0; r < height; ++r) {
        uint16_t* d = dst + r * words;
        const uint8_t* m = mask + static_cast<intptr_t>(r) * maskStride;
        // Zero mask bytes write the background, so a cell covers what was beneath it.
        for (int32_t c = 0; c < width; ++c) d[c] = m[c] ? foreground : background;
    }
}

uint16_t* At(uint16_t* destination, int32_t pitch, int32_t x, int32_t y) {
    return destination + static_cast<intptr_t>(y) * (pitch / 2) + x;
}

}  // namespace

void DrawFontBlock16(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* mask,
                     uint16_t foreground, uint16_t background, uint16_t* destination,
                     int32_t pitch) {
    if (!destination) return;
    // The mask's rows are a full layout cell apart whatever width is, so a narrower block shows
    // the left part of the cell.
    Block16(At(destination, pitch, x, y), pitch, mask, g_PixelLayout.tagCellWidth, width, height,
            foreground, background);
}

void DrawFontGlyph16(const uint8_t* mask, uint16_t foreground, uint16_t background,
                     uint16_t* destination, int32_t pitch) {
    if (!destination) return;
    const int32_t w = g_PixelLayout.tagCellWidth;
    Block16(destination, pitch, mask, w, w, g_PixelLayout.tagCellHeight, foreground, background);
}

void DrawFontChar16(int32_t x, int32_t y, uint8_t character, uint16_t foreground,
                    uint16_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                    int32_t cellHeight, const uint8_t* glyphData, uint16_t* destination,
                    int32_t pitch) {
    if (!destination) return;
    Block16(At(destination, pitch, x, y), pitch, glyphData + glyphOffsets[character], cellWidth,
            cellWidth, cellHeight, foreground, background);
}

void DrawFontString16(int32_t x, int32_t y, const char* text, uint16_t foreground,
                      uint16_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                      int32_t cellHeight, const uint8_t* glyphData, uint16_t* destination,
                      int32_t pitch) {
    // The cast to uint8_t keeps characters above 127 from becoming negative indices into
    // glyphOffsets.
    for (int32_t i = 0; text[i]; ++i)
        DrawFontChar16(x + i * cellWidth, y, static_cast<uint8_t>(text[i]), foreground,
                       background, glyphOffsets, cellWidth, cellHeight, glyphData, destination,
                       pitch);
}

void DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, uint16_t* save,
                uint16_t* destination, int32_t pitch, int32_t mode) {
    if (!destination) return;
    // Leaves y only growing, so a row step is always forward.
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t adx = dx < 0 ? -dx : dx;
    const int32_t dir = dx <= 0 ? -1 : 1;
    const bool xMajor = dy < adx;
    const int32_t major = xMajor ? adx : dy, minor = xMajor ? dy : adx;
    const intptr_t words = pitch / 2;
    const intptr_t majorStep = xMajor ? dir : words;
    const intptr_t minorStep = xMajor ? words : dir;
    uint16_t* p = At(destination, pitch, x0, y0);
    // Bresenham's error term. For dx 4, dy 2 it starts at 0 and the line visits (0,0), (1,1),
    // (2,1), (3,2), (4,2).
    int32_t d = 2 * minor - major;
    for (int32_t i = 0;; ++i) {
        // save needs major + 1 entries, and restoring needs the same end points in the same order.
        if (mode == kLine16Draw) {
            save[i] = *p;
            *p = colour;
        } else if (mode == kLine16Restore) {
            *p = save[i];
        }
        // Tested after plotting, so both ends are included and p never steps beyond the last
        // pixel.
        if (i == major) break;
        p += majorStep;
        if (d >= 0) {
            p += minorStep;
            d += 2 * minor - 2 * major;
        } else {
            d += 2 * minor;
        }
    }
}
