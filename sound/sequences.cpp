// MIDI sequences: eight sequence slots played through one FluidSynth synthesizer with the
// General MIDI sound font, each slot on its own 16 of the synthesizer's channels, mixed into
// the digital output after the samples. Sequence data is Standard MIDI File data; the
// sequencer keeps its own time, counted in rendered frames, so playback follows the output
// clock exactly.
//
// The sound font is the packaged TimGM6mb; the environment variable QUELTO_SOUNDFONT names
// another one.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/driver.h"
#include "platform/audio/midi_synth.h"
#include "sound/quelto.h"
#include "sound/queues.h"
#include "sound/smf.h"

namespace quelto {

namespace {

// Eight slots of 16 channels make 128 synthesizer channels. A slot's channel c is slot * 16 + c,
// so slot 2 owns channels 32 to 47.
constexpr int kSequenceSlots = 8;
constexpr int kChannelsPerSlot = 16;
// The time step of the sequencer: events are sent and ends noticed only at block edges. At 22050
// Hz, 64 frames are about 2.9 ms. The left and right buffers hold exactly one block, so no render
// may ask for more.
constexpr uint32_t kBlock = 64;
constexpr char kDefaultSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

using SequenceCallback = void (*)(int slot);

// One sequence handle: the song, where it is, and how it plays.
struct Sequence {
    int status = audio::kStatusDone;
    MidiSong song;
    // Index in song.events of the first event not yet sent.
    std::size_t next = 0;
    // Song time, not output time: Advance scales each step by the tempo.
    double positionUs = 0;
    int loopCount = 1;  // 0 = forever
    // Percent of the written speed; Advance takes 0 as 100.
    int tempo = 100;
    int volume = 127;
    // The last volume (controller 7) each channel asked for, before scaling by the sequence
    // volume. It is kept unscaled so that SendVolume can work out the product again whenever the
    // sequence volume changes.
    uint8_t channelVolume[kChannelsPerSlot] = {};
    // user[0] is the index of the queue that updateQSEQ notifies and survives SEQ_end; user[1] is
    // the slot.
    intptr_t user[2] = {-1, -1};
    // Called by Render when the song ends by itself. SEQ_end sets it to null first, so a sequence
    // that is cut short does not run it.
    SequenceCallback callback = nullptr;
};

struct MidiDriver {
    std::unique_ptr<audio::MidiSynth> synth;
    int rate = 22050;
    float gain = 1.0f;
    Sequence sequences[kSequenceSlots];
    std::vector<float> left, right;
};

// Null until MID_init has loaded the sound font and again after Release. SendVolume,
// ResetChannels, Send and Advance use it unchecked, so their callers must know that it is set.
MidiDriver* g_midi = nullptr;

std::string SoundFontPath() {
    const char* path = std::getenv("QUELTO_SOUNDFONT");
    return (path != nullptr && *path != '\0') ? path : kDefaultSoundFont;
}

// The slot number alone picks the sequence. A record with slot number -1, which sndCopy leaves in
// its destination, has none and gives null.
Sequence* SequenceOf(const Snd* s) {
    if (g_midi == nullptr || s == nullptr || s->slotNumber < 0 || s->slotNumber >= kSequenceSlots) {
        return nullptr;
    }
    return &g_midi->sequences[s->slotNumber];
}

void SendVolume(int slot) {
    const Sequence& q = g_midi->sequences[slot];
    for (int c = 0; c < kChannelsPerSlot; ++c) {
        // Integer scaling: a channel volume of 100 under a sequence volume of 64 is sent as 100 *
        // 64 / 127 = 50.
        g_midi->synth->ControlChange(slot * kChannelsPerSlot + c, 7, q.channelVolume[c] * q.volume / 127);
    }
}

// Puts a slot's channels back to a known state, so that nothing set by one song carries over into
// the next. Sounds are cut at once rather than released.
void ResetChannels(int slot) {
    audio::MidiSynth& synth = *g_midi->synth;
    for (int c = 0; c < kChannelsPerSlot; ++c) {
        const int ch = slot * kChannelsPerSlot + c;
        synth.AllSoundsOff(ch);
        synth.ControlChange(ch, 121, 0);  // reset controllers
        // 8192 is the middle of the 14-bit bend range, meaning no bend.
        synth.PitchBend(ch, 8192);
        // The bank has to be set before the program, because a program change picks from the bank
        // selected at that time. Index 9 is General MIDI's percussion channel, and its drum kits
        // are in bank 128.
        synth.BankSelect(ch, c == 9 ? 128 : 0);
        synth.ProgramChange(ch, 0);
        g_midi->sequences[slot].channelVolume[c] = 100;
    }
    SendVolume(slot);
}

// Maps the event's channel onto the slot's own range, so songs in different slots cannot disturb
// each other's notes or controllers.
void Send(int slot, const MidiEvent& e) {
    audio::MidiSynth& synth = *g_midi->synth;
    const int c = e.status & 0x0F;
    const int ch = slot * kChannelsPerSlot + c;
    switch (e.status & 0xF0) {
    case 0x80:
        synth.NoteOff(ch, e.data1);
        break;
    case 0x90:
        // A note-on with velocity 0 is a note-off in MIDI.
        if (e.data2 == 0) {
            synth.NoteOff(ch, e.data1);
        } else {
            synth.NoteOn(ch, e.data1, e.data2);
        }
        break;
    case 0xA0:
        synth.KeyPressure(ch, e.data1, e.data2);
        break;
    case 0xB0:
        // Volume is the one controller that is not passed on as it stands: the raw value is
        // remembered and the value scaled by the sequence volume is sent.
        if (e.data1 == 7) {
            Sequence& q = g_midi->sequences[slot];
            q.channelVolume[c] = e.data2;
            synth.ControlChange(ch, 7, e.data2 * q.volume / 127);
        } else if (e.data1 != 0 || c != 9) {  // the percussion channel keeps its drum bank
            synth.ControlChange(ch, e.data1, e.data2);
        }
        break;
    case 0xC0:
        synth.ProgramChange(ch, e.data1);
        break;
    case 0xD0:
        synth.ChannelPressure(ch, e.data1);
        break;
    case 0xE0:
        // Low seven bits first: data1 = 0 and data2 = 64 give 64 << 7 = 8192, the centre.
        synth.PitchBend(ch, e.data1 | e.data2 << 7);
        break;
    default:
        break;
    }
}

// Moves one sequence through the next block; true when it ended in it. A looping sequence
// goes round at most once a block: one shorter than the block (or of no length at all) plays
// once a block and waits at its end for the next, instead of going round without end.
bool Advance(int slot, uint32_t frames) {
    Sequence& q = g_midi->sequences[slot];
    const int tempo = q.tempo == 0 ? 100 : q.tempo;
    // At 22050 Hz and tempo 200, a block of 64 frames moves the song by 2902 * 2, about 5805
    // microseconds.
    q.positionUs += frames * 1e6 / g_midi->rate * tempo / 100.0;
    for (bool wrapped = false;; wrapped = true) {
        while (q.next < q.song.events.size() && q.song.events[q.next].timeUs <= q.positionUs) {
            Send(slot, q.song.events[q.next++]);
        }
        // The song can run on past its last event up to the end of its longest track, so having
        // sent everything is not enough to end it.
        if (q.next < q.song.events.size() || q.positionUs < q.song.lengthUs) {
            return false;
        }
        // A count of 1 means this was the last round. 0 never gets here and is never counted down,
        // which is what makes it endless.
        if (q.loopCount == 1) {
            ResetChannels(slot);
            q.status = audio::kStatusDone;
            return true;
        }
        if (wrapped) {
            q.positionUs = q.song.lengthUs;
            return false;
        }
        if (q.loopCount > 1) {
            --q.loopCount;
        }
        // Round again from the start, keeping the time already run past the end.
        for (int c = 0; c < kChannelsPerSlot; ++c) {
            // Notes still held at the end are released before the restart, as their note-offs may
            // never come. Programs and controllers stay as the song left them, unlike after
            // ResetChannels.
            g_midi->synth->AllNotesOff(slot * kChannelsPerSlot + c);
        }
        // With a length of 1,000,000 and a position of 1,001,500, the new round starts at 1,500,
        // so the loop does not drift against the output clock.
        q.positionUs = q.song.lengthUs > 0 ? q.positionUs - q.song.lengthUs : 0;
        q.next = 0;
    }
}

// The mixer's source function: adds the music to acc, which holds interleaved left and right
// samples. Each block first moves all playing sequences, then renders them together, then reports
// the ones that ended.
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
        // With no voice sounding there is nothing to add, and the synthesizer is not run.
        if (g_midi->synth->ActiveVoiceCount() > 0) {
            float* l = g_midi->left.data();
            float* r = g_midi->right.data();
            g_midi->synth->Render(static_cast<int>(block), l, r);
            // Brings the synthesizer's float output to the 16-bit range and applies the music
            // master volume.
            const float scale = 32767.0f * g_midi->gain;
            for (uint32_t i = 0; i < block; ++i) {
                acc[2 * (done + i)] += static_cast<int32_t>(l[i] * scale);
                acc[2 * (done + i) + 1] += static_cast<int32_t>(r[i] * scale);
            }
        }
        // End callbacks wait until the block is mixed, so whatever they change is heard from the
        // next block on. The pointer is read only here, so a sequence that an earlier callback
        // ended with SEQ_end is passed over.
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
        // SEQ_play stored the queue's index here when it started the sequence for a queue.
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
        // The source has to be taken off the mixer before the driver is deleted, since Render
        // works on the driver.
        mixer->SetSource(nullptr, nullptr);
    }
    delete g_midi;  // and its synthesizer
    g_midi = nullptr;
}

}  // namespace

