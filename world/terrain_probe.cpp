// Segment probes against the terrain's placed blocks and moving objects, and the
// scattering of ground detail from the zone map.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/game_random.h"
#include "core/matrix.h"
#include "world/terrain.h"
#include "world/theater.h"

namespace {

// The min and max fields let Rejected discard an object with integer comparisons before any
// geometry is touched. There is no upper height bound, so a block standing wholly above the
// segment still goes on to the geometric test.
struct Segment {
    double s[3], e[3];
    int32_t minX, maxX, minY, maxY, minZ;
};

// The nearest hit on one object so far. dist is squared and means nothing until found is set, so
// test found first.
struct Candidate {
    bool found = false;
    double dist = 0;
    double point[3] = {};
    double normal[3] = {};
};

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
double Length(const double* a) { return std::sqrt(Dot(a, a)); }

// Intersects the line through the segment's end toward its start with a plane; false when
// there is no point on the segment.
bool IntersectPlane(const Segment& seg, const double* planePoint, const double* normal, double* hit) {
    double d[3] = {seg.s[0] - seg.e[0], seg.s[1] - seg.e[1], seg.s[2] - seg.e[2]};
    // A zero normal defines no plane and a zero-length segment has no direction; both count as no
    // hit.
    if (Length(normal) < 1e-6 || Length(d) < 1e-6) return false;
    double denom = Dot(normal, d);
    // The segment runs parallel to the plane here, and the division below would give a huge or
    // infinite t.
    if (std::fabs(denom) < 1e-6) return false;
    double w[3] = {planePoint[0] - seg.e[0], planePoint[1] - seg.e[1], planePoint[2] - seg.e[2]};
    // t is 0 at the segment's end and 1 at its start. With s at z 100, e at z 0 and a plane at z
    // 25 whose normal is (0, 0, 1), denom is 100, the product with w is 25, t is 0.25 and the hit
    // lies at z 25.
    double t = Dot(normal, w) / denom;
    for (int k = 0; k < 3; ++k) hit[k] = seg.e[k] + t * d[k];
    double he[3] = {hit[0] - seg.e[0], hit[1] - seg.e[1], hit[2] - seg.e[2]};
    double hs[3] = {hit[0] - seg.s[0], hit[1] - seg.s[1], hit[2] - seg.s[2]};
    // The vectors from the two ends to the hit point in opposite directions when it lies between
    // them: at z 25 above they are 25 and -75, product -1875. A hit exactly on an end gives zero
    // and counts.
    return Dot(he, hs) <= 0;
}

// Keeps the candidate closest to the segment's start. Squared distances order the same way as real
// ones, so no root is needed.
void Offer(Candidate* best, const Segment& seg, const double* point, const double* normal) {
    double d[3] = {point[0] - seg.s[0], point[1] - seg.s[1], point[2] - seg.s[2]};
    double dist = Dot(d, d);
    if (best->found && dist > best->dist) return;  // equal distance: the later face
    best->found = true;
    best->dist = dist;
    std::memcpy(best->point, point, sizeof best->point);
    std::memcpy(best->normal, normal, sizeof best->normal);
}

// Tests the faces of a shape's first level under a 16.16 object matrix.
void FaceTest(const ShapeGeometry& g, const int32_t* matrix, const Segment& seg, Candidate* best) {
    // Leaves best untouched, which the caller reads as no hit.
    if (g.vertexCount <= 0 || !g.vertices) return;
    // Each vertex takes six ints in this buffer; vert reads the first three as its position.
    std::vector<int32_t> v(static_cast<size_t>(g.vertexCount) * 6);
    // All vertices are moved into world space once, so the segment can be used as it is and faces
    // that share a vertex do not transform it again.
    TransformVertices(g.vertices, v.data(), g.vertexCount, matrix);
    for (int32_t f = 0; f < g.faceCount; ++f) {
        const ProbeFace& face = g.faces[f];
        // Fewer than three vertices enclose no area.
        if (face.vertexCount < 3 || !face.vertexIndices) continue;
        bool valid = true;
        // One bad index discards the whole face, because vert reads the buffer without a check of
        // its own.
        for (int32_t k = 0; k < face.vertexCount; ++k)
            if (face.vertexIndices[k] < 0 || face.vertexIndices[k] >= g.vertexCount) valid = false;
        if (!valid) continue;
        int32_t n[3];
        TransformPoint(face.normal, n, matrix);
        double normal[3] = {static_cast<double>(n[0]), static_cast<double>(n[1]), static_cast<double>(n[2])};
        // k is a position in the face's own vertex list, not a vertex number of the shape.
        auto vert = [&](int32_t k, double* out) {
            const int32_t* p = &v[6 * face.vertexIndices[k]];
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        };
        double v0[3], hit[3];
        vert(0, v0);
        if (!IntersectPlane(seg, v0, normal, hit)) continue;
        // The inside tests use the rounded hit, since the transformed vertices are whole numbers;
        // the unrounded hit is what gets offered.
        double r[3] = {std::round(hit[0]), std::round(hit[1]), std::round(hit[2])};
        // The face's axis-aligned box is a cheap first filter that spares the cross products
        // below.
        double mn[3] = {v0[0], v0[1], v0[2]}, mx[3] = {v0[0], v0[1], v0[2]};
        for (int32_t k = 1; k < face.vertexCount; ++k) {
            double p[3];
            vert(k, p);
            for (int c = 0; c < 3; ++c) {
                mn[c] = std::min(mn[c], p[c]);
                mx[c] = std::max(mx[c], p[c]);
            }
        }
        bool inside = true;
        // The margin of one unit absorbs rounding. A face lying flat in one axis has a box with no
        // thickness there, and a hit rounded off by one would otherwise miss it.
        for (int c = 0; c < 3; ++c)
            if (r[c] < mn[c] - 1 || r[c] > mx[c] + 1) inside = false;
        if (!inside) continue;
        // A point inside a convex polygon lies on the same side of every edge. The first edge
        // fixes which side that is, so faces of either winding work.
        int side = 0;
        for (int32_t k = 0; k < face.vertexCount && inside; ++k) {
            double a[3], b[3];
            vert(k, a);
            // The modulo joins the last vertex back to the first and closes the outline.
            vert((k + 1) % face.vertexCount, b);
            double edge[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            double toHit[3] = {r[0] - a[0], r[1] - a[1], r[2] - a[2]};
            double c[3];
            Cross(edge, toHit, c);
            // The sign tells the side of the edge. For the triangle (0,0), (10,0), (0,10) with
            // normal +z and a hit at (8,8), the first edge gives 80 and the second -100 + 40 =
            // -60, so the hit is outside although the box test let it through.
            double s = Dot(c, normal);
            if (k == 0) {
                side = s >= 0 ? 1 : -1;
            } else if ((s >= 0 ? 1 : -1) != side && std::fabs(s) > 1e-6) {
                inside = false;
            }
        }
        if (inside) Offer(best, seg, hit, normal);
    }
}

// Tests the bounding box of a placement's block.
void BoxTest(const TerrainPlacement& p, const Segment& seg, Candidate* best) {
    const trnl::BlockCorners* bc = trnl::CornersOf(p.blockIndex);
    // A block without corners cannot be hit.
    if (!bc) return;
    // The heading is in degrees as 16.16 fixed point: 5898240 / 65536 is 90, which becomes pi / 2.
    const double a = static_cast<double>(p.heading) / 65536.0 * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    double c[4][3];
    // Corners turn about the block's own origin and only then move to the placement. At heading 90
    // a corner at (10, 0) lands at (p.x, p.y + 10); heights are not affected by the turn.
    for (int i = 0; i < 4; ++i) {
        double x = bc->c[i][0], y = bc->c[i][1];
        c[i][0] = x * ca - y * sa + p.x;
        c[i][1] = x * sa + y * ca + p.y;
        c[i][2] = bc->c[i][2] + static_cast<double>(p.z);
    }
    // Normals turn with the heading but take no translation. They are scaled up because Record
    // cuts them to integers, where the fractions of a unit vector would turn into 0.
    auto turn = [&](double x, double y, double z, double* out) {
        out[0] = (x * ca - y * sa) * kBoxNormalLength;
        out[1] = (x * sa + y * ca) * kBoxNormalLength;
        out[2] = z * kBoxNormalLength;
    };
    int smallestY = 0;
    for (int i = 1; i < 4; ++i)
        if (c[i][1] < c[smallestY][1]) smallestY = i;
    struct Face { int corner; double n[3]; };
    // Every entry names a corner the plane passes through and a normal in the block's own axes,
    // before turning. Corner 0 gives the height of the downward face and corner 2 that of the
    // upward one.
    const Face faces[6] = {{0, {-1, 0, 0}}, {1, {0, 1, 0}}, {2, {1, 0, 0}},
                           {2, {0, 0, 1}},  {smallestY, {0, -1, 0}}, {0, {0, 0, -1}}};
    double minX = c[0][0], maxX = c[0][0], minY = c[0][1], maxY = c[0][1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i][0]);
        maxX = std::max(maxX, c[i][0]);
        minY = std::min(minY, c[i][1]);
        maxY = std::max(maxY, c[i][1]);
    }
    // Taking min and max means corners 0 and 2 may come in either height order.
    const double z0 = std::min(c[0][2], c[2][2]), z1 = std::max(c[0][2], c[2][2]);
    for (const Face& f : faces) {
        double n[3];
        turn(f.n[0], f.n[1], f.n[2], n);
        double hit[3];
        if (!IntersectPlane(seg, c[f.corner], n, hit)) continue;
        if (hit[0] < minX || hit[0] > maxX || hit[1] < minY || hit[1] > maxY || hit[2] < z0 || hit[2] > z1)
            continue;
        // Offer keeps the hit nearest to the start, so the order of the faces matters just for
        // equal distances.
        Offer(best, seg, hit, n);
    }
}

