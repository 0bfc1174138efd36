/*
 * Writes and reads PNG pictures. Palette images are encoded by hand into a byte vector, with the
 * pixels stored uncompressed, and WriteIndexedPng puts that vector in a file. Colour pictures go
 * through cairo surfaces in both directions, as 32-bit pixels whose top byte is cleared. Strides
 * are in bytes throughout, also where the pixels are 32-bit values.
 */
#include "platform/gfx/art/png_file.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace gfx {

namespace {

// Entry n is what eight shift steps make of byte n, using the bit-reversed CRC-32 polynomial; the
// table lets Chunk advance its checksum a byte at a time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG wants its numbers: 0x01020304 is appended as 01 02 03
    // 04.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length field, because the checksum covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    Put32(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int32_t width, int32_t height,
                                      int32_t stride, const Palette& palette) {
    // The empty result is the failure signal that WriteIndexedPng tests for. The upper limit also
    // keeps width + 1 below from overflowing.
    if (!pixels || width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) return {};
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(width));
    Put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, filter 0, no interlace
    Chunk(out, "IHDR", ihdr);
    std::vector<uint8_t> plte;
    for (int i = 0; i < Palette::kSize; ++i) {
        const PaletteEntry& e = palette.Entry(i);
        plte.insert(plte.end(), {e.red, e.green, e.blue});
    }
    Chunk(out, "PLTE", plte);

    // The image data: each row a filter byte 0 and its pixels, in stored deflate blocks.
    std::vector<uint8_t> raw;
    // One extra byte a row for the filter: a 3 by 2 picture takes 8 bytes.
    raw.reserve(size_t(width + 1) * height);
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels + size_t(y) * stride;
        raw.insert(raw.end(), row, row + width);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block holds at most 65535 bytes. With 70000 raw bytes the first block takes
        // 65535 and is flagged 0, the second takes 4465 and is flagged 1 as the last.
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length, low byte first, then its complement, which decoders compare with it; 65535
        // gives FF FF 00 00.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    // The Adler-32 sum that ends a zlib stream. It runs over the raw rows with their filter bytes,
    // not over the block headers.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int32_t width,
                     int32_t height, int32_t stride, const Palette& palette) {
    const std::vector<uint8_t> bytes = EncodeIndexedPng(pixels, width, height, stride, palette);
    if (bytes.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed first so that this happens after a short write too; a failed close counts
    // as failure because buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}

bool WriteRgbPng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride) {
    if (!pixels || width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    bool ok = false;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        unsigned char* data = cairo_image_surface_get_data(s);
        const size_t outStride = static_cast<size_t>(cairo_image_surface_get_stride(s));
        for (int32_t y = 0; y < height; ++y) {
            // Steps through a byte pointer, since adding the stride to a uint32_t pointer would
            // advance four times too far.
            const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                               static_cast<size_t>(y) * static_cast<size_t>(stride));
            auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * outStride);
            for (int32_t x = 0; x < width; ++x) out[x] = in[x] & 0xFFFFFF;
        }
        // Cairo has to be told that the pixels were changed behind its back before it uses the
        // surface again.
        cairo_surface_mark_dirty(s);
        ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(s);
    return ok;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24 &&
        cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
        // Deeper pictures (16 bits a channel) come in a wider format: copied down to 8 bits.
        cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(s),
                                                          cairo_image_surface_get_height(s));
        cairo_t* cr = cairo_create(rgb);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // The wide surface is released before s takes over the copy, so the one destroy at the end
        // fits both paths.
        cairo_surface_destroy(s);
        s = rgb;
    }
    // Asked anew because s may now be the copy, whose creation can fail as well.
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_flush(s);
        const int32_t w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(s));
        // Filled locally and handed over at the end, so a failed read leaves the caller's values
        // alone. Rows are packed here without cairo's padding.
        std::vector<uint32_t> read(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int32_t y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            uint32_t* out = read.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            // Drops the alpha byte without undoing cairo's premultiplication, so half-transparent
            // white reads as a mid grey.
            for (int32_t x = 0; x < w; ++x) out[x] = row[x] & 0xFFFFFF;
        }
        *pixels = std::move(read);
        *width = w;
        *height = h;
    }
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace gfx
