// The objectives a flight of a group is scored on, read from the group's plan: one rule for
// the score table of the flight, its debriefing and the editor's list of a mission's
// objectives, so that what the maker is shown is what the player is scored and told.
// Priorities: 0 incidental, 1 secondary objective, 2 primary objective.
#pragma once

#include <cstdint>
#include <string>

class CMission;
struct GroupPlan;

// The waypoints of a plan that have score records: the first 16.
inline constexpr int kScoredWaypoints = 16;

// The target (0 primary, 1 secondary) that reaching a waypoint of this action and second
// parameter scores: only an attack waypoint leads to one, to the secondary target when its
// parameter is 1; -1 for every other action.
int ScoredTargetOf(int32_t action, int32_t arg);

// The first scored waypoint whose attack leads to target t; -1 when none does: the target is
// then no objective, whatever its priority.
int TargetApproach(const GroupPlan& plan, int target);

// Whether waypoint w is a waypoint objective: neither the first nor the last of the plan,
// and one of the scored waypoints.
bool IsScoredWaypoint(const GroupPlan& plan, int w);

// The priorities of the group's survival (header word 17) and of its landing at base
// (header word 18, which the last waypoint's priority sets in the editor).
int32_t SurvivalPriority(const GroupPlan& plan);
int32_t LandingPriority(const GroupPlan& plan);

// The name an objective gives a target of a group in a variation: its own name, else
// "Region" for an area target, else the name of its object's type.
std::string ObjectiveTargetName(const CMission& mission, int group, int variation, int target);
