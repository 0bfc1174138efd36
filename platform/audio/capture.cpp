#include "platform/audio/capture.h"

#include <SDL.h>

#include <type_traits>

namespace audio {

// The callback goes to SDL as it is.
static_assert(std::is_same_v<CaptureCallback, SDL_AudioCallback>);
static_assert(std::is_same_v<CaptureDevice, SDL_AudioDeviceID>);

CaptureDevice OpenCaptureDevice(const CaptureFormat& format, CaptureCallback callback, void* user) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
    return SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
}

void PauseCaptureDevice(CaptureDevice device) { SDL_PauseAudioDevice(device, 1); }

void ResumeCaptureDevice(CaptureDevice device) { SDL_PauseAudioDevice(device, 0); }

void CloseCaptureDevice(CaptureDevice device) { SDL_CloseAudioDevice(device); }

}  // namespace audio
