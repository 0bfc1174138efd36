// The colour table of an 8-bit Windows bitmap, for the tools that draw pictures in the
// colours of an existing picture, and the nearest entry to a colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using DibColour = std::array<uint8_t, 3>;  // red, green, blue

// The 256 colours of an uncompressed 8-bit bitmap with a 40-byte header; false when the
// file cannot be read or is no such bitmap.
bool ReadDibPalette(const std::string& path, std::vector<DibColour>* colours);

// The entry nearest (r, g, b), weighted for the eye (green counts most, blue least).
uint8_t NearestDibColour(const std::vector<DibColour>& colours, int r, int g, int b);

// Writes `pixels` (w x h, rows top first) as an 8-bit Windows bitmap in `colours`.
bool WriteDibFile(const std::string& path, const std::vector<uint8_t>& pixels, int w, int h,
                  const std::vector<DibColour>& colours);

}  // namespace testsupport
