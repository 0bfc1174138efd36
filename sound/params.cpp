// Sound parameters: per-sound properties (volume, pan, priority, tempo, pitch, loop, size) on
// a playing copy or on a master record, and the library settings behind handle -1.
#include <algorithm>
#include <climits>

#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "sound/queues.h"

namespace quelto {

namespace {

// Reads, sets and shifts sound parameters. The exported calls take the library lock, turn a handle
// or a name into a record and pass it to paramSet, paramShift or paramGet, which choose an
// operation by parameter number. That operation picks the digital or the sequence branch by the
// record's kind; the branch refuses, masks or clips the value, and an apply helper stores it in
// the record and passes it on to the mixer or the music engine. Results are 1 for done and 0 for
// refused, and a per-sound change for a switched-off subsystem counts as done. Setting through
// handle -1 goes to the library-wide settings instead.
bool IsDigital(const Snd* s) { return s->kind == kKindSample || s->kind == kKindStream; }

// Shifts go through here: a result outside the range is pulled to the nearer bound and logged,
// where the set functions refuse it.
long Clip(long value, long low, long high, const char* lowText, const char* highText) {
    if (value < low) {
        errorf("%s", lowText);
        return low;
    }
    if (value > high) {
        errorf("%s", highText);
        return high;
    }
    return value;
}

// A record without a sample gets no mixer, so the apply helpers then change only its stored field.
audio::Mixer* MixerFor(const Snd* s) { return s->sample != nullptr ? DigitalMixer() : nullptr; }

// --- digital ---
int SPL_volume_apply(Snd* s, long value) {
    // The callers have already held the value to 0-127, so the narrowing loses nothing.
    s->volume = static_cast<uint8_t>(value);
    if (audio::Mixer* m = MixerFor(s)) {
        m->SetVolume(s->sample, s->volume);
    }
    return 1;
}
int SPL_pan_apply(Snd* s, long value) {
    s->pan = static_cast<uint8_t>(value);
    // The mixer is told only if the record has a sample and a driver is open; otherwise the stored
    // pan is all that changes.
    if (audio::Mixer* m = MixerFor(s)) {
        m->SetPan(s->sample, s->pan);
    }
    return 1;
}
// Pitch 0 stops a playing copy in place (it counts as stopped and sounds nothing); a pitch
// above 0 goes on with it, unless the library is paused.
int SPL_pitch_apply(Snd* s, long value) {
    s->rate = static_cast<uint32_t>(value);
    if (audio::Mixer* m = MixerFor(s)) {
        // The rate is handed over before the Resume below, so the sample goes on at its new pitch.
        m->SetPlaybackRate(s->sample, static_cast<int>(s->rate));
        if (s->rate == 0) {
            m->Stop(s->sample);
        } else if (!g_lib.paused) {
            m->Resume(s->sample);
        }
    }
    return 1;
}
int SPL_priority_apply(Snd* s, long value) {
    s->priority = static_cast<uint8_t>(value);
    // A streamed sound loops through its refill; only a memory sample has a loop count.
    if (audio::Mixer* m = MixerFor(s); m != nullptr && s->kind == kKindSample) {
        // The loop flag is part of the priority byte, so any priority change has to pass the loop
        // count on again: 0 with the flag set, 1 without.
        m->SetLoopCount(s->sample, (s->priority & kLoopBit) ? 0 : 1);
    }
    return 1;
}

// --- MIDI ---
int SEQ_apply_volume(Snd* s, long value) {
    s->volume = static_cast<uint8_t>(value);
    // SEQ_refresh is given only the record, so the new value must be stored before the call.
    SEQ_refresh(s);
    return 1;
}
int SEQ_apply_tempo(Snd* s, long value) {
    s->tempo = static_cast<uint8_t>(value);
    SEQ_refresh(s);
    return 1;
}
int SEQ_apply_priority(Snd* s, long value) {
    s->priority = static_cast<uint8_t>(value);
    SEQ_refresh(s);
    return 1;
}

}  // namespace

// The order of the checks matters: a null record fails even with digital sound off, while an
// out-of-range value is accepted without effect in that state.
int SPL_volume_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SPL_volume_set: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // The value is unsigned, so a negative number passed by a caller shows up as a very large one
    // and is refused here.
    if (value > 127) {
        errorf("SPL_volume_set: Value %lu out of range", value);
        return 0;
    }
    return SPL_volume_apply(s, static_cast<long>(value));
}

