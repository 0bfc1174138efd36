#include "platform/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/audio/resample.h"

namespace audio {

class Sample {
public:
    struct Buffer {
        const uint8_t* data = nullptr;
        uint32_t bytes = 0;
        bool loaded = false;
    };

    bool allocated = false;
    int status = kStatusFree;
    int format = 0;
    uint32_t flags = 0;
    int rate = 11025;
    int volume = 127;
    int pan = 64;
    int loopCount = 1;
    int loopsLeft = 1;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    intptr_t user[kUserValues] = {};
    SampleCallback endOfSample = nullptr;
    SampleCallback endOfBuffer = nullptr;
    uint64_t position = 0;  // frames in the current data, 16.16
    bool buffered = false;
    Buffer buffers[2];
    int current = 0;
    int nextLoad = 0;

    void Reset() {
        status = kStatusDone;
        format = 0;
        flags = 0;
        rate = 11025;
        volume = 127;
        pan = 64;
        loopCount = 1;
        loopsLeft = 1;
        data = nullptr;
        bytes = 0;
        endOfSample = nullptr;
        endOfBuffer = nullptr;
        position = 0;
        buffered = false;
        buffers[0] = buffers[1] = Buffer{};
        current = 0;
        nextLoad = 0;
    }
};

namespace {

std::atomic<std::size_t> g_lockedBlocks{0};

template <bool Wide, bool Signed>
inline int32_t Fetch(const uint8_t* p) {
    if constexpr (Wide) {
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    } else if constexpr (Signed) {
        return static_cast<int8_t>(p[0]) * 256;
    } else {
        return (static_cast<int32_t>(p[0]) - 128) * 256;
    }
}

// Mixes n output frames of one run of source frames into the stereo accumulator, with
// linear interpolation between neighbouring source frames.
template <bool Stereo, bool Wide, bool Signed>
void MixRun(const uint8_t* data, uint32_t frames, uint64_t& position, uint32_t step, int32_t* acc,
            uint32_t n, int32_t gainLeft, int32_t gainRight) {
    constexpr int kBytes = (Wide ? 2 : 1) * (Stereo ? 2 : 1);
    constexpr int kChannelBytes = Wide ? 2 : 1;
    uint64_t pos = position;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t index = static_cast<uint32_t>(pos >> 16);
        const uint32_t next = index + 1 < frames ? index + 1 : index;
        const int32_t frac = static_cast<int32_t>((pos >> 1) & 0x7FFF);
        const uint8_t* a = data + static_cast<std::size_t>(index) * kBytes;
        const uint8_t* b = data + static_cast<std::size_t>(next) * kBytes;
        int32_t left = Fetch<Wide, Signed>(a);
        left += ((Fetch<Wide, Signed>(b) - left) * frac) >> 15;
        int32_t right = left;
        if constexpr (Stereo) {
            right = Fetch<Wide, Signed>(a + kChannelBytes);
            right += ((Fetch<Wide, Signed>(b + kChannelBytes) - right) * frac) >> 15;
        }
        acc[2 * k] += (left * gainLeft) >> 15;
        acc[2 * k + 1] += (right * gainRight) >> 15;
        pos += step;
    }
    position = pos;
}

// Mixes n output frames of a source at the output rate from a whole frame: each output
// frame is one source frame, which is what MixRun gives when the fraction is nought.
template <bool Stereo, bool Wide, bool Signed>
void MixRunDirect(const uint8_t* data, uint32_t, uint64_t& position, uint32_t, int32_t* acc, uint32_t n,
                  int32_t gainLeft, int32_t gainRight) {
    constexpr int kBytes = (Wide ? 2 : 1) * (Stereo ? 2 : 1);
    constexpr int kChannelBytes = Wide ? 2 : 1;
    const uint8_t* p = data + static_cast<std::size_t>(position >> 16) * kBytes;
    for (uint32_t k = 0; k < n; ++k, p += kBytes) {
        const int32_t left = Fetch<Wide, Signed>(p);
        const int32_t right = Stereo ? Fetch<Wide, Signed>(p + kChannelBytes) : left;
        acc[2 * k] += (left * gainLeft) >> 15;
        acc[2 * k + 1] += (right * gainRight) >> 15;
    }
    position += static_cast<uint64_t>(n) << 16;
}

// The filter's weight at table position t (entries from its left end), interpolated.
inline float ReductionWeight(const float* table, double t) {
    constexpr int kLastEntry = 2 * kReductionHalfWidth * kReductionSteps;
    const int i = std::clamp(static_cast<int>(t), 0, kLastEntry);
    return table[i] + (table[i + 1] - table[i]) * static_cast<float>(t - i);
}

// The weights of one phase of the filter (one fraction of a source frame between the
// position and the frames around it), in 1/32768ths that add up to exactly 32768, so that a
// constant level comes out unchanged.
struct ReducedPhase {
    // Enough for a source played at up to four times the output rate.
    static constexpr int kMaxTaps = 2 * kReductionHalfWidth * 4 + 2;
    uint32_t fraction = UINT32_MAX;
    int offset = 0;  // the first frame, from the frame at or before the position
    int taps = 0;
    int32_t weights[kMaxTaps] = {};

