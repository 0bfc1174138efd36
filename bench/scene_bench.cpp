// One software frame of a busy scene at 1024 x 768 beside memset of the same frame: the
// generated airfield theater from the eye to the horizon, 80 aircraft within sight and 40
// sprite effects. Every run checks what the frame drew (the blocks, aircraft and effects
// handed to their drawers) and aborts otherwise.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_check.h"
#include "render/scene_view.h"
#include "render/visual_effects.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int32_t kAircraft = 80, kEffects = 40;
constexpr uint32_t kFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000;

struct BusyScene {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::SceneRig> rig;
    uint32_t now = 10000;
    BusyScene() {
        testsupport::WriteAirfieldTheater(dir.str());
        rig = std::make_unique<testsupport::SceneRig>(dir.str(), testsupport::kAirfieldTerrain, kWidth, kHeight,
                                                      std::vector<std::string>{SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
        BenchCheck(rig->loaded(), "the airfield theater loads");
        const int32_t x = testsupport::kAirfieldX, y = testsupport::kAirfieldY - 40000, z = 6000;
        rig->SetEye(x, y, z, 0, -30);
        // A swarm ahead: 8 rows of 10, 1500 to 12000 units away, spread across the view.
        for (int32_t k = 0; k < kAircraft; ++k) {
            ShapeDrawObject o;
            o.shapeType = k % 3 == 0 ? 5 : 2;
            const int32_t row = k / 10, col = k % 10;
            o.y = y + 1500 + row * 1400;
            o.x = x + (col - 5) * (300 + row * 120);
            o.z = z + ((k * 37) % 9 - 4) * (60 + row * 20);
            o.heading = int16_t((k * 450) % 3600);
            o.roll = int16_t(((k * 13) % 7 - 3) * 100);
            o.size = 20;
            BenchCheck(rig->AddAircraft(o) >= 0, "an aircraft object");
        }
        for (int32_t k = 0; k < kEffects; ++k)
            SpawnEffectAnimation((x + ((k * 53) % 21 - 10) * 400) >> 4, (y + 2000 + (k % 8) * 1200) >> 4,
                                 (z + ((k * 29) % 7 - 3) * 150) >> 4, 40 + (k % 5) * 10, k % 2 ? 0 : 3, 6000, now - 5);
    }
    void Frame() {
        OutsideViewFrame f;
        f.now = now;
        f.renderFlags = kFlags;
        rig->Render(f);
    }
};

BusyScene& Scene() {
    static BusyScene s;
    return s;
}

void BM_BusySceneFrame(benchmark::State& state) {
    BusyScene& s = Scene();
    for (auto _ : state) {
        s.Frame();
        benchmark::DoNotOptimize(s.rig->pixels().data());
    }
    BenchCheck(g_SceneStats.blocksDrawn > 100, "the terrain to the horizon");
    BenchCheck(g_SceneStats.objectsDrawn >= kAircraft + kEffects / 2, "the aircraft and effects in sight");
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