// Takes 0-127 and checks in the same order as SPL_volume_set.
int SPL_pan_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SPL_pan_set: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    if (value > 127) {
        errorf("SPL_pan_set: Value %lu out of range", value);
        return 0;
    }
    return SPL_pan_apply(s, static_cast<long>(value));
}

int SPL_pitch_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SPL_pitch_set: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // The limit is 44100, and 0 is allowed: it stops a playing copy without ending it.
    if (value > 44100) {
        errorf("SPL_pitch_set: Value %lu out of range", value);
        return 0;
    }
    return SPL_pitch_apply(s, static_cast<long>(value));
}

int SPL_priority_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SPL_priority_set: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // Masked, not refused: 300 becomes 44. Bit 128 of the byte takes part in this, so a set
    // replaces the loop flag together with the priority.
    return SPL_priority_apply(s, static_cast<long>(value & 0xFF));
}

int SPL_volume_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SPL_volume_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // The volume is widened to long before the addition, so the sum cannot wrap in a byte: 120
    // shifted by 20 is 140 and is clipped to 127.
    return SPL_volume_apply(s, Clip(long{s->volume} + delta, 0, 127, "SPL_volume_shift: clipped to MINVOL.",
                                    "SPL_volume_shift: clipped to MAXVOL."));
}

int SPL_pan_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SPL_pan_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // Pan 10 shifted by -30 is -20 and is clipped to 0.
    return SPL_pan_apply(
        s, Clip(long{s->pan} + delta, 0, 127, "SPL_pan_shift: clipped to MINPAN.", "SPL_pan_shift: clipped to MAXPAN."));
}

int SPL_pitch_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SPL_pitch_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // The unsigned rate is made a long first so that a negative result can be seen and clipped.
    // Rate 8000 shifted by -10000 is -2000, which becomes 0 and stops a playing copy.
    return SPL_pitch_apply(s, Clip(static_cast<long>(s->rate) + delta, 0, 44100, "SPL_pitch_shift: clipped to MINPITCH.",
                                   "SPL_pitch_shift: clipped to MAXPITCH."));
}

int SPL_priority_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SPL_priority_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.digital) {
        return 1;
    }
    // The range is the whole byte because the loop flag lives in it; setLoop depends on this to
    // move the value by 128.
    return SPL_priority_apply(s, Clip(long{s->priority} + delta, 0, 255, "SPL_priority_shift: clipped to MINPRI.",
                                      "SPL_priority_shift: clipped to MAXPRI."));
}

// The sequence functions follow the digital ones but are gated by g_lib.midi, so a sequence can be
// changed while digital sound is off.
int SEQ_volume_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SEQ_volume_set: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    if (value > 127) {
        errorf("SEQ_volume_set: Value out of range");
        return 0;
    }
    return SEQ_apply_volume(s, static_cast<long>(value));
}

int SEQ_tempo_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SEQ_tempo_set: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    // Tempo has no refused values; only the low byte is kept, so 256 becomes 0.
    return SEQ_apply_tempo(s, static_cast<long>(value & 0xFF));
}

int SEQ_priority_set(Snd* s, unsigned long value) {
    if (s == nullptr) {
        errorf("SEQ_priority_set: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    // The loop flag travels in this byte too, as it does for samples.
    return SEQ_apply_priority(s, static_cast<long>(value & 0xFF));
}

int SEQ_volume_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SEQ_volume_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    // Volume stops at 127, while tempo and priority shifts may use the full byte.
    return SEQ_apply_volume(s, Clip(long{s->volume} + delta, 0, 127, "SEQ_volume_shift: clipped to MINVOL.",
                                    "SEQ_volume_shift: clipped to MAXVOL."));
}

int SEQ_tempo_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SEQ_tempo_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    // Tempo 250 shifted by 10 is clipped to 255, where a set to 260 would be masked to 4.
    return SEQ_apply_tempo(s, Clip(long{s->tempo} + delta, 0, 255, "SEQ_tempo_shift: clipped to MINTEMPO.",
                                   "SEQ_tempo_shift: clipped to MAXTEMPO."));
}

