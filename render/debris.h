// Debris pieces: small random triangles thrown when aircraft explode, projectiles and bombs
// hit and ground objects are destroyed. Each flies off with a velocity, spins, falls and
// vanishes on the ground or after 1000 ticks; a pool of 100 (the 101st replaces the
// oldest) carried into the terrain's render list as dynamic objects of kind 3, stepped by
// the world's per-tick update through the scene's world services. Also the scrolling of
// the ground mesh grid.
#pragma once

#include <array>
#include <cstdint>

#include "render/shape_types.h"
#include "render/view_context.h"
#include "world/theater.h"
#include "world/world_units.h"

struct DynamicObject;
struct ShapeLevel;

constexpr int32_t kDebrisCount = 100;
constexpr int32_t kDebrisLife = 1000;

struct DebrisPiece {
    int32_t x = 0, y = 0, z = 0;  // world units
    uint32_t end = 0, start = 0;
    int32_t flags = 0;  // bit 0 alive
    int32_t spread = 0;
    uint8_t vertexCount = 0;
    int32_t vertices[5][3] = {};  // offsets, world units x 256
    int32_t front[3] = {}, back[3] = {};
    int32_t spin[16] = {};
    int32_t colour = 0;  // palette index << 16
    int32_t vx = 0, vy = 0, vz = 0, fall = 0;
    int32_t ax = 0, ay = 0, az = 0, afall = 0;
    int32_t timeScale = 0;
    uint32_t last = 0;
    int32_t spinTicks = 0;
    DynamicObject* object = nullptr;
};

std::array<DebrisPiece, kDebrisCount>& GetDebris();
int32_t GetDebrisCursor();
void ResetDebris();

// One piece in world units; `now` is the game clock.
void AddDebrisBurst(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t timeScale,
                    int32_t spread, int32_t colour, uint32_t now);
// The same in coarse units and a colour index (from the network or a film: bounded).
void SpawnDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t timeScale,
                 int32_t spread, int32_t colourIndex, uint32_t now);
// Two pieces from each of the first faces of a block part (at most 49 faces), thrown
// upward from (x, y, z) in the faces' colours; the spread of an object shape level's faces
// is at least 40.
void ThrowObjectDebris(const BlockPart& part, int32_t x, int32_t y, int32_t z, uint32_t now);
void ThrowShapeDebris(const ShapeLevel& level, int32_t x, int32_t y, int32_t z, uint32_t now);
// A player slot's plane is lost: pieces of its aircraft's shape, of the level it is seen at
// from the effects' reference point (the first whose level distance is beyond it), thrown
// from the slot's position. False when nothing was thrown (no shape, or too far for any
// level).
bool AddHitDebris(int slot, uint32_t now);
// Steps a piece to the game clock; false once it is gone (its end tick has come).
bool UpdateDebris(DebrisPiece& piece, uint32_t now);
void DrawDebrisPolygons(const DebrisPiece& piece, const ViewContext& ctx);

// The world services of the scene: the debris step of the world's per-tick update and the
// theater's palette entries (into the flight-screen palette, g_ScreenPalette, which starts
// as the built-in flight palette when it is still empty). A flight installs them with its
// terrain (LoadFlightTerrain of flight/flight_scene.h).
class SceneWorldServices : public WorldServices {
public:
    bool UpdateDebris(void* debris, FineUnits* x, FineUnits* y, FineUnits* z) override;
    void SetPaletteEntry(int32_t index, uint8_t r, uint8_t g, uint8_t b) override;
};
SceneWorldServices* GetSceneWorldServices();

