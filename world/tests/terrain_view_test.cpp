#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/game_random.h"
#include "world/tests/world_fixture.h"

using testsupport::BtfFile;
using testsupport::BtfPlacement;

namespace {

int g_callbackRuns = 0;
void CountingCallback(DynamicObject** active, int32_t count) {
    ++g_callbackRuns;
    for (int32_t i = 0; i < count; ++i)
        if (active[i]->flags & DYN_WORLD_RESET) active[i]->flags |= DYN_FREE_ME;
}

BtfPlacement At(int32_t id, int32_t x, int32_t y, int32_t z, int32_t radius, int32_t level = -1) {
    BtfPlacement p;
    p.id = id;
    p.x = x;
    p.y = y;
    p.z = z;
    p.radius = radius;
    p.radiusSquared = static_cast<float>(radius) * radius;
    p.level = level;
    return p;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRNL_SetEngine(&engine);
        ASSERT_EQ(TRNL_Init(), 0);
        g_callbackRuns = 0;
    }
    void TearDown() override {
        TRNL_Shutdown();
        TRNL_SetEngine(nullptr);
    }
    void Open(const BtfFile& f, int32_t slots = 16) {
        files.Write("v.btf", testsupport::BuildBtf(f));
        ASSERT_EQ(TRNL_OpenTerrain("v.btf", &terrain, slots, slots ? CountingCallback : nullptr), 0);
        ASSERT_EQ(TRNL_CreateView(&view, terrain), 0);
    }
    std::vector<TerrainRenderEntry*> Render() {
        TerrainRenderList list;
        EXPECT_EQ(TRNL_GetSortedRenderList(view, &list), 0);
        return std::vector<TerrainRenderEntry*>(list.list, list.list + list.count);
    }
    worldtest::FakeEngine engine;
    worldtest::WorldFiles files;
    int32_t terrain = -1, view = -1;
};

TEST_F(ViewTest, SortKeysByHeight) {
    BtfFile f = worldtest::SmallTerrain();
    f.placements = {At(1, 5100, 5000, 0, 40), At(2, 5000, 5200, 10, 40, 0), At(3, 4900, 5000, 17, 40)};
    Open(f);
    ASSERT_EQ(TRNL_UpdateView(view, 5000, 5000, 100, 0), 0);
    EXPECT_EQ(TRNL_GetView(view)->tileEntryCount, 3);
    auto list = Render();
    ASSERT_EQ(list.size(), 3u);
    struct Want { int32_t id; float key; } want[] = {
        {2, 10 * 10 + 210 * 210 + 90 * 90},    // z 10: a quarter of the radius
        {1, 140 * 140 + 40 * 40 + 100 * 100},  // z 0: the whole radius
        {3, 100 * 100 + 83 * 83},              // z 17: the plain 3D distance
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->placement->id, want[i].id);
        EXPECT_FLOAT_EQ(list[i]->sortKey, want[i].key);
    }
    EXPECT_DOUBLE_EQ(list[2]->distance3D, 100 * 100 + 83 * 83);
}

TEST_F(ViewTest, FarObjectsDroppedFollowersKept) {
    BtfFile f = worldtest::SmallTerrain();
    f.placements = {At(1, 5000, 5010, 5, 10), At(2, 5000, 5500, 5, 10, 0), At(3, 5000, 5600, 0, 10, 0)};
    Open(f);
    engine.viewDistance = 200.0f * 200.0f;
    DynamicObject* follower;
    DynamicObject* drift;
    int32_t i1, i2;
    ASSERT_EQ(TRNL_AllocObject(terrain, &i1, &follower), 0);
    ASSERT_EQ(TRNL_AllocObject(terrain, &i2, &drift), 0);
    follower->appID = DYN_FOLLOWER;
    *follower->placement = TerrainPlacement{-10001, -1, 5000, 5900, 500, 0, 10, 100};
    drift->appID = DYN_DRIFT;
    *drift->placement = TerrainPlacement{-1, -1, 5000, 5800, 500, 0, 10, 100};
    ASSERT_EQ(TRNL_UpdateView(view, 5000, 5000, 0, 0), 0);
    auto list = Render();
    std::vector<int32_t> ids;
    for (auto* e : list) ids.push_back(e->placement->id);
    std::sort(ids.begin(), ids.end());
    // Placement 2 (above ground, far) and the far drift object go; ground-level 3 and the
    // follower stay.
    EXPECT_EQ(ids, (std::vector<int32_t>{-10001, 1, 3}));
    EXPECT_EQ(g_callbackRuns, 1);
    EXPECT_EQ(list.front()->placement->id, -10001);
    EXPECT_EQ(list.front()->flags & 1, 1u);
}

