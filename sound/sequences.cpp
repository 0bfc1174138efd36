// MIDI sequences: eight sequence slots played through one FluidSynth synthesizer with the
// General MIDI sound font, each slot on its own 16 of the synthesizer's channels, mixed into
// the digital output after the samples. Sequence data is Standard MIDI File data; the
// sequencer keeps its own time, counted in rendered frames, so playback follows the output
// clock exactly.
//
// The sound font is the packaged TimGM6mb; the environment variable QUELTO_SOUNDFONT names
// another one.
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/driver.h"
#include "sound/quelto.h"
#include "sound/queues.h"
#include "sound/smf.h"

namespace quelto {

namespace {

constexpr int kSequenceSlots = 8;
constexpr int kChannelsPerSlot = 16;
constexpr uint32_t kBlock = 64;
constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

using SequenceCallback = void (*)(int slot);

// One sequence handle: the song, where it is, and how it plays.
struct Sequence {
    int status = audio::kStatusDone;
    MidiSong song;
    std::size_t next = 0;
    double positionUs = 0;
    int loopCount = 1;  // 0 = forever
    int tempo = 100;
    int volume = 127;
    uint8_t channelVolume[kChannelsPerSlot] = {};
    intptr_t user[2] = {-1, -1};
    SequenceCallback callback = nullptr;
};

struct MidiDriver {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int rate = 22050;
    float gain = 1.0f;
    Sequence sequences[kSequenceSlots];
    std::vector<float> left, right;
};

MidiDriver* g_midi = nullptr;

std::string SoundFontPath() {
    const char* path = std::getenv("QUELTO_SOUNDFONT");
    return (path != nullptr && *path != '\0') ? path : kDefaultSoundFont;
}

Sequence* SequenceOf(const Snd* s) {
    if (g_midi == nullptr || s == nullptr || s->slotNumber < 0 || s->slotNumber >= kSequenceSlots) {
        return nullptr;
    }
    return &g_midi->sequences[s->slotNumber];
}

void SendVolume(int slot) {
    const Sequence& q = g_midi->sequences[slot];
    for (int c = 0; c < kChannelsPerSlot; ++c) {
        fluid_synth_cc(g_midi->synth, slot * kChannelsPerSlot + c, 7, q.channelVolume[c] * q.volume / 127);
    }
}

void ResetChannels(int slot) {
    fluid_synth_t* synth = g_midi->synth;
    for (int c = 0; c < kChannelsPerSlot; ++c) {
        const int ch = slot * kChannelsPerSlot + c;
        fluid_synth_all_sounds_off(synth, ch);
        fluid_synth_cc(synth, ch, 121, 0);  // reset controllers
        fluid_synth_pitch_bend(synth, ch, 8192);
        fluid_synth_bank_select(synth, ch, c == 9 ? 128 : 0);
        fluid_synth_program_change(synth, ch, 0);
        g_midi->sequences[slot].channelVolume[c] = 100;
    }
    SendVolume(slot);
}

void Send(int slot, const MidiEvent& e) {
    fluid_synth_t* synth = g_midi->synth;
    const int c = e.status & 0x0F;
    const int ch = slot * kChannelsPerSlot + c;
    switch (e.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, ch, e.data1);
        break;
    case 0x90:
        if (e.data2 == 0) {
            fluid_synth_noteoff(synth, ch, e.data1);
        } else {
            fluid_synth_noteon(synth, ch, e.data1, e.data2);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, ch, e.data1, e.data2);
        break;
    case 0xB0:
        if (e.data1 == 7) {
            Sequence& q = g_midi->sequences[slot];
            q.channelVolume[c] = e.data2;
            fluid_synth_cc(synth, ch, 7, e.data2 * q.volume / 127);
        } else if (e.data1 != 0 || c != 9) {  // the percussion channel keeps its drum bank
            fluid_synth_cc(synth, ch, e.data1, e.data2);
        }
        break;
    case 0xC0:
        fluid_synth_program_change(synth, ch, e.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, ch, e.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, ch, e.data1 | e.data2 << 7);
        break;
    default:
        break;
    }
}

// Moves one sequence through the next block; true when it ended in it.
bool Advance(int slot, uint32_t frames) {
    Sequence& q = g_midi->sequences[slot];
    const int tempo = q.tempo == 0 ? 100 : q.tempo;
    q.positionUs += frames * 1e6 / g_midi->rate * tempo / 100.0;
    for (;;) {
        while (q.next < q.song.events.size() && q.song.events[q.next].timeUs <= q.positionUs) {
            Send(slot, q.song.events[q.next++]);
        }
        if (q.next < q.song.events.size() || q.positionUs < q.song.lengthUs) {
            return false;
        }
        if (q.loopCount == 1) {
            ResetChannels(slot);
            q.status = audio::kStatusDone;
            return true;
        }
        if (q.loopCount > 1) {
            --q.loopCount;
        }
        // Round again from the start, keeping the time already run past the end.
        for (int c = 0; c < kChannelsPerSlot; ++c) {
            fluid_synth_all_notes_off(g_midi->synth, slot * kChannelsPerSlot + c);
        }
        q.positionUs = q.song.lengthUs > 0 ? q.positionUs - q.song.lengthUs : 0;
        q.next = 0;
        if (q.song.lengthUs <= 0 && q.song.events.empty()) {
            return false;
        }
    }
}

void Render(void*, int32_t* acc, uint32_t frames) {
    if (g_midi == nullptr) {
        return;
    }
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t block = std::min(kBlock, frames - done);
        int ended[kSequenceSlots];
        int endedCount = 0;
        for (int slot = 0; slot < kSequenceSlots; ++slot) {
            if (g_midi->sequences[slot].status == audio::kStatusPlaying && Advance(slot, block)) {
                ended[endedCount++] = slot;
            }
        }
        if (fluid_synth_get_active_voice_count(g_midi->synth) > 0) {
            float* l = g_midi->left.data();
            float* r = g_midi->right.data();
            fluid_synth_write_float(g_midi->synth, static_cast<int>(block), l, 0, 1, r, 0, 1);
            const float scale = 32767.0f * g_midi->gain;
            for (uint32_t i = 0; i < block; ++i) {
                acc[2 * (done + i)] += static_cast<int32_t>(l[i] * scale);
                acc[2 * (done + i) + 1] += static_cast<int32_t>(r[i] * scale);
            }
        }
        for (int i = 0; i < endedCount; ++i) {
            Sequence& q = g_midi->sequences[ended[i]];
            if (q.callback != nullptr) {
                const SequenceCallback callback = q.callback;
                callback(ended[i]);
            }
        }
        done += block;
    }
}

