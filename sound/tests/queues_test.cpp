// Sound queues driven by the end notices of the manual clock.
#include "sound/queues.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

class QueueTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_NE(Start(0, QELT_DIGITAL | QELT_STREAMS | QELT_QUEUES), 0u);
        file_ = Load({Sample("AAAA", testsupport::Level(1000, 200)), Sample("BBBB", testsupport::Level(2000, 200)),
                      Sample("CCCC", testsupport::Level(3000, 200)),
                      Sample("LOOP", testsupport::Level(4000, 200), 0x80 | 100)});
        ASSERT_NE(file_, nullptr);
    }
    int Add(long q, const char* name) { return QELT_addToQ(q, const_cast<char*>(name), file_); }
    // The level heard in the middle of the next 100 frames.
    int16_t Heard() { return Left(100)[50]; }
    // Plays out the rest of the current sound and runs the service pass.
    void Finish() {
        Left(200);
        QELT_update();
    }
    QELT_que* Queue(long code) { return QueueOfCode(static_cast<int32_t>(code)); }
    void* file_ = nullptr;
};

TEST_F(QueueTest, SoundsFollowEachOtherFromTheirEndNotices) {
    const long q = QELT_createQ();
    ASSERT_NE(q, 0);
    EXPECT_EQ(q & 0xFF, 1);
    ASSERT_EQ(Add(q, "AAAA"), 1);
    ASSERT_EQ(Add(q, "BBBB"), 1);
    ASSERT_EQ(Add(q, "CCCC"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    EXPECT_EQ(QELT_playQ(q), 1);  // already playing: nothing more starts
    EXPECT_EQ(Heard(), 1000);
    Finish();
    EXPECT_EQ(Heard(), 2000);
    Finish();
    EXPECT_EQ(Heard(), 3000);
    EXPECT_EQ(Queue(q)->count, 1);
    Finish();
    // Run dry: the queue is free again.
    EXPECT_EQ(QELT_g_QUEary.getFlags(static_cast<int>((q >> 8) & 0xFF)), 0);
    EXPECT_EQ(QELT_g_SPLary.flags[Queue(q)->headSlot] & kSlotReserved, 0u);
}

TEST_F(QueueTest, AppendLimitsAndRefusals) {
    const long q = QELT_createQ();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(Add(q, "AAAA"), 1);
    }
    EXPECT_EQ(Add(q, "BBBB"), 0);
    EXPECT_TRUE(Logged("addToQ: Q is full."));
    EXPECT_EQ(Queue(q)->count, 8);
    const long other = QELT_createQ();
    EXPECT_EQ(Add(other, "NONE"), 0);
    EXPECT_EQ(Queue(other)->count, 0);
    EXPECT_EQ(QELT_stopQ(other), 0);  // not playing
    EXPECT_EQ(QELT_playQ(q + 0x10000), 0);
    EXPECT_TRUE(Logged("playQ: Q is out of date"));
    for (int i = 2; i < 24; ++i) {
        EXPECT_NE(QELT_createQ(), 0);
    }
    EXPECT_EQ(QELT_createQ(), 0);
    EXPECT_TRUE(Logged("createQ: No free Q handles"));
}

TEST_F(QueueTest, QueuesOffRefuseEverything) {
    QELT_shutdown();
    ASSERT_EQ(Start(), QELT_DIGITAL | QELT_STREAMS | QELT_ACM);
    EXPECT_EQ(QELT_createQ(), 0);
    EXPECT_TRUE(Logged("createQ: Queues have been disabled."));
    EXPECT_EQ(QELT_playQ(0x101), 0);
}

TEST_F(QueueTest, StopEndsALoopingHeadAtOnce) {
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "LOOP"), 1);
    ASSERT_EQ(Add(q, "BBBB"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    Left(1000);
    QELT_update();
    EXPECT_EQ(Heard(), 4000);
    EXPECT_EQ(QELT_stopQ(q), 1);
    EXPECT_EQ(Heard(), 0);
    QELT_update();
    EXPECT_EQ(Heard(), 0);  // what was queued behind it is gone
    EXPECT_EQ(Queue(q)->count, 0);
}

TEST_F(QueueTest, EmptyingLetsTheHeadFinishAndEndsItsLoop) {
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "LOOP"), 1);
    ASSERT_EQ(Add(q, "BBBB"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    QELT_que* queue = Queue(q);
    ASSERT_EQ(emptyQ(queue), 1);
    EXPECT_EQ(queue->count, 1);
    EXPECT_EQ(Heard(), 4000);  // the head plays on through its current pass
    Left(200);
    QELT_update();
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(queue->count, 0);
}

TEST_F(QueueTest, AHeadWithoutAChannelDoesNotStallTheQueue) {
    // Every sample slot is taken by a louder looping sound.
    testsupport::QtbSound loud = Sample("LOUD", testsupport::Level(10, 200), 0x80 | 127);
    void* other = Load({loud}, "b.qtb");
    std::vector<long> codes;
    for (int i = 0; i < 16; ++i) {
        codes.push_back(Play("LOUD", other));
        ASSERT_NE(codes.back(), 0);
    }
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "AAAA"), 1);
    EXPECT_EQ(QELT_playQ(q), 0);
    QELT_stop(codes[3]);
    // The queue is not marked playing, so the caller's retry starts it.
    EXPECT_EQ(QELT_playQ(q), 1);
    EXPECT_EQ(QELT_status(codes[0]), QELT_STATUS_PLAYING);
}

