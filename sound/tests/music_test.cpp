// The music engine: program reading, one state per tick, calls, tests, sound operations
// through the queues, music state changes and history.
#include <random>

#include "sound/queues.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Sound names as the programs write them: four characters as a little-endian number.
constexpr long kAAAA = 0x41414141;
// Four equal bytes read the same in either byte order, so these two names cannot show a mix-up of
// order.
constexpr long kBBBB = 0x42424242;

// What the next random draw gives. It is not reset between tests, so a test that depends on a draw
// must set it first.
int g_nextRandom = 1;
int FixedRandom(int) { return g_nextRandom; }

// Starts the library with queues and the music engine on, loads two sounds, and replaces the
// random source by a fixed one. Tests write a program as text, load it with Read, choose a state
// with ZMTR_checkState and move the engine on with Ticks.
class MusicTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_NE(Start(0, QELT_DIGITAL | QELT_STREAMS | QELT_QUEUES | QELT_ZAMTOR), 0u);
        ASSERT_TRUE(g_lib.zamtor);
        // The levels differ so that the output tells which sound is heard: 1000 for AAAA, 2000 for
        // BBBB and 3000 for both together. Each lasts 200 frames.
        file_ = Load({Sample("AAAA", testsupport::Level(1000, 200)), Sample("BBBB", testsupport::Level(2000, 200))});
        SetRandomSource(FixedRandom);
    }
    void TearDown() override {
        SetRandomSource(nullptr);
        LibraryTest::TearDown();
    }
    long Read(const std::string& program, const std::string& name = "m.do") {
        std::string path = dir_.Write(name, program).string();
        return ZMTR_readDO(path.data());
    }
    // The result of checkCode is used as an index without a test, so the code must belong to a
    // program that is still loaded.
    SDrv* Driver(long code) { return static_cast<SDrv*>(QELT_g_SDRVary.objects[QELT_g_SDRVary.checkCode(code)]); }
    ADrv* Audio(long code, int i) { return AudioDriverOfCode(Driver(code)->adCodes[i]); }
    QELT_que* Track(long code, int i) { return QueueOfCode(static_cast<int32_t>(Driver(code)->qCodes[i])); }
    // Each update is one tick, in which a running audio driver carries out one state; no output
    // frames are taken here.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            QELT_update();
        }
    }
    void* file_ = nullptr;
};

// A block is a sub-program number, its state lines and a dot; one more dot ends the program.
// States share one table, in which index 0 means no state, so block 1 takes indices 1 and 2 and
// block 7 has base 3. Its states 0 and 2 land at 3 and 5, and the gap at 4 stays.
TEST_F(MusicTest, ReaderPlacesBlocksAndAddsTheirBase) {
    const long sd = Read(
        "# two blocks\n"
        "1\n"
        "0 1 0 1\n"
        "1 12 0\n"
        ".\n"
        "\n"
        "7\n"
        "0 3 2 50 1 2\n"
        "2 6 1 9 0\n"
        ".\n"
        ".\n");
    ASSERT_GT(sd, 0);
    EXPECT_EQ(sd & 0xFF, 4);
    SDrv* d = Driver(sd);
    EXPECT_EQ(d->highestSub, 7);
    EXPECT_EQ(d->subStart[1], 1);
    EXPECT_EQ(d->subStart[7], 3);
    EXPECT_EQ(d->subStart[2], 0);
    EXPECT_EQ(d->states[2].kind, 12);
    EXPECT_EQ(d->states[2].arg, 1);  // kind 12 to 0 is the block's entry state
    EXPECT_EQ(d->states[3].kind, 3);
    EXPECT_EQ(d->states[3].arg, 2);
    EXPECT_EQ(d->states[3].value, 50);
    // The state's own targets 1 and 2 become 1 + 3 = 4 and 2 + 3 = 5, while the 50 is a plain
    // value and gets no base.
    EXPECT_EQ(d->states[3].alt, 4);
    EXPECT_EQ(d->states[3].next, 5);
    EXPECT_EQ(d->states[5].arg, 1);  // a call names a sub-program, not a state
    EXPECT_EQ(d->states[5].alt, 9);
    EXPECT_EQ(d->states[5].next, 3);
    EXPECT_EQ(g_lib.loadedMusicPrograms, 1);
}

