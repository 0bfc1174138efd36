// A fixed-size ring of equal-sized entries in time order, each beginning with the unsigned
// 32-bit game tick at which it expires. Offsets are byte offsets into the data area; head
// equal to tail means empty.
#pragma once

#include <cstdint>

struct TimedRing {
    int32_t reserved = 0;
    int32_t entrySize = 0;
    int32_t bufferSize = 0;  // a whole number of entries
    int32_t head = 0;
    int32_t tail = 0;
    uint8_t* data = nullptr;
};

// Removes the entry at `off`, keeping the rest contiguous and in order; returns the offset
// of the entry that now follows the removed one.
int32_t RingBufferRemove(TimedRing& ring, int32_t off);
// Drops the head entries whose expiry tick is below `now`; returns the head offset.
int32_t RingBufferExpire(TimedRing& ring, uint32_t now);
