// The terrain library's hot paths over a generated theater of 64 x 64 smallest tiles:
// a segment probe and a view's render-list build, each beside a reference in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_check.h"
#include "core/terrain.h"
#include "core/world_files.h"
#include "platform/base/files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

struct BlockShape {
    std::vector<int32_t> vertices;
};

namespace {

constexpr int32_t kWorldExp = 14;  // 16384 fine units a side
constexpr int32_t kTileExp = 8;    // 64 x 64 tiles of 256
constexpr int32_t kPerTile = 4;    // placements listed by every tile of every level
constexpr int32_t kDynamic = 200;

class BenchEngine : public TerrainEngine {
public:
    int32_t LoadBlockShape(int32_t, BlockShape** shape) override {
        shapes_.push_back(std::make_unique<BlockShape>());
        const int32_t h = 40;
        for (int32_t x : {-h, h})
            for (int32_t y : {-h, h})
                for (int32_t z : {0, 2 * h}) shapes_.back()->vertices.insert(shapes_.back()->vertices.end(), {x, y, z, 0, 0, 0});
        *shape = shapes_.back().get();
        return 0;
    }
    bool GetShapeGeometry(const BlockShape* shape, ShapeGeometry* out) override {
        out->vertices = shape->vertices.data();
        out->vertexCount = static_cast<int32_t>(shape->vertices.size() / 6);
        out->faces = nullptr;
        out->faceCount = 0;
        return true;
    }

private:
    std::vector<std::unique_ptr<BlockShape>> shapes_;
};

struct Theater {
    testsupport::TempDir dir;
    BenchEngine engine;
    int32_t terrain = -1, view = -1;
    std::vector<TerrainPlacement> placements;  // for the brute-force reference

    Theater() {
        testsupport::BtfFile f;
        f.worldExp = kWorldExp;
        f.tileExp = kTileExp;
        f.blocks = {1, 2, 3, 4};
        std::mt19937 rng(42);
        const int32_t S = 1 << kWorldExp;
        int32_t id = 0;
        for (int32_t level = 0; level <= kWorldExp - kTileExp; ++level) {
            const int32_t side = 1 << (kWorldExp - level), n = 1 << level;
            for (int32_t ty = 0; ty < n; ++ty)
                for (int32_t tx = 0; tx < n; ++tx)
                    for (int32_t k = 0; k < kPerTile; ++k) {
                        testsupport::BtfPlacement p;
                        p.id = id++;
                        p.blockIndex = static_cast<int32_t>(rng() % 4);
                        p.x = S + tx * side + static_cast<int32_t>(rng() % side);
                        p.y = S + ty * side + static_cast<int32_t>(rng() % side);
                        p.z = static_cast<int32_t>(rng() % 3) * 8;
                        p.radius = 60;
                        p.radiusSquared = 3600;
                        p.level = level;
                        f.placements.push_back(p);
                    }
        }
        dir.Write("bench.btf", testsupport::BuildBtf(f));
        std::string root = dir.str();
        SetWorldFileOpener([root](const std::string& name, const char* mode) {
            return std::fopen(platform::ToHostPath(root + "/" + name).c_str(), mode);
        });
        TRNL_SetEngine(&engine);
        TRNL_Init();
        TRNL_OpenTerrain("bench.btf", &terrain, kDynamic, [](DynamicObject**, int32_t) {});
        TRNL_CreateView(&view, terrain);
        TRNL_LoadTerrainBlocks(terrain);
        TerrainRecord* t = TRNL_GetTerrain(terrain);
        for (int32_t i = 0; i < kDynamic; ++i) {
            DynamicObject* d;
            int32_t index;
            TRNL_AllocObject(terrain, &index, &d);
            d->appID = 4;
            d->placement->x = S + static_cast<int32_t>(rng() % S);
            d->placement->y = S + static_cast<int32_t>(rng() % S);
            d->placement->z = 500;
            d->placement->radius = 50;
        }
        placements.assign(t->placements.begin(), t->placements.begin() + t->filePlacementCount);
    }
};

Theater& World() {
    static Theater theater;
    return theater;
}

// Segments of 600 units at random places and headings.
struct Segments {
    std::vector<std::array<int32_t, 6>> s;
    Segments() {
        std::mt19937 rng(7);
        const int32_t S = 1 << kWorldExp;
        for (int i = 0; i < 1024; ++i) {
            int32_t x = S + 400 + static_cast<int32_t>(rng() % (S - 800));
            int32_t y = S + 400 + static_cast<int32_t>(rng() % (S - 800));
            int32_t dx = static_cast<int32_t>(rng() % 600) - 300, dy = static_cast<int32_t>(rng() % 600) - 300;
            s.push_back({x, y, 30, x + dx, y + dy, 10});
        }
    }
};

void BM_ProbeSegment(benchmark::State& state) {
    Theater& w = World();
    Segments segs;
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto& s = segs.s[i++ & 1023];
        TerrainProbeResult r;
        TRNL_ProbeSegment(&r, w.terrain, s[0], s[1], s[2], s[3], s[4], s[5], 0);
        hits += r.count;
        benchmark::DoNotOptimize(std::as_const(r));
        // Hits lie on the segment: no farther from its start than its end is.
        const double dx = s[3] - s[0], dy = s[4] - s[1], dz = s[5] - s[2];
        bool onSegment = r.count >= 0 && r.count <= 4;
        for (int32_t h = 0; onSegment && h < r.count; ++h) {
            onSegment = r.hits[h].distanceSquared <= dx * dx + dy * dy + dz * dz + 1.0;
        }
        BenchCheck(onSegment, "probe hit off the segment");
    }
    state.counters["hits/probe"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProbeSegment);

// Reference: the same integer bounds test over every placement of the theater (no tiles).
void BM_ProbeBruteForceBounds(benchmark::State& state) {
    Theater& w = World();
    Segments segs;
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = segs.s[i++ & 1023];
        int32_t minX = std::min(s[0], s[3]), maxX = std::max(s[0], s[3]);
        int32_t minY = std::min(s[1], s[4]), maxY = std::max(s[1], s[4]), minZ = std::min(s[2], s[5]);
        int32_t near = 0;
        for (const TerrainPlacement& p : w.placements) {
            int32_t r = p.radius;
            near += !(p.z + r < minZ || p.x + r < minX || p.x - r > maxX || p.y + r < minY || p.y - r > maxY);
        }
        benchmark::DoNotOptimize(near);
    }
    state.counters["placements"] = static_cast<double>(w.placements.size());
}
BENCHMARK(BM_ProbeBruteForceBounds);

