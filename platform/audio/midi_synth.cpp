/*
 * Wraps a FluidSynth synthesizer and the settings it was made from as one owned object. Open
 * configures the settings, creates the synthesizer and loads the font, undoing its work if a step
 * fails, so an object that exists has both handles. Channel messages then change the synthesizer's
 * state, and rendering advances it and produces the sound. Message results are not passed on, so a
 * refused message goes unreported.
 */
#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

namespace audio {

// Plain pointers with no destructor of their own: Open frees them on failure, and ~MidiSynth does
// so afterwards.
struct MidiSynth::Handles {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

bool MidiSynth::IsSoundFont(const std::string& path) { return fluid_is_soundfont(path.c_str()); }

std::unique_ptr<MidiSynth> MidiSynth::Open(const MidiSynthSettings& settings, const std::string& soundFont,
                                           MidiSynthError* error) {
    auto fail = [error](MidiSynthError why) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    // The log functions belong to the whole process, not to one synthesizer, so this affects other
    // users of FluidSynth too.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, nullptr, nullptr);
    }
    auto handles = std::make_unique<Handles>();
    handles->settings = new_fluid_settings();
    if (handles->settings == nullptr) {
        return fail(MidiSynthError::kSettings);
    }
    // The settings are filled in before the synthesizer is made, because it reads them at
    // creation.
    fluid_settings_setnum(handles->settings, "synth.sample-rate", settings.rate);
    fluid_settings_setint(handles->settings, "synth.midi-channels", settings.channels);
    // Rendered on the caller's thread, one call at a time: no threads and no locking inside.
    fluid_settings_setint(handles->settings, "synth.cpu-cores", 1);
    fluid_settings_setint(handles->settings, "synth.threadsafe-api", 0);
    fluid_settings_setnum(handles->settings, "synth.gain", settings.gain);
    handles->synth = new_fluid_synth(handles->settings);
    // The final 1 makes the channels reassign their presets, so they pick up instruments from the
    // new font.
    if (handles->synth == nullptr || fluid_synth_sfload(handles->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        if (handles->synth != nullptr) {
            // The synthesizer is deleted before the settings it was built on; the destructor keeps
            // the same order.
            delete_fluid_synth(handles->synth);
        }
        delete_fluid_settings(handles->settings);
        return fail(MidiSynthError::kSoundFont);
    }
    if (error != nullptr) {
        *error = MidiSynthError::kNone;
    }
    return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(handles)));
}

MidiSynth::MidiSynth(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

MidiSynth::~MidiSynth() {
    delete_fluid_synth(handles_->synth);
    delete_fluid_settings(handles_->settings);
}

void MidiSynth::NoteOn(int channel, int key, int velocity) {
    fluid_synth_noteon(handles_->synth, channel, key, velocity);
}

void MidiSynth::NoteOff(int channel, int key) { fluid_synth_noteoff(handles_->synth, channel, key); }

void MidiSynth::KeyPressure(int channel, int key, int value) {
    fluid_synth_key_pressure(handles_->synth, channel, key, value);
}

void MidiSynth::ControlChange(int channel, int controller, int value) {
    fluid_synth_cc(handles_->synth, channel, controller, value);
}

void MidiSynth::ProgramChange(int channel, int program) {
    fluid_synth_program_change(handles_->synth, channel, program);
}

// Does not change the instrument by itself; the bank counts from the next program change.
void MidiSynth::BankSelect(int channel, int bank) { fluid_synth_bank_select(handles_->synth, channel, bank); }

void MidiSynth::PitchBend(int channel, int value) { fluid_synth_pitch_bend(handles_->synth, channel, value); }

void MidiSynth::ChannelPressure(int channel, int value) {
    fluid_synth_channel_pressure(handles_->synth, channel, value);
}

void MidiSynth::AllNotesOff(int channel) { fluid_synth_all_notes_off(handles_->synth, channel); }

void MidiSynth::AllSoundsOff(int channel) { fluid_synth_all_sounds_off(handles_->synth, channel); }

void MidiSynth::SetDrumChannel(int channel) {
    fluid_synth_set_channel_type(handles_->synth, channel, CHANNEL_TYPE_DRUM);
}

int MidiSynth::ActiveVoiceCount() { return fluid_synth_get_active_voice_count(handles_->synth); }

// Offset 0 and stride 1 for each side fill two separate arrays; interleaved output would need one
// array with offsets 0 and 1 and a stride of 2. The arrays are overwritten, not added to.
void MidiSynth::Render(int frames, float* left, float* right) {
    fluid_synth_write_float(handles_->synth, frames, left, 0, 1, right, 0, 1);
}

}  // namespace audio
