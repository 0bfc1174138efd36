#include "flight/flight_scene.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "core/error_state.h"
#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "aircraft/aircraft_types.h"
#include "render/block_cache.h"
#include "render/debris.h"
#include "render/object_shapes.h"
#include "render/pipeline.h"
#include "render/scene_view.h"
#include "render/smoke_emitters.h"
#include "render/sprite_animations.h"
#include "render/terrain_cell_cache.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "render/visual_effects.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "render/camera.h"
#include "render/view_context.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "world/terrain.h"
#include "world/theater.h"

namespace {

bool g_flightSceneTerrain = false;
// The moving terrain object of each aircraft slot (null: none placed).
std::array<DynamicObject*, kAircraftSlots> g_flightSceneObjects{};
// The moving terrain object of each player slot of a flight with the in-flight stream (the
// other players' aircraft online and head to head); null: none placed. Its placement id is
// -10000 - the slot's index, by which the scene draws the slot and the guns' probe finds it.
std::array<DynamicObject*, kPlayerSlotMax> g_flightSlotObjects{};
constexpr int32_t kSlotPlacementBase = -10000;
CameraAircraft g_flightSceneCamera;
// The player slot that shows each aircraft slot to the tag list (-1: none). Offline the
// flight loops a display record of each of the nearest computer aircraft back into the
// player slots, the aircraft of slot s as player s + 1, and the scene draws the aircraft
// itself; its screen position and range go to that slot, which makes it a tag candidate.
std::array<int16_t, kAircraftSlots> g_flightSceneTagSlots{};
// The own aircraft's moving-part states (the player slots keep theirs in the slot).
MovingPartState* g_ownPartStates = nullptr;

void FlightSceneLinkTagSlots() {
    g_flightSceneTagSlots.fill(-1);
    if (!g_offlineSim || !g_aircraft[0]) return;
    const std::vector<int> shown = ChooseDisplaySet(0, std::min<int>(kOfflinePlayerSlots, g_PlayerSlotCount));
    for (const int s : shown) {
        if (s < 0 || s >= kAircraftSlots) continue;
        const int slot = FindPlayerSlot(static_cast<int16_t>(s + 1));
        if (slot >= 0 && g_PlayerSlots[size_t(slot)].active) g_flightSceneTagSlots[size_t(s)] = int16_t(slot);
    }
}

}  // namespace

std::string FlightTerrainFileFor(const std::string& objectDataFile) {
    if (objectDataFile.empty()) return {};
    return std::filesystem::path(objectDataFile).replace_extension(".btf").string();
}

bool LoadFlightTerrain(const std::string& terrainFile, std::string* error) {
    FreeFlightTerrain();
    g_flightSceneTerrain = true;
    InitWorldDatabase();
    ResetWorldState();
    TRNL_SetEngine(GetShapeTerrainEngine());
    InitBlockShapeCache();
    InitTextureCache();
    SetViewDistances(0);
    if (LoadTerrainFile(terrainFile) != 1 || TRNL_LoadTerrainBlocks(g_World->terrain) != 1) {
        if (error) *error = "cannot load the terrain " + terrainFile + " or its blocks";
        FreeFlightTerrain();
        return false;
    }
    g_LoadedTerrainName = terrainFile;
    // The low-level ground detail's cells: the zone map's grid, else 16 cells along a tile.
    {
        const TerrainSlot* t = TRNL_GetTerrain(g_World->terrain);
        int32_t cellExp = t ? t->tileExp - 4 : 10, tileExp = t ? t->tileExp : 14;
        TRNL_GetZoneExponents(&cellExp, &tileExp);
        g_TerrainCacheHandle = g_World->terrain;
        ResetTerrainCache(cellExp, tileExp);
    }
    ClearTerrainState();
    ResetEffectEntries();
    ClearSmokeEmitters();
    ClearGroundSmoke();
    ResetDebris();
    SetWorldServices(GetSceneWorldServices());
    // The loaded theater's world type and its ground and haze colours (palette 234..239).
    ApplyTheaterWorldType();
    // The effect pictures are optional: without them the effects draw nothing.
    LoadEffectAnimations();
    g_ObjectDraw = DefaultObjectDrawSettings();
    SetLightAngles(135, 30);
    ClearErrorState();
    return true;
}

