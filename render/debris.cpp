/*
 * Keeps a ring of spinning triangles, moves them and draws them. The throwing functions turn the
 * faces of a block part or object shape into start points and speeds, and AddDebrisBurst puts each
 * piece into the next pool entry and ties it to a dynamic object of the terrain. UpdateDebris,
 * also reached through SceneWorldServices, then steps the piece, and DrawDebrisPolygons turns its
 * state into a lit face. Piece and object point at each other, so that link is undone before a
 * live entry is reused.
 */
#include "render/debris.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "render/camera.h"
#include "render/flight_palette.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/pipeline.h"
#include "sim/model/player_slots.h"
#include "world/terrain.h"

namespace {

std::array<DebrisPiece, kDebrisCount> g_DebrisPool;
int32_t g_DebrisCursor = 0;

// A range of zero or less gives 0 without drawing a number, so a spread of 0 puts all three
// corners on the piece's centre.
int32_t DebrisRandom(int32_t n) { return n > 0 ? int32_t(GameRandom(uint32_t(n))) : 0; }

// Two pieces from each of the first faces (at most 49) of a face list over its points:
// a block part's faces or an object shape level's (whose faces are larger records).
template <class Face>
void DebrisFromFaces(const Face* faces, int32_t faceCount, const ShapePoint* points, int32_t pointCount, int32_t x,
                     int32_t y, int32_t z, uint32_t now, int32_t minSpread) {
    if (!faces || !points) pointCount = 0;
    // The count runs one high and the loop stops one short: 10 faces give 20 pieces, while 60 give
    // n = 50, so 49 faces and 98 pieces, which fit the pool together.
    const int32_t n = std::min<int32_t>(faces ? faceCount + 1 : 0, 50);
    for (int32_t f = 0; f < n - 1; ++f) {
        const Face& face = faces[f];
        int64_t sx = 0, sy = 0, sz = 0;
        int32_t count = 0;
        for (int16_t k = 0; k < face.count; ++k) {
            const int16_t i = face.indices ? face.indices[k] : -1;
            if (i < 0 || i >= pointCount) continue;
            sx += points[i].x, sy += points[i].y, sz += points[i].z;
            ++count;
        }
        int32_t cx = 0, cy = 0, cz = 0, g = 0;
        // A count above 0 proves that indices is not null, so the second pass reads it without a
        // test.
        if (count > 0) {
            cx = int32_t(sx / count), cy = int32_t(sy / count), cz = int32_t(sz / count);
            for (int16_t k = 0; k < face.count; ++k) {
                const int16_t i = face.indices[k];
                if (i < 0 || i >= pointCount) continue;
                g = std::max({g, std::abs(points[i].x - cx), std::abs(points[i].y - cy)});
            }
        }
        const int32_t spread = std::max(g, minSpread);
        // Pieces of large faces fly slower: a draw of 35 gives 10 * 256 = 2560 for a face of size
        // 399 or less, but 853 for one of size 600.
        const int32_t m = std::max(g / 200, 1);
        for (int piece = 0; piece < 2; ++piece) {
            const int32_t vx = (DebrisRandom(50) - 25) * 256 / m;
            const int32_t vy = (DebrisRandom(50) - 25) * 256 / m;
            const int32_t vz = std::abs(DebrisRandom(50) - 25) * 256 / m;
            AddDebrisBurst(x + cx, y + cy, z + cz, vx, vy, vz, 60, spread, face.fillColour, now);
        }
    }
}

}  // namespace

std::array<DebrisPiece, kDebrisCount>& GetDebris() { return g_DebrisPool; }
int32_t GetDebrisCursor() { return g_DebrisCursor; }

void ResetDebris() {
    for (DebrisPiece& p : g_DebrisPool) p = DebrisPiece{};
    g_DebrisCursor = 0;
}

