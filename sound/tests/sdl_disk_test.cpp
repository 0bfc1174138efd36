// The real output path: the library over SDL audio with SDL's disk driver, which writes what
// the device plays to a file.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

TEST(SdlDisk, APlayedSampleComesOutWithItsLengthAndLevel) {
    testsupport::TempDir dir;
    const std::string out = (dir.path() / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // write buffers quickly instead of in real time
    audio::UseBackend(nullptr);

    g_lib.digFreq = 22050;
    g_lib.digBits = 16;
    g_lib.digChannels = 2;
    ASSERT_EQ(QELT_init(QELT_DIGITAL | QELT_STREAMS, 0), QELT_DIGITAL | QELT_STREAMS);
    ASSERT_NE(DigitalDriverOpen(), nullptr);
    EXPECT_EQ(DigitalDriverOpen()->backend().Name(), "SDL disk");

    constexpr int kFrames = 2205;
    testsupport::QtbSound sound;
    sound.name = "TONE";
    sound.data = testsupport::Pcm16(testsupport::Level(8000, kFrames));
    std::string path = dir.Write("tone.qtb", testsupport::BuildQtb({sound})).string();
    void* file = QELT_readQTB(path.data());
    ASSERT_NE(file, nullptr);
    char name[] = "TONE";
    const long code = QELT_play(name, file);
    ASSERT_NE(code, 0);
    // The device thread plays it out; its end frees the slot.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QELT_status(code) != QELT_STATUS_FREE && std::chrono::steady_clock::now() < deadline) {
        QELT_update();
        std::this_thread::yield();
    }
    EXPECT_EQ(QELT_status(code), QELT_STATUS_FREE);
    EXPECT_EQ(QELT_shutdown(), 1);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    const std::string raw = dir.Read("device.raw");
    ASSERT_GE(raw.size(), static_cast<std::size_t>(kFrames) * 4);
    std::vector<int16_t> pcm(raw.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    }
    std::size_t first = pcm.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        if (pcm[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, pcm.size());
    EXPECT_EQ(first % 2, 0u);
    EXPECT_EQ((last - first + 1) / 2, static_cast<std::size_t>(kFrames));
    for (std::size_t i = first; i <= last; ++i) {
        ASSERT_EQ(pcm[i], 8000) << "at " << i;
    }
}

}  // namespace
}  // namespace quelto::testing