TEST_F(MusicTest, ReaderRefusals) {
    std::string big = "1\n0 1 0 0\n4094 1 0 0\n.\n.\n";  // 4095 is the last index
    EXPECT_GT(Read(big), 0);
    // The limit applies to the index after the base is added. In the second program block 1 uses
    // index 1, so block 2 has base 2 and its state 4094 would land at 4096.
    const std::string refused[] = {
        "1\n0 1 0 0\n4095 1 0 0\n.\n.\n",  // index 4096
        "1\n0 1 0 0\n.\n2\n4094 1 0 0\n.\n.\n",
        "256\n0 1 0 0\n.\n.\n",  // sub-programs are 0..255
        "-1\n0 1 0 0\n.\n.\n",
        "1\n0\n.\n.\n",          // a state line needs its number and kind
        "1\n-3 1 0 0\n.\n.\n",   // no state before the block
        "1\n0 1 x\n.\n.\n",
    };
    for (const auto& program : refused) {
        EXPECT_EQ(Read(program), 0) << program;  // 0, never a non-zero failure
    }
    char missing[] = "/nonexistent/m.do";
    EXPECT_EQ(ZMTR_readDO(missing), 0);
    // Only the one accepted program is counted; the refused ones leave the count as it was.
    EXPECT_EQ(g_lib.loadedMusicPrograms, 1);
}

TEST_F(MusicTest, FifthProgramIsRefused) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(Read("1\n0 12 0\n.\n.\n"), 0);
    }
    EXPECT_EQ(Read("1\n0 12 0\n.\n.\n"), 0);
    EXPECT_EQ(g_lib.loadedMusicPrograms, 4);
}

TEST_F(MusicTest, AProgramWithoutFourQueuesFailsWithZeroAndGivesEverythingBack) {
    std::vector<long> taken;
    // There are 24 queues, so taking 22 leaves two, half of the four that a program needs.
    for (int i = 0; i < 22; ++i) {
        taken.push_back(QELT_createQ());
    }
    EXPECT_EQ(Read("1\n0 12 0\n.\n.\n"), 0);  // 0, not a non-zero failure
    EXPECT_TRUE(Logged("readDO failed"));
    EXPECT_EQ(g_lib.loadedMusicPrograms, 0);
    EXPECT_EQ(QELT_createQ() != 0, true);  // its two queues came back
    EXPECT_EQ(QELT_createQ() != 0, true);
    // The third request must fail: exactly the two queues that were free before the load are free
    // again, and both have just been taken.
    EXPECT_EQ(QELT_createQ(), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(QELT_g_ADRVary.flags[i], 0u);  // and its audio drivers
    }
}

// A chain of calls depth deep, whose last sub-program loops on itself.
std::string CallChain(int depth) {
    // For depth 2, sub-programs 1 and 2 each call the next one in state 0 and would return through
    // state 1 (kind 7), while sub-program 3 stays on its only state.
    std::string program;
    for (int sub = 1; sub <= depth; ++sub) {
        program += std::to_string(sub) + "\n0 6 " + std::to_string(sub + 1) + " 0 1\n1 7 0\n.\n";
    }
    program += std::to_string(depth + 1) + "\n0 12 0\n.\n.\n";
    return program;
}

TEST_F(MusicTest, CallsEightDeepWorkAndNineKill) {
    for (int depth : {8, 9}) {
        const long sd = Read(CallChain(depth), "chain" + std::to_string(depth));
        ASSERT_GT(sd, 0);
        ZMTR_checkState(sd, 1);
        // One call is made per tick, so 12 ticks are enough for all nine calls. Eight fill the
        // stack and the driver then loops in sub-program 9; the ninth call finds no room and kills
        // the driver.
        Ticks(12);
        ADrv* a = Audio(sd, 0);
        if (depth == 8) {
            EXPECT_EQ(a->depth, 8);
            EXPECT_EQ(a->current, Driver(sd)->subStart[9]);
            EXPECT_EQ(a->stopped, 0);
        } else {
            EXPECT_EQ(a->current, 0);
            EXPECT_EQ(a->stopped, 1);
            EXPECT_TRUE(Logged("Stack overflow!"));
        }
    }
}

TEST_F(MusicTest, ACallLeavesItsTraceInTheLogAndNothingOnStandardOutput) {
    const long sd = Read(CallChain(2), "chain-trace");
    ASSERT_GT(sd, 0);
    ::testing::internal::CaptureStdout();
    ZMTR_checkState(sd, 1);
    // Two ticks make the two calls and the others loop in sub-program 3, which leaves the depth at
    // 2.
    Ticks(4);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(Logged("calling to new state"));
    EXPECT_EQ(Audio(sd, 0)->depth, 2);
}