// Also the path by which setLoop switches the loop of a sequence.
int SEQ_priority_shift(Snd* s, long delta) {
    if (s == nullptr) {
        errorf("SEQ_priority_shift: NULL snd.");
        return 0;
    }
    if (!g_lib.midi) {
        return 1;
    }
    return SEQ_apply_priority(s, Clip(long{s->priority} + delta, 0, 255, "SEQ_priority_shift: clipped to MINPRI.",
                                      "SEQ_priority_shift: clipped to MAXPRI."));
}

// --- the kind dispatch ---
int setVolume(Snd* s, unsigned long value) {
    // Tested before the null check, so with both subsystems off even a null record reports
    // success. With only one of them on, the branch function makes its own check of its subsystem.
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setVolume: NULL snd.");
        return 0;
    }
    if (IsDigital(s)) {
        return SPL_volume_set(s, value);
    }
    if (s->kind == kKindSequence) {
        return SEQ_volume_set(s, value);
    }
    // A record that is neither digital nor a sequence has no volume to set, so it is logged and
    // refused.
    errorf("setVolume: strange switch type %d", s->kind);
    return 0;
}

int setPan(Snd* s, unsigned long value) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setPan: NULL snd.");
        return 0;
    }
    // Pan exists for digital sounds only; another kind gives 0 without a log line, whereas
    // shiftPan logs it.
    return IsDigital(s) ? SPL_pan_set(s, value) : 0;
}

int setPitch(Snd* s, unsigned long value) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setPitch: NULL snd.");
        return 0;
    }
    // As with pan, a sequence has no pitch and gives 0.
    return IsDigital(s) ? SPL_pitch_set(s, value) : 0;
}

int setTempo(Snd* s, unsigned long value) {
    if (!g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setTempo: NULL snd.");
        return 0;
    }
    // The reverse of pan and pitch: only a sequence has a tempo.
    return s->kind == kKindSequence ? SEQ_tempo_set(s, value) : 0;
}

int setPriority(Snd* s, unsigned long value) {
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setPriority: NULL snd.");
        return 0;
    }
    // Samples and streams share this branch, but only a sample has its mixer loop count changed
    // further down.
    if (IsDigital(s)) {
        return SPL_priority_set(s, value);
    }
    if (s->kind == kKindSequence) {
        return SEQ_priority_set(s, value);
    }
    errorf("setPriority: strange switch type %d", s->kind);
    return 0;
}

int shiftVolume(Snd* s, long delta) {
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("shiftVolume: NULL snd.");
        return 0;
    }
    // The branch function clips the result, so a large delta still returns 1.
    if (IsDigital(s)) {
        return SPL_volume_shift(s, delta);
    }
    if (s->kind == kKindSequence) {
        return SEQ_volume_shift(s, delta);
    }
    errorf("shiftVolume: strange switch type %d", s->kind);
    return 0;
}

int shiftPan(Snd* s, long delta) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr) {
        errorf("shiftPan: NULL snd.");
        return 0;
    }
    // Reached only with digital sound on; with it off a sequence would already have returned 1
    // above.
    if (!IsDigital(s)) {
        errorf("shiftPan: wrong snd type.");
        return 0;
    }
    return SPL_pan_shift(s, delta);
}

int shiftPitch(Snd* s, long delta) {
    if (!g_lib.digital) {
        return 1;
    }
    if (s == nullptr) {
        errorf("shiftPitch: NULL snd.");
        return 0;
    }
    // Keeps a sequence from having its rate field shifted.
    if (!IsDigital(s)) {
        errorf("shiftPitch: wrong snd type.");
        return 0;
    }
    return SPL_pitch_shift(s, delta);
}

int shiftTempo(Snd* s, long delta) {
    if (!g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("shiftTempo: NULL snd.");
        return 0;
    }
    // Samples and streams are refused here, since tempo is passed on only to the music engine.
    if (s->kind != kKindSequence) {
        errorf("shiftTempo: wrong snd type.");
        return 0;
    }
    return SEQ_tempo_shift(s, delta);
}

int shiftPriority(Snd* s, long delta) {
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("shiftPriority: NULL snd.");
        return 0;
    }
    // The same function serves case 2 of paramShift and the loop switch of setLoop.
    if (IsDigital(s)) {
        return SPL_priority_shift(s, delta);
    }
    if (s->kind == kKindSequence) {
        return SEQ_priority_shift(s, delta);
    }
    errorf("shiftPriority: strange switch type %d", s->kind);
    return 0;
}

