// Start-up, the format search, and samples played, stopped, paused and stolen.
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Drives the public entries from start-up to shutdown and checks the samples the output produces.
// The fixture's clock_ stands in for the output device: it decides which formats and how many
// devices exist, and sound advances only when a test steps it or reads output. Ends of sounds
// therefore happen at known frames, and the tests compare play codes, slot state and playCount
// before and after them. The settings in g_lib outlive a single call, so those that steer start-up
// are set before it.
class DigitalTest : public LibraryTest {};

TEST_F(DigitalTest, FormatSearchWalksWidthThenChannelsThenRates) {
    // Only the last candidate is accepted, which forces the search through all 2 x 2 x 3 = 12
    // combinations.
    clock_.accepts = [](const audio::OutputFormat& f) { return f.bits == 8 && f.channels == 1 && f.rate == 11025; };
    SetFormat(44100, 16, 2);
    ASSERT_EQ(QELT_init(QELT_DIGITAL, 0), QELT_DIGITAL);
    std::vector<std::tuple<int, int, int>> tried;
    for (const auto& f : clock_.attempts()) {
        tried.emplace_back(f.bits, f.channels, f.rate);
    }
    // The rate changes fastest, then the channels, then the width: stereo is given up before 16
    // bits are, and each step down starts again from the rate asked for.
    const std::vector<std::tuple<int, int, int>> expected = {
        {16, 2, 44100}, {16, 2, 22050}, {16, 2, 11025}, {16, 1, 44100}, {16, 1, 22050}, {16, 1, 11025},
        {8, 2, 44100},  {8, 2, 22050},  {8, 2, 11025},  {8, 1, 44100},  {8, 1, 22050},  {8, 1, 11025}};
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(g_lib.digBits, 8);
    EXPECT_EQ(g_lib.digChannels, 1);
    EXPECT_EQ(g_lib.digFreq, 11025);
}

TEST_F(DigitalTest, EightBitsAskedSkipsTheSixteenBitSteps) {
    clock_.accepts = [](const audio::OutputFormat& f) { return f.channels == 1; };
    SetFormat(22050, 8, 2);
    ASSERT_EQ(QELT_init(QELT_DIGITAL, 0), QELT_DIGITAL);
    // Starting at 22050, each channel count has two rates to try: both fail in stereo, and the
    // first one in mono is taken, which makes three attempts.
    ASSERT_EQ(clock_.attempts().size(), 3u);
    EXPECT_EQ(clock_.attempts()[0], (audio::OutputFormat{22050, 8, 2}));
    EXPECT_EQ(clock_.attempts()[2], (audio::OutputFormat{22050, 8, 1}));
}

TEST_F(DigitalTest, StartUpResults) {
    struct Case {
        unsigned long flags;
        int devices;
        unsigned long result;
    };
    const Case cases[] = {
        {0x103, 1, 0x103},  // digital, streams, compressed records
        {0x003, 0, 0},      // no output device and no MIDI: not started
        {0x007, 1, 0x007},  // MIDI plays through the synthesizer into the same output
        {0x004, 1, 0x004},  // MIDI alone opens the output for itself
        {0x007, 0, 0},      // no output device: neither starts
        {0x021, 1, 0x021},  // the music engine's bit stays when queues were not asked for
        {0x002, 1, 0},      // streams without digital sound: nothing started
    };
    for (const Case& c : cases) {
        clock_.devices = c.devices;
        SetFormat(22050, 16, 2);
        const unsigned long result = QELT_init(c.flags, 0);
        EXPECT_EQ(result, c.result) << std::hex << c.flags;
        EXPECT_EQ(g_lib.initialised, result != 0);
        // Runs after refused starts too, so each row begins with the library off.
        QELT_shutdown();
    }
    clock_.devices = 1;
    ASSERT_NE(Start(), 0u);
    // A second start is refused with 0 and does not disturb the running library.
    EXPECT_EQ(QELT_init(0x103, 0), 0u);
    EXPECT_TRUE(Logged("init: QELT already on!"));
    EXPECT_EQ(g_lib.bufferSize, audio::Mixer::MinimumBufferSize(22050, 3));
}

TEST_F(DigitalTest, ShutdownRestoresTheDefaults) {
    // With nothing started there is nothing to shut down, and the answer is 0 instead of 1.
    EXPECT_EQ(QELT_shutdown(), 0);
    ASSERT_NE(Start(5000), 0u);
    void* file = Load({Sample("AAAA", {1, 2, 3})});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("AAAA"), 0);
    EXPECT_EQ(QELT_shutdown(), 1);
    EXPECT_FALSE(g_lib.initialised);
    EXPECT_EQ(g_lib.soundCount, 0);
    EXPECT_EQ(g_lib.cacheBudget, 0u);
    EXPECT_EQ(g_lib.digChannels, 2);
    EXPECT_EQ(g_lib.digBits, 8);
    EXPECT_EQ(g_lib.bufferSize, kDefaultBufferSize);
    EXPECT_FALSE(clock_.IsOpen());
    // The loaded file went with the library, so its name cannot be played any more.
    EXPECT_EQ(Play("AAAA"), 0);
}

