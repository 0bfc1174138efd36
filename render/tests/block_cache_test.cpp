// The block-shape cache: loading, lookup, the file fallback, memory blocks and flushing.
#include <gtest/gtest.h>

#include <random>

#include "render/block_cache.h"
#include "render/shape_file.h"
#include "render/tests/shape_fixture.h"
#include "render/view_setup.h"

namespace {

using namespace testsupport;
using shape_test::SupportDir;

// Drops the cache and returns to the software renderer on both sides of a test, so that neither
// loaded shapes nor the renderer setting reach the next one.
struct BlockCacheTest : ::testing::Test {
    SupportDir dir;
    void SetUp() override {
        g_Hardware3D = 0;
        FreeBlockShapeCache();
    }
    void TearDown() override {
        g_Hardware3D = 0;
        FreeBlockShapeCache();
    }
};

TEST_F(BlockCacheTest, LoadsOnceAndConvertsAxes) {
    // A block's software file number is the block number plus 10000, so block 7 is read from
    // 10007.
    dir.WriteShape(10007, shape_test::Cube(30, 0x44));
    BlockShape* a = nullptr;
    ASSERT_EQ(LoadBlockShape(7, &a), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->levelCount, 1);
    const BlockPart& p = *a->parts[0];
    EXPECT_EQ(p.pointCount, 8);
    EXPECT_EQ(p.faceCount, 6);
    EXPECT_EQ(p.points[1].x, -30);  // file (30, -30, -30) -> (-30, -30, -30)
    EXPECT_EQ(p.points[1].y, -30);
    // Normals are fixed point with 0x10000 as 1.0, so this one is a unit normal along negative y.
    EXPECT_EQ(p.faces[1].normal[1], -0x10000);
    EXPECT_EQ(p.faces[1].fillColour, 0x44 << 16);
    EXPECT_EQ(p.octants[2].count, 6);
    EXPECT_EQ(a->squaredDistances[0], 0.0f);
    // The second load has to return the same pointer without raising this count, which shows that
    // it came from the lookup and not from the file.
    const int32_t reads = GetBlockCacheStats().filesRead;
    BlockShape* b = nullptr;
    ASSERT_EQ(LoadBlockShape(7, &b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetBlockCacheStats().filesRead, reads);
}

TEST_F(BlockCacheTest, HardwareFallsBackToTheSoftwareFileAndNegativeNumbers) {
    // -8000 + 10000 = 2000. No other file is written for this block, so the hardware load below
    // has to fall back to it.
    dir.WriteShape(2000, shape_test::Cube(10, 0x11));  // block -8000
    dir.WriteShape(10005, shape_test::Cube(10, 0x12));
    // Block 5 has both files with different colours, so the colour read back tells which one was
    // used: 0x13 is the hardware file.
    dir.WriteShape(20005, shape_test::Cube(10, 0x13));
    g_Hardware3D = 1;
    BlockShape* s = nullptr;
    ASSERT_EQ(LoadBlockShape(-8000, &s), 0);
    EXPECT_EQ(s->parts[0]->faces[0].colour, 0x11);
    EXPECT_NE(s->parts[0]->vertexNormals, nullptr);
    ASSERT_EQ(LoadBlockShape(5, &s), 0);
    EXPECT_EQ(s->parts[0]->faces[0].colour, 0x13);
    // A vertex normal is the normalized sum of its faces' normals: a cube corner.
    const float* n = s->parts[0]->vertexNormals;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
    // Three perpendicular unit normals add up to a vector of length sqrt(3), so each part is 1 /
    // sqrt(3) = 0.57735 after normalizing.
    EXPECT_NEAR(std::abs(n[0]), 0.57735f, 1e-4f);
    EXPECT_EQ(LoadBlockShape(6, &s), kBlockErrOpen);
}

TEST_F(BlockCacheTest, FileAndChunkErrors) {
    const std::string cube = BsfFile(shape_test::Cube(), 10009);
    std::string shortLength = cube, badForm = cube;
    // Byte 4 is the low byte of the length after the FORM tag, and byte 9 is the second letter of
    // the form type.
    shortLength[4] = char(uint8_t(shortLength[4]) - 1);
    badForm[9] = 'Q';
    BsfShape v6 = shape_test::Cube();
    v6.version = 6;
    // The bare chunks, so that BsfContainer can wrap damaged ones in a container with a fitting
    // length and the error comes from the chunk itself.
    const std::string cubeBody = BsfBody(shape_test::Cube());
    struct Case {
        const char* name;
        std::string file;
        int32_t code;
    };
    // The first cases break the container and the later ones the chunks inside it. In the last,
    // the level declares 2 points while its face uses index 2, one past the highest valid index.
    const Case cases[] = {
        {"length one short", shortLength, kBlockErrLength},
        {"head cut", cube.substr(0, 5), kBlockErrHead},
        {"form cut", std::string("FORM\x02\0\0\0ZO", 10), kBlockErrFormRead},
        {"form wrong", badForm, kBlockErrForm},
        {"version 6", BsfFile(v6, 10009), kBlockErrVersion},
        {"moving parts", BsfFile(shape_test::Propeller(), 10009), kBlockErrMovingParts},
        {"chunk past the body", BsfContainer(cubeBody.substr(0, cubeBody.size() - 3), 10009), kBlockErrFace},
        {"fragment of 6 bytes", BsfContainer(cubeBody + "abcdef", 10009), kBlockErrFace},
        {"extra face", BsfContainer(cubeBody + BsfFact({{0, 1, 2}, 1}, false, false), 10009), kBlockErrFace},
        {"point index out of range", BsfContainer(BsfShdr(4, {0}) + BsfSinf(2, 1, 0) +
                                                      BsfFact({{0, 1, 2}, 1}, false, false), 10009),
         kBlockErrFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("10009.bsf", c.file);
        BlockShape* s = nullptr;
        EXPECT_EQ(LoadBlockShape(9, &s), c.code);
        // A refused file leaves no lookup entry, so the next case, under the same block number,
        // reads the rewritten file.
        EXPECT_EQ(GetBlockCacheStats().lookupCount, 0);
    }
    // A trailing fragment of 4 bytes is not a chunk.
    dir.Write("10009.bsf", BsfContainer(cubeBody + "abcd", 10009));
    BlockShape* s = nullptr;
    EXPECT_EQ(LoadBlockShape(9, &s), 0);
}

TEST_F(BlockCacheTest, FacesAndLevelsThePipelinesCannotDrawAreRefused) {
    const std::string points3 = BsfPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false);
    struct Case {
        const char* name;
        std::string body;
        int32_t code;
    };
    // Each limit is tried at its exact value, which must load, and at one more, which must be
    // refused. The last case has a valid face whose points come too late.
    const Case cases[] = {
        {"a face of the most vertices", BsfBody(shape_test::LineOfPoints(kMaxFaceVertices, kMaxFaceVertices)), 0},
        {"a face of one vertex more",
         BsfBody(shape_test::LineOfPoints(kMaxFaceVertices + 1, kMaxFaceVertices + 1)), kBlockErrFace},
        {"a level of the most points", BsfBody(shape_test::LineOfPoints(kMaxLevelPoints, 3)), 0},
        {"a level of one point more", BsfBody(shape_test::LineOfPoints(kMaxLevelPoints + 1, 3)), kBlockErrFace},
        {"face before the points", BsfShdr(4, {0}) + BsfSinf(3, 1, 0) + BsfFact({{0, 1, 2}, 1}, false, false) + points3,
         kBlockErrFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases load, and without the flush the next one would get the cached block 13 and
        // not its own file.
        FlushBlockShapeCache();
        dir.Write("10013.bsf", BsfContainer(c.body, 10013));
        BlockShape* s = nullptr;
        EXPECT_EQ(LoadBlockShape(13, &s), c.code);
    }
}

TEST_F(BlockCacheTest, PartHeadsAloneTakeNoCacheMemory) {
    // 50 part heads declaring 4,096 points and 32,767 faces each, and nothing else.
    dir.Write("10014.bsf", BsfContainer(shape_test::GreedyPartHeads(50), 10014));
    BlockShape* s = nullptr;
    ASSERT_EQ(LoadBlockShape(14, &s), 0);
    EXPECT_EQ(GetBlockCacheStats().blocksInUse, 1);
    for (int16_t l = 0; l < s->levelCount; ++l) {
        // The counts reflect the points and faces actually present, not those the heads declare,
        // which is why 50 greedy heads fit in one cache block.
        EXPECT_EQ(s->parts[l]->pointCount, 0);
        EXPECT_EQ(s->parts[l]->faceCount, 0);
    }
}

// Seeded random corruptions of a terrain block of the generated shape set: every load ends
// with a block or an error code and takes no more than the one cache block a small file
// needs.
TEST_F(BlockCacheTest, CorruptedGeneratedBlocksLoadWithinTheirData) {
    const std::string source = shape_test::GeneratedShapeBody(10001);
    ASSERT_GT(source.size(), 100u);
    // The fixed seed makes a failing round repeatable, and the round number is printed with the
    // memory check.
    std::mt19937 rng(4130);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string body = source;
        // One to three corruptions a round, all applied to a new copy of the source so that damage
        // does not pile up over the rounds.
        for (int e = 1 + int(rng() % 3); e > 0; --e) shape_test::CorruptShapeBody(body, rng);
        FlushBlockShapeCache();
        dir.Write("10015.bsf", BsfContainer(body, 10015));
        BlockShape* s = nullptr;
        const int32_t rc = LoadBlockShape(15, &s);
        ASSERT_LE(rc, 0);
        ASSERT_LE(GetBlockCacheStats().blocksInUse, 1) << round;
        if (rc != 0) {
            ++refused;
            continue;
        }
        ++loaded;
        for (int16_t l = 0; l < s->levelCount; ++l) {
            const BlockPart* p = s->parts[l];
            if (!p) continue;
            // The invariant that matters after a successful load: a face index can be used on the
            // level's point array without a further check.
            for (int16_t f = 0; f < p->faceCount; ++f)
                for (int16_t i = 0; i < p->faces[f].count; ++i) ASSERT_LT(p->faces[f].indices[i], p->pointCount);
        }
    }
    // Both outcomes have to occur, or the rounds would have tested only the loading or only the
    // refusal.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(BlockCacheTest, AttachedFaceFlagMeansNothingToBlocks) {
    // The wedge's decal face counts as the next face here, so the last side face is one
    // too many for the part.
    dir.WriteShape(10011, shape_test::WedgeWithAttachedFace());
    BlockShape* s = nullptr;
    EXPECT_EQ(LoadBlockShape(11, &s), kBlockErrFace);
    BsfShape w = shape_test::WedgeWithAttachedFace();
    w.parts[0].faces.pop_back();
    w.parts[0].faces[1].flags = 0;  // no attachment: five declared faces, as the cache reads them
    dir.WriteShape(10012, w);
    ASSERT_EQ(LoadBlockShape(12, &s), 0);
    // The face after the one whose flag was cleared is kept as an ordinary third face.
    EXPECT_EQ(s->parts[0]->faces[2].colour, 0x99);
}

TEST_F(BlockCacheTest, MemoryBlocksAreBoundedAndReusedAfterAFlush) {
    InitBlockShapeCache();
    // 200000 bytes is the most one request can take; a larger one is refused even with the cache
    // empty.
    EXPECT_EQ(BlockCacheAlloc(200001), nullptr);
    EXPECT_NE(BlockCacheAlloc(200000), nullptr);
    EXPECT_EQ(GetBlockCacheStats().blocksInUse, 1);
    // Two requests of 150000 do not fit in one block of 200000, so each one opens a new block
    // until the limit is reached.
    for (int i = 1; i < kMaxCacheBlocks; ++i) ASSERT_NE(BlockCacheAlloc(150000), nullptr) << i;
    EXPECT_EQ(GetBlockCacheStats().blocksInUse, kMaxCacheBlocks);
    EXPECT_EQ(BlockCacheAlloc(150000), nullptr);
    // 150000 + 50000 = 200000 fills the last block to the end, so the load below fails at its
    // first request, the one for the shape's head.
    ASSERT_NE(BlockCacheAlloc(50000), nullptr);  // the last block full
    dir.WriteShape(10001, shape_test::Cube());
    BlockShape* s = nullptr;
    EXPECT_EQ(LoadBlockShape(1, &s), kBlockErrHeadMemory);
    const int32_t allocated = GetBlockCacheStats().blocksAllocated;
    FlushBlockShapeCache();
    EXPECT_EQ(GetBlockCacheStats().blocksInUse, 1);
    ASSERT_EQ(LoadBlockShape(1, &s), 0);
    // The allocation count has not risen, so a flush keeps the memory blocks and the new load
    // reuses the first of them.
    EXPECT_EQ(GetBlockCacheStats().blocksAllocated, allocated);
    // Sizes are raised to multiples of four.
    auto* a = static_cast<uint8_t*>(BlockCacheAlloc(1));
    auto* b = static_cast<uint8_t*>(BlockCacheAlloc(1));
    EXPECT_EQ(b - a, 4);
}

// The shapes have a single point each, so the lookup table runs full before the cache memory does.
TEST_F(BlockCacheTest, TheLookupTableRefusesThe801stBlock) {
    BsfShape tiny;
    tiny.parts.push_back(BsfPart{});
    tiny.parts[0].points = {{0, 0, 0}};
    // The <= writes one file more than the table holds, so the last load is refused for want of an
    // entry and not for a missing file.
    for (int32_t n = 0; n <= kBlockLookupSize; ++n) dir.WriteShape(10000 + n, tiny);
    BlockShape* s = nullptr;
    for (int32_t n = 0; n < kBlockLookupSize; ++n) ASSERT_EQ(LoadBlockShape(n, &s), 0) << n;
    EXPECT_EQ(LoadBlockShape(kBlockLookupSize, &s), kBlockErrLookupFull);
    EXPECT_EQ(LoadBlockShape(0, &s), 0);  // a loaded block is still found
    FlushBlockShapeCache();
    // The block refused above loads after a flush, which shows that the lookup entries are
    // released too.
    EXPECT_EQ(LoadBlockShape(kBlockLookupSize, &s), 0);
}

}  // namespace
