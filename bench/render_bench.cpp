// Fill rate of the software rasterizer: a full surface drawn as two triangles in the flat,
// dithered Gouraud, affine textured and perspective textured modes, each beside memset of
// the same bytes, at 640 x 480 and 1024 x 768. Every run checks that every pixel was drawn
// with a value its mode can give and that the picture's digest is the one recorded from the
// plain per-pixel fill loops, and aborts otherwise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/raster.h"

namespace {

struct Surface {
    std::vector<uint8_t> pixels;
    RasterBitmap bitmap;
    RenderTarget target;
    Surface(int32_t w, int32_t h) : pixels(size_t(w) * h, 0) {
        bitmap = {pixels.data(), w - 1, h - 1};
        target = {&bitmap, 0, 0, w - 1, h - 1};
    }
};

// A 64 x 64 texture of values 16..239, never 0.
struct Texture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64);
    std::vector<const uint8_t*> rows = std::vector<const uint8_t*>(64);
    RasterTexture tex;
    Texture() {
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < 64; ++c) texels[size_t(r * 64 + c)] = uint8_t(16 + (c * 7 + r * 3) % 224);
            rows[size_t(r)] = &texels[size_t(r * 64)];
        }
        tex = {rows.data(), 64, 64};
    }
};

enum Kind { kFlat, kDithered, kAffine, kPerspective };

int32_t ModeOf(Kind k) {
    switch (k) {
        case kFlat: return 0x280;
        case kDithered: return 0x300;
        case kAffine: return 0x410;
        case kPerspective: return 0x610;
    }
    return 0;
}

// The two triangles covering a w x h surface; shade runs 16..240 across, texture
// coordinates repeat the texture every 64 pixels (perspective with a q falling to 1/4).
void Triangles(Kind k, int32_t w, int32_t h, PolyVertex (&a)[7], PolyVertex (&b)[7]) {
    auto V = [&](int32_t x, int32_t y) {
        PolyVertex p;
        p.x = x;
        p.y = y;
        p.shade = (16 << 16) + int32_t(int64_t(224 << 16) * x / w);
        const int32_t u = x << 16, v = y << 16;
        if (k == kPerspective) {
            p.q = (1 << 30) - int32_t(int64_t(3 << 28) * y / h);
            p.u = int32_t(int64_t(u) * p.q >> 30);
            p.v = int32_t(int64_t(v) * p.q >> 30);
        } else {
            p.u = u;
            p.v = v;
        }
        return p;
    };
    a[0] = V(0, 0), a[1] = V(w - 1, 0), a[2] = V(w - 1, h - 1);
    b[0] = V(0, 0), b[1] = V(w - 1, h - 1), b[2] = V(0, h - 1);
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "render_bench: %s\n", what);
        std::abort();
    }
}

uint64_t Digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The digest of each kind's picture at 640 x 480 and at 1024 x 768.
uint64_t RecordedDigest(Kind k, int32_t w) {
    static const uint64_t kDigests[4][2] = {
        {0xC7DC89C4424D8383ull, 0x62C899E684BD0383ull},  // flat
        {0x42E1D51E099F46C0ull, 0xAE93CBB94E85CBEBull},  // dithered
        {0x9487DF7C96297619ull, 0x404E0458801628ABull},  // affine
        {0xCCEBF37D07AD1C21ull, 0x78481DEFA3A7434Full},  // perspective
    };
    return kDigests[k][w == 640 ? 0 : 1];
}

void BM_Fill(benchmark::State& state, Kind kind) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    Surface s(w, h);
    Texture tex;
    const int32_t mode = ModeOf(kind);
    for (auto _ : state) {
        PolyVertex a[7], b[7];
        Triangles(kind, w, h, a, b);
        const int ra = DrawPolygon(&s.target, a, 3, mode, 0x5A << 16, &tex.tex, nullptr, nullptr);
        const int rb = DrawPolygon(&s.target, b, 3, mode, 0x5A << 16, &tex.tex, nullptr, nullptr);
        Check(ra == 0 && rb == 0, "a triangle was not drawn");
        benchmark::DoNotOptimize(s.pixels.data());
        benchmark::ClobberMemory();
    }
    // Every pixel drawn, with a value the mode gives.
    for (uint8_t p : s.pixels) {
        if (kind == kFlat) Check(p == 0x5A, "flat fill left a wrong pixel");
        else Check(p >= 16 && p <= 240, "a pixel was left undrawn or got a wrong value");
    }
    if (std::getenv("SKYREN_PRINT_DIGESTS"))
        std::printf("digest %d %d 0x%016llXull\n", int(kind), w, (unsigned long long)Digest(s.pixels));
    else
        Check(Digest(s.pixels) == RecordedDigest(kind, w), "the picture differs from the recorded one");
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h);
}

void BM_ReferenceMemset(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    std::vector<uint8_t> pixels(size_t(w) * h);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    Check(pixels.front() == value && pixels.back() == value, "memset");
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480});
    b->Args({1024, 768});
}

BENCHMARK(BM_ReferenceMemset)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Fill, Flat, kFlat)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Fill, Dithered, kDithered)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Fill, Affine, kAffine)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Fill, Perspective, kPerspective)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
