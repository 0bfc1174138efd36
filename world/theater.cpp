// Theater loading, the block class list and the world operations.
#include "world/theater.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error_state.h"
#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

// The only world record. g_World stays null until ResetWorldState points it here, so the functions
// below test g_World before using its handles.
WorldRecord g_worldRecord;
WorldServices g_defaultServices;
WorldServices* g_services = nullptr;

// The block class table of "Objects.lst".
struct ObjectClassTable {
    // Tells a list that was read from none at all; a list with a count of zero also sets it, with
    // classes left empty.
    bool loaded = false;
    std::vector<int8_t> classes;
    // Always the class count minus one, so -1 stands for an empty table.
    int32_t lastIndex = -1;
};
ObjectClassTable g_classes;

// Scene colours written into palette entries 234..239 for each world type.
constexpr uint8_t kWorldType1Colours[6][3] = {{0, 166, 236}, {0, 151, 234}, {0, 135, 232},
                                              {0, 118, 230}, {0, 103, 229}, {0, 90, 223}};
constexpr uint8_t kOtherWorldColours[6][3] = {{129, 58, 38}, {119, 54, 36}, {109, 49, 33},
                                              {100, 44, 30}, {90, 40, 28},  {80, 35, 25}};

// Size of PlacementData as the world terrain keeps it.
constexpr int32_t kPlacementDataSize = 148;
// This size is registered with the terrain as the user data of each object, and SetObjectDestroyed
// compares against it before its cast. A change to PlacementData must change the constant too.
static_assert(sizeof(PlacementData) == kPlacementDataSize);

}  // namespace

WorldRecord* g_World = nullptr;
std::string g_LoadedTerrainName;
std::string g_LoadedObjectDataName;
TheaterIdentity g_TheaterIdentity;
int32_t g_WorldType1 = 0;
int32_t g_ZoneMapLoaded = 0;

void SetWorldServices(WorldServices* services) { g_services = services; }
// Falls back to the do-nothing services, so callers can use the reference without a null test.
WorldServices& GetWorldServices() { return g_services ? *g_services : g_defaultServices; }

// Builds the 256-entry table on each call, then folds in one byte at a time. Table entry 128 shows
// the reflected form: seven shifts bring it to 1, and the eighth step yields 0xEDB88320. With no
// data the seed comes back unchanged.
uint32_t ObjectsListCrc(const uint8_t* data, size_t size, uint32_t seed) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    uint32_t crc = seed;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

int32_t InitWorldDatabase() {
    g_TheaterIdentity.word = 0;
    return TRNL_Init();
}

// Overwrites the handles with -1 without closing them, so an open terrain and view must be closed
// first, as LoadTheater does.
void ResetWorldState() {
    g_World = &g_worldRecord;
    g_worldRecord.state = 0;
    g_worldRecord.terrain = -1;
    g_worldRecord.view = -1;
    g_worldRecord.scale = 1;
}

// Returns 1 on every path; whether a zone map was read shows only in g_ZoneMapLoaded, which is
// cleared first so that an earlier success can't linger.
int32_t LoadZoneFile(const std::string& terrainFile) {
    g_ZoneMapLoaded = 0;
    // The name is cut at its first dot, so "alps.btf" becomes "alps.zon". A name without a dot has
    // no zone file.
    size_t dot = terrainFile.find('.');
    if (dot == std::string::npos || !g_World) return 1;
    std::string zone = terrainFile.substr(0, dot) + ".zon";
    if (TRNL_ReadZoneFile(zone.c_str(), g_World->terrain)) {
        g_ZoneMapLoaded = 1;
        TRNL_ResetZoneCache();
    }
    return 1;
}

// Works in a fixed order: the terrain handle from the open is needed for the callbacks, the view
// and the zone file. Each failure leaves its own message id, which LoadTheater turns into a result
// bit. Nothing is closed on failure; the next LoadTheater that replaces the terrain does that.
int32_t LoadTerrainFile(const std::string& terrainFile) {
    if (!g_World) ResetWorldState();
    if (TRNL_OpenTerrain(terrainFile.c_str(), &g_World->terrain, kWorldDynamicSlots, UpdateDynamicObjects) !=
        TRNL_OK) {
        SetErrorState(kStatusFatal, MSG_MISSING_TERRAIN);
        return 0;
    }
    if (TRNL_SetObjectCallbacks(g_World->terrain, kPlacementDataSize, InitPlacementData, FreePlacementData) !=
        TRNL_OK) {
        SetErrorState(kStatusFatal, MSG_OBJECT_CALLBACKS);
        return 0;
    }
    if (TRNL_CreateView(&g_World->view, g_World->terrain) != TRNL_OK) {
        SetErrorState(kStatusFatal, MSG_VIEW_NOT_CREATED);
        return 0;
    }
    // The result is ignored, so a terrain without a zone file still counts as loaded.
    LoadZoneFile(terrainFile);
    GetWorldServices().ResetTerrainCache();
    return 1;
}

