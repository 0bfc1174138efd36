// The ground probe (segment probes kept per aircraft slot; the surface under an aircraft)
// and the engine heat of the player's aircraft.
#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

// The latest result per slot, which the getters read until the next probe of that slot. A miss
// clears only the object; point and normal keep their old values.
GroundProbeResult g_groundProbe[kAircraftSlots];

namespace {
// Decides which hit ProbeSegment keeps. The nearest Solid wins over any Surface, among Surface
// hits the last one listed wins, and Ignored hits are skipped.
enum class ProbeClass { Solid, Surface, Ignored };

ProbeClass ClassOf(int32_t type) {
    switch (type) {
    case 4: case 6: case 7: case 8: case 10: case 11: case 12: case 13: case 14: case 15:
    case 16: case 23: case 25: case 27: case 28: case 30:
        return ProbeClass::Solid;
    case 0: case 1: case 2: case 3: case 5: case 9: case 17: case 18: case 19: case 20:
    case 21: case 22: case 24: case 26: case 29: case 31: case 32:
        return ProbeClass::Surface;
    default:
        return ProbeClass::Ignored;
    }
}

int ValidSlot(int slot) { return slot >= 0 && slot < kAircraftSlots; }
}  // namespace

// Returns 1 and fills the slot's result when a usable object was hit, otherwise 0. At most four
// hits are looked at.
int ProbeSegment(int slot, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                 int32_t z1, int32_t mode) {
    if (!ValidSlot(slot)) return 0;
    GroundProbeResult& r = g_groundProbe[slot];
    r.object = 0;
    TerrainProbeResult hits;
    hits.count = 0;
    Hooks().ProbeTerrainSegment(&hits, x0, y0, z0, x1, y1, z1, mode);
    if (hits.count <= 0) return 0;
    const int count = hits.count > 4 ? 4 : hits.count;
    // -1 marks that no solid has been taken yet. Surface hits leave it alone, so a solid listed
    // after a surface still replaces it.
    r.distance = -1.0;
    bool solidTaken = false;
    for (int i = 0; i < count; ++i) {
        const TerrainHit& h = hits.hits[i];
        // Ids of -10000 and below are not looked up; they count as type 7, which is Solid.
        const int32_t type = h.id <= -10000 ? 7 : Hooks().ObjectType(h.id);
        const ProbeClass c = ClassOf(type);
        if (c == ProbeClass::Ignored) continue;
        if (c == ProbeClass::Solid) {
            // Squared distances are enough for comparing. Solids at 900, 400 and 625 leave the one
            // at 400.
            if (!(h.distanceSquared < r.distance || r.distance == -1.0)) continue;
            r.distance = h.distanceSquared;
            solidTaken = true;
        } else if (solidTaken) {
            continue;
        }
        r.object = h.id;
        r.point[0] = h.x;
        r.point[1] = h.y;
        r.point[2] = h.z;
        r.normal[0] = h.nx;
        r.normal[1] = h.ny;
        r.normal[2] = h.nz;
    }
    return r.object != 0 ? 1 : 0;
}

int32_t GetProbeObject(int slot) { return ValidSlot(slot) ? g_groundProbe[slot].object : 0; }

void GetProbePoint(int slot, int32_t* point) {
    for (int i = 0; i < 3; ++i) point[i] = ValidSlot(slot) ? g_groundProbe[slot].point[i] : 0;
}

