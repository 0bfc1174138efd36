// Gun stations: the per-station gun state swapped in and out of the weapon state, the
// ammunition used while the guns fire, and the computer crew gunners of multi-station
// aircraft.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"

namespace {

// The stage list of the type's station, or null.
const std::vector<GunStage>* StageList(const Aircraft& a, int station) {
    const PlaneTypeEntry& e = GetPlaneTypeEntry(a.type);
    if (station < 0 || station >= static_cast<int>(e.gunStations.size())) return nullptr;
    const std::vector<GunStage>& s = e.gunStations[static_cast<size_t>(station)].stages;
    // An empty list is reported as null, so callers may take front() without a check of their own.
    return s.empty() ? nullptr : &s;
}

// The list that holds the cursor (it may point one past the last stage), or null.
const std::vector<GunStage>* ListOfCursor(const Aircraft& a, const GunStage* cursor) {
    if (!cursor) return nullptr;
    for (const GunStation& st : GetPlaneTypeEntry(a.type).gunStations) {
        const GunStage* b = st.stages.data();
        // The cursor is a bare pointer into one station's stage vector, so its list is found by
        // address. The end address counts as inside because the cursor rests there once the last
        // stage is in use.
        if (!st.stages.empty() && cursor >= b && cursor <= b + st.stages.size()) return &st.stages;
    }
    return nullptr;
}

// The gauge runs from 0 to 84 and rounds down: 500 of 600 rounds show 70, but 7 of 600 show 0, and
// a gauge of 0 already stops the guns.
void UpdateGauge(Aircraft& a) {
    const WeaponState& w = a.weaponState;
    a.ammoRounds = static_cast<int16_t>(
        w.fullAmmunition > 0 ? static_cast<int64_t>(w.ammunition) * 84 / w.fullAmmunition : 0);
}

}  // namespace

int16_t AmmoLevelFromHost(int level) {
    if (level <= 0) return 0;
    if (level >= 85) return 84;
    return static_cast<int16_t>(level);
}

// The weapon state holds one station at a time; the others wait in stationSaves. An oldStation of
// -1 means there is nothing to swap, so the weapon state is only loaded if it has no stage yet.
// The old station must be saved before the new one is read in, or its rounds would be lost.
void SwitchGunStation(Aircraft& a, int newStation, int oldStation) {
    if (newStation < 0 || newStation >= kMaxGunStations) return;
    WeaponState& w = a.weaponState;
    if (oldStation != -1) {
        if (oldStation < 0 || oldStation >= kMaxGunStations) return;
        StationGunState& o = a.stationSaves[static_cast<size_t>(oldStation)];
        o.fullAmmunition = w.fullAmmunition;
        o.ammunition = w.ammunition;
        o.ammunitionTick = static_cast<uint32_t>(w.ammunitionTick);
        o.gunStage = w.gunStage;
        o.gunStageCursor = w.gunStageCursor;
        o.shellsLeft = w.shellsLeft;
        const StationGunState& n = a.stationSaves[static_cast<size_t>(newStation)];
        w.fullAmmunition = n.fullAmmunition;
        w.ammunition = n.ammunition;
        w.ammunitionTick = static_cast<int32_t>(n.ammunitionTick);
        w.gunStage = n.gunStage;
        w.gunStageCursor = n.gunStageCursor;
        w.shellsLeft = n.shellsLeft;
    }
    if (a.type == 30 && newStation == 1) {
        StationGunState& n = a.stationSaves[1];
        // A shellsFull of 0 marks a station not used before. The count goes into the weapon state
        // because the swap above has already copied the saved one. With 11 of 55 shells the gauge
        // shows 16.
        if (n.shellsFull == 0) {
            n.shellsFull = 55;
            w.shellsLeft = 55;
        }
        a.ammoRounds = static_cast<int16_t>(w.shellsLeft * 84 / n.shellsFull);
        return;
    }
    // A null cursor means this station was never loaded. Once set it stays set, so switching back
    // later does not refill the ammunition.
    if (!w.gunStageCursor) {
        if (const std::vector<GunStage>* list = StageList(a, newStation)) {
            int32_t n = list->front().threshold;
            if (g_offlineSim && g_weaponSettings.missionLoaded && g_weaponSettings.ammoLoad != 0)
                n *= g_weaponSettings.ammoLoad;
            const GunStage& g = list->front();
            // Only the round count is multiplied by the load, not the stage thresholds: a first
            // threshold of 400 with load 2 starts at 800 rounds.
            w.fullAmmunition = w.ammunition = n;
            w.gunStage = {g.threshold, g.powerVsCrewed, g.powerVsOther, g.powerThird};
            w.ammunitionTick = 0;
            w.gunStageCursor = list->data() + 1;
        }
    }
    UpdateGauge(a);
}

