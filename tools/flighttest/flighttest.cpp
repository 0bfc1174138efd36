// flighttest: flies every aircraft type (or one) through the flight model and prints, beside
// the period figures of data/period_figures.txt, what it flew:
//   - top speed: level flight on the autopilot at full power until the speed settles, at
//     sea level and at the height of the type's best speed;
//   - stall: power off, held level, the indicated speed at which the wing stalls (against
//     the stall speed planes.txt states: there is no period figure for it);
//   - climb: full power at the best of several climb speeds, the rate from 300 to 1300 m and
//     the time to 3000 m, at the weight the period figure gives (else the mean load: empty,
//     half fuel, ammunition and crew);
//   - take-off: at the period figure's weight and flap notch, the engines run up to full
//     power on the brakes, then the brakes let go, the stick held forward to 1.1 times the
//     stall speed of that weight and then back; the ground run from the brakes' release
//     until the wheels are half a metre up;
//   - service ceiling: the height where the best steady climb falls to 0.5 m/s.
// Ground vehicles run their top speed on the ground in top gear. Persons are not flown, nor
// types that fly another type's record.
//
//   flighttest [--type N] [--altitude M] [--check] [--top-tol P] [--stall-tol P]
//              [--climb-tol P] [--takeoff-tol P] [--ceiling-tol P] [--planes FILE]
//              [--figures FILE]
//
// --altitude flies the first top speed at that height (metres; default 50), where the
// sea-level figure is shown but not checked. With --check the exit status is 1 when a type is
// outside a tolerance (percent; defaults: top speeds 5, stall 10, climb 20, take-off 25,
// ceiling 10), 2 on a usage or file error. The take-off tolerance is the widest: the period
// reports seldom state a calm-wind ground run at a known weight, and the surface, the flaps
// and the pilot change a run by a fifth or more.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/fixed_math.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

double Kmh(int32_t speed) { return speed / 64.0 * 3.6; }

// The period figures of a type (0: not given).
struct Period {
    double top = 0;                 // km/h at sea level
    double best = 0, bestAt = 0;    // km/h at m
    double climb = 0;               // m/s
    double climbWeight = 0;         // kg (0: the mean load)
    double takeoff = 0, weight = 0; // m at kg
    double takeoffFlaps = 0;        // flap notch of the take-off drill (0: flaps up)
    double ceiling = 0;             // m
};

// Reads data/period_figures.txt: "<type> top N best N at M climb N [at KG] takeoff N at KG
// [flaps N] ceiling N", each figure optional, '#' starting a comment. Returns false with `error` set on
// a malformed line.
bool ReadPeriodFigures(const std::string& path, std::map<int, Period>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot open the file";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string w;
        if (!(words >> w)) continue;
        auto bad = [&](const std::string& what) {
            *error = path + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        char* end = nullptr;
        const long type = std::strtol(w.c_str(), &end, 10);
        if (*end || type < 0 || type >= kPlaneTypeCount) return bad("'" + w + "' is not a type 0..61");
        if (out->count(static_cast<int>(type))) return bad("type " + w + " given twice");
        Period p;
        auto number = [&](double* v) {
            std::string n;
            if (!(words >> n)) return false;
            char* e = nullptr;
            *v = std::strtod(n.c_str(), &e);
            return *e == 0 && *v > 0;
        };
        auto at = [&](double* v) {
            std::string a;
            return (words >> a) && a == "at" && number(v);
        };
        while (words >> w) {
            bool ok = false;
            if (w == "top") ok = number(&p.top);
            else if (w == "best") ok = number(&p.best) && at(&p.bestAt);
            else if (w == "climb") {
                ok = number(&p.climb);
                // An optional "at <kg>": the weight the rate was measured at.
                const std::streampos mark = words.tellg();
                std::string a;
                if (ok && (words >> a)) {
                    if (a == "at") ok = number(&p.climbWeight);
                    else words.seekg(mark);
                }
            }
            else if (w == "takeoff") ok = number(&p.takeoff) && at(&p.weight);
            else if (w == "flaps") ok = number(&p.takeoffFlaps) && p.takeoffFlaps <= 4 &&
                                        p.takeoffFlaps == static_cast<int>(p.takeoffFlaps);
            else if (w == "ceiling") ok = number(&p.ceiling);
            else return bad("unknown figure '" + w + "'");
            if (!ok) return bad("'" + w + "' needs a positive number" +
                                (w == "best" || w == "takeoff" ? " and 'at <number>'" : "") +
                                (w == "climb" ? " (and 'at <number>')" : "") +
                                (w == "flaps" ? " (a notch 1..4)" : ""));
        }
        (*out)[static_cast<int>(type)] = p;
    }
    return true;
}