namespace {
// Probes from `top` down; with nothing hit the ground is at height 0.
void ProbeGroundBelow(Aircraft& a, int32_t top) {
    // The result is stored under the current aircraft's slot when there is one, even if `a` is
    // another aircraft. The read below must use the same slot.
    const int s = g_pCurAircraft ? g_pCurAircraft->slot : a.slot;
    a.terrainHeight = 0;
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    // Altitude becomes world units by 64/312, and the hit height is turned back by the inverse: z
    // 640 gives altitude 3120. The segment ends a little below zero so that ground at height 0 is
    // still crossed.
    if (!ProbeSegment(s, a.fineX, a.fineY, top * 64 / 312, a.fineX, a.fineY, -16, 34))
        return;
    const GroundProbeResult& r = g_groundProbe[s];
    a.surfaceObject = r.object;
    a.terrainHeight = ((r.point[2] * 312) >> 2) >> 4;
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    int32_t nx = r.normal[0], ny = r.normal[1], nz = r.normal[2];
    // A vertical normal means level ground, and the rest angles stay at the 0 the callers set.
    if (nx == 0 && ny == 0) return;
    // An upright face has no slope to rest on and would divide by zero below, so the ground is put
    // at height 0.
    if (nz == 0) {
        a.terrainHeight = 0;
        a.floorAltitude = a.wheelHeight;
        return;
    }
    // Halves the normal until its largest component is at most 8575, which keeps the 32-bit
    // products with the 16-bit sine and cosine from overflowing. A component of 20000 passes the
    // limits 8575 and 17150, so k is 2 and it becomes 5000.
    int32_t m = std::abs(nx);
    if (std::abs(ny) > m) m = std::abs(ny);
    if (std::abs(nz) > m) m = std::abs(nz);
    int k = 0;
    int64_t limit = 8575;
    while (m > limit) {
        ++k;
        limit *= 2;
    }
    if (k > 0) {
        auto down = [k](int32_t v) {
            // Rounds halves away from zero, alike for both signs: with k 1, 5 becomes 3 and -5
            // becomes -3.
            const int32_t half = 1 << (k - 1);
            return v >= 0 ? (v + half) >> k : -((-v + half) >> k);
        };
        nx = down(nx);
        ny = down(ny);
        nz = down(nz);
    }
    int16_t sn, cs;
    // The heading splits the slope into a part along the nose, for restPitch, and one across it,
    // for restBank. At heading 0 these depend on nx and ny alone. Dividing by nz gives the tangent
    // of each angle.
    SinCosTenths(a.heading, &sn, &cs);
    const int32_t S = sn, C = cs;
    a.restPitch = static_cast<int16_t>(-ArcTanTenths(Rnd14(static_cast<int64_t>((nx * C + ny * S) / nz) * 1000)));
    a.restBank = static_cast<int16_t>(-ArcTanTenths(Rnd14(static_cast<int64_t>((ny * C - nx * S) / nz) * 1000)));
    // Slopes steeper than 30 degrees in either direction are not stood on; ground height and rest
    // angles fall back to 0.
    if (std::abs(a.restPitch) > 300 || std::abs(a.restBank) > 300) {
        a.restPitch = 0;
        a.restBank = 0;
        a.terrainHeight = 0;
        a.floorAltitude = a.wheelHeight;
    }
}
}  // namespace

// The probe runs while the aircraft is within 91 m of the ground it last found, so a field or
// a hill above 91 m holds its aircraft; higher up the last ground stands (a descent back
// within 91 m of it probes again).
void ProbeGround() {
    Aircraft* ap = g_pWorkAircraft;
    if (!ap) return;
    Aircraft& a = *ap;
    a.surfaceObject = 0;
    a.restPitch = 0;
    a.restBank = 0;
    // With the last ground at 2000 the probe runs up to altitude 13700. Above that terrainHeight
    // is kept, while the surface object and rest angles are already cleared.
    if (a.altitude - a.terrainHeight > 11700) {
        a.floorAltitude = a.wheelHeight + a.terrainHeight;
        return;
    }
    ProbeGroundBelow(a, a.altitude);
}

// Unlike ProbeGround, this has no height limit and starts at the given height instead of the
// aircraft's altitude.
void ProbeGroundFrom(int32_t top) {
    Aircraft* ap = g_pWorkAircraft;
    if (!ap) return;
    Aircraft& a = *ap;
    a.surfaceObject = 0;
    a.restPitch = 0;
    a.restBank = 0;
    ProbeGroundBelow(a, top);
}

void StandOnTheGround(Aircraft& a) {
    Aircraft* keep = g_pWorkAircraft;
    // ProbeGroundFrom works on the global work aircraft, so it is swapped for the call and put
    // back afterwards.
    g_pWorkAircraft = &a;
    // Starting above the aircraft finds ground that lies higher than its present altitude.
    ProbeGroundFrom(a.altitude + kPlacementProbeAbove);
    g_pWorkAircraft = keep;
    a.altitude = a.floorAltitude + a.gearHeight;
    a.altitudeCoarse = a.altitude * 4 / 312;
}

int ResetGroundProbe() { return 1; }

void ResetEngineHeat(Aircraft& a) {
    g_engineHealthOffset = 0;
    g_heatSecondTicks = 0;
    g_heatingTicks = 0;
    g_heatReportSeconds = 0;
    a.engineHeat = 0;
    a.engineHeatFactor = 1024;
    const PlaneData* t = g_pCurPlaneData ? g_pCurPlaneData : GetPlaneData(a.type);
    const int limit = t ? t->engineHeatLimit : 0;
    // The offset needs about engineHeatLimit ticks to cross its full range: limit 300 gives 7500 /
    // 5, or 1500 per 60 ticks. Limits up to 60 take the direct value, which also avoids dividing
    // by zero.
    g_healthOffsetRise = static_cast<int16_t>(limit <= 60 ? 7500 : 7500 / (limit / 60));
    g_healthOffsetFall = g_healthOffsetRise;
}

