// The program checker: reads the compiled driver program and maneuver programs against the
// instruction set the interpreters run, and reports what would misbehave at run time
// (conditions, actions and variables that do not exist or do nothing where they are used,
// targets outside their driver or into gaps, calls of undefined drivers, loops that never
// end a run, instructions the pilot interpreter does not execute, profile values that the
// instruction cannot use). The game does not need it to run; the tests run it over the
// authored driver files, and a developer runs it after editing them.
#pragma once

#include <string>
#include <vector>

// Drivers the program itself starts or calls by number: members, groups, the waypoint
// action and its six targets, the maneuver fall-back, the three damage reactions and the
// program of a crewman who jumped.
inline constexpr int kMemberRootDrivers[] = {0, 6, 31, 44, 62, 23, 30, 69, 45, 70};
inline constexpr int kGroupRootDrivers[] = {4, 24, 32, 42, 40};
// Group drivers the player's squad orders start on the part of a flight they send (LAND,
// ATTACK, ESCORT): run when a script has them, not required of one.
inline constexpr int kSquadOrderDrivers[] = {35, 54, 64};
inline constexpr int kWaypointActionDriver = 40;
inline constexpr int kWaypointTargetDrivers[] = {41, 46, 48, 50, 52, 53};

// One finding, formatted "file:line: text".
std::vector<std::string> CheckDriverPrograms();
