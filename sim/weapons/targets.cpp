// Target records, hit damage, damage states and their failure rolls, and the targets
// destroyed on line.
#include <cstdint>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"

// Turns gun hits into lost strength, random failures and kills. ApplyHit is the centre: it gets a
// target's record through GetTargetRecord, works out the damage from the current aircraft's gun,
// then takes a path for head-to-head, on-line or film, ground gun or aircraft. Target numbers
// start at 1 while aircraft slots start at 0, so slot is id - 1, and id 0 marks a free record.
// g_pCurAircraft must be the shooter when ApplyHit runs. InitDamageState has to set up a slot
// before failures can be rolled for it.
std::array<TargetRecord, kTargetRecords> g_targets;
std::array<DestroyedEntry, kTargetRecords> g_destroyedTargets;
std::array<DamageState, kAircraftSlots> g_damageStates;

namespace {

// Strength of each aircraft type (16.16).
constexpr int32_t kTypeStrength[kPlaneTypeCount] = {
    327680, 327680, 229376, 157286, 131072, 209715, 209715, 249036, 268697, 65536,
    720896, 425984, 340787, 327680, 42598,  39321,  52428,  58982,  275251, 6553,
    6553,   131072, 196608, 196608, 216268, 193331, 223477, 65536,  98304,  314572,
    3276800, 327680, 2621440, 262144, 131072, 131072, 360448, 265251, 131072, 209715,
    212271, 235454, 239036, 221266, 202615, 199855, 205325, 233565, 233565, 540672,
    269772, 213764, 268697, 392967, 341278, 229376, 209715, 304572, 321772, 331772,
    130145, 141557};

// The aircraft of target number id (1..81), or null.
Aircraft* AircraftOfTarget(int id) {
    if (id < 1 || id > kAircraftSlots) return nullptr;
    return g_aircraft[static_cast<size_t>(id - 1)];
}

// A null aircraft is on no side, so an empty slot never counts as friendly.
bool SameSide(const Aircraft* a, const Aircraft* b) { return a && b && a->country == b->country; }

// Scales strength to 0..84 for an undamaged or damaged target: 163840 of 327680 gives 42. The
// product is 64-bit because strengths above about 25.5 million would overflow 32 bits. Division
// rounds down, so a target with a little strength left can already read 0.
int32_t Health(int32_t strength, int32_t full) {
    if (full == 0) return 0;
    int32_t h = static_cast<int32_t>(static_cast<int64_t>(strength) * 84 / full);
    return h < 0 ? 0 : h;
}

void Radio(Aircraft* speaker, const char* text) {
    if (!speaker || !text) return;
    Aircraft* keep = g_pCurAircraft;
    // The speaker is made current for the send and the former aircraft is put back afterwards.
    // OnTargetDestroyed relies on this, as it measures the crash distance from g_pCurAircraft
    // after a radio call.
    SelectAircraft(speaker);
    WHooks().SendDroneRadio(speaker->slot, text);
    SelectAircraft(keep);
}

}  // namespace

// An unknown type gets strength 0, and ApplyHit ignores hits on a target without strength.
int32_t TypeStrength(int type) {
    return type >= 0 && type < kPlaneTypeCount ? kTypeStrength[type] : 0;
}

// Clearing the ids is enough to free the entries; the ticks are compared only when no entry is
// free.
void ClearTargetTables() {
    for (TargetRecord& r : g_targets) {
        r.id = 0;
        r.strength = 0;
    }
    for (DestroyedEntry& e : g_destroyedTargets) e.id = 0;
}

void InitDamageState(int slot, int type) {
    if (slot < 0 || slot >= kAircraftSlots) return;
    const PlaneData* d = GetPlaneData(type);
    // The values are positional and must follow the field order of DamageState. A type without
    // plane data gets 0 engines, which makes RollDamageFailure skip the slot.
    g_damageStates[static_cast<size_t>(slot)] =
        DamageState{static_cast<int16_t>(d ? d->engines : 0), 0, 0, 15, 0, 15};
}

void RemoveTarget(int id) {
    for (TargetRecord& r : g_targets) {
        if (r.id == id) {
            r.id = 0;
            return;
        }
    }
}

