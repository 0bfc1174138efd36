// The terrain library (TRNL_): the placed scenery of a theater and its moving half.
//
// A terrain is a set of placements (block shapes at positions) read from a terrain file
// (".btf"), organised in a quadtree of tiles, plus a zone bit map (".zon") that marks where
// ground detail may be scattered. The whole terrain file is read when it opens; its tiles
// pass through small per-level caches from that copy, never from the file. One cache of
// loaded block shapes is shared by every terrain. Views follow an eye through the tile
// quadtree and give a render list sorted far to near; dynamic objects live in reserved
// placement slots after the file placements and are advanced by a client callback;
// segment probes find what a line hits.
//
// There is one library state per process; every operation sets the last error code
// (TRNL_GetLastError) and most return it. Coordinates are fine world units. Handles are
// slot indices, -1 for none. UI thread only; the callbacks run inside
// TRNL_GetSortedRenderList and TRNL_ResetDynamicObjects and must not take or free dynamic
// objects themselves (they set bit 0 of an object's flags instead).
//
// The library calls up into the 3D engine (block shapes, effect shapes, scatter objects,
// followed aircraft) through TerrainEngine, which the engine installs at start-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "world/world_units.h"

// Error codes.
enum : int32_t {
    TRNL_OK = 0,
    TRNL_ERR_NO_MEMORY = 1,
    TRNL_ERR_NOT_INITIALISED = 2,
    TRNL_ERR_FILE_NOT_OPENED = 3,
    TRNL_ERR_CHUNK_SIZE = 4,
    TRNL_ERR_READ = 7,
    TRNL_ERR_NO_TERRAIN_SLOT = 8,
    TRNL_ERR_BAD_TERRAIN = 9,
    TRNL_ERR_BAD_VIEW = 11,
    TRNL_ERR_CACHE_FULL = 12,
    TRNL_ERR_SHAPE_NOT_LOADED = 13,
    TRNL_ERR_BAD_PLACEMENT = 14,
    TRNL_ERR_NOT_LOCKED = 15,
    TRNL_ERR_NO_DYNAMIC_CALLBACK = 17,
    TRNL_ERR_NO_DYNAMIC_SLOT = 18,
    TRNL_ERR_NOT_ACTIVE = 19,
};

// A placed block (32 bytes in the file, field by field).
struct TerrainPlacement {
    int32_t id = 0;          // file placements 0..65535, ascending
    int32_t blockIndex = 0;  // into the terrain's block table
    FineUnits x = 0, y = 0, z = 0;
    int32_t heading = 0;  // degrees in 16.16
    int32_t radius = 0;
    float radiusSquared = 0;
};

// Dynamic-object flag bits.
inline constexpr uint32_t DYN_FREE_ME = 0x1;        // set by the callback
inline constexpr uint32_t DYN_WORLD_RESET = 0x2;    // set by the library
inline constexpr uint32_t DYN_ACTIVE = 0x10000000;

struct DynamicObject {
    uint32_t flags = 0;
    TerrainPlacement* placement = nullptr;  // the reserved slot after the file placements
    void* userData = nullptr;
    int32_t appID = 0;      // kind
    void* data = nullptr;   // kind-specific record
};

using DynamicObjectCallback = void (*)(DynamicObject** active, int32_t count);

// A terrain's active dynamic objects in record (address) order, as the one array the
// callbacks, the render list and the probes read. Taking and freeing only change a bit per
// record and a stack of free records (the record freed last is taken first, the never-used
// ones in record order), so their cost does not depend on how many are active; the array is
// brought up to date on its first read after a change, in one pass over the bits.
class ActiveObjectList {
public:
    // All `count` records free.
    void Reset(DynamicObject* records, int32_t count);
    // Takes the next free record; null when every record is active.
    DynamicObject* Take();
    // Returns an active record.
    void Release(DynamicObject* d);
    bool IsActive(const DynamicObject* d) const;
    int32_t Count() const { return count_; }

    // The active records, lowest address first (Count() of them).
    DynamicObject** data() {
        Sync();
        return array_.data();
    }
    DynamicObject* operator[](size_t i) { return data()[i]; }
    DynamicObject** begin() { return data(); }
    DynamicObject** end() { return data() + count_; }

private:
    void Sync();

    DynamicObject* records_ = nullptr;
    int32_t slots_ = 0;
    int32_t count_ = 0;
    std::vector<uint64_t> bits_;     // bit i: record i active
    std::vector<int32_t> free_;      // free record indices; the back is taken next
    std::vector<DynamicObject*> array_;
    bool dirty_ = false;
};
using PlacementDataCallback = void (*)(TerrainPlacement* placement, void* data);

