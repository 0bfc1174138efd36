// The digital driver: an output device opened in one format, with the mixer that feeds it.
//
// Back ends: SDL audio for the programs (when SDL finds no usable device it falls back to
// its "dummy" driver, which consumes output in real time without a sound card), and a
// manual clock for tests, which renders only when the test steps it and can be told which
// formats to refuse, so the format search of the library can be watched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace audio {

class DigitalDriver;

class Backend {
public:
    // How many output devices there are (0 means no sound output at all).
    virtual int DeviceCount() = 0;
    // Opens the device in exactly this format and starts pulling output from the mixer.
    virtual bool Open(const OutputFormat& format, Mixer* mixer) = 0;
    // Stops pulling; after it returns the mixer is no longer called.
    virtual void Close() = 0;
    virtual std::string Name() const = 0;
    virtual std::string LastError() const { return {}; }
    // Whether what the open device plays reaches a real device (false for SDL's dummy driver,
    // which consumes the output in real time and sounds nothing).
    virtual bool ReachesDevice() const { return true; }

protected:
    // A back end is never deleted through this class (each is a static or a test's own
    // object). One that goes first (a static one at the program's end) leaves its open
    // driver without a back end to close.
    ~Backend();

private:
    friend class DigitalDriver;
    DigitalDriver* driver_ = nullptr;  // the open driver on this back end
};

// The test back end: nothing plays until Step is called on the test's thread, which then
// plays the role of the audio thread.
class ManualClockBackend final : public Backend {
public:
    int DeviceCount() override { return devices; }
    bool Open(const OutputFormat& format, Mixer* mixer) override;
    void Close() override;
    std::string Name() const override { return "manual clock"; }
    std::string LastError() const override { return refused_ ? "format refused" : ""; }
    bool ReachesDevice() const override { return reachesDevice; }

    // Renders frames of output and appends them to output().
    void Step(uint32_t frames);
    // Renders frames and returns them as 16-bit values (the output must be 16-bit).
    std::vector<int16_t> StepPcm16(uint32_t frames);

    bool IsOpen() const { return mixer_ != nullptr; }
    const OutputFormat& format() const { return format_; }
    std::vector<uint8_t>& output() { return output_; }
    // Every format asked for by Open, in order.
    const std::vector<OutputFormat>& attempts() const { return attempts_; }

    int devices = 1;
    // Whether the device stands for a real one or for a device that sounds nothing.
    bool reachesDevice = true;
    // Which formats the device accepts; all of them when empty.
    std::function<bool(const OutputFormat&)> accepts;

private:
    Mixer* mixer_ = nullptr;
    OutputFormat format_;
    std::vector<uint8_t> output_;
    std::vector<OutputFormat> attempts_;
    bool refused_ = false;
};

// SDL audio. Opening starts SDL's audio subsystem when needed (with the driver SDL picks,
// SDL_AUDIODRIVER included); when no device opens there, the dummy driver is used.
class SdlBackend final : public Backend {
public:
    ~SdlBackend();
    int DeviceCount() override { return 1; }
    bool Open(const OutputFormat& format, Mixer* mixer) override;
    void Close() override;
    std::string Name() const override;
    std::string LastError() const override { return error_; }
    bool ReachesDevice() const override { return driver_ != "dummy"; }

private:
    bool OpenDevice(const OutputFormat& format);
    uint32_t device_ = 0;
    Mixer* mixer_ = nullptr;
    bool startedAudio_ = false;
    std::string driver_;
    std::string error_;
};

// Which back end drivers open on: a test installs its manual clock here (null puts the SDL
// back end back). The back end is not owned.
void UseBackend(Backend* backend);
Backend& CurrentBackend();

// One open output: the back end pulling from a mixer in one format.
class DigitalDriver {
public:
    // Null when there is no device or the back end refuses the format.
    static std::unique_ptr<DigitalDriver> Open(const OutputFormat& format, std::string* error = nullptr);
    ~DigitalDriver();
    DigitalDriver(const DigitalDriver&) = delete;
    DigitalDriver& operator=(const DigitalDriver&) = delete;

    Mixer& mixer() { return *mixer_; }
    const OutputFormat& format() const { return mixer_->format(); }
    Backend& backend() { return *backend_; }

private:
    friend class Backend;
    DigitalDriver(Backend* backend, std::unique_ptr<Mixer> mixer) : backend_(backend), mixer_(std::move(mixer)) {}
    Backend* backend_;  // null once the back end is gone
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace audio
