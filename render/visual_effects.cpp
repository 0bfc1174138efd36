/*
 * Keeps the software renderer's short-lived sprites in a ring, lends each a dynamic object of the
 * terrain, and passes the same requests on as billboards when the hardware renderer runs. A spawn
 * takes an entry, allocates its object and starts an animation; DrawParticle later projects the
 * entry and scales the frame. Ground smoke sources feed the ring over time, and UpdateEffects
 * pairs falling bombs with terrain objects of their own. Those objects point straight at the
 * static records here, so a record is detached or rested before it is used again. Fractal puffs
 * bypass all this and are plotted into the view's bitmap.
 */
#include "render/visual_effects.h"

#include <algorithm>
#include <cmath>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "render/debris.h"
#include "render/hw_billboards.h"
#include "render/object_draw.h"
#include "render/block_cache.h"
#include "render/camera.h"
#include "render/pipeline.h"
#include "render/scene_view.h"
#include "render/smoke_emitters.h"
#include "render/view_setup.h"
#include "render/sprite_animations.h"
#include "sim/weapons/weapons.h"
#include "world/terrain.h"
#include "world/theater.h"

EffectsFrame g_EffectsFrame;

namespace {

std::array<SpriteEffect, kSpriteEffectCount> g_SpriteEffects;
// Index of the entry the next spawn takes. It moves on by one per spawn and wraps at the end, so
// the entry it meets is the one taken longest ago.
int32_t g_SpriteCursor = 0;
std::array<GroundSmokeSource, kGroundSmokeSlots> g_GroundSmoke;

// The records that carry falling bombs into the render list (kind-8 objects of the world's
// terrain, whose update reads the timed record at their head): one per bomb being drawn. A
// record whose bomb has ended gets end tick 0, so that the world lets its object go at its
// next update; the record is taken again only some ticks later.
struct BombObjectRecord {
    TimedRecord timed;  // first: the world's update reads the object's data as this
    int32_t slot = -1;  // the bomb record (g_bombs), -1 free
    uint32_t endedAt = 0;
};
// Ended records rest for a few ticks before reuse, so twice the bomb count leaves records for new
// bombs meanwhile.
constexpr int kBombObjectRecords = 2 * kBombRecords;
std::array<BombObjectRecord, kBombObjectRecords> g_BombObjects;
constexpr int16_t kBombDrawn = 0x20;  // the bomb record's flag: it has its object

// True from the release tick up to, but not including, the explosion tick: release 100 and
// explosion 400 give ticks 100 to 399. A release tick of 0 counts as already released, an
// explosion tick of 0 as no bomb. Both sides are widened to 64 bits so that signed and unsigned
// ticks compare by value.
bool BombFalling(const BombRecord& b, uint32_t now) {
    return b.explodeTick != 0 && int64_t(b.explodeTick) > int64_t(now) && (b.kind & 0x10) &&
           (b.releaseTick == 0 || int64_t(b.releaseTick) <= int64_t(now));
}

// Copies the bomb's end and position into the record the world's object points at, so the object
// follows without being allocated again. The height is kept at 1 or more.
void BombObjectPlace(BombObjectRecord& r, const BombRecord& b) {
    r.timed.endTime = uint32_t(b.explodeTick);
    r.timed.x = b.x;
    r.timed.y = b.y;
    r.timed.z = std::max(b.z, 1);
}

// Bounds a coarse coordinate so that the later scale by 16 stays within 32 bits: 0x7FFFFFF * 16 is
// 0x7FFFFFF0.
int32_t EffectCoarse(int32_t v) { return std::clamp(v, -kEffectCoarseLimit, kEffectCoarseLimit); }

// Takes the entry at the cursor with a new dynamic object; null when none was free.
SpriteEffect* TakeSpriteEffect() {
    if (g_SpriteCursor >= kSpriteEffectCount || g_SpriteCursor < 0) g_SpriteCursor = 0;
    SpriteEffect& e = g_SpriteEffects[size_t(g_SpriteCursor++)];
    if (e.object) {
        // The world lets the object go itself once the effect ended (drift.active 0).
        if (e.drift.active) {
            // The entry is about to be refilled, so the old object must stop pointing at it before
            // it is marked for release; otherwise two objects would share one record.
            e.object->data = nullptr;
            e.object->flags |= DYN_FREE_ME;
            e.object->appID = 0;
        }
        e.object = nullptr;
        e.drift.active = 0;
    }
    // The old effect is already gone and the cursor has moved on at this point, so a failed spawn
    // still costs the entry its former sprite.
    if (!g_World || g_World->terrain < 0) return nullptr;
    DynamicObject* d = nullptr;
    int32_t index = -1;
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) return nullptr;
    d->appID = DYN_DRIFT;
    // The object keeps the address of the entry, whose drift record comes first. The pool is a
    // static array, so that address holds as long as the program runs.
    d->data = &e;
    d->placement->heading = 0;
    // The radius and its square are stored separately and must be changed together: 400 * 400 =
    // 160000.
    d->placement->radius = 400;
    d->placement->radiusSquared = 160000.0f;
    e.object = d;
    e.objectIndex = index;
    // Set only once the object is attached: while this is 1 the entry owns a live object, and the
    // next taker has to detach it.
    e.drift.active = 1;
    return &e;
}

