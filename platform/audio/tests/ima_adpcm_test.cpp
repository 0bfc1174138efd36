// The IMA ADPCM decoder against hand-worked vectors, and on damaged input.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/audio/ima_adpcm.h"

namespace audio {
namespace {

// Checks the decoder's block geometry, its arithmetic on small blocks and its behaviour on bad
// bytes. Each decoding test takes a format from ImaAdpcmFormatFor and hands it with raw bytes to
// DecodeImaAdpcm, which reports how many frames it wrote. Capacity and result count frames, not
// values, so stereo output needs two values for each.
TEST(ImaAdpcm, BlockSizesFollowTheRate) {
    struct Case {
        int rate, channels, blockAlign, samplesPerBlock;
    };
    // A block has a 4-byte header for each channel that carries one sample, then two codes to a
    // byte. Mono 256 gives (256 - 4) x 2 + 1 = 505; stereo 1024 gives (1024 - 8) x 2 / 2 + 1 =
    // 1017.
    for (const Case& c : {Case{8000, 1, 256, 505}, Case{11025, 1, 256, 505}, Case{22050, 1, 512, 1017},
                          Case{22050, 2, 1024, 1017}, Case{44100, 2, 2048, 2041}}) {
        const ImaAdpcmFormat f = ImaAdpcmFormatFor(c.rate, c.channels);
        EXPECT_EQ(f.blockAlign, c.blockAlign) << c.rate;
        EXPECT_EQ(f.samplesPerBlock, c.samplesPerBlock) << c.rate;
    }
    EXPECT_EQ(ImaAdpcmFormatFor(22050, 3).blockAlign, 0);
}

TEST(ImaAdpcm, MonoVector) {
    // Header: predictor 0, step index 0. Codes 7, 7, 8, 0 worked by hand:
    // step 7: +11 -> 11 (index 8); step 16: +30 -> 41 (index 16); step 34: -4 -> 37 (index 15);
    // step 31: +3 -> 40 (index 14).
    const std::vector<uint8_t> block = {0x00, 0x00, 0x00, 0x00, 0x77, 0x08};
    int16_t out[5] = {};
    std::size_t frames = 0;
    ASSERT_TRUE(DecodeImaAdpcm(ImaAdpcmFormatFor(22050, 1), block.data(), block.size(), out, 5, &frames));
    // The header's predictor is itself the first frame, and four codes follow. The low half of a
    // byte comes first, so 0x08 is code 8, then 0.
    EXPECT_EQ(frames, 5u);
    EXPECT_EQ(std::vector<int16_t>(out, out + 5), (std::vector<int16_t>{0, 11, 41, 37, 40}));
}

TEST(ImaAdpcm, StereoVectorInterleavesGroupsOfFourBytes) {
    // Left: predictor 100, codes 7 then 0: 111, 113. Right: predictor -100, codes 15 then 0:
    // -111, -109.
    const std::vector<uint8_t> block = {100, 0, 0, 0, 0x9C, 0xFF, 0, 0, 0x07, 0, 0, 0, 0x0F, 0, 0, 0};
    // The block holds 9 frames, but the capacity of 3 stops the decoding early.
    int16_t out[6] = {};
    std::size_t frames = 0;
    ASSERT_TRUE(DecodeImaAdpcm(ImaAdpcmFormatFor(22050, 2), block.data(), block.size(), out, 3, &frames));
    EXPECT_EQ(frames, 3u);
    EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{100, -100, 111, -111, 113, -109}));
}

TEST(ImaAdpcm, PredictorClampsAtFullScale) {
    // The predictor starts at 32767 with the highest step index, 88, so both codes of 7 push
    // further up.
    const std::vector<uint8_t> block = {0xFF, 0x7F, 88, 0, 0x77};
    int16_t out[3] = {};
    std::size_t frames = 0;
    ASSERT_TRUE(DecodeImaAdpcm(ImaAdpcmFormatFor(11025, 1), block.data(), block.size(), out, 3, &frames));
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], 32767);
}

TEST(ImaAdpcm, StepIndexOutOfRangeIsRefused) {
    const std::vector<uint8_t> block = {0, 0, 89, 0, 0x77};
    int16_t out[3] = {};
    // Starts at 9 so that the 0 expected below must have been written by the decoder.
    std::size_t frames = 9;
    EXPECT_FALSE(DecodeImaAdpcm(ImaAdpcmFormatFor(11025, 1), block.data(), block.size(), out, 3, &frames));
    EXPECT_EQ(frames, 0u);
}

TEST(ImaAdpcm, BlocksRestartFromTheirOwnHeader) {
    ImaAdpcmFormat f = ImaAdpcmFormatFor(11025, 1);
    // The codes of 7 drive the first block's predictor far up. The second block is a header alone,
    // so the last value is 0x1234 only if nothing carries over.
    std::vector<uint8_t> data(f.blockAlign, 0x77);
    data[0] = data[1] = data[2] = data[3] = 0;
    const std::vector<uint8_t> second = {0x34, 0x12, 0, 0};
    data.insert(data.end(), second.begin(), second.end());
    std::vector<int16_t> out(f.samplesPerBlock + 1);
    std::size_t frames = 0;
    ASSERT_TRUE(DecodeImaAdpcm(f, data.data(), data.size(), out.data(), out.size(), &frames));
    EXPECT_EQ(frames, out.size());
    EXPECT_EQ(out.back(), 0x1234);
}

TEST(ImaAdpcm, MutatedInputNeverWritesPastTheOutput) {
    std::mt19937 random(23);
    for (int round = 0; round < 2000; ++round) {
        const int channels = 1 + static_cast<int>(random() % 2);
        const ImaAdpcmFormat f = ImaAdpcmFormatFor(11025 * (1 + static_cast<int>(random() % 2)), channels);
        // Lengths run from empty to one byte short of three blocks, so cuts fall inside headers as
        // well as codes.
        std::vector<uint8_t> data(random() % (3 * f.blockAlign));
        for (auto& b : data) {
            b = static_cast<uint8_t>(random());
        }
        const std::size_t capacity = random() % 3000;
        // The extra last element is a guard: it lies just past the capacity and must keep its
        // pattern.
        std::vector<int16_t> out(capacity * channels + 1, 0x5A5A);
        std::size_t frames = 0;
        DecodeImaAdpcm(f, data.data(), data.size(), out.data(), capacity, &frames);
        EXPECT_LE(frames, capacity);
        EXPECT_EQ(out.back(), 0x5A5A);
    }
}

}  // namespace
}  // namespace audio
