// Bombs, shells and torpedoes: release and prediction, the shared bomb table, the fall
// of visible bombs, explosions with direct, splash and blast damage, torpedo runs, bombs
// of other aircraft and the computer pilots' impact estimate.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "world/world_objects.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"

// A record is free when explodeTick is 0. FreeRecord and UpdateBombTable rely on this, so code
// that computes a tick of 0 for a live bomb stores 1 instead.
std::array<BombRecord, kBombRecords> g_bombs;
int32_t g_bombCameraOn = 0, g_bombCameraFollow = 0, g_bombCameraRecord = kBombRecords;

namespace {

// World units are 2 feet long: 3.28084 / 2. Altitudes count 128 to the metre, which is why
// altitude * 4 / 312 gives world units as well.
constexpr double kMetresToUnits = 1.64042;

// Shell speed (m/s) at each whole degree of elevation 0..33; the quarter degrees between
// lie on the straight line between their neighbours.
constexpr double kShellSpeed[34] = {
    629.8, 573.6, 529.8, 496.4, 470.1, 448.9, 431.2, 416.1, 402.9, 391.5, 381.3, 372.2,
    364.1, 356.7, 350.1, 344.0, 338.5, 333.4, 328.8, 324.5, 320.6, 317.0, 313.7, 310.7,
    307.9, 305.4, 303.1, 301.0, 299.1, 297.4, 295.8, 294.5, 293.3, 292.3};

// i counts quarter degrees. Entry 41 lies a quarter of the way from 10 to 11 degrees: 381.3 +
// (372.2 - 381.3) / 4 = 379.025. The upper limit of 132 keeps w + 1 inside the table.
double QuarterEntry(int i) {
    if (i <= 0) return kShellSpeed[0];
    if (i >= 132) return kShellSpeed[33];
    const int w = i / 4, f = i % 4;
    return kShellSpeed[w] + (kShellSpeed[w + 1] - kShellSpeed[w]) * f / 4.0;
}

int ProbeSlot(const Aircraft& a) {
    return a.slot >= 0 && a.slot < kAircraftSlots ? a.slot : 0;
}

BombRecord* FreeRecord() {
    for (BombRecord& b : g_bombs)
        if (b.explodeTick == 0) return &b;
    return nullptr;
}

int32_t TickScale() { return (g_flightOptions & kOptOneTickSteps) ? 60 : 120; }

// The object found around an impact point (splash), 0 none.
int32_t FindNearbyObject(int slot, int32_t x, int32_t y, int32_t z, int16_t heading,
                         double blast) {
    // Reach in sixteenths of a world unit, the scale of the probe coordinates: a blast of 400
    // gives 20 * 6 = 120 units, or 1920.
    const int32_t f = static_cast<int32_t>(std::sqrt(blast) * 6) * 16;
    int16_t s, c;
    SinCosTenths(heading, &s, &c);
    const int32_t fx = x * 16, fy = y * 16, fz = (z + 1) * 16;
    const int32_t hx = c * f / 16384, hy = s * f / 16384;
    // Five probes start one unit above the impact: ahead and behind along the heading, to both
    // sides, and straight up. The first to meet an object with a type of 0 or more wins, so the
    // order decides between several objects.
    const int32_t ends[5][3] = {{fx + hx, fy + hy, fz}, {fx - hx, fy - hy, fz},
                                {fx - hy, fy + hx, fz}, {fx + hy, fy - hx, fz},
                                {fx, fy, fz + f}};
    for (const auto& e : ends) {
        if (ProbeSegment(slot, fx, fy, fz, e[0], e[1], e[2], 2)) {
            const int32_t id = GetProbeObject(slot);
            if (id > 0 && Hooks().ObjectType(id) >= 0) return id;
        }
    }
    return 0;
}

void ReportImpact(int32_t x, int32_t y, int32_t z) {
    const Aircraft* o = g_pOwnAircraft;
    if (!o) return;
    const int32_t dx = x - o->posX, dy = y - o->posY, dz = z - o->altitude * 4 / 312;
    if (z <= 1) {
        WHooks().PutPackedPoint(dx, dy);
        return;
    }
    if (std::abs(dx) > 16368 || std::abs(dy) > 16368) return;
    const int64_t qx = dx, qy = dy, qz = dz;
    if (IntRoot(qx * qx + qy * qy + qz * qz) / 4 > 4091) return;
    WHooks().PutKind(22);
    WHooks().PutPackedPoint3(dx, dy, dz);
}

// Damage v (16.16) to an aircraft slot from a blast or a direct hit.
void BlastAircraft(int slot, int32_t v, int32_t owner, uint32_t now) {
    Aircraft* t = g_aircraft[static_cast<size_t>(slot)];
    if (!t) return;
    // Aircraft use the target ids from 1 up, so slot 0 is id 1. An index of kTargetRecords or more
    // means there is no record to damage.
    const int ri = GetTargetRecord(slot + 1);
    if (ri >= kTargetRecords) return;
    TargetRecord& r = g_targets[static_cast<size_t>(ri)];
    r.strength -= v;
    if (r.strength < 0) r.strength = 0;
    r.lastHitTick = now;
    r.id = static_cast<int16_t>(slot + 1);
    if (owner >= 0 && owner < kAircraftSlots) t->damageBySlot[static_cast<size_t>(owner)] += v;
    // Hit points run on a scale of 84: half of the full strength gives 42. The product of a 16.16
    // strength and 84 needs 64 bits.
    t->hitPoints = static_cast<int16_t>(
        r.fullStrength ? static_cast<int64_t>(r.strength) * 84 / r.fullStrength : 0);
    const DamageState& s = g_damageStates[static_cast<size_t>(slot)];
    if (t != g_pOwnAircraft) {
        WHooks().PutKind(5);
        WHooks().PutValue(slot + 1, 1);
        ApplyAircraftDamage(15, s.propeller, s.controls, s.fuelLeak, s.engineDamage,
                            s.failures & 0xFF, *t);
    } else {
        WHooks().PutDestroyRecord(t->hitPoints, 15, s.propeller, s.controls, s.engineDamage,
                                  s.fuelLeak, s.failures);
    }
}

void DestroyGroundObject(int32_t id) {
    if (g_offlineSim) WHooks().ScoreTargetDestroyed(id);
    WHooks().PutKind(18);
    WHooks().PutTwoNumbers(id, 300);
    if (const Aircraft* o = g_pOwnAircraft) {
        if (const FineUnits* p = ODT_GetObjectPosition(id))
            WHooks().PutPackedPoint((p[0] >> 4) - o->posX, (p[1] >> 4) - o->posY);
    }
}

// Reports the members of type 27 or 28 in the object's lists of kind 13. If no such list can be
// read, the object itself is reported instead.
void DestroyObjectGroup(int32_t id) {
    int32_t aux = 0, c1 = 0, c2 = 0, kind = 0;
    int index = 0;
    bool any = false;
    // index also advances over skipped lists, so it stays the list's position among all lists of
    // the object.
    for (int32_t r = ODT_FirstObjectList(id, &aux, &c1, &c2, &kind); r >= 0;
         r = ODT_NextObjectList(&aux, &c1, &c2, &kind), ++index) {
        if (kind != 13) continue;
        const int32_t* m = ODT_GetObjectListMembers(id, index);
        if (!m) continue;
        any = true;
        for (int k = 0; k < c1 && k < 4096; ++k) {
            const int32_t t = ODT_GetObjectType(m[k]);
            if (t == 27 || t == 28) DestroyGroundObject(m[k]);
        }
    }
    if (!any) DestroyGroundObject(id);
}

void ReportAirfieldAttack(int32_t id) {
    // Keeps its value between calls: repeated hits on one field give one message until another
    // field is announced.
    static int32_t lastReported = -1;
    if (!g_offlineSim || !(g_weaponSettings.missionFlags & 0x8) || !g_pOwnAircraft) return;
    if (ODT_GetObjectCountry(id) != g_pOwnAircraft->country) return;
    int32_t fields[8];
    const int n = WHooks().AttackedAirfields(id, fields, 8);
    for (int i = 0; i < n && i < 8; ++i) {
        if (fields[i] == lastReported) continue;
        lastReported = fields[i];
        char text[96];
        std::snprintf(text, sizeof text, "%s:  We are under attack!", WHooks().ObjectName(fields[i]));
        AddMessageLine(text, 0);
        if (Hooks().FilmRecording()) Hooks().FilmText(text);
    }
}

void RunTorpedo(BombRecord& b, uint32_t now) {
    b.x = b.impactX;
    b.y = b.impactY;
    b.z = 0;
    // A failed drop, marked by ReleaseBombs, ends at the point of entry.
    if (b.kind & 0x40) return;
    const int slot = b.owner >= 0 && b.owner < kAircraftSlots ? b.owner : 0;
    int16_t s, c;
    SinCosTenths(b.heading, &s, &c);
    int32_t L = 3000;
    int32_t ship = 0;
    int32_t hit[3] = {0, 0, 0};
    static const int32_t kHeights[3] = {5, 15, 25};
    // Looks 3000 units ahead at three heights and stops at the lowest that hits; L becomes the
    // distance to that hit.
    for (int32_t h : kHeights) {
        const int32_t x0 = b.x * 16, y0 = b.y * 16, z0 = h * 16;
        if (ProbeSegment(slot, x0, y0, z0, x0 + c * 3000 / 16384 * 16, y0 + s * 3000 / 16384 * 16,
                         z0, 2)) {
            ship = GetProbeObject(slot);
            GetProbePoint(slot, hit);
            const double dx = hit[0] / 16.0 - b.x, dy = hit[1] / 16.0 - b.y;
            L = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
            break;
        }
    }
    // With a ship the three checks below fall at 1/4, 1/2 and 3/4 of the way, so the ship itself
    // is not probed. Without one they fall at 1000, 2000 and 3000 units.
    const int steps = ship ? 4 : 3;
    const int32_t step = L / steps;
    for (int k = 1; k <= 3; ++k) {
        const int32_t px = (b.x + c * step * k / 16384) * 16, py = (b.y + s * step * k / 16384) * 16;
        int32_t obj = 0;
        if (ProbeSegment(slot, px, py, 800 * 16, px, py, -8 * 16, 2)) obj = GetProbeObject(slot);
        const bool land = obj ? Hooks().ObjectType(obj) != 26 : !g_weaponSettings.openWater;
        if (land) {
            // The run ends at the last point that was still water, so land at the second check
            // leaves one step.
            L = step * (k - 1);
            ship = 0;
            break;
        }
    }
    // 30 units of run make 1 in r: a ship 600 units away gives r = 20 and a hit 1200 ticks later.
    const double r = L / 30.0;
    if (ship && r > 14) {
        b.impactX = hit[0] / 16;
        b.impactY = hit[1] / 16;
        b.impactZ = 0;
        // UpdateBombTable cleared explodeTick before calling here, so a new value puts the record
        // back in use. With blast no longer 0, ExplodeBomb treats the second expiry as an ordinary
        // explosion on b.target.
        b.explodeTick = static_cast<int32_t>(now + r * 60);
        b.target = ship;
        b.kind = 2;
        b.blast = 1600.0;
    }
    if (g_offlineSim) {
        WHooks().PutKind(55);
        WHooks().PutValue(b.x, 4);
        WHooks().PutValue(b.y, 4);
        WHooks().PutValue(b.z, 4);
        WHooks().PutValue(b.heading, 1);
        WHooks().PutValue(static_cast<int32_t>(r / 2), 0);
        return;
    }
    WHooks().PutKind(1);
    const int H = (ship && r > 15) ? 3 : 1;
    WHooks().PutValue(H, 1);
    if (H == 3) {
        WHooks().PutValue(1, 0);
        WHooks().PutValue(b.impactX, 4);
        WHooks().PutValue(b.impactY, 4);
        WHooks().PutValue(b.impactZ, 4);
        WHooks().PutValue(2, 0);
        WHooks().PutValue(static_cast<int32_t>(r / 2), 0);
        WHooks().PutValue(2, 0);
        WHooks().PutValue(2, 0);
        WHooks().PutValue(ship, 4);
        WHooks().PutValue(static_cast<int32_t>(r / 2), 0);
    }
    WHooks().PutValue(4, 0);
    WHooks().PutValue(b.x, 4);
    WHooks().PutValue(b.y, 4);
    WHooks().PutValue(b.z, 4);
    WHooks().PutValue(b.heading, 1);
    WHooks().PutValue(static_cast<int32_t>(r / 2), 0);
    // Frees the record: outside the offline simulation the run is handed on in the message and not
    // exploded from this table.
    b.explodeTick = 0;
}

}  // namespace

