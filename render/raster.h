// The software rasterizer: one entry, DrawPolygon, that clips a screen-space vertex list to
// the target's clip rectangle and hands it to the fill routine its render-mode word selects.
//
// The render-mode word (11 bits, 0..2047):
//   0x400 texture mapping; with it:
//     bits 0-2 texel-zero rule: 0 opaque, 1 transparent, 2 face colour, 7 over a Gouraud
//              background (the span is filled with the dithered shade first)
//     0x008 wrap by one subtraction, 0x010 wrap by mask (power-of-two textures)
//     0x020 double-width pixels, 0x040 shading pass through the ShadeTable,
//     0x080 colour-map translation of each texel, 0x200 perspective correction
//   without 0x400, six untextured fills: 0x040 shade the pixels already there, 0x080
//   translate them through a ColourMap, 0x240 the colour argument shaded, 0x280 one flat
//   colour, 0x2C0 the ShadeRamp entry of the shade, 0x300 the shade itself (Gouraud).
// Every other value has no routine: the call draws nothing, returns 0 and is counted in
// g_RasterStats.
//
// Units: x and y whole pixels; shade, u, v 16.16; q 2.30 (2^30 = 1.0); in perspective modes
// u and v hold u*q/2^30 and v*q/2^30. Clip factors are 2.30.
#pragma once

#include <array>
#include <cstdint>

// One screen vertex: six signed 32-bit words in this order.
struct PolyVertex {
    int32_t x = 0;      // column
    int32_t y = 0;      // row, growing downwards
    int32_t shade = 0;  // 16.16 palette index, shade level, ramp index or face colour
    int32_t u = 0;      // 16.16 texels (perspective modes: u*q/2^30)
    int32_t v = 0;      // 16.16 texels (perspective modes: v*q/2^30)
    int32_t q = 0;      // perspective weight, 2^30 = 1.0, > 0
};

// An 8-bit top-down bitmap whose rows are packed (stride = lastColumn + 1).
struct RasterBitmap {
    uint8_t* bits = nullptr;
    int32_t lastColumn = -1;  // width - 1
    int32_t lastRow = -1;     // height - 1
};

// A bitmap and an inclusive clip rectangle, which its owner keeps inside the bitmap.
struct RenderTarget {
    RasterBitmap* bitmap = nullptr;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// Texel (c, r) is rows[r][c].
struct RasterTexture {
    const uint8_t* const* rows = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// ColourMap: 256 bytes, entry n replaces colour n. ShadeTable: 65536 bytes, entry
// level * 256 + colour. ShadeRamp: 256 bytes, entry n is the colour of shade level n.
// The tables belong to the callers.

// The set-up record that DrawPolygon fills and the fill routine reads.
struct FillSetup {
    int32_t dither[2] = {0x8000, 0};  // 16.16 dither offsets of the shaded fills
    int32_t stride = 0;
    uint8_t* rowBase = nullptr;
    // The clip rectangle's columns: spans are cut to them, so that the edge of a polygon
    // that is not convex (it turns back upwards) cannot run on out of the rectangle.
    int32_t clipLeft = 0, clipRight = -1;
    const PolyVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    int32_t colour = 0;
    const RasterTexture* texture = nullptr;
    const uint8_t* table = nullptr;  // ColourMap or ShadeTable by mode
    const uint8_t* ramp = nullptr;   // ShadeRamp
    // Which vertex fields the clipper interpolates for the current mode.
    bool interpolateUV = false, interpolateQ = false, interpolateShade = false;
};
extern FillSetup g_FillSetup;

// The clipper's scratch list; the last clipping result stays here until the next call.
constexpr int kRasterScratchVertices = 256;
// Most vertices a DrawPolygon call takes (clipping a convex polygon adds at most four).
constexpr int kRasterMaxVertices = kRasterScratchVertices - 4;
extern PolyVertex g_ClipScratch[kRasterScratchVertices];

// A fill routine reads g_FillSetup; 0 after filling, -1 when the polygon has no height.
using FillRoutine = int (*)();
constexpr int kRenderModeCount = 2048;
extern const std::array<FillRoutine, kRenderModeCount> g_FillRoutines;

struct RasterStats {
    uint32_t unknownModes = 0;   // calls with a mode word that has no routine
    uint32_t refusedCalls = 0;   // calls with more vertices than the clipper can hold
    uint32_t missingTables = 0;  // calls without the texture or table their mode reads
};
extern RasterStats g_RasterStats;

// Clips to the target's rectangle and fills. vertices must have room for count + 4
// records; the clipper may overwrite them, but never past count + 4 (a polygon that is not
// convex and gains more vertices is clipped on in a list of the rasterizer's own). Result:
// the fill routine's (0 drawn, -1 all on one row); the number of vertices left when fewer
// than three remain; 0 for a mode without routine, a count above kRasterMaxVertices, a
// clipped polygon of more than kRasterScratchVertices vertices, or a missing texture or
// table (nothing drawn).
int DrawPolygon(const RenderTarget* target, PolyVertex* vertices, int32_t count, int32_t mode,
                int32_t colour, const RasterTexture* texture, const uint8_t* table,
                const uint8_t* ramp);
// The two 16.16 dither offsets of the shaded fills (defaults 0x8000 and 0).
void SetDitherOffsets(int32_t first, int32_t second);

// a * 2^30 / b, magnitude rounded to nearest (halves away from zero). |a| < 2|b|, b != 0.
int32_t FixDiv30(int32_t a, int32_t b);
// (a * b + 2^29) >> 30 with a 64-bit product.
int32_t FixMul30(int32_t a, int32_t b);

// Which vertex fields a mode reads besides x and y (the clipper carries exactly these).
constexpr bool ModeReadsUV(int32_t mode) { return (mode & 0x400) != 0; }
constexpr bool ModeReadsQ(int32_t mode) { return (mode & 0x600) == 0x600; }
constexpr bool ModeReadsShade(int32_t mode) {
    const int32_t s = mode & 0x1C0, z = mode & 7;
    return s == 0x040 || s == 0x0C0 || s == 0x100 || z == 2 || z == 4 || z == 7;
}
