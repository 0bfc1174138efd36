// A two-sided flight flown headless from start to end: the player's aircraft and two sides
// of computer-flown aircraft (on autopilots until computer pilots are installed) facing each
// other across a flat world, run tick by tick through FlightRun to its end, with the
// outcome, the score and a per-side summary. Used by the end-to-end tests, the flight runner
// tool and the timedemo benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct Aircraft;

struct HeadlessFlightOptions {
    uint32_t seed = 1;
    int aircraft = 81;         // aircraft in the flight, player included (2..81)
    int tickLimit = 3600;      // the flight ends with outcome 0 after this many ticks
    int playerSide = 1;        // the side (country 1 or 2) the player flies with
    bool playerAutopilot = true;
    bool continuousBattle = false;
    // The flight is heard: the game's sound is prepared for the player's type, the flight
    // model's sounds go to it and it is updated every tick (the sound manager must have been
    // started for flights, CSound::Init(0)).
    bool sound = false;
    // Called after every tick with the ticks flown.
    std::function<void(int tick)> onTick;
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

// A mission flown headless: the theater's object data, the mission file, the computer pilots'
// programs, the player in his group (or in the group chosen) and every other group flown by
// computer pilots, to the end time or the player's end.
struct MissionFlightOptions {
    // A directory holding one object data file (".odt"), or an object data file. The
    // terrain file beside it with the same stem (".btf"), when there is one, is flown over.
    std::string theaterDir;
    std::string missionFile;  // ".msn", plain or typed
    std::string driversDir;   // the computer pilots' program files; empty: the tree's own
    uint32_t seed = 1;
    int tickLimit = 3600;
    // The flight also ends (outcome 0) once no group waits for its start and every aircraft
    // is down: landed and stopped, or out of fuel (one that has not yet left the ground
    // counts as down after its first 10 minutes).
    bool endWhenAllDown = false;
    // With the seat flown on autopilot: when it is lost the flight goes on without it (the
    // game ends the flight with the player's aircraft).
    bool flyOnWithoutSeat = false;
    int playerGroup = -1;     // the mission group the player flies with; -1 the mission's
    bool playerAutopilot = true;
    // Called after every tick with the ticks flown (tests watch the flight through it).
    std::function<void(int tick)> onTick;
    // Called when a computer-flown aircraft leaves the flight, with the outcome and the kind
    // of end it is counted as ("landed", "shot down", "out of fuel", "crashed" ...).
    std::function<void(const Aircraft&, int reason, const char* kind)> onComputerEnd;
};

struct GroupSummary {
    int index = 0;
    int side = 0;
    std::string code;
    int aircraft = 0;  // in the plan
    int inFlight = 0;  // made and still flying at the end
    int lost = 0;
    int returned = 0;  // landed, or left the flight at its last waypoint
};

// How the computer-flown aircraft left the flight (each counted once, in this order of
// precedence): landed (the landed bit set when it ended; `atField` of them within 2 km of an
// airfield of the database, `onDeck` of them standing on a carrier's deck), broke up
// (structural failure, outcome 1, unhit), shot down (2, or a structural failure after an
// enemy's hits), out of fuel (tanks empty when it
// ended), left the flight at its last waypoint (14), crashed (3, 4, 7..10), bailed out or
// captured (6, 13), any other end; and those still flying when the flight ended.
// `shotDownBySide` counts the aircraft shot down by the side they belonged to (country),
// `shotDownByType` by their type.
struct ComputerEnds {
    int landed = 0, atField = 0, onDeck = 0, brokeUp = 0, shotDown = 0, outOfFuel = 0, left = 0, crashed = 0,
        bailedOut = 0, other = 0;
    std::map<int, int> shotDownBySide, shotDownByType;
    int inFlight = 0;
    int inFlightOnGround = 0, inFlightOnGroundAtField = 0, inFlightNoFuel = 0;  // of those still in flight
};

struct MissionFlightResult {
    int outcome = 0;
    int32_t score = 0;         // the player's flight score (the outcome's change)
    int32_t missionScore = 0;  // the mission's score table after settling
    int ticks = 0;
    int computerAircraft = 0;  // computer-flown aircraft made at the start
    int shapesWanted = 0, shapesLoaded = 0;  // aircraft shapes the flight asked for, and found
    int terrainBlocks = 0;     // block shapes of the terrain flown over; 0 without terrain
    int32_t linesLoopedBack = 0;
    int32_t displayRecords = 0;
    std::vector<GroupSummary> groups;
    ComputerEnds ends;
    // How the player's seat left the flight (its end code, -1 still flying) and when (ticks).
    int seatEnd = -1;
    int seatEndTick = 0;
    uint64_t fingerprint = 0;
    std::string error;
};

MissionFlightResult RunMissionFlight(const MissionFlightOptions& options);

// Compiles the computer pilots' programs and loads their profiles: files are read from
// `firstDir` (when not empty) or `driversDir` (empty: the tree's own), the compiled
// program is written into `scratchDir`. The world file opener stays installed; false with
// `error` set when loading fails.
bool LoadComputerPilotPrograms(const std::string& firstDir, const std::string& driversDir,
                               const std::string& scratchDir, std::string* error);
std::string FormatMissionFlightResult(const MissionFlightResult& r);
// The result as the runner prints it.
std::string FormatHeadlessFlightResult(const HeadlessFlightResult& r);
