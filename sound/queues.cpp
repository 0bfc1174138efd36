// Sound queues: up to eight sounds played one after another, each started from the end
// notice of the one before. The end notice only marks the queue; the next QELT_update runs it.
//
// The end notice runs on the audio thread and every other queue operation on the caller's;
// both hold the library lock while they touch a queue.
#include "sound/queues.h"

#include <new>

#include "platform/audio/driver.h"
#include "sound/quelto.h"

namespace quelto {

namespace {

// Runs each queue as a ring whose live entries are the count records starting at head, modulo
// eight. addToQ copies a sound into the tail record; playQ copies the head record into a sample or
// sequence slot object and starts that. The end of the sound advances head and sets pending, and
// Q_update then calls playQ for the next record. The playing bit lives in the queue table's flags,
// not in the queue, and is found through the queue's index.
bool g_queueService = false;

// Samples and streams share one slot table. Other kinds answer null, which callers must test
// before using the table.
SlotAry* TableForKind(int kind) {
    if (kind == kKindSequence) {
        return &QELT_g_SEQary;
    }
    if (kind == kKindSample || kind == kKindStream) {
        return &QELT_g_SPLary;
    }
    return nullptr;
}

// Drops a head that cannot be played and leaves the next one to a later Q_update. The modulo wraps
// head from 7 to 0; the count test keeps the unsigned byte from wrapping to 255.
void Skip(QELT_que* q) {
    q->head = static_cast<uint8_t>((q->head + 1) % QELT_que::kEntries);
    if (q->count > 0) {
        --q->count;
    }
    q->pending = 1;
    g_queueService = true;
    g_lib.queueWorkPending = true;
}

}  // namespace

// 128 is the neutral flag: playQ starts such an entry at once, without waiting for or starting
// partner queues. A record that fails to allocate stays null, so users of entries test for null.
QELT_que::QELT_que() {
    for (auto& f : flags) {
        f = 128;
    }
    for (int i = 0; i < kEntries; ++i) {
        entries[i] = new (std::nothrow) Snd();
        if (entries[i] == nullptr) {
            errorf("QELT_que(): sound %d alloc failed.", i);
        }
    }
}

// Frees the private records only. The head slot is not given back here, so stopQ has to run first,
// as Q_shutdown does.
QELT_que::~QELT_que() {
    for (auto*& e : entries) {
        delete e;
        e = nullptr;
    }
}

QELT_que* QueueAt(int slot) {
    if (slot < 0 || slot >= QELT_g_QUEary.size || QELT_g_QUEary.objects == nullptr) {
        return nullptr;
    }
    return static_cast<QELT_que*>(QELT_g_QUEary.objects[slot]);
}

QELT_que* QueueOfCode(int32_t code) {
    const int slot = QELT_g_QUEary.checkCode(code);
    return slot < 0 ? nullptr : QueueAt(slot);
}

// Needs the library lock. Adding does not start the queue.
int addToQ(QELT_que* q, const char* name, QTBinfo* file) {
    if (q->emptying != 0) {
        return 0;
    }
    q->adding = 1;
    if (q->count >= QELT_que::kEntries) {
        errorf("addToQ: Q is full.");
        q->adding = 0;
        return 0;
    }
    // The tail follows the last live entry: with head 6 and count 3 the new sound goes to (6 + 3)
    // % 8 = 1.
    const int i = (q->head + q->count) % QELT_que::kEntries;
    Snd* found = getNameSnd(name, file, 0);
    if (found == nullptr || q->entries[i] == nullptr) {
        q->adding = 0;
        errorf("addToQ: Could not find sound name.");
        return 0;
    }
    sndCopy(q->entries[i], found);
    // The copy has not been started, whatever the found record says; HeadObject reads -1 as
    // nothing sounding.
    q->entries[i]->slotNumber = -1;
    q->entries[i]->playCode = -1;
    q->flags[i] = q->track;
    ++q->count;
    q->adding = 0;
    return 1;
}

// Gives back the slot kept for the head. headKind -1 marks that none is held, so a second call
// does nothing; headSlot keeps its old number and means nothing then.
void releaseHead(QELT_que* q) {
    if (q->headKind != -1 && q->headSlot != 255) {
        if (SlotAry* table = TableForKind(q->headKind)) {
            table->free(q->headSlot);
        }
        q->headKind = -1;
    }
}

// Starts the head entry and answers 1 once it sounds. An answer of 0 covers an empty queue and an
// entry waiting for its partner as well as errors.
int playQ(QELT_que* q) {
    if (!g_lib.queues) {
        return 0;
    }
    if (q->driver != -1 && g_lib.loadedMusicPrograms == 0) {
        errorf("playQ: late ZAMTOR callback. Ignoring play request.");
        return 0;
    }
    // The queue has run dry. An unreserved queue gives up its own table slot and its head slot; a
    // reserved one keeps both for later sounds.
    if (q->count == 0) {
        if (!(QELT_g_QUEary.flags[q->index] & kSlotReserved)) {
            QELT_g_QUEary.free(q->index);
            releaseHead(q);
        }
        QELT_g_QUEary.flags[q->index] &= ~kSlotPlaying;
        return 0;
    }
    // Below 128 the entry waits until a partner's Qsynch starts it; above 128 it first starts the
    // partners waiting on the flag less 128.
    const uint8_t f = q->flags[q->head];
    if (f < 128) {
        return 0;
    }
    if (f > 128) {
        Qsynch(q);
    }
    Snd* entry = q->entries[q->head];
    if (entry == nullptr) {
        errorf("playQ: NULL sound in slot %d", q->head);
        return 0;
    }
    SlotAry* table = TableForKind(entry->kind);
    if (table == nullptr) {
        errorf("playQ:%d: strange headSnd type1!", q->index);
        Skip(q);
        return 0;
    }
    int slot = -1;
    // The next sound of the same kind reuses the slot already held. A change of kind, even from
    // sample to stream within one table, releases it and asks for another.
    if (q->headKind == entry->kind && q->headSlot != 255) {
        slot = q->headSlot;
    } else {
        releaseHead(q);
        slot = table->getSlot(entry->priority, -1);
        if (slot < 0) {
            errorf("playQ: getSlot (new) failed");
            // Nothing of ours sounds now.
            QELT_g_QUEary.flags[q->index] &= ~kSlotPlaying;
            return 0;
        }
        // A stolen slot's sound ends before the queue's starts.
        auto* stolen = static_cast<Snd*>(table->objects[slot]);
        if (stolen != nullptr && stolen->kind != kKindNone && table == &QELT_g_SPLary) {
            SPL_end(stolen, 0);
        }
        // Reserved until releaseHead, so the queue holds its slot between one sound and the next.
        table->reserve(slot);
        q->headSlot = static_cast<uint8_t>(slot);
        q->headKind = entry->kind;
    }
    auto* object = static_cast<Snd*>(table->objects[slot]);
    if (object == nullptr) {
        errorf("playQ: getSlot (new) failed");
        return 0;
    }
    sndCopy(object, entry);
    // Entry and slot object get the same slot number and, below, the same play code; HeadObject
    // compares them to find the sounding object.
    entry->slotNumber = static_cast<int16_t>(slot);
    object->slotNumber = static_cast<int16_t>(slot);
    Snd* master = masterOf(entry);
    // The sound data comes from the master record at the moment of starting, and is null when
    // there is no master.
    object->data = master != nullptr ? master->data : nullptr;
    int32_t code = 0;
    if (entry->kind == kKindSequence) {
        code = SEQ_play(object, 1, q->index);
    } else {
        if (object->sample != nullptr && DigitalMixer() != nullptr) {
            // updateQSPL reads this value to find the queue, so it is set before the sample
            // starts. A sequence gets the queue index as an argument instead.
            DigitalMixer()->SetUserData(object->sample, 0, q->index);
        }
        code = SPL_play(object, 1);
    }
    entry->playCode = code;
    object->playCode = code;
    if (code != 0 && code != -1) {
        object->queued = 1;
        QELT_g_QUEary.flags[q->index] |= kSlotPlaying;
        return 1;
    }
    errorf("playQ: XXX_play failed on Q %d!", q->index);
    // The failed entry is dropped, not retried. The following one waits for the next service pass,
    // so this call does not recurse through a run of bad entries.
    Skip(q);
    return 0;
}

// Cuts the queue short without stopping what sounds: entries beyond the kept ones are dropped by
// lowering count.
int emptyQ(QELT_que* q) {
    q->emptying = 1;
    if (q->count == 0 && !(QELT_g_QUEary.flags[q->index] & kSlotPlaying)) {
        q->count = 0;
        q->emptying = 0;
        return 1;
    }
    Snd* head = q->entries[q->head];
    q->count = 1;
    // With a nonzero cutFlag just the head remains; with zero, count becomes 2 and the entry after
    // the head is still due. Of five queued sounds, one or two are kept.
    if (head != nullptr && head->cutFlag == 0) {
        q->count = 2;
    }
    if (head != nullptr && (head->priority & kLoopBit) && head->slotNumber >= 0) {
        SlotAry* table = TableForKind(head->kind);
        if (table == nullptr) {
            errorf("emptyQ (loop): strange switch type %d", head->kind);
            q->emptying = 0;
            return 0;
        }
        if (head->slotNumber < table->size) {
            if (auto* object = static_cast<Snd*>(table->objects[head->slotNumber]); object != nullptr) {
                // The change goes to the slot object, which is what sounds, and not to the queue's
                // private record.
                setPriority(object, 1);
            }
        }
    }
    // The head sound plays on; its end notice advances the queue.
    releaseHead(q);
    q->emptying = 0;
    return 1;
}

// The slot object still sounding the head entry of a queue, or null.
Snd* HeadObject(QELT_que* q) {
    Snd* head = q->entries[q->head];
    if (head == nullptr || head->slotNumber < 0 || head->playCode == -1) {
        return nullptr;
    }
    SlotAry* table = TableForKind(head->kind);
    if (table == nullptr || head->slotNumber >= table->size) {
        return nullptr;
    }
    auto* object = static_cast<Snd*>(table->objects[head->slotNumber]);
    // The slot may have passed to another sound since; differing play codes show that, and the
    // object is then not the queue's to end.
    return (object != nullptr && object->playCode == head->playCode) ? object : nullptr;
}

int stopQ(QELT_que* q) {
    // Looked up before emptyQ gives the head slot back.
    Snd* sounding = (QELT_g_QUEary.flags[q->index] & kSlotPlaying) ? HeadObject(q) : nullptr;
    emptyQ(q);
    q->pending = 0;
    if (!(QELT_g_QUEary.flags[q->index] & kSlotPlaying)) {
        // Nothing sounds: whatever was kept at the head goes too.
        q->count = 0;
        return 1;
    }
    Snd* head = q->entries[q->head];
    if (head == nullptr || head->slotNumber < 0) {
        errorf("stopQ: unassigned idx");
        releaseHead(q);
        QELT_g_QUEary.flags[q->index] &= ~kSlotPlaying;
        q->head = static_cast<uint8_t>((q->head + 1) % QELT_que::kEntries);
        q->count = 0;
        // With count 0, the pending mark makes the next Q_update call playQ, whose empty branch
        // frees an unreserved queue's table slot.
        q->pending = 1;
        return 1;
    }
    SlotAry* table = TableForKind(head->kind);
    if (table == nullptr) {
        errorf("stopQ(log): strange switch type %d", head->kind);
    } else if (sounding != nullptr) {
        // Emptying gave the slot back; the sound in it is still ours and ends now.
        if (sounding->kind == kKindSequence) {
            SEQ_end(sounding, 1);
        } else if (g_lib.digital) {
            SPL_end(sounding, 1);
        }
    }
    releaseHead(q);
    QELT_g_QUEary.flags[q->index] &= ~kSlotPlaying;
    q->count = 0;
    q->pending = 0;  // the end of the stopped head is not a reason to run the queue
    // Uses the pointer taken earlier, which names the stopped entry even if an end notice has
    // moved q->head. The -1 keeps HeadObject from finding it again.
    head->slotNumber = -1;
    return 1;
}

// Starts the heads that wait for this one, on the queues of the same music driver. A head flag of
// 130 starts partners whose head flag is 2; the queue itself cannot match, as its flag is 130.
void Qsynch(QELT_que* q) {
    const uint8_t f = q->flags[q->head];
    SDrv* driver = SoundDriverOf(q);
    if (driver == nullptr) {
        return;  // a queue of no music driver has no partners
    }
    for (int track = 0; track < 4; ++track) {
        const int slot = QELT_g_QUEary.checkCode(static_cast<int32_t>(driver->qCodes[track]));
        QELT_que* partner = slot < 0 ? nullptr : QueueAt(slot);
        if (partner == nullptr) {
            errorf("Qsynch: checkCode failed");
            continue;
        }
        if (partner->count > 0 && partner->flags[partner->head] == f - 128) {
            // Set to 128 for the call, so playQ neither refuses the partner nor runs Qsynch again;
            // the waiting flag is put back afterwards.
            partner->flags[partner->head] = 128;
            playQ(partner);
            partner->flags[partner->head] = static_cast<uint8_t>(f - 128);
        }
    }
}

// The head slot stays held, so playQ can reuse it. If no entry is left, pending still matters: the
// next pass reaches playQ's empty branch, which does the releasing.
void QueueEndNotice(QELT_que* q) {
    q->head = static_cast<uint8_t>((q->head + 1) % QELT_que::kEntries);
    if (q->count > 0) {
        --q->count;
    }
    q->pending = 1;
    // Nothing of the queue sounds until the next pass starts its next entry.
    QELT_g_QUEary.flags[q->index] &= ~kSlotPlaying;
    g_queueService = true;
    g_lib.queueWorkPending = true;
}

// The end notice of a queued sample, on the audio thread.
void updateQSPL(audio::Sample* sample) {
    LockLibrary();
    audio::Mixer* mixer = DigitalMixer();
    // User value 1 holds the sample's slot and value 0 its queue. Without a mixer the slot is -1,
    // so the branch that uses the mixer again is not reached.
    const intptr_t slot = mixer != nullptr ? mixer->UserData(sample, 1) : -1;
    Snd* object = (slot >= 0 && slot < QELT_g_SPLary.size) ? static_cast<Snd*>(QELT_g_SPLary.objects[slot]) : nullptr;
    if (slot < 0) {
        errorf("\tupdateQSPL(callback): error - idx NOT_ASSIGNED!");
    } else if (object == nullptr) {
        errorf("\tupdateQSPL(callback): error - NULL *snd!");
    } else {
        if (object->sample != sample) {
            errorf("Major WTF!");
        }
        object->queued = 0;
        // Streams do not lower the master's play count here.
        if (object->kind == kKindSample) {
            Snd* master = masterOf(object);
            if (master != nullptr && master->playCount > 0) {
                --master->playCount;
            }
        }
        const intptr_t qidx = mixer->UserData(sample, 0);
        QELT_que* q = QueueAt(static_cast<int>(qidx));
        if (qidx < 0) {
            errorf("\tupdateQSPL(callback): error - qidx NOT_ASSIGNED!");
        } else if (q == nullptr) {
            errorf("\tupdateQSPL(callback): error - NULL thisQ!");
        } else {
            QueueEndNotice(q);
        }
    }
    // Every branch falls through to this unlock; an early return above would leave the library
    // locked.
    UnlockLibrary();
}

void Q_update() {
    // Both marks are cleared before the loop because playQ may call Skip, which sets them again
    // for the next pass.
    g_queueService = false;
    g_lib.queueWorkPending = false;
    for (int slot = 0; slot < QELT_g_QUEary.size; ++slot) {
        QELT_que* q = QueueAt(slot);
        if (q != nullptr && q->pending == 1) {
            // Cleared before playQ for the same reason: a failed start sets it again. Three
            // unplayable entries at the head thus take three passes.
            q->pending = 0;
            playQ(q);
        }
    }
}

int Q_init() {
    QELT_g_QUEary.init(kTableQueues, kQueues);
    for (int i = 0; i < kQueues; ++i) {
        auto* q = new (std::nothrow) QELT_que();
        if (q == nullptr) {
            errorf("Q_init: Q %d alloc failed", i);
            // A queue that cannot be allocated costs only its own slot; the others are still set
            // up and the answer stays 1.
            continue;
        }
        // Must equal the table position, since flags, free and the sample's user value all go by
        // this index.
        q->index = static_cast<uint8_t>(i);
        QELT_g_QUEary.objects[i] = q;
    }
    g_queueEndOfSample = updateQSPL;
    g_queueService = false;
    return 1;
}

// Stops the queues but keeps the objects and their table, unlike Q_shutdown.
int Q_panic() {
    errorf("-> Q_panic");
    if (g_lib.queues) {
        for (int i = 0; i < QELT_g_QUEary.size; ++i) {
            if (QELT_que* q = QueueAt(i)) {
                stopQ(q);
            } else {
                errorf("Q_panic: Q %d is NULL", i);
            }
        }
    }
    errorf("<- Q_panic");
    return 1;
}

int Q_shutdown() {
    if (g_lib.queues) {
        g_lib.queues = false;
        for (int i = 0; i < QELT_g_QUEary.size; ++i) {
            QELT_que* q = QueueAt(i);
            if (q == nullptr) {
                errorf("Q_shutdown: Q %d is NULL", i);
                continue;
            }
            // Raised only around stopQ; for the rest of the loop playQ refuses to start anything.
            g_lib.queues = true;
            stopQ(q);
            g_lib.queues = false;
            delete q;
            // QueueAt answers null for this slot from here on.
            QELT_g_QUEary.objects[i] = nullptr;
        }
    }
    g_queueEndOfSample = nullptr;
    return 1;
}

}  // namespace quelto

