// A two-sided flight flown headless from start to end: the player's aircraft and two sides
// of computer-flown aircraft (on autopilots until computer pilots are installed) facing each
// other across a flat world, run tick by tick through FlightRun to its end, with the
// outcome, the score and a per-side summary. Used by the end-to-end tests, the flight runner
// tool and the timedemo benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeadlessFlightOptions {
    uint32_t seed = 1;
    int aircraft = 81;         // aircraft in the flight, player included (2..81)
    int tickLimit = 3600;      // the flight ends with outcome 0 after this many ticks
    int playerSide = 1;        // the side (country 1 or 2) the player flies with
    bool playerAutopilot = true;
    bool continuousBattle = false;
};

struct SideSummary {
    int country = 0;
    int aircraft = 0;   // at the start
    int inFlight = 0;   // still in the flight at the end
    int lost = 0;       // left the flight with a loss
    int64_t meanAltitude = 0;  // of those still in flight, 1/128 m
};

struct HeadlessFlightResult {
    int outcome = 0;
    int32_t score = 0;
    int ticks = 0;
    std::vector<SideSummary> sides;
    uint64_t fingerprint = 0;  // positions of every aircraft at the end, for comparisons
    std::string error;
};

HeadlessFlightResult RunHeadlessFlight(const HeadlessFlightOptions& options);
// The result as the runner prints it.
std::string FormatHeadlessFlightResult(const HeadlessFlightResult& r);