void ConsumeAmmo(Aircraft& a, uint32_t now) {
    WeaponState& w = a.weaponState;
    // However often this is called, rounds are used at most once in 61 ticks: after tick 1000,
    // next at 1061. The signed difference keeps working when the tick counter wraps.
    if (static_cast<int32_t>(now - static_cast<uint32_t>(w.ammunitionTick)) <= 60) return;
    w.ammunitionTick = static_cast<int32_t>(now);
    if (w.ammunition <= 0) {
        w.ammunition = 0;
        a.ammoRounds = 0;
        return;
    }
    // In an offline mission an ammunition load of 0 means the rounds are not used up.
    if (!(g_offlineSim && g_weaponSettings.missionLoaded && g_weaponSettings.ammoLoad == 0))
        w.ammunition -= (g_flightOptions & kOptHardHits) ? 2 : 1;
    if (const std::vector<GunStage>* list = ListOfCursor(a, w.gunStageCursor)) {
        // The end check must come first, as the cursor may point past the last stage. With
        // thresholds 600 and 300, the second stage's powers take over when 300 rounds are left,
        // and the cursor then rests at the end.
        if (w.gunStageCursor < list->data() + list->size() &&
            w.ammunition <= w.gunStageCursor->threshold) {
            const GunStage& g = *w.gunStageCursor;
            w.gunStage = {g.threshold, g.powerVsCrewed, g.powerVsOther, g.powerThird};
            ++w.gunStageCursor;
        }
    }
    UpdateGauge(a);
}

// Returns 0 when an aircraft of the shooter's country lies along the line to the target, or when
// shooter and target share a position and there is no direction. The target's distance is not
// compared, so a friend beyond it also blocks.
int IsLineOfFireClear(const Aircraft& s, const Aircraft& t) {
    double ux = t.posX - s.posX, uy = t.posY - s.posY, uz = t.altitudeCoarse - s.altitudeCoarse;
    const double len = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (len < 0.00001) return 0;
    ux /= len;
    uy /= len;
    uz /= len;
    for (int i = 0; i < g_numAircraft && i < kAircraftSlots; ++i) {
        const Aircraft* f = g_aircraft[static_cast<size_t>(i)];
        if (!f || f == &s || f == &t || !(f->flags & kAircraftInUse)) continue;
        if (f->country != s.country || f->altitudeCoarse < 50) continue;
        const double ex = f->posX - s.posX, ey = f->posY - s.posY,
                     ez = f->altitudeCoarse - s.altitudeCoarse;
        if (std::fabs(ex) > 3000 || std::fabs(ey) > 3000) continue;
        const double d = std::sqrt(ex * ex + ey * ey + ez * ez);
        if (d > 2400) continue;
        const double r = f->shapeSize24;
        if (d < r) return 0;
        const double rr = r * g_hitRadiusFactor;
        // The right side approximates the cosine of the angle the friend's widened radius fills:
        // rr 30 at distance 300 gives 0.995, and a line of fire closer to him than that is
        // blocked.
        if ((ex * ux + ey * uy + ez * uz) / d >= 1.0 - 0.5 * (rr / d) * (rr / d)) return 0;
    }
    return 1;
}

