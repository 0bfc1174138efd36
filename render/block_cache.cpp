/*
 * Loads numbered shape files into memory carved from large cache blocks and hands out pointers to
 * the finished shapes. LoadBlockShape tries the lookup table first; on a miss it reads the file
 * body into one work buffer, walks its chunks and builds the head, parts, points and faces through
 * AllocArray. Records are not freed one by one: a flush recycles whole blocks, and pointers handed
 * out before it must not be used afterwards. The state sits in g_Cache without a lock, so two
 * threads must not load at once.
 */
#include "render/block_cache.h"

#include <algorithm>

#include "render/block_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "world/world_files.h"
#include "render/object_shapes.h"
#include "render/shape_file.h"
#include "render/view_setup.h"

namespace {

// One slab that is handed out from front to back. next stands used bytes after the start of
// memory, and used plus remaining equals kCacheBlockSize.
struct CacheBlock {
    std::unique_ptr<uint8_t[]> memory;
    uint8_t* next = nullptr;
    int32_t used = 0;
    int32_t remaining = 0;
};

// number is the shape number the caller asked for, without the offset added for the file name.
struct LookupEntry {
    BlockShape* shape = nullptr;
    int32_t number = -1;
};

struct BlockCache {
    // Keeps its largest size between files, so bytes past bodyLength may belong to an earlier
    // file.
    std::vector<uint8_t> work;
    int32_t bodyLength = 0;
    int32_t cursor = 0;
    // Tells a walk that broke off on a bad chunk from one that reached the end, since both return
    // null.
    bool damaged = false;
    // The blocks in use; the last one is where new records are carved.
    std::vector<std::unique_ptr<CacheBlock>> pending;
    // Blocks given back by a flush, with their memory still attached for reuse.
    std::vector<std::unique_ptr<CacheBlock>> freeList;
    LookupEntry lookup[kBlockLookupSize];
    int32_t lookupCount = 0;
    bool initialized = false;
    // The textures noted during the current load; 0 means an empty slot.
    int32_t textureIds[2] = {0, 0};
    int32_t blocksAllocated = 0;
    int32_t filesRead = 0;
};
BlockCache g_Cache;

// The next block: one from the free list when there is one, else a new one (null when
// memory runs out).
std::unique_ptr<CacheBlock> TakeFreeCacheBlock() {
    std::unique_ptr<CacheBlock> block;
    if (!g_Cache.freeList.empty()) {
        block = std::move(g_Cache.freeList.back());
        g_Cache.freeList.pop_back();
        return block;
    }
    block.reset(new (std::nothrow) CacheBlock);
    return block;
}

int32_t OpenCacheBlock() {
    if (int32_t(g_Cache.pending.size()) >= kMaxCacheBlocks) return kBlockErrWorkBuffer;
    // Must be read before the take, which may empty the free list. A recycled block already has
    // its memory.
    const bool recycled = !g_Cache.freeList.empty();
    std::unique_ptr<CacheBlock> block = TakeFreeCacheBlock();
    if (!block) return kBlockErrWorkBuffer;
    if (!recycled) {
        // A new block starts zeroed, but a recycled one keeps its old bytes, so callers cannot
        // count on zeros.
        block->memory.reset(new (std::nothrow) uint8_t[kCacheBlockSize]());
        if (!block->memory) return kBlockErrWorkBuffer;
        ++g_Cache.blocksAllocated;
    }
    block->next = block->memory.get();
    block->used = 0;
    block->remaining = kCacheBlockSize;
    g_Cache.pending.push_back(std::move(block));
    return 0;
}

// Reads "<number>.bsf" into the work buffer.
int32_t ReadBlockShapeFile(int32_t number) {
    std::FILE* f = OpenWorldDataFile(std::to_string(number) + ".bsf", "rb");
    if (!f) return kBlockErrOpen;
    auto fail = [f](int32_t code) {
        std::fclose(f);
        return code;
    };
    if (std::fseek(f, 0, SEEK_END) != 0) return fail(kBlockErrSize);
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return fail(kBlockErrSize);
    ShapeChunkHead head;
    if (!ReadChunkHead(f, &head)) return fail(kBlockErrHead);
    // The declared length leaves out the 8-byte head: a 100-byte file must declare 92, and after
    // the 4-byte form tag 88 bytes of body remain.
    if (int64_t(head.length) != int64_t(size) - 8) return fail(kBlockErrLength);
    uint8_t form[4];
    if (std::fread(form, 1, 4, f) != 4) return fail(kBlockErrFormRead);
    if (ShapeU32(form) != kTagZORB) return fail(kBlockErrForm);
    const int64_t body = int64_t(size) - 12;
    // The limit lets lengths and cursors within the body fit in int32_t.
    if (body > INT32_MAX / 2) return fail(kBlockErrWorkBuffer);
    if (body > int64_t(g_Cache.work.size())) {
        try {
            g_Cache.work.resize(size_t(body));
        } catch (const std::bad_alloc&) {
            return fail(kBlockErrWorkBuffer);
        }
    }
    if (std::fread(g_Cache.work.data(), 1, size_t(body), f) != size_t(body)) return fail(kBlockErrBodyRead);
    std::fclose(f);
    g_Cache.bodyLength = int32_t(body);
    g_Cache.cursor = 0;
    g_Cache.damaged = false;
    ++g_Cache.filesRead;
    return 0;
}

// The next chunk of the work buffer; the walk ends when a chunk would start within the
// last 4 bytes of the body. A longer fragment or a chunk running past the body ends it as
// damaged.
const uint8_t* NextBlockChunk(ShapeChunkHead* head) {
    const int64_t at = g_Cache.cursor;
    // With a body of 88 bytes, a cursor at 84 ends the walk normally, while one at 82 leaves 6
    // bytes, too few for a chunk head, and marks damage.
    if (at + 4 >= g_Cache.bodyLength) return nullptr;
    if (g_Cache.bodyLength - at < 8) {
        g_Cache.damaged = true;
        return nullptr;
    }
    const uint8_t* p = g_Cache.work.data() + at;
    head->tag = ShapeU32(p);
    head->length = ShapeU32(p + 4);
    // Compared in 64 bits, so a huge length field cannot wrap round and pass.
    if (int64_t(head->length) > g_Cache.bodyLength - at - 8) {
        g_Cache.damaged = true;
        return nullptr;
    }
    // The next chunk follows directly, with no padding after an odd length.
    g_Cache.cursor = int32_t(at + 8 + head->length);
    return p + 8;
}

// Carves count records from the cache and constructs them. Null means either a failure or a count
// of zero, so callers test the count themselves before treating null as an error. No destructor is
// run when blocks are recycled or freed, so T must not own resources.
template <typename T>
T* AllocArray(int32_t count) {
    if (count <= 0) return nullptr;
    if (int64_t(count) * int64_t(sizeof(T)) > kCacheBlockSize) return nullptr;
    // Records with pointers need their alignment: skip to it inside the current block.
    if (!g_Cache.pending.empty()) {
        CacheBlock& b = *g_Cache.pending.back();
        // For 8-byte alignment, a next pointer 4 bytes past a boundary gives a pad of 4. If the
        // pad does not fit, the record cannot fit either and goes to the start of a new block.
        const int32_t pad = int32_t((alignof(T) - reinterpret_cast<uintptr_t>(b.next) % alignof(T)) % alignof(T));
        if (pad > 0 && pad <= b.remaining) BlockCacheAlloc(pad);
    }
    void* p = BlockCacheAlloc(int32_t(sizeof(T)) * count);
    if (!p) return nullptr;
    if (reinterpret_cast<uintptr_t>(p) % alignof(T) != 0) return nullptr;
    T* t = static_cast<T*>(p);
    // Construction also replaces whatever an earlier shape left in a recycled block.
    for (int32_t i = 0; i < count; ++i) new (t + i) T();
    return t;
}

// Skips textures already noted for this file. There are two slots and a third id replaces the
// second: 7, 8, 9 leaves 7 and 9. A failed load is not noted, so the next face with that id tries
// again.
void LoadBlockTexture(int32_t id) {
    if (id == g_Cache.textureIds[0] || id == g_Cache.textureIds[1]) return;
    if (!LoadShapeTexture(id)) return;
    if (g_Cache.textureIds[0] == 0) g_Cache.textureIds[0] = id;
    else g_Cache.textureIds[1] = id;
}

// Decodes a single face from its chunk. The two flags give the record layout, and part must
// already have its points, because the vertex indices are checked against pointCount.
bool ReadBlockFaces(const uint8_t* p, uint32_t length, bool textureIds, bool longNormals, const BlockPart& part,
                    BlockFace& face) {
    const uint8_t* end = p + length;
    if (end - p < 2) return false;
    const int16_t n = ShapeI16(p);
    p += 2;
    if (n < 0 || n > kMaxFaceVertices) return false;
    // Covers all the reads below in one check: four vertices with a texture id and long normals
    // need 8 + 10 + 4 + 12 + 12 = 46 bytes.
    const int64_t rest = int64_t(n) * 2 + 10 + (textureIds ? 4 : 0) + (longNormals ? 12 : 6) + 12;
    if (end - p < rest) return false;
    int16_t* indices = n > 0 ? AllocArray<int16_t>(n) : nullptr;
    if (n > 0 && !indices) return false;
    for (int16_t i = 0; i < n; ++i, p += 2) {
        indices[i] = ShapeI16(p);
        // Later code indexes the point arrays without checking, ComputeBlockNormals among it, so a
        // bad index must stop the load here.
        if (indices[i] < 0 || indices[i] >= part.pointCount) return false;
    }
    face.indices = indices;
    face.count = n;
    face.colour = p[0];
    face.fillColour = int32_t(p[0]) << 16;
    p += 10;
    face.textureId = 0;
    if (textureIds) {
        face.textureId = ShapeI32(p);
        p += 4;
        if (face.textureId != 0 && g_Hardware3D) LoadBlockTexture(face.textureId);
    }
    int32_t normal[3];
    for (int k = 0; k < 3; ++k) {
        if (longNormals) {
            normal[k] = ShapeI32(p);
            p += 4;
        } else {
            normal[k] = ShapeI16(p);
            p += 2;
        }
    }
    // The axes turn the same way as the points do, (x, y, z) to (y, -x, z). A file normal of
    // (1024, 0, 0) becomes (0, -65536, 0), and its float form (0, -1, 0).
    face.normal[0] = normal[1] * 64;
    face.normal[1] = -normal[0] * 64;
    face.normal[2] = normal[2] * 64;
    if (g_Hardware3D)
        for (int k = 0; k < 3; ++k) face.normalF[k] = float(face.normal[k]) / 65536.0f;
    p += 8;
    face.flags = ShapeI32(p);
    return true;
}

// Gives each point the normalised sum of the normals of the faces that use it. Without memory for
// the array it returns early and the shape still loads, so vertexNormals can be missing.
void ComputeBlockNormals(BlockPart& part) {
    if (part.pointCount <= 0) return;
    float* normals = AllocArray<float>(part.pointCount * 3);
    if (!normals) return;
    std::vector<double> sum(size_t(part.pointCount) * 3, 0.0);
    std::vector<int32_t> uses(size_t(part.pointCount), 0);
    for (int16_t f = 0; f < part.faceCount; ++f) {
        const BlockFace& face = part.faces[f];
        for (int16_t i = 0; i < face.count; ++i) {
            const size_t v = size_t(face.indices[i]);
            for (int k = 0; k < 3; ++k) sum[v * 3 + size_t(k)] += face.normal[k];
            ++uses[v];
        }
    }
    for (int32_t v = 0; v < part.pointCount; ++v) {
        // Points that no face uses keep the zero normal from AllocArray.
        if (!uses[size_t(v)]) continue;
        double n[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            // The divisor cancels out in the normalising below. Two faces with normals (65536, 0,
            // 0) and (0, 65536, 0) give (128, 128, 0), then about (0.707, 0.707, 0).
            n[k] = sum[size_t(v) * 3 + size_t(k)] / (256.0 * uses[size_t(v)]);
            len += n[k] * n[k];
        }
        len = std::sqrt(len);
        // Opposite face normals can cancel to length zero, which must not become a division by
        // zero.
        for (int k = 0; k < 3; ++k) normals[v * 3 + k] = len > 0 ? float(n[k] / len) : 0.0f;
    }
    part.vertexNormals = normals;
}

}  // namespace

