/*
 * Keeps two independent sets of timed state: a fixed array of smoke emitters and a sorted list of
 * objects awaiting restoration. An emitter lives from its start tick to its end tick, and each
 * update either retires it, counts it down or spawns one puff. Restore entries wait until an
 * expiry call passes their tick, then clear the object's destroyed state and leave the list.
 */
#include "render/smoke_emitters.h"

#include <algorithm>
#include <vector>

#include "core/game_random.h"
#include "render/visual_effects.h"
#include "world/theater.h"

namespace {

std::array<SmokeEmitter, kSmokeEmitterSlots> g_SmokeEmitters;
// Must equal the number of slots with a nonzero start. Code that changes start through
// GetSmokeEmitters has to keep this in step.
int32_t g_SmokeEmitterCount = 0;

struct TimedRestore {
    uint32_t tick = 0;
    uint16_t id = 0;
};
std::vector<TimedRestore> g_TimedRestores;

}  // namespace

std::array<SmokeEmitter, kSmokeEmitterSlots>& GetSmokeEmitters() { return g_SmokeEmitters; }
int32_t GetSmokeEmitterCount() { return g_SmokeEmitterCount; }

void ClearSmokeEmitters() {
    for (SmokeEmitter& e : g_SmokeEmitters) e = SmokeEmitter{};
    g_SmokeEmitterCount = 0;
}

int32_t AddSmokeEmitter(const int32_t* block, int32_t size, uint32_t start, int32_t duration) {
    // A start tick of 0 marks a free slot: an emitter started at tick 0 counts from tick 1.
    start = std::max<uint32_t>(start, 1);
    SmokeEmitter* slot = nullptr;
    if (g_SmokeEmitterCount < kSmokeEmitterSlots) {
        for (SmokeEmitter& e : g_SmokeEmitters)
            if (e.start == 0) {
                slot = &e;
                break;
            }
        if (!slot) return 0;
        ++g_SmokeEmitterCount;
    } else {
        // With every slot live the count stays as it is, because the new emitter overwrites an old
        // one.
        slot = &g_SmokeEmitters[0];
        for (SmokeEmitter& e : g_SmokeEmitters)
            if (int32_t(e.start) < int32_t(slot->start)) slot = &e;
    }
    duration = std::clamp(duration, 0, kSmokeEmitterMaxDuration);
    slot->start = start;
    slot->end = start + uint32_t(duration);
    slot->size = std::clamp(size, 0, kSmokeEmitterMaxSize);
    // A zero countdown makes the first update puff at once.
    slot->countdown = 0;
    for (int k = 0; k < 5; ++k) slot->block[k] = block ? block[k] : 0;
    return 1;
}

void UpdateSmokeEmitters(uint32_t now, uint32_t renderFlags) {
    for (SmokeEmitter& e : g_SmokeEmitters) {
        if (e.start == 0) continue;
        if (now >= e.end) {
            e.start = 0;
            --g_SmokeEmitterCount;
            continue;
        }
        // After a puff the countdown runs 10 to 0 over ten silent updates, so puffs come on every
        // eleventh.
        if (e.countdown-- > 0) continue;
        e.countdown = 10;
        // Tested after the countdown is reset, so the rhythm continues while effects are off, and
        // no random number is drawn then.
        if (!(renderFlags & 0x100)) continue;
        // The argument is kept at 1 or more for small sizes: size 200 passes 20, size 5 passes 1.
        const int32_t size = int16_t(e.size + int32_t(GameRandom(uint32_t(std::max(e.size / 10, 1)))));
        SpawnEffectAnimation(e.block[0], e.block[1], e.block[2], size, 4, 7200 + int32_t(GameRandom(6)), now);
    }
}

// Entries are not merged by id, so one object can wait more than once. A full list is left
// unchanged.
bool AddTimedRestore(uint32_t tick, uint16_t id) {
    if (int32_t(g_TimedRestores.size()) >= kTimedRestoreCapacity) return false;
    // Kept in time order: a later tick goes behind every entry not later than it.
    auto at = std::upper_bound(g_TimedRestores.begin(), g_TimedRestores.end(), tick,
                               [](uint32_t t, const TimedRestore& r) { return t < r.tick; });
    g_TimedRestores.insert(at, TimedRestore{tick, id});
    return true;
}

void ExpireTimedFlags(uint32_t now) {
    for (size_t i = 0; i < g_TimedRestores.size();) {
        // Strictly below: an entry for tick 100 is restored at 101. After an erase the next entry
        // moves into position i, so i stays put.
        if (g_TimedRestores[i].tick < now) {
            SetObjectDestroyed(g_TimedRestores[i].id, 0);
            g_TimedRestores.erase(g_TimedRestores.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void ClearTimedRestores() { g_TimedRestores.clear(); }
bool TimedRestorePending(uint16_t id) {
    return std::any_of(g_TimedRestores.begin(), g_TimedRestores.end(), [id](const TimedRestore& r) { return r.id == id; });
}
int32_t TimedRestoreCount() { return int32_t(g_TimedRestores.size()); }
std::vector<std::pair<uint32_t, uint16_t>> TimedRestoreEntries() {
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (const TimedRestore& r : g_TimedRestores) out.emplace_back(r.tick, r.id);
    return out;
}
