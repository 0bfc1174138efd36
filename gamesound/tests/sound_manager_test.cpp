/*
 * Checks the sound manager itself: how the library's answer to a start decides the result, how
 * files, samples and instances are replaced and released, and how voice packets and the sound card
 * check behave. The SoundTest cases start g_Sound over the fixture's manual clock, and the fixture
 * shuts it down after each one. The voice message and card tests need no started library; they
 * install their own callbacks in global places and take them out again at the end.
 */
#include <cstring>

#include "gamesound/sound_card.h"
#include "sound_fixture.h"

using namespace gamesound_test;

namespace {

// One start of the front end: the speech setting and the library's answer go in, and the mask
// asked for, the outcome and the messages reported are compared.
struct InitCase {
    int speechMode;
    unsigned long fakeMask;  // 0: what the library gives
    unsigned long asked;
    int result;
    int mode;
    int voice;  // -1: as it was (a start that fails leaves the flag alone)
    std::vector<int> reports;
};

class InitTest : public SoundTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitTest, MasksDecideTheStart) {
    const InitCase& c = GetParam();
    g_User.SetSpeechMode(c.speechMode);
    // Set after SetUp, which clears it, and before Init, which calls the link that reads it.
    FakeMask() = c.fakeMask;
    EXPECT_EQ(g_Sound.Init(1), c.result);
    EXPECT_EQ(AskedMask(), c.asked);
    EXPECT_EQ(g_Sound.Mode(), c.mode);
    if (c.voice >= 0) { EXPECT_EQ(g_Sound.IsVoiceEnabled(), c.voice); }
    EXPECT_EQ(Reports(), c.reports);
    // A failed start is remembered in the user settings: the crashed flag goes up and the sound
    // mode drops from 2 to 0.
    EXPECT_EQ(g_User.GetSoundCrashed(), c.result ? 0 : 1);
    EXPECT_EQ(g_User.GetSoundMode(), c.result ? 2 : 0);
}

// Speech adds 0x50 to the 0x2F asked for. An answer of 0x2B lacks only 0x04 and the start still
// succeeds. 0x0B lacks 0x20 as well, and 0x2D lacks 0x02; either of these ends the start with mode
// 3 and report 5243. An answer without the 0x50 bits costs only the voice, with report 6155.
INSTANTIATE_TEST_SUITE_P(
    Masks, InitTest,
    ::testing::Values(InitCase{0, 0, 0x2F, 1, 1, 1, {}},                 // full success
                      InitCase{1, 0, 0x7F, 1, 1, 1, {}},                 // voice too
                      InitCase{1, 0x2F, 0x7F, 1, 1, -1, {6155}},          // voice parts missing
                      // MIDI alone missing: the voice parts were not asked for and their
                      // bits are not there, so the voice flag is left as it was
                      InitCase{0, 0x2B, 0x2F, 1, 1, -1, {}},
                      InitCase{0, 0x0B, 0x2F, 0, 3, -1, {5243}},          // no music engine
                      InitCase{0, 0x2D, 0x2F, 0, 3, -1, {5243}}));        // no streams

TEST_F(SoundTest, CacheSizeComesFromTheFirstStart) {
    ASSERT_EQ(g_Sound.Init(1), 1);
    EXPECT_EQ(AskedCache(), 1250000u);
    // Cleared so that a cache size passed during the switch would show. Mode 2 below proves that
    // the switch did take place.
    AskedCache() = 0;
    ASSERT_EQ(g_Sound.Init(0), 1);
    EXPECT_EQ(AskedCache(), 0u);  // a switch keeps the first start's cache
    EXPECT_EQ(g_Sound.Mode(), 2);
    // After a shutdown the next Init counts as a first start again, now for flights, and so asks
    // for the smaller cache.
    g_Sound.Shutdown();
    ASSERT_EQ(g_Sound.Init(0), 1);
    EXPECT_EQ(AskedCache(), 750000u);
}

TEST_F(SoundTest, InitInTheSameModeDoesNothing) {
    ASSERT_EQ(g_Sound.Init(0), 1);
    AskedMask() = 0;
    // Used as a marker: a start that succeeds leaves this flag at 0, so finding 1 afterwards
    // proves that Init returned early.
    g_User.SetSoundCrashed(1);
    EXPECT_EQ(g_Sound.Init(0), 1);
    EXPECT_EQ(AskedMask(), 0u);
    EXPECT_EQ(g_User.GetSoundCrashed(), 1);  // not even the setters ran
}