// Returns 1 when music is ready and 0 otherwise. The driver is built in a local pointer and
// published only once complete, so a failure on the way leaves g_midi as it was.
int MID_init() {
    const std::string path = SoundFontPath();
    if (!audio::MidiSynth::IsSoundFont(path)) {
        errorf("No MIDI devices!");
        errorf("MID_init: no sound font at %s", path.c_str());
        return 0;
    }
    // The synthesizer plays into the digital output; without digital sound it is opened here.
    if (DigitalMixer() == nullptr && !DIG_open(g_lib.digFreq, 16, 2)) {
        errorf("MID_init: could not open an output");
        return 0;
    }
    auto driver = std::make_unique<MidiDriver>();
    // The rate the output really runs at, which need not be the one asked for. Advance turns
    // frames into time with it, so a wrong rate would change the speed of the music.
    driver->rate = DigitalMixer()->format().rate;
    audio::MidiSynthSettings settings;
    settings.rate = driver->rate;
    settings.channels = kSequenceSlots * kChannelsPerSlot;
    settings.gain = 0.5;
    audio::MidiSynthError error = audio::MidiSynthError::kNone;
    driver->synth = audio::MidiSynth::Open(settings, path, &error);
    if (error == audio::MidiSynthError::kSettings) {
        errorf("MID_init: Could not allocate seq.");
        return 0;
    }
    if (driver->synth == nullptr) {
        errorf("MID_init: could not load the sound font %s", path.c_str());
        return 0;
    }
    driver->left.resize(kBlock);
    driver->right.resize(kBlock);
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        driver->synth->SetDrumChannel(slot * kChannelsPerSlot + 9);
    }
    LibraryLock lock;
    // ResetChannels and SetMusicMasterVolume work through g_midi, so it must be set before they
    // are called.
    g_midi = driver.release();
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        ResetChannels(slot);
    }
    SetMusicMasterVolume(g_lib.musicVolume);
    QELT_g_SEQary.init(kTableSequences, kSequenceSlots);
    for (int slot = 0; slot < kSequenceSlots; ++slot) {
        Snd* object = newSnd();
        // A slot without an object stays empty and the others still work; loops over the table
        // check for null.
        if (object == nullptr) {
            errorf("MID_init: Could not allocate seq handle");
            continue;
        }
        // Ties the object to its sequence: SequenceOf finds the sequence through this number.
        object->slotNumber = static_cast<int16_t>(slot);
        QELT_g_SEQary.objects[slot] = object;
    }
    // Comes last, so that the first Render finds the channels, the volume and the slot table
    // ready.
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
        // Ending with the slot freed also clears the object's kind, so a second call passes over
        // it.
        if (object->kind == kKindSequence) {
            SEQ_end(object, 1);
        } else if (object->kind != kKindNone) {
            errorf("MUS_stop: non-seq in QELT_g_SEQary!");
        }
    }
    return 1;
}

