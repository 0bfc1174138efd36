/*
 * Hands out, recycles and checks the slots behind the library's handles. A caller takes a slot
 * with getSlot, gets a stamped code for it from makeCode, and later turns the code back into the
 * slot with checkCode, which compares it with the code stored for that slot. free clears the
 * flags, and for sounds also the code and the object's priority. The tables hold plain pointers to
 * their objects and do not own them: reset releases only the arrays.
 */
#include "sound/slot_ary.h"

#include <cstdlib>

#include "sound/library.h"

namespace quelto {

SlotAry QELT_g_QUEary;
SlotAry QELT_g_SEQary;
SlotAry QELT_g_SPLary;
SlotAry QELT_g_SDRVary;
SlotAry QELT_g_ADRVary;

// May be called repeatedly, since the pointers are null afterwards. A table id of 0 marks a table
// not in use, which getSlot and checkCode refuse.
int SlotAry::reset() {
    tableId = 0;
    counter = 0;
    size = 0;
    std::free(codes);
    std::free(flags);
    std::free(objects);
    codes = nullptr;
    flags = nullptr;
    objects = nullptr;
    return 0;
}

int SlotAry::init(int id, int slots) {
    reset();
    tableId = id;
    counter = 1;
    size = static_cast<uint8_t>(slots);
    if (size > 0) {
        codes = static_cast<uint32_t*>(std::calloc(size, sizeof(uint32_t)));
        flags = static_cast<uint32_t*>(std::calloc(size, sizeof(uint32_t)));
        objects = static_cast<void**>(std::calloc(size, sizeof(void*)));
        // When an array cannot be had the table goes back to empty, so size never promises slots
        // that have no arrays.
        if (codes == nullptr || flags == nullptr || objects == nullptr) {
            reset();
            return -1;
        }
    }
    return 0;
}

int SlotAry::getSlot(uint8_t priority, int wanted) {
    if (tableId < kTableQueues || tableId > kTableAudioDrivers) {
        return -1;
    }
    switch (tableId) {
    case kTableQueues:
        if (!g_lib.queues) {
            errorf("Q getSlot: Qs are disabled");
            return -1;
        }
        break;
    case kTableSequences:
        if (!g_lib.midi) {
            errorf("SEQ getSlot: not using MIDI");
            return -1;
        }
        break;
    case kTableSamples:
        if (!g_lib.digital) {
            errorf("SPL getSlot: not using digital sound");
            return -1;
        }
        break;
    default:
        if (!g_lib.zamtor) {
            errorf("SD/AD getSlot: ZAMTOR is disabled");
            return -1;
        }
        break;
    }
    int slot = -1;
    if (wanted >= 0) {
        if (wanted >= size) {
            errorf("getSlot: requested slot > max");
            return -1;
        }
        slot = wanted;
    } else {
        // Only these two tables hold Snd objects, so only here may priorities be read and slots be
        // stolen.
        const bool sounds = tableId == kTableSequences || tableId == kTableSamples;
        int noted = -1;
        int lowest = 255;
        for (int i = 0; i < size; ++i) {
            if (flags[i] & kSlotReserved) {
                continue;
            }
            // The first free slot ends the search, so nothing is stolen while one is left.
            if (!(flags[i] & kSlotInUse)) {
                slot = i;
                break;
            }
            const auto* object = static_cast<const Snd*>(objects[i]);
            // Strictly lower, so the first of equals is noted. With priorities 80, 40, 40, slot 1
            // is noted; a request of priority 50 takes it, and one of 40 is refused.
            if (sounds && object != nullptr && object->priority < lowest) {
                lowest = object->priority;
                noted = i;
            }
        }
        if (slot < 0) {
            if (!sounds) {
                return -1;
            }
            if (noted < 0 || !(lowest < priority)) {
                errorf("SEQ/SPL getSlot: priority too low, cannot override");
                return -1;
            }
            slot = noted;
            // The sound in the slot gives way: its master no longer counts it as playing.
            if (Snd* master = masterOf(static_cast<const Snd*>(objects[slot])); master && master->playCount > 0) {
                --master->playCount;
            }
        }
    }
    // Only the in-use bit is added. The slot's previous code stays valid until makeCode replaces
    // it.
    flags[slot] |= kSlotInUse;
    return slot;
}

int SlotAry::free(int slot) {
    if (slot < 0 || slot >= size) {
        return 1;
    }
    if (objects[slot] != nullptr && (tableId == kTableSequences || tableId == kTableSamples)) {
        auto* object = static_cast<Snd*>(objects[slot]);
        object->priority = 0;
        object->playCode = -1;
        // No code made by a table with a nonzero id is 0, so old handles stop matching.
        codes[slot] = 0;
    }
    flags[slot] = 0;
    return 1;
}

int SlotAry::reserve(int slot) {
    if (slot >= 0 && slot < size) {
        flags[slot] |= kSlotReserved;
    }
    return 1;
}

int SlotAry::unreserve(int slot) {
    if (slot >= 0 && slot < size) {
        flags[slot] &= ~kSlotReserved;
    }
    return 1;
}

int64_t SlotAry::getFlags(int slot) const {
    if (slot < 0 || slot >= size) {
        return -1;
    }
    return flags[slot];
}

int32_t SlotAry::makeCode(int slot) {
    if (slot < 0 || slot >= size) {
        return 0;
    }
    // With counter 1, slot 3 and table 2 the code is 0x00010302. The 15-bit stamp keeps the sign
    // bit clear, so a code is never negative and cannot be mistaken for -1.
    const int32_t code = (counter & kStampMask) << 16 | slot << 8 | (tableId & 0xFF);
    counter = (counter + 1) & kStampMask;
    codes[slot] = static_cast<uint32_t>(code);
    return code;
}

int SlotAry::checkCode(int32_t code) const {
    if ((code & 0xFF) != tableId || tableId == 0) {
        errorf("checkCode: Code is not for this ary.");
        return -1;
    }
    const int slot = (code >> 8) & 0xFF;
    // The whole code is compared, stamp included, so a handle from an earlier use of the slot
    // fails even though it names the same slot.
    if (slot >= size || codes[slot] != static_cast<uint32_t>(code)) {
        errorf("checkCode: slot out of date");
        return -1;
    }
    return slot;
}

Snd* QELT_checkCode(int32_t code) {
    SlotAry* table = nullptr;
    switch (code & 0xFF) {
    case kTableSequences:
        table = &QELT_g_SEQary;
        break;
    case kTableSamples:
        table = &QELT_g_SPLary;
        break;
    default:
        return nullptr;
    }
    const int slot = table->checkCode(code);
    return slot < 0 ? nullptr : static_cast<Snd*>(table->objects[slot]);
}

}  // namespace quelto
