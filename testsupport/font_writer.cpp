/*
 * Flattens a font held in memory into file bytes, with each header number going through one 32-bit
 * writer.
 */
#include "testsupport/font_writer.h"

namespace testsupport {

namespace {

void FontPut32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting puts the low byte first on any host: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> FontFileImage(const BitmapFont& font) {
    std::vector<uint8_t> out;
    // The number of offsets is not stored in the image.
    for (uint32_t off : font.offsets) FontPut32(out, off);
    FontPut32(out, static_cast<uint32_t>(font.width));
    FontPut32(out, static_cast<uint32_t>(font.height));
    FontPut32(out, static_cast<uint32_t>(font.data.size()));
    out.insert(out.end(), font.data.begin(), font.data.end());
    return out;
}

}  // namespace testsupport