int MID_shutdown() {
    // Must come before the midi flag is cleared, because MUS_stop and SEQ_end do nothing once it
    // is false.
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

// Starts the song in the object's slot and returns its play code, or 0 on failure. A queued play
// reports its end to the queue at queueIndex; any other frees its slot.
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
        // Freeing the slot here would also clear the object, and the data read below would be lost
        // with it.
        SEQ_end(s, 0);
    }
    // Parsed into a local song, so the sequence's own song is replaced only after a successful
    // read.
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
    // The loop bit in the priority means forever; without it the song plays once.
    q->loopCount = (s->priority & kLoopBit) ? 0 : 1;
    q->user[1] = slot;
    q->user[0] = queued ? queueIndex : q->user[0];
    q->callback = queued ? updateQSEQ : SEQ_done;
    // ResetChannels above still used the previous volume, so the channel volumes are sent again
    // with the new one.
    SendVolume(slot);
    // Set after the other fields, since Render moves only sequences marked as playing.
    q->status = audio::kStatusPlaying;
    return QELT_g_SEQary.makeCode(slot);
}

// Pauses: the position and the next event are kept for SEQ_resume. Held notes are released and are
// not struck again on resuming.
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
        g_midi->synth->AllNotesOff(s->slotNumber * kChannelsPerSlot + c);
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

// Ends a playing or stopped sequence and resets its handle. Only freeSlot == 1 also gives the slot
// back and clears the object; otherwise the object keeps its data and can be played again.
int SEQ_end(Snd* s, int freeSlot) {
    if (!g_lib.midi) {
        return 1;
    }
    Sequence* q = SequenceOf(s);
    if (q == nullptr) {
        errorf("SEQ_end: NULL seq");
        return 0;
    }
    // Has to be read before the callback is cleared, as the callback is the only sign that a queue
    // started this sequence.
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
    // Needed after sndClearCopy too, which deliberately carries the play code and refill over.
    s->playCode = -1;
    s->refill = 0;
    // A fresh handle: only the queues' user value survives.
    const intptr_t user0 = q->user[0];
    *q = Sequence();
    q->user[0] = user0;
    return 1;
}

// Applies changed values to a sequence while it plays. Advance picks up tempo and loop count at
// its next block, so clearing the loop bit lets the current round finish and then ends the song;
// volume must be sent to the channels.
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
        // The gain is applied while mixing, not in the synthesizer, so it covers all slots at
        // once: 64 gives about 0.504.
        g_midi->gain = static_cast<float>(std::clamp(volume, 0, 127)) / 127.0f;
    }
}

}  // namespace quelto
