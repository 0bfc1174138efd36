// The world object database: the fixed objects of the loaded theater (airfields,
// factories, depots, plane factories, cities, guns, parked planes and plain structures),
// the lists that tie them together and the paths between them, read from the theater's
// object data file (".odt", either byte order) and queried through the ODT_ functions.
//
// There is one database per process, kept as module state; every ODT_ call works on it.
// Positions are fine world units (see world_units.h). Countries are 1, 2, 3 and 0 for
// neutral at this interface; bodies store 0, 1, 2 for countries 1..3 and 3 for neutral.
// Static result buffers and cursors are shared: copy a result before the next call of the
// same operation. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/world_units.h"

// Not-found codes of the families.
inline constexpr int32_t ODT_NO_AIRFIELD = -3;
inline constexpr int32_t ODT_NO_FACTORY = -4;
inline constexpr int32_t ODT_NO_DEPOT = -5;
inline constexpr int32_t ODT_NO_GUN = -6;
inline constexpr int32_t ODT_NO_PLANE_FACTORY = -8;
inline constexpr int32_t ODT_NO_LIST = -9;
inline constexpr int32_t ODT_NO_CITY = -12;

// Object types with a type record.
enum ObjectType : int32_t {
    OBJ_AIRFIELD = 1,
    OBJ_FACTORY = 2,
    OBJ_DEPOT = 3,
    OBJ_TYPE4 = 4,
    OBJ_PLANE_FACTORY = 5,
    OBJ_GUN = 6,
    OBJ_PARKED_PLANE = 7,
    OBJ_CITY = 9,
};

// Type records in memory. The number is zero-extended from 16 bits; names keep their file
// length with the last byte forced to 0.
struct ObjectTypeRecord {
    virtual ~ObjectTypeRecord() = default;
    uint32_t number = 0;
};
struct AirfieldRecord : ObjectTypeRecord {
    char name[14] = {};
    FineUnits x = 0, y = 0, z = 0;
    uint32_t flags = 0;
    int32_t counters[6] = {100, 100, 100, 100, 100, 100};  // run-time state of the field
    int32_t state[68] = {};
};
struct FactoryRecord : ObjectTypeRecord {  // factories and depots
    char name[14] = {};
    uint32_t value = 0;
};
struct CityRecord : ObjectTypeRecord {
    char name[14] = {};
};
struct PlaneFactoryRecord : ObjectTypeRecord {
    char name[17] = {};
    int32_t value = 0;
};
struct GunRecord : ObjectTypeRecord {
    uint32_t data = 0;
    int32_t reloadSeconds = 0;
    float power = 0;  // file byte x 0.1
    float range = 0;  // file byte x 0.1
    int32_t value = 0;
    int32_t zero = 0;
};
struct ParkedPlaneRecord : ObjectTypeRecord {
    uint32_t value32 = 0;
    uint32_t value16 = 0;
};
struct Type4Record : ObjectTypeRecord {
    uint32_t value = 0;
};

struct PathPoint {
    FineUnits x = 0, y = 0, z = 0;
};

struct ObjectPath {
    int32_t valueA = 0, valueB = 0;
    int32_t endpoint1 = 0, endpoint2 = 0;
    int32_t pointCount = 0;
    std::vector<PathPoint> points;
};

// A list and its mirror (kind + 1, arrays exchanged) share their id arrays.
struct ObjectList {
    int32_t firstCount = 0, kind = 0, secondCount = 0, aux = 0;
    std::shared_ptr<const std::vector<int32_t>> first, second;
};

// Kinds of lists the program uses.
inline constexpr int32_t LIST_SITE_MEMBERS = 1;       // first: the site; second: its members
inline constexpr int32_t LIST_MEMBER_OF_SITE = 2;     // mirror: from a member back to its site
inline constexpr int32_t LIST_DESTROYED_TOGETHER = 13;

// One object's body in memory.
struct WorldObject {
    int32_t id = 0;
    int32_t type = 0;
    FineUnits x = 0, y = 0, z = 0;
    uint32_t spareWord = 0;
    int32_t country = 0;  // stored form: 0..2 countries 1..3, 3 neutral
    int32_t spareByte = 0;
    int32_t listCount = 0;
    int32_t pathCount = 0;
    int32_t zero = 0;
    int32_t strength1 = 0, strength2 = 0, strength3 = 0;
    int32_t heading = 0;  // tenths of a degree
    int32_t spare1 = 0, spare2 = 0;
    int32_t flags = 2;  // bit 1: counted by the nearest-site search and the cell masks
    float damage = 0;
    std::vector<const ObjectList*> lists;
    std::vector<const ObjectPath*> paths;
    std::unique_ptr<ObjectTypeRecord> record;  // null for plain structures
};