using namespace quelto;

namespace {

bool QueuesUsable(const char* initText, const char* disabledText) {
    if (!g_lib.initialised) {
        errorf("%s", initText);
        return false;
    }
    if (!g_lib.queues) {
        errorf("%s", disabledText);
        return false;
    }
    return true;
}

QELT_que* QueueOfHandle(long handle, const char* staleText) {
    // The range is tested before the narrowing cast: where long has 64 bits, 4294967297 would
    // otherwise be cut to 1 and could pass for another code.
    QELT_que* q = (handle > 0 && handle <= INT32_MAX) ? QueueOfCode(static_cast<int32_t>(handle)) : nullptr;
    if (q == nullptr) {
        errorf("%s", staleText);
    }
    return q;
}

}  // namespace

long QELT_createQ() {
    LibraryLock lock;
    if (!QueuesUsable("createQ: Call init first!", "createQ: Queues have been disabled.")) {
        return 0;
    }
    const int slot = QELT_g_QUEary.getSlot(0, -1);
    if (slot < 0) {
        errorf("createQ: No free Q handles");
        return 0;
    }
    // A reused record is reset here. head may stay anywhere in the ring, because addToQ counts
    // from it and writes each entry's flag anew.
    if (QELT_que* q = QueueAt(slot)) {
        q->count = 0;
        q->pending = 0;
        q->track = 128;
        q->driver = -1;
    }
    return QELT_g_QUEary.makeCode(slot);
}

