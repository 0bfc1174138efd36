// The two scales of world coordinates.
//
// The world database, the terrain library and everything placed in them count in fine
// units: sixteen fine units make one flight unit. The flight simulation and the missions
// count in flight units (78/128 m, about two feet). Every coordinate that crosses from one
// side to the other goes through the two converters below; a value is declared with the
// name of its scale so that it is plain where a conversion belongs.
#pragma once

#include <cstdint>

// World database and terrain coordinates (1/16 of a flight unit).
using FineUnits = int32_t;
// Flight and mission coordinates (78/128 m).
using FlightUnits = int32_t;

// log2 of the fine units in one flight unit.
inline constexpr int kFineUnitShift = 4;

// Fine to flight units: arithmetic shift right, as the flight code does (rounds toward
// minus infinity).
constexpr FlightUnits FineToFlightUnits(FineUnits v) { return v >> kFineUnitShift; }
// Flight to fine units; wraps as a 32-bit product would.
constexpr FineUnits FlightToFineUnits(FlightUnits v) {
    return static_cast<FineUnits>(static_cast<uint32_t>(v) << kFineUnitShift);
}
