// Pixel routines of the software path for 8-bit bitmaps: the clipped line drawer, the
// save-and-restore lines of the gauge needles, the overlay polygon spans, glyph and mask
// writers, rectangle copies and the run-length image decoder.
//
// Fill values: routines that store several pixels take their colour as a 32-bit value with
// the palette index in every byte (n * 0x01010101). Masks hold one byte per pixel; a pixel
// becomes (foreground AND mask) OR (background AND NOT mask).
#pragma once

#include <cstdint>

#include "render/raster.h"

// The parts of the flight-screen layout these routines read; the flight screen sets them
// when its resolution or window layout changes.
struct PixelLayout {
    int32_t screenHeight = 480;
    int32_t viewLeft = 0, viewRight = 639, viewBottom = 479;  // the 3D view, inclusive
    // The cockpit font: glyph offsets by character code into glyphData, and its cell.
    const int32_t* glyphOffsets = nullptr;
    const uint8_t* glyphData = nullptr;
    int32_t charWidth = 8, lineHeight = 8;
    int32_t tagCellWidth = 8, tagCellHeight = 8;
};
extern PixelLayout g_PixelLayout;

// The palette index n as a fill value.
constexpr uint32_t ColourWord(uint8_t n) { return uint32_t(n) * 0x01010101u; }

// ---- the clipped line ----
// mode 0: value's low byte is the colour; mode 1: value is the address of a 256-byte
// ColourMap applied to each pixel; mode 2 and above: value is the address of a LinePlot
// called once per pixel with its column and row relative to the target's corner.
using LinePlot = void (*)(int32_t x, int32_t y);
constexpr int32_t kLineColour = 0, kLineMap = 1, kLinePlot = 2;
// Endpoints are relative to the target's left and top. Draws from the first endpoint to
// the second exactly the pixels of the unclipped line that fall inside the target's
// rectangle (limited to the bitmap). Returns -1 for an empty bitmap, -2 for a rectangle
// outside it, 2 when nothing lay inside, 1 when an endpoint was moved, 0 otherwise.
int DrawLine(const RenderTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
             int32_t mode, uintptr_t value);


// ---- overlay polygons ----
// A vertex of the overlay polygon buffer: column and row, then fields the spans ignore.
struct OverlayVertex {
    int16_t x = 0, y = 0;
    int16_t unused[6] = {};
};
static_assert(sizeof(OverlayVertex) == 16);
struct SpanEntry {
    uint16_t left = 0, right = 0;  // inclusive
};
constexpr int kSpanTableRows = 2048;
extern SpanEntry g_SpanTable[kSpanTableRows];
extern int16_t g_SpanTop, g_SpanBottom;
// Row 0 of the 8-bit surface the span filler and the view text draw into.
extern uint8_t* g_TargetBits;

// Builds the spans of the closed polygon first..end-1 (the first vertex is copied into
// *end to close it: the caller leaves room for it; columns must not be negative) and fills
// them into g_TargetBits: the whole span in fill when fill equals edge, else both ends in
// edge and the inside in fill.
void FillSpans8(OverlayVertex* first, OverlayVertex* end, uint32_t fill, uint32_t edge,
                int32_t stride);
// Fills a width x height window at bits with background, then the polygon in colour.
void DrawPolygonDashed(OverlayVertex* first, OverlayVertex* end, uint32_t background,
                       uint32_t colour, uint8_t* bits, int32_t width, int32_t stride,
                       int32_t height);

// ---- glyphs and masks (no clipping) ----
// One glyph cell of a font whose glyph of character c starts at glyphData + glyphOffsets[c].
void DrawGlyph8(int32_t x, int32_t y, uint8_t character, uint32_t foreground,
                uint32_t background, const int32_t* glyphOffsets, int32_t cellWidth,
                int32_t cellHeight, const uint8_t* glyphData, uint8_t* bits, int32_t stride);
void CopyRect8(const uint8_t* sourceBits, int32_t sourceX, int32_t width, int32_t sourceStride,
               int32_t sourceY, int32_t height, int32_t destX, int32_t destY, uint8_t* destBits,
               int32_t stride);

// ---- run-length images ----
// Decodes length bytes of a run-length image into rows of width pixels, stride bytes
// apart, at most height rows: decoding stops at the end code, at the end of the source
// or when the destination is full (a run is cut there). Returns the pixels written.
//   c < 0, v       : -c pixels of colour v + base
//   0, 0, b        : base := b
//   0, 1           : raw mode for the rest of the image
//   0, other       : end of image
//   c > 0          : raw mode off: c pixels from nibbles, two per byte (low nibble first,
//                    each plus base with the carry of the low one into the high one; an
//                    odd last byte is one pixel, the byte plus base); raw mode: c bytes
int32_t DecodeRunLengthImage(const uint8_t* source, int32_t length, uint8_t* destination,
                             int32_t width, int32_t stride, int32_t height);
