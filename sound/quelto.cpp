// The library's front: start-up, shutdown, the per-frame service pass, pause, resume and
// panic, and playing, stopping and asking the status of a sound by handle or by name.
#include "sound/quelto.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/queues.h"

namespace quelto {

LibraryState g_lib;

namespace {

// Used while there is no mixer. It is recursive because locked calls nest: QELT_shutdown holds the
// lock while it calls QELT_freeQTB, which takes it again.
std::recursive_mutex g_fallbackLock;
LogSink g_logSink = nullptr;

constexpr char kBuildName[] = "QUELTO01";

// Handles are passed as long; only a positive 32-bit value can be a code.
bool AsCode(long value, int32_t* code) {
    // Where long is 64 bits wide, a larger value is refused instead of being cut down to a code
    // that might belong to another sound. Zero, which QELT_play returns on failure, is no code
    // either.
    if (value <= 0 || value > INT32_MAX) {
        return false;
    }
    *code = static_cast<int32_t>(value);
    return true;
}

SlotAry* TableFor(int8_t kind) {
    if (kind == kKindSequence) {
        return &QELT_g_SEQary;
    }
    if (kind == kKindSample || kind == kKindStream) {
        return &QELT_g_SPLary;
    }
    return nullptr;
}

// With speech on, a 16-slot sample table is scanned as slots 0 to 14, so StopByName leaves slot 15
// alone. The sequence table is scanned in full.
int ScannedSlots(const SlotAry& table) {
    if (&table == &QELT_g_SPLary && g_lib.speech) {
        return std::min<int>(table.size, 15);
    }
    return table.size;
}

}  // namespace

// Takes the mixer's lock when there is a mixer, else the fallback, and remembers which. QELT_init
// can bring up the mixer while holding the fallback, and the destructor must release the lock that
// was taken, not the one that would be chosen by then.
LibraryLock::LibraryLock() : mutex_(nullptr), mixer_(DigitalMixer()) {
    if (mixer_ != nullptr) {
        mixer_->Lock();
    } else {
        mutex_ = &g_fallbackLock;
        mutex_->lock();
    }
}

LibraryLock::~LibraryLock() {
    if (mixer_ != nullptr) {
        mixer_->Unlock();
    } else {
        mutex_->unlock();
    }
}

void LockLibrary() {
    if (audio::Mixer* mixer = DigitalMixer()) {
        mixer->Lock();
    } else {
        g_fallbackLock.lock();
    }
}

void UnlockLibrary() {
    if (audio::Mixer* mixer = DigitalMixer()) {
        mixer->Unlock();
    } else {
        g_fallbackLock.unlock();
    }
}

// Formats into a local buffer, cutting the text at 511 characters, so a sink that keeps the
// message must copy it. Without a sink nothing is formatted. The 0 returned carries no
// information.
int errorf(const char* format, ...) {
    if (g_logSink != nullptr) {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        g_logSink(text);
    }
    return 0;
}

void SetLogSink(LogSink sink) { g_logSink = sink; }

// Puts the state back to its defaults but carries a few settings across; a new setting that must
// survive needs a line on both sides of the reset. Sounds and files must be released first, since
// the pointers to them are dropped here, not freed.
void resetGlobals() {
    const intptr_t voiceWindow = g_lib.voiceWindow;
    const bool capture = g_lib.capture;
    const bool acm = g_lib.acm;
    const bool keepFilesOpen = g_lib.keepFilesOpen;
    const bool acmLinked = g_lib.acmLinked;
    const uint8_t v22 = g_lib.voiceSetting22, v23 = g_lib.voiceSetting23, v24 = g_lib.voiceFlag24;
    g_lib = LibraryState();
    g_lib.voiceWindow = voiceWindow;
    g_lib.capture = capture;
    g_lib.acm = acm;
    g_lib.keepFilesOpen = keepFilesOpen;
    g_lib.acmLinked = acmLinked;
    g_lib.voiceSetting22 = v22;
    g_lib.voiceSetting23 = v23;
    g_lib.voiceFlag24 = v24;
    g_lib.digChannels = 2;
    clearNames();
    clearMemTbl();
    QELT_g_SPLary.init(kTableSamples, 16);
    QELT_g_SEQary.init(kTableSequences, 8);
    QELT_g_QUEary.init(kTableQueues, 24);
    QELT_g_SDRVary.init(kTableSoundDrivers, 4);
    QELT_g_ADRVary.init(kTableAudioDrivers, 16);
    ACM_reset();
}

// A null return has two meanings, and known tells them apart: a null handle sets it true and names
// no particular file, a handle not in the list sets it false. The handle is compared with the list
// and not followed, so a file already freed is not read.
QTBinfo* FindFile(const void* handle, bool* known) {
    *known = handle == nullptr;
    for (QTBinfo* f = g_lib.files; f != nullptr && handle != nullptr; f = f->next) {
        if (f == handle) {
            *known = true;
            return f;
        }
    }
    return nullptr;
}

int32_t playSnd(Snd* s) {
    if (s->kind == kKindSample || s->kind == kKindStream) {
        return SPL_play(s, 0);
    }
    if (s->kind == kKindSequence) {
        return SEQ_play(s, 0, -1);
    }
    return 0;
}

int stopSnd(Snd* s) {
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s->playCode == -1) {
        return 1;  // nothing needed stopping
    }
    if (s->kind == kKindSample || s->kind == kKindStream) {
        return SPL_end(s, 1);
    }
    if (s->kind == kKindSequence) {
        return SEQ_end(s, 1);
    }
    return 0;
}