// Empties the lookup table and opens a block for the next shapes. The result is 0 even if no block
// could be opened, as BlockCacheAlloc tries again when it finds none.
int32_t InitBlockShapeCache() {
    // A flush keeps the work buffer, so this part runs on first use and after FreeBlockShapeCache.
    if (!g_Cache.initialized && g_Cache.work.empty()) {
        g_Cache.work.resize(kInitialWorkBuffer);
        g_Cache.pending.clear();
        g_Cache.freeList.clear();
    }
    OpenCacheBlock();
    for (LookupEntry& e : g_Cache.lookup) e = LookupEntry{};
    g_Cache.lookupCount = 0;
    g_Cache.initialized = true;
    return 0;
}

// Returns raw memory from the current block, opening another when the rest is too small; that rest
// is then left unused. Blocks do not move, so results stay valid until a flush.
void* BlockCacheAlloc(int32_t size) {
    if (size < 0 || size > kCacheBlockSize) return nullptr;
    // Rounds up to a multiple of four, 5 to 8 for example, so next stays 4-byte aligned.
    size = (size + 3) & ~3;
    if (g_Cache.pending.empty() || size > g_Cache.pending.back()->remaining) {
        if (OpenCacheBlock() != 0) return nullptr;
        // Rounding can lift a request just under the limit above a whole block, so even a fresh
        // block is checked.
        if (size > g_Cache.pending.back()->remaining) return nullptr;
    }
    CacheBlock& b = *g_Cache.pending.back();
    void* p = b.next;
    b.next += size;
    b.used += size;
    b.remaining -= size;
    return p;
}