// Writes the position twice, to the drift record and to the object's placement, so both agree from
// the first frame.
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

// The twelve maps of each puff table: 0-3 outer corners, 4-7 inner corners (slots 8-11
// share them), 8-11 centre.
struct PuffMaps {
    std::array<PuffMap, 12> maps;
    PuffTable table;
    PuffMaps() {
        // The factors are 2.14 fixed point, so 8191 is just under one half: each step about halves
        // the distance to the map's corner, and the 3000 and 1500 add a slight shear.
        for (int k = 0; k < 4; ++k) maps[size_t(k)] = {8191, 3000, 1500, 8191, 0, 0, 0};
        for (int k = 4; k < 8; ++k) maps[size_t(k)] = {8191, 2000, 1000, 8191, 0, 0, 0};
        const int16_t off[4][2] = {{-3, -2}, {3, -2}, {-3, 2}, {3, 2}};
        for (int k = 0; k < 4; ++k) maps[size_t(8 + k)] = {9123, 1000, 700, 11123, off[k][0], off[k][1], 0};
        for (int k = 0; k < 4; ++k) table[size_t(k)] = &maps[size_t(k)];
        // Eight of the sixteen slots lead to the four inner maps, so half of the random picks land
        // there, and a quarter each on the outer and centre maps. Slot 9, for example, gives map 4
        // + 9 % 4 = 5.
        for (int k = 4; k < 12; ++k) table[size_t(k)] = &maps[size_t(4 + k % 4)];
        for (int k = 12; k < 16; ++k) table[size_t(k)] = &maps[size_t(k - 4)];
    }
};
std::array<PuffMaps, 2> g_PuffMaps;

// Adapts the argument order of the object drawing's hook: its count becomes the sprite's size and
// its ticks the duration, counted from the object drawing's current tick.
void EffectsStartAnimation(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t count, int32_t ticks) {
    SpawnEffectAnimation(x, y, z, count, kind, ticks, uint32_t(g_ObjectDraw.now));
}

}  // namespace

// Only the lowest bit of the number counts, so every value selects one of the two tables.
const PuffTable& GetPuffTable(int32_t which) { return g_PuffMaps[size_t(which & 1)].table; }

// Multiplying by 0x101 repeats the palette index in both bytes, 13 becoming 0x0D0D; the plotting
// uses the low byte.
void SetEffectColours() {
    const uint16_t colours[2][3] = {{5, 2, 13}, {1, 12, 13}};  // outer, inner, centre
    for (int t = 0; t < 2; ++t) {
        PuffMaps& m = g_PuffMaps[size_t(t)];
        for (int k = 0; k < 4; ++k) m.maps[size_t(k)].colour = uint16_t(colours[t][0] * 0x101);
        for (int k = 4; k < 8; ++k) m.maps[size_t(k)].colour = uint16_t(colours[t][1] * 0x101);
        for (int k = 8; k < 12; ++k) m.maps[size_t(k)].colour = uint16_t(colours[t][2] * 0x101);
    }
}