double Random01() { return GameRandomRaw() / 4294967295.0; }

// e is in degrees. For 10.1, q is 40.4, so the result lies 0.4 of the way from quarter entry 40
// (381.3) to 41 (379.025), about 380.4.
double ShellSpeed(double e) {
    if (e < 0) return 655.0;
    const double q = e * 4;
    const int lo = static_cast<int>(std::floor(q));
    const double f = q - lo;
    return QuarterEntry(lo) + (QuarterEntry(lo + 1) - QuarterEntry(lo)) * f;
}

// 1 means the object is destroyed by itself, 2 that DestroyObjectGroup handles it, 0 that
// DamageGroundObject does not destroy it.
int IsDamageableType(int type) {
    switch (type) {
    case 0: case 4: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 15:
    case 16: case 18: case 19: case 20: case 21: case 23: case 25: case 30:
        return 1;
    case 27: case 28:
        return 2;
    default:
        return 0;
    }
}

// Finds where and when a bomb (mode 0) or a shell (other modes) comes down and returns the time in
// seconds. Velocities come out in world units per second and the impact in whole units. target is
// the object met by the probe, 0 for none; callers read values of -10000 and below as aircraft.
double ComputeBombTrajectory(Aircraft& a, int32_t x, int32_t y, int32_t altitude, int32_t* ix,
                             int32_t* iy, int32_t* iz, double* vx, double* vy, int32_t* target,
                             int mode) {
    const int slot = ProbeSlot(a);
    *target = 0;
    if (mode == 0) {
        const double s = a.groundSpeed / 64.0, w = a.climbRate / 64.0, h = altitude;
        // Positive root of the fall equation in metres and seconds: level flight at 128000, or
        // 1000 m, gives sqrt(19600) / 9.8 = 14.3 s. A climb lengthens the fall, a dive shortens
        // it.
        double t = (std::sqrt(w * w + h * 9.8 * 2 / 128) + w) / 9.8;
        int16_t sn, cs;
        SinCosTenths(a.heading, &sn, &cs);
        *vx = cs * s * kMetresToUnits / 16384;
        *vy = sn * s * kMetresToUnits / 16384;
        *ix = static_cast<int32_t>(x + t * *vx + 0.5);
        *iy = static_cast<int32_t>(y + t * *vy + 0.5);
        *iz = 1;
        const int32_t z0 = altitude * 4 / 312 * 16;
        // The path is probed as a straight line from release to half a unit below the ground, not
        // along the curve. A hit replaces the impact point.
        if (ProbeSegment(slot, x * 16, y * 16, z0, *ix * 16, *iy * 16, -8, 2)) {
            int32_t p[3];
            GetProbePoint(slot, p);
            *ix = p[0] / 16;
            *iy = p[1] / 16;
            *iz = p[2] / 16;
            *target = GetProbeObject(slot);
            const double hz = *iz * 312.0 / 4;  // the hit's height in altitude units
            // The time is worked out again for the shorter drop to the hit. A hit above the
            // highest point the bomb could reach would make this sum negative, hence the limit at
            // 0 before the root.
            const double rest = w * w + (h - hz) * 9.8 * 2 / 128;
            t = (std::sqrt(rest > 0 ? rest : 0) + w) / 9.8;
        }
        if (*iz < 1) *iz = 1;
        return t;
    }
    // Mode 1: a shell through the gunner's sight.
    const WeaponSettings& ws = g_weaponSettings;
    const int32_t vsx = ws.viewScaleX * (ws.viewZoom > 0 ? ws.viewZoom : 1);
    int16_t d[3] = {static_cast<int16_t>(vsx > 16000 ? 16000 : vsx),
                    static_cast<int16_t>(-ws.gunnerAimX),
                    static_cast<int16_t>(ws.viewScaleY ? -ws.gunnerAimY * ws.viewScaleX / ws.viewScaleY
                                                       : 0)};
    RotateShortVector(&d[0], &d[1], &d[2], a.cameraOrient);
    // ArcTanTenths is fed absolute values, so the signs must then move the angle to the right
    // quadrant. For equal negative parts: 450, then 1800 - 450 = 1350, then 3600 - 1350 = 2250.
    int32_t hdg = d[0] == 0 ? 900 : ArcTanTenths(std::abs(d[1]) * 1000 / std::abs(d[0]));
    if (d[0] < 0) hdg = 1800 - hdg;
    if (d[1] < 0) hdg = 3600 - hdg;
    const int32_t hl = static_cast<int32_t>(std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1]));
    int32_t el = hl == 0 ? 900 : ArcTanTenths(std::abs(d[2]) * 1000 / hl);
    if (d[2] < 0) el = 3600 - el;
    double e = el / 10.0;
    if (e > 90) e -= 360;
    double speed;
    if (e < 0) {
        speed = 655;
    } else {
        // Scatter of up to 4 percent on elevation and 2 percent on speed. The cap stays below the
        // table's last entry at 33 degrees. Shots below the horizon get a fixed speed and no
        // scatter.
        e *= 0.96 + 0.08 * Random01();
        if (e > 32.99) e = 32.99;
        speed = ShellSpeed(e) * (0.98 + 0.04 * Random01());
    }
    const double er = e * M_PI / 180;
    const double vz = speed * std::sin(er), vh = speed * std::cos(er);
    const double gunH = altitude / 128.0;
    const double t = (vz + std::sqrt(vz * vz + 2 * 9.8 * gunH)) / 9.8;
    int16_t sh, ch;
    SinCosTenths(static_cast<int16_t>(hdg), &sh, &ch);
    *vx = ch * vh * kMetresToUnits / 16384;
    *vy = sh * vh * kMetresToUnits / 16384;
    *ix = static_cast<int32_t>(x + t * *vx + 0.5);
    *iy = static_cast<int32_t>(y + t * *vy + 0.5);
    *iz = 1;
    const int32_t z0 = altitude * 4 / 312 * 16;
    const double apexT = vz > 0 ? vz / 9.8 : 0;
    const int32_t apexZ = z0 + static_cast<int32_t>(apexT * vz / 2 * 3.12 * 16);
    const int32_t mx = (x + *ix) / 2 * 16, my = (y + *iy) / 2 * 16;
    double fall = t;
    // The arc is replaced by two straight legs that meet over the halfway point; the falling leg
    // is probed only if the rising one meets nothing. A hit on the falling leg keeps the full
    // flight time.
    if (ProbeSegment(slot, x * 16, y * 16, z0, mx, my, apexZ, 18)) {
        int32_t p[3];
        GetProbePoint(slot, p);
        const double hx = p[0] / 16.0 - x, hy = p[1] / 16.0 - y;
        const double halfx = (*ix - x) / 2.0, halfy = (*iy - y) / 2.0;
        const double half2 = halfx * halfx + halfy * halfy;
        if (half2 > 0) fall = t * std::sqrt((hx * hx + hy * hy) / half2);
        *ix = p[0] / 16;
        *iy = p[1] / 16;
        *iz = p[2] / 16;
        *target = GetProbeObject(slot);
    } else if (ProbeSegment(slot, mx, my, apexZ, *ix * 16, *iy * 16, -8, 18)) {
        int32_t p[3];
        GetProbePoint(slot, p);
        *ix = p[0] / 16;
        *iy = p[1] / 16;
        *iz = p[2] / 16;
        *target = GetProbeObject(slot);
    }
    if (*iz < 1) *iz = 1;
    return fall;
}

