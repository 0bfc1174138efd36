// The flight-test drills (see the header): each flies the flight model on the rig as a test
// pilot would, with the autopilot holding the wings level.
#include "testsupport/flight_drills.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

namespace {

// Half fuel, a full load of ammunition, no stores: the weight the stated figures are for.
void FlightDrillsMeanLoad(Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    a.fuel = t->fuelCapacity / 2;
    a.ordnanceCount = 0;
}

}  // namespace


int32_t FlyTopSpeed(FlightRig& rig, int type, int32_t altitude) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, altitude, t->topSpeed * 9 / 10);
    FlightDrillsMeanLoad(a);
    SetAutopilot(1, a);
    int32_t last = -1;
    for (int s = 0; s < 900; s += 10) {
        rig.Step(a, 600);
        if (rig.Ended()) return -1;
        if (last >= 0 && std::abs(a.airspeed - last) < 3) break;
        last = a.airspeed;
    }
    return a.airspeed;
}

int32_t FlyStall(FlightRig& rig, int type, int32_t altitude) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, altitude + 1000 * 128, t->stallSpeed * 16 / 10, 0);
    FlightDrillsMeanLoad(a);
    SetAutopilot(1, a);
    for (int tick = 0; tick < 60 * 300; ++tick) {
        const int32_t before = a.indicatedAirspeed;
        rig.Step(a, 1);
        if (rig.Ended()) return -1;
        if (a.stalled) return before;
    }
    return 0;
}

// One climb at speed `vc` at `weight` kg (made up by the fuel; 0: the mean load): the pitch
// target follows the speed error.
void FlyClimb(FlightRig& rig, int type, int32_t vc, double* rate, double* to3000, double weight) {
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, 100 * 128, vc);
    FlightDrillsMeanLoad(a);
    if (weight > 0) {
        const PlaneData* t = GetPlaneData(type);
        const double fuelKg = weight - t->emptyWeight - t->ammoWeight - 80;
        a.fuel = fuelKg > 0 ? static_cast<int32_t>(fuelKg * 1000) : 0;
    }
    SetAutopilot(1, a);
    *rate = 0;
    *to3000 = 0;
    int t300 = -1;
    for (int tick = 0; tick < 60 * 900; ++tick) {
        if (tick % 6 == 0) {
            int32_t target = (a.airspeed - vc) / 8;
            target = target < -100 ? -100 : (target > 250 ? 250 : target);
            a.stickPitch = static_cast<int16_t>(target);
        }
        rig.Step(a, 1);
        if (rig.Ended()) return;
        const int32_t metres = a.altitude / 128;
        if (t300 < 0 && metres >= 300) t300 = tick;
        if (*rate == 0 && t300 >= 0 && metres >= 1300) *rate = 1000.0 / ((tick - t300) / 60.0);
        if (metres >= 3000) {
            *to3000 = tick / 60.0;
            return;
        }
    }
}

// The ground run from a standstill at full power until the wheels are half a metre up, at
// `weight` kg (made up by the fuel; 0: the mean load). Flaps stay up.
double FlyTakeoff(FlightRig& rig, int type, double weight, int flapNotch) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.OnGround(type);
    FlightDrillsMeanLoad(a);
    if (weight > 0) {
        const double fuelKg = weight - t->emptyWeight - t->ammoWeight - 80;
        a.fuel = fuelKg > 0 ? static_cast<int32_t>(fuelKg * 1000) : 0;
    }
    FlightRig::StartEngines(a);
    a.throttleLever = 200;
    // The drill: the stick held forward (a tail wheel comes up, a nose wheel stays down) until
    // 1.1 times the stall speed at this weight (the stated one is for the mean load), then
    // back to fly off.
    const double mean = t->emptyWeight + t->fuelCapacity / 2000.0 + t->ammoWeight + 80;
    const double pull = 1.1 * t->stallSpeed * std::sqrt(std::max(1.0, a.grossWeight / mean));
    // The run starts as a pilot starts it: engines run up to full power on the brakes, then
    // the brakes let go (a jet's turbines take seconds to spool up).
    a.flapTarget = a.flapPos = static_cast<int16_t>(flapNotch * 25);
    a.brakes = 1;
    for (int tick = 0; tick < 60 * 60 && a.throttleSetting < a.throttleLever; ++tick) {
        rig.Step(a, 1);
        if (rig.Ended()) return 0;
    }
    a.brakes = 0;
    const int32_t x0 = a.fineX, y0 = a.fineY;
    for (int tick = 0; tick < 60 * 180; ++tick) {
        a.stickPitch = static_cast<int16_t>(a.airspeed > pull ? 60 : -30);
        rig.Step(a, 1);
        if (rig.Ended()) return 0;
        if (a.altitude > a.floorAltitude + 64) {
            const double dx = (a.fineX - x0) / 16.0, dy = (a.fineY - y0) / 16.0;
            return std::sqrt(dx * dx + dy * dy) * 0.609375;
        }
    }
    return 0;
}

