// The out-the-window view of the software renderer: RenderOutsideView draws one frame of
// the 3D view into the 8-bit surface of a view context, after the camera has been set
// (SetupViewCamera): the background (fill, ground plane, haze and sky bands, the sun),
// the terrain's render list from far to near (placed blocks at their level of detail with
// their shadows, aircraft and vehicles, sprite effects, impact markers, scatter patches,
// cache objects and falling bombs), then the own aircraft, the projectiles and their
// ground dust. The map overlays are drawn by map_overlays.h.
//
// Units: positions in world units (the terrain library's fine units), heights of an
// aircraft as altitude * 64 / 312, ticks of 1/60 s.
#pragma once

#include <cstdint>

#include "render/object_draw.h"
#include "render/view_context.h"
#include "sim/weapons/weapons.h"

struct DynamicObject;
struct TerrainRenderEntry;
struct BlockShape;

// Render-flag bits of the detail level read by the scene (object_draw.h has the others).
enum : uint32_t {
    kDetailHaze = 0x10,
    kDetailBlockShadows = 0x40,
    kDetailSkyBands = 0x1000,
    kDetailMapObjects = 0x10000,
    kDetailScatter = 0x40000,
    kDetailTerrainCache = 0x80000,
};

// Background colours (palette indices) of the two world types.
struct SceneColours {
    uint8_t fill = 254, ground = 175, hazeGround = 175, hazeHorizon = 160;
    uint8_t skyLow = 175, skyMid = 191, skyHigh = 176;
    uint8_t sun = 7, mapFill = 11;
};
SceneColours SceneColoursFor(int32_t worldType);

// The inputs of one frame.
struct OutsideViewFrame {
    ViewContext* view = nullptr;  // target surface and projection (SetRenderViewport)
    uint32_t now = 0;             // game tick
    uint32_t renderFlags = 0;     // the detail level's render flags word
    int32_t worldType = 0;        // 1: the second set of colours
    int32_t terrainView = -1;     // the world's terrain view (g_World->view); -1 none
    int32_t terrain = -1;         // the world's terrain (g_World->terrain)
    bool mapShown = false;
    bool bombView = false;
    bool cockpitView = true;
    // The crew station the view is at (0 the pilot's), and whether that station's view shows
    // the own aircraft around the eye (a station without cockpit art of its own).
    int32_t crewStation = 0;
    bool stationShowsAircraft = false;
    // The own aircraft: drawn as an object outside the cockpit view and from a crew station
    // that shows it; from the pilot's seat it casts its shadow (null: neither).
    ShapeDrawObject* ownAircraft = nullptr;
    int32_t ownScale = 0x10000;   // 16.16
    // The viewed aircraft (x, y, height) for the ground probe.
    int32_t viewedX = 0, viewedY = 0, viewedHeight = 0;
    bool probeGround = false;     // false while the player rides as crew in another aircraft
    // The guns' tracer ring (g_tracers of the weapons): moved, drawn and tested here.
    TracerRing* tracers = nullptr;
    int32_t ticksPerSecond = 60;  // of the weapons
    int32_t halfRateShift = 0;    // the simulation's half-rate step shift
    uint8_t projectileColour = 15;
    int32_t objectScale = 0x10000;  // the visibility multiplier, 16.16
    // The tag list: the filter (0 all, 1 own side, 2 other sides, 3 types with capability
    // 0x10), the own aircraft's side, the capability words by type (null: none has 0x10),
    // the window layout (3: full screen, no tag lines drawn), whether a flight or a film
    // runs (the map outside them tags nothing).
    int32_t tagFilter = 0;
    int32_t ownSide = 0;
    const uint32_t* typeCapabilities = nullptr;
    int32_t windowLayout = 1;
    bool flightOrFilm = true;
    // A map of the whole theater (the briefing map): every file placement of the terrain is
    // a candidate of the render list, not only those of the tiles on the eye's path, whose
    // deepest tile covers just the ground under the eye.
    bool wholeTerrain = false;
};

