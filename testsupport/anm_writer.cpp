/*
 * Serialises an AnmFile to bytes: a fixed little-endian header, a palette padded to the colour
 * count the header implies, then the atlas bytes as given.
 */
#include "testsupport/anm_writer.h"

namespace testsupport {

std::string BuildAnm(const AnmFile& f) {
    std::string out;
    auto put16 = [&](int32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(char((uint32_t(v) >> (8 * k)) & 0xFF));
    };
    out.push_back(char(f.version));
    put16(f.atlasWidth);
    put16(f.atlasHeight);
    put16(f.frameWidth);
    put16(f.frameHeight);
    put16(f.duration);
    out.push_back(0);
    const size_t colours = f.palette.size() / 3;
    // The count has a single byte, so 256 colours are written as 0. An empty palette also gives 0
    // and is padded below to 768 zero bytes.
    out.push_back(char(colours >= 256 ? 0 : colours));
    put32(0);
    put32(f.dataSizeOverride >= 0 ? f.dataSizeOverride : int32_t(f.atlas.size()));
    out.append(12, '\0');
    std::vector<uint8_t> palette = f.palette;
    palette.resize(3 * (colours == 0 || colours >= 256 ? 256 : colours), 0);
    out.append(palette.begin(), palette.end());
    out.append(f.atlas.begin(), f.atlas.end());
    return out;
}

}  // namespace testsupport