int32_t LoadTheater(const std::string& terrainFile, int32_t terrainCheck1, int32_t terrainCheck2,
                    const std::string& objectDataFile, int32_t identityA, int32_t identityB) {
    WorldServices& svc = GetWorldServices();
    int32_t result = 0;
    // A check value of -1 forces a reload even when the name is unchanged; identityA does the same
    // for the object data.
    const bool loadTerrain = terrainFile != g_LoadedTerrainName || terrainCheck1 == -1;
    const bool loadObjects = objectDataFile != g_LoadedObjectDataName || identityA == -1;
    if (!loadTerrain) {
        LoadZoneFile(terrainFile);
        // Nothing needs loading, so the identity checks and the palette update are skipped and the
        // values of the previous call stand.
        if (!loadObjects) return 0;
    } else {
        // Whatever the world still holds is let go, also a terrain whose name was forgotten
        // after a failed check or a failed later step (it stays open until replaced).
        if (g_World && (!g_LoadedTerrainName.empty() || g_World->terrain != -1 || g_World->view != -1)) {
            TRNL_CloseTerrain(&g_World->terrain);
            TRNL_DestroyView(&g_World->view);
            TRNL_FreeZones();
        }
        // Must follow the closing above, since it replaces the old handles with -1.
        ResetWorldState();
        // Clears any older message, because the switch below picks the result bit from the message
        // id of this load.
        ClearErrorState();
        if (LoadTerrainFile(terrainFile)) {
            g_LoadedTerrainName = terrainFile;
        } else {
            switch (g_StartupMessageId) {
                case MSG_MISSING_TERRAIN:
                    result |= THEATER_TERRAIN_MISSING;
                    g_LoadedTerrainName.clear();
                    break;
                case MSG_OBJECT_CALLBACKS: result |= THEATER_NO_OBJECT_CALLBACKS; break;
                case MSG_VIEW_NOT_CREATED: result |= THEATER_NO_VIEW; break;
                default: break;
            }
        }
    }
    if (loadObjects) {
        if (!g_LoadedObjectDataName.empty()) ODT_Free();
        // The mode depends on the services, so the right ones must be installed before the load.
        int32_t ok = ODT_Load(objectDataFile.c_str(), svc.LocalSimulation() ? 2 : 1);
        g_LoadedObjectDataName = objectDataFile;
        if (!ok) result |= THEATER_OBJECTS_FAILED;
    }
    const int32_t* stamp = ODT_GetFileStamp();
    // Only expected values above zero are compared: 0 accepts any file, and -1 forces a load and
    // then accepts what it finds. On a mismatch the name is forgotten but the data isn't freed
    // here.
    if ((identityA > 0 && identityA != stamp[0]) || (identityB > 0 && identityB != stamp[1])) {
        g_TheaterIdentity.identityA = 0;
        g_TheaterIdentity.identityB = 0;
        g_LoadedObjectDataName.clear();
        result |= THEATER_OBJECTS_IDENTITY;
    } else {
        g_TheaterIdentity.identityA = stamp[0];
        g_TheaterIdentity.identityB = stamp[1];
    }
    TerrainSlot* terrain = g_World ? TRNL_GetTerrain(g_World->terrain) : nullptr;
    // A slot without flag bit 0 is treated like no slot. That sets THEATER_TERRAIN_IDENTITY even
    // when the caller passed no check values, so the bit can appear beside another one, as in 0x1
    // | 0x2 = 0x3.
    if (terrain && !(terrain->flags & 1)) terrain = nullptr;
    if (!terrain || (terrainCheck1 > 0 && terrainCheck1 != terrain->checkWord1) ||
        (terrainCheck2 > 0 && terrainCheck2 != terrain->checkWord2)) {
        g_TheaterIdentity.terrainCheck1 = 0;
        g_TheaterIdentity.terrainCheck2 = 0;
        g_LoadedTerrainName.clear();
        result |= THEATER_TERRAIN_IDENTITY;
    } else {
        g_TheaterIdentity.terrainCheck1 = terrain->checkWord1;
        g_TheaterIdentity.terrainCheck2 = terrain->checkWord2;
    }
    // Runs after failed checks as well, so the palette follows whatever world type the object data
    // now reports.
    ApplyTheaterWorldType();
    return result;
}