// Drops n bombs half a second apart in one call. Each start point is moved ahead by the distance
// flown in the meantime and the whole fall is worked out at once; releaseTick holds back the
// visible fall until the bomb's turn.
void ReleaseBombs(Aircraft& a, int n, uint32_t now) {
    const bool torpedo = (a.handling & kHandlingTorpedo) && a.altLoad != 0;
    for (int i = 0; i < n; ++i) {
        int16_t s, c;
        SinCosTenths(a.heading, &s, &c);
        const double step = a.groundSpeed / 64.0 * kMetresToUnits / 2 * i;
        const int32_t x = static_cast<int32_t>(a.posX + c * step / 16384 + 0.5);
        const int32_t y = static_cast<int32_t>(a.posY + s * step / 16384 + 0.5);
        int32_t ix, iy, iz, target;
        double vx, vy;
        const double t = ComputeBombTrajectory(a, x, y, a.altitude, &ix, &iy, &iz, &vx, &vy,
                                               &target, 0);
        if (g_offlineSim) WHooks().ScoreBombImpact(a.slot, ix, iy);
        BombRecord* b = FreeRecord();
        if (!b) continue;  // a full table drops the bomb
        *b = BombRecord{};
        b->owner = a.slot;
        b->x = x * 16;
        b->y = y * 16;
        b->z = a.altitude * 4 / 312 * 16;
        // World units per second times 64 and 16, matching the division by 7680 (64 * 120) in
        // UpdateBombTable. climbRate already carries the 64.
        b->vx = static_cast<int32_t>(vx * 64 * 16);
        b->vy = static_cast<int32_t>(vy * 64 * 16);
        b->vz = static_cast<int32_t>(a.climbRate * kMetresToUnits * 16);
        b->releaseTick = static_cast<int32_t>(now) + i * ((g_flightOptions & kOptOneTickSteps) ? 30 : 60);
        b->startTick = b->releaseTick;
        b->heading = a.heading;
        b->speed = static_cast<int32_t>(a.groundSpeed * kMetresToUnits * 16);
        b->impactX = ix;
        b->impactY = iy;
        b->impactZ = iz;
        b->explodeTick = b->releaseTick + static_cast<int32_t>(t * TickScale());
        if (b->explodeTick == 0) b->explodeTick = 1;
        b->blast = 400.0;
        // 18 is 0x10, the bomb is moved while it falls, plus 0x2, it explodes when its time is up.
        b->kind = 18;
        const int32_t ttype = target > 0 ? Hooks().ObjectType(target) : -1;
        // A direct hit needs an object with a type or an aircraft; otherwise the surroundings are
        // searched for something to damage with a quarter of the effect.
        if (target != 0 && (ttype >= 0 || target <= -10000)) b->target = target;
        else b->nearby = FindNearbyObject(ProbeSlot(a), ix, iy, iz, a.heading, b->blast);
        if (torpedo) {
            // A blast of 0 is what tells ExplodeBomb to start a torpedo run.
            b->blast = 0.0;
            b->target = 0;
            const bool noWater = target ? ttype != 26 : !g_weaponSettings.openWater;
            bool fail = a.groundContact || noWater;
            // Up to 100 the height does no harm, above 200 the drop fails for certain, and between
            // them the odds rise evenly: at 150 a draw above 50 fails. Speed works the same way
            // between 150 and 300.
            if (a.altitudeCoarse > 200 ||
                (a.altitudeCoarse > 100 &&
                 static_cast<int32_t>(GameRandom(100)) > 200 - a.altitudeCoarse))
                fail = true;
            const int32_t sp = a.airspeed * 2 / 64;
            if (sp > 300 || (sp > 150 && static_cast<int32_t>(GameRandom(150)) > 300 - sp))
                fail = true;
            if (fail) {
                b->kind = static_cast<int16_t>(b->kind | 0x40);
                b->target = 1;
            }
        }
        if (!g_offlineSim) {
            const int32_t other = b->target > 0 ? b->target : b->nearby;
            // H sets how much follows: 1 is a torpedo's release alone, 2 adds the impact point and
            // time, 3 also the object hit or near.
            const int H = b->blast == 0.0 ? 1
                          : (other > 0 && IsDamageableType(Hooks().ObjectType(other))) ? 3 : 2;
            WHooks().PutKind(1);
            WHooks().PutValue(H, 1);
            WHooks().PutValue(0, 0);
            WHooks().PutValue(a.climbRate / 64 + 2048, 1);
            WHooks().PutValue(a.groundSpeed / 64 + 2048, 1);
            WHooks().PutValue(1, 1);
            if (H > 1) {
                WHooks().PutValue(1, 0);
                WHooks().PutValue(ix, 4);
                WHooks().PutValue(iy, 4);
                WHooks().PutValue(iz, 4);
                WHooks().PutValue(1, 0);
                WHooks().PutValue(static_cast<int32_t>(t / 2), 0);
                // A bomb's record is freed at once, while a torpedo keeps its own until RunTorpedo
                // has sent the run.
                if (b->blast != 0.0) b->explodeTick = 0;
            }
            if (H > 2) {
                WHooks().PutValue(2, 0);
                WHooks().PutValue(b->target > 0 ? 1 : 17, 0);
                WHooks().PutValue(other, 4);
                WHooks().PutValue(static_cast<int32_t>(t / 2), 0);
            }
        } else if (Hooks().FilmRecording()) {
            WHooks().FilmBomb(b->x, b->y, b->z, a.groundSpeed, a.climbRate, a.heading,
                              b->releaseTick, b->explodeTick);
        }
    }
}

