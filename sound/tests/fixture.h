// A started library over the manual clock, with a temporary folder for QTB files and the
// library's log words captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "testsupport/qtb_writer.h"
#include "testsupport/temp_dir.h"

namespace quelto::testing {

// A static inside an inline function is one object for the whole test program, so every file that
// includes this header shares the same log.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline bool Logged(const std::string& text) {
    for (const auto& line : Log()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Tests call Start themselves, after setting anything that must be in place first. TearDown then
// shuts the library down and checks that no memTbl entries or extra locked blocks are left.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        SetLogSink([](const std::string& text) { Log().push_back(text); });
        audio::UseBackend(&clock_);
        // TearDown compares against this count rather than against zero, so blocks held before the
        // test are not blamed on it.
        lockedAtStart_ = audio::LockedBlocksOutstanding();
    }
    void TearDown() override {
        // Shutdown comes before the checks, which count what is left after it, and before the
        // backend is taken away, as clock_ dies with the fixture.
        QELT_shutdown();
        EXPECT_EQ(memTblCount(), 0u);
        EXPECT_EQ(audio::LockedBlocksOutstanding(), lockedAtStart_);
        audio::UseBackend(nullptr);
        SetLogSink(nullptr);
    }

    // Starts digital sound and streams at 22050 Hz, 16-bit stereo.
    unsigned long Start(uint32_t budget = 0, unsigned long flags = QELT_DIGITAL | QELT_STREAMS | QELT_ACM) {
        // The format has to be set before QELT_init, which opens the output with it.
        SetFormat(22050, 16, 2);
        return QELT_init(flags, budget);
    }
    void SetFormat(int rate, int bits, int channels) {
        g_lib.digFreq = rate;
        g_lib.digBits = bits;
        g_lib.digChannels = channels;
    }
    void* Load(const std::vector<testsupport::QtbSound>& sounds, const std::string& file = "a.qtb") {
        const auto path = dir_.Write(file, testsupport::BuildQtb(sounds));
        std::string p = path.string();
        return QELT_readQTB(p.data());
    }
    std::string Path(const std::string& file) const { return (dir_.path() / file).string(); }
    long Play(const char* name, void* file = nullptr) { return QELT_play(const_cast<char*>(name), file); }
    int StatusOf(const char* name, void* file = nullptr) { return QELT_status(const_cast<char*>(name), file); }
    int StopName(const char* name, void* file = nullptr) { return QELT_stop(const_cast<char*>(name), file); }

    // The left channel of the next frames of output.
    std::vector<int16_t> Left(uint32_t frames) {
        const auto pcm = clock_.StepPcm16(frames);
        std::vector<int16_t> left;
        // Samples are interleaved left, right, so every second one is taken: 100 stereo frames
        // arrive as 200 values and leave as 100.
        for (std::size_t i = 0; i < pcm.size(); i += 2) {
            left.push_back(pcm[i]);
        }
        return left;
    }

    // The default priority of 100 leaves bit 0x80 clear, so the sound plays once and does not
    // loop.
    static testsupport::QtbSound Sample(const std::string& name, const std::vector<int16_t>& mono,
                                        uint8_t priority = 100) {
        testsupport::QtbSound s;
        s.name = name;
        s.priority = priority;
        s.data = testsupport::Pcm16(mono);
        return s;
    }

    audio::ManualClockBackend clock_;
    testsupport::TempDir dir_;
    std::size_t lockedAtStart_ = 0;
};

}  // namespace quelto::testing
