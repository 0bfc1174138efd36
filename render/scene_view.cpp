#include "render/scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "render/aircraft_tags.h"
#include "render/block_cache.h"
#include "render/camera.h"
#include "render/debris.h"
#include "render/hw_billboards.h"
#include "render/hw_objects.h"
#include "render/hw_overlays.h"
#include "render/hw_scene.h"
#include "render/map_overlays.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "render/terrain_cell_cache.h"
#include "render/visual_effects.h"
#include "sim/model/player_slots.h"
#include "world/terrain.h"
#include "world/theater.h"

SceneStats g_SceneStats;
FrameTagList g_FrameTagList;

namespace {

SceneHooks g_SceneHooksInstalled;

// The ground probe's previous position of the viewed aircraft.
struct ProbeState {
    bool valid = false;
    int32_t x = 0, y = 0, z = 0;
} g_SceneProbe;

// The 16-row sun disc: first and last column offset of each row.
constexpr int8_t kSunDisc[16][2] = {{5, 10}, {3, 12}, {2, 13}, {1, 14}, {1, 14}, {0, 15},
                                    {0, 15}, {0, 15}, {0, 15}, {0, 15}, {0, 15}, {1, 14},
                                    {1, 14}, {2, 13}, {3, 12}, {5, 10}};

int32_t SceneClamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// An eye-relative world vector into camera axes.
void SceneToCamera(const ViewContext& ctx, int32_t wx, int32_t wy, int32_t wz, ClipVertex& out) {
    const int32_t rel[3] = {wx, wy, wz};
    int32_t cam[3];
    TransformPoint(rel, cam, ctx.viewMatrix);
    out.depth = cam[0];
    out.left = cam[1];
    out.up = cam[2];
    out.u = out.v = 0;
}

// Fills a camera-space quad (eye-relative, already in camera axes) in a flat colour or
// with Gouraud shades (16.16 palette values in the vertices).
void SceneFillQuad(const ViewContext& ctx, ClipVertex (&q)[4], int32_t mode, int32_t colour) {
    if (g_Hardware3D) {
        FillSceneQuadHW(q, ctx, mode == 0x280 ? colour : 0);
        return;
    }
    ClipList list;
    list.count = 4;
    for (int k = 0; k < 4; ++k) list.v[k] = q[k];
    ClipPolygonToView(list, ctx);
    if (list.count < 3) return;
    ProjectFace(list, g_ProjectedList, ctx, mode == 0x280 ? colour : 0);
    if (g_ProjectedCount < 3) return;
    PolyVertex copy[kClipListSize + 4];
    std::copy(g_ProjectedList, g_ProjectedList + g_ProjectedCount, copy);
    DrawPolygon(ctx.target, copy, g_ProjectedCount, mode, colour, nullptr, nullptr, nullptr);
}

// The heading-only frame of the background: forward and left horizontal unit vectors
// (16.16) from the camera's depth axis.
void SceneHeadingFrame(const ViewContext& ctx, int32_t* fwd, int32_t* left) {
    const double fx = ctx.viewMatrix[0], fy = ctx.viewMatrix[4];
    const double len = std::sqrt(fx * fx + fy * fy);
    if (len < 1.0) {
        fwd[0] = 0x10000, fwd[1] = 0;
    } else {
        fwd[0] = int32_t(std::lround(fx / len * 65536.0));
        fwd[1] = int32_t(std::lround(fy / len * 65536.0));
    }
    left[0] = -fwd[1];
    left[1] = fwd[0];
}

// A point of the background frame: a ahead, b to the left, at height h (eye-relative).
ClipVertex SceneBackgroundPoint(const ViewContext& ctx, const int32_t* fwd, const int32_t* left, int32_t a,
                                int32_t b, int32_t h, int32_t shade) {
    ClipVertex v;
    SceneToCamera(ctx, FixMul(a << 16, fwd[0]) / 65536 + FixMul(b << 16, left[0]) / 65536,
                  FixMul(a << 16, fwd[1]) / 65536 + FixMul(b << 16, left[1]) / 65536, h, v);
    v.shade = shade;
    return v;
}

void SceneVerticalBand(const ViewContext& ctx, const int32_t* fwd, const int32_t* left, int32_t bottom,
                       int32_t top, uint8_t below, uint8_t above) {
    ClipVertex q[4] = {SceneBackgroundPoint(ctx, fwd, left, 5000, 10000, top, above << 16),
                       SceneBackgroundPoint(ctx, fwd, left, 5000, -10000, top, above << 16),
                       SceneBackgroundPoint(ctx, fwd, left, 5000, -10000, bottom, below << 16),
                       SceneBackgroundPoint(ctx, fwd, left, 5000, 10000, bottom, below << 16)};
    SceneFillQuad(ctx, q, 0x300, 0);
}

// The sun along the light direction, projected like every other point of the view (the
// view's aspect included), so that the disc sits where the light comes from.
void DrawPointSprite(const ViewContext& ctx, uint8_t colour) {
    const int32_t x = int32_t(int64_t(g_Light.camera[0]) * 6400 >> 10);
    if (x <= 0) return;
    const int32_t y = int32_t(int64_t(g_Light.camera[1]) * 6400 >> 10);
    const int32_t z = int32_t(int64_t(g_Light.camera[2]) * 6400 >> 10);
    // Only a sun within twice the view's width and height can touch it.
    if (std::llabs(int64_t(y)) > 2 * int64_t(x) || std::llabs(int64_t(z)) > 2 * int64_t(x)) return;
    PolyVertex p;
    ProjectVertex(ClipVertex{x, y, z, 0, 0, 0}, p, ctx);
    PlotPoint8(ctx, p.x, p.y, colour);
}

// ---- the render list ----

void SceneDrawBlock(const OutsideViewFrame& f, const TerrainRenderEntry& e, const int32_t* cam, int32_t level,
                    const BlockShape& shape) {
    const BlockPart* part = shape.parts[level];
    if (!part) return;
    const ViewContext& ctx = *f.view;
    int32_t rot[16];
    const auto* pd = static_cast<const PlacementData*>(e.userData);
    if (pd) std::memcpy(rot, pd->fixedMatrix, sizeof rot);
    else FixedMatrixIdentity(rot);
    rot[12] = rot[13] = rot[14] = 0;
    const TerrainPlacement& p = *e.placement;
    const bool shadow = !f.mapShown && (f.renderFlags & kDetailBlockShadows) && g_ShapeDetail <= 2 && p.z != 0 &&
                        e.distance3D < 8.464e7;
    if (shadow) {
        int32_t world[16];
        std::memcpy(world, rot, sizeof world);
        world[12] = p.x, world[13] = p.y, world[14] = p.z;
        int32_t view[16];
        std::memcpy(view, ctx.viewMatrix, sizeof view);
        view[12] = view[13] = view[14] = 0;
        if (g_Hardware3D)
            DrawSceneBlockShadowHW(*part, world, ctx);
        else
            DrawObjectShadow(*part, ctx, world, view);
        ++g_SceneStats.shadowsDrawn;
    }
    int32_t m[16];
    FixedMatrixMultiply(rot, ctx.viewMatrix, m);
    m[12] = cam[0], m[13] = cam[1], m[14] = cam[2];
    if (g_Hardware3D)
        DrawSceneBlockHW(*part, m, ctx, f.renderFlags);
    else
        DrawTerrainObject(*part, m, ctx);
    ++g_SceneStats.blocksDrawn;
}

// Engine blocks that could not be loaded: not asked for again (no file is opened per
// frame) until the terrain state is cleared.
struct SceneMissingBlocks {
    int32_t numbers[8] = {};
    int32_t count = 0;
    bool Has(int32_t n) const { return std::find(numbers, numbers + count, n) != numbers + count; }
    void Add(int32_t n) {
        if (count < 8) numbers[count++] = n;
    }
} g_SceneMissingBlocks;

// A block of the engine's own (impact marker, cache object, bomb) at a position, turned by
// a heading and pitched (tenths of a degree; the pitch first, about the model x axis, as
// the object drawing pitches a shape whose nose lies along model -y).
void SceneDrawEngineBlock(const OutsideViewFrame& f, int32_t number, int32_t level, const int32_t* cam,
                          int32_t heading, int32_t pitch = 0) {
    if (g_SceneMissingBlocks.Has(number)) return;
    BlockShape* shape = nullptr;
    if (LoadBlockShape(number, &shape) != 0 || !shape || shape->levelCount <= 0) {
        g_SceneMissingBlocks.Add(number);
        return;
    }
    level = std::clamp<int32_t>(level, 0, shape->levelCount - 1);
    if (!shape->parts[level]) return;
    int32_t rot[16], m[16];
    FixedMatrixIdentity(rot);
    if (pitch) FixedMatrixRotateA(rot, -pitch * 182 / 10);
    if (heading) FixedMatrixRotateC(rot, heading * 182 / 10);
    FixedMatrixMultiply(rot, f.view->viewMatrix, m);
    m[12] = cam[0], m[13] = cam[1], m[14] = cam[2];
    if (g_Hardware3D)
        DrawSceneBlockHW(*shape->parts[level], m, *f.view, f.renderFlags);
    else
        DrawTerrainObject(*shape->parts[level], m, *f.view);
    ++g_SceneStats.objectsDrawn;
}

// An aircraft or vehicle through the renderer in use.
void SceneDrawShape(ShapeDrawObject& o, const ViewContext& ctx, int32_t scale) {
    if (g_Hardware3D)
        DrawSceneObjectHW(o, ctx, scale);
    else
        DrawShapeSoftware(o, ctx, scale);
}

// The second part of a type with capability 0x1000 (a turret on its own shape): the next
// shape type, turned by the heading only. False for other types.
bool SceneSecondPart(const ShapeDrawObject& o, ShapeDrawObject* part) {
    if (o.shapeType < 0 || o.shapeType >= 62 || !(g_ObjectDraw.typeFlags[size_t(o.shapeType)] & 0x1000)) return false;
    *part = o;
    part->shapeType = int16_t(o.shapeType + 1);
    part->heading = int16_t(o.heading + (o.shapeType == 32 ? 225 : 0));
    part->pitch = part->roll = 0;
    return true;
}

void SceneDrawAircraft(const OutsideViewFrame& f, const TerrainRenderEntry& e) {
    const DynamicObject& d = *e.object;
    if (!d.data) return;
    ShapeDrawObject rec;
    PlayerSlot* slot = nullptr;
    if (e.placement && e.placement->id <= -10000) {
        slot = static_cast<PlayerSlot*>(d.data);
        if (slot->flags & kSlotNoState) return;
    } else {
        const SceneHooks& h = GetSceneHooks();
        if (!h.aircraftRecord || !h.aircraftRecord(d.data, &rec)) return;
    }
    const int32_t scale = f.objectScale;
    if (slot) {
        if (g_Hardware3D)
            DrawPlayerSlotShapeHW(*slot, *f.view, scale);
        else
            DrawPlayerSlotShape(*slot, *f.view, scale);
        ++g_SceneStats.objectsDrawn;
        return;
    }
    SceneDrawShape(rec, *f.view, scale);
    ++g_SceneStats.objectsDrawn;
    if (rec.tagSlot >= 0 && rec.tagSlot < std::clamp<int32_t>(g_PlayerSlotCount, 0, kPlayerSlotMax))
        TakeTagPosition(g_PlayerSlots[size_t(rec.tagSlot)], rec);
    ShapeDrawObject turret;
    if (SceneSecondPart(rec, &turret)) SceneDrawShape(turret, *f.view, scale);
}

void DrawTerrainObjectSimple(const OutsideViewFrame& f, const TerrainRenderEntry& e) {
    if (!(f.renderFlags & kDetailScatter) || g_Eye[2] > 128000 || e.distance3D >= 6.5e10) return;
    const double d = std::sqrt(e.distance3D);
    if (d <= 0 || g_Eye[2] / d * 20 + 0.5 < 1) return;
    const auto* o = static_cast<const ScatterObject*>(e.object->data);
    // A flat patch on the ground in one shade that pales with the distance.
    const int32_t shade = (160 << 16) + int32_t(d * 15 / 256000 * 65536);
    constexpr int32_t hx = 6000, hy = 6000;
    int32_t s = 0, c = 0x10000;
    if (o) SinCos16(o->heading & 0xFFFF, &s, &c);
    const int32_t corners[4][2] = {{hx, hy}, {hx, -hy}, {-hx, -hy}, {-hx, hy}};
    ClipVertex q[4];
    for (int k = 0; k < 4; ++k) {
        const int32_t wx = FixMul(corners[k][0], c) - FixMul(corners[k][1], s);
        const int32_t wy = FixMul(corners[k][0], s) + FixMul(corners[k][1], c);
        SceneToCamera(*f.view, SceneClamp32(int64_t(e.placement->x) + wx - g_Eye[0]),
                      SceneClamp32(int64_t(e.placement->y) + wy - g_Eye[1]), -g_Eye[2], q[k]);
        q[k].shade = shade;
    }
    SceneFillQuad(*f.view, q, 0x280, shade);
    ++g_SceneStats.objectsDrawn;
}

void SceneDrawDynamic(const OutsideViewFrame& f, const TerrainRenderEntry& e, const int32_t* cam) {
    const DynamicObject& d = *e.object;
    if (f.mapShown && d.appID != 5) return;
    // Sprite effects draw into the 8-bit view; the hardware renderer has billboards of its
    // own for them.
    if (g_Hardware3D && d.appID == 2) return;
    switch (d.appID) {
        case 1: SceneDrawAircraft(f, e); break;
        case 2:
            if (d.data) {
                DrawParticle(*static_cast<SpriteEffect*>(d.data), *f.view, f.now);
                ++g_SceneStats.objectsDrawn;
            }
            break;
        case 3:
            if (d.data) {
                const auto& piece = *static_cast<const DebrisPiece*>(d.data);
                if (g_Hardware3D)
                    DrawTerrainPieceSlope(piece, *f.view);
                else
                    DrawDebrisPolygons(piece, *f.view);
                ++g_SceneStats.objectsDrawn;
            }
            break;
        case 5:
            if (e.distance3D <= 7.2e9) SceneDrawEngineBlock(f, 664, 0, cam, 0);
            break;
        case 6: DrawTerrainObjectSimple(f, e); break;
        case 7:
            // A cell of the terrain cache: while the cache is active, where its point is clear
            // of the zone map.
            if ((f.renderFlags & kDetailTerrainCache) && g_TerrainCacheActive && d.data &&
                static_cast<const TerrainCacheCell*>(d.data)->visible)
                SceneDrawEngineBlock(f, f.worldType == 1 ? 990 + int32_t(GameRandom(2)) : 494, 0, cam, 0);
            break;
        case 8:
            if (e.distance3D > 40000.0 && e.distance3D < 1.44e8) {
                // A falling bomb along its path: its heading plus 90 degrees, as a shape's.
                int16_t heading = 0, pitch = 0;
                if (!BombObjectAttitude(d.data, &heading, &pitch)) break;
                const int32_t before = g_SceneStats.objectsDrawn;
                SceneDrawEngineBlock(f, -8000, e.distance3D > 2.304e7 ? 1 : 0, cam, (heading + 900) % 3600, pitch);
                g_SceneStats.bombsDrawn += g_SceneStats.objectsDrawn - before;
            }
            break;
        case 9:
            if (g_Hardware3D && d.data) {
                ProjectLightPoint(*f.view, *static_cast<BillboardEffect*>(d.data));
                ++g_SceneStats.objectsDrawn;
            }
            break;
        default: break;
    }
}

void SceneGroundProbe(const OutsideViewFrame& f) {
    if (!f.probeGround || f.terrain < 0) return;
    const int32_t x = f.viewedX, y = f.viewedY, z = f.viewedHeight;
    if (!g_SceneProbe.valid) {
        g_SceneProbe = {true, x, y, z};
        return;
    }
    TerrainProbeResult hits;
    const ProbeState from = g_SceneProbe;
    g_SceneProbe = {true, x, y, z};
    if (TRNL_ProbeSegment(&hits, f.terrain, from.x, from.y, from.z, x, y, z, 11) != TRNL_OK) return;
    const SceneHooks& h = GetSceneHooks();
    for (int32_t i = 0; i < std::min<int32_t>(hits.count, 4); ++i) {
        const TerrainHit& hit = hits.hits[i];
        const int32_t block = TRNL_GetObjectBlock(f.terrain, hit.id);
        if (const char* sound = ContactSoundForClass(GetObjectClass(block))) {
            if (h.playSound) h.playSound(sound);
            continue;
        }
        const int32_t type = h.objectType ? h.objectType(hit.id) : 0;
        if (h.collision) h.collision(hit.x, hit.y, hit.z, hit.id, CollisionKindForType(type));
    }
}

// The block shape of an entry's placement, locked in the terrain library; null on error.
BlockShape* LockRenderBlock(const OutsideViewFrame& f, const TerrainRenderEntry& e) {
    BlockShape* shape = nullptr;
    if (TRNL_LockBlockShape(f.terrain, e.placement, &shape) != TRNL_OK) return nullptr;
    return shape;
}

void UnlockRenderBlock(const OutsideViewFrame& f, const TerrainRenderEntry& e) {
    TRNL_UnlockBlockShape(f.terrain, e.placement);
}

// Draws one entry of the render list: culled, a dynamic object, or a placed block at its level.
void SceneDrawEntry(const OutsideViewFrame& f, const TerrainRenderEntry* e, int32_t zoom) {
    if (!e || !e->placement) return;
    ++g_SceneStats.entries;
    if (const auto* pd = static_cast<const PlacementData*>(e->userData); pd && (pd->flags & 0x2) && !(e->flags & 1))
        return;  // hidden
    const ViewContext& ctx = *f.view;
    const int32_t rel[3] = {SceneClamp32(int64_t(e->placement->x) - g_Eye[0]),
                            SceneClamp32(int64_t(e->placement->y) - g_Eye[1]),
                            SceneClamp32(int64_t(e->placement->z) - g_Eye[2])};
    int32_t cam[3];
    TransformPoint(rel, cam, ctx.viewMatrix);
    if (!SceneEntryVisible(cam[0], cam[1], cam[2], e->placement->radius)) {
        ++g_SceneStats.culled;
        return;
    }
    if (e->flags & 1) {
        if (e->object) SceneDrawDynamic(f, *e, cam);
        return;
    }
    BlockShape* shape = LockRenderBlock(f, *e);
    if (!shape) return;
    int32_t level = SelectBlockLevel(*shape, e->distance3D, zoom, g_TerrainDetailDivisor);
    // A map of the whole theater draws every block, past its farthest level in its coarsest:
    // from a map's height every block lies beyond the distances the flight draws them at.
    if (level < 0 && f.mapShown && f.wholeTerrain) level = shape->levelCount - 1;
    if (level >= 0) SceneDrawBlock(f, *e, cam, level, *shape);
    UnlockRenderBlock(f, *e);
}

// The whole terrain's file placements, far to near from the eye (the keys of the terrain
// view's own list: flat blocks by their far corner), then drawn; dynamic objects are not
// part of a map of the whole theater.
void SceneRenderWholeTerrain(const OutsideViewFrame& f) {
    TerrainSlot* t = TRNL_GetTerrain(f.terrain);
    if (!t || !(t->flags & 1)) return;
    const int32_t n = std::min<int32_t>(t->filePlacementCount, int32_t(t->placements.size()));
    std::vector<TerrainRenderEntry> entries(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) {
        TerrainRenderEntry& e = entries[size_t(i)];
        TerrainPlacement* p = &t->placements[size_t(i)];
        e.placement = p;
        e.userData = TRNL_GetObjectUserData(p->id, t);
        const double dx = double(g_Eye[0]) - p->x, dy = double(g_Eye[1]) - p->y, dz = double(g_Eye[2]) - p->z;
        e.groundDistance = dx * dx + dy * dy;
        e.distance3D = e.groundDistance + dz * dz;
        e.sortKey = float(e.distance3D);
        if (p->z <= 16) {
            const double r = p->z == 0 ? double(p->radius) : double(p->radius / 4);
            const double ax = std::fabs(dx) + r, ay = std::fabs(dy) + r;
            e.sortKey = float(ax * ax + ay * ay + dz * dz);
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TerrainRenderEntry& a, const TerrainRenderEntry& b) { return a.sortKey > b.sortKey; });
    const int32_t zoom = std::max<int32_t>(f.view->zoomInt, 1);
    for (const TerrainRenderEntry& e : entries) SceneDrawEntry(f, &e, zoom);
}

void DrawTerrainRenderList(const OutsideViewFrame& f) {
    if (f.mapShown && f.wholeTerrain && f.terrain >= 0) {
        SceneRenderWholeTerrain(f);
        return;
    }
    if (f.terrainView < 0) return;
    TRNL_UpdateView(f.terrainView, g_Eye[0], g_Eye[1], g_Eye[2], 0);
    TerrainRenderList list;
    if (TRNL_GetSortedRenderList(f.terrainView, &list) != TRNL_OK) {
        const SceneHooks& h = GetSceneHooks();
        if (h.messageLine) h.messageLine("TRNL_GetSortedRenderList Failed!");
        return;
    }
    SceneGroundProbe(f);
    const int32_t zoom = std::max<int32_t>(f.view->zoomInt, 1);
    for (int32_t i = 0; i < list.count; ++i) SceneDrawEntry(f, list.list[i], zoom);
}

// The own aircraft as an object: from outside (no screen position kept), or from a crew
// station whose view shows the aircraft around the eye (drawn even off screen).
void SceneDrawOwnAircraft(const OutsideViewFrame& f, uint16_t flags, int32_t scale) {
    if (!f.ownAircraft || f.mapShown || f.bombView) return;
    ShapeDrawObject& own = *f.ownAircraft;
    own.flags |= flags;
    SceneDrawShape(own, *f.view, scale);
    ShapeDrawObject turret;
    if (SceneSecondPart(own, &turret)) SceneDrawShape(turret, *f.view, scale);
}

// The own aircraft's shadow on the ground seen from the pilot's seat (with shadows on and
// the aircraft low enough to cast one): the second part's first, then the aircraft's.
void SceneDrawOwnShadow(const OutsideViewFrame& f) {
    if (!f.ownAircraft || !f.cockpitView || f.crewStation != 0 || !(f.renderFlags & kDetailShadows)) return;
    const ShapeDrawObject& own = *f.ownAircraft;
    if (own.z >= 36800) return;
    ShapeDrawObject parts[2];
    const int n = SceneSecondPart(own, &parts[0]) ? 2 : 1;
    parts[n - 1] = own;
    for (int i = 0; i < n; ++i) {
        if (g_Hardware3D)
            DrawObjectShapeShadowHW(parts[i], *f.view, float(f.ownScale) / 65536.0f);
        else
            DrawObjectShapeShadow(parts[i], *f.view, f.ownScale);
        ++g_SceneStats.ownShadows;
    }
}

}  // namespace

