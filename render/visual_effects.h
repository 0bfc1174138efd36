// The flight's transient sprite effects in the software renderer: explosions, smoke, flak
// bursts and ground bursts, spawned at a position by the simulation, the in-flight
// handlers and the film player, kept in a pool of 100 (the 101st replaces the oldest),
// carried into the terrain's render list as dynamic objects of kind 2 and drawn there as
// scaled animation frames (sprite_animations.h). Also the ten drifting ground smoke
// sources of ground explosions.
//
// Positions given to the spawns are coarse units (16 world units); the pool keeps world
// units. Values that come from the network or a film are bounded where they enter.
#pragma once

#include <array>
#include <cstdint>

#include "render/view_context.h"
#include "world/theater.h"

struct BombRecord;
struct DynamicObject;

constexpr int32_t kSpriteEffectCount = 100;
constexpr int32_t kGroundSmokeSlots = 10;
// Bounds of spawned effects: the longest life (ten minutes of ticks), the largest size,
// the coarse coordinate range that stays within world units after the scale by 16.
constexpr int32_t kEffectMaxDuration = 36000;
constexpr int32_t kEffectMinGrowthDuration = 4;
constexpr int32_t kEffectMaxSize = 4096;
constexpr int32_t kEffectCoarseLimit = 0x7FFFFFF;
constexpr int32_t kGroundBurstMaxSeconds = 3600;

// One sprite effect. The head is the world's drift record of kind-2 objects: the world's
// update drifts types 1 and 4 and clears `active` when it lets the object go.
struct SpriteEffect {
    DriftRecord drift;  // end tick, x, y, z (world units), object held, style = type
    uint32_t start = 0;
    DynamicObject* object = nullptr;
    int32_t objectIndex = -1;
    uint8_t type = 0;  // 0 explosion, 1 smoke (random first frame), 3 flak, 4 smoke, 5 ground
    int16_t size = 0;
    int16_t animation = -1;
};

struct GroundSmokeSource {
    int32_t x = 0, y = 0;  // coarse units
    int32_t heading = 0;   // tenths of a degree (low 16 bits)
    uint32_t lastPuff = 0;
    uint32_t end = 0;      // 0: free
};

// The pool, its cursor and the smoke sources (for tests and the frame statistics).
std::array<SpriteEffect, kSpriteEffectCount>& GetSpriteEffects();
int32_t GetSpriteEffectCursor();
std::array<GroundSmokeSource, kGroundSmokeSlots>& GetGroundSmoke();

// What the effects read of the flight: the world terrain (g_World) and the current
// aircraft's coarse position, set each frame and tick by the flight.
struct EffectsFrame {
    int32_t aircraftX = 0, aircraftY = 0;  // coarse units
    uint32_t renderFlags = 0;              // the detail level's render flags (0x100: effects)
};
extern EffectsFrame g_EffectsFrame;

// Starts a sprite effect; the animation handle, -1 when the animation could not start, 0
// when no dynamic object was free. The duration of the growing types (all but 0 and 3)
// is at least 4 ticks; every duration is at most kEffectMaxDuration.
int32_t SpawnEffectAnimation(int32_t x, int32_t y, int32_t z, int32_t size, int32_t type, int32_t duration,
                             uint32_t now);
void SpawnGroundBurstSprite(int32_t x, int32_t y, uint32_t now);
void SpawnSmokePuffSprite(int32_t x, int32_t y, uint32_t now);
// Forgets every entry's object (the world's objects are reset with it), end ticks 0,
// cursor 0.
void ResetEffectEntries();
// Draws one sprite effect (kind-2 objects of the render list).
void DrawParticle(SpriteEffect& effect, const ViewContext& ctx, uint32_t now);
// The size in pixels DrawParticle gives an effect of base size s (s grows over 15 ticks
// for types 0 and 3, else over a quarter of the life).
int32_t ParticleSize(const SpriteEffect& effect, int32_t base, uint32_t now);
// A ground explosion (coarse units; burn in seconds, 0 none).
void AddGroundBurst(int32_t x, int32_t y, int32_t value, int32_t heading, int32_t burnSeconds, uint32_t now);
void UpdateGroundSmoke(uint32_t now);
void ClearGroundSmoke();
// Once per frame before the terrain is drawn: the game tick of the world and the falling
// bombs of the bomb table (sim/weapons) made visible, each as a kind-8 object of the world's
// terrain from its release to its end.
void UpdateEffects(uint32_t now);
// A hit on a ground object or building (world object id): where the terrain drawing would
// show the object from the eye, a blast of its size, its smoke (a smoke emitter) and its
// pieces thrown up. False when the object is not in the terrain or too far to be drawn.
bool SpawnObjectHitEffects(int32_t objectId, uint32_t now);
// The attitude a bomb is drawn at (tenths of a degree, the flight model's heading: 0 along
// +x): along its flight path (its own heading and straight down when it falls plumb).
void BombPathAttitude(const BombRecord& bomb, int16_t* heading, int16_t* pitch);
// The same for a kind-8 object's data; false when the data is not a bomb's.
bool BombObjectAttitude(const void* data, int16_t* heading, int16_t* pitch);
// The bombs that have an object.
int32_t DrawnBombCount();

// The fractal smoke and fire puffs of burning shapes: the chaos game of an affine map
// table (two tables of 16 slots over 12 maps each) plotted into the view's surface.
struct PuffMap {
    int16_t a = 0, b = 0, c = 0, d = 0;  // 2.14
    int16_t e = 0, f = 0;                // whole pixels
    uint16_t colour = 0;                 // palette index in the low byte
};
using PuffTable = std::array<PuffMap*, 16>;
const PuffTable& GetPuffTable(int32_t which);
// Colours of the two tables (at the start of each flight screen).
void SetEffectColours();
// Plots count points (0: 3 w h within 200..500) of the table's attractor around (x, y)
// with half sizes w, h; returns the pixels written.
int32_t DrawFractalPuff(const ViewContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, bool clipToRow,
                        int32_t table, int32_t count);
int32_t RandomScatter(const ViewContext& ctx, int32_t x, int32_t y, int32_t count, int32_t right, int32_t left,
                      int32_t bottom, int32_t top, int32_t table);
// Installs the effects the object drawing starts (smoke, fire and explosion sprites, the
// fractal smoke trail) into the object drawing's hooks.
void InstallObjectEffects();