int FireShell(Aircraft& a, uint32_t now) {
    if (g_offlineSim) {
        WeaponState& w = a.weaponState;
        if (w.shellsLeft <= 0) return 0;
        --w.shellsLeft;
        // Scaled so that 55 shells read as 84; 54 give 82.
        a.ammoRounds = static_cast<int16_t>(w.shellsLeft * 84 / 55);
    }
    int32_t ix, iy, iz, target;
    double vx, vy;
    const double t = ComputeBombTrajectory(a, a.posX, a.posY, a.altitude + 315, &ix, &iy, &iz, &vx,
                                           &vy, &target, 1);
    if (g_offlineSim) WHooks().ScoreBombImpact(a.slot, ix, iy);
    BombRecord* b = FreeRecord();
    if (!b) return 0;
    *b = BombRecord{};
    b->owner = a.slot;
    b->x = a.fineX;
    b->y = a.fineY;
    // Sixteenths of a unit in a single division: 1000 gives 205, where going through whole units
    // would give 12 * 16 = 192.
    b->z = a.altitude * 64 / 312;
    b->heading = a.heading;
    b->impactX = ix;
    b->impactY = iy;
    b->impactZ = iz;
    b->explodeTick = static_cast<int32_t>(now) + static_cast<int32_t>(t * TickScale());
    if (b->explodeTick == 0) b->explodeTick = 1;
    b->blast = 100.0;
    // Without 0x10 UpdateBombTable does not move the shell; the record just waits for its
    // explosion.
    b->kind = 2;
    // Aircraft are given type 7, which IsDamageableType accepts, so they pass the same test as
    // ground objects.
    const int32_t ttype = target <= -10000 ? 7 : (target > 0 ? Hooks().ObjectType(target) : -1);
    if (target != 0 && IsDamageableType(ttype)) b->target = target;
    if (!g_offlineSim) {
        const bool world = b->target > 0;
        WHooks().PutKind(1);
        WHooks().PutValue(world ? 3 : 2, 1);
        WHooks().PutValue(0, 0);
        WHooks().PutValue(a.climbRate / 64 + 2048, 1);
        WHooks().PutValue(a.groundSpeed / 64 + 2048, 1);
        WHooks().PutValue(1, 1);
        if (b->target <= -10000) {
            WHooks().PutValue(3, 0);
            WHooks().PutValue(-10000 - b->target + 1, 4);
            WHooks().PutValue(static_cast<int32_t>(t / 2), 0);
        } else {
            WHooks().PutValue(1, 0);
            WHooks().PutValue(ix, 4);
            WHooks().PutValue(iy, 4);
            WHooks().PutValue(iz, 4);
            WHooks().PutValue(0, 0);
            WHooks().PutValue(static_cast<int32_t>(t / 2), 0);
            if (world) {
                WHooks().PutValue(2, 0);
                WHooks().PutValue(0, 0);
                WHooks().PutValue(b->target, 4);
                WHooks().PutValue(static_cast<int32_t>(t / 2), 0);
            }
        }
        b->explodeTick = 0;
    }
    return 1;
}