// Appends without checking for room; the callers must make sure that fewer than four hits are
// stored. The casts cut toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
void Record(TerrainProbeResult* out, int32_t id, const Candidate& c) {
    TerrainHit& h = out->hits[out->count++];
    h.id = id;
    h.distanceSquared = c.dist;
    h.x = static_cast<int32_t>(c.point[0]);
    h.y = static_cast<int32_t>(c.point[1]);
    h.z = static_cast<int32_t>(c.point[2]);
    h.nx = static_cast<int32_t>(c.normal[0]);
    h.ny = static_cast<int32_t>(c.normal[1]);
    h.nz = static_cast<int32_t>(c.normal[2]);
}

// The integer rejections shared by moving objects and placements.
bool Rejected(const Segment& seg, const TerrainPlacement& p, int64_t r, int32_t flags) {
    if (p.z + r < seg.minZ) return true;
    // With the flag set, placements at height 0 are ignored as long as the whole segment stays at
    // height 1 or more.
    if (seg.minZ >= 1 && p.z == 0 && (flags & PROBE_SKIP_GROUND_LEVEL)) return true;
    // r is 64-bit, so these sums cannot overflow for large coordinates. Touching counts as near:
    // with p.x 1000 and r 50 a segment starting at 1050 is kept, one starting at 1051 is rejected.
    if (p.x + r < seg.minX || p.x - r > seg.maxX) return true;
    if (p.y + r < seg.minY || p.y - r > seg.maxY) return true;
    return false;
}

