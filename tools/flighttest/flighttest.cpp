// flighttest: flies every aircraft type (or one) through the flight model and prints, beside
// the period figures of data/period_figures.txt, what it flew (the drills of
// testsupport/flight_drills, which also fly the reference book's charts):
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
//   - service ceiling: the height where the best steady climb falls to 0.5 m/s;
//   - turn (where a period figure gives one): the time of a full sustained level turn at
//     full power at the figure's height, the best of several held banks, each flown until its
//     speed settles (the book's turn charts fly the same drill). --turn-at M prints only
//     that, at M metres, for every type, with the indicated speed of the turn.
// Ground vehicles run their top speed on the ground in top gear. Persons are not flown, nor
// types that fly another type's record.
//
//   flighttest [--type N] [--altitude M] [--check] [--top-tol P] [--stall-tol P]
//              [--climb-tol P] [--takeoff-tol P] [--ceiling-tol P] [--turn-tol P]
//              [--turn-at M] [--planes FILE] [--figures FILE]
//
// --altitude flies the first top speed at that height (metres; default 50), where the
// sea-level figure is shown but not checked. With --check the exit status is 1 when a type is
// outside a tolerance (percent; defaults: top speeds 5, stall 10, climb 10, take-off 25,
// ceiling 5, turn 20), 2 on a usage or file error. CTest runs the check over every type. The take-off tolerance is the widest: the period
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
#include "testsupport/flight_drills.h"
#include "testsupport/flight_rig.h"
#include "testsupport/plane_catalogue_file.h"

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
    double turn = 0, turnAt = 0;    // s for a full sustained level turn at m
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
            else if (w == "turn") ok = number(&p.turn) && at(&p.turnAt);
            else return bad("unknown figure '" + w + "'");
            if (!ok) return bad("'" + w + "' needs a positive number" +
                                (w == "best" || w == "takeoff" || w == "turn" ? " and 'at <number>'" : "") +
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
    double turn = 0;        // s for a full circle at the period figure's height (0: none held)
    bool ended = false;     // a manoeuvre ended the flight
};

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
    double topTol = 5, stallTol = 10, climbTol = 10, takeoffTol = 25, ceilingTol = 5, turnTol = 20;
    std::string planes = SKYREN_SOURCE_DIR "/data/planes.txt";
    std::string figures = SKYREN_SOURCE_DIR "/data/period_figures.txt";
    double turnAt = -1;  // --turn-at: only the best sustained turn at that height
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
        else if (!std::strcmp(argv[i], "--turn-tol")) turnTol = std::atof(next("--turn-tol"));
        else if (!std::strcmp(argv[i], "--turn-at")) turnAt = std::atof(next("--turn-at"));
        else if (!std::strcmp(argv[i], "--planes")) planes = next("--planes");
        else if (!std::strcmp(argv[i], "--figures")) figures = next("--figures");
        else {
            std::fprintf(stderr,
                         "usage: flighttest [--type N] [--altitude M] [--check] [--top-tol P]\n"
                         "                  [--stall-tol P] [--climb-tol P] [--takeoff-tol P]\n"
                         "                  [--ceiling-tol P] [--turn-tol P] [--turn-at M]\n"
                         "                  [--planes FILE] [--figures FILE]\n");
            return 2;
        }
    }
    std::string error;
    if (testsupport::LoadPlaneCatalogueFile(planes, &error) != 0) {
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
    std::printf("%-4s %-22s %-18s %-24s %-16s %-18s %6s %-18s %-20s %s\n", "type", "name",
                "top km/h", "best km/h @ m", "stall km/h", "climb m/s", "t3000", "takeoff m",
                "ceiling m", "turn s @ m");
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
        if (turnAt >= 0) {
            int32_t speed = 0;
            const double rate = BestSustainedTurnAt(rig, type, turnAt, &speed);
            std::printf("%-4d %-22s turn %5.1f deg/s  %5.1f s a circle  at %.0f km/h IAS, %.0f m\n", type,
                        name, rate, rate > 0 ? 360.0 / rate : 0.0, Kmh(speed), turnAt);
            std::fflush(stdout);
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
        if (period.turn > 0) {
            const double rate = BestSustainedTurnAt(rig, type, period.turnAt);
            r.turn = rate > 0 ? 360.0 / rate : 0;
        }
        // The period top speed is the sea-level one: it is checked only when flown there.
        const bool seaLevel = altitude <= 100 * 128;
        const Column top{seaLevel ? period.top : 0, Kmh(r.top), topTol};
        const Column best{period.best, Kmh(r.best), topTol};
        const Column stall{Kmh(t->stallSpeed), Kmh(r.stall), stallTol};
        const Column climb{period.climb, r.climb, climbTol};
        const Column takeoff{period.takeoff, r.takeoffRun, takeoffTol};
        const Column ceiling{period.ceiling, r.ceiling, ceilingTol};
        const Column turn{period.turn, r.turn, turnTol};
        const bool bad = top.Bad() || best.Bad() || stall.Bad() || climb.Bad() || takeoff.Bad() ||
                         ceiling.Bad() || turn.Bad() || r.top <= 0 || r.stall <= 0;
        if (bad) ++outside;
        char at[16] = "";
        if (period.best > 0) std::snprintf(at, sizeof at, " @%.0f", period.bestAt);
        char turnAt[16] = "";
        if (period.turn > 0) std::snprintf(turnAt, sizeof turnAt, " @%.0f", period.turnAt);
        std::printf("%-4d %-22s %-18s %-24s %-16s %-18s %6.0f %-18s %-20s %s\n", type, name,
                    top.Text("%.0f").c_str(), (best.Text("%.0f") + at).c_str(),
                    stall.Text("%.0f").c_str(), climb.Text("%.1f").c_str(), r.timeTo3000,
                    takeoff.Text("%.0f").c_str(), ceiling.Text("%.0f").c_str(),
                    period.turn > 0 ? (turn.Text("%.1f") + turnAt).c_str() : "-");
        std::fflush(stdout);
    }
    if (check && outside > 0) {
        std::printf("%d type(s) outside the tolerances\n", outside);
        return 1;
    }
    return 0;
}
