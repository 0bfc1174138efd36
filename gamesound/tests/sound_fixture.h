// The sound manager over the manual-clock back end, in a core sandbox whose sound folder
// holds the authored sound files (or a test's own).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "gamesound/flight_sound.h"
#include "gamesound/sound_entries.h"
#include "platform/audio/driver.h"
#include "sound/library.h"
#include "sound/quelto.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/qtb_writer.h"

namespace gamesound_test {

// The links are plain function pointers, so their lambdas cannot capture the fixture and write to
// statics like this one instead.
inline std::vector<int>& Reports() {
    static std::vector<int> r;
    return r;
}
inline unsigned long& FakeMask() {
    static unsigned long m = 0;
    return m;
}
inline unsigned long& AskedMask() {
    static unsigned long m = 0;
    return m;
}
inline unsigned long& AskedCache() {
    static unsigned long m = 0;
    return m;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before a test calls Init, so the library opens on this back end and not on a
        // real device.
        audio::UseBackend(&clock_);
        quelto::g_lib.digFreq = 22050;
        Reports().clear();
        // g_User is global and outlives a test, so each setting the sound code depends on is
        // written again here.
        g_User.SetSoundMode(2);
        g_User.SetZamtorMode(2);
        g_User.SetEffectsVolume(63);
        g_User.SetMusicVolume(6);
        g_User.SetAudibleDistance(500);
        g_User.SetSpeechMode(0);
        FakeMask() = 0;
        GameSoundLinks links;
        links.reportError = [](int id) { Reports().push_back(id); };
        links.startLibrary = [](unsigned long flags, unsigned long cache) {
            AskedMask() = flags;
            AskedCache() = cache;
            // The 0x50 bits are held back from the library and then added to its answer as if
            // granted. Asked for 0x7F, the library sees 0x2F, and the manager gets 0x2F | 0x50 =
            // 0x7F. A nonzero FakeMask() replaces only the answer; the library has still been
            // started.
            const unsigned long got = QELT_init(flags & ~0x50ul, cache);  // no capture device here
            return FakeMask() ? FakeMask() : (got | (flags & 0x50ul));
        };
        SetGameSoundLinks(links);
        std::filesystem::create_directories(std::filesystem::path(sandbox_.ProgramHost()) / "SOUND");
        soundDir_ = (std::filesystem::path(sandbox_.ProgramHost()) / "SOUND").string();
        ASSERT_EQ(g_System.InitDirectories(), 1);
    }
    void TearDown() override {
        // Files and library go while the manual clock is still installed. The back end is cleared
        // last, because clock_ is a member and is destroyed after this method.
        g_Sound.UnloadFiles();
        g_Sound.Shutdown();
        g_Sound.SetSources({});
        SetGameSoundLinks({});
        audio::UseBackend(nullptr);
    }
    // The authored sound files copied into the sandbox's sound folder.
    void CopyAuthoredSounds() {
        for (const auto& e : std::filesystem::directory_iterator(SKYREN_BINARY_DIR "/data/sound")) {
            // Overwriting lets a test call this after writing a file of the same name.
            std::filesystem::copy_file(e.path(), std::filesystem::path(soundDir_) / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::string WriteSound(const std::string& file, const std::vector<testsupport::QtbSound>& sounds) {
        const auto path = std::filesystem::path(soundDir_) / file;
        const std::string bytes = testsupport::BuildQtb(sounds);
        FILE* f = std::fopen(path.string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path.string();
    }
    // A one-second tone at 11025 Hz unless told otherwise. Bit 0x80 of the priority byte marks a
    // loop, so a looping tone gets 228 and a one-shot 100.
    static testsupport::QtbSound Tone(const std::string& name, size_t frames = 11025, bool loop = true) {
        testsupport::QtbSound s;
        s.name = name;
        s.priority = static_cast<uint8_t>((loop ? 0x80 : 0) | 100);
        s.data = testsupport::Pcm16(testsupport::Level(1000, frames));
        return s;
    }

    testsupport::CoreSandbox sandbox_;
    audio::ManualClockBackend clock_;
    std::string soundDir_;
};

}  // namespace gamesound_test