void SetSceneHooks(const SceneHooks& hooks) { g_SceneHooksInstalled = hooks; }
const SceneHooks& GetSceneHooks() { return g_SceneHooksInstalled; }

SceneColours SceneColoursFor(int32_t worldType) {
    SceneColours c;
    if (worldType == 1) {
        c.fill = 192;
        c.ground = 239, c.hazeGround = 239, c.hazeHorizon = 234;
        c.skyLow = 176;
    }
    return c;
}

bool SceneEntryVisible(int32_t depth, int32_t left, int32_t up, int32_t radius) {
    const int64_t d = depth, r = radius;
    if (d + r < 0) return false;
    const int64_t ad = std::llabs(d) * 4, allowance = 5 * r;  // 1.25 radius, in quarters
    if (ad < std::llabs(int64_t(left)) * 4 - allowance) return false;
    if (ad < std::llabs(int64_t(up)) * 4 - allowance) return false;
    return true;
}

int32_t SelectBlockLevel(const BlockShape& shape, double s, int32_t zoom, int32_t divisor) {
    if (divisor <= 0) divisor = 1;
    const double z2 = double(zoom) * zoom;
    for (int32_t i = 0; i < shape.levelCount; ++i) {
        if (!shape.squaredDistances) return 0;
        if (s < z2 * double(shape.squaredDistances[i]) / divisor) return i;
    }
    return -1;
}