TEST_F(ViewTest, EyeOutsideTheWorldIsMappedTowardTheCentre) {
    BtfFile f = worldtest::SmallTerrain();
    Open(f);
    int32_t x, y, z;
    trnl::MapIntoWorld(TRNL_GetTerrain(terrain), 0, 0, 0, &x, &y, &z);
    EXPECT_EQ(x, 4097);
    EXPECT_EQ(y, 4097);
    trnl::MapIntoWorld(TRNL_GetTerrain(terrain), 5000, 5001, 7, &x, &y, &z);
    EXPECT_EQ(x, 5000);
    EXPECT_EQ(y, 5001);
    EXPECT_EQ(z, 7);
}

TEST_F(ViewTest, WalkOnlyWhenTheEyeCrossesATile) {
    BtfFile f = worldtest::SmallTerrain();
    f.placements = {At(1, 4100, 4100, 0, 10), At(2, 8000, 8000, 0, 10)};
    Open(f);
    ASSERT_EQ(TRNL_UpdateView(view, 4100, 4100, 0, 0), 0);
    EXPECT_EQ(TRNL_GetView(view)->tileEntryCount, 1);
    EXPECT_EQ(Render()[0]->placement->id, 1);
    ASSERT_EQ(TRNL_UpdateView(view, 4150, 4100, 0, 0), 0);  // same tile: no walk
    EXPECT_EQ(Render()[0]->placement->id, 1);
    ASSERT_EQ(TRNL_UpdateView(view, 8000, 8000, 0, 0), 0);
    EXPECT_EQ(Render()[0]->placement->id, 2);
    EXPECT_EQ(TRNL_ResetView(view), 0);
    EXPECT_EQ(TRNL_ResetView(99), 11);
    TerrainRenderList out;
    out.count = 5;
    EXPECT_EQ(TRNL_GetSortedRenderList(99, &out), 11);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(out.marker0, -1);
    EXPECT_EQ(TRNL_UpdateView(99, 0, 0, 0, 0), 11);
}

// A walk whose path ends above the depth of the previous one lets go of the deeper tile
// left behind, even when every tile it still visits is unchanged.
TEST_F(ViewTest, ShorterPathDropsTheTileBelowIt) {
    BtfFile f = worldtest::SmallTerrain();
    // 1 in the level-1 tile of the lower-left quadrant; 2 in the level-2 tile below it
    // that holds x 4096..5119; nothing lies under x 5120..6143.
    f.placements = {At(1, 4100, 4100, 0, 10, 1), At(2, 5000, 5000, 0, 10, 2)};
    Open(f);
    ASSERT_EQ(TRNL_UpdateView(view, 4100, 4100, 0, 0), 0);
    EXPECT_EQ(TRNL_GetView(view)->tileEntryCount, 2);
    ASSERT_EQ(Render().size(), 2u);
    ASSERT_EQ(TRNL_UpdateView(view, 6000, 4100, 0, 0), 0);
    EXPECT_EQ(TRNL_GetView(view)->tileEntryCount, 1);
    EXPECT_EQ(TRNL_GetView(view)->levels[2].count, 0);
    auto list = Render();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->placement->id, 1);
}

