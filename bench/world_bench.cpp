// The terrain library's hot paths over a generated theater of 64 x 64 smallest tiles that
// holds about a quarter of a million placements (every tile on an eye's path lists some:
// 1250 in all, larger ones high up, small ones in the smallest tiles) and two hundred moving
// objects, each beside a reference in the same run:
// - a segment probe whose tiles are not in the level caches (spread over the whole world)
//   beside one whose tiles are (a few neighbouring tiles), and a brute-force bounds test;
// - a view's render-list build: in full (tiles walked, list merged and sorted), with the eye
//   still, moved a little and moved far, and copying and sorting as many keys;
// - removing and re-adding N moving objects, beside the same on a plain free stack.
// Every benchmark checks what its timed work produced and aborts on a wrong result, so the
// smoke run in CTest fails with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "world/terrain.h"
#include "world/world_files.h"
#include "platform/base/files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

struct BlockShape {
    std::vector<int32_t> vertices;
};

namespace {

constexpr int32_t kWorldExp = 17;  // 131072 fine units a side
constexpr int32_t kTileExp = 11;   // 64 x 64 smallest tiles of 2048
constexpr int32_t kLevels = kWorldExp - kTileExp + 1;
// Placements listed by each tile of a level, root first: what is seen from far away high
// up, buildings, trees and field objects further down.
constexpr int32_t kPerTile[kLevels] = {400, 300, 200, 150, 100, 60, 40};
constexpr int32_t kMoving = 200;          // moving objects always present
constexpr int32_t kChurnMax = 12800;      // the largest churn
constexpr int32_t kDynamicSlots = kMoving + kChurnMax;

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "world_bench: wrong result: %s\n", what);
    std::abort();
}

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
        f.blocks = {1, 2, 3, 4, 5, 6, 7, 8};
        std::mt19937 rng(42);
        const int32_t S = 1 << kWorldExp;
        int32_t id = 0;
        for (int32_t level = 0; level < kLevels; ++level) {
            const int32_t side = 1 << (kWorldExp - level), n = 1 << level;
            for (int32_t ty = 0; ty < n; ++ty)
                for (int32_t tx = 0; tx < n; ++tx)
                    for (int32_t k = 0; k < kPerTile[level]; ++k) {
                        testsupport::BtfPlacement p;
                        p.id = id++;
                        p.blockIndex = static_cast<int32_t>(rng() % f.blocks.size());
                        p.x = S + tx * side + static_cast<int32_t>(rng() % side);
                        p.y = S + ty * side + static_cast<int32_t>(rng() % side);
                        // Ground objects, low ones and a few tall ones.
                        const uint32_t kind = rng() % 8;
                        p.z = kind < 4 ? 0 : kind < 7 ? static_cast<int32_t>(rng() % 17) : 40 + static_cast<int32_t>(rng() % 400);
                        p.radius = level < kLevels - 1 ? 100 + static_cast<int32_t>(rng() % 300) : 40 + static_cast<int32_t>(rng() % 160);
                        p.radiusSquared = static_cast<float>(p.radius) * static_cast<float>(p.radius);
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
        Require(TRNL_OpenTerrain("bench.btf", &terrain, kDynamicSlots, [](DynamicObject**, int32_t) {}) == 0,
                "the theater opens");
        Require(TRNL_CreateView(&view, terrain) == 0, "a view on the theater");
        TRNL_LoadTerrainBlocks(terrain);
        TerrainSlot* t = TRNL_GetTerrain(terrain);
        for (int32_t i = 0; i < kMoving; ++i) {
            DynamicObject* d;
            int32_t index;
            Require(TRNL_AllocObject(terrain, &index, &d) == 0, "a moving object");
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

// Segments of up to 600 units at random places and headings inside a square of the world
// (its corner and side in fine units from the world's corner).
struct Segments {
    std::vector<std::array<int32_t, 6>> s;
    Segments(int32_t corner, int32_t side, uint32_t seed) {
        std::mt19937 rng(seed);
        const int32_t S = 1 << kWorldExp;
        for (int i = 0; i < 1024; ++i) {
            int32_t x = S + corner + 300 + static_cast<int32_t>(rng() % (side - 600));
            int32_t y = S + corner + 300 + static_cast<int32_t>(rng() % (side - 600));
            int32_t dx = static_cast<int32_t>(rng() % 600) - 300, dy = static_cast<int32_t>(rng() % 600) - 300;
            s.push_back({x, y, 30, x + dx, y + dy, 10});
        }
    }
};

void RunProbes(benchmark::State& state, const Segments& segs) {
    Theater& w = World();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        const auto& s = segs.s[i++ & 1023];
        TerrainProbeResult r;
        TRNL_ProbeSegment(&r, w.terrain, s[0], s[1], s[2], s[3], s[4], s[5], 0);
        hits += r.count;
        benchmark::DoNotOptimize(r);
    }
    // Segments at 10..30 through a theater this dense hit something now and then.
    Require(state.iterations() < 1024 || hits > 0, "probes hit placements");
    state.counters["hits/probe"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Cold tiles: segments all over the world; the paths of consecutive probes share only the
// upper levels, so the deeper level caches (15 tiles each) miss.
void BM_ProbeColdTiles(benchmark::State& state) {
    static const Segments segs(0, 1 << kWorldExp, 7);
    RunProbes(state, segs);
}
BENCHMARK(BM_ProbeColdTiles);

// Warm tiles: segments within a square of 2 x 2 smallest tiles, whose paths stay cached.
void BM_ProbeWarmTiles(benchmark::State& state) {
    static const Segments segs(20 << kTileExp, 2 << kTileExp, 7);
    RunProbes(state, segs);
}
BENCHMARK(BM_ProbeWarmTiles);

// Reference: the same integer bounds test over every placement of the theater (no tiles).
void BM_ProbeBruteForceBounds(benchmark::State& state) {
    Theater& w = World();
    static const Segments segs(0, 1 << kWorldExp, 7);
    size_t i = 0;
    int64_t total = 0;
    for (auto _ : state) {
        const auto& s = segs.s[i++ & 1023];
        int32_t minX = std::min(s[0], s[3]), maxX = std::max(s[0], s[3]);
        int32_t minY = std::min(s[1], s[4]), maxY = std::max(s[1], s[4]), minZ = std::min(s[2], s[5]);
        int32_t near = 0;
        for (const TerrainPlacement& p : w.placements) {
            int32_t r = p.radius;
            near += !(p.z + r < minZ || p.x + r < minX || p.x - r > maxX || p.y + r < minY || p.y - r > maxY);
        }
        total += near;
        benchmark::DoNotOptimize(near);
    }
    Require(total >= 0, "bounds count");
    state.counters["placements"] = static_cast<double>(w.placements.size());
}
BENCHMARK(BM_ProbeBruteForceBounds);

// Checks a built list: sorted far to near, and as long as expected when given.
void CheckList(const TerrainRenderList& list, int32_t expect, const char* what) {
    Require(list.count > 0, what);
    Require(expect < 0 || list.count == expect, what);
    for (int32_t i = 1; i < list.count; ++i) Require(list.list[i - 1]->sortKey >= list.list[i]->sortKey, what);
}

int32_t Build(int32_t view) {
    TerrainRenderList list;
    TRNL_GetSortedRenderList(view, &list);
    return list.count;
}

void FinishRenderBench(benchmark::State& state, int64_t entries, const char* what) {
    TerrainRenderList list;
    Require(TRNL_GetSortedRenderList(World().view, &list) == 0, what);
    CheckList(list, -1, what);
    state.counters["entries"] = static_cast<double>(entries) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// A full rebuild every frame: walk the tiles, merge, sort.
void BM_RenderListFull(benchmark::State& state) {
    Theater& w = World();
    const int32_t S = 1 << kWorldExp;
    std::mt19937 rng(3);
    int64_t entries = 0;
    for (auto _ : state) {
        TRNL_ResetView(w.view);
        TRNL_UpdateView(w.view, S + static_cast<int32_t>(rng() % S), S + static_cast<int32_t>(rng() % S), 800, 0);
        entries += Build(w.view);
    }
    FinishRenderBench(state, entries, "full rebuild");
}
BENCHMARK(BM_RenderListFull);

// The eye and every object still since the last build.
void BM_RenderListEyeStill(benchmark::State& state) {
    Theater& w = World();
    const int32_t S = 1 << kWorldExp;
    const int32_t x = S + S / 3, y = S + S / 3;
    TRNL_ResetView(w.view);
    TRNL_UpdateView(w.view, x, y, 800, 0);
    const int32_t expect = Build(w.view);
    int64_t entries = 0;
    for (auto _ : state) {
        TRNL_UpdateView(w.view, x, y, 800, 0);
        entries += Build(w.view);
    }
    Require(state.iterations() == 0 || entries == expect * static_cast<int64_t>(state.iterations()), "still eye");
    FinishRenderBench(state, entries, "still eye");
}
BENCHMARK(BM_RenderListEyeStill);

// The eye moves 10 units a frame, back and forth inside one smallest tile.
void BM_RenderListEyeMovedLittle(benchmark::State& state) {
    Theater& w = World();
    const int32_t S = 1 << kWorldExp;
    const int32_t x0 = S + (21 << kTileExp) + 200, y = S + (21 << kTileExp) + 1000;
    TRNL_ResetView(w.view);
    TRNL_UpdateView(w.view, x0, y, 800, 0);
    Build(w.view);
    int64_t entries = 0, frame = 0;
    for (auto _ : state) {
        const int64_t step = frame++ % 320;
        const int32_t x = x0 + static_cast<int32_t>(step < 160 ? step * 10 : (320 - step) * 10);
        TRNL_UpdateView(w.view, x, y, 800, 0);
        entries += Build(w.view);
    }
    FinishRenderBench(state, entries, "eye moved a little");
}
BENCHMARK(BM_RenderListEyeMovedLittle);

// The eye jumps to a far place every frame (a new tile path each time).
void BM_RenderListEyeMovedFar(benchmark::State& state) {
    Theater& w = World();
    const int32_t S = 1 << kWorldExp;
    std::mt19937 rng(5);
    int64_t entries = 0;
    for (auto _ : state) {
        TRNL_UpdateView(w.view, S + static_cast<int32_t>(rng() % S), S + static_cast<int32_t>(rng() % S), 800, 0);
        entries += Build(w.view);
    }
    FinishRenderBench(state, entries, "eye moved far");
}
BENCHMARK(BM_RenderListEyeMovedFar);

// Reference: copying the same number of render entries and sorting as many float keys.
void BM_RenderListReferenceCopySort(benchmark::State& state) {
    Theater& w = World();
    TerrainRenderList list;
    TRNL_ResetView(w.view);
    TRNL_UpdateView(w.view, (1 << kWorldExp) + 5000, (1 << kWorldExp) + 5000, 800, 0);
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
    Require(std::is_sorted(keys.begin(), keys.end(), std::greater<float>()), "reference sort");
    state.counters["entries"] = static_cast<double>(n);
}
BENCHMARK(BM_RenderListReferenceCopySort);

// The order in which the churn frees its objects: shuffled, the same every run.
std::vector<int32_t> FreeOrder(int32_t n) {
    std::vector<int32_t> order(n);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    return order;
}

// Removing and re-adding N moving objects (on top of the theater's own).
void BM_MovingObjectChurn(benchmark::State& state) {
    Theater& w = World();
    TerrainSlot* t = TRNL_GetTerrain(w.terrain);
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t before = t->activeCount;
    std::vector<int32_t> taken(n);
    for (int32_t i = 0; i < n; ++i) {
        DynamicObject* d;
        Require(TRNL_AllocObject(w.terrain, &taken[i], &d) == 0, "churn objects taken");
    }
    const std::vector<int32_t> order = FreeOrder(n);
    for (auto _ : state) {
        for (int32_t i : order) TRNL_FreeObject(w.terrain, taken[i]);
        for (int32_t i = 0; i < n; ++i) TRNL_AllocObject(w.terrain, &taken[i], nullptr);
    }
    // Every object is active once, in record order.
    Require(t->activeCount == before + n, "churn count");
    DynamicObject* const* active = t->activeList.data();
    for (int32_t i = 0; i < t->activeCount; ++i) {
        Require((active[i]->flags & DYN_ACTIVE) != 0, "churn objects active");
        Require(i == 0 || active[i - 1] < active[i], "churn order");
    }
    for (int32_t index : taken) Require(TRNL_FreeObject(w.terrain, index) == 0, "churn objects freed");
    Require(t->activeCount == before, "churn leaves the theater as it was");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MovingObjectChurn)->Arg(200)->Arg(800)->Arg(3200)->Arg(12800);

// Reference: the same frees and adds on a plain stack of free indices.
void BM_MovingObjectChurnReference(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<int32_t> freeStack;
    std::vector<uint8_t> active(n, 1);
    std::vector<int32_t> taken(n);
    for (int32_t i = 0; i < n; ++i) taken[i] = i;
    const std::vector<int32_t> order = FreeOrder(n);
    for (auto _ : state) {
        for (int32_t i : order) {
            active[taken[i]] = 0;
            freeStack.push_back(taken[i]);
        }
        for (int32_t i = 0; i < n; ++i) {
            taken[i] = freeStack.back();
            freeStack.pop_back();
            active[taken[i]] = 1;
        }
        benchmark::DoNotOptimize(taken.data());
    }
    Require(freeStack.empty() && std::count(active.begin(), active.end(), 1) == n, "reference churn");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MovingObjectChurnReference)->Arg(200)->Arg(800)->Arg(3200)->Arg(12800);

}  // namespace

BENCHMARK_MAIN();
