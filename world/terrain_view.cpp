// The terrain library's moving half: views and their render lists, dynamic objects,
// segment probes and the scattering of ground detail.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/game_random.h"
#include "core/matrix.h"
#include "world/terrain.h"
#include "world/theater.h"

// Declared ahead of the unnamed namespace on purpose: inside it, the name would mean a separate
// function local to this file. WalkTiles treats a null result as lack of memory.
void* MakePlacementUserData(TerrainSlot* t, int32_t index);

namespace {

using trnl::SetError;

// Turns a handle into a view, or null if it is out of range or no longer in use. It sets no error;
// the callers report one.
TerrainView* View(int32_t handle) {
    if (!trnl::Initialised()) return nullptr;
    auto& views = trnl::Views();
    if (handle < 0 || handle >= static_cast<int32_t>(views.size())) return nullptr;
    TerrainView* v = views[handle].get();
    return v && (v->flags & VIEW_IN_USE) ? v : nullptr;
}

TerrainSlot* LiveTerrain(int32_t handle) {
    TerrainSlot* t = TRNL_GetTerrain(handle);
    return t && (t->flags & 1) ? t : nullptr;
}

// The terrain a view was made on; null once that terrain has closed (the view is then
// stale: only TRNL_DestroyView and TRNL_GetView still take it). The sizes are checked too,
// so a view never walks a terrain its tables were not made for.
TerrainSlot* ViewTerrain(const TerrainView* v) {
    // A handle alone proves little, since another terrain may be open under it by now; the size
    // comparison catches one with different tables.
    TerrainSlot* t = LiveTerrain(v->terrain);
    if (!t || v->capacity != t->totalPlacementCount || v->levelCount != t->levelCount) return nullptr;
    return t;
}

void ClearLevels(TerrainView* v) {
    for (auto& l : v->levels) l = TerrainLevelRecord{};
}

// Walks the tiles on the eye's path from the root; true on success.
bool WalkTiles(TerrainView* v, TerrainSlot* t) {
    // The tile tree can be descended just for points within the world square, so an eye outside is
    // pulled in first.
    int32_t ex, ey, ez;
    trnl::MapIntoWorld(t, v->eye[0], v->eye[1], v->eye[2], &ex, &ey, &ez);
    uint32_t offset = t->rootOffset;
    int32_t i = t->worldExp;
    // Next free position in v->entries. The levels store their entries one after another, in the
    // order of the path.
    int32_t index = 0;
    int32_t level = 0;
    int32_t walked = 0;  // levels whose tile this walk visited
    while (offset != 0 && level < v->levelCount) {
        CachedTile* tile = trnl::FetchTile(t, level, offset);
        if (!tile) {
            v->tileEntryCount = 0;
            ClearLevels(v);
            v->flags |= VIEW_REBUILD;  // the list must not keep the entries of the old tiles
            return false;
        }
        // The tiles on one path never list more than the view holds.
        if (index + tile->count > t->filePlacementCount) {
            SetError(TRNL_ERR_READ);
            v->tileEntryCount = 0;
            ClearLevels(v);
            v->flags |= VIEW_REBUILD;  // the list must not keep the entries of the old tiles
            return false;
        }
        TerrainLevelRecord& rec = v->levels[level];
        // The offset identifies the tile. If it is the one from the last walk its entries are
        // still valid and are kept, along with their distances.
        if (rec.offset != offset) {
            v->flags |= VIEW_REBUILD;
            // A changed tile also invalidates the levels beneath it: they hang under another
            // parent and their entries may start at another index.
            if (rec.offset != 0)
                for (int32_t k = level; k < v->levelCount; ++k) v->levels[k] = TerrainLevelRecord{};
            rec.offset = offset;
            rec.first = index;
            rec.count = tile->count;
            for (int32_t j = 0; j < tile->count; ++j) {
                int32_t p = tile->Index(j);
                TerrainRenderEntry& e = v->entries[index + j];
                e = TerrainRenderEntry{};
                e.placement = &t->placements[p];
                if (t->userDataSize > 0) {
                    // Blocks get their user data when their tile is first listed, so that memory
                    // is not spent on parts of the world the eye never nears.
                    e.userData = MakePlacementUserData(t, p);
                    if (!e.userData) {
                        SetError(TRNL_ERR_NO_MEMORY);
                        return false;
                    }
                }
            }
        }
        index += tile->count;
        walked = level + 1;
        // At the finest level no position bits remain, and i - 1 would be a negative shift.
        if (i <= 0) break;
        // Bit i - 1 of x adds 1 and that of y adds 2. With i = 3, ex = 13 (1101) and ey = 10
        // (1010) the bits are 1 and 0, so child 1; at i = 2 they are 0 and 1, so child 2.
        int32_t child = ((ex >> (i - 1)) & 1) + 2 * ((ey >> (i - 1)) & 1);
        offset = tile->children[child];
        --i;
        ++level;
    }
    // The tile entries now fill the positions below this count without gaps; SortRenderList uses
    // it to size the list.
    v->tileEntryCount = index;
    // If the path ended earlier than last time, deeper levels still describe tiles that are no
    // longer on it. Left alone, MergeCandidates would keep listing them.
    for (int32_t k = walked; k < v->levelCount; ++k) {
        if (v->levels[k].count != 0) {
            v->levels[k] = TerrainLevelRecord{};
            v->flags |= VIEW_REBUILD;
        }
    }
    SetError(TRNL_OK);
    TerrainEngine* engine = TRNL_GetEngine();
    bool mapMode = engine && engine->MapMode();
    uint32_t detail = engine ? engine->DetailFlags() : 0;
    // Scatter follows the same mapped eye. It can allocate dynamic objects, so activeCount may
    // have changed after this.
    if (!mapMode && !g_WorldType1 && (detail & 0x40000) && g_ZoneMapLoaded) trnl::UpdateScatter(ex, ey, t);
    return true;
}

// Does not tell the views; callers run MarkViewsOf once after their last release. Clearing the
// flags also removes DYN_ACTIVE, so TRNL_FreeObject refuses the same object a second time.
void FreeDynamic(TerrainSlot* t, DynamicObject* d) {
    t->activeList.Release(d);
    t->activeCount = t->activeList.Count();
    d->flags = 0;
}

// The record's fixed position in the table, which does not change as other objects come and go. d
// must point into dynamicRecords.
int32_t RecordIndex(const TerrainSlot* t, const DynamicObject* d) {
    return static_cast<int32_t>(d - t->dynamicRecords.data());
}

// Behind the entries for file placements there is one for each dynamic record: with 500 file
// placements, record 7 uses entry 507.
TerrainRenderEntry* DynamicEntry(TerrainView* v, const TerrainSlot* t, const DynamicObject* d) {
    return &v->entries[t->filePlacementCount + RecordIndex(t, d)];
}

// Prepares the active objects for sorting in a fixed order: user data first, as the callback may
// rely on it, then the callback, then releasing what it marked and refreshing the entries of the
// rest.
void UpdateDynamicRenderData(TerrainView* v, TerrainSlot* t) {
    DynamicObject** active = t->activeList.data();
    const int32_t count = t->activeCount;
    for (int32_t k = 0; k < count; ++k) {
        DynamicObject* d = active[k];
        // TRNL_AllocObject sets userData to null, so a reused record passes through here again and
        // gets a fresh start.
        if (d->userData || t->userDataSize <= 0) continue;
        int32_t slot = t->filePlacementCount + RecordIndex(t, d);
        uint8_t* datum = t->userData[slot].get();
        if (!datum) {
            t->userData[slot].reset(new (std::nothrow) uint8_t[t->userDataSize]());
            datum = t->userData[slot].get();
            // The object keeps a null userData, so the next call tries again.
            if (!datum) continue;
        } else {
            // The buffer stays with the slot after its object is freed; clearing it keeps the
            // former owner's data from the new one.
            std::memset(datum, 0, t->userDataSize);
        }
        if (t->createCallback) t->createCallback(d->placement, datum);
        d->userData = datum;
    }
    if (t->dynamicCallback && count > 0) t->dynamicCallback(active, count);
    // Freeing leaves the array as it is until its next read, so the walk goes on over it.
    bool freed = false;
    for (int32_t k = 0; k < count; ++k) {
        DynamicObject* d = active[k];
        if (d->flags & DYN_FREE_ME) {
            FreeDynamic(t, d);
            freed = true;
            continue;
        }
        // Refreshed on every call because each view has its own entries, and the object may be new
        // since this view was last sorted.
        TerrainRenderEntry& e = *DynamicEntry(v, t, d);
        e.flags = 1;
        e.placement = d->placement;
        e.object = d;
        e.userData = d->userData;
    }
    // Other views of this terrain may still list the freed objects.
    if (freed) trnl::MarkViewsOf(t);
}

// What a dynamic object's sort key was computed from.
TerrainView::KeyInputs InputsOf(const DynamicObject* d) {
    // The listed flag starts as true; KeepAndSort and UpdateMovedObjects then replace it with the
    // outcome of ComputeKey.
    const TerrainPlacement* p = d->placement;
    return {p->x, p->y, p->z, p->radius, d->appID, true};
}
// Leaves out listed, which is a result and not an input. appID counts because followers are exempt
// from the distance limit.
bool SameInputs(const TerrainView::KeyInputs& a, const TerrainView::KeyInputs& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.radius == b.radius && a.appID == b.appID;
}

// Computes an entry's distances and sort key from the eye; false when it is dropped (above
// the ground and beyond the object view distance, unless it follows an aircraft).
bool ComputeKey(const TerrainView* v, TerrainRenderEntry* e, float viewDistance) {
    const TerrainPlacement* p = e->placement;
    float dx = v->eye[0] - static_cast<float>(p->x);
    float dy = v->eye[1] - static_cast<float>(p->y);
    float dz = v->eye[2] - static_cast<float>(p->z);
    float ground = dx * dx + dy * dy;
    float d3 = ground + dz * dz;
    // distance3D stays the plain distance and steers the next merge, while sortKey may be raised
    // below and decides the final order.
    e->groundDistance = ground;
    e->distance3D = d3;
    e->sortKey = d3;
    bool follower = (e->flags & 1) && e->object && e->object->appID == DYN_FOLLOWER;
    // viewDistance is already squared, like ground, and 0 switches the limit off. Height does not
    // count toward it, and objects at or below height 0 are kept at any distance.
    if (p->z > 0 && viewDistance > 0 && viewDistance < ground && !follower) return false;
    // Low objects are sorted by their far edge, so they come before things standing on them in the
    // far-to-near order. At height 0 with radius 100, dx 30, dy 40 and dz 0, the key is 130 * 130
    // + 140 * 140 = 36500 instead of 2500; at height 1 to 16 the radius counts as 25 and gives 55
    // * 55 + 65 * 65 = 7250.
    if (p->z <= 16) {
        float r = p->z == 0 ? static_cast<float>(p->radius) : static_cast<float>(p->radius / 4);
        float ax = std::fabs(dx) + r, ay = std::fabs(dy) + r;
        e->sortKey = ax * ax + ay * ay + dz * dz;
    }
    return true;
}

// Must stay a strict comparison: std::sort requires that an element is never ordered before an
// equal one.
bool Farther(const TerrainRenderEntry* a, const TerrainRenderEntry* b) { return a->sortKey > b->sortKey; }

// Sorts far to near. The list is mostly in order already (merged by distance, or kept from
// the last build with a few keys changed), so an insertion sort runs while that holds; once
// it has moved more entries than a few passes would, one full sort finishes the job.
void SortFarToNear(TerrainRenderEntry** a, int32_t n) {
    // For 100 entries this allows 432 moves before the full sort takes over.
    int64_t budget = 4 * int64_t{n} + 32;
    for (int32_t i = 1; i < n; ++i) {
        TerrainRenderEntry* e = a[i];
        const float key = e->sortKey;
        int32_t j = i;
        // Entries with equal keys do not pass each other, so their order holds from one frame to
        // the next while the insertion sort suffices.
        while (j > 0 && a[j - 1]->sortKey < key) {
            a[j] = a[j - 1];
            --j;
            if (--budget < 0) {
                // The entry in hand goes into the open gap first; otherwise the array would hold a
                // neighbour twice and lose this one.
                a[j] = e;
                std::sort(a, a + n, Farther);
                return;
            }
        }
        a[j] = e;
    }
}

// Fills the list with every candidate, merged by the distances of the last build: the
// cursor entries of all levels (the first level wins ties) and the next dynamic object in
// active order, taken only when it is strictly farther.
void MergeCandidates(TerrainView* v, TerrainSlot* t) {
    // Restarts every level at its first entry, as the previous merge used the cursors up.
    for (auto& l : v->levels) {
        l.cursor = l.first;
        l.remaining = l.count;
    }
    DynamicObject** active = t->activeList.data();
    int32_t nextDynamic = 0;
    TerrainRenderEntry* dynamic = nullptr;
    double dynamicDistance = 0;
    auto nextCandidate = [&] {
        dynamic = nullptr;
        if (nextDynamic >= t->activeCount) return;
        // Dynamic objects are measured from their current position, because a new one has no
        // distance from an earlier build.
        const DynamicObject* d = active[nextDynamic];
        dynamic = DynamicEntry(v, t, d);
        double dx = v->eye[0] - static_cast<float>(d->placement->x);
        double dy = v->eye[1] - static_cast<float>(d->placement->y);
        double dz = v->eye[2] - static_cast<float>(d->placement->z);
        dynamicDistance = dx * dx + dy * dy + dz * dz;
    };
    nextCandidate();
    // The caller has set renderCount to the number of candidates, tile entries plus active
    // objects. The result needs to be just roughly in order, since KeepAndSort computes the real
    // keys afterwards.
    for (int32_t pos = 0; pos < v->renderCount; ++pos) {
        TerrainRenderEntry* best = nullptr;
        TerrainLevelRecord* bestLevel = nullptr;
        for (auto& l : v->levels) {
            if (l.remaining <= 0) continue;
            TerrainRenderEntry* e = &v->entries[l.cursor];
            if (!best || e->distance3D > best->distance3D) {
                best = e;
                bestLevel = &l;
            }
        }
        if (dynamic && (!best || dynamicDistance > best->distance3D)) {
            best = dynamic;
            bestLevel = nullptr;
            ++nextDynamic;
            nextCandidate();
        }
        if (bestLevel) {
            bestLevel->cursor += 1;
            bestLevel->remaining -= 1;
        }
        v->list[pos] = best;
    }
}

// Recomputes the keys of the first `count` list positions, keeps what is not dropped (in
// order, the rest of the list null) and sorts.
void KeepAndSort(TerrainView* v, TerrainSlot* t, int32_t count, float viewDistance) {
    // kept never runs ahead of pos, so the list can be compacted in place.
    int32_t kept = 0;
    for (int32_t pos = 0; pos < count; ++pos) {
        TerrainRenderEntry* e = v->list[pos];
        if (!e || !e->placement) continue;
        const bool keep = ComputeKey(v, e, viewDistance);
        if ((e->flags & 1) && e->object) {
            // Remembers what the key was based on, so that UpdateMovedObjects can tell later
            // whether the object has changed.
            TerrainView::KeyInputs& in = v->dynamicInputs[RecordIndex(t, e->object)];
            in = InputsOf(e->object);
            in.listed = keep;
        }
        if (keep) v->list[kept++] = e;
    }
    // Clears everything used earlier: with count 40, 30 kept and listHigh 50, positions 30 to 49
    // become null and no stale pointers remain.
    for (int32_t pos = kept; pos < std::max(count, v->listHigh); ++pos) v->list[pos] = nullptr;
    v->renderCount = kept;
    v->listHigh = kept;
    SortFarToNear(v->list.data(), kept);
}

// With the eye where it was: only the listed dynamic objects that moved (or changed size or
// kind) get new keys and find their places again; with none, nothing is done.
void UpdateMovedObjects(TerrainView* v, TerrainSlot* t, float viewDistance) {
    DynamicObject** active = t->activeList.data();
    bool moved = false, dropped = false;
    for (int32_t k = 0; k < t->activeCount; ++k) {
        DynamicObject* d = active[k];
        TerrainView::KeyInputs& in = v->dynamicInputs[RecordIndex(t, d)];
        // An object that was dropped has no place on the list, so its movement alone is not
        // followed here.
        if (!in.listed) continue;
        const TerrainView::KeyInputs now = InputsOf(d);
        if (SameInputs(in, now)) continue;
        moved = true;
        in = now;
        in.listed = ComputeKey(v, DynamicEntry(v, t, d), viewDistance);
        dropped |= !in.listed;
    }
    if (!moved) return;
    if (dropped) {
        // Removes the objects that ComputeKey has just dropped. Tile entries stay, as neither they
        // nor the eye have moved.
        int32_t kept = 0;
        for (int32_t pos = 0; pos < v->renderCount; ++pos) {
            TerrainRenderEntry* e = v->list[pos];
            if ((e->flags & 1) && e->object && !v->dynamicInputs[RecordIndex(t, e->object)].listed) continue;
            v->list[kept++] = e;
        }
        for (int32_t pos = kept; pos < v->renderCount; ++pos) v->list[pos] = nullptr;
        v->renderCount = kept;
        v->listHigh = kept;
    }
    // Only a few keys differ from an ordered list, which is the case the insertion sort handles
    // cheaply.
    SortFarToNear(v->list.data(), v->renderCount);
}

void SortRenderList(TerrainView* v, TerrainSlot* t) {
    TerrainEngine* engine = TRNL_GetEngine();
    // Has to run before the rebuild flag is tested: it may free objects and have the views marked,
    // and it fills the entries that the merge reads.
    if (t->activeCount > 0) UpdateDynamicRenderData(v, t);
    const float viewDistance = engine ? engine->ObjectViewDistanceSquared() : 0.0f;
    // The first build counts as a move. A changed view distance does too, because it alters which
    // entries are dropped.
    const bool eyeMoved = !v->built || std::memcmp(v->builtEye, v->eye, sizeof v->builtEye) != 0 ||
                          v->builtViewDistance != viewDistance;
    if (v->flags & VIEW_REBUILD) {
        // The contents changed: every candidate, merged, then kept and sorted.
        v->flags &= ~VIEW_REBUILD;
        // Must equal the number of candidates MergeCandidates will find, one list position for
        // each.
        v->renderCount = v->tileEntryCount + t->activeCount;
        MergeCandidates(v, t);
        KeepAndSort(v, t, v->renderCount, viewDistance);
    } else if (eyeMoved) {
        // The same entries seen from elsewhere: every key changes.
        KeepAndSort(v, t, v->renderCount, viewDistance);
    } else {
        UpdateMovedObjects(v, t, viewDistance);
    }
    v->built = true;
    std::memcpy(v->builtEye, v->eye, sizeof v->builtEye);
    v->builtViewDistance = viewDistance;
}

}  // namespace