// A shape head with its three arrays (distances, squared distances, parts) for `levels`
// levels from the cache memory; null when a piece cannot be had.
BlockShape* NewBlockShape(int16_t version, int16_t levels) {
    BlockShape* shape = AllocArray<BlockShape>(1);
    if (!shape) return nullptr;
    shape->version = version;
    shape->levelCount = levels;
    if (levels > 0) {
        shape->distances = AllocArray<int32_t>(levels);
        shape->squaredDistances = AllocArray<float>(levels);
        shape->parts = AllocArray<BlockPart*>(levels);
        if (!shape->distances || !shape->squaredDistances || !shape->parts) return nullptr;
    }
    return shape;
}

// A part with room for `faces` faces from the cache memory (its points come with their
// chunk); null when a piece cannot be had.
BlockPart* NewBlockPart(int16_t faces) {
    BlockPart* p = AllocArray<BlockPart>(1);
    if (!p) return nullptr;
    // Set before the allocation, but a part whose faces failed is never handed out.
    p->faceCount = faces;
    if (faces > 0 && !(p->faces = AllocArray<BlockFace>(faces))) return nullptr;
    return p;
}

// Returns the cached shape for n or builds it from its file. On an error *out is untouched and
// nothing enters the table, so the next call reads the file again; memory already carved stays
// taken until a flush.
int32_t LoadBlockShape(int32_t n, BlockShape** out) {
    for (int32_t i = g_Cache.lookupCount - 1; i >= 0; --i) {
        if (g_Cache.lookup[i].number == n) {
            *out = g_Cache.lookup[i].shape;
            return 0;
        }
    }
    if (!g_Cache.initialized) InitBlockShapeCache();
    // A full table is refused before any file is read; a flush makes room again.
    if (g_Cache.lookupCount >= kBlockLookupSize) return kBlockErrLookupFull;
    // Shape 35 is sought as 20035.bsf with hardware rendering, then as 10035.bsf if that cannot be
    // read.
    int32_t number = g_Hardware3D ? n + 20000 : n + 10000;
    int32_t rc = ReadBlockShapeFile(number);
    if (rc != 0 && g_Hardware3D) {
        number = n + 10000;
        rc = ReadBlockShapeFile(number);
    }
    if (rc != 0) return rc;
    // Works in place and must run before the walk. It takes the number of the file actually read,
    // which is why the fallback above updates number.
    ScrambleShapeData(g_Cache.work.data(), g_Cache.bodyLength, number);
    g_Cache.textureIds[0] = g_Cache.textureIds[1] = 0;

    BlockShape* shape = nullptr;
    BlockPart* part = nullptr;
    int32_t partsMade = 0, facesRead = 0;
    int16_t declaredPoints = 0;  // the current part's SINF count; none read before its chunk
    bool textureIds = false, longNormals = false;
    ShapeChunkHead h;
    while (const uint8_t* d = NextBlockChunk(&h)) {
        if (h.tag == kTagSHDR) {
            if (h.length < 4) return kBlockErrFace;
            const int16_t version = ShapeI16(d);
            if (version != 4 && version != 5) return kBlockErrVersion;
            const int16_t levels = ShapeI16(d + 2);
            if (levels < 0) return kBlockErrVersion;
            // The distances follow the first 4 bytes, so three levels need at least 16.
            if (h.length < 4 + 4u * uint32_t(levels)) return kBlockErrFace;
            textureIds = version == 5;
            shape = NewBlockShape(version, levels);
            if (!shape) return kBlockErrHeadMemory;
            for (int16_t i = 0; i < levels; ++i) {
                shape->distances[i] = ShapeI32(d + 4 + 4 * i);
                const float f = float(shape->distances[i]);
                // Squared as a float, because 50000 * 50000 already exceeds int32_t.
                shape->squaredDistances[i] = f * f;
            }
            part = nullptr;
            partsMade = 0;
        } else if (h.tag == kTagSINF) {
            // A level beyond the declared count is skipped, and part stays on the last one made.
            if (!shape || partsMade >= shape->levelCount) continue;
            if (h.length < 4) return kBlockErrFace;
            const int16_t P = ShapeI16(d), F = ShapeI16(d + 2);
            if (P < 0 || F < 0 || P > kMaxLevelPoints) return kBlockErrFace;
            // The points come with their chunk; the face slots are no more than the FACT
            // chunks that follow for this part.
            BlockPart* p = NewBlockPart(int16_t(std::min<int32_t>(
                F, CountFaceChunks(g_Cache.work.data(), g_Cache.bodyLength, g_Cache.cursor,
                                   partsMade + 1 < shape->levelCount))));
            if (!p) return kBlockErrPartMemory;
            shape->parts[partsMade++] = p;
            part = p;
            declaredPoints = P;
            facesRead = 0;
        } else if (h.tag == kTagPNTS || h.tag == kTagLPNT) {
            // The kind of points chunk also sets the width of the normals in the face chunks that
            // follow.
            longNormals = h.tag == kTagLPNT;
            if (!part) continue;
            const uint32_t rec = h.tag == kTagPNTS ? 14 : 20;
            if (h.length < rec * uint32_t(declaredPoints)) return kBlockErrFace;
            ShapePoint* points = nullptr;
            ShapePointF* pointsF = nullptr;
            if (declaredPoints > 0) {
                if (!(points = AllocArray<ShapePoint>(declaredPoints))) return kBlockErrPartMemory;
                if (g_Hardware3D && !(pointsF = AllocArray<ShapePointF>(declaredPoints))) return kBlockErrPartMemory;
            }
            part->points = points;
            part->pointsF = pointsF;
            // Set together with the arrays, so the face checks never accept an index without a
            // point behind it.
            part->pointCount = declaredPoints;
            for (int16_t i = 0; i < part->pointCount; ++i) {
                const uint8_t* q = d + rec * uint32_t(i);
                int32_t x, y, z, u, v;
                if (rec == 14) {
                    x = ShapeI16(q), y = ShapeI16(q + 2), z = ShapeI16(q + 4), u = ShapeI32(q + 6), v = ShapeI32(q + 10);
                } else {
                    x = ShapeI32(q), y = ShapeI32(q + 4), z = ShapeI32(q + 8), u = ShapeI32(q + 12), v = ShapeI32(q + 16);
                }
                // A file point (100, 200, 30) is stored as (200, -100, 30).
                points[i] = {y, -x, z, u, v};
                if (pointsF) pointsF[i] = {float(y), float(-x), float(z), float(u) / 65536.0f, float(v) / 65536.0f};
            }
        } else if (h.tag == kTagFACT) {
            // faces has exactly faceCount slots, so one face chunk too many would write past the
            // array.
            if (!part || facesRead >= part->faceCount) return kBlockErrFace;
            if (!ReadBlockFaces(d, h.length, textureIds, longNormals, *part, part->faces[facesRead]))
                return kBlockErrFace;
            ++facesRead;
        } else if (h.tag == kTagHINT) {
            if (!part) continue;
            uint32_t off = 0;
            for (OctantFaceList& list : part->octants) {
                // off never passes h.length, so this unsigned subtraction cannot wrap.
                if (h.length - off < 2) return kBlockErrFace;
                const int16_t count = ShapeI16(d + off);
                off += 2;
                if (count < 0 || h.length - off < 2u * uint32_t(count)) return kBlockErrFace;
                BlockFace** faces = count > 0 ? AllocArray<BlockFace*>(count) : nullptr;
                if (count > 0 && !faces) return kBlockErrHintMemory;
                for (int16_t i = 0; i < count; ++i, off += 2) {
                    const int16_t f = ShapeI16(d + off);
                    if (f < 0 || f >= part->faceCount) return kBlockErrFace;
                    // The slots exist since the SINF chunk, so a list may point at faces whose own
                    // chunks come later.
                    faces[i] = &part->faces[f];
                }
                list.count = count;
                list.faces = faces;
            }
        } else if (h.tag == kTagANTP) {
            // One such chunk rejects the whole shape, whatever was built before it.
            return kBlockErrMovingParts;
        }
    }
    // Checked after the loop, because a damaged body ends the walk just as a complete one does.
    if (g_Cache.damaged) return kBlockErrFace;
    if (!shape) return kBlockErrVersion;
    if (g_Hardware3D)
        for (int16_t i = 0; i < shape->levelCount; ++i)
            if (shape->parts[i]) ComputeBlockNormals(*shape->parts[i]);
    // Stored under n rather than the file number, so a shape from the fallback file is found again
    // too.
    g_Cache.lookup[g_Cache.lookupCount++] = {shape, n};
    *out = shape;
    return 0;
}