    bool Build(const float* table, uint32_t frac, int first, int count, uint32_t step) {
        fraction = UINT32_MAX;
        if (count > kMaxTaps) {
            return false;
        }
        float w[kMaxTaps];
        float sum = 0;
        for (int j = 0; j < count; ++j) {
            const double t = (static_cast<double>(first + j) * 65536.0 - frac) * (kReductionSteps / static_cast<double>(step)) +
                             kReductionHalfWidth * kReductionSteps;
            w[j] = ReductionWeight(table, t);
            sum += w[j];
        }
        if (sum <= 1e-6f) {
            return false;
        }
        int32_t total = 0;
        int largest = 0;
        for (int j = 0; j < count; ++j) {
            weights[j] = static_cast<int32_t>(std::lrint(w[j] / sum * 32768.0f));
            total += weights[j];
            largest = weights[j] > weights[largest] ? j : largest;
        }
        weights[largest] += 32768 - total;
        // The sums of a frame stay inside 32 bits while the weights' magnitudes add up to less
        // than twice the whole (a windowed sinc stays well below).
        int32_t magnitude = 0;
        for (int j = 0; j < count; ++j) {
            magnitude += std::abs(weights[j]);
        }
        if (magnitude >= 65536) {
            return false;
        }
        fraction = frac;
        offset = first;
        taps = count;
        return true;
    }
};

#if defined(__SSE2__)
// The filter of one phase as 16-bit weights for multiply-adds over eight 16-bit values at a
// time: mono, eight frames a vector; stereo, four frames a vector, one weight vector for each
// side with the other side's places nought. Only phases whose weights all fit 16 bits take
// it (a whole multiple of the output rate of twice or more keeps them well inside).
struct PackedPhase {
    static constexpr int kMaxVectors = (2 * (2 * kReductionHalfWidth * 4 + 2) + 7) / 8;
    __m128i left[kMaxVectors], right[kMaxVectors];
    int vectors = 0;
    int frames = 0;  // source frames the vectors read (the taps rounded up)

    template <bool Stereo>
    bool Pack(const int32_t* weights, int taps) {
        constexpr int kPerVector = Stereo ? 4 : 8;
        vectors = (taps + kPerVector - 1) / kPerVector;
        frames = vectors * kPerVector;
        if (vectors > kMaxVectors) {
            return false;
        }
        alignas(16) int16_t l[kMaxVectors * 8] = {}, r[kMaxVectors * 8] = {};
        for (int j = 0; j < taps; ++j) {
            if (weights[j] < -32767 || weights[j] > 32767) {
                return false;
            }
            if constexpr (Stereo) {
                l[2 * j] = static_cast<int16_t>(weights[j]);
                r[2 * j + 1] = static_cast<int16_t>(weights[j]);
            } else {
                l[j] = static_cast<int16_t>(weights[j]);
            }
        }
        for (int i = 0; i < vectors; ++i) {
            left[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(l + 8 * i));
            right[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(r + 8 * i));
        }
        return true;
    }
};

// Eight 16-bit values at p as Fetch gives them (a 16-bit value, or an 8-bit one times 256).
template <bool Wide, bool Signed>
inline __m128i FetchEight(const uint8_t* p) {
    if constexpr (Wide) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        if constexpr (!Signed) {
            b = _mm_xor_si128(b, _mm_set1_epi8(static_cast<char>(0x80)));
        }
        return _mm_unpacklo_epi8(_mm_setzero_si128(), b);
    }
}

