// Engines, gear, damage states and the dead reckoning of other players' aircraft.
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"

namespace {

// Palette index of the debris pieces of each type (79 silver, 87 Japanese green, 55 grey,
// 39 RAF green, 71 olive, 119 navy blue).
constexpr uint8_t kDebrisColour[kPlaneTypeCount] = {
    79, 79, 79, 87, 55, 39, 71, 71, 55, 79,     // 0..9
    55, 39, 79, 79, 79, 79, 79, 79, 119, 79,    // 10..19
    79, 79, 79, 79, 39, 55, 79, 79, 79, 71,     // 20..29
    79, 79, 79, 79, 79, 79, 55, 119, 79, 71,    // 30..39
    119, 71, 71, 71, 71, 39, 39, 55, 55, 55,    // 40..49
    55, 55, 71, 119, 55, 79, 71, 119, 55, 55,   // 50..59
    87, 87};                                    // 60..61
}  // namespace

// A type outside the table takes the colour of type 2, so an unexpected type cannot index past the
// array.
int DebrisColour(int type) {
    return type >= 0 && type < kPlaneTypeCount ? kDebrisColour[type] : kDebrisColour[2];
}

// Sounds play only when the player's own engines were still running, so repeated calls stay quiet.
// The state record and film entry are sent even if the engines were already off, because the
// throttle is zeroed here as well.
void CutEngines(Aircraft& a) {
    const bool own = IsOwn(a);
    if (own && a.enginesRunning) {
        Hooks().PlaySound(FlightSound::StopEngineSounds, 0);
        if (g_curPlaneType != 19) Hooks().PlaySound(FlightSound::EngineStop, 0);
    }
    a.enginesRunning = 0;
    a.throttleSetting = 0;
    if (own) {
        Hooks().SendOwnStateRecord();
        if (Hooks().FilmRecording()) Hooks().FilmState(14, 3);
    }
}

// CutEngines is called only while something runs, so a second call sends no further record. The
// dead mask is replaced, not merged: four engines give (1 << 4) - 1 = 15. The count is first
// limited to 0..6.
void StopAllEngines(Aircraft& a) {
    if (a.enginesRunning) CutEngines(a);
    int count = a.engineCount < 0 ? 0 : (a.engineCount > 6 ? 6 : a.engineCount);
    a.enginesDead = static_cast<int16_t>((1 << count) - 1);
    a.enginesRunning = 0;
}

// Bit i of the mask selects engine i, and the sound takes the number i + 1. The mix starts once,
// while enginesStarted is still zero. A mask of 5 therefore gives EngineMix, EngineRun 1 and
// EngineRun 3.
void StartEngineSounds(Aircraft& a, int mask) {
    for (int i = 0; i < 6; ++i) {
        if (!(mask & (1 << i))) continue;
        if (a.enginesStarted == 0) {
            g_engineLevelTarget = g_effectsVolume;
            Hooks().PlaySound(FlightSound::EngineMix, a.throttleSetting);
        }
        Hooks().PlaySound(FlightSound::EngineRun, i + 1);
        a.enginesStarted = static_cast<int16_t>(a.enginesStarted | (1 << i));
    }
}

void ResetEngineStart(Aircraft& a) {
    // During a negative-g cut-out enginesStopped is set and the running mask survives.
    // ComputePlaneForces needs that mask to restart the same engines when the load returns.
    if (!a.enginesStopped) a.enginesRunning = 0;
    // Clearing the started mask lets the next StartEngineSounds begin with the mix sound again.
    a.enginesStarted = 0;
    g_engineStartVolume = 0;
    g_engineLevel = g_engineLevelTarget = 0;
    Hooks().PlaySound(FlightSound::StopEngineSounds, 0);
}

// gearState holds bit 0 for moving and bit 1 for down, while the value 4 means wrecked. This
// function only starts the movement; ComputePlaneForces ends it after gearCycleTicks by clearing
// bit 0 and flipping bit 1.
void ToggleGear(int request, Aircraft& a) {
    if (a.gearState == 4) return;  // wrecked gear does not move
    const PlaneData* t = GetPlaneData(a.type);
    if (!t) return;
    const bool moving = a.gearState & 0x1;
    const bool down = a.gearState & 0x2;
    // A computer aircraft may repeat its request every step, so asking for the position the gear
    // already has is ignored instead of starting a new cycle.
    if ((a.flags & kAircraftComputer) && !moving &&
        ((request == 2 && down) || (request == 1 && !down)))
        return;
    if (request == 2 && !down && !moving && t->gearKind == 0 && a.dynPressure > t->gearMaxPressure) {
        ShowFlightMessage(10079);
        return;
    }
    // Flipping the down bit in mid-travel turns the movement round, because the end of the cycle
    // flips it again. Gear being lowered goes from 1 to 3, and then ends at 0, which is up.
    if (moving && t->gearKind == 1) {
        a.gearDirection = 0;
        a.gearState = static_cast<int16_t>(a.gearState ^ 0x2);
    } else {
        a.gearDirection = static_cast<int16_t>(request);
    }
    // The time restarts on a reversal too, so the way back takes a whole cycle however far the
    // gear had moved.
    a.gearMoveTick = static_cast<int32_t>(g_gameTick);
    a.gearState = static_cast<int16_t>(a.gearState | 0x1);
    if (IsOwn(a)) Hooks().SendOwnStateRecord();
}

