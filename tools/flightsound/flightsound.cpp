// flightsound OUT.WAV [--seconds N] [--aircraft N] [--seed N] [--sounds DIR]
//
// Flies the two-sided headless flight with the player's sound on and writes the mix (16-bit
// stereo, 22050 Hz) to OUT.WAV: the player's engine with the throttle lever stepped from 40
// to 120 to 200 (at 0, 3 and 6 seconds), the wind, the guns fired from 8 to 9.5 seconds, and
// the other aircraft heard around. The sound files come from the build's sound folder unless
// --sounds names another. The profile of the run is written into a temporary folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "testsupport/flight_sound_render.h"
#include "testsupport/temp_dir.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: flightsound OUT.WAV [--seconds N] [--aircraft N] [--seed N] [--sounds DIR]\n");
        return 2;
    }
    FlightSoundScript script;
    script.soundDir = SKYREN_SOUND_DIR;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--seconds") script.seconds = std::atoi(argv[i + 1]);
        else if (k == "--aircraft") script.aircraft = std::atoi(argv[i + 1]);
        else if (k == "--seed") script.seed = static_cast<uint32_t>(std::atoi(argv[i + 1]));
        else if (k == "--sounds") script.soundDir = argv[i + 1];
        else {
            std::fprintf(stderr, "flightsound: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    testsupport::TempDir profileDir;
    setenv("SKYREN_WINDOWS_DIR", profileDir.path().string().c_str(), 1);
    std::string error;
    if (LoadBuiltInPlaneCatalogue(&error) != 0) {
        std::fprintf(stderr, "flightsound: %s\n", error.c_str());
        return 1;
    }
    g_User.SetSoundMode(2);
    g_User.SetEffectsVolume(100);
    g_User.SetAudibleDistance(3000);
    const FlightSoundTrack t = RenderHeadlessFlightSound(script);
    if (!t.error.empty()) {
        std::fprintf(stderr, "flightsound: %s\n", t.error.c_str());
        return 1;
    }
    if (!WriteFlightSoundWav(argv[1], t)) {
        std::fprintf(stderr, "flightsound: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %.1f s of sound\n", argv[1], t.stereo.size() / 2.0 / t.rate);
    return 0;
}