// One cached tile of a level's cache.
struct CachedTile {
    uint32_t key = 0;  // file offset; 0 = empty
    int32_t used = 0;
    int32_t count = 0;
    uint32_t children[4] = {};
    const uint8_t* indexBytes = nullptr;  // count little-endian placement indices in the file image

    int32_t Index(int32_t i) const {
        const uint8_t* b = indexBytes + 4 * static_cast<size_t>(i);
        return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
    }
};

inline constexpr int kTileCacheEntries = 15;

// An open terrain.
struct TerrainSlot {
    uint32_t flags = 0;  // bit 0 in use
    std::FILE* file = nullptr;  // open only while the terrain is being read
    // The whole terrain file, read once when it opens: the chunks and every tile come from
    // here (tile offsets are offsets into it), so fetching a tile costs no file access.
    std::unique_ptr<uint8_t[]> image;
    size_t imageSize = 0;
    int32_t checkWord1 = 0, checkWord2 = 0;
    int32_t worldExp = 0;  // E: the world is 2^E .. 2^(E+1)-1 on each axis
    int32_t tileExp = 0;   // Et: the smallest tile has side 2^Et
    std::vector<int32_t> blocks;
    int32_t filePlacementCount = 0;
    int32_t dynamicSlotCount = 0;
    int32_t totalPlacementCount = 0;
    std::vector<TerrainPlacement> placements;  // file placements, then one per dynamic slot
    std::vector<uint32_t> idBits;              // 65536 bits
    std::vector<DynamicObject> dynamicRecords;
    ActiveObjectList activeList;
    int32_t activeCount = 0;  // activeList.Count()
    DynamicObjectCallback dynamicCallback = nullptr;
    std::vector<std::unique_ptr<uint8_t[]>> userData;  // one per placement
    int32_t userDataSize = 0;
    PlacementDataCallback createCallback = nullptr;
    PlacementDataCallback destroyCallback = nullptr;
    uint32_t rootOffset = 0;
    int32_t levelCount = 0;
    int32_t tileExpCopy = 0;
    std::vector<std::vector<CachedTile>> levelCaches;
};

// The world terrain's per-placement data (148 bytes, field by field).
struct PlacementData {
    float squaredDiameter = 0;
    int32_t zero[3] = {};
    float floatMatrix[16] = {};
    int32_t fixedMatrix[16] = {};
    int32_t flags = 0;  // bit 0 made; bit 1 destroyed mark
};
inline constexpr int32_t PLACEMENT_MADE = 0x1;
inline constexpr int32_t PLACEMENT_DESTROYED = 0x2;

// ---- the 3D engine's side ----

struct BlockShape;  // a loaded block shape, owned by the 3D engine

struct ProbeFace {
    const int32_t* vertexIndices = nullptr;
    int32_t vertexCount = 0;
    int32_t normal[3] = {};
};

// The first level of a shape: vertices as records of six int32 (x, y, z, three words).
struct ShapeGeometry {
    const int32_t* vertices = nullptr;
    int32_t vertexCount = 0;
    const ProbeFace* faces = nullptr;
    int32_t faceCount = 0;
};

// An aircraft followed by a dynamic object of kind 1, as the probe and the world
// callback see it.
struct FollowedSlot {
    uint32_t flags = 0;   // bit 0x200: not shown
    bool ownPlayer = false;
    FineUnits x = 0, y = 0, z = 0;
    int32_t pitch = 0, roll = 0, heading = 0;  // tenths of a degree
    const BlockShape* shape = nullptr;         // null when its type has no loaded shape
};

// A scattered ground-detail object and a cached scatter cell.
struct ScatterObject {
    int32_t state = 0;  // 3 hidden, 4 shown
    int32_t heading = 0;
    FineUnits x = 0, y = 0;
    bool hasDynamic = false;  // a dynamic object shows it (cleared when the callback lets it go)
};
struct ScatterCell {
    int32_t tileX = 0, tileY = 0;
    int32_t flags = 0;  // bit 2 kept by the engine: never replaced
    std::vector<ScatterObject> objects;
};

