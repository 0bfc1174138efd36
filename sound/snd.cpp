/*
 * Keeps track of the library's memory and manages the sound records built on it. Each block from
 * alloc is entered in a hash table with its kind, and dealloc looks the kind up there to choose
 * the matching way to free it. Sound records are heap blocks from this allocator, while their data
 * are locked blocks whose sizes are counted in the cache total. The copy and clear functions
 * overwrite a record but carry over the fields that belong to its slot.
 */
#include "sound/snd.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/audio/mixer.h"
#include "sound/library.h"

namespace quelto {

namespace {

constexpr int kBuckets = 251;

struct MemRecord {
    int kind;
    void* block;
    MemRecord* next;
};

MemRecord* g_memTable[kBuckets] = {};

int BucketOf(const void* block) {
    return static_cast<int>(reinterpret_cast<uintptr_t>(block) % kBuckets);
}

MemRecord* newMem(void* block, int kind) {
    auto* record = new (std::nothrow) MemRecord{kind, block, nullptr};
    if (record == nullptr) {
        errorf("newMem: out of memory!");
    }
    return record;
}

}  // namespace

// Packs exactly four characters, the first in the lowest byte, whatever the machine's byte order:
// "ABCD" gives 0x44434241. The name must have four readable bytes.
uint32_t NameValue(const char* name) {
    return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

int addToMemTbl(void* block, int kind) {
    MemRecord* record = newMem(block, kind);
    if (record == nullptr) {
        errorf("addToMemTbl: out of memory!");
        return 0;
    }
    MemRecord*& head = g_memTable[BucketOf(block)];
    record->next = head;
    head = record;
    return 1;
}

// Removes the block's record and returns its kind, or 0 when there is none. The block itself is
// not freed.
int delFromMemTbl(void* block) {
    // Walking the links rather than the records lets the first record be unlinked in the same way
    // as a later one.
    MemRecord** link = &g_memTable[BucketOf(block)];
    if (*link == nullptr) {
        errorf("delFromMemTbl: ptr list nonexistent!");
        return 0;
    }
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->block == block) {
            MemRecord* record = *link;
            *link = record->next;
            const int kind = record->kind;
            delete record;
            return kind;
        }
    }
    errorf("delFromMemTbl: ptr not found!");
    return 0;
}

// Only heap blocks honour zero; locked ones ignore it. A heap size of 0 is raised to 1, so a null
// result means failure.
void* alloc(std::size_t size, int kind, int zero) {
    void* block = nullptr;
    if (kind == kMemHeap) {
        block = zero == 1 ? std::calloc(size > 0 ? size : 1, 1) : std::malloc(size > 0 ? size : 1);
    } else if (kind == kMemLocked) {
        block = audio::LockedAlloc(size);
    } else {
        errorf("alloc: invalid type.");
        return nullptr;
    }
    if (block == nullptr) {
        errorf("alloc: returned NULL.");
        return nullptr;
    }
    // A block without a record could not be freed by dealloc, so it is released here directly.
    if (!addToMemTbl(block, kind)) {
        if (kind == kMemHeap) {
            std::free(block);
        } else {
            audio::LockedFree(block);
        }
        return nullptr;
    }
    return block;
}

int dealloc(void* block) {
    if (block == nullptr) {
        return 0;
    }
    const int kind = delFromMemTbl(block);
    if (kind == kMemLocked) {
        audio::LockedFree(block);
    } else if (kind == kMemHeap) {
        std::free(block);
    } else {
        return 0;
    }
    return 1;
}

void flushMem() {
    for (int i = 0; i < kBuckets; ++i) {
        while (g_memTable[i] != nullptr) {
            errorf("flushMem: leaked memory.");
            // dealloc unlinks the record, so the head is a new one each time round. If it fails
            // the head could stay the same, and the break keeps the loop from running forever.
            if (!dealloc(g_memTable[i]->block)) {
                errorf("flushMem: free failed. Skipping to next index.");
                break;
            }
        }
    }
}

void clearMemTbl() {
    for (auto& head : g_memTable) {
        head = nullptr;
    }
}

std::size_t memTblCount() {
    std::size_t n = 0;
    for (const MemRecord* head : g_memTable) {
        for (const MemRecord* r = head; r != nullptr; r = r->next) {
            ++n;
        }
    }
    return n;
}

Snd* newSnd() {
    void* block = alloc(sizeof(Snd), kMemHeap, 1);
    if (block == nullptr) {
        errorf("newSnd: out of memory!");
        return nullptr;
    }
    // The record is constructed in a tracked block, so freeSnd has to call the destructor by hand
    // before dealloc; a plain delete would not fit.
    return new (block) Snd();
}

void freeSnd(Snd* snd) {
    if (snd != nullptr) {
        snd->~Snd();
        dealloc(snd);
    }
}

int QELT_dataAlloc(Snd* snd, uint32_t size) {
    if (snd == nullptr) {
        errorf("QELT_dataAlloc: NULL snd.");
        return 0;
    }
    auto* block = static_cast<uint8_t*>(alloc(size, kMemLocked, 0));
    if (block == nullptr) {
        errorf("QELT_dataAlloc: data allocation error ");
        return 0;
    }
    snd->data = block;
    // dataFree takes the size off again, working it out from the record's decoded or stored size.
    g_lib.cacheUsed += size;
    return 1;
}

int dataFree(Snd* snd) {
    if (snd == nullptr) {
        return 0;
    }
    if (snd->data == nullptr) {
        // With a cache budget, a record without data is a normal state and counts as success;
        // without one it is an error.
        if (g_lib.cacheBudget == 0) {
            errorf("dataFree: NULL snd->data.");
            return 0;
        }
        return 1;
    }
    dealloc(snd->data);
    snd->data = nullptr;
    snd->playCount = 0;
    const uint32_t size = snd->decodedSize != 0 ? snd->decodedSize : snd->storedSize;
    // Stops at 0, since the unsigned total would otherwise wrap to a huge value.
    g_lib.cacheUsed = g_lib.cacheUsed >= size ? g_lib.cacheUsed - size : 0;
    return 1;
}

int sndCopy(Snd* destination, const Snd* source) {
    if (destination == nullptr || source == nullptr) {
        errorf("sndCopy: NULL *");
        return 0;
    }
    // The mixer handle belongs to the destination's slot, not to the sound, so it and its queued
    // count outlive the copy.
    audio::Sample* sample = destination->sample;
    const uint8_t queued = destination->queued;  // what the slot's mixer handle still sounds
    *destination = *source;
    destination->sample = sample;
    destination->queued = queued;
    // The copy starts without a slot or play code; the caller has to give it its slot number
    // before it can be played.
    destination->slotNumber = -1;
    destination->playCode = -1;
    destination->refill = 0;
    return 1;
}

// Empties a slot's record for its next sound but keeps its slot number, mixer handle, queued
// count, refill and play code. Sound data is not freed here.
void sndClearCopy(Snd* snd) {
    audio::Sample* sample = snd->sample;
    const int16_t slot = snd->slotNumber;
    const uint8_t refill = snd->refill;
    const int32_t code = snd->playCode;
    const uint8_t queued = snd->queued;
    *snd = Snd();
    snd->queued = queued;
    snd->kind = kKindNone;
    snd->cutFlag = 0;
    snd->soundIndex = -1;  // a cleared copy belongs to no master record
    snd->sample = sample;
    snd->slotNumber = slot;
    snd->refill = refill;
    snd->playCode = code;
}

}  // namespace quelto