void DamageGroundObject(int32_t id, int32_t type, double damage) {
    const float before = ODT_GetObjectDamage(id);
    if (before < -1.0f) return;  // no such object
    ODT_AddObjectDamage(id, static_cast<float>(damage));
    const float after = ODT_GetObjectDamage(id);
    const int32_t* st = ODT_GetObjectStrength(id);
    const float threshold = st ? static_cast<float>(st[0]) : 0.0f;
    // Only the hit that carries the damage over the threshold destroys the object: with a
    // threshold of 4, going from 3 to 4 does it, and going from 4 to 5 does not do it again. With
    // no strength entry, or a strength of 0, nothing is destroyed here.
    if (threshold > 0 && before < threshold && after >= threshold) {
        const int cls = IsDamageableType(type);
        if (cls == 1) DestroyGroundObject(id);
        else if (cls == 2) DestroyObjectGroup(id);
    }
    ReportAirfieldAttack(id);
}

// Damages aircraft and flak guns within an upright cylinder around the impact. a and a2 are the
// radius and its square in blocks of 16 world units, so each difference is divided by 16 first.
// The bomb's owner is not left out.
void BlastDamage(const BombRecord& b, int32_t a, int32_t a2, uint32_t now) {
    const int32_t bx = b.impactX, by = b.impactY, bz = b.impactZ;
    for (int slot = 0; slot < kAircraftSlots && slot < g_numAircraft; ++slot) {
        Aircraft* t = g_aircraft[static_cast<size_t>(slot)];
        if (!t || !(t->flags & kAircraftInUse)) continue;
        const int32_t h = (t->altitude * 4 / 312 - bz) / 16;
        if (std::abs(h) > a) continue;
        const int64_t dx = (t->posX - bx) / 16, dy = (t->posY - by) / 16;
        if (dx * dx + dy * dy > a2) continue;
        // One to two fifths of the blast in 16.16: a blast of 400 costs 80 to 160.
        const int32_t v = static_cast<int32_t>((Random01() + 1) * b.blast / 5 * 65536);
        BlastAircraft(slot, v, b.owner, now);
    }
    for (int gi = 0; gi < g_numActiveFlak; ++gi) {
        FlakGun& f = *g_activeFlak[gi];
        if (!f.active) continue;
        const int32_t h = (f.z - bz) / 16;
        if (std::abs(h) > a) continue;
        const int64_t dx = (f.x - bx) / 16, dy = (f.y - by) / 16;
        if (dx * dx + dy * dy > a2) continue;
        const int32_t v = static_cast<int32_t>((Random01() + 1) * b.blast / 5 * 65536);
        const int ri = GetTargetRecord(f.id);
        if (ri < kTargetRecords) {
            TargetRecord& r = g_targets[static_cast<size_t>(ri)];
            r.strength -= v;
            if (r.strength < 0) r.strength = 0;
            r.lastHitTick = now;
            r.id = static_cast<int16_t>(f.id);
        }
        f.damage += v;
        WHooks().PutKind(5);
        WHooks().PutValue(f.id & 0xFFFF, 1);
    }
}