void AddDebrisBurst(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t timeScale,
                    int32_t spread, int32_t colour, uint32_t now) {
    // Entries are taken in turn, so a full ring gives up its oldest piece. The cursor moves on
    // even when no terrain is loaded.
    if (g_DebrisCursor >= kDebrisCount || g_DebrisCursor < 0) g_DebrisCursor = 0;
    DebrisPiece& p = g_DebrisPool[size_t(g_DebrisCursor++)];
    if (!g_World || g_World->terrain < 0) return;
    // A piece still shown lets go of its object first.
    if (p.object && (p.flags & 1) && p.object->data == &p) {
        // An object whose data no longer points at this piece is left alone. This one is marked
        // with DYN_FREE_ME, not freed here.
        p.object->data = nullptr;
        p.object->flags |= DYN_FREE_ME;
        p.object->appID = 0;
    }
    p.object = nullptr;
    DynamicObject* d = nullptr;
    int32_t index = -1;
    if (TRNL_AllocObject(g_World->terrain, &index, &d) != TRNL_OK || !d) return;
    d->appID = DYN_DEBRIS;
    d->data = &p;
    d->placement->heading = 0;
    d->placement->radius = 400;
    d->placement->radiusSquared = 160000.0f;
    d->placement->x = x, d->placement->y = y, d->placement->z = z;
    p.object = d;
    p.x = x, p.y = y, p.z = z;
    p.flags = 1;
    p.start = now;
    p.end = now + kDebrisLife;
    p.spread = spread;
    p.vertexCount = 3;
    // Each corner draws its angle from its own third of the turn, centred on i * step. For corner
    // 1 a draw of 1000 gives 21840 + 1000 - 10920 = 11920.
    const int32_t step = 65520 / 3;
    for (int i = 0; i < 3; ++i) {
        const int32_t r = DebrisRandom(spread) * 256;
        const int32_t angle = i * step + DebrisRandom(step) - step / 2;
        int32_t s, c;
        SinCos16(angle, &s, &c);
        p.vertices[i][0] = FixMul(r, c);
        p.vertices[i][1] = FixMul(r, s);
        p.vertices[i][2] = 0;
    }
    p.vx = vx + DebrisRandom(50) - 25;
    p.vy = vy + DebrisRandom(50) - 25;
    p.vz = vz + DebrisRandom(50) - 25;
    p.fall = 0;
    p.ax = p.ay = p.az = p.afall = 0;
    p.timeScale = timeScale;
    p.last = now;
    p.spinTicks = 0;
    p.colour = colour;
    p.front[0] = p.front[1] = 0, p.front[2] = 0x10000;
    p.back[0] = p.back[1] = 0, p.back[2] = -0x10000;
    // spin is the turn added at each spin step, not the piece's attitude, which lives in the
    // vertices and the two normals.
    FixedMatrixIdentity(p.spin);
    FixedMatrixRotateA(p.spin, DebrisRandom(45) * 182);
    FixedMatrixRotateB(p.spin, DebrisRandom(45) * 182);
    FixedMatrixRotateC(p.spin, DebrisRandom(45) * 182);
}

void SpawnDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t timeScale,
                 int32_t spread, int32_t colourIndex, uint32_t now) {
    // Clamping before multiplying keeps the result inside int32: 0x7FFFFFF * 16 = 0x7FFFFFF0.
    auto coarse = [](int32_t v) { return std::clamp(v, -0x7FFFFFF, 0x7FFFFFF) * 16; };
    auto speed = [](int32_t v) { return std::clamp(v, -0x7FFFF, 0x7FFFF) * 16; };
    AddDebrisBurst(coarse(x), coarse(y), coarse(z), speed(vx), speed(vy), speed(vz), std::clamp(timeScale, 0, 600),
                   std::clamp(spread, 0, 4096) * 16, (colourIndex & 0xFF) << 16, now);
}

void ThrowObjectDebris(const BlockPart& part, int32_t x, int32_t y, int32_t z, uint32_t now) {
    DebrisFromFaces(part.faces, part.faceCount, part.points, part.pointCount, x, y, z, now, 0);
}

void ThrowShapeDebris(const ShapeLevel& level, int32_t x, int32_t y, int32_t z, uint32_t now) {
    const int32_t faces = std::min<int32_t>(level.faceCount, int32_t(level.faces.size()));
    const int32_t points = std::min<int32_t>(level.pointCount, int32_t(level.points.size()));
    DebrisFromFaces(level.faces.data(), faces, level.points.data(), points, x, y, z, now, 40);
}

bool AddHitDebris(int slot, uint32_t now) {
    if (slot < 0 || slot >= kPlayerSlotMax) return false;
    const PlayerSlot& s = g_PlayerSlots[size_t(slot)];
    if (s.type < 0 || s.type >= kShapeTypeCount) return false;
    const ObjectShape* shape = LoadObjectShape(s.type);
    if (!shape) return false;
    // The level the slot's aircraft is seen at from the effects' reference point.
    const double dx = double(s.x) - g_Camera.effectRefPoint[0][0], dy = double(s.y) - g_Camera.effectRefPoint[0][1],
                 dz = double(s.z) - g_Camera.effectRefPoint[0][2];
    const double d = std::floor(std::sqrt(dx * dx + dy * dy + dz * dz));
    const size_t levels = std::min(shape->distances.size(), shape->levels.size());
    for (size_t i = 0; i < levels; ++i) {
        // The distances must rise for the first match to be the right level. With 1000 and 5000, a
        // plane at exactly 1000 gets the second level.
        if (double(shape->distances[i]) <= d) continue;
        if (!shape->levels[i]) return false;
        ThrowShapeDebris(*shape->levels[i], s.x, s.y, s.z, now);
        return true;
    }
    return false;
}

