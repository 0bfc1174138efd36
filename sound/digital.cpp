// The digital driver and the 16 sample slots.
#include <algorithm>
#include <memory>

#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/queues.h"

namespace quelto {

// Opens the wave output, gives the sample slots a Snd and a mixer sample each, and plays, stops,
// resumes and ends sounds in them. DIG_init settles the format and builds the slots; SPL_play sets
// up a slot's sample, then starts it from memory or hands it to the stream code. A sound that
// plays out reaches SPL_done through the mixer's callback, while SPL_end cuts one short. Either
// can take back the play count that SPL_play added to the master. Mixer user value 1 leads from a
// sample back to its slot, and value 0 holds its queue's index. A queued sound ends through
// g_queueEndOfSample when that is set.
void (*g_queueEndOfSample)(audio::Sample* sample) = nullptr;

namespace {

// Null while no output is open; the SPL functions and DigitalMixer test it before they touch the
// mixer.
std::unique_ptr<audio::DigitalDriver> g_driver;
// Destroyed only with the library lock released: closing a device waits for its thread,
// which may be waiting for that lock.
std::unique_ptr<audio::DigitalDriver> g_driverToClose;
// DIG_init leaves capture out as long as no opener is installed.
CaptureOpener g_captureOpener = nullptr;
CaptureCloser g_captureCloser = nullptr;
bool g_captureOpen = false;

constexpr int kSampleSlots = 16;

// The slots DIG_stop and stop-by-name look at: slot 15 belongs to the voice output while
// speech is on.
int ScannedSampleSlots() { return g_lib.speech ? kSampleSlots - 1 : kSampleSlots; }

// The flag makes a repeated call harmless: the closer runs only for a capture that was opened.
void CloseCapture() {
    if (g_captureOpen && g_captureCloser != nullptr) {
        g_captureCloser();
    }
    g_captureOpen = false;
}

}  // namespace

void SetCaptureOpener(CaptureOpener opener) { g_captureOpener = opener; }
void SetCaptureCloser(CaptureCloser closer) { g_captureCloser = closer; }
bool CaptureOpen() { return g_captureOpen; }

audio::DigitalDriver* DigitalDriverOpen() { return g_driver.get(); }
audio::Mixer* DigitalMixer() { return g_driver ? &g_driver->mixer() : nullptr; }

// Hands ownership to the caller, who must let the driver go only after releasing the library lock.
std::unique_ptr<audio::DigitalDriver> TakeDriverToClose() { return std::move(g_driverToClose); }

// The index alone does not prove the match, since the table entry may now hold another sound, so
// the names are compared too. Callers must expect null.
Snd* masterOf(const Snd* copy) {
    if (copy == nullptr || copy->soundIndex < 0 || copy->soundIndex >= g_lib.soundCount) {
        return nullptr;
    }
    Snd* master = g_lib.sounds[copy->soundIndex];
    if (master == nullptr || NameValue(master->name) != NameValue(copy->name)) {
        return nullptr;
    }
    return master;
}

// A failed open leaves g_driver null. DIG_init calls this only when g_driver is already empty,
// because the assignment would destroy an old driver on the spot, with the lock possibly held.
int DIG_open(int rate, int bits, int channels) {
    if (audio::CurrentBackend().DeviceCount() <= 0) {
        errorf("No wave devices!");
        return 0;
    }
    std::string error;
    g_driver = audio::DigitalDriver::Open(audio::OutputFormat{rate, bits, channels}, &error);
    if (!g_driver) {
        errorf("%s", error.c_str());
        return 0;
    }
    return 1;
}

// Returns 1 when an output is open at the end, and 0 when asked to open an output or a capture
// that is already open.
int DIG_init(int capture, int openOutput) {
    if (g_lib.voiceWindow == 0 || g_captureOpener == nullptr) {
        capture = 0;
    }
    if (openOutput && g_driver) {
        return 0;
    }
    if (capture && g_captureOpen) {
        return 0;
    }
    if (capture && g_driver) {
        // Capture is opened before the output and at the same rate and bits, so an output already
        // running is set aside and opened again.
        g_driverToClose = std::move(g_driver);
        openOutput = 1;
    }
    // There is no DirectSound here: only the wave-output steps of the search are walked,
    // 16-bit stereo, 16-bit mono, 8-bit stereo, 8-bit mono, each from DIGFREQ down.
    static const int kRates[] = {44100, 22050, 11025};
    // An unknown frequency is logged and searched as 11025. With 22050 the search tries 22050,
    // then 11025.
    int firstRate = 2;
    if (g_lib.digFreq == 44100) {
        firstRate = 0;
    } else if (g_lib.digFreq == 22050) {
        firstRate = 1;
    } else if (g_lib.digFreq != 11025) {
        errorf("BAD DIGDRVFREQ: %d", g_lib.digFreq);
    }
    bool done = false;
    // Odd d are the wave-output steps; bit 2 selects 8 bits and bit 1 mono. So d = 1, 3, 5, 7
    // gives 16-bit stereo, 16-bit mono, 8-bit stereo, 8-bit mono. A wanted depth of 8 starts at 5,
    // and one wanted channel makes both steps of a depth mono.
    for (int d = g_lib.digBits == 8 ? 4 : 0; d < 8 && !done; ++d) {
        if (d % 2 == 0) {
            continue;
        }
        const int bits = (g_lib.digBits == 8 || (d & 4)) ? 8 : 16;
        const int channels = (g_lib.digChannels == 1 || (d & 2)) ? 1 : 2;
        for (int r = firstRate; r < 3 && !done; ++r) {
            const int rate = kRates[r];
            bool openedCapture = false;
            // Only the 16-bit steps ask for capture. A refusal skips the remaining rates of this
            // step and goes on to the next one.
            if (capture && !(d & 4)) {
                if (!g_captureOpener(rate, bits)) {
                    break;
                }
                openedCapture = g_captureOpen = true;
            }
            if (openOutput && !DIG_open(rate, bits, channels)) {
                // The next rate opens the capture again at its own rate, so this one must be
                // closed first.
                if (openedCapture) {
                    CloseCapture();
                }
                continue;
            }
            // The format found replaces the one asked for, so g_lib describes the output as it was
            // opened.
            g_lib.digFreq = rate;
            g_lib.digBits = bits;
            g_lib.digChannels = channels;
            errorf("Digital sound is using MMSystem");
            QELT_g_SPLary.init(kTableSamples, kSampleSlots);
            for (int slot = 0; slot < kSampleSlots && g_driver; ++slot) {
                Snd* object = newSnd();
                if (object == nullptr) {
                    errorf("DIG_init: Could not allocate spl.");
                    // A slot that gets no Snd or no sample is passed over, which is why the loops
                    // over the slots test for null.
                    continue;
                }
                object->sample = g_driver->mixer().AllocateSample();
                if (object->sample == nullptr) {
                    errorf("DIG_init: Could not allocate spl handle");
                    freeSnd(object);
                    continue;
                }
                object->slotNumber = static_cast<int16_t>(slot);
                // SPL_done finds the slot through this value.
                g_driver->mixer().SetUserData(object->sample, 1, slot);
                QELT_g_SPLary.objects[slot] = object;
            }
            DBL_clear();
            done = true;
        }
    }
    return g_driver ? 1 : 0;
}

int SPL_status(Snd* s) {
    if (s == nullptr || !g_lib.digital || s->sample == nullptr || !g_driver) {
        return audio::kStatusFree;
    }
    const int status = g_driver->mixer().Status(s->sample);
    // A stream waiting for its next refill has not ended.
    return status == audio::kStatusDone && DBL_starved(s) ? audio::kStatusPlaying : status;
}

// Returns the play code of the slot, or 0 when nothing was started.
int32_t SPL_play(Snd* s, int queued) {
    if (!g_lib.digital || !g_driver) {
        return 0;
    }
    if (s == nullptr || s->sample == nullptr) {
        errorf("SPL_play: NULL snd");
        return 0;
    }
    audio::Mixer& mixer = g_driver->mixer();
    // The slot's previous sound is ended without freeing the slot, which is about to be used
    // again.
    if (SPL_status(s) == audio::kStatusPlaying && !SPL_end(s, 0)) {
        return 0;
    }
    // A stream that played out in this slot without being ended lets go of its file and
    // buffers before the slot takes its new sound.
    DBL_remove(s);
    // Read only here, because SPL_end releases the slot's sample and allocates a new one.
    audio::Sample* sample = s->sample;
    // The queue index is read before the sample is initialised and put back afterwards, so SPL_end
    // can still find the queue.
    const intptr_t user0 = mixer.UserData(sample, 0);
    mixer.InitSample(sample);
    mixer.SetSampleType(sample, s->format, s->isSigned ? audio::kFlagSigned : 0);
    mixer.SetPlaybackRate(sample, static_cast<int>(s->rate));
    mixer.SetVolume(sample, s->volume);
    mixer.SetPan(sample, s->pan);
    const audio::SampleCallback ended = queued && g_queueEndOfSample ? g_queueEndOfSample : SPL_done;
    mixer.RegisterEndOfSample(sample, ended);
    mixer.SetUserData(sample, 1, s->slotNumber);
    mixer.SetUserData(sample, 0, user0);

    if (s->kind == kKindSample) {
        mixer.SetLoopCount(sample, (s->priority & kLoopBit) ? 0 : 1);
        Snd* master = masterOf(s);
        // The copy has no data when its master was not in memory, so the master is loaded now. A
        // copy that has data plays even without a master, but then nothing is counted.
        if (s->data == nullptr) {
            if (master == nullptr || loadIntoCache(master, s->soundIndex, nullptr) == nullptr) {
                errorf("play-time loadIntoCache failed!");
                return 0;
            }
            s->data = master->data;
        }
        // A decoded size of 0 means the data is held as stored, so the stored size is its length.
        mixer.SetAddress(sample, s->data, s->decodedSize != 0 ? s->decodedSize : s->storedSize);
        mixer.Start(sample);
        if (s->rate == 0) {
            mixer.Stop(sample);  // pitch 0: it waits, stopped, for a pitch to play at
        }
        // The count stops at 255 instead of running past it.
        if (master != nullptr && master->playCount < 255) {
            ++master->playCount;
        }
    } else if (s->kind == kKindStream) {
        s->data = nullptr;
        if (!g_lib.streaming) {
            errorf("SPL_play(DBL): Not using buffered samples");
            return 0;
        }
        if (s->decodedSize != 0) {
            errorf("SPL_play(DBL): compressed data cannot stream");
            return 0;
        }
        if (!DBL_init(s, ended)) {
            return 0;
        }
    } else {
        return 0;
    }
    return QELT_g_SPLary.makeCode(s->slotNumber);
}

// The slot keeps its sample and the master's play count stays as it is, so SPL_resume can carry
// on. With digital sound off this counts as success.
int SPL_stop(Snd* s) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr || s->sample == nullptr) {
        errorf("SPL_stop: NULL spl");
        return 0;
    }
    if (SPL_status(s) != audio::kStatusPlaying) {
        return 0;
    }
    g_driver->mixer().Stop(s->sample);
    return 1;
}

