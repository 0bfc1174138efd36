// Engine and forces: the second half of an aircraft's step (also of a bailed-out pilot and
// his parachute): power, thrust, lift, drag, gear and flaps, fuel, failures, stall and spin,
// and the integration of speed, climb and altitude.
#include <cstdio>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
// Saturates because a plain cast would wrap: 40000 becomes 32767 here and not a negative speed or
// force.
int16_t Sat16(int64_t v) {
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// This only reports the end through the hook. The callers must then return 1 so that the step
// stops there.
void EndFlight(Aircraft& a, int reason) { Hooks().EndAircraftFlight(a, reason); }

// The braking of a rolling aircraft; returns true when it changed the speed.
bool Brake(int n, const PlaneData& t, Aircraft& a, uint32_t now) {
    const int16_t before = a.airspeed;
    // Away from the runway, or after the first stop on it, speed falls by 6 per tick and only with
    // brakes, water or a belly on the ground. The landing roll itself loses 64 per tick without
    // any brake input.
    if (!a.onRunway || a.rolledToStop) {
        // Belly drag needs the gear to be neither down nor moving. Wrecked gear, state 4, has both
        // bits clear and so counts as well.
        const bool bellyDrag = (t.handling & kHandlingRetractGear) && !(a.gearState & 0x3);
        if (a.brakes || a.inWater || bellyDrag) {
            a.airspeed = static_cast<int16_t>(Max(0, a.airspeed - 6 * n));
            // The brake message repeats after 600 ticks at the earliest.
            if (IsOwn(a) && a.brakes &&
                (a.brakesMsgTick == 0 || static_cast<int32_t>(now) - a.brakesMsgTick >= 600)) {
                a.brakesMsgTick = static_cast<int32_t>(now);
                // Zero means the message was never shown, so a message at tick 0 is stored as tick
                // 1.
                if (a.brakesMsgTick == 0) a.brakesMsgTick = 1;
                ShowFlightMessage(10432);
            }
        }
    } else {
        a.airspeed = static_cast<int16_t>(Max(0, a.airspeed - 64 * n));
        // Once set, this hands the aircraft over to the brake-controlled branch above, which lets
        // it taxi again.
        if (a.airspeed == 0) a.rolledToStop = 1;
    }
    return a.airspeed != before;
}

// Altitude and wingtip strike (IntegrateFlight steps 5 and 6); 1 when the flight ended.
int AltitudeAndWingtip(int n, int16_t oldClimb, Aircraft& a) {
    int nn = n;
    int16_t climb = a.climbRate;
    // A person's vertical speed is shifted up both for velZOut and, through nn, for the altitude,
    // so the shown speed and the real descent stay in step.
    if (a.isPerson) {
        climb = static_cast<int16_t>(climb << g_personShift);
        nn <<= g_personShift;
    }
    a.velZOut = climb;
    // The altitude gains twice the climb rate per 60 ticks. Its remainder slot is separate from
    // the one that IntegrateFlight uses for speed.
    a.altitude += AddAndWrap(a.climbRate * 2 * nn, 60, &a.rateRemainders[1]);
    // Reaching the floor puts back the climb rate from before this step together with the floor
    // height.
    if (a.altitude < a.floorAltitude) {
        a.climbRate = oldClimb;
        a.altitude = a.floorAltitude;
    }
    if (a.vehicleClass != kClassGroundVehicle && !a.isPerson) {
        // orient[7] is the sideways axis's vertical part with 16384 as one, so r is how far a
        // wingtip stands above or below the centre.
        const int32_t r = Rnd14(static_cast<int32_t>(a.orient[7]) * a.shapeRadius);
        // Tips within an eighth of the radius are ignored, so small bank angles near the ground do
        // not count as a strike. With radius 800 the tip must be more than 100 off level. Both
        // signs are tested because either wing may be the low one.
        if (std::abs(r) > (a.shapeRadius >> 3) &&
            (a.terrainHeight >= a.altitude + r || a.terrainHeight >= a.altitude - r)) {
            EndFlight(a, 4);
            return 1;
        }
    }
    return 0;
}
}  // namespace

// Falls by one for each 19712 units of altitude and stops at 217: altitude 197120 gives 288 - 10 =
// 278.
int32_t AirTemperature(int32_t altitude) { return Max(217, 288 - altitude / 19712); }

// Returns hundredths of the speed of sound, so 100 is Mach 1. With sound at 340, a speed of 10880,
// which is 170 * 64, gives 1088000 / 340 = 3200, and 3200 >> 6 = 50.
int32_t MachNumber(int32_t speed, int32_t altitude, Aircraft& a) {
    // The speed of sound needs a root, so it is kept in the aircraft until the altitude has moved
    // by more than 12799 from where it was last worked out.
    if (std::abs(altitude - a.machAltitude) > 12799 || a.soundSpeed <= 0) {
        a.soundSpeed = static_cast<int16_t>(IntRoot(static_cast<int64_t>(AirTemperature(altitude)) * 403));
        a.machAltitude = altitude;
    }
    return (speed * 100 / Max1(a.soundSpeed)) >> 6;
}

void AddBuffet(int32_t amount) {
    // Bit 15 marks small negative amounts, which are dropped so that the level cannot be lowered
    // this way.
    if (amount & 0x8000) return;
    g_buffetLevel = static_cast<int16_t>(g_buffetLevel + amount);
}

void ResetBuffet() { g_buffetLevel = 0; }

void PathAngle(Aircraft& a) {
    const int32_t pa = a.pathOrient[3], pb = a.pathOrient[0], c = a.pathOrient[6];
    const int32_t d = IntRoot(static_cast<int64_t>(pa) * pa + static_cast<int64_t>(pb) * pb);
    int32_t elev;
    // Straight up or down has no horizontal length to divide by, so the angle is set to 90 degrees
    // directly.
    if (d == 0) {
        elev = c < 0 ? -900 : 900;
    } else {
        elev = ArcTanTenths(c * 1000 / d);
        if (c < 0) elev = 3600 + elev;  // the negative angle as 3600 minus its size
    }
    a.pathAngle = WrapTenthsClosed(a.pitch - elev);
}

// Needs enginesWorking from DamageAircraftSystems and enginePower from the same step. The burn is
// scaled by working engines over fitted engines, so half the engines use half the fuel.
void BurnFuel(int n, const PlaneData& t, Aircraft& a) {
    int64_t c = static_cast<int64_t>(t.fuelBurn) * n * a.enginesWorking;
    int64_t d;
    if (a.vehicleClass == kClassGroundVehicle) {
        c *= a.throttleSetting;
        d = 12000;
    } else {
        // Boost or a jet engine halves the divisor and so doubles the consumption.
        d = (a.boostOn || (t.handling & kHandlingJet)) ? 120000 : 240000;
        c *= a.enginePower;
    }
    const int64_t div = d * Max1(a.engineCount);
    // Most single steps burn less than one unit, so the remainder has to be kept. With a divisor
    // of 240000, a step worth 5000 takes 48 steps to remove one unit.
    int64_t rem = static_cast<int64_t>(a.fuelRemainder) + c;
    a.fuel -= static_cast<int32_t>(rem / div);
    a.fuelRemainder = static_cast<int32_t>(rem % div);
    if (a.fuelLeak) a.fuel -= n * a.fuelLeak / 60;
    if (a.fuel <= 0) {
        a.fuel = 0;
        a.torqueRoll = 0;
        a.torqueWork = 0;
        // CutEngines clears the running mask, so the next step counts no working engine and this
        // block does not run again.
        if (a.enginesWorking) {
            a.enginesWorking = 0;
            CutEngines(a);
        }
        // Setting eight bits covers every engine index, which also makes ApplyAircraftDamage skip
        // later engine hits.
        a.enginesDead = 255;
        if (!a.outOfFuelShown) {
            ShowFlightMessage(10075);
            a.boostOn = 0;
        }
        a.outOfFuelShown = 1;
    }
}

