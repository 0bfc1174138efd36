// The facility families of the world object database as the mission operations walk
// them: one call per family operation, the family given by its world object type.
#pragma once

#include <cstdint>
#include <string>

// Facility families by world object type (the facility kinds of a mission, and the guns).
constexpr int kFamilyAirfield = 1;
constexpr int kFamilyFactory = 2;
constexpr int kFamilyDepot = 3;
constexpr int kFamilyPlaneFactory = 5;
constexpr int kFamilyGun = 6;
constexpr int kFamilyCity = 9;

// A position in the world's fine units.
struct WorldPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

// Family walk in ascending number: First restarts the family's cursor. Both return a
// negative value past the end (or for an unknown family).
int32_t WorldFirstFacility(int family);
int32_t WorldNextFacility(int family);
int32_t WorldFacilityCount(int family);
// Facility number -> object id, and back; negative when unknown (guns have no way back).
int32_t WorldFacilityObject(int family, int32_t number);
int32_t WorldFacilityOfObject(int family, int32_t objectId);
// Renames a facility (not guns); negative when unknown.
int32_t WorldSetFacilityName(int family, int32_t number, const std::string& name);
// Positions of an object and of an airfield (its record's position); false when unknown.
bool WorldObjectPosition(int32_t objectId, WorldPoint* where);
bool WorldAirfieldPosition(int32_t number, WorldPoint* where);
