// A headless flight heard: the two-sided headless flight with the game's sound prepared for
// the player's type, mixed by the sound library over the manual clock one tick (1/60 s) at a
// time, with a scripted player: the throttle lever stepped up in stages and the guns fired in
// one burst. The tools write the mix to a WAV file; the tests check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FlightSoundScript {
    std::string soundDir;      // the sound files (host path)
    int seconds = 12;
    int aircraft = 8;
    uint32_t seed = 1;
    int rate = 22050;
    // Throttle lever 0..200 from each stage's start (seconds) on.
    std::vector<std::pair<double, int>> throttle = {{0, 40}, {3, 120}, {6, 200}};
    double gunsFrom = 8.0, gunsTo = 9.5;  // the trigger held
};

struct FlightSoundTrack {
    int rate = 0;
    std::vector<int16_t> stereo;    // interleaved left, right
    std::vector<int> throttle;      // per tick
    std::vector<bool> firing;       // per tick
    std::vector<int32_t> enginePitch;  // the engine run sound's rate per tick
    std::string error;
};

// Starts the sound manager for flights on the manual clock (the caller's g_System and g_User
// hold the settings), flies and mixes, and shuts the sound down again.
FlightSoundTrack RenderHeadlessFlightSound(const FlightSoundScript& script);

// A 16-bit stereo WAV file of the track; false when it cannot be written.
bool WriteFlightSoundWav(const std::string& path, const FlightSoundTrack& track);