TEST_F(MusicTest, StatesThatStopOrHoldADriver) {
    struct Case {
        std::string block;  // sub-program 1
        int ticks;
        int current;        // relative to the block, -1 = killed
    };
    // Current names the state that the next tick will run. In the last case it goes from 0 to 1,
    // back to 0 and to 1 again in three ticks. In the fifth, the first tick moves to the absent
    // state and the second kills the driver.
    const Case cases[] = {
        {"0 13 5 0\n", 5, 0},          // not run: held on it
        {"0 7 0\n", 1, -1},            // return with nothing to return to
        {"0 6 200 0 0\n", 2, -1},      // call of an undefined sub-program: killed at the next tick
        {"0 6 999 0 0\n", 1, -1},      // a sub-program that cannot exist
        {"0 1 0 3000\n", 2, -1},       // continue at a state that is not in the program
        {"0 1 0 1\n1 1 0 0\n", 3, 1},  // one state per tick
    };
    int i = 0;
    for (const Case& c : cases) {
        const long sd = Read("1\n" + c.block + ".\n.\n", "s" + std::to_string(i++));
        ASSERT_GT(sd, 0);
        ZMTR_checkState(sd, 1);
        Ticks(c.ticks);
        ADrv* a = Audio(sd, 0);
        EXPECT_EQ(a->current, c.current < 0 ? 0 : Driver(sd)->subStart[1] + c.current) << c.block;
        // Only four programs can be loaded at a time and there are six cases, so the engine is
        // restarted after each one.
        ZMTR_shutdown();
        ASSERT_EQ(ZMTR_init(), 1);
    }
}

// Test 1 is met when the draw is above the given number, and a met test takes the first of the two
// targets. Draws run from 1 to 100, so 0 is met by each of them and 100 by none: sub-program 1
// goes to its state 1, sub-program 2 to its state 2.
TEST_F(MusicTest, RandomTestsAgainstNoughtAndAHundred) {
    const long sd = Read(
        "1\n0 3 1 0 1 2\n1 12 1\n2 12 2\n.\n"
        "2\n0 3 1 100 1 2\n1 12 1\n2 12 2\n.\n.\n");
    for (int value : {1, 50, 100}) {
        g_nextRandom = value;
        for (int state : {1, 2}) {
            ZMTR_checkState(sd, state);
            Ticks(1);
            const int expected = Driver(sd)->subStart[state] + (state == 1 ? 1 : 2);
            EXPECT_EQ(Audio(sd, 0)->current, expected) << value << " " << state;
        }
        // Asking for the current state again does nothing, so the round ends in state 0 and the
        // next one starts from there.
        ZMTR_checkState(sd, 0);
    }
}

TEST_F(MusicTest, PropertyTestsAndSets) {
    // Variable A is 7: test 8 (A equal to 7) met, test 9 (A less than 7) not.
    const long sd = Read("1\n0 5 51 7 1\n1 3 8 7 2 3\n2 3 9 7 3 4\n3 12 3\n4 12 4\n.\n.\n");
    ZMTR_checkState(sd, 1);
    // The first tick sets A to 7. The second meets test 8 and goes to state 2; the third fails
    // test 9 and takes the second target, state 4.
    Ticks(3);
    EXPECT_EQ(Audio(sd, 0)->userA, 7);
    EXPECT_EQ(Audio(sd, 0)->current, Driver(sd)->subStart[1] + 4);
}

TEST_F(MusicTest, SoundsGoThroughTheDriversQueueWithItsProperties) {
    // State 0 chooses queue 0 and state 1 sets the volume to 50. States 2 and 3 then queue AAAA
    // and BBBB in turn without end.
    const std::string program = "1\n0 5 2 0 1\n1 5 6 50 2\n2 19 1 " + std::to_string(kAAAA) + " 3\n3 19 1 " +
                                std::to_string(kBBBB) + " 2\n.\n.\n";
    const long sd = Read(program);
    ZMTR_checkState(sd, 1);
    Ticks(3);
    QELT_que* q = Track(sd, 0);
    EXPECT_EQ(QELT_g_QUEary.flags[q->index] & kSlotPlaying, kSlotPlaying);
    // Volume runs to 127, and the integer division cuts: 1000 * 50 / 127 is 393.
    EXPECT_EQ(Left(100)[50], 1000 * 50 / 127);
    // The driver stays up to eight sounds ahead of what is heard, then waits.
    Ticks(20);
    EXPECT_EQ(q->count, 8);
    const int current = Audio(sd, 0)->current;
    Ticks(3);
    EXPECT_EQ(Audio(sd, 0)->current, current);
    // The entries form a ring of eight, so the place after the head is taken modulo 8. The head is
    // AAAA, still playing, and BBBB waits behind it.
    EXPECT_EQ(NameValue(q->entries[(q->head + 1) % 8]->name), static_cast<uint32_t>(kBBBB));
    EXPECT_EQ(q->entries[(q->head + 1) % 8]->volume, 50);
    // 100 of the 200 frames of AAAA have been heard, so 200 more run past its end and BBBB
    // follows, at 2000 * 50 / 127 = 787.
    Left(200);
    Ticks(1);
    EXPECT_EQ(Left(100)[50], 2000 * 50 / 127);
}