// Multiplies before dividing to keep precision: 900 tenths give 163800 / 10 = 16380, and 3600 give
// 65520.
int32_t TenthsToAngle(int32_t tenths) { return tenths * 182 / 10; }

}  // namespace

// Collects at most four hits, first from moving followers, then from placements. An object
// contributes at most one, its nearest. The hits stay in the order they were found and are not
// sorted by distance, so a caller who wants the closest must compare distanceSquared.
int32_t TRNL_ProbeSegment(TerrainProbeResult* out, int32_t terrainHandle, FineUnits sx, FineUnits sy,
                          FineUnits sz, FineUnits ex, FineUnits ey, FineUnits ez, int32_t flags) {
    if (!out) return TRNL_ERR_BAD_TERRAIN;
    // Cleared before the other checks, so a failed call leaves an empty result rather than old
    // hits.
    out->count = 0;
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = TRNL_GetTerrain(terrainHandle);
    if (!t || !(t->flags & 1)) return trnl::SetError(TRNL_ERR_BAD_TERRAIN);
    TerrainEngine* engine = TRNL_GetEngine();
    Segment seg{{double(sx), double(sy), double(sz)}, {double(ex), double(ey), double(ez)},
                std::min(sx, ex), std::max(sx, ex), std::min(sy, ey), std::max(sy, ey), std::min(sz, ez)};
    // Placements are tested by default; a caller who does not want them has to say so.
    if (!(flags & PROBE_NO_PLACEMENTS)) flags |= PROBE_PLACEMENTS;

    // Moving objects.
    if ((flags & PROBE_MOVING) && engine) {
        // A 16.16 factor: 0x10000 is 1.0 and needs no scaling.
        const int32_t m = engine->VisibilityScale();
        // The triple size wins when both flags are set.
        const int32_t size = (flags & PROBE_MOVING_X3) ? 3 : (flags & PROBE_MOVING_X2) ? 2 : 1;
        DynamicObject** active = t->activeList.data();
        for (int32_t k = 0; k < t->activeCount && out->count < 4; ++k) {
            DynamicObject* d = active[k];
            if (d->appID != DYN_FOLLOWER) continue;
            const TerrainPlacement& p = *d->placement;
            // Widened before multiplying so that the enlarged radius cannot overflow.
            int64_t r = int64_t{p.radius} * size;
            // The radius takes the scale rounded to a whole factor, e.g. 0x18000 (1.5) gives
            // (98304 + 32768) >> 16 = 2, while the matrix below uses the exact value.
            if (m != 0x10000) r *= (int64_t{m} + 0x8000) >> 16;
            // Comes before the engine calls because it needs nothing but the placement.
            if (Rejected(seg, p, r, flags)) continue;
            FollowedSlot slot;
            if (!engine->GetFollowedSlot(d->data, &slot)) continue;
            // The player's own object must not block the player's probe, and without a shape there
            // are no faces to test.
            if ((slot.flags & 0x200) || slot.ownPlayer || !slot.shape) continue;
            ShapeGeometry g;
            if (!engine->GetShapeGeometry(slot.shape, &g)) continue;
            // Tilt, heading, scale and position are applied in this sequence. These steps do not
            // commute, so swapping calls would put the shape elsewhere.
            int32_t matrix[16];
            FixedMatrixIdentity(matrix);
            FixedMatrixRotateB(matrix, TenthsToAngle(-slot.pitch));
            FixedMatrixRotateA(matrix, TenthsToAngle(-slot.roll));
            // Angles are in tenths of a degree and a quarter turn is added. A slot heading of 3000
            // becomes 3900 and wraps to 300.
            int32_t heading = slot.heading + 900;
            while (heading > 3600) heading -= 3600;
            FixedMatrixRotateC(matrix, TenthsToAngle(heading));
            // The shift turns the whole factor into 16.16, so 3 becomes 0x30000. It must match the
            // factor applied to the radius.
            if (size > 1) FixedMatrixScale(matrix, size << 16, size << 16, size << 16);
            if (m != 0x10000) FixedMatrixScale(matrix, m, m, m);
            FixedMatrixTranslate(matrix, p.x, p.y, p.z);
            Candidate best;
            FaceTest(g, matrix, seg, &best);
            // A follower's hit names its player slot.
            if (best.found) Record(out, std::abs(p.id + 10000), best);
        }
    }

    // Placements on the tile path of the start point.
    if ((flags & PROBE_PLACEMENTS) && out->count < 4 && !(out->count >= 1 && (flags & PROBE_FIRST_ONLY))) {
        int32_t px, py, pz;
        // Descending the tile tree reads the bits of the position, which works just for points
        // within the world square; a start outside is pulled in first.
        trnl::MapIntoWorld(t, static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz), &px, &py, &pz);
        uint32_t offset = t->rootOffset;
        // Goes down by one with each level; bit i - 1 of the position picks the child tile.
        int32_t i = t->worldExp;
        bool stop = false;
        // An offset of 0 marks a child that does not exist and ends the descent.
        for (int32_t level = 0; offset != 0 && level < t->levelCount && !stop; ++level, --i) {
            CachedTile* tile = trnl::FetchTile(t, level, offset);
            if (!tile) break;
            // Nothing below fetches tiles, so the cache entry stays as it is while we test.
            uint32_t children[4];
            std::memcpy(children, tile->children, sizeof children);
            for (int32_t j = 0; j < tile->count; ++j) {
                const int32_t index = tile->Index(j);
                TerrainPlacement& p = t->placements[index];
                if (Rejected(seg, p, p.radius, flags)) continue;
                // The state is read only where the user data is large enough to hold a
                // PlacementData and has been created for this placement. Without it the block
                // counts as standing.
                if (t->userDataSize >= static_cast<int32_t>(sizeof(PlacementData)) && t->userData[index]) {
                    const auto* pd = reinterpret_cast<const PlacementData*>(t->userData[index].get());
                    if (pd->flags & PLACEMENT_DESTROYED) continue;
                }
                Candidate best;
                if (flags & PROBE_FACES) {
                    BlockShape* shape = nullptr;
                    // A block whose shape cannot be locked is skipped. Once locked, control must
                    // reach the unlock below, so do not add an exit in between.
                    if (TRNL_LockBlockShape(terrainHandle, &p, &shape) != TRNL_OK) continue;
                    ShapeGeometry g;
                    if (engine && engine->GetShapeGeometry(shape, &g)) {
                        int32_t matrix[16];
                        FixedMatrixIdentity(matrix);
                        // Converts 16.16 degrees to the matrix unit. 90 degrees is 5898240; / 256
                        // gives 23040, * 182 gives 4193280, / 256 gives 16380, then negated.
                        // Dividing first keeps the product within 32 bits: a full circle times 182
                        // would not fit.
                        int32_t a = -(((p.heading / 256) * 182) / 256);
                        // The cast wraps large angles: 270 degrees give -49140, which becomes
                        // 16396, the same direction.
                        FixedMatrixRotateC(matrix, static_cast<int16_t>(a));
                        FixedMatrixTranslate(matrix, p.x, p.y, p.z);
                        FaceTest(g, matrix, seg, &best);
                    }
                    TRNL_UnlockBlockShape(terrainHandle, &p);
                } else {
                    BoxTest(p, seg, &best);
                }
                if (best.found) Record(out, p.id, best);
                if (out->count >= 4 || (out->count >= 1 && (flags & PROBE_FIRST_ONLY))) {
                    // The break leaves just the placement loop; stop ends the walk down the levels
                    // as well.
                    stop = true;
                    break;
                }
            }
            // No position bits are left, and the shift below would get a negative count.
            if (i <= 0) break;
            // The x bit adds 1 and the y bit adds 2. With i = 4, px = 25 (11001) and py = 20
            // (10100), bit 3 gives 1 and 0, so child 1; one level down bit 2 gives 0 and 1, so
            // child 2.
            offset = children[((px >> (i - 1)) & 1) + 2 * ((py >> (i - 1)) & 1)];
        }
    }
    return trnl::SetError(TRNL_OK);
}