// The frame's tag list: the slot indices of up to 12 tagged aircraft.
struct FrameTagList {
    int32_t count = 0;
    int16_t slots[12] = {};
};
extern FrameTagList g_FrameTagList;
// Walks the player slots in drawing order and tags up to 12 candidates that pass the
// filter; with a filter, a second walk tags the remaining candidates. Draws their tag
// lines (DrawAircraftTags) unless the layout is full screen outside the map.
void BuildTagList(const OutsideViewFrame& frame);

// What the scene needs of the folders above render/: each may be null (then the scene does
// without). The program installs them with its flight services (ProgramSceneHooks of
// frontend/flight_services.h); the scene's tools install their own.
struct SceneHooks {
    // The drawing record of a kind-1 object whose data is not a player slot (the flight's
    // computer aircraft and vehicles); installed by the flight (flight/). False: not drawn.
    bool (*aircraftRecord)(void* data, ShapeDrawObject* out) = nullptr;
    // A contact sound by name ("RSHR", "RFEN", "RLMB", "BAAA"); installed by game sound.
    void (*playSound)(const char* name) = nullptr;
    // The viewed aircraft ran into scenery: the hit point, the object id and the collision
    // kind (3 or 4); installed by the flight.
    void (*collision)(int32_t x, int32_t y, int32_t z, int32_t objectId, int32_t kind) = nullptr;
    // The type of a world object (ODT_GetObjectType); installed by the flight.
    int32_t (*objectType)(int32_t objectId) = nullptr;
    // A line of the flight-screen message area; installed by the flight screen (screen/).
    void (*messageLine)(const char* text) = nullptr;
};
// The program installs none: no flight draws the scene yet (the flight screen shows a plain
// view); each hook is optional and the scene does without it.
void SetSceneHooks(const SceneHooks& hooks);
const SceneHooks& GetSceneHooks();

// What the last frame did, for tests and the frame statistics.
struct SceneStats {
    int32_t entries = 0;       // render-list entries walked
    int32_t culled = 0;
    int32_t blocksDrawn = 0;
    int32_t shadowsDrawn = 0;
    int32_t ownShadows = 0;    // shapes of the own aircraft that cast their shadow
    int32_t objectsDrawn = 0;  // dynamic objects handed to a drawer
    int32_t projectilesDrawn = 0;
    int32_t dustSpawned = 0;
    int32_t bombsDrawn = 0;    // falling bombs (kind 8)
};
extern SceneStats g_SceneStats;

// Draws one frame (see the file comment).
void RenderOutsideView(const OutsideViewFrame& frame);

// The parts of the frame, for tests and the map screens.
// Background: the fill, then (unless the map is shown) ground plane, haze, sky bands, sun.
void DrawSceneBackground(const OutsideViewFrame& frame);
// True when an object at camera-space (depth, left, up) with this radius may be seen:
// depth + radius not negative, and |depth| not below |left| - 1.25 radius nor |up| -
// 1.25 radius.
bool SceneEntryVisible(int32_t depth, int32_t left, int32_t up, int32_t radius);
// The level of detail of a block at squared distance s for zoom z and the detail divisor:
// the first level whose s < z * z * squared distance / divisor; -1 when none.
int32_t SelectBlockLevel(const BlockShape& shape, double s, int32_t zoom, int32_t divisor);
// The contact sound of a hit object's class (nullptr: a collision), drawing GameRandom(5)
// for class 23.
const char* ContactSoundForClass(int32_t objectClass);
// The collision kind of a hit object's type: 3 for types 4, 10, 11, 12, 14, 16, 20, 30;
// else 4.
int32_t CollisionKindForType(int32_t type);
// Plots the 16-row sun disc centred on (x, y), clipped to the view port; stores the point.
void PlotPoint8(const ViewContext& ctx, int32_t x, int32_t y, uint8_t colour);
// Moves, draws and tests the tracers of the ring; expired ones leave it first.
// (Both paths: the hardware one, MoveProjectilesHW, draws each tracer through
// DrawProjectileHW.)
void MoveProjectiles(const OutsideViewFrame& frame);
// Forgets the ground probe's previous position and the engine blocks found missing (at the
// reset of the world).
void ClearTerrainState();
