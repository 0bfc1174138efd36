// flighttest: flies every aircraft type (or one) through the flight model and prints, beside
// the figures planes.txt states, what it flew:
//   - top speed: level flight on the autopilot at full power until the speed settles;
//   - stall: power off, held level, the indicated speed at which the wing stalls;
//   - climb: full power at the best of several climb speeds, the rate from 300 to 1300 m and
//     the time to 3000 m;
//   - take-off: full power from a standstill, the run until the wheels leave the ground.
// Ground vehicles run their top speed on the ground in top gear. Persons are not flown.
//
//   flighttest [--type N] [--altitude M] [--check] [--top-tol P] [--stall-tol P]
//              [--climb-tol P] [--planes FILE]
//
// --altitude flies the top speed at that height (metres; default 50), where the sea-level
// figure is shown but not checked. With --check the exit status is 1 when a type is outside
// a tolerance (percent; defaults 5, 10 and 20), 2 on a usage or file error.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

double Kmh(int32_t speed) { return speed / 64.0 * 3.6; }

// The period climb figure of each type (m/s), from "climb N m/s" in the comment line
// that heads the type's block.
std::map<int, double> ReadClimbFigures(const std::string& path, bool* ok) {
    std::map<int, double> figures;
    std::ifstream in(path);
    *ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        // "# <type> <name>: ..., climb <rate> m/s ..."
        if (line.size() < 3 || line[0] != '#' || line[1] != ' ' || !std::isdigit(static_cast<unsigned char>(line[2])))
            continue;
        const size_t at = line.find("climb ");
        if (at == std::string::npos) continue;
        char* end = nullptr;
        const double rate = std::strtod(line.c_str() + at + 6, &end);
        if (end == line.c_str() + at + 6 || std::string(end).rfind(" m/s", 0) != 0) continue;
        figures[std::atoi(line.c_str() + 2)] = rate;
    }
    return figures;
}

struct Result {
    int32_t top = 0;        // flown top speed
    int32_t stall = 0;      // flown stall speed
    double climb = 0;       // m/s
    double timeTo3000 = 0;  // s, 0 when not reached
    int32_t climbSpeed = 0;
    double takeoffRun = 0;  // m, 0 when it did not lift off
    bool ended = false;     // a manoeuvre ended the flight
};

// Half fuel, a full load of ammunition, no stores: the weight the stated figures are for.
void MeanLoad(Aircraft& a) {
    const PlaneData* t = GetPlaneData(a.type);
    a.fuel = t->fuelCapacity / 2;
    a.ordnanceCount = 0;
}

int32_t FlyTopSpeed(FlightRig& rig, int type, int32_t altitude) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, altitude, t->topSpeed * 9 / 10);
    MeanLoad(a);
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
    MeanLoad(a);
    SetAutopilot(1, a);
    for (int tick = 0; tick < 60 * 300; ++tick) {
        const int32_t before = a.indicatedAirspeed;
        rig.Step(a, 1);
        if (rig.Ended()) return -1;
        if (a.stalled) return before;
    }
    return 0;
}

// One climb at speed `vc`: the pitch target follows the speed error.
void FlyClimb(FlightRig& rig, int type, int32_t vc, double* rate, double* to3000) {
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, 100 * 128, vc);
    MeanLoad(a);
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

double FlyTakeoff(FlightRig& rig, int type) {
    const PlaneData* t = GetPlaneData(type);
    rig.NewFlight();
    Aircraft& a = rig.OnGround(type);
    MeanLoad(a);
    FlightRig::StartEngines(a);
    a.throttleLever = 200;
    const int32_t x0 = a.fineX, y0 = a.fineY;
    for (int tick = 0; tick < 60 * 180; ++tick) {
        a.stickPitch = static_cast<int16_t>(a.airspeed > t->stallSpeed * 12 / 10 ? 60 : 0);
        rig.Step(a, 1);
        if (rig.Ended()) return 0;
        if (a.altitude > a.floorAltitude + 2 * 128) {
            const double dx = (a.fineX - x0) / 16.0, dy = (a.fineY - y0) / 16.0;
            return std::sqrt(dx * dx + dy * dy) * 0.609375;
        }
    }
    return 0;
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

double Off(double flown, double stated) { return stated != 0 ? (flown - stated) * 100.0 / stated : 0; }

}  // namespace