// ---- scatter ----

namespace {

// The grid reaches four tiles to each side of the eye's tile, which sits at row and column 4.
// UpdateScatter relies on that middle in its "- 4", so change both together.
constexpr int kGrid = 9;
// Far more than the 81 grid positions, so cells that left the grid can come back without being
// rebuilt.
constexpr int kScatterCache = 400;

// grid holds indices into cells, -1 for an empty position. count tells how many cells have been
// used so far; it grows up to kScatterCache and then stays, as cells are replaced in place.
struct ScatterState {
    int32_t grid[kGrid * kGrid];
    bool haveLast = false;
    int32_t lastX = 0, lastY = 0;
    // Sized once on first use. Dynamic objects point straight at the records inside, so growing it
    // later would leave them with stale pointers.
    std::vector<ScatterCell> cells;
    int32_t count = 0;
    ScatterState() { std::fill(std::begin(grid), std::end(grid), -1); }
};

ScatterState g_scatter;

// Marks the records but does not free their dynamic objects; hasDynamic stays set until those are
// let go. Accepts -1 and an unallocated cache, so callers can pass grid entries unchecked.
void HideCell(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_scatter.cells.size())) return;
    for (auto& o : g_scatter.cells[index].objects) o.state = 3;
}

// Also called for cached cells, so it has to cope with records that still own a dynamic object.
// index must be valid.
void ShowCell(int32_t index) {
    ScatterCell& cell = g_scatter.cells[index];
    for (auto& o : cell.objects) {
        o.state = 4;
        if (o.hasDynamic) continue;  // still shown by its object from before
        if (!g_World) return;
        DynamicObject* d = nullptr;
        int32_t slot;
        // When no slot is free the rest of the cell is left out; a later ShowCell on it tries
        // again.
        if (TRNL_AllocObject(g_World->terrain, &slot, &d) != TRNL_OK) return;
        d->appID = DYN_SCATTER;
        // The object points back at the cache record, so the record must stay in place as long as
        // the object lives.
        d->data = &o;
        d->placement->heading = o.heading;
        d->placement->radius = 40000;
        // The square of the radius above, 40000 * 40000; change the two together.
        d->placement->radiusSquared = 1.6e9f;
        d->placement->x = o.x;
        d->placement->y = o.y;
        d->placement->z = 0;
        // Stops the next ShowCell from allocating a second object for the same record.
        o.hasDynamic = true;
    }
}

