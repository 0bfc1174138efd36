// The digital mixer under the sound library: sample handles with rate, width, channels,
// volume, pan and loop count; double-buffered samples fed a buffer at a time; end-of-sample
// and end-of-buffer callbacks. A back end (SDL audio, or a manual clock for tests) pulls
// mixed output through Render, which runs under the mixer's lock and calls the callbacks
// with that lock held, on the back end's thread.
//
// Every other operation takes the same lock, so the library can share state with its
// callbacks by holding Lock()/Unlock() around that work. The lock is recursive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

// Sample status values.
inline constexpr int kStatusFree = 1;     // the handle is not allocated
inline constexpr int kStatusDone = 2;     // allocated, not playing (never started, or played out)
inline constexpr int kStatusPlaying = 4;
inline constexpr int kStatusStopped = 8;  // stopped in place; Resume continues it

// Sample format bits.
inline constexpr int kFormat16Bit = 0x01;
inline constexpr int kFormatStereo = 0x02;
// Sample flags: 8-bit data is unsigned unless this is given (16-bit data is always signed).
inline constexpr uint32_t kFlagSigned = 0x01;

inline int BytesPerFrame(int format) {
    return ((format & kFormat16Bit) ? 2 : 1) * ((format & kFormatStereo) ? 2 : 1);
}

// The output format of a driver.
struct OutputFormat {
    int rate = 22050;
    int bits = 16;      // 8 or 16
    int channels = 2;   // 1 or 2
    int BytesPerFrame() const { return bits / 8 * channels; }
    bool operator==(const OutputFormat&) const = default;
};

class Sample;
using SampleCallback = void (*)(Sample* sample);

// How many sample handles one mixer holds.
inline constexpr int kMaxSamples = 64;
// How many user values a sample carries.
inline constexpr int kUserValues = 8;

class Mixer {
public:
    explicit Mixer(const OutputFormat& format);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const OutputFormat& format() const { return format_; }

    // The library lock shared with the callbacks.
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

    // Master volume 0..127 (127 = unity).
    void SetMasterVolume(int volume);
    int MasterVolume() const { return master_; }

    // A fresh handle (status done, defaults as after InitSample), or null when all are taken.
    Sample* AllocateSample();
    void ReleaseSample(Sample* sample);

    // Back to the defaults: 11025 Hz mono 8-bit unsigned, volume 127, pan 64, played once,
    // no data, no callbacks; user values are kept. Ends a sound that is playing.
    void InitSample(Sample* sample);
    void SetSampleType(Sample* sample, int format, uint32_t flags);
    // Frames a second; at 0 a playing sample sounds nothing and holds its place.
    void SetPlaybackRate(Sample* sample, int rate);
    void SetVolume(Sample* sample, int volume);   // 0..127
    void SetPan(Sample* sample, int pan);         // 0..127, 64 centre
    void SetLoopCount(Sample* sample, int count); // 0 = forever, n = play n times
    void SetAddress(Sample* sample, const void* data, uint32_t bytes);
    void SetUserData(Sample* sample, int index, intptr_t value);
    intptr_t UserData(Sample* sample, int index);
    void RegisterEndOfSample(Sample* sample, SampleCallback callback);
    void RegisterEndOfBuffer(Sample* sample, SampleCallback callback);

    void Start(Sample* sample);   // from the beginning of the data
    void Stop(Sample* sample);    // playing -> stopped
    void Resume(Sample* sample);  // stopped -> playing
    void End(Sample* sample);     // -> done, without callbacks
    int Status(Sample* sample);

    // Double buffering: which buffer (0 or 1) wants data next, or -1. Loading a buffer of a
    // sample that is not playing starts it with that buffer; a buffer that has played is
    // reported through the end-of-buffer callback, and a sample that runs out of loaded
    // buffers is done (end-of-sample callback).
    int BufferReady(Sample* sample);
    void LoadBuffer(Sample* sample, int index, const void* data, uint32_t bytes);

    // The smallest sensible buffer for a double-buffered sample of this rate and format.
    static uint32_t MinimumBufferSize(int rate, int format);

    // Mixes the next frames of output into out (frames x the output's bytes per frame).
    // Runs the callbacks of samples that end or finish a buffer within these frames.
    void Render(void* out, uint32_t frames);

    // A further source mixed into every render after the samples, under the mixer's lock:
    // it adds frames x 2 values (left, right, 16-bit scale) to the accumulator. Null removes it.
    using Source = void (*)(void* user, int32_t* accumulator, uint32_t frames);
    void SetSource(Source source, void* user);

    // The mix accumulator of the last Render (frames x 2 channels, unscaled), for tests.
    std::size_t SamplesMixedLastRender() const { return mixedLastRender_; }

private:
    void MixOne(Sample& s, int32_t* acc, uint32_t frames);
    bool Owns(const Sample* sample) const;

    OutputFormat format_;
    std::recursive_mutex mutex_;
    int master_ = 127;
    std::vector<std::unique_ptr<Sample>> samples_;
    std::vector<int32_t> acc_;
    std::size_t mixedLastRender_ = 0;
    Source source_ = nullptr;
    void* sourceUser_ = nullptr;
};

// Locked memory for sample data and stream buffers. Counted, so tests can see that a
// block went back to the allocator it came from.
void* LockedAlloc(std::size_t bytes);
void LockedFree(void* block);
std::size_t LockedBlocksOutstanding();

}  // namespace audio
