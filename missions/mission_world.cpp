/*
 * Turns a facility family number into a call of the world object database's function for that
 * family, with one switch per operation. A family without a case is answered here, with -1 or a
 * count of 0, and the database is not asked. A walk keeps its place behind the ODT_ calls, so it
 * has to open with WorldFirstFacility and go on with WorldNextFacility for the same family. The
 * two position calls copy three coordinates out of a pointer that the database returns.
 */
#include "missions/mission_world.h"

#include "world/world_objects.h"

int32_t WorldFirstFacility(int family) {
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

// The cursor is not passed in, so two walks of one family cannot be nested: a restart inside the
// loop would move the outer walk's place too.
int32_t WorldNextFacility(int family) {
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

// An unknown family gives 0 here, not -1, so a loop up to the count does not run.
int32_t WorldFacilityCount(int family) {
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

int32_t WorldFacilityObject(int family, int32_t number) {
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

// kFamilyGun lands in the default, so a gun's object gives -1 although WorldFacilityObject knows
// guns.
int32_t WorldFacilityOfObject(int family, int32_t objectId) {
    switch (family) {
        case kFamilyAirfield: return ODT_GetAirfieldOfObject(objectId);
        case kFamilyFactory: return ODT_GetFactoryOfObject(objectId);
        case kFamilyDepot: return ODT_GetDepotOfObject(objectId);
        case kFamilyPlaneFactory: return ODT_GetPlaneFactoryOfObject(objectId);
        case kFamilyCity: return ODT_GetCityOfObject(objectId);
        default: return -1;
    }
}

int32_t WorldSetFacilityName(int family, int32_t number, const std::string& name) {
    switch (family) {
        case kFamilyAirfield: return ODT_SetAirfieldName(number, name.c_str());
        case kFamilyFactory: return ODT_SetFactoryName(number, name.c_str());
        case kFamilyDepot: return ODT_SetDepotName(number, name.c_str());
        case kFamilyPlaneFactory: return ODT_SetPlaneFactoryName(number, name.c_str());
        case kFamilyCity: return ODT_SetCityName(number, name.c_str());
        default: return -1;
    }
}

// `where` is written after the null check, so on false it keeps its old value.
bool WorldObjectPosition(int32_t objectId, WorldPoint* where) {
    const FineUnits* p = ODT_GetObjectPosition(objectId);
    if (!p) return false;
    *where = WorldPoint{p[0], p[1], p[2]};
    return true;
}

bool WorldAirfieldPosition(int32_t number, WorldPoint* where) {
    const FineUnits* p = ODT_GetAirfieldPosition(number);
    if (!p) return false;
    *where = WorldPoint{p[0], p[1], p[2]};
    return true;
}
