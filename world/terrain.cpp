// The terrain library: terrains, their files, the block cache and the zone map.
#include "world/terrain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "world/theater.h"
#include "world/world_files.h"

using world_io::I32;
using world_io::U32;

namespace {

constexpr int kCacheEntries = 330;
// Entries 0 to 249 are bucket heads, reached directly as number % 250. The other 80, entries 250
// to 329, are spares that hold the blocks whose head is already taken.
constexpr int kBuckets = 250;
constexpr int kFailedListSize = 99;
// Also the size of LibraryState::corners, which is indexed by a terrain's block index. The reader
// refuses a longer block table, so the two limits must stay the same.
constexpr int kMaxBlocks = 330;
constexpr int kZoneCacheTiles = 400;
// Largest exponents a terrain or zone header may carry: the world square 2^E..2^(E+1)-1
// must fit a signed 32-bit coordinate, and a zone tile holds at most 256 x 256 cells.
constexpr int kMaxWorldExp = 30;
constexpr int kMaxZoneTileCellExp = 8;
constexpr int kMaxZoneTilesExp = 12;

// A number of -1 marks an empty entry. The next field links an entry either into its bucket's
// chain or into the list of free spares, and -1 ends both. The shape is not owned: emptying an
// entry only forgets the pointer.
struct CacheEntry {
    int32_t number = -1;
    BlockShape* shape = nullptr;
    int32_t refs = 0;
    int32_t used = 0;
    int32_t next = -1;
};

struct BlockCache {
    CacheEntry entries[kCacheEntries];
    // First free spare entry, or -1 when none is left. Empty bucket heads are not in this list, so
    // a crowded bucket can find the cache full while other heads are still free.
    int32_t freeHead = kBuckets;
    std::vector<int32_t> failed;

