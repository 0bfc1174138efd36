// Indexed (8-bit palette) PNG files, written without compression so that the same pixels
// and palette always give the same bytes: reference pictures can be compared byte for
// byte and looked at in any viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/palette.h"

namespace gfx {

// The PNG bytes of width x height palette indices (rows stride bytes apart) with the 256
// colours of palette. Empty for a size below 1.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int32_t width, int32_t height,
                                      int32_t stride, const Palette& palette);
// Writes them to path; false when the size is bad or the file cannot be written.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int32_t width,
                     int32_t height, int32_t stride, const Palette& palette);

}  // namespace gfx