int setLoop(Snd* s, unsigned long value) {
    if (!g_lib.digital && !g_lib.midi) {
        return 1;
    }
    if (s == nullptr) {
        errorf("setLoop: NULL snd.");
        return 0;
    }
    // Only 1 means on; every other value, not just 0, asks for the loop to be turned off. Asking
    // for the state the record already has is refused with 0.
    if (value == 1) {
        if (s->priority & kLoopBit) {
            errorf("setLoop: loop already on.");
            return 0;
        }
        // The flag is known to be clear, so adding 128 sets it and leaves the rest alone: priority
        // 20 becomes 148. This needs kLoopBit to be the 128 bit.
        return shiftPriority(s, 128);
    }
    if (!(s->priority & kLoopBit)) {
        errorf("setLoop: loop already off.");
        return 0;
    }
    // Takes the flag out again, 148 back to 20. Going through the shift also lets the mixer or the
    // music engine learn of the change.
    return shiftPriority(s, -128);
}

// Handles per-sound parameters only; library-wide numbers such as 9 and 10 fall to the default
// case here.
int paramSet(uint8_t number, unsigned long value, Snd* s) {
    switch (number) {
    case 0:
        // The mask comes before the range check, so 261 is seen as 5 and accepted, while 255 is
        // passed on and refused as above 127.
        return setVolume(s, value & 0xFF);
    case 1:
        return setPan(s, value & 0xFF);
    case 2:
        return setPriority(s, value & 0xFF);
    case 3:
        return setTempo(s, value & 0xFF);
    case 4:
        // Pitch is passed on whole because rates do not fit in a byte: 22050 masked would be 34.
        return setPitch(s, value);
    case 5:
        return setLoop(s, value & 0xFF);
    default:
        errorf("paramSet: strange switch parameter %d", number);
        return 0;
    }
}

int paramShift(uint8_t number, long delta, Snd* s) {
    switch (number) {
    case 0:
        return shiftVolume(s, delta);
    case 1:
        return shiftPan(s, delta);
    case 2:
        return shiftPriority(s, delta);
    case 3:
        return shiftTempo(s, delta);
    case 4:
        return shiftPitch(s, delta);
    // Cases 9 and 10 do not use the record, so they work with the null record that handle -1
    // gives. The volume is held to 0-127 without a log line.
    case 9: {
        g_lib.soundVolume = static_cast<uint8_t>(std::clamp<long>(long{g_lib.soundVolume} + delta, 0, 127));
        if (audio::Mixer* m = DigitalMixer()) {
            m->SetMasterVolume(g_lib.soundVolume);
        }
        return 1;
    }
    case 10:
        g_lib.musicVolume = static_cast<uint8_t>(std::clamp<long>(long{g_lib.musicVolume} + delta, 0, 127));
        // The music engine gets the already clamped value, so it and g_lib hold the same volume.
        SetMusicMasterVolume(g_lib.musicVolume);
        return 1;
    default:
        errorf("paramShift error: strange switch parameter %d", number);
        return 0;
    }
}

unsigned long paramGet(uint8_t number, const Snd* s) {
    // Numbers 0 to 6 read the record below, so a null one has to be stopped here. The higher
    // numbers read g_lib and accept null.
    if (number <= 6 && s == nullptr) {
        return 0;
    }
    switch (number) {
    case 0:
        return s->volume;
    case 1:
        return s->pan;
    case 2:
        return s->priority;
    case 3:
        return s->tempo;
    case 4:
        return s->rate;
    case 5:
        // Loop has no field of its own; it is read back from the flag in the priority byte.
        return (s->priority & kLoopBit) ? 1 : 0;
    case 6:
        // This is the size as stored in the file, which for a compressed sample differs from the
        // memory it takes once decoded.
        return s->storedSize;
    case 8:
        return g_lib.bufferSize;
    case 9:
        return g_lib.soundVolume;
    case 10:
        return g_lib.musicVolume;
    default:
        errorf("getParam error: strange switch parameter %d", number);
        return 0;
    }
}