void FreeFlightTerrain() {
    if (!g_flightSceneTerrain) return;
    g_flightSceneTerrain = false;
    g_flightSceneObjects.fill(nullptr);
    g_flightSlotObjects.fill(nullptr);
    SetWorldServices(nullptr);
    EmptyTerrainCache();
    g_TerrainCacheHandle = -1;
    ResetDebris();
    ResetEffectEntries();
    ClearSmokeEmitters();
    ClearGroundSmoke();
    ClearAnimations();
    ClearTerrainState();
    TRNL_Shutdown();
    ResetWorldState();
    TRNL_FreeZones();
    TRNL_FreeZoneCache();
    TRNL_SetEngine(nullptr);
    FreeBlockShapeCache();
    g_LoadedTerrainName.clear();
    if (g_CameraSources.current == &g_flightSceneCamera) g_CameraSources = CameraSources{};
}

bool FlightTerrainLoaded() { return g_flightSceneTerrain && g_World && g_World->terrain >= 0; }

namespace {

// A follower object in the terrain for `data` at the point, made when there is none; false
// when the terrain has no object free. Null data lets the object go.
bool PlaceFollower(DynamicObject*& d, void* data, int32_t x, int32_t y, int32_t z) {
    if (!data) {
        if (d) {
            d->data = nullptr;
            d->flags |= DYN_FREE_ME;
            d = nullptr;
        }
        return false;
    }
    if (!d) {
        int32_t index = -1;
        if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) {
            d = nullptr;
            return false;
        }
        d->appID = DYN_FOLLOWER;
        d->placement->radius = 400;
        d->placement->radiusSquared = 160000.0f;
    }
    d->data = data;
    d->placement->x = x;
    d->placement->y = y;
    d->placement->z = z;
    return true;
}

}  // namespace

int SyncFlightAircraftObjects() {
    if (!FlightTerrainLoaded()) return 0;
    int placed = 0;
    const int n = std::clamp<int>(g_numAircraft, 0, kAircraftSlots);
    FlightSceneLinkTagSlots();
    for (int s = 0; s < kAircraftSlots; ++s) {
        Aircraft* a = s < n ? g_aircraft[size_t(s)] : nullptr;
        // The own aircraft is drawn by the scene itself (outside the cockpit view).
        if (s == 0 || !InUse(a)) a = nullptr;
        if (PlaceFollower(g_flightSceneObjects[size_t(s)], a, a ? a->fineX : 0, a ? a->fineY : 0,
                          a ? a->altitude * 64 / 312 : 0))
            ++placed;
    }
    // The other players' aircraft of a stream flight: each slot in use with a state, but for
    // the one the player rides in as crew (his own aircraft, drawn as such). (An offline
    // flight's slots are its own computer aircraft, drawn above.)
    const int slots = std::clamp<int>(g_PlayerSlotCount, 0, kPlayerSlotMax);
    for (int i = 0; i < kPlayerSlotMax; ++i) {
        DynamicObject*& d = g_flightSlotObjects[size_t(i)];
        PlayerSlot& slot = g_PlayerSlots[size_t(i)];
        const bool shown = !g_offlineSim && i < slots && i != g_RiddenAircraft && slot.playerId >= 0 && slot.active &&
                           !(slot.flags & kSlotNoState);
        if (!PlaceFollower(d, shown ? &slot : nullptr, slot.x, slot.y, slot.z)) continue;
        // The drawing gives the slot its screen point again when it shows it this frame.
        slot.screenX = slot.screenY = kSlotOffScreen;
        d->placement->id = kSlotPlacementBase - i;
        ++placed;
    }
    return placed;
}

