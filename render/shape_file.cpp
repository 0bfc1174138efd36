/*
 * Reads a numbered ".bsf" file into a tree of head, parts and faces. ReadShapeFileNumber drives
 * the steps in a fixed order: load the body into the one global container, unscramble it in place,
 * walk its chunks, close it. Chunk data stays in the container's buffer and is copied into the
 * records, so the returned tree outlives the container. The walk depends on chunk order, because a
 * chunk applies to the head, part or face read before it. The container cursor and the key state
 * are globals, so two files cannot be read in an interleaved way.
 */
#include "render/shape_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "world/world_files.h"

int32_t g_ShapeContainerError = 0;

namespace {

// NextShapeChunk returns pointers into body, so they are valid only until the container is closed
// or another one is opened. The flag damaged tells a broken walk from one that reached the end,
// since both return null.
struct OpenContainer {
    std::unique_ptr<uint8_t[]> body;
    int32_t length = 0;
    int32_t cursor = 0;  // offset of the next chunk head
    bool damaged = false;
};
OpenContainer g_Container;

// The key stream of the shape files. These values are part of the file format: files
// scrambled with other values cannot be read, so they are chosen here once and never
// changed. The seed spreads the file number over all 32 bits; each step is a linear
// congruential step followed by adding the state rotated left by 13 bits.
constexpr uint32_t kKeySeedMultiplier = 0x9E3779B1u;
constexpr uint32_t kKeySeedMix = 0x5A3C96E1u;
constexpr uint32_t kKeyMultiplier = 1664525u;
constexpr uint32_t kKeyAddend = 1013904223u;
constexpr int kKeyRotation = 13;
uint32_t g_KeyState = 0;

}  // namespace

// On each failure after the file is open, fail stores the code and closes the file. The old
// container is already gone by then and the new one is installed last, so a failed call leaves no
// container open. The error code is reset only once a file has been opened.
uint8_t* OpenShapeContainer(const std::string& name, int32_t* length) {
    CloseShapeContainer();
    std::FILE* f = OpenWorldDataFile(name, "rb");
    if (!f) return nullptr;
    g_ShapeContainerError = 0;
    auto fail = [&](int32_t code) -> uint8_t* {
        g_ShapeContainerError = code;
        std::fclose(f);
        return nullptr;
    };
    if (std::fseek(f, 0, SEEK_END) != 0) return fail(kContainerSeekEnd);
    const long size = std::ftell(f);
    if (size < 0) return fail(kContainerTell);
    if (std::fseek(f, 0, SEEK_SET) != 0) return fail(kContainerSeekStart);
    ShapeChunkHead head;
    if (!ReadChunkHead(f, &head)) return fail(kContainerHead);
    // The length word leaves out the tag and itself. A 100-byte file must therefore store 92, and
    // its body is 88 bytes after the four bytes of the form type.
    if (int64_t(head.length) != int64_t(size) - 8) return fail(kContainerLength);
    uint8_t form[4];
    if (std::fread(form, 1, 4, f) != 4) return fail(kContainerFormRead);
    if (ShapeU32(form) != kTagZORB) return fail(kContainerForm);
    // Keeps the body length within int32_t, with room for the additions that the cursor and the
    // scrambling loop make near the end. The size is at least 12 here, because head and form type
    // were read.
    if (size - 12 > INT32_MAX - 8) return fail(kContainerNoMemory);
    std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[size_t(size - 8)]);
    if (!body) return fail(kContainerNoMemory);
    const size_t bodyLength = size_t(size - 12);
    if (std::fread(body.get(), 1, bodyLength, f) != bodyLength) return fail(kContainerBodyRead);
    std::fclose(f);
    g_Container.body = std::move(body);
    g_Container.length = int32_t(bodyLength);
    g_Container.cursor = 0;
    g_Container.damaged = false;
    if (length) *length = g_Container.length;
    return g_Container.body.get();
}

// Chunks follow each other without padding, also after an odd length. With a 20-byte body, a first
// chunk of 12 data bytes moves the cursor to 20 and the next call returns null undamaged; one to
// seven left-over bytes would mark damage instead.
const uint8_t* NextShapeChunk(ShapeChunkHead* head) {
    if (!g_Container.body || g_Container.damaged) return nullptr;
    const int64_t at = g_Container.cursor;
    if (at >= g_Container.length) return nullptr;
    const uint8_t* p = g_Container.body.get() + at;
    if (g_Container.length - at < 8) {
        g_Container.damaged = true;
        return nullptr;
    }
    head->tag = ShapeU32(p);
    head->length = ShapeU32(p + 4);
    // Compared in 64 bits because the length word may be any 32-bit value. Once this passes, the
    // new cursor is at most the body length and fits int32_t.
    if (int64_t(head->length) > g_Container.length - at - 8) {
        g_Container.damaged = true;
        return nullptr;
    }
    g_Container.cursor = int32_t(at + 8 + head->length);
    return p + 8;
}