// The steady climb rate (m/s) at `metres`, full power, holding the indicated speed `vc`:
// 20 s to settle, then the height gained over 40 s.
double ClimbRateAt(FlightRig& rig, int type, double metres, int32_t vc) {
    rig.NewFlight();
    const int32_t rho = GetDensityRatio(static_cast<int32_t>(metres));
    const int32_t tas = static_cast<int32_t>(vc * std::sqrt(1000.0 / (rho > 0 ? rho : 1)));
    Aircraft& a = rig.InAir(type, static_cast<int32_t>(metres * 128), tas);
    FlightDrillsMeanLoad(a);
    SetAutopilot(1, a);
    int32_t from = 0;
    for (int tick = 0; tick < 60 * 60; ++tick) {
        if (tick % 6 == 0) {
            int32_t target = (a.indicatedAirspeed - vc) / 8;
            target = target < -100 ? -100 : (target > 250 ? 250 : target);
            a.stickPitch = static_cast<int16_t>(target);
        }
        if (tick == 60 * 20) from = a.altitude;
        rig.Step(a, 1);
        if (rig.Ended()) return -1;
    }
    return (a.altitude - from) / 128.0 / 40.0;
}

// The best climb of the indicated speeds 1.2, 1.5, 1.8, 2.1 and 2.4 times the stall speed
// (those below the top speed).
double BestClimbRateAt(FlightRig& rig, int type, double metres) {
    const PlaneData* t = GetPlaneData(type);
    double r = -1;
    for (int k = 12; k <= 24; k += 3) {
        const int32_t vc = t->stallSpeed * k / 10;
        if (vc >= t->topSpeed) break;
        r = std::max(r, ClimbRateAt(rig, type, metres, vc));
    }
    return r;
}

// Halves the interval 0..20000 m to within 25 m.
double FlyCeiling(FlightRig& rig, int type) {
    auto best = [&](double metres) { return BestClimbRateAt(rig, type, metres); };
    double lo = 300, hi = 20000;
    if (best(lo) < 0.5) return 0;
    while (hi - lo > 25) {
        const double mid = (lo + hi) / 2;
        if (best(mid) >= 0.5) lo = mid;
        else hi = mid;
    }
    return lo;
}

