// The run-length coding of cockpit art pages, dash pictures and help images, written for the
// art generator and for tests (the system only decodes it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Codes width x height pixels (rows `stride` apart) in byte-literal mode: runs of 3 or more
// equal pixels as a run code, the rest as literals, then the end code.
std::string EncodeRunLengthImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
inline std::string EncodeRunLengthImage(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    return EncodeRunLengthImage(pixels.data(), width, height, width);
}

// A help image file: the byte count of the coded picture (uint32, little-endian), then the
// picture coded as above.
std::string HelpImageFile(const std::vector<uint8_t>& pixels, int32_t width, int32_t height);

}  // namespace testsupport