bool InGrid(int32_t index) {
    for (int32_t g : g_scatter.grid)
        if (g == index) return true;
    return false;
}

// Returns the cache index of the tile's cell and shows it, or -1 when no cell can be had; the grid
// position then stays empty.
int32_t MakeCell(int32_t cx, int32_t cy) {
    ScatterState& s = g_scatter;
    // Hidden cells are found here too, which is what makes the cache worth keeping.
    for (int32_t i = 0; i < s.count; ++i) {
        if (s.cells[i].tileX == cx && s.cells[i].tileY == cy) {
            ShowCell(i);
            return i;
        }
    }
    if (s.cells.empty()) s.cells.resize(kScatterCache);
    int32_t index;
    if (s.count < kScatterCache) {
        index = s.count++;
    } else {
        // Full: replace the first cell the engine did not pin (flag bit 2) and that no grid
        // position shows.
        index = -1;
        for (int32_t i = 0; i < kScatterCache; ++i)
            if (!(s.cells[i].flags & 4) && !InGrid(i)) {
                index = i;
                break;
            }
        if (index < 0) return -1;
    }
    ScatterCell& cell = s.cells[index];
    HideCell(index);
    // Objects still shown by a dynamic object keep their records until the callback lets
    // them go; a replaced cell starts with fresh records.
    bool busy = false;
    for (auto& o : cell.objects)
        if (o.hasDynamic) busy = true;
    // The cell was hidden above but keeps its tile and records, so a later attempt can succeed
    // once its objects are gone.
    if (busy) return -1;
    cell = ScatterCell{};
    // Seeding from the tile makes its ground detail come out the same each time the cell is built.
    SetRandomSeed(static_cast<uint32_t>(cx * cy));
    uint32_t number = GameRandom(11);
    if (TerrainEngine* e = TRNL_GetEngine())
        e->RebuildTerrainObjectList(&cell, cx - trnl::ZoneOrigin(), cy - trnl::ZoneOrigin(), number);
    cell.tileX = cx;
    cell.tileY = cy;
    ShowCell(index);
    return index;
}

}  // namespace

