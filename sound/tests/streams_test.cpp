// Streamed sounds: refills, wrapping loops, short and truncated files, and clean-up.
#include <filesystem>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Streams are read from disk in pieces, and only a service pass, QELT_update, fills their buffers.
// The tests therefore alternate QELT_update with Left and compare exact samples.
class StreamTest : public LibraryTest {
protected:
    static testsupport::QtbSound Stream(const std::string& name, const std::vector<int16_t>& mono, uint8_t priority = 100) {
        testsupport::QtbSound s = Sample(name, mono, priority);
        // The same record as a plain sample; the kind alone makes the library stream it.
        s.kind = 3;
        return s;
    }
    // Counts up from 1, so a lost, repeated or swapped frame shows, and no frame looks like
    // silence.
    std::vector<int16_t> Ramp(int frames) {
        std::vector<int16_t> v;
        for (int i = 1; i <= frames; ++i) {
            v.push_back(static_cast<int16_t>(i));
        }
        return v;
    }
};

TEST_F(StreamTest, AShortStreamLoadsAtTheFirstPassAndEndsAtALaterOne) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("STRM", Ramp(5))});
    ASSERT_NE(file, nullptr);
    const long code = Play("STRM");
    ASSERT_NE(code, 0);
    EXPECT_EQ(DBL_count(), 1);
    EXPECT_EQ(Left(2), (std::vector<int16_t>{0, 0}));  // nothing until the service pass
    QELT_update();
    EXPECT_EQ(Left(7), (std::vector<int16_t>{1, 2, 3, 4, 5, 0, 0}));
    // The sound has run out, but the stream leaves the list only at a service pass.
    QELT_update();
    EXPECT_EQ(DBL_count(), 0);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
}

TEST_F(StreamTest, ALongStreamIsFedBufferByBuffer) {
    ASSERT_NE(Start(), 0u);
    // Eight bytes are four 16-bit mono frames. Each pass below plays three, fewer than a buffer
    // holds, so playback cannot overtake the refills.
    g_lib.bufferSize = 8;  // four frames a buffer
    void* file = Load({Stream("STRM", Ramp(11))});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("STRM"), 0);
    std::vector<int16_t> heard;
    for (int pass = 0; pass < 8; ++pass) {
        QELT_update();
        const auto part = Left(3);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    std::vector<int16_t> expected = Ramp(11);
    // Eight passes give 24 frames: the 11 of the sound, then 13 zeros.
    expected.resize(heard.size(), 0);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(DBL_count(), 0);
}

TEST_F(StreamTest, ALoopingStreamWrapsInsideABuffer) {
    ASSERT_NE(Start(), 0u);
    g_lib.bufferSize = 16;  // eight frames a buffer, the sound is three
    void* file = Load({Stream("LOOP", {10, 20, 30}, 0x80 | 10)});
    ASSERT_NE(file, nullptr);
    const long code = Play("LOOP");
    QELT_update();
    EXPECT_EQ(Left(10), (std::vector<int16_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10}));
    QELT_update();
    // Ten frames were heard, and 10 % 3 = 1, so playing goes on at the second frame, 20.
    EXPECT_EQ(Left(9), (std::vector<int16_t>{20, 30, 10, 20, 30, 10, 20, 30, 10}));
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    EXPECT_EQ(QELT_stop(code), 1);
}

TEST_F(StreamTest, AStreamStarvedForAPassKeepsItsHandleAndItsLoop) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("LOOP", testsupport::Level(3000, 500), 0x80 | 10)});
    ASSERT_NE(file, nullptr);
    const long code = Play("LOOP");
    ASSERT_NE(code, 0);
    QELT_update();
    // The service pass comes late: both buffers play out and the stream runs dry.
    const uint32_t frames = DBL_bufferBytes(22050, 1) / 2;
    // Both buffers and 100 frames more, so the silence below is a stream run dry and not yet
    // refilled.
    Left(2 * frames + 100);
    EXPECT_EQ(Left(10), std::vector<int16_t>(10, 0));
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    // The priority byte still has its loop bit after the gap.
    EXPECT_EQ(QELT_getParam(2, code), 0x80u | 10);
    // The next passes feed it again, and it loops on under the same handle.
    for (int pass = 0; pass < 4; ++pass) {
        QELT_update();
        // Half a buffer is played per pass, so refills stay ahead; the constant level shows up any
        // gap as a zero.
        EXPECT_EQ(Left(frames / 2), std::vector<int16_t>(frames / 2, 3000)) << pass;
    }
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    EXPECT_EQ(QELT_stop(code), 1);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    EXPECT_EQ(DBL_count(), 0);
}