// Attached faces are counted too although they take no slot, so the result is an upper bound. It
// only peeks at the body and leaves the container cursor where it is.
int32_t CountFaceChunks(const uint8_t* body, int32_t length, int64_t at, bool stopAtSinf) {
    int32_t count = 0;
    while (at >= 0 && length - at >= 8) {
        const uint32_t tag = ShapeU32(body + at);
        const uint32_t size = ShapeU32(body + at + 4);
        if (tag == kTagSHDR || (stopAtSinf && tag == kTagSINF)) break;
        if (int64_t(size) > length - at - 8) break;
        if (tag == kTagFACT) ++count;
        at += 8 + int64_t(size);
    }
    return count;
}

bool ShapeContainerDamaged() { return g_Container.damaged; }

void CloseShapeContainer() { g_Container = OpenContainer{}; }

bool ReadChunkHead(std::FILE* file, ShapeChunkHead* head) {
    uint8_t b[8];
    if (std::fread(b, 1, 8, file) != 8) return false;
    head->tag = ShapeU32(b);
    head->length = ShapeU32(b + 4);
    return true;
}

// The multiplication binds before the exclusive or: file number 0 gives kKeySeedMix itself, and
// number 1 gives 0xC40BEF50.
void SeedShapeKey(int32_t fileNumber) {
    g_KeyState = uint32_t(fileNumber) * kKeySeedMultiplier ^ kKeySeedMix;
}

uint32_t NextShapeKey() {
    uint32_t s = g_KeyState * kKeyMultiplier + kKeyAddend;
    s += (s << kKeyRotation) | (s >> (32 - kKeyRotation));
    g_KeyState = s;
    return s;
}

// The four-byte window moves one byte at a time, so most bytes are changed by four successive
// keys. The keys depend on the file number and never on the data, so the whole pass amounts to a
// fixed exclusive-or pattern, and a second pass restores the input. A body shorter than four bytes
// stays unchanged.
void ScrambleShapeData(uint8_t* body, int32_t length, int32_t fileNumber) {
    SeedShapeKey(fileNumber);
    for (int32_t i = 0; i + 4 <= length; ++i) {
        const uint32_t w = ShapeU32(body + i) ^ NextShapeKey();
        body[i] = uint8_t(w);
        body[i + 1] = uint8_t(w >> 8);
        body[i + 2] = uint8_t(w >> 16);
        body[i + 3] = uint8_t(w >> 24);
    }
}

namespace {

// Reads one FACT record; false when the record does not fit its chunk, has more vertices
// than the pipelines draw or names a point beyond the points read for the part.
bool ReadFaceRecord(const uint8_t* p, uint32_t length, bool textureIds, bool longNormals,
                    int16_t pointCount, ShapeFileFace& face) {
    const uint8_t* end = p + length;
    auto room = [&](size_t n) { return size_t(end - p) >= n; };
    if (!room(2)) return false;
    face.count = ShapeI16(p);
    p += 2;
    if (face.count < 0 || face.count > kMaxFaceVertices) return false;
    // The size of everything after the count, checked once so that the reads below need no checks
    // of their own. A triangle with a texture id and short normals needs 6 + 10 + 4 + 6 + 12 = 38
    // bytes, 40 with the count. Longer records pass and their tail is ignored.
    const size_t rest = size_t(face.count) * 2 + 10 + (textureIds ? 4 : 0) + (longNormals ? 12 : 6) + 12;
    if (!room(rest)) return false;
    face.indices.resize(size_t(face.count));
    for (int16_t i = 0; i < face.count; ++i, p += 2) {
        face.indices[size_t(i)] = ShapeI16(p);
        if (face.indices[size_t(i)] < 0 || face.indices[size_t(i)] >= pointCount) return false;
    }
    face.colour = p[0];
    face.reserved = p[1];
    face.movingPart = p[2];
    face.movingPartState = p[3];
    face.spare[0] = ShapeI16(p + 4);
    face.spare[1] = ShapeI16(p + 6);
    face.texturePlacement = ShapeI16(p + 8);
    p += 10;
    if (textureIds) {
        face.textureId = ShapeI32(p);
        p += 4;
    }
    for (int k = 0; k < 3; ++k) {
        if (longNormals) {
            face.normal[k] = ShapeI32(p);
            p += 4;
        } else {
            face.normal[k] = ShapeI16(p);
            p += 2;
        }
    }
    // Eight bytes between the normal and the flags are skipped; together with the flags they are
    // the final 12 of the size check.
    p += 8;
    face.flags = ShapeI32(p);
    return true;
}

}  // namespace

