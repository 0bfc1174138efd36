// The world of the mission operations: the world object database, or a world a test sets.
#include "missions/mission_world.h"

#if __has_include("core/world_objects.h")
#include "core/world_objects.h"
#define MISSION_WORLD_DATABASE 1
#endif

namespace {

// A theater with nothing in it: every walk ends at once and every lookup fails.
class EmptyWorld final : public MissionWorld {
public:
    int32_t FirstFacility(int) override { return -1; }
    int32_t NextFacility(int) override { return -1; }
    int32_t FacilityCount(int) override { return 0; }
    int32_t FacilityObject(int, int32_t) override { return -1; }
    int32_t FacilityOfObject(int, int32_t) override { return -1; }
    int32_t SetFacilityName(int, int32_t, const std::string&) override { return -1; }
    int32_t GetObjectType(int32_t) override { return -1; }
    bool GetObjectPosition(int32_t, WorldPoint*) override { return false; }
    int32_t GetObjectCountry(int32_t) override { return -2; }
    int32_t SetObjectCountry(int32_t, int32_t) override { return -2; }
    bool GetAirfieldPosition(int32_t, WorldPoint*) override { return false; }
    int32_t FindNearestObject(int32_t, int32_t, int32_t) override { return -2; }
    int32_t FindNearestSite(int32_t, int32_t, int32_t) override { return -2; }
    int32_t FindNearestAirfield(int32_t, int32_t, int32_t, int32_t) override { return -3; }
    int32_t LoadObjectListBodies(int32_t) override { return -2; }
    int32_t FirstObjectList(int32_t, int32_t*, int32_t*) override { return -9; }
    int32_t NextObjectList(int32_t*, int32_t*) override { return -9; }
    const int32_t* GetObjectListMembers(int32_t, int32_t) override { return nullptr; }
    int32_t SetGunRange(int32_t, float) override { return -6; }
};

#ifdef MISSION_WORLD_DATABASE
// The loaded theater's world object database.
class DatabaseWorld final : public MissionWorld {
public:
    int32_t FirstFacility(int family) override {
        switch (family) {
            case kFamilyAirfield: return ODT_FirstAirfield();
            case kFamilyFactory: return ODT_FirstFactory();
            case kFamilyDepot: return ODT_FirstDepot();
            case kFamilyPlaneFactory: return ODT_FirstPlaneFactory();
            case kFamilyCity: return ODT_FirstCity();
            case kFamilyGun: return ODT_FirstGun();
            default: return -1;
        }
    }
    int32_t NextFacility(int family) override {
        switch (family) {
            case kFamilyAirfield: return ODT_NextAirfield();
            case kFamilyFactory: return ODT_NextFactory();
            case kFamilyDepot: return ODT_NextDepot();
            case kFamilyPlaneFactory: return ODT_NextPlaneFactory();
            case kFamilyCity: return ODT_NextCity();
            case kFamilyGun: return ODT_NextGun();
            default: return -1;
        }
    }
    int32_t FacilityCount(int family) override {
        switch (family) {
            case kFamilyAirfield: return ODT_GetNumAirfields();
            case kFamilyFactory: return ODT_GetNumFactories();
            case kFamilyDepot: return ODT_GetNumDepots();
            case kFamilyPlaneFactory: return ODT_GetNumPlaneFactories();
            case kFamilyCity: return ODT_GetNumCities();
            case kFamilyGun: return ODT_GetNumGuns();
            default: return 0;
        }
    }
    int32_t FacilityObject(int family, int32_t number) override {
        switch (family) {
            case kFamilyAirfield: return ODT_GetAirfieldObject(number);
            case kFamilyFactory: return ODT_GetFactoryObject(number);
            case kFamilyDepot: return ODT_GetDepotObject(number);
            case kFamilyPlaneFactory: return ODT_GetPlaneFactoryObject(number);
            case kFamilyCity: return ODT_GetCityObject(number);
            case kFamilyGun: return ODT_GetGunObject(number);
            default: return -1;
        }
    }
    int32_t FacilityOfObject(int family, int32_t objectId) override {
        switch (family) {
            case kFamilyAirfield: return ODT_GetAirfieldOfObject(objectId);
            case kFamilyFactory: return ODT_GetFactoryOfObject(objectId);
            case kFamilyDepot: return ODT_GetDepotOfObject(objectId);
            case kFamilyPlaneFactory: return ODT_GetPlaneFactoryOfObject(objectId);
            case kFamilyCity: return ODT_GetCityOfObject(objectId);
            default: return -1;
        }
    }
    int32_t SetFacilityName(int family, int32_t number, const std::string& name) override {
        switch (family) {
            case kFamilyAirfield: return ODT_SetAirfieldName(number, name.c_str());
            case kFamilyFactory: return ODT_SetFactoryName(number, name.c_str());
            case kFamilyDepot: return ODT_SetDepotName(number, name.c_str());
            case kFamilyPlaneFactory: return ODT_SetPlaneFactoryName(number, name.c_str());
            case kFamilyCity: return ODT_SetCityName(number, name.c_str());
            default: return -1;
        }
    }
    int32_t GetObjectType(int32_t objectId) override { return ODT_GetObjectType(objectId); }
    bool GetObjectPosition(int32_t objectId, WorldPoint* where) override {
        const FineUnits* p = ODT_GetObjectPosition(objectId);
        if (!p) return false;
        *where = WorldPoint{p[0], p[1], p[2]};
        return true;
    }
    int32_t GetObjectCountry(int32_t objectId) override { return ODT_GetObjectCountry(objectId); }
    int32_t SetObjectCountry(int32_t objectId, int32_t country) override {
        return ODT_SetObjectCountry(objectId, country);
    }
    bool GetAirfieldPosition(int32_t number, WorldPoint* where) override {
        const FineUnits* p = ODT_GetAirfieldPosition(number);
        if (!p) return false;
        *where = WorldPoint{p[0], p[1], p[2]};
        return true;
    }
    int32_t FindNearestObject(int32_t x, int32_t y, int32_t z) override { return ODT_FindNearestObject(x, y, z); }
    int32_t FindNearestSite(int32_t x, int32_t y, int32_t z) override { return ODT_FindNearestSite(x, y, z); }
    int32_t FindNearestAirfield(int32_t x, int32_t y, int32_t z, int32_t country) override {
        return ODT_FindNearestAirfield(x, y, z, country);
    }
    int32_t LoadObjectListBodies(int32_t objectId) override { return ODT_LoadObjectListBodies(objectId); }
    int32_t FirstObjectList(int32_t objectId, int32_t* kind, int32_t* memberCount) override {
        int32_t aux = 0, first = 0;
        return ODT_FirstObjectList(objectId, &aux, &first, memberCount, kind);
    }
    int32_t NextObjectList(int32_t* kind, int32_t* memberCount) override {
        int32_t aux = 0, first = 0;
        return ODT_NextObjectList(&aux, &first, memberCount, kind);
    }
    const int32_t* GetObjectListMembers(int32_t objectId, int32_t listIndex) override {
        return ODT_GetObjectListMembers(objectId, listIndex);
    }
    int32_t SetGunRange(int32_t gunNumber, float range) override { return ODT_SetGunRange(gunNumber, range); }
};

DatabaseWorld g_defaultWorld;
#else
EmptyWorld g_defaultWorld;
#endif

MissionWorld* g_world = &g_defaultWorld;

}  // namespace

MissionWorld& GetMissionWorld() {
    return *g_world;
}

void SetMissionWorld(MissionWorld* world) {
    g_world = world ? world : &g_defaultWorld;
}