int statusSnd(Snd* s) {
    if (s->kind == kKindSample || s->kind == kKindStream) {
        return SPL_status(s);
    }
    if (s->kind == kKindSequence) {
        return SEQ_status(s);
    }
    return 0;
}

// Finds the master by name, then stops the copies in the slot table that come from it. The result
// is 0 for an unknown name and 1 when the output it needs is off.
int StopByName(const char* name, QTBinfo* file) {
    Snd* master = getNameSnd(name, file, 0);
    if (master == nullptr) {
        return 0;
    }
    if (master->kind == kKindSequence && !g_lib.midi) {
        return 1;
    }
    if (master->kind == kKindStream && !g_lib.streaming) {
        return 1;
    }
    if ((master->kind == kKindSample || master->kind == kKindStream) && !g_lib.digital) {
        return 1;
    }
    SlotAry* table = TableFor(master->kind);
    if (table == nullptr) {
        return 0;
    }
    int result = 1;
    if (master->kind == kKindSample && master->data == nullptr) {
        return result;
    }
    const int slots = ScannedSlots(*table);
    for (int slot = 0; slot < slots; ++slot) {
        auto* object = static_cast<Snd*>(table->objects[slot]);
        if (object != nullptr && masterOf(object) == master) {
            // The & lets the loop go on after a failed stop while the 0 sticks. It looks at the
            // lowest bit, so stopSnd has to return 1 for success.
            result &= stopSnd(object);
        }
    }
    return result;
}

}  // namespace quelto

using namespace quelto;

