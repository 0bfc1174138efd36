/*
 * Keeps a fixed ring of short-lived billboard effects and draws them as textured squares facing
 * the viewer. The spawn functions choose texture, timing, size and blending, and
 * SpawnBillboardEffect fills the next ring slot and ties it to a dynamic object of the world's
 * terrain. To draw one, ProjectLightPoint turns its position into a screen point and half size,
 * and DrawLightBillboardHW clips the square, picks the picture's cell from the step count and
 * commits it to the hardware batch. Slot and object point at each other, so reusing a slot must
 * first release an object that is still its own.
 */
#include "render/hw_billboards.h"

#include <algorithm>
#include <cmath>

#include "core/game_random.h"
#include "render/camera.h"
#include "render/hw_batch.h"
#include "render/hw_textures.h"
#include "world/terrain.h"

namespace {

// World objects keep pointers to these slots, which therefore must not move.
std::array<BillboardEffect, kBillboardCount> g_Billboards;
// The slot the next spawn takes, whether or not its effect is still running.
int32_t g_BillboardWrite = 0;

// The effect units of a spawn are a sixteenth of a world unit; positions are clamped so that
// the object's fine position stays within 32 bits.
constexpr int32_t kBillboardCoarseLimit = 0x7FFFFFF;

}  // namespace

// Texture rectangle of an animation frame. Frames 0 to 15 lie row by row in a 4 by 4 grid, 17 to
// 20 in a 2 by 2 grid, and any other number shows the whole picture. Frame 6 is column 2, row 1,
// so it runs from (0.51, 0.26) to (0.74, 0.49); the 0.01 margins keep clear of the neighbouring
// cells.
BillboardCell BillboardFrameCell(int32_t frame) {
    if (frame >= 0 && frame < 16) {
        const float l = 0.01f + 0.25f * float(frame % 4), t = 0.01f + 0.25f * float(frame / 4);
        return {l, t, l + 0.23f, t + 0.23f};
    }
    if (frame >= 17 && frame <= 20) {
        const int32_t q = frame - 17;
        const float l = (q & 1) ? 0.5f : 0.0f, t = (q & 2) ? 0.5f : 0.0f;
        return {l, t, l + 0.5f, t + 0.5f};
    }
    return {0.01f, 0.01f, 0.99f, 0.99f};
}

// Starts an effect in the next slot, replacing what was there. Returns null without a world or
// terrain, or when no object can be allocated; the old effect is gone by then and the write index
// has moved on. Callers may adjust steps and stepLimit in the returned effect.
BillboardEffect* SpawnBillboardEffect(const int32_t position[3], int32_t textureId, int32_t ticksPerFrame, float size,
                                      uint32_t start, uint32_t drawFlags) {
    if (g_BillboardWrite < 0 || g_BillboardWrite >= kBillboardCount) g_BillboardWrite = 0;
    BillboardEffect& e = g_Billboards[size_t(g_BillboardWrite)];
    g_BillboardWrite = (g_BillboardWrite + 1) % kBillboardCount;
    // An effect still running gives up its object. One that ended has let the world take
    // its object back already, and the object may by now carry another effect: it is left
    // alone.
    if (e.object && e.record.active && e.object->data == &e) {
        e.object->data = nullptr;
        e.object->appID = 0;
        e.object->flags |= DYN_FREE_ME;
    }
    // Cleared before the calls that can fail, so a failed spawn leaves an inactive slot rather
    // than half of the old effect.
    e.object = nullptr;
    e.record.active = 0;
    if (!g_World || g_World->terrain < 0) return nullptr;
    DynamicObject* d = nullptr;
    int32_t index = -1;
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) return nullptr;
    int32_t p[3];
    // The clamp comes before the multiplication: 0x7FFFFFF * 16 is 2147483632, just inside a
    // signed 32-bit integer.
    for (int k = 0; k < 3; ++k) p[k] = std::clamp(position[k], -kBillboardCoarseLimit, kBillboardCoarseLimit) * 16;
    d->appID = DYN_BILLBOARD;
    d->data = &e;
    d->placement->heading = 0;
    d->placement->radius = int32_t(kBillboardObjectRadius);
    d->placement->radiusSquared = 28800.0f;
    d->placement->x = p[0];
    d->placement->y = p[1];
    d->placement->z = p[2];
    // Wipes all that the previous effect left, so it has to come before the fields are set.
    e = BillboardEffect{};
    e.record.nextStep = start + uint32_t(ticksPerFrame);
    // At least 1, so a zero or negative frame time cannot give an empty interval.
    e.record.interval = uint32_t(std::max(ticksPerFrame, 1));
    e.record.steps = 0;
    e.record.stepLimit = 15;
    e.record.textureId = textureId;
    // The record holds x and z in first and second; y is kept beside it in the effect. These are
    // the scaled positions, while size is stored unscaled and is therefore already in sixteenths.
    e.record.first = float(p[0]);
    e.record.second = float(p[2]);
    e.record.third = size;
    e.record.active = 1;
    e.y = float(p[1]);
    e.drawFlags = drawFlags;
    e.object = d;
    return &e;
}