TEST_F(MusicTest, StateChangesKeepAHistoryAndLetTheCurrentSoundFinish) {
    const long sd = Read("1\n0 5 2 0 1\n1 19 1 " + std::to_string(kAAAA) + " 1\n.\n2\n0 12 0\n.\n3\n0 12 0\n.\n.\n");
    ZMTR_checkState(sd, 1);
    // The first tick chooses the queue and the other four each add a sound, so there are waiting
    // sounds for state 0 to drop.
    Ticks(5);
    QELT_que* q = Track(sd, 0);
    ASSERT_GT(q->count, 2);
    ZMTR_checkState(sd, 0);
    EXPECT_EQ(Audio(sd, 0)->current, 0);
    EXPECT_EQ(q->count, 1);  // queued sounds are dropped, the current one plays on
    EXPECT_EQ(Left(100)[50], 1000);
    // Runs past the end of the sound's 200 frames; the update after it finds the queue with
    // nothing left to play.
    Left(200);
    QELT_update();
    EXPECT_EQ(Left(100)[50], 0);
    EXPECT_EQ(q->count, 0);
    // Repeats and states above the highest defined change nothing.
    ZMTR_checkState(sd, 0);
    // The highest sub-program defined is 3, so 4 is the first state to be ignored.
    ZMTR_checkState(sd, 4);
    for (int s : {2, 3, 2, 1, 3, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}) {
        ZMTR_checkState(sd, s);
        // The second request for the same state must not add an entry, or the history would hold
        // pairs.
        ZMTR_checkState(sd, s);
    }
    // The loop asks for 18 states and the history keeps 16, so the first 2 and 3 have dropped out.
    // The leading 3 here is the latest of those two, which is why the comparison starts at
    // expected[1].
    const int expected[16] = {3, 2, 1, 3, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    // The 16 latest, oldest first, and the current state last.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Driver(sd)->history[i], expected[i + 1]) << i;
    }
    EXPECT_EQ(Driver(sd)->history[15], 2);
    EXPECT_EQ(ZMTR_panic(), 1);
    // Panic puts the engine in state 0, and that change is recorded in the history like any other.
    EXPECT_EQ(Driver(sd)->history[15], 0);
    EXPECT_EQ(Driver(sd)->activeCount, 0);
}

TEST_F(MusicTest, SynchronisedStartsWaitForTheirPartner) {
    // Driver 0 feeds queue 0 with track 5 (waits); driver 1, started by it, feeds queue 1
    // with track 133, whose start starts queue 0's waiting head too.
    const std::string program = "1\n0 5 2 0 1\n1 5 1 5 2\n2 19 1 " + std::to_string(kAAAA) + " 3\n3 19 2 10 4\n4 12 4\n.\n" +
                                "10\n0 5 2 1 1\n1 5 1 133 2\n2 19 1 " + std::to_string(kBBBB) + " 3\n3 12 3\n.\n.\n";
    const long sd = Read(program);
    ZMTR_checkState(sd, 1);
    // Two ticks set the queue and the track and the third adds AAAA, which is queued but must not
    // play yet.
    Ticks(3);
    QELT_que* q0 = Track(sd, 0);
    EXPECT_EQ(q0->count, 1);
    EXPECT_EQ(QELT_g_QUEary.flags[q0->index] & kSlotPlaying, 0u);
    // Driver 1 is started by the next state of driver 0 and then needs three ticks of its own, two
    // settings and the sound, so five ticks cover it.
    Ticks(5);
    EXPECT_EQ(QELT_g_QUEary.flags[q0->index] & kSlotPlaying, kSlotPlaying);
    EXPECT_EQ(QELT_g_QUEary.flags[Track(sd, 1)->index] & kSlotPlaying, kSlotPlaying);
    // 1000 and 2000 add up in the same frame, which shows that both sounds are running together.
    EXPECT_EQ(Left(100)[50], 3000);
}