// The three levels run up to 15 for an undamaged system and are scaled so that 15 gives 1024;
// level 7 gives 7 * 1024 / 15 = 477. The factors are overwritten on each call, so the caller
// passes the current state and not a change.
void ApplyAircraftDamage(int thrustLevel, int propLevel, int controlLevel, int leak,
                         int engineDamage, int damageFlags, Aircraft& a) {
    if (a.isPerson) {
        a.hitPointsSeen = a.hitPoints;
        return;
    }
    a.flags = static_cast<int16_t>(a.flags | kAircraftDamaged);
    if (damageFlags & 0x1) {
        a.gearState = 4;
        if (IsOwn(a)) Hooks().SendOwnStateRecord();
    }
    if (damageFlags & 0x2) a.flapsStuck = 1;
    // Bits 2 to 5 of the flags hit engines 0 to 3. Zero health with damage 1 makes
    // DamageAircraftSystems declare the engine dead on its next step, with the message. Engines
    // already dead are skipped, or that failure would be announced again.
    for (int i = 0; i < 4; ++i) {
        if (!(damageFlags & (0x4 << i))) continue;
        if (a.enginesDead & (1 << i)) continue;
        a.engineHealth[i] = 0;
        a.engineDamage[i] = 1;
    }
    a.engineFactor = static_cast<int16_t>(thrustLevel * 1024 / 15);
    a.propFactorDamage = static_cast<int16_t>(propLevel * 1024 / 15);
    a.controlFactor = static_cast<int16_t>(controlLevel * 1024 / 15);
    a.fuelLeak = static_cast<int16_t>(leak * 500);
    // The hit engine may lie outside 0..5, in which case the damage value is dropped.
    int e = a.hitEngine;
    if (engineDamage != 0 && e >= 0 && e < 6 && !(a.enginesDead & (1 << e)))
        a.engineDamage[e] = static_cast<int16_t>(engineDamage);
    if (leak || engineDamage) a.smoking = 1;
    // Debris appears only when the hit points differ from those last seen, so the comparison must
    // come before hitPointsSeen is updated below.
    if (a.hitPoints != a.hitPointsSeen && a.hitPoints != 84 && IsOwn(a)) SpawnAircraftDebris(a);
    a.hitPointsSeen = a.hitPoints;
}

void SpawnAircraftDebris(Aircraft& a) {
    // Playback leaves before any random number is drawn, and without sound, force or debris.
    if (g_filmPlayback) return;
    Hooks().PlaySound(FlightSound::Hit, static_cast<int>(GameRandom(2)));
    Hooks().Force(ForceEffect::Hit);
    const int pieces = static_cast<int>(GameRandom(5));
    Hooks().SpawnDebris(a.posX, a.posY, a.altitudeCoarse, a.velX * 512 / 192, a.velY * 512 / 192,
                        a.climbRate * 512 / 192, pieces, DebrisColour(a.type));
}

// ---- other players' aircraft --------------------------------------------------------

namespace {
// Copies a slot's state into the aircraft being viewed. Altitude is 78 times the coarse height: z
// = 1600 gives height 100 and altitude 100 * 312 / 4 = 7800. Negative heights count as zero.
void FollowSlot(const PlayerSlot& s, bool turretHeading) {
    Aircraft* a = g_pCurAircraft;
    if (!a) return;
    // The slot's position is fine (world x 16); the aircraft keeps both.
    const int32_t height = s.z < 0 ? 0 : s.z >> 4;
    a->posX = s.x >> 4;
    a->posY = s.y >> 4;
    a->altitudeCoarse = height;
    a->fineX = s.x;
    a->fineY = s.y;
    a->altitude = (height * 312) >> 2;
    a->heading = turretHeading ? s.turret : s.heading;
    if (turretHeading) a->stationBase = s.turret;
    a->bank = s.bank;
    a->pitch = s.pitch;
    a->smoking = s.smoking;
    // The sine and cosine follow the new bank before the matrix is built, so the aircraft does not
    // mix the old bank with the new angles.
    SinCosTenths(a->bank, &a->sinBank, &a->cosBank);
    BuildOrientation(*a);
    for (int i = 0; i < 9; ++i) a->viewOrient[i] = a->orient[i];
}

bool TurretFollowed(const PlayerSlot& s) { return s.type == 30 && g_curStation == 2; }

// Must follow any change of the fine position, since the coarse values are derived from it. A
// negative height is cut to zero in the slot itself, so a later step continues from the ground.
void Coarse(PlayerSlot& s) {
    if (s.z < 0) s.z = 0;
    s.coarseX = s.x >> 4;
    s.coarseY = s.y >> 4;
    s.coarseZ = s.z >> 4;
}
}  // namespace