const char* ContactSoundForClass(int32_t objectClass) {
    switch (objectClass) {
        case 19: return "RSHR";
        case 21: return "RFEN";
        case 23: return GameRandom(5) == 0 ? "RLMB" : "BAAA";
        default: return nullptr;
    }
}

int32_t CollisionKindForType(int32_t type) {
    switch (type) {
        case 4: case 10: case 11: case 12: case 14: case 16: case 20: case 30: return 3;
        default: return 4;
    }
}

void PlotPoint8(const ViewContext& ctx, int32_t x, int32_t y, uint8_t colour) {
    g_ObjectDraw.sunPlotted = true;
    g_ObjectDraw.sunX = x;
    g_ObjectDraw.sunY = y;
    for (int r = 0; r < 16; ++r) {
        g_ObjectDraw.sunDisc[size_t(r)] = {kSunDisc[r][0], kSunDisc[r][1]};
    }
    if (!ctx.target || !ctx.target->bitmap) return;
    const RasterBitmap& bm = *ctx.target->bitmap;
    const int32_t pitch = bm.lastColumn + 1;
    for (int r = 0; r < 16; ++r) {
        const int32_t row = y - 8 + r;
        if (row < ctx.clipTop || row > ctx.clipBottom) continue;
        const int32_t a = std::max(x - 8 + kSunDisc[r][0], ctx.clipLeft);
        const int32_t b = std::min(x - 8 + kSunDisc[r][1], ctx.clipRight);
        if (a > b) continue;
        std::memset(bm.bits + size_t(row) * size_t(pitch) + size_t(a), colour, size_t(b - a + 1));
    }
}