TEST_F(SoundTest, MusicStatesSilenceAndComeBack) {
    CopyAuthoredSounds();
    g_User.SetMusicVolume(40);
    g_Sound.SetMusicState(5);  // before the bank: only saved
    EXPECT_EQ(g_Sound.SavedMusicState(), 5);
    ASSERT_EQ(g_Sound.Init(1), 1);
    ASSERT_TRUE(g_Sound.MusicLoaded());
    g_Sound.SetMusicState(3);
    EXPECT_EQ(g_Sound.SavedMusicState(), 3);
    // The negative states are commands, not music: -2 puts parameter 9 at 127 and -1 puts it back
    // to the music volume of 40. Neither replaces the saved state 3.
    g_Sound.SetMusicState(-2);
    EXPECT_EQ(QELT_getParam(9, -1L), 127u);
    EXPECT_EQ(g_Sound.SavedMusicState(), 3);
    g_Sound.SetMusicState(-1);
    EXPECT_EQ(QELT_getParam(9, -1L), 40u);
    EXPECT_EQ(g_Sound.SavedMusicState(), 3);
}

TEST_F(SoundTest, FiftyFilesAtOnceAndUnloadingMakesRoom) {
    ASSERT_EQ(g_Sound.Init(0), 1);
    std::vector<std::string> paths;
    for (int i = 0; i < 51; ++i) paths.push_back(WriteSound("f" + std::to_string(i) + ".qtb", {Tone("SND1", 100)}));
    for (int i = 0; i < 50; ++i) ASSERT_EQ(g_Sound.LoadSoundFile(paths[static_cast<size_t>(i)]), 1) << i;
    // The fifty-first file is refused while kMaxFiles are loaded, and the same path is accepted
    // once one has been unloaded.
    EXPECT_EQ(g_Sound.LoadSoundFile(paths[50]), 0);
    ASSERT_EQ(g_Sound.UnloadSoundFile(paths[0]), 1);
    EXPECT_EQ(g_Sound.LoadSoundFile(paths[50]), 1);
    // The first path is already unloaded here, so the count of 0 also shows that unloading it
    // twice does not take the count below zero.
    for (const auto& p : paths) g_Sound.UnloadSoundFile(p);
    EXPECT_EQ(g_Sound.FileCount(), 0);
}

TEST_F(SoundTest, ReloadingAPathFreesTheEarlierLoad) {
    ASSERT_EQ(g_Sound.Init(0), 1);
    const std::string path = WriteSound("test.qtb", {Tone("TEST", 100)});
    // Taken after Init and before the first load, so that any block left by either load shows as a
    // difference at the end.
    const size_t blocks = quelto::memTblCount();
    ASSERT_EQ(g_Sound.LoadSoundFile(path), 1);
    ASSERT_EQ(g_Sound.LoadSample(path, "TEST", 0, -1, -1, 64), 1);
    ASSERT_EQ(g_Sound.LoadSoundFile(path), 1);
    EXPECT_EQ(g_Sound.FileCount(), 1);
    EXPECT_EQ(g_Sound.Sample(0), nullptr);  // the earlier load's samples went with it
    ASSERT_EQ(g_Sound.UnloadSoundFile(path), 1);
    EXPECT_EQ(quelto::memTblCount(), blocks);  // nothing of either load is left in the library
}

TEST_F(SoundTest, ASampleReplacedAtAnIndexBelongsToItsNewFile) {
    ASSERT_EQ(g_Sound.Init(0), 1);
    const std::string a = WriteSound("a.qtb", {Tone("AAAA", 100)});
    const std::string b = WriteSound("b.qtb", {Tone("BBBB", 200)});
    ASSERT_EQ(g_Sound.LoadSoundFile(a), 1);
    ASSERT_EQ(g_Sound.LoadSoundFile(b), 1);
    ASSERT_EQ(g_Sound.LoadSample(a, "AAAA", 3, -1, -1, 64), 1);
    // Index 3 now moves from file a to file b. If it stayed listed under a, unloading a below
    // would delete the sample that came from b.
    ASSERT_EQ(g_Sound.LoadSample(b, "BBBB", 3, -1, -1, 64), 1);
    ASSERT_EQ(g_Sound.CreateInstance(3, 7, -1, -1, -1), 7);
    // Filling slot 7 a second time must replace the instance and answer the slot number again.
    ASSERT_EQ(g_Sound.CreateInstance(3, 7, 50, -1, -1), 7);
    ASSERT_EQ(g_Sound.UnloadSoundFile(a), 1);
    ASSERT_NE(g_Sound.Sample(3), nullptr);
    EXPECT_EQ(g_Sound.Sample(3)->GetName(), "BBBB");
    g_Sound.UnloadSoundFile(b);
}

