/*
 * Exercises removal and expiry on a small ring whose live entries may wrap past the end of the
 * buffer. RingFixture lays out ticks from a chosen head slot, a ring function changes the offsets
 * and bytes, and Walk reads the survivors from head to tail for comparison. The returned offset is
 * checked as well as the contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/timed_ring.h"

namespace {

// A ring of 5 slots of 8 bytes (tick, value); entries given by slot, head slot and count.
struct RingFixture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(40, 0xEE);
    TimedRing ring;
    // Takes at most four ticks: a fifth would bring tail round to head, which reads as empty. The
    // ring points into this fixture's own vector, so a copied fixture would still refer to the
    // original's bytes.
    RingFixture(int headSlot, const std::vector<uint32_t>& ticks) {
        ring.entrySize = 8;
        ring.bufferSize = 40;
        ring.data = bytes.data();
        ring.head = headSlot * 8;
        int slot = headSlot;
        for (uint32_t t : ticks) {
            std::memcpy(bytes.data() + slot * 8, &t, 4);
            // The value repeats the tick, so Walk notices an entry of which just one half was
            // moved.
            std::memcpy(bytes.data() + slot * 8 + 4, &t, 4);
            slot = (slot + 1) % 5;
        }
        ring.tail = slot * 8;
    }
    std::vector<uint32_t> Walk() const {
        std::vector<uint32_t> out;
        for (int32_t o = ring.head; o != ring.tail; o = (o + 8) % 40) {
            uint32_t t = 0, v = 0;
            std::memcpy(&t, bytes.data() + o, 4);
            std::memcpy(&v, bytes.data() + o + 4, 4);
            EXPECT_EQ(t, v);
            out.push_back(t);
        }
        return out;
    }
};

TEST(TimedRing, RemovalTable) {
    struct Case {
        const char* name;
        int headSlot;
        std::vector<uint32_t> ticks;
        int removeSlot;
        int32_t result;
        std::vector<uint32_t> after;
    };
    // Offsets are slot * 8. Removing slot 4 with head at slot 3 moves 30 from slot 0 to slot 4 and
    // 40 from slot 1 to slot 0, leaving tail at 8.
    const Case cases[] = {
        {"empty ring", 2, {}, 2, 16, {}},
        {"head entry", 1, {10, 20, 30}, 1, 16, {20, 30}},
        {"the tail slot removes nothing", 0, {10, 20}, 2, 16, {10, 20}},
        {"just before the tail", 0, {10, 20, 30}, 2, 16, {10, 20}},
        {"middle", 0, {10, 20, 30, 40}, 1, 8, {10, 30, 40}},
        {"wrapped, removed before the end", 3, {10, 20, 30, 40}, 3 + 1, 32, {10, 30, 40}},
        {"wrapped, removed at the last slot", 2, {10, 20, 30, 40}, 4, 32, {10, 20, 40}},
        {"wrapped, removed after the wrap", 3, {10, 20, 30, 40}, 0, 0, {10, 20, 40}},
        {"wrapped, head at the last slot", 4, {10, 20, 30}, 4, 0, {20, 30}},
    };
    for (const Case& c : cases) {
        RingFixture f(c.headSlot, c.ticks);
        EXPECT_EQ(RingBufferRemove(f.ring, c.removeSlot * 8), c.result) << c.name;
        EXPECT_EQ(f.Walk(), c.after) << c.name;
    }
}

TEST(TimedRing, ExpiryDropsOnlyPassedTicks) {
    RingFixture f(3, {100, 200, 200, 300});
    EXPECT_EQ(RingBufferExpire(f.ring, 200), 32);  // the tick equal to now stays
    EXPECT_EQ(f.Walk(), (std::vector<uint32_t>{200, 200, 300}));
    // Head passes the end of the buffer here, going 32, 0, 8, 16, and stops at tail.
    RingBufferExpire(f.ring, 1000);
    EXPECT_TRUE(f.Walk().empty());
    EXPECT_EQ(RingBufferExpire(f.ring, 5000), f.ring.tail);
}

}  // namespace
