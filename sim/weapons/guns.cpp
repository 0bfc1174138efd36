// Guns and bullets: weapon state, the bullet and tracer rings, firing, the hit tests
// against aircraft, other players' aircraft and the ground, the trigger, turrets and the
// display of other players' gun fire.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/matrix.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"

WeaponSettings g_weaponSettings;
int32_t g_bulletLife = 60, g_tracerLife = 60;
int32_t g_bulletLifeShifted = 60, g_tracerLifeShifted = 60;
int32_t g_maxBulletAge = 60;
int32_t g_hitRadiusFactor = 3;
int32_t g_pipperRange = 4;
int32_t g_lastRefusalTick = -100000;
int32_t g_gunsFiring = 0;
int32_t g_hitIntervalTicks = 15;
int32_t g_exitCountdown = 0;
int32_t g_turretElevRate = 6, g_turretTravRate = 6;
int32_t g_turretModifierHeld = 0;
TracerRing g_tracers;
std::array<RemoteGunFire, kRemoteGunFireEntries> g_remoteGunFire;

namespace {

WeaponHooks g_defaultWeaponHooks;
WeaponHooks* g_weaponHooks = &g_defaultWeaponHooks;

// Turret step accumulators and the fixed-sight state of the aircraft in slot 0.
int16_t g_turretAccumElev = 0, g_turretAccumTrav = 0;
int32_t g_fixedSight = 0;
int32_t g_remoteGunSoundUntil = 0;

bool IsOwnAircraft(const Aircraft& a) { return &a == g_pOwnAircraft; }

int32_t FineZ(const Aircraft& a) { return a.altitude * 64 / 312; }

void Rotate(int16_t* v, const int16_t* m) { RotateShortVector(&v[0], &v[1], &v[2], m); }

const GunStation* StationRecord(const Aircraft& a, int station) {
    const PlaneTypeEntry& e = GetPlaneTypeEntry(a.type);
    if (station < 0 || station >= static_cast<int>(e.gunStations.size())) return nullptr;
    return &e.gunStations[static_cast<size_t>(station)];
}

// The trigger's refusals share one rate limit of 300 ticks.
void Refuse(const char* text, int32_t now) {
    if (now - g_lastRefusalTick > 300) {
        g_lastRefusalTick = now;
        AddMessageLine(text, 1);
    }
}

}  // namespace

void SetWeaponHooks(WeaponHooks* hooks) {
    g_weaponHooks = hooks ? hooks : &g_defaultWeaponHooks;
}
WeaponHooks& WHooks() { return *g_weaponHooks; }
uint32_t WeaponsNow() { return g_gameTick; }

// ---- bullet ring ----------------------------------------------------------------------

void InitBulletRing(Aircraft& a) {
    BulletRing& r = a.bulletState.ring;
    r.entryCount = kBulletRingEntries;
    r.entrySize = kBulletEntrySize;
    r.capacity = kBulletRingEntries * kBulletEntrySize;
    r.readOffset = 0;
    r.writeOffset = 0;
    r.buffer = &a.bulletRing;
    if (IsOwnAircraft(a)) ClearTracers();
}

static bool RingValid(const BulletRing& r) {
    return r.buffer && r.entrySize == kBulletEntrySize &&
           r.capacity == kBulletRingEntries * kBulletEntrySize && r.readOffset >= 0 &&
           r.writeOffset >= 0 && r.readOffset < 2 * r.capacity && r.writeOffset < 2 * r.capacity &&
           r.readOffset % kBulletEntrySize == 0 && r.writeOffset % kBulletEntrySize == 0;
}

// The entry at a byte offset of the ring (the offset within twice the capacity).
static size_t RingSlot(int32_t offset) {
    return static_cast<size_t>(offset % (kBulletRingEntries * kBulletEntrySize) / kBulletEntrySize);
}

int BulletCount(const BulletRing& r) {
    if (!RingValid(r)) return 0;
    const int32_t span = 2 * r.capacity;
    return ((r.writeOffset - r.readOffset) % span + span) % span / r.entrySize;
}

void BulletRingWrite(BulletRing& r, const BulletEntry& e) {
    if (!RingValid(r)) return;
    const int32_t span = 2 * r.capacity;
    if (BulletCount(r) == r.entryCount) r.readOffset = (r.readOffset + r.entrySize) % span;
    BulletColumns& c = *r.buffer;
    const size_t i = RingSlot(r.writeOffset);
    c.expiry[i] = e.expiry;
    c.x[i] = e.x;
    c.y[i] = e.y;
    c.z[i] = e.z;
    c.vx[i] = e.vx;
    c.vy[i] = e.vy;
    c.vz[i] = e.vz;
    c.station[i] = e.station;
    r.writeOffset = (r.writeOffset + r.entrySize) % span;
}

BulletEntry BulletRingAt(const BulletRing& r, int i) {
    BulletEntry e{};
    if (i < 0 || i >= BulletCount(r)) return e;
    const BulletColumns& c = *r.buffer;
    const size_t k = RingSlot((r.readOffset + i * r.entrySize) % (2 * r.capacity));
    e.expiry = c.expiry[k];
    e.x = c.x[k];
    e.y = c.y[k];
    e.z = c.z[k];
    e.vx = c.vx[k];
    e.vy = c.vy[k];
    e.vz = c.vz[k];
    e.station = c.station[k];
    return e;
}

void BulletRingExpire(BulletRing& r, int32_t now) {
    while (BulletCount(r) > 0) {
        const BulletEntry e = BulletRingAt(r, 0);
        if (e.expiry >= now) break;
        r.readOffset = (r.readOffset + r.entrySize) % (2 * r.capacity);
    }
}

static_assert(sizeof(BulletEntry) == kBulletEntrySize, "bullet entries are 24 bytes");

// ---- tracers --------------------------------------------------------------------------

void AddTracer(const TracerEntry& e) {
    TracerRing& t = g_tracers;
    const int32_t slot = (t.read + t.count) % kTracerEntries;
    t.entries[static_cast<size_t>(slot)] = e;
    if (t.count == kTracerEntries) t.read = (t.read + 1) % kTracerEntries;
    else ++t.count;
}

void ClearTracers() {
    g_tracers.read = 0;
    g_tracers.count = 0;
}

void ClearRemoteGunFire() {
    for (RemoteGunFire& r : g_remoteGunFire) r = RemoteGunFire{-1, 0, 0, 0, 0, 0};
}

// ---- settings -------------------------------------------------------------------------

void ResetWeaponTables() {
    g_bulletLife = g_tracerLife = g_maxBulletAge = 60;
    g_bulletLifeShifted = g_bulletLife << g_stepShift;
    g_tracerLifeShifted = g_tracerLife << g_stepShift;
    g_hitRadiusFactor = 3;
    g_pipperRange = 4;
    g_lastRefusalTick = -100000;
    g_gunsFiring = 0;
    g_hitIntervalTicks = g_headToHead ? 30 : 15;
    g_exitCountdown = 0;
    g_turretElevRate = g_turretTravRate = 6;
    g_turretModifierHeld = 0;
    g_turretAccumElev = g_turretAccumTrav = 0;
    g_fixedSight = 0;
    ClearTracers();
    ClearRemoteGunFire();
    ClearTargetTables();
    for (int s = 0; s < kAircraftSlots; ++s) g_damageStates[static_cast<size_t>(s)] = DamageState{};
    for (BombRecord& b : g_bombs) b = BombRecord{};
    g_bombCameraOn = 0;
    g_bombCameraFollow = 0;
    g_bombCameraRecord = kBombRecords;
}

// ---- weapon state ---------------------------------------------------------------------