    BlockCache() {
        for (int i = kBuckets; i < kCacheEntries; ++i) entries[i].next = i + 1 < kCacheEntries ? i + 1 : -1;
    }
};

// The map is a square of 2^W units a side, cut into tiles of 2^T and cells of 2^B units, one bit
// per cell. The live table and the cache refer to each other: a table entry of -1 means position 0
// and -400 means position 399, while cacheTile and cacheOffset keep what is needed to restore that
// entry.
struct ZoneState {
    bool loaded = false;
    int32_t W = 0, T = 0, B = 0;
    uint32_t P = 0;
    std::vector<int32_t> table;     // live table: offset, or -1 - cache position
    std::vector<uint32_t> offsets;  // the file's offsets, for tile lengths
    std::vector<uint8_t> packed;
    int32_t tilesPerSide = 0;
    int32_t cellsPerSide = 0;
    int32_t bytesPerTile = 0;
    int32_t cellMask = 0;
    int32_t origin = 0;
    // The unpacked tile cache; a position is empty while its tile index is -1.
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<int32_t> cacheOffset;
    std::vector<int32_t> cacheTile;
    int32_t next = 0;
};

struct LibraryState {
    uint32_t flags = 0;
    int32_t lastError = 0;
    std::unique_ptr<BlockCache> cache;
    std::vector<std::unique_ptr<TerrainSlot>> terrains;
    std::vector<std::unique_ptr<TerrainView>> views;
    trnl::BlockCorners corners[kMaxBlocks] = {};
    // Starts at a value unlike 0 or 1, so that the first TRNL_LoadTerrainBlocks with such a mode
    // sees a change and starts from a fresh cache.
    int32_t lastHardware = -1;
};

std::unique_ptr<LibraryState> g_lib;
ZoneState g_zone;
TerrainEngine* g_engine = nullptr;

// Hands the code back so that a caller can record and return it in one statement. Without a
// library there is nowhere to record it, and the code is just passed through.
int32_t Err(int32_t code) {
    if (g_lib) g_lib->lastError = code;
    return code;
}

// Resolves a handle to an open terrain only. TRNL_OpenTerrain sets flag bit 1 as its last step, so
// a slot that is closed or half opened gives null here.
TerrainSlot* Terrain(int32_t handle) {
    if (!g_lib || handle < 0 || handle >= static_cast<int32_t>(g_lib->terrains.size())) return nullptr;
    TerrainSlot* t = g_lib->terrains[handle].get();
    return t && (t->flags & 1) ? t : nullptr;
}

// Also called for a slot whose opening failed, before its open flag is set. For that reason it
// takes the slot itself, and it matches views with TRNL_GetTerrain, which does not look at the
// flag.
void FreeTerrain(TerrainSlot* t) {
    // Views on this terrain lose their entries (they pointed into its placements) and the
    // terrain itself: a later terrain opened into the same slot is not theirs.
    for (auto& v : g_lib->views) {
        if (!v || TRNL_GetTerrain(v->terrain) != t) continue;
        v->terrain = -1;
        for (auto& e : v->entries) e = TerrainRenderEntry{};
        for (auto& p : v->list) p = nullptr;
        for (auto& l : v->levels) l = TerrainLevelRecord{};
        v->tileEntryCount = 0;
        v->renderCount = 0;
        v->listHigh = 0;
        v->built = false;
        v->flags &= ~VIEW_EYE_SET;
        v->flags |= VIEW_REBUILD;
    }
    // The callbacks run before the slot is reset, since they are given pointers to the placements
    // and user data that the reset releases.
    if (t->destroyCallback) {
        for (size_t i = 0; i < t->userData.size(); ++i)
            if (t->userData[i]) t->destroyCallback(&t->placements[i], t->userData[i].get());
    }
    if (t->file) std::fclose(t->file);
    *t = TerrainSlot{};
}

// ---- block cache ----

int32_t CacheFind(int32_t number) {
    if (!g_lib || !g_lib->cache || number < 0) return -1;
    // Blocks 10 and 260 both start at entry 10; whichever came second sits in a spare entry
    // reached through next.
    int32_t i = number % kBuckets;
    while (i >= 0) {
        const CacheEntry& e = g_lib->cache->entries[i];
        if (e.number == number) return i;
        i = e.next;
    }
    return -1;
}

// Takes a number out of its chain; a number that is not cached changes nothing. Removing a head
// may move another block to a different entry, so an entry index must not be kept across a call.
void CacheRemove(int32_t number) {
    BlockCache& c = *g_lib->cache;
    int32_t prev = -1, i = number % kBuckets;
    while (i >= 0 && c.entries[i].number != number) {
        prev = i;
        i = c.entries[i].next;
    }
    if (i < 0) return;
    if (prev < 0) {
        // A bucket head: a successor moves into the head and its own entry is emptied.
        int32_t succ = c.entries[i].next;
        // A head cannot be unlinked, because lookups for its bucket start there. With 10 in the
        // head and 260 behind it, removing 10 copies 260 into entry 10 and gives the spare entry
        // back.
        if (succ >= 0) {
            int32_t after = c.entries[succ].next;
            c.entries[i] = c.entries[succ];
            c.entries[i].next = after;
            c.entries[succ] = CacheEntry{};
            c.entries[succ].next = c.freeHead;
            c.freeHead = succ;
        } else {
            c.entries[i] = CacheEntry{};
        }
        return;
    }
    c.entries[prev].next = c.entries[i].next;
    c.entries[i] = CacheEntry{};
    c.entries[i].next = c.freeHead;
    c.freeHead = i;
}

// Loads a block number into the cache; the entry index, or -1 with the error set.
int32_t TRNL_CacheBlock(int32_t number) {
    Err(TRNL_OK);
    int32_t found = CacheFind(number);
    if (found >= 0) return found;
    BlockCache& c = *g_lib->cache;
    // A number that failed before is refused without asking the engine again.
    if (std::find(c.failed.begin(), c.failed.end(), number) != c.failed.end()) {
        Err(TRNL_ERR_SHAPE_NOT_LOADED);
        return -1;
    }
    // The number must not be negative, or this index would fall before the array. The terrain
    // reader keeps to that by refusing negative block numbers.
    int32_t head = number % kBuckets;
    int32_t slot;
    if (c.entries[head].number < 0) {
        slot = head;
    } else {
        if (c.freeHead < 0) {
            Err(TRNL_ERR_CACHE_FULL);
            return -1;
        }
        slot = c.freeHead;
        c.freeHead = c.entries[slot].next;
        // The new entry goes to the end of the chain, so the entries already in it keep their
        // places.
        int32_t tail = head;
        while (c.entries[tail].next >= 0) tail = c.entries[tail].next;
        c.entries[tail].next = slot;
        c.entries[slot].next = -1;
    }
    CacheEntry& e = c.entries[slot];
    e.number = number;
    e.refs = 0;
    e.used = 0;
    e.shape = nullptr;
    // The engine writes the shape straight into the entry, so it must not re-create the cache
    // during the call. A missing engine counts as a failed load.
    int32_t rc = g_engine ? g_engine->LoadBlockShape(number, &e.shape) : 1;
    if (rc != 0) {
        CacheRemove(number);
        // Once 99 numbers are listed, a new failure takes the place of the last one. The first 98
        // stay, and the replaced number would be tried again if asked for.
        if (static_cast<int>(c.failed.size()) < kFailedListSize) c.failed.push_back(number);
        else c.failed.back() = number;
        Err(TRNL_ERR_SHAPE_NOT_LOADED);
        return -1;
    }
    return CacheFind(number);
}

// Starts with an empty cache and carries over only the list of failed numbers. Reference counts go
// with the old entries, so a lock taken earlier no longer has an entry to give back.
int32_t CreateCache() {
    std::vector<int32_t> failed;
    if (g_lib->cache) failed = std::move(g_lib->cache->failed);  // failures are never retried
    g_lib->cache = std::make_unique<BlockCache>();
    g_lib->cache->failed = std::move(failed);
    return 0;
}

// Reduces a shape to four corner points taken from its bounding box. A shape without readable
// vertices leaves all corners zero.
void ComputeCorners(int32_t blockIndex, const BlockShape* shape) {
    ShapeGeometry g;
    trnl::BlockCorners& bc = g_lib->corners[blockIndex];
    bc = {};
    if (!g_engine || !g_engine->GetShapeGeometry(shape, &g) || g.vertexCount <= 0 || !g.vertices) return;
    int32_t mn[3], mx[3];
    for (int k = 0; k < 3; ++k) mn[k] = mx[k] = g.vertices[k];
    // Each vertex takes six values, of which only the first three, the coordinates, are used here.
    // Vertex 2 therefore starts at index 12.
    for (int32_t v = 1; v < g.vertexCount; ++v)
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], g.vertices[6 * v + k]);
            mx[k] = std::max(mx[k], g.vertices[6 * v + k]);
        }
    // The corners at the low end of the first axis get the lowest third coordinate, and those at
    // the high end the highest. A box from (0, 0, 0) to (10, 20, 5) gives (0, 0, 0), (0, 20, 0),
    // (10, 20, 5) and (10, 0, 5).
    const int32_t corners[4][3] = {{mn[0], mn[1], mn[2]}, {mn[0], mx[1], mn[2]},
                                   {mx[0], mx[1], mx[2]}, {mx[0], mn[1], mx[2]}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) bc.c[i][k] = corners[i][k];
}

