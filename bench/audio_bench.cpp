// Mixing 32 playing samples into one second of 22050 Hz 16-bit stereo output, beside a
// memcpy of the same output bytes. The samples mix every source path: 16-bit mono at the
// output rate, 16-bit stereo at half of it (interpolated), 8-bit mono at twice it, all
// looping. Each source holds a constant level, so the mix must be that sum in every frame;
// a wrong mix aborts the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/audio/mixer.h"

namespace {

constexpr uint32_t kFrames = 22050;  // one second
constexpr int kSamples = 32;
constexpr int16_t kLevel16 = 100;
constexpr uint8_t kLevel8 = 129;  // unsigned 8-bit: +1, that is 256 at 16 bits
constexpr int32_t kExpected = 24 * kLevel16 + 8 * 256;

struct Sources {
    std::vector<uint8_t> mono16 = std::vector<uint8_t>(2 * 4096);
    std::vector<uint8_t> stereo16 = std::vector<uint8_t>(4 * 3000);
    std::vector<uint8_t> mono8 = std::vector<uint8_t>(5000, kLevel8);
    Sources() {
        for (std::size_t i = 0; i < mono16.size(); i += 2) {
            mono16[i] = kLevel16;
        }
        for (std::size_t i = 0; i < stereo16.size(); i += 2) {
            stereo16[i] = kLevel16;
        }
    }
};

void StartAll(audio::Mixer& mixer, const Sources& s) {
    for (int i = 0; i < kSamples; ++i) {
        audio::Sample* sample = mixer.AllocateSample();
        if (i < 16) {
            mixer.SetSampleType(sample, audio::kFormat16Bit, 0);
            mixer.SetPlaybackRate(sample, 22050);
            mixer.SetAddress(sample, s.mono16.data(), static_cast<uint32_t>(s.mono16.size()));
        } else if (i < 24) {
            mixer.SetSampleType(sample, audio::kFormat16Bit | audio::kFormatStereo, 0);
            mixer.SetPlaybackRate(sample, 11025);
            mixer.SetAddress(sample, s.stereo16.data(), static_cast<uint32_t>(s.stereo16.size()));
        } else {
            mixer.SetSampleType(sample, 0, 0);
            mixer.SetPlaybackRate(sample, 44100);
            mixer.SetAddress(sample, s.mono8.data(), static_cast<uint32_t>(s.mono8.size()));
        }
        mixer.SetLoopCount(sample, 0);
        mixer.Start(sample);
    }
}

void Check(const std::vector<uint8_t>& out) {
    for (std::size_t i = 0; i < out.size(); i += 2) {
        const int16_t v = static_cast<int16_t>(out[i] | out[i + 1] << 8);
        if (v != kExpected) {
            std::fprintf(stderr, "wrong mix at byte %zu: %d, expected %d\n", i, v, kExpected);
            std::abort();
        }
    }
}

void BM_Mix32SamplesOneSecond(benchmark::State& state) {
    Sources sources;
    audio::Mixer mixer(audio::OutputFormat{22050, 16, 2});
    StartAll(mixer, sources);
    std::vector<uint8_t> out(kFrames * 4);
    for (auto _ : state) {
        mixer.Render(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (mixer.SamplesMixedLastRender() != kSamples) {
        std::fprintf(stderr, "mixed %zu samples, expected %d\n", mixer.SamplesMixedLastRender(), kSamples);
        std::abort();
    }
    Check(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_Mix32SamplesOneSecond)->Unit(benchmark::kMicrosecond);

// The reference: copying the same one second of output bytes.
void BM_MemcpyOneSecondOfOutput(benchmark::State& state) {
    std::vector<uint8_t> in(kFrames * 4, 0x5A);
    std::vector<uint8_t> out(kFrames * 4);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out != in) {
        std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_MemcpyOneSecondOfOutput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
