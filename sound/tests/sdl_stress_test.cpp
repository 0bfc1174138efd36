// The library lock under a real device thread: SDL's disk driver writing to /dev/null as fast
// as it can, while the caller plays, stops, streams and updates. Whatever the interleaving,
// nothing may crash and everything must be given back at the end.
#include <cstdlib>
#include <random>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Makes 3000 random calls to play, stop and query sounds while SDL's device thread consumes them,
// with an update after each call. Only the end state is checked: after QELT_panic no slot, stream
// buffer or play count may be in use, and after QELT_shutdown no memory may be outstanding. The
// checks must keep that order, since loaded sounds still own memory until shutdown.
TEST(SdlStress, PlayingAndStoppingBesideTheDeviceThreadKeepsTheTablesSound) {
    testsupport::TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    audio::UseBackend(nullptr);
    // Taken before init, so that whatever init itself locks must be returned too.
    const std::size_t lockedAtStart = audio::LockedBlocksOutstanding();

    g_lib.digFreq = 22050;
    g_lib.digBits = 16;
    g_lib.digChannels = 2;
    ASSERT_EQ(QELT_init(QELT_DIGITAL | QELT_STREAMS | QELT_ACM, 20000), QELT_DIGITAL | QELT_STREAMS | QELT_ACM);
    g_lib.bufferSize = 256;

    std::vector<testsupport::QtbSound> sounds;
    for (int i = 0; i < 6; ++i) {
        testsupport::QtbSound s;
        s.name = std::string("SND") + static_cast<char>('0' + i);
        // The 0x80 bit makes a sound loop. It is set for SND0, a sample, and SND3, a stream, so
        // both kinds include one that does not end by itself.
        s.priority = static_cast<uint8_t>(i % 3 == 0 ? 0x80 | (10 * i) : 10 * i);
        s.kind = i % 2 == 0 ? 2 : 3;
        s.data = testsupport::Pcm16(testsupport::Level(static_cast<int16_t>(100 * (i + 1)), 500 + 700 * i));
        sounds.push_back(s);
    }
    sounds.push_back(testsupport::AdpcmSound("ADPC", testsupport::Level(300, 2000), 1, 2));
    std::string path = dir.Write("stress.qtb", testsupport::BuildQtb(sounds)).string();
    void* file = QELT_readQTB(path.data());
    ASSERT_NE(file, nullptr);

    // The seed repeats the sequence of calls, but their timing against the device thread still
    // varies from run to run.
    std::mt19937 random(99);
    std::vector<long> codes;
    for (int round = 0; round < 3000; ++round) {
        char name[5] = "SND0";
        switch (random() % 6) {
        case 0:
        case 1:
            name[3] = static_cast<char>('0' + random() % 6);
            codes.push_back(QELT_play(name, file));
            break;
        case 2:
            if (!codes.empty()) {
                // The list is never pruned, so this also stops sounds that ended long ago and
                // plays that returned 0. Such codes must do no harm.
                QELT_stop(codes[random() % codes.size()]);
            }
            break;
        case 3: {
            char adpcm[] = "ADPC";
            codes.push_back(QELT_play(adpcm, file));
            break;
        }
        case 4:
            name[3] = static_cast<char>('0' + random() % 6);
            QELT_stop(name, file);
            break;
        default:
            QELT_status(codes.empty() ? 0 : codes.back());
            break;
        }
        QELT_update();
    }
    EXPECT_EQ(QELT_panic(), 1);
    for (int slot = 0; slot < QELT_g_SPLary.size; ++slot) {
        EXPECT_EQ(QELT_g_SPLary.flags[slot], 0u) << slot;
    }
    EXPECT_EQ(DBL_count(), 0);
    for (int i = 0; i < g_lib.soundCount; ++i) {
        EXPECT_EQ(g_lib.sounds[i]->playCount, 0) << i;
    }
    EXPECT_EQ(QELT_shutdown(), 1);
    EXPECT_EQ(memTblCount(), 0u);
    EXPECT_EQ(audio::LockedBlocksOutstanding(), lockedAtStart);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
}

}  // namespace
}  // namespace quelto::testing
