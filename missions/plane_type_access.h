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