int SPL_resume(Snd* s) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr || s->sample == nullptr) {
        errorf("SPL_resume: NULL spl");
        return 0;
    }
    // Without a driver SPL_status gives the free status, so this test also keeps the mixer call
    // below from a null driver.
    if (SPL_status(s) != audio::kStatusStopped) {
        errorf("SPL_resume: snd is not stopped.");
        return 0;
    }
    g_driver->mixer().Resume(s->sample);
    return 1;
}

// Ends the slot's sound and gives the slot a new mixer sample. With freeSlot 1 the slot also goes
// back to the table; with 0 it stays taken, as SPL_play needs.
int SPL_end(Snd* s, int freeSlot) {
    if (!g_lib.digital || !g_driver) {
        errorf("SPL_end: zero VolSound");
        return 0;
    }
    if (s == nullptr || s->sample == nullptr) {
        errorf("SPL_end: NULL spl");
        return 0;
    }
    audio::Mixer& mixer = g_driver->mixer();
    if (s->kind == kKindStream || s->refill) {
        DBL_remove(s);
    }
    // Cleared before the sample is ended, so that SPL_done cannot lower the play count or free the
    // slot a second time for this sound.
    mixer.RegisterEndOfSample(s->sample, nullptr);
    // Taken before the sample is ended, since the steps below depend on whether it was still
    // sounding. A stopped sound counts too, as it has not played out.
    const int status = mixer.Status(s->sample);
    const bool sounding = status == audio::kStatusPlaying || status == audio::kStatusStopped;
    // A queue's sound cut short still ends for its queue, which moves on.
    if (s->queued && sounding) {
        if (QELT_que* q = QueueAt(static_cast<int>(mixer.UserData(s->sample, 0)))) {
            QueueEndNotice(q);
        }
    }
    s->queued = 0;
    if (sounding) {
        mixer.SetVolume(s->sample, 0);
        mixer.End(s->sample);
    }
    if (freeSlot == 1) {
        // A memory sample that had not ended still counted as playing in its master.
        if (sounding && s->kind == kKindSample) {
            Snd* master = masterOf(s);
            if (master != nullptr && master->playCount > 0) {
                --master->playCount;
            }
        }
        QELT_g_SPLary.free(s->slotNumber);
        sndClearCopy(s);
    }
    s->playCode = -1;
    s->refill = 0;
    // With a new sample in the slot, a late SPL_done for the old one fails its comparison and
    // changes nothing.
    mixer.ReleaseSample(s->sample);
    s->sample = mixer.AllocateSample();
    if (s->sample == nullptr) {
        errorf("SPL_end: failed channel reset");
        return 0;
    }
    mixer.SetUserData(s->sample, 1, s->slotNumber);
    return 1;
}

