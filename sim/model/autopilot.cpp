// The autopilot: a proportional-derivative controller of bank, pitch, heading and speed
// that the player engages and the computer pilots fly through.
#include <cstdlib>

#include "core/fixed_math.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

namespace {
// Null until SetSteerToPoint installs a function; while it is null, mode bit 16 falls back to
// heading hold.
SteerToPointFn g_steer = nullptr;

// The remainder keeps its sign, so one correction is enough to reach -1800 to 1800, both ends
// included: 3500 becomes -100.
int32_t Wrap(int32_t a) {
    a %= 3600;
    if (a > 1800) a -= 3600;
    if (a < -1800) a += 3600;
    return a;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Moves `value` toward `target` by at most `step`.
int16_t Toward(int32_t value, int32_t target, int32_t step) {
    // Landing on the target once it is within a step avoids swinging around it: 10 toward 13 by 6
    // gives 13, not 16.
    if (std::abs(target - value) <= step) return static_cast<int16_t>(target);
    return static_cast<int16_t>(value + (target > value ? step : -step));
}
}  // namespace

void SetSteerToPoint(SteerToPointFn fn) { g_steer = fn; }

// The gains are in 1/256, the divisor AutopilotStep applies. Clearing the bank, pitch and speed
// history makes their next rates start from a previous error of zero.
void SetAutopilotGains(Aircraft& a) {
    AutopilotState& s = a.autopilotState;
    s.bankError = s.bankRate = 0;
    s.pitchP = 100;
    s.pitchD = 120;
    s.headingP = 450;
    s.headingD = 200;
    s.speedP = 75;
    s.speedD = 130;
    if (a.vehicleClass == kClassGroundVehicle) {
        s.bankP = 62;
        s.bankD = 70;
    } else {
        const PlaneData* ref = GetPlaneData(2);
        const PlaneData* own = GetPlaneData(a.type);
        const int32_t f = ref ? ref->propEfficiency : 1;
        int32_t fa = own ? own->propEfficiency : f;
        if (fa == 0) fa = f ? f : 1;  // a type without a propeller term flies the reference gains
        // The bank gains shrink as the type's propEfficiency exceeds that of type 2: 80 for the
        // reference and 100 for the type give 100 here and 112 below.
        s.bankP = static_cast<int16_t>(125 * f / fa);
        s.bankD = static_cast<int16_t>(140 * f / fa);
    }
    s.prevBankError = s.pitchError = s.prevPitchError = s.speedError = s.prevSpeedError = 0;
    s.prevBankRate = s.pitchRate = s.prevPitchRate = s.speedRate = s.prevSpeedRate = 0;
}

void ResetAutopilot(Aircraft& a) {
    a.autopilotMode = 0;
    if (a.vehicleClass == kClassGroundVehicle) {
        a.controlScaleA = 0;
        a.controlScaleB = 600;
    } else {
        a.controlScaleA = 150;
        a.controlScaleB = 150;
    }
    if (&a == g_pOwnAircraft) Hooks().ComputeAxisScaling();
    SetAutopilotGains(a);
}

void SetAutopilot(int on, Aircraft& a) {
    if (on) {
        // An autopilot that is already engaged keeps its mode and its error history.
        if (a.autopilotMode != 0) return;
        // Angles above 1800 must become signed before the test: a bank of 3500 is really -100 and
        // passes the limit of 30 degrees.
        if (a.bank > 1800) a.bank = static_cast<int16_t>(a.bank - 3600);
        if (a.pitch > 1800) a.pitch = static_cast<int16_t>(a.pitch - 3600);
        if (a.bank < -300 || a.bank > 300 || a.pitch < -200 || a.pitch > 200) {
            AddMessageLine("Autopilot doesn't engage.", 0);
            return;
        }
        // Bits 1 and 2 switch on the pitch and bank channels, which read the stick as ordered
        // angles in tenths of a degree.
        a.autopilotMode = 3;
        a.controlScaleA = 450;
        a.controlScaleB = 850;
        SetAutopilotGains(a);
    } else {
        a.autopilotMode = 0;
        a.controlScaleA = a.controlScaleB = 150;
        // With mode 0 the stick is used directly as the command, so an angle order such as 400 is
        // cut to the command range of 150.
        a.stickRoll = static_cast<int16_t>(Clamp(a.stickRoll, -150, 150));
        a.stickPitch = static_cast<int16_t>(Clamp(a.stickPitch, -150, 150));
    }
    Hooks().ComputeAxisScaling();
    Hooks().UpdateAutopilotLamp(a.autopilotMode != 0);
}

// The mode is a set of bits: 1 pitch, 2 bank, 4 heading, 8 speed, 16 steering to a point, 32
// boost. The order of the steps matters: steering and heading hold replace the pitch error or the
// stick roll that the bank and pitch channels then read.
void AutopilotStep(int dt, Aircraft& a) {
    AutopilotState& s = a.autopilotState;
    if (dt > 30) dt = 30;
    // A step of no time changes nothing (the rates divide by it).
    if (dt <= 0) return;
    // 2. Pitch error against the flight path (or the pitch).
    int32_t p = a.pitch;
    // Without the flag the stick orders the flight path: pitch 50 less aoa 30 is 20, so an order
    // of 60 leaves an error of 40.
    if (!(a.flags & kAircraftSteerByPitch)) p -= a.aoa;
    p = Wrap(p);
    int32_t ep = a.stickPitch - p;
    // 3. Steering to the pilot's point.
    bool headingHold = (a.autopilotMode & 4) != 0;
    bool steered = false;
    int32_t steerBank = 0;
    if (a.autopilotMode & 16) {
        // The function supplies a bank error and may replace the pitch error through the pointer;
        // when it returns false, heading hold takes over.
        if (g_steer && g_steer(a, &steerBank, &ep)) {
            steered = true;
            a.rudder = a.rudderInput = 0;
            headingHold = false;
        } else {
            headingHold = true;
        }
    }
    // 4. Heading hold.
    int32_t turn = 0;
    if (headingHold && a.airspeed > 64) {
        const int32_t order = a.pilot ? a.pilot->goalHeading : a.heading;
        // Wrapping picks the short way round: from 3550 to 50 the error is 100, not -3500.
        const int32_t eh = Wrap(order - a.heading);
        // Bank mixes the two errors: wings level gives the heading error alone, 90 degrees of bank
        // the pitch error alone.
        const int64_t sum = static_cast<int64_t>(a.sinBank) * ep + static_cast<int64_t>(a.cosBank) * eh;
        const int32_t sr = static_cast<int32_t>(sum >= 0 ? (sum + 8192) / 16384 : -((-sum + 8192) / 16384));
        if (std::abs(sr) < 150 && a.bankLimit > 700) {
            const int32_t r = sr > 100 ? 80 : (sr < -100 ? -80 : sr * 80 / 100);
            a.rudder = a.rudderInput = static_cast<int16_t>(-r);
        } else {
            a.rudder = 0;
        }
        const int32_t b = Wrap(a.bank);
        s.headingRate = (eh - s.prevHeadingError) / dt;
        // A heading error of 100 with no rate gives 175, so the order below is a bank of -17.5
        // degrees.
        const int32_t c = (s.headingP * eh + s.headingD * s.headingRate) / 256;
        s.prevHeadingError = eh;
        s.prevHeadingRate = s.headingRate;
        s.headingError = eh;
        int32_t m = a.bankLimit;
        const PlaneData* t = GetPlaneData(a.type);
        const int32_t l = t ? t->stallSpeed : 0;
        if (l > 0 && a.speedShown > l && a.speedShown < 2 * l) {
            // Between one and two stall speeds the bank limit is the arc tangent of the squared
            // speed ratio: at 1.5 times, q is 1500, the tangent 2.25 and the limit about 66
            // degrees.
            const int16_t q = static_cast<int16_t>(a.speedShown * 1000 / l);
            m = ArcTanTenths(static_cast<int16_t>(q * a.speedShown / l));
        }
        if (ep > 100 && ep < 600 && 900 - ep < m) m = 900 - ep;
        // With the error past 160 degrees and the bank already at 40 or more, the old order stays,
        // so an error that flips from 1790 to -1790 does not reverse the turn.
        if (std::abs(eh) < 1600 || std::abs(b) < 400)
            a.stickRoll = static_cast<int16_t>(Clamp(-c, -m, m));
        int16_t sn, cs;
        SinCosTenths(static_cast<int16_t>(std::abs(b)), &sn, &cs);
        // The extra pull for a turn is the tangent of the bank times 102400 over the airspeed: 45
        // degrees at 1024 gives 100. The guard avoids dividing by zero; the output clamp cuts its
        // 16000.
        if (cs == 0 || a.airspeed == 0) turn = 16000;
        else turn = static_cast<int32_t>(static_cast<int64_t>(sn) * 102400 / (static_cast<int64_t>(cs) * a.airspeed));
    }
    // 5. Bank channel.
    int32_t ob = 0;
    if (a.autopilotMode & 2) {
        // The steering function's value is already an error, so the present bank is not subtracted
        // from it.
        const int32_t eb = Wrap(steered ? steerBank : a.stickRoll - Wrap(a.bank));
        s.bankError = eb;
        if (a.groundContact) {
            ob = s.bankP * eb;
            s.bankRate = 0;
        } else {
            s.bankRate = (eb - s.prevBankError) / dt;
            ob = s.bankD * s.bankRate + s.bankP * eb;
        }
    }
    // 6. Pitch channel.
    int32_t op;
    if (a.autopilotMode & 1) {
        s.pitchError = ep;
        if (a.groundContact) {
            op = s.pitchP * ep;
            s.pitchRate = 0;
        } else {
            s.pitchRate = (ep - s.prevPitchError) / dt;
            op = s.pitchD * s.pitchRate + s.pitchP * ep;
        }
    } else {
        op = ep;
    }
    // 7. Speed hold.
    if (a.autopilotMode & 8) {
        const int32_t v = a.airspeed, o = a.aiManeuver;
        // The error is in 1/200 of the present speed: at 200 with 220 ordered it is 20, which
        // moves the lever by 5 when the rate is zero.
        const int16_t es = static_cast<int16_t>(v != 0 ? (o - v) * 200 / v : (o - v) * 200 / 1920);
        s.speedRate = (es - s.prevSpeedError) / dt;
        s.speedError = s.prevSpeedError = es;
        s.prevSpeedRate = s.speedRate;
        int32_t lever = a.throttleLever + (s.speedP * es + s.speedD * s.speedRate) / 256;
        if (lever > 200) {
            lever = 200;
            // UpdateThrottle switches the boost off again once the lever is below 200, except for
            // boostKind 2.
            if ((a.autopilotMode & 32) && a.boostTicksLeft > 0) a.boostOn = 1;
        } else if (lever < 0) {
            lever = 0;
        }
        a.throttleLever = static_cast<int16_t>(lever);
    }
    // 8-9. Outputs, rate-limited.
    const int32_t bo = ob / 256;
    // The turn term is added after the division because it is already in command units.
    const int32_t po = op / 256 + turn;
    s.prevBankError = s.bankError;
    s.prevBankRate = s.bankRate;
    s.prevPitchError = s.pitchError;
    s.prevPitchRate = s.pitchRate;
    // A step of 4 lets roll move by 24 and pitch by 8, however large the computed output is.
    a.rollCommand = static_cast<int16_t>(Clamp(Toward(a.rollCommand, bo, 6 * dt), -150, 150));
    a.pitchCommand = static_cast<int16_t>(Clamp(Toward(a.pitchCommand, po, 2 * dt), -150, 150));
}
