// Compressed records decoded when they are brought into memory.
#include <cmath>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Plays ADPCM records by name through a started library and checks what is heard, what the master
// record holds and what the cache is charged. The order is start, load, play: the decoded PCM is
// looked for only after a play, because that is when a compressed record is brought into memory.
// The tests share the global g_lib, so a switch changed there has to be put back.
class AcmTest : public LibraryTest {};

TEST_F(AcmTest, ACompressedSamplePlaysCloseToItsSource) {
    ASSERT_NE(Start(), 0u);
    std::vector<int16_t> wave;
    for (int i = 0; i < 2000; ++i) {
        wave.push_back(static_cast<int16_t>(6000 * std::sin(i * 2 * M_PI / 50)));
    }
    void* file = Load({testsupport::AdpcmSound("WAVE", wave, 1, 2)});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("WAVE"), 0);
    const auto heard = Left(2000);
    double error = 0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        error += std::abs(heard[i] - wave[i]);
    }
    // ADPCM is lossy, so the mean distance per sample is bounded, not each value: 100 against a
    // peak of 6000.
    EXPECT_LT(error / wave.size(), 100.0) << error / wave.size();
}

TEST_F(AcmTest, EightBitStereoRecordsDecodeToTheirOwnFormat) {
    ASSERT_NE(Start(), 0u);
    auto sound = testsupport::AdpcmSound("ST8 ", testsupport::Level(0x2000, 100, 2), 2, 2);
    sound.sampleType = 2;         // 8-bit stereo, unsigned
    sound.decodedSize = 100 * 2;  // two bytes a frame
    void* file = Load({sound});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("ST8 "), 0);
    const Snd* r = g_lib.sounds[0];
    ASSERT_NE(r->data, nullptr);
    EXPECT_EQ(r->data[0], 0x80 + 0x20);
    // 100 frames of two one-byte channels make 200 bytes, so 199 is the last. The level 0x2000
    // keeps its high byte 0x20, and unsigned samples are centred on 0x80.
    EXPECT_EQ(r->data[199], 0x80 + 0x20);
}

TEST_F(AcmTest, ARecordThatDoesNotDecodeIsRefusedAndPlaysNothing) {
    ASSERT_NE(Start(), 0u);
    auto broken = testsupport::AdpcmSound("BAD ", testsupport::Level(100, 3000), 1, 2);
    broken.data[512 + 2] = 90;  // the second block's step index
    void* file = Load({broken});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Play("BAD "), 0);
    EXPECT_TRUE(Logged("ACM_convert: stream did not convert."));
    // A failed decode leaves neither a block nor a cache charge, and slot 0 stays free.
    EXPECT_EQ(g_lib.sounds[0]->data, nullptr);
    EXPECT_EQ(g_lib.cacheUsed, 0u);
    EXPECT_EQ(Left(1)[0], 0);
    EXPECT_EQ(QELT_g_SPLary.flags[0], 0u);
}

TEST_F(AcmTest, WithoutTheCodecCompressedSamplesAreRefusedAndOthersPlay) {
    ASSERT_EQ(Start(0, QELT_DIGITAL | QELT_STREAMS), QELT_DIGITAL | QELT_STREAMS);
    ACM_shutdown();
    g_lib.acmLinked = false;
    void* file = Load({testsupport::AdpcmSound("ADPC", testsupport::Level(100, 10), 1, 2), Sample("PLAIN", {5})});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Play("ADPC"), 0);
    EXPECT_NE(Play("PLAI"), 0);
    g_lib.acmLinked = true;
}

TEST_F(AcmTest, TheSourceFormatIsLookedUpOncePerRateAndChannels) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({testsupport::AdpcmSound("ONE ", testsupport::Level(1, 10), 1, 2),
                       testsupport::AdpcmSound("TWO ", testsupport::Level(2, 10), 1, 2),
                       testsupport::AdpcmSound("FAST", testsupport::Level(3, 10), 1, 0)});
    ASSERT_NE(file, nullptr);
    const int before = ACM_formatLookups();
    // ONE and TWO share one lookup; FAST, built with another last argument, costs a second.
    ASSERT_NE(Play("ONE "), 0);
    ASSERT_NE(Play("TWO "), 0);
    EXPECT_EQ(ACM_formatLookups(), before + 1);
    ASSERT_NE(Play("FAST"), 0);
    EXPECT_EQ(ACM_formatLookups(), before + 2);
}

}  // namespace
}  // namespace quelto::testing