void ResetWeapons(Aircraft& a) {
    WeaponState& w = a.weaponState;
    const GunStation* st = StationRecord(a, a.crewStation);
    const uint8_t stationFlags = st ? st->flags : 0;
    a.bulletState.gunSpacing = st ? st->gunSpacing : 0;
    a.sightSize = 18;
    w.turretTick = w.nextHeavyShot = w.nextBurst = w.nextJamCheck = w.nextHitTest = 0;
    w.inGunnerStation = w.firesShells = w.hasGuns = w.steppedTurret = w.bombingSight = 0;
    w.bulletsInFlight = 0;
    w.heavyInterval = 60;
    w.weaponSightShown = stationFlags & 1;
    const bool onlineSlot = !g_offlineSim && !g_headToHead;
    w.bombsightAvailable = !onlineSlot && (a.handling & kHandlingBombing) &&
                           (a.handling & kHandlingFighterSight);
    const bool tankMain = a.type == 30 && a.crewStation == 1;
    if (a.slot == 0) {
        g_weaponSettings.gunnerAimX = g_weaponSettings.gunnerAimY = 0;
        g_turretAccumElev = g_turretAccumTrav = 0;
        g_turretElevRate = g_turretTravRate = 6;
        if (tankMain) {
            g_fixedSight = 1;
            g_turretElevRate = g_turretTravRate = 3;
        } else {
            g_fixedSight = onlineSlot || a.crewStation != 0;
        }
    }
    if (tankMain) {
        w.steppedTurret = 1;
        w.firesShells = 1;
        w.heavyInterval = 240;
    } else {
        w.hasGuns = stationFlags & 1;
    }
    if (a.slot == 0 && g_fixedSight) {
        w.sightOffsets = {0, 0, 0};
    } else if (st) {
        for (int i = 0; i < 3; ++i) {
            int32_t v = st->sightOffsets[static_cast<size_t>(i)];
            const int32_t lim = g_weaponSettings.sightHalfWidth - 4;
            if (v > lim) v = lim;
            w.sightOffsets[static_cast<size_t>(i)] = static_cast<int16_t>(v);
        }
    }
    w.muzzleSpeed = 760;
    g_bulletLife = g_tracerLife = g_maxBulletAge = 60;
    g_bulletLifeShifted = g_bulletLife << g_stepShift;
    g_tracerLifeShifted = g_tracerLife << g_stepShift;
    g_hitRadiusFactor = 3;
    w.leadSight = w.localBullets && (a.handling & kHandlingFighterSight) && a.crewStation == 0 &&
                  g_weaponSettings.gunsightType != 0;
    if ((IsOwnAircraft(a) || g_filmPlayback) && w.hasGuns && a.crewStation != 0)
        w.inGunnerStation = 1;
    StepPipperRange(0);
    UpdateGunSight(a);
    InitBulletRing(a);
}

void SelectGunStation(Aircraft& a, int station) {
    WeaponState& w = a.weaponState;
    if ((a.type == 30 && station == 1) || w.gunStageCursor) return;
    const GunStation* st = StationRecord(a, station);
    if (!st || st->stages.empty()) return;
    const GunStage& g = st->stages.front();
    w.fullAmmunition = g.threshold;
    w.ammunition = g.threshold;
    w.gunStage = {g.threshold, g.powerVsCrewed, g.powerVsOther, g.powerThird};
    w.gunStageCursor = &g + 1;
}

void StepPipperRange(int delta) {
    if (delta == 0) {
        g_pipperRange = 4;
    } else {
        g_pipperRange += delta;
        if (g_pipperRange < 1) g_pipperRange = 1;
        if (g_pipperRange > 8) g_pipperRange = 8;
        char text[48];
        std::snprintf(text, sizeof text, "Pipper at %d00 yards.", g_pipperRange);
        AddMessageLine(text, 0);
    }
    if (g_pCurAircraft) UpdateGunSight(*g_pCurAircraft);
}

void UpdateGunSight(Aircraft& a) {
    WeaponState& w = a.weaponState;
    const WeaponSettings& s = g_weaponSettings;
    w.convergence = static_cast<int16_t>(g_pipperRange * 92);
    const int32_t muzzle = w.muzzleSpeed > 0 ? w.muzzleSpeed : 760;
    a.pipperX = static_cast<int16_t>(w.convergence * s.viewScaleX / muzzle);
    a.pipperY = static_cast<int16_t>(w.convergence * s.viewScaleY / muzzle);
    const int32_t half = a.sightSize * g_hitRadiusFactor / 3;
    int32_t bw = half * s.viewScaleX / w.convergence;
    int32_t bh = half * s.viewScaleY / w.convergence;
    bw = bw < 1 ? 1 : (bw > s.sightHalfWidth ? s.sightHalfWidth : bw);
    bh = bh < 1 ? 1 : (bh > s.sightHalfHeight ? s.sightHalfHeight : bh);
    a.sightBoxHalfWidth = static_cast<int16_t>(bw);
    a.sightBoxHalfHeight = static_cast<int16_t>(bh);
}

void OnGunSettings(int muzzleSpeed, int lifeByte, int radiusByte) {
    if (!g_pCurAircraft) return;
    // The burst velocity (muzzle speed + airspeed) x 13 must stay within 16 bits.
    if (muzzleSpeed < 1) muzzleSpeed = 1;
    if (muzzleSpeed > 2000) muzzleSpeed = 2000;
    lifeByte &= 0xFF;
    radiusByte &= 0xFF;
    g_pCurAircraft->weaponState.muzzleSpeed = static_cast<int16_t>(muzzleSpeed);
    g_bulletLife = g_tracerLife = g_maxBulletAge = lifeByte ? lifeByte * 4 : 60;
    g_hitRadiusFactor = radiusByte ? radiusByte : 3;
    g_bulletLifeShifted = g_bulletLife << g_stepShift;
    g_tracerLifeShifted = g_tracerLife << g_stepShift;
    UpdateGunSight(*g_pCurAircraft);
}

// ---- trigger ---------------------------------------------------------------------------

void TriggerWeapons(uint32_t nowU, Aircraft& a) {
    const int32_t now = static_cast<int32_t>(nowU);
    WeaponState& w = a.weaponState;
    const bool own = IsOwnAircraft(a);
    if ((a.flags & kAircraftComputer) && (a.flags & kAircraftNoHitAspect)) return;
    if (!w.hasGuns && !w.firesShells) {
        Refuse("GUN? I have no gun!", now);
        w.firingUntil = 0;
        w.nextBurst = now + 4800000;
        w.bulletsInFlight = 0;
        return;
    }
    if (g_exitCountdown) {
        if (own) {
            Refuse("Your guns are inoperative", now);
            Hooks().PlaySound(FlightSound::StopGuns, 0);
        }
        w.firingUntil = 0;
        return;
    }
    if (a.ammoRounds < 1) {
        if (own) {
            Refuse("Out of Ammo!", now);
            Hooks().PlaySound(FlightSound::StopGuns, 0);
        }
        w.firingUntil = 0;
        return;
    }
    if (w.hasGuns) {
        if (a.slot == 0) g_gunsFiring = 1;
        if (g_localHits) {
            ConsumeAmmo(a, nowU);
        } else {
            WHooks().PutKind(12);
        }
    }
    if (w.firesShells && a.slot == 0) {
        FireShell(a, nowU);
        Hooks().Force(ForceEffect::Hit);
        Hooks().PlaySound(FlightSound::Guns, 0);
        if (!g_localHits) WHooks().PutKind(8);
    }
}

// ---- firing -------------------------------------------------------------------------------

