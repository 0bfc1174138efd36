// The mixer stepped by hand through the manual-clock back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/audio/driver.h"

namespace audio {
namespace {

// Plays voices through the mixer and compares the output with worked values, levels or recorded
// digests. Most tests use the MixerTest fixture, where Prepare sets up a voice and the manual
// clock renders just the frames a test steps. End callbacks add to two global counters that SetUp
// clears. The SDL tests swap in the real back end with UseBackend(nullptr), and the digest test
// renders from a Mixer directly, with no driver.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return bytes;
}

// The callbacks receive only the Sample, with no user pointer, so the counts have to be global.
int g_endOfSample = 0;
int g_endOfBuffer = 0;
void CountEndOfSample(Sample*) { ++g_endOfSample; }
void CountEndOfBuffer(Sample*) { ++g_endOfBuffer; }

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The back end must be in place before Open, which takes its device from it.
        UseBackend(&clock_);
        driver_ = DigitalDriver::Open(OutputFormat{22050, 16, 2});
        ASSERT_NE(driver_, nullptr);
        g_endOfSample = g_endOfBuffer = 0;
    }
    void TearDown() override {
        // The driver goes while its back end is still there; then the pointer to clock_ is
        // withdrawn before the fixture, and the clock with it, is destroyed.
        driver_.reset();
        UseBackend(nullptr);
    }
    Mixer& mixer() { return driver_->mixer(); }
    // Returns the voice set up but not started, so that a test can still change volume, pan or
    // loop count. The callers keep `data` alive for as long as they step the voice.
    Sample* Prepare(const std::vector<uint8_t>& data, int format, int rate, uint32_t flags = 0) {
        Sample* s = mixer().AllocateSample();
        mixer().InitSample(s);
        mixer().SetSampleType(s, format, flags);
        mixer().SetPlaybackRate(s, rate);
        mixer().SetAddress(s, data.data(), static_cast<uint32_t>(data.size()));
        mixer().RegisterEndOfSample(s, CountEndOfSample);
        return s;
    }

    ManualClockBackend clock_;
    // Declared after clock_, so it is destroyed before the back end it uses.
    std::unique_ptr<DigitalDriver> driver_;
};

TEST_F(MixerTest, SampleAtTheOutputRateComesOutUnchangedAndEndsOnce) {
    const auto data = Pcm16({1000, -2000, 3000, -4000});
    Sample* s = Prepare(data, kFormat16Bit, 22050);
    mixer().Start(s);
    EXPECT_EQ(mixer().Status(s), kStatusPlaying);
    // Two frames more than the source has, so the end falls inside this render and the rest must
    // be silent.
    const auto out = clock_.StepPcm16(6);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, -2000, -2000, 3000, 3000, -4000, -4000, 0, 0, 0, 0}));
    EXPECT_EQ(mixer().Status(s), kStatusDone);
    EXPECT_EQ(g_endOfSample, 1);
    // Rendering on after the end must not report it a second time.
    clock_.Step(10);
    EXPECT_EQ(g_endOfSample, 1);
}

TEST_F(MixerTest, VolumePanAndMasterScaleEachSide) {
    struct Case {
        int volume, pan, master;
        int16_t left, right;
    };
    // Pan 64 leaves both sides at full level, and either extreme silences the opposite side.
    // Volume scales by v / 127: 8000 x 64 / 127 is about 4031.5, hence the tolerance of 1.
    const Case cases[] = {
        {127, 64, 127, 8000, 8000}, {127, 0, 127, 8000, 0}, {127, 127, 127, 0, 8000},
        {64, 64, 127, 4031, 4031},  {127, 64, 0, 0, 0},
    };
    const auto data = Pcm16(std::vector<int16_t>(100, 8000));
    for (const Case& c : cases) {
        Sample* s = Prepare(data, kFormat16Bit, 22050);
        mixer().SetVolume(s, c.volume);
        mixer().SetPan(s, c.pan);
        mixer().SetMasterVolume(c.master);
        mixer().Start(s);
        const auto out = clock_.StepPcm16(1);
        EXPECT_NEAR(out[0], c.left, 1) << c.volume << " " << c.pan << " " << c.master;
        EXPECT_NEAR(out[1], c.right, 1) << c.volume << " " << c.pan << " " << c.master;
        // The data is 100 frames long and only one was played, so without this the voice would
        // sound on into the next case.
        mixer().ReleaseSample(s);
    }
}

