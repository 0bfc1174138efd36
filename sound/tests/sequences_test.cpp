// MIDI sequences through the synthesizer: play, end, loop, tempo, slot stealing, pause and
// resume, queues of sequences, and the file reader.
#include <cmath>
#include <cstdlib>
#include <random>

#include "sound/queues.h"
#include "sound/smf.h"
#include "testsupport/smf_writer.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// One note held for `noteTicks`, in a piece `endTicks` long, at 480 ticks a quarter of
// 500 ms (so 960 ticks a second).
std::string Piece(uint32_t noteTicks, uint32_t endTicks, uint8_t program = 0) {
    // Each entry is tick, status, first and second data byte. A program change has one data byte,
    // so its last field is 0. The end of track is set apart from the note's end: Piece(480, 960)
    // sounds for half a second and stays silent for the other half.
    return WriteSmf(480, 500000, {{0, 0xC0, program, 0}, {0, 0x90, 60, 110}, {noteTicks, 0x80, 60, 0}}, endTicks);
}

// Wraps a MIDI file as a sound record. Bit 7 of the priority byte asks for looping, so 0x80 | 100
// is a looping sound of priority 100. Tempo is a percentage: 200 plays the piece in half its
// written time.
testsupport::QtbSound Sequence(const std::string& name, const std::string& smf, uint8_t priority = 100,
                               uint8_t tempo = 100) {
    testsupport::QtbSound s;
    s.name = name;
    s.kind = 1;
    s.priority = priority;
    s.tempo = tempo;
    s.pan = 0;
    s.rateCode = 0;
    s.data = smf;
    return s;
}

// The tests count time in output frames at 22050 a second. Each Left or Peak call renders that
// many frames and so moves the music on, which is why the frame counts within a test add up.
class SequenceTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Start answers with the parts that really started. A missing synthesizer would leave the
        // MIDI bit out and stop the test here.
        ASSERT_EQ(Start(0, QELT_DIGITAL | QELT_STREAMS | QELT_MIDI | QELT_QUEUES),
                  QELT_DIGITAL | QELT_STREAMS | QELT_MIDI | QELT_QUEUES);
        // A second of sound (960 ticks), its note held for half of it.
        file_ = Load({Sequence("SONG", Piece(480, 960)), Sequence("LOOP", Piece(240, 480), 0x80 | 100),
                      Sequence("FAST", Piece(480, 960), 100, 200), Sequence("HIGH", Piece(480, 960), 120),
                      Sequence("BAD ", std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\x01\0", 22))});
        // "BAD " loads with the others although its track header announces 256 bytes and none
        // follow. Its length of 22 is given because the text holds zero bytes, at the first of
        // which a plain C string would end.
        ASSERT_NE(file_, nullptr);
    }
    // The loudest sample of the next frames.
    int Peak(uint32_t frames) {
        // Rendering is part of the measurement: a Peak(4410) uses up a fifth of a second of the
        // piece.
        int peak = 0;
        for (int16_t v : Left(frames)) {
            // Widened to int, so that -32768 gives 32768, which an int16_t cannot hold.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return peak;
    }
    void* file_ = nullptr;
};

TEST_F(SequenceTest, APlayedSequenceSoundsAndEndsFreeingItsSlot) {
    const long code = Play("SONG", file_);
    ASSERT_NE(code, 0);
    // The low byte of a handle names its table, here the one for sequences; samples carry 3 there.
    EXPECT_EQ(code & 0xFF, 2);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    EXPECT_GT(Peak(4410), 500);
    // With the 4410 frames of Peak this comes to 21609, 20 ms short of the end.
    Left(22050 - 4410 - 441);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);  // not before its second is up
    // Now 22491 frames, 20 ms past the end.
    Left(882);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    // The handle is dead once the slot is free, while a query by name still tells that the sound
    // has been played.
    EXPECT_EQ(StatusOf("SONG", file_), QELT_STATUS_DONE);
    Left(22050);  // the release dies away
    EXPECT_EQ(Peak(441), 0);
}

TEST_F(SequenceTest, LoopingSequencesPlayOnAndTempoScalesTime) {
    const long loop = Play("LOOP", file_);
    const long fast = Play("FAST", file_);
    // FAST needs 11025 frames at double tempo; the two checks stand 441 frames before and after
    // that point.
    Left(11025 - 441);
    EXPECT_EQ(QELT_status(fast), QELT_STATUS_PLAYING);
    Left(882);
    EXPECT_EQ(QELT_status(fast), QELT_STATUS_FREE);  // tempo 200: a second of music in half of one
    // LOOP lasts 480 ticks, or 11025 frames, so this covers four more passes.
    Left(22050 * 2);
    EXPECT_EQ(QELT_status(loop), QELT_STATUS_PLAYING);
    // 55566 frames have gone by, 441 into the sixth pass. The window therefore lies within the
    // note, which is held for the first 5512 frames of a pass.
    EXPECT_GT(Peak(2205), 500);  // each pass sounds its note again
    EXPECT_EQ(QELT_setParam(5, 0, loop), 1);  // loop off: this pass is the last
    // One whole pass and a margin, enough wherever in its pass the loop was switched off.
    Left(11025 + 441);
    EXPECT_EQ(QELT_status(loop), QELT_STATUS_FREE);
}

// A loop of length zero never moves time forward, so a player that repeats passes until the render
// is filled would not return.
TEST_F(SequenceTest, ALoopingSongShorterThanARenderPlaysOnceAPassAndNeverSpins) {
    // Notes and end of track all at tick 0 (a 70-byte data file), and a song of one tick.
    const std::string none = WriteSmf(480, 500000, {{0, 0xC0, 0, 0}, {0, 0x90, 60, 110}, {0, 0x80, 60, 0}}, 0);
    // One tick is 500000 / 480 = 1042 microseconds, about 23 frames, so a second of rendering
    // holds some 960 passes.
    const std::string tick = WriteSmf(480, 500000, {{0, 0xC0, 0, 0}, {0, 0x90, 60, 110}, {1, 0x80, 60, 0}}, 1);
    void* file = Load({Sequence("NONE", none, 0x80 | 100), Sequence("TICK", tick, 0x80 | 100)}, "short.qtb");
    ASSERT_NE(file, nullptr);
    for (const char* name : {"NONE", "TICK"}) {
        const long code = Play(name, file);
        ASSERT_NE(code, 0) << name;
        Left(22050);  // the render comes back, the library lock with it
        EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING) << name;
        EXPECT_EQ(QELT_setParam(5, 0, code), 1) << name;  // loop off: the pass under way is the last
        // 64 frames are more than the 23 of one tick, so the last pass must have ended.
        Left(64);
        EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE) << name;
    }
}