// Radius in blocks of 16 world units, rounded: 400 gives 7.5 + 0.5 = 8, 100 gives 4 and 1600 gives
// 15.
int32_t BlastRadius(double blast) {
    return static_cast<int32_t>(std::sqrt(blast > 0 ? blast : 0) * 6 / 16 + 0.5);
}

// Shells carry 100, bombs 400 and a torpedo that reached a ship 1600, so they count 0.33, 1 and 4
// against ground objects.
double BlastFactor(double blast) { return blast == 100.0 ? 0.33 : (blast > 400.0 ? 4.0 : 1.0); }

void ExplodeBomb(BombRecord& b, uint32_t now) {
    if (b.blast == 0.0) {
        RunTorpedo(b, now);
        return;
    }
    const int32_t a = BlastRadius(b.blast);
    double c = BlastFactor(b.blast);
    // One draw decides the luck: 0 to 2 makes the damage fourfold, 3 to 9 doubles it, 91 and up
    // halves it.
    const uint32_t r = GameRandom(100);
    if (r < 3) c *= 4;
    else if (r < 10) c *= 2;
    else if (r > 90) c /= 2;
    if (b.target > 0) {
        DamageGroundObject(b.target, Hooks().ObjectType(b.target), c);
    } else if (b.target <= -10000) {
        // Undoes the aircraft coding: -10001 is slot 0, while -10000 itself gives -1 and is
        // rejected.
        const int slot = -10000 - b.target - 1;
        if (slot >= 0 && slot < kAircraftSlots && g_aircraft[static_cast<size_t>(slot)])
            BlastAircraft(slot, static_cast<int32_t>((Random01() + 1) * b.blast * 65536), b.owner,
                          now);
    } else if (b.nearby > 0) {
        DamageGroundObject(b.nearby, Hooks().ObjectType(b.nearby), c / 4);
    }
    ReportImpact(b.impactX, b.impactY, b.impactZ);
    BlastDamage(b, a, a * a, now);
}