void ApplyTheaterWorldType() {
    g_WorldType1 = ODT_GetWorldType() == 1 ? 1 : 0;
    const auto& colours = g_WorldType1 ? kWorldType1Colours : kOtherWorldColours;
    WorldServices& svc = GetWorldServices();
    for (int i = 0; i < 6; ++i) svc.SetPaletteEntry(234 + i, colours[i][0], colours[i][1], colours[i][2]);
}

void ResetWorld() {
    WorldServices& svc = GetWorldServices();
    svc.ClearTerrainState();
    // Without a world only this step is skipped; the service calls around it still run.
    if (g_World) TRNL_ResetDynamicObjects(TRNL_GetView(g_World->view));
    svc.BindPlayerSlotInstances();
    svc.SetViewDistances();
    TRNL_ResetZoneScatter();
    svc.ClearTerrainCacheWord();
}

// Does a full reset, then takes the destroyed mark off each object the services hand back from
// their list.
void RestoreWorld() {
    ResetWorld();
    GetWorldServices().DrainDestroyedObjects([](int32_t id) { SetObjectDestroyed(id, 0); });
}

void ResetFlightView() {
    if (g_World) TRNL_ResetView(g_World->view);
}

uint16_t GetAirfieldNumber(int32_t country, int32_t fieldNumber) {
    (void)country;
    // Only the low 16 bits are kept, and the country plays no part.
    return static_cast<uint16_t>(fieldNumber);
}

// An airfield number with no object yields zeros rather than an error. Any output pointer may be
// null, and spare is always set to 0.
void GetAirfieldPlacement(uint16_t airfield, FlightUnits* x, FlightUnits* y, FlightUnits* z, int16_t* heading,
                          int16_t* spare) {
    FlightUnits px = 0, py = 0, pz = 0;
    int16_t h = 0;
    int32_t object = ODT_GetAirfieldObject(airfield);
    if (object != ODT_NO_AIRFIELD) {
        if (const FineUnits* pos = ODT_GetAirfieldPosition(airfield)) {
            px = FineToFlightUnits(pos[0]);
            py = FineToFlightUnits(pos[1]);
            pz = FineToFlightUnits(pos[2]);
        }
        // The sign is flipped, so a stored heading of 1000 is returned as -1000. It is set even
        // when the airfield has no position.
        h = static_cast<int16_t>(-ODT_GetObjectHeading(object));
    }
    if (x) *x = px;
    if (y) *y = py;
    if (z) *z = pz;
    if (heading) *heading = h;
    if (spare) *spare = 0;
}

void SetObjectDestroyed(int32_t id, int32_t on) {
    if (!g_World) return;
    TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
    // The user data must be at least as large as PlacementData before it is cast; a terrain with
    // smaller data is left alone.
    if (!t || !(t->flags & 1) || t->userDataSize < kPlacementDataSize) return;
    auto* pd = static_cast<PlacementData*>(TRNL_GetObjectUserData(id, t));
    if (!pd) return;
    if (on) pd->flags |= PLACEMENT_DESTROYED;
    else pd->flags &= ~PLACEMENT_DESTROYED;
}

// The type chooses the lookup, and each lookup has its own "none" value to test. The result is 0
// whether or not anything was loaded, and other types do nothing.
int32_t LoadSiteListBodies(int32_t number, int32_t type) {
    int32_t object;
    switch (type) {
        case 1: object = ODT_GetAirfieldObject(number); if (object == ODT_NO_AIRFIELD) return 0; break;
        case 2: object = ODT_GetFactoryObject(number); if (object == ODT_NO_FACTORY) return 0; break;
        case 3: object = ODT_GetDepotObject(number); if (object == ODT_NO_DEPOT) return 0; break;
        case 5: object = ODT_GetPlaneFactoryObject(number); if (object == ODT_NO_PLANE_FACTORY) return 0; break;
        case 9: object = ODT_GetCityObject(number); if (object == ODT_NO_CITY) return 0; break;
        default: return 0;
    }
    ODT_LoadObjectListBodies(object);
    return 0;
}

