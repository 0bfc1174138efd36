// The program's links of the game's sound: received head-to-head voice reaches the main
// frame's voice queue, voice goes into a film being recorded and plays back from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "films/film_format.h"
#include "films/film_recorder.h"
#include "frontend/game_sound_links.h"
#include "frontend/h2h_link.h"
#include "frontend/shell.h"
#include "gamesound/sound_manager.h"
#include "platform/base/files.h"
#include "platform/net/host_link.h"
#include "platform/net/loopback/loopback_links.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

// Sets up a main frame with the sound links installed and undoes the program-wide state after each
// test. The frame is created before the links are installed. The links, the film module and its
// message function live outside the fixture, so TearDown resets them or they would carry over into
// the next test.
struct SoundLinksFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    CMainFrame frame;
    void SetUp() override {
        ASSERT_TRUE(frame.Create("Skyrend III", std::make_unique<net::LoopbackHostLink>()));
        InstallGameSoundLinks();
    }
    void TearDown() override {
        SetGameSoundLinks({});
        reset_film_module();
        set_film_message_function({});
    }
};

}  // namespace

TEST_F(SoundLinksFixture, HeadToHeadVoiceReachesTheVoiceQueue) {
    struct Case {
        const char* what;
        int speechMode;
        // A space, the flags, the channel, a two-byte length with the high byte first, then the
        // data: 0x00 0x03 announces the 3 bytes "xyz". The explicit size 8 (5 + 3) is needed
        // because the zero byte would otherwise end the string after three characters.
        std::string message;
        size_t queued;
    } cases[] = {
        {"three bytes on channel 2", 1, std::string(" \x01\x02\x00\x03xyz", 8), 1},
        {"voice switched off", 0, std::string(" \x01\x02\x00\x03xyz", 8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one frame; a record left from the first would make the second, which
        // expects 0, fail.
        frame.VoiceQueue().clear();
        g_User.SetSpeechMode(c.speechMode);
        H2HDeliverVoice(c.message);
        ASSERT_EQ(frame.VoiceQueue().size(), c.queued);
        // With nothing queued there is no front record to look at.
        if (!c.queued) continue;
        const VoiceRecord& r = frame.VoiceQueue().front();
        // The message carries 0x01, so the mark is 0x10.
        EXPECT_EQ(r.flags, 0x11);  // the received mark added
        EXPECT_EQ(r.channel, 2);
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "xyz");
    }
}

TEST_F(SoundLinksFixture, VoiceGoesIntoTheFilmBeingRecorded) {
    const GameSoundLinks& l = SoundLinks();
    ASSERT_TRUE(l.filmRecording && l.recordFilmVoice && l.offlineFlight && l.headToHead);
    EXPECT_TRUE(l.offlineFlight());  // the program starts offline
    EXPECT_FALSE(l.headToHead());
    EXPECT_FALSE(l.filmRecording());
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    std::vector<std::string> lines;
    set_film_message_function([&lines](const std::string& line) { lines.push_back(line); });
    new_film_name();
    start_film_recording();
    ASSERT_TRUE(l.filmRecording()) << (lines.empty() ? "" : lines.back());
    const unsigned char data[] = {9, 8, 7};
    l.recordFilmVoice(0x11, 4, 3, data);
    // Copied while recording, so the path doesn't depend on what stopping does to g_Film.
    const std::string path = g_Film.path;
    stop_film_recording();
    std::FILE* f = std::fopen(platform::ToHostPath(path).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FilmHead head;
    ASSERT_TRUE(FilmReadHead(f, &head));
    auto r = std::make_unique<FilmRecord>();
    int voices = 0;
    // Records of other kinds are skipped, and the loop ends at the first failed read, the end of
    // the film included.
    while (FilmReadRecord(f, r.get(), -1, 0) != kFilmError) {
        if (r->kind != kFilmVoice) continue;
        ++voices;
        EXPECT_EQ(r->voice.flags, 0x11);
        EXPECT_EQ(r->voice.channel, 4);
        ASSERT_EQ(r->dataLength, 3);
        EXPECT_EQ(r->data[2], 7);
    }
    std::fclose(f);
    // Without this count a film holding no voice would pass, since the checks in the loop would
    // not run.
    EXPECT_EQ(voices, 1);
}
