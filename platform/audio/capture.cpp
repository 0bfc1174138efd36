#include "platform/audio/capture.h"

#include <SDL.h>

#include <type_traits>

namespace audio {

// The callback goes to SDL as it is.
static_assert(std::is_same_v<CaptureCallback, SDL_AudioCallback>);
static_assert(std::is_same_v<CaptureDevice, SDL_AudioDeviceID>);

CaptureDevice OpenCaptureDevice(const CaptureFormat& format, CaptureCallback callback, void* user) {
    // The output starts SDL audio with SDL_AudioInit, which SDL_WasInit does not see: ask for
    // the current driver, so that a running output is never restarted from here.
    const bool started = SDL_GetCurrentAudioDriver() == nullptr;
    if (started && SDL_AudioInit(nullptr) != 0) {
        return 0;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = format.rate;
    want.format = format.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = format.frames;
    want.callback = callback;
    want.userdata = user;
    const CaptureDevice device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device == 0 && started) {
        SDL_AudioQuit();
    }
    return device;
}

void PauseCaptureDevice(CaptureDevice device) { SDL_PauseAudioDevice(device, 1); }

void ResumeCaptureDevice(CaptureDevice device) { SDL_PauseAudioDevice(device, 0); }

void CloseCaptureDevice(CaptureDevice device) { SDL_CloseAudioDevice(device); }

}  // namespace audio
