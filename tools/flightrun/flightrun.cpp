// Flies a flight headless from start to end at full speed and prints the outcome, the
// player's score and a summary of each group (a mission) or side (the generated battle); a
// mission is flown until every aircraft has landed, been lost or run out of fuel, or the
// tick limit, and also counts how its computer aircraft left the flight (landed at a field,
// broke up, shot down, out of fuel, crashed ...), those shot down by side and by type, and
// those still flying.
// The player's seat is flown by a computer pilot; when it is lost the others fly on
// (`--seat-ends`: its end ends the flight, as the player's does in the game).
// `--trace` prints every aircraft's place each minute (FLIGHTRUN_TRACE_SECONDS: each so many
// seconds), `--crashes` the last 20 s of each computer aircraft that crashed.
//
//   flightrun --theater DIR|FILE.odt --mission FILE [--group N] [--seed N] [--ticks N] [--no-autopilot]
//   flightrun --generate DIR [--aircraft N]   writes a small theater and a two-sided mission
//   flightrun [--seed N] [--ticks N] [--aircraft N] [--side 1|2] [--no-autopilot]
//             [--continuous]                  the generated battle without a mission
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "flight/flight_run.h"
#include "pilots/driver_program.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "sim/weapons/weapons.h"
#include "testsupport/headless_flight.h"
#include "testsupport/two_sided_mission.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: flightrun --theater DIR|FILE.odt --mission FILE [--group N] [--seed N] [--ticks N]\n"
                 "                 [--no-autopilot] [--trace] [--crashes] [--seat-ends]\n"
                 "       flightrun --generate DIR [--aircraft 2..81]\n"
                 "       flightrun [--seed N] [--ticks N] [--aircraft 2..81] [--side 1|2]\n"
                 "                 [--no-autopilot] [--continuous]\n");
    return 2;
}