// Forgets the shapes but keeps their blocks for reuse. The blocks go to the free list first, so
// the block that InitBlockShapeCache opens can be one of them.
void FlushBlockShapeCache() {
    for (auto& b : g_Cache.pending) g_Cache.freeList.push_back(std::move(b));
    g_Cache.pending.clear();
    InitBlockShapeCache();
}

// Gives the memory back as well. The next LoadBlockShape sets the cache up again by itself.
void FreeBlockShapeCache() {
    if (g_Cache.lookupCount > 0) FlushBlockShapeCache();
    g_Cache.work.clear();
    g_Cache.work.shrink_to_fit();
    g_Cache.freeList.clear();
    g_Cache.pending.clear();
    g_Cache.lookupCount = 0;
    g_Cache.initialized = false;
}

// blocksAllocated and filesRead are running totals that neither a flush nor a free resets; the
// other values describe the present moment.
BlockCacheStats GetBlockCacheStats() {
    BlockCacheStats s;
    s.blocksInUse = int32_t(g_Cache.pending.size());
    s.freeBlocks = int32_t(g_Cache.freeList.size());
    s.blocksAllocated = g_Cache.blocksAllocated;
    s.lookupCount = g_Cache.lookupCount;
    s.filesRead = g_Cache.filesRead;
    s.workBufferSize = int32_t(g_Cache.work.size());
    return s;
}

// Copies the first level into plain lists. When there is none it returns false and leaves *out as
// it was.
bool CopyBlockGeometry(const BlockShape* shape, BlockGeometryCopy* out) {
    if (!shape || shape->levelCount <= 0 || !shape->parts || !shape->parts[0]) return false;
    const BlockPart& p = *shape->parts[0];
    *out = BlockGeometryCopy{};
    for (int16_t i = 0; i < p.pointCount; ++i) {
        const ShapePoint& v = p.points[i];
        out->vertices.insert(out->vertices.end(), {v.x, v.y, v.z, v.u, v.v, 0});
    }
    for (int16_t f = 0; f < p.faceCount; ++f) {
        const BlockFace& face = p.faces[f];
        out->faces.emplace_back(face.indices, face.indices + std::max<int16_t>(face.count, 0));
        // Undoes part of the factor 64 from loading: a file value of 1024 is held as 65536 and
        // copied out as 16384.
        out->normals.push_back({face.normal[0] / 4, face.normal[1] / 4, face.normal[2] / 4});
    }
    return true;
}
