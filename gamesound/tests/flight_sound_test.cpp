/*
 * Checks what the flight sound computes by driving g_Sound with made-up aircraft data and
 * comparing the volumes, pitches, pans and playing states of its instances with worked numbers. A
 * flight test puts sound files in the sandbox, calls InitFlight so that the samples are taken from
 * them, changes the shared aircraft view or plane list, and then calls an update method that reads
 * the change. The files must be there before InitFlight. The last two tests run without the
 * fixture: one measures the authored WAV data, the other compares sound classes with the plane
 * catalogue.
 */
#include <cmath>
#include <cstring>

#include "aircraft/aircraft_types.h"
#include "core/game_clock.h"
#include "sound_fixture.h"

using namespace gamesound_test;

namespace {

SoundAircraftView& View() {
    static SoundAircraftView v;
    return v;
}
std::vector<HeardPlane>& Planes() {
    static std::vector<HeardPlane> p;
    return p;
}

// Adds a manager started for flights to the base fixture, with sources that answer from View() and
// Planes(). Both are statics that outlive a test, so SetUp resets them before the sources are
// installed.
class FlightSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        std::string error;
        // The tests name aircraft by type number, so a catalogue that fails to load stops the test
        // here with the loader's own text.
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        View() = SoundAircraftView{};
        Planes().clear();
        FlightSoundSources s;
        // The lambda copies the view at each call, so a test changes View() and the next update
        // sees it without another SetSources.
        s.aircraft = [](SoundAircraftView* v) {
            *v = View();
            return true;
        };
        s.otherPlanes = [](std::vector<HeardPlane>* out) { *out = Planes(); };
        s.gunFireTick = [] { return 0u; };
        g_Sound.SetSources(s);
        ASSERT_EQ(g_Sound.Init(0), 1);
    }
    // The expected volumes are scaled by the current setting; the base fixture makes it 63, the
    // value behind the worked numbers in the tests below.
    int E() const { return g_User.GetEffectsVolume(); }
};

constexpr int kP51D = 2, kP38J = 8, kJu87 = 50, kBf109F = 6;

TEST_F(FlightSoundTest, SoundOffPreparesNothing) {
    CopyAuthoredSounds();
    g_User.SetSoundMode(0);
    // With sound off the call still answers 1, so the return value does not tell whether anything
    // can be heard; SampleEnabled does.
    EXPECT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    for (int i = 0; i < 62; ++i) EXPECT_FALSE(g_Sound.SampleEnabled(i)) << i;
    g_User.SetSoundMode(2);
}

TEST_F(FlightSoundTest, AuthoredFilesGiveEveryNamedSample) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1) << g_System.GetDir(kDirSounds);
    // Checked first and fatally, with the folder and file name in the message, so that a file that
    // is not found shows its path instead of a long run of failures from the loop.
    ASSERT_TRUE(g_Sound.SampleEnabled(0)) << g_System.GetDir(kDirSounds) << " " << g_Sound.FileName(7);
    // The list leaves out 13, which is checked on its own below, and 6, 39, 42, 57 and 58, about
    // which this test says nothing.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                  29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55,
                  56, 59, 60, 61}) {
        EXPECT_TRUE(g_Sound.SampleEnabled(i)) << i;
    }
    EXPECT_FALSE(g_Sound.SampleEnabled(13));  // the P-51D has no cannon
    EXPECT_NE(g_Sound.FileName(15).find("MERL___0.QTB"), std::string::npos);
    EXPECT_NE(g_Sound.FileName(14).find("50CAL__0.QTB"), std::string::npos);
    EXPECT_EQ(g_Sound.GetEngineRate(), 22050);
    EXPECT_EQ(g_Sound.EngineCount(), 1);
    g_Sound.UnloadFiles();
    EXPECT_EQ(g_Sound.FileCount(), 0);
}

