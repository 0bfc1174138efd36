#include "screen/flight_strings.h"

#include <algorithm>
#include <cstring>

#include "platform/base/string_table.h"
#include "sim/model/flight_model.h"

std::array<std::array<char, 6>, kPlaneNameCount> g_PlaneShortNames{};
std::array<std::array<char, 4>, kPlaneNameCount> g_PlaneCodes{};
std::vector<std::string> g_FlightStrings;
std::vector<std::string> g_VehicleNames;

namespace {

bool CurrentLanguageString(uint32_t id, std::string* text) { return LoadString(id, text); }

FlightStringSource g_source = CurrentLanguageString;

// A string of at most 255 characters; false when missing or empty.
bool LoadOne(uint32_t id, std::string* text) {
    if (!g_source(id, text) || text->empty()) return false;
    if (text->size() > 255) text->resize(255);
    return true;
}

template <size_t N>
void CopyCut(std::array<char, N>& out, const std::string& text) {
    out.fill(0);
    std::memcpy(out.data(), text.data(), std::min(text.size(), N - 1));
}

}  // namespace

void SetFlightStringSource(FlightStringSource source) { g_source = source ? source : CurrentLanguageString; }

namespace {

// The plane names and codes (1 when every one is there); nothing changes on a failure.
int LoadPlaneNames(std::array<std::array<char, 6>, kPlaneNameCount>* shortNames,
                   std::array<std::array<char, 4>, kPlaneNameCount>* codes) {
    std::string text;
    for (int i = 0; i < kPlaneNameCount; ++i) {
        if (!LoadOne(kPlaneShortNameBase + static_cast<uint32_t>(i), &text)) return 0;
        CopyCut((*shortNames)[static_cast<size_t>(i)], text);
        if (!LoadOne(kPlaneCodeBase + static_cast<uint32_t>(i), &text)) return 0;
        CopyCut((*codes)[static_cast<size_t>(i)], text);
    }
    return 1;
}

// The flight's message strings; 0 at the first one missing.
int LoadFlightMessageStrings(std::vector<std::string>* strings) {
    std::string text;
    for (int i = 0; i < kFlightStringCount; ++i) {
        if (!LoadOne(static_cast<uint32_t>(kFlightStringFirst + i), &text)) return 0;
        strings->push_back(text);
    }
    return 1;
}

// The vehicle names; 0 at the first one missing.
int LoadVehicleNameStrings(std::vector<std::string>* vehicles) {
    std::string text;
    for (int i = 0; i < kVehicleNameCount; ++i) {
        if (!LoadOne(VehicleNameId(i), &text)) return 0;
        vehicles->push_back(text);
    }
    return 1;
}

// The flight model's messages come from the loaded table.
bool LoadedFlightText(int id, std::string* text) {
    const char* s = LoadedFlightString(id);
    if (!*s) return false;
    *text = s;
    return true;
}

}  // namespace

int LoadFlightStrings() {
    RegisterFlightStrings();
    // Every table is read in full before any replaces the one in use (so the tables need no
    // clearing before a load, ClearFlightStrings).
    std::array<std::array<char, 6>, kPlaneNameCount> shortNames{};
    std::array<std::array<char, 4>, kPlaneNameCount> codes{};
    std::vector<std::string> strings, vehicles;
    if (!LoadPlaneNames(&shortNames, &codes) || !LoadFlightMessageStrings(&strings) ||
        !LoadVehicleNameStrings(&vehicles))
        return 0;
    g_PlaneShortNames = shortNames;
    g_PlaneCodes = codes;
    g_FlightStrings = std::move(strings);
    g_VehicleNames = std::move(vehicles);
    SetFlightStringLoader(LoadedFlightText);
    return 1;
}

// Both tables at once (FreeFlightMessageStrings and FreeVehicleNameStrings).
void FreeFlightStrings() {
    std::vector<std::string>().swap(g_FlightStrings);
    std::vector<std::string>().swap(g_VehicleNames);
}

const char* LoadedFlightString(int id) {
    const int i = id - kFlightStringFirst;
    if (i < 0 || static_cast<size_t>(i) >= g_FlightStrings.size()) return "";
    return g_FlightStrings[static_cast<size_t>(i)].c_str();
}