void DrawSceneBackground(const OutsideViewFrame& f) {
    const ViewContext& ctx = *f.view;
    const SceneColours c = SceneColoursFor(f.worldType);
    if (ctx.target && ctx.target->bitmap) {
        const RasterBitmap& bm = *ctx.target->bitmap;
        const int32_t pitch = bm.lastColumn + 1;
        const uint8_t fill = f.mapShown ? c.mapFill : c.fill;
        for (int32_t row = ctx.clipTop; row <= ctx.clipBottom; ++row)
            std::memset(bm.bits + size_t(row) * size_t(pitch) + size_t(ctx.clipLeft), fill,
                        size_t(ctx.clipRight - ctx.clipLeft + 1));
    }
    g_ObjectDraw.sunPlotted = false;
    if (f.mapShown) return;
    int32_t fwd[2], left[2];
    SceneHeadingFrame(ctx, fwd, left);
    const bool haze = f.renderFlags & kDetailHaze;
    const int32_t h = haze ? -int32_t(1000.0 * std::tanh(g_Eye[2] / 8 * 0.0001)) - 200 : -10;
    ClipVertex ground[4] = {SceneBackgroundPoint(ctx, fwd, left, -5000, 10000, h, 0),
                            SceneBackgroundPoint(ctx, fwd, left, -5000, -10000, h, 0),
                            SceneBackgroundPoint(ctx, fwd, left, 5000, -10000, h, 0),
                            SceneBackgroundPoint(ctx, fwd, left, 5000, 10000, h, 0)};
    SceneFillQuad(ctx, ground, 0x280, c.ground << 16);
    if (haze) SceneVerticalBand(ctx, fwd, left, h, -10, c.hazeGround, c.hazeHorizon);
    if (f.renderFlags & kDetailSkyBands) {
        SceneVerticalBand(ctx, fwd, left, -10, 90, c.skyLow, c.skyMid);
        SceneVerticalBand(ctx, fwd, left, 90, 800, c.skyMid, c.skyHigh);
    }
    DrawPointSprite(ctx, c.sun);
}