TEST_F(QueueTest, AnEndNoticeWithNothingQueuedClearsThePlayingBit) {
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "AAAA"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    Left(300);
    // Before the service pass: nothing sounds, and the queue says so.
    EXPECT_EQ(QELT_g_QUEary.flags[Queue(q)->index] & kSlotPlaying, 0u);
    ASSERT_EQ(Add(q, "BBBB"), 1);
    EXPECT_EQ(QELT_playQ(q), 1);
    EXPECT_EQ(Heard(), 2000);
}

TEST_F(QueueTest, AHeadWhoseFreedSlotIsTakenStillMovesItsQueueOn) {
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "AAAA"), 1);
    ASSERT_EQ(Add(q, "BBBB"), 1);
    ASSERT_EQ(Add(q, "CCCC"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    QELT_que* queue = Queue(q);
    queue->entries[queue->head]->cutFlag = 0;  // the sound after the head stays on emptying
    ASSERT_EQ(emptyQ(queue), 1);
    EXPECT_EQ(queue->count, 2);
    // Every sample slot is played into, the head's given-back slot too.
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(Play("LOOP"), 0);
    }
    QELT_update();
    EXPECT_EQ(queue->count, 1);  // the head ended for the queue, which tried its follower
    for (int i = 0; i < 16; ++i) {
        QELT_stop(QELT_g_SPLary.makeCode(i));
        QELT_g_SPLary.free(i);
    }
    EXPECT_EQ(QELT_playQ(q), 1);  // not stuck as playing: the follower starts
    EXPECT_EQ(Heard(), 2000);
}

TEST_F(QueueTest, AQueueKeepsItsReservedSlotWhileAHigherPrioritySoundStarts) {
    // The queue's sound has the lowest priority of all; every other slot is busy.
    void* other = Load({Sample("QLOW", testsupport::Level(500, 20000), 5), Sample("BUSY", testsupport::Level(7, 20000), 50),
                        Sample("HIGH", testsupport::Level(9, 20000), 120)},
                       "b.qtb");
    const long q = QELT_createQ();
    ASSERT_EQ(QELT_addToQ(q, const_cast<char*>("QLOW"), other), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    const int slot = Queue(q)->headSlot;
    ASSERT_LT(slot, 16);
    EXPECT_EQ(QELT_g_SPLary.flags[slot] & kSlotReserved, kSlotReserved);
    std::vector<long> busy;
    for (int i = 0; i < 15; ++i) {
        busy.push_back(Play("BUSY", other));
        ASSERT_NE(busy.back(), 0);
    }
    const long high = Play("HIGH", other);
    ASSERT_NE(high, 0);
    EXPECT_NE((high >> 8) & 0xFF, slot);  // a busy sound gave way, not the queue's
    int stale = 0;
    for (long c : busy) {
        stale += QELT_status(c) == QELT_STATUS_FREE;
    }
    EXPECT_EQ(stale, 1);
    EXPECT_EQ(QELT_g_SPLary.flags[slot] & kSlotReserved, kSlotReserved);
    EXPECT_EQ(Heard(), 500 + 14 * 7 + 9);  // the queue's sound plays on beside them
    EXPECT_EQ(QELT_g_QUEary.flags[Queue(q)->index] & kSlotPlaying, kSlotPlaying);
}

TEST_F(QueueTest, PanicStopsEveryQueue) {
    const long q = QELT_createQ();
    ASSERT_EQ(Add(q, "LOOP"), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    EXPECT_EQ(QELT_panic(), 1);
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(QELT_g_QUEary.flags[Queue(q)->index] & kSlotPlaying, 0u);
}

}  // namespace
}  // namespace quelto::testing
