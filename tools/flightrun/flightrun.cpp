// Flies a flight headless from start to end at full speed and prints the outcome, the
// player's score and a summary of each group (a mission) or side (the generated battle); a
// mission also counts how its computer aircraft left the flight (landed at a field, shot down,
// out of fuel, crashed ...) and those still flying.
//
//   flightrun --theater DIR --mission FILE [--group N] [--seed N] [--ticks N] [--no-autopilot]
//   flightrun --generate DIR [--aircraft N]   writes a small theater and a two-sided mission
//   flightrun [--seed N] [--ticks N] [--aircraft N] [--side 1|2] [--no-autopilot]
//             [--continuous]                  the generated battle without a mission
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/headless_flight.h"
#include "testsupport/two_sided_mission.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: flightrun --theater DIR --mission FILE [--group N] [--seed N] [--ticks N]\n"
                 "                 [--no-autopilot]\n"
                 "       flightrun --generate DIR [--aircraft 2..81]\n"
                 "       flightrun [--seed N] [--ticks N] [--aircraft 2..81] [--side 1|2]\n"
                 "                 [--no-autopilot] [--continuous]\n");
    return 2;
}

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
        mo.playerAutopilot = o.playerAutopilot;
        const MissionFlightResult r = RunMissionFlight(mo);
        if (!r.error.empty()) {
            std::fprintf(stderr, "flightrun: %s\n", r.error.c_str());
            return 1;
        }
        std::fputs(FormatMissionFlightResult(r).c_str(), stdout);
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