void MoveProjectiles(const OutsideViewFrame& f) {
    TracerRing* ring = f.tracers;
    if (!ring) return;
    const ViewContext& ctx = *f.view;
    const bool wide = ctx.clipRight - ctx.clipLeft + 1 > 640;
    uint32_t now = f.now;
    const int32_t half = std::max(f.ticksPerSecond / 2, 1);
    // The weapons' own ring: the other players' remembered bursts fire again first.
    if (ring == &g_tracers) RepeatRemoteGunFire(now);
    // Entries whose time is up leave from the read side.
    while (ring->count > 0 && ring->entries[size_t(ring->read)].expiry < int32_t(now)) {
        ring->read = (ring->read + 1) % kTracerEntries;
        --ring->count;
    }
    const RasterBitmap* bm = ctx.target ? ctx.target->bitmap : nullptr;
    for (int32_t k = 0; k < ring->count; ++k) {
        TracerEntry& p = ring->entries[size_t((ring->read + k) % kTracerEntries)];
        int32_t dt = int16_t(now - uint32_t(p.startTick));
        if (f.halfRateShift) {
            if (dt & 1) --now, --dt;
            dt >>= f.halfRateShift;
        }
        const int32_t ox = p.x, oy = p.y, oz = p.z;
        p.x += int16_t(dt * p.vx / half);
        p.y += int16_t(dt * p.vy / half);
        p.z += int16_t(dt * p.vz / half);
        p.startTick = int32_t(now);
        const int32_t rx = p.x - g_Eye[0], ry = p.y - g_Eye[1], rz = p.z - g_Eye[2];
        if (std::abs(rx) < 32768 && std::abs(ry) < 32768 && std::abs(rz) < 32768 && p.z > 0 && (bm || g_Hardware3D)) {
            int16_t a = int16_t(rx), b = int16_t(ry), c = int16_t(rz);
            RotateShortVector(&a, &b, &c, g_Camera.cameraMatrix);
            if (g_Hardware3D) {
                if (a >= std::max<int32_t>(g_Camera.zoom, 1) && DrawProjectileHW(float(b), float(c), float(a), ctx, f.projectileColour))
                    ++g_SceneStats.projectilesDrawn;
            } else if (a >= std::max<int32_t>(g_Camera.zoom, 1)) {
                int16_t sx, sy;
                ProjectToScreen(a, b, c, &sx, &sy);
                const int32_t extra = wide ? 1 : 0;
                if (sx >= ctx.clipLeft && sx + extra <= ctx.clipRight && sy >= ctx.clipTop &&
                    sy + extra <= ctx.clipBottom) {
                    const int32_t pitch = bm->lastColumn + 1;
                    for (int32_t yy = 0; yy <= extra; ++yy)
                        for (int32_t xx = 0; xx <= extra; ++xx)
                            bm->bits[size_t(sy + yy) * size_t(pitch) + size_t(sx + xx)] = f.projectileColour;
                    ++g_SceneStats.projectilesDrawn;
                }
            }
        }
        // Ground crossing or a hit on scenery: dust.
        if ((oz < 2400 || p.z < 2400) && !(oz < 0 && p.z < 0)) {
            TerrainProbeResult hits;
            hits.count = 0;
            if (f.terrain >= 0) TRNL_ProbeSegment(&hits, f.terrain, ox, oy, oz, p.x, p.y, p.z, 0x22);
            const bool effects = f.renderFlags & kDetailDamage;
            if (hits.count == 0) {
                if (p.z < 0 && oz >= 0 && effects) {
                    const int64_t dz = int64_t(oz) - p.z;
                    const int32_t gx = int32_t(ox + int64_t(p.x - ox) * oz / dz);
                    const int32_t gy = int32_t(oy + int64_t(p.y - oy) * oz / dz);
                    SpawnEffectAnimation(gx >> 4, gy >> 4, 0, 12, 0, 30, now);
                    ++g_SceneStats.dustSpawned;
                }
            } else {
                int32_t best = 0;
                for (int32_t k = 1; k < std::min<int32_t>(hits.count, 4); ++k)
                    if (hits.hits[k].distanceSquared < hits.hits[best].distanceSquared) best = k;
                if (effects) {
                    const TerrainHit& hit = hits.hits[best];
                    if (g_Hardware3D) {
                        // The strike shows what was hit: sparks on metal, a splash, earth.
                        const SceneHooks& h = GetSceneHooks();
                        SpawnHitBillboard(hit.x >> 4, hit.y >> 4, hit.z >> 4, h.objectType ? h.objectType(hit.id) : 0,
                                          now);
                    } else {
                        SpawnEffectAnimation(hit.x >> 4, hit.y >> 4, hit.z >> 4, 12, 0, 30, now);
                    }
                    ++g_SceneStats.dustSpawned;
                }
                p.z = -10000;
            }
        }
    }
}

