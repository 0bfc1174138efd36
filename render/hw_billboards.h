// The billboard effects of the hardware renderer: a ring of 100 explosions, smoke, fire and
// flak bursts, each a textured square that faces the viewer. An effect lives as a kind-9
// dynamic object of the world terrain, so that it is sorted and drawn with the rest of the
// world; the world's update of kind-9 objects moves it on frame by frame (its head is the
// world's BillboardRecord) and lets the object go after its last frame.
//
// Frames 0..15 show the cells of a 4 x 4 grid of the texture in reading order, frame 16 the
// whole texture, frames 17..20 the quarters of a 2 x 2 grid (the sun's glow and flare).
#pragma once

#include <array>
#include <cstdint>

#include "render/view_context.h"
#include "world/theater.h"

struct DynamicObject;

struct BillboardEffect {
    // The world's record: steps is the frame (negative: hidden), stepLimit the last frame,
    // interval the ticks per frame, nextStep the tick of the next frame; first and second
    // are the world x and height, third the half side (world units), which the world's
    // update drifts and grows by the texture.
    BillboardRecord record;
    float y = 0;                     // world units
    float eyeX = 0, eyeY = 0, eyeZ = 0;  // relative to the eye, written when drawn
    uint32_t drawFlags = 0;          // batch state flags (hw_batch.h)
    float screenX = -1, screenY = -1;  // where it was last drawn; -1, -1 when it was not
    DynamicObject* object = nullptr;   // null when free
};

constexpr int kBillboardCount = 100;
constexpr float kBillboardObjectRadius = 480;

// The texture rectangle (left, top, right, bottom) of a frame; frames outside 0..20 show the
// whole texture.
struct BillboardCell {
    float left, top, right, bottom;
};
BillboardCell BillboardFrameCell(int32_t frame);

// Starts an effect at (x, y, z) in effect units (a sixteenth of a world unit) in the next
// ring entry, letting go the effect that entry still held. Null when the world terrain has
// no free dynamic object (or no terrain is loaded).
BillboardEffect* SpawnBillboardEffect(const int32_t position[3], int32_t textureId, int32_t ticksPerFrame, float size,
                                      uint32_t start, uint32_t drawFlags);
// Forgets the dynamic object of every entry (the world's objects went with a reset, or the
// hardware view is being set up) and starts the ring again from its first entry.
void ClearBillboardEffects();
std::array<BillboardEffect, kBillboardCount>& GetBillboardEffects();
int32_t GetBillboardWriteIndex();

// The hardware form of the sprite effects: what SpawnEffectAnimation, the ground burst and
// the ground smoke start while the hardware renderer draws. type and size are the sprite
// effect's; worldType 1 picks the water strike for a bullet's dust. Null as
// SpawnBillboardEffect.
BillboardEffect* SpawnEffectBillboard(int32_t x, int32_t y, int32_t z, int32_t size, int32_t type, uint32_t now,
                                      int32_t worldType);
// A bullet's strike on a world object of the given type (ODT_GetObjectType): sparks on
// metal (types 4, 7, 10..16, 18, 21, 25, 27, 28, 30), a splash on type 26, earth and
// splinters on any other.
BillboardEffect* SpawnHitBillboard(int32_t x, int32_t y, int32_t z, int32_t objectType, uint32_t now);
// The first frame of the strike on an object of that type (its last is three later).
int32_t HitBillboardFirstFrame(int32_t objectType);
BillboardEffect* SpawnGroundBurstBillboard(int32_t x, int32_t y, uint32_t now);
BillboardEffect* SpawnGroundSmokeBillboard(int32_t x, int32_t y, uint32_t now);

// Projects the effect with the float view matrix and draws it in 0xc0ffffff: its screen
// point, or -1, -1 when it lies behind the eye or nothing was drawn. 1 when drawn.
int32_t ProjectLightPoint(const ViewContext& ctx, BillboardEffect& effect);
// The square of half-size h about (x, y) in colour with the effect's frame of its texture
// (loaded when missing; untextured when it cannot be), clipped to the view port with its
// texture coordinates moved in proportion. False when it lies wholly outside the view port,
// its frame is negative or no batch entry was had.
bool DrawLightBillboardHW(const ViewContext& ctx, float x, float y, float h, uint32_t colour,
                          const BillboardEffect& effect);
// The device handle of an effect texture, loading it when it is not yet loaded; 0 when it
// cannot be had.
uint32_t EffectTextureHW(int32_t id);