// Plays the chaos game: one point starts at the centre and is moved count times by a randomly
// picked map, and each stop inside the window is coloured by that map. Stops outside are not drawn
// but still lead on to the next. The result counts writes, so a pixel hit twice counts twice.
int32_t RandomScatter(const ViewContext& ctx, int32_t x, int32_t y, int32_t count, int32_t right, int32_t left,
                      int32_t bottom, int32_t top, int32_t table) {
    if (!ctx.target || !ctx.target->bitmap || !ctx.target->bitmap->bits) return 0;
    const RasterBitmap& bm = *ctx.target->bitmap;
    const size_t pitch = size_t(bm.lastColumn) + 1;
    // The window is cut to the bitmap as well as to the caller's bounds, as the pixel write below
    // relies on this test alone.
    right = std::min(right, bm.lastColumn), bottom = std::min(bottom, bm.lastRow);
    left = std::max(left, 0), top = std::max(top, 0);
    const PuffTable& t = GetPuffTable(table);
    int16_t px = 0, py = 0;
    uint32_t s = GameRandomRaw();
    int32_t plotted = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The game's generator gives only the seed; the loop steps its own, mixing the halves
        // because the top four bits choose the slot.
        s = s * 61681u + 1u;
        s = ((s << 16) | (s >> 16)) + s;
        const PuffMap& m = *t[s >> 28];
        // Both new coordinates are computed from the old pair before either is stored; updating px
        // first would distort py.
        const int16_t nx = int16_t(((int32_t(m.a) * px + int32_t(m.b) * py) >> 14) + m.e);
        const int16_t ny = int16_t(((int32_t(m.c) * px + int32_t(m.d) * py) >> 14) + m.f);
        px = nx, py = ny;
        const int32_t cx = x + px, cy = y + py;
        if (cy >= top && cy <= bottom && cx >= left && cx <= right) {
            bm.bits[size_t(cy) * pitch + size_t(cx)] = uint8_t(m.colour);
            ++plotted;
        }
    }
    return plotted;
}

// Rewrites the offsets of the shared outer and inner maps for this size, then plots at once. The
// centre maps keep their fixed offsets of a few pixels, whatever the size.
int32_t DrawFractalPuff(const ViewContext& ctx, int32_t x, int32_t y, int32_t w, int32_t h, bool clipToRow,
                        int32_t table, int32_t count) {
    // A 10 by 10 puff gets 300 points, a 5 by 5 one is raised from 75 to 200, a 20 by 20 one held
    // at 500.
    if (count == 0) count = std::clamp(int32_t(int16_t(3 * w * h)), 200, 500);
    PuffMaps& m = g_PuffMaps[size_t(table & 1)];
    const int16_t corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) m.maps[size_t(k)].e = int16_t(corners[k][0] * w), m.maps[size_t(k)].f = int16_t(corners[k][1] * h);
    // The inner corners sit at about a twelfth of the size and never below one pixel: w 30 gives
    // w1 5 and w2 2, w 6 gives 1 and 1.
    const int32_t w1 = std::max(1, w / 6), h1 = std::max(1, h / 6);
    const int32_t w2 = (w1 & ~1) < 2 ? 1 : w1 >> 1, h2 = (h1 & ~1) < 2 ? 1 : h1 >> 1;
    for (int k = 0; k < 4; ++k) m.maps[size_t(4 + k)].e = int16_t(corners[k][0] * w2), m.maps[size_t(4 + k)].f = int16_t(corners[k][1] * h2);
    // With clipToRow nothing is plotted below the puff's own row y, so the puff only rises from
    // it.
    const int32_t bottom = clipToRow ? std::min(y, ctx.clipBottom) : ctx.clipBottom;
    return RandomScatter(ctx, x, y, count, ctx.clipRight, ctx.clipLeft, bottom, ctx.clipTop, table);
}