// A tile that cannot be read leaves only the dynamic objects in the render list.
TEST_F(ViewTest, UnreadableTileLeavesOnlyDynamicObjects) {
    BtfFile f = worldtest::SmallTerrain();
    f.placements = {At(1, 4200, 4200, 0, 10)};
    std::string bytes = testsupport::BuildBtf(f);
    // The root's child toward (8000, 8000) points past the end of the file.
    const size_t rootChunk = testsupport::BtfPlacementChunkOffset(f.blocks.size()) + 12 + 32;
    const uint32_t root = testsupport::GetU32(bytes, rootChunk + 20);
    testsupport::PutU32(bytes, root + 4 + 4 * 3, 0x7FFFFF00u);
    files.Write("v.btf", bytes);
    ASSERT_EQ(TRNL_OpenTerrain("v.btf", &terrain, 4, CountingCallback), 0);
    ASSERT_EQ(TRNL_CreateView(&view, terrain), 0);
    DynamicObject* d;
    int32_t index;
    ASSERT_EQ(TRNL_AllocObject(terrain, &index, &d), 0);
    d->appID = 4;
    *d->placement = TerrainPlacement{-1, -1, 4100, 4100, 0, 0, 10, 100};
    ASSERT_EQ(TRNL_UpdateView(view, 4100, 4100, 0, 0), 0);
    ASSERT_EQ(Render().size(), 2u);
    EXPECT_EQ(TRNL_UpdateView(view, 8000, 8000, 0, 0), TRNL_ERR_READ);
    EXPECT_EQ(TRNL_GetView(view)->tileEntryCount, 0);
    auto list = Render();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->object, d);
}

TEST_F(ViewTest, DynamicObjectLimitAndOrder) {
    Open(worldtest::SmallTerrain(), 1000);
    std::vector<int32_t> taken;
    for (int i = 0; i < 1000; ++i) {
        int32_t index;
        DynamicObject* d;
        ASSERT_EQ(TRNL_AllocObject(terrain, &index, &d), 0);
        taken.push_back(index);
    }
    int32_t index = 5;
    DynamicObject* d = reinterpret_cast<DynamicObject*>(1);
    EXPECT_EQ(TRNL_AllocObject(terrain, &index, &d), 18);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(TRNL_FreeObject(terrain, 0), 0);
    EXPECT_EQ(TRNL_FreeObject(terrain, 0), 19);
    EXPECT_EQ(TRNL_FreeObject(terrain, 1000), 19);
    EXPECT_EQ(TRNL_FreeObject(terrain, -1), 19);
    const TerrainSlot* slots = TRNL_GetTerrain(terrain);
    EXPECT_FALSE(slots->dynamicRecords[0].flags & DYN_ACTIVE);
    EXPECT_TRUE(slots->dynamicRecords[1].flags & DYN_ACTIVE);
    // Taking again: record 0 lies before the active ones and moves to the front.
    ASSERT_EQ(TRNL_AllocObject(terrain, &index, &d), 0);
    EXPECT_EQ(index, 0);
    TerrainSlot* t = TRNL_GetTerrain(terrain);
    EXPECT_EQ(t->activeList[0], &t->dynamicRecords[0]);
    EXPECT_TRUE(std::is_sorted(t->activeList.begin(), t->activeList.begin() + t->activeCount));
    EXPECT_EQ(d->placement->id, -1);
    EXPECT_EQ(d->flags, DYN_ACTIVE);
    // A world reset lets the callback free them all.
    TRNL_ResetDynamicObjects(TRNL_GetView(view));
    EXPECT_EQ(t->activeCount, 0);
}

// ---- probes ----

class ProbeTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        BtfFile f = worldtest::SmallTerrain();
        f.blocks = {100};
        // Two boxes of half-size 50 (height 100) along y at x = 5000, listed by the root tile
        // (on every path); a third listed by its smallest tile only.
        f.placements = {At(1, 5000, 5000, 0, 80, 0), At(2, 5000, 5300, 0, 80, 0), At(3, 6000, 4200, 0, 80)};
        Open(f);
        ASSERT_EQ(TRNL_LoadTerrainBlocks(terrain), 1);
    }
};