void AddImpactObject(ImpactRecord* impact) {
    if (!impact || !g_World) return;
    TerrainProbeResult hits;
    // Probes straight down from height 0 to -10 at the impact point. World type 1 needs at least
    // one hit there, while other types refuse the impact if any hit has object type 26. With no
    // hits, type 1 adds nothing and the others go on.
    TRNL_ProbeSegment(&hits, g_World->terrain, impact->x, impact->y, 0, impact->x, impact->y, -10, 0);
    if (g_WorldType1) {
        if (hits.count == 0) return;
    } else {
        for (int32_t i = 0; i < hits.count; ++i)
            if (ODT_GetObjectType(hits.hits[i].id) == 26) return;
    }
    DynamicObject* d = nullptr;
    int32_t index;
    // When no object can be allocated, the impact record keeps its old state values.
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK) return;
    d->appID = DYN_IMPACT;
    // The record is stored by pointer, not copied, so it must outlive the object:
    // UpdateDynamicObjects reads its endTime on later updates.
    d->data = impact;
    d->placement->heading = 0;
    d->placement->radius = 400;
    // Must remain the square of the radius above: 400 * 400 = 160000.
    d->placement->radiusSquared = 160000.0f;
    d->placement->x = impact->x;
    d->placement->y = impact->y;
    d->placement->z = impact->z;
    impact->state0 = 0;
    impact->state1 = 1;
}

// ---- "Objects.lst" ----