TEST_F(SequenceTest, AHigherPriorityTakesTheLowestSlotWhenAllEightAreBusy) {
    std::vector<long> codes;
    for (int i = 0; i < 8; ++i) {
        codes.push_back(Play("SONG", file_));
        ASSERT_NE(codes.back(), 0);
    }
    EXPECT_EQ(Play("SONG", file_), 0);  // same priority: no slot
    const long high = Play("HIGH", file_);
    ASSERT_NE(high, 0);
    int stale = 0;
    // Counted rather than looked up: all eight have the same priority, and what matters is that
    // exactly one of them gave way.
    for (long c : codes) {
        stale += QELT_status(c) == QELT_STATUS_FREE;
    }
    EXPECT_EQ(stale, 1);
    EXPECT_EQ(QELT_status(high), QELT_STATUS_PLAYING);
}

TEST_F(SequenceTest, PauseAndResumeContinueWhereTheSequenceStopped) {
    const long code = Play("SONG", file_);
    // Half of the piece is played, which leaves 11025 frames for after the resume.
    Left(11025);
    EXPECT_EQ(QELT_pause(), 0);  // idle slots answer 0, the playing one still stops
    EXPECT_EQ(QELT_status(code), QELT_STATUS_STOPPED);
    // Two seconds, longer than what is left. Were time still counted while stopped, the piece
    // would be over at the resume.
    Left(22050 * 2);
    EXPECT_EQ(Peak(441), 0);
    EXPECT_EQ(QELT_resume(), 1);
    // The end is looked for 441 frames before and after the remaining half second, as if the pause
    // had not been.
    Left(11025 - 441);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_PLAYING);
    Left(882);
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
}

TEST_F(SequenceTest, SettingsOfAPlayingSequence) {
    const long code = Play("LOOP", file_);
    EXPECT_EQ(QELT_setParam(3, 50, code), 1);
    EXPECT_EQ(QELT_getParam(3, code), 50u);
    EXPECT_EQ(QELT_setParam(1, 10, code), 0);  // no pan for sequences
    // Parameter 0 at 0 silences the sequence, though it goes on playing.
    EXPECT_EQ(QELT_setParam(0, 0, code), 1);
    // Gives the note already sounding time to fade before the level is measured.
    Left(4410);
    EXPECT_LT(Peak(2205), 50);
    // Set with -1 in place of a handle; 127 is the highest value taken.
    EXPECT_EQ(QELT_setParam(10, 127, -1), 1);
    EXPECT_EQ(QELT_setParam(10, 128, -1), 0);
}

TEST_F(SequenceTest, AQueueOfSequencesMovesOnAtEachEnd) {
    const long q = QELT_createQ();
    ASSERT_EQ(QELT_addToQ(q, const_cast<char*>("FAST"), file_), 1);
    ASSERT_EQ(QELT_addToQ(q, const_cast<char*>("SONG"), file_), 1);
    ASSERT_EQ(QELT_playQ(q), 1);
    QELT_que* queue = QueueOfCode(static_cast<int32_t>(q));
    Left(11025 + 441);
    // The count is read after a service pass, with FAST's 11025 frames already over.
    QELT_update();
    EXPECT_EQ(queue->count, 1);
    EXPECT_EQ(QELT_g_QUEary.flags[queue->index] & kSlotPlaying, kSlotPlaying);
    EXPECT_GT(Peak(2205), 500);
    // SONG has had 2205 frames in Peak, so these carry it 2205 past its end.
    Left(22050);
    QELT_update();
    EXPECT_EQ(queue->count, 0);
}

