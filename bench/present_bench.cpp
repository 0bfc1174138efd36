// Presentation of a 1024 x 768 8-bit screen: palette conversion into the persistent cairo
// surface, beside a plain copy of the same 32-bit frame as the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_check.h"
#include "platform/gfx/presenter.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

gfx::Surface8 Screen() {
    gfx::Surface8 s(kWidth, kHeight);
    std::mt19937 rng(1024);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
    return s;
}

void BM_Present1024x768(benchmark::State& state) {
    const gfx::Surface8 screen = Screen();
    gfx::Palette palette;
    gfx::Presenter presenter;
    presenter.Resize(kWidth, kHeight);
    int n = 0;
    for (auto _ : state) {
        // A palette change every frame, as during a fade: the colour table is rebuilt too.
        const gfx::PaletteEntry e{static_cast<uint8_t>(n), 0, 0, 0};
        palette.SetEntries(n++ & 255, 1, &e);
        presenter.Present(screen, palette);
        benchmark::DoNotOptimize(presenter.Frame().pixels);
        benchmark::ClobberMemory();
    }
    // Every pixel of the last frame is its screen byte's colour in the last palette.
    const gfx::PresentedFrame frame = presenter.Frame();
    bool same = frame.pixels != nullptr && frame.width == kWidth && frame.height == kHeight;
    for (int y = 0; same && y < kHeight; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(frame.pixels) +
                                                                static_cast<size_t>(y) * frame.stride);
        for (int x = 0; x < kWidth; ++x) {
            const gfx::PaletteEntry& e = palette.Entry(screen.Row(y)[x]);
            const uint32_t want = (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
            if ((row[x] & 0xFFFFFF) != want) {
                same = false;
                break;
            }
        }
    }
    BenchCheck(same, "presented pixels");
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_Present1024x768);

void BM_ReferenceMemcpy1024x768x4(benchmark::State& state) {
    std::vector<uint32_t> from(kWidth * kHeight, 0x123456), to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    BenchCheck(to == from, "copied pixels");
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_ReferenceMemcpy1024x768x4);

}  // namespace

BENCHMARK_MAIN();
