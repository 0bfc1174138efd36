#include "pilots/pilot_steering.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/gunnery.h"
#include "pilots/navigation_actions.h"
#include "pilots/radio.h"
#include "pilots/sensing.h"
#include "pilots/pilot_common.h"
#include "core/game_clock.h"
#include <algorithm>
#include "core/game_random.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {

// An evading pilot's turn off his course (tenths) and the game tick until which he holds
// it, per aircraft slot; forgotten while the pilot of the slot is not evading.
struct SteeringJink {
    const PilotData* pilot = nullptr;
    int32_t offset = 0;
    uint32_t until = 0;
};
std::array<SteeringJink, kAircraftSlots> g_steeringJinks;

SteeringJink& SteeringJinkOf(const Aircraft& a, const PilotData& p) {
    static SteeringJink none;
    if (a.slot < 0 || a.slot >= kAircraftSlots) return none = SteeringJink{};
    SteeringJink& j = g_steeringJinks[static_cast<size_t>(a.slot)];
    if (j.pilot != &p || !(p.signals & kPilotEvading)) j = SteeringJink{&p, 0, 0};
    return j;
}

// The kind of the world probes of the terrain look-ahead.
constexpr int32_t kProbeKind = 13;
// How far above the ground under him the terrain look-ahead begins (1/128 m): 3 m.
constexpr int32_t kLookAheadClearance = 3 * 128;

int64_t Root64(int64_t v) { return v <= 0 ? 0 : static_cast<int64_t>(std::sqrt(static_cast<double>(v))); }

}  // namespace

int32_t DistanceTo3D(const Aircraft& a, int32_t x, int32_t y, int32_t z) {
    const int64_t dx = static_cast<int64_t>(x) - a.posX, dy = static_cast<int64_t>(y) - a.posY;
    const int64_t dz = static_cast<int64_t>(z) - a.altitudeCoarse;
    return WorldToYards(Root64(dx * dx + dy * dy + dz * dz));
}

int32_t DistanceTo2D(const Aircraft& a, int32_t x, int32_t y) {
    const int64_t dx = static_cast<int64_t>(x) - a.posX, dy = static_cast<int64_t>(y) - a.posY;
    return WorldToYards(Root64(dx * dx + dy * dy));
}

int16_t HeadingTo(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return 0;
    int32_t h = static_cast<int32_t>(std::lround(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 1800.0 / M_PI));
    if (h < 0) h += 3600;
    if (h >= 3600) h -= 3600;
    return static_cast<int16_t>(h);
}