namespace {
// Reads one line (CR LF or LF); false at the end of the file.
bool ReadLine(std::FILE* f, std::string* line) {
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        // Separates an empty line, which returns true, from the end of the file. A last line
        // without a line feed is also returned.
        any = true;
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// "%s %u": a word and an unsigned decimal number.
bool ScanWordAndNumber(const std::string& line, uint32_t* value) {
    // The word is skipped without being compared, so any label is accepted.
    size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i == line.size()) return false;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A sign is refused here, so "count -5" fails. Text after the digits is ignored.
    if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    uint64_t v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
        v = v * 10 + static_cast<uint64_t>(line[i] - '0');
        // Testing after every digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum can't overflow. For 4294967296 the last digit takes v one past the limit and
        // the scan fails.
        if (v > 0xFFFFFFFFull) return false;
        ++i;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// "%d %d".
bool ScanTwoInts(const std::string& line, int64_t* a, int64_t* b) {
    const char* p = line.c_str();
    char* end;
    long long x = std::strtoll(p, &end, 10);
    // strtoll leaves end at the start when it finds no number. The outputs are written only once
    // both numbers were found.
    if (end == p) return false;
    p = end;
    long long y = std::strtoll(p, &end, 10);
    if (end == p) return false;
    *a = x;
    *b = y;
    return true;
}
}  // namespace

// Expects a word with the check value, a word with the count, then one "block class" line per
// class. The table is built in a local vector and moved into g_classes only after the check
// passes, so a failed load leaves the old state. Once loaded, further calls return 0 without
// opening the file.
int32_t LoadObjectsList() {
    if (g_classes.loaded) return 0;
    std::FILE* f = OpenWorldDataFile("Objects.lst", "rt");
    if (!f) return OBJLIST_NOT_OPENED;
    // Closes the file on each return below, including the early error returns.
    struct Closer { std::FILE* f; ~Closer() { std::fclose(f); } } closer{f};
    const int64_t fileSize = world_io::FileSize(f);
    std::string line;
    uint32_t check = 0, count = 0;
    if (!ReadLine(f, &line) || !ScanWordAndNumber(line, &check)) return OBJLIST_FORMAT;
    if (!ReadLine(f, &line) || !ScanWordAndNumber(line, &count)) return OBJLIST_FORMAT;
    // Every class needs a line of at least four bytes ("0 0\n").
    if (fileSize < 0 || uint64_t{count} * 4 > static_cast<uint64_t>(fileSize)) return OBJLIST_FORMAT;
    // The count is already bounded by the file size, so a damaged count can't request a huge
    // table: 100 classes need a file of at least 400 bytes.
    std::vector<int8_t> classes(count);
    for (uint32_t i = 0; i < count; ++i) {
        int64_t block, cls;
        // Block numbers must run 0, 1, 2 and so on without gaps or repeats, because the position
        // in the vector is the block number.
        if (!ReadLine(f, &line) || !ScanTwoInts(line, &block, &cls) || block != static_cast<int64_t>(i))
            return OBJLIST_FORMAT;
        // Keeps the low byte and reads it as signed, so 200 is stored as -56 and 300 as 44.
        classes[i] = static_cast<int8_t>(static_cast<uint8_t>(cls));
    }
    // The check covers the class bytes as stored, not the text of the file, so spacing and line
    // endings don't affect it.
    if (ObjectsListCrc(reinterpret_cast<const uint8_t*>(classes.data()), classes.size()) != check)
        return OBJLIST_BAD_CHECK;
    g_classes.classes = std::move(classes);
    g_classes.lastIndex = static_cast<int32_t>(count) - 1;
    g_classes.loaded = true;
    return 0;
}

int32_t FreeObjectsList() {
    if (!g_classes.loaded) return -1;
    // Assigning a fresh table also resets loaded, so the next LoadObjectsList reads the file
    // again.
    g_classes = ObjectClassTable{};
    return 0;
}

// Answers -2 when there is no table and -1 when the block is out of range. With five classes
// lastIndex is 4, so block 5 gives -1.
int32_t GetObjectClass(int32_t block) {
    // A list of no classes holds no table, as when nothing was loaded.
    if (!g_classes.loaded || g_classes.classes.empty()) return -2;
    if (block < 0 || block > g_classes.lastIndex) return -1;
    return g_classes.classes[block];
}

// ---- the world terrain's callbacks ----

void InitPlacementData(TerrainPlacement* placement, void* data) {
    auto* pd = static_cast<PlacementData*>(data);
    // The diameter is twice the radius, so its square is four times the squared radius: 160000
    // gives 640000.
    pd->squaredDiameter = 4.0f * placement->radiusSquared;
    pd->zero[0] = pd->zero[1] = pd->zero[2] = 0;
    FixedMatrixIdentity(pd->fixedMatrix);
    // Each integer division truncates, so the order of steps matters. A heading of 23040 goes to
    // 90, then 16380, then 63, and a becomes -63.
    int32_t a = -(((placement->heading / 256) * 182) / 256);
    FixedMatrixRotateHPR(pd->fixedMatrix, 0, 0, static_cast<int16_t>(a));
    int32_t transposed[16];
    // Only the float matrix is made from the transposed copy; fixedMatrix keeps its own order.
    TransposeFixedMatrix(pd->fixedMatrix, transposed);
    FixedMatrixToFloat(transposed, pd->floatMatrix);
    // A plain assignment, so a newly made placement starts without the destroyed mark.
    pd->flags = PLACEMENT_MADE;
}

// InitPlacementData allocates nothing, so there is nothing to release.
void FreePlacementData(TerrainPlacement*, void*) {}

namespace {
// Ends an object by dropping its data pointer and flagging the slot. The record isn't freed, so
// anything to be written to it must be written before this call.
void Done(DynamicObject* d) {
    d->data = nullptr;
    d->flags |= DYN_FREE_ME;
}
}  // namespace

// appID decides which record type data is cast to, so whoever fills a slot must set the two
// together. Records that move are stepped first and their position is then copied to the
// placement.
void UpdateDynamicObjects(DynamicObject** active, int32_t count) {
    WorldServices& svc = GetWorldServices();
    TerrainEngine* engine = TRNL_GetEngine();
    // Without a world the time is 0, and as the times are unsigned no endTime can then have
    // passed.
    const uint32_t now = g_World ? g_World->time : 0;
    for (int32_t i = 0; i < count; ++i) {
        DynamicObject* d = active[i];
        const bool reset = (d->flags & DYN_WORLD_RESET) != 0;
        TerrainPlacement* p = d->placement;
        switch (d->appID) {
            case DYN_FOLLOWER: {
                if (reset) { Done(d); break; }
                FollowedSlot slot;
                // When the slot can't be read or has flag 0x200, the object keeps its last
                // position; a follower ends only on a reset.
                if (engine && d->data && engine->GetFollowedSlot(d->data, &slot) && !(slot.flags & 0x200)) {
                    p->x = slot.x;
                    p->y = slot.y;
                    p->z = slot.z;
                }
                break;
            }
            case DYN_DRIFT: {
                auto* r = static_cast<DriftRecord*>(d->data);
                if (!r) { Done(d); break; }
                // The comparison is strict: with endTime 500 the object still lives at time 500
                // and ends at 501. active is cleared first, while the record can still be reached.
                if (r->endTime < now || reset) {
                    r->active = 0;
                    Done(d);
                    break;
                }
                // The steps add up in the record itself. Styles other than 1 and 4 don't drift.
                if (r->style == 1) {
                    r->x += static_cast<int32_t>(GameRandom(1));
                    r->z += static_cast<int32_t>(GameRandom(1)) + 1;
                } else if (r->style == 4) {
                    r->x += static_cast<int32_t>(GameRandom(2)) + 6;
                    r->z += static_cast<int32_t>(GameRandom(2)) + 40;
                }
                p->x = r->x;
                p->y = r->y;
                p->z = r->z;
                break;
            }
            case DYN_DEBRIS: {
                // Works on copies, so the placement doesn't move when the piece turns out to be
                // dead. The default services report every piece dead, which ends it at its first
                // update.
                FineUnits x = p->x, y = p->y, z = p->z;
                bool alive = d->data && svc.UpdateDebris(d->data, &x, &y, &z);
                if (!alive || reset) { Done(d); break; }
                p->x = x;
                p->y = y;
                p->z = z;
                break;
            }
            case DYN_IMPACT: {
                auto* r = static_cast<ImpactRecord*>(d->data);
                // An impact doesn't move; it only waits for its end time or a reset.
                if (!r || r->endTime < now || reset) Done(d);
                break;
            }
            case DYN_SCATTER: {
                auto* o = static_cast<ScatterObject*>(d->data);
                if (!o || o->state == 3 || reset) {
                    // Tells the scatter object that its dynamic object is gone, which has to
                    // happen before Done drops the pointer.
                    if (o) o->hasDynamic = false;
                    Done(d);
                }
                break;
            }
            case DYN_SPRITE: {
                auto* r = static_cast<SpriteRecord*>(d->data);
                if (!r || reset || svc.RendererStopped()) { Done(d); break; }
                p->x = r->x;
                p->y = r->y;
                p->z = 112;
                break;
            }
            case DYN_TIMED: {
                auto* r = static_cast<TimedRecord*>(d->data);
                // A height of exactly 0 in the record also ends the object, whatever its endTime.
                if (!r || reset || r->z == 0 || r->endTime < now) { Done(d); break; }
                p->x = r->x;
                p->y = r->y;
                p->z = r->z;
                break;
            }
            case DYN_BILLBOARD: {
                auto* r = static_cast<BillboardRecord*>(d->data);
                if (!r) { Done(d); break; }
                if (r->nextStep < now) {
                    // Adds the interval instead of restarting from now, so a late object catches
                    // up by one step per update. With nextStep 100, interval 10 and time 135, four
                    // updates bring it to 140, and then it waits.
                    r->nextStep += r->interval;
                    r->steps += 1;
                    // The texture id chooses how the three values change; other ids keep theirs
                    // but still count steps.
                    switch (r->textureId) {
                        case 106:
                            r->second += static_cast<float>(GameRandom(10) + 16);
                            r->third += 4.0f;
                            break;
                        case 107:
                            r->first += static_cast<float>(GameRandom(8));
                            r->second += 15.0f;
                            r->third *= 1.08f;
                            break;
                        case 109: r->third += 20.0f; break;
                        case 113:
                            r->first += 30.0f;
                            r->second += 2.0f;
                            break;
                        case 115:
                            r->first += static_cast<float>(GameRandom(25) + 100);
                            r->second += static_cast<float>(GameRandom(30) + 640);
                            r->third *= 1.14f;
                            break;
                        default: break;
                    }
                    // Strictly greater, so a stepLimit of 5 lets five steps pass and ends the
                    // object on the sixth.
                    if (r->steps > r->stepLimit) {
                        r->active = 0;
                        Done(d);
                    }
                }
                break;
            }
            default:
                break;
        }
    }
}