// Slots heard from within the last 600 ticks are moved on; older ones are marked inactive but keep
// their data. The unsigned difference stays right when the tick counter wraps.
void UpdateRemoteAircraft() {
    const uint32_t now = g_gameTick;
    const int n = g_PlayerSlotCount < 0 ? 0
                  : (g_PlayerSlotCount > kPlayerSlotMax ? kPlayerSlotMax : g_PlayerSlotCount);
    for (int i = 0; i < n; ++i) {
        PlayerSlot& s = g_PlayerSlots[i];
        if (now - s.lastUpdate <= 600) {
            Hooks().UpdateSlotPartAnimations(i, now);
            AdvanceRemoteAircraft(i, now, 0);
        } else {
            s.active = 0;
            s.flags = static_cast<uint16_t>(s.flags | kSlotNoState);
        }
    }
}

// Moves a slot in two stages: extrapolation by its own velocity, then a share of the correction
// still owed from the last received state. The share is elapsed time over d, the period the
// correction is spread across.
void AdvanceRemoteAircraft(int index, uint32_t now, int snap) {
    if (index < 0 || index >= kPlayerSlotMax) return;
    PlayerSlot& s = g_PlayerSlots[index];
    const int32_t d = (s.flags & kSlotFastUpdates) ? 12
                      : (s.flags & kSlotSlowObject) ? 120 : s.correctionPeriod;
    // The signed difference turns a tick older than the last advance into a negative time, which
    // moves nothing.
    int32_t e = static_cast<int32_t>(now - static_cast<uint32_t>(s.lastAdvanceTick));
    if (e > 0) {
        ExtrapolateMotion(index, e);
        s.lastAdvanceTick = static_cast<int32_t>(now);
    }
    // Setting the elapsed time equal to the period applies one whole correction at once, even if
    // no time has passed.
    if (snap) {
        s.lastAdvanceTick = static_cast<int32_t>(now);
        e = d;
    }
    const bool pending = s.corrLeftX || s.corrLeftY || s.corrLeftZ || s.corrLeftHeading ||
                         s.corrLeftPitch || s.corrLeftBank || s.corrLeftTurret;
    if (e <= 0 || d <= 0 || !pending) return;
    // The remaining correction is a size without sign, while the step carries the direction. With
    // 5 left, a step of 8 becomes 5 and one of -8 becomes -5, so a correction cannot overshoot.
    auto limited = [](int64_t step, int32_t left) {
        if (step > left) return static_cast<int32_t>(left);
        if (step < -static_cast<int64_t>(left)) return -left;
        return static_cast<int32_t>(step);
    };
    // Slow objects get no position correction outside film playback, though their angles are still
    // corrected below.
    if (!(s.flags & kSlotSlowObject) || g_filmPlayback) {
        int32_t* pos[3] = {&s.x, &s.y, &s.z};
        const int32_t rate[3] = {s.corrX, s.corrY, s.corrZ};
        int32_t* carry[3] = {&s.corrCarryX, &s.corrCarryY, &s.corrCarryZ};
        int32_t* left[3] = {&s.corrLeftX, &s.corrLeftY, &s.corrLeftZ};
        for (int k = 0; k < 3; ++k) {
            // The remainder carries small rates over: with rate 5 and d = 12, one-tick calls build
            // up 5, then 10, then 15, which yields a step of 1 and leaves 3.
            int64_t t = static_cast<int64_t>(e) * rate[k] + *carry[k];
            *carry[k] = static_cast<int32_t>(t % d);
            int32_t step = limited(t / d, *left[k]);
            *left[k] -= std::abs(step);
            *pos[k] += step;
        }
        Coarse(s);
    }
    int16_t* ang[3] = {&s.heading, &s.bank, &s.pitch};
    const int16_t arate[3] = {s.corrHeading, s.corrBank, s.corrPitch};
    int16_t* aleft[3] = {&s.corrLeftHeading, &s.corrLeftBank, &s.corrLeftPitch};
    for (int k = 0; k < 3; ++k) {
        int32_t step = limited(static_cast<int64_t>(e) * arate[k] / d, *aleft[k]);
        *aleft[k] = static_cast<int16_t>(*aleft[k] - std::abs(step));
        *ang[k] = static_cast<int16_t>(*ang[k] + step);
    }
    const bool followed = index == g_followPlayerSlot;
    // The turret correction uses a fixed period of 50 ticks instead of d.
    if (followed && TurretFollowed(s)) {
        int32_t step = limited(static_cast<int64_t>(s.corrTurret) * e / 50, s.corrLeftTurret);
        s.corrLeftTurret = static_cast<int16_t>(s.corrLeftTurret - std::abs(step));
        s.turret = static_cast<int16_t>(s.turret + step);
    }
    // ExtrapolateMotion has already copied the slot to the viewed aircraft, but before these
    // corrections, so it is copied again.
    if (followed) FollowSlot(s, TurretFollowed(s));
}

