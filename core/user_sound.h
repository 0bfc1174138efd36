// Program-wide values of the sound preferences (CUser, user_sound.cpp).
#pragma once

#include <cstdint>

// The master volume of the sound effects, 0..127 as loaded ("Sound"/"EffectsVolume"); the
// flight code scales its engine, wind, g-stress, crash and explosion sounds by it.
extern int16_t g_effectsVolume;

// The flight sound effects, by index: each name is the key of the effect's switch, and the
// name followed by "Volume" the key of its volume.
constexpr int kSoundEffectCount = 20;
inline constexpr const char* kSoundEffectNames[kSoundEffectCount] = {
    "OtherPlane", "Wind",  "Engine",    "Gear",      "Flaps",       "Guns",       "Stall",
    "Oil",        "GStress", "Explosion", "Crash",   "Bail",        "Bombs",      "Hit",
    "Landing",    "Buffeting", "HiRevEngine", "IdleEngine", "Dive", "BayDoors"};