// Forgets the objects without touching them or marking them DYN_FREE_ME.
void ClearBillboardEffects() {
    for (BillboardEffect& e : g_Billboards) {
        e.object = nullptr;
        e.record.active = 0;
    }
    g_BillboardWrite = 0;
}

std::array<BillboardEffect, kBillboardCount>& GetBillboardEffects() { return g_Billboards; }
int32_t GetBillboardWriteIndex() { return g_BillboardWrite; }

// Only the low byte of type selects the effect; unlisted values get the explosion picture at four
// times the given size, so size 10 gives 40.
BillboardEffect* SpawnEffectBillboard(int32_t x, int32_t y, int32_t z, int32_t size, int32_t type, uint32_t now,
                                      int32_t worldType) {
    const int32_t p[3] = {x, y, z};
    BillboardEffect* e = nullptr;
    switch (type & 0xFF) {
        case 0:
            if (size < 60) {
                // A bullet's strike on the ground: a short spurt of water or earth.
                e = SpawnBillboardEffect(p, 112, 2, 30, now, kBatchTranslucent | kBatchColourKeyed);
                // The strike plays one row of the picture's grid: frames 4 to 7 for world type 1,
                // otherwise 8 to 11.
                if (e) e->record.steps = worldType == 1 ? 4 : 8, e->record.stepLimit = worldType == 1 ? 7 : 11;
                return e;
            }
            // An explosion (an aircraft, a bomb, a ground object).
            return SpawnBillboardEffect(p, 107, 6, 600, now, 0x43);
        case 1:
            // A puff of the smoke trail of a damaged aircraft: shown from its first frame on.
            e = SpawnBillboardEffect(p, 106, 4, 130, now, 0x43);
            // A negative step keeps DrawLightBillboardHW from drawing the puff until the count
            // reaches 0.
            if (e) e->record.steps = -1;
            return e;
        case 3: return SpawnBillboardEffect(p, 113, 4, float(std::max(size, 1) * 4), now, 0x43);
        case 4:
            return SpawnBillboardEffect(p, 115, 50 + int32_t(GameRandom(6)), float(size + int32_t(GameRandom(84))), now,
                                        0x43);
        default: return SpawnBillboardEffect(p, 107, 6, float(std::max(size, 1) * 4), now, 0x43);
    }
}

// First frame of the row of four that suits the object hit: 12, 4 or 8, each the start of a row in
// the 4 by 4 grid.
int32_t HitBillboardFirstFrame(int32_t objectType) {
    switch (objectType) {
        case 4: case 7: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
        case 18: case 21: case 25: case 27: case 28: case 30: return 12;
        case 26: return 4;
        default: return 8;
    }
}

BillboardEffect* SpawnHitBillboard(int32_t x, int32_t y, int32_t z, int32_t objectType, uint32_t now) {
    const int32_t p[3] = {x, y, z};
    BillboardEffect* e = SpawnBillboardEffect(p, 112, 2, 30, now, kBatchTranslucent | kBatchColourKeyed);
    // Three steps on is the last frame of the same row, for example 12 to 15.
    if (e) e->record.steps = HitBillboardFirstFrame(objectType), e->record.stepLimit = e->record.steps + 3;
    return e;
}

BillboardEffect* SpawnGroundBurstBillboard(int32_t x, int32_t y, uint32_t now) {
    const int32_t p[3] = {x, y, 0};
    return SpawnBillboardEffect(p, 108, 8, 400, now, kBatchTranslucent | kBatchColourKeyed);
}

BillboardEffect* SpawnGroundSmokeBillboard(int32_t x, int32_t y, uint32_t now) {
    const int32_t p[3] = {x, y, 0};
    return SpawnBillboardEffect(p, 109, 90, 240, now, kBatchTranslucent | kBatchColourKeyed);
}