// Adds to enginesWorking, torqueRoll, torqueWork and sideslipTarget, so ComputePlaneForces must
// prepare those values first. An engine with damage loses health until it fails; one that is not
// running produces yaw on types that have deadEngineYaw.
void DamageAircraftSystems(int n, const PlaneData& t, Aircraft& a) {
    a.engineHealthAvg = 0;
    const int count = a.engineCount > 6 ? 6 : a.engineCount;
    for (int i = 0; i < count; ++i) {
        const int bit = 1 << i;
        if (a.engineDamage[i] != 0) {
            // The loss is half of damage times ticks: damage 3 over 4 ticks takes 6.
            a.engineHealth[i] = static_cast<int16_t>(a.engineHealth[i] - ((a.engineDamage[i] * n) >> 1));
            if (a.engineHealth[i] <= 0) {
                // Clearing the damage makes the failure and its message happen once, although the
                // health stays at or below zero.
                a.engineDamage[i] = 0;
                a.enginesDead = static_cast<int16_t>(a.enginesDead | bit);
                if (a.enginesRunning & bit) {
                    a.enginesRunning = static_cast<int16_t>(a.enginesRunning & ~bit);
                    if (IsOwn(a)) Hooks().SendOwnStateRecord();
                    // The last engine to fail goes through CutEngines, so the throttle and the
                    // sounds are shut down too.
                    if (a.enginesRunning == 0) CutEngines(a);
                }
                char text[80];
                if (a.engineCount == 1) std::snprintf(text, sizeof text, "%s", FlightString(10077));
                else std::snprintf(text, sizeof text, FlightString(10076), i + 1);
                AddMessageLine(text, 0);
                if (Hooks().FilmRecording()) Hooks().FilmText(text);
            }
        }
        if (a.enginesRunning & bit) {
            ++a.enginesWorking;
            a.engineHealthAvg += a.engineHealth[i];
        } else if (t.deadEngineYaw != 0) {
            int32_t e = t.deadEngineYaw * a.enginePower / 200;
            // Above the stall speed the yaw from a dead engine fades with speed; at twice the
            // stall speed half of it remains.
            if (a.indicatedAirspeed > t.stallSpeed) e = e * t.stallSpeed / a.indicatedAirspeed;
            const int16_t k = static_cast<int16_t>(
                (static_cast<int64_t>(a.enginePower) * t.propEfficiency * g_stepThrustScale /
                 (Max1(a.engineCount) * 4000)) >> 2);
            // Engines in the upper half of the numbering pull the other way. With four engines, 2
            // * i > 3 holds for 2 and 3, so losing one from each half cancels out.
            if (2 * i > a.engineCount - 1) {
                a.torqueRoll = static_cast<int16_t>(a.torqueRoll - k);
                e = -e;
            } else {
                a.torqueRoll = static_cast<int16_t>(a.torqueRoll + k);
            }
            a.torqueWork += 16 * e;
            // Weaker controls leave more sideslip, as the yaw is divided by controlWork. At 100
            // and below the divisor is held at 100, which also avoids dividing by zero.
            a.sideslipTarget = static_cast<int16_t>(
                a.sideslipTarget - (a.controlWork <= 100 ? e * 40 / 100 : e * 40 / a.controlWork));
        }
    }
    // The average is over all fitted engines, so one at 100 and one dead give 50.
    a.engineHealthAvg = a.enginesWorking > 0 ? a.engineHealthAvg / Max1(a.engineCount) : 0;
}

