// Capture through SDL's disk driver, which captures the bytes of a file and then silence.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/capture.h"

namespace audio {
namespace {

// Captures from a temporary file through a capture device and compares the callback's bytes with
// what was written. SetUp writes the file and points SDL at it through the environment; Capture
// opens the device with Collect as its callback, waits for enough bytes and closes it. Collect and
// the waiting test share a Captured under its mutex, and the test body reads it without the lock
// once the device is closed.
struct Captured {
    std::mutex mutex;
    std::condition_variable more;
    std::vector<uint8_t> bytes;
    std::vector<int> blocks;
    std::size_t wanted = 0;
};

void Collect(void* user, uint8_t* data, int bytes) {
    auto* c = static_cast<Captured*>(user);
    std::lock_guard lock(c->mutex);
    // Blocks that come after the target is met are dropped, but the one that crosses it is kept
    // whole: with 3001 bytes wanted, six blocks of 512 give 3072.
    if (c->bytes.size() < c->wanted) {
        c->bytes.insert(c->bytes.end(), data, data + bytes);
        c->blocks.push_back(bytes);
        c->more.notify_all();
    }
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/capture_test_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path_ = name;
        for (int i = 0; i < kFileBytes; ++i) {
            file_.push_back(static_cast<uint8_t>(i * 7 + 1));
        }
        ASSERT_EQ(write(fd, file_.data(), file_.size()), static_cast<ssize_t>(file_.size()));
        close(fd);
        // These must be set before SDL's audio subsystem starts, as its disk driver reads them
        // then. A delay of 0 removes its pause for each block.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIODELAY");
        std::remove(path_.c_str());
    }
    // Captures at least `bytes` bytes in this format.
    void Capture(const CaptureFormat& format, std::size_t bytes, Captured* captured) {
        // Set before the device opens: while it is 0, Collect keeps nothing.
        captured->wanted = bytes;
        const CaptureDevice device = OpenCaptureDevice(format, Collect, captured);
        ASSERT_NE(device, 0u) << SDL_GetError();
        ResumeCaptureDevice(device);
        {
            std::unique_lock lock(captured->mutex);
            // The condition is checked under the lock, so a notification sent before the wait is
            // not missed. A timeout falls through, and the test's size check reports it.
            captured->more.wait_for(lock, std::chrono::seconds(60),
                                    [&] { return captured->bytes.size() >= captured->wanted; });
        }
        PauseCaptureDevice(device);
        CloseCaptureDevice(device);
    }

    static constexpr int kFileBytes = 3000;
    std::string path_;
    std::vector<uint8_t> file_;
};

TEST_F(CaptureTest, BlocksOfTheAskedFramesComeInOrderThenTheFormatsSilence) {
    for (const int bits : {16, 8}) {
        SCOPED_TRACE(bits);
        CaptureFormat format;
        format.rate = 8000;
        format.bits = bits;
        format.channels = 1;
        format.frames = 256;
        const std::size_t block = 256u * bits / 8;
        Captured captured;
        // One byte more than the file forces some silence in: at 16 bits the sixth block holds the
        // last 440 file bytes and 72 of silence.
        Capture(format, kFileBytes + 1, &captured);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // the next round opens the file afresh
        ASSERT_GT(captured.bytes.size(), static_cast<std::size_t>(kFileBytes));
        for (const int b : captured.blocks) {
            EXPECT_EQ(b, static_cast<int>(block));
        }
        EXPECT_EQ(std::vector<uint8_t>(captured.bytes.begin(), captured.bytes.begin() + kFileBytes), file_);
        // Signed 16-bit data rests at zero, unsigned 8-bit data at its midpoint.
        const uint8_t silence = bits == 16 ? 0x00 : 0x80;
        for (std::size_t i = kFileBytes; i < captured.bytes.size(); ++i) {
            ASSERT_EQ(captured.bytes[i], silence) << "at " << i;
        }
    }
}

}  // namespace
}  // namespace audio
