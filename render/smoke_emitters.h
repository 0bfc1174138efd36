// Twelve timed smoke and fire emitters that keep releasing puffs at a burning spot until
// their time is up, and the time-ordered list of destroyed world objects that come back
// when their restore tick has passed. Stepped once per simulation tick and per film
// playback step; values that come from the network or a film are bounded where they enter.
#pragma once

#include <array>
#include <utility>
#include <vector>
#include <cstdint>

constexpr int32_t kSmokeEmitterSlots = 12;
constexpr int32_t kSmokeEmitterMaxDuration = 36000;  // ten minutes of ticks
constexpr int32_t kSmokeEmitterMaxSize = 4096;
constexpr int32_t kTimedRestoreCapacity = 256;

struct SmokeEmitter {
    uint32_t end = 0;
    uint32_t start = 0;  // 0: free
    int32_t size = 0;
    int32_t countdown = 0;
    int32_t block[5] = {};  // x, y, z (coarse units) and two further values
};

std::array<SmokeEmitter, kSmokeEmitterSlots>& GetSmokeEmitters();
int32_t GetSmokeEmitterCount();

void ClearSmokeEmitters();
// 1 when placed; with twelve live emitters the one started earliest is replaced.
int32_t AddSmokeEmitter(const int32_t* block, int32_t size, uint32_t start, int32_t duration);
// Steps every live emitter; puffs only with the detail level's effects flag (0x100).
void UpdateSmokeEmitters(uint32_t now, uint32_t renderFlags);

// A destroyed object that comes back at a tick; false when the list is full.
bool AddTimedRestore(uint32_t tick, uint16_t objectId);
// Brings back every object whose tick is below now (SetObjectDestroyed(id, 0)).
void ExpireTimedFlags(uint32_t now);
void ClearTimedRestores();
// Whether the object waits in the list to come back.
bool TimedRestorePending(uint16_t objectId);
int32_t TimedRestoreCount();
// The waiting objects with their ticks, the earliest first.
std::vector<std::pair<uint32_t, uint16_t>> TimedRestoreEntries();
