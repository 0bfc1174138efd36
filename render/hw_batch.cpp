/*
 * Collects screen-space primitives in a vertex buffer and a list of entries, then replays them to
 * the render device as texture changes, state changes and draw calls. A caller reserves an entry,
 * fills it and commits it; reserving flushes by itself when either buffer is short of room, so
 * drawing can happen in the middle of a frame. The functions share one g_hwBatch, whose
 * lastTexture and lastFlags must match what the device holds, because the flush sends states just
 * where an entry differs from them. At the start of a frame, and after a change of fog or
 * filtering, the full set of states is sent again.
 */
#include "render/hw_batch.h"

#include <memory>
#include <new>

#include "render/view_setup.h"

// Read when the batch is flushed, not when an entry is committed, so a new value also affects
// entries still waiting.
HwSwitches g_HwSwitches;

namespace {

using gfx::RenderState;

// nextVertex and nextEntry point at the first unused slots and move in step with verticesUsed and
// entriesUsed. A capacity of 0 means that the buffer is not allocated yet.
struct HwBatch {
    std::unique_ptr<D3DVertex[]> vertices;
    std::unique_ptr<D3DBatchEntry[]> entries;
    int vertexCapacity = 0, verticesUsed = 0;
    int entryCapacity = 0, entriesUsed = 0;
    D3DVertex* nextVertex = nullptr;
    D3DBatchEntry* nextEntry = nullptr;
    // What the device was last given.
    uint32_t lastTexture = 0;
    // Flag word of the last entry drawn; 0 stands for the opaque states.
    uint32_t lastFlags = 0;
    gfx::RenderDevice* device = nullptr;
};
HwBatch g_hwBatch;

// Moves the device from the states of flag word p to those of n. The caller guarantees that the
// device is in p's states, since the opaque branch undoes just what p's flags say was changed.
void HwBatchChangeStates(gfx::RenderDevice& d, uint32_t p, uint32_t n) {
    const HwSwitches& s = g_HwSwitches;
    if (n & kBatchTranslucent) {
        if ((n & kBatchPointSampled) && s.bilinear) {
            d.SetRenderState(RenderState::kTextureMag, gfx::kFilterNearest);
            d.SetRenderState(RenderState::kTextureMin, gfx::kFilterNearest);
        }
        // Multiplicative is tested before additive and counts only with numbered effects. An entry
        // with flags 0x43 thus gets ZERO, SRCCOLOR with that switch on, and ordinary alpha
        // blending with it off.
        if (s.numberedEffects && (n & kBatchMultiplicative)) {
            d.SetRenderState(RenderState::kSrcBlend, gfx::kBlendZero);
            d.SetRenderState(RenderState::kDestBlend, gfx::kBlendSrcColor);
        } else if (n & kBatchAdditive) {
            d.SetRenderState(RenderState::kSrcBlend, gfx::kBlendOne);
            d.SetRenderState(RenderState::kDestBlend, gfx::kBlendOne);
        } else {
            d.SetRenderState(RenderState::kSrcBlend, gfx::kBlendSrcAlpha);
            d.SetRenderState(RenderState::kDestBlend, gfx::kBlendInvSrcAlpha);
            // Without transparent textures, fog goes off for every alpha-blended entry, not just
            // the unfogged ones. The opaque branch tests the same condition on p to turn it on
            // again, so the two must be changed together.
            if (s.fog && ((n & kBatchUnfogged) || !s.transparentTextures))
                d.SetRenderState(RenderState::kFogEnable, 0);
            if (s.stippledAlpha) d.SetRenderState(RenderState::kStippledAlpha, 1);
        }
        d.SetRenderState(RenderState::kDitherEnable, 0);
        d.SetRenderState(RenderState::kAlphaBlendEnable, 1);
    } else if (p & kBatchTranslucent) {
        d.SetRenderState(RenderState::kDitherEnable, 1);
        d.SetRenderState(RenderState::kAlphaBlendEnable, 0);
        if (s.fog && ((p & kBatchUnfogged) || !s.transparentTextures)) d.SetRenderState(RenderState::kFogEnable, 1);
        if ((p & kBatchPointSampled) && s.bilinear) {
            d.SetRenderState(RenderState::kTextureMag, gfx::kFilterLinear);
            d.SetRenderState(RenderState::kTextureMin, gfx::kFilterLinear);
        }
        if (s.stippledAlpha) d.SetRenderState(RenderState::kStippledAlpha, 0);
    }
    // Colour keying is independent of translucency, so it is handled outside the branches above.
    // With both switches off the state is left alone, here and in HwBatchGiveStates.
    if (s.transparentTextures || s.forceColourKey) {
        if (n & kBatchColourKeyed)
            d.SetRenderState(RenderState::kColorKeyEnable, 1);
        else if (p & kBatchColourKeyed)
            d.SetRenderState(RenderState::kColorKeyEnable, 0);
    }
}

// Gives the device every state the batch and the switches decide: first those of an opaque
// primitive, then the changes toward the remembered word, as a flush would make them.
void HwBatchGiveStates(HwBatch& b) {
    gfx::RenderDevice& d = *b.device;
    const HwSwitches& s = g_HwSwitches;
    d.SetRenderState(RenderState::kFogColor, kHwFogColour);
    d.SetRenderState(RenderState::kFogEnable, s.fog ? 1 : 0);
    const uint32_t filter = s.bilinear ? gfx::kFilterLinear : gfx::kFilterNearest;
    d.SetRenderState(RenderState::kTextureMag, filter);
    d.SetRenderState(RenderState::kTextureMin, filter);
    d.SetRenderState(RenderState::kSrcBlend, gfx::kBlendSrcAlpha);
    d.SetRenderState(RenderState::kDestBlend, gfx::kBlendInvSrcAlpha);
    d.SetRenderState(RenderState::kDitherEnable, 1);
    d.SetRenderState(RenderState::kAlphaBlendEnable, 0);
    if (s.stippledAlpha) d.SetRenderState(RenderState::kStippledAlpha, 0);
    if (s.transparentTextures || s.forceColourKey) d.SetRenderState(RenderState::kColorKeyEnable, 0);
    // The states above are those of flag word 0, which makes 0 the right starting word for this
    // change.
    if (b.lastFlags != 0) HwBatchChangeStates(d, 0, b.lastFlags);
    d.SetRenderState(RenderState::kTextureHandle, b.lastTexture);
}

// Writes the shared fields of the point and line vertices: every field is written, so no
// vertex carries what the buffer held before.
void HwBatchPlainVertex(D3DVertex* v, float x, float y, uint32_t colour) {
    *v = D3DVertex{};
    v->sx = x;
    v->sy = y;
    v->sz = 1.0f;
    v->rhw = 1.0f;
    // The top byte is forced to full alpha, so callers can pass plain 0x00RRGGBB colours.
    v->color = colour | 0xff000000u;
    v->specular = 0xff000000u;
}

}  // namespace