// Runs on each stalled step of slot 0 with spins enabled. While spinEntry is zero it only tests
// whether a spin begins. Afterwards it turns stored energy into yaw and roll rates and rotates the
// aircraft itself.
void SpinStep(int n, Aircraft& a, const PlaneData& t) {
    if (a.isPerson) return;
    const auto& S = t.spinParams;
    SpinWork& w = a.spinWork;  // a: energy E2, c: propeller power P, d: yaw accumulator
    if (a.spinEntry == 0) {
        w = SpinWork{};
        int32_t e = S[0], f = S[1];
        // The entry limits rise with speed above the stall: at twice the stall speed, a limit of
        // 300 becomes 600.
        if (a.pathSpeed >= t.stallSpeed && t.stallSpeed > 0) {
            e = e * a.pathSpeed / t.stallSpeed;
            f = f * a.pathSpeed / t.stallSpeed;
        }
        // A spin begins as soon as either the yaw or the roll rate exceeds its limit.
        if (e >= std::abs(a.yawRateShown) && f >= std::abs(a.rollRateShown)) return;
        a.spinYawRate = a.yawRateShown;
        a.spinRollRate = a.rollRateShown;
        // A heading change of more than 4 tenths of a degree sets the direction of yaw; below
        // that, the sign of the bank decides.
        const int32_t h = WrapTenthsClosed(a.heading - a.prevHeading);
        if (std::abs(h) > 4) a.spinYawDir = h > 0 ? 1 : -1;
        else a.spinYawDir = a.sinBank < 0 ? 1 : -1;
        a.spinRollDir = a.yawRateShown < 0 ? 1 : -1;
        const int64_t m = static_cast<int64_t>(S[3]) * 2 / 573 * S[6] * 3600;
        int64_t o = m / 573;
        // Only a single-engined aircraft with its engine running feeds propeller power into the
        // spin.
        const int32_t P = (a.engineCount == 1 && (a.enginesRunning & 1)) ? a.throttleLever * S[10] : 0;
        // Strong propeller power can turn the spin round when it opposes the roll. Both directions
        // flip together, and the energy limit falls to a quarter, since 2292 is four times 573.
        if (S[2] != 0 && P / 200 > 300 &&
            ((S[2] == 2 && a.spinRollDir == 1) || (S[2] == 1 && a.spinRollDir == -1))) {
            const int16_t old = a.spinRollDir;
            a.spinRollDir = static_cast<int16_t>(-a.spinRollDir);
            a.spinYawDir = static_cast<int16_t>(-a.spinYawDir);
            a.spinRollRate = Sat16(a.spinRollRate - old * 9600);
            o = m / 2292;
        }
        // The starting energy comes from weight times speed squared, reduced by the cosine of the
        // bank and then capped by the type's limit o.
        const int64_t e1 = ((static_cast<int64_t>(a.grossWeight) * a.airspeed >> 6) * a.airspeed >> 7);
        int64_t e2 = std::llabs(((e1 >> 7) * a.cosBank) >> 7);
        if (e2 > o) e2 = o;
        w.a = static_cast<int32_t>(e2);
        w.c = P;
        a.spinRollRate = Sat16(a.spinRollRate + a.spinRollDir * 600);
        a.spinEntry = 1;
    }
    // 2. Energy into rates.
    const int32_t g = static_cast<int32_t>(static_cast<int64_t>(n) * w.a / Max1(S[8]) / 60);
    // The energy released in this step leaves the store and is also taken from the airspeed below.
    // The guard there stops at zero speed instead of taking the root of a negative number.
    w.a -= g;
    {
        const int64_t sq = static_cast<int64_t>(a.airspeed) * a.airspeed -
                           static_cast<int64_t>(g * 128 / Max1(a.grossWeight)) * 64;
        a.airspeed = static_cast<int16_t>(IntRoot(sq > 0 ? sq : 0));
    }
    const int32_t h = n * g / Max1(S[9]);
    int32_t l, m;
    // Large values are reduced by three bits before the multiplication and restored after it, at
    // the cost of the lowest bits. The cosine share drives yaw and the sine share drives roll.
    if (h > 32766) {
        l = std::abs(Rnd14(static_cast<int64_t>(h >> 3) * a.cosBank)) << 3;
        m = std::abs(Rnd14(static_cast<int64_t>(h >> 3) * a.sinBank)) << 3;
    } else {
        l = std::abs(Rnd14(static_cast<int64_t>(h) * a.cosBank));
        m = std::abs(Rnd14(static_cast<int64_t>(h) * a.sinBank));
    }
    // Propeller power refills the store, so a spin with power on can last longer.
    w.a += n * w.c / 60;
    {
        // Energy adds to the square of the rate. The root has lost its sign, so the direction
        // chosen at entry supplies it.
        const int64_t y2 = static_cast<int64_t>(a.spinYawRate) * a.spinYawRate +
                           static_cast<int64_t>(l) * 1146 / Max1(S[6] / 573);
        a.spinYawRate = Sat16(IntRoot(y2) * (a.spinYawDir < 0 ? -1 : 1));
        const int64_t r2 = static_cast<int64_t>(a.spinRollRate) * a.spinRollRate +
                           static_cast<int64_t>(m) * 1146 / Max1(S[4] / 573);
        a.spinRollRate = Sat16(IntRoot(r2) * (a.spinRollDir < 0 ? -1 : 1));
    }
    // 3. Coupling and roll damping.
    const int16_t rollBefore = a.spinRollRate;
    int32_t v = a.spinYawRate >> 4;
    // Yaw and roll exchange part of their rates. With yaw 1600 and roll 800 in the same direction,
    // yaw gains 100 from roll and loses 100 of its own, and stays at 1600.
    if (a.spinYawDir == a.spinRollDir) {
        a.spinYawRate = Sat16(a.spinYawRate + (a.spinRollRate >> 3) - v);
    } else {
        a.spinYawRate = Sat16(a.spinYawRate - ((a.spinRollRate >> 3) + v));
        v = -v;
    }
    int32_t wr = a.spinRollRate + v - (a.spinRollRate >> 3);
    {
        // Roll damping grows with the square of the rate, limited to 12000 per 60 ticks, which is
        // 200 in one tick.
        const int64_t damp = static_cast<int64_t>(n) *
                             Min(static_cast<int32_t>(static_cast<int64_t>(wr) * wr / Max1(S[11])), 12000) / 60;
        // Damping can bring the roll to zero but not reverse it.
        if (wr > 0) wr = static_cast<int32_t>(wr > damp ? wr - damp : 0);
        else if (wr < 0) wr = static_cast<int32_t>(-wr > damp ? wr + damp : 0);
    }
    a.spinRollRate = Sat16(wr);
    // 4. Propeller yaw.
    const int32_t C = (a.controlWork * a.rudder + a.torqueWork) / 1024 * S[12];
    if (C != 0 && a.airspeed > 192) {
        w.d -= n * C * 4;
        // Negative values are shifted by size so that both signs round towards zero: 300 gives 2
        // and leaves 44, while -300 gives -2 and leaves -44.
        const int32_t whole = w.d >= 0 ? w.d >> 7 : -((-w.d) >> 7);
        w.d -= whole << 7;
        a.spinYawRate = Sat16(a.spinYawRate + whole);
    }
    // 5. Limits.
    if (a.spinYawRate > 7200) a.spinYawRate = 7200;
    if (a.spinYawRate < -7200) a.spinYawRate = -7200;
    // Rates are tenths of a degree per 60 ticks, so yaw may reach two turns in that time and roll
    // four.
    if (a.spinRollRate > 14400) a.spinRollRate = 14400;
    if (a.spinRollRate < -14400) a.spinRollRate = -14400;
    // 6. Recovery.
    if (std::abs(a.spinYawRate + Rnd14(static_cast<int32_t>(a.rollRateShown) * a.sinPitch)) < S[13]) {
        // Clearing spinEntry returns the function to its entry test, and the next spin resets the
        // work values there.
        a.spinEntry = 0;
        a.spinRollRate = a.spinYawRate = 0;
        a.spinBankTurn = a.spinHeadingTurn = 0;
        return;
    }
    // 7. Turn the aircraft.
    const int32_t D = n * a.spinYawRate / 60;
    a.heading = static_cast<int16_t>(a.heading + D);
    // One correction each way is enough while the turn stays below 3600. At the yaw limit of 7200
    // that means fewer than 30 ticks a step.
    if (a.heading < 0) a.heading = static_cast<int16_t>(a.heading + 3600);
    if (a.heading >= 3600) a.heading = static_cast<int16_t>(a.heading - 3600);
    // The roll uses the mean of the rates before and after coupling and damping, to follow the
    // change within the step.
    const int32_t I = n * ((rollBefore + wr) / 2) / 60;
    a.bank = static_cast<int16_t>(BankFromAttitude(a) + I);
    SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.viewOrient[i] = a.orient[i];
    a.spinHeadingTurn = static_cast<int16_t>(a.spinHeadingTurn + D);
    a.spinBankTurn = static_cast<int16_t>(a.spinBankTurn + I);
    ComputeBankFromMatrix(a);
    ComputeAttitudeAngles(a);
}

// Flies along a given direction x, y, z, where 16384 is one. The velocity uses the speed from
// before this step, and the speed is advanced after it. Returns 1 when the flight has ended.
int IntegrateFlight(int n, int16_t oldClimb, int16_t x, int16_t y, int16_t z, Aircraft& a) {
    const PlaneData* tp = GetPlaneData(a.type);
    a.velX = static_cast<int16_t>(Rnd14(static_cast<int32_t>(x) * a.airspeed));
    a.velY = static_cast<int16_t>(Rnd14(static_cast<int32_t>(y) * a.airspeed));
    a.climbRate = static_cast<int16_t>(Rnd14(static_cast<int32_t>(z) * a.airspeed));
    if (!a.groundContact && a.sideslip == 1800) a.climbRate = static_cast<int16_t>(-a.climbRate);
    a.climbRate = static_cast<int16_t>(a.climbRate + a.climbCorrection);
    const int32_t speed = a.airspeed + AddAndWrap(n * a.pathAccel, 480, &a.rateRemainders[0]);
    // Tested in 32 bits before the speed is stored, as it would turn negative in the 16-bit field.
    if (speed > 32767) {
        EndFlight(a, 1);
        return 1;
    }
    a.airspeed = static_cast<int16_t>(speed < 0 ? 0 : speed);
    const bool onGround = a.altitude <= a.floorAltitude;
    if (onGround) {
        if (a.climbRate < 0) a.climbRate = 0;
        a.climbCorrection = 0;
        if (tp) Brake(n, *tp, a, g_gameTick);
    }
    // Ground contact pins the aircraft to the floor before the altitude is integrated, so it
    // neither sinks nor bounces.
    if (a.groundContact) {
        a.altitude = a.floorAltitude;
        a.climbRate = 0;
    }
    if (AltitudeAndWingtip(n, oldClimb, a)) return 1;
    a.groundSpeed = static_cast<int16_t>(
        IntRoot(static_cast<int64_t>(a.velX) * a.velX + static_cast<int64_t>(a.velY) * a.velY));
    return 0;
}

