// What the mission code asks of the theater's world object database.
//
// The mission operations reach the loaded world only through this interface, one call
// per database query they make (the ODT_ operations of the world database, grouped by
// facility family). By default it is the world object database of the loaded theater;
// tests may install a world of their own.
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

struct WorldPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class MissionWorld {
public:
    virtual ~MissionWorld() = default;

    // Family walk in ascending number: First restarts the family's cursor. Both return a
    // negative value past the end (or for an unknown family).
    virtual int32_t FirstFacility(int family) = 0;
    virtual int32_t NextFacility(int family) = 0;
    virtual int32_t FacilityCount(int family) = 0;
    // Facility number -> object id, and back; negative when unknown.
    virtual int32_t FacilityObject(int family, int32_t number) = 0;
    virtual int32_t FacilityOfObject(int family, int32_t objectId) = 0;
    // Renames a facility (not guns); negative when unknown.
    virtual int32_t SetFacilityName(int family, int32_t number, const std::string& name) = 0;

    // Objects by id.
    virtual int32_t GetObjectType(int32_t objectId) = 0;                    // -1 unknown
    virtual bool GetObjectPosition(int32_t objectId, WorldPoint* where) = 0;
    virtual int32_t GetObjectCountry(int32_t objectId) = 0;                 // 0..3, -2 unknown
    virtual int32_t SetObjectCountry(int32_t objectId, int32_t country) = 0;
    virtual bool GetAirfieldPosition(int32_t number, WorldPoint* where) = 0;

    // Nearest searches: an object id (a facility number for airfields); 0 or negative when
    // there is none.
    virtual int32_t FindNearestObject(int32_t x, int32_t y, int32_t z) = 0;
    virtual int32_t FindNearestSite(int32_t x, int32_t y, int32_t z) = 0;
    virtual int32_t FindNearestAirfield(int32_t x, int32_t y, int32_t z, int32_t country) = 0;
    virtual int32_t LoadObjectListBodies(int32_t objectId) = 0;

    // The lists attached to an object, with one cursor: a list index (>= 0) and its kind and
    // second count, or a negative value when there are no (more) lists.
    virtual int32_t FirstObjectList(int32_t objectId, int32_t* kind, int32_t* memberCount) = 0;
    virtual int32_t NextObjectList(int32_t* kind, int32_t* memberCount) = 0;
    // The member ids of a list (memberCount long), or null.
    virtual const int32_t* GetObjectListMembers(int32_t objectId, int32_t listIndex) = 0;

    virtual int32_t SetGunRange(int32_t gunNumber, float range) = 0;
};

// The world the mission operations use (never null).
MissionWorld& GetMissionWorld();
// Installs a world (null: back to the world object database). The caller keeps it alive.
void SetMissionWorld(MissionWorld* world);
