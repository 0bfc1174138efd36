// SDL audio without a sound card: ALSA that finds no device, and SDL's dummy driver, which
// the output falls back to and which sounds nothing.
#include "sound/queues.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

void NoDeviceNotice(QELT_CaptureBuffer*) {}

TEST(SdlNoDevice, CaptureAskedForWithoutASoundCardLeavesTheOutputsFallback) {
    testsupport::TempDir dir;
    // An ALSA configuration that names no device: every device open fails, as on a machine
    // without a sound card.
    const std::string config = dir.Write("asound.conf", "\n").string();
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    audio::UseBackend(nullptr);
    UseSdlCapture();
    g_lib.voiceWindow = reinterpret_cast<intptr_t>(&NoDeviceNotice);
    const unsigned long asked = QELT_DIGITAL | QELT_STREAMS | QELT_MIDI | QELT_QUEUES | QELT_CAPTURE | QELT_SPEECH;
    // Every start in the process finds the output again, music included; capture alone is
    // reported missing, and the output as reaching no real device.
    for (int start = 0; start < 2; ++start) {
        g_lib.digFreq = 22050;
        g_lib.digBits = 16;
        g_lib.digChannels = 2;
        EXPECT_EQ(QELT_init(asked, 0), (asked & ~QELT_CAPTURE) | QELT_SILENT) << start;
        ASSERT_NE(DigitalDriverOpen(), nullptr) << start;
        EXPECT_EQ(DigitalDriverOpen()->backend().Name(), "SDL dummy");
        EXPECT_TRUE(g_lib.midi);
        EXPECT_FALSE(g_lib.capture);
        EXPECT_EQ(QELT_shutdown(), 1);
    }
    g_lib.voiceWindow = 0;
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("ALSA_CONFIG_PATH");
}

TEST(SdlNoDevice, TheDummyDriverStartsAndSaysThatNothingIsHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::UseBackend(nullptr);
    g_lib.digFreq = 22050;
    g_lib.digBits = 16;
    g_lib.digChannels = 2;
    EXPECT_EQ(QELT_init(QELT_DIGITAL | QELT_STREAMS | QELT_MIDI, 0),
              QELT_DIGITAL | QELT_STREAMS | QELT_MIDI | QELT_SILENT);
    EXPECT_EQ(QELT_shutdown(), 1);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlNoDevice, AManualClockStandsForARealDevice) {
    audio::ManualClockBackend clock;
    audio::UseBackend(&clock);
    g_lib.digFreq = 22050;
    g_lib.digBits = 16;
    g_lib.digChannels = 2;
    EXPECT_EQ(QELT_init(QELT_DIGITAL, 0), QELT_DIGITAL);
    EXPECT_EQ(QELT_shutdown(), 1);
    clock.reachesDevice = false;
    EXPECT_EQ(QELT_init(QELT_DIGITAL, 0), QELT_DIGITAL | QELT_SILENT);
    EXPECT_EQ(QELT_shutdown(), 1);
    audio::UseBackend(nullptr);
}

}  // namespace
}  // namespace quelto::testing