void GunnerAimVector(const Aircraft& a, int32_t length, int16_t out[3]) {
    const WeaponSettings& s = g_weaponSettings;
    const double ax = s.viewScaleX, ay = s.gunnerAimX, az = s.gunnerAimY;
    int32_t len = static_cast<int32_t>(std::sqrt(ax * ax + ay * ay + az * az));
    if (len < 1) len = 1;
    out[0] = static_cast<int16_t>(length * s.viewScaleX / len);
    out[1] = static_cast<int16_t>(-(length * s.gunnerAimX / len));
    out[2] = static_cast<int16_t>(-(length * s.gunnerAimY / len));
    Rotate(out, a.cameraOrient);
}

void FireGuns(uint32_t nowU, Aircraft& a) {
    const int32_t now = static_cast<int32_t>(nowU);
    WeaponState& w = a.weaponState;
    int16_t v[3];
    int16_t muzzle[3] = {0, 0, 0};
    int32_t vertical = 0;
    const int32_t own = (a.airspeed >> 6) * 13;
    if (!w.inGunnerStation) {
        v[0] = static_cast<int16_t>((w.muzzleSpeed + (a.airspeed >> 6)) * 13);
        v[1] = v[2] = 0;
        Rotate(v, a.viewOrient);
    } else {
        v[0] = static_cast<int16_t>(own);
        v[1] = v[2] = 0;
        Rotate(v, a.orient);
        int16_t g[3];
        GunnerAimVector(a, w.muzzleSpeed * 13, g);
        for (int i = 0; i < 3; ++i) v[i] = static_cast<int16_t>(v[i] + g[i]);
        if (const GunStation* st = StationRecord(a, a.crewStation)) {
            for (int i = 0; i < 3; ++i) muzzle[i] = st->muzzleSoft[static_cast<size_t>(i)];
            Rotate(muzzle, a.orient);
        }
        vertical = -12;
    }
    if (IsOwnAircraft(a) && Hooks().FilmRecording()) WHooks().FilmGunFire();
    if (g_headToHead) {
        WHooks().PutKind(25);
        WHooks().PutValue(1, 1);
        WHooks().SendPositionSample();
    }
    const int32_t fx = a.fineX, fy = a.fineY, fz = FineZ(a);
    if (g_weaponSettings.tracers) {
        const int32_t start = (g_offlineSim && !g_filmPlayback) ? a.stepTick : now;
        const int sides = a.bulletState.gunSpacing != 0 ? 2 : 1;
        for (int k = 0; k < sides; ++k) {
            int16_t o[3] = {0, static_cast<int16_t>(k ? -a.bulletState.gunSpacing
                                                      : a.bulletState.gunSpacing),
                            static_cast<int16_t>(vertical)};
            Rotate(o, a.viewOrient);
            TracerEntry t{};
            t.expiry = now + g_tracerLifeShifted;
            t.startTick = start;
            t.x = fx + o[0] * 16 / 24 + muzzle[0] * 16 / 24;
            t.y = fy + o[1] * 16 / 24 + muzzle[1] * 16 / 24;
            t.z = fz + o[2] * 16 / 24 + muzzle[2] * 16 / 24;
            t.vx = v[0];
            t.vy = v[1];
            t.vz = v[2];
            AddTracer(t);
        }
    }
    if (w.localBullets) {
        BulletEntry e{};
        e.expiry = now + g_bulletLifeShifted;
        e.x = fx + muzzle[0] * 16 / 24;
        e.y = fy + muzzle[1] * 16 / 24;
        e.z = fz + muzzle[2] * 16 / 24;
        e.vx = v[0];
        e.vy = v[1];
        e.vz = v[2];
        e.station = static_cast<uint16_t>(a.crewStation);
        BulletRingWrite(a.bulletState.ring, e);
    }
    w.bulletsInFlight = 1;
}

// ---- aspect ---------------------------------------------------------------------------

static int AspectOf(int16_t heading, int16_t pitch, const int16_t* m) {
    int16_t sh, ch, sp, cp;
    SinCosTenths(heading, &sh, &ch);
    SinCosTenths(pitch, &sp, &cp);
    const int32_t dx = ch * cp / 16384, dy = sh * cp / 16384, dz = sp;
    // The first column of the matrix is the shooter's nose.
    const int32_t r = (dx * m[0] + dy * m[3] + dz * m[6]) / 16384;
    if (r >= 11584) return 0;
    if (r < -11583) return 2;
    return 1;
}

int GetHitAspect(const Aircraft& target, const Aircraft& shooter) {
    if (shooter.flags & kAircraftNoHitAspect) return 0;
    return AspectOf(target.heading, target.pitch, shooter.orient);
}

int GetSlotHitAspect(int playerSlot, const Aircraft& shooter) {
    if (playerSlot < 0 || playerSlot >= kPlayerSlotMax) return 1;
    const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(playerSlot)];
    return AspectOf(p.heading, p.pitch,
                    shooter.weaponState.inGunnerStation ? shooter.cameraOrient : shooter.orient);
}

// ---- hit tests ------------------------------------------------------------------------

namespace {

struct Vec {
    int32_t x, y, z;
};

Vec EntryPosition(const BulletEntry& e, int32_t now) {
    int32_t age = static_cast<int16_t>(now - (e.expiry - g_bulletLifeShifted));
    age >>= g_stepShift;
    if (age > g_maxBulletAge) age = g_maxBulletAge;
    return Vec{e.x + e.vx * age / 30, e.y + e.vy * age / 30, e.z + e.vz * age / 30};
}

int64_t Sq(int64_t v) { return v * v; }

}  // namespace

void BulletPosition(const BulletEntry& e, int32_t now, int32_t* x, int32_t* y, int32_t* z) {
    const Vec v = EntryPosition(e, now);
    *x = v.x;
    *y = v.y;
    *z = v.z;
}

namespace {

// Squared distance of target T (fine units) from the segment P0 (newer) .. P1, in world
// units squared, by the stepped integer rule of the bullet test. -1: skipped.
int64_t SegmentDistance(const Vec& p0, const Vec& p1, const Vec& d, int64_t len, const Vec& t,
                        bool oldest, int64_t* vlen) {
    const Vec v{(t.x - p1.x) / 16, (t.y - p1.y) / 16, (t.z - p1.z) / 16};
    *vlen = Sq(v.x) + Sq(v.y) + Sq(v.z);
    int64_t dot = static_cast<int64_t>(d.x) * v.x + static_cast<int64_t>(d.y) * v.y +
                  static_cast<int64_t>(d.z) * v.z;
    int64_t d2;
    if (dot >= 0 && dot <= len) {
        int64_t l = len;
        if (dot > 32767 && l >= 16) {
            dot /= 4;
            l /= 16;
        }
        d2 = *vlen - dot * dot / l;
    } else {
        const Vec w{(t.x - p0.x) / 16, (t.y - p0.y) / 16, (t.z - p0.z) / 16};
        if (std::abs(w.x) > 1024 || std::abs(w.y) > 1024 || std::abs(w.z) > 1024)
            d2 = 3145728;
        else
            d2 = Sq(w.x) + Sq(w.y) + Sq(w.z);
        if (oldest && std::abs(v.x) <= 1024 && std::abs(v.y) <= 1024 && std::abs(v.z) <= 1024 &&
            *vlen < d2)
            d2 = *vlen;
    }
    return d2;
}

// A box around points in world units.
struct Box {
    int32_t lo[3], hi[3];
    static Box Of(const Vec& p) { return Box{{p.x, p.y, p.z}, {p.x, p.y, p.z}}; }
    void Add(const Vec& p) {
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        lo[2] = std::min(lo[2], p.z);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
        hi[2] = std::max(hi[2], p.z);
    }
    void Add(const Box& b) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
    bool Near(const Vec& p, int32_t margin) const {
        return p.x >= lo[0] - margin && p.x <= hi[0] + margin && p.y >= lo[1] - margin &&
               p.y <= hi[1] + margin && p.z >= lo[2] - margin && p.z <= hi[2] + margin;
    }
};

int Severity(int64_t d2, int64_t rho) {
    const int64_t r2 = rho * rho;
    if (d2 < r2) return 0;
    if (d2 < 4 * r2) return 1;
    return 2;
}

// The ground test of one segment; true when a ground object was hit.
void GroundTest(const Vec& p0, const Vec& p1) {
    if ((p0.z >= 2400 && p1.z >= 2400) || (p0.z < 0 && p1.z < 0)) return;
    TerrainProbeResult r;
    if (Hooks().ProbeTerrainSegment(&r, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, 0x22) <= 0) return;
    int best = -1;
    for (int i = 0; i < r.count && i < 4; ++i)
        if (best < 0 || r.hits[i].distanceSquared < r.hits[best].distanceSquared) best = i;
    if (best < 0) return;
    const int32_t id = r.hits[best].id;
    if (id <= 0) return;
    const int32_t type = Hooks().ObjectType(id);
    if (type == 23) {
        WHooks().SetObjectDestroyed(id);
        WHooks().SpawnObjectHitEffects(id);
        WHooks().PlayBaaa();
    } else if (IsDamageableType(type)) {
        if (g_offlineSim) {
            DamageGroundObject(id, type, 0.05);
        } else {
            WHooks().PutKind(2);
            WHooks().PutValue(id, 4);
        }
    }
}

}  // namespace