void SetD3DBatchDevice(gfx::RenderDevice* device) { g_hwBatch.device = device; }
gfx::RenderDevice* D3DBatchDevice() { return g_hwBatch.device; }

void D3DBatchBeginFrame() {
    if (g_hwBatch.device) HwBatchGiveStates(g_hwBatch);
}

void SetHwDriverSwitches(bool drawPrimitive, bool colourKeyTextures, bool forceColourKey, int32_t alphaModes) {
    HwSwitches& s = g_HwSwitches;
    // Both abilities are needed: a device that keys textures but lacks drawPrimitive counts as
    // having no transparent textures.
    s.transparentTextures = drawPrimitive && colourKeyTextures;
    s.forceColourKey = forceColourKey;
    // The bits are independent: alphaModes 12 turns on both switches, 4 only the numbered effects.
    s.stippledAlpha = (alphaModes & 8) != 0;
    s.numberedEffects = (alphaModes & 4) != 0;
}

void SetHwDetailSwitches(bool fog, bool bilinear) {
    HwSwitches& s = g_HwSwitches;
    // Unchanged switches cost neither a flush nor a round of state calls.
    if (s.fog == fog && s.bilinear == bilinear) return;
    // What the batch holds was made under the old switches.
    FlushD3DBatch();
    s.fog = fog;
    s.bilinear = bilinear;
    if (g_hwBatch.device) HwBatchGiveStates(g_hwBatch);
}

// Returns the next free entry with room for kBatchMaxVertices vertices, or null without 3D
// hardware or memory. Nothing is counted until D3DBatchCommit, so an entry that is reserved and
// then abandoned is simply handed out again.
D3DBatchEntry* D3DBatchReserve() {
    HwBatch& b = g_hwBatch;
    if (!g_Hardware3D) return nullptr;
    // The final vertex count is unknown here, so the largest primitive is assumed. With 300
    // vertices used, 300 + 20 = 320 still fits; with 301 the batch is flushed first.
    if (b.verticesUsed + kBatchMaxVertices > b.vertexCapacity) {
        // entryCapacity is still 0 on the first call, as the entries are allocated after the
        // vertices. If that second allocation fails, the vertex buffer is kept and the next call
        // tries the entries again.
        if (b.entryCapacity == 0) {
            b.vertices.reset(new (std::nothrow) D3DVertex[kBatchVertexCapacity]);
            if (!b.vertices) return nullptr;
            b.vertexCapacity = kBatchVertexCapacity;
        } else {
            FlushD3DBatch();
        }
    }
    // Small primitives reach this limit first: 80 lines use just 160 vertices. Quads reach the
    // vertex limit first, at 76 entries, since 304 + 20 exceeds 320.
    if (b.entriesUsed >= b.entryCapacity) {
        if (b.entryCapacity == 0) {
            b.entries.reset(new (std::nothrow) D3DBatchEntry[kBatchEntryCapacity]);
            if (!b.entries) return nullptr;
            b.entryCapacity = kBatchEntryCapacity;
            b.nextVertex = b.vertices.get();
            b.nextEntry = b.entries.get();
        } else {
            FlushD3DBatch();
        }
    }
    b.nextEntry->vertices = b.nextVertex;
    // Only the flags are cleared; the vertex count, texture and primitive type may be left from an
    // earlier use of the slot, so the caller must set them.
    b.nextEntry->stateFlags = 0;
    return b.nextEntry;
}