struct Result {
    int32_t top = 0;        // flown top speed
    int32_t stall = 0;      // flown stall speed
    double climb = 0;       // m/s
    double timeTo3000 = 0;  // s, 0 when not reached
    int32_t climbSpeed = 0;
    double takeoffRun = 0;  // m, 0 when it did not lift off
    int32_t best = 0;       // top speed at the period figure's height
    double ceiling = 0;     // m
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

// One climb at speed `vc` at `weight` kg (made up by the fuel; 0: the mean load): the pitch
// target follows the speed error.
void FlyClimb(FlightRig& rig, int type, int32_t vc, double* rate, double* to3000, double weight) {
    rig.NewFlight();
    Aircraft& a = rig.InAir(type, 100 * 128, vc);
    MeanLoad(a);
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
    MeanLoad(a);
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
    MeanLoad(a);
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

// The service ceiling: the height (m) where the best climb of several indicated speeds falls
// to 0.5 m/s, found by halving the interval 0..20000 m to within 25 m.
double FlyCeiling(FlightRig& rig, int type) {
    const PlaneData* t = GetPlaneData(type);
    auto best = [&](double metres) {
        double r = -1;
        for (int k = 12; k <= 24; k += 3) {
            const int32_t vc = t->stallSpeed * k / 10;
            if (vc >= t->topSpeed) break;
            r = std::max(r, ClimbRateAt(rig, type, metres, vc));
        }
        return r;
    };
    double lo = 300, hi = 20000;
    if (best(lo) < 0.5) return 0;
    while (hi - lo > 25) {
        const double mid = (lo + hi) / 2;
        if (best(mid) >= 0.5) lo = mid;
        else hi = mid;
    }
    return lo;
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

// One checked figure: "period flown off%" with a mark when outside the tolerance.
struct Column {
    double period, flown, tol;
    bool Bad() const { return period > 0 && (flown <= 0 || std::fabs(Off(flown, period)) > tol); }
    std::string Text(const char* fmt) const {
        char b[64];
        if (period <= 0 && flown <= 0) return "-";
        std::string p = "-";
        if (period > 0) {
            std::snprintf(b, sizeof b, fmt, period);
            p = b;
        }
        std::snprintf(b, sizeof b, fmt, flown);
        std::string out = p + "/" + b;
        if (period > 0) {
            std::snprintf(b, sizeof b, " %+.0f%%%s", Off(flown, period), Bad() ? "<" : "");
            out += b;
        }
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int only = -1;
    int32_t altitude = 50 * 128;
    bool check = false;
    double topTol = 5, stallTol = 10, climbTol = 20, takeoffTol = 25, ceilingTol = 10;
    std::string planes = SKYREN_SOURCE_DIR "/data/planes.txt";
    std::string figures = SKYREN_SOURCE_DIR "/data/period_figures.txt";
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
        else if (!std::strcmp(argv[i], "--takeoff-tol")) takeoffTol = std::atof(next("--takeoff-tol"));
        else if (!std::strcmp(argv[i], "--ceiling-tol")) ceilingTol = std::atof(next("--ceiling-tol"));
        else if (!std::strcmp(argv[i], "--planes")) planes = next("--planes");
        else if (!std::strcmp(argv[i], "--figures")) figures = next("--figures");
        else {
            std::fprintf(stderr,
                         "usage: flighttest [--type N] [--altitude M] [--check] [--top-tol P]\n"
                         "                  [--stall-tol P] [--climb-tol P] [--takeoff-tol P]\n"
                         "                  [--ceiling-tol P] [--planes FILE] [--figures FILE]\n");
            return 2;
        }
    }
    std::string error;
    if (LoadPlaneCatalogue(planes, &error) != 0) {
        std::fprintf(stderr, "flighttest: %s\n", error.c_str());
        return 2;
    }
    std::map<int, Period> periods;
    if (!ReadPeriodFigures(figures, &periods, &error)) {
        std::fprintf(stderr, "flighttest: %s\n", error.c_str());
        return 2;
    }
    FlightRig rig;
    rig.hooks.record = false;
    int outside = 0;
    std::printf("period/flown and the difference; '<' outside the tolerance\n");
    std::printf("%-4s %-22s %-18s %-24s %-16s %-18s %6s %-18s %-20s\n", "type", "name",
                "top km/h", "best km/h @ m", "stall km/h", "climb m/s", "t3000", "takeoff m",
                "ceiling m");
    for (int type = 0; type < kPlaneTypeCount; ++type) {
        if (only >= 0 && type != only) continue;
        const PlaneData* t = GetPlaneData(type);
        if (!t || t->engines == 0) continue;
        if (GetPlaneTypeEntry(type).dataOwner != type) continue;  // flown as its owner
        char name[64];
        LoadPlaneTypeName(type, name, sizeof name);
        if (t->vehicleClass == kClassPerson || t->vehicleClass == kClassParachute) continue;
        const auto it = periods.find(type);
        const Period period = it != periods.end() ? it->second : Period{};
        if (t->vehicleClass == kClassGroundVehicle) {
            if (t->thrustScale == 0) continue;  // a gun that does not drive
            const Column top{period.top, Kmh(DriveTopSpeed(rig, type)), topTol};
            if (top.Bad()) ++outside;
            std::printf("%-4d %-22s %-18s\n", type, name, top.Text("%.0f").c_str());
            continue;
        }
        Result r;
        r.top = FlyTopSpeed(rig, type, altitude);
        if (period.best > 0) r.best = FlyTopSpeed(rig, type, static_cast<int32_t>(period.bestAt * 128));
        r.stall = FlyStall(rig, type, altitude);
        // The best of several climb speeds.
        for (int k = 14; k <= 26; k += 3) {
            const int32_t vc = t->stallSpeed * k / 10;
            if (vc >= t->topSpeed) break;
            double rate = 0, to3000 = 0;
            FlyClimb(rig, type, vc, &rate, &to3000, period.climbWeight);
            if (rate > r.climb) {
                r.climb = rate;
                r.timeTo3000 = to3000;
                r.climbSpeed = vc;
            }
        }
        r.takeoffRun = FlyTakeoff(rig, type, period.weight, static_cast<int>(period.takeoffFlaps));
        r.ceiling = FlyCeiling(rig, type);
        // The period top speed is the sea-level one: it is checked only when flown there.
        const bool seaLevel = altitude <= 100 * 128;
        const Column top{seaLevel ? period.top : 0, Kmh(r.top), topTol};
        const Column best{period.best, Kmh(r.best), topTol};
        const Column stall{Kmh(t->stallSpeed), Kmh(r.stall), stallTol};
        const Column climb{period.climb, r.climb, climbTol};
        const Column takeoff{period.takeoff, r.takeoffRun, takeoffTol};
        const Column ceiling{period.ceiling, r.ceiling, ceilingTol};
        const bool bad = top.Bad() || best.Bad() || stall.Bad() || climb.Bad() || takeoff.Bad() ||
                         ceiling.Bad() || r.top <= 0 || r.stall <= 0;
        if (bad) ++outside;
        char at[16] = "";
        if (period.best > 0) std::snprintf(at, sizeof at, " @%.0f", period.bestAt);
        std::printf("%-4d %-22s %-18s %-24s %-16s %-18s %6.0f %-18s %-20s\n", type, name,
                    top.Text("%.0f").c_str(), (best.Text("%.0f") + at).c_str(),
                    stall.Text("%.0f").c_str(), climb.Text("%.1f").c_str(), r.timeTo3000,
                    takeoff.Text("%.0f").c_str(), ceiling.Text("%.0f").c_str());
        std::fflush(stdout);
    }
    if (check && outside > 0) {
        std::printf("%d type(s) outside the tolerances\n", outside);
        return 1;
    }
    return 0;
}