TEST_F(MusicTest, EngineSettingsAndRestarts) {
    const long sd = Read("1\n0 12 0\n.\n.\n");
    ASSERT_GT(sd, 0);
    // ZMTRUPDATE 0 leaves the count of loaded programs alone.
    EXPECT_EQ(QELT_setParam(17, 0, -1), 1);
    EXPECT_EQ(g_lib.loadedMusicPrograms, 1);
    ZMTR_checkState(sd, 1);
    // A second start lets the first drivers and their queues go.
    ASSERT_EQ(ZMTR_init(), 1);
    EXPECT_EQ(g_lib.loadedMusicPrograms, 0);
    ZMTR_checkState(sd, 1);
    EXPECT_TRUE(Logged("checkState: call ZMTR_init first!"));
    int queues = 0;
    while (QELT_createQ() != 0) {
        ++queues;
    }
    // All 24 queues can be taken, so the four of the first program were not lost.
    EXPECT_EQ(queues, 24);
}

TEST_F(MusicTest, MutatedProgramsNeverBreakTheEngine) {
    const std::string seed = "# seed\n1\n0 5 2 0 1\n1 19 1 " + std::to_string(kAAAA) +
                             " 2\n2 3 1 50 3 4\n3 6 2 0 5\n4 2 2 2 5\n5 12 1\n.\n2\n0 5 51 3 1\n1 3 7 2 2 3\n2 7 0\n3 "
                             "19 4 " + std::to_string(kBBBB) + " 0\n.\n.\n";
    // A fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 rng(2466);
    // These are the characters that the program format uses, so many edits still give a readable
    // program. The sizeof less one leaves out the closing zero.
    const char pieces[] = "0123456789 -\n.#";
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::string program = seed;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which is a valid place to insert but not to erase
            // or overwrite; those two edits are then skipped.
            const size_t at = rng() % (program.size() + 1);
            switch (rng() % 3) {
            case 0:
                program.insert(at, 1, pieces[rng() % (sizeof pieces - 1)]);
                break;
            case 1:
                if (at < program.size()) {
                    program.erase(at, 1);
                }
                break;
            default:
                if (at < program.size()) {
                    program[at] = pieces[rng() % (sizeof pieces - 1)];
                }
                break;
            }
        }
        const long sd = Read(program, "fuzz.do");
        if (sd > 0) {
            ++accepted;
            g_nextRandom = 1 + static_cast<int>(rng() % 100);
            // The seed defines sub-programs 1 and 2 only, so state 3 also tries a state above the
            // highest one.
            for (int state = 1; state <= 3; ++state) {
                ZMTR_checkState(sd, state);
                Ticks(10);
            }
        }
        Left(64);
        // Without a restart each round the limit of four programs would soon refuse every mutant.
        ZMTR_shutdown();
        ASSERT_EQ(ZMTR_init(), 1);
    }
    // Guards against a run in which nearly all mutants are refused and the engine itself is hardly
    // exercised.
    EXPECT_GT(accepted, 20);
}

// Built on LibraryTest and not on MusicTest, so the shipped program runs with the library's own
// random source and with MIDI on.
TEST_F(LibraryTest, TheShippedMusicSoundsInEveryState) {
    ASSERT_EQ(Start(0, QELT_DIGITAL | QELT_STREAMS | QELT_MIDI | QELT_QUEUES | QELT_ZAMTOR), 0x2Fu);
    const std::string folder = std::string(SKYREN_BINARY_DIR) + "/data/music/";
    std::string bank = folder + "MUSIC.QTB";
    std::string program = folder + "MUSIC.DO";
    ASSERT_NE(QELT_readQTB(bank.data()), nullptr);
    const long music = ZMTR_readDO(program.data());
    ASSERT_GT(music, 0);
    auto* driver = static_cast<SDrv*>(QELT_g_SDRVary.objects[QELT_g_SDRVary.checkCode(static_cast<int32_t>(music))]);
    EXPECT_EQ(driver->highestSub, 6);
    for (int state = 1; state <= 6; ++state) {
        ZMTR_checkState(music, state);
        int peak = 0;
        for (int frame = 0; frame < 100; ++frame) {  // two seconds, served every 20 ms
            QELT_update();
            // At 22050 Hz 441 frames are 20 ms, so updates and output advance in step as they
            // would in real time.
            for (int16_t v : Left(441)) {
                peak = std::max(peak, std::abs(static_cast<int>(v)));
            }
        }
        EXPECT_GT(peak, 1000) << "state " << state;
    }
    ZMTR_checkState(music, 0);
    EXPECT_EQ(driver->history[15], 0);
}

}  // namespace
}  // namespace quelto::testing