void InstallObjectEffects() {
    SetEffectColours();
    ObjectEffectHooks hooks;
    hooks.startAnimation = EffectsStartAnimation;
    hooks.smokeTrail = [](int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t count, int32_t table) {
        DrawFractalPuff(g_ViewContext, sx, sy, w, h, false, table, count);
    };
    hooks.debrisBurst = [](int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t timeScale,
                           int32_t size, int32_t colour) {
        // A colour below 256 is moved up to bits 16 to 23; larger values are passed on as they
        // are.
        AddDebrisBurst(x, y, z, vx, vy, vz, timeScale, size, colour < 256 ? colour << 16 : colour,
                       uint32_t(g_ObjectDraw.now));
    };
    SetObjectEffectHooks(hooks);
}

std::array<SpriteEffect, kSpriteEffectCount>& GetSpriteEffects() { return g_SpriteEffects; }
int32_t GetSpriteEffectCursor() { return g_SpriteCursor; }
std::array<GroundSmokeSource, kGroundSmokeSlots>& GetGroundSmoke() { return g_GroundSmoke; }

// Positions come in coarse units and are stored times 16. The duration is limited first and the
// end tick derived from it, so the growth in ParticleSize has at least one tick per quarter to
// divide by.
int32_t SpawnEffectAnimation(int32_t x, int32_t y, int32_t z, int32_t size, int32_t type, int32_t duration,
                             uint32_t now) {
    // The hardware renderer shows the effect as a billboard of its own.
    if (g_Hardware3D) return SpawnEffectBillboard(x, y, z, size, type, now, g_WorldType1) ? 1 : 0;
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
    // Type 0 picks its animation at random and type 1 its second argument, so neighbouring effects
    // do not run in step; types 1 and 4 share animation 4.
    switch (type) {
        case 0: e->animation = int16_t(StartAnimation(int32_t(GameRandom(2)), 0, false, now)); break;
        case 1: e->animation = int16_t(StartAnimation(4, int32_t(GameRandom(8)), true, now)); break;
        case 4: e->animation = int16_t(StartAnimation(4, 0, true, now)); break;
        default: e->animation = int16_t(StartAnimation(6, 0, false, now)); break;
    }
    return e->animation;
}

void SpawnGroundBurstSprite(int32_t x, int32_t y, uint32_t now) {
    if (g_Hardware3D) {
        SpawnGroundBurstBillboard(x, y, now);
        return;
    }
    SpriteEffect* e = TakeSpriteEffect();
    if (!e) return;
    // Eight world units up, just above height 0.
    PlaceEffect(*e, EffectCoarse(x) * 16, EffectCoarse(y) * 16, 8);
    e->start = now;
    e->drift.endTime = now + 200;
    e->size = 30;
    e->type = 5;
    e->drift.style = 5;
    e->animation = int16_t(StartAnimation(9, 0, false, now));
}

void SpawnSmokePuffSprite(int32_t x, int32_t y, uint32_t now) {
    if (g_Hardware3D) {
        SpawnGroundSmokeBillboard(x, y, now);
        return;
    }
    SpriteEffect* e = TakeSpriteEffect();
    if (!e) return;
    PlaceEffect(*e, EffectCoarse(x) * 16, EffectCoarse(y) * 16, 8);
    // The start lies ten ticks ahead, so the age is negative at first, ParticleSize gives 0 and
    // the puff stays unseen until then. The end is set to leave 1000 ticks of growth after it.
    e->start = now + 10;
    e->drift.endTime = now + 1010;
    e->size = 40;
    e->type = 5;
    e->drift.style = 5;
    e->animation = int16_t(StartAnimation(8, 0, false, now));
}

// Only forgets the object pointers and does not release them, so it belongs with a reset of the
// world's terrain objects; objects still alive would go on pointing at these entries.
void ResetEffectEntries() {
    // The world's objects go with it: the bomb records are free again.
    for (BombObjectRecord& r : g_BombObjects) r = BombObjectRecord{};
    for (SpriteEffect& e : g_SpriteEffects) {
        e.object = nullptr;
        e.drift.active = 0;
        e.drift.endTime = 0;
    }
    g_SpriteCursor = 0;
    ClearBillboardEffects();
}

