// The few facts of the aircraft types that the mission code reads, from the aircraft
// type catalogue.
#pragma once

#include <cstdint>
#include <string>

// The capability word of a type (0 for types outside 0..61 or without a catalogue).
uint32_t MissionPlaneCapabilities(int type);
// The `handling` word of the type's flight-data record (0 when it has none).
int32_t MissionPlaneHandling(int type);
// `defaultStores` of the type's flight-data record (0 when it has none).
int32_t MissionPlaneDefaultStores(int type);
// `stallSpeed` of the type's flight-data record (0 when it has none).
int32_t MissionPlaneStallSpeed(int type);
// The display name of a type 0..61 ("" when unknown).
std::string MissionPlaneTypeName(int type);

// The rules of a type that the mission set-up, the briefing and the editor share. Random
// types are -1 fighter, -2 dive bomber, -3 level bomber, -4 vehicle.
//
// A ground vehicle (capability 0x20): no altitude, speeds in miles per hour.
bool IsVehicleType(int type);
// The highest altitude in feet: 0 for vehicles, 10000 for the Great War's aircraft, 50000
// for jets, 40000 for every other aircraft and the random aircraft types.
int GetTypeCeiling(int type);
// The top speed in display units (knots, miles per hour for vehicles); 55 for the random
// vehicle, 500 for the other random types.
int GetTypeMaxSpeed(int type);
// The most bombs a plane of the type carries (its default stores): 0 for the transport
// (type 21), 12, 8 and 2 for the random level bomber, dive bomber and fighter.
int GetTypeMaxBombs(int type);
// Whether the type may carry the torpedo instead of bombs.
bool CanCarryTorpedo(int type);

// Speeds: the stored speed word against the display units. A displayed value stored and
// shown again is the same value, however often it goes round.
int SpeedToDisplay(int32_t stored, bool vehicle);
int32_t DisplayToSpeed(int display, bool vehicle);

// Attack kinds of an initial point.
enum AttackKind : int {
    kAttackLevelBomb = 0,
    kAttackDiveBomb = 1,
    kAttackStrafe = 2,
    kAttackParatroopers = 3,
    kAttackResupply = 4,
};
// Whether a group of the type with the bombs (-1 a torpedo) and the plan's group bits
// (cargo 0x2, paratroopers 0x4) can fly the attack kind.
bool CanFlyAttack(int type, int32_t bombs, int32_t groupBits, int kind);