namespace {

// What a level turn of the drills measured after it settled: the heading turned (tenths),
// the height at the start of the measure and the lowest, the sum of the indicated speeds
// over the measure and over its first and last 10 s, and the ticks measured.
struct FlightDrillsTurnMeasure {
    double turned = 0;
    int32_t heightFrom = 0, lowest = 0;
    double speedSum = 0, firstSum = 0, lastSum = 0;
    int samples = 0;
};

// Flies the drills' level turn for `ticks` at `height` (1/128 m): every tenth of a second
// `bankAt(tick)` gives the bank (tenths; it may set the throttle too) and the path target
// follows the height error and the climb rate, with a share that builds up (a turn needs a
// steady pull the error alone would not hold). The measure starts after `settle` ticks.
// False when the flight ended.
template <class BankAt>
bool FlightDrillsLevelTurn(FlightRig& rig, Aircraft& a, int32_t height, int ticks, int settle, BankAt bankAt,
                           FlightDrillsTurnMeasure* m) {
    double hold = 0, lastHeading = a.heading;
    for (int tick = 0; tick < ticks; ++tick) {
        if (tick % 6 == 0) {
            const int32_t bank = bankAt(tick);
            const double err = (height - a.altitude) / 128.0;  // m below the height
            hold = std::clamp(hold + err * 0.05, -50.0, 300.0);
            const double target = hold + err * 2.0 - a.climbRate / 64.0 * 4.0;
            a.stickPitch = static_cast<int16_t>(std::clamp(target, -100.0, 300.0));
            a.stickRoll = static_cast<int16_t>(bank);
        }
        rig.Step(a, 1);
        if (rig.Ended()) return false;
        if (tick == settle) {
            m->heightFrom = m->lowest = a.altitude;
            lastHeading = a.heading;
            m->turned = 0;
        } else if (tick > settle) {
            double d = a.heading - lastHeading;
            if (d > 1800) d -= 3600;
            if (d < -1800) d += 3600;
            m->turned += d;
            lastHeading = a.heading;
            m->speedSum += a.indicatedAirspeed;
            if (tick <= settle + 600) m->firstSum += a.indicatedAirspeed;
            if (tick > ticks - 600) m->lastSum += a.indicatedAirspeed;
            m->lowest = std::min(m->lowest, a.altitude);
            ++m->samples;
        }
    }
    return true;
}

// The sustained turn at the indicated speed `vc`, the bank following the speed error (the
// drill the charts flew first): degrees a second, 0 when it did not settle, -1 when the
// flight ended. It settles for the slow types, whose banks the bank drill holds no steeper
// than their level speed lets them.
double FlightDrillsTurnAtSpeed(FlightRig& rig, int type, double metres, int32_t vc) {
    rig.NewFlight();
    const int32_t rho = GetDensityRatio(static_cast<int32_t>(metres));
    const int32_t tas = static_cast<int32_t>(vc * std::sqrt(1000.0 / (rho > 0 ? rho : 1)));
    const int32_t height = static_cast<int32_t>(metres * 128);
    Aircraft& a = rig.InAir(type, height, tas);
    FlightDrillsMeanLoad(a);
    SetAutopilot(1, a);
    a.throttleLever = 200;
    double bank = 300, lever = 200;
    // Too fast: the throttle comes back while the bank steepens toward the most the aircraft
    // holds (a turn that power sustains with some to spare); too slow at full power: the
    // bank eases. Sinking below the height with the pull at its stop: the wing cannot hold
    // the bank at this speed, and it eases too.
    auto bankAt = [&](int) {
        const double dv = (a.indicatedAirspeed - vc) / 64.0;  // m/s
        const double below = (height - a.altitude) / 128.0;   // m
        lever = std::clamp(lever - dv * 3, 0.0, 200.0);
        if (below > 10 && std::abs(a.pitchCommand) >= 140) bank -= 10;
        else if (lever >= 200 && dv < 0) bank += dv * 2;
        else bank += 5;
        bank = std::clamp(bank, 0.0, 800.0);
        a.throttleLever = static_cast<int16_t>(lever);
        return static_cast<int32_t>(bank);
    };
    FlightDrillsTurnMeasure m;
    if (!FlightDrillsLevelTurn(rig, a, height, 60 * 50, 60 * 30, bankAt, &m)) return -1;
    const double meanSpeed = m.samples ? m.speedSum / m.samples : 0;
    if (std::fabs(meanSpeed - vc) > vc * 0.08) return 0;
    if (std::abs(a.altitude - m.heightFrom) > 50 * 128) return 0;
    return std::fabs(m.turned) / 10.0 / 20.0;
}

}  // namespace

double SustainedTurnAtBank(FlightRig& rig, int type, double metres, int32_t bankTenths, int32_t* meanSpeed) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    const double sigma = GetDensityRatio(static_cast<int32_t>(metres)) / 1000.0;
    // The start speed: that of the bank's load at the top of the stall margin, true airspeed.
    const double load = 1.0 / std::cos(bankTenths * M_PI / 1800.0);
    const int32_t vc = static_cast<int32_t>(t->stallSpeed * std::sqrt(load) * 1.3);
    const int32_t tas = static_cast<int32_t>(vc / std::sqrt(sigma > 0 ? sigma : 1.0));
    const int32_t height = static_cast<int32_t>(metres * 128);
    Aircraft& a = rig.InAir(type, height, tas);
    FlightDrillsMeanLoad(a);
    SetAutopilot(1, a);
    a.throttleLever = 200;
    // The bank rolls in at ten degrees a second.
    auto bankAt = [&](int tick) { return std::min(bankTenths, 300 + tick / 6 * 10); };
    FlightDrillsTurnMeasure m;
    if (!FlightDrillsLevelTurn(rig, a, height, 60 * 100, 60 * 60, bankAt, &m)) return -1;
    if (a.stalled || m.samples == 0) return 0;
    // Held: no more than 30 m of height lost or gained over the measure's 40 s.
    if (std::abs(a.altitude - m.heightFrom) > 30 * 128 || m.heightFrom - m.lowest > 30 * 128) return 0;
    // Sustained: the mean speed of the measure's last 10 s no more than 2% below that of its
    // first 10 s (a turn that gains speed has power to spare).
    if (m.lastSum < m.firstSum * 0.98) return 0;
    if (meanSpeed) *meanSpeed = static_cast<int32_t>(m.speedSum / m.samples);
    return std::fabs(m.turned) / 10.0 / 40.0;
}

