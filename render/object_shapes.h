// Object shapes (aircraft, vehicles and other object types): the drawable records, the
// table of 62 shapes by shape type with loading on first use, the renderer-mode switch and
// freeing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/shape_file.h"
#include "render/shape_types.h"
#include "render/view_setup.h"

constexpr int kShapeTypeCount = 62;

// Float point of the hardware renderer.
struct ShapePointF {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

// One level of detail.
struct ShapeLevel {
    int16_t shapeNumber = 0;  // shape type + 1
    int16_t pointCount = 0;
    int16_t faceCount = 0;
    std::vector<ShapePoint> points;
    std::vector<ShapePointF> pointsF;       // hardware mode only
    std::vector<float> vertexNormals;       // hardware mode only, three per point
    std::vector<ShapeFace> faces;
    std::vector<int16_t> indexStore;       // the faces' point index lists
    std::array<std::vector<BlockFace*>, 8> octantFaces;
    OctantFaceList octants[8];              // views of octantFaces
    int16_t movingCount = 0;
    std::vector<MovingPartRecord> moving;
};

struct ObjectShape {
    int16_t kind = 4;
    int16_t levelCount = 0;
    std::vector<int32_t> distances;
    std::vector<float> squaredDistances;
    std::vector<std::unique_ptr<ShapeLevel>> levels;
    int16_t textureSlot = 0;  // software texture slot (texture flag 1), else 0
};

// The table and its renderer mode.
extern std::array<std::unique_ptr<ObjectShape>, kShapeTypeCount> g_ObjectShapes;
// Program-wide maxima of the parts read: points and moving-part records (10 at start).
extern int32_t g_MaxShapePoints;
extern int32_t g_MaxMovingParts;
// The shapes are read for the renderer of g_Hardware3D (view_setup.h; hardware files first).

// Shape file numbers of shape type t (0: no shape), and its software texture flag.
int32_t SoftwareShapeNumber(int32_t t);
int32_t HardwareShapeNumber(int32_t t);
bool ShapeTypeTextured(int32_t t);

// The hardware texture manager's loader of texture ids (installed by the hardware path);
// true when the texture loaded. The program installs none: the data set has no hardware
// texture files, so a flight on the hardware path draws its shapes in their colours (no
// loader answers false); software shapes carry their textures with them.
using ShapeTextureLoader = bool (*)(int32_t textureId);
// No install is needed at start-up: without a loader shapes draw in their colours.
void SetShapeTextureLoader(ShapeTextureLoader loader);
// Asks the installed loader for a texture; false without one.
bool LoadShapeTexture(int32_t textureId);

void ClearShapeTable();
int InitTextureCache();
// Makes sure the shape of type t is loaded; returns it or null. A shape that failed to
// load is not read again until the renderer mode changes or FreeAllShapes.
ObjectShape* LoadObjectShape(int32_t t);
// Reads and converts row t + 1; null on failure (g_ObjectShapeError holds the reader's code).
std::unique_ptr<ObjectShape> ReadShapeFile(int32_t row);
extern int32_t g_ObjectShapeError;
void FreeAllShapes();
// Hardware mode: each used vertex gets the normalized sum of the normals of its faces, a face
// counted once for each time it lists the vertex; unused vertices keep a zero normal.
void ComputeVertexNormals(ShapeLevel& level);