class TerrainEngine {
public:
    virtual ~TerrainEngine() = default;
    // Loads block shape `number`; 0 on success.
    virtual int32_t LoadBlockShape(int32_t number, BlockShape** shape) = 0;
    // The first level of a shape; false when it has none.
    virtual bool GetShapeGeometry(const BlockShape* shape, ShapeGeometry* out) = 0;
    virtual void FlushBlockShapeCache() {}
    virtual void ClearEffectShapes() {}
    virtual void LoadEffectShapes() {}
    virtual void ClearShapeCacheWord() {}
    virtual int32_t Hardware3D() { return 0; }
    // View walk and render list.
    virtual bool MapMode() { return false; }
    virtual uint32_t DetailFlags() { return 0; }
    virtual float ObjectViewDistanceSquared() { return 0; }
    // Fills a scatter cell with objects for a zone tile and a draw of GameRandom(11).
    virtual void RebuildTerrainObjectList(ScatterCell* cell, int32_t column, int32_t row,
                                          uint32_t number) {
        (void)cell, (void)column, (void)row, (void)number;
    }
    // A followed aircraft (the data of a kind-1 object); false when the slot is unknown.
    virtual bool GetFollowedSlot(const void* slot, FollowedSlot* out) {
        (void)slot, (void)out;
        return false;
    }
    // The visibility multiplier, 16.16 (0x10000 = 1.0).
    virtual int32_t VisibilityScale() { return 0x10000; }
};

// Installs the engine (null: none; block shapes then fail to load).
void TRNL_SetEngine(TerrainEngine* engine);
TerrainEngine* TRNL_GetEngine();

// ---- terrains and files ----
int32_t TRNL_Init();
int32_t TRNL_Shutdown();
int32_t TRNL_GetLastError();
int32_t TRNL_OpenTerrain(const char* fileName, int32_t* handle, int32_t dynamicSlots,
                         DynamicObjectCallback callback);
int32_t TRNL_CloseTerrain(int32_t* handle);
TerrainSlot* TRNL_GetTerrain(int32_t handle);
int32_t TRNL_SetObjectCallbacks(int32_t handle, int32_t dataSize, PlacementDataCallback create,
                                PlacementDataCallback destroy);
void* TRNL_GetObjectUserData(int32_t id, TerrainSlot* terrain);
TerrainPlacement* TRNL_FindPlacement(int32_t id, TerrainSlot* terrain);
int32_t TRNL_GetObjectBlock(int32_t handle, int32_t id);
int32_t TRNL_LoadTerrainBlocks(int32_t handle);
int32_t TRNL_LockBlockShape(int32_t handle, const TerrainPlacement* placement, BlockShape** shape);
int32_t TRNL_UnlockBlockShape(int32_t handle, const TerrainPlacement* placement);
int32_t TRNL_ReadZoneFile(const char* path, int32_t handle);
void TRNL_FreeZones();
void TRNL_ResetZoneCache();
void TRNL_FreeZoneCache();
int32_t TRNL_TestZoneMap(FineUnits x, FineUnits y);
// The loaded zone map's cell and tile exponents; false (outputs untouched) without one.
bool TRNL_GetZoneExponents(int32_t* cellExp, int32_t* tileExp);
const uint8_t* TRNL_GetZoneTile(int32_t column, int32_t row);

// ---- views, render list, dynamic objects, probes ----

struct TerrainRenderEntry {
    uint32_t flags = 0;  // bit 0: a dynamic object
    TerrainPlacement* placement = nullptr;
    DynamicObject* object = nullptr;
    void* userData = nullptr;
    float sortKey = 0;
    double distance3D = 0;
    double groundDistance = 0;
};

struct TerrainLevelRecord {
    uint32_t offset = 0;
    int32_t first = 0;
    int32_t count = 0;
    int32_t remaining = 0;
    int32_t cursor = 0;
};

inline constexpr uint32_t VIEW_IN_USE = 0x1;
inline constexpr uint32_t VIEW_REBUILD = 0x2;
inline constexpr uint32_t VIEW_EYE_SET = 0x4;
inline constexpr uint32_t VIEW_UPDATED = 0x8;

struct TerrainView {
    uint32_t flags = 0;
    int32_t terrain = -1;
    int32_t capacity = 0;
    int32_t tileEntryCount = 0;
    std::vector<TerrainRenderEntry> entries;
    int32_t renderCount = 0;
    std::vector<TerrainRenderEntry*> list;
    int32_t levelCount = 0;
    std::vector<TerrainLevelRecord> levels;
    float eye[4] = {};
    float previousEye[4] = {};
    std::vector<int32_t> viewEntries;  // never filled by the program
    int32_t viewEntryCount = 0;
    int32_t markers[3] = {-1, -1, -1};