// Applies to the library as a whole. The errorf at the start of most cases traces the request and
// does not mean that it failed.
int setParamGlbl(uint8_t number, unsigned long value) {
    switch (number) {
    case 8: {
        errorf("setParamGlbl: BUFFERSIZE -> %lu", value);
        // Unlike the per-sound setters, which return 1 with their subsystem off, this case and
        // both volume cases return 0.
        if (!g_lib.digital) {
            errorf("setParamGlbl: BUFFERSIZE - not using digital sound");
            return 0;
        }
        // Bit 0 stands for 16-bit and bit 1 for stereo, so 8-bit mono is 0 and 16-bit stereo is 3.
        // The minimum depends on this format and the frequency.
        const int format = (g_lib.digChannels == 2 ? 2 : 0) | (g_lib.digBits == 16 ? 1 : 0);
        const uint32_t minimum = audio::Mixer::MinimumBufferSize(g_lib.digFreq, format);
        // A value that is too small is raised to the minimum and still reported as success.
        if (value < minimum) {
            errorf("setParam: bufferSize %lu too small. Defaulting to minimum buffer size %u.", value, minimum);
            value = minimum;
        }
        // unsigned long may be 64 bits wide, so the value is capped first; a plain cast would keep
        // only its low 32 bits.
        g_lib.bufferSize = static_cast<uint32_t>(std::min<unsigned long>(value, UINT32_MAX));
        return 1;
    }
    case 9:
        errorf("setParamGlbl: VOLSOUND -> %lu", value);
        if (!g_lib.digital) {
            errorf("setParamGlbl: VOLSOUND - not using digital sound");
            return 0;
        }
        if (value >= 128) {
            errorf("paramSet: Sound volume out of range.");
            return 0;
        }
        g_lib.soundVolume = static_cast<uint8_t>(value);
        // Without an open driver only g_lib keeps the volume.
        if (audio::Mixer* m = DigitalMixer()) {
            m->SetMasterVolume(g_lib.soundVolume);
        }
        return 1;
    case 10:
        errorf("setParamGlbl: VOLMUSIC -> %lu", value);
        if (!g_lib.midi) {
            errorf("setParamGlbl: VOLMUSIC - not using MIDI");
            return 0;
        }
        if (value >= 128) {
            errorf("paramSet: Music volume out of range.");
            return 0;
        }
        g_lib.musicVolume = static_cast<uint8_t>(value);
        SetMusicMasterVolume(g_lib.musicVolume);
        return 1;
    case 11:
        errorf("setParamGlbl: CACHESIZE -> %lu", value);
        // Nothing is evicted here when the budget shrinks; loadIntoCache makes room at the next
        // load that does not fit. With 0, getNameSnd does not load samples on demand.
        g_lib.cacheBudget = static_cast<uint32_t>(std::min<unsigned long>(value, UINT32_MAX));
        return 1;
    case 13:
        errorf("setParamGlbl: DIGFREQ -> %lu", value);
        // Just these three rates are accepted; others are refused, not rounded to the nearest.
        if (value != 11025 && value != 22050 && value != 44100) {
            errorf("paramSet (DigFreq): strange switch value %lu", value);
            return 0;
        }
        // Only the setting is stored. An output that is already open is not reopened from here,
        // and the same holds for bits and channels.
        g_lib.digFreq = static_cast<int>(value);
        return 1;
    case 14:
        errorf("setParamGlbl: DIGBITS -> %lu", value);
        if (value != 8 && value != 16) {
            errorf("paramSet (DigBits): strange switch value %lu", value);
            return 0;
        }
        g_lib.digBits = static_cast<int>(value);
        return 1;
    case 15:
        errorf("setParamGlbl: DIGCHNLS -> %lu", value);
        if (value != 1 && value != 2) {
            errorf("paramSet (DigChnls): strange switch value %lu", value);
            return 0;
        }
        g_lib.digChannels = static_cast<int>(value);
        return 1;
    case 16:
        errorf("setParamGlbl: DIRECTSOUND -> %lu", value);
        g_lib.directSound = value != 0;
        return 1;
    case 17:
        // Accepted; the music engine's tick and its count of loaded programs do not depend on it.
        errorf("setParamGlbl: ZMTRUPDATE -> %lu", value);
        return 1;
    case 18:
        // Accepted and logged, but no setting changes.
        errorf("setParamGlbl: QUPDATE -> %lu", value);
        return 1;
    case 20:
        // Turning this off closes nothing at once; loadIntoCache closes a file after its next
        // read.
        g_lib.keepFilesOpen = value != 0;
        return 1;
    case 21:
        g_lib.voiceWindow = static_cast<intptr_t>(value);
        return 1;
    case 22:
        g_lib.voiceSetting22 = static_cast<uint8_t>(value);
        return 1;
    case 23:
        g_lib.voiceSetting23 = static_cast<uint8_t>(value);
        return 1;
    case 24:
        // Any nonzero value is stored as 1.
        g_lib.voiceFlag24 = value != 0 ? 1 : 0;
        return 1;
    default:
        errorf("paramSet error: strange switch parameter %d", number);
        return 0;
    }
}