TEST_F(FlightSoundTest, QualitySevenAsksForDigitFour) {
    // Only the digit 4 file exists, so sample 0 can be enabled only if quality 7 was turned into
    // that digit.
    WriteSound("WIND2__4.QTB", {Tone("WND1")});
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 7), 1);
    EXPECT_TRUE(g_Sound.SampleEnabled(0));
    EXPECT_NE(g_Sound.FileName(7).find("WIND2__4.QTB"), std::string::npos);
}

TEST_F(FlightSoundTest, EngineFileFallsBackInTheClassOrder) {
    // Class 1: MERL, ALISON, BENZ, INLINE; only BENZ and INLINE exist.
    WriteSound("BENZ___0.QTB", {Tone("BENZ"), Tone("BEHI"), Tone("BELO"), Tone("BEST", 1000, false), Tone("PSTP", 100, false)});
    // INLINE_0 is there as well, so finding BENZ___0 proves that the search stops at the first
    // file that exists and does not run on to the last name of the class.
    WriteSound("INLINE_0.QTB", {Tone("PENG")});
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    EXPECT_NE(g_Sound.FileName(15).find("BENZ___0.QTB"), std::string::npos);
    EXPECT_TRUE(g_Sound.SampleEnabled(1));
    EXPECT_TRUE(g_Sound.SampleEnabled(4));
}

TEST_F(FlightSoundTest, TwinEnginesPanAcrossTheField) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kP38J, 1, 0), 1);
    ASSERT_EQ(g_Sound.EngineCount(), 2);
    g_Sound.RunEngine(2, -1);
    // Both calls act on instance 5, so the second also proves that the pan is set again at each
    // run and does not keep the 96 of the first.
    EXPECT_EQ(g_Sound.Instance(5)->GetPan(), 96);
    g_Sound.RunEngine(1, -1);
    EXPECT_EQ(g_Sound.Instance(5)->GetPan(), 64);
    g_Sound.StopEngines();
}

TEST_F(FlightSoundTest, EngineMixFormulas) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    g_Sound.RunEngine(1, -1);
    const int e = E();
    struct Row {
        int throttle;
        int run, high, idle;  // -1: silent
    };
    // With the effects volume at 63, the run sound at throttle 200 gets (0.6 + 0.33) * 63 = 58.59,
    // cut to 58, and the high layer 47. At 100 the run sound gets 0.63 * 63, cut to 39. At 0 only
    // the 0.33 is left, which gives 20, and the idle layer gets 37.
    const Row rows[] = {
        {200, static_cast<int>((1.0 / 1.1 * 0.66 + 0.33) * e), static_cast<int>(0.75 * e), -1},
        {100, static_cast<int>((0.5 / 1.1 * 0.66 + 0.33) * e), -1, -1},
        {0, static_cast<int>(0.33 * e), -1, static_cast<int>(1.0 * e * 0.6)},
    };
    // Larger than any pitch the mix can give, so the first row passes the falling check and sets
    // the real starting point.
    int32_t lastPitch = 1 << 30;
    for (const Row& r : rows) {
        // The lever in the view and the argument are kept equal, as the mix is given the throttle
        // by both ways.
        View().throttleLever = r.throttle;
        g_Sound.MixEngine(r.throttle);
        EXPECT_EQ(g_Sound.Instance(5)->GetVolume(), r.run) << r.throttle;
        // A row with -1 skips the volume check; that such a layer is not playing is checked in
        // EngineLayersFollowTheThrottleARestartAndBoost.
        if (r.high >= 0) { EXPECT_EQ(g_Sound.Instance(9)->GetVolume(), r.high); }
        if (r.idle >= 0) { EXPECT_EQ(g_Sound.Instance(10)->GetVolume(), r.idle); }
        EXPECT_LT(g_Sound.AppliedEnginePitch(), lastPitch);  // revs fall with the throttle
        // After the last row this holds the pitch at throttle 0, which the check below expects to
        // be 22050 - 5512 = 16538.
        lastPitch = g_Sound.AppliedEnginePitch();
    }
    // At idle the run sound plays at three quarters of its rate less a twentieth.
    EXPECT_EQ(lastPitch, 22050 + static_cast<int16_t>(static_cast<int32_t>(-5512 * 1.0)));
    g_Sound.StopEngines();
}

