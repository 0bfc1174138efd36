// The conditions and actions of the driver instruction set that sense other aircraft,
// choose and attack targets, aim and fire the guns, and fly the patterns and maneuvers of a
// fight. driver_actions.cpp dispatches these numbers here.
#pragma once

#include <cstdint>

#include "sim/model/aircraft_table.h"

struct AIGroup;

// Pilot conditions 1, 7-15, 17, 19-23, 25-33 and 38.
bool TestAttackCondition(Aircraft& a, PilotData& p, AIGroup* group, int n);
// Group conditions 9, 10, 14-16, 18, 21, 23, 25 and 26 against the profile value v.
bool TestAttackGroupCondition(Aircraft& a, PilotData& p, AIGroup* group, int n, int32_t v);
// Actions 7-12, 23, 35, 37, 38, 40-42, 45-49, 51, 56, 57, 64 and 70.
void DoAttackAction(Aircraft& a, PilotData& p, AIGroup* group, int n);

// The gun attack (action 11): the goal on or ahead of the target, the trigger on a rough aim.
void GunAttack(Aircraft& a, PilotData& p);

// The mission's gun-range option (0 normal): widens the firing cone of the pilots.
extern int32_t g_gunRangeOption;

// Ticks a computer pilot's burst of gunfire lasts.
constexpr int32_t kGunBurstTicks = 30;
// Starts a burst of the aircraft's guns (it fires until now + the burst length).
void StartGunBurst(Aircraft& a);

// The pattern table of actions 7 and 8: row 0 circles the start point, row 1 the current
// waypoint (x, y, z in world units).
struct PatternPoint {
    int32_t x, y, z;
};
struct PatternRow {
    int kind;   // 0: about the pilot's start point, 2: about the current waypoint
    int count;  // points in use
    PatternPoint points[13];
};
extern const PatternRow kPatternTable[2];
