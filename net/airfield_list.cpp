/*
 * Builds, replaces and edits the global airfield list. MakeFlightAirfield composes an entry,
 * SetFlightAirfields installs a whole vector and marks the list built, and UpdateFlightAirfield
 * changes entries in place, refusing until that mark is set. Nothing is locked, so callers must
 * stay on one thread.
 */
#include "net/airfield_list.h"

#include <algorithm>

namespace {

struct FlightAirfieldList {
    bool built = false;
    std::vector<FlightAirfield> entries;
};

FlightAirfieldList& TheFlightAirfieldList() {
    // Created on the first call, so it is ready whenever a caller first needs it.
    static FlightAirfieldList list;
    return list;
}

std::string FlightAirfieldCut(std::string_view name) {
    return std::string(name.substr(0, std::min(name.size(), kFlightAirfieldNameMax)));
}

}  // namespace

std::string FlightAirfieldPrefix(int32_t country) {
    switch (country) {
        case 1: return "A:";
        case 2: return "B:";
        case 3: return "C:";
        default: return "N:";
    }
}

FlightAirfield MakeFlightAirfield(int32_t number, int32_t x, int32_t y, int32_t z, uint32_t flags, int32_t country,
                                  std::string_view name) {
    FlightAirfield a;
    a.x = x;
    a.y = y;
    a.z = z;
    a.number = number;
    a.flags = flags;
    a.country = country;
    a.name = FlightAirfieldPrefix(country) + FlightAirfieldCut(name);
    return a;
}

void SetFlightAirfields(std::vector<FlightAirfield> airfields) {
    TheFlightAirfieldList().entries = std::move(airfields);
    TheFlightAirfieldList().built = true;
}

void ClearFlightAirfields() {
    TheFlightAirfieldList().entries.clear();
    TheFlightAirfieldList().built = false;
}

bool HaveFlightAirfields() { return TheFlightAirfieldList().built; }

// The reference shows later changes; replacing or clearing the list invalidates iterators into it.
const std::vector<FlightAirfield>& FlightAirfields() { return TheFlightAirfieldList().entries; }

bool UpdateFlightAirfield(int32_t number, int32_t country, std::string_view name) {
    FlightAirfieldList& list = TheFlightAirfieldList();
    if (!list.built) return false;
    // With duplicate numbers only the first entry is updated.
    const auto it = std::find_if(list.entries.begin(), list.entries.end(),
                                 [&](const FlightAirfield& a) { return a.number == number; });
    if (it == list.entries.end()) return false;
    it->country = country;
    // A country outside 0..3 keeps the letter the entry has.
    const std::string letter = country >= 0 && country <= 3 ? FlightAirfieldPrefix(country) : it->name.substr(0, 2);
    // An empty name keeps the text behind the letter: "A:Biggin Hill" taken by country 2 becomes
    // "B:Biggin Hill". The size check keeps substr from throwing on a shorter name.
    const std::string rest = name.empty() ? (it->name.size() > 2 ? it->name.substr(2) : std::string())
                                          : FlightAirfieldCut(name);
    it->name = letter + rest;
    it->updated = 1;
    return true;
}