inline int32_t SumLanes(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
    return _mm_cvtsi128_si32(v);
}
#endif

// Mixes n output frames of a source played faster than the output rate (step above one
// source frame an output frame): each output frame is the band-limited value of the source at
// its position, so that what the output rate cannot carry does not fold back as an alias.
// Where the filter lies wholly inside the run, the weights of the position's phase are worked
// out once and kept (a source at a whole multiple of the output rate has one phase, at 1.5
// times it two); near either end of the run only the frames the run has are used.
template <bool Stereo, bool Wide, bool Signed>
void MixRunReduced(const uint8_t* data, uint32_t frames, uint64_t& position, uint32_t step, int32_t* acc,
                   uint32_t n, int32_t gainLeft, int32_t gainRight) {
    constexpr int kBytes = (Wide ? 2 : 1) * (Stereo ? 2 : 1);
    constexpr int kChannelBytes = Wide ? 2 : 1;
    const float* table = ReductionTable();
    // The filter's reach in source frames (16.16).
    const uint64_t reach = static_cast<uint64_t>(kReductionHalfWidth) * step;
    const uint64_t lastFrame = frames - 1;
    ReducedPhase phases[2];
    int replace = 0;
    uint64_t pos = position;
    for (uint32_t k = 0; k < n; ++k, pos += step) {
        const uint32_t first = pos > reach ? static_cast<uint32_t>((pos - reach + 0xFFFF) >> 16) : 0;
        const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>((pos + reach) >> 16, lastFrame));
        const uint32_t frac = static_cast<uint32_t>(pos & 0xFFFF);
        const ReducedPhase* phase = nullptr;
        if (pos >= reach && ((pos + reach) >> 16) <= lastFrame) {
            if (phases[0].fraction == frac) {
                phase = &phases[0];
            } else if (phases[1].fraction == frac) {
                phase = &phases[1];
            } else if (phases[replace].Build(table, frac, static_cast<int>(first - (pos >> 16)),
                                              static_cast<int>(last - first + 1), step)) {
                phase = &phases[replace];
                replace ^= 1;
            }
        }
        if (phase != nullptr && (step & 0xFFFF) == 0) {
            // A whole multiple of the output rate: every frame has this phase, and each later
            // one lies inside the run while its filter's last frame does.
            const uint64_t stop = ((lastFrame << 16) | 0xFFFF) - reach;
            const int taps = phase->taps;
            const int32_t* weights = phase->weights;
            const std::size_t stride = static_cast<std::size_t>(step >> 16) * kBytes;
            const uint8_t* p = data + static_cast<std::size_t>(first) * kBytes;
#if defined(__SSE2__)
            // The same sums eight products at a time (the 32-bit sums wrap alike in any order),
            // while the vectors' reads stay inside the data.
            PackedPhase packed;
            if (packed.Pack<Stereo>(weights, taps)) {
                const uint8_t* const end = data + static_cast<std::size_t>(frames) * kBytes;
                constexpr int kVectorBytes = Stereo ? 4 * kBytes : 8 * kBytes;
                const std::size_t reads = static_cast<std::size_t>(packed.frames) * kBytes;
                for (; k < n && pos <= stop && static_cast<std::size_t>(end - p) >= reads + (Wide ? 0 : 8);
                     ++k, pos += step, p += stride) {
                    __m128i sumLeft = _mm_setzero_si128();
                    __m128i sumRight = _mm_setzero_si128();
                    for (int i = 0; i < packed.vectors; ++i) {
                        const __m128i x = FetchEight<Wide, Signed>(p + i * kVectorBytes);
                        sumLeft = _mm_add_epi32(sumLeft, _mm_madd_epi16(x, packed.left[i]));
                        if constexpr (Stereo) {
                            sumRight = _mm_add_epi32(sumRight, _mm_madd_epi16(x, packed.right[i]));
                        }
                    }
                    const int32_t left = (SumLanes(sumLeft) + 16384) >> 15;
                    const int32_t right = Stereo ? (SumLanes(sumRight) + 16384) >> 15 : left;
                    acc[2 * k] += (left * gainLeft) >> 15;
                    acc[2 * k + 1] += (right * gainRight) >> 15;
                }
            }
#endif
            for (; k < n && pos <= stop; ++k, pos += step, p += stride) {
                int32_t sumLeft = 0;
                int32_t sumRight = 0;
                for (int j = 0; j < taps; ++j) {
                    sumLeft += weights[j] * Fetch<Wide, Signed>(p + j * kBytes);
                    if constexpr (Stereo) {
                        sumRight += weights[j] * Fetch<Wide, Signed>(p + j * kBytes + kChannelBytes);
                    }
                }
                const int32_t left = (sumLeft + 16384) >> 15;
                const int32_t right = Stereo ? (sumRight + 16384) >> 15 : left;
                acc[2 * k] += (left * gainLeft) >> 15;
                acc[2 * k + 1] += (right * gainRight) >> 15;
            }
            if (k == n) {
                break;
            }
            // The frame at k is past the interior: the next pass takes it the general way.
            --k;
            pos -= step;
            continue;
        }
        int32_t left;
        int32_t right;
        if (phase != nullptr) {
            int32_t sumLeft = 0;
            int32_t sumRight = 0;
            const uint8_t* p = data + static_cast<std::size_t>(first) * kBytes;
            for (int j = 0; j < phase->taps; ++j, p += kBytes) {
                sumLeft += phase->weights[j] * Fetch<Wide, Signed>(p);
                if constexpr (Stereo) {
                    sumRight += phase->weights[j] * Fetch<Wide, Signed>(p + kChannelBytes);
                }
            }
            left = (sumLeft + 16384) >> 15;
            right = Stereo ? (sumRight + 16384) >> 15 : left;
        } else {
            float sumLeft = 0;
            float sumRight = 0;
            float weights = 0;
            const uint8_t* p = data + static_cast<std::size_t>(first) * kBytes;
            for (uint32_t j = first; j <= last; ++j, p += kBytes) {
                const double t = (static_cast<double>(j) * 65536.0 - static_cast<double>(pos)) *
                                     (kReductionSteps / static_cast<double>(step)) +
                                 kReductionHalfWidth * kReductionSteps;
                const float w = ReductionWeight(table, t);
                sumLeft += w * static_cast<float>(Fetch<Wide, Signed>(p));
                if constexpr (Stereo) {
                    sumRight += w * static_cast<float>(Fetch<Wide, Signed>(p + kChannelBytes));
                }
                weights += w;
            }
            const float scale = weights > 1e-6f ? 1.0f / weights : 0.0f;
            left = static_cast<int32_t>(std::lrint(sumLeft * scale));
            right = Stereo ? static_cast<int32_t>(std::lrint(sumRight * scale)) : left;
        }
        acc[2 * k] += (left * gainLeft) >> 15;
        acc[2 * k + 1] += (right * gainRight) >> 15;
    }
    position = pos;
}