uint16_t SlotsOnScreenMask() {
    uint16_t mask = 0;
    if (g_offlineSim || g_ViewState.mapView) return 0;
    for (int i = 0; i < 16 && i < kPlayerSlotMax; ++i)
        if (g_flightSlotObjects[size_t(i)] && g_PlayerSlots[size_t(i)].screenX != kSlotOffScreen) mask |= uint16_t(1u << i);
    return mask;
}

bool SlotSightPoint(int slot, int32_t* x, int32_t* y, int32_t* depth) {
    if (!(SlotsOnScreenMask() & (1u << slot))) return false;
    const PlayerSlot& p = g_PlayerSlots[size_t(slot)];
    *x = p.screenX - g_ViewContext.centreX;
    *y = p.screenY - g_ViewContext.centreY;
    *depth = p.tagRange;
    return true;
}

int32_t PlaneEngineCount(int32_t type) {
    const PlaneData* t = GetPlaneData(type);
    return t && t->engines > 0 ? t->engines : 1;
}

bool AllocFlightPartStates() {
    SetEngineCountSource(PlaneEngineCount);
    if (!g_ownPartStates) g_ownPartStates = AllocPartStates();
    if (!g_ownPartStates) return false;
    for (PlayerSlot& s : g_PlayerSlots) {
        if (!s.parts) s.parts = AllocPartStates();
        if (!s.parts) return false;
    }
    return true;
}

void StartOwnPartAnimations(const Aircraft& a, uint32_t now) {
    if (!g_ownPartStates) return;
    const bool gearDown = (a.gearState & 0x2) && a.gearState != 4;
    StartPartAnimations(a.type, a.engineCount, uint32_t(a.enginesRunning), uint32_t(a.enginesDead),
                        a.enginesStarted, a.throttleSetting, gearDown ? 1 : 0, g_ownPartStates,
                        static_cast<int32_t>(now));
}

void ResetOwnPartAnimations(int type, uint32_t now) {
    if (g_ownPartStates) ResetPartAnimations(type, g_ownPartStates, static_cast<int32_t>(now));
}

void AdvanceOwnPartAnimations(uint32_t now) {
    if (g_ownPartStates && g_pOwnAircraft)
        AdvancePartAnimations(g_pOwnAircraft->type, static_cast<int32_t>(now), g_ownPartStates);
}

void AircraftDrawRecord(const Aircraft& a, ShapeDrawObject* out) {
    *out = ShapeDrawObject{};
    if (&a == g_pOwnAircraft) out->parts = g_ownPartStates;
    out->shapeType = a.type;
    out->x = a.fineX;
    out->y = a.fineY;
    out->z = a.altitude * 64 / 312;
    out->heading = a.heading;
    out->pitch = a.pitch;
    out->roll = a.bank;
    out->slotIndex = -1;
}

bool FlightAircraftRecord(void* data, ShapeDrawObject* out) {
    const auto* a = static_cast<const Aircraft*>(data);
    if (!a || !InUse(a) || !out) return false;
    AircraftDrawRecord(*a, out);
    const int n = std::clamp<int>(g_numAircraft, 0, kAircraftSlots);
    for (int s = 1; s < n; ++s)
        if (g_aircraft[size_t(s)] == a) out->tagSlot = g_flightSceneTagSlots[size_t(s)];
    return true;
}