TEST_F(FlightSoundTest, DiveAndSiren) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kJu87, 1, 0), 1);
    g_Sound.StartWind();
    ASSERT_TRUE(g_Sound.SampleEnabled(41));
    // The two speeds lie on either side of the point where the dive sound starts: it is silent at
    // w = 300 and already at the full effects volume at w = 351.
    g_Sound.UpdateWind(155 * 64);  // w = 300: silent
    EXPECT_EQ(g_Sound.InstanceIsPlaying(18), 0);
    g_Sound.UpdateWind(181 * 64);  // w = 351
    EXPECT_EQ(g_Sound.InstanceIsPlaying(18), 1);
    EXPECT_EQ(g_Sound.Instance(18)->GetVolume(), E());
    // The siren ramps up 4 a tick while the nose is down steeply, down 2 a tick after.
    View().pitch = -700;  // 2900 once reduced
    // Five ticks at 4 each bring the level to 20, and the volume is that percentage of the effects
    // volume: 20 * 63 / 100 = 12.6, cut to 12.
    for (int i = 0; i < 5; ++i) g_Sound.UpdateWind(181 * 64);
    EXPECT_EQ(g_Sound.SirenLevel(), 20);
    EXPECT_EQ(g_Sound.Instance(19)->GetVolume(), static_cast<int>(20 * E() / 100.0));
    View().pitch = 0;
    // One tick with the nose level takes 20 down to 18, and the siren must still be playing. The
    // nine ticks further down take off 2 each and reach exactly 0, where the instance stops.
    g_Sound.UpdateWind(181 * 64);
    EXPECT_EQ(g_Sound.SirenLevel(), 18);
    EXPECT_EQ(g_Sound.InstanceIsPlaying(19), 1);
    // Out of the dive it dies away and stops.
    for (int i = 0; i < 9; ++i) g_Sound.UpdateWind(181 * 64);
    EXPECT_EQ(g_Sound.SirenLevel(), 0);
    EXPECT_EQ(g_Sound.InstanceIsPlaying(19), 0);
}

// The engine's layers as the throttle moves: the high revs above 70 percent, the idle below
// half; a restart at a low throttle brings the idle layer back; boost raises the revs.
TEST_F(FlightSoundTest, EngineLayersFollowTheThrottleARestartAndBoost) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    ASSERT_TRUE(g_Sound.SampleEnabled(2));
    ASSERT_TRUE(g_Sound.SampleEnabled(3));
    g_Sound.RunEngine(1, -1);
    struct Row {
        int throttle;
        int high, idle;  // playing
    };
    // On the scale of 200, 70 percent is 140 and half is 100. So 150 has the high layer and 120
    // does not, while 90 has the idle layer and exactly 100 does not. The final 130 follows 0 to
    // show that the idle layer is stopped again when the throttle goes up.
    const Row rows[] = {{200, 1, 0}, {150, 1, 0}, {120, 0, 0}, {100, 0, 0}, {90, 0, 1}, {0, 0, 1}, {130, 0, 0}};
    for (const Row& r : rows) {
        View().throttleLever = r.throttle;
        g_Sound.MixEngine(r.throttle);
        EXPECT_EQ(g_Sound.InstanceIsPlaying(9), r.high) << r.throttle;
        EXPECT_EQ(g_Sound.InstanceIsPlaying(10), r.idle) << r.throttle;
    }
    g_Sound.StopEngines();
    EXPECT_EQ(g_Sound.InstanceIsPlaying(5), 0);
    // 20 is a tenth of full throttle, well inside the idle range, so a layer still silent after
    // the restart would be one that StopEngines left marked as running.
    View().throttleLever = 20;
    g_Sound.RunEngine(1, -1);
    g_Sound.MixEngine(20);
    EXPECT_EQ(g_Sound.InstanceIsPlaying(5), 1);
    EXPECT_EQ(g_Sound.InstanceIsPlaying(10), 1) << "the idle layer after a restart";
    View().throttleLever = 160;
    g_Sound.MixEngine(160);
    const int32_t plain = g_Sound.AppliedEnginePitch();
    View().boost = true;
    // The throttle stays at 160, so boost is the only thing that can have raised the pitch.
    g_Sound.MixEngine(160);
    EXPECT_GT(g_Sound.AppliedEnginePitch(), plain);
    g_Sound.StopEngines();
}

