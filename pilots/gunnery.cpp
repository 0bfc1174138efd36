#include "pilots/gunnery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/attack_actions.h"
#include "pilots/pilot_common.h"
#include "sim/weapons/weapons.h"

namespace {

// World units (2 feet) in a metre, and the speed units (1/64 m/s) of the flight model.
constexpr double kUnitsPerMetre = 1 / 0.6096;
constexpr double kSpeedUnit = 1 / 64.0;

// The held aim of one aircraft slot's pilot (forgotten with another pilot or target).
struct Aim {
    const PilotData* pilot = nullptr;
    int16_t target = -1;
    uint32_t until = 0;      // aiming until this tick (the pilot's next run)
    uint32_t cleared = 0;    // cleared to fire until this tick
    uint32_t tick = 0;       // last tick the pilot took aim
    // The target's velocity sampled (world units a second) and its turn (units/s^2).
    double vx = 0, vy = 0, vz = 0, ax = 0, ay = 0, az = 0;
    uint32_t sampleTick = 0;
    // Bursts: the one under way started at `burstStart`; none before `nextBurst`.
    uint32_t burstStart = 0, nextBurst = 0;
    uint32_t trackUntil = 0;  // the goal follows the lead point until this tick
};
std::array<Aim, kAircraftSlots> g_aims;

// The aim held for this pilot on his present target; null when the slot's record is
// another pilot's or another target's, or another flight's (the clock went back, or the aim
// lay unused for long).
Aim* HeldAim(const Aircraft& a, const PilotData& p) {
    if (a.slot < 0 || a.slot >= kAircraftSlots) return nullptr;
    Aim& aim = g_aims[static_cast<size_t>(a.slot)];
    if (aim.pilot != &p || aim.target != p.targetSlot || g_gameTick < aim.tick || g_gameTick - aim.tick > 600)
        return nullptr;
    return &aim;
}

// The pilot's aim, started afresh when none is held.
Aim* AimOf(const Aircraft& a, const PilotData& p) {
    if (a.slot < 0 || a.slot >= kAircraftSlots) return nullptr;
    Aim& aim = g_aims[static_cast<size_t>(a.slot)];
    if (!HeldAim(a, p)) {
        aim = Aim{};
        aim.pilot = &p;
        aim.target = p.targetSlot;
        aim.tick = g_gameTick;
    }
    return &aim;
}

int Skill(const PilotData& p) { return std::clamp<int>(p.skill, 0, 3); }

// The group's heart: 0 coward .. 3 insane (an average heart without a group).
int Morale(const PilotData& p) { return p.group ? std::clamp<int>(p.group->morale, 0, 3) : 2; }

// The target's velocity in world units a second.
void VelocityOf(const Aircraft& t, double v[3]) {
    const double s = t.airspeed * kSpeedUnit * kUnitsPerMetre / 16384.0;
    v[0] = s * t.orient[0];
    v[1] = s * t.orient[3];
    v[2] = s * t.orient[6];
}

// The bullets' speed from the muzzle (world units a second): the guns' muzzle speed and the
// aircraft's own along the gun line.
double BulletSpeed(const Aircraft& a) {
    return (a.weaponState.muzzleSpeed + (a.airspeed >> 6)) * 13.0 * 2.0 / 16.0;
}

// Samples the target's velocity; its change over a fifth of a second or more is its turn.
void SampleTurn(Aim& aim, const Aircraft& t) {
    double v[3];
    VelocityOf(t, v);
    const uint32_t now = g_gameTick;
    if (aim.sampleTick == 0 || now < aim.sampleTick || now - aim.sampleTick > 60) {
        aim.vx = v[0];
        aim.vy = v[1];
        aim.vz = v[2];
        aim.ax = aim.ay = aim.az = 0;
        aim.sampleTick = now;
        return;
    }
    const uint32_t age = now - aim.sampleTick;
    if (age < 12) return;
    const double dt = age / 60.0;
    const double k = 0.5;  // smoothing of the turn between samples
    aim.ax += k * ((v[0] - aim.vx) / dt - aim.ax);
    aim.ay += k * ((v[1] - aim.vy) / dt - aim.ay);
    aim.az += k * ((v[2] - aim.vz) / dt - aim.az);
    aim.vx = v[0];
    aim.vy = v[1];
    aim.vz = v[2];
    aim.sampleTick = now;
}

// Hit radius of the target for the guns' hit test (world units).
double HitRadius(const Aircraft& t) {
    const double size = t.shapeSize24 > 0 ? t.shapeSize24 : 6;
    return size * std::max<int32_t>(1, g_hitRadiusFactor);
}

GunSolution Solve(const Aircraft& a, const PilotData& p, const Aircraft& t, const Aim* aim) {
    GunSolution s;
    const double S[3] = {static_cast<double>(a.posX), static_cast<double>(a.posY), static_cast<double>(a.altitudeCoarse)};
    const double T[3] = {static_cast<double>(t.posX), static_cast<double>(t.posY), static_cast<double>(t.altitudeCoarse)};
    double V[3];
    VelocityOf(t, V);
    const double A[3] = {aim ? aim->ax : 0, aim ? aim->ay : 0, aim ? aim->az : 0};
    const double d[3] = {T[0] - S[0], T[1] - S[1], T[2] - S[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double vb = std::max(1.0, BulletSpeed(a));
    // The time of flight to where he will be: a few steps of the fixed point.
    double tof = r / vb, P[3] = {T[0], T[1], T[2]};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) P[k] = T[k] + V[k] * tof + 0.5 * A[k] * tof * tof;
        const double e[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
        tof = std::min(3.0, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / vb);
    }
    s.leadX = static_cast<int32_t>(std::lround(P[0]));
    s.leadY = static_cast<int32_t>(std::lround(P[1]));
    s.leadZ = static_cast<int32_t>(std::lround(P[2]));
    s.range = static_cast<int32_t>(r * 2 / 3);
    const double e[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
    const double el = std::max(1.0, std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    const double c = (e[0] * a.viewOrient[0] + e[1] * a.viewOrient[3] + e[2] * a.viewOrient[6]) / 16384.0 / el;
    s.error = static_cast<int32_t>(std::lround(std::acos(std::clamp(c, -1.0, 1.0)) * 1800.0 / M_PI));
    const double vt = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
    if (vt > 1 && r > 1) {
        const double ca = (V[0] * d[0] + V[1] * d[1] + V[2] * d[2]) / vt / r;
        s.angleOff = static_cast<int32_t>(std::lround(std::acos(std::clamp(ca, -1.0, 1.0)) * 1800.0 / M_PI));
    }
    // Closing: the own speed along the line of sight less his.
    double own[3];
    VelocityOf(a, own);
    if (r > 1) s.closing = static_cast<int32_t>(std::lround(((own[0] - V[0]) * d[0] + (own[1] - V[1]) * d[1] + (own[2] - V[2]) * d[2]) / r / kUnitsPerMetre));

    // When a burst is worth its rounds. The range he opens fire at: a novice from far off,
    // an ace close in; nose guns carry farther than wing guns crossing at their convergence;
    // a coward fires from farther, the reckless close in; with the belts low he waits.
    const int skill = Skill(p);
    static const int32_t kReach[4] = {500, 450, 400, 350};
    int32_t reach = kReach[skill];
    if (a.bulletState.gunSpacing == 0) reach = reach * 5 / 4;
    const int morale = Morale(p);
    if (morale == 0) reach = reach * 5 / 4;
    else if (morale == 3) reach = reach * 4 / 5;
    const int64_t left = a.weaponState.ammunition, full = a.weaponState.fullAmmunition;
    const bool low = full > 0 && left * 4 < full;
    if (low) reach = reach * 2 / 3;
    s.reach = reach;
    // The aim a burst needs: the target's size at the range, widened for a poorer shot (he
    // fires on a rougher aim) and narrowed when the rounds run low.
    static const double kConeScale[4] = {2.5, 2.0, 1.5, 1.25};
    double cone = std::atan2(HitRadius(t), std::max(1.0, r)) * 1800.0 / M_PI * kConeScale[skill];
    if (low) cone *= 2.0 / 3.0;
    cone *= 1 + std::clamp<int32_t>(g_gunRangeOption, 0, 3);  // the mission's gun range
    s.cone = static_cast<int32_t>(std::clamp(cone, 5.0, 150.0));
    // Deflection: how far off his tail a pilot trusts his lead (head on is a shot for all).
    static const int32_t kAngleOff[4] = {300, 450, 600, 900};
    const bool headOn = s.angleOff > 1500;
    const bool deflection = s.angleOff <= kAngleOff[skill] || headOn;
    // He draws away faster than the bullets close on a long shot: no use.
    const bool drawing = s.closing < -20 && s.range > reach / 2;
    s.holds = a.weaponState.hasGuns && left > 0 && t.country != a.country && !Person(t) && s.range < reach &&
              s.error < s.cone && deflection && !drawing;
    return s;
}

}  // namespace

GunSolution SolveGuns(const Aircraft& a, const PilotData& p, const Aircraft& t) {
    return Solve(a, p, t, HeldAim(a, p));
}

void TakeAim(Aircraft& a, PilotData& p) {
    const Aircraft* t = TargetOf(p);
    if (!t || t->country == a.country || Person(*t)) return;
    Aim* aim = AimOf(a, p);
    if (!aim) return;
    aim->until = g_gameTick + static_cast<uint32_t>(std::max<int>(p.delay, 1)) + 2;
    aim->tick = g_gameTick;
}

void ClearToFire(Aircraft& a, PilotData& p) {
    TakeAim(a, p);
    Aim* aim = HeldAim(a, p);
    if (!aim || aim->until < g_gameTick) return;
    aim->cleared = aim->until;
}

void TrackLead(Aircraft& a, PilotData& p) {
    TakeAim(a, p);
    if (Aim* aim = HeldAim(a, p)) aim->trackUntil = aim->until;
}

bool GunneryTick(Aircraft& a, PilotData& p) {
    Aim* held = HeldAim(a, p);
    const uint32_t now = g_gameTick;
    const Aircraft* t = TargetOf(p);
    if (!held || !t || held->until < now) return false;
    Aim& aim = *held;
    SampleTurn(aim, *t);
    const GunSolution s = SolveGuns(a, p, *t);
    if (aim.trackUntil >= now) {
        p.goalX = s.leadX;
        p.goalY = s.leadY;
        p.goalZ = s.leadZ;
    }
    if (aim.cleared < now) return false;
    if (!s.holds || now < aim.nextBurst) return false;
    // Bursts of a second or two; then a moment to see where they went.
    static const uint32_t kBurst[4] = {180, 150, 120, 90};
    const bool firing = a.weaponState.firingUntil > static_cast<int32_t>(now);
    if (!firing) aim.burstStart = now;
    if (now - aim.burstStart > kBurst[Skill(p)]) {
        aim.nextBurst = now + 30;
        return false;
    }
    StartGunBurst(a);
    return true;
}