// Goes through the enemies in slot order and lets each free station fire at the first one within
// its arc. A firing station is swapped into the weapon state, so its own ammunition is spent, and
// the crew station is put back at the end.
void CrewGunnersFire(Aircraft& a, uint32_t now) {
    const PlaneTypeEntry& e = GetPlaneTypeEntry(a.type);
    const int stations = static_cast<int>(e.gunStations.size());
    if (stations < 2) return;
    const int s0 = a.crewStation;
    int loaded = s0;
    uint32_t used = 0;
    static const int kJitter[4] = {150, 100, 70, 50};
    int skill = WHooks().CrewSkill(a.slot);
    if (skill < 0) skill = 0;
    if (skill > 3) skill = 3;
    // The spread is in tenths of a degree: 150 gives errors of about 7.5 degrees either way, 50
    // about 2.5.
    const int jit = kJitter[skill];
    for (int slot = 0; slot < g_numAircraft && slot < kAircraftSlots; ++slot) {
        const Aircraft* t = g_aircraft[static_cast<size_t>(slot)];
        if (!t || t == &a || !(t->flags & kAircraftInUse) || t->country == a.country) continue;
        const int32_t dx = t->posX - a.posX, dy = t->posY - a.posY,
                      dz = t->altitudeCoarse - a.altitudeCoarse;
        if (std::abs(dx) > 5000 || std::abs(dy) > 5000) continue;
        const int64_t d2 = int64_t{dx} * dx + int64_t{dy} * dy + int64_t{dz} * dz;
        // Targets from 20 to 1200 units away pass, which also keeps the offsets within the 16-bit
        // vector below.
        if (d2 < 400 || d2 > 1440000) continue;
        // Into a's body frame (transpose of orient).
        int16_t tr[9];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) tr[3 * r + c] = a.orient[3 * c + r];
        int16_t b[3] = {static_cast<int16_t>(dx), static_cast<int16_t>(dy), static_cast<int16_t>(dz)};
        RotateShortVector(&b[0], &b[1], &b[2], tr);
        int32_t bx = b[0], by = b[1], bz = b[2];
        int32_t az;
        if (bx == 0) {
            az = 900;
        } else {
            // The angle is taken from the magnitudes and then mirrored by sign: bx and by both
            // -100 give 450, then 1350, then 2250 tenths.
            az = ArcTanTenths(std::abs(by * 1000 / bx));
            if (bx < 0) az = 1800 - az;
        }
        if (std::abs(bx) > 16000 || std::abs(by) > 16000) {
            bx /= 8;
            by /= 8;
            bz /= 8;
        }
        if (by < 0) az = 3600 - az;
        const int32_t h = static_cast<int32_t>(std::sqrt(double(bx) * bx + double(by) * by));
        int32_t el;
        if (h == 0) {
            el = bz >= 0 ? 900 : -900;
        } else {
            el = ArcTanTenths(std::abs(bz * 1000 / h));
            if (bz < 0) el = 3600 - el;
        }
        // The error is rolled once per target, so the stations firing at it share it, and it also
        // counts in the arc tests below.
        az += static_cast<int32_t>(GameRandom(static_cast<uint32_t>(jit))) - jit / 2;
        el += static_cast<int32_t>(GameRandom(static_cast<uint32_t>(jit))) - jit / 2;
        for (int j = 1; j < stations && j < kMaxGunStations; ++j) {
            const GunStation& st = e.gunStations[static_cast<size_t>(j)];
            if ((used & (1u << j)) || j == s0 || !(st.flags & 1)) continue;
            const int32_t A = WrapTenthsClosed(st.azimuthOffset + az);
            const int32_t E = WrapTenthsClosed(st.elevationOffset + el);
            // The limits are in steps of ten degrees: a traverseHigh of 9 is 900 tenths.
            if (A < st.traverseLow * 100 || A > st.traverseHigh * 100) continue;
            if (E < st.elevationLow * 100 || E > st.elevationHigh * 100) continue;
            if (!IsLineOfFireClear(a, *t)) continue;
            // Marked before the ammunition is known, so an empty station does not try another
            // target in this call.
            used |= 1u << j;
            if (j != loaded) {
                // The swap starts from the station loaded last, not from s0, so that the rounds it
                // just used are saved under its own number.
                SwitchGunStation(a, j, loaded);
                loaded = j;
            }
            ConsumeAmmo(a, now);
            if (a.ammoRounds <= 0) continue;
            WeaponState& w = a.weaponState;
            // The rounds go where the gunner aims: along his azimuth and elevation, aim error
            // included, turned back out of the body frame.
            const double m = w.muzzleSpeed * 13.0;
            const double ar = az * M_PI / 1800.0, er = el * M_PI / 1800.0;
            const double body[3] = {std::cos(er) * std::cos(ar), std::cos(er) * std::sin(ar), std::sin(er)};
            int16_t own[3] = {static_cast<int16_t>((a.airspeed >> 6) * 13), 0, 0};
            RotateShortVector(&own[0], &own[1], &own[2], a.viewOrient);
            int16_t v[3];
            for (int r = 0; r < 3; ++r) {
                double along = 0;
                // orient holds 1.0 as 16384. Its rows turn the body vector into world axes, the
                // reverse of the transpose used for the target.
                for (int c = 0; c < 3; ++c) along += a.orient[3 * r + c] / 16384.0 * body[c];
                // Muzzle and aircraft speed add up here; the clamp keeps the sum from wrapping in
                // 16 bits.
                v[r] = static_cast<int16_t>(std::clamp(std::lround(along * m) + own[r], -32768L, 32767L));
            }
            const int32_t fx = a.fineX, fy = a.fineY, fz = a.altitude * 64 / 312;
            if (w.localBullets) {
                BulletEntry be{static_cast<int32_t>(now) + g_bulletLifeShifted, fx, fy, fz,
                               v[0], v[1], v[2], static_cast<uint16_t>(j)};
                BulletRingWrite(a.bulletState.ring, be);
                w.bulletsInFlight = j;
            }
            if (g_weaponSettings.tracers) {
                // Two thirds turns the muzzle offset into fine units, as 16 / 24 does in FireGuns:
                // 24 becomes 16, one world unit.
                int16_t o[3] = {static_cast<int16_t>(st.muzzleSoft[0] * 2 / 3),
                                static_cast<int16_t>(st.muzzleSoft[1] * 2 / 3),
                                static_cast<int16_t>(st.muzzleSoft[2] * 2 / 3)};
                RotateShortVector(&o[0], &o[1], &o[2], a.orient);
                AddTracer(TracerEntry{static_cast<int32_t>(now) + g_tracerLifeShifted,
                                      static_cast<int32_t>(now), fx + o[0], fy + o[1], fz + o[2],
                                      v[0], v[1], v[2]});
                if (&a == g_pOwnAircraft) {
                    g_pendingGunSound = static_cast<int32_t>(now) + 90;
                } else {
                    for (PlayerSlot& p : g_PlayerSlots)
                        if (p.playerId == a.slot + 1) p.soundUntil = static_cast<int32_t>(now) + 90;
                }
            }
        }
    }
    // Without this the trigger would go on with the last gunner's ammunition, and that station's
    // rounds would not be saved.
    if (loaded != s0) SwitchGunStation(a, s0, loaded);
}
