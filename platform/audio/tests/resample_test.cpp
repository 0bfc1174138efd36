// Band-limited rate reduction of 16-bit samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/resample.h"

namespace audio {
namespace {

// The cast to int16_t does not clamp, so the amplitude must stay within 32767.
std::vector<int16_t> ResampleTone(double hz, int rate, int samples, double amplitude) {
    std::vector<int16_t> v(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    }
    return v;
}

// Leaves out margin samples at both ends: 1470 samples with a margin of 20 give indices 20 to
// 1449, so n is 1430. The vector must be longer than twice the margin, or n stays 0 and the result
// is not a number.
double ResampleRms(const std::vector<int16_t>& v, std::size_t margin) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = margin; i + margin < v.size(); ++i) {
        sum += static_cast<double>(v[i]) * v[i];
        ++n;
    }
    return std::sqrt(sum / static_cast<double>(n));
}

TEST(ReduceRate, WhatTheLowerRateCannotCarryIsFilteredOut) {
    struct Case {
        double hz;
        uint32_t inRate, outRate;
        double leastRatio, mostRatio;  // output RMS over the input tone's RMS
    };
    const Case cases[] = {
        {8000, 22050, 11025, 0, 0.01},   // would fold to 3025 Hz
        {5000, 22050, 7350, 0, 0.01},    // would fold to 2350 Hz
        {5000, 11025, 7350, 0, 0.01},
        {6000, 44100, 7350, 0, 0.01},
        {1000, 22050, 7350, 0.95, 1.02},  // speech band: kept
        {1000, 11025, 7350, 0.95, 1.02},
        {2500, 44100, 11025, 0.95, 1.02},
    };
    for (const Case& c : cases) {
        constexpr double kAmplitude = 12000;
        // Both buffers cover a fifth of a second, so 22050 to 7350 means 4410 samples in and 1470
        // out.
        const auto in = ResampleTone(c.hz, static_cast<int>(c.inRate), static_cast<int>(c.inRate / 5), kAmplitude);
        std::vector<int16_t> out(c.outRate / 5);
        ReduceRate(in.data(), static_cast<uint32_t>(in.size()), c.inRate, c.outRate, out.data(),
                   static_cast<uint32_t>(out.size()));
        // A sine's RMS is its amplitude over the square root of two, here about 8485, so a ratio
        // of 0.01 allows about 85.
        const double ratio = ResampleRms(out, 20) / (kAmplitude / std::sqrt(2.0));
        EXPECT_GE(ratio, c.leastRatio) << c.hz << " Hz from " << c.inRate << " to " << c.outRate;
        EXPECT_LE(ratio, c.mostRatio) << c.hz << " Hz from " << c.inRate << " to " << c.outRate;
    }
}

TEST(ReduceRate, AConstantKeepsItsValueToTheEnds) {
    // Near the ends a filter runs out of input; the exact comparison fails if the level fades
    // there.
    const std::vector<int16_t> in(30, -1234);
    std::vector<int16_t> out(10, 0);
    ReduceRate(in.data(), 30, 22050, 7350, out.data(), 10);
    EXPECT_EQ(out, std::vector<int16_t>(10, -1234));
}

}  // namespace
}  // namespace audio