double BestSustainedTurnAt(FlightRig& rig, int type, double metres, int32_t* atSpeed) {
    double best = 0;
    int32_t steepest = 0;  // the steepest bank that held
    auto fly = [&](int32_t bank) {
        int32_t speed = 0;
        const double r = SustainedTurnAtBank(rig, type, metres, bank, &speed);
        if (r > 0) steepest = std::max(steepest, bank);
        if (r > best) {
            best = r;
            if (atSpeed) *atSpeed = speed;
        }
    };
    // Every five degrees, then by half degrees up from the steepest that held: the best turn
    // lies just short of the bank whose drag the thrust no longer meets.
    for (int32_t bank = 300; bank <= 850; bank += 50) fly(bank);
    const int32_t from = steepest;
    if (from > 0)
        for (int32_t bank = from + 5; bank < from + 50 && bank <= 850; bank += 5) fly(bank);
    // And the speed drill at the indicated speeds 1.3 to 2.5 times the stall speed (those
    // below the top speed): the better of the two.
    const PlaneData* t = GetPlaneData(type);
    for (int k = 13; k <= 25; k += 2) {
        const int32_t vc = t->stallSpeed * k / 10;
        if (vc >= t->topSpeed) break;
        const double r = FlightDrillsTurnAtSpeed(rig, type, metres, vc);
        if (r > best) {
            best = r;
            if (atSpeed) *atSpeed = vc;
        }
    }
    return best;
}

int32_t DriveTopSpeed(FlightRig& rig, int type) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.OnGround(type);
    FlightRig::StartEngines(a);
    a.throttleLever = 200;
    a.vehicleGear = 2;
    a.engineRpm = 1000;
    int32_t last = -1;
    for (int s = 0; s < 600; ++s) {
        for (int k = 0; k < 60; ++k) {
            // Up a gear once the engine runs fast, while a higher gear is geared higher.
            const int g = a.vehicleGear;
            if (a.engineRpm > 4000 && g < 9 && t->powerByAltitude[g + 1] < t->powerByAltitude[g])
                ++a.vehicleGear;
            rig.Step(a, 1);
            if (rig.Ended()) return -1;
        }
        if (s % 5 == 4) {
            if (last >= 0 && std::abs(a.airspeed - last) < 2) break;
            last = a.airspeed;
        }
    }
    return a.airspeed;
}

std::vector<double> ChartHeights(double ceiling, double stepMetres) {
    std::vector<double> out;
    if (stepMetres <= 0) return out;
    for (double m = kChartLowestMetres; m < ceiling; m += stepMetres) out.push_back(m);
    if (ceiling > 0) out.push_back(ceiling);
    return out;
}

ChartFigures FlyChartFigures(FlightRig& rig, int type, double stepMetres) {
    ChartFigures out;
    out.ceiling = FlyCeiling(rig, type);
    for (double m : ChartHeights(out.ceiling, stepMetres)) {
        ChartPoint p;
        p.metres = m;
        p.topSpeed = FlyTopSpeed(rig, type, static_cast<int32_t>(m * 128));
        p.climb = BestClimbRateAt(rig, type, m);
        p.turn = BestSustainedTurnAt(rig, type, m);
        out.points.push_back(p);
    }
    return out;
}

bool HasBookCharts(int type) {
    const PlaneData* t = GetPlaneData(type);
    if (!t || t->engines == 0) return false;
    if (t->vehicleClass == kClassGroundVehicle || t->vehicleClass == kClassPerson ||
        t->vehicleClass == kClassParachute)
        return false;
    return (GetPlaneCapabilities(type) & (kCapGreatWar | kCapGroundVehicle)) == 0;
}
