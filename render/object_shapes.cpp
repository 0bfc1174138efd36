/*
 * Turns shape files into drawable records and keeps one per shape type, loaded on first use.
 * LoadObjectShape checks the renderer mode, then answers from the table or calls ReadShapeFile,
 * which picks a file number, has the file parsed and passes the result to Convert. Convert builds
 * each level of detail, adding float points, face colours and vertex normals only in hardware
 * mode. The table owns the shapes, so a pointer from LoadObjectShape lasts only until the table is
 * emptied.
 */
#include "render/object_shapes.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "render/palette_effects.h"
#include "render/shape_textures.h"

std::array<std::unique_ptr<ObjectShape>, kShapeTypeCount> g_ObjectShapes;
int32_t g_MaxShapePoints = 0;
int32_t g_MaxMovingParts = 10;
int32_t g_ObjectShapeError = 0;

namespace {

// Renderer mode the table's contents were read for; LoadObjectShape compares it with g_Hardware3D
// to find shapes that no longer fit.
bool g_TableHardware = false;
std::array<bool, kShapeTypeCount> g_ShapeFailed{};  // load failed under the table's mode
ShapeTextureLoader g_TextureLoader = nullptr;

struct NumberException {
    int32_t type, software, hardware;
};
// Types whose file numbers differ from 1000 + t + 1 or 2000 + t + 1 in at least one mode. Types
// can share a file: 55 gives 1003 and 2003, the numbers the plain rule gives type 2, and 41 to 43
// share 1008 but keep separate hardware numbers.
constexpr NumberException kNumberExceptions[] = {
    {0, 0, 0},       {1, 0, 0},       {39, 1007, 2040}, {41, 1008, 2042}, {42, 1008, 2043},
    {43, 1008, 2044}, {45, 1006, 2046}, {46, 1006, 2047}, {48, 1048, 2048}, {55, 1003, 2003},
    {56, 1007, 2057}, {59, 1059, 2059}, {61, 1004, 2062}};

const NumberException* FindException(int32_t t) {
    for (const auto& e : kNumberExceptions)
        if (e.type == t) return &e;
    return nullptr;
}

}  // namespace

int32_t SoftwareShapeNumber(int32_t t) {
    if (t < 0 || t >= kShapeTypeCount) return 0;
    const NumberException* e = FindException(t);
    return e ? e->software : 1000 + t + 1;
}

int32_t HardwareShapeNumber(int32_t t) {
    if (t < 0 || t >= kShapeTypeCount) return 0;
    const NumberException* e = FindException(t);
    return e ? e->hardware : 2000 + t + 1;
}

bool ShapeTypeTextured(int32_t t) {
    if (t < 0 || t >= kShapeTypeCount) return false;
    if (t == 0 || t == 1 || t == 9 || t == 13 || t == 19 || t == 20) return false;
    return !(t >= 30 && t <= 35);
}

void SetShapeTextureLoader(ShapeTextureLoader loader) { g_TextureLoader = loader; }

bool LoadShapeTexture(int32_t textureId) { return g_TextureLoader && g_TextureLoader(textureId); }

void ClearShapeTable() {
    for (auto& s : g_ObjectShapes) s.reset();
    g_ShapeFailed.fill(false);
    g_MaxShapePoints = 0;
}

int InitTextureCache() {
    InitTextureSlots();
    return 1;
}

// Also forgets the failures, so a type that could not be loaded in one mode is tried again in the
// other.
void FreeAllShapes() {
    for (auto& s : g_ObjectShapes) s.reset();
    g_ShapeFailed.fill(false);
}

namespace {

// The palette entry of the face colour and its highlight (half of each component, or 255
// minus it where component plus half would pass 255).
void SetHardwareColour(BlockFace& f) {
    // The colours are taken from g_ScreenPalette at load time, so it must be filled before shapes
    // are read in hardware mode.
    const uint8_t* rgb = g_ScreenPalette.rgb[f.colour];
    int32_t* out[3] = {&f.red, &f.green, &f.blue};
    float* high[3] = {&f.highlightRed, &f.highlightGreen, &f.highlightBlue};
    for (int k = 0; k < 3; ++k) {
        *out[k] = rgb[k];
        // For a component of 100 the half is 50 and 150 fits, so the highlight is 50; for 200 the
        // sum of 300 passes 255, so it is the 55 left. Colour plus highlight thus never passes
        // 255.
        const int32_t half = rgb[k] / 2;
        *high[k] = float(rgb[k] + half > 255 ? 255 - rgb[k] : half);
    }
}

}  // namespace