struct ProbeCase {
    const char* what;
    int32_t from[3], to[3];
    int32_t flags;
    int32_t count;
    int32_t firstId;
    int32_t hitY;
    int32_t normalY;
};
class ProbeCaseTest : public ProbeTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeCaseTest, Hits) {
    const ProbeCase& c = GetParam();
    TerrainProbeResult r;
    EXPECT_EQ(TRNL_ProbeSegment(&r, terrain, c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2], c.flags), 0);
    ASSERT_EQ(r.count, c.count) << c.what;
    if (c.count > 0) {
        EXPECT_EQ(r.hits[0].id, c.firstId) << c.what;
        EXPECT_EQ(r.hits[0].y, c.hitY) << c.what;
        EXPECT_EQ(r.hits[0].ny, c.normalY) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, ProbeCaseTest,
    ::testing::Values(
        ProbeCase{"box by its smallest-y side", {5000, 4800, 50}, {5000, 5000, 50}, 0, 1, 1, 4950, -16384},
        ProbeCase{"faces by the smallest-y side", {5000, 4800, 50}, {5000, 5000, 50}, 2, 1, 1, 4950, -16384},
        ProbeCase{"through both boxes", {5000, 4800, 50}, {5000, 5400, 50}, 0, 2, 1, 4950, -16384},
        ProbeCase{"first only", {5000, 4800, 50}, {5000, 5400, 50}, 8, 1, 1, 4950, -16384},
        ProbeCase{"from the far side", {5000, 5150, 50}, {5000, 4990, 50}, 0, 1, 1, 5050, 16384},
        ProbeCase{"above everything", {5000, 4800, 500}, {5000, 5400, 500}, 0, 0, 0, 0, 0},
        ProbeCase{"beside", {5200, 4800, 50}, {5200, 5400, 50}, 2, 0, 0, 0, 0},
        ProbeCase{"placements switched off", {5000, 4800, 50}, {5000, 5400, 50}, 0x100, 0, 0, 0, 0},
        ProbeCase{"vertical into the roof", {5010, 5010, 300}, {5010, 5010, -10}, 2, 1, 1, 5010, 0},
        ProbeCase{"off the start point's tile path", {5600, 4200, 50}, {6200, 4200, 50}, 0, 0, 0, 0, 0},
        ProbeCase{"on the start point's tile path", {6000, 4200, 300}, {6000, 4200, 0}, 0, 1, 3, 4200, 0},
        ProbeCase{"ground objects skipped high up", {5010, 5010, 300}, {5010, 5010, 1}, 1, 0, 0, 0, 0}));

TEST_F(ProbeTest, MovingObjectsOnly) {
    DynamicObject* d;
    int32_t index;
    ASSERT_EQ(TRNL_AllocObject(terrain, &index, &d), 0);
    d->appID = DYN_FOLLOWER;
    static int slotTag;
    d->data = &slotTag;
    *d->placement = TerrainPlacement{-10003, -1, 6000, 6000, 300, 0, 60, 3600};
    FollowedSlot slot;
    slot.x = 6000;
    slot.y = 6000;
    slot.z = 300;
    slot.shape = engine.shapes.emplace_back(worldtest::MakeBox(1, 20)).get();
    engine.slots[&slotTag] = slot;
    TerrainProbeResult r;
    // 272 = moving objects, no placements: the box at (5000, 5000) is not seen.
    ASSERT_EQ(TRNL_ProbeSegment(&r, terrain, 6000, 5900, 310, 6000, 6100, 310, 272), 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.hits[0].id, 3);  // the player slot
    EXPECT_EQ(r.hits[0].x, 6000);
    EXPECT_NEAR(r.hits[0].y, 5980, 1);
    ASSERT_EQ(TRNL_ProbeSegment(&r, terrain, 5000, 4800, 50, 5000, 5000, 50, 272), 0);
    EXPECT_EQ(r.count, 0);
    // Twice as large (336 = 0x150) reaches further out.
    ASSERT_EQ(TRNL_ProbeSegment(&r, terrain, 6000, 5900, 310, 6000, 6100, 310, 336), 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.hits[0].y, 5960, 1);
    // A hidden aircraft (0x200) and the own aircraft are never hit.
    engine.slots[&slotTag].flags = 0x200;
    ASSERT_EQ(TRNL_ProbeSegment(&r, terrain, 6000, 5900, 310, 6000, 6100, 310, 272), 0);
    EXPECT_EQ(r.count, 0);
}

