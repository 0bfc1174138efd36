// Shape container files (".bsf"): the container head, the scrambled body, the chunk walk
// and the file-level shape records that the object-shape reader and the terrain library's
// block builder read.
//
// A container: 4-byte tag (ignored), 4-byte length (file size - 8), form type ZORB, then
// the body of chunks (8-byte head: tag, data length; then the data), scrambled as a whole
// with a key stream seeded by the file's number. All integers little-endian. Four-character
// codes are stored as the little-endian value of the constant ('S'<<24 | 'H'<<16 | ...),
// so the bytes of SHDR appear as R, D, H, S.
//
// Every length and index read from a file is checked against the data present: a chunk
// that runs past the end of the body, a record longer than its chunk, a point index beyond
// the points read for the part (none before its PNTS or LPNT chunk), a face-order entry
// beyond its faces, a face of more than kMaxFaceVertices vertices or a level of more than
// kMaxLevelPoints points (shape_types.h) fails the read with kShapeErrBadFace (object and
// terrain readers) instead of reading outside the buffers. Memory is taken as the chunks
// that fill it come, so a small file cannot ask for more than a small multiple of its size.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/shape_types.h"

constexpr uint32_t ShapeTag(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}
constexpr uint32_t kTagZORB = ShapeTag("ZORB");
constexpr uint32_t kTagSHDR = ShapeTag("SHDR");
constexpr uint32_t kTagSINF = ShapeTag("SINF");
constexpr uint32_t kTagPNTS = ShapeTag("PNTS");
constexpr uint32_t kTagLPNT = ShapeTag("LPNT");
constexpr uint32_t kTagFACT = ShapeTag("FACT");
constexpr uint32_t kTagHINT = ShapeTag("HINT");
constexpr uint32_t kTagANTP = ShapeTag("ANTP");

// Face flags of the file and the shape records.
constexpr int32_t kFaceAttachNext = 0x4;  // file only: the next FACT is attached to this face
constexpr int32_t kFaceMarking = 0x40;
constexpr int32_t kFaceMovingPart = 0x100;
constexpr int32_t kFaceSoftTexture = 0x400;

// ---- the container ----

// Last-error codes of OpenShapeContainer (0 after a file was opened).
enum : int32_t {
    kContainerSeekEnd = 2,
    kContainerTell = 3,
    kContainerSeekStart = 4,
    kContainerHead = 5,
    kContainerLength = 6,
    kContainerFormRead = 7,
    kContainerForm = 8,
    kContainerNoMemory = 9,
    kContainerBodyRead = 10,
};
extern int32_t g_ShapeContainerError;

// Opens the named file through the data-file opener (world/world_files.h), checks the
// head and reads the body (still scrambled). Returns the body and its length (file size
// - 12), or null. The body becomes the one open container with its chunk cursor at the
// start; a previous container is closed first.
uint8_t* OpenShapeContainer(const std::string& name, int32_t* length);
struct ShapeChunkHead {
    uint32_t tag = 0;
    uint32_t length = 0;
};
// The data of the next chunk of the open container, or null at the end of the body (or
// without a container). A chunk whose head or data runs past the end of the body ends the
// walk and marks the container damaged.
const uint8_t* NextShapeChunk(ShapeChunkHead* head);
bool ShapeContainerDamaged();
void CloseShapeContainer();
// Reads an 8-byte chunk head from an open file; true when both words were read.
bool ReadChunkHead(std::FILE* file, ShapeChunkHead* head);

// The number of FACT chunks of an unscrambled body from the chunk head at offset at up to
// the next SHDR (or the next SINF when stopAtSinf), the end or a chunk that runs past the
// end: the most faces the part opened just before at can read. The readers size a part's
// face slots by it, never by the part head's count alone.
int32_t CountFaceChunks(const uint8_t* body, int32_t length, int64_t at, bool stopAtSinf);

// The key stream and the scrambling: the same operation scrambles and unscrambles.
void SeedShapeKey(int32_t fileNumber);
uint32_t NextShapeKey();
void ScrambleShapeData(uint8_t* body, int32_t length, int32_t fileNumber);

// ---- the file-level records ----

struct ShapeFilePoint {
    int32_t x = 0, y = 0, z = 0, u = 0, v = 0;  // file axes, as stored
};

struct ShapeFileFace {
    int16_t count = 0;
    std::vector<int16_t> indices;
    uint8_t colour = 0, reserved = 0, movingPart = 0, movingPartState = 0;
    int16_t spare[2] = {};
    int16_t texturePlacement = 0;
    int32_t normal[3] = {};  // file axes
    int32_t flags = 0;
    std::unique_ptr<ShapeFileFace> attached;
    int32_t textureId = 0;
};

struct MovingPartRecord {
    int16_t identifier = 0, kind = 0, stateCount = 0, stateRate = 0;
};

// pointCount and movingCount count the records read (0 without their chunk); faceCount the
// face slots: the part head's count, or fewer when fewer FACT chunks follow it.
struct ShapeFilePart {
    int16_t pointCount = 0, faceCount = 0;
    std::vector<ShapeFilePoint> points;
    std::vector<ShapeFileFace> faces;
    std::array<std::vector<ShapeFileFace*>, 8> octants;
    int32_t partValue = 0;
    int16_t partWord = 0;
    int16_t movingCount = 0;
    std::vector<MovingPartRecord> moving;
};

struct ShapeFileHead {
    int16_t kind = 4;  // 4 for object shapes; the file's version for terrain blocks
    int16_t levelCount = 0;
    std::vector<int32_t> distances;
    std::vector<std::unique_ptr<ShapeFilePart>> parts;  // null until the level's SINF
};

// Reader error codes (the object-shape reader).
enum : int32_t {
    kShapeErrNoFile = 1,
    kShapeErrVersion = 2,
    kShapeErrHeadMemory = 3,
    kShapeErrPartMemory = 4,
    kShapeErrAttachedMemory = 5,
    kShapeErrBadFace = 6,  // also: any length or index that does not fit the data present
    kShapeErrIndexMemory = 7,
    kShapeErrHintMemory = 8,
};

// Walks the chunks of the open container (unscrambled) into file-level records; kind is the
// head's kind word (0: the file's version). Null with *error set on failure; null with
// *error 0 when the body holds no SHDR.
std::unique_ptr<ShapeFileHead> ReadShapeChunks(int16_t kind, int32_t* error);
// Opens "<number>.bsf", unscrambles it and walks it. Null with *error set on failure
// (kShapeErrNoFile when the file cannot be read as a container).
std::unique_ptr<ShapeFileHead> ReadShapeFileNumber(int32_t number, int16_t kind, int32_t* error);

// Little-endian field readers.
inline int16_t ShapeI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline uint32_t ShapeU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t ShapeI32(const uint8_t* p) { return int32_t(ShapeU32(p)); }