// Whether player slot `index` shows the shooter's own aircraft. Offline (and in films) a
// slot's number is its aircraft's table slot + 1. In a stream flight the numbers are the
// host's or the peer's players, and no record of the player's own aircraft comes; the one
// slot that is his is the aircraft he rides in as crew.
static bool OwnSlot(const PlayerSlot& p, int index, const Aircraft& a) {
    if (g_offlineSim || g_filmPlayback) return p.playerId == a.slot + 1;
    return index == g_RiddenAircraft;
}

// Hits of an aircraft whose bullets are not simulated here: the other players' aircraft
// that lie in the sight box on screen.
static int SightHits(uint32_t now, Aircraft& a) {
    WeaponState& w = a.weaponState;
    const WeaponSettings& ws = g_weaponSettings;
    const uint16_t mask = WHooks().TargetsOnScreenMask();
    const int32_t aimX = w.inGunnerStation ? ws.gunnerAimX : 0;
    const int32_t aimY = w.inGunnerStation ? ws.gunnerAimY : 0;
    int hit = 0;
    for (int s = 0; s < 16 && s < g_PlayerSlotCount; ++s) {
        if (!(mask & (1u << s))) continue;
        const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
        if (p.playerId < 0 || !p.active || OwnSlot(p, s, a)) continue;
        int32_t x, y, depth;
        if (!WHooks().SlotScreenPoint(s, &x, &y, &depth)) continue;
        if (std::abs(x - aimX) > ws.sightHalfWidth + 1 || std::abs(y - aimY) > ws.sightHalfHeight + 1)
            continue;
        if (depth * 2 < 1 || depth * 2 > 2400) continue;
        w.lastTargetHit = static_cast<int16_t>(s);
        WHooks().PutKind(2);
        WHooks().PutValue(p.playerId + 2, 1);
        WHooks().PutValue(static_cast<int32_t>((now - WHooks().FlightTimeBase()) / 2) & 63, 1);
        hit = 1;
    }
    return hit;
}

namespace {

// The stream of one shooter's bullets this tick: point 0 is where the stream starts (the
// muzzle while firing, else the newest burst), points 1..segments the bursts from newer to
// older; segment s runs from point s to point s + 1 and carries the station of its older
// point. Positions in fine units.
struct Stream {
    static constexpr int kPoints = kBulletRingEntries + 1;
    std::array<int32_t, kPoints> fx, fy, fz;
    std::array<uint16_t, kPoints> station;
    int segments = 0;

    Vec Fine(int k) const {
        const size_t i = static_cast<size_t>(k);
        return Vec{fx[i], fy[i], fz[i]};
    }
};

// Segments per block of the coarse pass: a block's box holds its segments' points.
constexpr int kStreamBlock = 16;
constexpr int kStreamBlocks = (kBulletRingEntries + kStreamBlock - 1) / kStreamBlock;

// The targets near the stream, their fields side by side for the coarse passes.
struct Candidates {
    static constexpr int kMax = kPlayerSlotMax;
    std::array<int32_t, kMax> index;
    std::array<int32_t, kMax> wx, wy, wz;  // world units
    std::array<int32_t, kMax> margin;      // radius x factor + rounding; kFar: near everything
    std::array<uint32_t, kMax> ux, uy, uz; // world + margin, unsigned
    std::array<Vec, kMax> pos;             // fine units
    std::array<int64_t, kMax> rho;         // hit radius
    std::array<int64_t, kMax> sd;          // squared distance from the shooter (world units)
    std::array<int64_t, kMax> reach;       // the hit distance squared: (radius x factor)^2, at most sd
    int count = 0;
};
constexpr int32_t kFar = 1 << 28;

// A set of candidate numbers.
struct CandidateSet {
    uint64_t w[2] = {0, 0};
    void Set(int k, bool in) { w[k >> 6] |= static_cast<uint64_t>(in) << (k & 63); }
    bool Empty() const { return (w[0] | w[1]) == 0; }
    template <class F>
    void ForEach(F f) const {
        for (int word = 0; word < 2; ++word)
            for (uint64_t bits = w[word]; bits != 0; bits &= bits - 1)
                if (f(word * 64 + __builtin_ctzll(bits))) return;
    }
};

// Whether a step between two points runs 1024 fine units or more along an axis.
bool LongStep(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    return (static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0) + 1023u > 2046u) |
           (static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0) + 1023u > 2046u) |
           (static_cast<uint32_t>(z1) - static_cast<uint32_t>(z0) + 1023u > 2046u);
}