bool UpdateDebris(DebrisPiece& p, uint32_t now) {
    if (!(p.flags & 1)) return false;
    // The signed difference survives a wrap of the clock: end 0x10 and now 0xFFFFFFF0 leave 32
    // ticks.
    if (int32_t(p.end - now) <= 0) {
        p.flags &= ~1;
        return false;
    }
    if (p.timeScale == 0) return true;
    const int32_t dt = int32_t(now - p.last);
    p.last = now;
    p.spinTicks += dt;
    if (dt == 0) return true;
    // One turn at most per call: 4 ticks kept plus 3 new make 7, which turns once and keeps 2.
    if (p.spinTicks > 5) {
        for (int i = 0; i < p.vertexCount; ++i) {
            int32_t rec[6] = {p.vertices[i][0], p.vertices[i][1], p.vertices[i][2], 0, 0, 0};
            TransformVertices(rec, rec, 1, p.spin);
            p.vertices[i][0] = rec[0], p.vertices[i][1] = rec[1], p.vertices[i][2] = rec[2];
        }
        TransformPoint(p.front, p.front, p.spin);
        TransformPoint(p.back, p.back, p.spin);
        p.spinTicks %= 5;
    }
    // The remainders carry over so that slow pieces lose no distance. With vx = 100, timeScale =
    // 60 and single ticks, x moves by 1, 2 and 2, which is 300 / 60.
    p.ax += p.vx * dt, p.ay += p.vy * dt, p.az += p.vz * dt, p.afall += p.fall * dt;
    p.x += p.ax / p.timeScale, p.y += p.ay / p.timeScale;
    p.z += p.az / p.timeScale + p.afall / 60;
    p.ax %= p.timeScale, p.ay %= p.timeScale, p.az %= p.timeScale, p.afall %= 60;
    if (p.z <= 0) {
        // Makes this the last step: the call still returns true with the piece on the ground, and
        // the next one clears its alive bit.
        p.end = now;
        p.vx = std::abs(p.vx) >> 2, p.vy = std::abs(p.vy) >> 2, p.vz = std::abs(p.vz) >> 2;
        p.fall = std::abs(p.fall) >> 2;
        p.ax = std::abs(p.ax) >> 2, p.ay = std::abs(p.ay) >> 2;
        if (p.vz == 0 && p.fall == 0) {
            for (int i = 0; i < p.vertexCount; ++i) p.vertices[i][2] = 0;
            p.timeScale = 0;
            p.z = 0;
            return true;
        }
        p.z = 0;
    }
    if (p.z > 0) p.fall -= dt * 980 / 60;
    // In the air an eighth of the speed is lost per 60 ticks: 800 over 6 ticks loses 100 * 6 / 60
    // = 10. On the ground k is not divided by 8, so the loss is 80.
    auto drag = [&](int32_t& v, bool ground) {
        if (v == 0) return;
        const int32_t k = ground ? int32_t(int16_t(v & 0xFFFF)) : v >> 3;
        v = k == 0 ? 0 : v - k * dt / 60;
    };
    drag(p.vx, p.z <= 0);
    drag(p.vy, p.z <= 0);
    const int32_t kz = int16_t(p.vz >> 3);
    p.vz = kz == 0 ? 0 : p.vz - kz * dt / 60;
    return true;
}

void DrawDebrisPolygons(const DebrisPiece& p, const ViewContext& ctx) {
    ClipList list;
    list.count = p.vertexCount;
    for (int i = 0; i < p.vertexCount; ++i) {
        const int32_t rel[3] = {(p.vertices[i][0] >> 8) + p.x - ctx.terrainEye[0],
                                (p.vertices[i][1] >> 8) + p.y - ctx.terrainEye[1],
                                (p.vertices[i][2] >> 8) + p.z - ctx.terrainEye[2]};
        int32_t cam[3];
        TransformPoint(rel, cam, ctx.viewMatrix);
        list.v[i] = {cam[0], cam[1], cam[2], 0, 0, 0};
    }
    // The sign tells which side of the triangle faces the eye; that side's normal is used, so the
    // piece is lit from both sides.
    const int64_t toEye = int64_t(FixMul(p.front[0], ctx.terrainEye[0] - p.x)) +
                          FixMul(p.front[1], ctx.terrainEye[1] - p.y) + FixMul(p.front[2], ctx.terrainEye[2] - p.z);
    int32_t normal[3];
    TransformPoint(toEye < 0 ? p.back : p.front, normal, ctx.viewMatrix);
    DrawFaceLit(list, ctx, normal, p.colour, 0);
}

bool SceneWorldServices::UpdateDebris(void* debris, FineUnits* x, FineUnits* y, FineUnits* z) {
    if (!debris) return false;
    auto& p = *static_cast<DebrisPiece*>(debris);
    const uint32_t now = g_World ? g_World->time : 0;
    // The leading :: is needed because the member hides the free function of the same name. The
    // outputs stay untouched when the piece is gone.
    if (!::UpdateDebris(p, now)) return false;
    *x = p.x, *y = p.y, *z = p.z;
    return true;
}

void SceneWorldServices::SetPaletteEntry(int32_t index, uint8_t r, uint8_t g, uint8_t b) {
    if (index < 0 || index > 255) return;
    // Filled first, since setting entry 10 alone would raise the count to 11 with the entries
    // below it unset.
    if (g_ScreenPalette.count <= 0) g_ScreenPalette = BuiltInFlightPalette();
    g_ScreenPalette.count = std::max(g_ScreenPalette.count, index + 1);
    g_ScreenPalette.rgb[index][0] = r;
    g_ScreenPalette.rgb[index][1] = g;
    g_ScreenPalette.rgb[index][2] = b;
}

SceneWorldServices* GetSceneWorldServices() {
    static SceneWorldServices services;
    return &services;
}

