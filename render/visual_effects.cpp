#include "render/visual_effects.h"

#include <algorithm>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "render/pipeline.h"
#include "render/sprite_animations.h"
#include "world/terrain.h"

EffectsFrame g_EffectsFrame;

namespace {

std::array<SpriteEffect, kSpriteEffectCount> g_SpriteEffects;
int32_t g_SpriteCursor = 0;
std::array<GroundSmokeSource, kGroundSmokeSlots> g_GroundSmoke;

int32_t EffectCoarse(int32_t v) { return std::clamp(v, -kEffectCoarseLimit, kEffectCoarseLimit); }

// Takes the entry at the cursor with a new dynamic object; null when none was free.
SpriteEffect* TakeSpriteEffect() {
    if (g_SpriteCursor >= kSpriteEffectCount || g_SpriteCursor < 0) g_SpriteCursor = 0;
    SpriteEffect& e = g_SpriteEffects[size_t(g_SpriteCursor++)];
    if (e.object) {
        // The world lets the object go itself once the effect ended (drift.active 0).
        if (e.drift.active) {
            e.object->data = nullptr;
            e.object->flags |= DYN_FREE_ME;
            e.object->appID = 0;
        }
        e.object = nullptr;
        e.drift.active = 0;
    }
    if (!g_World || g_World->terrain < 0) return nullptr;
    DynamicObject* d = nullptr;
    int32_t index = -1;
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) return nullptr;
    d->appID = DYN_DRIFT;
    d->data = &e;
    d->placement->heading = 0;
    d->placement->radius = 400;
    d->placement->radiusSquared = 160000.0f;
    e.object = d;
    e.objectIndex = index;
    e.drift.active = 1;
    return &e;
}

void PlaceEffect(SpriteEffect& e, int32_t x, int32_t y, int32_t z) {
    e.drift.x = x;
    e.drift.y = y;
    e.drift.z = z;
    if (e.object && e.object->placement) {
        e.object->placement->x = x;
        e.object->placement->y = y;
        e.object->placement->z = z;
    }
}

}  // namespace

std::array<SpriteEffect, kSpriteEffectCount>& GetSpriteEffects() { return g_SpriteEffects; }
int32_t GetSpriteEffectCursor() { return g_SpriteCursor; }
std::array<GroundSmokeSource, kGroundSmokeSlots>& GetGroundSmoke() { return g_GroundSmoke; }

int32_t SpawnEffectAnimation(int32_t x, int32_t y, int32_t z, int32_t size, int32_t type, int32_t duration,
                             uint32_t now) {
    SpriteEffect* e = TakeSpriteEffect();
    if (!e) return 0;
    type &= 0xFF;
    // The growing types divide by a quarter of the life: at least 4 ticks.
    duration = std::clamp(duration, type == 0 || type == 3 ? 0 : kEffectMinGrowthDuration, kEffectMaxDuration);
    PlaceEffect(*e, EffectCoarse(x) * 16, EffectCoarse(y) * 16, EffectCoarse(z) * 16);
    e->start = now;
    e->drift.endTime = now + uint32_t(duration);
    e->size = int16_t(std::clamp(size, 0, kEffectMaxSize));
    e->type = uint8_t(type);
    e->drift.style = e->type;
    switch (type) {
        case 0: e->animation = int16_t(StartAnimation(int32_t(GameRandom(2)), 0, false, now)); break;
        case 1: e->animation = int16_t(StartAnimation(4, int32_t(GameRandom(8)), true, now)); break;
        case 4: e->animation = int16_t(StartAnimation(4, 0, true, now)); break;
        default: e->animation = int16_t(StartAnimation(6, 0, false, now)); break;
    }
    return e->animation;
}

void SpawnGroundBurstSprite(int32_t x, int32_t y, uint32_t now) {
    SpriteEffect* e = TakeSpriteEffect();
    if (!e) return;
    PlaceEffect(*e, EffectCoarse(x) * 16, EffectCoarse(y) * 16, 8);
    e->start = now;
    e->drift.endTime = now + 200;
    e->size = 30;
    e->type = 5;
    e->drift.style = 5;
    e->animation = int16_t(StartAnimation(9, 0, false, now));
}