TEST_F(StreamTest, EachBufferHoldsAtLeast150MillisecondsOfTheStreamsOwnSound) {
    // At 22050 Hz output the library's own buffer size is 64 ms of a 44.1 kHz stereo stream.
    ASSERT_NE(Start(), 0u);
    testsupport::QtbSound wide = Stream("WIDE", testsupport::Level(2500, 44100, 2));
    wide.rateCode = 0;       // 44100 Hz
    wide.sampleType = 3;     // 16-bit stereo
    void* file = Load({wide});
    ASSERT_NE(file, nullptr);
    for (const auto& [rate, format] : {std::pair{44100u, 3}, std::pair{22050u, 1}, std::pair{11025u, 0}}) {
        // For 44100 Hz in 16-bit stereo that is 44100 * 4 * 150 / 1000 = 26460 bytes.
        EXPECT_GE(DBL_bufferBytes(rate, format), rate * audio::BytesPerFrame(format) * 150 / 1000) << rate;
    }
    ASSERT_NE(Play("WIDE"), 0);
    QELT_update();
    // One pass fills both buffers: 300 ms of the stream play without another.
    const auto heard = Left(22050 * 29 / 100);
    // 6394 output frames are 290 ms, just inside the two buffers. The last frame still at full
    // level means they did not run dry.
    EXPECT_EQ(heard.back(), 2500);
}

TEST_F(StreamTest, StoppingByHandleFreesTheBuffersAndTheFileAtOnce) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("LOOP", Ramp(100), 0x80 | 10)});
    ASSERT_NE(file, nullptr);
    // Counted before playing, since the library may already hold locked blocks of its own.
    const std::size_t blocks = audio::LockedBlocksOutstanding();
    const long code = Play("LOOP");
    QELT_update();
    // One block for each of the stream's two buffers.
    EXPECT_EQ(audio::LockedBlocksOutstanding(), blocks + 2);
    EXPECT_EQ(QELT_stop(code), 1);
    // Checked with no service pass in between: stopping by handle must not leave the clean-up to
    // the next one.
    EXPECT_EQ(audio::LockedBlocksOutstanding(), blocks);
    EXPECT_EQ(DBL_count(), 0);
    EXPECT_EQ(Left(1)[0], 0);
}

TEST_F(StreamTest, ATruncatedFileEndsTheStream) {
    ASSERT_NE(Start(), 0u);
    g_lib.bufferSize = 8;
    void* file = Load({Stream("LOOP", Ramp(20), 0x80 | 10)});
    ASSERT_NE(file, nullptr);
    // The file loses its last 30 bytes after it was read: 5 of the 20 frames remain.
    std::filesystem::resize_file(Path("a.qtb"), std::filesystem::file_size(Path("a.qtb")) - 30);
    // The record still promises 20 frames and a loop, but only 10 bytes can be read. The stream
    // must end there rather than start over.
    const long code = Play("LOOP");
    std::vector<int16_t> heard;
    for (int pass = 0; pass < 6; ++pass) {
        QELT_update();
        const auto part = Left(4);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    // The first buffer brings four frames and the second the fifth; what follows is silence.
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 6), (std::vector<int16_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    EXPECT_EQ(DBL_count(), 0);
}

TEST_F(StreamTest, NothingIsRefilledWhilePaused) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("STRM", Ramp(5))});
    ASSERT_NE(file, nullptr);
    const long code = Play("STRM");
    // Paused before the first service pass, so the buffers are still empty.
    QELT_pause();
    QELT_update();
    EXPECT_EQ(Left(2), (std::vector<int16_t>{0, 0}));
    QELT_resume();
    QELT_update();
    // Begins at frame 1: the pass made during the pause used up nothing of the sound.
    EXPECT_EQ(Left(2), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
}

TEST_F(StreamTest, AStreamWhoseFileIsGoneDoesNotStart) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("STRM", Ramp(10))});
    ASSERT_NE(file, nullptr);
    std::filesystem::remove(Path("a.qtb"));
    // A stream needs its file when it starts, even though the sound's record was loaded before.
    EXPECT_EQ(Play("STRM"), 0);
    EXPECT_EQ(DBL_count(), 0);
    EXPECT_EQ(QELT_g_SPLary.flags[0], 0u);  // the slot went back
}

TEST_F(StreamTest, AnOddBufferSizeKeepsWholeFrames) {
    ASSERT_NE(Start(), 0u);
    // Seven bytes would split a frame in two, so six are used. Reading at an odd offset afterwards
    // would mix the halves of neighbouring samples.
    g_lib.bufferSize = 7;  // three 16-bit frames fit
    void* file = Load({Stream("STRM", Ramp(7))});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("STRM"), 0);
    std::vector<int16_t> heard;
    for (int pass = 0; pass < 4; ++pass) {
        QELT_update();
        const auto part = Left(3);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 8), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 0}));
}

TEST_F(StreamTest, AFinishedStreamInASlotTakenAgainIsLetGo) {
    ASSERT_NE(Start(), 0u);
    void* file = Load({Stream("STRM", Ramp(2)), Sample("SMPL", {9})});
    ASSERT_NE(file, nullptr);
    ASSERT_NE(Play("STRM"), 0);
    QELT_update();
    // The clock is moved without a service pass, which would have taken the stream off the list.
    clock_.Step(4);  // played out: its end freed the slot, the stream is still listed
    EXPECT_EQ(DBL_count(), 1);
    ASSERT_NE(Play("SMPL"), 0);  // takes the same slot
    // Taking the slot must drop the old stream. Left listed, it would go on serving a slot that
    // now belongs to another sound.
    EXPECT_EQ(DBL_count(), 0);
    EXPECT_EQ(Left(1)[0], 9);
}

}  // namespace
}  // namespace quelto::testing