// What a mission's aircraft did, watched once a second: who took off from the ground, and who
// came within 5 km (in sight) of an aircraft of the other side.
struct FlightWatch {
    static constexpr int kSeconds = 60;
    static constexpr int64_t kMeetFine = 5000 * 128 / 78 * 16;  // 5 km
    std::vector<int> startedOnGround, tookOff, met;
    int firstMeeting = -1;  // ticks
    bool trace = false;     // a line for each aircraft every traceSeconds
    int traceSeconds = 60;
    // Torpedoes by their record and release tick: bit 0 let go, 1 broke up on the water,
    // 2 ran at a ship, 3 struck it.
    std::map<std::pair<int, int32_t>, int> torpedoes;
    void WatchTorpedoes() {
        for (int i = 0; i < kBombRecords; ++i) {
            const BombRecord& b = g_bombs[static_cast<size_t>(i)];
            const bool falling = b.explodeTick != 0 && b.blast == 0.0 && (b.kind & 0x10);
            const bool running = b.blast == 1600.0 && (b.kind & 0x2);
            if (!falling && !running) continue;
            int& t = torpedoes[{i, b.releaseTick}];
            t |= 1;
            if (b.kind & 0x40) t |= 2;
            if (running) t |= b.explodeTick != 0 ? 4 : 8;
        }
    }
    void Tick(int tick) {
        if (tick % kSeconds != 1) return;
        WatchTorpedoes();
        if (trace && tick % (traceSeconds * kSeconds) == 1) {
            for (int i = 0; i < g_numAircraft; ++i) {
                const Aircraft* a = g_aircraft[static_cast<size_t>(i)];
                if (!a || !(a->flags & kAircraftInUse)) continue;
                std::printf("minute %d slot %d type %d country %d target %d driver %d partner %d ammo %d firing %d health %d size %d at %.1f %.1f km, %d m (floor %d m, over %d), %d km/h, pitch %d%s%s\n",
                            tick / 3600, i, a->type, a->country, a->pilot ? a->pilot->targetSlot : -9,
                            a->pilot ? a->pilot->driver : -9, a->pilot ? a->pilot->partner : -9, static_cast<int>(a->weaponState.ammunition),
                            a->weaponState.firingUntil > static_cast<int32_t>(g_gameTick), a->hitPoints, a->shapeSize24, a->fineX / 26214.4 - 320, a->fineY / 26214.4 - 320,
                            a->altitude / 128, a->floorAltitude / 128, a->surfaceObject, a->indicatedAirspeed * 9 / 160,
                            (a->pitch > 1800 ? a->pitch - 3600 : a->pitch) / 10, a->stalled ? ", stalled" : "",
                            a->groundContact ? " on the ground" : "");
            }
        }
        const size_t n = static_cast<size_t>(std::max<int>(g_numAircraft, 0));
        if (startedOnGround.size() < n) {
            startedOnGround.resize(n, -1);
            tookOff.resize(n, 0);
            met.resize(n, 0);
        }
        for (size_t i = 0; i < n; ++i) {
            const Aircraft* a = g_aircraft[i];
            if (!a || !(a->flags & kAircraftInUse) || a->type == 19 || a->type == 20) continue;
            if (startedOnGround[i] < 0) startedOnGround[i] = a->groundContact ? 1 : 0;
            if (startedOnGround[i] == 1 && !a->groundContact && a->altitude - a->floorAltitude > 300) tookOff[i] = 1;
            for (size_t j = 0; j < n; ++j) {
                const Aircraft* b = g_aircraft[j];
                if (!b || !(b->flags & kAircraftInUse) || b->country == a->country || b->type == 19 || b->type == 20) continue;
                const int64_t dx = int64_t{a->fineX} - b->fineX, dy = int64_t{a->fineY} - b->fineY;
                if (dx * dx + dy * dy < kMeetFine * kMeetFine) {
                    met[i] = 1;
                    if (firstMeeting < 0) firstMeeting = tick;
                }
            }
        }
    }
    std::string Format() const {
        int ground = 0, off = 0, meeting = 0, aircraft = 0;  // slots that held an aircraft (no jumpers)
        for (size_t i = 0; i < startedOnGround.size(); ++i) {
            aircraft += startedOnGround[i] >= 0;
            ground += startedOnGround[i] == 1;
            off += tookOff[i];
            meeting += met[i];
        }
        char line[200];
        std::snprintf(line, sizeof line,
                      "took off: %d of %d that started on the ground\nmet the enemy: %d of %d aircraft (first at tick %d)\n",
                      off, ground, meeting, aircraft, firstMeeting);
        std::string out = line;
        if (!torpedoes.empty()) {
            int n[4] = {};
            for (const auto& [key, t] : torpedoes) {
                n[0] += t & 1;
                n[1] += (t >> 1) & 1;
                n[2] += (t & 12) != 0;
                n[3] += (t >> 3) & 1;
            }
            std::snprintf(line, sizeof line, "torpedoes: %d let go, %d broke up, %d ran at a ship, %d struck\n", n[0], n[1],
                          n[2], n[3]);
            out += line;
        }
        return out;
    }
};