TEST_F(ProbeTest, NeverMoreThanFourHits) {
    BtfFile f = worldtest::SmallTerrain();
    f.blocks = {100};
    for (int i = 0; i < 6; ++i) f.placements.push_back(At(i, 5000, 4300 + 150 * i, 0, 80, 0));
    TRNL_CloseTerrain(&terrain);
    TRNL_DestroyView(&view);
    Open(f);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(terrain), 1);
    TerrainProbeResult r;
    ASSERT_EQ(TRNL_ProbeSegment(&r, terrain, 5000, 4000, 50, 5000, 5400, 50, 0), 0);
    EXPECT_EQ(r.count, 4);
}

}  // namespace

namespace {

// A view made on one terrain must not walk another that later opens in the same slot.
TEST_F(ViewTest, ViewOfAClosedTerrainIsRefused) {
    BtfFile small = worldtest::SmallTerrain();
    small.placements = {At(1, 5000, 5000, 0, 10)};
    Open(small, 2);
    const int32_t stale = view;
    ASSERT_EQ(TRNL_UpdateView(stale, 5000, 5000, 0, 0), 0);
    ASSERT_EQ(TRNL_CloseTerrain(&terrain), 0);
    // A larger terrain takes the freed slot: 60 placements on the eye's path.
    BtfFile large = worldtest::SmallTerrain();
    for (int32_t i = 0; i < 60; ++i) large.placements.push_back(At(i, 5000 + i, 5000, 0, 10));
    files.Write("large.btf", testsupport::BuildBtf(large));
    int32_t other;
    ASSERT_EQ(TRNL_OpenTerrain("large.btf", &other, 0, nullptr), 0);
    ASSERT_EQ(other, 0);
    EXPECT_EQ(TRNL_UpdateView(stale, 5000, 5000, 0, 0), TRNL_ERR_BAD_VIEW);
    EXPECT_EQ(TRNL_UpdateView(stale, 6000, 6000, 0, 0), TRNL_ERR_BAD_VIEW);
    EXPECT_EQ(TRNL_ResetView(stale), TRNL_ERR_BAD_VIEW);
    TerrainRenderList list;
    EXPECT_EQ(TRNL_GetSortedRenderList(stale, &list), TRNL_ERR_BAD_VIEW);
    EXPECT_EQ(list.count, 0);
    // The stale view can still be destroyed; a view made on the new terrain sees all of it.
    int32_t handle = stale;
    EXPECT_EQ(TRNL_DestroyView(&handle), 0);
    EXPECT_EQ(handle, -1);
    ASSERT_EQ(TRNL_CreateView(&view, other), 0);
    ASSERT_EQ(TRNL_UpdateView(view, 5000, 5000, 0, 0), 0);
    EXPECT_EQ(Render().size(), 60u);
}

// Eyes and probe points at the ends of the coordinate range are mapped into the world
// like any other point outside it.
TEST_F(ViewTest, EyeAndProbeAtTheEndsOfTheCoordinateRange) {
    BtfFile f = worldtest::SmallTerrain();
    // One placement in the smallest tile of each corner of the world square.
    f.placements = {At(1, 4100, 4100, 0, 10), At(2, 8180, 8180, 0, 10)};
    Open(f);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(terrain), 1);
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t x, y;
        int32_t id;  // the placement of the corner the eye is mapped to
    } cases[] = {{kMax, kMax, 2}, {kMin, kMin, 1}, {kMax - 64, kMax - 64, 2}, {kMax, kMax, 2}};
    for (const Case& c : cases) {
        TRNL_ResetView(view);  // every case walks
        ASSERT_EQ(TRNL_UpdateView(view, c.x, c.y, kMax, 0), 0) << c.x;
        ASSERT_EQ(TRNL_UpdateView(view, c.x, c.y, kMax, 0), 0) << c.x;  // from the same eye
        auto list = Render();
        ASSERT_EQ(list.size(), 1u) << c.x;
        EXPECT_EQ(list[0]->placement->id, c.id) << c.x;
        TerrainProbeResult r;
        EXPECT_EQ(TRNL_ProbeSegment(&r, terrain, c.x, c.y, kMax, c.x, c.y, kMin, 0), 0);
        EXPECT_EQ(r.count, 0);
    }
    int32_t x, y, z;
    trnl::MapIntoWorld(TRNL_GetTerrain(terrain), static_cast<float>(kMax), static_cast<float>(kMax),
                       static_cast<float>(kMax), &x, &y, &z);
    EXPECT_NEAR(x, 8191, 1);
    EXPECT_NEAR(y, 8191, 1);
    EXPECT_NEAR(z, 2047, 1);
}

}  // namespace

