// The memory table and the sound record.
#include <cstring>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Checks the bookkeeping under the sound records: alloc enters each block in a table until dealloc
// or flushMem returns it, and sample data is added to g_lib.cacheUsed until dataFree takes it off.
// The tests compare these shared counts before and after each step. They run without starting the
// library and expect the table to be empty at first.
class RecordTest : public LibraryTest {};

TEST_F(RecordTest, BlocksGoBackToTheAllocatorTheyCameFrom) {
    const std::size_t locked = audio::LockedBlocksOutstanding();
    void* a = alloc(100, kMemLocked, 0);
    void* b = alloc(100, kMemHeap, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Only the block requested with 1 as the last argument is expected to be cleared; its last
    // byte stands for the rest.
    EXPECT_EQ(static_cast<uint8_t*>(b)[99], 0);
    EXPECT_EQ(audio::LockedBlocksOutstanding(), locked + 1);
    EXPECT_EQ(memTblCount(), 2u);
    EXPECT_EQ(dealloc(a), 1);
    EXPECT_EQ(audio::LockedBlocksOutstanding(), locked);
    EXPECT_EQ(dealloc(a), 0);  // no longer recorded: left alone
    EXPECT_EQ(alloc(10, 3, 0), nullptr);
    EXPECT_TRUE(Logged("alloc: invalid type."));
    EXPECT_EQ(dealloc(b), 1);
    EXPECT_EQ(memTblCount(), 0u);
}

TEST_F(RecordTest, FlushSweepsWhateverIsStillRecorded) {
    const std::size_t locked = audio::LockedBlocksOutstanding();
    // Odd rounds take locked memory and even ones heap memory, 150 blocks of each, so the sweep
    // has to pick the right allocator for every entry.
    for (int i = 0; i < 300; ++i) {
        ASSERT_NE(alloc(16, i % 2 ? kMemLocked : kMemHeap, 0), nullptr);
    }
    EXPECT_EQ(memTblCount(), 300u);
    flushMem();
    EXPECT_EQ(memTblCount(), 0u);
    EXPECT_EQ(audio::LockedBlocksOutstanding(), locked);
    EXPECT_TRUE(Logged("flushMem: leaked memory."));
}

TEST_F(RecordTest, ACopyKeepsTheSlotsOwnFields) {
    Snd master;
    std::memcpy(master.name, "ABCD", 4);
    master.kind = kKindSample;
    master.priority = 77;
    master.soundIndex = 5;
    master.playCount = 3;
    master.slotNumber = 9;
    master.playCode = 1234;
    Snd slot;
    // The address serves only as a recognisable value and is not used as a sample.
    auto* handle = reinterpret_cast<audio::Sample*>(&slot);
    slot.sample = handle;
    slot.refill = 1;
    ASSERT_EQ(sndCopy(&slot, &master), 1);
    EXPECT_EQ(slot.sample, handle);
    // The master's 9 and 1234 must not come through, because a slot number and play code describe
    // one playing slot.
    EXPECT_EQ(slot.slotNumber, -1);
    EXPECT_EQ(slot.playCode, -1);
    EXPECT_EQ(slot.refill, 0);
    EXPECT_EQ(slot.priority, 77);
    EXPECT_EQ(slot.soundIndex, 5);
    EXPECT_EQ(sndCopy(nullptr, &master), 0);
}

TEST_F(RecordTest, DataCountsAgainstTheCacheUntilFreed) {
    Snd* r = newSnd();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cutFlag, 1);
    EXPECT_EQ(r->soundIndex, -1);
    r->storedSize = 300;
    ASSERT_EQ(QELT_dataAlloc(r, 300), 1);
    EXPECT_EQ(g_lib.cacheUsed, 300u);
    r->playCount = 2;
    EXPECT_EQ(dataFree(r), 1);
    EXPECT_EQ(r->data, nullptr);
    EXPECT_EQ(r->playCount, 0);
    EXPECT_EQ(g_lib.cacheUsed, 0u);
    EXPECT_EQ(dataFree(r), 0);  // no budget: freeing nothing is an error
    g_lib.cacheBudget = 10;
    EXPECT_EQ(dataFree(r), 1);
    g_lib.cacheBudget = 0;
    freeSnd(r);
}

}  // namespace
}  // namespace quelto::testing