// Must follow a successful D3DBatchReserve, with vertexCount set and at most kBatchMaxVertices,
// because the count decides where the next primitive's vertices begin.
void D3DBatchCommit() {
    HwBatch& b = g_hwBatch;
    const int n = b.nextEntry->vertexCount;
    ++b.nextEntry;
    ++b.entriesUsed;
    b.verticesUsed += n;
    b.nextVertex += n;
}

int32_t FlushD3DBatch() {
    HwBatch& b = g_hwBatch;
    if (b.entriesUsed == 0) return 0;
    // Without a device the waiting entries are dropped, and the remembered texture and flags stay
    // as they were.
    if (b.device) {
        // Entries are drawn in commit order and not sorted by texture, since blended primitives
        // depend on what was drawn before them.
        for (int i = 0; i < b.entriesUsed; ++i) {
            const D3DBatchEntry& e = b.entries[i];
            if (e.textureHandle != b.lastTexture) {
                b.device->SetRenderState(RenderState::kTextureHandle, e.textureHandle);
                b.lastTexture = e.textureHandle;
            }
            if (e.stateFlags != b.lastFlags) {
                HwBatchChangeStates(*b.device, b.lastFlags, e.stateFlags);
                b.lastFlags = e.stateFlags;
            }
            b.device->DrawPrimitive(static_cast<gfx::Primitive>(e.primitiveType), e.vertices, e.vertexCount);
        }
    }
    D3DBatchReset();
    return 0;
}

// Discards the waiting entries but keeps the buffers and the remembered device states, which still
// hold because nothing was sent.
int32_t D3DBatchReset() {
    HwBatch& b = g_hwBatch;
    b.verticesUsed = b.entriesUsed = 0;
    b.nextEntry = b.entries.get();
    b.nextVertex = b.vertices.get();
    return 0;
}

int32_t FreeD3DBatch() {
    HwBatch& b = g_hwBatch;
    b.verticesUsed = b.entriesUsed = 0;
    b.vertices.reset();
    b.entries.reset();
    // Zero capacities make the next D3DBatchReserve allocate afresh. The device pointer is kept.
    b.vertexCapacity = b.entryCapacity = 0;
    b.nextEntry = nullptr;
    b.nextVertex = nullptr;
    b.lastTexture = 0;
    b.lastFlags = 0;
    return 0;
}

int32_t D3DBatchPoint(float x, float y, float size, uint32_t colour) {
    D3DBatchEntry* e = D3DBatchReserve();
    if (!e) return kBatchOutOfMemory;
    D3DVertex* v = e->vertices;
    // A small point becomes a line from x to x + 1, whatever its exact size.
    if (size < 2.0f) {
        HwBatchPlainVertex(&v[0], x, y, colour);
        HwBatchPlainVertex(&v[1], x + 1.0f, y, colour);
        e->vertexCount = 2;
        e->primitiveType = static_cast<int32_t>(gfx::Primitive::kLineStrip);
    } else {
        // The corners run around the square, as a fan needs. A point at (10, 20) of size 4 spans
        // 10 to 14 across and 20 to 24 down.
        HwBatchPlainVertex(&v[0], x, y, colour);
        HwBatchPlainVertex(&v[1], x + size, y, colour);
        HwBatchPlainVertex(&v[2], x + size, y + size, colour);
        HwBatchPlainVertex(&v[3], x, y + size, colour);
        e->vertexCount = 4;
        e->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
    }
    e->textureHandle = 0;
    e->stateFlags = 0;
    D3DBatchCommit();
    return 0;
}

int32_t D3DBatchLine(float x1, float y1, float x2, float y2, uint32_t colour) {
    D3DBatchEntry* e = D3DBatchReserve();
    if (!e) return kBatchOutOfMemory;
    HwBatchPlainVertex(&e->vertices[0], x1, y1, colour);
    HwBatchPlainVertex(&e->vertices[1], x2, y2, colour);
    e->vertexCount = 2;
    e->primitiveType = static_cast<int32_t>(gfx::Primitive::kLineStrip);
    e->textureHandle = 0;
    e->stateFlags = 0;
    D3DBatchCommit();
    return 0;
}

