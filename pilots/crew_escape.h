// A computer pilot abandons his aircraft: he says so, the aircraft's flight ends, the rest
// of the crew jumps (each crewman a new aircraft slot of his own, a bailed-out person with
// a parachute that may fail), the pilot becomes a person falling and leaves his flight.
// The in-flight command for bailing out uses the crew's escape too.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/model/aircraft_table.h"

struct AIGroup;

// The player record a computer aircraft or a jumping crewman is announced with (the player
// directory entry the in-flight stream sends after the bytes 'T', 0x22, 0x22).
struct PilotPlayerRecord {
    int16_t playerId = 0;  // slot + 1
    int32_t value1 = 0;    // slot + 1
    uint8_t country = 0;
    char cpid[6] = {};     // call sign; a crewman's station name, or the slot as "%05d"
    char handle[29] = {};  // "%c-lander %s"; a crewman's "chute %d %s"
    int32_t value2 = 1;    // group number + 1; 1 for a crewman
    char third[6] = {};    // the flight name; "chu" for a crewman
};

// The in-flight stream installs the writer of these records; without one nothing is sent.
using PilotPlayerRecordSink = std::function<void(const PilotPlayerRecord&)>;
void SetPilotPlayerRecordSink(PilotPlayerRecordSink sink);
void SendPilotPlayerRecord(const PilotPlayerRecord& record);
// The same for the re-creation of the player directory for `players` entries that comes
// before a flight's records.
using PlayerDirectoryResetSink = std::function<void(int players)>;
void SetPlayerDirectoryResetSink(PlayerDirectoryResetSink sink);
void SendPlayerDirectoryReset(int players);

// Action 5: the pilot bails out of the aircraft and leaves the group.
void BailOutAction(Aircraft& a, PilotData& p, AIGroup* group);

// Every crewman but the pilot may jump: a crewman stays with a chance of 25, 15, 10 or 5 in
// 100 by the pilot's skill 0..3, and a jumper's parachute fails with the same chance. Each
// jumper takes a free aircraft slot (none left: the rest stay aboard). Returns the number
// of crewmen who jumped. The current aircraft is the same afterwards.
int CrewBailOut(Aircraft& a, PilotData& p);

// Action 65, the drop of a transport over its target (the attack kinds 3, paratroopers, and
// 4, supplies, of the flight's waypoint): the load goes out under parachutes, a few figures
// while aircraft slots are left for the flights about it, and the drop is scored against the
// plan's targets. Once per pilot (signal kPilotDropped). True when it was on a target.
bool DropAction(Aircraft& a, PilotData& p, AIGroup* group);