namespace trnl {
// Converting an out-of-range double to int is undefined in C++, so such values are clamped to the
// nearest limit and NaN becomes 0.
int32_t TruncateToInt(double v) {
    // Written as a negation so that NaN, which fails every comparison, lands here too. The bound
    // is one below the minimum because -2147483648.5 still cuts to a valid int.
    if (!(v > -2147483649.0)) return v != v ? 0 : std::numeric_limits<int32_t>::min();
    if (v >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// The world square runs from S to 2S - 1 on both axes. Points inside are just cut to integers;
// points outside are drawn toward the centre along a straight line, height included, until they
// fit.
void MapIntoWorld(const TerrainSlot* t, float x, float y, float z, int32_t* ex, int32_t* ey, int32_t* ez) {
    const int64_t S = int64_t{1} << t->worldExp;
    *ex = TruncateToInt(x);
    *ey = TruncateToInt(y);
    *ez = TruncateToInt(z);
    if (*ex >= S && *ex <= 2 * S - 1 && *ey >= S && *ey <= 2 * S - 1) return;
    double c = static_cast<double>(S + S / 2);
    double dx = x - c, dy = y - c;
    // Dividing by the larger offset brings that axis to the border and keeps the other within it,
    // so the direction from the centre is preserved.
    double m = std::fabs(dx) >= std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    if (m <= 0) m = 1;
    // With worldExp 4 the square is 16 to 31 and c is 24. The point (80, 40, 16) has offsets 56
    // and 16, so k = 7 / 56 = 0.125 and the result is (31, 26, 2). The - 1 keeps the largest
    // offset within the upper border.
    double k = static_cast<double>(S / 2 - 1) / m;
    *ex = TruncateToInt(dx * k + c);
    *ey = TruncateToInt(dy * k + c);
    *ez = TruncateToInt(z * k);
}
}  // namespace trnl

// The handle is the view's index in the table and is given out again after TRNL_DestroyView. All
// tables are sized here for this one terrain.
int32_t TRNL_CreateView(int32_t* viewHandle, int32_t terrainHandle) {
    if (viewHandle) *viewHandle = -1;
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = LiveTerrain(terrainHandle);
    if (!t) return SetError(TRNL_ERR_BAD_TERRAIN);
    auto& views = trnl::Views();
    int32_t slot = -1;
    for (size_t i = 0; i < views.size(); ++i)
        if (!views[i] || !(views[i]->flags & VIEW_IN_USE)) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot < 0) {
        views.push_back(nullptr);
        slot = static_cast<int32_t>(views.size()) - 1;
    }
    auto v = std::make_unique<TerrainView>();
    v->terrain = terrainHandle;
    // Copied so that ViewTerrain can later compare them with the terrain behind the handle.
    v->capacity = t->totalPlacementCount;
    v->levelCount = t->levelCount;
    // The list holds pointers into entries, so this vector must not be resized during the view's
    // life.
    v->entries.resize(v->capacity);
    v->list.assign(v->capacity, nullptr);
    v->levels.resize(v->levelCount);
    v->dynamicInputs.resize(t->dynamicSlotCount);
    v->viewEntries.reserve(10);
    // VIEW_EYE_SET is left off, which makes the first TRNL_UpdateView walk the tiles.
    v->flags = VIEW_IN_USE;
    views[slot] = std::move(v);
    if (viewHandle) *viewHandle = slot;
    return SetError(TRNL_OK);
}

// Looks the view up without checking its terrain, so a view whose terrain has closed can still be
// destroyed.
int32_t TRNL_DestroyView(int32_t* viewHandle) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    if (!viewHandle || !View(*viewHandle)) return SetError(TRNL_ERR_BAD_VIEW);
    trnl::Views()[*viewHandle].reset();
    *viewHandle = -1;
    return SetError(TRNL_OK);
}