    // What the last list build was made from, so the next one only does what changed: no
    // work when neither the eye nor any listed object moved, new keys for the few that did.
    struct KeyInputs {
        FineUnits x = 0, y = 0, z = 0;
        int32_t radius = 0;
        int32_t appID = 0;
        bool listed = false;  // its entry is in the list
    };
    std::vector<KeyInputs> dynamicInputs;  // one per dynamic-object slot
    bool built = false;
    float builtEye[3] = {};
    float builtViewDistance = 0;
    int32_t listHigh = 0;  // list positions from here on are null
};

struct TerrainRenderList {
    TerrainRenderEntry** list = nullptr;
    int32_t count = 0;
    const int32_t* blocks = nullptr;
    int32_t blockCount = 0;
    const int32_t* viewEntries = nullptr;
    int32_t viewEntryCount = 0;
    int32_t marker0 = -1, marker1 = -1;
};

struct TerrainHit {
    int32_t id = 0;
    double distanceSquared = 0;  // from the segment's start
    int32_t x = 0, y = 0, z = 0;
    int32_t nx = 0, ny = 0, nz = 0;  // the hit face's normal turned with the object
};

struct TerrainProbeResult {
    int32_t count = 0;
    TerrainHit hits[4];
};

// Probe flags.
inline constexpr int32_t PROBE_SKIP_GROUND_LEVEL = 0x1;
inline constexpr int32_t PROBE_FACES = 0x2;
inline constexpr int32_t PROBE_FIRST_ONLY = 0x8;
inline constexpr int32_t PROBE_MOVING = 0x10;
inline constexpr int32_t PROBE_PLACEMENTS = 0x20;
inline constexpr int32_t PROBE_MOVING_X2 = 0x40;
inline constexpr int32_t PROBE_MOVING_X3 = 0x80;
inline constexpr int32_t PROBE_NO_PLACEMENTS = 0x100;

// Box-probe face normals have this length.
inline constexpr int32_t kBoxNormalLength = 16384;

int32_t TRNL_CreateView(int32_t* viewHandle, int32_t terrainHandle);
int32_t TRNL_DestroyView(int32_t* viewHandle);
TerrainView* TRNL_GetView(int32_t viewHandle);
int32_t TRNL_ResetView(int32_t viewHandle);
int32_t TRNL_UpdateView(int32_t view, int32_t x, int32_t y, int32_t z, int32_t w);
int32_t TRNL_GetSortedRenderList(int32_t view, TerrainRenderList* out);
int32_t TRNL_AllocObject(int32_t terrainHandle, int32_t* index, DynamicObject** object);
int32_t TRNL_FreeObject(int32_t terrainHandle, int32_t index);
void TRNL_ResetDynamicObjects(TerrainView* view);
int32_t TRNL_ProbeSegment(TerrainProbeResult* out, int32_t terrainHandle, FineUnits sx, FineUnits sy,
                          FineUnits sz, FineUnits ex, FineUnits ey, FineUnits ez, int32_t flags);
void TRNL_ResetZoneScatter();

// The scatter grid cell indices (9 x 9, row-major, -1 empty) and the cached cells, for the
// engine's drawing and for tests.
const int32_t* TRNL_GetScatterGrid();
ScatterCell* TRNL_GetScatterCell(int32_t index);
int32_t TRNL_GetScatterCellCount();

namespace trnl {
// Internals shared by the library's files.
struct BlockCorners {
    int32_t c[4][6];
};
const BlockCorners* CornersOf(int32_t blockIndex);
int32_t SetError(int32_t code);
// Fetches a tile into a level cache; null on failure (the error is set).
CachedTile* FetchTile(TerrainSlot* t, int32_t level, uint32_t offset);
// Truncates toward zero, saturating at the ends of the int32 range (NaN gives 0).
int32_t TruncateToInt(double v);
// Maps an eye outside the world square toward its centre.
void MapIntoWorld(const TerrainSlot* t, float x, float y, float z, int32_t* ex, int32_t* ey, int32_t* ez);
std::vector<std::unique_ptr<TerrainView>>& Views();
void MarkViewsOf(const TerrainSlot* t);
bool Initialised();
// The scatter update of the view walk.
void UpdateScatter(int32_t ex, int32_t ey, const TerrainSlot* t);
void FreeScatter();
int32_t ZoneOrigin();
}  // namespace trnl
