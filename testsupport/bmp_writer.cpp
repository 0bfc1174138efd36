/*
 * Builds whole bitmap files as byte strings and patches single fields in them afterwards. Each
 * writer first has Rows lay out the padded pixel data, since its length goes into the header, then
 * appends file header, info header, colour table and rows in that order. Numbers are split into
 * bytes by shifting, so the result does not depend on the host's byte order. The image's fields
 * are not checked against each other; an image that contradicts itself is written as it stands.
 */
#include "testsupport/bmp_writer.h"

namespace testsupport {

namespace {

void Add16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Add32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The pixel rows in file order (bottom row first unless top-down), padded to four bytes.
std::string Rows(const BmpImage& image, bool topDown) {
    const size_t width = static_cast<size_t>(image.width);
    if (image.bitsPerPixel == 1 || image.bitsPerPixel == 4) {
        const unsigned bits = image.bitsPerPixel;
        // Rounds the row's bits up to whole 32-bit words: 5 pixels at 4 bits are 20 bits, (20 +
        // 31) / 32 = 1 word, so 4 bytes.
        const size_t padded = ((width * bits + 31) / 32) * 4;
        std::string out;
        for (int32_t i = 0; i < image.height; ++i) {
            const int32_t y = topDown ? i : image.height - 1 - i;
            std::string row(padded, '\0');
            for (size_t x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                // A pixel beyond the end of the vector becomes index 0, and an index too large for
                // the depth loses its high bits so it cannot spill into its neighbours.
                const unsigned index = at < image.pixels.size() ? image.pixels[at] & ((1u << bits) - 1) : 0;
                const size_t bit = x * bits;
                // At 4 bits, pixel 0 is shifted by 4 and pixel 1 by 0; at 1 bit, pixel 0 is
                // shifted by 7.
                row[bit / 8] = static_cast<char>(row[bit / 8] | (index << (8 - bits - bit % 8)));
            }
            out += row;
        }
        return out;
    }
    const size_t rowBytes = width * (image.bitsPerPixel / 8);
    // Rounds up to a multiple of four: 3 pixels at 24 bits take 9 bytes and are padded to 12.
    const size_t padded = (rowBytes + 3) & ~size_t(3);
    std::string out;
    for (int32_t i = 0; i < image.height; ++i) {
        const int32_t y = topDown ? i : image.height - 1 - i;
        std::string row(padded, '\0');
        for (size_t x = 0; x < rowBytes; ++x) {
            const size_t at = static_cast<size_t>(y) * rowBytes + x;
            // Bytes are copied unchanged, so 24-bit pixels must already be in the file's channel
            // order.
            if (at < image.pixels.size()) row[x] = static_cast<char>(image.pixels[at]);
        }
        out += row;
    }
    return out;
}

}  // namespace

BmpImage TestImage(int32_t width, int32_t height, int colourCount) {
    BmpImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < colourCount; ++i) {
        const auto v = static_cast<uint8_t>(i);
        // Entry 200 is {200, 55, 100}, so entries 0 to 255 all differ; beyond that the values
        // repeat.
        image.colours.push_back({v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)});
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.pixels.push_back(static_cast<uint8_t>(x + 16 * y));
    return image;
}

std::string WriteWindowsBmp(const BmpImage& image) {
    const std::string rows = Rows(image, image.topDown);
    const uint32_t table = static_cast<uint32_t>(image.colours.size()) * 4;
    // With 256 colours the table takes 1024 bytes and the pixels start at 1078.
    const uint32_t bitsOffset = 14 + 40 + table;
    std::string s;
    Add16(s, 0x4D42);
    Add32(s, bitsOffset + static_cast<uint32_t>(rows.size()));
    Add32(s, 0);
    Add32(s, bitsOffset);
    Add32(s, 40);
    Add32(s, static_cast<uint32_t>(image.width));
    // A negative height goes out in two's complement and must match the row order Rows was given
    // above.
    Add32(s, static_cast<uint32_t>(image.topDown ? -image.height : image.height));
    Add16(s, 1);
    Add16(s, image.bitsPerPixel);
    Add32(s, 0);  // no compression
    Add32(s, static_cast<uint32_t>(rows.size()));
    Add32(s, 2835);
    Add32(s, 2835);
    // Independent of the table's real length, which follows from the colours vector alone.
    Add32(s, image.colorsUsed);
    Add32(s, 0);
    for (const auto& c : image.colours) {
        s += static_cast<char>(c[2]);
        s += static_cast<char>(c[1]);
        s += static_cast<char>(c[0]);
        s += '\0';
    }
    return s + rows;
}

std::string WriteOs2Bmp(const BmpImage& image) {
    // The 12-byte header has unsigned 16-bit sizes and no way to mark top-down rows, so topDown is
    // ignored here.
    const std::string rows = Rows(image, false);
    const uint32_t table = static_cast<uint32_t>(image.colours.size()) * 3;
    const uint32_t bitsOffset = 14 + 12 + table;
    std::string s;
    Add16(s, 0x4D42);
    Add32(s, bitsOffset + static_cast<uint32_t>(rows.size()));
    Add32(s, 0);
    Add32(s, bitsOffset);
    Add32(s, 12);
    Add16(s, static_cast<uint16_t>(image.width));
    Add16(s, static_cast<uint16_t>(image.height));
    Add16(s, 1);
    Add16(s, image.bitsPerPixel);
    for (const auto& c : image.colours) {
        s += static_cast<char>(c[2]);
        s += static_cast<char>(c[1]);
        s += static_cast<char>(c[0]);
    }
    return s + rows;
}

// Overwrites in place and never grows the string: at + 1 must lie inside it, and at + 3 for
// PutLe32.
void PutLe16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace testsupport