using RunFunction = void (*)(const uint8_t*, uint32_t, uint64_t&, uint32_t, int32_t*, uint32_t, int32_t, int32_t);

// The run for a source format: interpolated between neighbouring frames when the source plays
// at or below the output rate, band-limited when it plays faster.
RunFunction RunFor(int format, uint32_t flags, bool reduce) {
    const bool stereo = (format & kFormatStereo) != 0;
    const bool wide = (format & kFormat16Bit) != 0;
    const bool sign = (flags & kFlagSigned) != 0;
    if (reduce) {
        if (wide) {
            return stereo ? MixRunReduced<true, true, true> : MixRunReduced<false, true, true>;
        }
        if (stereo) {
            return sign ? MixRunReduced<true, false, true> : MixRunReduced<true, false, false>;
        }
        return sign ? MixRunReduced<false, false, true> : MixRunReduced<false, false, false>;
    }
    if (wide) {
        return stereo ? MixRun<true, true, true> : MixRun<false, true, true>;
    }
    if (stereo) {
        return sign ? MixRun<true, false, true> : MixRun<true, false, false>;
    }
    return sign ? MixRun<false, false, true> : MixRun<false, false, false>;
}

RunFunction DirectRunFor(int format, uint32_t flags) {
    const bool stereo = (format & kFormatStereo) != 0;
    const bool wide = (format & kFormat16Bit) != 0;
    const bool sign = (flags & kFlagSigned) != 0;
    if (wide) {
        return stereo ? MixRunDirect<true, true, true> : MixRunDirect<false, true, true>;
    }
    if (stereo) {
        return sign ? MixRunDirect<true, false, true> : MixRunDirect<true, false, false>;
    }
    return sign ? MixRunDirect<false, false, true> : MixRunDirect<false, false, false>;
}

}  // namespace

