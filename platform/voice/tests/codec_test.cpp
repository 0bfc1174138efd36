// The voice codec: the resampling between the two rates, and speech through Opus and back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/voice/codec.h"

namespace voice {
namespace {

TEST(VoiceResample, EndsAndRampsLandWhereTheyShould) {
    int16_t ramp[kFrameSamples];
    for (int i = 0; i < kFrameSamples; ++i) {
        ramp[i] = static_cast<int16_t>(i * 100);
    }
    int16_t wide[kOpusFrameSamples];
    Upsample(ramp, wide);
    struct Case {
        int at;
        int value;
    };
    // Output i of the wide frame reads input position i * 7350 / 8000; past the last input
    // sample (position 146.08) that sample holds.
    for (const Case& c : {Case{0, 0}, Case{80, 7350}, Case{159, 14600}, Case{1, 91}}) {
        EXPECT_EQ(wide[c.at], c.value) << c.at;
    }
    int16_t back[kFrameSamples];
    Downsample(wide, back);
    for (int i = 0; i < kFrameSamples - 1; ++i) {
        EXPECT_NEAR(back[i], ramp[i], 2) << i;
    }
}

double Energy(const int16_t* s, int n) {
    double e = 0;
    for (int i = 0; i < n; ++i) {
        e += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(e / n);
}

TEST(VoiceCodec, ToneThroughOpusAndBack) {
    Encoder encoder;
    Decoder decoder;
    ASSERT_TRUE(encoder.ok());
    ASSERT_TRUE(decoder.ok());
    std::vector<int16_t> in(kFrameSamples * 50), out(kFrameSamples * 50);
    for (std::size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate));
    }
    std::vector<uint8_t> packet;
    for (int f = 0; f < 50; ++f) {
        ASSERT_TRUE(encoder.Encode(in.data() + f * kFrameSamples, &packet));
        EXPECT_LT(packet.size(), 100u);
        ASSERT_EQ(decoder.Decode(packet.data(), packet.size(), out.data() + f * kFrameSamples, kFrameSamples),
                  kFrameSamples);
    }
    // After the codec's start-up the tone comes back at about its level.
    const double a = Energy(in.data() + kFrameSamples * 20, kFrameSamples * 30);
    const double b = Energy(out.data() + kFrameSamples * 20, kFrameSamples * 30);
    EXPECT_NEAR(b / a, 1.0, 0.25);
}

TEST(VoiceCodec, BrokenPacketsAreRefused) {
    Decoder decoder;
    int16_t out[kFrameSamples * 2];
    const uint8_t junk[] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(decoder.Decode(junk, sizeof junk, out, kFrameSamples), -1);
    EXPECT_EQ(decoder.Decode(nullptr, 0, out, kFrameSamples), -1);
    Encoder encoder;
    std::vector<uint8_t> packet;
    int16_t silence[kFrameSamples] = {};
    ASSERT_TRUE(encoder.Encode(silence, &packet));
    EXPECT_EQ(decoder.Decode(packet.data(), packet.size(), out, kFrameSamples - 1), -1);  // no room
}

}  // namespace
}  // namespace voice