// Every entry's point now, in ring order, one more at the end repeating the first.
struct RingPoints {
    std::array<int32_t, kBulletRingEntries + 1> x, y, z;
};
void ComputeRingPoints(const BulletColumns& c, int32_t now, RingPoints& pts) {
    std::array<int32_t, kBulletRingEntries + 1>& px = pts.x;
    std::array<int32_t, kBulletRingEntries + 1>& py = pts.y;
    std::array<int32_t, kBulletRingEntries + 1>& pz = pts.z;
    // The loops run over the whole ring, used entries or not, so that they compile to wide
    // operations; the sums wrap rather than overflow on what an unused entry holds.
    //
    // The move speed x age / 30 is worked out in single precision: for ages within
    // +-511 the product stays below 2^24 and is exact, and the quotient (below 2^20)
    // rounds by less than 1/30, so it truncates to the integer quotient. Entries aged
    // beyond that (long bullet lives, unused entries) are worked out again in integers.
    const uint32_t base = static_cast<uint32_t>(now) + static_cast<uint32_t>(g_bulletLifeShifted);
    const int32_t maxAge = g_maxBulletAge, shift = g_stepShift;
    constexpr size_t kN = kBulletRingEntries;
    std::array<int32_t, kN> ages, speed;
    for (size_t i = 0; i < kN; ++i) {
        // The low 16 bits of the age, sign extended.
        int32_t age = static_cast<int32_t>((base - static_cast<uint32_t>(c.expiry[i])) << 16) >> 16;
        age >>= shift;
        ages[i] = age > maxAge ? maxAge : age;
    }
    uint32_t wide = 0;
    for (size_t i = 0; i < kN; ++i) wide |= static_cast<uint32_t>(ages[i] + 511) > 1022u;
    // Worked out in a local array (which nothing else can reach), then copied out.
    std::array<int32_t, kN> moved;
    auto axis = [&](const std::array<int32_t, kN>& p0, const std::array<int16_t, kN>& v,
                    std::array<int32_t, kN + 1>& p) {
        for (size_t i = 0; i < kN; ++i) speed[i] = v[i];
        for (size_t i = 0; i < kN; ++i) {
            const float m = static_cast<float>(speed[i]) * static_cast<float>(ages[i]) / 30.0f;
            moved[i] = static_cast<int32_t>(static_cast<uint32_t>(p0[i]) +
                                            static_cast<uint32_t>(static_cast<int32_t>(m)));
        }
        std::memcpy(p.data(), moved.data(), sizeof moved);
    };
    axis(c.x, c.vx, px);
    axis(c.y, c.vy, py);
    axis(c.z, c.vz, pz);
    if (wide) {
        for (size_t i = 0; i < kBulletRingEntries; ++i) {
            const int32_t age = ages[i];
            if (static_cast<uint32_t>(age + 511) <= 1022u) continue;
            px[i] = static_cast<int32_t>(static_cast<uint32_t>(c.x[i]) + static_cast<uint32_t>(c.vx[i] * age / 30));
            py[i] = static_cast<int32_t>(static_cast<uint32_t>(c.y[i]) + static_cast<uint32_t>(c.vy[i] * age / 30));
            pz[i] = static_cast<int32_t>(static_cast<uint32_t>(c.z[i]) + static_cast<uint32_t>(c.vz[i] * age / 30));
        }
    }
    px[kBulletRingEntries] = px[0];
    py[kBulletRingEntries] = py[0];
    pz[kBulletRingEntries] = pz[0];
}

// Reads the ring newest first into the stream's points from `k` on; entries that are not
// in use (expiry 0) are passed over. Returns the index after the last point written;
// `longStep` tells whether a segment of the stream steps 1024 fine units or more along
// an axis (a step that wraps around is longer than the hit test takes).
int ReadStream(const BulletRing& ring, int n, int32_t now, Stream& st, int k, bool* longStep) {
    const BulletColumns& c = *ring.buffer;
    RingPoints pts;
    ComputeRingPoints(c, now, pts);
    const std::array<int32_t, kBulletRingEntries + 1>&px = pts.x, &py = pts.y, &pz = pts.z;
    // The long steps between neighbours in the ring, entry i to entry i + 1 (99 to 0).
    std::array<uint32_t, kBulletRingEntries> pairLong;
    for (size_t i = 0; i < kBulletRingEntries; ++i) {
        const uint32_t dx = static_cast<uint32_t>(px[i + 1]) - static_cast<uint32_t>(px[i]) + 1023u;
        const uint32_t dy = static_cast<uint32_t>(py[i + 1]) - static_cast<uint32_t>(py[i]) + 1023u;
        const uint32_t dz = static_cast<uint32_t>(pz[i + 1]) - static_cast<uint32_t>(pz[i]) + 1023u;
        pairLong[i] = static_cast<uint32_t>(dx > 2046u) | static_cast<uint32_t>(dy > 2046u) |
                      static_cast<uint32_t>(dz > 2046u);
    }
    // The stream, newest first. A point whose newer neighbour in the stream is its
    // neighbour in the ring takes that pair's step; else the step is measured.
    size_t slot = RingSlot(ring.writeOffset);
    bool adjacent = false;
    uint32_t far = 0;
    for (int i = 0; i < n; ++i) {
        slot = slot == 0 ? kBulletRingEntries - 1 : slot - 1;
        if (c.expiry[slot] == 0) {
            adjacent = false;
            continue;
        }
        const size_t j = static_cast<size_t>(k++);
        st.fx[j] = px[slot];
        st.fy[j] = py[slot];
        st.fz[j] = pz[slot];
        st.station[j] = c.station[slot];
        if (adjacent)
            far |= pairLong[slot];
        else if (j > 0)
            far |= LongStep(st.fx[j - 1], st.fy[j - 1], st.fz[j - 1], px[slot], py[slot], pz[slot]);
        adjacent = true;
    }
    *longStep = far != 0;
    return k;
}

}  // namespace

int BulletRingPositions(const BulletRing& ring, int32_t now, int32_t* x, int32_t* y, int32_t* z) {
    const int n = BulletCount(ring);
    if (n == 0) return 0;
    RingPoints pts;
    ComputeRingPoints(*ring.buffer, now, pts);
    size_t slot = RingSlot(ring.readOffset);
    for (int i = 0; i < n; ++i) {
        x[i] = pts.x[slot];
        y[i] = pts.y[slot];
        z[i] = pts.z[slot];
        slot = slot + 1 == kBulletRingEntries ? 0 : slot + 1;
    }
    return n;
}

namespace {

// The target record a player slot's hits go to: its player's number; head to head the one
// opponent is target 1 (whatever its player number, which may lie beyond the aircraft
// targets' numbers).
int SlotTarget(const PlayerSlot& p) { return g_headToHead ? 1 : p.playerId; }

}  // namespace

