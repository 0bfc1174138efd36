// The program checker: reads the compiled driver program and maneuver programs against the
// instruction set the interpreters run, and reports what would misbehave at run time
// (conditions, actions and variables that do not exist or do nothing where they are used,
// targets outside their driver or into gaps, calls of undefined drivers, loops that never
// end a run, instructions the pilot interpreter does not execute, profile values that the
// instruction cannot use). LoadDriverPrograms runs it on every load: a program with any
// finding is refused, as one that cannot be read is; tools/drivercheck lists every finding.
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
// Member drivers the program starts when a script has them, not required of one: the crew
// of a burning aircraft gets out (without it the pilot ditches).
inline constexpr int kOptionalMemberDrivers[] = {71};
inline constexpr int kWaypointActionDriver = 40;
inline constexpr int kWaypointTargetDrivers[] = {41, 46, 48, 50, 52, 53};

// One finding, formatted "file:line: text".
std::vector<std::string> CheckDriverPrograms();

// Loads the computer pilots' programs from the support directory as the game and the tools
// that fly need them: "rdrivers.txt" (with "formatn.txt"), "profxref.txt" and what it names,
// then the checker. Any load failure or finding refuses the programs: false, with
// g_StartupStatus 2, message 5477 and DriverLoadError() naming the file, the line and what is
// wrong (the first few findings and their count); the tables are then left empty.
bool LoadDriverPrograms();