// The body must already be unscrambled and the cursor at its start. Chunks with an unknown tag are
// passed over. A level whose SINF never comes keeps a null entry in parts, so callers must test
// for it.
std::unique_ptr<ShapeFileHead> ReadShapeChunks(int16_t kind, int32_t* error) {
    *error = 0;
    const uint8_t* const body = g_Container.body.get();
    const int32_t length = g_Container.length;
    std::unique_ptr<ShapeFileHead> head;
    ShapeFilePart* part = nullptr;
    ShapeFileFace* face = nullptr;  // the face read last (attached faces chain from it)
    int32_t faceCounter = 0;
    int16_t declaredPoints = 0, declaredMoving = 0;  // the current part's SINF counts
    // longNormals is set by the first LPNT and stays set for the rest of the walk, while
    // textureIds is decided anew by each SHDR.
    bool textureIds = false, longNormals = false;
    auto fail = [&](int32_t code) {
        *error = code;
        return std::unique_ptr<ShapeFileHead>();
    };
    try {
        ShapeChunkHead chunk;
        while (const uint8_t* d = NextShapeChunk(&chunk)) {
            const uint32_t tag = chunk.tag, size = chunk.length;
            // NextShapeChunk has already moved the cursor past the current chunk, so this is where
            // counting the faces of a new part begins.
            const int64_t at = g_Container.cursor;  // the next chunk's head
            if (tag == kTagSHDR) {
                if (size < 4) return fail(kShapeErrBadFace);
                const int16_t version = ShapeI16(d);
                if (version != 4 && version != 5) return fail(kShapeErrVersion);
                const int16_t levels = ShapeI16(d + 2);
                if (levels < 0) return fail(kShapeErrVersion);
                if (size < 4 + 4u * uint32_t(levels)) return fail(kShapeErrBadFace);
                textureIds = version == 5;
                head = std::make_unique<ShapeFileHead>();
                head->kind = kind ? kind : version;
                head->levelCount = levels;
                head->distances.resize(size_t(levels));
                head->parts.resize(size_t(levels));
                for (int16_t i = 0; i < levels; ++i) head->distances[size_t(i)] = ShapeI32(d + 4 + 4 * i);
                // A further SHDR replaces the head and frees its parts, so these pointers into the
                // old tree must be dropped.
                part = nullptr;
                face = nullptr;
            } else if (tag == kTagSINF) {
                // Parts fill the levels in file order, each SINF taking the first empty one.
                // Without a head, or with all levels filled, the chunk is skipped and the current
                // part stays current.
                if (!head) continue;
                size_t slot = 0;
                while (slot < head->parts.size() && head->parts[slot]) ++slot;
                if (slot == head->parts.size()) continue;  // all levels have their part
                if (size < 12) return fail(kShapeErrBadFace);
                const int16_t P = ShapeI16(d), F = ShapeI16(d + 2), A = ShapeI16(d + 4);
                if (P < 0 || F < 0 || A < 0 || P > kMaxLevelPoints) return fail(kShapeErrBadFace);
                // Points and moving-part records are made when their chunks come, and no
                // more face slots than there are FACT chunks for this part: a part head
                // alone never asks for memory its file does not back.
                const bool morePartsOpen = slot + 1 < head->parts.size();
                auto p = std::make_unique<ShapeFilePart>();
                p->faceCount = int16_t(std::min<int32_t>(F, CountFaceChunks(body, length, at, morePartsOpen)));
                p->partWord = ShapeI16(d + 6);
                p->partValue = ShapeI32(d + 8);
                // The slots are sized once and must not be resized later: face and the octant
                // lists hold pointers into this vector.
                p->faces.resize(size_t(p->faceCount));
                part = p.get();
                head->parts[slot] = std::move(p);
                declaredPoints = P;
                declaredMoving = A;
                faceCounter = 0;
                face = nullptr;
            } else if (tag == kTagPNTS || tag == kTagLPNT) {
                if (tag == kTagLPNT) longNormals = true;
                if (!part) continue;
                // A PNTS record holds three 16-bit coordinates and two 32-bit values, 14 bytes; an
                // LPNT record holds five 32-bit values, 20 bytes.
                const uint32_t rec = tag == kTagPNTS ? 14 : 20;
                if (size < rec * uint32_t(declaredPoints)) return fail(kShapeErrBadFace);
                part->points.resize(size_t(declaredPoints));
                part->pointCount = declaredPoints;
                for (int16_t i = 0; i < part->pointCount; ++i) {
                    const uint8_t* q = d + rec * uint32_t(i);
                    ShapeFilePoint& pt = part->points[size_t(i)];
                    if (rec == 14) {
                        pt = {ShapeI16(q), ShapeI16(q + 2), ShapeI16(q + 4), ShapeI32(q + 6), ShapeI32(q + 10)};
                    } else {
                        pt = {ShapeI32(q), ShapeI32(q + 4), ShapeI32(q + 8), ShapeI32(q + 12), ShapeI32(q + 16)};
                    }
                }
            } else if (tag == kTagFACT) {
                if (!part) return fail(kShapeErrBadFace);
                ShapeFileFace* target;
                // An attached face hangs on the face before it and uses no slot. With faces A, B
                // and C where only A has the flag, A takes slot 0, B hangs on A and C takes slot
                // 1. If B has it too, C hangs on B.
                if (face && (face->flags & kFaceAttachNext)) {
                    face->attached = std::make_unique<ShapeFileFace>();
                    target = face->attached.get();
                } else {
                    if (faceCounter >= part->faceCount) return fail(kShapeErrBadFace);
                    target = &part->faces[size_t(faceCounter++)];
                }
                if (!ReadFaceRecord(d, size, textureIds, longNormals, part->pointCount, *target))
                    return fail(kShapeErrBadFace);
                face = target;
            } else if (tag == kTagHINT) {
                if (!part) continue;
                uint32_t off = 0;
                // Eight lists, each a count followed by that many slot numbers; eight empty lists
                // take 16 bytes. The checks keep off at or below size, so the unsigned subtraction
                // cannot wrap. Attached faces have no number of their own here.
                for (auto& list : part->octants) {
                    if (size - off < 2) return fail(kShapeErrBadFace);
                    const int16_t n = ShapeI16(d + off);
                    off += 2;
                    if (n < 0 || size - off < 2u * uint32_t(n)) return fail(kShapeErrBadFace);
                    list.clear();
                    for (int16_t i = 0; i < n; ++i, off += 2) {
                        const int16_t f = ShapeI16(d + off);
                        if (f < 0 || f >= part->faceCount) return fail(kShapeErrBadFace);
                        list.push_back(&part->faces[size_t(f)]);
                    }
                }
            } else if (tag == kTagANTP) {
                if (!part) continue;
                if (size < 8u * uint32_t(declaredMoving)) return fail(kShapeErrBadFace);
                part->moving.resize(size_t(declaredMoving));
                part->movingCount = declaredMoving;
                for (int16_t i = 0; i < part->movingCount; ++i) {
                    const uint8_t* q = d + 8 * i;
                    part->moving[size_t(i)] = {ShapeI16(q), ShapeI16(q + 2), ShapeI16(q + 4), ShapeI16(q + 6)};
                }
            }
        }
        // A chunk running past the end of the body.
        if (g_Container.damaged) return fail(kShapeErrBadFace);
    } catch (const std::bad_alloc&) {
        // The code depends on whether a part had been started when memory ran out. The partly
        // built tree is released with head.
        return fail(part ? kShapeErrIndexMemory : kShapeErrPartMemory);
    }
    return head;
}

std::unique_ptr<ShapeFileHead> ReadShapeFileNumber(int32_t number, int16_t kind, int32_t* error) {
    int32_t length = 0;
    // The file number also seeds the key, so a file copied to another number no longer
    // unscrambles. When opening fails, the detailed reason is in g_ShapeContainerError.
    uint8_t* body = OpenShapeContainer(std::to_string(number) + ".bsf", &length);
    if (!body) {
        *error = kShapeErrNoFile;
        return nullptr;
    }
    ScrambleShapeData(body, length, number);
    auto head = ReadShapeChunks(kind, error);
    // Reached after a failed walk as well, so the body is released either way.
    CloseShapeContainer();
    return head;
}
