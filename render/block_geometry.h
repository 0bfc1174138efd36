// The geometry of a loaded block shape as plain arrays, for the terrain library's probes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct BlockShape;

struct BlockGeometryCopy {
    std::vector<int32_t> vertices;                // six int32 per point: x, y, z, u, v, 0
    std::vector<std::vector<int32_t>> faces;      // point indices of each face
    std::vector<std::array<int32_t, 3>> normals;  // model axes, length 16384
};

// The first level of a block shape; false when it has none.
bool CopyBlockGeometry(const BlockShape* shape, BlockGeometryCopy* out);
int32_t LoadBlockShape(int32_t n, BlockShape** shape);
void FlushBlockShapeCache();