// The last seconds of every computer-flown aircraft, sampled every half second, printed
// for each that crashes (`--crashes`): what it was doing as it flew into the ground.
struct CrashWatch {
    static constexpr int kEvery = 30;    // ticks between samples
    static constexpr size_t kKept = 40;  // samples kept: 20 s
    struct Sample {
        int tick;
        int32_t height, floor, speed, climb, pitch, bank, aoa, stickPitch, stickRoll, throttle;
        int32_t driver, pc, goalHeight, mode, gear, stalled, target, pilotFloor;
        int32_t load, mach;
        bool maneuver;
    };
    // The driver holding instruction `pc` of the driver program.
    static int DriverAt(int pc) {
        int best = -1;
        for (int d = 0; d < kDriverCount; ++d)
            if ((d == 0 || g_driverStart[d] > 0) && g_driverStart[d] <= pc &&
                (best < 0 || g_driverStart[d] >= g_driverStart[best]))
                best = d;
        return best;
    }
    std::vector<std::vector<Sample>> kept = std::vector<std::vector<Sample>>(kAircraftSlots);
    void Tick(int tick) {
        if (tick % kEvery != 0) return;
        for (int i = 0; i < g_numAircraft && i < kAircraftSlots; ++i) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(i)];
            if (!a || !(a->flags & kAircraftInUse)) continue;
            const PilotData* p = a->pilot;
            auto wrap = [](int v) { return v > 1800 ? v - 3600 : v; };
            Sample s{tick, a->altitude / 128, a->floorAltitude / 128, a->indicatedAirspeed * 9 / 160,
                     a->climbRate / 64, wrap(a->pitch), wrap(a->bank), a->aoa, a->stickPitch, a->stickRoll,
                     a->throttleLever, -1, p ? p->pc : -1, p ? p->goalZ * 78 / 128 : 0,
                     a->autopilotMode, a->gearState, a->stalled != 0, p ? p->targetSlot : -1,
                     p ? p->floorAltitude / 128 : 0, a->liftAccel * 10 / 627, a->mach, p && p->program != g_driverProgram};
            if (p && !s.maneuver) {
                s.driver = DriverAt(p->pc);
                if (s.driver >= 0) s.pc -= g_driverStart[s.driver];
            }
            std::vector<Sample>& k = kept[static_cast<size_t>(i)];
            k.push_back(s);
            if (k.size() > kKept) k.erase(k.begin());
        }
    }
    void End(const Aircraft& a, int reason, const char* kind) {
        if ((std::strcmp(kind, "crashed") != 0 && std::strcmp(kind, "broke up") != 0) || a.slot < 0 ||
            a.slot >= kAircraftSlots)
            return;
        std::printf("%s: slot %d type %d country %d outcome %d at %.1f %.1f km (floor %d m), skill %d\n", std::strcmp(kind, "crashed") == 0 ? "crash" : "break-up",
                    a.slot,
                    a.type, a.country, reason, a.fineX / 26214.4 - 320, a.fineY / 26214.4 - 320,
                    a.floorAltitude / 128, a.pilot ? a.pilot->skill : -1);
        Print(a.slot);
    }
    // The samples kept of a slot, and forgotten.
    void Print(int slot) {
        for (const Sample& s : kept[static_cast<size_t>(slot)])
            std::printf("  %6.1f s: %5d m (over floor %5d), %4d km/h, climb %4d m/s, pitch %5d bank %5d aoa %4d, "
                        "stick %5d %5d, throttle %3d, driver %3d pc %3d%s, goal %5d m (floor %d), ap %2d, gear %d%s, target %d, "
                        "load %.1f g, mach %.2f\n",
                        s.tick / 60.0, s.height, s.height - s.floor, s.speed, s.climb, s.pitch, s.bank, s.aoa,
                        s.stickPitch, s.stickRoll, s.throttle, s.driver, s.pc, s.maneuver ? " maneuver" : "", s.goalHeight,
                        s.pilotFloor, s.mode, s.gear,
                        s.stalled ? " stalled" : "", s.target, s.load / 10.0, s.mach / 100.0);
        kept[static_cast<size_t>(slot)].clear();
    }
};