void GoalGeometry(const Aircraft& a, PilotData& p) {
    const int64_t dx = static_cast<int64_t>(p.goalX) - a.posX, dy = static_cast<int64_t>(p.goalY) - a.posY;
    const int64_t dz = static_cast<int64_t>(p.goalZ) - a.altitudeCoarse;
    const int64_t flat = Root64(dx * dx + dy * dy);
    p.goalDistance = WorldToYards(Root64(flat * flat + dz * dz));
    const int16_t h = HeadingTo(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    p.goalHeading = h;
    p.relBearing = Wrap(h - a.heading);
    p.goalElevation = static_cast<int16_t>(std::lround(std::atan2(static_cast<double>(dz),
                                                                   static_cast<double>(flat) + 1.0) * 1800.0 / M_PI));
}

bool DiveAngle(const Aircraft& a, const PilotData& p, int16_t* angle) {
    // A bomb let go at speed v along a dive of angle t falls onto the ground at the goal's x
    // and y after a time T with (v T)^2 = R^2 + (h - g T^2 / 2)^2, h the aircraft's height
    // (the goal's z is the height the route flies over the target, not where the bombs end);
    // the shorter root S = T^2 of that quadratic gives cos t = R / (v sqrt(S)). Heights and
    // distances in metres, the speed in m/s.
    constexpr double kG = 9.802;
    constexpr double kMetresPerUnit = 0.6096;
    const double dx = static_cast<double>(p.goalX) - a.posX, dy = static_cast<double>(p.goalY) - a.posY;
    const double h = static_cast<double>(a.altitudeCoarse) * kMetresPerUnit;
    const double r = std::sqrt(dx * dx + dy * dy) * kMetresPerUnit;
    const double v = std::abs(static_cast<double>(a.airspeed)) / 64.0;
    const double e = v * v + kG * h;
    const double disc = e * e - kG * kG * (h * h + r * r);
    if (disc < 0) return false;  // out of reach at this speed
    const double s = (e - std::sqrt(disc)) / (kG * kG / 2);
    // No time of fall: the point is where the aircraft is (or above it, out of reach).
    if (s <= 0) return false;
    const double reach = v * std::sqrt(s);
    if (reach <= 0) {
        // Without speed only a goal straight below is in reach: the bomb drops straight down.
        *angle = -900;
        return true;
    }
    // R never exceeds v sqrt(S) but by rounding; at the limit the release is level.
    const double c = std::min(r / reach, 1.0);
    *angle = static_cast<int16_t>(-std::lround(std::acos(c) * 1800.0 / M_PI));
    return true;
}

int32_t ClimbPathForSpeed(const Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    if (!t || t->stallSpeed <= 0) return 200;
    const int32_t climbSpeed = t->stallSpeed * 7 / 5;
    const int32_t v = a.indicatedAirspeed > 0 ? a.indicatedAirspeed : a.airspeed;
    return std::clamp((v - climbSpeed) * 10 / 64, -30, 200);
}

void Steer(Aircraft& a, PilotData& p) {
    if (&a == g_aircraft[0] && !(a.flags & kAircraftComputer)) return;
    GoalGeometry(a, p);
    const uint32_t now = g_gameTick;
    // A sample of the distance every five seconds: is the goal getting away?
    if (now - p.sampleTime > 300) {
        p.prevSampleDistance = p.sampleDistance;
        p.prevSampleTime = p.sampleTime;
        p.sampleDistance = p.goalDistance;
        p.sampleTime = now;
    }
    int32_t b = p.goalHeading;
    int32_t e = p.goalElevation;
    // Climb limit: shallower high up and when the goal lies off to the side; a goal too
    // steep above is reached by flying away from it while climbing.
    int32_t limit = 150;
    if (std::abs(p.goalZ - a.altitudeCoarse) > 500) limit = 150 - a.altitude / 25600;
    if (std::abs(Wrap(a.heading - b)) > 450) limit -= 50;
    if (e > limit) {
        b += 1800;
        e = limit + 50;
    }
    // Terrain ahead: look along the way (farther when the goal is far) and turn to the
    // first free bearing, keeping to the side of the last avoidance turn. The look reaches
    // 12.5 m below him, but not within 3 m of the ground he is over: over a field or country
    // above the sea it met the ground's own unevenness (a fraction of a metre), and on a
    // take-off run the pilot turned away from it and put a wingtip in as he lifted off.
    const int32_t floor = std::max(a.altitude - 1600, std::max(a.terrainHeight, 0) + kLookAheadClearance);
    if (floor < a.altitude) {
        const int32_t fineFloor = static_cast<int32_t>(static_cast<int64_t>(floor) * 64 / 312);
        const int32_t fineZ = static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312);
        const int32_t fx = a.posX * 16, fy = a.posY * 16;
        auto pointBlocked = [&](int32_t x, int32_t y) {
            return ProbeSegment(a.slot, x, y, fineZ, x, y, fineFloor, kProbeKind) != 0;
        };
        auto lineBlocked = [&](int32_t x, int32_t y) {
            return ProbeSegment(a.slot, fx, fy, fineZ, x, y, fineFloor, kProbeKind) != 0;
        };
        const bool here = pointBlocked(fx, fy);
        const int32_t ahead = p.goalDistance < 10001 || here ? a.airspeed * 1000 / 3200 : 8000;
        auto at = [&](int32_t bearing, int32_t* x, int32_t* y) {
            int16_t sn, cs;
            SinCosTenths(static_cast<int16_t>(Wrap(bearing)), &sn, &cs);
            *x = fx + static_cast<int32_t>(static_cast<int64_t>(ahead) * cs / 16384 * 16);
            *y = fy + static_cast<int32_t>(static_cast<int64_t>(ahead) * sn / 16384 * 16);
        };
        auto blocked = [&](int32_t bearing) {
            int32_t x, y;
            at(bearing, &x, &y);
            return here ? pointBlocked(x, y) : lineBlocked(x, y);
        };
        if (std::abs(p.relBearing) > 1600) {
            int32_t x, y;
            at(b - 900, &x, &y);
            const bool left = pointBlocked(x, y);
            at(b + 900, &x, &y);
            const bool right = pointBlocked(x, y);
            if (left && !right) b += 300;
            else if (right && !left) b -= 300;
        }
        for (int32_t k = 0; k <= 1800; k += 450) {
            if ((p.avoidTurn >= 0 || k == 0) && !blocked(b + k)) {
                b += k;
                p.relBearing = Wrap(p.relBearing + k);
                p.avoidTurn = static_cast<int16_t>(k);
                break;
            }
            if (k != 0 && p.avoidTurn < 1 && !blocked(b - k)) {
                b -= k;
                p.relBearing = Wrap(p.relBearing - k);
                p.avoidTurn = static_cast<int16_t>(-k);
                break;
            }
        }
    }
    b = Wrap(b);
    // Keeping formation: close to the station the leader's heading and path angle take over,
    // and the speed follows the leader's plus the error along the track (a member ahead of
    // its station slows hard).
    if (p.signals & 0x4) {
        const int32_t D = p.goalDistance;
        int32_t s = D;
        if (D < 300 && e < 171) {
            const int32_t h = Wrap(b - a.heading);
            if (std::abs(h) > 1200 || D < 30) b = p.formHeading;
            if (a.vehicleClass != kClassGroundVehicle) {
                b = Wrap(p.formHeading + D * Wrap(b - p.formHeading) / 300);
                e = D * e / 300 + p.formPath * (300 - D) / 300;
            }
            if (std::abs(h) > 900) p.goalDistance = 0;
            const int64_t along = static_cast<int64_t>(p.goalX - a.posX) * a.cosHeading +
                                  static_cast<int64_t>(p.goalY - a.posY) * a.sinHeading;
            int64_t t = along >= 0 ? (along + 8192) / 16384 : -((-along + 8192) / 16384);
            if (t < 0) t *= 16;
            s = static_cast<int32_t>(t < -32768 ? -32768 : (t > 32767 ? 32767 : t));
        }
        const int32_t speed = p.formSpeed + s;
        a.aiManeuver = static_cast<int16_t>(speed < 0 ? 0 : (speed > 32767 ? 32767 : speed));
    }
    // An evading pilot (his program saw a fighter on him; not one withdrawing, whose jinking
    // follows) jinks about his course (SteeringJinkOf): a turn to
    // one side held for a few seconds, then to the other; an ace also climbs and dives.
    // Changed on every run, the turns would cancel out before the aircraft answered them.
    SteeringJink& jink = SteeringJinkOf(a, p);
    if ((p.signals & kPilotEvading) && !(p.signals & kPilotWithdrawing) && p.skill > 0) {
        if (g_gameTick >= jink.until) {
            const int32_t size = p.skill == 1 ? 150 : 300;
            const int32_t turn = size / 2 + static_cast<int32_t>(GameRandom(static_cast<uint32_t>(size / 2)));
            jink.offset = jink.offset > 0 ? -turn : turn;
            jink.until = g_gameTick + 120 + GameRandom(120);
        }
        b = Wrap(b + jink.offset);
        if (p.skill == 3) e = Wrap(e + jink.offset / 6);
    }
    // Jinking when someone is on the tail: a pilot withdrawing, or one not flown by the
    // computer.
    else if (((p.signals & kPilotWithdrawing) || !(p.signals & kPilotComputer)) && p.skill > 0 && (!p.group || p.group->attentiveness > 0) &&
        CheckAttacked(a, p)) {
        b = Wrap(b + (p.skill == 1 ? static_cast<int32_t>(GameRandom(300)) - 150 : static_cast<int32_t>(GameRandom(600)) - 300));
        if (p.skill == 3) e = Wrap(e + static_cast<int32_t>(GameRandom(100)) - 50);
    }
    p.goalHeading = static_cast<int16_t>(b < 0 ? b + 3600 : b);
    p.goalElevation = static_cast<int16_t>(e);
    // Away from a fight no climb is steeper than the speed holds: a slow aircraft flies level
    // until it has its climb speed back (a heavy bomber pulled up to a fighter's climb stalls
    // and spins in). In a fight the pilot trades his speed as he sees fit.
    int32_t path = e < 200 ? e : 200;
    const Aircraft* foe = TargetOf(p);
    const bool fighting = (foe && foe->country != a.country) || (p.group && (p.group->signals & kGroupEngage));
    if (!a.groundContact && path > 0 && !fighting)
        path = std::min(path, std::max<int32_t>(0, ClimbPathForSpeed(a)));
    a.stickPitch = static_cast<int16_t>(path);
    p.signals &= ~0x4u;
    a.autopilotMode |= 1 | 2 | 4;
}