// The result starts as the requested flags and loses bits for parts that did not start, so the
// caller can compare it with what it asked for. It is 0 if the library is already on or neither
// digital sound nor MIDI is left.
unsigned long QELT_init(unsigned long flags, unsigned long cacheBudget) {
    LibraryLock lock;
    if (g_lib.initialised) {
        errorf("init: QELT already on!");
        return 0;
    }
    clearNames();
    clearMemTbl();
    for (auto& s : g_lib.sounds) {
        s = nullptr;
    }
    g_lib.soundCount = 0;
    g_lib.files = nullptr;

    unsigned long result = flags;
    g_lib.digital = (flags & kInitDigital) != 0;
    // Both bits must be set, not either: streams without digital output leave this false. Capture,
    // zamtor and speech below test the parts they build on in the same way.
    g_lib.streaming = (flags & (kInitDigital | kInitStreams)) == (kInitDigital | kInitStreams);
    g_lib.capture = (flags & (kInitDigital | kInitStreams | kInitCapture | kInitSpeech)) ==
                    (kInitDigital | kInitStreams | kInitCapture | kInitSpeech);
    g_lib.midi = (flags & kInitMidi) != 0;
    g_lib.queues = (flags & kInitQueues) != 0;
    g_lib.zamtor = (flags & (kInitQueues | kInitZamtor)) == (kInitQueues | kInitZamtor);
    g_lib.speech = (flags & (kInitDigital | kInitStreams | kInitSpeech)) == (kInitDigital | kInitStreams | kInitSpeech);
    if (g_lib.capture && (flags & kInitDirectSound)) {
        g_lib.directSound = false;
        result &= ~static_cast<unsigned long>(kInitDirectSound);
    } else if (flags & kInitDirectSound) {
        g_lib.directSound = true;
    }
    g_lib.acm = (flags & kInitAcm) != 0;
    // Clamped, not cut: with a 64-bit long, a budget of exactly 4 GiB would otherwise become 0,
    // which readQTB takes to mean no limit.
    g_lib.cacheBudget = cacheBudget > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(cacheBudget);

    g_lib.soundVolume = 127;
    g_lib.musicVolume = 127;

    if (g_lib.digital) {
        if (DIG_init(g_lib.capture ? 1 : 0, 1)) {
            if (g_lib.capture && !CaptureOpen()) {
                // No capture device opened: the output went on without it.
                g_lib.capture = false;
                result &= ~static_cast<unsigned long>(kInitCapture);
            }
            if (g_lib.streaming) {
                // Bit 1 stands for stereo and bit 0 for 16-bit samples, so 16-bit stereo is 3 and
                // 8-bit mono is 0.
                const int format = (g_lib.digChannels == 2 ? 2 : 0) | (g_lib.digBits == 16 ? 1 : 0);
                g_lib.bufferSize = audio::Mixer::MinimumBufferSize(g_lib.digFreq, format);
            }
            DigitalMixer()->SetMasterVolume(g_lib.soundVolume);
        } else {
            g_lib.soundVolume = 0;
            g_lib.digital = g_lib.speech = g_lib.streaming = false;
            result &= ~static_cast<unsigned long>(kInitDigital);
        }
    }
    // The synthesizer plays into the digital output, so MIDI starts after it.
    if (g_lib.midi && !MID_init()) {
        g_lib.musicVolume = 0;
        g_lib.midi = false;
        result &= ~static_cast<unsigned long>(kInitMidi);
    }
    // Success is 0 here, the reverse of the other starting calls.
    if (g_lib.speech && QELT_SPCH_Startup() != 0) {
        g_lib.speech = g_lib.capture = false;
        result &= ~static_cast<unsigned long>(kInitCapture | kInitSpeech);
    }
    if (g_lib.queues && !Q_init()) {
        // Zamtor needs the queues, so clearing it here also skips ZMTR_init below.
        g_lib.queues = g_lib.zamtor = false;
        result &= ~static_cast<unsigned long>(kInitQueues | kInitZamtor);
    }
    if (g_lib.zamtor && !ZMTR_init()) {
        g_lib.zamtor = false;
        result &= ~static_cast<unsigned long>(kInitZamtor);
    }
    if (g_lib.acm && ACM_init() != 1) {
        g_lib.acm = false;
        g_lib.acmLinked = false;
        result &= ~static_cast<unsigned long>(kInitAcm);
    }
    if (result & (kInitDigital | kInitMidi)) {
        g_lib.initialised = true;
        // Start-up succeeded, but the driver's backend reaches no device; the extra bit lets the
        // caller tell silence from failure.
        if (audio::DigitalDriver* driver = DigitalDriverOpen(); driver != nullptr && !driver->backend().ReachesDevice()) {
            result |= kInitSilent;
        }
        return result;
    }
    errorf("init: no sound or music.  Shutting down.");
    ZMTR_shutdown();
    Q_shutdown();
    return 0;
}

