/*
 * Reads a 256-entry colour table from a bitmap, matches colours to its entries and writes indexed
 * pixels under such a table.
 */
#include "testsupport/dib_palette.h"

#include <cstdio>

#include "testsupport/bmp_writer.h"

namespace testsupport {

bool ReadDibPalette(const std::string& path, std::vector<DibColour>* colours) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // The pixel-independent part of the file: a 14-byte file header, the 40-byte info header, then
    // 256 entries of four bytes.
    uint8_t head[54 + 1024];
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && head[0] == 'B' && head[1] == 'M' &&
                    head[14] == 40 && head[28] == 8;
    std::fclose(f);
    if (!ok) return false;
    colours->resize(256);
    // Entries are stored blue, green, red, spare, so the order is turned round here.
    for (size_t i = 0; i < 256; ++i) (*colours)[i] = {head[54 + 4 * i + 2], head[54 + 4 * i + 1], head[54 + 4 * i]};
    return true;
}

uint8_t NearestDibColour(const std::vector<DibColour>& colours, int r, int g, int b) {
    // The start distance exceeds any between byte colours (at most 9 * 255 * 255 = 585225); ties
    // keep the lower index, and an empty table gives 0.
    int best = 0, bestD = 1 << 30;
    for (size_t i = 0; i < colours.size() && i < 256; ++i) {
        const int dr = colours[i][0] - r, dg = colours[i][1] - g, db = colours[i][2] - b;
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) bestD = d, best = static_cast<int>(i);
    }
    return static_cast<uint8_t>(best);
}

bool WriteDibFile(const std::string& path, const std::vector<uint8_t>& pixels, int w, int h,
                  const std::vector<DibColour>& colours) {
    BmpImage image;
    image.width = w;
    image.height = h;
    image.colours = colours;
    image.pixels = pixels;
    const std::string bytes = WriteWindowsBmp(image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first, so the file is closed after a short write too, and a failed flush
    // counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