namespace trnl {
// Keeps the grid centred on the eye's tile: surviving cells shift, those that fall off are hidden
// and the gaps are filled. Nothing happens while the eye stays within one tile.
void UpdateScatter(int32_t ex, int32_t ey, const TerrainSlot* t) {
    ScatterState& s = g_scatter;
    int32_t tx = ex >> t->tileExp, ty = ey >> t->tileExp;
    if (s.haveLast && tx == s.lastX && ty == s.lastY) return;
    SetRandomSeed(static_cast<uint32_t>(tx + ty));
    // On the first run after a reset the shift becomes zero and all work is left to the filling
    // loop.
    if (!s.haveLast) {
        s.lastX = tx;
        s.lastY = ty;
    }
    int32_t ddx = tx - s.lastX, ddy = ty - s.lastY;
    // A separate array, because shifting in place would overwrite positions not yet moved.
    int32_t next[kGrid * kGrid];
    std::fill(std::begin(next), std::end(next), -1);
    for (int32_t row = 0; row < kGrid; ++row)
        for (int32_t col = 0; col < kGrid; ++col) {
            int32_t index = s.grid[row * kGrid + col];
            if (index < 0) continue;
            // Moving one tile toward larger x gives ddx = 1: column 5 becomes 4, column 0 becomes
            // -1 and is hidden, and column 8 is left empty for a new cell.
            int32_t nc = col - ddx, nr = row - ddy;
            if (nc < 0 || nc >= kGrid || nr < 0 || nr >= kGrid) HideCell(index);
            else next[nr * kGrid + nc] = index;
        }
    // Must come before the filling loop: MakeCell asks InGrid which cells are in use and may
    // replace those that just left.
    std::memcpy(s.grid, next, sizeof next);
    // Cache index 0 is a real cell: only empty positions (-1) are made.
    for (int32_t row = 0; row < kGrid; ++row)
        for (int32_t col = 0; col < kGrid; ++col)
            if (s.grid[row * kGrid + col] < 0) s.grid[row * kGrid + col] = MakeCell(tx + col - 4, ty + row - 4);
    // Recorded even if some positions stayed at -1; these are tried again when the eye next
    // changes tile.
    s.haveLast = true;
    s.lastX = tx;
    s.lastY = ty;
}

// Drops the cells and their records. Scatter objects refer to these through their data pointer, so
// none may be used afterwards.
void FreeScatter() {
    g_scatter = ScatterState{};
}
}  // namespace trnl

// Empties the grid but keeps the cache. Clearing haveLast makes the next UpdateScatter fill the
// grid even if the eye has not changed tile.
void TRNL_ResetZoneScatter() {
    for (int32_t& g : g_scatter.grid) {
        HideCell(g);
        g = -1;
    }
    g_scatter.haveLast = false;
}

// The live grid, 81 entries row by row. Entries can be -1, which TRNL_GetScatterCell turns into
// null.
const int32_t* TRNL_GetScatterGrid() { return g_scatter.grid; }
ScatterCell* TRNL_GetScatterCell(int32_t index) {
    return index >= 0 && index < g_scatter.count ? &g_scatter.cells[index] : nullptr;
}
int32_t TRNL_GetScatterCellCount() { return g_scatter.count; }