int QELT_shutdown() {
    std::unique_ptr<audio::DigitalDriver> closing;
    {
        LibraryLock lock;
        if (!g_lib.initialised) {
            return 0;
        }
        g_lib.paused = true;
        if (g_lib.digital || g_lib.midi) {
            ZMTR_shutdown();
            if (g_lib.speech) {
                SPCH_shutdown();
            }
            MID_shutdown();
            DIG_shutdown();
            Q_shutdown();
            // QELT_freeQTB returns at once when the library is not initialised, so that flag must
            // stay set until this loop is done; cleared earlier, the list would not shrink and the
            // loop would not end.
            while (g_lib.files != nullptr) {
                QELT_freeQTB(g_lib.files);
            }
            g_lib.soundCount = 0;
            ACM_shutdown();
            flushMem();
            g_lib.initialised = false;
        }
        resetGlobals();
        closing = TakeDriverToClose();
    }
    // The device closes with the lock released: its thread may be waiting for the lock.
    closing.reset();
    return 1;
}

void QELT_update() {
    LibraryLock lock;
    if (!g_lib.initialised || g_lib.busy || g_lib.paused) {
        return;
    }
    // The lock can be taken again by the thread that holds it, so it does not keep a pass below
    // from calling back into QELT_update; this flag does.
    g_lib.busy = true;
    if (g_lib.loadedMusicPrograms > 0 && g_lib.zamtor && g_lib.queues) {
        ZMTR_tick();
    }
    if (g_lib.streaming && g_lib.refillPending) {
        DBL_update();
    }
    if (g_lib.queues && g_lib.queueWorkPending) {
        Q_update();
    }
    if (g_lib.speech && g_lib.voiceWorkPending) {
        SPCH_update();
    }
    g_lib.busy = false;
}

int QELT_pause() {
    LibraryLock lock;
    if (!g_lib.initialised) {
        return 0;
    }
    // Set before the sounds are stopped and left set whatever the result: QELT_update does nothing
    // while it holds.
    g_lib.paused = true;
    int result = 1;
    if (g_lib.digital) {
        for (int slot = 0; slot < QELT_g_SPLary.size; ++slot) {
            auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]);
            const bool ours = object != nullptr && (object->kind == kKindSample || object->kind == kKindStream);
            if (!(ours && SPL_stop(object))) {
                result = 0;
            }
        }
    }
    if (g_lib.midi) {
        for (int slot = 0; slot < QELT_g_SEQary.size; ++slot) {
            auto* object = static_cast<Snd*>(QELT_g_SEQary.objects[slot]);
            if (!(object != nullptr && object->kind == kKindSequence && SEQ_stop(object))) {
                result = 0;
            }
        }
    }
    return result;
}

int QELT_resume() {
    LibraryLock lock;
    if (!g_lib.initialised) {
        return 0;
    }
    int result = 1;
    if (g_lib.digital) {
        for (int slot = 0; slot < QELT_g_SPLary.size; ++slot) {
            auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]);
            // Wakes just the sounds whose status is stopped, so sounds that have finished are not
            // started again. A failure lowers the result, but the remaining slots are still tried
            // and the pause ends anyway.
            if (object != nullptr && object->kind != kKindNone && SPL_status(object) == QELT_STATUS_STOPPED &&
                !SPL_resume(object)) {
                result = 0;
            }
        }
    }
    if (g_lib.midi) {
        for (int slot = 0; slot < QELT_g_SEQary.size; ++slot) {
            auto* object = static_cast<Snd*>(QELT_g_SEQary.objects[slot]);
            if (object != nullptr && object->kind != kKindNone && SEQ_status(object) == QELT_STATUS_STOPPED &&
                !SEQ_resume(object)) {
                result = 0;
            }
        }
    }
    g_lib.paused = false;
    return result;
}