TEST_F(DigitalTest, APlayedSampleSoundsAtItsVolumeAndEnds) {
    ASSERT_NE(Start(), 0u);
    auto half = Sample("HALF", testsupport::Level(8000, 4));
    half.volume = 64;
    void* file = Load({half});
    ASSERT_NE(file, nullptr);
    const long code = Play("HALF", file);
    // Bits 8 to 15 of a play code are the slot number, here slot 0.
    EXPECT_EQ(code, 0x10003);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    EXPECT_EQ(StatusOf("HALF"), QELT_STATUS_PLAYING);
    // Volume 64 scales by 64/127: 8000 * 64 / 127 = 4031.5, cut to 4031. Silence follows the
    // fourth frame.
    EXPECT_EQ(Left(6), (std::vector<int16_t>{4031, 4031, 4031, 4031, 0, 0}));
    // The end freed the slot: the code is out of date.
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    // By name the question goes to the loaded sound, which still exists and answers DONE; by code
    // it goes to the copy, which is gone and answers FREE.
    EXPECT_EQ(StatusOf("HALF"), QELT_STATUS_DONE);
    EXPECT_EQ(QELT_stop(code), 0);
    EXPECT_TRUE(Logged("stop: sound is out of date."));
}

TEST_F(DigitalTest, PriorityBitSevenLoopsUntilStopped) {
    ASSERT_NE(Start(), 0u);
    // 200 has bit 7 set (0x80 + 72) and loops; 100 is below 0x80 and plays once.
    void* file = Load({Sample("LOOP", {100, 200}, 200), Sample("ONCE", {300, 400}, 100)});
    ASSERT_NE(file, nullptr);
    const long loop = Play("LOOP");
    const long once = Play("ONCE");
    // Both sound for two frames, 100 + 300 and 200 + 400; then the loop goes on alone.
    EXPECT_EQ(Left(6), (std::vector<int16_t>{400, 600, 100, 200, 100, 200}));
    EXPECT_EQ(QELT_status(loop), QELT_STATUS_PLAYING);
    EXPECT_EQ(QELT_status(once), QELT_STATUS_FREE);
    EXPECT_EQ(QELT_stop(loop), 1);
    EXPECT_EQ(QELT_status(loop), QELT_STATUS_FREE);
    EXPECT_EQ(Left(2), (std::vector<int16_t>{0, 0}));
}

TEST_F(DigitalTest, HandlesOutsideThirtyTwoBitsAreRefused) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Sample("LOOP", {1}, 200)});
    ASSERT_NE(file, nullptr);
    const long code = Play("LOOP");
    ASSERT_NE(code, 0);
    // Adding bit 32 leaves the low 32 bits equal to a live code, so a handle cut to 32 bits before
    // the check would wrongly match.
    EXPECT_EQ(QELT_status(code + (1L << 32)), QELT_STATUS_FREE);
    EXPECT_EQ(QELT_stop(code + (1L << 32)), 0);
    // -1 is the playCode a fresh Snd starts with, so it must not be taken for the code of an
    // unused slot.
    EXPECT_EQ(QELT_stop(-1L), 0);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
}

TEST_F(DigitalTest, AFullTableStealsTheLowestPriorityAndItsMasterCountsOneLess) {
    ASSERT_NE(Start(100000), 0u);
    void* file = Load({Sample("LOW ", {1}, 0x80 | 40), Sample("HIGH", {2}, 0x80 | 41), Sample("SAME", {3}, 0x80 | 40)});
    ASSERT_NE(file, nullptr);
    std::vector<long> codes;
    // Sixteen looping copies fill every slot, and none of them ends by itself.
    for (int i = 0; i < 16; ++i) {
        codes.push_back(Play("LOW "));
        ASSERT_NE(codes.back(), 0);
    }
    EXPECT_EQ(g_lib.sounds[0]->playCount, 16);
    // An equal priority does not steal: 40 against 40 is refused, and only HIGH with 41 gets a
    // slot.
    EXPECT_EQ(Play("SAME"), 0);
    EXPECT_TRUE(Logged("play: getSlot failed"));
    const long high = Play("HIGH");
    ASSERT_NE(high, 0);
    EXPECT_EQ((high >> 8) & 0xFF, 0);  // the lowest-numbered slot of the lowest priority
    EXPECT_EQ(QELT_status(codes[0]), QELT_STATUS_FREE);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 15);
    EXPECT_EQ(g_lib.sounds[1]->playCount, 1);
    // Fifteen remaining copies of LOW add 1 each and HIGH adds 2, which gives 17.
    EXPECT_EQ(Left(1)[0], 15 * 1 + 2);
    // One stop by name ends all fifteen copies, and the master's count drops to 0.
    EXPECT_EQ(StopName("LOW "), 1);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 0);
    EXPECT_EQ(Left(1)[0], 2);
}

