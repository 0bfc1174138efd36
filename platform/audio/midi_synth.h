// The MIDI synthesizer: one FluidSynth synthesizer with one sound font, driven by channel
// messages and rendered on demand into float stereo. It runs no thread and no output of its
// own and takes no lock: the caller sends it messages and renders it one call at a time
// (the sound library does both under the mixer's lock).
#pragma once

#include <memory>
#include <string>

namespace audio {

// How a synthesizer is opened.
struct MidiSynthSettings {
    int rate = 22050;    // output frames a second
    int channels = 16;   // MIDI channels, numbered from 0
    double gain = 0.5;   // the synthesizer's own output gain
};

// Why Open gave no synthesizer.
enum class MidiSynthError {
    kNone,
    kSettings,   // the settings could not be made
    kSoundFont,  // the synthesizer could not be made, or did not load the sound font
};

class MidiSynth {
public:
    // Whether the file at path is a sound font the synthesizer can load.
    static bool IsSoundFont(const std::string& path);

    // Silences the synthesizer's log at every level, then makes a synthesizer of these
    // settings, rendering on the caller's thread only, and loads the sound font. Null on
    // failure, with the reason in error.
    static std::unique_ptr<MidiSynth> Open(const MidiSynthSettings& settings, const std::string& soundFont,
                                           MidiSynthError* error = nullptr);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    void NoteOn(int channel, int key, int velocity);
    void NoteOff(int channel, int key);
    void KeyPressure(int channel, int key, int value);
    void ControlChange(int channel, int controller, int value);
    void ProgramChange(int channel, int program);
    void BankSelect(int channel, int bank);
    void PitchBend(int channel, int value);  // 0..16383, 8192 centre
    void ChannelPressure(int channel, int value);
    // Releases the channel's notes, which then fade as the sound font says.
    void AllNotesOff(int channel);
    // Silences the channel at once.
    void AllSoundsOff(int channel);
    // Makes the channel a percussion channel.
    void SetDrumChannel(int channel);

    // How many voices are sounding; rendering can be skipped while there are none.
    int ActiveVoiceCount();
    // Renders frames of output, left and right each into its own array of frames values.
    void Render(int frames, float* left, float* right);

private:
    struct Handles;
    explicit MidiSynth(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> handles_;
};

}  // namespace audio