TerrainView* TRNL_GetView(int32_t viewHandle) { return View(viewHandle); }

// Forgets the eye, so the next TRNL_UpdateView walks the tiles even from the same position, and
// has the list rebuilt from all candidates.
int32_t TRNL_ResetView(int32_t viewHandle) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainView* v = View(viewHandle);
    if (!v || !ViewTerrain(v)) return SetError(TRNL_ERR_BAD_VIEW);
    v->flags &= ~VIEW_EYE_SET;
    v->flags |= VIEW_REBUILD;
    return SetError(TRNL_OK);
}

// Moves the eye and refreshes the tile entries; the list itself is built in
// TRNL_GetSortedRenderList, so call this one first.
int32_t TRNL_UpdateView(int32_t view, int32_t x, int32_t y, int32_t z, int32_t w) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainView* v = View(view);
    TerrainSlot* t = v ? ViewTerrain(v) : nullptr;
    if (!t) return SetError(TRNL_ERR_BAD_VIEW);
    // Clears the last error, because the return value is read from it and WalkTiles may not run.
    SetError(TRNL_OK);
    v->markers[1] = v->markers[0];
    v->markers[0] = -1;
    v->flags &= ~VIEW_UPDATED;
    bool forced = false;
    const float eye[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                          static_cast<float>(w)};
    if (v->flags & VIEW_EYE_SET) {
        std::memcpy(v->previousEye, v->eye, sizeof v->eye);
    } else {
        // With no earlier eye the new one serves as both, and the walk is forced since the
        // comparison would see no movement.
        std::memcpy(v->previousEye, eye, sizeof eye);
        v->flags |= VIEW_EYE_SET;
        forced = true;
    }
    std::memcpy(v->eye, eye, sizeof eye);
    const int32_t T = 1 << t->tileExp;
    const int32_t px = trnl::TruncateToInt(v->previousEye[0]), py = trnl::TruncateToInt(v->previousEye[1]);
    if (forced || (x ^ px) > T || (y ^ py) > T) WalkTiles(v, t);
    return TRNL_GetLastError();
}

