// Sound parameters: ranges, clipping, the loop switch, by handle and by name, and the
// library settings.
#include "sound/queues.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

class ParamTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_NE(Start(), 0u);
        testsupport::QtbSound loop = Sample("LOOP", testsupport::Level(1000, 4000), 100);
        file_ = Load({loop});
        ASSERT_NE(file_, nullptr);
    }
    int SetName(unsigned char n, unsigned long v) { return QELT_setParam(n, v, const_cast<char*>("LOOP"), file_); }
    int ShiftName(unsigned char n, long d) { return QELT_shiftParam(n, d, const_cast<char*>("LOOP"), file_); }
    unsigned long GetName(unsigned char n) { return QELT_getParam(n, const_cast<char*>("LOOP"), file_); }
    void* file_ = nullptr;
};

TEST_F(ParamTest, SetRangesOnAMasterRecord) {
    struct Case {
        unsigned char number;
        unsigned long value;
        int result;
        unsigned long read;  // what getParam answers afterwards
    };
    const Case cases[] = {
        {0, 127, 1, 127}, {0, 128, 0, 127},  {0, 300, 1, 44},   // the low byte of 300 is 44
        {1, 0, 1, 0},     {1, 200, 0, 0},    {2, 255, 1, 255},  {2, 100, 1, 100},
        {4, 44100, 1, 44100}, {4, 44101, 0, 44100}, {4, 8000, 1, 8000},
        {3, 50, 1, 0},    // tempo needs MIDI, which is off: accepted, nothing done
        {7, 1, 0, 0},     {6, 1, 0, 8000},  // the data size cannot be set
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetName(c.number, c.value), c.result) << int(c.number) << " " << c.value;
        if (c.number != 7 && c.number != 3) {
            EXPECT_EQ(GetName(c.number), c.read) << int(c.number) << " " << c.value;
        }
    }
}

TEST_F(ParamTest, ShiftsClipToTheirRanges) {
    struct Case {
        unsigned char number;
        unsigned long start;
        long delta;
        unsigned long result;
    };
    const Case cases[] = {
        {0, 10, -20, 0},        {0, 10, 200, 127},       {1, 64, 100, 127}, {1, 64, -65, 0},
        {4, 22050, 30000, 44100}, {4, 22050, -30000, 0}, {2, 200, 100, 255}, {2, 5, -6, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetName(c.number, c.start), 1);
        EXPECT_EQ(ShiftName(c.number, c.delta), 1);
        EXPECT_EQ(GetName(c.number), c.result) << int(c.number) << " " << c.delta;
    }
    EXPECT_EQ(ShiftName(5, 1), 0);  // the loop has no shift
    EXPECT_EQ(ShiftName(6, 1), 0);
    EXPECT_EQ(ShiftName(3, 1), 1);  // tempo needs MIDI, which is off
}

TEST_F(ParamTest, LoopSwitchKeepsThePriorityBits) {
    ASSERT_EQ(SetName(2, 100), 1);
    EXPECT_EQ(SetName(5, 257), 1);  // low byte 1: on
    EXPECT_EQ(GetName(2), 228u);
    EXPECT_EQ(GetName(5), 1u);
    EXPECT_EQ(SetName(5, 1), 0);
    EXPECT_TRUE(Logged("setLoop: loop already on."));
    EXPECT_EQ(SetName(5, 0), 1);
    EXPECT_EQ(GetName(2), 100u);
    EXPECT_EQ(SetName(5, 0), 0);
}

TEST_F(ParamTest, ByHandleReachesThePlayingCopyAndByNameOnlyLaterPlays) {
    const long code = Play("LOOP", file_);
    ASSERT_NE(code, 0);
    EXPECT_EQ(SetName(0, 0), 1);
    EXPECT_EQ(QELT_getParam(0, code), 127u);  // the playing copy keeps its volume
    EXPECT_FALSE(Left(64).empty());
    EXPECT_NE(Left(64)[10], 0);
    EXPECT_EQ(QELT_setParam(0, 0, code), 1);
    EXPECT_EQ(Left(64)[10], 0);  // and a set by handle reaches the mixer at once
    EXPECT_EQ(QELT_setParam(5, 1, code), 1);  // a looping copy plays on past its end
    Left(8000);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    EXPECT_EQ(QELT_stop(code), 1);
    const long again = Play("LOOP", file_);
    EXPECT_EQ(QELT_getParam(0, again), 0u);  // the next play starts at the master's volume
    EXPECT_EQ(QELT_setParam(0, 10, again + 0x10000), 0);
    EXPECT_TRUE(Logged("setParam: sound is out of date."));
}

