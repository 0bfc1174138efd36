// Small helpers that the computer pilots' sensing, steering and actions share.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/game_random.h"
#include "sim/model/aircraft_table.h"

// An angle difference in tenths of a degree brought into -1800..1800.
inline int16_t Wrap(int32_t a) {
    while (a > 1800) a -= 3600;
    while (a < -1800) a += 3600;
    return static_cast<int16_t>(a);
}

// A pitch of 0..3599 tenths as -1800..1800 (nose down negative).
inline int32_t SignedPitch(int32_t pitch) { return pitch > 1800 ? pitch - 3600 : pitch; }

// The aircraft the pilot has as his target while it is in use; null otherwise.
inline Aircraft* TargetOf(const PilotData& p) {
    if (p.targetSlot < 0 || p.targetSlot >= kAircraftSlots) return nullptr;
    Aircraft* t = g_aircraft[p.targetSlot];
    return t && (t->flags & kAircraftInUse) ? t : nullptr;
}

// A person (a crewman under his parachute or on the ground), not an aircraft.
inline bool Person(const Aircraft& o) { return o.type == 19 || o.type == 20; }

// One of the texts, chosen by the game's random numbers.
inline const char* OneOf(std::initializer_list<const char*> texts) {
    return texts.begin()[GameRandom(static_cast<uint32_t>(texts.size()))];
}