// Returns an index, or kTargetRecords when nothing can be used, so callers must check before
// indexing. A free or evicted record comes back with id 0 and stale contents; GetTargetRecord
// refills it.
int FindTargetSlot(int id) {
    const uint32_t now = g_gameTick;
    // The record of the id; else the last free record; else the oldest one is evicted.
    if (id != 0) {
        // Four records at a time, then the one among them.
        int i = 0;
        for (; i + 4 <= kTargetRecords; i += 4) {
            const TargetRecord* r = &g_targets[static_cast<size_t>(i)];
            // The bitwise | tests all four without branching. The block is only located here; the
            // next loop finds the exact record and also covers a tail shorter than four.
            if ((r[0].id == id) | (r[1].id == id) | (r[2].id == id) | (r[3].id == id)) break;
        }
        for (; i < kTargetRecords; ++i)
            if (g_targets[static_cast<size_t>(i)].id == id) return i;
    }
    for (int i = kTargetRecords - 1; i >= 0; --i)
        if (g_targets[static_cast<size_t>(i)].id == 0) return i;
    uint32_t oldest = now;
    for (const TargetRecord& r : g_targets)
        if (r.lastHitTick < oldest) oldest = r.lastHitTick;
    // Records hit during the current tick are not evicted. If all of them were, the search fails
    // and the hit is dropped.
    if (oldest < now) {
        for (int i = 0; i < kTargetRecords; ++i) {
            TargetRecord& r = g_targets[static_cast<size_t>(i)];
            if (r.lastHitTick == oldest) {
                r.id = 0;
                return i;
            }
        }
    }
    return kTargetRecords;
}

// Finds the target's record, or prepares a free one with type and full strength. The id is left at
// 0 for the caller to store, so until ApplyHit claims the record it stays free and is filled again
// next time.
int GetTargetRecord(int id) {
    const int i = FindTargetSlot(id);
    if (i >= kTargetRecords) return kTargetRecords;
    TargetRecord& r = g_targets[static_cast<size_t>(i)];
    if (r.id != 0) return i;
    // 13 is the fallback: gun targets keep it, and so does an id that no lookup below resolves.
    // Such a record takes its strength from GetFlakGunStrength and skips the toughness scaling.
    int type = 13;
    if (g_offlineSim && !g_filmPlayback && id == 1 && g_aircraft[0]) {
        type = g_aircraft[0]->type;
    } else if (g_headToHead && id == 1) {
        // Head to head the opponent is target 1, shown in player slot 0.
        type = g_PlayerSlots[0].type;
    } else if (id < kFirstGunTarget) {
        const int p = FindPlayerSlot(static_cast<int16_t>(id));
        if (p >= 0 && p <= 80) type = g_PlayerSlots[static_cast<size_t>(p)].type;
        else if (g_offlineSim && !g_filmPlayback && AircraftOfTarget(id))
            type = AircraftOfTarget(id)->type;  // not shown in a player slot yet
    }
    r.type = static_cast<int16_t>(type);
    if (type == 13) {
        r.strength = r.fullStrength = GetFlakGunStrength(id);
        return i;
    }
    int64_t s = TypeStrength(type);
    const WeaponSettings& ws = g_weaponSettings;
    if (g_offlineSim && ws.missionLoaded) {
        const Aircraft* t = AircraftOfTarget(id);
        const bool friendly = SameSide(t, g_aircraft[0]);
        if (GetPlaneCapabilities(type) & kCapCrewStations) {
            // A nonzero bomberToughness multiplies the strength. With 0, an enemy aircraft is
            // capped instead: 720896 becomes 229376.
            if (ws.bomberToughness != 0) s *= ws.bomberToughness;
            else if (t && !friendly && s > 229376) s = 229376;
        }
        // Toughness is in tenths, so 10 leaves the strength alone and 5 turns 327680 into 163840.
        s = s * (friendly ? ws.friendlyToughness : ws.enemyToughness) / 10;
    }
    r.strength = r.fullStrength = static_cast<int32_t>(s);
    return i;
}

// Takes both numberings: slot indexes the tables and number is the target id that gets written.
// Note that the two calls below pass fuelLeak and engineDamage in opposite order.
void ReportAircraftDamage(int slot, int number) {
    if (slot < 0 || slot >= kAircraftSlots) return;
    Aircraft* t = g_aircraft[static_cast<size_t>(slot)];
    if (!t) return;
    const DamageState& s = g_damageStates[static_cast<size_t>(slot)];
    if (t != g_pOwnAircraft) {
        WHooks().PutKind(5);
        WHooks().PutValue(number, 1);
        ApplyAircraftDamage(15, s.propeller, s.controls, s.fuelLeak, s.engineDamage,
                            s.failures & 0xFF, *t);
    } else {
        WHooks().PutDestroyRecord(t->hitPoints, 15, s.propeller, s.controls, s.engineDamage,
                                  s.fuelLeak, s.failures);
    }
}