// Velocities and rates are per c ticks: 60 when the velocity was given, otherwise the correction
// period. A still object, or a period outside 1..210, is not moved, but its coarse position and
// the viewed aircraft are refreshed all the same.
void ExtrapolateMotion(int index, int32_t ticks) {
    if (index < 0 || index >= kPlayerSlotMax) return;
    PlayerSlot& s = g_PlayerSlots[index];
    if (!s.active) return;
    const int32_t c = (s.flags & kSlotVelocityGiven) ? 60 : s.correctionPeriod;
    const bool followed = index == g_followPlayerSlot;
    if (s.recordKind != kSlotKindStill && c > 0 && c <= 210 && ticks > 0) {
        if (!(s.flags & kSlotSlowObject) || g_filmPlayback) {
            // Velocities of slow objects are in units 312 times finer, so their divisor grows by
            // the same factor.
            const int32_t d = (s.flags & kSlotSlowObject) ? c * 312 : c;
            int32_t* pos[3] = {&s.x, &s.y, &s.z};
            const int32_t vel[3] = {s.velocityX, s.velocityY, s.velocityZ};
            int32_t* carry[3] = {&s.carryX, &s.carryY, &s.carryZ};
            for (int k = 0; k < 3; ++k) {
                // Velocity 100 over 60 ticks moves 1 and keeps 40 after one tick, then moves 2 and
                // keeps 20.
                int64_t t = static_cast<int64_t>(ticks) * vel[k] + *carry[k];
                *pos[k] += static_cast<int32_t>(t / d);
                *carry[k] = static_cast<int32_t>(t % d);
            }
        }
        // Turning rates apply only to the slot being viewed; the angles of other slots change
        // through corrections alone.
        if (followed) {
            int16_t* ang[3] = {&s.heading, &s.pitch, &s.bank};
            const int16_t rate[3] = {s.rateHeading, s.ratePitch, s.rateBank};
            int16_t* carry[3] = {&s.carryHeading, &s.carryPitch, &s.carryBank};
            for (int k = 0; k < 3; ++k) {
                // Angles keep a fraction in 256ths. Rate -10 over 60 ticks gives v = -42 after one
                // tick: the angle drops by 1 and the carry becomes 214, together -42/256.
                int64_t v = static_cast<int64_t>(ticks) * rate[k] * 256 / c + (*carry[k] & 0xFF);
                *ang[k] = static_cast<int16_t>(*ang[k] + (v >> 8));
                *carry[k] = static_cast<int16_t>(v & 0xFF);
            }
            if (TurretFollowed(s)) {
                int64_t v = static_cast<int64_t>(ticks) * s.turretRate * 256 / c +
                            (s.turretCarry & 0xFF);
                s.turret = static_cast<int16_t>(s.turret + (v >> 8));
                s.turretCarry = static_cast<int16_t>(v & 0xFF);
            }
        }
    }
    Coarse(s);
    if (followed) FollowSlot(s, TurretFollowed(s));
}

// Projects a given point with the slot's velocity and leaves the slot unchanged. The velocity
// counts per 60 ticks whatever the slot's flags: 90 over 30 ticks adds 45.
void ExtrapolatePosition(int32_t x, int32_t y, int32_t z, int32_t* ox, int32_t* oy, int32_t* oz,
                         int32_t ticks, int index) {
    // With no valid slot there is no velocity to use, so the point is returned as it came.
    if (index < 0 || index >= kPlayerSlotMax) {
        *ox = x;
        *oy = y;
        *oz = z;
        return;
    }
    const PlayerSlot& s = g_PlayerSlots[index];
    *ox = x + static_cast<int32_t>(static_cast<int64_t>(ticks) * s.velocityX / 60);
    *oy = y + static_cast<int32_t>(static_cast<int64_t>(ticks) * s.velocityY / 60);
    *oz = z + static_cast<int32_t>(static_cast<int64_t>(ticks) * s.velocityZ / 60);
}