// Switching on with a start outside the table leaves no record followed, and the next
// UpdateBombTable switches the camera off again.
void WeaponHooks::SetBombCamera(bool on, int start) {
    g_bombCameraOn = on ? 1 : 0;
    g_bombCameraRecord = on && start >= 0 && start < kBombRecords ? start : kBombRecords;
}

void UpdateBombTable(uint32_t now) {
    bool followedFalls = false;
    const int32_t n = static_cast<int32_t>(now);
    for (int i = 0; i < kBombRecords; ++i) {
        BombRecord& b = g_bombs[static_cast<size_t>(i)];
        if (b.explodeTick == 0) continue;
        if (b.explodeTick < n) {
            // Cleared before the explosion, because RunTorpedo may set a new tick to keep the
            // record.
            b.explodeTick = 0;
            // Bombs added by AddRemoteBomb have neither of these bits and vanish without damage
            // here.
            if (b.kind & 0x3) ExplodeBomb(b, now);
            continue;
        }
        if (!(b.kind & 0x10)) continue;
        if (b.releaseTick != 0) {
            if (n < b.releaseTick) continue;
            b.releaseTick = 0;
            if (g_bombCameraFollow && !g_bombCameraOn) WHooks().SetBombCamera(true, i);
        }
        // Noted before the test for elapsed time, so a second call in the same tick does not end
        // the camera.
        if (g_bombCameraOn && g_bombCameraRecord == i) followedFalls = true;
        int32_t e = n - b.startTick;
        if (g_stepShift == 0) e *= 2;
        if (e <= 0) continue;
        b.startTick = n;
        int32_t* pos[3] = {&b.x, &b.y, &b.z};
        const int32_t vel[3] = {b.vx, b.vy, b.vz};
        for (int k = 0; k < 3; ++k) {
            // The remainder is carried to the next step so that slow motion is not lost: a
            // velocity of 5000 over 2 moves 1 and keeps 2320, and the next step starts from there.
            const int64_t t = int64_t{vel[k]} * e + b.reserved[static_cast<size_t>(k)];
            *pos[k] += static_cast<int32_t>(t / 7680);
            b.reserved[static_cast<size_t>(k)] = static_cast<int32_t>(t % 7680);
        }
        // Gravity in the units of vz: 9.8 * 1.64042 * 64 * 16 is 16462 per second, with the
        // remainder carried in the same way.
        const int64_t g = int64_t{b.reserved[3]} - int64_t{e} * 16462;
        b.vz += static_cast<int32_t>(g / 120);
        b.reserved[3] = static_cast<int32_t>(g % 120);
    }
    if (g_bombCameraOn) {
        if (!followedFalls) {
            WHooks().SetBombCamera(false, kBombRecords);
        } else if (GameRandom(100) == 0) {
            AddMessageLine("YEEEEEHAAAAA!!!", 0);
        }
    }
}

