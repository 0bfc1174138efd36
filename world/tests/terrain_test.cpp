/*
 * Checks how terrain files (.btf) and zone files (.zon) are opened, rejected, cached and unpacked,
 * using files built in memory and written through the fixture. A typical test alters a small valid
 * terrain, writes it, opens it to get a handle, and then calls the TRNL functions with that handle
 * or looks directly into the slot's caches. Results are plain numeric codes, 0 for success in the
 * calls that return errors, while the zone and block loading calls return 1 for success. Zone
 * tests need an open terrain first, because a zone file is read against a terrain handle and must
 * agree with its dimensions. The library's state is global, so the fixture sets it up and tears it
 * down around every test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "world/tests/world_fixture.h"

using testsupport::BtfFile;
using testsupport::BtfPlacement;
using testsupport::ZonFile;

namespace {

class TerrainTest : public ::testing::Test {
protected:
    // The library is given the address of this fixture's own engine, and that happens before
    // TRNL_Init.
    void SetUp() override {
        TRNL_SetEngine(&engine);
        ASSERT_EQ(TRNL_Init(), 0);
    }
    // The engine pointer is cleared last. The engine is a member of the fixture, so a pointer left
    // behind would dangle once the test object is destroyed.
    void TearDown() override {
        TRNL_Shutdown();
        TRNL_FreeZones();
        TRNL_FreeZoneCache();
        FreeObjectsList();
        TRNL_SetEngine(nullptr);
    }
    // Always writes to the same name, so a later direct TRNL_OpenTerrain("t.btf", ...) in a test
    // sees the bytes of the latest Open.
    int32_t Open(const std::string& bytes, int32_t* handle, int32_t slots = 0,
                 DynamicObjectCallback cb = nullptr) {
        files.Write("t.btf", bytes);
        return TRNL_OpenTerrain("t.btf", handle, slots, cb);
    }
    static BtfFile Grid16() {
        // One placement in each of the 16 tiles of level 2 (side 1024).
        BtfFile f = worldtest::SmallTerrain();
        for (int i = 0; i < 16; ++i) {
            BtfPlacement p;
            p.id = i;
            // The 100 keeps the point well inside its tile. For i = 5 both x and y are 4096 + 1024
            // + 100 = 5220, in the tile that starts at 5120.
            p.x = 4096 + (i % 4) * 1024 + 100;
            p.y = 4096 + (i / 4) * 1024 + 100;
            p.level = 2;
            f.placements.push_back(p);
        }
        return f;
    }
    worldtest::FakeEngine engine;
    worldtest::WorldFiles files;
};

TEST_F(TerrainTest, NotInitialised) {
    // SetUp has already initialised the library, so it is shut down here. TearDown then shuts it
    // down a second time, which has to be harmless.
    TRNL_Shutdown();
    int32_t h = 5;
    // No file has been written, yet the error is 2 and not the 3 of a missing file: the
    // initialisation check comes before any file access. The handle is still set to -1.
    EXPECT_EQ(TRNL_OpenTerrain("t.btf", &h, 0, nullptr), 2);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(TRNL_GetTerrain(0), nullptr);
    EXPECT_EQ(TRNL_CloseTerrain(&h), 2);
    int32_t v = 0;
    EXPECT_EQ(TRNL_DestroyView(&v), 2);
}

// Chunk checks: (patch offset, value) -> error.
struct ChunkCase {
    const char* what;
    // For ordinary cases this is the byte position of the 32-bit word that gets overwritten with
    // `value`.
    size_t offset;  // 0xFFFF: cut the file at `value`
    uint32_t value;
    int32_t error;
};
class TerrainChunkTest : public TerrainTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(TerrainChunkTest, OpenFails) {
    BtfFile f = worldtest::SmallTerrain();
    // The offsets used by the cases beyond the placement chunk assume exactly one 32-byte
    // placement record, so adding another here would shift them.
    f.placements.push_back(BtfPlacement{});
    f.placements.back().x = f.placements.back().y = 5000;
    std::string bytes = testsupport::BuildBtf(f);
    const ChunkCase& c = GetParam();
    if (c.offset == 0xFFFF) bytes.resize(c.value);
    else testsupport::PutU32(bytes, c.offset, c.value);
    // Starts at a value that is neither valid here nor -1, so the check below proves that the
    // failing call wrote the handle.
    int32_t h = 7;
    EXPECT_EQ(Open(bytes, &h), c.error) << c.what;
    EXPECT_EQ(h, -1);
    EXPECT_EQ(TRNL_GetLastError(), c.error);
    TerrainSlot* t = TRNL_GetTerrain(0);
    // A failed open may leave no slot at all or a slot that is not marked as open by bit 0. Both
    // are accepted, but a slot that exists must not keep its file.
    EXPECT_TRUE(t == nullptr || !(t->flags & 1));
    EXPECT_EQ(t ? t->file : nullptr, nullptr);  // closed
}

// The 3 is the number of blocks in SmallTerrain. The block list lies before this chunk, so the
// offset changes with that count.
const size_t kPlacementChunk = testsupport::BtfPlacementChunkOffset(3);
// A field with a wrong value gives 4, and a file that ends too early gives 7. The cut at
// kPlacementChunk + 20 leaves the 12-byte chunk header whole but only 8 of the 32 bytes of the
// placement record.
INSTANTIATE_TEST_SUITE_P(
    Chunks, TerrainChunkTest,
    ::testing::Values(ChunkCase{"header size 20", 0, 20, 4}, ChunkCase{"world exponent 40", 12, 40, 4},
                      ChunkCase{"tile exponent above world", 16, 13, 4},
                      ChunkCase{"block size", 20, 24, 4}, ChunkCase{"block element size", 28, 8, 4},
                      ChunkCase{"block count over 330", 24, 331, 4},
                      ChunkCase{"placement size", kPlacementChunk, 8, 4},
                      ChunkCase{"placement element", kPlacementChunk + 8, 28, 4},
                      ChunkCase{"root words", kPlacementChunk + 12 + 32 + 12, 21, 4},
                      ChunkCase{"short placements", 0xFFFF, static_cast<uint32_t>(kPlacementChunk + 20), 7},
                      ChunkCase{"short header", 0xFFFF, 10, 7}));

TEST_F(TerrainTest, OpenAndSlotsReused) {
    BtfFile f = worldtest::SmallTerrain();
    EXPECT_EQ(testsupport::GetU32(testsupport::BuildBtf(f), 20), 20u);  // count 3: size 20
    int32_t a, b;
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &a), 0);
    // Opening the same file again does not share the first slot: it takes the next one.
    ASSERT_EQ(TRNL_OpenTerrain("t.btf", &b, 0, nullptr), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(TRNL_GetTerrain(a)->checkWord1, 11);
    // World exponent 12 and tile exponent 8 give 12 - 8 + 1 = 5 levels, with tile sides 4096,
    // 2048, 1024, 512 and 256.
    EXPECT_EQ(TRNL_GetTerrain(a)->levelCount, 5);
    EXPECT_EQ(TRNL_CloseTerrain(&a), 0);
    EXPECT_EQ(a, -1);
    // Slot 0 is free again while slot 1 is still in use, so the new terrain must take the lowest
    // free slot.
    ASSERT_EQ(TRNL_OpenTerrain("t.btf", &a, 0, nullptr), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(TRNL_OpenTerrain("missing.btf", &b, 0, nullptr), 3);
}

TEST_F(TerrainTest, DynamicSlotsNeedACallback) {
    int32_t h;
    EXPECT_EQ(Open(testsupport::BuildBtf(worldtest::SmallTerrain()), &h, 1000), 17);
    EXPECT_EQ(h, -1);
}

TEST_F(TerrainTest, SixteenthTileOfALevelReplacesEntryZero) {
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(Grid16()), &h), 0);
    TerrainSlot* t = TRNL_GetTerrain(h);
    std::vector<uint32_t> level2;
    CachedTile* root = trnl::FetchTile(t, 0, t->rootOffset);
    ASSERT_NE(root, nullptr);
    // Gathers the file offsets of all 16 level 2 tiles by descending from the root, since tiles
    // are fetched by level and offset and not by position.
    std::vector<uint32_t> level1(root->children, root->children + 4);
    for (uint32_t o : level1) {
        CachedTile* tile = trnl::FetchTile(t, 1, o);
        ASSERT_NE(tile, nullptr);
        level2.insert(level2.end(), tile->children, tile->children + 4);
    }
    ASSERT_EQ(level2.size(), 16u);
    // The first fifteen fetches fill entries 0 to 14. The sixteenth finds no free entry and wraps
    // round to entry 0, which is why the key there is level2[15] while entries 1 and 14 keep
    // theirs.
    for (uint32_t o : level2) ASSERT_NE(trnl::FetchTile(t, 2, o), nullptr);
    const auto& cache = t->levelCaches[2];
    EXPECT_EQ(cache[0].key, level2[15]);
    EXPECT_EQ(cache[1].key, level2[1]);
    EXPECT_EQ(cache[14].key, level2[14]);
    EXPECT_EQ(cache[0].count, 1);
    // A hit returns the cached entry without reading.
    EXPECT_EQ(trnl::FetchTile(t, 2, level2[3]), &t->levelCaches[2][3]);
}

// Counts what is done to the files it opens (a stdio stream over the real file).
struct FileAccessCount {
    int reads = 0, seeks = 0, opens = 0, closes = 0;
};
// The cookie behind a counted stream. It owns the real file, and the close hook releases both.
struct CountedFile {
    std::FILE* real;
    FileAccessCount* count;
};
std::FILE* OpenCounted(const std::string& path, FileAccessCount* count) {
    std::FILE* real = std::fopen(path.c_str(), "rb");
    if (!real) return nullptr;
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buf, size_t n) -> ssize_t {
        auto* f = static_cast<CountedFile*>(c);
        // stdio calls this hook to refill its buffer, so the count is of refills that reach the
        // file and not of the reader's own read calls. A return of 0 at the end of the data is how
        // the stream learns of end of file.
        ++f->count->reads;
        return static_cast<ssize_t>(std::fread(buf, 1, n, f->real));
    };
    io.seek = [](void* c, off64_t* pos, int whence) -> int {
        auto* f = static_cast<CountedFile*>(c);
        ++f->count->seeks;
        // The hook must report failure as -1 and on success store the resulting absolute position
        // in *pos, because that is how stdio keeps track of where the stream is.
        if (fseeko(f->real, *pos, whence) != 0) return -1;
        *pos = ftello(f->real);
        return 0;
    };
    io.close = [](void* c) -> int {
        auto* f = static_cast<CountedFile*>(c);
        ++f->count->closes;
        std::fclose(f->real);
        delete f;
        return 0;
    };
    ++count->opens;
    return fopencookie(new CountedFile{real, count}, "rb", io);
}

// Once a terrain is open, walking its tiles and probing it read nothing more from its file,
// however often the level caches change their tiles.
TEST_F(TerrainTest, ProbesAndWalksReadNothingAfterTheOpen) {
    BtfFile f = worldtest::SmallTerrain();  // 16 x 16 smallest tiles: more than a level caches
    f.blocks = {100};
    for (int32_t i = 0; i < 256; ++i) {
        BtfPlacement p;
        p.id = i;
        p.x = 4096 + (i % 16) * 256 + 128;
        p.y = 4096 + (i / 16) * 256 + 128;
        p.radius = 80;
        f.placements.push_back(p);
    }
    files.Write("t.btf", testsupport::BuildBtf(f));
    FileAccessCount count;
    const std::string dir = files.dir.str();
    SetWorldFileOpener([&count, dir](const std::string& name, const char*) {
        return OpenCounted(platform::ToHostPath(dir + "/" + name), &count);
    });
    int32_t h, v;
    ASSERT_EQ(TRNL_OpenTerrain("t.btf", &h, 0, nullptr), 0);
    ASSERT_EQ(TRNL_CreateView(&v, h), 0);
    ASSERT_EQ(TRNL_LoadTerrainBlocks(h), 1);
    ASSERT_EQ(count.opens, 1);
    // The baseline is taken after the view is created and the blocks are loaded, so whatever those
    // calls read is not held against the loop.
    const int readsAtOpen = count.reads, seeksAtOpen = count.seeks;
    int hits = 0;
    for (int32_t k = 0; k < 1000; ++k) {
        // Down through the middle of a placement, visiting the tiles in a scattered order.
        const int32_t i = (k * 97) % 256;
        // 97 is odd and so shares no factor with 256: every run of 256 steps visits each tile
        // once, in scattered order. For k = 1, i is 97, column 1 and row 6, giving x 4480 and y
        // 5760.
        const int32_t x = 4096 + (i % 16) * 256 + 128, y = 4096 + (i / 16) * 256 + 128;
        TerrainProbeResult r;
        ASSERT_EQ(TRNL_ProbeSegment(&r, h, x, y, 300, x, y, 0, 0), 0);
        // Adds 1 only when the probe met exactly the placement of this tile. The count is tested
        // first, so hits[0] is read only when it is filled.
        hits += r.count == 1 && r.hits[0].id == i;
        ASSERT_EQ(TRNL_UpdateView(v, x, y, 100, 0), 0);
    }
    EXPECT_EQ(hits, 1000);
    EXPECT_EQ(count.reads, readsAtOpen);
    EXPECT_EQ(count.seeks, seeksAtOpen);
    EXPECT_EQ(TRNL_GetView(v)->tileEntryCount, 1);
}

TEST_F(TerrainTest, TileListingPlacementsBeyondTheFileFailsTheFetch) {
    BtfFile f = worldtest::SmallTerrain();
    BtfPlacement p;
    p.x = p.y = 5000;
    f.placements.push_back(p);
    std::string bytes = testsupport::BuildBtf(f);
    // The deepest tile is written first, right after the root chunk: index 0 -> 9.
    size_t firstTile = kPlacementChunk + 12 + 32 + 24;
    ASSERT_EQ(testsupport::GetU32(bytes, firstTile), 1u);
    // A tile starts with its placement count, followed by four child offsets, so the first
    // placement index sits at 4 + 4 * 4 = 20. The file holds one placement, so only index 0 is
    // valid.
    testsupport::PutU32(bytes, firstTile + 20, 9);
    int32_t h, v;
    ASSERT_EQ(Open(bytes, &h), 0);
    ASSERT_EQ(TRNL_CreateView(&v, h), 0);
    EXPECT_EQ(TRNL_UpdateView(v, 5000, 5000, 0, 0), 7);
    EXPECT_EQ(TRNL_GetView(v)->tileEntryCount, 0);
}

TEST_F(TerrainTest, BlockCacheLocksAndFailures) {
    engine.failing = {101};
    BtfFile f = worldtest::SmallTerrain();
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &h), 0);
    // The second field is an index into the terrain's block list, not a block number: 0 means
    // block 100, 1 means block 101, and 7 is past the three entries.
    TerrainPlacement p0{0, 0}, p1{0, 1}, bad{0, 7};
    BlockShape* s = nullptr;
    EXPECT_EQ(TRNL_UnlockBlockShape(h, &p0), 15);
    EXPECT_EQ(TRNL_LockBlockShape(h, &p0, &s), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->number, 100);
    EXPECT_EQ(TRNL_LockBlockShape(h, &p0, &s), 0);
    EXPECT_EQ(engine.loads[100], 1);
    // Locks are counted. Two locks need two unlocks, and the third unlock fails just like the one
    // before any lock.
    EXPECT_EQ(TRNL_UnlockBlockShape(h, &p0), 0);
    EXPECT_EQ(TRNL_UnlockBlockShape(h, &p0), 0);
    EXPECT_EQ(TRNL_UnlockBlockShape(h, &p0), 15);
    EXPECT_EQ(TRNL_LockBlockShape(h, &p1, &s), 13);
    EXPECT_EQ(TRNL_LockBlockShape(h, &p1, &s), 13);
    EXPECT_EQ(engine.loads[101], 1);  // never tried again
    EXPECT_EQ(TRNL_LockBlockShape(h, &bad, &s), 14);
    EXPECT_EQ(TRNL_LockBlockShape(h, nullptr, &s), 14);
    EXPECT_EQ(TRNL_LockBlockShape(99, &p0, &s), 9);
    EXPECT_EQ(TRNL_GetObjectBlock(h, 0), 0);  // no placements
}

TEST_F(TerrainTest, BlockCacheFullWhenOneBucketOverflows) {
    // 1 head + 80 overflow entries hold numbers 5, 255, 505, ...; the 82nd is refused.
    BtfFile f = worldtest::SmallTerrain();
    f.blocks.clear();
    // Numbers 250 apart fall into the same bucket, so all 82 blocks, from 5 to 20255, compete for
    // one chain.
    for (int i = 0; i < 82; ++i) f.blocks.push_back(5 + 250 * i);
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &h), 0);
    BlockShape* s;
    for (int i = 0; i < 81; ++i) {
        TerrainPlacement p{0, i};
        ASSERT_EQ(TRNL_LockBlockShape(h, &p, &s), 0) << i;
    }
    TerrainPlacement last{0, 81};
    EXPECT_EQ(TRNL_LockBlockShape(h, &last, &s), 12);
    // Unlinking a bucket head keeps its chain reachable: closing re-creates the cache.
    int32_t other;
    ASSERT_EQ(TRNL_OpenTerrain("t.btf", &other, 0, nullptr), 0);
    // Closing any terrain empties the block cache that all terrains share, even though the first
    // terrain never unlocked its shapes.
    EXPECT_EQ(TRNL_CloseTerrain(&other), 0);
    TerrainPlacement p0{0, 0};
    EXPECT_EQ(TRNL_LockBlockShape(h, &p0, &s), 0);
    EXPECT_EQ(engine.loads[5], 2);  // the cache was emptied, also for this terrain
}

TEST_F(TerrainTest, LoadTerrainBlocksForgivesBlocksBeyondTheList) {
    // 101 entries cover block numbers 0 to 100. Block 102 is therefore outside the list and may
    // fail to load, while a failure of block 99 makes the whole call return 0.
    std::vector<int8_t> classes(101, 1);
    files.Write("Objects.lst", testsupport::BuildObjectsList(classes, kObjectsListCrcSeed));
    ASSERT_EQ(LoadObjectsList(), 0);
    BtfFile f = worldtest::SmallTerrain();
    f.blocks = {100, 102};
    engine.failing = {102};
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &h), 0);
    EXPECT_EQ(TRNL_LoadTerrainBlocks(h), 1);
    EXPECT_EQ(engine.flushes, 1);  // first call: the renderer switch is new
    EXPECT_EQ(engine.effectLoads, 1);
    const trnl::BlockCorners* c = trnl::CornersOf(0);
    EXPECT_EQ(c->c[0][0], -50);
    EXPECT_EQ(c->c[2][2], 100);
    EXPECT_EQ(TRNL_CloseTerrain(&h), 0);
    f.blocks = {99};
    engine.failing = {99};
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &h), 0);
    EXPECT_EQ(TRNL_LoadTerrainBlocks(h), 0);  // block 99 is in the list
    EXPECT_EQ(TRNL_LoadTerrainBlocks(42), 0);
}

// ---- zones ----

struct RunCase {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> expect;  // first bytes of the tile
};
class ZoneRunTest : public TerrainTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ZoneRunTest, Unpacks) {
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(worldtest::SmallTerrain()), &h), 0);
    ZonFile z;  // W 12, T 8, B 4: 16 x 16 tiles of 16 x 16 cells, 32 bytes each
    z.tiles.assign(256, std::vector<uint8_t>(32, 0xAA));
    z.rawPacked.resize(256);
    // Tile 17 is column 1, row 1 in a map 16 tiles wide (1 * 16 + 1). Its packed bytes are given
    // as they stand, while the tiles with an empty entry are packed from z.tiles.
    z.rawPacked[17] = GetParam().packed;
    files.Write("t.zon", testsupport::BuildZon(z));
    ASSERT_EQ(TRNL_ReadZoneFile("t.zon", h), 1);
    TRNL_ResetZoneCache();
    const uint8_t* tile = TRNL_GetZoneTile(1, 1);
    ASSERT_NE(tile, nullptr);
    for (size_t i = 0; i < GetParam().expect.size(); ++i) EXPECT_EQ(tile[i], GetParam().expect[i]) << i;
    // Neighbours keep their own bits.
    EXPECT_EQ(TRNL_GetZoneTile(0, 1)[0], 0xAA);
}

std::vector<uint8_t> Seq(uint8_t from, size_t n) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(from + i));
    return v;
}
RunCase Literal16() {
    RunCase c;
    // The length of this literal run takes two bytes, low byte first: 0x10 0x00 is 16. The extra 0
    // expected after the sixteen values shows that the run stops where it should.
    c.packed = {0x02, 0x10, 0x00};
    auto s = Seq(1, 16);
    c.packed.insert(c.packed.end(), s.begin(), s.end());
    c.expect = s;
    c.expect.push_back(0);
    return c;
}

// In the second case 0x81 0x02 unpacks to two 0xFF bytes and 0x01 0x01 0x05 to the single byte 5;
// what no run reaches stays 0. In the case that begins with 0xC1, that run writes nothing and the
// next one starts at byte 0 of the tile.
INSTANTIATE_TEST_SUITE_P(
    Runs, ZoneRunTest,
    ::testing::Values(RunCase{{0x01, 0x03, 7, 8, 9}, {7, 8, 9, 0}},
                      RunCase{{0x81, 0x02, 0x01, 0x01, 0x05}, {0xFF, 0xFF, 0x05, 0x00}},
                      RunCase{{0x81, 0x02, 0x41, 0x05, 0x01, 0x01, 0x33}, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0x33}},
                      RunCase{{0x81, 0x20, 0x00}, {0xFF, 0xFF}},
                      // Runs beyond the tile or over their limits are unpacked no further.
                      RunCase{{0x81, 0x02, 0x82, 0x40, 0x00}, {0xFF, 0xFF, 0x00}},
                      RunCase{{0x01, 0x90, 1, 2}, {0, 0}},
                      RunCase{{0xC1, 0x05, 0x81, 0x01}, {0xFF, 0x00}},
                      RunCase{{0x01, 0x05, 1, 2}, {0, 0}}, Literal16()));

TEST_F(TerrainTest, ZoneMapTestsCells) {
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(worldtest::SmallTerrain()), &h), 0);
    // The map's first tile is the world's corner: 2^(W-T) = 16 tiles on both axes (not
    // (2^(T-B))^2 = 256, which lies beside this world).
    ZonFile z;
    z.W = 12;
    z.T = 8;
    z.B = 4;
    z.tiles.assign(256, std::vector<uint8_t>(32, 0));
    z.tiles[0][0] = 0x02;  // cell (1, 0) of tile 0 set
    files.Write("t.zon", testsupport::BuildZon(z));
    ASSERT_EQ(TRNL_ReadZoneFile("t.zon", h), 1);
    TRNL_ResetZoneCache();
    const int32_t base = 16 << 8;  // the first tile's x and y: the world's corner
    // Cells are 2^4 = 16 units wide, so base + 16 is cell 1, the one that is set. A set cell
    // answers 0 and a clear one 1, so a point outside the map gives the same answer as a set cell.
    EXPECT_EQ(TRNL_TestZoneMap(base + 16, base), 0);
    EXPECT_EQ(TRNL_TestZoneMap(base, base), 1);
    EXPECT_EQ(TRNL_TestZoneMap(base + 32, base + 15), 1);
    EXPECT_EQ(TRNL_TestZoneMap(0, 0), 0);              // a tile outside the map
    EXPECT_EQ(TRNL_TestZoneMap(base + 16 * 256, base), 0);  // column 16 of 16
    EXPECT_EQ(TRNL_GetZoneTile(16, 0), nullptr);
    EXPECT_NE(TRNL_GetZoneTile(15, 15), nullptr);
    EXPECT_EQ(TRNL_GetZoneTile(-1, 0), nullptr);
}

TEST_F(TerrainTest, ZoneFileMustMatchTheTerrain) {
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(worldtest::SmallTerrain()), &h), 0);
    ZonFile z;
    z.W = 13;
    files.Write("a.zon", testsupport::BuildZon(z));
    EXPECT_EQ(TRNL_ReadZoneFile("a.zon", h), 0);
    z.W = 12;
    z.T = 7;
    files.Write("b.zon", testsupport::BuildZon(z));
    EXPECT_EQ(TRNL_ReadZoneFile("b.zon", h), 0);
    EXPECT_EQ(TRNL_ReadZoneFile("none.zon", h), 0);
    // The file exists, but no terrain is open under handle 5.
    EXPECT_EQ(TRNL_ReadZoneFile("b.zon", 5), 0);
    // An offset beyond the packed data.
    z.T = 8;
    std::string bytes = testsupport::BuildZon(z);
    // A 20-byte header comes before the table of 32-bit tile offsets, so this overwrites the entry
    // of tile 3. The dimensions match the terrain again, which leaves the offset as the only
    // reason to refuse the file.
    testsupport::PutU32(bytes, 20 + 4 * 3, 0x7FFFFFF0);
    files.Write("c.zon", bytes);
    EXPECT_EQ(TRNL_ReadZoneFile("c.zon", h), 0);
}

TEST_F(TerrainTest, EvictedTileAtPackedOffsetZeroIsRestored) {
    BtfFile f = worldtest::SmallTerrain();
    // The usual world has only 256 zone tiles, too few for the 400 further lookups below.
    f.worldExp = 13;  // 32 x 32 tiles of 256
    int32_t h;
    ASSERT_EQ(Open(testsupport::BuildBtf(f), &h), 0);
    ZonFile z;
    z.W = 13;
    z.T = 8;
    z.B = 4;
    z.tiles.assign(1024, std::vector<uint8_t>(32, 0x00));
    z.tiles[0].assign(32, 0x5A);  // tile 0: its packed data starts at offset 0
    z.tiles[1].assign(32, 0x3C);
    files.Write("t.zon", testsupport::BuildZon(z));
    ASSERT_EQ(TRNL_ReadZoneFile("t.zon", h), 1);
    TRNL_ResetZoneCache();
    EXPECT_EQ(TRNL_GetZoneTile(0, 0)[0], 0x5A);
    // 400 further tiles wrap the cache and push tile 0 out.
    for (int i = 1; i <= 400; ++i) ASSERT_NE(TRNL_GetZoneTile(i % 32, i / 32), nullptr);
    EXPECT_EQ(TRNL_GetZoneTile(1, 0)[0], 0x3C);
    // Tile 0 has to be unpacked again here. Its packed offset of 0 must count as a real position
    // and not as a sign of no data; 0x5A tells its contents apart from the zero-filled tiles that
    // took its place.
    EXPECT_EQ(TRNL_GetZoneTile(0, 0)[0], 0x5A);
    EXPECT_EQ(TRNL_GetZoneTile(2, 0)[0], 0x00);
    EXPECT_EQ(TRNL_GetZoneTile(0, 0)[0], 0x5A);
}

}  // namespace
