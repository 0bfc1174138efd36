/*
 * Joins the rows into one sequence of pixels, then codes it as runs and literals between a start
 * and an end code, so a run may cross from one row into the next. Literals gather until a run or
 * the end of the picture makes flush write them.
 */
#include "testsupport/rle_writer.h"

namespace testsupport {

std::string EncodeRunLengthImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    std::vector<uint8_t> flat;
    flat.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        flat.insert(flat.end(), pixels + static_cast<ptrdiff_t>(y) * stride, pixels + static_cast<ptrdiff_t>(y) * stride + width);
    std::string out;
    out += '\0';
    out += '\1';  // byte literals from here on
    std::string literals;
    auto flush = [&] {
        // 300 literals go out as 127, 127 and 46. An empty buffer writes nothing, since a 0 byte
        // introduces a command.
        for (size_t i = 0; i < literals.size(); i += 127) {
            const size_t n = std::min<size_t>(127, literals.size() - i);
            out += static_cast<char>(n);
            out.append(literals, i, n);
        }
        literals.clear();
    };
    size_t i = 0;
    while (i < flat.size()) {
        size_t j = i + 1;
        while (j < flat.size() && flat[j] == flat[i] && j - i < 128) ++j;
        // A run of 3 is stored as 253 and the longest, 128, as 128; 130 equal pixels give that run
        // and two literals.
        if (j - i >= 3) {
            flush();
            out += static_cast<char>(256 - (j - i));
            out += static_cast<char>(flat[i]);
            i = j;
        } else {
            literals += static_cast<char>(flat[i]);
            ++i;
        }
    }
    flush();
    out += '\0';
    out += '\2';
    return out;
}

std::string HelpImageFile(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    const std::string coded = EncodeRunLengthImage(pixels, width, height);
    const uint32_t n = static_cast<uint32_t>(coded.size());
    std::string file = {char(n & 255), char((n >> 8) & 255), char((n >> 16) & 255), char((n >> 24) & 255)};
    return file + coded;
}

}  // namespace testsupport
