// The vertex batch of the hardware renderer: every primitive of a frame is written as
// screen-space vertices into one batch, drawn in order, one device call per primitive, when a
// buffer is full and when the frame ends. The batch remembers the texture and the blending
// states it last gave the device, so that a state is set only when it changes.
//
//   D3DBatchEntry* e = D3DBatchReserve();        // null in the software renderer
//   if (e) { write e->vertices[0..n); e->vertexCount = n; ...; D3DBatchCommit(); }
//   FlushD3DBatch();                              // at the end of the frame
#pragma once

#include <cstdint>

#include "platform/gfx/render_device.h"

using D3DVertex = gfx::TLVertex;

// One primitive: its vertices inside the batch's buffer, at most kBatchMaxVertices of them.
struct D3DBatchEntry {
    D3DVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    uint32_t textureHandle = 0;  // 0 untextured
    int32_t primitiveType = 0;   // gfx::Primitive
    uint32_t stateFlags = 0;
};

constexpr int kBatchMaxVertices = 20;
constexpr int kBatchVertexCapacity = 320;
constexpr int kBatchEntryCapacity = 80;
constexpr int32_t kBatchOutOfMemory = static_cast<int32_t>(0x8007000E);

// State flags of an entry.
enum : uint32_t {
    kBatchTranslucent = 0x01,
    kBatchColourKeyed = 0x02,
    kBatchAdditive = 0x08,        // with translucent: ONE, ONE
    kBatchUnfogged = 0x10,        // with translucent: fog off
    kBatchPointSampled = 0x20,    // nearest filtering while bilinear filtering is on
    kBatchMultiplicative = 0x40,  // with translucent and numbered effect textures: ZERO, SRCCOLOR
};
// Flag words of particular callers.
constexpr uint32_t kBatchFlagsTint = 0x11;
constexpr uint32_t kBatchFlagsText3D = 0x23;

// The switches the flush reads: fog and bilinear filtering from the detail level; the others
// from the chosen display driver's record when the 3D display starts.
struct HwSwitches {
    bool fog = false;
    bool bilinear = false;
    bool transparentTextures = false;  // the device supports transparent textures
    bool forceColourKey = false;
    bool stippledAlpha = false;
    bool numberedEffects = false;
};
extern HwSwitches g_HwSwitches;

// The fog colour of the hardware display (0x00RRGGBB).
constexpr uint32_t kHwFogColour = 0xE6E6E6;

// The switches of the chosen display driver, set when the 3D display starts: transparent
// textures where the device draws screen-space vertices and keys its textures, colour keying
// forced by the user's choice for the renderer, stippled alpha and numbered effect textures
// from bits 3 and 2 of the record's alpha modes.
void SetHwDriverSwitches(bool drawPrimitive, bool colourKeyTextures, bool forceColourKey, int32_t alphaModes);
// The detail level's fog and bilinear filtering. Where they change, what the batch holds is
// drawn first and the device's fog and filters follow at once.
void SetHwDetailSwitches(bool fog, bool bilinear);

// The device the batch draws on (stored at the start of each frame; null: no hardware
// renderer). The batch also needs g_Hardware3D set (view_setup.h).
void SetD3DBatchDevice(gfx::RenderDevice* device);
gfx::RenderDevice* D3DBatchDevice();
// The device has begun a frame with its render states at their defaults (render_device.h):
// it is given again the fog colour, the fog and filters of the switches, and the texture and
// blending states the batch remembers, so that the frame's first primitive is drawn in the
// states the batch believes the device to have.
void D3DBatchBeginFrame();

D3DBatchEntry* D3DBatchReserve();
void D3DBatchCommit();
int32_t FlushD3DBatch();
int32_t D3DBatchReset();
// Empties the batch and frees its buffers; the 3D display is being built or ended, so the
// texture and states remembered for the old device are forgotten too (a new device starts
// with no texture and no blending).
int32_t FreeD3DBatch();

// An untextured point (size below 2: a one-pixel line; else a filled square) and line;
// colours 0x00RRGGBB. 0, or kBatchOutOfMemory when no entry can be reserved.
int32_t D3DBatchPoint(float x, float y, float size, uint32_t colour);
int32_t D3DBatchLine(float x1, float y1, float x2, float y2, uint32_t colour);

