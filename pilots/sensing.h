// How a computer pilot sees other aircraft and picks, shares and drops targets: the scan of
// nearby aircraft into the shared scan list, the counts of friends and foes around a
// flight, the line-of-fire test, the check for an attacker on the pilot's tail, the choice
// of a target in front of the nose, the pairing of attackers into a lead and wingmen, the
// escort station beside another aircraft, and the player's order to a flight to engage.
//
// Units: positions in world units (2 feet), detection ranges in world units, distances the
// pilots compare in yards (DistanceTo3D), angles in tenths of a degree. Every operation
// works for the aircraft passed (the current aircraft) and its pilot.
#pragma once

#include <array>
#include <cstdint>

#include "sim/model/aircraft_table.h"

struct AIGroup;

// Visibility ranges in world units: a near and a far pair, each with one value for small
// and one for large aircraft. A mission start sets them; ResetVisibilityRanges gives the
// defaults (5000 near, 17600 far).
struct VisibilityRanges {
    int32_t nearSmall = 5000, nearLarge = 5000;
    int32_t farSmall = 17600, farLarge = 17600;
};
void SetVisibilityRanges(const VisibilityRanges& ranges);
void ResetVisibilityRanges();
const VisibilityRanges& GetVisibilityRanges();

// Size class of a type: 1 (large) for multi-crew types, else 0 (small).
int SizeClass(int type);

// The shared scan list: slot numbers of the last scan, the first entry the one to look at.
constexpr int kScanListRoom = 84;
constexpr int kHostileScanLimit = 19;
extern std::array<uint8_t, kScanListRoom> g_scanList;
extern uint8_t g_scanCount;
// Per slot: how many friendly computer pilots target it (CountAttackers).
extern std::array<uint8_t, kAircraftSlots> g_attackerCount;

// Detection range (world units) of the pilot for an aircraft of the size class, with the
// caller's range `r`; -1 when the pilot sees nothing (attentiveness 0 and not alerted).
int32_t DetectionRange(const PilotData& p, int sizeClass, int32_t r);

// Fills the scan list with friendly aircraft (same country, carrying bombs, or the player's)
// or with enemies in sight (at most 19, filtered by the flight's role). True when any.
bool ScanForAircraft(const Aircraft& a, const PilotData& p, bool hostile, int32_t range);
// Counts enemies and friends (the aircraft itself included) in sight into the pilot's
// group's enemiesNear and friendsNear. A coward counts bombers as enemies and low aircraft
// too.
void CountNearby(const Aircraft& a, const PilotData& p, int32_t range, bool coward);
// True when no friendly aircraft is in the line of fire of the aircraft's guns.
bool ClearLineOfFire(const Aircraft& a);
// Counts per slot the friendly computer pilots (of the aircraft's country, the aircraft
// itself left out) that target an enemy in that slot.
void CountAttackers(const Aircraft& a);
// The enemy aircraft a flight goes after, -1 none. `reported`: its side's headquarters
// report every enemy aircraft in the air over the side's own ground (the nearest site is of
// the flight's country) within `reach` (world units) of the flight's leader `a`; otherwise
// the flight finds only those it sees, within `reach` and the range its attentiveness
// gives (DetectionRange): a flight keeping a keen look-out sees a fighter at 16 km. The
// kind the flight's intercept preference names comes first, then the nearest. Bandits
// within the reach of the fight (ScanForAircraft with profile value 73) are left to it.
int FindInterceptTarget(const Aircraft& a, const PilotData& p, int32_t reach, bool reported);
// True (and the attacker becomes the target) when the pilot notices an enemy on his tail.
bool CheckAttacked(Aircraft& a, PilotData& p);
// The same, but the attacker does not become the target: a bomber that evades him keeps to
// its station and leaves the fight to the gunners and the escort.
bool NoticeAttacker(Aircraft& a, PilotData& p);
// Keeps or changes the pilot's target for the least crowded enemy in front of the nose.
void PickTargetInView(Aircraft& a, PilotData& p);

// Attack pairing. mode 0: just take the target; 1: join or lead an attack on it; 2: as 1,
// and a lead that is attacked by its own target hands the lead on. Returns the target.
int SetTarget(PilotData& p, int slot, int mode);
// Drops the target; returns the slot of the pilot that took over the lead (a lead), the
// former lead (a wingman) or -1.
int ReleaseTarget(PilotData& p, int slot);
// Flies with the lead in `lead` (-1: the first pilot leading an attack on the target; none:
// leads the attack itself). Returns the pilot's partner.
int JoinAttack(int lead, PilotData& p, int target);
// Leads the attack on the target; every other friendly pilot on it joins. Returns how many.
int LeadAttack(PilotData& p, int target);
// Flies the wingman's station of an attack (goal and speed), or breaks off to lead.
void WingmanStation(PilotData& p, Aircraft& a);
// Goal and speed for the escort station beside aircraft `target`; false when it cannot be
// reached. With keepSide false the side alternates, else the nearer side is kept.
bool EscortPoint(Aircraft& a, PilotData& p, int target, bool keepSide);
// The player's order: the computer wingmen of flight `groupId` take on the enemies that
// attack the player's aircraft `current`.
void OrderGroupToEngage(Aircraft& current, int groupId);
// A random member slot of the flight of the aircraft in `slot`; -1 without one.
int RandomGroupMember(int slot);