int UpdateBullets(uint32_t nowU, Aircraft& a) {
    const int32_t now = static_cast<int32_t>(nowU);
    WeaponState& w = a.weaponState;
    BulletRing& ring = a.bulletState.ring;
    w.lastTargetHit = -1;
    if (!w.localBullets) {
        a.bulletState.hitThisTest = SightHits(nowU, a);
        return a.bulletState.hitThisTest;
    }
    bool anyHit = false;
    const int n = BulletCount(ring);
    if (n == 0) {
        w.bulletsInFlight = 0;
        a.bulletState.hitThisTest = 0;
        return 0;
    }
    // While the guns fire the stream starts at the muzzle, else at the newest burst.
    const Vec shooter{a.fineX, a.fineY, FineZ(a)};
    Stream st;
    const bool firing = a.ammoRounds > 1 && w.firingUntil > now;
    if (firing) {
        st.fx[0] = shooter.x;
        st.fy[0] = shooter.y;
        st.fz[0] = shooter.z;
    }
    bool longStep = false;
    const int points = ReadStream(ring, n, now, st, firing ? 1 : 0, &longStep);
    st.segments = points > 1 ? points - 1 : 0;
    const int segs = st.segments;
    if (segs == 0) {
        BulletRingExpire(ring, now);
        a.bulletState.hitThisTest = 0;
        return 0;
    }
    // A box around each block of segments and around the whole stream (fine units).
    const int nBlocks = (segs + kStreamBlock - 1) / kStreamBlock;
    std::array<Box, kStreamBlocks> blocks{};
    {
        Box bb = Box::Of(st.Fine(0));
        for (int k = 1; k <= segs; ++k) {
            const size_t i = static_cast<size_t>(k);
            const int32_t x = st.fx[i], y = st.fy[i], z = st.fz[i];
            bb.lo[0] = std::min(bb.lo[0], x);
            bb.hi[0] = std::max(bb.hi[0], x);
            bb.lo[1] = std::min(bb.lo[1], y);
            bb.hi[1] = std::max(bb.hi[1], y);
            bb.lo[2] = std::min(bb.lo[2], z);
            bb.hi[2] = std::max(bb.hi[2], z);
            if (k % kStreamBlock == 0 || k == segs) {
                blocks[static_cast<size_t>((k - 1) / kStreamBlock)] = bb;
                bb = Box::Of(Vec{x, y, z});
            }
        }
    }
    Box fineStream = blocks[0];
    for (int blk = 1; blk < nBlocks; ++blk) fineStream.Add(blocks[static_cast<size_t>(blk)]);
    // The ground test of a block's segments is due unless all of it lies above the ground
    // test's ceiling or below zero.
    std::array<bool, kStreamBlocks> groundDue;
    for (int blk = 0; blk < nBlocks; ++blk) {
        Box& bb = blocks[static_cast<size_t>(blk)];
        groundDue[static_cast<size_t>(blk)] = !(bb.lo[2] >= 2400 || bb.hi[2] < 0);
        // To world units: truncation keeps the order, so the box stays a box of the points.
        for (int k = 0; k < 3; ++k) {
            bb.lo[k] /= 16;
            bb.hi[k] /= 16;
        }
    }
    // How far outside a segment's box a target can lie and still be hit, beyond its hit
    // radius. The test works on differences truncated to world units, each within 2 of the
    // difference of the box's truncated points, so a target more than radius + 3 outside
    // the box on an axis lies more than the radius from the segment. For a segment longer
    // than 181 units the test scales its products down, which can make the distance come
    // out short by 1/2000 of its square plus 385: radius + 32 covers that. A stream whose
    // steps stay below 1024 fine units (64 world units) on every axis has no such segment.
    const int32_t slack = longStep ? 32 : 4;
    Box stream = blocks[0];
    for (int blk = 1; blk < nBlocks; ++blk) stream.Add(blocks[static_cast<size_t>(blk)]);

    const bool modeA = (a.flags & kAircraftComputer) != 0;
    const bool modeB = !modeA && (g_flightOptions & kOptGroundDynamicHits);
    // The targets that can be near the stream at all: a target farther from every segment
    // than its radius and a margin for the rounding of the stepped test cannot be hit.
    Candidates cand;
    auto consider = [&](int index, const Vec& pos, int64_t rho, int64_t r) {
        // A radius beyond 1024 can hit from anywhere (the far rule's fixed distance).
        const int32_t margin = r > 1024 ? kFar : static_cast<int32_t>(r) + slack;
        const Vec world{pos.x / 16, pos.y / 16, pos.z / 16};
        if (r <= 1024 && !stream.Near(world, margin)) return;
        const size_t k = static_cast<size_t>(cand.count++);
        cand.index[k] = index;
        cand.wx[k] = world.x;
        cand.wy[k] = world.y;
        cand.wz[k] = world.z;
        cand.margin[k] = margin;
        cand.ux[k] = static_cast<uint32_t>(world.x) + static_cast<uint32_t>(margin);
        cand.uy[k] = static_cast<uint32_t>(world.y) + static_cast<uint32_t>(margin);
        cand.uz[k] = static_cast<uint32_t>(world.z) + static_cast<uint32_t>(margin);
        cand.pos[k] = pos;
        cand.rho[k] = rho;
        const int64_t sd = Sq((pos.x - shooter.x) / 16) + Sq((pos.y - shooter.y) / 16) +
                           Sq((pos.z - shooter.z) / 16);
        cand.sd[k] = sd;
        cand.reach[k] = sd < r * r ? sd : r * r;
    };
    if (modeA) {
        const int count = std::min<int>(g_numAircraft, kAircraftSlots);
        const int32_t factor = g_hitRadiusFactor;
        // Cheap rejections first, in fine units against the stream's box widened by the
        // margin and two world units for the truncation; the plane position before the
        // height. `consider` then decides in world units.
        const int64_t lx = fineStream.lo[0], ly = fineStream.lo[1], lz = fineStream.lo[2];
        const int64_t ex = int64_t{fineStream.hi[0]} - lx, ey = int64_t{fineStream.hi[1]} - ly,
                      ez = int64_t{fineStream.hi[2]} - lz;
        for (int s = 0; s < count; ++s) {
            const Aircraft* t = g_aircraft[static_cast<size_t>(s)];
            if (!t || t == &a) continue;
            const int32_t r = std::abs(static_cast<int16_t>(t->shapeSize24 * factor));
            const int64_t pad = 16 * int64_t{r + slack + 2};
            const bool finite = r <= 1024;
            if (finite && (static_cast<uint64_t>(t->fineX - lx + pad) > static_cast<uint64_t>(ex + 2 * pad) ||
                           static_cast<uint64_t>(t->fineY - ly + pad) > static_cast<uint64_t>(ey + 2 * pad)))
                continue;
            if (!(t->flags & kAircraftInUse)) continue;
            const int32_t fz = FineZ(*t);
            if (finite && static_cast<uint64_t>(fz - lz + pad) > static_cast<uint64_t>(ez + 2 * pad))
                continue;
            consider(s, Vec{t->fineX, t->fineY, fz}, t->shapeSize24, r);
        }
    } else if (!modeB) {
        const int count = g_PlayerSlotCount < kPlayerSlotMax ? g_PlayerSlotCount : kPlayerSlotMax;
        for (int s = 0; s < count; ++s) {
            const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
            if (p.playerId < 0 || !p.active || OwnSlot(p, s, a)) continue;
            // A slot's position is in fine units already (its coarse one is a sixteenth).
            consider(s, Vec{p.x, p.y, p.z}, p.size,
                     std::abs(int64_t{p.size} * g_hitRadiusFactor));
        }
    }
    uint64_t hitMask[2] = {0, 0};  // targets hit in this call (table index)
    auto wasHit = [&](int s) { return (hitMask[s >> 6] >> (s & 63)) & 1; };
    auto markHit = [&](int s) { hitMask[s >> 6] |= uint64_t{1} << (s & 63); };
    // The segment's offset and squared length: a zero-length or long segment is not tested
    // against aircraft.
    auto measure = [&](int s, Vec* d, int64_t* len) {
        const size_t i = static_cast<size_t>(s);
        *d = Vec{(st.fx[i] - st.fx[i + 1]) / 16, (st.fy[i] - st.fy[i + 1]) / 16,
                 (st.fz[i] - st.fz[i + 1]) / 16};
        *len = Sq(d->x) + Sq(d->y) + Sq(d->z);
        return *len != 0 && !(std::abs(d->x) > 512 || std::abs(d->y) > 512 || std::abs(d->z) > 512);
    };
    // The aircraft hit tests of segment s against the candidates near its block.
    auto aircraftTest = [&](int s, const CandidateSet& near) {
        const size_t i = static_cast<size_t>(s);
        const int32_t lx = std::min(st.fx[i], st.fx[i + 1]) / 16, hx = std::max(st.fx[i], st.fx[i + 1]) / 16;
        const int32_t ly = std::min(st.fy[i], st.fy[i + 1]) / 16, hy = std::max(st.fy[i], st.fy[i + 1]) / 16;
        const int32_t lz = std::min(st.fz[i], st.fz[i + 1]) / 16, hz = std::max(st.fz[i], st.fz[i + 1]) / 16;
        CandidateSet close;
        near.ForEach([&](int k) {
            const size_t kk = static_cast<size_t>(k);
            const int32_t mg = cand.margin[kk];
            const bool in = mg >= kFar ||
                            (cand.wx[kk] >= lx - mg && cand.wx[kk] <= hx + mg &&
                             cand.wy[kk] >= ly - mg && cand.wy[kk] <= hy + mg &&
                             cand.wz[kk] >= lz - mg && cand.wz[kk] <= hz + mg);
            close.Set(k, in);
            return false;
        });
        if (close.Empty()) return;
        Vec d;
        int64_t len;
        if (!measure(s, &d, &len)) return;
        const Vec p0 = st.Fine(s), p1 = st.Fine(s + 1);
        const uint16_t station = st.station[i + 1];
        const bool oldest = s == segs - 1;
        close.ForEach([&](int k) {
            const size_t kk = static_cast<size_t>(k);
            const int index = cand.index[kk];
            if (wasHit(index)) return false;
            int64_t vlen;
            const int64_t d2 = SegmentDistance(p0, p1, d, len, cand.pos[kk], oldest, &vlen);
            if (d2 > cand.reach[kk]) return false;
            markHit(index);
            anyHit = true;
            const int sev = Severity(d2, cand.rho[kk]);
            if (modeA) {
                Aircraft* t = g_aircraft[static_cast<size_t>(index)];
                const int aspect = GetHitAspect(*t, a);
                Aircraft* keep = g_pCurAircraft;
                SelectAircraft(&a);
                ApplyHit(index + 1, sev, aspect, static_cast<int32_t>(vlen * 4 / 9), station);
                SelectAircraft(keep);
            } else {
                const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(index)];
                const int aspect = GetSlotHitAspect(index, a);
                w.lastTargetHit = static_cast<int16_t>(index);
                if (g_localHits) {
                    Aircraft* keep = g_pCurAircraft;
                    SelectAircraft(&a);
                    ApplyHit(SlotTarget(p), sev, aspect, static_cast<int32_t>(cand.sd[kk] * 4 / 9),
                             station);
                    SelectAircraft(keep);
                } else {
                    WHooks().PutKind((g_flightOptions & kOptHitTestTiming) ? 19 : 10);
                    WHooks().PutValue(p.playerId + 2, 1);
                    WHooks().PutValue(sev + 4 * aspect, 1);
                }
                if (g_weaponSettings.detailFlags & 1) WHooks().HitFlash(index, nowU + 20);
            }
            return true;  // the first hit of the segment ends its test
        });
    };
    // Dynamic objects along segment s: radius x 3, x 2, x 1.
    auto dynamicTest = [&](int s) {
        Vec d;
        int64_t len;
        measure(s, &d, &len);
        if (len == 0) return;
        const Vec p0 = st.Fine(s), p1 = st.Fine(s + 1);
        const uint16_t station = st.station[static_cast<size_t>(s) + 1];
        static const int32_t modes[3] = {0x190, 0x150, 0x110};
        std::array<int, kPlayerSlotMax> sev;
        sev.fill(-1);
        for (int k = 0; k < 3; ++k) {
            TerrainProbeResult r;
            Hooks().ProbeTerrainSegment(&r, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, modes[k]);
            for (int h = 0; h < r.count && h < 4; ++h) {
                const int32_t n2 = -10000 - r.hits[h].id;
                if (n2 >= 0 && n2 < kPlayerSlotMax) sev[static_cast<size_t>(n2)] = 2 - k;
            }
        }
        for (int q = 0; q < kPlayerSlotMax && q < g_PlayerSlotCount; ++q) {
            const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(q)];
            if (sev[static_cast<size_t>(q)] < 0 || p.playerId < 0 || OwnSlot(p, q, a)) continue;
            if (wasHit(q)) continue;
            markHit(q);
            anyHit = true;
            w.lastTargetHit = static_cast<int16_t>(q);
            const int64_t sd = Sq(p.coarseX - a.posX) + Sq(p.coarseY - a.posY) + Sq(p.coarseZ - a.altitudeCoarse);
            if (g_localHits) {
                Aircraft* keep = g_pCurAircraft;
                SelectAircraft(&a);
                ApplyHit(SlotTarget(p), sev[static_cast<size_t>(q)], GetSlotHitAspect(q, a),
                         static_cast<int32_t>(sd * 4 / 9), station);
                SelectAircraft(keep);
            } else {
                WHooks().PutKind((g_flightOptions & kOptHitTestTiming) ? 19 : 10);
                WHooks().PutValue(p.playerId + 2, 1);
                WHooks().PutValue(sev[static_cast<size_t>(q)] + 4 * GetSlotHitAspect(q, a), 1);
            }
        }
    };
    // Segment by segment, oldest last: the hit tests, then the ground test. A block with
    // no candidate near it takes only the ground tests, and none while it lies wholly above
    // the ground test's ceiling or below zero.
    for (int blk = 0; blk < nBlocks; ++blk) {
        const Box& bb = blocks[static_cast<size_t>(blk)];
        CandidateSet near;
        if (!modeB && cand.count > 0) {
            // A target lies within a box widened by its margin when its offset from the
            // widened low corner, taken unsigned, is at most the widened extent (world
            // units and margins keep both within 32 bits).
            const uint32_t lx = static_cast<uint32_t>(bb.lo[0]), ly = static_cast<uint32_t>(bb.lo[1]),
                           lz = static_cast<uint32_t>(bb.lo[2]);
            const uint32_t ex = static_cast<uint32_t>(bb.hi[0]) - lx,
                           ey = static_cast<uint32_t>(bb.hi[1]) - ly,
                           ez = static_cast<uint32_t>(bb.hi[2]) - lz;
            auto in = [&](int k) {
                const size_t kk = static_cast<size_t>(k);
                const uint32_t m2 = 2 * static_cast<uint32_t>(cand.margin[kk]);
                return static_cast<uint64_t>((cand.ux[kk] - lx <= ex + m2) &
                                             (cand.uy[kk] - ly <= ey + m2) &
                                             (cand.uz[kk] - lz <= ez + m2));
            };
            const int low = std::min(cand.count, 64);
            for (int k = 0; k < low; ++k) near.w[0] |= in(k) << k;
            for (int k = 64; k < cand.count; ++k) near.w[1] |= in(k) << (k - 64);
        }
        const bool ground = groundDue[static_cast<size_t>(blk)];
        if (!modeB && near.Empty() && !ground) continue;
        const int start = blk * kStreamBlock;
        const int end = std::min(start + kStreamBlock, segs);
        for (int s = start; s < end; ++s) {
            if (modeB) dynamicTest(s);
            else if (!near.Empty()) aircraftTest(s, near);
            if (ground) GroundTest(st.Fine(s), st.Fine(s + 1));
        }
    }
    BulletRingExpire(ring, now);
    a.bulletState.hitThisTest = anyHit ? 1 : 0;
    return a.bulletState.hitThisTest;
}

