// The theater: loading a theater's terrain, zone map and object data by name, the block
// class list "Objects.lst", and the world operations of the flight and briefing code
// (destroyed marks, airfield placement, impact objects, world reset), with the world
// terrain's three callbacks.
//
// A theater is three files that share a stem: ".btf", ".zon" and ".odt". Every file is
// opened through the world file opener (world_files.h). Positions in the world database
// and the terrain are fine units; GetAirfieldPlacement answers in flight units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "world/terrain.h"
#include "world/world_units.h"

// The world record.
struct WorldRecord {
    int32_t state = 0;
    int32_t terrain = -1;  // terrain library handle
    int32_t view = -1;     // view handle
    uint32_t time = 0;     // world time, written each frame by the terrain renderer
    int32_t scale = 1;
};
extern WorldRecord* g_World;

// Names given to the last successful loads; empty when nothing is loaded or after a failed
// identity check (so the next LoadTheater loads the file again).
extern std::string g_LoadedTerrainName;
extern std::string g_LoadedObjectDataName;

// The loaded theater's identity, as films record it.
struct TheaterIdentity {
    int32_t terrainCheck1 = 0;
    uint16_t word = 0;  // cleared by InitWorldDatabase
    int32_t identityA = 0;
    int32_t terrainCheck2 = 0;
    int32_t identityB = 0;
};
extern TheaterIdentity g_TheaterIdentity;

extern int32_t g_WorldType1;     // the object data has world type 1
extern int32_t g_ZoneMapLoaded;  // the current terrain's zone file was read

// LoadTheater result bits.
inline constexpr int32_t THEATER_TERRAIN_MISSING = 0x1;
inline constexpr int32_t THEATER_TERRAIN_IDENTITY = 0x2;
inline constexpr int32_t THEATER_OBJECTS_FAILED = 0x4;
inline constexpr int32_t THEATER_OBJECTS_IDENTITY = 0x8;
inline constexpr int32_t THEATER_NO_OBJECT_CALLBACKS = 0x200;
inline constexpr int32_t THEATER_NO_VIEW = 0x400;

// Message ids left in the global error state by LoadTerrainFile.
inline constexpr int32_t MSG_MISSING_TERRAIN = 5471;  // "Missing terrain file."
inline constexpr int32_t MSG_OBJECT_CALLBACKS = 2002;
inline constexpr int32_t MSG_VIEW_NOT_CREATED = 2003;

// LoadObjectsList results.
inline constexpr int32_t OBJLIST_NOT_OPENED = 16;
inline constexpr int32_t OBJLIST_BAD_CHECK = 32;
inline constexpr int32_t OBJLIST_FORMAT = 64;

// The CRC-32 initial value of "Objects.lst" (our own choice; the shipped list's check
// value is computed with it).
inline constexpr uint32_t kObjectsListCrcSeed = 0x5EC0DE42u;
// CRC-32 as "Objects.lst" uses it: reflected IEEE 802.3 polynomial, the seed above, no
// final inversion.
uint32_t ObjectsListCrc(const uint8_t* data, size_t size, uint32_t seed = kObjectsListCrcSeed);

// The higher subsystems' side of the world: the 3D engine's terrain renderer and palette,
// the flight's flags and destroyed-object list. The program installs its implementation at
// start-up; the default does nothing. (Failures go to the global error state,
// core/error_state.h.)
class WorldServices {
public:
    virtual ~WorldServices() = default;
    // The flight is an offline simulation or a head-to-head game (object data mode 2).
    virtual bool LocalSimulation() { return false; }
    // The 3D engine.
    virtual void ResetTerrainCache() {}
    virtual void ClearTerrainState() {}
    virtual void BindPlayerSlotInstances() {}
    virtual void SetViewDistances() {}
    virtual void ClearTerrainCacheWord() {}
    virtual void SetPaletteEntry(int32_t index, uint8_t r, uint8_t g, uint8_t b) {
        (void)index, (void)r, (void)g, (void)b;
    }
    // Steps a debris record; false when the piece is no longer alive, else its position.
    virtual bool UpdateDebris(void* debris, FineUnits* x, FineUnits* y, FineUnits* z) {
        (void)debris, (void)x, (void)y, (void)z;
        return false;
    }
    // The terrain renderer's stop flag (sprites of kind 7 end).
    virtual bool RendererStopped() { return false; }
    // Clears the destroyed-object mask and empties the destroyed-object list, calling
    // clear(id) for each entry from its read to its write position.
    virtual void DrainDestroyedObjects(const std::function<void(int32_t id)>& clear) { (void)clear; }
};

