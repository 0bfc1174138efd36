/*
 * Connects a mixer to something that pulls frames from it: an SDL device whose callback runs on
 * SDL's thread, or a manual clock that renders when stepped. Opening a driver picks the current
 * back end, builds a mixer in the requested format and hands the back end a bare pointer to it,
 * while the driver keeps ownership. Back end and driver also point at each other, and whichever is
 * destroyed first clears the other's pointer. The back end must therefore stop pulling before the
 * mixer is freed.
 */
#include "platform/audio/driver.h"

#include <SDL.h>

#include <cstring>

namespace audio {

namespace {

Backend* g_installed = nullptr;

SdlBackend& SdlSingleton() {
    static SdlBackend backend;
    return backend;
}

// SDL counts in bytes and the mixer in frames: 2048 bytes of 16-bit stereo, at 4 bytes a frame,
// are 512 frames. The division relies on the device and the mixer having been given the same
// format, as DigitalDriver::Open does.
void SdlCallback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    const int bpf = mixer->format().BytesPerFrame();
    mixer->Render(stream, static_cast<uint32_t>(bytes / bpf));
}

}  // namespace

Backend::~Backend() {
    if (driver_ != nullptr) {
        driver_->backend_ = nullptr;
    }
}

void UseBackend(Backend* backend) { g_installed = backend; }

Backend& CurrentBackend() { return g_installed != nullptr ? *g_installed : SdlSingleton(); }

// --- manual clock ---

bool ManualClockBackend::Open(const OutputFormat& format, Mixer* mixer) {
    // Recorded before the checks, so refused formats show up in the list too.
    attempts_.push_back(format);
    refused_ = false;
    if (mixer_ != nullptr || devices <= 0 || (accepts && !accepts(format))) {
        refused_ = true;
        return false;
    }
    mixer_ = mixer;
    format_ = format;
    output_.clear();
    return true;
}

void ManualClockBackend::Close() { mixer_ = nullptr; }

void ManualClockBackend::Step(uint32_t frames) {
    if (mixer_ == nullptr) {
        return;
    }
    const std::size_t at = output_.size();
    output_.resize(at + static_cast<std::size_t>(frames) * format_.BytesPerFrame());
    // The pointer is taken after the resize, which may have moved the buffer.
    mixer_->Render(output_.data() + at, frames);
}

std::vector<int16_t> ManualClockBackend::StepPcm16(uint32_t frames) {
    std::vector<int16_t> pcm;
    if (mixer_ == nullptr || format_.bits != 16) {
        return pcm;
    }
    const std::size_t at = output_.size();
    Step(frames);
    pcm.resize((output_.size() - at) / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Low byte first, as the mixer writes it: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1
        // through the cast.
        pcm[i] = static_cast<int16_t>(output_[at + 2 * i] | (output_[at + 2 * i + 1] << 8));
    }
    return pcm;
}

// --- SDL ---

SdlBackend::~SdlBackend() { Close(); }

std::string SdlBackend::Name() const { return "SDL " + driver_; }

bool SdlBackend::OpenDevice(const OutputFormat& format) {
    SDL_AudioSpec want;
    SDL_AudioSpec have;
    std::memset(&want, 0, sizeof want);
    want.freq = format.rate;
    want.format = format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    // About 20 ms a callback: short enough that double-buffered samples, refilled once a
    // game frame, never run through both buffers within one callback.
    Uint16 samples = 256;
    // Doubles until the block lasts at least a fiftieth of a second or reaches 4096 frames: 22050
    // Hz gives 512 and 44100 Hz gives 1024.
    while (samples < 4096 && samples * 50 < format.rate) {
        samples = static_cast<Uint16>(samples * 2);
    }
    want.samples = samples;
    want.callback = SdlCallback;
    // Open must set mixer_ before it calls OpenDevice, because the callback receives this value.
    want.userdata = mixer_;
    // No changes allowed: SDL converts to whatever the device really takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "";
    return true;
}

bool SdlBackend::Open(const OutputFormat& format, Mixer* mixer) {
    if (mixer_ != nullptr) {
        error_ = "device already open";
        return false;
    }
    mixer_ = mixer;
    // If the subsystem is already running, for capture say, it is used as it stands: startedAudio_
    // stays false, so neither the dummy fallback below nor Close shuts it down.
    if (SDL_GetCurrentAudioDriver() == nullptr) {
        if (SDL_AudioInit(nullptr) != 0 && SDL_AudioInit("dummy") != 0) {
            error_ = SDL_GetError();
            mixer_ = nullptr;
            return false;
        }
        startedAudio_ = true;
    }
    bool open = OpenDevice(format);
    if (!open && startedAudio_) {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver == nullptr || std::strcmp(driver, "dummy") != 0) {
            // SDL runs one audio driver at a time, so the one that opened no device has to go
            // before the dummy can start.
            SDL_AudioQuit();
            if (SDL_AudioInit("dummy") == 0) {
                open = OpenDevice(format);
            } else {
                startedAudio_ = false;
            }
        }
    }
    if (!open) {
        if (startedAudio_) {
            SDL_AudioQuit();
            startedAudio_ = false;
        }
        mixer_ = nullptr;
        return false;
    }
    // SDL opens devices paused; the callbacks begin here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlBackend::Close() {
    // The device goes first, since closing it ends the callbacks that use the mixer. Cleared
    // fields make a second Close harmless, as when the destructor follows an explicit one.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (startedAudio_) {
        SDL_AudioQuit();
        startedAudio_ = false;
    }
    mixer_ = nullptr;
}

// --- driver ---

std::unique_ptr<DigitalDriver> DigitalDriver::Open(const OutputFormat& format, std::string* error) {
    Backend& backend = CurrentBackend();
    if (backend.DeviceCount() <= 0) {
        if (error) {
            *error = "no output device";
        }
        return nullptr;
    }
    auto mixer = std::make_unique<Mixer>(format);
    if (!backend.Open(format, mixer.get())) {
        if (error) {
            *error = backend.LastError();
        }
        return nullptr;
    }
    // Until this point the local pointer owns the mixer, so a refused format frees it on return.
    auto driver = std::unique_ptr<DigitalDriver>(new DigitalDriver(&backend, std::move(mixer)));
    backend.driver_ = driver.get();
    return driver;
}

// A driver held past the program's end by an object of static duration (the sound
// library's) may outlive the static SDL back end, which closed the device as it went.
DigitalDriver::~DigitalDriver() {
    if (backend_ != nullptr) {
        // Close runs in the destructor body, before the members are destroyed, so the mixer is
        // still alive while the back end stops pulling.
        backend_->driver_ = nullptr;
        backend_->Close();
    }
}

}  // namespace audio