// ---- turrets ------------------------------------------------------------------------

static int16_t StepAxis(int16_t angle, int32_t change, int16_t* accum, bool stepped, int lowTens,
                        int highTens) {
    if (stepped) {
        int32_t zoom = g_weaponSettings.viewZoom;
        if (zoom < 1) zoom = 1;
        if (zoom > 8) zoom = 8;
        change = AddAndWrap(change, static_cast<int16_t>(zoom), accum);
    }
    int32_t v = WrapTenthsClosed(angle + change);
    if (v < lowTens * 100) v = lowTens * 100;
    if (v > highTens * 100) v = highTens * 100;
    return static_cast<int16_t>(v);
}

void StepTurret(Aircraft& a, uint32_t now) {
    WeaponState& w = a.weaponState;
    int32_t n = static_cast<int32_t>(now - static_cast<uint32_t>(w.turretTick));
    if (n < 0) n = 0;
    if (n > 60) n = 60;
    int32_t er = g_turretElevRate, tr = g_turretTravRate;
    if (g_turretModifierHeld) {
        er /= 2;
        tr /= 2;
    }
    const GunStation* st = StationRecord(a, a.crewStation);
    const int tl = st ? st->traverseLow : -18, th = st ? st->traverseHigh : 18;
    const int el = st ? st->elevationLow : -18, eh = st ? st->elevationHigh : 18;
    const bool stepped = w.steppedTurret != 0;
    int32_t trav = 0, elev = 0;
    if (a.turretKeys & 0x4) trav += tr * n;
    if (a.turretKeys & 0x8) trav -= tr * n;
    if (a.turretKeys & 0x1) elev += er * n;
    if (a.turretKeys & 0x2) elev -= er * n;
    const bool relative = a.type == 30 && a.crewStation == 2;
    int16_t azim = a.stationAzim;
    if (relative) azim = WrapTenthsClosed(azim - a.stationBase);
    if (trav) azim = StepAxis(azim, trav, &g_turretAccumTrav, stepped, tl, th);
    if (relative) azim = WrapTenthsClosed(azim + a.stationBase);
    a.stationAzim = azim;
    if (elev) a.stationElev = StepAxis(a.stationElev, elev, &g_turretAccumElev, stepped, el, eh);
    if ((a.type == 30 && a.crewStation == 1) || (a.type == 32 && a.crewStation == 2))
        a.stationBase = a.stationAzim;
    if (!stepped && IsOwnAircraft(a) && a.turretKeys == 0) Hooks().InvalidateFlightScreen();
    w.turretTick = static_cast<int32_t>(now);
}

