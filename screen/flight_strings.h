// The flight's string tables: the 433 flight strings, the 62 vehicle names, and the plane
// types' short names and codes, loaded from the current language's string resources at
// start-up and again after the player changed the language.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kFlightStringFirst = 10001;
constexpr int kFlightStringCount = 433;
constexpr int kVehicleNameCount = 62;
constexpr int kPlaneNameCount = 62;
constexpr uint32_t kPlaneShortNameBase = 20200;
constexpr uint32_t kPlaneCodeBase = 7000;

// Registers the English texts as the program's own string resources (once).
void RegisterFlightStrings();
// The resource id of a vehicle type's name (0 outside 0..61).
uint32_t VehicleNameId(int type);

// The loaded tables (empty strings until loaded).
extern std::array<std::array<char, 6>, kPlaneNameCount> g_PlaneShortNames;
extern std::array<std::array<char, 4>, kPlaneNameCount> g_PlaneCodes;
extern std::vector<std::string> g_FlightStrings;  // index id - 10001
extern std::vector<std::string> g_VehicleNames;

// How the loaders read a string resource (default: the current language, LoadString);
// false when the id is missing. The program installs none: the default reads the program's
// own string resources and its language catalogue; tests give languages of their own.
using FlightStringSource = bool (*)(uint32_t id, std::string* text);
void SetFlightStringSource(FlightStringSource source);

// Loads the plane names, the flight strings and the vehicle names, in this order. A table
// whose string is missing (or empty) fails the load; the tables loaded before stay as they
// were, so a failed language change keeps the names in use. 1 when all loaded.
int LoadFlightStrings();
void FreeFlightStrings();
// The text of flight string id (10001..10433), "" when not loaded.
const char* LoadedFlightString(int id);
