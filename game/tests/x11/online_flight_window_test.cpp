// An online flight through the real program under the virtual X server: the host program
// (each player placed at a field of country A) and two copies of the game, the second on an
// X server of its own. Both reach Officers Club #1 with the real pointer, type "/fly" with
// the real keys and take off into the one flight of their arena; each sees the other's
// aircraft, which the host's lines bring, on the screen (held ahead on the gun line, as the
// flight tests hold a computer aircraft ahead) and on the map (M). Bert fires at anna's
// aircraft with the space bar until the host, counting his hits, shoots her down (she is
// the host's first player, number 1): her flight ends shot down, his with ESC, and the host
// brings both back to the club; anna walks to her headquarters and the fighter kill board
// shows bert's kill. While he fires anna sees his tracers leave his aircraft and hears his
// guns over his engine (SDL's disk audio driver, a file of each copy's own). The screens are
// captured.
#include "online_flight_steps.h"

#include <algorithm>
#include <vector>

#include "render/scene_view.h"
#include "sim/weapons/weapons.h"
#include "testsupport/disk_audio.h"

namespace onlinecopies {
namespace {

constexpr const char* kFlightSecondCopy = "SKYREN_ONLINE_FLIGHT_SECOND_COPY";
bool BackInTheClub(OnlineCopy& copy) { return BackFromTheFlight(copy, OnlineCopy::InClub); }

// What a copy plays goes to a file of SDL's disk audio driver, while this object lives.
struct DiskAudio {
    DiskAudio() {
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) driver = d;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", File("anna").c_str(), 1);
    }
    ~DiskAudio() {
        if (driver.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::string File(const std::string& who) const { return (dir.path() / (who + ".raw")).string(); }
    // The level of the loudest tenth of a second of the next `bytes` the device plays, high
    // notes only, while
    // `each` runs with every step (another player's guns sound in short bursts, 15 ticks
    // from each shot the host relays).
    template <class Each>
    double Listen(OnlineCopy& copy, std::uintmax_t bytes, Each each) const {
        const std::string out = File("anna");
        const std::uintmax_t from = testsupport::DiskAudioFileSize(out);
        EXPECT_TRUE(RunUntil(copy.ui, [&] { each(); return testsupport::DiskAudioFileSize(out) >= from + bytes; }, 60000));
        const std::vector<int16_t> read = testsupport::ReadDiskAudioSamples(out, from);
        // High-passed (each sample less the one before it on its channel): the guns' crack
        // stands out of the engine's low drone.
        std::vector<int16_t> samples(read.size() < 2 ? 0 : read.size() - 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(std::clamp(int(read[i + 2]) - int(read[i]), -32768, 32767));
        constexpr size_t kTenth = 2 * 22050 / 10;
        double loudest = -200;
        for (size_t at = 0; at + kTenth <= samples.size(); at += kTenth / 2)
            loudest = std::max(loudest, testsupport::SampleLevelDb({samples.begin() + std::ptrdiff_t(at),
                                                                    samples.begin() + std::ptrdiff_t(at + kTenth)}));
        return loudest;
    }
    testsupport::TempDir dir;
    std::string driver;
};
constexpr std::uintmax_t kStretch = 4 * 22050 * 2;  // about two seconds of 16-bit stereo

}  // namespace

TEST(OnlineFlightWindow, TwoPlayersFlyOneFlightAndOneShootsTheOtherDown) {
    if (std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    run.host.firstPlayerKeys = "field = 1001\n";
    run.host.lastPlayerKeys = "field = 1001\n";
    ASSERT_TRUE(run.StartHost());
    const std::string& log = run.log;

    const DiskAudio audio;
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(log);

    const pid_t second = run.StartSecond("OnlineFlightWindow.DISABLED_SecondCopy", kFlightSecondCopy,
                                         {"SDL_DISKAUDIOFILE=" + audio.File("bert")});
    ASSERT_NE(second, 0);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_in_club"); }, 180000));

    TypeFly(copy);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off") != std::string::npos; }, 30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "anna");
    // Bert held ahead of her, turned 20 degrees from her way (his tracers stream off ahead of
    // her, in her view), before he fires: she hears his engine.
    const auto holdBert = [] {
        if (PlayerSlot* p = OtherPlayer()) {
            HoldAhead(*p, 2400);
            p->heading = p->reportedHeading = static_cast<int16_t>((p->heading + 200) % 3600);
        }
    };
    const double before = audio.Listen(copy, kStretch, holdBert);
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // His guns: the host relays his fire, and his tracers leave his aircraft ahead of her
    // (she does not fire) and are drawn; his gun sound runs.
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        holdBert();
        const PlayerSlot* p = OtherPlayer();
        return p && g_tracers.count > 0 && g_SceneStats.projectilesDrawn > 0 && p->soundUntil > int32_t(g_gameTick);
    }, 60000)) << "tracers " << g_tracers.count << " drawn " << g_SceneStats.projectilesDrawn << "\n" << OnlineFileText(log);
    EXPECT_EQ(g_aircraft[0]->weaponState.firingUntil, 0);
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_gunfire_anna.png"));
    const double guns = audio.Listen(copy, kStretch / 2, holdBert);
    std::printf("loudest tenths: before %.1f dBFS, his guns firing %.1f dBFS\n", before, guns);
    EXPECT_GT(before, -80.0);
    EXPECT_GT(guns, before + 3.0);

    // Bert shoots her down: her flight ends with that outcome and she is back in the club.
    ASSERT_TRUE(RunUntil(copy.ui, FlightOver, 180000)) << OnlineFileText(log);
    EXPECT_EQ(FlyingDoc()->run().outcome, 2) << OnlineFileText(log);
    EXPECT_NE(OnlineFileText(log).find("shot down player 1"), std::string::npos) << OnlineFileText(log);
    OnlineRaise("anna_shot_down");
    ASSERT_TRUE(BackInTheClub(copy)) << OnlineFileText(log);
    EXPECT_TRUE(copy.Capture("online_flight_back_anna.png"));

    // The host booked the flight; the fighter board at her headquarters shows his kill.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));
    ASSERT_NO_FATAL_FAILURE(KillBoardShowsTheKill(copy, "Go to\r\nHeadquarters", "bert", "online_flight_killboard.png"));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "started by the flight test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    OnlineRaise("bert_in_club");
    TypeFly(copy);
    SeeTheOther(copy, "bert");
    OnlineRaise("bert_saw_anna");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_saw_bert"); }, 120000));
    // Anna's aircraft ahead of his guns; the space bar fires them until she is down.
    const bool shot = ShootTheOtherDown(copy, [] { return OnlineRaised("anna_shot_down"); });
    if (!shot) CaptureFlight(copy, "online_flight_fail_shot.png");
    ASSERT_TRUE(shot) << " ammunition " << g_aircraft[0]->ammoRounds << " firing "
                      << g_aircraft[0]->weaponState.firingUntil << " now " << g_gameTick;
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OtherPlayer() == nullptr; }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_kill_bert.png"));
    // ESC ends his flight; the host brings him back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy));
    OnlineRaise("bert_back");
    EXPECT_TRUE(copy.Capture("online_flight_back_bert.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 180000));
}

}  // namespace onlinecopies