// ---- reading a terrain ----

bool ReadWords(std::FILE* f, uint32_t* w, int n) {
    // Room for eight words, so n must not exceed 8.
    uint8_t b[32];
    if (!world_io::ReadExact(f, b, 4 * n)) return false;
    for (int i = 0; i < n; ++i) w[i] = U32(b + 4 * i, false);
    return true;
}

// Reads little-endian words from the terrain file's bytes; a read past the end fails.
struct ImageReader {
    const uint8_t* bytes;
    size_t size;
    size_t pos = 0;

    bool Words(uint32_t* w, size_t n) {
        // Comparing in words left, rather than multiplying n by 4, cannot overflow for a large n.
        // It relies on pos not being past size, or the subtraction would wrap; FetchTile checks
        // its offset first for this reason.
        if ((size - pos) / 4 < n) return false;
        for (size_t i = 0; i < n; ++i) w[i] = U32(bytes + pos + 4 * i, false);
        pos += 4 * n;
        return true;
    }
    size_t Left() const { return size - pos; }
};

// Reads the whole file into the terrain's image (its tiles are fetched from there).
int32_t ReadImage(TerrainSlot* t, std::FILE* f) {
    const int64_t fileSize = world_io::FileSize(f);
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > SIZE_MAX) return TRNL_ERR_READ;
    const size_t size = static_cast<size_t>(fileSize);
    // An empty file still gets one byte, so that the image is a valid pointer; reading its first
    // word then fails as a read error.
    t->image.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!t->image) return TRNL_ERR_NO_MEMORY;
    t->imageSize = size;
    if (!world_io::ReadExact(f, t->image.get(), size)) return TRNL_ERR_READ;
    return TRNL_OK;
}

int32_t ReadTerrainChunks(TerrainSlot* t) {
    ImageReader in{t->image.get(), t->imageSize};
    uint32_t w[8];
    // Header.
    if (!in.Words(w, 1)) return TRNL_ERR_READ;
    if (w[0] != 16) return TRNL_ERR_CHUNK_SIZE;
    if (!in.Words(w, 4)) return TRNL_ERR_READ;
    t->checkWord1 = static_cast<int32_t>(w[0]);
    t->checkWord2 = static_cast<int32_t>(w[1]);
    int32_t E = static_cast<int32_t>(w[2]), Et = static_cast<int32_t>(w[3]);
    // The exponents are bounded before they are used in shifts and in the level count. A tile as
    // large as the world is allowed and gives a single level.
    if (E < 0 || E > kMaxWorldExp || Et < 0 || Et > E) return TRNL_ERR_CHUNK_SIZE;
    t->worldExp = E;
    t->tileExp = Et;
    // Block table.
    if (!in.Words(w, 3)) return TRNL_ERR_READ;
    uint32_t n = w[1];
    // The chunk's size word covers the count and record size words, 8 bytes, plus 4 bytes per
    // block: three blocks need 20. The sum is made in 64 bits so that a huge count cannot wrap
    // round to a matching size.
    if (w[2] != 4 || uint64_t{w[0]} != 4 * uint64_t{n} + 8 || n > kMaxBlocks) return TRNL_ERR_CHUNK_SIZE;
    t->blocks.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (!in.Words(w, 1)) return TRNL_ERR_READ;
        t->blocks[i] = static_cast<int32_t>(w[0]);
        if (t->blocks[i] < 0) return TRNL_ERR_CHUNK_SIZE;
    }
    // Placements.
    if (!in.Words(w, 3)) return TRNL_ERR_READ;
    n = w[1];
    if (w[2] != 32 || uint64_t{w[0]} != 32 * uint64_t{n} + 8) return TRNL_ERR_CHUNK_SIZE;
    // Checked before anything is allocated, so a false count cannot ask for more records than the
    // file has bytes for.
    if (32 * uint64_t{n} > in.Left()) return TRNL_ERR_READ;
    t->filePlacementCount = static_cast<int32_t>(n);
    uint64_t total = uint64_t{n} + static_cast<uint32_t>(t->dynamicSlotCount);
    t->totalPlacementCount = static_cast<int32_t>(total);
    // The file's placements come first and the dynamic slots follow them in the same array. The
    // array must not be resized after opening, because the dynamic records keep pointers into it.
    t->placements.resize(total);
    t->idBits.assign(65536 / 32, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* b = in.bytes + in.pos + 32 * size_t{i};
        TerrainPlacement& p = t->placements[i];
        p.id = I32(b, false);
        // Stored as read, without a check against the block table; the functions here that use it
        // test the range themselves.
        p.blockIndex = I32(b + 4, false);
        p.x = I32(b + 8, false);
        p.y = I32(b + 12, false);
        p.z = I32(b + 16, false);
        // The subtraction is unsigned, so a small heading wraps round to a negative value instead
        // of overflowing.
        p.heading = static_cast<int32_t>(U32(b + 20, false) - 0x5A0000u);
        p.radius = I32(b + 24, false);
        uint32_t bits = U32(b + 28, false);
        // The four bytes are copied as a bit pattern and not converted as a number.
        std::memcpy(&p.radiusSquared, &bits, 4);
        // One bit per id from 0 to 65535: id 70 sets bit 6 of word 2. Ids outside that range are
        // kept in the placement but not marked.
        if (p.id >= 0 && p.id < 65536) t->idBits[p.id >> 5] |= 1u << (p.id & 31);
    }
    in.pos += 32 * size_t{n};
    // Root.
    if (!in.Words(w, 6)) return TRNL_ERR_READ;
    if (w[3] != 20 || w[4] != 4) return TRNL_ERR_CHUNK_SIZE;
    t->rootOffset = w[5];
    return TRNL_OK;
}