TEST_F(SoundTest, SampleRecordEdges) {
    ASSERT_EQ(g_Sound.Init(0), 1);
    testsupport::QtbSound s = Tone("AAAA", 11025);  // 22050 bytes
    s.rateCode = 3;                                  // 11025 Hz
    s.volume = 90;
    s.pan = 20;
    const std::string a = WriteSound("a.qtb", {s});
    void* file = QELT_readQTB(const_cast<char*>(a.c_str()));
    ASSERT_NE(file, nullptr);
    CSample x;
    // A volume of 255 and a pitch of -1 mean the file's own values, 90 and 11025. A pan of 64 is
    // valid and wins over the file's 20. The 22050 bytes are 11025 frames of 16 bits, one second
    // at this rate, which gives a duration of 120.
    ASSERT_EQ(x.Create("AAAA", file, 255, -1, 64), 1);
    EXPECT_EQ(x.GetVolume(), 90);
    EXPECT_EQ(x.GetPitch(), 11025);
    EXPECT_EQ(x.GetPan(), 64);
    EXPECT_EQ(x.GetDuration(), 120);
    // 44100 is the highest pitch accepted, as 44101 below falls back to the file's 11025. A pan of
    // 200 is out of range, so the file's 20 is used.
    ASSERT_EQ(x.Create("AAAA", file, 10, 44100, 200), 1);
    EXPECT_EQ(x.GetPitch(), 44100);
    EXPECT_EQ(x.GetPan(), 20);
    ASSERT_EQ(x.Create("AAAA", file, 10, 44101, 1), 1);
    EXPECT_EQ(x.GetPitch(), 11025);
    x.SetPitch(0);
    EXPECT_EQ(x.GetDuration(), 0);  // a rate of 0 has no length
    EXPECT_EQ(x.Create("NONE", file, 10, 10, 10), 0);
    QELT_freeQTB(file);
    CSoundSeries series;
    series.Reset("TEST___x.QTB", 3);
    // The volume is kept in one byte: 300 becomes 300 - 256 = 44, and -1 becomes 255, the value
    // that makes Create use the file's own volume.
    series.Add("ABCD", 12, 300);
    series.Add("EFGH", 13, -1);
    EXPECT_EQ(series.GetSampleVolume(0), 44);
    EXPECT_EQ(series.GetSampleVolume(1), 255);
    EXPECT_EQ(series.GetCount(), 2);
}

// The voice packets: a flag sequence leaves the speech marker as the flags say.
TEST_F(SoundTest, VoiceFlagSequences) {
    ASSERT_EQ(g_Sound.Init(1), 1);
    const unsigned char data[8] = {};
    // ReceiveVoicePacket frees what it is given, so each call needs a new copy. Flag 1 starts a
    // speech, 2 continues it and 4 ends it; without a start, neither 2 nor 4 may raise the marker.
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(2, 0, 8, data));  // continue without a start
    EXPECT_EQ(g_Sound.IsSpeechActive(), 0);
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(4, 0, 8, data));
    EXPECT_EQ(g_Sound.IsSpeechActive(), 0);
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(1, 0, 8, data));
    EXPECT_EQ(g_Sound.IsSpeechActive(), 1);  // outside a flight: a count of packets
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(2, 0, 8, data));
    EXPECT_EQ(g_Sound.IsSpeechActive(), 2);
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(4, 0, 8, data));
    EXPECT_EQ(g_Sound.IsSpeechActive(), 0);
    g_Sound.MuteVoice();
    // While muted, even a start packet leaves the marker at 0.
    g_Sound.ReceiveVoicePacket(CopyVoicePacket(1, 0, 8, data));
    EXPECT_EQ(g_Sound.IsSpeechActive(), 0);
    g_Sound.UnmuteVoice();
}

