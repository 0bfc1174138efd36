// The flight screen's bitmap font files: the image the font reader parses.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/flight_font.h"

namespace testsupport {

// The file image of a font: the glyph offsets, the cell width and height and the glyph
// data's length (each 32 bits, little-endian), then the glyph data.
std::vector<uint8_t> FontFileImage(const BitmapFont& font);

}  // namespace testsupport