// Without positive g load a growing offset is taken off the engines' health; the resulting loss
// builds up heat, and heat brings random engine failures. Heat never falls here, only in
// ResetEngineHeat.
void UpdateEngineHeat(Aircraft& a, int n) {
    if (a.enginesWorking < 1) return;
    int32_t offset = g_engineHealthOffset;
    if (a.gLoad > 0 && offset > 0) {
        offset -= g_healthOffsetFall * n / 60;
        if (offset < 0) offset = 0;
    } else if (a.gLoad <= 0 && offset < 7500) {
        offset += g_healthOffsetRise * n / 60;
        if (offset > 7500) offset = 7500;
    }
    g_engineHealthOffset = static_cast<int16_t>(offset);
    // With the offset back at zero nothing below runs, so there is neither further heating nor a
    // failure check.
    if (offset < 1) return;
    const int count = a.engineCount > 6 ? 6 : a.engineCount;
    int64_t sum = 0;
    bool heated = false;
    for (int i = 0; i < count; ++i) {
        if (a.enginesDead & (1 << i)) continue;
        if (a.engineHeat >= 500000) break;
        int32_t h = a.engineHealth[i] - offset;
        if (h < 0) h = 0;
        // Percentage of health lost. A reduced health of 3000 gives 60, and only a loss above 50
        // heats the engine.
        const int32_t d = 100 - h * 100 / 7500;
        if (d <= 50) {
            g_heatingTicks = 0;
            a.warnLights = static_cast<int16_t>(a.warnLights & ~0x4);
            continue;
        }
        heated = true;
        int64_t f = d * d / 4;
        g_heatingTicks = static_cast<int16_t>(g_heatingTicks + n);
        // Each full 60 heating ticks add a tenth. A loss of 60 gives 900, and with 120 ticks 1080;
        // at throttle 200 over 6 ticks that adds 108. The tick count is shared, so several hot
        // engines advance it faster.
        f += (g_heatingTicks / 60) * f / 10;
        const int32_t t = a.throttleSetting <= 10 ? 10 : a.throttleSetting;
        f = f * t / 200;
        sum += f * n / 60;
    }
    int64_t heat = a.engineHeat + sum / a.enginesWorking;
    if (heat > 500000) heat = 500000;
    a.engineHeat = static_cast<int32_t>(heat);
    // Goes from 1024 when cold to 512 at the cap of 500000. The cap also keeps the product within
    // 32 bits.
    a.engineHeatFactor = static_cast<int16_t>(1024 - a.engineHeat * 1024 / 1000000);
    g_heatSecondTicks = static_cast<int16_t>(g_heatSecondTicks + n);
    // The rest runs about once a second, and the heat factor is reported on every ninth pass.
    if (g_heatSecondTicks <= 60) return;
    const bool online = !g_offlineSim && !g_headToHead;
    if (++g_heatReportSeconds > 8) {
        if (online) Hooks().SendHeatFactor(a.engineHeatFactor);
        g_heatReportSeconds = 0;
    }
    g_heatSecondTicks = static_cast<int16_t>(g_heatSecondTicks % 60);
    for (int j = 0; j < count; ++j) {
        if (a.enginesDead & (1 << j)) continue;
        if (a.engineHeat <= 250000) continue;
        bool fails = false;
        // The thresholds leave the top 1000 of 50000 or of 20000, about 2 or 5 percent per engine
        // and pass if the draw is even.
        if (a.engineHeat < 400000) fails = GameRandom(50000) > 49000;
        else if (a.engineHeat > 400000) fails = GameRandom(20000) > 19000;
        if (!fails) continue;
        a.engineDamage[j] = 0;
        a.enginesDead = static_cast<int16_t>(a.enginesDead | (1 << j));
        a.warnLights = static_cast<int16_t>(a.warnLights & ~0x4);
        if (online) Hooks().SendHeatFactor(0);
        // Losing the last running engine goes through CutEngines; otherwise only its bit is
        // cleared and the own state is sent.
        if ((a.enginesRunning & ~(1 << j)) == 0) {
            CutEngines(a);
        } else {
            a.enginesRunning = static_cast<int16_t>(a.enginesRunning & ~(1 << j));
            Hooks().SendOwnStateRecord();
        }
        char text[80];
        // Text 10076 serves as the format and takes one integer, the engine number counted from 1.
        // A loaded replacement needs the same single conversion.
        if (a.engineCount > 1) std::snprintf(text, sizeof text, FlightString(10076), j + 1);
        else std::snprintf(text, sizeof text, "%s", FlightString(10077));
        AddMessageLine(text, 0);
        if (Hooks().FilmRecording()) Hooks().FilmText(text);
    }
    if (heated) {
        // The bit toggles once per pass, so the lamp blinks and the warning sounds each time it
        // comes on.
        if (a.warnLights & 0x4) {
            a.warnLights = static_cast<int16_t>(a.warnLights & ~0x4);
        } else {
            a.warnLights = static_cast<int16_t>(a.warnLights | 0x4);
            Hooks().PlaySound(FlightSound::EngineWarning, 0);
            if (Hooks().FilmRecording()) Hooks().FilmState(35, 2);
        }
    }
}
