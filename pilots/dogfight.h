// The pursuit of a fighter in a dogfight (action 70, the turn fighter's maneuver): the
// approach as the gun attack flies it; in close, the point that brings the fighter onto the
// enemy's tail, by where the enemy is, how he turns and how fast each of them flies.
#pragma once

#include "sim/model/aircraft_table.h"

// Steers the pilot's aircraft for its target (the goal, the autopilot's steering to it, the
// throttle) and takes aim; with no enemy target it does nothing.
void DogfightPursuit(Aircraft& a, PilotData& p);
