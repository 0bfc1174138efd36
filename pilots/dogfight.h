// The pursuit of a fighter in a dogfight (action 70, the turn fighter's maneuver): the
// approach as the gun attack flies it; in close, past the enemy after a pass, a point behind
// him that brings the fighter round onto his tail, and on his tail the nose on the lead point.
#pragma once

#include "sim/model/aircraft_table.h"

// Steers the pilot's aircraft for its target (the goal, the autopilot's steering to it, the
// throttle) and takes aim; with no enemy target it does nothing.
void DogfightPursuit(Aircraft& a, PilotData& p);
