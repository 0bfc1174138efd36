// The score table of an offline mission flight: a block of counters per mission group and
// variation. Bumps add the counter's points to the mission score; at the end of the flight
// what was not achieved is settled and the goal flags are derived.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/model/aircraft_table.h"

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
    int side = 0;            // the group's side (1..3)
    int kind = 0;            // word 5 of the group record (3: a flight of the player's)
    int escortedGroup = -1;  // word 3 of the group record: the group it escorts
    int planeType = 0;       // the plan's aircraft type
};

// What the end of the flight tells the settling of the table and the debriefing picture.
struct ScenarioEnd {
    int outcome = 14;             // how the player's flight ended (14 landed, 13 captured, ...)
    bool ownLanded = true;        // the flight step saw the own aircraft land
    bool flightModeBit20 = false; // bit 0x20 of the flight mode flags
    bool enemyGround = false;     // the flight code's enemy-ground flag
    bool bailedOutFlag = false;   // set by the in-flight bail-out command; cleared here
    int playerGroup = 0;          // the player's mission group
    std::array<int, 4> sideValues{};  // the mission's values for sides 1..3
    int ownType = 0;              // the own aircraft's type and condition
    int ownCondition = 84;
    int campaignTally = -1;       // the campaign's first state tally, -1 without a campaign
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

// The tallies of an aircraft's end, in the flight-end code's words: lost (TallyAircraftLost)
// for a reason other than 0 or 14; returned (TallyAircraftReturned), saved
// (TallyAircraftSaved, the second returned counter) and the damage brought home
// (TallyAircraftDamage) for 0 and 14. Nothing for a null group or pilot.
void ScoreLost(const AIGroup* group, const PilotData* pilot);
void ScoreReturned(const AIGroup* group, const PilotData* pilot);
void ScoreReturned2(const AIGroup* group, const PilotData* pilot);
// One count for each hit point the aircraft lost below 84 (none at 0 or below).
void ScoreDamage(int16_t condition, const AIGroup* group);
// Bumps the waypoint reached, when it is one of the plan's (and one of the 16 counters): the
// scoring hook of a reached waypoint (ScoreWaypointReached).
void ScoreWaypoint(const AIGroup* group, const PilotData* pilot);
void TallyKill(int code);

// Settles the table at the end of the flight (the crew roster of a campaign mission takes
// the group outcomes), derives the goal flags and chooses the debriefing picture, which it
// returns (0 none; also in g_debriefPicture).
int32_t FinishScenarioScores(ScenarioEnd& end);

// Scoring of bombs and targets: an impact within 500 units on both axes of the dropping
// group's primary point (else its secondary) counts for that target; a destroyed object
// counts for every group that has it as a target.
void ScoreBombImpact(int slot, int32_t x, int32_t y);
void ScoreTargetDestroyed(int32_t objectId);
// A transport of the group in `slot` drops its paratroopers or supplies at (x, y): over a
// target of its plan (as a bomb's impact is judged) that target is taken or supplied, its
// impact and its hit counted. False when the drop was wide of both targets.
bool ScoreDrop(int slot, int32_t x, int32_t y);

// The debriefing picture for the end of the flight (1..15; 0 none), picked at random among
// those whose condition holds.
int32_t ChooseDebriefPicture(ScenarioEnd& end);
extern int32_t g_debriefPicture;

// The gunnery skill (0..3) of the crew of the aircraft in `slot`: its pilot's; 0 (a novice
// crew) for an empty slot or an aircraft without a pilot.
int CrewSkillOfSlot(int slot);

// Routes the weapons' scoring hooks (and the mission's speech phrases, when the mission
// gives them) and the crews' skill here: the flight that owns the weapon hooks derives from
// this over its own.
template <class Base>
class WithPilotScoring : public Base {
public:
    void ScoreBombImpact(int slot, int32_t x, int32_t y) override { ::ScoreBombImpact(slot, x, y); }
    void ScoreTargetDestroyed(int32_t objectId) override { ::ScoreTargetDestroyed(objectId); }
    int CrewSkill(int slot) override { return CrewSkillOfSlot(slot); }
};