// Brings the list up to date and lends it out: the pointers lead into the view and the terrain,
// are not owned by the caller, and their contents change with the next call. A null out still
// updates the list.
int32_t TRNL_GetSortedRenderList(int32_t view, TerrainRenderList* out) {
    if (!trnl::Initialised()) {
        if (out) *out = TerrainRenderList{};
        return TRNL_ERR_NOT_INITIALISED;
    }
    TerrainView* v = View(view);
    TerrainSlot* t = v ? ViewTerrain(v) : nullptr;
    if (!t) {
        if (out) *out = TerrainRenderList{};
        return SetError(TRNL_ERR_BAD_VIEW);
    }
    SortRenderList(v, t);
    if (out) {
        out->list = v->list.data();
        out->count = v->renderCount;
        out->blocks = t->blocks.data();
        out->blockCount = static_cast<int32_t>(t->blocks.size());
        out->viewEntries = v->viewEntries.data();
        out->viewEntryCount = v->viewEntryCount;
        out->marker0 = v->markers[0];
        out->marker1 = v->markers[1];
    }
    return SetError(TRNL_OK);
}

// Hands out a free record. The caller must fill in the placement's position, heading and radius,
// as ShowCell does, before the next list is built. index is the value TRNL_FreeObject takes.
int32_t TRNL_AllocObject(int32_t terrainHandle, int32_t* index, DynamicObject** object) {
    if (index) *index = -1;
    if (object) *object = nullptr;
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = LiveTerrain(terrainHandle);
    if (!t) return SetError(TRNL_ERR_BAD_TERRAIN);
    DynamicObject* d = t->activeList.Take();
    if (!d) return SetError(TRNL_ERR_NO_DYNAMIC_SLOT);
    t->activeCount = t->activeList.Count();
    d->flags = DYN_ACTIVE;
    d->appID = 0;
    d->data = nullptr;
    // Null makes the next list build clear the user data and run the create callback for this
    // object.
    d->userData = nullptr;
    // Marks the placement as belonging to no file entry and no block until the caller sets
    // something else.
    d->placement->id = -1;
    d->placement->blockIndex = -1;
    trnl::MarkViewsOf(t);
    if (index) *index = RecordIndex(t, d);
    if (object) *object = d;
    return SetError(TRNL_OK);
}