// ---- zones ----

void ZoneCacheAlloc() {
    // Before a map is loaded bytesPerTile is 0 and each buffer gets a single byte.
    // TRNL_ReadZoneFile allocates again once it knows the real size.
    g_zone.buffers.assign(kZoneCacheTiles, std::vector<uint8_t>(std::max(g_zone.bytesPerTile, 1), 0));
    g_zone.cacheOffset.assign(kZoneCacheTiles, 0);
    g_zone.cacheTile.assign(kZoneCacheTiles, -1);
    g_zone.next = 0;
}

// Puts the tile held by a cache position back into the live table and empties it.
void ZoneCacheRelease(int32_t pos) {
    // A position that holds no tile has index -1 and leaves the table alone.
    int32_t tile = g_zone.cacheTile[pos];
    if (tile >= 0 && tile < static_cast<int32_t>(g_zone.table.size()))
        g_zone.table[tile] = g_zone.cacheOffset[pos];
    g_zone.cacheTile[pos] = -1;
    g_zone.cacheOffset[pos] = 0;
}

void Unpack(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    // Clearing first gives a defined result for packed data that stops early or is malformed:
    // whatever was not written stays zero.
    std::memset(out, 0, outSize);
    size_t ip = 0, op = 0;
    while (ip < inSize && op < outSize) {
        uint8_t control = in[ip++];
        uint32_t count;
        // The low six bits choose the width of the count: the value 1 means one byte follows,
        // anything else two bytes, low byte first. The top two bits choose what is written: 0
        // copies bytes from the input, 1 writes zeros and 2 writes 0xFF.
        if ((control & 0x3F) == 1) {
            if (ip >= inSize) return;
            count = in[ip++];
            if (count > 127) return;
        } else {
            if (ip + 2 > inSize) return;
            count = in[ip] | (in[ip + 1] << 8);
            ip += 2;
            if (count > 32767) return;
        }
        int kind = control >> 6;
        // This kind writes nothing; its control byte and count are consumed and reading goes on.
        if (kind == 3) continue;
        // A run that would pass the end of the tile is dropped whole, not cut short.
        if (op + count > outSize) return;
        if (kind == 0) {
            if (ip + count > inSize) return;
            std::memcpy(out + op, in + ip, count);
            ip += count;
        } else {
            std::memset(out + op, kind == 1 ? 0x00 : 0xFF, count);
        }
        op += count;
    }
}

}  // namespace

// ---- the active dynamic objects ----

void ActiveObjectList::Reset(DynamicObject* records, int32_t count) {
    // The records stay the caller's and must outlive the list, which works only with their
    // positions in this array.
    records_ = records;
    slots_ = count > 0 ? count : 0;
    count_ = 0;
    bits_.assign((static_cast<size_t>(slots_) + 63) / 64, 0);
    free_.resize(slots_);
    // Filled downward because Take removes from the back: with three slots the list is 2, 1, 0 and
    // slot 0 is handed out first.
    for (int32_t i = 0; i < slots_; ++i) free_[i] = slots_ - 1 - i;
    array_.assign(slots_, nullptr);
    dirty_ = false;
}

// Gives null when every slot is taken. The record comes back as its last user left it, so the
// caller has to fill it in.
DynamicObject* ActiveObjectList::Take() {
    if (free_.empty()) return nullptr;
    const int32_t i = free_.back();
    free_.pop_back();
    bits_[i >> 6] |= uint64_t{1} << (i & 63);
    ++count_;
    dirty_ = true;
    return records_ + i;
}

// The object must be active and belong to this list. Releasing it twice would list its slot as
// free twice and hand it to two owners. The slot released last is the next one taken.
void ActiveObjectList::Release(DynamicObject* d) {
    const auto i = static_cast<int32_t>(d - records_);
    bits_[i >> 6] &= ~(uint64_t{1} << (i & 63));
    free_.push_back(i);
    --count_;
    dirty_ = true;
}

bool ActiveObjectList::IsActive(const DynamicObject* d) const {
    // The range is tested before the index is formed, so a pointer from outside the records gives
    // false and not a read beyond the bits.
    if (!records_ || d < records_ || d >= records_ + slots_) return false;
    const auto i = static_cast<int32_t>(d - records_);
    return (bits_[i >> 6] >> (i & 63)) & 1;
}

// Rebuilds the array from the bits, and only after a Take or Release. The order is by slot and not
// by time of activation; only the first count_ elements are meaningful, as older pointers may
// remain behind them.
void ActiveObjectList::Sync() {
    if (!dirty_) return;
    dirty_ = false;
    size_t n = 0;
    for (size_t w = 0; w < bits_.size(); ++w) {
        // Each round clears the lowest set bit, so the loop runs once per active object. Bit 3 of
        // word 1 is slot 67.
        for (uint64_t b = bits_[w]; b != 0; b &= b - 1)
            array_[n++] = records_ + (w * 64 + static_cast<size_t>(__builtin_ctzll(b)));
    }
}