void ApplyHit(int id, int severity, int aspect, int32_t distance, int station) {
    Aircraft* shooter = g_pCurAircraft;
    if (!shooter) return;
    const int ri = GetTargetRecord(id);
    if (ri >= kTargetRecords) return;
    TargetRecord& r = g_targets[static_cast<size_t>(ri)];
    const WeaponSettings& ws = g_weaponSettings;
    const uint32_t now = g_gameTick;

    // 2. Damage of the bullet's station.
    const int loaded = shooter->crewStation;
    // A station out of range falls back to the one already loaded.
    const bool swap = station != loaded && station >= 0 && station < kMaxGunStations;
    if (swap) SwitchGunStation(*shooter, station, loaded);
    int64_t d = (GetPlaneCapabilities(r.type) & kCapCrewStations)
                    ? shooter->weaponState.gunStage[1]
                    : shooter->weaponState.gunStage[2];
    // Undoes the switch above. No return may be placed between the two calls, or the shooter would
    // be left on the wrong station.
    if (swap) SwitchGunStation(*shooter, loaded, station);
    // A random factor from 128/256 to 255/256, then a scale by the hit interval, where 60 ticks is
    // neutral. A stage of 1000 with roll 0 and 30 ticks gives 500, then 250.
    d = d * (GameRandom(128) + 128) / 256;
    d = d * g_hitIntervalTicks / 60;

    const bool mission = g_offlineSim && ws.missionLoaded;
    // 3. Severity.
    if (mission) {
        if (severity > ws.difficulty1) return;
        if ((g_flightOptions & kOptHardHits) && severity != 0) return;
    }
    // 4. Computer pilots do not hurt their own side.
    Aircraft* t = (id >= 1 && id <= kAircraftSlots) ? AircraftOfTarget(id) : nullptr;
    // The player in slot 0 is exempt, so off line the friendly fire step further down is reached
    // by slot 0 alone.
    if (g_offlineSim && !g_filmPlayback && shooter->slot != 0 && SameSide(t, shooter)) return;

    // 5. Hit chance and range bands.
    int p;
    // p is compared with a roll of 0..255, and a roll up to and including p hits: 256 always hits,
    // 128 about half the time, 77 about 30%.
    if (mission) {
        const PlaneData* pd = GetPlaneData(r.type);
        const int cls = r.type == 13 ? kClassGroundVehicle : (pd ? pd->vehicleClass : 0);
        switch (cls) {
        case kClassGreatWar:
            p = 128;
            if (distance < 10000) d *= 2;
            break;
        case kClassPerson:
            p = 32;
            break;
        case kClassParachute:
            p = 128;
            break;
        case kClassGroundVehicle:
            p = 192;
            if (distance < 40000) d *= 4;
            else if (distance < 160000) d *= 2;
            break;
        default: {
            p = 256;
            const bool tailOn = aspect == 2 && cls != kClassMultiCrew;
            // Range bands apply to station 0 only. A base of 100 at distance 30000 becomes 800 for
            // aspect 0, 400 for other aspects, and stays 100 tail-on, where p is also lower. From
            // 160000 to 360000 it is unchanged.
            if (station == 0) {
                if (tailOn) p = 77;
                if (distance < 40000) {
                    if (aspect == 0) d *= 8;
                    else if (!tailOn) d *= 4;
                } else if (distance < 160000) {
                    if (!tailOn) d *= 2;
                } else if (distance > 360000) {
                    d /= 2;
                }
            }
            break;
        }
        }
        if (shooter == g_aircraft[0]) d *= ws.difficulty2;
    } else {
        p = aspect == 2 ? 128 : 256;
        if (!(g_flightOptions & kOptHardHits)) d *= 3;
    }
    // 6-7.
    if (static_cast<int>(GameRandom(256)) > p) return;
    // Leaves before the record is claimed or stamped. The strength test also makes an aircraft
    // already shot down ignore further hits while its record lasts.
    if (d == 0 || r.strength <= 0) return;
    // Clamped so the cast is exact; with strength above 0 the subtraction then cannot overflow.
    if (d > INT32_MAX) d = INT32_MAX;
    r.strength -= static_cast<int32_t>(d);

    // 8. Head-to-head: the opponent is told.
    if (g_headToHead) {
        // The opponent's failures are rolled on this side in slot 1, before the state is read, so
        // the record sent carries the new result.
        RollDamageFailure(1);
        const DamageState& s = g_damageStates[1];
        WHooks().PutDestroyRecord(Health(r.strength, r.fullStrength), 15, s.propeller, s.controls,
                                  s.engineDamage, s.fuelLeak, s.failures);
        r.id = static_cast<int16_t>(id);
        r.lastHitTick = now;
        return;
    }
    // 9. On line or in a film.
    if (!g_offlineSim || g_filmPlayback) {
        if (r.strength >= 0) {
            r.id = static_cast<int16_t>(id);
            r.lastHitTick = now;
        } else {
            // Destruction frees the record, so a later hit on the same id starts from full
            // strength.
            OnTargetDestroyed(id);
            r.strength = 0;
            r.id = 0;
        }
        return;
    }
    // 10. An anti-aircraft gun.
    if (id >= kFirstGunTarget) {
        // The record is not claimed for a gun on this path; the damage is handed to
        // AddFlakGunDamage rather than kept here.
        AddFlakGunDamage(id, static_cast<int32_t>(d));
        WHooks().PutKind(5);
        WHooks().PutValue(id, 1);
        return;
    }
    // 11. An aircraft.
    if (!t) return;
    if (r.strength < 0) r.strength = 0;
    // Credits the shooter with the whole damage, even the part beyond the target's remaining
    // strength.
    if (shooter->slot >= 0 && shooter->slot < kAircraftSlots)
        t->damageBySlot[static_cast<size_t>(shooter->slot)] += static_cast<int32_t>(d);
    t->hitPoints = static_cast<int16_t>(Health(r.strength, r.fullStrength));
    if (t->pilot) t->pilot->pilotFlags |= 0x2000;
    // 12. Friendly fire.
    if (SameSide(t, shooter)) {
        if (t->pilot) {
            // The first four friendly hits bring warnings. With the count at 4, the next hit on a
            // piloted friend moves the shooter to another country: 1 to 2, 2 to 3, 3 to 1. The
            // reset is followed by the increment below, so counting resumes at 1.
            if (shooter->slot == 0 && shooter->friendlyHits > 3) {
                static const char* const kAngry[3] = {"That does it, you are history!",
                                                      "Time to send you to hell!",
                                                      "Kill that traitor!"};
                const char* text = WHooks().MissionSpeech(5);
                if (!text) text = kAngry[GameRandom(3)];
                Radio(t, text);
                shooter->country = static_cast<int16_t>(shooter->country % 3 + 1);
                shooter->friendlyHits = 0;
            } else if (t->pilot->targetObject != 1) {  // not already after the player
                static const char* const kWarn[5] = {
                    "Stop! I'm on your side, remember?", "Stop!", "Hey!  I'm on YOUR side!",
                    "Break off!  You're hitting my plane!", "Check your fire!"};
                const char* text = WHooks().MissionSpeech(3);
                if (!text) text = kWarn[GameRandom(5)];
                Radio(t, text);
            }
        }
        if (shooter->friendlyHits < 255) ++shooter->friendlyHits;
    } else {
        // Hitting an enemy wipes out the earlier friendly hits.
        shooter->friendlyHits = 0;
    }
    // 13-15.
    RollDamageFailure(id - 1);
    // Must follow the roll and the hitPoints update, since it reports both.
    ReportAircraftDamage(id - 1, id);
    r.id = static_cast<int16_t>(id);
    r.lastHitTick = now;
}