// The end-of-sequence callback of sequences played without a queue: frees the slot.
void SEQ_done(int slot) {
    LockLibrary();
    if (slot < 0 || slot >= QELT_g_SEQary.size) {
        errorf("SEQ_done(callback): error - idx NOT_ASSIGNED");
    } else if (QELT_g_SEQary.objects[slot] == nullptr) {
        errorf("SEQ_done(callback): error - slot %d has no object", slot);
    } else if (!(QELT_g_SEQary.flags[slot] & kSlotReserved)) {
        QELT_g_SEQary.free(slot);
    }
    UnlockLibrary();
}

// The end notice of a queued sequence.
void updateQSEQ(int slot) {
    LockLibrary();
    Snd* object = (slot >= 0 && slot < QELT_g_SEQary.size) ? static_cast<Snd*>(QELT_g_SEQary.objects[slot]) : nullptr;
    if (slot < 0) {
        errorf("\tupdateQSEQ(callback): error - idx NOT_ASSIGNED!");
    } else if (object == nullptr) {
        errorf("\tupdateQSEQ(callback): error - NULL *snd!");
    } else {
        const intptr_t qidx = g_midi->sequences[slot].user[0];
        if (QELT_que* q = QueueAt(static_cast<int>(qidx))) {
            QueueEndNotice(q);
        } else {
            errorf("\tupdateQSEQ(callback): error - NULL thisQ!");
        }
    }
    UnlockLibrary();
}