Mixer::Mixer(const OutputFormat& format) : format_(format) {
    samples_.reserve(kMaxSamples);
}

Mixer::~Mixer() = default;

bool Mixer::Owns(const Sample* sample) const {
    if (sample == nullptr || !sample->allocated) {
        return false;
    }
    for (const auto& s : samples_) {
        if (s.get() == sample) {
            return true;
        }
    }
    return false;
}

void Mixer::SetMasterVolume(int volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0, 127);
}

Sample* Mixer::AllocateSample() {
    std::lock_guard lock(mutex_);
    for (auto& s : samples_) {
        if (!s->allocated) {
            s->allocated = true;
            std::fill(std::begin(s->user), std::end(s->user), 0);
            s->Reset();
            return s.get();
        }
    }
    if (samples_.size() >= static_cast<std::size_t>(kMaxSamples)) {
        return nullptr;
    }
    samples_.push_back(std::make_unique<Sample>());
    Sample* s = samples_.back().get();
    s->allocated = true;
    s->Reset();
    return s;
}

void Mixer::ReleaseSample(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->Reset();
        sample->allocated = false;
        sample->status = kStatusFree;
    }
}

void Mixer::InitSample(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->Reset();
    }
}

void Mixer::SetSampleType(Sample* sample, int format, uint32_t flags) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->format = format & (kFormat16Bit | kFormatStereo);
        sample->flags = flags;
    }
}

void Mixer::SetPlaybackRate(Sample* sample, int rate) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->rate = std::max(rate, 0);
    }
}

void Mixer::SetVolume(Sample* sample, int volume) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->volume = std::clamp(volume, 0, 127);
    }
}

void Mixer::SetPan(Sample* sample, int pan) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->pan = std::clamp(pan, 0, 127);
    }
}

void Mixer::SetLoopCount(Sample* sample, int count) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->loopCount = std::max(count, 0);
        sample->loopsLeft = sample->loopCount;
    }
}

void Mixer::SetAddress(Sample* sample, const void* data, uint32_t bytes) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->data = static_cast<const uint8_t*>(data);
        sample->bytes = data != nullptr ? bytes : 0;
        sample->buffered = false;
        sample->position = 0;
    }
}

void Mixer::SetUserData(Sample* sample, int index, intptr_t value) {
    std::lock_guard lock(mutex_);
    if (Owns(sample) && index >= 0 && index < kUserValues) {
        sample->user[index] = value;
    }
}

intptr_t Mixer::UserData(Sample* sample, int index) {
    std::lock_guard lock(mutex_);
    if (Owns(sample) && index >= 0 && index < kUserValues) {
        return sample->user[index];
    }
    return 0;
}

void Mixer::RegisterEndOfSample(Sample* sample, SampleCallback callback) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->endOfSample = callback;
    }
}

void Mixer::RegisterEndOfBuffer(Sample* sample, SampleCallback callback) {
    std::lock_guard lock(mutex_);
    if (Owns(sample)) {
        sample->endOfBuffer = callback;
    }
}

