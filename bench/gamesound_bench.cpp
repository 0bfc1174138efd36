// The flight sound's update of one frame in a dogfight of 81 aircraft (the player and 80
// others in the player slots, nearest first, a quarter of them firing), beside the mixer's
// own time for the same frame: 1/60 s of output mixed from what the update left playing.
//
// The frame's update: the engine mix, the wind with dive and siren, g-stress and buffeting,
// the guns, the other planes heard around the player, and the library's per-frame pass. The
// goal is under 0.5 % of a 1/60 s frame (83 us).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "aircraft/aircraft_types.h"
#include "bench/bench_check.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "gamesound/flight_sound.h"
#include "gamesound/sound_entries.h"
#include "platform/audio/driver.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/player_slots.h"
#include "sound/library.h"
#include "testsupport/core_sandbox.h"

namespace {

constexpr int kOthers = 80;

struct Dogfight {
    testsupport::CoreSandbox sandbox;
    audio::ManualClockBackend clock;
    Aircraft own{};

    Dogfight() {
        std::string error;
        BenchCheck(LoadBuiltInPlaneCatalogue(&error) == 0, "the aircraft catalogue");
        BenchCheck(g_System.SetDir(kDirSounds, SKYREN_SOUND_DIR) == 1, "the sound folder");
        g_User.SetSoundMode(2);
        g_User.SetEffectsVolume(100);
        g_User.SetAudibleDistance(3000);
        audio::UseBackend(&clock);
        quelto::g_lib.digFreq = 22050;
        BenchCheck(g_Sound.Init(0) == 1 && g_Sound.Ready(), "the sound library's start");
        own.type = 2;
        own.posX = own.posY = 0;
        own.altitude = 4000;
        own.airspeed = 120 * 64;
        own.throttleSetting = 180;
        g_pCurAircraft = &own;
        BenchCheck(g_Sound.InitFlight(2, 1, 0) == 1, "the flight sound");
        SRS_StartWind();
        SRS_RunEngine(1, -1);
        // The others, nearest first: fighters and bombers of both sides, a quarter firing.
        static const int kTypes[] = {6, 7, 10, 5, 39, 29, 36, 44};
        g_PlayerSlotCount = kOthers;
        for (int i = 0; i < kOthers; ++i) {
            PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(i)];
            p = PlayerSlot{};
            p.active = 1;
            p.type = static_cast<int16_t>(kTypes[i % 8]);
            p.x = 60 * (i + 1);
            p.y = 25 * (i % 7);
            p.z = 4000 + 10 * (i % 5);
            p.soundUntil = (i % 4 == 0) ? 1 << 30 : 0;
            g_PlayerSlotList[static_cast<size_t>(i)] = &p;
        }
        g_gameTick = 1000;
    }
    ~Dogfight() {
        g_Sound.UnloadFiles();
        g_Sound.Shutdown();
        g_pCurAircraft = nullptr;
        g_PlayerSlotCount = 0;
        audio::UseBackend(nullptr);
    }

    // One frame of the flight's sound.
    void Frame(int n) {
        const int lever = 150 + n % 50;
        SRS_MixEngine(lever);
        SRS_UpdateWind(own.airspeed + n % 64);
        SRS_UpdateGStress(30);
        SRS_UpdateBuffet(20);
        SRS_PlayGuns();
        SRS_UpdateOtherPlanes();
        SRS_Update();
    }
};

Dogfight& Fight() {
    static Dogfight d;
    return d;
}

void BM_FlightSoundFrame(benchmark::State& state) {
    Dogfight& d = Fight();
    int n = 0;
    for (auto _ : state) d.Frame(n++);
    BenchCheck(g_Sound.PreviousOtherVolume(1) > 0, "the inline engines heard");
    BenchCheck(g_Sound.PreviousOtherVolume(7) > 0, "the fighters' guns heard");
    BenchCheck(g_Sound.InstanceIsPlaying(5) == 1, "the own engine playing");
    d.clock.output().clear();
}
BENCHMARK(BM_FlightSoundFrame);

// The reference: the mixer renders 1/60 s of what the frame left playing.
void BM_MixerFrame(benchmark::State& state) {
    Dogfight& d = Fight();
    d.Frame(0);
    for (auto _ : state) {
        d.clock.Step(368);
        benchmark::ClobberMemory();
        if (d.clock.output().size() > (1u << 22)) d.clock.output().clear();
    }
    const auto pcm = d.clock.StepPcm16(368);
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
    BenchCheck(peak > 100, "the mix is not silent");
}
BENCHMARK(BM_MixerFrame);

}  // namespace

BENCHMARK_MAIN();