namespace {

// The slot copy a handle names; -1 is no record.
bool ResolveHandle(long handle, Snd** record, const char* staleText) {
    *record = nullptr;
    // Success with a null record: the caller must cope with null, as paramShift and paramGet do
    // for the library-wide numbers.
    if (handle == -1) {
        return true;
    }
    // The range is tested before the narrowing; otherwise, with a 64-bit long, a handle of
    // 4294967301 would be cut to 5 and could name another sound.
    Snd* object = (handle > 0 && handle <= INT32_MAX) ? QELT_checkCode(static_cast<int32_t>(handle)) : nullptr;
    if (object == nullptr) {
        errorf("%s", staleText);
        return false;
    }
    *record = object;
    return true;
}

Snd* ResolveName(char* name, void* dataFile, const char* missingText) {
    if (name == nullptr) {
        errorf("%s", missingText);
        return nullptr;
    }
    bool known = false;
    QTBinfo* file = FindFile(dataFile, &known);
    // known has to be tested because FindFile also gives null for a handle that is not a loaded
    // file, and a null file would make getNameSnd search all of them. Load is 0, so a parameter
    // call does not bring sample data into the cache.
    Snd* master = known ? getNameSnd(name, file, 0) : nullptr;
    if (master == nullptr) {
        errorf("%s", missingText);
    }
    return master;
}

}  // namespace

}  // namespace quelto

using namespace quelto;

int QELT_setParam(unsigned char number, unsigned long value, long handle) {
    // Held until return, so the audio thread's callbacks cannot change or release the record
    // between its lookup and its use.
    LibraryLock lock;
    // Comes before the initialised check so that frequency, bits, channels and cache size can be
    // chosen before start-up.
    if (handle == -1) {
        return setParamGlbl(number, value);
    }
    if (!g_lib.initialised) {
        errorf("setParam: Call init first!");
        return 0;
    }
    Snd* record = nullptr;
    if (!ResolveHandle(handle, &record, "setParam: sound is out of date.")) {
        return 0;
    }
    return paramSet(number, value, record);
}

// Works on the master record a name stands for, not on the copies already started from it; those
// are reached by handle.
int QELT_setParam(unsigned char number, unsigned long value, char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("setParam: Call init first!");
        return 0;
    }
    Snd* master = ResolveName(name, dataFile, "setParam: sound does not exist.");
    return master != nullptr ? paramSet(number, value, master) : 0;
}

int QELT_shiftParam(unsigned char number, long delta, long handle) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("shiftParam: Call init first!");
        return 0;
    }
    // Handle -1 is not sent to setParamGlbl here: it leaves the record null, and paramShift serves
    // the two master volumes itself. Unlike setting, this needs an initialised library.
    Snd* record = nullptr;
    if (!ResolveHandle(handle, &record, "shiftParam: sound is out of date.")) {
        return 0;
    }
    return paramShift(number, delta, record);
}

int QELT_shiftParam(unsigned char number, long delta, char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("shiftParam: Call init first!");
        return 0;
    }
    // The shift starts from the master's stored value, so repeated calls add up on the master.
    Snd* master = ResolveName(name, dataFile, "shiftParam: sound does not exist.");
    return master != nullptr ? paramShift(number, delta, master) : 0;
}

// A result of 0 may be a real value or a failure; the return value alone does not tell them apart.
unsigned long QELT_getParam(unsigned char number, long handle) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("getParam: Call init first!");
        return 0;
    }
    Snd* record = nullptr;
    if (!ResolveHandle(handle, &record, "getParam: sound is out of date.")) {
        return 0;
    }
    return paramGet(number, record);
}

unsigned long QELT_getParam(unsigned char number, char* name, void* dataFile) {
    LibraryLock lock;
    if (!g_lib.initialised) {
        errorf("getParam: Call init first!");
        return 0;
    }
    // For the library-wide numbers 8 to 10 the name must still resolve, although the record is
    // then not read.
    Snd* master = ResolveName(name, dataFile, "getParam: sound does not exist.");
    return master != nullptr ? paramGet(number, master) : 0;
}