namespace {

// The active list as one array, the way it was first kept: the active part in address
// order, then the free records, the one freed last first.
struct ActiveListModel {
    std::vector<int32_t> list;
    int32_t active = 0;
    explicit ActiveListModel(int32_t n) {
        for (int32_t i = 0; i < n; ++i) list.push_back(i);
    }
    int32_t Take() {
        if (active == static_cast<int32_t>(list.size())) return -1;
        const int32_t r = list[active++];
        std::sort(list.begin(), list.begin() + active);
        return r;
    }
    void Free(int32_t r) {
        auto it = std::find(list.begin(), list.begin() + active, r);
        ASSERT_NE(it, list.begin() + active);
        list.erase(it);
        list.insert(list.begin() + (active - 1), r);
        --active;
    }
};

std::vector<int32_t> g_doomed;  // record indices the callback below lets go
const DynamicObject* g_records = nullptr;
void DoomingCallback(DynamicObject** active, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (std::find(g_doomed.begin(), g_doomed.end(), active[i] - g_records) != g_doomed.end())
            active[i]->flags |= DYN_FREE_ME;
}

// Taking and freeing, by call or by the callback, keep the orders they always had: the
// active objects in record order, and the record freed last is the next one taken.
TEST_F(ViewTest, DynamicObjectOrderFollowsTheListModel) {
    files.Write("v.btf", testsupport::BuildBtf(worldtest::SmallTerrain()));
    constexpr int32_t kSlots = 48;
    ASSERT_EQ(TRNL_OpenTerrain("v.btf", &terrain, kSlots, DoomingCallback), 0);
    ASSERT_EQ(TRNL_CreateView(&view, terrain), 0);
    TerrainSlot* t = TRNL_GetTerrain(terrain);
    g_records = t->dynamicRecords.data();
    ActiveListModel model(kSlots);
    std::mt19937 rng(2024);
    for (int step = 0; step < 3000; ++step) {
        const uint32_t what = rng() % 10;
        if (what < 5) {
            int32_t index;
            DynamicObject* d;
            const int32_t want = model.Take();
            EXPECT_EQ(TRNL_AllocObject(terrain, &index, &d), want < 0 ? TRNL_ERR_NO_DYNAMIC_SLOT : 0);
            ASSERT_EQ(index, want) << step;
        } else if (what < 9 && model.active > 0) {
            const int32_t r = model.list[rng() % model.active];
            ASSERT_EQ(TRNL_FreeObject(terrain, r), 0);
            model.Free(r);
            EXPECT_EQ(TRNL_FreeObject(terrain, r), TRNL_ERR_NOT_ACTIVE);
        } else if (model.active > 0) {
            // The callback lets a few go during a list build, lowest record first.
            g_doomed.clear();
            for (int k = 0; k < 3; ++k) g_doomed.push_back(model.list[rng() % model.active]);
            std::vector<int32_t> order(model.list.begin(), model.list.begin() + model.active);
            TerrainRenderList list;
            ASSERT_EQ(TRNL_GetSortedRenderList(view, &list), 0);
            for (int32_t r : order)
                if (std::find(g_doomed.begin(), g_doomed.end(), r) != g_doomed.end()) model.Free(r);
            g_doomed.clear();
        }
        ASSERT_EQ(t->activeCount, model.active) << step;
        for (int32_t i = 0; i < model.active; ++i)
            ASSERT_EQ(t->activeList[i], &t->dynamicRecords[model.list[i]]) << step << " " << i;
    }
    g_records = nullptr;
}

void StillCallback(DynamicObject**, int32_t) {}

struct Listed {
    const TerrainPlacement* placement;
    float key;
    double distance3D, ground;
    bool operator==(const Listed&) const = default;
};
std::vector<Listed> ListOf(int32_t view) {
    TerrainRenderList list;
    EXPECT_EQ(TRNL_GetSortedRenderList(view, &list), 0);
    std::vector<Listed> out;
    for (int32_t i = 0; i < list.count; ++i) {
        EXPECT_TRUE(i == 0 || list.list[i - 1]->sortKey >= list.list[i]->sortKey) << i;
        const TerrainRenderEntry* e = list.list[i];
        out.push_back({e->placement, e->sortKey, e->distance3D, e->groundDistance});
    }
    std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.placement < b.placement; });
    return out;
}

