// The shape records that the shape readers fill and the geometry pipelines draw.
#pragma once

#include <cstdint>

// What the pipelines can draw, and so what the shape readers accept: a face of at most
// kMaxFaceVertices vertices (clipping adds at most four to a convex one), a level of at
// most kMaxLevelPoints points (the transformed point buffer).
constexpr int kMaxFaceVertices = 28;
constexpr int kMaxLevelPoints = 4096;

// A model point: x, y, z in model axes; u, v texture coordinates in 16.16.
struct ShapePoint {
    int32_t x = 0, y = 0, z = 0;
    int32_t u = 0, v = 0;
};

// Face flags read by the pipelines.
constexpr int32_t kFaceTwoSided = 0x2;
constexpr int32_t kFaceLit = 0x10;
constexpr int32_t kFaceTranslucent = 0x80;

// A face of a terrain block shape; the first fields of an object shape's face.
struct BlockFace {
    int32_t flags = 0;
    int32_t textureId = 0;            // 0: none
    int32_t red = 0, green = 0, blue = 0;  // hardware: the palette entry of the colour
    float highlightRed = 0, highlightGreen = 0, highlightBlue = 0;
    float normalF[3] = {};            // hardware
    float rotatedNormalF[3] = {};     // hardware, written per draw
    int32_t normal[3] = {};           // model axes, 16.16
    int32_t transformedNormal[3] = {};  // software, written per draw
    int32_t fillColour = 0;           // palette index << 16
    const int16_t* indices = nullptr;  // point indices
    int16_t count = 0;
    uint8_t colour = 0;               // palette index
};

// A face of an object shape.
struct ShapeFace : BlockFace {
    uint8_t movingPart = 0;
    uint8_t movingPartState = 0;
    int16_t texturePlacement = 0;
};

// One of the eight pre-sorted face lists of a shape, by view octant.
struct OctantFaceList {
    int16_t count = 0;
    BlockFace* const* faces = nullptr;
};

// One part of a terrain block shape, as the software pipeline draws it.
struct BlockPart {
    int16_t pointCount = 0;
    int16_t faceCount = 0;
    const ShapePoint* points = nullptr;
    const void* pointsF = nullptr;     // hardware only
    const float* vertexNormals = nullptr;  // hardware only
    BlockFace* faces = nullptr;
    OctantFaceList octants[8];
};