int32_t SpecificEnergy(const Aircraft& a) {
    const int32_t v = a.airspeed >> 6;
    return ((v * v) >> 1) + static_cast<int32_t>((static_cast<int64_t>(a.altitude) * 627) >> 13);
}

namespace {

}  // namespace

void EnergyCompare(const Aircraft& a, PilotData& p) {
    const Aircraft* t = TargetOf(p);
    if (!t) return;
    p.ownEnergy = SpecificEnergy(a);
    p.targetEnergy = SpecificEnergy(*t);
    p.energyGap = p.ownEnergy == 0
                      ? 1000
                      : static_cast<int32_t>((static_cast<int64_t>(p.targetEnergy) - p.ownEnergy) * 100 / p.ownEnergy);
}

void LeadPoint(const Aircraft& a, PilotData& p) {
    (void)a;
    const Aircraft* t = TargetOf(p);
    if (!t) return;
    int16_t sh, ch, sp, cp;
    SinCosTenths(t->heading, &sh, &ch);
    SinCosTenths(t->pitch, &sp, &cp);
    const int32_t flat = 300 * cp / 16384;
    p.goalX += flat * ch / 16384;
    p.goalY += flat * sh / 16384;
    p.goalZ += 300 * sp / 16384;
}

bool LeadPursuit(const Aircraft& a, PilotData& p, bool gunMode) {
    const Aircraft* t = TargetOf(p);
    if (!t) return false;
    const double r[3] = {static_cast<double>(p.goalX) - a.posX, static_cast<double>(p.goalY) - a.posY,
                         static_cast<double>(p.goalZ) - a.altitudeCoarse};
    // The target's velocity along its nose, 1/64 m/s, and in world units per second.
    const int32_t raw[3] = {t->airspeed * t->orient[0] / 16384, t->airspeed * t->orient[3] / 16384,
                            t->airspeed * t->orient[6] / 16384};
    const double V[3] = {raw[0] / 39.0, raw[1] / 39.0, raw[2] / 39.0};
    double s = a.airspeed / 39.0;
    if (gunMode) s += a.weaponState.muzzleSpeed * 105.0 / 64.0;
    const double k = r[0] * V[0] + r[1] * V[1] + r[2] * V[2];
    const double vv = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
    const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double A = s * s - vv;
    const double disc = A * rr + k * k;
    if (disc < 0) return false;
    // Nearly equal speeds put the meeting point ever farther: never more than a minute
    // ahead (the bound of equal speeds), so the goal stays in the world.
    double time = std::fabs(A) < 0.0001 ? 60.0 : (std::sqrt(disc) + k) / A;
    if (time > 60.0) time = 60.0;
    const double ticks = time * 60.0;
    p.leadTime = static_cast<int16_t>(ticks > 32767 ? 32767 : (ticks < -32768 ? -32768 : ticks));
    // The turn of the target since the last sample bends the lead.
    const int32_t now = static_cast<int32_t>(g_gameTick);
    const int32_t age = now - p.velSampleTime;
    double C[3] = {0, 0, 0};
    const bool sameTarget = p.velSampleSlot == p.targetSlot;
    if (sameTarget && age >= 3) {
        const int32_t sample[3] = {p.velSampleX, p.velSampleY, p.velSampleZ};
        for (int i = 0; i < 3; ++i) C[i] = static_cast<double>(raw[i] - sample[i]) * p.leadTime / age / 39.0;
    }
    if (!sameTarget || age < 3 || age > 14) {
        p.velSampleSlot = p.targetSlot;
        p.velSampleTime = now;
        p.velSampleX = raw[0];
        p.velSampleY = raw[1];
        p.velSampleZ = raw[2];
    }
    if (time < 0) return false;
    p.goalX += static_cast<int32_t>(V[0] * time + C[0]);
    p.goalY += static_cast<int32_t>(V[1] * time + C[1]);
    p.goalZ += static_cast<int32_t>(V[2] * time + C[2]);
    return gunMode && time <= 1.0;
}

