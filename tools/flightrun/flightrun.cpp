// Flies a two-sided flight headless from start to end at full speed and prints the outcome,
// the player's score and a summary of each side.
//
//   flightrun [--seed N] [--ticks N] [--aircraft N] [--side 1|2] [--no-autopilot]
//             [--continuous]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/headless_flight.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: flightrun [--seed N] [--ticks N] [--aircraft 2..81] [--side 1|2]\n"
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
        } else if (arg == "--no-autopilot") {
            o.playerAutopilot = false;
        } else if (arg == "--continuous") {
            o.continuousBattle = true;
        } else {
            return Usage();
        }
    }
    const HeadlessFlightResult r = RunHeadlessFlight(o);
    if (!r.error.empty()) {
        std::fprintf(stderr, "flightrun: %s\n", r.error.c_str());
        return 1;
    }
    std::fputs(FormatHeadlessFlightResult(r).c_str(), stdout);
    return 0;
}