int main(int argc, char** argv) {
    int only = -1;
    int32_t altitude = 50 * 128;
    bool check = false;
    double topTol = 5, stallTol = 10, climbTol = 20;
    std::string planes = SKYREN_SOURCE_DIR "/data/planes.txt";
    for (int i = 1; i < argc; ++i) {
        auto next = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "flighttest: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--type")) only = std::atoi(next("--type"));
        else if (!std::strcmp(argv[i], "--altitude")) altitude = std::atoi(next("--altitude")) * 128;
        else if (!std::strcmp(argv[i], "--check")) check = true;
        else if (!std::strcmp(argv[i], "--top-tol")) topTol = std::atof(next("--top-tol"));
        else if (!std::strcmp(argv[i], "--stall-tol")) stallTol = std::atof(next("--stall-tol"));
        else if (!std::strcmp(argv[i], "--climb-tol")) climbTol = std::atof(next("--climb-tol"));
        else if (!std::strcmp(argv[i], "--planes")) planes = next("--planes");
        else {
            std::fprintf(stderr,
                         "usage: flighttest [--type N] [--altitude M] [--check] [--top-tol P]\n"
                         "                  [--stall-tol P] [--climb-tol P] [--planes FILE]\n");
            return 2;
        }
    }
    std::string error;
    if (LoadPlaneCatalogue(planes, &error) != 0) {
        std::fprintf(stderr, "flighttest: %s\n", error.c_str());
        return 2;
    }
    bool climbOk = false;
    const std::map<int, double> climbs = ReadClimbFigures(planes, &climbOk);
    FlightRig rig;
    rig.hooks.record = false;
    int outside = 0;
    std::printf("%-4s %-24s %7s %7s %6s  %6s %6s %6s  %6s %6s %6s %7s  %7s\n", "type", "name",
                "top", "flown", "off%", "stall", "flown", "off%", "climb", "flown", "off%",
                "t3000", "takeoff");
    std::printf("%-4s %-24s %7s %7s %6s  %6s %6s %6s  %6s %6s %6s %7s  %7s\n", "", "", "km/h",
                "km/h", "", "km/h", "km/h", "", "m/s", "m/s", "", "s", "m");
    for (int type = 0; type < kPlaneTypeCount; ++type) {
        if (only >= 0 && type != only) continue;
        const PlaneData* t = GetPlaneData(type);
        if (!t || t->engines == 0) continue;
        char name[64];
        LoadPlaneTypeName(type, name, sizeof name);
        if (t->vehicleClass == kClassPerson || t->vehicleClass == kClassParachute) continue;
        if (t->vehicleClass == kClassGroundVehicle) {
            if (t->thrustScale == 0) continue;  // a gun that does not drive
            const int32_t top = DriveTopSpeed(rig, type);
            const bool bad = std::fabs(Off(top, t->topSpeed)) > topTol;
            if (bad) ++outside;
            std::printf("%-4d %-24s %7.0f %7.0f %6.1f  %6s %6s %6s  %6s %6s %6s %7s  %7s\n", type,
                        name, Kmh(t->topSpeed), Kmh(top), Off(top, t->topSpeed), "-", "-", "-",
                        "-", "-", "-", "-", bad ? "-  <" : "-");
            continue;
        }
        Result r;
        r.top = FlyTopSpeed(rig, type, altitude);
        r.stall = FlyStall(rig, type, altitude);
        // The best of several climb speeds.
        for (int k = 14; k <= 26; k += 3) {
            const int32_t vc = t->stallSpeed * k / 10;
            if (vc >= t->topSpeed) break;
            double rate = 0, to3000 = 0;
            FlyClimb(rig, type, vc, &rate, &to3000);
            if (rate > r.climb) {
                r.climb = rate;
                r.timeTo3000 = to3000;
                r.climbSpeed = vc;
            }
        }
        r.takeoffRun = FlyTakeoff(rig, type);
        const auto it = climbs.find(type);
        const double period = it != climbs.end() ? it->second : 0;
        const double offTop = Off(r.top, t->topSpeed), offStall = Off(r.stall, t->stallSpeed);
        const double offClimb = Off(r.climb, period);
        // The stated top speed is the sea-level one: it is checked only when flown there.
        const bool seaLevel = altitude <= 100 * 128;
        const bool bad = (seaLevel && std::fabs(offTop) > topTol) || std::fabs(offStall) > stallTol ||
                         (period > 0 && std::fabs(offClimb) > climbTol) || r.top <= 0 ||
                         r.stall <= 0;
        if (bad) ++outside;
        std::printf("%-4d %-24s %7.0f %7.0f %6.1f  %6.0f %6.0f %6.1f  %6.1f %6.1f %6.1f %7.0f  %7.0f%s\n",
                    type, name, Kmh(t->topSpeed), Kmh(r.top), offTop, Kmh(t->stallSpeed),
                    Kmh(r.stall), offStall, period, r.climb, period > 0 ? offClimb : 0.0,
                    r.timeTo3000, r.takeoffRun, bad ? "  <" : "");
    }
    if (!climbOk) std::fprintf(stderr, "flighttest: cannot read climb figures from %s\n", planes.c_str());
    if (check && outside > 0) {
        std::printf("%d type(s) outside the tolerances\n", outside);
        return 1;
    }
    return 0;
}
