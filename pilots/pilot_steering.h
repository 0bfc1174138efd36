// Steering and geometry of the computer pilots, and the per-tick update of one computer
// pilot. Positions in world units (2 feet), altitudes of the goal in world units, distances
// in yards (64-bit products: no overflow at any distance the world holds), angles in tenths
// of a degree; heading 0 flies towards +x, 900 towards +y
// (the flight model's convention).
#pragma once

#include <cstdint>

#include "sim/model/aircraft_table.h"

// World units (2 feet) to yards.
constexpr int32_t WorldToYards(int64_t units) { return static_cast<int32_t>(units * 2 / 3); }

int32_t DistanceTo3D(const Aircraft& a, int32_t x, int32_t y, int32_t z);
int32_t DistanceTo2D(const Aircraft& a, int32_t x, int32_t y);
// Heading from the aircraft to a point (0..3599).
int16_t HeadingTo(int32_t dx, int32_t dy);
// Fills goalDistance, relBearing and goalElevation of the pilot from its goal point.
void GoalGeometry(const Aircraft& a, PilotData& p);
// Points the aircraft at the pilot's goal: heading hold on the goal heading, pitch to the
// goal altitude. Does nothing for the player's own aircraft.
void Steer(Aircraft& a, PilotData& p);
// The path angle (tenths of a degree) a climb holds at the aircraft's indicated airspeed
// without losing it: none at the type's climb speed (7/5 of its stall speed), a degree more
// for each 1 m/s above it, up to 20 degrees; below it the nose goes down (at most 3 degrees).
int32_t ClimbPathForSpeed(const Aircraft& a);
// The angle of a dive (tenths of a degree below the horizon, negative) along which a bomb
// let go now at the aircraft's speed falls onto the ground (z 0) at the goal's x and y.
// False when that point is out of reach at that speed or is where the aircraft is; a point
// straight below gives -900.
bool DiveAngle(const Aircraft& a, const PilotData& p, int16_t* angle);

// Specific energy of an aircraft: (speed in m/s)^2 / 2 plus altitude x 627 / 8192.
int32_t SpecificEnergy(const Aircraft& a);
// With a target: the pilot's ownEnergy, targetEnergy and energyGap (percent of the own).
void EnergyCompare(const Aircraft& a, PilotData& p);
// Moves the goal 300 units ahead of the target along its heading and pitch.
void LeadPoint(const Aircraft& a, PilotData& p);
// Moves the goal (holding the target's position) to where the target will be when the
// aircraft (or, in gun mode, its bullets) gets there. True in gun mode within a second of
// flight: a firing solution.
bool LeadPursuit(const Aircraft& a, PilotData& p, bool gunMode);
// The autopilot's steering towards the pilot's goal point: the bank turn to roll through
// and the angle of the goal off the nose (the pitch error). False when the autopilot should
// hold the heading instead (goal too far, too close, or no room to pull through).
bool SteerToGoalPoint(Aircraft& a, int32_t* bankTurn, int32_t* offNose);

// The height (m) a diving aircraft loses pulling out: the wings rolled level by the ailerons
// and the slip of the bank (a pull on its back would steepen the dive), the pull built up at
// the stick's pace to what the elevator and the wing give at the speed, and the arc flown
// out to level flight. 0 when it is not diving (sinking slower than 10 m/s or along a path
// shallower than 6 degrees).
double PullOutHeight(const Aircraft& a);
// A computer pilot's watch on the ground under him, every tick: with the ground closer than
// PullOutHeight and a margin (half his altitude floor's height, 10 to 50 m) he levels the
// wings and pulls up, over whatever his program steers, until his sink is stopped; then the
// program's own modes and targets are his again. Not on the ground, nor in a landing
// circuit (no altitude floor), nor in a dive bomber's dive (his program's). He watches his
// airframe too: diving past nine tenths of his type's dive limit he closes the throttle and
// pulls out the same way (a dive bomber only closes the throttle). True while he pulls out.
bool WatchTheGround(Aircraft& a);

// The per-tick update of one computer pilot: runs its program when its time has come and
// keeps it steering towards its goal; the ground is watched (WatchTheGround). Returns false
// when the aircraft is not (or no longer) flown by a computer pilot.
bool UpdateComputerPilot(Aircraft& a, uint32_t now);
