// Compressed sound records: IMA ADPCM decoded to PCM of the record's format when the sample
// is brought into memory. The decoder is our own (platform/audio); this module keeps the
// codec state the rest of the library sees: whether it is usable, and the source format it
// settled for the last rate and channel count.
#include <vector>

#include "platform/audio/ima_adpcm.h"
#include "sound/library.h"

namespace quelto {

namespace {

// 0 not opened yet, 1 open, -1 unusable until the library is reset.
int g_driver = 0;
uint32_t g_keptKey = 0;
audio::ImaAdpcmFormat g_keptFormat;
int g_lookups = 0;

}  // namespace

int ACM_init() {
    if (g_driver != 0) {
        return 0;
    }
    g_driver = 1;
    g_lib.acmLinked = true;
    return 1;
}

int ACM_prepare(uint32_t rate, int channels) {
    if (!g_lib.acmLinked || g_driver != 1) {
        return 0;
    }
    const uint32_t key = rate + static_cast<uint32_t>(channels);
    if (key == g_keptKey && g_keptFormat.channels == channels && static_cast<uint32_t>(g_keptFormat.rate) == rate) {
        return 1;
    }
    ++g_lookups;
    const audio::ImaAdpcmFormat format = audio::ImaAdpcmFormatFor(static_cast<int>(rate), channels);
    if (format.blockAlign == 0) {
        return 0;
    }
    // The whole format is kept, samples per block included.
    g_keptFormat = format;
    g_keptKey = key;
    return 1;
}

int ACM_formatLookups() { return g_lookups; }

int ACM_convert(Snd* r, const uint8_t* compressed) {
    // Every way of not decoding is a failure: the caller must not play the block.
    if (!g_lib.acmLinked || g_driver == -1) {
        errorf("ACM_convert: no codec.");
        return 1;
    }
    if (g_driver == 0 && !ACM_init()) {
        g_driver = -1;
        return 1;
    }
    const int channels = (r->format & 0x02) ? 2 : 1;
    const bool wide = (r->format & 0x01) != 0;
    if (!ACM_prepare(r->rate, channels)) {
        errorf("ACM_convert: no source format.");
        return 2;
    }
    const uint32_t bytesPerFrame = static_cast<uint32_t>(channels) * (wide ? 2 : 1);
    const std::size_t frames = r->decodedSize / bytesPerFrame;
    std::vector<int16_t> pcm(frames * channels);
    std::size_t decoded = 0;
    if (!audio::DecodeImaAdpcm(g_keptFormat, compressed, r->storedSize, pcm.data(), frames, &decoded) ||
        decoded < frames) {
        errorf("ACM_convert: stream did not convert.");
        return 5;
    }
    uint8_t* out = r->data;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        const int16_t v = pcm[i];
        if (wide) {
            *out++ = static_cast<uint8_t>(v & 0xFF);
            *out++ = static_cast<uint8_t>((v >> 8) & 0xFF);
        } else {
            const int high = v >> 8;
            *out++ = static_cast<uint8_t>(r->isSigned ? high : high + 128);
        }
    }
    // A decoded size that is not a whole number of frames leaves a tail of silence, never
    // whatever the block held before.
    const uint32_t tail = r->decodedSize - static_cast<uint32_t>(frames) * bytesPerFrame;
    for (uint32_t i = 0; i < tail; ++i) {
        *out++ = (wide || r->isSigned) ? 0 : 0x80;
    }
    return 0;
}

int ACM_shutdown() {
    if (g_driver != 1) {
        return 0;
    }
    g_driver = 0;
    g_keptKey = 0;
    g_keptFormat = {};
    return 1;
}

// Called by resetGlobals: an unusable codec may be tried again after a shutdown.
void ACM_reset() {
    g_driver = 0;
    g_keptKey = 0;
    g_keptFormat = {};
}

}  // namespace quelto
