// PNG files. Indexed (8-bit palette) pictures are written without compression so that the
// same pixels and palette always give the same bytes: reference pictures can be compared
// byte for byte and looked at in any viewer. Screen captures are written as compressed RGB
// pictures; any PNG file reads back as RGB pixels.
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

// Writes width x height 0x00RRGGBB pixels (rows stride bytes apart, the top byte ignored) as
// an RGB PNG file; false when the size is bad or the file cannot be written.
bool WriteRgbPng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride);
// A PNG file of any kind read back as 0x00RRGGBB pixels, row after row (the colours of a
// picture with transparency come multiplied by their alpha). False when the file cannot be
// read as a PNG; the outputs are then left as they were.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

}  // namespace gfx