void TRNL_SetEngine(TerrainEngine* engine) { g_engine = engine; }
TerrainEngine* TRNL_GetEngine() { return g_engine; }

namespace trnl {
int32_t SetError(int32_t code) { return Err(code); }
bool Initialised() { return g_lib && (g_lib->flags & 1); }
const BlockCorners* CornersOf(int32_t blockIndex) {
    if (!g_lib || blockIndex < 0 || blockIndex >= kMaxBlocks) return nullptr;
    return &g_lib->corners[blockIndex];
}
// Needs an initialised library, since there is no list to return a reference to without one.
std::vector<std::unique_ptr<TerrainView>>& Views() { return g_lib->views; }
void MarkViewsOf(const TerrainSlot* t) {
    if (!g_lib) return;
    for (auto& v : g_lib->views)
        if (v && (v->flags & VIEW_IN_USE) && TRNL_GetTerrain(v->terrain) == t) v->flags |= VIEW_REBUILD;
}
int32_t ZoneOrigin() { return g_zone.origin; }

// Returns a tile of the quadtree from the level's small cache, decoding it from the file image on
// a miss. The result points into the cache and can be overwritten by a later fetch on the same
// level, so it should not be kept.
CachedTile* FetchTile(TerrainSlot* t, int32_t level, uint32_t offset) {
    if (level < 0 || level >= static_cast<int32_t>(t->levelCaches.size())) {
        Err(TRNL_ERR_READ);
        return nullptr;
    }
    auto& cache = t->levelCaches[level];
    int choice = 0;
    for (int i = 0; i < kTileCacheEntries; ++i) {
        if (cache[i].key == offset) {
            cache[i].used = 1;
            return &cache[i];
        }
        // Remembers the first entry with the lowest used value while still looking for a hit; if
        // all are equal, entry 0 is replaced.
        if (cache[i].used < cache[choice].used) choice = i;
    }
    CachedTile& e = cache[choice];
    e = CachedTile{};
    e.key = offset;
    e.used = 1;
    // The tile is read from the file's image; a failed read leaves the entry empty.
    ImageReader in{t->image.get(), t->imageSize, offset};
    uint32_t w[5];
    if (offset > t->imageSize || !in.Words(w, 5)) {
        Err(TRNL_ERR_READ);
        return nullptr;
    }
    // A tile never lists more placements than the file holds, nor one outside it.
    const uint32_t count = w[0];
    if (count > static_cast<uint32_t>(t->filePlacementCount) || in.Left() / 4 < count) {
        Err(TRNL_ERR_READ);
        return nullptr;
    }
    const uint8_t* indices = in.bytes + in.pos;
    for (uint32_t i = 0; i < count; ++i) {
        // Checking the indices once here lets users of the tile index the placements without
        // testing each time.
        if (U32(indices + 4 * size_t{i}, false) >= static_cast<uint32_t>(t->filePlacementCount)) {
            Err(TRNL_ERR_READ);
            return nullptr;
        }
    }
    e.count = static_cast<int32_t>(count);
    for (int k = 0; k < 4; ++k) e.children[k] = w[1 + k];
    // The indices are not copied. The pointer leads into the terrain's image, so it lasts only
    // while the terrain is open, and the values still have to be read in the file's byte order.
    e.indexBytes = indices;
    return &e;
}
}  // namespace trnl

int32_t TRNL_Init() {
    if (g_lib) TRNL_Shutdown();  // a second start-up lets the open files go first
    g_lib = std::make_unique<LibraryState>();
    g_lib->flags = 1;
    CreateCache();
    return Err(TRNL_OK);
}

int32_t TRNL_Shutdown() {
    if (!g_lib) return 0;
    // The terrains go while g_lib still exists, because FreeTerrain walks its views and runs the
    // user data callbacks.
    for (auto& t : g_lib->terrains)
        if (t && (t->flags & 1)) FreeTerrain(t.get());
    trnl::FreeScatter();
    g_lib.reset();
    return 0;
}

int32_t TRNL_GetLastError() { return g_lib ? g_lib->lastError : TRNL_ERR_NOT_INITIALISED; }

