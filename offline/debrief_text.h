// The DEBRIEFING text of the debrief windows: how the player's flight ended, the mission's
// result and score, one line for every goal of every group that its priority makes worth
// telling (in six passes, most important first), the waypoint actions, and the mission's own
// debrief description. ComposeDebrief is a pure function of the mission, the flight's results
// and the page's extra line; CaptureDebriefResults takes the results from what the flight
// left behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pilots/scenario_scores.h"

class CMission;

// The 43 goal records of one group in one variation: 0..15 waypoint n reached, 16..31 missed,
// 32/33 primary/secondary target damaged, 34/35 achieved, 36/37 not achieved, 38 planes
// survived, 39 lost, 40 group damaged, 41 reached base, 42 did not reach base.
constexpr int kGoalRecordCount = 43;
using GoalRecordBlock = std::array<ScoreCounter, kGoalRecordCount>;

// The flight's block of a group, in record order.
GoalRecordBlock GoalRecordsOf(const ScoreBlock& block);

// What the flight left for the debriefing.
struct DebriefResults {
    int32_t outcome = -1;           // how the player's flight ended (-1 none)
    int32_t friendliesShotDown = 0; // friendly aircraft the player shot down
    bool failureGoalMet = false;
    bool successGoalMet = false;
    int32_t score = 0;
    // The goal records of each group for the flown variation, by group index; a group
    // without a block reads as records that never occurred.
    std::vector<GoalRecordBlock> goals;
};

// The results of the last flight for `variation`. Reading consumes the outcome: the flight's
// outcome is set back to -1, so that a second debrief of the same flight tells "Unknown.".
DebriefResults CaptureDebriefResults(int32_t variation);

// State of a goal record: 0 it did not occur; for a record met at the full count 3 when the
// count reached the limit, else 2; for a limited record 3 at the limit, else 1; otherwise 3.
int32_t DebriefEventState(const ScoreCounter& record);

// The outcome code the campaign books for the two result flags (1 an outstanding victory,
// 2 a complete success, 4 not a complete success, 8 a total failure).
int32_t DebriefOutcomeCode(bool failureGoalMet, bool successGoalMet);

// The line of an end code ("  Landed safely.", ...; "Unknown." for a code without one).
std::string DebriefFlightEndLine(int32_t outcome);

// The whole text, one entry a line (a blank line is " "). `extraLine` follows the score when
// it is not empty (the campaign debrief's "  Please try again." or "  Proceed to next
// mission."). Only the first 16 waypoints of a plan have records; later ones are not told.
std::vector<std::string> ComposeDebrief(const CMission& mission, const DebriefResults& results,
                                        const std::string& extraLine);

// The action line of waypoint w of a group in the current variation ("  " and the action).
std::string DebriefActionLine(const CMission& mission, int32_t group, int32_t w);
// The text of a group's target (0 primary, 1 secondary) in the current variation: its name,
// else "Region" for an area target, else its object type's name.
std::string DebriefTargetText(const CMission& mission, int32_t group, int32_t target);

// Registers the debrief texts with the string table (once).
void RegisterDebriefStrings();