int QELT_panic() {
    LibraryLock lock;
    if (!g_lib.initialised) {
        return 0;
    }
    g_lib.paused = true;
    if (g_lib.digital || g_lib.midi) {
        ZMTR_panic();
        Q_panic();
        DIG_stop();
        MUS_stop();
    }
    // Cleared whatever it was before, so a panic also ends a pause.
    g_lib.paused = false;
    return 1;
}

// Plays a copy, not the master: the name leads to the master, its kind to a table, its priority to
// a slot, and the copy in that slot gets a code of its own. That is how one sound can play several
// times at once. QELT_stop and QELT_status take the code; 0 means this call started nothing.
long QELT_play(char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("play: Call init first!");
        return 0;
    }
    bool known = false;
    QTBinfo* file = FindFile(dataFile, &known);
    // A stale handle is refused here; without the test its null file would look like the null
    // handle that names no file.
    if (!known || name == nullptr) {
        errorf("play: sound does not exist.");
        return 0;
    }
    Snd* master = getNameSnd(name, file, 1);
    if (master == nullptr) {
        errorf("play: sound does not exist.");
        return 0;
    }
    SlotAry* table = TableFor(master->kind);
    if (table == nullptr) {
        return 0;
    }
    const int slot = table->getSlot(master->priority, -1);
    if (slot < 0) {
        errorf("play: getSlot failed");
        return 0;
    }
    auto* object = static_cast<Snd*>(table->objects[slot]);
    if (object == nullptr) {
        table->free(slot);
        return 0;
    }
    sndCopy(object, master);
    object->slotNumber = static_cast<int16_t>(slot);
    const int32_t code = playSnd(object);
    if (code == 0) {
        // A sound that did not start gives its slot back.
        table->free(slot);
        sndClearCopy(object);
        return 0;
    }
    object->playCode = code;
    return code;
}

int QELT_stop(long value) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        return 0;
    }
    int32_t code = 0;
    Snd* object = AsCode(value, &code) ? QELT_checkCode(code) : nullptr;
    if (object == nullptr) {
        errorf("stop: sound is out of date.");
        return 0;
    }
    return stopSnd(object);
}

int QELT_stop(char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised || name == nullptr) {
        return 0;
    }
    bool known = false;
    QTBinfo* file = FindFile(dataFile, &known);
    return known ? StopByName(name, file) : 0;
}

int QELT_status(long value) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        return 0;
    }
    int32_t code = 0;
    Snd* object = AsCode(value, &code) ? QELT_checkCode(code) : nullptr;
    return object != nullptr ? statusSnd(object) : QELT_STATUS_FREE;
}

// Answers for the name as a whole: playing if a copy holds a slot, done if none does, free if the
// output it needs is off, and 0 if the name or file is not known.
int QELT_status(char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised || name == nullptr) {
        return 0;
    }
    bool known = false;
    QTBinfo* file = FindFile(dataFile, &known);
    Snd* master = known ? getNameSnd(name, file, 0) : nullptr;
    if (master == nullptr) {
        return 0;
    }
    if ((master->kind == kKindSequence && !g_lib.midi) ||
        ((master->kind == kKindSample || master->kind == kKindStream) && !g_lib.digital)) {
        return QELT_STATUS_FREE;
    }
    SlotAry* table = TableFor(master->kind);
    if (table == nullptr) {
        return QELT_STATUS_DONE;
    }
    for (int slot = 0; slot < table->size; ++slot) {
        auto* object = static_cast<Snd*>(table->objects[slot]);
        // A slot that is not in use can still have an object, so the flag is tested as well.
        if ((table->flags[slot] & kSlotInUse) && object != nullptr && masterOf(object) == master) {
            return QELT_STATUS_PLAYING;
        }
    }
    return QELT_STATUS_DONE;
}

// The caller's buffer must hold 9 bytes: the 8 characters of the name and the terminator, which is
// added separately.
void QELT_version(char* buffer) {
    if (buffer != nullptr) {
        std::memcpy(buffer, kBuildName, 8);
        buffer[8] = '\0';
    }
}

int QELT_error(char*, int) { return 0; }

void QELT_diagnostics() {}