// Types 0 and 3 reach full size after 15 ticks and hold it: base 30 is 10 at age 5. The others
// reach it after a quarter of their life and keep growing: with a life of 200, base 30 is 15 at
// age 25, 30 at 50 and 120 at 200.
int32_t ParticleSize(const SpriteEffect& e, int32_t s, uint32_t now) {
    // The signed difference makes a start in the future a negative age and survives a wrap of the
    // tick counter.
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
    // cam[0] is the depth; points at or behind the eye stop here, which also keeps the division
    // below from meeting zero.
    if (cam[0] <= 0) return;
    PolyVertex p;
    ProjectVertex(ClipVertex{cam[0], cam[1], cam[2], 0, 0, 0}, p, ctx);
    // The test is on the centre alone, so a sprite disappears whole once its centre leaves the
    // window.
    if (p.x < ctx.clipLeft || p.x > ctx.clipRight || p.y < ctx.clipTop || p.y > ctx.clipBottom) return;
    const int32_t k = FixMul(ctx.zoom ? ctx.zoom : 0x10000, ctx.centreX - ctx.clipLeft);
    // Perspective scale: size 30 at depth 2400 with k 320 gives 30 * 8 * 320 / 2400 = 32 pixels
    // before growth. That is half the drawn width. The cap in the next step keeps very near
    // effects within 32 bits.
    const int64_t base = int64_t(e.size) * 8 * k / cam[0];
    const int32_t s = ParticleSize(e, int32_t(std::min<int64_t>(base, 1 << 20)), now);
    if (s <= 0 || s >= ctx.clipBottom) return;
    // The clip edges are inclusive in the context, so right and bottom are passed one further.
    DrawAnimationFrame(e.animation, p.x, p.y, 2 * s, 2 * s, ctx.clipLeft, ctx.clipTop, ctx.clipRight + 1,
                       ctx.clipBottom + 1, ctx, now);
}

void AddGroundBurst(int32_t x, int32_t y, int32_t /*value*/, int32_t heading, int32_t burnSeconds, uint32_t now) {
    x = EffectCoarse(x), y = EffectCoarse(y);
    // The sprite appears only within 3000 coarse units of the aircraft on both axes, but the smoke
    // source below is set up at any distance, since the aircraft may come near later.
    if (std::abs(int64_t(x) - g_EffectsFrame.aircraftX) < 3000 && std::abs(int64_t(y) - g_EffectsFrame.aircraftY) < 3000)
        SpawnGroundBurstSprite(x, y, now);
    burnSeconds = std::clamp(burnSeconds, 0, kGroundBurstMaxSeconds);
    if (burnSeconds <= 0) return;
    // Takes the first free source; with all of them burning, the new fire gives no smoke.
    for (GroundSmokeSource& s : g_GroundSmoke) {
        if (s.end != 0) continue;
        s = {x, y, heading, now, now + uint32_t(burnSeconds * 60)};
        return;
    }
}

// Moves each source along its heading and drops a puff when more than 60 ticks have passed since
// the last. The source drifts even while far from the aircraft; only the puff depends on distance.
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
        // Half a coarse unit per tick: 61 ticks give 30 units, times the cosine, where 16384
        // stands for 1.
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
    // The bombs being drawn follow their bomb; an ended one (exploded, run as a torpedo or
    // its record taken by another bomb) lets its object go.
    for (BombObjectRecord& r : g_BombObjects) {
        if (r.slot < 0) continue;
        const BombRecord& b = g_bombs[size_t(r.slot)];
        if ((b.kind & kBombDrawn) && BombFalling(b, now)) {
            BombObjectPlace(r, b);
        } else {
            r.timed.endTime = 0;
            r.slot = -1;
            r.endedAt = now;
        }
    }
    if (!g_World || g_World->terrain < 0) return;
    // Each falling bomb without one gets a kind-8 object.
    for (int i = 0; i < kBombRecords; ++i) {
        BombRecord& b = g_bombs[size_t(i)];
        if ((b.kind & kBombDrawn) || !BombFalling(b, now)) continue;
        auto free = std::find_if(g_BombObjects.begin(), g_BombObjects.end(), [now](const BombObjectRecord& r) {
            // The rest of more than two ticks lets the world see end tick 0 and drop the old
            // object; taken sooner, that object would follow the new bomb as well.
            return r.slot < 0 && (r.endedAt == 0 || now - r.endedAt > 2);
        });
        if (free == g_BombObjects.end()) return;
        DynamicObject* d = nullptr;
        int32_t index = -1;
        if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) return;  // the rest wait
        free->slot = i;
        BombObjectPlace(*free, b);
        d->appID = DYN_TIMED;
        d->data = &free->timed;
        d->placement->heading = 0;
        d->placement->radius = 400;
        d->placement->radiusSquared = 160000.0f;
        d->placement->x = free->timed.x;
        d->placement->y = free->timed.y;
        d->placement->z = free->timed.z;
        // Set last, after the object is complete. A bomb for which no record or object was found
        // stays unflagged and is tried again at the next call.
        b.kind = int16_t(b.kind | kBombDrawn);
    }
}