// Opens the file into the first free slot and returns its index as the handle. On any failure the
// handle stays -1, and the slot is left without its open flag, so a later call can use it again.
int32_t TRNL_OpenTerrain(const char* fileName, int32_t* handle, int32_t dynamicSlots,
                         DynamicObjectCallback callback) {
    if (handle) *handle = -1;
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    std::FILE* f = OpenWorldDataFile(fileName ? fileName : "", "rb");
    if (!f) return Err(TRNL_ERR_FILE_NOT_OPENED);
    int32_t slot = -1;
    for (size_t i = 0; i < g_lib->terrains.size(); ++i)
        if (!g_lib->terrains[i] || !(g_lib->terrains[i]->flags & 1)) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot < 0) {
        g_lib->terrains.push_back(nullptr);
        slot = static_cast<int32_t>(g_lib->terrains.size()) - 1;
    }
    g_lib->terrains[slot] = std::make_unique<TerrainSlot>();
    TerrainSlot* t = g_lib->terrains[slot].get();
    t->file = f;
    t->dynamicSlotCount = dynamicSlots > 0 ? dynamicSlots : 0;
    t->dynamicCallback = callback;
    // The file is read once, whole; its chunks and tiles come from that image, so tile
    // fetches, walks and probes never touch the file again.
    int32_t rc = ReadImage(t, f);
    std::fclose(f);
    // Cleared because FreeTerrain closes a file that is still set, and a failure below would close
    // this one a second time.
    t->file = nullptr;
    if (rc == TRNL_OK) rc = ReadTerrainChunks(t);
    if (rc == TRNL_OK && t->dynamicSlotCount > 0 && !callback) rc = TRNL_ERR_NO_DYNAMIC_CALLBACK;
    if (rc != TRNL_OK) {
        FreeTerrain(t);
        return Err(rc);
    }
    if (t->dynamicSlotCount > 0) {
        t->dynamicRecords.resize(t->dynamicSlotCount);
        // Record i stands for the placement i places after the last one from the file: with 500
        // file placements, dynamic record 2 uses placement 502.
        for (int32_t i = 0; i < t->dynamicSlotCount; ++i)
            t->dynamicRecords[i].placement = &t->placements[t->filePlacementCount + i];
        t->activeList.Reset(t->dynamicRecords.data(), t->dynamicSlotCount);
    }
    // One level for each doubling from a single tile to the whole world, both ends included:
    // exponents 20 and 14 give 7 levels.
    t->levelCount = t->worldExp - t->tileExp + 1;
    t->tileExpCopy = t->tileExp;
    t->levelCaches.assign(t->levelCount, std::vector<CachedTile>(kTileCacheEntries));
    t->userData.resize(t->totalPlacementCount);
    // Set last, so that Terrain() does not hand out this slot before its records and caches are
    // complete.
    t->flags |= 1;
    if (handle) *handle = slot;
    return Err(TRNL_OK);
}

int32_t TRNL_CloseTerrain(int32_t* handle) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = handle ? Terrain(*handle) : nullptr;
    if (t) FreeTerrain(t);
    if (handle) *handle = -1;
    // Every close re-creates the whole block cache.
    return Err(CreateCache());
}

// Unlike Terrain(), this also returns a slot that has been closed, with its flags cleared, so a
// result other than null does not prove that the terrain is open.
TerrainSlot* TRNL_GetTerrain(int32_t handle) {
    if (!g_lib || handle < 0 || handle >= static_cast<int32_t>(g_lib->terrains.size())) return nullptr;
    return g_lib->terrains[handle].get();
}

int32_t TRNL_SetObjectCallbacks(int32_t handle, int32_t dataSize, PlacementDataCallback create,
                                PlacementDataCallback destroy) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = Terrain(handle);
    if (!t) return Err(TRNL_ERR_BAD_VIEW);
    if (dataSize < 0) return Err(TRNL_ERR_NO_MEMORY);
    // Existing data is destroyed with the old callback before the new pair and size are stored,
    // since it was made under the old ones.
    for (size_t i = 0; i < t->userData.size(); ++i) {
        if (t->userData[i] && t->destroyCallback) t->destroyCallback(&t->placements[i], t->userData[i].get());
        t->userData[i].reset();
    }
    for (auto& d : t->dynamicRecords) d.userData = nullptr;
    t->userData.clear();
    t->userData.resize(t->totalPlacementCount);
    t->userDataSize = dataSize;
    t->createCallback = create;
    t->destroyCallback = destroy;
    return Err(TRNL_OK);
}

namespace {
// Binary search over the file's placements, which must be in ascending order of id. Dynamic slots
// lie behind the searched range and are not found by id.
int32_t PlacementIndex(int32_t id, const TerrainSlot* t) {
    int32_t low = 0, high = t->filePlacementCount - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        if (t->placements[mid].id == id) return mid;
        if (id < t->placements[mid].id) high = mid - 1; else low = mid + 1;
    }
    return -1;
}
}  // namespace

// User data of any placement slot, made (zeroed, then the create callback) on first use.
void* MakePlacementUserData(TerrainSlot* t, int32_t index) {
    if (!t || index < 0 || index >= static_cast<int32_t>(t->userData.size()) || t->userDataSize <= 0)
        return nullptr;
    if (!t->userData[index]) {
        // The size in use is the one set by the last TRNL_SetObjectCallbacks; while it is 0 the
        // function returns null and makes nothing.
        t->userData[index].reset(new (std::nothrow) uint8_t[t->userDataSize]());
        if (!t->userData[index]) return nullptr;
        if (t->createCallback) t->createCallback(&t->placements[index], t->userData[index].get());
    }
    return t->userData[index].get();
}

void* TRNL_GetObjectUserData(int32_t id, TerrainSlot* terrain) {
    if (!terrain) return nullptr;
    int32_t index = PlacementIndex(id, terrain);
    return index < 0 ? nullptr : MakePlacementUserData(terrain, index);
}

TerrainPlacement* TRNL_FindPlacement(int32_t id, TerrainSlot* terrain) {
    if (!terrain) return nullptr;
    int32_t index = PlacementIndex(id, terrain);
    return index < 0 ? nullptr : &terrain->placements[index];
}

// Returns the block number and not the index into the terrain's table. Any failure gives 0, which
// a caller cannot tell from block 0.
int32_t TRNL_GetObjectBlock(int32_t handle, int32_t id) {
    TerrainSlot* t = Terrain(handle);
    if (!t) return 0;
    TerrainPlacement* p = TRNL_FindPlacement(id, t);
    if (!p || p->blockIndex < 0 || p->blockIndex >= static_cast<int32_t>(t->blocks.size())) return 0;
    return t->blocks[p->blockIndex];
}