// A full rebuild every frame: walk the tiles, merge, sort.
void BM_RenderListBuild(benchmark::State& state) {
    Theater& w = World();
    const int32_t S = 1 << kWorldExp;
    std::mt19937 rng(3);
    int64_t entries = 0;
    TerrainRenderList list;
    for (auto _ : state) {
        TRNL_ResetView(w.view);
        TRNL_UpdateView(w.view, S + static_cast<int32_t>(rng() % S), S + static_cast<int32_t>(rng() % S), 800, 0);
        list = TerrainRenderList{};
        TRNL_GetSortedRenderList(w.view, &list);
        entries += list.count;
        benchmark::DoNotOptimize(std::as_const(list));
    }
    // Something is always in sight from 800 up, and the last list runs from far to near.
    bool sorted = list.count > 0 && list.list != nullptr;
    for (int32_t i = 1; sorted && i < list.count; ++i) {
        sorted = list.list[i - 1]->sortKey >= list.list[i]->sortKey;
    }
    BenchCheck(sorted, "render list empty or out of order");
    state.counters["entries"] = static_cast<double>(entries) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderListBuild);

// Reference: copying the same number of render entries and sorting as many float keys.
void BM_RenderListReferenceCopySort(benchmark::State& state) {
    Theater& w = World();
    TerrainRenderList list;
    TRNL_ResetView(w.view);
    TRNL_UpdateView(w.view, 1 << kWorldExp, 1 << kWorldExp, 800, 0);
    TRNL_GetSortedRenderList(w.view, &list);
    const size_t n = static_cast<size_t>(list.count);
    std::vector<TerrainRenderEntry> src(n), dst(n);
    std::vector<float> keys(n);
    std::mt19937 rng(3);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n * sizeof(TerrainRenderEntry));
        for (auto& k : keys) k = static_cast<float>(rng() & 0xFFFF);
        std::sort(keys.begin(), keys.end(), std::greater<float>());
        benchmark::DoNotOptimize(dst.data());
        benchmark::DoNotOptimize(keys.data());
    }
    BenchCheck(n > 0 && std::is_sorted(keys.begin(), keys.end(), std::greater<float>()), "sorted keys");
    state.counters["entries"] = static_cast<double>(n);
}
BENCHMARK(BM_RenderListReferenceCopySort);

}  // namespace

BENCHMARK_MAIN();
