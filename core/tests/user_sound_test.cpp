/*
 * Checks how the sound settings load from the profile's Sound section, what their setters write
 * back, and when a change reaches the music hooks. The fixture sets up a sandbox and hooks that
 * only count; a test then puts raw text in the profile if it needs any, calls Load() to read it
 * into a new g_User, and compares getters, g_effectsVolume and the stored text. The user object,
 * that volume and the counters are globals, so values must be in the profile before Load(), and
 * the counters restart in SetUp. Volume and distance limits belong to loading: the setters store
 * what they are given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/system.h"
#include "core/user.h"
#include "core/user_sound.h"
#include "platform/base/profile.h"
#include "testsupport/core_sandbox.h"

namespace {

using testsupport::CoreSandbox;

// The default text tells a missing key from a stored one, which lets a test prove that a call
// wrote nothing.
std::string SoundProfile(const std::string& key) {
    return GetPrivateProfileString("Sound", key, "<none>", kProfileFileName);
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
void PutSound(const std::string& key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString("Sound", key, value, kProfileFileName));
}

// What the sound manager was asked to do with the music.
int g_loads = 0;
int g_frees = 0;
int g_stops = 0;

class UserSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        CUser::MusicLink link;
        link.loadMusic = [] { ++g_loads; };
        link.freeMusic = [] { ++g_frees; };
        link.stopMusic = [] { ++g_stops; };
        CUser::SetMusicLink(link);
        // The counters are globals, so counts left by an earlier test must go before this one
        // starts.
        g_loads = g_frees = g_stops = 0;
        ASSERT_EQ(g_System.InitDirectories(), 1);
    }
    // An empty link keeps later tests in the same program from calling these counting hooks.
    void TearDown() override { CUser::SetMusicLink({}); }

    // Acts as a program start: the new object holds nothing from earlier setter calls, so what the
    // getters show afterwards comes from the profile or the defaults.
    void Load() {
        g_User = CUser();
        g_User.LoadSettings();
    }

    // As a member it exists before SetUp and outlives TearDown, so InitDirectories already works
    // inside the sandbox.
    CoreSandbox box;
};

TEST_F(UserSoundTest, EmptyProfileGivesEveryDefault) {
    Load();
    EXPECT_EQ(g_User.GetSoundMode(), 2);
    EXPECT_EQ(g_User.GetZamtorMode(), 2);
    EXPECT_EQ(g_User.GetSpeechMode(), 0);
    EXPECT_EQ(g_User.GetEffectsVolume(), 63);
    EXPECT_EQ(g_effectsVolume, 63);
    EXPECT_EQ(g_User.GetMusicVolume(), 6);
    EXPECT_EQ(g_User.GetAudibleDistance(), 500);
    EXPECT_EQ(g_User.GetSoundCrashed(), 0);
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_EQ(g_User.IsSoundEffectOn(i), 1) << kSoundEffectNames[i];
        EXPECT_EQ(g_User.GetSoundEffectVolume(i), 10) << kSoundEffectNames[i];
    }
    // Loading writes nothing of the sound section.
    EXPECT_EQ(box.ProfileText().find("[Sound]"), std::string::npos);
    // The counters only go up, so a zero sum means that none of the three hooks ran, although the
    // loaded Zamtor mode is 2.
    EXPECT_EQ(g_loads + g_frees + g_stops, 0);

    // Switching to per-effect mode shows the effects' own defaults: on, volume 10.
    EXPECT_TRUE(g_User.SetSoundMode(1));
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_EQ(g_User.IsSoundEffectOn(i), 1);
        EXPECT_EQ(g_User.GetSoundEffectVolume(i), 10);
    }
}

// With no SoundMode key the mode is 2, which reports every effect as on at volume 10. Mode 1 shows
// the stored 0 and 3 instead, without another load.
TEST_F(UserSoundTest, AllEffectsModeIgnoresTheEffectKeys) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        PutSound(kSoundEffectNames[i], "0");
        PutSound(std::string(kSoundEffectNames[i]) + "Volume", "3");
    }
    Load();
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_EQ(g_User.IsSoundEffectOn(i), 1);
        EXPECT_EQ(g_User.GetSoundEffectVolume(i), 10);
    }
    g_User.SetSoundMode(1);
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_EQ(g_User.IsSoundEffectOn(i), 0);
        EXPECT_EQ(g_User.GetSoundEffectVolume(i), 3);
    }
    g_User.SetSoundMode(0);
    for (int i = 0; i < kSoundEffectCount; ++i) {
        EXPECT_EQ(g_User.IsSoundEffectOn(i), 0);
        EXPECT_EQ(g_User.GetSoundEffectVolume(i), 3);  // the volume is the effect's own
    }
}

TEST_F(UserSoundTest, StoredValuesLoadByTheirRules) {
    // The read member is a plain function pointer, so the lambdas may capture nothing; they reach
    // the object through the global g_User.
    struct Case {
        const char* key;
        const char* stored;
        int (*read)();
        int want;
    };
    auto effects = [] { return int(g_User.GetEffectsVolume()); };
    auto music = [] { return int(g_User.GetMusicVolume()); };
    auto distance = [] { return g_User.GetAudibleDistance(); };
    // 65541 is 65536 + 5, so cutting it to 16 bits before limiting would give 5 instead of 127. A
    // negative volume becomes 0, but a negative distance becomes the maximum, 3000. SoundMode 7
    // loads unchanged.
    const Case cases[] = {
        {"EffectsVolume", "200", effects, 127},
        {"EffectsVolume", "-5", effects, 0},
        {"EffectsVolume", "127", effects, 127},
        {"EffectsVolume", "0", effects, 0},
        {"EffectsVolume", "65541", effects, 127},  // limited before it is held in 16 bits
        {"MusicVolume", "200", music, 127},
        {"MusicVolume", "-1", music, 0},
        {"MusicVolume", "64", music, 64},
        {"AudibleDistance", "5000", distance, 3000},
        {"AudibleDistance", "-1", distance, 3000},
        {"AudibleDistance", "3000", distance, 3000},
        {"AudibleDistance", "2999", distance, 2999},
        {"AudibleDistance", "0", distance, 0},
        {"SoundMode", "7", [] { return g_User.GetSoundMode(); }, 7},
        {"ZamtorMode", "0", [] { return g_User.GetZamtorMode(); }, 0},
        {"SpeechMode", "1", [] { return g_User.GetSpeechMode(); }, 1},
        {"Crashed", "1", [] { return g_User.GetSoundCrashed(); }, 1},
    };
    for (const Case& c : cases) {
        // Each row gets a profile holding only its own key, so no earlier row can affect the
        // result.
        std::filesystem::remove(box.WindowsHost() + "/SKYREN3D.INI");
        PutSound(c.key, c.stored);
        Load();
        EXPECT_EQ(c.read(), c.want) << c.key << "=" << c.stored;
        if (std::string(c.key) == "EffectsVolume") {
            EXPECT_EQ(g_effectsVolume, c.want);
        }
    }
}

TEST_F(UserSoundTest, SettersStoreAndWriteWithoutLimits) {
    Load();
    EXPECT_TRUE(g_User.SetEffectsVolume(200));
    EXPECT_EQ(g_User.GetEffectsVolume(), 200);
    EXPECT_EQ(g_effectsVolume, 200);
    EXPECT_EQ(SoundProfile("EffectsVolume"), "200");
    EXPECT_TRUE(g_User.SetAudibleDistance(-1));
    EXPECT_EQ(g_User.GetAudibleDistance(), -1);
    EXPECT_EQ(SoundProfile("AudibleDistance"), "-1");
    EXPECT_TRUE(g_User.SetSoundMode(0));
    EXPECT_TRUE(g_User.SetSpeechMode(1));
    // Effect 4 is stored under Flaps and effect 19 under BayDoors; the volume key is the effect's
    // name with Volume added.
    EXPECT_TRUE(g_User.SetSoundEffectVolume(4, 7));
    EXPECT_TRUE(g_User.DisableSoundEffect(19));
    EXPECT_EQ(SoundProfile("SoundMode"), "0");
    EXPECT_EQ(SoundProfile("SpeechMode"), "1");
    EXPECT_EQ(SoundProfile("FlapsVolume"), "7");
    EXPECT_EQ(SoundProfile("BayDoors"), "0");
    EXPECT_TRUE(g_User.EnableSoundEffect(19));
    EXPECT_EQ(SoundProfile("BayDoors"), "1");

    // The next start loads them, limiting the volume and the distance.
    g_User.DisableSoundEffect(0);
    Load();
    EXPECT_EQ(g_User.GetEffectsVolume(), 127);
    EXPECT_EQ(g_User.GetAudibleDistance(), 3000);
    EXPECT_EQ(g_User.GetSpeechMode(), 1);
    // The profile now holds mode 0, so mode 1 is set to see each effect's own switch.
    g_User.SetSoundMode(1);
    EXPECT_EQ(g_User.GetSoundEffectVolume(4), 7);
    EXPECT_EQ(g_User.IsSoundEffectOn(0), 0);
    EXPECT_EQ(g_User.IsSoundEffectOn(19), 1);
}

// Wind is effect 1. Effect 2 has no key and therefore stays on by default.
TEST_F(UserSoundTest, PerEffectModeFollowsTheEffectSwitch) {
    PutSound("SoundMode", "1");
    PutSound("Wind", "0");
    Load();
    EXPECT_EQ(g_User.IsSoundEffectOn(1), 0);
    EXPECT_EQ(g_User.IsSoundEffectOn(2), 1);
    g_User.EnableSoundEffect(1);
    EXPECT_EQ(g_User.IsSoundEffectOn(1), 1);
    EXPECT_EQ(SoundProfile("Wind"), "1");
}

TEST_F(UserSoundTest, EffectOutsideTheTwentyIsRefused) {
    Load();
    const std::string before = box.ProfileText();
    // Valid numbers run from 0 to 19, so -1 and 20 are the nearest ones outside. For these the
    // getters give 0 rather than a default, and the setters return false and leave the file
    // unchanged.
    for (int effect : {-1, 20, 1000}) {
        EXPECT_EQ(g_User.IsSoundEffectOn(effect), 0) << effect;
        EXPECT_EQ(g_User.GetSoundEffectVolume(effect), 0) << effect;
        EXPECT_FALSE(g_User.EnableSoundEffect(effect)) << effect;
        EXPECT_FALSE(g_User.DisableSoundEffect(effect)) << effect;
        EXPECT_FALSE(g_User.SetSoundEffectVolume(effect, 5)) << effect;
    }
    EXPECT_EQ(box.ProfileText(), before);
}

TEST_F(UserSoundTest, ZamtorModeLoadsAndFreesTheMusicOnChange) {
    Load();
    struct Case {
        int mode;
        const char* written;  // the key after the call
        int loads, frees;     // counts after the call
    };
    // The rows run in order on one object and the counts are running totals. Repeating mode 0 does
    // not free again, while going from 1 back to 2 does load again.
    const Case cases[] = {
        {2, "<none>", 0, 0},  // unchanged: nothing written, nothing loaded
        {0, "0", 0, 1},
        {0, "0", 0, 1},
        {2, "2", 1, 1},
        {1, "1", 1, 1},  // other values only store
        {2, "2", 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(g_User.SetZamtorMode(c.mode));
        EXPECT_EQ(g_User.GetZamtorMode(), c.mode);
        EXPECT_EQ(SoundProfile("ZamtorMode"), c.written) << c.mode;
        EXPECT_EQ(g_loads, c.loads) << c.mode;
        EXPECT_EQ(g_frees, c.frees) << c.mode;
    }
}

TEST_F(UserSoundTest, MusicVolumeZeroStopsTheMusic) {
    Load();
    EXPECT_TRUE(g_User.SetMusicVolume(40));
    EXPECT_EQ(g_stops, 0);
    EXPECT_TRUE(g_User.SetMusicVolume(0));
    EXPECT_EQ(g_stops, 1);
    EXPECT_EQ(g_User.GetMusicVolume(), 0);
    EXPECT_EQ(SoundProfile("MusicVolume"), "0");
    EXPECT_TRUE(g_User.SetMusicVolume(300));  // no limit on set
    EXPECT_EQ(g_User.GetMusicVolume(), 300);
}

// PutSound changes the file without going through g_User, and the getter follows without a reload,
// so the marker is not served from a held copy.
TEST_F(UserSoundTest, CrashedMarkerIsReadAtEveryCall) {
    Load();
    EXPECT_TRUE(g_User.SetSoundCrashed(1));
    EXPECT_EQ(SoundProfile("Crashed"), "1");
    EXPECT_EQ(g_User.GetSoundCrashed(), 1);
    PutSound("Crashed", "0");
    EXPECT_EQ(g_User.GetSoundCrashed(), 0);
}

TEST_F(UserSoundTest, FailedWritesAreReported) {
    Load();
    box.Write("blocked", "a file");
    // Set only after Load(), so the load works normally and the writes that follow fail.
    setenv("SKYREN_WINDOWS_DIR", (box.dir().str() + "/blocked/windows").c_str(), 1);
    EXPECT_FALSE(g_User.SetSoundMode(1));
    // The new mode is held even though writing it failed.
    EXPECT_EQ(g_User.GetSoundMode(), 1);
    EXPECT_FALSE(g_User.SetZamtorMode(0));
    EXPECT_EQ(g_frees, 1);  // the music is freed all the same
    EXPECT_FALSE(g_User.SetEffectsVolume(10));
    EXPECT_EQ(g_effectsVolume, 10);
    EXPECT_FALSE(g_User.SetSoundEffectVolume(2, 5));
    EXPECT_FALSE(g_User.EnableSoundEffect(2));
    EXPECT_FALSE(g_User.SetAudibleDistance(100));
    EXPECT_FALSE(g_User.SetSoundCrashed(1));
    // Unlike the other settings this one is read from the profile, where nothing could be stored,
    // so it stays 0.
    EXPECT_EQ(g_User.GetSoundCrashed(), 0);
}

}  // namespace