void CameraFromAircraft(const Aircraft& a, CameraAircraft* out) {
    CameraAircraft c;
    c.x = a.fineX;
    c.y = a.fineY;
    c.altitude = std::max(a.altitude, 1);
    c.heading = a.heading;
    c.bank = a.bank;
    // A gunner looks along his turret (the camera adds the station's own direction).
    c.turretHeading = a.stationAzim;
    c.turretPitch = a.stationElev;
    // The view turns and rolls with the aircraft: its body axes (nose, left wing, up) are the
    // columns of the flight model's orientation, and the cockpit view takes the view
    // attitude the flight model keeps beside it. A record whose matrices were never built
    // (all zero) is turned from its angles in the same way.
    const bool built = std::any_of(std::begin(a.orient), std::end(a.orient), [](int16_t v) { return v != 0; });
    int16_t sh, ch, sp, cp, sb, cb;
    SinCosTenths(a.heading, &sh, &ch);
    SinCosTenths(a.pitch, &sp, &cp);
    SinCosTenths(a.bank, &sb, &cb);
    if (built) {
        std::copy(std::begin(a.orient), std::end(a.orient), c.orientation);
        const bool viewBuilt =
            std::any_of(std::begin(a.viewOrient), std::end(a.viewOrient), [](int16_t v) { return v != 0; });
        const int16_t* view = viewBuilt ? a.viewOrient : a.orient;
        std::copy(view, view + 9, c.cockpitAttitude);
    } else {
        OrientFromAngles(c.orientation, sp, cp, sh, ch, sb, cb);
        std::copy(std::begin(c.orientation), std::end(c.orientation), c.cockpitAttitude);
    }
    c.cosHeading = ch;
    c.sinHeading = sh;
    c.cosPitch = cp;
    c.cosBank = cb;
    *out = c;
}

namespace {

// The bomb camera's bomb: a record of the bomb table that has left its aircraft and falls.
const CameraBomb* FallingBombInSlot(int32_t slot) {
    static CameraBomb bomb;
    if (slot < 0 || slot >= kBombRecords) return nullptr;
    const BombRecord& b = g_bombs[static_cast<size_t>(slot)];
    bomb = CameraBomb{};
    bomb.active = b.explodeTick != 0 && b.releaseTick == 0 ? 1 : 0;
    bomb.x = b.x;
    bomb.y = b.y;
    bomb.height = b.z;
    bomb.verticalSpeed = b.vz;
    bomb.heading = b.heading;
    bomb.speed = b.speed;
    return &bomb;
}

}  // namespace

bool SetupFlightCamera(int32_t viewCentreX) {
    if (!g_pCurAircraft) return false;
    CameraFromAircraft(*g_pCurAircraft, &g_flightSceneCamera);
    // A gunner's view is at his crew station: the station's eye and view offsets (the camera
    // keeps its own copy, which it turns with the view). The pilot's eye stays where the
    // cockpit art is drawn from.
    static StationView station;
    g_ViewState.crewStation = g_pCurAircraft->crewStation;
    if (g_pCurStationView && g_pCurAircraft->crewStation != 0) {
        station = *g_pCurStationView;
        g_ViewState.stationView = &station;
    } else {
        g_ViewState.stationView = nullptr;
    }
    g_CameraSources.current = &g_flightSceneCamera;
    g_CameraSources.bombInSlot = FallingBombInSlot;
    g_CameraSources.viewCentreX = viewCentreX;
    SetupViewCamera();
    return true;
}

void FlightSmokePuff(int32_t x, int32_t y, int32_t z, uint32_t now) {
    if (FlightTerrainLoaded()) SpawnEffectAnimation(x, y, z, 4, 1, 60, now);
}

void FlightHitDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int count, int colour) {
    if (!FlightTerrainLoaded()) return;
    // Each piece lives a second and spreads a little about the aircraft's path.
    for (int i = 0; i < std::clamp(count, 0, 10); ++i) SpawnDebris(x, y, z, vx, vy, vz, 60, 3, colour, g_gameTick);
}

void FlightExplosion(int32_t x, int32_t y, int32_t z) {
    if (FlightTerrainLoaded()) SpawnEffectAnimation(x, y, z, 120, 0, 90, g_gameTick);
}

void FlightObjectHit(int32_t objectId) {
    if (FlightTerrainLoaded()) SpawnObjectHitEffects(objectId, g_gameTick);
}
