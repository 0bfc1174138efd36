// The anti-aircraft guns of the theater: built from the world database at the start of a
// flight, they fire at aircraft of other countries within range, fall silent when their
// damage reaches their strength and are repaired after 54000 ticks.
#include <cmath>
#include <cstdlib>
#include <new>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "world/world_objects.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"

// Flak lives in one table of guns plus a list of pointers into it, so the two are allocated and
// freed together. The table is filled from the database or from a caller's array, and StartFlak
// then picks the guns that can fire; until it runs, FlakTick has nothing to do. Each tick compares
// a gun's collected damage with its strength, then lets a reloaded gun roll against the aircraft
// slots in order. A hit lowers the strength in the aircraft's target record.
FlakGun* g_flakGuns = nullptr;
int32_t g_numFlakGuns = 0;
FlakGun** g_activeFlak = nullptr;
int32_t g_numActiveFlak = 0;

namespace {

// Earlier tables must be freed first, since both pointers are overwritten. If one allocation
// fails, the other is released too.
bool AllocFlak(int n) {
    g_flakGuns = new (std::nothrow) FlakGun[static_cast<size_t>(n)]();
    g_activeFlak = new (std::nothrow) FlakGun*[static_cast<size_t>(n)]();
    if (!g_flakGuns || !g_activeFlak) {
        FreeFlakTables();
        return false;
    }
    g_numFlakGuns = n;
    return true;
}

FlakGun* GunOfTarget(int id) {
    if (id < kFirstGunTarget || id >= kFirstGunTarget + g_numFlakGuns || !g_flakGuns)
        return nullptr;
    return &g_flakGuns[id - kFirstGunTarget];
}

// The site an anti-aircraft gun defends: the first member of its last list of kind 2.
int32_t DefendedSite(int32_t object) {
    int32_t aux = 0, c1 = 0, c2 = 0, kind = 0, site = -1;
    int index = 0, last = -1;
    int32_t r = ODT_FirstObjectList(object, &aux, &c1, &c2, &kind);
    while (r >= 0) {
        // A later match replaces an earlier one, while index counts every list: kinds 2, 5, 2 with
        // c1 above 0 leave last at 2.
        if (kind == 2 && c1 > 0) last = index;
        ++index;
        r = ODT_NextObjectList(&aux, &c1, &c2, &kind);
    }
    if (last >= 0) {
        const int32_t* m = ODT_GetObjectListMembers(object, last);
        if (m) site = m[0];
    }
    return site;
}

}  // namespace

void FreeFlakTables() {
    delete[] g_flakGuns;
    delete[] g_activeFlak;
    g_flakGuns = nullptr;
    g_activeFlak = nullptr;
    g_numFlakGuns = 0;
    g_numActiveFlak = 0;
}

// The old table goes first, so each early return leaves no guns. The callback runs between loading
// the guns and reading them, so that the table is filled from what it leaves behind.
void BuildFlakTable(int missionLoaded, void (*defenses)()) {
    FreeFlakTables();
    if (!g_headToHead && !missionLoaded) return;
    if (ODT_LoadGuns() != 0) return;
    // The mission's sides of the guns, and its unmanned guns (no range).
    if (missionLoaded && defenses) defenses();
    int n = ODT_GetNumGuns();
    if (n > kMaxFlakGuns) n = kMaxFlakGuns;
    if (n <= 0 || !AllocFlak(n)) {
        ODT_FreeGuns();
        return;
    }
    int i = 0;
    for (int32_t g = ODT_FirstGun(); g >= 0 && i < n; g = ODT_NextGun(), ++i) {
        FlakGun& f = g_flakGuns[i];
        const int32_t obj = ODT_GetGunObject(g);
        if (const FineUnits* p = ODT_GetObjectPosition(obj)) {
            f.x = p[0] >> 4;
            f.y = p[1] >> 4;
            f.z = p[2] >> 4;
        }
        const int32_t* st = ODT_GetObjectStrength(obj);
        f.strength = st ? st[0] * 65536 : 0;
        f.power = static_cast<int32_t>(ODT_GetGunPower(g) * 65536.0f) / 4;
        // The range ends up in steps of 16 world units, as FlakTick measures distance: 2.0 becomes
        // 52800 >> 4 = 3300, squared 10890000.
        const int32_t r = static_cast<int32_t>(ODT_GetGunRange(g) * 26400.0f) >> 4;
        f.rangeSq = r * r;
        f.country = ODT_GetObjectCountry(obj);
        f.site = DefendedSite(obj);
        f.gunData = ODT_GetGunData(g);
        f.reload = ODT_GetGunReloadTime(g) * 60;
        f.id = kFirstGunTarget + i;
    }
    // The walk may end before n guns were read; the count then covers only the filled entries.
    g_numFlakGuns = i;
    ODT_FreeGuns();
}