// Loads the texture on first use. A result of 0 means no manager or a failed load, and the batch
// then draws the square untextured.
uint32_t EffectTextureHW(int32_t id) {
    if (!g_pTextureManager) return 0;
    uint32_t h = g_pTextureManager->GetTextureHandle(id);
    if (h == 0 && LoadTextureById(id, 0)) h = g_pTextureManager->GetTextureHandle(id);
    return h;
}

// Projects the effect's centre and draws it, returning 1 only if it was put in the batch. The
// matrix rows give depth, left and up in that order.
int32_t ProjectLightPoint(const ViewContext& ctx, BillboardEffect& e) {
    e.eyeX = e.record.first - float(ctx.terrainEye[0]);
    e.eyeY = e.y - float(ctx.terrainEye[1]);
    e.eyeZ = e.record.second - float(ctx.terrainEye[2]);
    const float* m = ctx.viewMatrixF;
    const float depth = m[0] * e.eyeX + m[1] * e.eyeY + m[2] * e.eyeZ;
    const float left = m[4] * e.eyeX + m[5] * e.eyeY + m[6] * e.eyeZ;
    const float up = m[8] * e.eyeX + m[9] * e.eyeY + m[10] * e.eyeZ;
    // Set before the early returns, so an effect that was not drawn keeps -1 as its screen
    // position.
    e.screenX = e.screenY = -1;
    // Rejects points at or behind the eye before the division by depth; written this way it also
    // rejects a NaN.
    if (!(depth > 0.0f)) return 0;
    const float zoom = ctx.zoomF != 0.0f ? ctx.zoomF : 1.0f;
    const float k = zoom / depth;
    const float mirror = g_Camera.mirror ? -1.0f : 1.0f;
    const float x = ctx.centreXF - mirror * k * left * (ctx.centreXF - ctx.clipLeftF);
    const float y = ctx.centreYF - k * up * (ctx.centreYF - ctx.clipTopF) * ctx.aspectF;
    // Half the side of the square in pixels. Size 600 at depth 9600, with zoom 1 and centreXF 320,
    // gives 20, a square 40 pixels wide.
    const float h = e.record.third * zoom * ctx.centreXF / depth;
    if (!DrawLightBillboardHW(ctx, x, y, h, 0xc0ffffffu, e)) return 0;
    e.screenX = x, e.screenY = y;
    return 1;
}

// Draws the part of the square inside the view port. Returns false if the effect has not begun,
// lies wholly outside, or no batch entry is available.
bool DrawLightBillboardHW(const ViewContext& ctx, float x, float y, float h, uint32_t colour, const BillboardEffect& e) {
    if (e.record.steps < 0 || !(h > 0.0f)) return false;
    if (x - h > ctx.clipRightF || y - h > ctx.clipBottomF || x + h < ctx.clipLeftF || y + h < ctx.clipTopF)
        return false;
    const uint32_t texture = EffectTextureHW(e.record.textureId);
    D3DBatchEntry* b = D3DBatchReserve();
    if (!b) return false;
    const BillboardCell c = BillboardFrameCell(e.record.steps);
    // Texture span per pixel; a corner moved onto an edge of the view port moves its
    // texture coordinate with it.
    const float du = (c.right - c.left) / (2 * h), dv = (c.bottom - c.top) / (2 * h);
    // With x = 10, h = 20 and the left edge at 0, x0 becomes 0 instead of -10. In cell 0, du is
    // 0.23 / 40 = 0.00575, so u0 moves from 0.01 to 0.0675 and the picture is cut, not squeezed.
    const float x0 = std::max(x - h, ctx.clipLeftF), x1 = std::min(x + h, ctx.clipRightF);
    const float y0 = std::max(y - h, ctx.clipTopF), y1 = std::min(y + h, ctx.clipBottomF);
    const float u0 = c.left + (x0 - (x - h)) * du, u1 = c.right - ((x + h) - x1) * du;
    const float v0 = c.top + (y0 - (y - h)) * dv, v1 = c.bottom - ((y + h) - y1) * dv;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // One rhw for all four corners keeps the texture free of perspective, as suits a square
    // parallel to the screen.
    for (int i = 0; i < 4; ++i) b->vertices[i] = D3DVertex{xs[i], ys[i], 1.0f, 1.0f, colour, 0xff000000u, us[i], vs[i]};
    b->vertexCount = 4;
    b->textureHandle = texture;
    b->primitiveType = static_cast<int32_t>(gfx::Primitive::kTriangleFan);
    b->stateFlags = e.drawFlags;
    D3DBatchCommit();
    return true;
}