int QELT_addToQ(long handle, char* name, void* dataFile) {
    LibraryLock lock;
    if (!QueuesUsable("addToQ: Call init first!", "addToQ: Queues have been disabled.")) {
        return 0;
    }
    QELT_que* q = QueueOfHandle(handle, "addToQ: Q is out of date");
    if (q == nullptr || name == nullptr) {
        return 0;
    }
    bool known = false;
    QTBinfo* file = FindFile(dataFile, &known);
    // The known flag decides, not a null file, so a null result can still be passed on to the name
    // search.
    if (!known) {
        errorf("addToQ: Could not find sound name.");
        return 0;
    }
    return addToQ(q, name, file);
}

int QELT_playQ(long handle) {
    LibraryLock lock;
    if (!QueuesUsable("playQ: Call init first!", "playQ: Queues have been disabled.")) {
        return 0;
    }
    QELT_que* q = QueueOfHandle(handle, "playQ: Q is out of date");
    if (q == nullptr) {
        return 0;
    }
    // Already playing counts as success, and the head is not started a second time.
    if (QELT_g_QUEary.flags[q->index] & kSlotPlaying) {
        return 1;
    }
    return playQ(q);
}

int QELT_stopQ(long handle) {
    LibraryLock lock;
    if (!QueuesUsable("stopQ: Call init first!", "stopQ: Queues have been disabled.")) {
        return 0;
    }
    QELT_que* q = QueueOfHandle(handle, "stopQ: Q is out of date");
    // A queue that is not playing answers 0 and keeps its waiting entries.
    if (q == nullptr || !(QELT_g_QUEary.flags[q->index] & kSlotPlaying)) {
        return 0;
    }
    return stopQ(q);
}