void ClearTerrainState() {
    g_SceneProbe = ProbeState{};
    g_SceneMissingBlocks = SceneMissingBlocks{};
}

void BuildTagList(const OutsideViewFrame& f) {
    g_FrameTagList = FrameTagList{};
    const int32_t n = std::clamp<int32_t>(g_PlayerSlotCount, 0, kPlayerSlotMax);
    auto passes = [&](const PlayerSlot& s) {
        switch (f.tagFilter) {
            case 1: return s.side == f.ownSide;
            case 2: return s.side != f.ownSide;
            case 3:
                return f.typeCapabilities && s.type >= 0 && s.type < 62 && (f.typeCapabilities[s.type] & 0x10);
            default: return true;
        }
    };
    const bool drawLines = f.windowLayout != 3 || f.mapShown;
    for (int pass = 0; pass < (f.tagFilter ? 2 : 1); ++pass) {
        for (int32_t i = 0; i < n && g_FrameTagList.count < 12; ++i) {
            PlayerSlot* s = g_PlayerSlotList[size_t(i)];
            if (!s || !s->tagCandidate || (pass == 0 && !passes(*s))) continue;
            s->tagCandidate = 0;
            g_FrameTagList.slots[g_FrameTagList.count++] = s->slotIndex;
            if (drawLines) DrawAircraftTags(*s, s->tagRange);
        }
    }
}