TEST_F(DigitalTest, TwoCopiesCountTwiceUntilBothEnd) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Sample("AAAA", {5, 5, 5})});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("AAAA"), 0);
    // The second copy starts one frame after the first, so the three-frame copies end at frames 3
    // and 4 and the count falls in two steps.
    clock_.Step(1);
    ASSERT_NE(Play("AAAA"), 0);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 2);
    clock_.Step(2);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 1);
    clock_.Step(1);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 0);
}

TEST_F(DigitalTest, PauseStopsEverySoundAndResumeGoesOnWhereItWas) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Sample("AAAA", {1, 2, 3, 4})});
    ASSERT_NE(file, nullptr);
    const long code = Play("AAAA");
    EXPECT_EQ(Left(2), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(QELT_pause(), 0);  // the idle slots answer 0
    EXPECT_EQ(QELT_status(code), QELT_STATUS_STOPPED);
    // The paused frame is silent and uses up none of the sample, so the next one heard is 3.
    EXPECT_EQ(Left(1), (std::vector<int16_t>{0}));
    EXPECT_TRUE(g_lib.paused);
    EXPECT_EQ(QELT_resume(), 1);
    EXPECT_EQ(Left(3), (std::vector<int16_t>{3, 4, 0}));
}

TEST_F(DigitalTest, StoppingAPausedCopyReleasesItsCacheHold) {
    ASSERT_NE(Start(1000), 0u);
    void* file = Load({Sample("AAAA", {1, 2, 3, 4})});
    ASSERT_NE(file, nullptr);
    const long code = Play("AAAA");
    QELT_pause();
    // A paused copy still holds its master's data in the cache; the hold goes only when the copy
    // is stopped.
    EXPECT_EQ(g_lib.sounds[0]->playCount, 1);
    EXPECT_EQ(QELT_stop(code), 1);
    EXPECT_EQ(g_lib.sounds[0]->playCount, 0);
    // With the count back at 0 the sample may be thrown out again.
    EXPECT_EQ(cacheVictim(nullptr), g_lib.sounds[0]);
}

TEST_F(DigitalTest, FilesClosedBetweenReadsAreOpenedAgainForTheCache) {
    // Has to be set before the load, which is what leaves the file closed behind it.
    g_lib.keepFilesOpen = false;
    ASSERT_NE(Start(500), 0u);
    void* file = Load({Sample("AAAA", testsupport::Level(1, 200)), Sample("BBBB", testsupport::Level(2, 200))});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(static_cast<QTBinfo*>(file)->file, nullptr);
    // 400 + 400 bytes exceed the budget of 500, so BBBB was not read at load and its play has to
    // open the file again, then close it.
    ASSERT_NE(Play("BBBB"), 0);
    EXPECT_EQ(static_cast<QTBinfo*>(file)->file, nullptr);
    EXPECT_EQ(Left(1)[0], 2);
    g_lib.keepFilesOpen = true;
}

TEST_F(DigitalTest, PanicEndsEverythingAndKeepsTheFiles) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Sample("LOOP", {7}, 200)});
    ASSERT_NE(file, nullptr);
    const long code = Play("LOOP");
    EXPECT_EQ(QELT_panic(), 1);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    EXPECT_EQ(Left(1)[0], 0);
    // Unlike a shutdown, a panic leaves the file's handle valid and its sounds playable.
    EXPECT_NE(Play("LOOP", file), 0);
}

TEST_F(DigitalTest, StopByNameWithoutAnyCopyAndUnknownNames) {
    ASSERT_NE(Start(500), 0u);
    void* file = Load({Sample("AAAA", testsupport::Level(1, 200)), Sample("BBBB", testsupport::Level(1, 200))});
    ASSERT_NE(file, nullptr);
    // Stopping a known sound succeeds even when no copy plays; 0 is kept for a name that is not
    // found.
    EXPECT_EQ(StopName("AAAA"), 1);
    EXPECT_EQ(StopName("BBBB"), 1);  // not in the cache: cannot be playing
    EXPECT_EQ(StopName("ZZZZ"), 0);
    EXPECT_EQ(StatusOf("ZZZZ"), 0);
    EXPECT_EQ(Play("ZZZZ"), 0);
    int garbage = 0;
    // The name exists, but a file pointer that matches no loaded file is refused.
    EXPECT_EQ(Play("AAAA", &garbage), 0);  // not a loaded file
}

TEST_F(DigitalTest, VersionAndLoggingEntries) {
    // Eight characters of version text and the terminating zero.
    char buffer[9] = {};
    QELT_version(buffer);
    EXPECT_EQ(std::string(buffer).size(), 8u);
    QELT_version(nullptr);
    char text[] = "x";
    EXPECT_EQ(QELT_error(text, 3), 0);
}

}  // namespace
}  // namespace quelto::testing