// A view whose list is only brought up to date (the eye still, moved a little or far;
// objects moved, taken and freed) holds what a list rebuilt from all its candidates holds,
// with the same keys and distances, sorted far to near.
TEST_F(ViewTest, ListBuiltFromChangesMatchesAFullBuild) {
    BtfFile f = worldtest::SmallTerrain();
    std::mt19937 rng(77);
    const int32_t heights[] = {0, 0, 5, 10, 16, 17, 120};
    for (int32_t i = 0; i < 300; ++i)
        f.placements.push_back(At(i, 4096 + static_cast<int32_t>(rng() % 4096), 4096 + static_cast<int32_t>(rng() % 4096),
                                  heights[rng() % 7], 10 + static_cast<int32_t>(rng() % 200),
                                  static_cast<int32_t>(rng() % 5)));
    files.Write("v.btf", testsupport::BuildBtf(f));
    ASSERT_EQ(TRNL_OpenTerrain("v.btf", &terrain, 40, StillCallback), 0);
    ASSERT_EQ(TRNL_CreateView(&view, terrain), 0);
    int32_t fresh;
    ASSERT_EQ(TRNL_CreateView(&fresh, terrain), 0);
    TerrainSlot* t = TRNL_GetTerrain(terrain);
    std::vector<int32_t> taken;
    auto place = [&](DynamicObject* d) {
        d->placement->x = 4096 + static_cast<int32_t>(rng() % 4096);
        d->placement->y = 4096 + static_cast<int32_t>(rng() % 4096);
        d->placement->z = heights[rng() % 7];
        d->placement->radius = static_cast<int32_t>(rng() % 300);
    };
    int32_t ex = 5000, ey = 5000, ez = 300;
    for (int step = 0; step < 400; ++step) {
        const uint32_t eye = rng() % 10;
        if (eye < 4) {
        } else if (eye < 7) {
            ex += static_cast<int32_t>(rng() % 61) - 30;
            ey += static_cast<int32_t>(rng() % 61) - 30;
        } else if (eye < 9) {
            ex = 4096 + static_cast<int32_t>(rng() % 4096);
            ey = 4096 + static_cast<int32_t>(rng() % 4096);
            ez = static_cast<int32_t>(rng() % 2000);
        } else {
            ex = -static_cast<int32_t>(rng() % 100000);
        }
        const uint32_t objects = rng() % 10;
        if (objects < 3 && static_cast<int32_t>(taken.size()) < 40) {
            int32_t index;
            DynamicObject* d;
            ASSERT_EQ(TRNL_AllocObject(terrain, &index, &d), 0);
            d->appID = 1 + static_cast<int32_t>(rng() % 8);
            place(d);
            taken.push_back(index);
        } else if (objects < 4 && !taken.empty()) {
            const size_t k = rng() % taken.size();
            ASSERT_EQ(TRNL_FreeObject(terrain, taken[k]), 0);
            taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (objects < 8 && !taken.empty()) {
            // A few move: a little, far, up or down across the heights that change the key.
            for (int k = 0; k < 3; ++k) {
                TerrainPlacement* p = t->dynamicRecords[taken[rng() % taken.size()]].placement;
                if (rng() % 2) {
                    p->x += static_cast<int32_t>(rng() % 21) - 10;
                    p->z = heights[rng() % 7];
                } else {
                    place(&t->dynamicRecords[taken[rng() % taken.size()]]);
                }
            }
        }
        // Both views walk alike; the second one's list is rebuilt from all its candidates.
        ASSERT_EQ(TRNL_UpdateView(view, ex, ey, ez, 0), 0);
        ASSERT_EQ(TRNL_UpdateView(fresh, ex, ey, ez, 0), 0);
        const std::vector<Listed> built = ListOf(view);
        TRNL_GetView(fresh)->flags |= VIEW_REBUILD;
        const std::vector<Listed> rebuilt = ListOf(fresh);
        ASSERT_EQ(built.size(), static_cast<size_t>(TRNL_GetView(view)->tileEntryCount + t->activeCount));
        ASSERT_EQ(built, rebuilt) << step;
    }
}

// With the eye still, an object that moves beyond the object view distance leaves the list
// at once, while an aircraft follower stays; the list is made whole again by the next
// change of its contents.
TEST_F(ViewTest, ObjectMovingOutOfViewLeavesTheListWithTheEyeStill) {
    Open(worldtest::SmallTerrain(), 4);
    engine.viewDistance = 500.0f * 500.0f;
    DynamicObject* drift;
    DynamicObject* follower;
    int32_t i1, i2;
    ASSERT_EQ(TRNL_AllocObject(terrain, &i1, &drift), 0);
    ASSERT_EQ(TRNL_AllocObject(terrain, &i2, &follower), 0);
    drift->appID = DYN_DRIFT;
    *drift->placement = TerrainPlacement{-1, -1, 5100, 5000, 50, 0, 10, 100};
    follower->appID = DYN_FOLLOWER;
    *follower->placement = TerrainPlacement{-10001, -1, 5000, 5200, 50, 0, 10, 100};
    ASSERT_EQ(TRNL_UpdateView(view, 5000, 5000, 0, 0), 0);
    auto list = Render();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->object, follower);
    // The drift object passes the follower: the order turns round.
    drift->placement->x = 5300;
    list = Render();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->object, drift);
    EXPECT_FLOAT_EQ(list[0]->sortKey, 300.0f * 300.0f + 50.0f * 50.0f);
    // Both go beyond the view distance: only the follower is kept.
    drift->placement->x = 6000;
    follower->placement->y = 6000;
    list = Render();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->object, follower);
    // Back in range it stays out until the contents change.
    drift->placement->x = 5100;
    EXPECT_EQ(Render().size(), 1u);
    DynamicObject* other;
    int32_t i3;
    ASSERT_EQ(TRNL_AllocObject(terrain, &i3, &other), 0);
    other->appID = DYN_DRIFT;
    *other->placement = TerrainPlacement{-1, -1, 5000, 4900, 50, 0, 10, 100};
    EXPECT_EQ(Render().size(), 3u);
}

}  // namespace
