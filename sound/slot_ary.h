// Slot tables: everything the library hands out as a handle (a playing sound, a queue, a
// music driver) is a slot in one of five fixed tables, and the handle is a code naming the
// table, the slot and the moment the slot was handed out.
//
// Code layout: bits 0-7 the table id, bits 8-15 the slot, bits 16-30 a stamp from the table's
// counter. A code goes stale as soon as its slot is freed or handed out again, and a stale
// code is refused; the counter runs through 32768 values before a stamp comes round again,
// so a code kept past that many further codes of its table is the only one that can match.
#pragma once

#include <cstdint>

namespace quelto {

inline constexpr int kTableQueues = 1;
inline constexpr int kTableSequences = 2;
inline constexpr int kTableSamples = 3;
inline constexpr int kTableSoundDrivers = 4;
inline constexpr int kTableAudioDrivers = 5;

inline constexpr uint32_t kSlotInUse = 0x01;
inline constexpr uint32_t kSlotReserved = 0x02;
inline constexpr uint32_t kSlotPlaying = 0x04;  // queue table only

inline constexpr int32_t kStampMask = 0x7FFF;

class SlotAry {
public:
    SlotAry() { reset(); }
    ~SlotAry() { reset(); }
    SlotAry(const SlotAry&) = delete;
    SlotAry& operator=(const SlotAry&) = delete;

    int reset();
    int init(int tableId, int size);

    // A slot with its in-use bit set, or -1. wanted >= 0 takes that slot whatever its flags;
    // -1 takes the first free slot, or (sequences and samples) steals the slot of the lowest
    // priority when the given priority is strictly higher.
    int getSlot(uint8_t priority, int wanted);
    int free(int slot);
    int reserve(int slot);
    int unreserve(int slot);
    int64_t getFlags(int slot) const;
    int32_t makeCode(int slot);
    int checkCode(int32_t code) const;

    int32_t counter = 0;
    uint8_t size = 0;
    int32_t tableId = 0;
    uint32_t* codes = nullptr;
    uint32_t* flags = nullptr;
    void** objects = nullptr;
};

// The five tables.
extern SlotAry QELT_g_QUEary;
extern SlotAry QELT_g_SEQary;
extern SlotAry QELT_g_SPLary;
extern SlotAry QELT_g_SDRVary;
extern SlotAry QELT_g_ADRVary;

// The slot object of a current sequence or sample code (tables 2 and 3), or null.
struct Snd;
Snd* QELT_checkCode(int32_t code);

}  // namespace quelto
