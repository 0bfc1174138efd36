// The real output path: the library over SDL audio with SDL's disk driver, which writes what
// the device plays to a file.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testsupport/smf_writer.h"
#include "sound/tests/fixture.h"

namespace quelto::testing {
namespace {

// Plays sounds through a real SDL device thread and examines the raw 16-bit output once the
// library has shut down. The first test calls the linked library and checks one tone value by
// value; the second loads the shared library, goes through its C entry points and only counts how
// much is not silent. Both set the SDL variables before init, because SDL reads them when audio is
// opened, and both keep calling update until the sounds have ended or a minute has passed.
TEST(SdlDisk, APlayedSampleComesOutWithItsLengthAndLevel) {
    testsupport::TempDir dir;
    const std::string out = (dir.path() / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // write buffers quickly instead of in real time
    // Selects the SDL output in place of a backend installed by a test; the name check below
    // confirms it.
    audio::UseBackend(nullptr);

    g_lib.digFreq = 22050;
    g_lib.digBits = 16;
    g_lib.digChannels = 2;
    ASSERT_EQ(QELT_init(QELT_DIGITAL | QELT_STREAMS, 0), QELT_DIGITAL | QELT_STREAMS);
    ASSERT_NE(DigitalDriverOpen(), nullptr);
    EXPECT_EQ(DigitalDriverOpen()->backend().Name(), "SDL disk");

    // At 22050 Hz this is a tenth of a second. The tone is expected to come out frame for frame.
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
    // The device has to be closed before its file is read, or the end of the output might not be
    // there yet.
    EXPECT_EQ(QELT_shutdown(), 1);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    const std::string raw = dir.Read("device.raw");
    ASSERT_GE(raw.size(), static_cast<std::size_t>(kFrames) * 4);
    std::vector<int16_t> pcm(raw.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Joins low and high byte: 0x40 and 0x1F give 0x1F40, which is 8000. The unsigned casts
        // keep a byte above 0x7F from spreading its sign over the other half.
        pcm[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8);
    }
    // Starting past the end means that pure silence leaves first unchanged, and the assertion
    // below catches it.
    std::size_t first = pcm.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        if (pcm[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, pcm.size());
    // An even index is a left value, so the tone begins on a whole frame. Its 4410 values then
    // make 2205 frames.
    EXPECT_EQ(first % 2, 0u);
    EXPECT_EQ((last - first + 1) / 2, static_cast<std::size_t>(kFrames));
    for (std::size_t i = first; i <= last; ++i) {
        ASSERT_EQ(pcm[i], 8000) << "at " << i;
    }
}

TEST(SdlDisk, TheSharedLibraryPlaysASampleASequenceAndAQueueAndShutsDown) {
    testsupport::TempDir dir;
    const std::string out = (dir.path() / "device.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    // RTLD_NOW resolves the library's functions at load, so one that is undefined fails here with
    // a message and not in the middle of playback.
    void* library = dlopen((std::string(SKYREN_BINARY_DIR) + "/sound/libQUELTO.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto get = [&](const char* name) {
        void* f = dlsym(library, name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    };
    // dlsym returns untyped addresses, so the compiler cannot check these signatures. They have to
    // be kept equal to the exported functions by hand.
    auto setParam = reinterpret_cast<int (*)(unsigned char, unsigned long, long)>(get("QELT_C_setParamSnd"));
    auto init = reinterpret_cast<unsigned long (*)(unsigned long, unsigned long)>(get("QELT_C_init"));
    auto read = reinterpret_cast<void* (*)(char*)>(get("QELT_C_readQTB"));
    auto play = reinterpret_cast<long (*)(char*, void*)>(get("QELT_C_play"));
    auto status = reinterpret_cast<int (*)(long)>(get("QELT_C_statusSnd"));
    auto update = reinterpret_cast<void (*)()>(get("QELT_C_update"));
    auto createQ = reinterpret_cast<long (*)()>(get("QELT_C_createQ"));
    auto addToQ = reinterpret_cast<int (*)(long, char*, void*)>(get("QELT_C_addToQ"));
    auto playQ = reinterpret_cast<int (*)(long)>(get("QELT_C_playQ"));
    auto shutdown = reinterpret_cast<int (*)()>(get("QELT_C_shutdown"));

    EXPECT_EQ(setParam(14, 16, -1), 1);
    EXPECT_EQ(setParam(15, 2, -1), 1);
    ASSERT_EQ(init(0x10F, 1000000), 0x10Fu);
    testsupport::QtbSound tone;
    tone.name = "TONE";
    tone.data = testsupport::Pcm16(testsupport::Level(8000, 2205));
    testsupport::QtbSound song;
    song.name = "SONG";
    song.kind = 1;
    // A sequence with pan or pitch is refused by the reader, so both fields are set to zero.
    song.pan = 0;
    song.rateCode = 0;
    song.tempo = 100;
    song.data = quelto::WriteSmf(480, 500000, {{0, 0x90, 60, 100}, {240, 0x80, 60, 0}}, 480);  // half a second
    std::string path = dir.Write("mix.qtb", testsupport::BuildQtb({tone, song})).string();
    void* file = read(path.data());
    ASSERT_NE(file, nullptr);
    char toneName[] = "TONE";
    char songName[] = "SONG";
    const long sample = play(toneName, file);
    const long sequence = play(songName, file);
    const long queue = createQ();
    ASSERT_NE(sample, 0);
    ASSERT_NE(sequence, 0);
    ASSERT_NE(queue, 0);
    EXPECT_EQ(addToQ(queue, toneName, file), 1);
    EXPECT_EQ(addToQ(queue, toneName, file), 1);
    EXPECT_EQ(playQ(queue), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // playQ doubles as a poll: it returns 1 while the queue is playing and 0 once it has run dry.
    // It is reached only after the sample and the sequence have both ended.
    while ((status(sample) != QELT_STATUS_FREE || status(sequence) != QELT_STATUS_FREE || playQ(queue) != 0) &&
           std::chrono::steady_clock::now() < deadline) {
        update();
        std::this_thread::yield();
    }
    EXPECT_EQ(status(sample), QELT_STATUS_FREE);
    EXPECT_EQ(status(sequence), QELT_STATUS_FREE);
    EXPECT_EQ(playQ(queue), 0);  // run dry and given back
    EXPECT_EQ(shutdown(), 1);
    EXPECT_EQ(shutdown(), 0);
    // Unloading comes after shutdown because no thread may still be running the library's code
    // when it is unmapped.
    dlclose(library);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    const std::string raw = dir.Read("device.raw");
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        // A value counts once however many sounds are mixed into it. The floor below is 2205
        // frames x 2 channels x 3 = 13230 values.
        loud += v != 0;
    }
    EXPECT_GT(loud, 2205u * 2 * 3);  // the sample, the two queued ones and the sequence
}

}  // namespace
}  // namespace quelto::testing