TEST_F(ParamTest, PitchNoughtStopsTheSoundInPlaceAndAPitchGoesOnWithIt) {
    const long code = Play("LOOP", file_);
    ASSERT_NE(code, 0);
    Left(100);
    for (bool shift : {false, true}) {
        EXPECT_EQ(shift ? QELT_shiftParam(4, -30000, code) : QELT_setParam(4, 0, code), 1) << shift;
        EXPECT_EQ(QELT_getParam(4, code), 0u);
        EXPECT_EQ(QELT_status(code), QELT_STATUS_STOPPED) << shift;
        EXPECT_EQ(Left(8000), std::vector<int16_t>(8000, 0)) << shift;  // silent, and it never runs out
        EXPECT_EQ(QELT_setParam(4, 22050, code), 1);
        EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING) << shift;
        EXPECT_EQ(Left(100), std::vector<int16_t>(100, 1000)) << shift;
    }
    // A play at pitch 0 waits, stopped, for a pitch.
    ASSERT_EQ(SetName(4, 0), 1);
    const long still = Play("LOOP", file_);
    ASSERT_NE(still, 0);
    EXPECT_EQ(QELT_status(still), QELT_STATUS_STOPPED);
    EXPECT_EQ(QELT_stop(still), 1);
}

TEST_F(ParamTest, GlobalSettings) {
    EXPECT_EQ(QELT_setParam(9, 128, -1), 0);
    EXPECT_EQ(QELT_setParam(9, 127, -1), 1);
    EXPECT_EQ(QELT_getParam(9, -1), 127u);
    EXPECT_EQ(QELT_shiftParam(9, -200, -1), 1);
    EXPECT_EQ(QELT_getParam(9, -1), 0u);
    EXPECT_EQ(QELT_shiftParam(9, 50, const_cast<char*>("LOOP"), file_), 1);  // reached by name too
    EXPECT_EQ(QELT_getParam(9, -1), 50u);
    EXPECT_EQ(QELT_setParam(10, 100, -1), 0);  // no MIDI
    const uint32_t minimum = audio::Mixer::MinimumBufferSize(22050, 3);
    EXPECT_EQ(QELT_setParam(8, 1, -1), 1);
    EXPECT_EQ(QELT_getParam(8, -1), minimum);
    EXPECT_EQ(QELT_setParam(8, minimum * 2, -1), 1);
    EXPECT_EQ(QELT_getParam(8, -1), minimum * 2);
    struct Case {
        unsigned char number;
        unsigned long value;
        int result;
    };
    const Case cases[] = {{13, 11025, 1}, {13, 8000, 0}, {14, 16, 1}, {14, 12, 0}, {15, 2, 1}, {15, 3, 0},
                          {16, 7, 1},     {17, 0, 1},    {18, 1, 1},  {19, 1, 0},  {12, 1, 0}, {25, 1, 0},
                          {22, 0x1FF, 1}, {24, 9, 1},    {11, 5000, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(QELT_setParam(c.number, c.value, -1), c.result) << int(c.number);
    }
    EXPECT_EQ(g_lib.voiceSetting22, 0xFF);
    EXPECT_EQ(g_lib.voiceFlag24, 1);
    EXPECT_EQ(g_lib.cacheBudget, 5000u);
    EXPECT_EQ(QELT_getParam(11, -1), 0u);  // settings beyond 10 are not read back
}

TEST_F(ParamTest, SettingsBeforeStartUp) {
    QELT_shutdown();
    EXPECT_EQ(QELT_setParam(14, 16, -1), 1);
    EXPECT_EQ(QELT_setParam(15, 1, -1), 1);
    EXPECT_EQ(QELT_getParam(9, -1), 0u);  // a read needs the library started
    EXPECT_EQ(QELT_shiftParam(9, 1, -1), 0);
    EXPECT_EQ(QELT_setParam(8, 100000, -1), 0);  // needs digital sound
    ASSERT_EQ(QELT_init(QELT_DIGITAL, 0), QELT_DIGITAL);
    EXPECT_EQ(clock_.format().channels, 1);
    EXPECT_EQ(clock_.format().bits, 16);
}

}  // namespace
}  // namespace quelto::testing