// Owner, target and blast are not set: kind 16 keeps the record away from ExplodeBomb, which is
// where they would be read.
void AddRemoteBomb(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t vspeed,
                   int32_t heading, int32_t releaseDelay, int32_t fallTime, uint32_t now) {
    BombRecord* b = FreeRecord();
    if (!b) return;
    b->x = x * 16;
    b->y = y * 16;
    b->z = z * 16;
    int16_t s, c;
    SinCosTenths(static_cast<int16_t>(heading), &s, &c);
    // 6719 / 256 is 1.64042 * 16, so speeds in 64ths of a metre per second get the scale
    // ReleaseBombs uses. The cast to 16 bits relies on the range check in OnRemoteBomb.
    b->vx = static_cast<int16_t>(c * speed / 16384) * 6719 >> 8;
    b->vy = static_cast<int16_t>(s * speed / 16384) * 6719 >> 8;
    b->vz = vspeed * 6719 >> 8;
    b->speed = speed * 6719 >> 8;
    b->heading = static_cast<int16_t>(heading);
    b->reserved = {0, 0, 0, 0};
    b->releaseTick = b->startTick = static_cast<int32_t>(now) + releaseDelay;
    b->explodeTick = static_cast<int32_t>(now) + fallTime;
    if (b->explodeTick == 0) b->explodeTick = 1;
    b->impactX = b->impactY = b->impactZ = 0;
    b->kind = 16;
}

// Lets only values within range reach the table. True means that they passed, even if a full table
// then drops the bomb.
bool OnRemoteBomb(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t vspeed, int32_t heading,
                  int32_t releaseDelay, int32_t fallTime, uint32_t now) {
    // Times 16 this is 2^26, so the fine coordinates fit 32 bits.
    constexpr int32_t kWorld = 1 << 22;  // world units either way from the origin
    if (x < -kWorld || x > kWorld || y < -kWorld || y > kWorld || z < 0 || z > 65535) return false;
    if (speed < -32768 || speed > 32767 || vspeed < -32768 || vspeed > 32767) return false;
    if (heading < 0 || heading >= 3600) return false;
    if (releaseDelay < 0 || releaseDelay > 36000 || fallTime < 1 || fallTime > 36000) return false;
    AddRemoteBomb(x, y, z, speed, vspeed, heading, releaseDelay, fallTime, now);
    return true;
}

void EstimateBombImpact(const Aircraft& a, int32_t* x, int32_t* y, int32_t targetAltitude,
                        int32_t* fallSeconds) {
    const int64_t v = a.climbRate;
    // Speeds and times are kept in 64ths here: 627 is 2 * 9.8 * 4096 / 128.
    int64_t D = (int64_t{a.altitude} - targetAltitude) * 627 + v * v;
    if (D < 0) D = 0;
    const int64_t t = (IntRoot(D) + v) * 10 / 98;
    *fallSeconds = static_cast<int16_t>(t) >> 6;
    // The throw in metres, then in world units of 2 feet (39/24 of a metre's count: x 39/6
    // would put the impact four times as far ahead as the bomb falls).
    int32_t r = static_cast<int16_t>(a.groundSpeed * t / 4096);
    // Level flight at 100 m/s, 1000 m above the target: t is 914, or 14 whole seconds, the throw
    // 1428 m and r then 2320 units.
    r = static_cast<int16_t>(r * 39 / 24);
    // Plain division would cut toward 0; here -8192 becomes -1 just as 8192 becomes 1.
    auto roundHalfAway = [](int64_t p) {
        return static_cast<int32_t>(p >= 0 ? (p + 8192) / 16384 : -((-p + 8192) / 16384));
    };
    *x = a.posX + roundHalfAway(int64_t{a.cosHeading} * r);
    *y = a.posY + roundHalfAway(int64_t{a.sinHeading} * r);
}