TEST_F(MixerTest, SampleWidthsAndSignsDecodeToTheSameLevel) {
    struct Case {
        std::vector<uint8_t> frame;
        int format;
        uint32_t flags;
        int16_t left, right;
    };
    // Every frame encodes half of full scale. Unsigned 8-bit data is centred on 0x80: 0xC0 gives
    // (0xC0 - 0x80) x 256 = 0x4000, and 0x40 gives -0x4000.
    const Case cases[] = {
        {{0xC0}, 0, 0, 0x4000, 0x4000},                                  // 8-bit unsigned
        {{0x40}, 0, kFlagSigned, 0x4000, 0x4000},                        // 8-bit signed
        {{0x00, 0x40}, kFormat16Bit, 0, 0x4000, 0x4000},                 // 16-bit
        {{0xC0, 0x40}, kFormatStereo, 0, 0x4000, -0x4000},               // 8-bit stereo
        {{0x00, 0x40, 0x00, 0xC0}, kFormat16Bit | kFormatStereo, 0, 0x4000, -0x4000},
    };
    for (const Case& c : cases) {
        Sample* s = Prepare(c.frame, c.format, 22050, c.flags);
        mixer().Start(s);
        const auto out = clock_.StepPcm16(1);
        EXPECT_EQ(out[0], c.left) << c.format;
        EXPECT_EQ(out[1], c.right) << c.format;
        mixer().ReleaseSample(s);
    }
}

TEST_F(MixerTest, LowerRateStretchesWithInterpolation) {
    const auto data = Pcm16({0, 1000, 2000, 3000});
    Sample* s = Prepare(data, kFormat16Bit, 11025);
    mixer().Start(s);
    // Half the output rate moves the source by half a frame each time, so 500 appears between 0
    // and 1000. The last frame has no successor to blend with and is held: position 3.5 still
    // gives 3000.
    const auto out = clock_.StepPcm16(10);
    std::vector<int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left.push_back(out[i]);
    }
    EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0}));
    EXPECT_EQ(g_endOfSample, 1);
}

TEST_F(MixerTest, LoopCountRepeatsTheDataAndZeroLoopsForever) {
    const auto data = Pcm16({100, 200, 300});
    Sample* s = Prepare(data, kFormat16Bit, 22050);
    // The count is the total number of passes, not of extra ones: 2 gives six frames from three.
    mixer().SetLoopCount(s, 2);
    mixer().Start(s);
    const auto out = clock_.StepPcm16(8);
    std::vector<int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left.push_back(out[i]);
    }
    EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 0, 0}));
    EXPECT_EQ(g_endOfSample, 1);

    // Starting a finished voice plays it again from the top. A second of output is 7350 passes
    // over three frames, and the end count stays at the 1 left by the first run.
    mixer().SetLoopCount(s, 0);
    mixer().Start(s);
    clock_.Step(22050);
    EXPECT_EQ(mixer().Status(s), kStatusPlaying);
    EXPECT_EQ(g_endOfSample, 1);
}

TEST_F(MixerTest, AOneFrameLoopFillsALongRender) {
    const auto data = Pcm16({777});
    Sample* s = Prepare(data, kFormat16Bit, 22050);
    mixer().SetLoopCount(s, 0);
    mixer().Start(s);
    const auto out = clock_.StepPcm16(5000);
    EXPECT_EQ(out.front(), 777);
    EXPECT_EQ(out.back(), 777);
    // 5000 stereo frames are 10000 values, so one gap at any of the wraps would lower the count.
    EXPECT_EQ(std::count(out.begin(), out.end(), 777), 10000);
}