// Runs as the mixer's callback, so it takes the library lock itself before it reads the slot
// table.
void SPL_done(audio::Sample* sample) {
    LockLibrary();
    audio::Mixer* mixer = DigitalMixer();
    const intptr_t slot = mixer != nullptr ? mixer->UserData(sample, 1) : -1;
    if (slot < 0 || slot >= QELT_g_SPLary.size) {
        errorf("SPL_done(callback): error - idx NOT_ASSIGNED");
    } else if (auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]); object == nullptr) {
        errorf("SPL_done(callback): error - idx NOT_ASSIGNED");
    } else if (object->sample != sample) {
        errorf("SPL_done: non-matching HSAMPLE in slot %d", static_cast<int>(slot));
    } else {
        // The play count is kept whether or not a budget is set, so that a budget set later
        // never throws out a sample that is still playing.
        if (object->kind == kKindSample) {
            Snd* master = masterOf(object);
            if (master != nullptr && master->playCount > 0) {
                --master->playCount;
            }
        }
        // A reserved slot stays with its holder after its sound has played out.
        if (!(QELT_g_SPLary.flags[slot] & kSlotReserved)) {
            QELT_g_SPLary.free(static_cast<int>(slot));
        }
    }
    UnlockLibrary();
}

// With speech on and 16 slots, slots 0 to 14 are ended and 15 is left alone. The pending refill is
// dropped even when digital sound is off.
int DIG_stop() {
    if (g_lib.digital) {
        const int slots = std::min<int>(ScannedSampleSlots(), QELT_g_SPLary.size);
        for (int slot = 0; slot < slots; ++slot) {
            auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]);
            if (object == nullptr) {
                continue;
            }
            if (object->kind == kKindSample || object->kind == kKindStream) {
                SPL_end(object, 1);
            } else if (object->kind != kKindNone) {
                errorf("DIG_stop: non-spl in QELT_g_SPLary!");
            }
        }
        DBL_clear();
    }
    g_lib.refillPending = false;
    return 1;
}

int DIG_shutdown() {
    // Must come before digital is cleared, because DIG_stop and SPL_end do their work only while
    // it is set.
    DIG_stop();
    DBL_clear();
    g_lib.digital = false;
    g_lib.soundVolume = 0;
    // Goes over the whole table, including the voice slot that DIG_stop passes over. The samples
    // are released while the driver is still here.
    for (int slot = 0; slot < QELT_g_SPLary.size; ++slot) {
        auto* object = static_cast<Snd*>(QELT_g_SPLary.objects[slot]);
        if (object != nullptr) {
            if (g_driver && object->sample != nullptr) {
                g_driver->mixer().ReleaseSample(object->sample);
            }
            freeSnd(object);
            QELT_g_SPLary.objects[slot] = nullptr;
        }
    }
    CloseCapture();
    // Only set aside here; TakeDriverToClose passes it on to be destroyed outside the lock.
    g_driverToClose = std::move(g_driver);
    return 1;
}

}  // namespace quelto