// The array must not be the current table, which is freed before the copy. Ids are renumbered to
// match the index GunOfTarget works out, and StartFlak must follow to fill the active list.
void SetFlakGuns(const FlakGun* guns, int count) {
    FreeFlakTables();
    if (count > kMaxFlakGuns) count = kMaxFlakGuns;
    if (count <= 0 || !AllocFlak(count)) return;
    for (int i = 0; i < count; ++i) {
        g_flakGuns[i] = guns[i];
        g_flakGuns[i].id = kFirstGunTarget + i;
    }
}

void StartFlak(uint32_t now) {
    g_numActiveFlak = 0;
    for (int i = 0; i < g_numFlakGuns; ++i) {
        FlakGun& f = g_flakGuns[i];
        if (f.strength != 0 && f.rangeSq != 0) {
            f.active = 1;
            f.damage = 0;
            // A random part of the reload time before the first shot keeps the guns from firing in
            // step.
            f.nextTick = now + GameRandom(static_cast<uint32_t>(f.reload > 0 ? f.reload : 0));
            g_activeFlak[g_numActiveFlak++] = &f;
        } else {
            f.active = 0;
            f.nextTick = 0xFFFFFFFFu;
        }
    }
}

void FlakTick(uint32_t now) {
    for (int gi = 0; gi < g_numActiveFlak; ++gi) {
        FlakGun& f = *g_activeFlak[gi];
        // For a silent gun nextTick is the repair time, for an active one the next shot, so a
        // repaired gun may fire in this same tick.
        if (!f.active && now >= f.nextTick) {
            f.active = 1;
            f.damage = 0;
        }
        if (!f.active) continue;
        if (f.damage >= f.strength) {
            f.active = 0;
            f.nextTick = now + 54000;
            WHooks().PutKind(3);
            WHooks().PutValue(f.id & 0xFFFF, 1);
            continue;
        }
        if (now < f.nextTick) continue;
        // Set before the search, so a gun that finds no target also waits a full reload.
        f.nextTick = now + static_cast<uint32_t>(f.reload);
        for (int j = 0; j < kAircraftSlots && j < g_numAircraft; ++j) {
            Aircraft* a = g_aircraft[static_cast<size_t>(j)];
            if (!a || !(a->flags & kAircraftInUse) || a->country == f.country) continue;
            // altitude * 4 / 312 gives world units like posX: 7800 becomes 100.
            int32_t dx = (a->posX - f.x) >> 4, dy = (a->posY - f.y) >> 4,
                    dz = (a->altitude * 4 / 312 - f.z) >> 4;
            int32_t m = std::abs(dx);
            if (std::abs(dy) > m) m = std::abs(dy);
            if (std::abs(dz) > m) m = std::abs(dz);
            int k = 0;
            // Halving until the largest offset is at most 16384 keeps the squares within 32 bits.
            // An offset of 40000 takes two halvings to 10000, so the squared range is divided by
            // 16 to match.
            while (m > 16384) {
                m >>= 1;
                ++k;
            }
            dx >>= k;
            dy >>= k;
            dz >>= k;
            const int32_t range = f.rangeSq >> (2 * k);
            const int32_t sx = dx * dx, sy = dy * dy, sz = dz * dz;
            if (sx > range || sy > range || sz > range) continue;
            int64_t d2 = int64_t{sx} + sy + sz;
            if (d2 > range) continue;
            // Below 8 world units the distance counts as 1, so the distance roll below cannot
            // fail.
            if (a->altitude * 4 / 312 < 8) d2 = 1;
            if (d2 < 1) d2 = 1;
            const int64_t root = IntRoot(d2);
            // Up to a root of 1200 the roll passes; at 2400 the limit is 500, about half the
            // shots.
            if (static_cast<int64_t>(GameRandom(1000)) > 1200000 / root) continue;
            // About two thirds of these shots only burst nearby, and the gun goes on to the next
            // aircraft; a hit ends its turn.
            if (GameRandom(1000) >= 333) {
                const int32_t ox = static_cast<int32_t>(GameRandom(1000)) - 500;
                const int32_t oy = static_cast<int32_t>(GameRandom(1000)) - 500;
                const int32_t oz = static_cast<int32_t>(GameRandom(300)) - 150;
                FlakBurst(a->posX + ox, a->posY + oy, a->altitude * 4 / 312 + oz);
                continue;
            }
            int32_t D = static_cast<int32_t>(GameRandom(static_cast<uint32_t>(f.power > 0 ? f.power : 0)));
            const int ri = GetTargetRecord(j + 1);
            if (g_offlineSim && g_aircraft[0] && a->country == g_aircraft[0]->country) {
                // Offline, damage to slot 0's side is halved without hard hits and quartered if
                // player failures are off too: 8000 becomes 4000 or 2000.
                if (!(g_weaponSettings.realism & kOptHardHits)) {
                    D /= 2;
                    if (!(g_weaponSettings.realism & kOptPlayerFailures)) D /= 2;
                }
            }
            if (ri >= kTargetRecords) continue;
            TargetRecord& r = g_targets[static_cast<size_t>(ri)];
            r.strength -= D;
            // Health runs from 0 to 84: strength 3000 of 4000 gives 63. The product is 64-bit
            // because strengths are large.
            auto health = [&] {
                if (r.fullStrength == 0) return 0;
                const int64_t h = int64_t{r.strength} * 84 / r.fullStrength;
                return static_cast<int>(h < 0 ? 0 : h);
            };
            if (g_headToHead) {
                RollDamageFailure(1);
                const DamageState& s = g_damageStates[1];
                WHooks().PutDestroyRecord(health(), 15, s.propeller, s.controls, s.engineDamage,
                                          s.fuelLeak, s.failures);
                r.id = static_cast<int16_t>(j + 1);
                r.lastHitTick = now;
            } else if (g_offlineSim && !g_filmPlayback) {
                if (r.strength < 0) r.strength = 0;
                a->hitPoints = static_cast<int16_t>(health());
                RollDamageFailure(j);
                ReportAircraftDamage(j, j + 1);
                r.id = static_cast<int16_t>(j + 1);
                r.lastHitTick = now;
            }
            FlakBurst(a->posX, a->posY, a->altitude * 4 / 312);
            break;
        }
    }
}