int32_t TRNL_LoadTerrainBlocks(int32_t handle) {
    if (!trnl::Initialised()) return 0;
    int32_t hardware = g_engine ? g_engine->Hardware3D() : 0;
    // Shapes loaded for one hardware mode are not reused in the other. The engine's own shapes are
    // flushed and the cache is replaced before any block of this terrain is loaded.
    if (hardware != g_lib->lastHardware) {
        if (g_engine) {
            g_engine->FlushBlockShapeCache();
            g_engine->ClearEffectShapes();
        }
        CreateCache();
        g_lib->lastHardware = hardware;
        if (g_engine) g_engine->ClearShapeCacheWord();
    }
    TerrainSlot* t = Terrain(handle);
    if (!t) return 0;
    if (g_engine) g_engine->LoadEffectShapes();
    std::memset(g_lib->corners, 0, sizeof g_lib->corners);
    bool ok = true;
    for (size_t i = 0; i < t->blocks.size(); ++i) {
        int32_t number = t->blocks[i];
        if (CacheFind(number) >= 0) continue;
        int32_t e = TRNL_CacheBlock(number);
        if (e < 0) {
            // A block of class -1 may lack its shape without the load counting as failed. Other
            // failures make the result 0, but the loop still loads the remaining blocks.
            if (GetObjectClass(number) != -1) ok = false;
            continue;
        }
        ComputeCorners(static_cast<int32_t>(i), g_lib->cache->entries[e].shape);
        g_lib->cache->entries[e].refs += 1;
        g_lib->cache->entries[e].used = 1;
    }
    return ok ? 1 : 0;
}

// Loads the shape if it is not cached yet and counts a reference. A successful call is to be
// paired with TRNL_UnlockBlockShape on the same placement.
int32_t TRNL_LockBlockShape(int32_t handle, const TerrainPlacement* placement, BlockShape** shape) {
    if (shape) *shape = nullptr;
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = Terrain(handle);
    if (!t) return Err(TRNL_ERR_BAD_TERRAIN);
    if (!placement || placement->blockIndex < 0 || placement->blockIndex >= static_cast<int32_t>(t->blocks.size()))
        return Err(TRNL_ERR_BAD_PLACEMENT);
    int32_t e = TRNL_CacheBlock(t->blocks[placement->blockIndex]);
    if (e < 0) return g_lib->lastError;
    CacheEntry& entry = g_lib->cache->entries[e];
    entry.refs += 1;
    entry.used = 1;
    if (shape) *shape = entry.shape;
    return Err(TRNL_OK);
}

int32_t TRNL_UnlockBlockShape(int32_t handle, const TerrainPlacement* placement) {
    if (!trnl::Initialised()) return TRNL_ERR_NOT_INITIALISED;
    TerrainSlot* t = Terrain(handle);
    if (!t) return Err(TRNL_ERR_BAD_TERRAIN);
    if (!placement || placement->blockIndex < 0 || placement->blockIndex >= static_cast<int32_t>(t->blocks.size()))
        return Err(TRNL_ERR_BAD_PLACEMENT);
    int32_t e = CacheFind(t->blocks[placement->blockIndex]);
    // A block that is not cached and one without references are reported alike, so the count
    // cannot go below zero.
    if (e < 0 || g_lib->cache->entries[e].refs <= 0) return Err(TRNL_ERR_NOT_LOCKED);
    g_lib->cache->entries[e].refs -= 1;
    return Err(TRNL_OK);
}

// ---- zones ----

int32_t TRNL_ReadZoneFile(const char* path, int32_t handle) {
    TerrainSlot* t = Terrain(handle);
    if (!t) return 0;
    std::FILE* f = OpenWorldDataFile(path ? path : "", "rb");
    if (!f) return 0;
    struct Closer { std::FILE* f; ~Closer() { std::fclose(f); } } closer{f};
    const int64_t fileSize = world_io::FileSize(f);
    uint32_t h[5];
    if (!ReadWords(f, h, 5)) return 0;
    int32_t W = static_cast<int32_t>(h[1]), T = static_cast<int32_t>(h[2]), B = static_cast<int32_t>(h[3]);
    uint32_t P = h[4];
    // The zone map must have been made for this terrain: both exponents have to match, as the map
    // is addressed with the same world coordinates.
    if (W != t->worldExp || T != t->tileExp) return 0;
    // A tile holds between 16 cells (2 bytes) and 256 x 256 cells; the table at most
    // 4096 x 4096 tiles; everything must lie inside the file.
    if (B < 0 || T - B < 2 || T - B > kMaxZoneTileCellExp || W - T > kMaxZoneTilesExp) return 0;
    uint64_t tiles = uint64_t{1} << (2 * (W - T));
    // Header of 20 bytes, one word per tile and the packed data. The sum is in 64 bits and is
    // checked before the table and data are allocated.
    if (fileSize < 0 || 20 + 4 * tiles + P > static_cast<uint64_t>(fileSize)) return 0;
    std::vector<uint32_t> offsets(tiles);
    for (auto& o : offsets) {
        if (!ReadWords(f, &o, 1)) return 0;
        if (o > P || o > 0x7FFFFFFF) return 0;  // every tile starts inside the packed data
    }
    std::vector<uint8_t> packed(P);
    if (!world_io::ReadExact(f, packed.data(), P)) return 0;
    // The old map is dropped only after the new one has been read and checked, so a bad file
    // leaves the current map in use.
    TRNL_FreeZones();
    g_zone.W = W;
    g_zone.T = T;
    g_zone.B = B;
    g_zone.P = P;
    g_zone.offsets = std::move(offsets);
    g_zone.table.assign(g_zone.offsets.begin(), g_zone.offsets.end());
    g_zone.packed = std::move(packed);
    g_zone.tilesPerSide = 1 << (W - T);
    g_zone.cellsPerSide = 1 << (T - B);
    // One bit per cell: 16 cells a side give 256 bits, or 32 bytes.
    g_zone.bytesPerTile = g_zone.cellsPerSide * g_zone.cellsPerSide / 8;
    // Keeps the bits of a coordinate that choose the cell within a tile. With T = 16 and B = 8 the
    // mask is 0xFF00.
    g_zone.cellMask = static_cast<int32_t>(((uint32_t{1} << T) - 1) & ~((uint32_t{1} << B) - 1));
    // The tile table starts at the world's corner (2^W): its first tile is 2^(W-T) from the
    // origin of the tile coordinates. (2^(T-B))^2 is the same number only when W - T is twice
    // T - B; taking it for any other map would lay the map beside the world.
    g_zone.origin = 1 << (W - T);
    g_zone.loaded = true;
    // Cached tiles of an earlier zone map no longer belong to this one.
    if (!g_zone.buffers.empty()) ZoneCacheAlloc();
    return 1;
}