void SpawnSmokePuffSprite(int32_t x, int32_t y, uint32_t now) {
    SpriteEffect* e = TakeSpriteEffect();
    if (!e) return;
    PlaceEffect(*e, EffectCoarse(x) * 16, EffectCoarse(y) * 16, 8);
    e->start = now + 10;
    e->drift.endTime = now + 1010;
    e->size = 40;
    e->type = 5;
    e->drift.style = 5;
    e->animation = int16_t(StartAnimation(8, 0, false, now));
}

void ResetEffectEntries() {
    for (SpriteEffect& e : g_SpriteEffects) {
        e.object = nullptr;
        e.drift.active = 0;
        e.drift.endTime = 0;
    }
    g_SpriteCursor = 0;
}

int32_t ParticleSize(const SpriteEffect& e, int32_t s, uint32_t now) {
    const int64_t age = int64_t(int32_t(now - e.start));
    if (e.type == 0 || e.type == 3) return int32_t(int64_t(s) * std::clamp<int64_t>(age, 0, 15) / 15);
    // A quarter of the life; the spawn keeps it at least one tick.
    const uint32_t quarter = std::max<uint32_t>((e.drift.endTime - e.start) / 4, 1);
    return int32_t(int64_t(s) * std::max<int64_t>(age, 0) / quarter);
}

void DrawParticle(SpriteEffect& e, const ViewContext& ctx, uint32_t now) {
    const int32_t rel[3] = {e.drift.x - ctx.terrainEye[0], e.drift.y - ctx.terrainEye[1], e.drift.z - ctx.terrainEye[2]};
    int32_t cam[3];
    TransformPoint(rel, cam, ctx.viewMatrix);
    if (cam[0] <= 0) return;
    PolyVertex p;
    ProjectVertex(ClipVertex{cam[0], cam[1], cam[2], 0, 0, 0}, p, ctx);
    if (p.x < ctx.clipLeft || p.x > ctx.clipRight || p.y < ctx.clipTop || p.y > ctx.clipBottom) return;
    const int32_t k = FixMul(ctx.zoom ? ctx.zoom : 0x10000, ctx.centreX - ctx.clipLeft);
    const int64_t base = int64_t(e.size) * 8 * k / cam[0];
    const int32_t s = ParticleSize(e, int32_t(std::min<int64_t>(base, 1 << 20)), now);
    if (s <= 0 || s >= ctx.clipBottom) return;
    DrawAnimationFrame(e.animation, p.x, p.y, 2 * s, 2 * s, ctx.clipLeft, ctx.clipTop, ctx.clipRight + 1,
                       ctx.clipBottom + 1, ctx, now);
}

void AddGroundBurst(int32_t x, int32_t y, int32_t /*value*/, int32_t heading, int32_t burnSeconds, uint32_t now) {
    x = EffectCoarse(x), y = EffectCoarse(y);
    if (std::abs(int64_t(x) - g_EffectsFrame.aircraftX) < 3000 && std::abs(int64_t(y) - g_EffectsFrame.aircraftY) < 3000)
        SpawnGroundBurstSprite(x, y, now);
    burnSeconds = std::clamp(burnSeconds, 0, kGroundBurstMaxSeconds);
    if (burnSeconds <= 0) return;
    for (GroundSmokeSource& s : g_GroundSmoke) {
        if (s.end != 0) continue;
        s = {x, y, heading, now, now + uint32_t(burnSeconds * 60)};
        return;
    }
}

void UpdateGroundSmoke(uint32_t now) {
    for (GroundSmokeSource& s : g_GroundSmoke) {
        if (s.end == 0) continue;
        if (s.end < now) {
            s.end = 0;
            continue;
        }
        const int32_t e = int32_t(now - s.lastPuff);
        if (e <= 60) continue;
        s.lastPuff = now;
        int16_t sn, cs;
        SinCosTenths(int16_t(s.heading), &sn, &cs);
        s.x = EffectCoarse(s.x + (e * 30 / 60) * cs / 16384);
        s.y = EffectCoarse(s.y + (e * 30 / 60) * sn / 16384);
        if (std::abs(int64_t(s.x) - g_EffectsFrame.aircraftX) < 1800 &&
            std::abs(int64_t(s.y) - g_EffectsFrame.aircraftY) < 1800)
            SpawnSmokePuffSprite(s.x, s.y, now);
    }
}

void ClearGroundSmoke() {
    for (GroundSmokeSource& s : g_GroundSmoke) s = GroundSmokeSource{};
}

void UpdateEffects(uint32_t now) {
    if (g_World) g_World->time = now;
}