void ComputeVertexNormals(ShapeLevel& level) {
    level.vertexNormals.assign(size_t(level.pointCount) * 3, 0.0f);
    std::vector<double> sum(size_t(level.pointCount) * 3, 0.0);
    std::vector<int32_t> uses(size_t(level.pointCount), 0);
    for (const ShapeFace& f : level.faces)
        for (int16_t i = 0; i < f.count; ++i) {
            const size_t v = size_t(f.indices[i]);
            for (int k = 0; k < 3; ++k) sum[v * 3 + size_t(k)] += f.normal[k];
            ++uses[v];
        }
    for (size_t v = 0; v < uses.size(); ++v) {
        if (!uses[v]) continue;
        double n[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            n[k] = sum[v * 3 + size_t(k)] / (256.0 * uses[v]);
            len += n[k] * n[k];
        }
        len = std::sqrt(len);
        // Normals that cancel out, such as those of two opposite faces, have length 0 and give a
        // zero normal instead of a division by zero.
        for (int k = 0; k < 3; ++k) level.vertexNormals[v * 3 + size_t(k)] = len > 0 ? float(n[k] / len) : 0.0f;
    }
}

namespace {

std::unique_ptr<ObjectShape> Convert(const ShapeFileHead& head, int32_t row) {
    auto shape = std::make_unique<ObjectShape>();
    shape->kind = head.kind;
    shape->levelCount = head.levelCount;
    shape->distances = head.distances;
    for (int32_t d : head.distances) {
        const float f = float(d);
        // Squared as float, since a distance of 50000 gives 2500000000, more than an int32_t
        // holds.
        shape->squaredDistances.push_back(f * f);
    }
    std::vector<int32_t> seen;  // texture ids seen in this shape, at most 4
    for (const auto& filePart : head.parts) {
        auto level = std::make_unique<ShapeLevel>();
        if (!filePart) {  // a level without its SINF: an empty level
            shape->levels.push_back(std::move(level));
            continue;
        }
        const ShapeFilePart& fp = *filePart;
        level->shapeNumber = int16_t(row);
        level->pointCount = fp.pointCount;
        level->faceCount = fp.faceCount;
        level->movingCount = fp.movingCount;
        level->moving = fp.moving;
        g_MaxMovingParts = std::max<int32_t>(g_MaxMovingParts, fp.movingCount);
        g_MaxShapePoints = std::max<int32_t>(g_MaxShapePoints, fp.pointCount);
        level->points.resize(size_t(fp.pointCount));
        for (int16_t i = 0; i < fp.pointCount; ++i) {
            const ShapeFilePoint& p = fp.points[size_t(i)];
            // A quarter turn about z: the file point (10, 3, 5) becomes (3, -10, 5). The face
            // normals below get the same turn; changing one without the other would leave normals
            // that no longer match the points.
            level->points[size_t(i)] = {p.y, -p.x, p.z, p.u, p.v};
        }
        if (g_Hardware3D) {
            for (const ShapePoint& p : level->points)
                level->pointsF.push_back({float(p.x), float(p.y), float(p.z), float(p.u) * 1.5259022e-5f,
                                          float(p.v) * 1.5259022e-5f});
        }
        level->faces.resize(size_t(fp.faceCount));
        size_t indexTotal = 0;
        for (const ShapeFileFace& f : fp.faces) indexTotal += f.indices.size();
        // Faces keep raw pointers into indexStore, so room for all lists is reserved first; growth
        // during the loop would move the store and leave earlier faces pointing at freed memory.
        level->indexStore.reserve(indexTotal);
        for (int16_t f = 0; f < fp.faceCount; ++f) {
            const ShapeFileFace& src = fp.faces[size_t(f)];
            ShapeFace& dst = level->faces[size_t(f)];
            dst.flags = src.flags;
            dst.textureId = src.textureId;
            dst.colour = src.colour;
            dst.fillColour = int32_t(src.colour) << 16;
            dst.movingPart = src.movingPart;
            dst.movingPartState = src.movingPartState;
            dst.texturePlacement = src.texturePlacement;
            dst.normal[0] = src.normal[1] * 64;
            dst.normal[1] = -src.normal[0] * 64;
            dst.normal[2] = src.normal[2] * 64;
            dst.count = src.count;
            // Taken before the insert, when the end of the store is where this face's list will
            // begin.
            dst.indices = level->indexStore.data() + level->indexStore.size();
            level->indexStore.insert(level->indexStore.end(), src.indices.begin(), src.indices.end());
            if (g_Hardware3D) {
                for (int k = 0; k < 3; ++k) dst.normalF[k] = float(dst.normal[k]) * (1.0f / 65535.0f);
                SetHardwareColour(dst);
            }
            // An id is recorded only once it has loaded, so a later face with a texture that
            // failed asks the loader again. Faces with id 0 ask for nothing.
            if (src.textureId != 0 && std::find(seen.begin(), seen.end(), src.textureId) == seen.end()) {
                if (g_TextureLoader && g_TextureLoader(src.textureId) && seen.size() < 4)
                    seen.push_back(src.textureId);
            }
        }
        if (g_Hardware3D) ComputeVertexNormals(*level);
        for (int o = 0; o < 8; ++o) {
            // The file part lists octant faces as pointers into its own faces; the distance from
            // the first gives the index of the converted face.
            for (const ShapeFileFace* f : fp.octants[size_t(o)])
                level->octantFaces[size_t(o)].push_back(&level->faces[size_t(f - fp.faces.data())]);
            // Taken after the list is complete, since push_back can move its storage.
            level->octants[o] = {int16_t(level->octantFaces[size_t(o)].size()),
                                 level->octantFaces[size_t(o)].data()};
        }
        shape->levels.push_back(std::move(level));
    }
    return shape;
}

}  // namespace