void FlakBurst(int32_t x, int32_t y, int32_t z) {
    const Aircraft* p = g_pOwnAircraft;
    if (!p) return;
    const int32_t dx = x - p->posX, dy = y - p->posY, dz = z - p->altitude * 4 / 312;
    // This cheap test comes before the root; the offsets are then quartered, so 4092 below is the
    // same 16368 limit.
    if (std::abs(dx) > 16368 || std::abs(dy) > 16368) return;
    const int64_t qx = dx / 4, qy = dy / 4, qz = dz / 4;
    if (IntRoot(qx * qx + qy * qy + qz * qz) >= 4092) return;
    WHooks().PutKind(36);
    WHooks().PutPackedPoint3(dx, dy, dz);
}

void ReportFlakGuns(const Aircraft& a) {
    for (int gi = 0; gi < g_numActiveFlak; ++gi) {
        const FlakGun& f = *g_activeFlak[gi];
        if (!f.active) continue;
        const int32_t dx = f.x - a.posX, dy = f.y - a.posY, dz = f.z - a.altitude * 4 / 312;
        if (std::abs(dx) > 4000 || std::abs(dy) > 4000) continue;
        if (IntRoot(int64_t{dx} * dx + int64_t{dy} * dy + int64_t{dz} * dz) > 4000) continue;
        if (std::abs(dx) < 262144 && std::abs(dy) < 262144 && std::abs(dz) < 262144)
            WHooks().PutObjectState(f.id & 0xFFFF, 14, 4, f.x * 16, f.y * 16, f.z * 16);
        else
            WHooks().PutObjectPosition(f.id & 0xFFFF, 14, 4, dx + 16, dy + 16, dz + 16);
    }
}

int32_t GetFlakGunStrength(int id) {
    const FlakGun* f = GunOfTarget(id);
    return f ? f->strength : 0;
}

// This only adds up; FlakTick silences the gun on its next pass, and a repair clears the sum.
void AddFlakGunDamage(int id, int32_t d) {
    if (FlakGun* f = GunOfTarget(id)) f->damage += d;
}

// The order matters: StartFlak builds its list from the table that BuildFlakTable has just filled.
void StartFlightWeapons(int missionLoaded, uint32_t now, void (*defenses)()) {
    ResetWeaponTables();
    BuildFlakTable(missionLoaded, defenses);
    StartFlak(now);
}
