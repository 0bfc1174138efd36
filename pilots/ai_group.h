// Computer groups: one AIGroup per flight of computer aircraft, holding its own PilotData
// for the group's program and a list of member pilots (the per-slot records). Groups are
// created at flight start, split and rejoined on request, and freed when their last member
// leaves or the flight ends.
#pragma once

#include <cstdint>
#include <string>

#include "sim/model/aircraft_table.h"

// Group signal bits.
enum : uint16_t {
    kGroupFormedUp = 0x1,
    kGroupEngage = 0x2,
    kGroupSplitRequest = 0x80,
    kGroupRejoinRequest = 0x100,
    kGroupLand = 0x200,
    kGroupReleaseBombs = 0x800,
    kGroupAlerted = 0x2000,
};

// Pilot signal bits the machine itself reads.
enum : uint32_t {
    kPilotComputer = 0x2,
    kPilotInFormation = 0x4,
    kPilotStopScanning = 0x100,
    // The pilot is in a dive bomber's dive (set by action 51, cleared by the program once
    // the dive is over): the dive and its pull-out are his program's.
    kPilotDiveBombing = 0x1000,
    kPilotWithdrawing = 0x8000,
    // The aircraft burns and its crew is getting out (set by the pilot update, once): the
    // pilot flies his own way even when he led the flight.
    kPilotOnFire = 0x20000,
    // The pilot flies an attack run of his own (a torpedo run): no formation station for him,
    // the leader's goal stays his own (set and cleared by the programs).
    kPilotOwnRun = 0x80000,
    // The pilot evades an attacker (set and cleared by the bombers' program): the steering
    // jinks as a withdrawing pilot's does while someone is on his tail.
    kPilotEvading = 0x100000,
    // The transport's load is out (set by the drop, action 65): one drop a pilot.
    kPilotDropped = 0x200000,
};

// Attack kinds of an attack waypoint (the group's escortStyle while it flies to it) that
// transports fly: a paratroop drop and a supply drop.
enum : int32_t { kAttackParatroops = 3, kAttackResupply = 4 };

constexpr uint16_t kRootGroup = 0xffff;

// A waypoint of the group's plan in world units (x, y) and 1/128 m (altitude).
struct GroupWaypoint {
    int32_t x = 0, y = 0, altitude = 0;
    int32_t speed = 0;   // 1/64 m/s, 0: no speed hold
    int32_t action = 0;  // waypoint action type
    int32_t mode = 0;
    int32_t arg = 0;
};
constexpr int kMaxGroupWaypoints = 16;
constexpr int kTargetLineWords = 10;

struct AIGroup {
    int16_t state = 0;  // bit 0: the program runs
    uint16_t signals = 0;
    int16_t formation = 0;
    uint16_t id = 0;
    int16_t splitCount = 0;
    uint16_t parentId = kRootGroup;
    int16_t role = 0;
    int16_t splitType = 0;
    int32_t splitReason = 0;
    int32_t splitDriver = 0;
    int32_t splitArg = 0;
    PilotData* pilot = nullptr;    // the group's own record (owned)
    PilotData* members = nullptr;  // first member
    Aircraft* leader = nullptr;    // the leader's aircraft
    int32_t size = 0;
    AIGroup* next = nullptr;          // g_aiGroups
    AIGroup* nextScenario = nullptr;  // g_scenarioGroups
    int32_t lastWaypoint = 0;  // waypoint count - 1
    GroupWaypoint waypoints[kMaxGroupWaypoints] = {};
    int32_t escortGroupId = 0;
    int16_t enemiesNear = 0, friendsNear = 0;
    int32_t groupIndex = 0;
    int32_t timer = 0, timer2 = 0;
    int16_t morale = 0;
    int16_t attentiveness = 0, baseAttentiveness = 0;
    int32_t waypointAction = 0;
    int32_t escortStyle = 0;
    int32_t planFuel = 100;   // fuel percent of the plan (0: no dead-stick reaction)
    char flightName[4] = {};  // three characters and the terminator
    // The player's squad orders: the order state (4 engaging on his order), the state a
    // FORM order takes back, when the last order came, its target kind (4 any, 2 bombers,
    // 3 fighters), the order (0..8, -1 none) and whom to escort (a slot 1..80, or 100 + a
    // group number; -1 none).
    int16_t orderState = 0;
    int16_t savedOrderState = 0;
    uint32_t orderTick = 0;
    int16_t orderTargetKind = 0;
    int16_t lastOrder = -1;
    int32_t orderEscort = -1;
    // The plan's primary (0) and secondary (1) target lines as the mission holds them: word
    // 1 the target object id (0: none), word 4 a return point is set, words 6, 7, 8 its
    // point (world units), word 5 the score type.
    int32_t targetLines[2][kTargetLineWords] = {};
    // The enemy aircraft the flight goes after: reported to it or seen by it (group
    // conditions 33 and 34), flown at by action 63; -1 none.
    int16_t vectorSlot = -1;
};

