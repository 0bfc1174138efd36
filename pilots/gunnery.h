// The computer pilots' gunnery: where the guns must point to hit a target (the lead the
// bullets' time of flight and the target's turn ask for), when a burst is worth its rounds
// (range, the aim against the target's size, the angle off his tail, the closing speed,
// the guns' convergence and the rounds left, each as the pilot's skill and heart allow),
// and the trigger, watched every tick between the pilot's program runs.
#pragma once

#include <cstdint>

#include "sim/model/aircraft_table.h"

// The gun solution against a target, as the aircraft flies now.
struct GunSolution {
    int32_t leadX = 0, leadY = 0, leadZ = 0;  // where the bullets meet him (world units)
    int32_t range = 0;                        // yards to him
    int32_t error = 0;                        // the gun line off the lead point (tenths)
    int32_t cone = 0;                         // the error a burst allows at this range (tenths)
    int32_t reach = 0;                        // the range a burst opens at (yards)
    int32_t angleOff = 0;                     // his path off the line of sight (tenths, 0: flying away)
    int32_t closing = 0;                      // closing speed (m/s, negative: he draws away)
    bool holds = false;                       // a burst now is worth its rounds
};

// The solution of the aircraft's fixed guns against `t` for pilot `p`.
GunSolution SolveGuns(const Aircraft& a, const PilotData& p, const Aircraft& t);

// The pilot takes aim at his target until his next program run (the gun attack, the firing
// decision); ClearToFire (the firing decision, once the line of fire is clear) also clears
// him to fire until then whenever the solution holds.
void TakeAim(Aircraft& a, PilotData& p);
void ClearToFire(Aircraft& a, PilotData& p);
// The pilot holds his nose on the lead point, the goal moved onto it every tick until his
// next run (the pursuit in close on the target's tail).
void TrackLead(Aircraft& a, PilotData& p);
// The trigger, every tick: a burst when the pilot is cleared to fire and the solution
// holds. True when a burst started.
bool GunneryTick(Aircraft& a, PilotData& p);