void Release() {
    if (g_midi == nullptr) {
        return;
    }
    if (audio::Mixer* mixer = DigitalMixer()) {
        mixer->SetSource(nullptr, nullptr);
    }
    if (g_midi->synth != nullptr) {
        delete_fluid_synth(g_midi->synth);
    }
    if (g_midi->settings != nullptr) {
        delete_fluid_settings(g_midi->settings);
    }
    delete g_midi;
    g_midi = nullptr;
}

}  // namespace

int MID_init() {
    const std::string path = SoundFontPath();
    if (!fluid_is_soundfont(path.c_str())) {
        errorf("No MIDI devices!");
        errorf("MID_init: no sound font at %s", path.c_str());
        return 0;
    }
    // The synthesizer plays into the digital output; without digital sound it is opened here.
    if (DigitalMixer() == nullptr && !DIG_open(g_lib.digFreq, 16, 2)) {
        errorf("MID_init: could not open an output");
        return 0;
    }
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    auto driver = std::make_unique<MidiDriver>();
    driver->rate = DigitalMixer()->format().rate;
    driver->settings = new_fluid_settings();
    if (driver->settings == nullptr) {
        errorf("MID_init: Could not allocate seq.");
        return 0;
    }
    fluid_settings_setnum(driver->settings, "synth.sample-rate", driver->rate);
    fluid_settings_setint(driver->settings, "synth.midi-channels", kSequenceSlots * kChannelsPerSlot);
    fluid_settings_setint(driver->settings, "synth.cpu-cores", 1);
    fluid_settings_setint(driver->settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(driver->settings, "synth.gain", 0.5);
    driver->synth = new_fluid_synth(driver->settings);
    if (driver->synth == nullptr || fluid_synth_sfload(driver->synth, path.c_str(), 1) == FLUID_FAILED) {
        errorf("MID_init: could not load the sound font %s", path.c_str());
        if (driver->synth != nullptr) {
            delete_fluid_synth(driver->synth);
        }
        delete_fluid_settings(driver->settings);
        return 0;
    }
    driver->left.resize(kBlock);
    driver->right.resize(kBlock);
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        fluid_synth_set_channel_type(driver->synth, slot * kChannelsPerSlot + 9, CHANNEL_TYPE_DRUM);
    }
    LibraryLock lock;
    g_midi = driver.release();
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        ResetChannels(slot);
    }
    SetMusicMasterVolume(g_lib.musicVolume);
    QELT_g_SEQary.init(kTableSequences, kSequenceSlots);
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        Snd* object = newSnd();
        if (object == nullptr) {
            errorf("MID_init: Could not allocate seq handle");
            continue;
        }
        object->slotNumber = static_cast<int16_t>(slot);
        QELT_g_SEQary.objects[slot] = object;
    }
    DigitalMixer()->SetSource(Render, nullptr);
    return 1;
}

int MUS_stop() {
    if (!g_lib.midi) {
        return 1;
    }
    for (int slot = 0; slot < QELT_g_SEQary.size; ++slot) {
        auto* object = static_cast<Snd*>(QELT_g_SEQary.objects[slot]);
        if (object == nullptr) {
            continue;
        }
        if (object->kind == kKindSequence) {
            SEQ_end(object, 1);
        } else if (object->kind != kKindNone) {
            errorf("MUS_stop: non-seq in QELT_g_SEQary!");
        }
    }
    return 1;
}

int MID_shutdown() {
    MUS_stop();
    g_lib.musicVolume = 0;
    g_lib.midi = false;
    for (int slot = 0; slot < QELT_g_SEQary.size; ++slot) {
        if (auto* object = static_cast<Snd*>(QELT_g_SEQary.objects[slot])) {
            freeSnd(object);
            QELT_g_SEQary.objects[slot] = nullptr;
        }
    }
    Release();
    return 1;
}

int SEQ_status(Snd* s) {
    Sequence* q = SequenceOf(s);
    if (!g_lib.midi || q == nullptr) {
        return QELT_STATUS_FREE;
    }
    return q->status;
}