// Installs the services (null: the defaults). A flight installs the scene's with its
// terrain (LoadFlightTerrain of flight/flight_scene.h).
void SetWorldServices(WorldServices* services);
WorldServices& GetWorldServices();

int32_t LoadTheater(const std::string& terrainFile, int32_t terrainCheck1, int32_t terrainCheck2,
                    const std::string& objectDataFile, int32_t identityA, int32_t identityB);
// The loaded object data's world type into g_WorldType1, and the theater's six scene colours
// (the ground and haze of the world type) into palette entries 234..239 through the
// services; LoadTheater ends with it, a flight's terrain load calls it itself.
void ApplyTheaterWorldType();
int32_t InitWorldDatabase();
void ResetWorldState();
int32_t LoadTerrainFile(const std::string& terrainFile);
int32_t LoadZoneFile(const std::string& terrainFile);
void ResetWorld();
void RestoreWorld();
void ResetFlightView();
uint16_t GetAirfieldNumber(int32_t country, int32_t fieldNumber);
void GetAirfieldPlacement(uint16_t airfield, FlightUnits* x, FlightUnits* y, FlightUnits* z,
                          int16_t* heading, int16_t* spare);
void SetObjectDestroyed(int32_t id, int32_t on);
int32_t LoadSiteListBodies(int32_t number, int32_t type);
int32_t LoadObjectsList();
int32_t FreeObjectsList();
int32_t GetObjectClass(int32_t block);

// An impact at a ground point (fine units); state0 and state1 become 0 and 1 when an
// impact object is added; the object ends once the world time passes endTime.
struct ImpactRecord {
    FineUnits x = 0, y = 0, z = 0;
    int32_t state0 = 0, state1 = 0;
    uint32_t endTime = 0;
};
void AddImpactObject(ImpactRecord* impact);

// Records the world callback advances (the data of dynamic objects by kind).
struct DriftRecord {  // kind 2
    uint32_t endTime = 0;
    FineUnits x = 0, y = 0, z = 0;
    int32_t active = 0;
    uint8_t style = 0;  // 1 or 4
};
struct SpriteRecord {  // kind 7
    FineUnits x = 0, y = 0;
};
struct TimedRecord {  // kind 8
    uint32_t endTime = 0;
    FineUnits x = 0, y = 0, z = 0;
};
struct BillboardRecord {  // kind 9
    uint32_t nextStep = 0;
    uint32_t interval = 0;
    int32_t steps = 0;
    int32_t stepLimit = 0;
    int32_t textureId = 0;
    float first = 0, second = 0, third = 0;
    int32_t active = 0;
};

// Dynamic object kinds.
enum : int32_t {
    DYN_FOLLOWER = 1,
    DYN_DRIFT = 2,
    DYN_DEBRIS = 3,
    DYN_IMPACT = 5,
    DYN_SCATTER = 6,
    DYN_SPRITE = 7,
    DYN_TIMED = 8,
    DYN_BILLBOARD = 9,
};

// The world terrain's callbacks.
void InitPlacementData(TerrainPlacement* placement, void* data);
void FreePlacementData(TerrainPlacement* placement, void* data);
void UpdateDynamicObjects(DynamicObject** active, int32_t count);

// Dynamic-object slots of the world terrain.
inline constexpr int32_t kWorldDynamicSlots = 1000;