std::unique_ptr<ObjectShape> ReadShapeFile(int32_t row) {
    const int32_t t = row - 1;
    int32_t numbers[2] = {g_Hardware3D ? HardwareShapeNumber(t) : SoftwareShapeNumber(t), 0};
    if (g_Hardware3D) numbers[1] = SoftwareShapeNumber(t);
    std::unique_ptr<ShapeFileHead> head;
    g_ObjectShapeError = 0;
    for (int32_t number : numbers) {
        if (number == 0 && numbers[0] != 0) break;
        head = ReadShapeFileNumber(number, 4, &g_ObjectShapeError);
        // The hardware number's file missing: the software number's.
        if (head || g_ObjectShapeError != kShapeErrNoFile || !g_Hardware3D) break;
    }
    if (!head) return nullptr;
    try {
        return Convert(*head, row);
    } catch (const std::bad_alloc&) {
        g_ObjectShapeError = kShapeErrPartMemory;
        return nullptr;
    }
}

ObjectShape* LoadObjectShape(int32_t t) {
    if (t < 0 || t >= kShapeTypeCount) return nullptr;
    if (g_TableHardware != (g_Hardware3D != 0)) {
        g_TableHardware = g_Hardware3D != 0;
        // Every pointer returned earlier dies here, so callers must not hold shapes across a
        // change of mode.
        FreeAllShapes();
    }
    if (g_ObjectShapes[size_t(t)]) return g_ObjectShapes[size_t(t)].get();
    if (g_ShapeFailed[size_t(t)]) return nullptr;
    g_ObjectShapes[size_t(t)] = ReadShapeFile(t + 1);
    ObjectShape* shape = g_ObjectShapes[size_t(t)].get();
    if (!shape) {
        g_ShapeFailed[size_t(t)] = true;
        return nullptr;
    }
    shape->textureSlot = 0;
    if (!g_Hardware3D && ShapeTypeTextured(t)) shape->textureSlot = int16_t(GetTypeTexture(t, 1));
    return shape;
}