bool SpawnObjectHitEffects(int32_t objectId, uint32_t now) {
    if (!g_World || g_World->terrain < 0) return false;
    TerrainSlot* terrain = TRNL_GetTerrain(g_World->terrain);
    TerrainPlacement* p = terrain ? TRNL_FindPlacement(objectId, terrain) : nullptr;
    BlockShape* shape = nullptr;
    if (!p || TRNL_LockBlockShape(g_World->terrain, p, &shape) != TRNL_OK || !shape) return false;
    // The level the terrain drawing would show from the eye; none (too far): nothing.
    const double dx = double(p->x) - g_Camera.effectRefPoint[0][0], dy = double(p->y) - g_Camera.effectRefPoint[0][1],
                 dz = double(p->z) - g_Camera.effectRefPoint[0][2];
    const int32_t level = SelectBlockLevel(*shape, dx * dx + dy * dy + dz * dz, std::max<int32_t>(g_Camera.zoom, 1),
                                           g_TerrainDetailDivisor);
    bool shown = false;
    if (level >= 0 && level < shape->levelCount && shape->parts[level]) {
        // A blast the size of the object, its smoke for two minutes and its pieces thrown up.
        const int32_t r = int32_t(std::sqrt(std::max(0.0f, p->radiusSquared))) >> 3;
        const int32_t h = std::max(p->z, r / 2);
        // The blast and the smoke take coarse units, hence the divisions by 16, while the debris
        // takes world units.
        SpawnEffectAnimation(p->x / 16, p->y / 16, h / 16, r, 0, 90, now);
        const int32_t block[5] = {p->x / 16, p->y / 16, 4, 0, 0};
        AddSmokeEmitter(block, 3000, now, 7200);
        ThrowObjectDebris(*shape->parts[level], p->x, p->y, p->z, now);
        shown = true;
    }
    // The shape's parts are read only under the lock, so the debris must be thrown before this.
    TRNL_UnlockBlockShape(g_World->terrain, p);
    return shown;
}

void BombPathAttitude(const BombRecord& b, int16_t* heading, int16_t* pitch) {
    // Along its flight path: the heading of its horizontal motion, nose down by its fall.
    const double h = std::hypot(double(b.vx), double(b.vy));
    *heading = h > 0 ? int16_t(std::lround(std::atan2(double(b.vy), double(b.vx)) * 1800.0 / M_PI + 3600) % 3600)
                     : b.heading;
    *pitch = h > 0 ? int16_t(std::lround(std::atan2(double(b.vz), h) * 1800.0 / M_PI)) : int16_t(-900);
}

// Recognizes a bomb by address: the data must lie within the record array, which works because the
// timed part is the record's first member. The slot is read only after the range test.
bool BombObjectAttitude(const void* data, int16_t* heading, int16_t* pitch) {
    const auto* first = g_BombObjects.data();
    const auto* r = reinterpret_cast<const BombObjectRecord*>(data);
    if (!data || r < first || r >= first + kBombObjectRecords || r->slot < 0) return false;
    BombPathAttitude(g_bombs[size_t(r->slot)], heading, pitch);
    return true;
}

int32_t DrawnBombCount() {
    return int32_t(std::count_if(g_BombObjects.begin(), g_BombObjects.end(), [](const BombObjectRecord& r) { return r.slot >= 0; }));
}
