// Every fill routine over a seeded random scene, each compared with a digest recorded from
// the plain per-pixel routines. The faster span loops must give the very same pixels: the
// scene has spans of every length (below, at and far beyond the unrolled groups), texture
// coordinates that run negative and past the edges, zero texels, packed and scattered
// texture rows, power-of-two and odd texture sizes, and perspective weights down to 1/8.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "render/raster.h"
#include "render/tests/raster_fixture.h"

namespace {

using render_test::Canvas;

// A texture whose rows lie one after another with the given pitch, or each in a block of
// its own.
struct TestTexture {
    std::vector<uint8_t> packed;
    std::vector<std::unique_ptr<uint8_t[]>> scattered;
    std::vector<const uint8_t*> rows;
    RasterTexture tex;

    TestTexture(int32_t w, int32_t h, int32_t pitch, bool separateRows, uint32_t seed) : rows(size_t(h)) {
        if (!separateRows) packed.assign(size_t(pitch) * h, 0xEE);
        for (int32_t r = 0; r < h; ++r) {
            uint8_t* row;
            if (separateRows) {
                scattered.emplace_back(new uint8_t[size_t(w)]);
                row = scattered.back().get();
            } else {
                row = packed.data() + size_t(r) * pitch;
            }
            for (int32_t c = 0; c < w; ++c) {
                seed = seed * 1664525u + 1013904223u;
                // About one texel in eight is zero, the transparent or face-colour texel.
                const uint8_t t = uint8_t(seed >> 24);
                row[c] = (t & 7) == 0 ? 0 : t;
            }
            rows[size_t(r)] = row;
        }
        tex = {rows.data(), w, h};
    }
};

uint64_t Digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Lcg {
    uint32_t s;
    int32_t Next(int32_t n) {
        s = s * 1103515245u + 12345u;
        return int32_t((s >> 8) % uint32_t(n));
    }
};

// Draws 40 random triangles of the mode over a 320 x 120 canvas and returns its digest.
uint64_t SceneDigest(int32_t mode, const RasterTexture& tex, uint32_t seed) {
    Canvas c(320, 120, 0x33);
    std::vector<uint8_t> shade(65536), map(256), ramp(256);
    for (int i = 0; i < 65536; ++i) shade[size_t(i)] = uint8_t(i * 7 + (i >> 8) * 13);
    for (int i = 0; i < 256; ++i) map[size_t(i)] = uint8_t(255 - i), ramp[size_t(i)] = uint8_t(i / 2 + 17);
    const uint8_t* table = (mode & 0x400) ? ((mode & 0x040) ? shade.data() : map.data())
                                          : (mode == 0x080 ? map.data() : shade.data());
    Lcg g{seed};
    for (int poly = 0; poly < 40; ++poly) {
        SetDitherOffsets(g.Next(0x10000), g.Next(0x10000));
        const int count = 3;
        PolyVertex vs[12];
        for (int k = 0; k < count; ++k) {
            PolyVertex& p = vs[k];
            p.x = g.Next(400) - 40;
            p.y = g.Next(150) - 15;
            p.shade = g.Next(256 << 16);
            // Texel coordinates from -2 to +3 texture sizes, with random fractions.
            int32_t u = (g.Next(5 * tex.width) - 2 * tex.width) * 65536 + g.Next(65536);
            int32_t v = (g.Next(5 * tex.height) - 2 * tex.height) * 65536 + g.Next(65536);
            if (mode & 0x200) {
                p.q = (1 << 27) + g.Next(7 << 27);
                u = int32_t(int64_t(u) * p.q >> 30);
                v = int32_t(int64_t(v) * p.q >> 30);
            }
            p.u = u;
            p.v = v;
        }
        DrawPolygon(&c.target, vs, count, mode, (g.Next(256) << 16) | g.Next(256), &tex, table, ramp.data());
    }
    SetDitherOffsets(0x8000, 0);
    return Digest(c.pixels);
}

struct TextureCase {
    const char* name;
    int32_t w, h, pitch;
    bool separateRows;
};
constexpr TextureCase kTextures[] = {
    {"64x64 packed", 64, 64, 64, false},
    {"64x32 pitch 128", 64, 32, 128, false},
    {"48x40 packed", 48, 40, 48, false},
    {"32x16 scattered rows", 32, 16, 32, true},
    // More rows than a signed 16-bit row number holds; recorded through the row table.
    {"1x40000 packed", 1, 40000, 1, false},
};

const int32_t kModes[] = {0x040, 0x080, 0x240, 0x280, 0x2C0, 0x300, 0x400, 0x401, 0x402,
                          0x408, 0x410, 0x421, 0x422, 0x450, 0x491, 0x497, 0x600, 0x601,
                          0x610, 0x621, 0x650, 0x680, 0x690, 0x691, 0x697, 0x6A0, 0x6B1};

// Recorded digests, one per mode and texture case (untextured modes ignore the texture).
const std::map<std::pair<int32_t, int>, uint64_t>& Recorded();

TEST(FillDigest, EveryRoutineGivesTheRecordedPixels) {
    const bool print = std::getenv("SKYREN_PRINT_DIGESTS") != nullptr;
    for (int32_t mode : kModes) {
        for (int t = 0; t < int(std::size(kTextures)); ++t) {
            const TextureCase& tc = kTextures[t];
            TestTexture tex(tc.w, tc.h, tc.pitch, tc.separateRows, 77u + uint32_t(t));
            const uint64_t d = SceneDigest(mode, tex.tex, 1000u + uint32_t(mode));
            if (print) {
                std::printf("    {{0x%03X, %d}, 0x%016llXull},\n", mode, t, (unsigned long long)d);
                continue;
            }
            const auto it = Recorded().find({mode, t});
            ASSERT_NE(it, Recorded().end());
            EXPECT_EQ(d, it->second) << "mode " << std::hex << mode << ", texture " << tc.name;
        }
    }
}

const std::map<std::pair<int32_t, int>, uint64_t>& Recorded() {
    static const std::map<std::pair<int32_t, int>, uint64_t> m = {
#include "render/tests/fill_digests.inc"
    };
    return m;
}

}  // namespace
