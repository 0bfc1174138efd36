// One briefing map of the sample theater "terhteur" at the pane's size (400 x 300: the
// terrain from above, the sites with their labels, a route) beside one software frame of the
// out-the-window view of the same theater at the same size. Every run checks that the map
// drew its sites and the frame its blocks, and aborts otherwise.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_check.h"
#include "mappane/briefing_map.h"
#include "render/scene_view.h"
#include "testsupport/scene_rig.h"
#include "world/world_objects.h"

namespace {

struct SampleTheater {
    testsupport::SceneRig rig{std::string(SKYREN_WORLD_DIR) + "/SUPPORT", "terhteur.btf", 400, 300};
    std::vector<MapSite> sites;
    BriefingMapModel model;
    std::vector<uint8_t> pixels;
    SampleTheater() {
        BenchCheck(rig.loaded(), "the sample theater loads");
        BenchCheck(ODT_Load("terhteur.odt", 0) == 1, "its object data loads");
        sites = BuildMapSites(true);
        BenchCheck(!sites.empty(), "the theater has sites");
        model.SetView(FineToFlightUnits(sites[0].x), FineToFlightUnits(sites[0].y), kBriefingMapInitialScale);
        pixels.resize(size_t(model.width() * model.height()));
        rig.SetEye(sites[0].x, sites[0].y - 40000, 3000, 0, -30);
    }
};

SampleTheater& Theater() {
    static SampleTheater t;
    return t;
}

void BM_BriefingMapRender(benchmark::State& state) {
    SampleTheater& t = Theater();
    BriefingMapStyle style;
    for (auto _ : state) {
        const int32_t drawn = RenderBriefingMap(t.model, t.sites, style, nullptr, t.pixels.data());
        BenchCheck(drawn > 0, "the map draws its sites");
        benchmark::DoNotOptimize(t.pixels.data());
    }
}
BENCHMARK(BM_BriefingMapRender)->Unit(benchmark::kMicrosecond);

void BM_OutsideFrameSameSize(benchmark::State& state) {
    SampleTheater& t = Theater();
    for (auto _ : state) {
        OutsideViewFrame f;
        f.now = 1000;
        f.renderFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000;
        t.rig.Render(f);
        BenchCheck(g_SceneStats.blocksDrawn > 0, "the frame draws blocks");
        benchmark::DoNotOptimize(t.rig.pixels().data());
    }
}
BENCHMARK(BM_OutsideFrameSameSize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
