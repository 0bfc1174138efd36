// The sound record and the memory table of the sound library.
//
// Every block the library allocates is recorded with the allocator it came from (locked
// memory for sound data and stream buffers, the heap for everything else), so a block always
// goes back to its own allocator and whatever is left at shutdown is freed in one sweep.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {
class Sample;
}

namespace quelto {

// Record kinds.
inline constexpr int8_t kKindNone = 0;
inline constexpr int8_t kKindSequence = 1;  // MIDI sequence
inline constexpr int8_t kKindSample = 2;    // digital sample held in memory
inline constexpr int8_t kKindStream = 3;    // digital sound streamed from its file

// Block kinds of the memory table.
inline constexpr int kMemLocked = 1;
inline constexpr int kMemHeap = 2;

// Priority bit 7: the sound loops until stopped.
inline constexpr uint8_t kLoopBit = 0x80;

// One sound: a master record per sound of a loaded file, and copies of it in the playing
// slots (and, later, the queues). A copy covers the fields from kind to cutFlag.
struct Snd {
    int8_t kind = kKindNone;
    uint8_t format = 0;  // bit 0 16-bit, bit 1 stereo
    uint8_t isSigned = 0;
    uint8_t priority = 0;
    uint8_t volume = 0;
    uint8_t tempo = 0;
    uint8_t pan = 0;
    char name[4] = {};
    uint32_t rate = 0;
    uint32_t dataOffset = 0;
    uint32_t storedSize = 0;
    uint32_t decodedSize = 0;  // compressed records: bytes of PCM; 0 for every other record
    uint8_t* data = nullptr;   // locked memory, or null when not in memory
    int16_t soundIndex = -1;
    uint16_t sizeClass = 0;
    uint8_t age = 0;
    uint8_t playCount = 0;
    uint8_t cutFlag = 1;
    // Not copied:
    int16_t slotNumber = -1;
    uint8_t refill = 0;
    int32_t playCode = -1;
    uint8_t queued = 0;               // a slot object sounding a queue's head
    audio::Sample* sample = nullptr;  // the mixer handle a slot object owns
};

// The name as one 32-bit value (first character in the low byte).
uint32_t NameValue(const char* name);

void* alloc(std::size_t size, int kind, int zero);
int dealloc(void* block);
int addToMemTbl(void* block, int kind);
int delFromMemTbl(void* block);
void flushMem();
// Empties the table without freeing anything (start-up and reset).
void clearMemTbl();
// How many blocks the table records, for tests.
std::size_t memTblCount();

Snd* newSnd();
void freeSnd(Snd* snd);
int QELT_dataAlloc(Snd* snd, uint32_t size);
int dataFree(Snd* snd);
int sndCopy(Snd* destination, const Snd* source);
// Clears the copied fields (kind through cutFlag) of a slot object.
void sndClearCopy(Snd* snd);

}  // namespace quelto