TEST_F(SequenceTest, ABrokenFileDoesNotPlay) {
    EXPECT_EQ(Play("BAD ", file_), 0);
    // A play that fails must give back the slot it took, or repeated failures would use up all
    // eight.
    EXPECT_EQ(QELT_g_SEQary.flags[0], 0u);
}

TEST(SmfReader, MutatedFilesAreReadOrRefusedSafely) {
    const std::string seed = WriteSmf(96, 400000, {{0, 0xC0, 5, 0}, {0, 0x90, 60, 100}, {10, 0xE0, 0, 64},
                                                   {20, 0xB0, 7, 90}, {40, 0x80, 60, 0}});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(ReadSmf(reinterpret_cast<const uint8_t*>(seed.data()), seed.size(), &song, &error));
    ASSERT_EQ(song.events.size(), 5u);
    // Tick 40 at 400000 microseconds a quarter of 96 ticks is 166667 microseconds.
    EXPECT_NEAR(song.events[4].timeUs, 40 * 400000.0 / 96, 1e-6);
    EXPECT_NEAR(song.lengthUs, song.events[4].timeUs, 1e-6);
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 rng(24);
    for (int round = 0; round < 2000; ++round) {
        std::string data = seed;
        // The bound is drawn again before each turn; at least one and at most four edits are made.
        for (int e = 0; e < 1 + static_cast<int>(rng() % 4); ++e) {
            const size_t at = rng() % data.size();
            if (rng() % 4 == 0) {
                data.resize(at);
                // Nothing is left to edit, and the next rng() % data.size() would divide by zero.
                if (data.empty()) {
                    break;
                }
            } else {
                data[at] = static_cast<char>(rng());
            }
        }
        std::vector<uint8_t> exact(data.begin(), data.end());  // no slack past the end
        // Either answer passes. The round checks that damaged input neither crashes the reader nor
        // gives a negative length.
        if (ReadSmf(exact.data(), exact.size(), &song, &error)) {
            EXPECT_GE(song.lengthUs, 0);
        }
    }
}

TEST(SmfWriter, RandomPiecesComeBackAsWritten) {
    std::mt19937 rng(1944);
    for (int round = 0; round < 200; ++round) {
        std::vector<SmfEvent> events;
        // May be 0, so pieces without a single event are covered too.
        const int count = static_cast<int>(rng() % 40);
        uint32_t tick = 0;
        for (int i = 0; i < count; ++i) {
            tick += 1 + rng() % 300;  // one event a tick: the writer keeps their order
            static const uint8_t kinds[] = {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
            SmfEvent e;
            e.tick = tick;
            e.status = static_cast<uint8_t>(kinds[rng() % 7] | (rng() % 16));
            e.data1 = static_cast<uint8_t>(rng() % 128);
            // The mask matches 0xC0 and 0xD0, the messages with a single data byte, for which the
            // second field must be 0.
            e.data2 = (e.status & 0xE0) == 0xC0 ? 0 : static_cast<uint8_t>(1 + rng() % 127);  // velocity 0 is an off
            events.push_back(e);
        }
        const uint16_t division = static_cast<uint16_t>(24 + rng() % 960);
        const uint32_t tempo = 200000 + rng() % 800000;
        // The track may end on its last event or up to 499 ticks later, so the length cannot be
        // taken from the events alone.
        const uint32_t end = tick + rng() % 500;
        const std::string file = WriteSmf(division, tempo, events, end);
        MidiSong song;
        std::string error;
        ASSERT_TRUE(ReadSmf(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &song, &error)) << error;
        ASSERT_EQ(song.events.size(), events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(song.events[i].status, events[i].status);
            EXPECT_EQ(song.events[i].data1, events[i].data1);
            EXPECT_EQ(song.events[i].data2, events[i].data2);
            // Multiplied as double: ticks reach 11700 and tempo nearly a million, a product beyond
            // 32 bits.
            EXPECT_NEAR(song.events[i].timeUs, static_cast<double>(events[i].tick) * tempo / division, 1e-3);
        }
        EXPECT_NEAR(song.lengthUs, static_cast<double>(end) * tempo / division, 1e-3);
    }
}

TEST_F(LibraryTest, WithoutASoundFontMidiDoesNotStart) {
    setenv("QUELTO_SOUNDFONT", "/nonexistent/none.sf2", 1);
    // The missing sound font costs only the MIDI bit; digital sound starts all the same.
    EXPECT_EQ(Start(0, QELT_DIGITAL | QELT_MIDI), QELT_DIGITAL);
    // The environment belongs to the whole process, so the setting would otherwise reach the tests
    // that follow.
    unsetenv("QUELTO_SOUNDFONT");
    EXPECT_TRUE(Logged("No MIDI devices!"));
}

}  // namespace
}  // namespace quelto::testing