// ---- other players' gun fire --------------------------------------------------------

static void ComputeGunFlash(int slot, int station, int azimuth, int elevation, uint32_t now) {
    const bool own = slot == kPlayerSlotMax;
    int16_t heading, pitch, bank;
    int32_t x, y, z, vx, vy, vz;
    int type;
    if (own) {
        if (!g_pOwnAircraft) return;
        const Aircraft& a = *g_pOwnAircraft;
        heading = a.heading;
        pitch = a.pitch;
        bank = a.bank;
        x = a.posX;
        y = a.posY;
        z = a.altitudeCoarse;
        vx = a.velX;
        vy = a.velY;
        vz = a.climbRate;
        type = a.type;
    } else {
        const PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(slot)];
        // Only an aircraft that is drawn: in use, with a state received.
        if (!p.active || (p.flags & kSlotNoState)) return;
        // The slot's position is fine (x16); the guns are placed from its world units.
        if (g_pOwnAircraft && (std::abs(p.coarseX - g_pOwnAircraft->posX) > 2048 ||
                               std::abs(p.coarseY - g_pOwnAircraft->posY) > 2048 ||
                               std::abs(p.coarseZ - g_pOwnAircraft->altitudeCoarse) > 2048))
            return;
        heading = p.heading;
        pitch = p.pitch;
        bank = p.bank;
        x = p.coarseX;
        y = p.coarseY;
        z = p.coarseZ;
        vx = p.velocityX / 16;
        vy = p.velocityY / 16;
        vz = p.velocityZ / 16;
        type = p.type;
    }
    int16_t sp, cp, sh, ch, sb, cb;
    SinCosTenths(pitch, &sp, &cp);
    SinCosTenths(heading, &sh, &ch);
    SinCosTenths(bank, &sb, &cb);
    int16_t m[9];
    OrientFromAngles(m, sp, cp, sh, ch, sb, cb);
    const PlaneTypeEntry& e = GetPlaneTypeEntry(type);
    if (station != 0) {
        if (station < 0 || station >= static_cast<int>(e.gunStations.size())) return;
        int16_t sa, ca, se, ce;
        SinCosTenths(static_cast<int16_t>(azimuth), &sa, &ca);
        SinCosTenths(static_cast<int16_t>(elevation), &se, &ce);
        int16_t v[3] = {static_cast<int16_t>(9880 * ca / 16384 * ce / 16384),
                        static_cast<int16_t>(9880 * sa / 16384 * ce / 16384),
                        static_cast<int16_t>(9880 * se / 16384)};
        Rotate(v, m);
        const GunStation& st = e.gunStations[static_cast<size_t>(station)];
        int16_t o[3] = {st.muzzleSoft[0], st.muzzleSoft[1], st.muzzleSoft[2]};
        Rotate(o, m);
        TracerEntry t{static_cast<int32_t>(now) + g_tracerLifeShifted, static_cast<int32_t>(now),
                      x * 16 + o[0] * 16 / 24, y * 16 + o[1] * 16 / 24, z * 16 + o[2] * 16 / 24,
                      static_cast<int16_t>(v[0] + vx), static_cast<int16_t>(v[1] + vy),
                      static_cast<int16_t>(v[2] + vz)};
        AddTracer(t);
    } else if (!own) {
        int16_t v[3] = {9880, 0, 0};
        Rotate(v, m);
        const int spacing = e.gunStations.empty() ? 0 : e.gunStations[0].gunSpacing;
        const int sides = spacing ? 2 : 1;
        for (int k = 0; k < sides; ++k) {
            int16_t o[3] = {0, static_cast<int16_t>(k ? -spacing : spacing), 0};
            Rotate(o, m);
            TracerEntry t{static_cast<int32_t>(now) + g_tracerLifeShifted,
                          static_cast<int32_t>(now), x * 16 + o[0], y * 16 + o[1], z * 16 + o[2],
                          static_cast<int16_t>(v[0] + vx), static_cast<int16_t>(v[1] + vy),
                          static_cast<int16_t>(v[2] + vz)};
            AddTracer(t);
        }
    }
}

void ShowRemoteGunFire(int playerId, int station, int azimuth, int elevation, uint32_t now) {
    int slot = kPlayerSlotMax;
    if (playerId > 0) {
        slot = FindPlayerSlot(static_cast<int16_t>(playerId));
        if (slot < 0) return;
    }
    if (!g_weaponSettings.tracers) return;
    ComputeGunFlash(slot, station, azimuth, elevation, now);
    if (g_filmPlayback || (!g_offlineSim && !g_headToHead)) {
        int found = -1, lastFree = -1;
        for (int i = 0; i < kRemoteGunFireEntries; ++i) {
            const RemoteGunFire& r = g_remoteGunFire[static_cast<size_t>(i)];
            if (r.repeat != 0 && r.shooter == slot && r.station == station) found = i;
            if (r.repeat == 0) lastFree = i;
        }
        const int use = found >= 0 ? found : lastFree;
        if (use >= 0) {
            g_remoteGunFire[static_cast<size_t>(use)] =
                RemoteGunFire{static_cast<int16_t>(slot), static_cast<int16_t>(station),
                              static_cast<int16_t>(azimuth), static_cast<int16_t>(elevation), 3,
                              static_cast<int32_t>(now) + 15};
        }
        if (slot == kPlayerSlotMax) g_remoteGunSoundUntil = static_cast<int32_t>(now) + 15;
        else g_PlayerSlots[static_cast<size_t>(slot)].soundUntil = static_cast<int32_t>(now) + 15;
    }
}

void RepeatRemoteGunFire(uint32_t now) {
    for (RemoteGunFire& r : g_remoteGunFire) {
        if (r.repeat <= 0 || static_cast<int32_t>(now) < r.nextTime) continue;
        --r.repeat;
        r.nextTime = static_cast<int32_t>(now) + 15;
        if (r.shooter >= 0 && r.shooter <= kPlayerSlotMax) ComputeGunFlash(r.shooter, r.station, r.azimuth, r.elevation, now);
    }
}

bool OnRemoteGunFire(int playerId, int station, int azimuth, int elevation, uint32_t now) {
    if (playerId < 0 || playerId > 0x7FFF) return false;
    if (station < 0 || station >= kMaxTypeStations) return false;
    if (azimuth < -3600 || azimuth > 3600 || elevation < -3600 || elevation > 3600) return false;
    ShowRemoteGunFire(playerId, station, azimuth, elevation, now);
    return true;
}