void Mixer::Start(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (!Owns(sample)) {
        return;
    }
    sample->position = 0;
    sample->loopsLeft = sample->loopCount;
    sample->status = kStatusPlaying;
}

void Mixer::Stop(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (Owns(sample) && sample->status == kStatusPlaying) {
        sample->status = kStatusStopped;
    }
}

void Mixer::Resume(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (Owns(sample) && sample->status == kStatusStopped) {
        sample->status = kStatusPlaying;
    }
}

void Mixer::End(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (Owns(sample) && sample->status != kStatusFree) {
        sample->status = kStatusDone;
        sample->position = 0;
        sample->buffers[0].loaded = sample->buffers[1].loaded = false;
    }
}

int Mixer::Status(Sample* sample) {
    std::lock_guard lock(mutex_);
    return Owns(sample) ? sample->status : kStatusFree;
}

int Mixer::BufferReady(Sample* sample) {
    std::lock_guard lock(mutex_);
    if (!Owns(sample)) {
        return -1;
    }
    if (!sample->buffered) {
        return sample->buffers[0].loaded || sample->buffers[1].loaded ? -1 : 0;
    }
    return sample->buffers[sample->nextLoad].loaded ? -1 : sample->nextLoad;
}

void Mixer::LoadBuffer(Sample* sample, int index, const void* data, uint32_t bytes) {
    std::lock_guard lock(mutex_);
    if (!Owns(sample) || index < 0 || index > 1) {
        return;
    }
    if (!sample->buffered) {
        sample->buffered = true;
        sample->data = nullptr;
        sample->bytes = 0;
        sample->nextLoad = index;
        sample->current = index;
    }
    sample->buffers[index] = Sample::Buffer{static_cast<const uint8_t*>(data), data ? bytes : 0, true};
    sample->nextLoad = index ^ 1;
    if (sample->status == kStatusDone) {
        sample->current = index;
        sample->position = 0;
        sample->status = kStatusPlaying;
    }
}

uint32_t Mixer::MinimumBufferSize(int rate, int format) {
    // An eighth of a second of source data, in whole kilobytes.
    const uint32_t bytes = static_cast<uint32_t>(std::max(rate, 1)) * BytesPerFrame(format) / 8;
    return std::max<uint32_t>(1024, (bytes + 1023) / 1024 * 1024);
}

void Mixer::MixOne(Sample& s, int32_t* acc, uint32_t frames) {
    const int bpf = BytesPerFrame(s.format);
    const uint32_t step = format_.rate > 0
        ? static_cast<uint32_t>((static_cast<uint64_t>(s.rate) << 16) / static_cast<uint64_t>(format_.rate))
        : 0;
    if (step == 0) {
        return;  // a sample at rate 0 holds its place and sounds nothing
    }
    // A source at the output rate from a whole frame stays on whole frames: no interpolation.
    const RunFunction run = step == 0x10000 && (s.position & 0xFFFF) == 0 ? DirectRunFor(s.format, s.flags)
                                                                         : RunFor(s.format, s.flags, step > 0x10000);
    const double volume = s.volume / 127.0 * (master_ / 127.0);
    const double panLeft = s.pan <= 64 ? 1.0 : (127 - s.pan) / 63.0;
    const double panRight = s.pan >= 64 ? 1.0 : s.pan / 64.0;
    const int32_t gainLeft = static_cast<int32_t>(32768.0 * volume * panLeft + 0.5);
    const int32_t gainRight = static_cast<int32_t>(32768.0 * volume * panRight + 0.5);

    uint32_t done = 0;
    // Each pass mixes at least one frame or ends a buffer, a loop or the sample. Passes that
    // mix nothing are bounded: a buffered sample runs dry after its two buffers.
    for (int idle = 0; done < frames && s.status == kStatusPlaying && idle < 8;) {
        const uint32_t before = done;
        const uint8_t* data;
        uint32_t length;
        if (s.buffered) {
            Sample::Buffer& b = s.buffers[s.current];
            if (!b.loaded) {
                s.status = kStatusDone;
                s.position = 0;
                if (s.endOfSample) {
                    s.endOfSample(&s);
                }
                break;
            }
            data = b.data;
            length = b.bytes / bpf;
        } else {
            data = s.data;
            length = data != nullptr ? s.bytes / bpf : 0;
        }
        const uint64_t end = static_cast<uint64_t>(length) << 16;
        if (s.position < end) {
            uint32_t n = frames - done;
            if (step > 0) {
                const uint64_t left = (end - s.position + step - 1) / step;
                n = static_cast<uint32_t>(std::min<uint64_t>(n, left));
            }
            run(data, length, s.position, step, acc + 2 * done, n, gainLeft, gainRight);
            done += n;
        }
        idle = done > before ? 0 : idle + 1;
        if (s.position < end) {
            continue;
        }
        if (s.buffered) {
            s.position -= end;
            s.buffers[s.current].loaded = false;
            s.current ^= 1;
            if (s.endOfBuffer) {
                s.endOfBuffer(&s);
            }
            continue;
        }
        if (length > 0 && (s.loopCount == 0 || --s.loopsLeft > 0)) {
            s.position %= end;
            continue;
        }
        s.status = kStatusDone;
        s.position = 0;
        if (s.endOfSample) {
            s.endOfSample(&s);
        }
    }
}

