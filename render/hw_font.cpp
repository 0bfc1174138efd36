/*
 * Draws characters 32 to 127 of a bitmap font into the two halves of a palette texture and
 * registers it with the texture manager. The manager is asked for a handle first, so texels and
 * palette are built only while it has none for the font id. Both halves are then filled from the
 * one installed font, which differs between them only in its inset.
 */
#include "render/hw_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/render_device.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/pixels8.h"

namespace {

// One glyph centred in the box (bx, by, bw, bh) of the texture.
void HwFontGlyph(const BitmapFontGlyphs& f, uint8_t code, int32_t bx, int32_t by, int32_t bw, int32_t bh,
                 uint8_t* texels) {
    // The offset table is indexed by character code, not by the glyph's place in the texture.
    const uint8_t* g = f.bits + f.offsets[code];
    // Offsets of the glyph in the box: negative where the glyph is the larger and is cut.
    const int32_t ox = (bw - f.width) / 2, oy = (bh - f.height) / 2;
    for (int32_t y = 0; y < bh; ++y) {
        const int32_t gy = y - oy;
        // Box rows and columns beyond the glyph keep their 0. A glyph 8 wide in a box 10 wide has
        // ox = 1 and fills columns 1..8.
        if (gy < 0 || gy >= f.height) continue;
        for (int32_t x = 0; x < bw; ++x) {
            const int32_t gx = x - ox;
            if (gx < 0 || gx >= f.width) continue;
            if (g[gy * f.width + gx]) texels[(by + y) * gfx::kTextureSize + bx + x] = 1;
        }
    }
}

void HwFontHalf(const BitmapFontGlyphs& f, int32_t top, int32_t inset, uint8_t* texels) {
    if (!f.offsets || !f.bits || f.width <= 0 || f.height <= 0) return;
    for (int32_t g = 0; g < 96; ++g) {
        // Glyph 30 (character 62) is column 5 of row 1: its cell starts at (50, top + 14), and an
        // inset of 1 moves the box to (51, top + 15).
        const int32_t bx = (g % kFontGlyphsPerRow) * kFontCellTexels[0] + inset;
        const int32_t by = top + (g / kFontGlyphsPerRow) * kFontCellTexels[1] + inset;
        HwFontGlyph(f, uint8_t(g + 32), bx, by, kFontCellTexels[0] - 2 * inset, kFontCellTexels[1] - 2 * inset, texels);
    }
}

}  // namespace

void BuildFontTextureHW(const BitmapFontGlyphs& font0, const BitmapFontGlyphs& font1, uint8_t* texels) {
    std::memset(texels, 0, size_t(gfx::kTextureSize) * gfx::kTextureSize);
    HwFontHalf(font0, 0, 0, texels);
    // 96 glyphs at 25 to a row take four rows, 56 texels high, so neither half runs into the
    // other.
    HwFontHalf(font1, gfx::kTextureSize / 2, 1, texels);
}

void FontTexturePaletteHW(uint32_t* out256) {
    std::fill(out256, out256 + 256, 0u);
    out256[1] = 0xFFFFFF;
}

uint32_t FontTextureHW() {
    if (!g_pTextureManager) return 0;
    if (const uint32_t h = g_pTextureManager->GetTextureHandle(kFontTextureId)) return h;
    const PixelLayout& l = g_PixelLayout;
    if (!l.glyphOffsets || !l.glyphData) return 0;
    const BitmapFontGlyphs font{l.glyphOffsets, l.glyphData, l.charWidth, l.lineHeight};
    std::vector<uint8_t> texels(size_t(gfx::kTextureSize) * gfx::kTextureSize);
    BuildFontTextureHW(font, font, texels.data());
    uint32_t palette[256];
    FontTexturePaletteHW(palette);
    if (!g_pTextureManager->AddTexture(kFontTextureId, texels.data(), palette)) return 0;
    return g_pTextureManager->GetTextureHandle(kFontTextureId);
}