bool SteerToGoalPoint(Aircraft& a, int32_t* bankTurn, int32_t* offNose) {
    const PilotData* pilot = a.pilot;
    if (!pilot) return false;
    a.autopilotMode |= 1 | 2;
    const int64_t d[3] = {static_cast<int64_t>(pilot->goalX) - a.posX, static_cast<int64_t>(pilot->goalY) - a.posY,
                          static_cast<int64_t>(pilot->goalZ) - a.altitudeCoarse};
    if (std::llabs(d[0]) > 32768 || std::llabs(d[1]) > 32768) return false;
    const int64_t n = Root64(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (n < 10) return false;
    int64_t u[3];
    for (int i = 0; i < 3; ++i) u[i] = d[i] * 16384 / n;
    const int64_t F[3] = {a.orient[0], a.orient[3], a.orient[6]};
    const int64_t S[3] = {a.orient[1], a.orient[4], a.orient[7]};
    const int64_t T[3] = {a.orient[2], a.orient[5], a.orient[8]};
    auto rnd = [](int64_t v) { return v >= 0 ? (v + 8192) >> 14 : -((-v + 8192) >> 14); };
    // The axis to turn about (goal cross nose) and the cosine of the goal off the nose.
    int64_t ax[3] = {rnd(u[1] * F[2] - u[2] * F[1]), rnd(u[2] * F[0] - u[0] * F[2]), rnd(u[0] * F[1] - u[1] * F[0])};
    const int64_t c = rnd(F[0] * u[0] + F[1] * u[1] + F[2] * u[2]);
    // Low down: no pull through a goal below when the loop would not fit above the ground.
    if (a.altitude < 128000) {
        const int64_t speed = a.airspeed;
        const int64_t r = (speed * speed / 3135) >> 7;
        if ((T[2] * r + (T[2] * r >= 0 ? 8192 : -8192)) / 16384 + a.altitude / 128 < 1) return false;
    }
    int64_t w = rnd(T[0] * u[0] + T[1] * u[1] + T[2] * u[2]);
    if (c >= 16359) {
        // Nearly on the nose: level the wings as the goal comes round.
        const int64_t k = Root64(16384 - c);
        ax[0] = (k * ax[0] + (5 - k) * -static_cast<int64_t>(a.sinHeading)) / 5;
        ax[1] = (k * ax[1] + (5 - k) * static_cast<int64_t>(a.cosHeading)) / 5;
        ax[2] = k * ax[2] / 5;
    } else if (c < 0 && ax[2] > 10000 && a.airspeed < 5120) {
        w = 0;
    }
    const int64_t pp = rnd(S[0] * ax[0] + S[1] * ax[1] + S[2] * ax[2]);
    const int64_t q = rnd(T[0] * ax[0] + T[1] * ax[1] + T[2] * ax[2]);
    // The roll that brings the goal into the plane of the lift.
    int32_t t = (pp == 0 && q == 0) ? 0
                : static_cast<int32_t>(std::lround(std::atan2(static_cast<double>(q), static_cast<double>(pp)) * 1800.0 / M_PI));
    if (w < -13421 && a.altitudeCoarse - T[2] * 750 / 16384 > 0) t += 1800;
    t = Wrap(t);
    a.stickRoll = Wrap(a.bank + t);
    *bankTurn = t;
    // The goal's angle off the nose: negative (push) when it lies below the wings' plane
    // ahead; a goal behind always gives a pull of more than 90 degrees (turn back through
    // the lift).
    int32_t off;
    if (c == 0) {
        off = w >= 0 ? 900 : -900;
    } else {
        const int64_t sine = Root64((int64_t{1} << 28) - c * c);
        off = ArcTanTenths(static_cast<int32_t>(std::llabs(sine * 1000 / c)));
        if (w < 0) off = -off;
        if (c < 0) off += 1800;
    }
    *offNose = off;
    return true;
}

namespace {

// The drivers the pilot update starts itself.
constexpr int kDriverStall = 23;
constexpr int kDriverBelowFloor = 30;
constexpr int kDriverDitch = 69;
constexpr int kDriverOnFire = 71;
// An aircraft is burning when it trails smoke from an engine that a hit has wrecked and is
// badly hit (below 42 of 84, the radio's and the withdrawal's level): its crew gets out. An
// aircraft that only smokes and is badly hit breaks off and tries to coax it home.
constexpr int32_t kBurningHealth = 42;

bool Burning(const Aircraft& a) {
    if (!a.smoking || a.hitPoints >= kBurningHealth) return false;
    if (a.enginesDead & ((1 << a.engineCount) - 1)) return true;
    for (int e = 0; e < a.engineCount && e < static_cast<int>(a.engineHealth.size()); ++e)
        if (a.engineHealth[static_cast<size_t>(e)] == 0) return true;
    return false;
}

// The pilot gives up: no target, last in the flight.
void GiveUp(PilotData& p) {
    ReleaseTarget(p, p.targetSlot);
    if (p.group) MoveGroupMemberToEnd(p.group, &p);
    if (p.aircraft) JettisonStores(*p.aircraft);
}

void React(Aircraft& a, PilotData& p) {
    if (p.interruptFlags & 1) return;
    if (a.handling & 0x20) return;  // ground vehicles
    if (a.type == 19 || a.type == 20) return;
    if (a.groundContact) return;  // down already: a stopped engine or the floor is no emergency
    const int16_t allEngines = static_cast<int16_t>((1 << a.engineCount) - 1);
    const bool deadStick = a.engineCount > 0 && (a.enginesDead & allEngines) == allEngines &&
                           (p.nerve > 0 || a.altitudeCoarse < 1000) && !(p.group && p.group->planFuel == 0);
    if (Burning(a) && !(p.signals & kPilotOnFire)) {
        // On fire: the crew jumps while high enough, else the pilot puts her down; he is out
        // of the flight's broadcasts and formation from now on, leading it or not.
        GiveUp(p);
        p.signals |= kPilotWithdrawing | kPilotOnFire;
        InterruptPilot(&p, DriverDefined(kDriverOnFire) ? kDriverOnFire : kDriverDitch);
    } else if (deadStick) {
        if (!(p.spoken & (1u << 13))) {
            p.spoken |= 1u << 13;
            SendDroneRadio(&p, SpeechText(kSpeechDeadStick, {"I'm deadstick!", "I've lost power!", "I'm a glider!"}));
        }
        GiveUp(p);
        InterruptPilot(&p, kDriverDitch);
    } else if (a.hitPoints < p.nerve) {
        SendDroneRadio(&p, OneOf({"Ditching...", "Can't make it to the airfield...ditching...",
                                  "Can't make it back...ditching...", "My crate's shot up...ditching...",
                                  "Looking for a place to put her down."}));
        GiveUp(p);
        InterruptPilot(&p, kDriverDitch);
    } else if (a.stalled && a.climbRate < 0 && a.altitude >= 3841) {
        InterruptPilot(&p, kDriverStall);
    } else if (a.altitude < p.floorAltitude) {
        InterruptPilot(&p, kDriverBelowFloor);
    }
}

}  // namespace

namespace {

// The share of the aircraft's greatest pull counted on out of a dive: the dive steepens and
// the speed grows while the pull builds up.
constexpr double kPullOutShare = 0.85;
// The time (s) from seeing the ground to the pull building up: the autopilot's channels.
constexpr double kPullOutReaction = 0.25;
// The share of the ailerons' full roll rate counted on to bring the wings level (the bank
// channel eases off as the wings come level).
constexpr double kPullOutRollShare = 0.8;
// Room kept between the bottom of the pull-out and the ground (m): half the height of the
// pilot's altitude floor over the ground, within these bounds (a low run's pilot flies low
// on purpose).
constexpr double kPullOutMargin = 50, kPullOutLeastMargin = 10;
// A dive: sinking faster than this (m/s) along a path steeper than this sine (6 degrees).
constexpr double kPullOutSink = 10;
constexpr double kPullOutSlope = 0.1;
// On his back in a dive steeper than this (tenths below the horizon) the pilot pulls through
// at once: the nose comes up through the vertical and he is the right way up, where rolling
// level first (slow on his back, and the wings carry nothing to help the roll) lets the dive
// run away with him.
constexpr int32_t kPullThroughPath = 600;

// A pull-out under way, per aircraft slot (forgotten with another pilot in the slot): the
// autopilot's modes and stick targets the pilot's program set, given back when it ends.
struct SteeringPullOut {
    const PilotData* pilot = nullptr;
    bool pulling = false;
    bool throttled = false;  // the throttle closed for the airframe's sake
    int32_t speedHold = 0;   // the speed hold and boost let go with it (modes 8 and 32)
    int32_t modes = 0;
    int16_t stickPitch = 0, stickRoll = 0, throttle = 0;
    uint32_t tick = 0;  // when the watch last ran for this pilot
};

// The share (percent) of the dynamic pressure that breaks the airframe at which a pilot
// closes the throttle and pulls out of a dive: the type's breaking point lies at 1.15 times
// its dive limit, and this is about nine tenths of that limit.
constexpr int64_t kAirframeShare = 60;
// The Mach number (hundredths) past which he does the same: the airframes break at the
// speed of sound.
constexpr int32_t kAirframeMach = 90;
std::array<SteeringPullOut, kAircraftSlots> g_steeringPullOuts;

// The height (m) lost pulling out of a dive at `v` m/s along a path `gamma` radians below
// the horizon with `bank` radians of bank and `load` g pulled now: the wings roll level at
// `rollRate` degrees a second; while they are past the vertical the pull is let off (it
// would steepen the dive), unless the dive is steeper than the pull-through path: then he
// pulls through the vertical and comes out the right way up. The pull builds up to `most`
// g; the load moves at `loadRate` g a second (the stick's travel) after the reaction time.
// Flown in steps of a twentieth of a second, the speed held.
// Whether the pull waits for the wings to come level: on his back (bank in radians past the
// vertical) in a dive shallower than the pull-through path (`gamma` radians below the horizon).
bool WaitsForTheRoll(double bank, double gamma) {
    return bank > M_PI / 2 && gamma < kPullThroughPath * M_PI / 1800.0;
}

double PullOutHeightFor(double v, double gamma, double bank, double rollRate, double load, double most,
                        double loadRate) {
    constexpr double kG = 9.81, kStep = 0.05;
    const double roll = rollRate * M_PI / 180.0;
    double lost = 0;
    for (double t = 0; gamma > 0 && t < 60; t += kStep) {
        lost += v * std::sin(gamma) * kStep;
        if (t >= kPullOutReaction) {
            bank = std::max(0.0, bank - roll * kStep);
            const double target = WaitsForTheRoll(bank, gamma) ? 0.0 : most;
            load = load < target ? std::min(target, load + loadRate * kStep) : std::max(target, load - loadRate * kStep);
        }
        gamma -= (load * std::cos(bank) - std::cos(gamma)) * kG / v * kStep;
        if (gamma > M_PI / 2) {  // pulled through the vertical: the right way up
            gamma = M_PI - gamma;
            bank = M_PI - bank;
        }
    }
    return lost;
}

// The greatest load (g) the aircraft pulls: the elevator's (and the pilot's) limit, or
// the wing's at this speed.
double PullOutLoad(const Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    if (!t) return 2.0;
    const int32_t up = std::min<int32_t>(t->elevatorUp * a.elevAuthority >> 7, a.elevUpLimit);
    double load = up * 13.0 / 128.0;
    if (t->stallSpeed > 0) {
        const double r = static_cast<double>(a.indicatedAirspeed) / t->stallSpeed;
        load = std::min(load, r * r);
    }
    return std::max(1.0, load * kPullOutShare);
}

}  // namespace

double PullOutHeight(const Aircraft& a) {
    const double v = std::abs(static_cast<double>(a.airspeed)) / 64.0;  // m/s
    const double sink = -a.climbRate / 64.0;                             // m/s
    if (sink <= 0 || v <= 0) return 0;
    const double sinGamma = std::min(1.0, sink / v);
    // A let-down as gentle as a landing's, a ditching's or a torpedo run's is the pilot's own.
    if (sink < kPullOutSink || sinGamma < kPullOutSlope) return 0;
    const double bank = std::abs(Wrap(a.bank)) * M_PI / 1800.0;
    const double most = PullOutLoad(a);
    const double load = std::clamp(a.liftAccel / 627.0, -3.0, most);
    // The autopilot's pitch command travels from neutral to its stop in 1.25 s.
    const double loadRate = most / 1.25;
    // The ailerons' roll rate at full stick (their effectiveness falls with the speed, and
    // past the critical Mach number): 150 x effectiveness / 70 in 1/128 tenths a tick.
    double rollRate = kPullOutRollShare * 150.0 * a.propThrust / 70.0 / 128.0 * 6.0;
    // And the wing-levelling of a bank the lift does not hold (the flight model's slip term:
    // sin(bank) x 627 x 73344 / speed / the type's yaw damping, 1/128 tenths a tick).
    if (const PlaneData* t = GetPlaneData(a.type); t && t->yawDamping > 0 && a.airspeed != 0) {
        const double u = std::min(32767.0, std::abs(a.sinBank / 16384.0) * 627.0 * 73344.0 / std::abs(a.airspeed));
        rollRate += u / t->yawDamping / 128.0 * 6.0;
    }
    rollRate = std::max(5.0, rollRate);
    return PullOutHeightFor(v, std::asin(sinGamma), bank, rollRate, load, most, loadRate);
}

bool WatchTheGround(Aircraft& a) {
    const PilotData* pilot = a.pilot;
    if (!pilot || a.slot < 0 || a.slot >= kAircraftSlots || !(a.flags & kAircraftInUse) ||
        !(a.flags & kAircraftComputer))
        return false;
    const PilotData& p = *pilot;
    SteeringPullOut& s = g_steeringPullOuts[static_cast<size_t>(a.slot)];
    // Another pilot in the slot, or another flight (a new pilot record may take an old one's
    // place in memory): nothing of the last one's pull-out carries over.
    if (s.pilot != &p || g_gameTick < s.tick || g_gameTick - s.tick > 60) s = SteeringPullOut{&p};
    s.tick = g_gameTick;
    auto openThrottle = [&] {
        s.throttled = false;
        a.throttleLever = s.throttle;
        a.autopilotMode |= s.speedHold;
    };
    auto giveBack = [&] {
        if (s.pulling) {
            s.pulling = false;
            a.autopilotMode = s.modes;
            a.stickPitch = s.stickPitch;
            a.stickRoll = s.stickRoll;
        }
        if (s.throttled) openThrottle();
        return false;
    };
    if (a.groundContact || a.vehicleClass == kClassGroundVehicle || a.isPerson || Person(a)) return giveBack();
    // The airframe: diving past nine tenths of his type's dive limit (or Mach 0.9) he closes
    // the throttle and pulls out, whatever his program flies (a dive bomber's dive too: his pull-out
    // stays his program's, the throttle is closed); the throttle is his again once the
    // sink is stopped.
    const PlaneData* type = GetPlaneData(a.type);
    const bool fast = type && type->maxDynPressure > 0 && a.climbRate < 0 &&
                      (int64_t{a.dynPressure} * 100 > int64_t{type->maxDynPressure} * kAirframeShare ||
                       a.mach >= kAirframeMach);
    if (fast) {
        if (!s.throttled) {
            s.throttle = a.throttleLever;
            s.speedHold = 0;
        }
        s.throttled = true;
        // In a dive the speed hold would open the throttle again as the speed runs away from
        // its order (a fast cruise's gentle let-down keeps it: the throttle is the hold's).
        if (a.climbRate < -kPullOutSink * 64) {
            s.speedHold |= a.autopilotMode & (8 | 32);
            a.autopilotMode &= ~(8 | 32);
        }
        a.throttleLever = 0;
        a.boostOn = 0;
    } else if (s.throttled && a.climbRate >= 0) {
        openThrottle();
    }
    // Not on the way down to land (the circuit lets the floor go), nor in a dive bomber's
    // dive (his program flies it to the release and pulls out at its own height).
    if (p.signals & kPilotDiveBombing) return s.pulling ? giveBack() : false;
    if (p.floorAltitude <= 0 && !fast) return giveBack();
    const double height = (static_cast<double>(a.altitude) - a.floorAltitude) / 128.0;
    if (!s.pulling) {
        const double floor = (static_cast<double>(p.floorAltitude) - a.floorAltitude) / 128.0;
        const double need = p.floorAltitude > 0 ? PullOutHeight(a) : 0;
        const double margin = std::clamp(floor / 2, kPullOutLeastMargin, kPullOutMargin);
        if (!fast && (need <= 0 || height >= need + margin)) return false;
        s.pulling = true;
        s.modes = a.autopilotMode;
        s.stickPitch = a.stickPitch;
        s.stickRoll = a.stickRoll;
    } else if (a.climbRate >= 0) {
        // Done once the sink is stopped.
        return giveBack();
    }
    // Wings level and the nose up on the autopilot's bank and path channels, over the
    // steering to the goal and the heading hold.
    a.autopilotMode = (a.autopilotMode & ~(4 | 16)) | 1 | 2;
    a.stickRoll = 0;
    // Past the vertical the pull waits for the roll (the path target is the path itself),
    // unless the dive is steep enough to pull through.
    const int32_t path = Wrap(a.pitch - a.aoa);
    const bool wait = WaitsForTheRoll(std::abs(Wrap(a.bank)) * M_PI / 1800.0, -path * M_PI / 1800.0);
    a.stickPitch = static_cast<int16_t>(wait ? path : 200);
    a.rudder = a.rudderInput = 0;
    return true;
}

bool UpdateComputerPilot(Aircraft& a, uint32_t now) {
    SetSteerToPoint(SteerToGoalPoint);
    if (!(a.flags & kAircraftInUse) || !(a.flags & kAircraftComputer) || !a.pilot) return false;
    PilotData& p = *a.pilot;
    if (!p.program) return false;
    if (p.nextRun <= now) {
        SelectAircraft(&a);
        React(a, p);
        // The program flies from the modes and targets it set itself, not the pull-out's.
        static SteeringPullOut none;
        SteeringPullOut& s = a.slot >= 0 && a.slot < kAircraftSlots ? g_steeringPullOuts[static_cast<size_t>(a.slot)] : none;
        const bool pulling = s.pilot == &p && s.pulling;
        if (pulling) {
            a.autopilotMode = s.modes;
            a.stickPitch = s.stickPitch;
            a.stickRoll = s.stickRoll;
        }
        if (!RunPilotProgram(a, p, now)) return false;
        if (pulling) {
            s.modes = a.autopilotMode;
            s.stickPitch = a.stickPitch;
            s.stickRoll = a.stickRoll;
        }
        // Landed and done: home over our own ground, else taken prisoner half the time.
        if (a.flags & 0x10) {
            const int32_t c = Hooks().NearestSiteCountry(a.fineX, a.fineY);
            Hooks().EndAircraftFlight(a, c == p.country || GameRandom(2) == 0 ? 0 : 13);
        }
    }
    WatchTheGround(a);
    GunneryTick(a, p);
    return true;
}