int32_t SEQ_play(Snd* s, int queued, int queueIndex) {
    if (!g_lib.midi) {
        return 0;
    }
    Sequence* q = SequenceOf(s);
    if (q == nullptr) {
        errorf("SEQ_play: NULL snd");
        return 0;
    }
    if (q->status == audio::kStatusPlaying) {
        SEQ_end(s, 0);
    }
    MidiSong song;
    std::string error;
    if (s->data == nullptr || !ReadSmf(s->data, s->storedSize, &song, &error)) {
        errorf("SEQ_play: could not init sequence: %s", error.c_str());
        return 0;
    }
    const int slot = s->slotNumber;
    ResetChannels(slot);
    q->song = std::move(song);
    q->next = 0;
    q->positionUs = 0;
    q->tempo = s->tempo;
    q->volume = s->volume;
    q->loopCount = (s->priority & kLoopBit) ? 0 : 1;
    q->user[1] = slot;
    q->user[0] = queued ? queueIndex : q->user[0];
    q->callback = queued ? updateQSEQ : SEQ_done;
    SendVolume(slot);
    q->status = audio::kStatusPlaying;
    return QELT_g_SEQary.makeCode(slot);
}

int SEQ_stop(Snd* s) {
    if (!g_lib.midi) {
        return 1;
    }
    Sequence* q = SequenceOf(s);
    if (q == nullptr) {
        errorf("SEQ_stop: NULL seq");
        return 0;
    }
    if (q->status != audio::kStatusPlaying) {
        return 0;
    }
    q->status = audio::kStatusStopped;
    for (int c = 0; c < kChannelsPerSlot; ++c) {
        fluid_synth_all_notes_off(g_midi->synth, s->slotNumber * kChannelsPerSlot + c);
    }
    return 1;
}

int SEQ_resume(Snd* s) {
    if (!g_lib.midi) {
        return 1;
    }
    Sequence* q = SequenceOf(s);
    if (q == nullptr) {
        errorf("SEQ_resume: NULL seq");
        return 0;
    }
    if (q->status != audio::kStatusStopped) {
        errorf("SEQ_resume: snd is not stopped.");
        return 0;
    }
    q->status = audio::kStatusPlaying;
    return 1;
}

int SEQ_end(Snd* s, int freeSlot) {
    if (!g_lib.midi) {
        return 1;
    }
    Sequence* q = SequenceOf(s);
    if (q == nullptr) {
        errorf("SEQ_end: NULL seq");
        return 0;
    }
    const bool queued = q->callback == updateQSEQ;
    q->callback = nullptr;
    if (q->status == audio::kStatusPlaying || q->status == audio::kStatusStopped) {
        ResetChannels(s->slotNumber);
        // A queue's sequence cut short still ends for its queue, which moves on.
        if (queued) {
            if (QELT_que* queue = QueueAt(static_cast<int>(q->user[0]))) {
                QueueEndNotice(queue);
            }
        }
    }
    const int slot = s->slotNumber;
    if (freeSlot == 1) {
        QELT_g_SEQary.free(slot);
        sndClearCopy(s);
    }
    s->playCode = -1;
    s->refill = 0;
    // A fresh handle: only the queues' user value survives.
    const intptr_t user0 = q->user[0];
    *q = Sequence();
    q->user[0] = user0;
    return 1;
}

void SEQ_refresh(Snd* s) {
    Sequence* q = SequenceOf(s);
    if (q == nullptr || QELT_g_SEQary.objects == nullptr || QELT_g_SEQary.objects[s->slotNumber] != s) {
        return;  // a master record: later plays take its values
    }
    q->volume = s->volume;
    q->tempo = s->tempo;
    q->loopCount = (s->priority & kLoopBit) ? 0 : 1;
    SendVolume(s->slotNumber);
}

void SetMusicMasterVolume(int volume) {
    if (g_midi != nullptr) {
        g_midi->gain = static_cast<float>(std::clamp(volume, 0, 127)) / 127.0f;
    }
}

}  // namespace quelto
