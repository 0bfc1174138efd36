// The mission's groups in a flight: the computer groups made from the plans of the current
// variation at the flight's start (or later, when a group's start waits for a time or for
// the player to come near), the score table built from the same plans, and the placing of
// a group's aircraft in the air.
//
// Everything reads the mission of the coming flight through g_pMission / g_pMissionCore.
// Mission positions are world units; altitudes are world units (2 feet) and become 1/128 m
// (x 78) for the flight; speeds are already 1/64 m/s.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "pilots/scenario_scores.h"

struct ScenarioDrivers {
    int group = 4;
    int member = 0;
    int playerMember = 44;
};
// The programs of a group by its type's capability word and the mission group's kind.
ScenarioDrivers ChooseScenarioDrivers(uint32_t capabilities, int groupKind, bool playerGroup);

// The score set-up of every mission group for a variation (side against the player's group,
// waypoint and target score types, the returned and lost pairs).
std::vector<ScoreGroupSetup> ScoreSetupOf(const MissionCore& core, int variation);

// What CreateAIGroup needs to make a mission group's flight from its plan. `waypoints`
// receives up to 16 waypoints in flight units; the returned record points at it.
AIGroupSpec ScenarioGroupSpec(const MissionCore& core, int group, int variation,
                              GroupWaypoint (&waypoints)[kMaxGroupWaypoints]);

// The heading from the plan's first waypoint to its second (0 with fewer than 2 waypoints).
int16_t FirstLegHeading(const GroupPlan& plan);
// Marks the aircraft as starting in the air at the plan's first waypoint: restart position,
// altitude (world units) and heading; the start speed is the waypoint's speed word.
void PlaceAtFirstWaypoint(Aircraft& a, const GroupPlan& plan);

// Score table, start timers, and the groups that start at once. Nothing without a mission.
void ResetScenarioGroups();
// The group of mission group i, made now (its aircraft in free slots) and linked into the
// group list: the scenario's drone maker (CreateScenarioDrone). Null when the plan has no
// aircraft, the slots run out or there is no mission.
AIGroup* CreateScenarioGroup(int groupIndex);

// Gear up, every engine running, full throttle, and the member's place in its group's
// formation added to its restart position (for an aircraft that starts in flight).
void PrepareStartInFlight(Aircraft& a);
// Puts the aircraft at its restart position in level flight at `speed` and lets it settle
// for five steps of 10 ticks; the step ticks end at now.
void PlaceInFlight(Aircraft& a, int32_t speed, uint32_t now);
// The start speed of an aircraft placed in flight: its pilot's first waypoint speed, else
// halfway between its type's stall and top speeds.
int32_t StartSpeedOf(const Aircraft& a);

// The groups that wait for their start: a group whose start time has come starts when the
// player is near enough its trigger point (else the test repeats 600 ticks later). Calls
// `activate` with the index of each group that starts.
void StepOtherAircraft(uint32_t now, const Aircraft& own,
                        const std::function<void(int groupIndex, uint32_t now)>& activate);
// Makes a waiting group's aircraft now and puts those that start in flight into the air.
// Returns the slots that became used.
std::vector<int> ActivateMissionGroup(int groupIndex, uint32_t now);
