// One software frame of a busy scene at 1024 x 768 beside memset of the same frame: the
// generated airfield theater from the eye to the horizon, 80 aircraft within sight and 40
// sprite effects. Every run checks what the frame drew (the blocks, aircraft and effects
// handed to their drawers) and aborts otherwise.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/busy_scene.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;

BusyScene& Scene() {
    static BusyScene s(kWidth, kHeight);
    return s;
}

void BM_BusySceneFrame(benchmark::State& state) {
    BusyScene& s = Scene();
    for (auto _ : state) {
        s.Frame();
        benchmark::DoNotOptimize(s.rig->pixels().data());
    }
    BusyScene::CheckFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_MemsetFrame(benchmark::State& state) {
    BusyScene& s = Scene();
    std::vector<uint8_t>& pixels = s.rig->pixels();
    uint8_t v = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), v++, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    BenchCheck(pixels[pixels.size() / 2] == uint8_t(v - 1), "the frame filled");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemsetFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
