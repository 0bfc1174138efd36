// Writers of 8-bit bitmap files for tests: Windows (40-byte header, 4-byte colour entries)
// and OS/2 1.x (12-byte core header, 3-byte colour entries). Rows are padded to four
// bytes as the format wants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct BmpImage {
    int32_t width = 0;
    int32_t height = 0;
    bool topDown = false;        // Windows only: negative height, rows top first
    uint16_t bitsPerPixel = 8;   // 1, 4, 8, or 24 for a file without a colour table
    uint32_t colorsUsed = 0;     // Windows header field
    // Colours as red, green, blue; written as blue, green, red(, 0).
    std::vector<std::array<uint8_t, 3>> colours;
    // Rows top first, width x (bitsPerPixel / 8) bytes each; at 1 and 4 bits one colour
    // index a byte, width bytes a row (packed, leftmost pixel in the high bits, on writing).
    std::vector<uint8_t> pixels;
};

// A grey ramp palette of n colours and pixels (x + 16 y) & 0xFF: handy defaults.
BmpImage TestImage(int32_t width, int32_t height, int colourCount = 256);

std::string WriteWindowsBmp(const BmpImage& image);
std::string WriteOs2Bmp(const BmpImage& image);

// Offsets of header fields in a written Windows file, for tests that make it lie.
namespace bmp_offset {
constexpr size_t kType = 0, kFileSize = 2, kBitsOffset = 10, kHeaderSize = 14, kWidth = 18,
                 kHeight = 22, kBitCount = 28, kColorsUsed = 46;
}  // namespace bmp_offset

void PutLe16(std::string& bytes, size_t at, uint16_t value);
void PutLe32(std::string& bytes, size_t at, uint32_t value);

}  // namespace testsupport