extern AIGroup* g_aiGroups;
extern AIGroup* g_scenarioGroups;

constexpr int kStoresAsLoaded = -1000;

// What a new group is made of (the mission plan's fields the group uses).
struct AIGroupSpec {
    int groupIndex = 0;
    int groupDriver = 4;
    int memberDriver = 0;
    int size = 1;
    int country = 1;
    int skill = 1;
    int morale = 2;
    int attentiveness = 2;
    int missionValue = 0;
    int formation = 0;
    int planeType = 0;
    int waypointCount = 1;  // at most 16
    const GroupWaypoint* waypoints = nullptr;
    int32_t startX = 0, startY = 0;  // where the members are placed (world units)
    int32_t startAltitude = 0;       // 1/128 m; 0: on the ground
    int32_t startSpeed = 0;          // 1/64 m/s when starting in the air
    int16_t startHeading = 0;
    int fuelPercent = 100;
    const char* groupCode = nullptr;     // the mission's flight name, null: none
    const char* const* callSigns = nullptr;  // per member, null entries: none
    int homeField = 0, destField = 0;        // airfield placements (destination 0: home)
    const int32_t (*targetLines)[kTargetLineWords] = nullptr;  // two lines, null: none
    // The plan's stores: bombs aboard each member (below 0: one torpedo); kStoresAsLoaded
    // keeps the type's own load.
    int bombs = kStoresAsLoaded;
    // The player flies member playerIndex (-1: none) in his own aircraft (slot 0) with
    // playerMemberDriver; pair flag 2 with the player leading swaps the first two places.
    int playerIndex = -1;
    int playerPairFlag = 0;
    int playerMemberDriver = 44;
};

// Creates the group and its members' aircraft in free slots (PlaceMember), each announced as
// a player record (crew_escape.h); a member too far from the player is left out. Null when
// the size is 0, every member is too far away, an allocation fails or the slots run out
// (nothing half-made stays: members already placed are switched off and their records
// cleared; the player's own aircraft stays as it was).
AIGroup* CreateAIGroup(const AIGroupSpec& spec);

// The flight name: the mission's group code (cut to 3 characters) or "%c%02d" (country
// letter, index + 1). Member call signs: the mission's, blank-padded / cut to 5
// characters, or "%3s_%1d" for members 0..8 and "%3s%2d" from member 9 on.
std::string FlightName(int groupIndex, int country, const char* groupCode);
std::string MemberCallSign(const std::string& flightName, int member, const char* missionSign);
// "%c-lander %s", cut to `capacity` - 1 characters.
std::string MemberHandle(int country, const char* callSign, size_t capacity = 32);

// Placing a member's aircraft in the world, once it is made at the group's start point. An
// aircraft more than kMemberFarOff units from the player's aircraft in x or y is switched
// off (flag word 0) and false returned. Otherwise, with s = 4 x its size (1 x its size when
// the group starts side by side), n = aircraft in use in lower slots within 8s in x and y:
// the point becomes the pilot's startX, startY; with n > 0 (or side by side) the aircraft
// moves n x s back along its heading, side by side also s to the left for even n and to the
// right for odd n. Aircraft and pilot are linked both ways.
constexpr int64_t kMemberFarOff = 1000000;
bool PlaceMember(Aircraft& a, PilotData& p, bool sideBySide);
// A group starts side by side on the ground at a home field with airfield flag bit 0.
bool StartsSideBySide(const AIGroupSpec& spec);
// The spacing s above.
int32_t MemberSpacing(const Aircraft& a, bool sideBySide);

// Nerve (health below which the pilot ditches) by skill and morale; morale 3 draws 0 or 1.
int16_t PilotNerve(int skill, int morale);

// Unlinks the pilot record from its group (RemovePilotFromGroup); an empty group is freed.
void RemoveGroupMember(AIGroup* group, PilotData* pilot);
void MoveGroupMemberToEnd(AIGroup* group, PilotData* pilot);
void FreeAIGroup(AIGroup* group);
void FreeAllAIGroups();
// Split types 0..3; see the group walk. Returns the new group (null when none was made).
AIGroup* SplitAIGroup(AIGroup* group, int driver, int type);
// Returns the group that follows in g_aiGroups (the group itself when it has no root).
AIGroup* RejoinAIGroup(AIGroup* group);

// The per-tick walk of the groups: splits and rejoins on request, then runs the group
// programs whose time has come. Called once a tick by the simulation step.
void StepAIGroups(uint32_t now);