// One roll picks at most one band of effects, and several bands do nothing. Single-engined and
// multi-engined aircraft react differently to the same number.
void RollDamageFailure(int slot) {
    if (slot < 0 || slot >= kAircraftSlots) return;
    if (g_offlineSim && slot == 0 && !(g_flightOptions & kOptPlayerFailures)) return;
    DamageState& s = g_damageStates[static_cast<size_t>(slot)];
    if (s.engines == 0) return;
    uint32_t range = 1024;
    const WeaponSettings& ws = g_weaponSettings;
    if (g_offlineSim && ws.missionLoaded) {
        const bool friendly = SameSide(g_aircraft[static_cast<size_t>(slot)], g_aircraft[0]);
        const int f = friendly ? ws.friendlyToughness : ws.enemyToughness;
        const int g = friendly ? ws.enemyToughness : ws.friendlyToughness;
        if (f == 0) return;
        // A wider range makes every band less likely. The division is whole: 30 against 10 gives
        // 3072, while 15 against 10 leaves 1024.
        if (g != 0 && f / g > 1) range = static_cast<uint32_t>(1024 * (f / g));
    }
    const bool single = s.engines == 1;
    const uint32_t r = GameRandom(range);
    // Leaks add up to a ceiling of 15; the propeller value below stops at 0.
    auto leak = [&](int n) { s.fuelLeak = static_cast<int16_t>(s.fuelLeak + n > 15 ? 15 : s.fuelLeak + n); };
    auto prop = [&] { if (s.propeller > 0) --s.propeller; };
    if (r <= 9) {
        if (single) leak(2);
    } else if (r <= 49) {
        if (single) leak(1);
    } else if (r <= 192) {
    } else if (r <= 199) {
        if (single) s.failures |= 0x4;
    } else if (r <= 219) {
        if (!single) {
            const int k = static_cast<int>((GameRandomRaw() >> 10) % static_cast<uint32_t>(s.engines));
            // Each of the first four engines has its own bit, from 0x4 for engine 0 to 0x20 for
            // engine 3. A higher k sets nothing.
            if (k < 4) s.failures = static_cast<int16_t>(s.failures | (0x4 << k));
        } else {
            prop();
        }
    } else if (r <= 249) {
        if (!single) leak(1);
        else prop();
    } else if (r <= 599) {
        if (GameRandomRaw() < 1073741823u) {
            if (s.engineDamage < 7) ++s.engineDamage;
            // Rolls 561 to 570 and 571 to 599 add a failure bit to the engine damage, but only
            // when the second draw has passed.
            if (r >= 561 && r <= 570) s.failures |= 0x1;
            if (r >= 571) s.failures |= 0x2;
        }
    } else if (r <= 604) {
        // Tested before controls is cleared, so the message is not repeated for a cable already
        // gone.
        if (slot == 0 && s.controls != 0) AddMessageLine("Elevator Cable Severed!", 1);
        s.controls = 0;
    } else if (r <= 899) {
    } else if (r <= 979) {
        if (!(slot == 0 && s.controls == 0) && s.controls > 0) {
            --s.controls;
            if (slot == 0 && s.controls == 0) AddMessageLine("Elevator Destroyed", 1);
        }
    }
}