TEST_F(MixerTest, StopHoldsThePlaceAndResumeGoesOn) {
    const auto data = Pcm16({1, 2, 3, 4});
    Sample* s = Prepare(data, kFormat16Bit, 22050);
    mixer().Start(s);
    clock_.StepPcm16(2);
    mixer().Stop(s);
    EXPECT_EQ(mixer().Status(s), kStatusStopped);
    // Time that passes while stopped gives silence and uses up no source: after Resume the next
    // frame is 3, not 4.
    EXPECT_EQ(clock_.StepPcm16(1), (std::vector<int16_t>{0, 0}));
    mixer().Resume(s);
    EXPECT_EQ(clock_.StepPcm16(1), (std::vector<int16_t>{3, 3}));
    // End finishes the voice without the callback, unlike running out of data, so the count stays
    // 0.
    mixer().End(s);
    EXPECT_EQ(mixer().Status(s), kStatusDone);
    EXPECT_EQ(g_endOfSample, 0);
}

TEST_F(MixerTest, DoubleBufferAsksForEachBufferAndEndsWhenStarved) {
    const auto a = Pcm16({1, 2});
    const auto b = Pcm16({3, 4, 5});
    Sample* s = mixer().AllocateSample();
    mixer().SetSampleType(s, kFormat16Bit, 0);
    mixer().SetPlaybackRate(s, 22050);
    mixer().RegisterEndOfSample(s, CountEndOfSample);
    mixer().RegisterEndOfBuffer(s, CountEndOfBuffer);
    // BufferReady gives the index of a buffer that can be loaded, or -1 when both are taken.
    ASSERT_EQ(mixer().BufferReady(s), 0);
    // Lengths are in bytes, so 4 is two mono frames. Loading starts the voice without a call to
    // Start.
    mixer().LoadBuffer(s, 0, a.data(), 4);
    EXPECT_EQ(mixer().Status(s), kStatusPlaying);
    ASSERT_EQ(mixer().BufferReady(s), 1);
    mixer().LoadBuffer(s, 1, b.data(), 6);
    EXPECT_EQ(mixer().BufferReady(s), -1);

    // Three frames use up the first buffer and take one frame of the second with no gap. That
    // reports one finished buffer and frees index 0.
    auto out = clock_.StepPcm16(3);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(g_endOfBuffer, 1);
    EXPECT_EQ(mixer().BufferReady(s), 0);

    // The second buffer runs out with nothing queued, which reports both the end of the buffer and
    // the end of the sample.
    out = clock_.StepPcm16(4);
    EXPECT_EQ(out, (std::vector<int16_t>{4, 4, 5, 5, 0, 0, 0, 0}));
    EXPECT_EQ(g_endOfBuffer, 2);
    EXPECT_EQ(g_endOfSample, 1);
    EXPECT_EQ(mixer().Status(s), kStatusDone);

    // A buffer loaded after the sample ran dry starts it again.
    mixer().LoadBuffer(s, mixer().BufferReady(s), a.data(), 4);
    EXPECT_EQ(mixer().Status(s), kStatusPlaying);
}

TEST_F(MixerTest, EightBitMonoOutputFoldsTheSides) {
    // The first driver is closed before another opens on the same clock. mixer() follows driver_,
    // so Prepare then uses the new one.
    driver_.reset();
    driver_ = DigitalDriver::Open(OutputFormat{11025, 8, 1});
    ASSERT_NE(driver_, nullptr);
    const auto data = Pcm16({0x4000});
    Sample* s = Prepare(data, kFormat16Bit, 11025);
    mixer().SetPan(s, 0);  // left only: the mono mix is half of it
    mixer().Start(s);
    // One frame of sound and one of silence, a byte each. 0x4000 on the left alone folds to
    // 0x2000, whose high byte 0x20 is added to the unsigned midpoint 0x80.
    clock_.Step(2);
    ASSERT_EQ(clock_.output().size(), 2u);
    EXPECT_EQ(clock_.output()[0], 0x80 + 0x20);
    EXPECT_EQ(clock_.output()[1], 0x80);
}