TEST_F(FlightSoundTest, OtherPlanesByDistance) {
    CopyAuthoredSounds();
    g_User.SetAudibleDistance(500);
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    HeardPlane near;
    near.type = kBf109F;  // an inline engine
    near.distance = 600;  // d = 400
    Planes() = {near};
    g_Sound.UpdateOtherPlanes();
    // The distance counts as two thirds of its value, 600 giving d = 400. With an audible distance
    // of 500 the nearness is (500 - 400) / 500 = 0.2, so the pitch is 0.2 * 2000 + 9025 = 9425 and
    // the volume 0.2 * 63 = 12.6, cut to 12.
    EXPECT_EQ(g_Sound.Instance(20)->GetPitch(), 9425);
    EXPECT_EQ(g_Sound.Instance(20)->GetVolume(), static_cast<int>(100.0f / 500 * E()));
    EXPECT_EQ(g_Sound.PreviousOtherVolume(1), static_cast<int>(100.0f / 500 * E()));
    EXPECT_EQ(g_Sound.InstanceIsPlaying(20), 1);
    // Two thirds of 750 is exactly the audible distance, so this checks that the limit itself is
    // already out of hearing. The remembered volume then becomes -1 and not 0.
    near.distance = 750;  // d = 500: out of hearing
    Planes() = {near};
    g_Sound.UpdateOtherPlanes();
    EXPECT_EQ(g_Sound.PreviousOtherVolume(1), -1);
    EXPECT_EQ(g_Sound.InstanceIsPlaying(20), 0);
    // Two firing fighters in range: the nearer sets the fighter guns.
    g_gameTick = 100;
    HeardPlane a = near, b = near;
    a.distance = 300;
    // Both planes count as firing because the game tick, 100, is before 200. The nearer has d =
    // 200, which gives 0.6 * 2000 + 9025 = 10225; the other, at d = 300, would give 9825.
    a.firingUntil = 200;
    b.distance = 450;
    b.firingUntil = 200;
    Planes() = {a, b};
    g_Sound.UpdateOtherPlanes();
    EXPECT_EQ(g_Sound.Instance(25)->GetPitch(), static_cast<int>((500 - 200.0f) / 500 * 2000 + 9025));
    // The tick is a global that outlives the test, so it goes back to 0 for the tests that follow.
    g_gameTick = 0;
}

TEST_F(FlightSoundTest, GunsWhileFiringOnly) {
    CopyAuthoredSounds();
    ASSERT_EQ(g_Sound.InitFlight(kBf109F, 1, 0), 1);
    // This type has both gun samples, 12 and 13, so both guns can be seen to start; the P-51D used
    // elsewhere has no 13.
    ASSERT_TRUE(g_Sound.SampleEnabled(12));
    ASSERT_TRUE(g_Sound.SampleEnabled(13));
    g_Sound.PlayGuns();
    EXPECT_TRUE(g_Sound.GunSounding(0));
    EXPECT_TRUE(g_Sound.GunSounding(1));
    EXPECT_EQ(g_Sound.SampleIsPlaying(12), 1);
    g_Sound.StopGuns();
    EXPECT_FALSE(g_Sound.GunSounding(0));
    EXPECT_EQ(g_Sound.SampleIsPlaying(12), 0);
}

