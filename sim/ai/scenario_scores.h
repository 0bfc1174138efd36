// The score table of an offline mission flight: a block of counters per mission group and
// variation. Bumps add the counter's points to the mission score; at the end of the flight
// what was not achieved is settled and the goal flags are derived.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/aircraft_table.h"

struct AIGroup;

enum : uint16_t {
    kScoreGoal = 0x1,
    kScoreGuard = 0x2,
    kScoreLimited = 0x4,
    kScoreNeedsLimit = 0x8,
    kScoreBumped = 0x100,
};

struct ScoreCounter {
    int16_t points = 0;
    uint16_t flags = 0;
    int16_t limit = 0;
    int16_t count = 0;
};

constexpr int kScoreWaypoints = 16;
constexpr int kScoreVariations = 8;

struct ScoreBlock {
    std::array<ScoreCounter, kScoreWaypoints> waypointHit{};
    std::array<ScoreCounter, kScoreWaypoints> waypointMiss{};
    std::array<ScoreCounter, 2> impact{};
    std::array<ScoreCounter, 2> targetHit{};
    std::array<ScoreCounter, 2> targetMiss{};
    ScoreCounter returned, lost, damage, returned2, lost2;
};

// What the table is built from, per mission group (the plan of the current variation).
struct ScoreGroupSetup {
    bool friendly = false;                // same side as the player's group
    int planeCount = 0;
    int waypointCount = 0;                // at most 16 count
    std::array<int, kScoreWaypoints> waypointScoreType{};
    std::array<int, kScoreWaypoints> waypointAction{};
    std::array<int, kScoreWaypoints> waypointTarget{};  // 0 primary, 1 secondary
    std::array<int, 2> targetScoreType{};
    int returnedScoreType = 0;
    int returned2ScoreType = 0;
};

extern std::vector<std::array<ScoreBlock, kScoreVariations>> g_scoreBlocks;
extern int32_t g_missionScore;
extern std::array<int32_t, 4> g_killTallies;  // A, B, C, D
extern int32_t g_missionGoalMet, g_missionGoalLost, g_missionGoalHeld;

void AddScore(ScoreCounter& c);
void SetupScorePair(bool friendly, ScoreCounter& a, ScoreCounter& b, int type, int value, int limit);
void UpdateGoalFlags(const ScoreCounter& c);

// Builds the table for the groups of `variation` (0..7).
void ResetScenarioScores(const std::vector<ScoreGroupSetup>& groups, int variation);
// The block of a group (by id, else parentId, below the group count); null otherwise.
ScoreBlock* ScoreBlockOf(const AIGroup* group);

void ScoreLost(const AIGroup* group, const PilotData* pilot);
void ScoreReturned(const AIGroup* group, const PilotData* pilot);
void ScoreReturned2(const AIGroup* group, const PilotData* pilot);
void ScoreDamage(int16_t condition, const AIGroup* group);
// Bumps the waypoint reached, when it is one of the plan's (and one of the 16 counters).
void ScoreWaypoint(const AIGroup* group, const PilotData* pilot);
void TallyKill(int code);

// Settles the table at the end of the flight; normalEnd as the flight decides it.
void FinishScenarioScores(bool normalEnd);