namespace {

// The background, then the terrain's render list (blocks, objects and, through the list,
// the other players' aircraft).
void RenderTerrain(const OutsideViewFrame& frame) {
    if (g_Hardware3D)
        DrawSceneBackgroundHW(frame);
    else
        DrawSceneBackground(frame);
    DrawTerrainRenderList(frame);
}

}  // namespace

void RenderOutsideView(const OutsideViewFrame& frame) {
    if (!frame.view) return;
    g_SceneStats = SceneStats{};
    ViewContext& ctx = *frame.view;
    ctx.zoomInt = std::max<int32_t>(g_Camera.zoom, 1);
    ctx.frameTick = int32_t(frame.now);
    g_ObjectDraw.now = int32_t(frame.now);
    g_ObjectDraw.renderFlags = frame.renderFlags;
    g_ObjectDraw.mapShown = frame.mapShown;
    for (int k = 0; k < 3; ++k) ctx.terrainEye[k] = g_Eye[k];
    UpdateCameraLight(ctx);
    if (g_Hardware3D) BeginSceneHW(ctx);
    InstallObjectEffects();
    BeginTagFrame();  // each tag line's occupant becomes its previous one
    g_FrameTagList.count = 0;
    if (!frame.mapShown || frame.flightOrFilm) {
        const int32_t n = std::clamp<int32_t>(g_PlayerSlotCount, 0, kPlayerSlotMax);
        for (int32_t i = 0; i < n; ++i) g_PlayerSlots[size_t(i)].tagCandidate = 0;
    }
    UpdateEffects(frame.now);
    SwitchTerrainCache((frame.renderFlags & kDetailTerrainCache) != 0 && frame.terrain >= 0, frame.viewedX,
                       frame.viewedY, frame.viewedHeight);
    RenderTerrain(frame);
    if (!frame.mapShown) {
        if (!frame.cockpitView)
            SceneDrawOwnAircraft(frame, 0x8, frame.ownScale);
        else if (frame.crewStation != 0 && frame.stationShowsAircraft)
            SceneDrawOwnAircraft(frame, 0x408, 0x10000);
        SceneDrawOwnShadow(frame);
        if (!frame.bombView) MoveProjectiles(frame);
    } else {
        g_MapAircraft.ownSide = frame.ownSide;
        if (g_Hardware3D)
            DrawSectorGridHW(ctx, g_Eye, MapTextHW(frame.windowLayout));
        else
            DrawSectorGrid(ctx, 0, frame.flightOrFilm, (frame.renderFlags & kDetailMapObjects) != 0);
        // In hardware mode the markers go onto the 8-bit page over the device's picture.
        DrawMapMarkers(ctx);
        // A flight's or a film's map marks the other aircraft and the own one (on the page
        // over the device's picture in hardware mode, as the markers).
        if (frame.flightOrFilm) {
            const int32_t own[3] = {frame.ownAircraft ? frame.ownAircraft->x : 0,
                                    frame.ownAircraft ? frame.ownAircraft->y : 0,
                                    frame.ownAircraft ? frame.ownAircraft->z : 0};
            DrawOwnPlaneMarkers(ctx, frame.ownAircraft ? own : nullptr);
        }
        // A flight's map with a mission: the title band over the window's top rows.
        if (!g_Hardware3D && frame.flightOrFilm && g_MapTexts.missionLoaded) DrawMapTitleBand(ctx);
    }
    if (!frame.mapShown || frame.flightOrFilm) BuildTagList(frame);
    if (g_Hardware3D) EndSceneHW(frame);
}