TEST_F(FlightSoundTest, OneShotsNeedTheirSample) {
    WriteSound("BOMB___0.QTB", {Tone("BWH1", 100, false)});
    ASSERT_EQ(g_Sound.InitFlight(kP51D, 1, 0), 1);
    EXPECT_TRUE(g_Sound.SampleEnabled(24));
    EXPECT_FALSE(g_Sound.SampleEnabled(25));
    // Called before PlayBWH1, while sample 24 is still silent, so the check shows that a missing
    // sample 25 is not replaced by its neighbour.
    g_Sound.PlayBWH2();
    EXPECT_EQ(g_Sound.SampleIsPlaying(24), 0);
    g_Sound.PlayBWH1();
    EXPECT_EQ(g_Sound.SampleIsPlaying(24), 1);
}

// Every authored sound: no offset, no clipping, and a loop that joins without a step larger
// than the sound's own steps.
TEST(AuthoredSounds, LevelsAndLoopPoints) {
    int sounds = 0;
    for (const auto& e : std::filesystem::directory_iterator(SKYREN_BINARY_DIR "/data/sound_wav")) {
        const std::string name = e.path().filename().string();
        FILE* f = std::fopen(e.path().string().c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::vector<uint8_t> bytes(static_cast<size_t>(std::filesystem::file_size(e.path())));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        // Guards the subtraction below: the sizes are unsigned, and a file shorter than its 44
        // header bytes would wrap to a huge sample count.
        ASSERT_GT(bytes.size(), 44u) << name;
        std::vector<int16_t> pcm((bytes.size() - 44) / 2);
        std::memcpy(pcm.data(), bytes.data() + 44, pcm.size() * 2);
        ++sounds;
        double mean = 0, maxStep = 0, peak = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            mean += pcm[i];
            peak = std::max(peak, std::fabs(static_cast<double>(pcm[i])));
            // The largest jump between neighbouring samples is the sound's own measure of what
            // passes without a click.
            if (i > 0) maxStep = std::max(maxStep, std::fabs(static_cast<double>(pcm[i] - pcm[i - 1])));
        }
        mean /= static_cast<double>(pcm.size());
        EXPECT_LT(std::fabs(mean), 328) << name;  // under 1 % of full scale
        EXPECT_LT(peak, 32000) << name;            // nothing clips
        EXPECT_GT(peak, 3000) << name;             // not silent
        if (name.find("_loop") != std::string::npos) {
            // In a loop the first sample follows the last, so the jump between those two must not
            // exceed the largest one inside the sound.
            const double seam = std::fabs(static_cast<double>(pcm.front() - pcm.back()));
            EXPECT_LE(seam, maxStep) << name << " clicks at its loop point";
        }
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(sounds, 100);
}

TEST(AircraftSoundClass, EveryTypeWithAnEngineHasOne) {
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    for (int t = 0; t < 62; ++t) {
        const uint32_t w = GetPlaneSoundClass(t);
        // The low four bits are the sound class and the next four the engine layout, so a word of
        // 0x21 is class 1 with two engines.
        const int cls = static_cast<int>(w & 0xF);
        const int layout = static_cast<int>((w >> 4) & 0xF);
        const PlaneData* d = GetPlaneData(t);
        // Types 13, 19 and 20 must have class 0 even where the catalogue has an entry for them.
        const bool engine = d && t != 13 && t != 19 && t != 20;
        EXPECT_EQ(cls != 0, engine) << t;
        if (engine) { EXPECT_TRUE(layout == 1 || layout == 2 || layout == 4) << t; }
        // The engine count is compared only where the catalogue gives one above 0; otherwise the
        // layout just has to be 1, 2 or 4.
        if (d && d->engines > 0 && engine) { EXPECT_EQ(layout, d->engines) << t; }
    }
}

}  // namespace
