// A small theater and a two-sided mission for flights run headless: two airfields, one of
// either side, some way apart; side A's groups (the player's first) and side B's groups
// start in the air over their own field and fly toward the other side's field.
#pragma once

#include <string>

class CMission;

namespace testsupport {

// The theater's object data file name inside a theater directory.
inline constexpr const char* kSmallTheaterFile = "small.odt";
// Distance between the two sides' start points (world units, along x).
inline constexpr int kTwoSidedGap = 40000;

// Writes the small theater into `dir`; returns the object data file's path.
std::string WriteSmallTheater(const std::string& dir);

// Fills `m` with the two-sided mission of `aircraft` aircraft in all (2..81, the player
// included): groups of four fighters, the player leading group 0 of side A; side B gets the
// odd one. Every group starts in flight and deactivates at its last waypoint.
void BuildTwoSidedMission(CMission& m, int aircraft);
// Builds the mission and saves it as a plain ".msn" file; returns the path ("" on failure).
std::string WriteTwoSidedMission(const std::string& dir, int aircraft);

}  // namespace testsupport