TEST_F(MixerTest, ForeignAndReleasedHandlesAreIgnored) {
    Sample* s = mixer().AllocateSample();
    mixer().ReleaseSample(s);
    EXPECT_EQ(mixer().Status(s), kStatusFree);
    // Start on a released handle must not bring it back to life.
    mixer().Start(s);
    EXPECT_EQ(mixer().Status(s), kStatusFree);
    EXPECT_EQ(mixer().Status(nullptr), kStatusFree);
    std::vector<Sample*> all;
    // Allocation gives null once the pool is used up. The full count is reached only if the voice
    // released above went back into it.
    while (Sample* t = mixer().AllocateSample()) {
        all.push_back(t);
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kMaxSamples));
}

TEST_F(MixerTest, LoudOverlappingSoundsClipAtTheOutputsLimits) {
    struct Case {
        OutputFormat format;
        int16_t level;        // of each of the two sounds
        int expected;         // the first output value: a 16-bit sample, or an 8-bit byte
    };
    // Two sounds of 30000 add up to 60000, past the 16-bit limit. The output must stay at the
    // limit and not wrap round to the opposite sign; for 8-bit output the limits are the bytes 255
    // and 0.
    const Case cases[] = {
        {{22050, 16, 2}, 30000, 32767},  {{22050, 16, 2}, -30000, -32768}, {{22050, 16, 1}, 30000, 32767},
        {{22050, 16, 1}, -30000, -32768}, {{22050, 8, 2}, 30000, 255},     {{22050, 8, 2}, -30000, 0},
        {{22050, 8, 1}, 30000, 255},     {{22050, 8, 1}, -30000, 0},
    };
    for (const Case& c : cases) {
        driver_.reset();
        driver_ = DigitalDriver::Open(c.format);
        ASSERT_NE(driver_, nullptr);
        const auto data = Pcm16(std::vector<int16_t>(8, c.level));
        // Each Prepare allocates its own voice, so the two play the same bytes together and their
        // levels add.
        mixer().Start(Prepare(data, kFormat16Bit, 22050));
        mixer().Start(Prepare(data, kFormat16Bit, 22050));
        // Half of the 8 source frames, so neither voice ends within the checked range.
        clock_.Step(4);
        const auto& out = clock_.output();
        for (std::size_t frame = 0; frame < 4; ++frame) {
            for (int side = 0; side < c.format.channels; ++side) {
                const std::size_t i = frame * c.format.channels + side;
                // Joins the low and high byte; the cast restores the sign, so bytes 0x00 and 0x80
                // read as -32768 and not 32768.
                const int value = c.format.bits == 16 ? static_cast<int16_t>(out[2 * i] | out[2 * i + 1] << 8) : out[i];
                EXPECT_EQ(value, c.expected) << c.format.bits << "-bit, " << c.format.channels << " channels, "
                                             << c.level << ", frame " << frame;
            }
        }
    }
}

TEST_F(MixerTest, ARateOfNoughtSoundsNothingAndHoldsThePlace) {
    const auto data = Pcm16({5000, 6000, 7000});
    // A rate of 0 must give silence, not a held 5000, and leave the voice playing. The first value
    // after the rate is set shows that the position never moved.
    Sample* s = Prepare(data, kFormat16Bit, 0);
    mixer().Start(s);
    EXPECT_EQ(clock_.StepPcm16(3), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mixer().Status(s), kStatusPlaying);
    mixer().SetPlaybackRate(s, 22050);
    EXPECT_EQ(clock_.StepPcm16(3), (std::vector<int16_t>{5000, 5000, 6000, 6000, 7000, 7000}));
}

