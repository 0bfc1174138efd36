// Handle codes, stale codes and slot stealing.
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Works on slot tables alone, without starting the library. getSlot refuses when its subsystem is
// off, so digital and queues are switched on by hand; MIDI stays off, which the last test relies
// on.
class SlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        SetLogSink([](const std::string& text) { Log().push_back(text); });
        g_lib.digital = true;
        g_lib.queues = true;
    }
    void TearDown() override {
        g_lib.digital = false;
        g_lib.queues = false;
        // The sink is shared by the whole program and must not outlive the test.
        SetLogSink(nullptr);
    }
};

TEST_F(SlotTest, CodesNameTableSlotAndStamp) {
    SlotAry table;
    table.init(kTableSamples, 16);
    const int slot = table.getSlot(10, -1);
    ASSERT_EQ(slot, 0);
    const int32_t first = table.makeCode(0);
    // Stamp 1 from bit 16 up, slot 0 in the second byte, table 3 in the lowest. The next code for
    // the slot differs only in its stamp, and that makes the first one stale.
    EXPECT_EQ(first, 0x10003);
    EXPECT_EQ(table.checkCode(first), 0);
    const int32_t second = table.makeCode(0);
    EXPECT_EQ(second, 0x20003);
    EXPECT_EQ(table.checkCode(first), -1);
    EXPECT_TRUE(Logged("checkCode: slot out of date"));
    EXPECT_EQ(table.checkCode(second), 0);
}

TEST_F(SlotTest, AStaleCodeStaysRefusedAfter127FurtherCodes) {
    SlotAry table;
    table.init(kTableSamples, 16);
    const int32_t kept = table.makeCode(0);
    table.free(0);
    int32_t code = 0;
    // A stamp that came round too early would make the kept code valid again for another sound.
    for (int i = 0; i < 127; ++i) {
        code = table.makeCode(0);
        EXPECT_NE(code, kept);
    }
    EXPECT_EQ(table.checkCode(kept), -1);
    EXPECT_EQ(table.checkCode(code), 0);
    // Handles stay positive, so they cannot be mistaken for 0 or -1.
    EXPECT_GT(code, 0);
}

TEST_F(SlotTest, ACodeOfAnotherTableIsRefused) {
    SlotAry sequences;
    sequences.init(kTableSequences, 8);
    SlotAry samples;
    samples.init(kTableSamples, 16);
    const int32_t code = sequences.makeCode(0);
    EXPECT_EQ(samples.checkCode(code), -1);
    EXPECT_TRUE(Logged("checkCode: Code is not for this ary."));
    // The shift binds before the or, giving 0x11003: slot 16, where the last is 15.
    EXPECT_EQ(samples.checkCode(0x10003 | 16 << 8), -1);  // slot beyond the table
}

TEST_F(SlotTest, StealingTakesOnlyAStrictlyLowerPriorityAndTheLowestSlotOfIt) {
    SlotAry table;
    table.init(kTableSamples, 16);
    std::vector<Snd> objects(16);
    const uint8_t priorities[16] = {90, 40, 50, 40, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170};
    for (int i = 0; i < 16; ++i) {
        objects[i].priority = priorities[i];
        table.objects[i] = &objects[i];
        // The slots are still free, so each call takes the next one in order.
        ASSERT_EQ(table.getSlot(priorities[i], -1), i);
    }
    // The lowest priority present is 40, in slots 1 and 3. An equal request is refused; 41
    // succeeds and gets slot 1.
    EXPECT_EQ(table.getSlot(40, -1), -1);
    EXPECT_TRUE(Logged("priority too low"));
    EXPECT_EQ(table.getSlot(41, -1), 1);
    // Bit 7 counts: a looping sound gives way only to a higher looping byte.
    for (auto& o : objects) {
        o.priority = 0x80 | 5;
    }
    // All objects now hold 0x85, or 133. 127 is below that, while 0x86 is one above and takes slot
    // 0.
    EXPECT_EQ(table.getSlot(127, -1), -1);
    EXPECT_EQ(table.getSlot(0x86, -1), 0);
}

TEST_F(SlotTest, ReservedSlotsAreSkippedAndWantedSlotsCheckedAgainstTheSize) {
    SlotAry table;
    table.init(kTableQueues, 3);
    table.reserve(0);
    EXPECT_EQ(table.getFlags(0), kSlotReserved);
    EXPECT_EQ(table.getSlot(0, -1), 1);
    EXPECT_EQ(table.getSlot(0, -1), 2);
    // Slot 0 is reserved and slots 1 and 2 are in use.
    EXPECT_EQ(table.getSlot(0, -1), -1);  // queues never steal
    EXPECT_EQ(table.getSlot(0, 0), 0);    // a wanted slot is taken whatever its flags
    // Three slots are numbered 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(table.getSlot(0, 3), -1);
    EXPECT_TRUE(Logged("getSlot: requested slot > max"));
    EXPECT_EQ(table.getFlags(3), -1);
}

TEST_F(SlotTest, ASwitchedOffSubsystemGivesNoSlots) {
    SlotAry table;
    table.init(kTableSequences, 8);
    EXPECT_EQ(table.getSlot(0, -1), -1);
    EXPECT_TRUE(Logged("SEQ getSlot: not using MIDI"));
}

}  // namespace
}  // namespace quelto::testing