// Here velX, velY and climbRate are the state, and forces change them directly, because a stalled
// aircraft does not move where its nose points. The airspeed follows from them, the reverse of
// IntegrateFlight.
int IntegrateStalledFlight(int n, int16_t oldClimb, int32_t thrust, int32_t drag, int32_t lift,
                           int32_t weight, Aircraft& a) {
    const PlaneData* tp = GetPlaneData(a.type);
    // Dividing by an eighth of the weight and multiplying by 64 makes the acceleration 512 times
    // force over weight, the same scale as pathAccel.
    const int32_t w8 = Max1(weight / 8);
    int16_t ax = Sat16((static_cast<int64_t>(thrust - drag) << 6) / w8);
    int16_t ay = 0;
    int16_t az = Sat16(static_cast<int64_t>(lift) * 64 / w8);
    // Body axes: first the nose, third the roof; the lift acts along the roof.
    int16_t bx = ax, by = ay, bz = az;
    RotateShortVector(&bx, &by, &bz, a.orient);
    // Gravity is subtracted after the turn into world axes. A lift of 9.8 times the weight gives
    // about 512 * 9.8 = 5017, which just balances it in level attitude.
    const int32_t cz = bz - 5016;
    a.velX = Sat16(a.velX + AddAndWrap(n * bx, 480, &a.rateRemainders2[0]));
    a.velY = Sat16(a.velY + AddAndWrap(n * by, 480, &a.rateRemainders2[1]));
    a.climbRate = Sat16(a.climbRate + AddAndWrap(n * cz, 480, &a.rateRemainders2[2]));
    a.groundSpeed = static_cast<int16_t>(
        IntRoot(static_cast<int64_t>(a.velX) * a.velX + static_cast<int64_t>(a.velY) * a.velY));
    const bool onGround = a.altitude <= a.floorAltitude;
    if (!onGround) {
        a.airspeed = Sat16(IntRoot(static_cast<int64_t>(a.velX) * a.velX +
                                   static_cast<int64_t>(a.velY) * a.velY +
                                   static_cast<int64_t>(a.climbRate) * a.climbRate));
    } else {
        // Downward motion is removed before the airspeed is formed, or the ground would leave
        // falling speed in it.
        if (a.climbRate < 0) a.climbRate = 0;
        a.airspeed = Sat16(IntRoot(static_cast<int64_t>(a.velX) * a.velX +
                                   static_cast<int64_t>(a.velY) * a.velY +
                                   static_cast<int64_t>(a.climbRate) * a.climbRate));
        a.climbCorrection = 0;
        const int16_t before = a.airspeed;
        // Brake changes the airspeed alone, so the horizontal velocities are scaled by the same
        // ratio. If the speed falls from 200 to 100, both halve. The test for a positive old speed
        // protects the division.
        if (tp && Brake(n, *tp, a, g_gameTick) && before > 0) {
            a.velX = static_cast<int16_t>(a.velX * a.airspeed / before);
            a.velY = static_cast<int16_t>(a.velY * a.airspeed / before);
        }
    }
    if (a.groundContact) {
        a.altitude = a.floorAltitude;
        a.climbRate = 0;
    }
    a.velXOut = a.velX;
    a.velYOut = a.velY;
    a.velZOut = a.climbRate;
    // The four ratios are the sine and cosine of the climb angle and of the track direction,
    // scaled to 16384. Without forward or horizontal speed they do not exist, and the path takes
    // the nose's orientation.
    if (a.airspeed != 0 && a.groundSpeed != 0) {
        BuildFlightPathMatrix(a, Sat16(a.climbRate * 16384 / a.airspeed),
                              Sat16(a.groundSpeed * 16384 / a.airspeed),
                              Sat16(a.velY * 16384 / a.groundSpeed),
                              Sat16(a.velX * 16384 / a.groundSpeed));
    } else {
        for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.orient[i];
    }
    return AltitudeAndWingtip(n, oldClimb, a);
}

