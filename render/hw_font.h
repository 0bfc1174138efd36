// The font texture of the hardware renderer's 3D text (texture id 114): a bitmap font's
// glyphs drawn into a 256 x 256 texture, 25 glyphs to a row in cells of 10 x 14 texels.
// Font 0 (text cells of 10 x 14 pixels) takes the top half, each glyph centred in its whole
// cell; font 1 (8 x 12) the bottom half, each glyph centred in the inner 8 x 12 of its cell,
// so that the one-texel border keeps filtering from reaching the neighbours. Glyph g shows
// character g + 32; glyph 111, which stands for every character outside 32..127, is clear.
#pragma once

#include <cstdint>

// A fixed-width bitmap font: the glyph of character c is height rows of width bytes at
// bits + offsets[c] (non-zero: ink).
struct BitmapFontGlyphs {
    const int32_t* offsets = nullptr;  // 256 entries
    const uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;
};

constexpr int32_t kFontCellTexels[2] = {10, 14};
constexpr int32_t kFontGlyphsPerRow = 25;
constexpr int32_t kFontTextureGlyphs = 112;

// Texels 0 (clear) and 1 (ink), 256 x 256, rows top first. A glyph larger than its box is
// cut equally on both sides (a font of 14 rows loses its top and bottom rows in font 1); a
// font without glyphs leaves its half clear.
void BuildFontTextureHW(const BitmapFontGlyphs& font0, const BitmapFontGlyphs& font1, uint8_t* texels);
// Its colour table: 0 black (transparent where the device keys colour), 1 white, which the
// text colour modulates.
void FontTexturePaletteHW(uint32_t* out256);

// The device handle of the font texture, made from the flight screen's font (g_PixelLayout,
// installed when a flight starts) into the active texture manager the first time it is
// asked for. 0 while no font is installed or no manager is active: no 3D text.
uint32_t FontTextureHW();