// Logs the kill in the first free entry, else over the oldest one. If every entry carries the
// current tick, entry stays -1 and the crash effects are skipped too, though the padlock is still
// checked.
void OnTargetDestroyed(int id) {
    const uint32_t now = g_gameTick;
    int entry = -1;
    for (int i = 0; i < kTargetRecords && entry < 0; ++i)
        if (g_destroyedTargets[static_cast<size_t>(i)].id == 0) entry = i;
    if (entry < 0) {
        uint32_t oldest = now;
        for (int i = 0; i < kTargetRecords; ++i) {
            const DestroyedEntry& e = g_destroyedTargets[static_cast<size_t>(i)];
            if (e.tick < oldest) {
                oldest = e.tick;
                entry = i;
            }
        }
    }
    Aircraft* t = AircraftOfTarget(id);
    Aircraft* shooter = g_pCurAircraft;
    if (t && t->pilot && t->pilot->group) WHooks().MarkGroupHit(t->slot);
    if (t && shooter && SameSide(t, shooter) && shooter->pilot)
        Radio(shooter, "Oh no...I think I just killed a friendly.");
    if (entry >= 0) {
        g_destroyedTargets[static_cast<size_t>(entry)] = DestroyedEntry{static_cast<int16_t>(id), now};
        const int p = FindPlayerSlot(static_cast<int16_t>(id));
        if (p >= 0) {
            PlayerSlot& s = g_PlayerSlots[static_cast<size_t>(p)];
            s.flags = static_cast<uint16_t>(s.flags | kSlotDebrisThrown);
            const int32_t vol = g_effectsVolume;
            int32_t dist = 0;
            if (g_pCurAircraft) {
                const int64_t dx = s.x - g_pCurAircraft->posX, dy = s.y - g_pCurAircraft->posY,
                              dz = s.z - g_pCurAircraft->altitudeCoarse;
                dist = IntRoot(dx * dx + dy * dy + dz * dz);
            }
            int32_t v = vol;
            if (dist != 0) {
                // Full volume up to a distance of 1000, then falling with distance: volume 100 at
                // 4000 gives 25. Distance 0 skips the division and keeps full volume.
                const int32_t q = 1000 * vol / dist;
                v = q > 0 ? (q < vol ? q : vol) : 0;
            }
            WHooks().PlayCrash(v);
            WHooks().SpawnExplosion(s.x, s.y, s.z);
            for (int k = 0; k < 5; ++k)
                Hooks().SpawnDebris(s.x, s.y, s.z, s.velocityX, s.velocityY, s.velocityZ, 10,
                                    DebrisColour(s.type));
        }
    }
    if (id == WHooks().PadlockedTarget()) WHooks().DropPadlock();
}