// Works through one step in a fixed order: engine, systems, gear and flaps, lift, stall, drag,
// motion. Several inputs, such as pathSpeed, indicatedAirspeed and the floor behind airborne,
// still hold values from the previous step. Returns 1 once the flight has ended, and then the
// later steps must not run.
int ComputePlaneForces(uint32_t now, int n, Aircraft& a) {
    const PlaneData* tp = GetPlaneData(a.type);
    if (!tp) return 0;
    const PlaneData& T = *tp;
    const bool own = IsOwn(a);
    const bool slot0 = a.slot == 0;
    const bool complex = Complex(a);
    const bool buffeting = slot0 && (g_flightOptions & kOptBuffeting);
    const int32_t n32 = static_cast<int32_t>(now);
    // The density ratio is in thousandths, which is why it is divided by 1000 in the pressure.
    const int32_t rho = GetDensityRatio(a.altitude >> 7);
    const int32_t v = complex ? a.pathSpeed : a.airspeed;
    const bool airborne = a.altitude > a.floorAltitude;

    // 1. Dynamic pressure and the structure's limit.
    a.dynPressure = (((rho * v / 1000) * v / 159) >> 6) * T.wingArea >> 6;
    if (a.dynPressure > T.maxDynPressure) {
        EndFlight(a, 1);
        return 1;
    }
    // 2. Engine power with ram air.
    a.enginePower = a.throttleSetting * rho;
    // Ram air adds power with the square of the speed. The airspeed loses its six fraction bits
    // first and is capped at the speed of sound.
    if (T.ramFactor != 0) {
        const int32_t e = Min(a.airspeed >> 6, a.soundSpeed);
        a.enginePower += static_cast<int32_t>(static_cast<int64_t>(a.enginePower >> 7) * T.ramFactor *
                                              (e * e / 485) / AirTemperature(a.altitude));
    }
    // 3. Two-stage blower.
    if (T.superchargerKind == 3) {
        // The blower shifts up at 742400 >> 7 = 5800 and back at 4870. The gap keeps it from
        // switching to and fro around one height.
        if (a.altitude >= 742400 && a.blowerStage == 1) {
            ShowFlightMessage(10080);
            a.blowerStage = 2;
        } else if (a.altitude <= 623360 && a.blowerStage == 2) {
            a.blowerStage = 1;
        }
    }
    // 4. Boost running out.
    if (a.boostOn && a.enginesRunning) {
        // Boost uses up its time only while an engine runs. At the end the lever is set to 200,
        // and the message depends on the kind of boost.
        a.boostTicksLeft -= n;
        if (a.boostTicksLeft < 0) {
            if (T.boostKind == 1) ShowFlightMessage(10081);
            else if (T.boostKind == 2) ShowFlightMessage(10082);
            a.boostOn = 0;
            a.throttleLever = 200;
            a.boostTicksLeft = 0;
        }
    }
    // 5. Power by altitude.
    if (T.superchargerKind != 0) {
        // Below sea level (a crash, a damaged film's place) the engine gives its power at sea level.
        const int32_t m = std::max<int32_t>(0, a.altitude >> 7);
        // Power is a percentage interpolated between table entries 1200 apart, starting from 100
        // at the bottom. At m = 1800, entries 100 and 90 give 100 - 10 * 600 / 1200 = 95. From
        // 12000 upwards the last entry holds.
        const int32_t band = m / 1200;
        int32_t p;
        if (band >= 10) {
            p = T.powerByAltitude[9];
        } else {
            const int32_t from = band == 0 ? 100 : T.powerByAltitude[band - 1];
            const int32_t to = T.powerByAltitude[band];
            p = from + (to - from) * (m - 1200 * band) / 1200;
        }
        if (a.blowerStage == 2) p += 10;
        // Boost kind 2 raises the percentage before it is applied, so its share depends on the
        // altitude curve. Other kinds add boostBonus 128ths of the finished power.
        if (a.boostOn && T.boostKind == 2) p += T.boostBonus;
        a.enginePower = static_cast<int32_t>(static_cast<int64_t>(p) * a.enginePower / 10000);
        if (a.boostOn && T.boostKind != 2) a.enginePower += T.boostBonus * a.enginePower >> 7;
    } else {
        a.enginePower /= 100;
    }
    // 6. Over-revving.
    if ((g_flightOptions & kOptOverRevving) && T.superchargerKind != 0) {
        if (a.enginePower > 2700) {
            a.rpmCoolTick = n32 + 900;
            // The first step above the limit fixes the failure 300 to 599 ticks ahead.
            if (a.rpmWarnTick == 0) {
                a.rpmWarnTick = n32;
                a.engineFailTick = n32 + 300 + static_cast<int32_t>(FlightRandom() % 300);
            }
            // The warning repeats every 60 ticks and switches its light each time, so the sound
            // plays on every second warning.
            if (n32 >= a.rpmWarnTick) {
                AddMessageLine("RPM warning!", 0);
                a.rpmWarnTick = n32 + 60;
                a.warnLights = static_cast<int16_t>(a.warnLights ^ 0x2);
                if (a.warnLights & 0x2) {
                    Hooks().PlaySound(FlightSound::EngineWarning, 0);
                    if (Hooks().FilmRecording()) Hooks().FilmState(35, 2);
                }
            }
            if (a.engineFailTick < n32) {
                AddMessageLine("Engine fails!", 0);
                a.warnLights = static_cast<int16_t>(a.warnLights & ~0x2);
                StopAllEngines(a);
            }
        } else if (a.rpmCoolTick < n32) {
            // Only after 900 ticks without over-revving is the countdown forgotten. A shorter
            // pause keeps the old failure time, and if that has passed, the engine fails as soon
            // as the limit is exceeded again.
            a.rpmWarnTick = 0;
            a.warnLights = static_cast<int16_t>(a.warnLights & ~0x2);
        }
    }
    // 7-8. Propeller and control effectiveness.
    a.enginesWorking = 0;
    // These sums start from zero because DamageAircraftSystems and the torque below add to them.
    a.torqueWork = 0;
    a.torqueRoll = 0;
    a.controlWork = a.controlFactor;
    {
        const int32_t s = a.indicatedAirspeed;
        // Efficiency peaks at propSpeedLow: half that speed and double that speed both give half.
        const int32_t lo = Min(s, T.propSpeedLow), hi = Max1(Max(s, T.propSpeedLow));
        int32_t pt = static_cast<int32_t>(static_cast<int64_t>(a.propFactor) * g_stepThrustScale * lo / hi);
        pt = pt * a.powerPercent / 100;
        const int32_t ph = Max1(T.propSpeedHigh);
        // A second loss grows with the square of speed over propSpeedHigh, leaving three quarters
        // at half that speed and nothing at the full value.
        pt -= static_cast<int32_t>(static_cast<int64_t>(pt) * s / ph * s / ph);
        const int32_t cs = Max1(Max(s, T.controlSpeed));
        a.controlWork = static_cast<int16_t>(a.controlWork * Min(s, T.controlSpeed) / cs);
        if (T.torqueFactor)
            a.torqueRoll = Sat16(a.torqueRoll + static_cast<int64_t>(pt) * T.torqueFactor * a.enginePower / 200000);
        a.propThrust = Sat16(static_cast<int64_t>(pt) * a.propFactorDamage >> 10);
    }
    // 9. Rudder moment.
    if (!a.stalled) {
        // The rudder reaches full effect at twice the stall speed, where k is 100. This assignment
        // must precede DamageAircraftSystems, which subtracts the pull of dead engines from it.
        const int32_t k = Min(100, a.speedShown * 50 / Max1(T.stallSpeed));
        a.sideslipTarget = static_cast<int16_t>(-(k * a.rudder / 80));
    }
    // 10-11. Systems, fuel and weight.
    if (!a.isPerson) {
        // The order matters: this call counts the working engines that BurnFuel charges for. A
        // person skips both, keeps zero engines and so gets no thrust.
        DamageAircraftSystems(n, T, a);
        BurnFuel(n, T, a);
    }
    // The weight is taken after the fuel was burnt. Fuel counts in thousandths, so 250000 units
    // add 250.
    a.grossWeight = static_cast<int16_t>(T.emptyWeight + a.storeWeight * a.ordnanceCount +
                                         a.fuel / 1000 + T.ammoWeight * a.ammoRounds / 84 + 80);
    const int32_t W = Max1(a.grossWeight);
    // 12. Gear in motion.
    if (a.gearState & 0x1) {
        if (static_cast<int32_t>((now - static_cast<uint32_t>(a.gearMoveTick)) >> g_stepShift) >=
            T.gearCycleTicks) {
            // Gear of kind 1 on its way down locks only once the air load is below the limit;
            // until then it stays in motion. Raising it has no such condition.
            if (a.dynPressure < T.gearMaxPressure || T.gearKind != 1 || (a.gearState & 0x2)) {
                a.gearState = static_cast<int16_t>((a.gearState & ~0x1) ^ 0x2);
                // The wheel height feeds the floor altitude in step 14, so gear that locks down
                // lifts the height at which the aircraft rests.
                a.wheelHeight = (a.gearState & 0x2) ? a.gearHeight : 0;
            }
            if (own) Hooks().SendOwnStateRecord();
        }
    }
    // 13. Gear wrecked by the air load.
    if ((a.gearState & 0x2) && a.gearState != 4 && a.dynPressure > T.gearMaxPressure &&
        (T.gearKind != 1 || !(a.gearState & 0x1)) && a.vehicleClass != kClassPerson &&
        a.vehicleClass != kClassParachute) {
        ShowFlightMessage(10083);
        // State 4 clears both the down and the moving bit, so step 12 and this test leave the gear
        // alone from now on.
        a.gearState = 4;
        if (own) {
            if (a.handling & kHandlingRetractGear) Hooks().PlaySound(FlightSound::GearWrecked, 0);
            Hooks().PlaySound(FlightSound::GearMotorStop, 0);
            Hooks().SendOwnStateRecord();
        }
    }
    // 14. Floor.
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    // 15. Flaps.
    if (a.flapPos != a.flapTarget) {
        const int32_t d = a.flapTarget - a.flapPos;
        // Only extending is limited by the air load; retracting is possible at any pressure. The
        // second limit applies once the flaps are out to 25 or more.
        if (d >= 1 && (a.dynPressure > T.flapMaxPressure1 ||
                       (a.dynPressure > T.flapMaxPressure2 && a.flapPos >= 25))) {
            // The target gives way to the present position, so the flaps do not resume by
            // themselves when the speed falls.
            a.flapTarget = a.flapPos;
        } else {
            if (own && a.flapTarget != g_shownFlapTarget) {
                Hooks().PlaySound(FlightSound::FlapMotor, 0);
                if (Hooks().FilmRecording()) Hooks().FilmState(35, 1);
                g_shownFlapTarget = a.flapTarget;
            }
            // The movement keeps its remainder: 400 / flapRate is below 1 per tick on most
            // types, and one-tick steps would otherwise never move the flaps at all.
            const int32_t rate = Max1(T.flapRate);
            // With a rate of 1000, one-tick steps collect 400, 800 and then 1200, which moves the
            // flaps by 1 and keeps 200.
            const int32_t progress = n * 400 + a.flapCarry;
            const int32_t step = progress / rate;
            a.flapCarry = progress % rate;
            if (std::abs(d) <= step) {
                a.flapPos = a.flapTarget;
                a.flapCarry = 0;
            } else {
                a.flapPos = static_cast<int16_t>(a.flapPos + (d > 0 ? step : -step));
            }
        }
    }
    // Rounds up, so 0 is notch 0, 1 to 25 is notch 1 and 26 is already notch 2.
    a.flapNotch = static_cast<int16_t>((a.flapPos + 24) / 25);
    const int notch = a.flapNotch < 0 ? 0 : (a.flapNotch > 4 ? 4 : a.flapNotch);
    // 16. Negative-g cut-out in force.
    if (a.engineStopTick != 0 && a.engineStopTick < n32) a.enginePower = 0;
    // 17. Thrust.
    const int64_t F0 = static_cast<int64_t>(T.thrustScale) * a.enginePower / 2;
    // The propeller's thrust at a speed, before damage and heat.
    auto propThrust = [&](int32_t speed) -> int64_t {
        int64_t F = F0;
        // The loss shrinks with speed: 40 per cent at a quarter of the top speed, 20 at half and
        // 10 at the top. The lower branch takes the same 40 per cent, so both meet without a jump.
        if (speed >= (T.topSpeed >> 2)) {
            const int16_t div = static_cast<int16_t>(speed * 1280 / Max1(T.topSpeed));
            if (div != 0) F -= F * 128 / div;
        } else {
            F -= F * 4 / 10;
        }
        // Thrust is power over speed. propSpeedRef sets the smallest divisor, or the thrust would
        // grow without limit towards standstill.
        return F * 64 / Max1(Max(speed, a.propSpeedRef));
    };
    int32_t thrust = 0;
    if (F0 != 0 && a.throttleSetting != 0) {
        int64_t t = propThrust(a.airspeed);
        // A type with a stated static thrust runs from it at rest (newtons; enginePower / 1800
        // units a newton, as thrustScale is defined) in a straight line to the thrust above at
        // 1.3 times the stall speed, so the take-off run follows the propeller's static pull
        // while the climb and top speed keep the thrust above.
        const int32_t blendTo = T.stallSpeed * 13 / 10;
        if (T.staticThrust > 0 && T.jetThrust == 0 && a.airspeed < blendTo) {
            const int64_t rest = static_cast<int64_t>(T.staticThrust) * a.enginePower / 1800;
            const int64_t at = propThrust(blendTo);
            t = rest + (at - rest) * Max(a.airspeed, 0) / Max1(blendTo);
        }
        // Damage acts in quarters, because the shift leaves only 0 to 4: a factor of 1024 keeps
        // all the thrust, and 477 keeps a single quarter.
        t = (a.engineFactor >> 8) * t >> 2;
        if (a.engineHeatFactor < 1024) t = (a.engineHeatFactor >> 8) * t >> 2;
        thrust = static_cast<int32_t>(t);
    }
    // Jet thrust joins after the damage and heat factors, so those do not reduce it; the share of
    // working engines below does.
    if (T.jetThrust) thrust += T.jetThrust * a.enginePower / 2000;
    thrust = static_cast<int32_t>(static_cast<int64_t>(a.enginesWorking) * thrust / Max1(a.engineCount));
    const int32_t liftThrust = static_cast<int32_t>(static_cast<int64_t>(thrust) * T.thrustLift >> 10);
    thrust = static_cast<int32_t>(static_cast<int64_t>(thrust) * T.thrustForward >> 10);
    {
        int16_t s, c;
        SinCosTenths(a.sideslip, &s, &c);
        int32_t side;
        // The side part must be taken first, since thrust is overwritten by its forward part.
        // Large thrusts use a sine and cosine cut to ten bits, which keeps the products smaller.
        if (thrust < 32768) {
            side = s * thrust >> 14;
            thrust = c * thrust >> 14;
        } else {
            side = static_cast<int16_t>((s + 8) >> 4) * thrust >> 10;
            thrust = static_cast<int16_t>((c + 8) >> 4) * thrust >> 10;
        }
        a.sideThrust = Sat16(static_cast<int64_t>(side) * 64 / W);
    }
    // 18. Moment and maximum lift.
    a.liftClamped = 0;
    {
        int32_t m = T.flapMoment[notch];
        if ((a.gearState & 0x1) || ((a.gearState & 0x2) && (a.handling & kHandlingRetractGear)))
            m += T.gearMoment;
        const int16_t fm = Sat16(static_cast<int64_t>(m) * a.dynPressure >> 10);
        if (fm != a.flapMoment && own) g_shownFlapMoment = fm;
        a.flapMoment = fm;
    }
    const int32_t cMax = T.maxLift + T.flapLift[notch];
    ResetBuffet();
    // 19. Lift coefficient.
    int32_t cReq, c1g, wd;
    bool low = false;
    // With so little air load the complex model gives no wing lift. Setting liftClamped makes step
    // 25 treat this as a stall.
    if (complex && a.dynPressure < 1024) {
        cReq = c1g = 0;
        low = true;
        wd = W;
        a.liftClamped = 1;
        a.pathAngle = 0;
        a.aoa = 0;
    } else if (complex || a.dynPressure >= 1024) {
        int32_t k = a.airspeed * a.controlFactor;
        a.mach = static_cast<int16_t>(MachNumber(a.airspeed, a.altitude, a));
        // Up to the critical Mach number the buffet state is cleared. Above it, both elevator
        // response and propeller thrust are divided by machDragDivisor.
        if (a.mach <= T.criticalMach) {
            a.machBuffetTick = 0;
            a.machShown = 0;
            if (buffeting) a.stallBuffet = 0;
        } else {
            if (a.type == 8 && a.brakes && a.mach < T.criticalMach + 3) k /= 4;
            else k /= Max1(T.machDragDivisor);
            a.propThrust = static_cast<int16_t>(a.propThrust / Max1(T.machDragDivisor));
            if (a.mach < 100) {
                if (!buffeting) {
                    if (a.machBuffetTick == 0) a.machBuffetTick = n32 + 180;
                } else {
                    a.stallBuffet = 1;
                    AddBuffet(static_cast<int32_t>(GameRandom(a.mach - T.criticalMach)));
                }
            } else {
                if (a.mach != a.machShown) {
                    if (own) Hooks().UpdateGauge(19, a.mach);
                    a.machShown = a.mach;
                }
                a.machBuffetTick = 0;
                if (buffeting) a.stallBuffet = 0;
            }
        }
        // The lift needed is the weight along the roof axis, but at least half the weight, so
        // steep banks and inverted flight keep a minimum demand.
        int32_t w = Rnd14(static_cast<int32_t>(a.grossWeight) * a.orient[8]);
        if (w < W / 2) w = W / 2;
        const int32_t e = airborne ? std::abs(a.pitchCommand) : 0;
        // The root makes the extra load zero without a command and lets it grow more slowly for
        // large ones. If the product is 3 * 1048576, the root is 2048, x is 1024 and the extra
        // load is four times the weight.
        const int32_t x = IntRoot(static_cast<int64_t>(k / 200) * e + 1048576) - 1024;
        const int32_t extra = static_cast<int32_t>(static_cast<int64_t>(a.grossWeight) * x >> 8);
        wd = a.pitchCommand >= 0 ? w + extra : w - extra;
        const int32_t up = Min(T.elevatorUp * a.elevAuthority >> 7, a.elevUpLimit);
        const int32_t down = Max(T.elevatorDown * a.elevAuthority >> 7, a.elevDownLimit);
        // Only the simple model caps the upward demand here. The complex model may ask for more
        // than the wing can give, and step 22 turns that into a stall.
        if (!complex) wd = Min(wd, up * a.grossWeight * 13 >> 7);
        wd = Max(wd, a.stalled ? 0 : down * a.grossWeight * 13 >> 7);
        // Lift that comes from the thrust need not be carried by the wing.
        wd -= liftThrust * 64 / 627;
        int32_t q = (a.dynPressure >> 7) * (a.liftFactor >> 3);
        // Below 103 the division would leave zero and then fail as a divisor, so the maximum
        // coefficient is used instead.
        if (q >= 103) {
            q /= 103;
            cReq = static_cast<int32_t>(static_cast<int64_t>(wd) * 98 / q);
            if (!complex) cReq = cReq > cMax ? cMax : (cReq < -cMax ? -cMax : cReq);
            c1g = Min(cMax, static_cast<int32_t>(static_cast<int64_t>(w) * 98 / q));
        } else {
            cReq = c1g = cMax;
        }
    } else {
        low = true;
        cReq = c1g = cMax;
        wd = W;
    }
    (void)wd;
    // 20. Angle of attack.
    int32_t cUse = cReq;
    if (a.isPerson) {
        a.aoaSin = 0;
        a.aoaCos = 16384;
    } else {
        // The angle of attack is proportional to the coefficient for plain weight: half of cMax
        // gives half of maxAoa. The manoeuvre load in cReq does not enter here.
        int32_t aoa = T.maxAoa * c1g / Max1(cMax);
        if (a.orient[8] < 0) aoa = -aoa;
        if (complex && !airborne && WrapTenths(a.pitch) < aoa) {
            cUse = aoa * cMax / Max1(T.maxAoa);
            if (aoa > T.maxAoa) aoa = T.maxAoa;
        }
        aoa -= T.zeroLiftAoa + a.flapPos / 2;
        a.aoa = static_cast<int16_t>(aoa);
        SinCosTenths(a.aoa, &a.aoaSin, &a.aoaCos);
        a.pathSpeed = static_cast<int16_t>(Rnd14(static_cast<int32_t>(a.airspeed) * a.aoaCos));
    }
    // 21. Stall warning and buffet of slot 0.
    if (slot0) {
        // On the ground the hold keeps moving 240 ticks ahead, so the warning stays quiet just
        // after take-off.
        if (!airborne) g_stallWarnHold = n32 + 240;
        if (a.liftClamped) {
            a.liftBuffet = 0;
            if (buffeting) ResetBuffet();
            a.warnLights = static_cast<int16_t>(a.warnLights & ~0x8);
            if (complex) a.stallWarnTick = 0;
        } else {
            // h is half the maximum lift and o is the demand above it. With cMax = 200, h is 100:
            // the light blinks once the demand passes 150, and above 200 the take-off hold is
            // lifted at once.
            const int32_t h = std::abs(cMax) * 50 / 100;
            const int32_t o = std::abs(cReq) - h;
            if (airborne) {
                int32_t b = (o < 0 || h < 1) ? 0 : static_cast<int32_t>(GameRandom(o * 5)) / h;
                if (o > h) {
                    ++b;
                    g_stallWarnHold = n32;
                }
                if (complex && n32 >= g_stallWarnHold) {
                    if (o <= h / 2) {
                        a.warnLights = static_cast<int16_t>(a.warnLights & ~0x8);
                    } else if (n32 - a.stallWarnTick >= 15) {
                        a.stallWarnTick = n32;
                        a.warnLights = static_cast<int16_t>(a.warnLights ^ 0x8);
                    }
                }
                if (buffeting && n32 >= g_stallWarnHold) AddBuffet(Min(b, 5));
                a.liftBuffet = 1;
            } else if (a.liftBuffet) {
                a.liftBuffet = 0;
                if (buffeting) ResetBuffet();
            }
        }
    }
    a.liftRatio = static_cast<int16_t>(cReq * 256 / Max1(cMax));
    // 22. Complex-model stall.
    if (complex && (cReq >= cMax || low || a.spinEntry)) {
        PathAngle(a);
        if (!airborne) {
            a.liftClamped = 1;
            if (WrapTenths(a.pitch) < a.pathAngle) {
                a.pathAngle = WrapTenths(a.pitch);
                cUse = 0;
            }
        } else {
            // In the air the demand must stay too high for 90 ticks before the wing counts as
            // stalled, so a short hard pull is tolerated.
            if (a.liftOffTick == 0) a.liftOffTick = n32 + 90;
            if (n32 >= a.liftOffTick) a.liftClamped = 1;
        }
        a.aoa = a.pathAngle;
        int16_t s, c;
        SinCosTenths(a.aoa, &s, &c);
        a.pathSpeed = static_cast<int16_t>(Rnd14(static_cast<int32_t>(a.airspeed) * c));
        // Past the maximum, lift falls twice as fast as demand rises and is gone at one and a half
        // times the maximum. With cMax = 100, a demand of 100 gives 100, 125 gives 50 and 150
        // gives 0.
        const int32_t M = 3 * cMax;
        int32_t aa = Min(cReq, M);
        if (aa > cMax) aa = Max(0, M - 2 * aa);
        else if (aa < -cMax) aa = Min(0, M + 2 * aa);
        cReq = cReq <= M ? Max(0, M - 2 * cReq) : 0;
        cReq = Max(cReq, aa);
        cUse = Min(cUse, cReq);
        if (cReq < -cMax && airborne) {
            if (a.liftOffTick == 0) a.liftOffTick = n32 + 90;
            if (n32 < a.liftOffTick) cReq = -2 * cMax - cReq;
            else a.liftClamped = 1;
            cReq = Min(cReq, 0);
            cUse = Max(cUse, cReq);
        }
        if (a.spinEntry) cReq = 0;
    } else if (complex) {
        // A step below the maximum cancels the delay, so the 90 ticks must be counted afresh.
        a.liftOffTick = 0;
    }
    // 23. Lift and load factor.
    cReq = Min(cReq, cMax);
    // Both branches shift by the same total; for high pressure more of the shift comes before the
    // multiplication, to keep the product smaller.
    if (a.dynPressure < 32769)
        a.lift = static_cast<int32_t>((((static_cast<int64_t>(a.dynPressure) >> 6) * cReq >> 4) * a.liftFactor) >> 10);
    else
        a.lift = static_cast<int32_t>((((static_cast<int64_t>(a.dynPressure) >> 7) * cReq >> 3) * a.liftFactor) >> 10);
    a.lift += liftThrust;
    a.liftAccel = Sat16(static_cast<int64_t>(a.lift) * 64 / W);
    // Level flight gives about 10 here. On the ground that value is fixed, so the negative-g
    // cut-out below cannot start while parked or rolling.
    a.gLoad = static_cast<int16_t>(airborne ? a.lift / W : 10);
    // 24. Negative-g cut-out.
    if (a.gLoad >= 1) {
        if (a.engineStopTick != 0 || a.enginesStopped) {
            // The running mask was kept through the cut-out, so exactly those engines start again.
            if (a.enginesStopped && a.enginesRunning) {
                StartEngineSounds(a, a.enginesRunning);
                if (slot0 && Hooks().FilmRecording()) Hooks().FilmState(14, 0);
            }
        }
        a.enginesStopped = 0;
        a.engineStopWarn2 = a.engineStopWarn1 = 0;
        a.engineStopTick = 0;
    } else {
        if (a.engineStopTick == 0) {
            // The engine survives engineStopDelay ticks of low load. A step with gLoad of at least
            // 1 resets the timer, and a later dip gets the whole delay again.
            a.engineStopTick = n32 + T.engineStopDelay;
            a.engineStopWarn2 = n32;
            a.engineStopWarn1 = n32 + T.engineStopDelay / 2;
        } else if (a.engineStopTick < n32 && !a.enginesStopped) {
            // Must be set before ResetEngineStart, which would otherwise clear the running mask
            // and leave nothing to restart.
            a.enginesStopped = 1;
            if (slot0) {
                if (Hooks().FilmRecording()) Hooks().FilmState(14, 3);
                ResetEngineStart(a);
            }
        }
    }
    // 25. Stall test.
    const bool stalledNow = complex ? a.liftClamped != 0
                                    : static_cast<int64_t>(a.dynPressure >> 7) * cMax <
                                          static_cast<int64_t>(a.grossWeight >> 1) * 156;
    if (stalledNow) {
        // The lift for this step is already fixed, so this change reaches only the induced drag in
        // step 28.
        if (!complex && airborne) cReq = cMax >> 1;
        if (buffeting) a.liftBuffet = 0;
        if (slot0 && (g_flightOptions & kOptSpins))
            SinCosTenths(static_cast<int16_t>(a.maxGroundPitch - a.yawSkid), &a.aoaSin, &a.aoaCos);
        a.stallTick = n32;
        // a.stalled is still the previous state here, so the warning and the random spin direction
        // belong to the first stalled step alone.
        if (own && !a.stalled) {
            Hooks().PlaySound(FlightSound::StallWarning, 0);
            if (Hooks().FilmRecording()) Hooks().FilmState(35, 7);
            if (!complex && airborne && a.airspeed && !a.spinEntry) {
                a.spinEntry = static_cast<int16_t>(16384 / Max1(T.spinRateDivisor));
                if (a.engineCount >= 2 && (now & 1)) a.spinEntry = static_cast<int16_t>(-a.spinEntry);
            }
        }
        const int32_t pn = WrapTenths(a.pitch);
        // The nose drops faster the slower the aircraft flies: speed 2806 gives -16388, and below
        // 1403 the rate stays at -32767. A nose already lower than 29.9 degrees down is not pushed
        // further.
        if (complex || !airborne || pn < -299) a.spinPitchRate = 0;
        else if (a.indicatedAirspeed >= 1403) a.spinPitchRate = Sat16(-45986688 / a.indicatedAirspeed);
        else a.spinPitchRate = -32767;
        a.stalled = 1;
    } else if (a.stalled && a.stallTick != n32 && !(complex && a.spinEntry)) {
        // A complex-model spin holds the stall until SpinStep clears spinEntry. In the simple
        // model the end of the stall ends the spin too.
        a.yawSkid = 0;
        a.spinPitchRate = 0;
        if (!complex) a.spinEntry = 0;
        a.stalled = 0;
    }
    // 26. Spin.
    if (slot0 && (g_flightOptions & kOptSpins) && a.stalled) SpinStep(n, a, T);
    // 27-28. Drag.
    int64_t cd;
    if (a.isPerson) {
        cd = T.baseDrag;
    } else {
        // Drag parts are multiples of the base: a rudder value of 240 doubles it, extended gear
        // adds one more, dive brakes add three and open bay doors a sixth.
        cd = T.baseDrag + T.flapDrag[notch] + T.baseDrag * std::abs(a.rudder) / 240;
        if ((a.gearState & 0x1) || ((a.gearState & 0x2) && (a.handling & kHandlingRetractGear)))
            cd += T.baseDrag;
        if (a.bayDoorsOpen && (a.handling & kHandlingBombBay)) cd += T.baseDrag / 6;
        if (a.brakes && (a.handling & kHandlingDiveBrakes)) cd += 3 * T.baseDrag;
        if (a.mach > T.criticalMach) {
            if (a.mach <= 100)
                cd += a.machDragGain * (a.mach - T.criticalMach) / Max1(a.machDragScale);
            else
                cd += Max(0, (a.machDragGain >> 3) -
                                 a.machDragGain * (a.mach - 100) / Max1(a.machDragScale * 4));
        }
        const int64_t cl = complex ? cUse : cReq;
        // Induced drag grows with the square of the lift coefficient, so its sign does not matter.
        cd += cl * cl / Max1(T.inducedDrag);
        if (a.enginesWorking && !(a.handling & kHandlingJet)) cd += a.engineSoundPitch;
    }
    const int32_t D = static_cast<int32_t>(cd * a.dynPressure >> 12);
    a.pathAccel = static_cast<int32_t>((static_cast<int64_t>(thrust) * 64 - static_cast<int64_t>(D) * 64) /
                                       Max1(a.grossWeight >> 3));
    // 29. A spinning aircraft falls at its own pace.
    if (a.spinEntry && a.climbRate < -4000)
        a.climbRate = static_cast<int16_t>(-3500 - static_cast<int32_t>(GameRandom(700)));
    // 30. Structural limit.
    {
        const int64_t lmax = (g_flightOptions & kOptComplexModel)
                                 ? static_cast<int64_t>(T.elevatorUp) * a.grossWeight * 3 / 2
                                 : static_cast<int64_t>(T.elevatorUp) * a.grossWeight * 2;
        // The complex model breaks at three quarters of the lift allowed in the simple one. Type
        // 22 alone may pass Mach 1 without ending the flight.
        if (a.lift > lmax || (a.mach >= 100 && a.type != 22)) {
            EndFlight(a, 1);
            return 1;
        }
    }
    // 32. Direction of motion.
    const int16_t oldClimb = a.climbRate;
    int16_t dx, dy, dz;
    if (a.isPerson) {
        int16_t s, c;
        SinCosTenths(a.heading, &s, &c);
        // A person glides steeply down: 4240 forward and 15826 down together have length 16384, a
        // path 15 degrees from the vertical.
        dx = static_cast<int16_t>(Rnd14(4240 * static_cast<int32_t>(c)));
        dy = static_cast<int16_t>(Rnd14(-4240 * static_cast<int32_t>(s)));
        dz = -15826;
        a.climbCorrection = 0;
        a.groundContact = 0;
        for (int i = 0; i < 9; ++i) {
            a.viewOrient[i] = a.orient[i];
            if (complex) a.pathOrient[i] = a.orient[i];
        }
    } else if (!complex || a.stalled) {
        // The path lies below the nose by the angle of attack. It is written in body axes first
        // and then turned into world axes.
        dx = a.aoaCos;
        dy = 0;
        dz = static_cast<int16_t>(-a.aoaSin);
        RotateShortVector(&dx, &dy, &dz, a.orient);
        if (a.stalled) {
            if (complex) {
                // Step 25 left this rate at zero for the complex model; here it gets its own
                // value, divided by stickSteps.
                const int32_t pn = WrapTenths(a.pitch);
                if (!airborne || pn < -299 || a.indicatedAirspeed < 1403) a.spinPitchRate = 0;
                else a.spinPitchRate = Sat16(-45986688 / a.indicatedAirspeed / Max1(T.stickSteps));
            }
            const int16_t* M = complex ? a.pathOrient : a.orient;
            const int32_t u = Rnd14(static_cast<int64_t>(a.liftAccel) * M[8] +
                                    static_cast<int64_t>(a.pathAccel / 8) * M[6]);
            // Lift and acceleration along the path give the upward part, and 627 is gravity on the
            // same scale: 9.8 * 64 = 627.
            int32_t vv = n * (u - 627) / 60;
            // Contact begins without net upward acceleration on the floor and ends only when vv
            // reaches 1. In between the old state holds, which avoids flicker.
            if (vv < 1 && !airborne) {
                a.groundContact = 1;
                vv = 0;
            } else if (vv >= 1) {
                a.groundContact = 0;
            }
            if (a.spinEntry) {
                a.climbCorrection = static_cast<int16_t>(a.climbCorrection + vv / 2);
            } else if (a.climbCorrection) {
                // When the spin is over, the accumulated correction is taken out of the climb rate
                // before it is cleared.
                a.climbRate = static_cast<int16_t>(a.climbRate - a.climbCorrection);
                a.climbCorrection = 0;
            }
        } else {
            a.climbCorrection = 0;
            a.groundContact = 0;
        }
    } else {
        // The path matrix starts from the nose's orientation and is then built with the angle of
        // attack; its column 0, 3, 6 becomes the direction of motion.
        for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.orient[i];
        BuildPathMatrix(a, 0, 16384, a.aoaSin, a.aoaCos, 0, 16384);
        dx = a.pathOrient[0];
        dy = a.pathOrient[3];
        dz = a.pathOrient[6];
        a.pathSpeed = static_cast<int16_t>(Rnd14(static_cast<int32_t>(a.airspeed) * a.aoaCos));
        a.climbCorrection = 0;
        a.groundContact = 0;
    }
    // 33. Gravity along the path.
    if (airborne) a.pathAccel -= dz * 8 / 26;
    // 34. Integrate.
    int r;
    // An airborne stalled aircraft is moved by forces. With ground contact it goes through
    // IntegrateFlight instead, along the given direction.
    if (!a.stalled || a.isPerson || a.groundContact)
        r = IntegrateFlight(n, oldClimb, dx, dy, dz, a);
    else
        r = IntegrateStalledFlight(n, oldClimb, thrust, D, a.lift, a.grossWeight, a);
    if (r == 1) return 1;
    // 35. Indicated airspeed.
    const int32_t vv = complex ? a.pathSpeed : a.airspeed;
    // The root of the density ratio scales the speed: 1000 gives 100 / 100 and leaves it
    // unchanged, 250 gives 50 / 100 and halves it. The next step reads this for propeller, control
    // and stall effects.
    a.indicatedAirspeed = static_cast<int16_t>(IntRoot(10 * rho) * vv / 100);
    a.speedShown = g_flightSettings.useIAS ? a.indicatedAirspeed : static_cast<int16_t>(vv);
    return 0;
}