TEST(VoiceMessage, ThreeHundredBytesGoOutAsThreeHundredAndFive) {
    std::vector<unsigned char> data(300, 7);
    SpeechPacket p{};
    p.data = data.data();
    p.dataLength = 300;
    p.flags = 1;
    p.channel = 3;
    unsigned char out[4096];
    // Five header bytes come before the data: a space, the flags, the channel and the length in
    // two parts. The length is split at 128 and not at 256: 2 * 128 + 44 = 300.
    ASSERT_EQ(BuildHeadToHeadVoiceMessage(p, out, 4096), 305);
    EXPECT_EQ(out[0], ' ');
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 2);
    EXPECT_EQ(out[4], 44);
    // With its header this would take 4092 + 5 = 4097 bytes, one more than the buffer holds, and
    // the answer is 0 instead of a shortened message.
    p.dataLength = 4092;
    std::vector<unsigned char> big(4092);
    p.data = big.data();
    EXPECT_EQ(BuildHeadToHeadVoiceMessage(p, out, 4096), 0);  // more than a message carries
}

std::vector<int>& QueuedLengths() {
    static std::vector<int> v;
    return v;
}

TEST(VoiceMessage, ALengthBeyondTheReceivedBytesIsDropped) {
    GameSoundLinks links;
    links.queueVoicePacket = [](const SpeechPacket* p) { QueuedLengths().push_back(p->dataLength); };
    SetGameSoundLinks(links);
    QueuedLengths().clear();
    // Of the 20 bytes 5 are header, so 15 can be data, which is just what the last header byte
    // claims.
    unsigned char m[20] = {' ', 1, 0, 0, 15};
    SRS_ReceiveVoiceMessage(m, 20);  // 15 data bytes of 15 received
    m[4] = 16;
    SRS_ReceiveVoiceMessage(m, 20);  // 16 claimed, 15 received
    // The claimed length is now 100 * 128 + 16 = 12816, far beyond the bytes received. The call
    // after it passes 3 bytes, less than a header. Only the first message may reach the queue.
    m[3] = 100;
    SRS_ReceiveVoiceMessage(m, 20);
    SRS_ReceiveVoiceMessage(m, 3);
    EXPECT_EQ(QueuedLengths(), std::vector<int>{15});
    SetGameSoundLinks({});
}

// ---- the sound card check ----

struct CardCase {
    std::vector<std::vector<SoundDevice>> entries;  // the devices at each entry of the room
    std::vector<int> warnings;                      // warnings shown at each entry
    std::string card;                               // "Card" at the end
};

class CardTest : public ::testing::TestWithParam<CardCase> {
protected:
    testsupport::CoreSandbox sandbox_;
};

std::vector<SoundDevice>& CardDevices() {
    static std::vector<SoundDevice> d;
    return d;
}
int& CardWarnings() {
    static int n = 0;
    return n;
}

TEST_P(CardTest, WarnsOncePerChangeOfDevice) {
    SetSoundDeviceEnumerator([](std::vector<SoundDevice>* out) {
        *out = CardDevices();
        return true;
    });
    SetSoundCardWarning([](int id) {
        EXPECT_EQ(id, 6213);
        ++CardWarnings();
    });
    const CardCase& c = GetParam();
    for (size_t i = 0; i < c.entries.size(); ++i) {
        CardDevices() = c.entries[i];
        // Reset for each entry, so the count covers one check only and a repeated warning cannot
        // hide in a total.
        CardWarnings() = 0;
        CheckSoundCard();
        EXPECT_EQ(CardWarnings(), c.warnings[i]) << "entry " << i;
    }
    EXPECT_EQ(testsupport::Profile("Sound", "Card"), c.card);
    SetSoundDeviceEnumerator(nullptr);
    SetSoundCardWarning(nullptr);
}

const SoundDevice kPrimary{"Primary Sound Driver", ""};
const SoundDevice kAwe{"Creative AWE64", "awe64.sys"};
const SoundDevice kAweLower{"Creative awe64", "awe64.sys"};
const SoundDevice kOther{"HDA Intel PCH", "snd_hda"};

// The primary driver is passed over, and alone it leaves the name empty. The same card seen twice
// warns once, but coming back to it after another card warns again. The lower-case name is stored
// without a warning, so letter case matters.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardTest,
    ::testing::Values(CardCase{{{kPrimary, kAwe}, {kPrimary, kAwe}}, {1, 0}, "Creative AWE64"},
                      CardCase{{{kAweLower}}, {0}, "Creative awe64"},
                      CardCase{{{kAwe}, {kOther}, {kAwe}}, {1, 0, 1}, "Creative AWE64"},
                      CardCase{{{kPrimary}}, {0}, ""}));

}  // namespace
