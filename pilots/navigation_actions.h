// Actions of the computer pilots that fly them from place to place: engines, flaps, the
// approach and the landing circuit of the destination airfield, the return point, formation
// stations, putting down off field, bombs away and the course reports to the player's
// flight. Positions in world units, speeds in 1/64 m/s (the speed hold's unit), angles in
// tenths of a degree.
#pragma once

#include <cstdint>

#include "sim/model/aircraft_table.h"

struct AIGroup;

// Speeds of a type the programs fly by: the reference speed (about the stall speed: the
// circuit and the approach are flown at multiples of it) and the fast speed (a dash).
int32_t TypeReferenceSpeed(int type);
int32_t TypeFastSpeed(int type);

// Tells the player's flight where a flight split from it is heading: when the group's
// parent is the player's own group, the course report of the pilot's goal.
void ReportCourseToPlayer(AIGroup* group, PilotData& pilot);

void StartEnginesAction(Aircraft& a);                                 // action 1
void SetFlapsAction(Aircraft& a);                                     // action 4
void ApproachAction(Aircraft& a, PilotData& p, AIGroup* group);      // actions 15, 52
void LandingCircuitAction(Aircraft& a, PilotData& p, AIGroup* group);  // action 16
void ParachuteAction(Aircraft& a);                                    // action 18
void ReturnPointAction(Aircraft& a, PilotData& p, AIGroup* group);   // action 20
void BombsAwayAction(Aircraft& a);                                    // action 21
// A pilot giving up: his stores count as dropped and none are aboard (nothing falls).
void JettisonStores(Aircraft& a);
void FormationAction(AIGroup* group);                                 // action 25
void PutDownAction(Aircraft& a, PilotData& p);                        // action 53
void HeadForFieldAction(Aircraft& a, PilotData& p);                   // action 54
void FastSpeedAction(Aircraft& a);                                    // action 55

// Conditions of the pilot about his bombs, hits and return point (numbers 16, 18 and 24 of
// the instruction set); false for any other number.
bool TestNavigationCondition(Aircraft& a, PilotData& p, AIGroup* group, int n);