// A sine of `hz` at `rate` Hz, `frames` long, as 16-bit mono data.
std::vector<uint8_t> MixerTone(double hz, int rate, int frames, double amplitude) {
    std::vector<int16_t> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        v[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    }
    return Pcm16(v);
}

// The root mean square of the left channel of 16-bit stereo output, past its first and before
// its last `margin` frames.
double MixerLeftRms(const std::vector<int16_t>& pcm, std::size_t margin) {
    double sum = 0;
    std::size_t n = 0;
    // Adding the margin to f, instead of subtracting it from the unsigned frame count, cannot wrap
    // when the output is shorter than the margin; the loop then does not run and the result is 0.
    // For 2205 frames and a margin of 40, frames 40 to 2164 are measured.
    for (std::size_t f = margin; f + margin < pcm.size() / 2; ++f) {
        sum += static_cast<double>(pcm[2 * f]) * pcm[2 * f];
        ++n;
    }
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

TEST_F(MixerTest, PlayingToALowerRateFiltersWhatItCannotCarry) {
    // An 8 kHz tone cannot be carried at 11025 Hz: it must not come out as its 3025 Hz alias;
    // a 2 kHz tone and a constant level pass.
    struct Case {
        double hz;
        int sourceRate;
        int format;
        double leastRatio, mostRatio;  // output RMS over the tone's own RMS
    };
    const Case cases[] = {
        {8000, 22050, kFormat16Bit, 0, 0.01},  // at least 40 dB down
        {8000, 44100, kFormat16Bit, 0, 0.01},
        {9000, 22050, kFormat16Bit | kFormatStereo, 0, 0.01},
        {2000, 22050, kFormat16Bit, 0.93, 1.02},
        {2000, 44100, kFormat16Bit, 0.93, 1.02},
    };
    for (const Case& c : cases) {
        driver_.reset();
        driver_ = DigitalDriver::Open(OutputFormat{11025, 16, 2});
        ASSERT_NE(driver_, nullptr);
        constexpr double kAmplitude = 16000;
        // A fifth of a second at either source rate, 4410 or 8820 frames, becomes the 2205 output
        // frames stepped below.
        auto data = MixerTone(c.hz, c.sourceRate, c.sourceRate / 5, kAmplitude);
        if (c.format & kFormatStereo) {  // the same tone on both sides
            std::vector<uint8_t> both;
            // Moves by two bytes so that the low and high byte of a sample stay together, first
            // for the left, then for the right.
            for (std::size_t i = 0; i < data.size(); i += 2) {
                both.insert(both.end(), {data[i], data[i + 1], data[i], data[i + 1]});
            }
            data = both;
        }
        mixer().Start(Prepare(data, c.format, c.sourceRate));
        const auto out = clock_.StepPcm16(11025 / 5);
        // A sine's root mean square is its amplitude over the square root of 2, so a ratio of 1
        // means an unchanged level. The margin keeps the abrupt start and end of the tone out of
        // the measurement.
        const double ratio = MixerLeftRms(out, 40) / (kAmplitude / std::sqrt(2.0));
        EXPECT_GE(ratio, c.leastRatio) << c.hz << " Hz at " << c.sourceRate;
        EXPECT_LE(ratio, c.mostRatio) << c.hz << " Hz at " << c.sourceRate;
    }
    // A constant level keeps its exact value through the filter, 8-bit data too.
    driver_.reset();
    driver_ = DigitalDriver::Open(OutputFormat{11025, 16, 2});
    ASSERT_NE(driver_, nullptr);
    // 400 source frames last for 100 output frames, so the 50 read here stay clear of the end.
    // They do include the start, where no source lies before the first point: the level is exact
    // there only if the weighted sum is scaled to the weights used.
    const std::vector<uint8_t> level(400, 0xC0);
    mixer().Start(Prepare(level, 0, 44100));
    const auto out = clock_.StepPcm16(50);
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0x4000) << i;
    }
}

