/*
 * Removes and expires ring entries by moving byte offsets, shifting data just for a removal behind
 * the head. Both functions treat head equal to tail as empty and wrap offsets at bufferSize.
 */
#include "controls/timed_ring.h"

#include <cstring>

int32_t RingBufferRemove(TimedRing& r, int32_t off) {
    if (r.head == r.tail) return r.tail;
    if (off == r.head) {
        r.head += r.entrySize;
        if (r.head >= r.bufferSize) r.head = 0;
        return r.head;
    }
    if (off == r.tail) return r.tail;
    r.tail -= r.entrySize;
    if (r.tail < 0) r.tail = r.bufferSize - r.entrySize;
    // Tail has already stepped back one entry. With 8-byte entries, tail going from 32 to 24 and
    // off at 8, n is 16: the two later entries slide down.
    const int32_t n = off <= r.tail ? r.tail - off : r.bufferSize - off - r.entrySize;
    if (n > 0) std::memmove(r.data + off, r.data + off + r.entrySize, static_cast<size_t>(n));
    if (off > r.tail) {
        // The live entries wrap: the first entry of the buffer moves into the last slot.
        std::memcpy(r.data + r.bufferSize - r.entrySize, r.data, static_cast<size_t>(r.entrySize));
        if (r.tail != 0) std::memmove(r.data, r.data + r.entrySize, static_cast<size_t>(r.tail));
    }
    return off;
}

int32_t RingBufferExpire(TimedRing& r, uint32_t now) {
    while (r.head != r.tail) {
        uint32_t tick = 0;
        std::memcpy(&tick, r.data + r.head, sizeof tick);
        if (tick >= now) break;
        r.head += r.entrySize;
        if (r.head >= r.bufferSize) r.head = 0;
    }
    return r.head;
}