int32_t TRNL_FreeObject(int32_t terrainHandle, int32_t index) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = LiveTerrain(terrainHandle);
    if (!t) return SetError(TRNL_ERR_BAD_TERRAIN);
    if (index < 0 || index >= t->dynamicSlotCount) return SetError(TRNL_ERR_NOT_ACTIVE);
    DynamicObject* d = &t->dynamicRecords[index];
    // Refuses a record that is already free, which would otherwise be released twice.
    if (!t->activeList.IsActive(d) || !(d->flags & DYN_ACTIVE)) return SetError(TRNL_ERR_NOT_ACTIVE);
    FreeDynamic(t, d);
    trnl::MarkViewsOf(t);
    return SetError(TRNL_OK);
}

// Tells all active objects through the callback that the world has been reset and frees those it
// marks with DYN_FREE_ME. Without a callback nothing could react, so nothing is done.
void TRNL_ResetDynamicObjects(TerrainView* view) {
    if (!view || !trnl::Initialised()) return;
    TerrainSlot* t = ViewTerrain(view);
    if (!t || !t->dynamicCallback) return;
    DynamicObject** active = t->activeList.data();
    // Taken before any release, because FreeDynamic lowers activeCount while the loop is still
    // walking the array.
    const int32_t count = t->activeCount;
    for (int32_t k = 0; k < count; ++k) active[k]->flags |= DYN_WORLD_RESET;
    if (count > 0) t->dynamicCallback(active, count);
    bool freed = false;
    for (int32_t k = 0; k < count; ++k) {
        if (active[k]->flags & DYN_FREE_ME) {
            FreeDynamic(t, active[k]);
            freed = true;
        }
    }
    if (freed) trnl::MarkViewsOf(t);
}
