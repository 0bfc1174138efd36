/*
 * Updates the aircraft in slots 1 and up, skipping empty slots, then steps the AI groups with the
 * same time.
 */
#include "testsupport/computer_pilots.h"

#include "pilots/ai_group.h"
#include "pilots/pilot_steering.h"
#include "sim/model/aircraft_table.h"

namespace testsupport {

void UpdateComputerPilots(uint32_t now) {
    for (int slot = 1; slot < g_numAircraft && slot < kAircraftSlots; ++slot)
        if (g_aircraft[slot]) UpdateComputerPilot(*g_aircraft[slot], now);
    StepAIGroups(now);
}

}  // namespace testsupport
