// A headless flight heard through the sound library: what was mixed is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "flight/flight_sound.h"
#include "gamesound/sound_entries.h"
#include "gamesound/flight_sound.h"
#include "gamesound/tests/sound_fixture.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/flight_sound_render.h"

namespace {

// The root mean square of the left channel from a to b seconds.
double HeardRms(const FlightSoundTrack& t, double a, double b) {
    const size_t from = static_cast<size_t>(a * t.rate), to = static_cast<size_t>(b * t.rate);
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i < t.stereo.size(); ++i, ++n) sum += double(t.stereo[2 * i]) * t.stereo[2 * i];
    return n ? std::sqrt(sum / n) : 0;
}

TEST(FlightSoundHeard, EngineGunsLevelsAndNoGaps) {
    testsupport::CoreSandbox sandbox;
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    g_User.SetSoundMode(2);
    g_User.SetEffectsVolume(100);
    g_User.SetAudibleDistance(500);
    FlightSoundScript script;
    script.soundDir = SKYREN_BINARY_DIR "/data/sound";
    const FlightSoundTrack t = RenderHeadlessFlightSound(script);
    ASSERT_EQ(t.error, "");
    ASSERT_GE(t.stereo.size(), static_cast<size_t>(2 * 12 * t.rate));

    // The engine's rate rises with the throttle lever.
    const int32_t idle = t.enginePitch[2 * 60], cruise = t.enginePitch[5 * 60], full = t.enginePitch[7 * 60];
    EXPECT_GT(idle, 0);
    EXPECT_LT(idle, cruise);
    EXPECT_LT(cruise, full);
    EXPECT_GT(HeardRms(t, 6.5, 7.9), HeardRms(t, 1, 2.9));  // and it is louder

    // The guns are heard while the trigger is held, and not after.
    const double before = HeardRms(t, 6.5, 7.9), firing = HeardRms(t, 8.2, 9.4), after = HeardRms(t, 10, 11.5);
    EXPECT_GT(firing, 1.3 * before);
    EXPECT_LT(after, 1.15 * before);

    // Nothing clips, and no 50 ms passes in silence while the engine runs.
    int16_t peak = 0;
    for (int16_t v : t.stereo) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(int(v))));
    EXPECT_LT(peak, 32767);
    for (double s = 0.2; s + 0.05 < 12; s += 0.05) ASSERT_GT(HeardRms(t, s, s + 0.05), 100) << "silent at " << s << " s";
    RecordProperty("rms_idle", static_cast<int>(HeardRms(t, 1, 2.9)));
}

}  // namespace

// A film's sound events 1..11 name their entries; the flight's and the commands' sounds
// that a film keeps carry the numbers whose entries play the same sound.
TEST(FilmSoundEvents, NumbersAndEntries) {
    const FilmSoundEntryFn entries[12] = {nullptr,          SRS_PlayFlapMotor, SRS_PlayEngineWarning, SRS_PlayBWH3,
                                          SRS_PlayBWH1,     SRS_PlayBAI1,      SRS_PlayBAI3,          SRS_PlayStallWarning,
                                          SRS_PlayBLD1,     SRS_PlayBLD2,      SRS_PlayBWH2,          SRS_PlayBBAY};
    for (int e = 0; e < 12; ++e) EXPECT_EQ(FilmSoundEntry(e), entries[e]) << e;
    EXPECT_EQ(FilmSoundEntry(-1), nullptr);
    EXPECT_EQ(FilmSoundEntry(12), nullptr);
    struct Case {
        FlightSound sound;
        int event;
    } flight[] = {{FlightSound::FlapMotor, 1},    {FlightSound::EngineWarning, 2}, {FlightSound::BailOut, 5},
                  {FlightSound::StallWarning, 7}, {FlightSound::PersonLand1, 8},   {FlightSound::PersonLand2, 9},
                  {FlightSound::Guns, 0},         {FlightSound::Hit, 0}};
    for (const Case& c : flight) EXPECT_EQ(FilmSoundEventOf(c.sound), c.event) << c.event;
    EXPECT_EQ(FilmSoundEventOf(CommandSound::BayDoors, 0), 11);
    EXPECT_EQ(FilmSoundEventOf(CommandSound::BombWhistle, 1), 4);
    EXPECT_EQ(FilmSoundEventOf(CommandSound::BombWhistle, 2), 10);
    EXPECT_EQ(FilmSoundEventOf(CommandSound::BombWhistle, 3), 3);
    EXPECT_EQ(FilmSoundEventOf(CommandSound::GearGrind, 0), 0);
}

namespace {

class CommandSoundTest : public gamesound_test::SoundTest {};

}  // namespace

// A vehicle's refused gear shift grinds its gears (the vehicle's own sound), not the
// aircraft's gear lock.
TEST_F(CommandSoundTest, ARefusedGearShiftGrindsTheGears) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    ASSERT_EQ(g_Sound.Init(0), 1);
    CopyAuthoredSounds();
    constexpr int kJeep = 9;
    ASSERT_EQ(g_Sound.InitFlight(kJeep, 1, 0), 1);
    ASSERT_TRUE(g_Sound.SampleEnabled(6));
    PlayCommandSound(CommandSound::GearGrind, 0);
    EXPECT_EQ(g_Sound.SampleIsPlaying(6), 1);
    EXPECT_EQ(g_Sound.SampleIsPlaying(9), 0);
}