void Mixer::SetSource(Source source, void* user) {
    std::lock_guard lock(mutex_);
    source_ = source;
    sourceUser_ = user;
}

void Mixer::Render(void* out, uint32_t frames) {
    std::lock_guard lock(mutex_);
    acc_.assign(static_cast<std::size_t>(frames) * 2, 0);
    std::size_t mixed = 0;
    // By index: a callback may not allocate, but the loop does not rely on it.
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        Sample& s = *samples_[i];
        if (s.allocated && s.status == kStatusPlaying) {
            MixOne(s, acc_.data(), frames);
            ++mixed;
        }
    }
    mixedLastRender_ = mixed;
    if (source_ != nullptr) {
        source_(sourceUser_, acc_.data(), frames);
    }

    const int32_t* a = acc_.data();
    if (format_.bits == 16) {
        auto* o = static_cast<uint8_t*>(out);
        for (uint32_t i = 0; i < frames; ++i) {
            int32_t l = std::clamp(a[2 * i], -32768, 32767);
            int32_t r = std::clamp(a[2 * i + 1], -32768, 32767);
            if (format_.channels == 1) {
                const int32_t m = (l + r) / 2;
                o[0] = static_cast<uint8_t>(m & 0xFF);
                o[1] = static_cast<uint8_t>((m >> 8) & 0xFF);
                o += 2;
            } else {
                o[0] = static_cast<uint8_t>(l & 0xFF);
                o[1] = static_cast<uint8_t>((l >> 8) & 0xFF);
                o[2] = static_cast<uint8_t>(r & 0xFF);
                o[3] = static_cast<uint8_t>((r >> 8) & 0xFF);
                o += 4;
            }
        }
    } else {
        auto* o = static_cast<uint8_t*>(out);
        for (uint32_t i = 0; i < frames; ++i) {
            const int32_t l = std::clamp(a[2 * i], -32768, 32767);
            const int32_t r = std::clamp(a[2 * i + 1], -32768, 32767);
            if (format_.channels == 1) {
                *o++ = static_cast<uint8_t>(((l + r) / 2 >> 8) + 128);
            } else {
                *o++ = static_cast<uint8_t>((l >> 8) + 128);
                *o++ = static_cast<uint8_t>((r >> 8) + 128);
            }
        }
    }
}

void* LockedAlloc(std::size_t bytes) {
    void* block = std::malloc(bytes > 0 ? bytes : 1);
    if (block != nullptr) {
        ++g_lockedBlocks;
    }
    return block;
}

void LockedFree(void* block) {
    if (block != nullptr) {
        --g_lockedBlocks;
        std::free(block);
    }
}

std::size_t LockedBlocksOutstanding() { return g_lockedBlocks.load(); }

}  // namespace audio