bool Number(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessFlightOptions o;
    MissionFlightOptions mo;
    std::string generate;
    bool trace = false, crashes = false, seatEnds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long v = 0;
        const bool hasValue = i + 1 < argc;
        if (arg == "--seed" && hasValue && Number(argv[i + 1], 0, 0xFFFFFFFFL, &v)) {
            o.seed = static_cast<uint32_t>(v);
            ++i;
        } else if (arg == "--ticks" && hasValue && Number(argv[i + 1], 1, 100000000L, &v)) {
            o.tickLimit = static_cast<int>(v);
            ++i;
        } else if (arg == "--aircraft" && hasValue && Number(argv[i + 1], 2, 81, &v)) {
            o.aircraft = static_cast<int>(v);
            ++i;
        } else if (arg == "--side" && hasValue && Number(argv[i + 1], 1, 2, &v)) {
            o.playerSide = static_cast<int>(v);
            ++i;
        } else if (arg == "--theater" && hasValue) {
            mo.theaterDir = argv[++i];
        } else if (arg == "--mission" && hasValue) {
            mo.missionFile = argv[++i];
        } else if (arg == "--drivers" && hasValue) {
            mo.driversDir = argv[++i];
        } else if (arg == "--group" && hasValue && Number(argv[i + 1], 0, 255, &v)) {
            mo.playerGroup = static_cast<int>(v);
            ++i;
        } else if (arg == "--generate" && hasValue) {
            generate = argv[++i];
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--crashes") {
            crashes = true;
        } else if (arg == "--seat-ends") {
            seatEnds = true;
        } else if (arg == "--no-autopilot") {
            o.playerAutopilot = false;
        } else if (arg == "--continuous") {
            o.continuousBattle = true;
        } else {
            return Usage();
        }
    }
    if (!generate.empty()) {
        const std::string theater = testsupport::WriteSmallTheater(generate);
        const std::string mission = testsupport::WriteTwoSidedMission(generate, o.aircraft);
        if (theater.empty() || mission.empty()) {
            std::fprintf(stderr, "flightrun: cannot write into %s\n", generate.c_str());
            return 1;
        }
        std::printf("theater %s\nmission %s\n", theater.c_str(), mission.c_str());
        return 0;
    }
    if (!mo.theaterDir.empty() || !mo.missionFile.empty()) {
        if (mo.theaterDir.empty() || mo.missionFile.empty()) return Usage();
        mo.seed = o.seed;
        mo.tickLimit = o.tickLimit;
        mo.endWhenAllDown = true;
        mo.flyOnWithoutSeat = !seatEnds;
        mo.playerAutopilot = o.playerAutopilot;
        FlightWatch watch;
        watch.trace = trace;
        if (const char* s = std::getenv("FLIGHTRUN_TRACE_SECONDS")) watch.traceSeconds = std::max(1, std::atoi(s));
        CrashWatch crashWatch;
        mo.onTick = [&](int tick) {
            watch.Tick(tick);
            if (crashes) crashWatch.Tick(tick);
        };
        if (crashes)
            mo.onComputerEnd = [&crashWatch](const Aircraft& a, int reason, const char* kind) {
                crashWatch.End(a, reason, kind);
            };
        const MissionFlightResult r = RunMissionFlight(mo);
        if (!r.error.empty()) {
            std::fprintf(stderr, "flightrun: %s\n", r.error.c_str());
            return 1;
        }
        // The player's seat, flown by a computer pilot on autopilot: how it left the flight
        // (with --seat-ends its end ends the flight), and when it crashed its last seconds.
        if (crashes && (r.seatEnd == 4 || r.outcome == 4)) {
            std::printf("crash: slot 0, the player's seat\n");
            crashWatch.Print(0);
        }
        std::fputs(FormatMissionFlightResult(r).c_str(), stdout);
        if (r.seatEnd >= 0)
            std::printf("the player's seat: %s at tick %d\n", GetOutcomeInfo(r.seatEnd).debrief, r.seatEndTick);
        std::fputs(watch.Format().c_str(), stdout);
        return 0;
    }
    const HeadlessFlightResult r = RunHeadlessFlight(o);
    if (!r.error.empty()) {
        std::fprintf(stderr, "flightrun: %s\n", r.error.c_str());
        return 1;
    }
    std::fputs(FormatHeadlessFlightResult(r).c_str(), stdout);
    return 0;
}