TEST(ManualClock, RefusedFormatsAreRecordedAndNoDeviceOpensNothing) {
    ManualClockBackend clock;
    // Stands for a device that takes 8-bit output only, so the first Open below is refused and the
    // second succeeds.
    clock.accepts = [](const OutputFormat& f) { return f.bits == 8; };
    UseBackend(&clock);
    EXPECT_EQ(DigitalDriver::Open(OutputFormat{22050, 16, 2}), nullptr);
    EXPECT_NE(DigitalDriver::Open(OutputFormat{22050, 8, 2}), nullptr);
    EXPECT_EQ(clock.attempts().size(), 2u);
    // With no device Open fails before a format is tried, so the number of attempts stays at 2.
    clock.devices = 0;
    EXPECT_EQ(DigitalDriver::Open(OutputFormat{22050, 8, 2}), nullptr);
    EXPECT_EQ(clock.attempts().size(), 2u);
    // The clock is local to this test, so the back end must not go on pointing at it.
    UseBackend(nullptr);
}

}  // namespace
}  // namespace audio

namespace audio {
namespace {

// A program that ends with std::exit (a fatal report) while its sound library still holds
// the open driver: the driver, held by a static made before the back end was first used, is
// destroyed after the back end (which closed the device) and leaves it alone.
TEST(SdlBackend, ADriverHeldPastExitLeavesTheGoneBackEndAlone) {
    // This style runs the test binary afresh for the child, so the order in which statics are made
    // there does not depend on tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 0 needs both a driver that opened and a clean run through the destruction of statics.
    // Code 2 tells a failed Open apart, and a crash during exit ends in a signal, which fails as
    // well.
    EXPECT_EXIT(
        {
            static std::unique_ptr<DigitalDriver> held;
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            UseBackend(nullptr);
            held = DigitalDriver::Open(OutputFormat{22050, 16, 2});
            std::exit(held ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SdlBackend, AnUnknownDriverFallsBackToTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Null selects the SDL back end, after the variable has been set to a name SDL does not know.
    UseBackend(nullptr);
    {
        auto driver = DigitalDriver::Open(OutputFormat{22050, 16, 2});
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->backend().Name(), "SDL dummy");
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace audio

namespace audio {
namespace {

// One voice of the recorded-output table.
struct PathCase {
    const char* name;
    int format;
    uint32_t flags;
    int rate;        // frames a second while the first render plays
    int laterRate;   // from the second render on
    int volume, pan;
    uint32_t frames; // source frames (the voice loops)
};

// Every source path of the mixer, each with its output recorded from the plain per-frame
// mixer: voices at the output rate (from a whole frame, and from a position between frames
// left by an earlier rate), at whole multiples of it, below it and at rates between.
const PathCase kPathCases[] = {
    {"16-bit mono at the output rate", kFormat16Bit, 0, 22050, 22050, 127, 64, 5000},
    {"16-bit stereo at the output rate", kFormat16Bit | kFormatStereo, 0, 22050, 22050, 100, 30, 3001},
    {"8-bit unsigned mono at the output rate", 0, 0, 22050, 22050, 127, 100, 777},
    {"8-bit signed stereo at the output rate", kFormatStereo, kFlagSigned, 22050, 22050, 90, 64, 1234},
    {"output rate after a position between frames", kFormat16Bit, 0, 17000, 22050, 127, 64, 4000},
    {"16-bit mono at twice the output rate", kFormat16Bit, 0, 44100, 44100, 127, 64, 5000},
    {"16-bit stereo at twice the output rate", kFormat16Bit | kFormatStereo, 0, 44100, 44100, 110, 80, 2500},
    {"8-bit unsigned mono at twice the output rate", 0, 0, 44100, 44100, 127, 64, 5000},
    {"8-bit signed mono at three times the output rate", 0, kFlagSigned, 66150, 66150, 127, 20, 3333},
    {"16-bit mono at four times the output rate", kFormat16Bit, 0, 88200, 88200, 127, 64, 9000},
    {"twice the output rate after a position between frames", kFormat16Bit, 0, 30000, 44100, 127, 64, 6000},
    {"16-bit stereo at half the output rate", kFormat16Bit | kFormatStereo, 0, 11025, 11025, 127, 64, 3000},
    {"8-bit unsigned mono at a quarter of the output rate", 0, 0, 5512, 5512, 127, 64, 1500},
    {"16-bit mono between rates", kFormat16Bit, 0, 16000, 30000, 127, 64, 4000},
};

// Plays one case on a Mixer of its own and folds each output byte into one 64-bit number. The
// recorded digests depend on the noise, the render lengths and the order of the calls here, so a
// change to any of these calls for new ones.
uint64_t MixDigest(const PathCase& c) {
    // Seeded noise at full scale, so that every bit of the sums shows.
    const int bytesPerFrame = BytesPerFrame(c.format);
    std::vector<uint8_t> data(static_cast<std::size_t>(c.frames) * static_cast<std::size_t>(bytesPerFrame));
    uint32_t seed = 12345u + c.frames;
    for (uint8_t& b : data) {
        // The state wraps modulo 2^32. The top byte is used because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    Mixer mixer(OutputFormat{22050, 16, 2});
    Sample* s = mixer.AllocateSample();
    mixer.SetSampleType(s, c.format, c.flags);
    mixer.SetPlaybackRate(s, c.rate);
    mixer.SetVolume(s, c.volume);
    mixer.SetPan(s, c.pan);
    mixer.SetAddress(s, data.data(), static_cast<uint32_t>(data.size()));
    // Looping keeps the voice sounding through all 32487 frames rendered below, far more than any
    // case's source holds, so the wrap at the end of the data is covered too.
    mixer.SetLoopCount(s, 0);
    mixer.Start(s);
    uint64_t h = 1469598103934665603ull;
    // Renders of uneven lengths, so that runs start and stop at every kind of place.
    const uint32_t renders[] = {1001, 4096, 333, 7, 22050, 5000};
    bool first = true;
    for (uint32_t frames : renders) {
        // Four bytes a frame: two sides of 16 bits.
        std::vector<uint8_t> out(static_cast<std::size_t>(frames) * 4);
        mixer.Render(out.data(), frames);
        for (uint8_t b : out) {
            // The multiplication after each byte makes the result depend on the order of the
            // bytes, not just on their values.
            h = (h ^ b) * 1099511628211ull;
        }
        // Changing the rate after 1001 frames can leave the position between source frames: at
        // 17000 it is 1001 x 17000 / 22050, about 771.75, and the later rate goes on from there.
        // Where both rates are equal the call sets the same value again.
        if (first) {
            mixer.SetPlaybackRate(s, c.laterRate);
            first = false;
        }
    }
    return h;
}

// The recorded digests, in the order of kPathCases.
const uint64_t kRecordedMixes[] = {
#include "platform/audio/tests/mixer_paths.inc"
};

TEST(MixerPaths, EveryRatePathGivesTheRecordedOutput) {
    // Digests are matched to cases by position, so a case added without its digest stops the
    // build. A reordered table is not caught here and shows up as a mismatch below.
    static_assert(std::size(kRecordedMixes) == std::size(kPathCases));
    // With this variable set the test prints each digest as a line in the form of an array entry
    // and compares nothing.
    const bool print = std::getenv("SKYREN_PRINT_DIGESTS") != nullptr;
    for (std::size_t i = 0; i < std::size(kPathCases); ++i) {
        const uint64_t d = MixDigest(kPathCases[i]);
        if (print) {
            // The cast fits the argument to %llX, as uint64_t is unsigned long on some platforms.
            std::printf("    0x%016llXull,  // %s\n", static_cast<unsigned long long>(d), kPathCases[i].name);
            continue;
        }
        EXPECT_EQ(d, kRecordedMixes[i]) << kPathCases[i].name;
    }
}

}  // namespace
}  // namespace audio
