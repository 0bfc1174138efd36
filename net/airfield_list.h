// The flight's airfield list: one entry per airfield of the theater a head-to-head match
// is flown in, built by the tower before the flight, and updated by the stream's airfield
// records (kind '4': an airfield taken by another country, or renamed). Each entry's name
// carries its owner's letter ("A:", "B:", "C:", "N:" for neutral) in front of at most 13
// characters of the airfield's name.
//
// The list is global (one flight at a time, UI thread only); it lives until the next match
// builds it again or it is cleared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kFlightAirfieldNameMax = 13;

struct FlightAirfield {
    int32_t x = 0, y = 0, z = 0;  // the airfield record's position
    int32_t number = 0;
    uint32_t flags = 0;           // the airfield's flag word
    int32_t country = 0;          // 0 neutral, 1..3
    int32_t updated = 0;          // 1 once an airfield record changed the entry
    std::string name;             // "A:Biggin Hill"
    bool operator==(const FlightAirfield&) const = default;
};

// "A:", "B:", "C:" for countries 1, 2, 3, "N:" for any other.
std::string FlightAirfieldPrefix(int32_t country);
// An entry as the tower makes it: the prefix and at most 13 characters of the name.
FlightAirfield MakeFlightAirfield(int32_t number, int32_t x, int32_t y, int32_t z, uint32_t flags, int32_t country,
                                  std::string_view name);

// The list replaced by these entries.
void SetFlightAirfields(std::vector<FlightAirfield> airfields);
void ClearFlightAirfields();
// Whether a list exists (built, even when the theater has no airfield).
bool HaveFlightAirfields();
const std::vector<FlightAirfield>& FlightAirfields();
// An airfield record: the airfield's entry takes the country and, for countries 0..3, its
// letter; a name that is not empty replaces the name behind the letter (at most 13
// characters). false while there is no list or no entry for that airfield.
bool UpdateFlightAirfield(int32_t number, int32_t country, std::string_view name);