// Loading and identity.
int32_t ODT_Load(const char* fileName, int32_t mode);  // 1 ok, 0 failure
int32_t ODT_Free();
const int32_t* ODT_GetFileStamp();  // identity bytes A and B
// The header values the host's version message needs, kept from the last object data file
// read (and kept when it is freed): its header's second byte.
void ODT_KeepHeaderValues(const uint8_t* header);
extern int16_t g_ObjectHeaderByte;
int32_t ODT_GetWorldType();
int32_t ODT_LoadGuns();   // 0 ok, -1 failure
int32_t ODT_FreeGuns();   // 1
int32_t ODT_LoadObjectListBodies(int32_t id);  // 0, or -2 for an unknown id

// Objects by id.
int32_t ODT_GetObjectType(int32_t id);
const FineUnits* ODT_GetObjectPosition(int32_t id);
int32_t ODT_GetObjectCountry(int32_t id);
const int32_t* ODT_GetObjectStrength(int32_t id);
int32_t ODT_GetObjectHeading(int32_t id);
float ODT_GetObjectDamage(int32_t id);
int32_t ODT_AddObjectDamage(int32_t id, float amount);
int32_t ODT_SetObjectCountry(int32_t id, int32_t country);
int32_t ODT_RepairAllObjects();

// Searches.
int32_t ODT_FindNearestObject(FineUnits x, FineUnits y, FineUnits z);
int32_t ODT_FindNearestSite(FineUnits x, FineUnits y, FineUnits z);
int32_t ODT_GetNearestSiteCountry(FineUnits x, FineUnits y);
int32_t ODT_FindNearestAirfield(FineUnits x, FineUnits y, FineUnits z, int32_t country);
// The editor's form: the nearest airfield of any country; -3 when none.
int32_t ODT_FindNearestAnyAirfield(FineUnits x, FineUnits y, FineUnits z);
int32_t ODT_GetCellCountryMask(FineUnits x, FineUnits y);

// Lists of an object (one cursor for the database).
int32_t ODT_FirstObjectList(int32_t id, int32_t* aux, int32_t* firstCount, int32_t* secondCount,
                            int32_t* kind);
int32_t ODT_NextObjectList(int32_t* aux, int32_t* firstCount, int32_t* secondCount, int32_t* kind);
const int32_t* ODT_GetObjectListMembers(int32_t id, int32_t listIndex);

// Site families.
int32_t ODT_GetNumAirfields();
int32_t ODT_GetAirfieldObject(int32_t number);
int32_t ODT_GetAirfieldOfObject(int32_t id);
const char* ODT_GetAirfieldName(int32_t number);
int32_t ODT_SetAirfieldName(int32_t number, const char* name);
int32_t ODT_FirstAirfield();
int32_t ODT_NextAirfield();

int32_t ODT_GetNumFactories();
int32_t ODT_GetFactoryObject(int32_t number);
int32_t ODT_GetFactoryOfObject(int32_t id);
const char* ODT_GetFactoryName(int32_t number);
int32_t ODT_SetFactoryName(int32_t number, const char* name);
int32_t ODT_FirstFactory();
int32_t ODT_NextFactory();

int32_t ODT_GetNumDepots();
int32_t ODT_GetDepotObject(int32_t number);
int32_t ODT_GetDepotOfObject(int32_t id);
const char* ODT_GetDepotName(int32_t number);
int32_t ODT_SetDepotName(int32_t number, const char* name);
int32_t ODT_FirstDepot();
int32_t ODT_NextDepot();

int32_t ODT_GetNumGuns();
int32_t ODT_GetGunObject(int32_t number);
int32_t ODT_FirstGun();
int32_t ODT_NextGun();

int32_t ODT_GetNumPlaneFactories();
int32_t ODT_GetPlaneFactoryObject(int32_t number);
int32_t ODT_GetPlaneFactoryOfObject(int32_t id);
const char* ODT_GetPlaneFactoryName(int32_t number);
int32_t ODT_SetPlaneFactoryName(int32_t number, const char* name);
int32_t ODT_FirstPlaneFactory();
int32_t ODT_NextPlaneFactory();

int32_t ODT_GetNumCities();
int32_t ODT_GetCityObject(int32_t number);
int32_t ODT_GetCityOfObject(int32_t id);
const char* ODT_GetCityName(int32_t number);
int32_t ODT_SetCityName(int32_t number, const char* name);
int32_t ODT_FirstCity();
int32_t ODT_NextCity();

// Airfield and gun extras.
const FineUnits* ODT_GetAirfieldPosition(int32_t number);
int32_t ODT_GetAirfieldFlags(int32_t number);
int32_t ODT_GetGunData(int32_t number);  // the data word as stored
int32_t ODT_GetGunReloadTime(int32_t number);
float ODT_GetGunPower(int32_t number);
float ODT_GetGunRange(int32_t number);
int32_t ODT_SetGunRange(int32_t number, float range);

namespace odt {
// For tests and tools: the body of an id if it is loaded (no on-demand read), and how many
// times the database opened its file since the last load began.
const WorldObject* PeekObject(int32_t id);
int32_t FileOpenCount();
int32_t LoadMode();
}  // namespace odt