void TRNL_FreeZones() {
    g_zone.loaded = false;
    g_zone.table.clear();
    g_zone.offsets.clear();
    g_zone.packed.clear();
    // Emptied so that ZoneCacheRelease does not write an old tile's offset into the table of the
    // next map.
    for (auto& t : g_zone.cacheTile) t = -1;
}

void TRNL_ResetZoneCache() { ZoneCacheAlloc(); }

void TRNL_FreeZoneCache() {
    g_zone.buffers.clear();
    g_zone.cacheOffset.clear();
    g_zone.cacheTile.clear();
    g_zone.next = 0;
    // Entries that named a cache position get their file offsets back; otherwise a later lookup
    // would go to a buffer that no longer exists.
    g_zone.table.assign(g_zone.offsets.begin(), g_zone.offsets.end());
}

// Returns the unpacked bits of a tile, or null outside the map, without a map or before the cache
// is allocated. Positions are filled in turn, not by use, so the pointer holds only until the
// cache comes round to the same position again.
const uint8_t* TRNL_GetZoneTile(int32_t column, int32_t row) {
    ZoneState& z = g_zone;
    if (!z.loaded || z.buffers.empty()) return nullptr;
    if (column < 0 || row < 0 || column >= z.tilesPerSide || row >= z.tilesPerSide) return nullptr;
    int32_t index = column + row * z.tilesPerSide;
    int32_t entry = z.table[index];
    if (entry < 0) return z.buffers[-1 - entry].data();
    int32_t pos = z.next;
    // The position's earlier tile must return to the table before the buffer is overwritten, or
    // its entry would go on pointing at another tile's data.
    ZoneCacheRelease(pos);
    uint32_t start = z.offsets[index];
    // A tile's packed data ends where the next one starts, and the last tile ends at P. Equal
    // offsets mean no data, and the tile becomes all zeros.
    uint32_t end = index + 1 < static_cast<int32_t>(z.offsets.size()) ? z.offsets[index + 1] : z.P;
    uint8_t* out = z.buffers[pos].data();
    if (end > start) Unpack(z.packed.data() + start, end - start, out, z.bytesPerTile);
    else std::memset(out, 0, z.bytesPerTile);
    z.cacheOffset[pos] = static_cast<int32_t>(start);
    z.cacheTile[pos] = index;
    z.table[index] = -1 - pos;
    z.next += 1;
    if (z.next >= kZoneCacheTiles) {
        // Wrapping: position 0's tile goes back into the table at once.
        ZoneCacheRelease(0);
        z.next = 0;
    }
    return out;
}

bool TRNL_GetZoneExponents(int32_t* cellExp, int32_t* tileExp) {
    if (!g_zone.loaded) return false;
    *cellExp = g_zone.B;
    *tileExp = g_zone.T;
    return true;
}

// Gives 1 where the cell's bit is clear and 0 where it is set. Positions outside the map, or a
// call without a map or cache, give 0 as well.
int32_t TRNL_TestZoneMap(FineUnits x, FineUnits y) {
    ZoneState& z = g_zone;
    if (!z.loaded) return 0;
    // With W = 20, T = 16 and B = 8 the origin is 16. For x = 0x123456, x >> 16 is 18, so the
    // column is 2 and the cell across is 0x34 = 52.
    int32_t column = (x >> z.T) - z.origin;
    int32_t row = (y >> z.T) - z.origin;
    const uint8_t* tile = TRNL_GetZoneTile(column, row);
    if (!tile) return 0;
    int32_t cx = (x & z.cellMask) >> z.B;
    int32_t cy = (y & z.cellMask) >> z.B;
    // Cells are stored row by row, lowest bit first: cell 52 of row 3, at 256 cells a side, is
    // number 820, which is bit 4 of byte 102.
    int32_t n = cy * z.cellsPerSide + cx;
    return (tile[n / 8] >> (n % 8)) & 1 ? 0 : 1;
}
