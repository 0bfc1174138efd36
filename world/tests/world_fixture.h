// Shared pieces of the world tests: a temp folder the world opener reads from, a recording
// fake of the 3D engine with cube-shaped blocks, and small theater builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"
#include "platform/base/files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"

// The fake engine's block shape: a box of half-size `half` (x, y) and height 0..2*half.
struct BlockShape {
    int32_t number = 0;
    std::vector<int32_t> vertices;
    std::vector<std::vector<int32_t>> faceIndices;
    std::vector<ProbeFace> faces;
};

namespace worldtest {

inline std::unique_ptr<BlockShape> MakeBox(int32_t number, int32_t half) {
    auto s = std::make_unique<BlockShape>();
    s->number = number;
    const int32_t z0 = 0, z1 = 2 * half;
    const int32_t v[8][3] = {{-half, -half, z0}, {half, -half, z0}, {half, half, z0}, {-half, half, z0},
                             {-half, -half, z1}, {half, -half, z1}, {half, half, z1}, {-half, half, z1}};
    for (auto& p : v) s->vertices.insert(s->vertices.end(), {p[0], p[1], p[2], 0, 0, 0});
    // Faces with outward normals of length 16384.
    struct F { std::vector<int32_t> idx; int32_t n[3]; };
    const F faces[6] = {{{0, 3, 2, 1}, {0, 0, -16384}}, {{4, 5, 6, 7}, {0, 0, 16384}},
                        {{0, 1, 5, 4}, {0, -16384, 0}}, {{1, 2, 6, 5}, {16384, 0, 0}},
                        {{2, 3, 7, 6}, {0, 16384, 0}},  {{3, 0, 4, 7}, {-16384, 0, 0}}};
    for (const F& f : faces) s->faceIndices.push_back(f.idx);
    for (size_t i = 0; i < 6; ++i) {
        ProbeFace sf;
        sf.vertexIndices = s->faceIndices[i].data();
        sf.vertexCount = 4;
        for (int k = 0; k < 3; ++k) sf.normal[k] = faces[i].n[k];
        s->faces.push_back(sf);
    }
    return s;
}

// Records what the library asks of the engine.
class FakeEngine : public TerrainEngine {
public:
    std::map<int32_t, int> loads;  // block number -> LoadBlockShape calls
    std::vector<int32_t> failing;  // numbers whose load fails
    int32_t half = 50;
    int flushes = 0, effectLoads = 0;
    float viewDistance = 0;
    uint32_t detail = 0;
    std::vector<std::unique_ptr<BlockShape>> shapes;
    std::map<const void*, FollowedSlot> slots;
    int rebuilds = 0;
    int32_t objectsPerCell = 1;

    int32_t LoadBlockShape(int32_t number, BlockShape** shape) override {
        loads[number]++;
        for (int32_t f : failing)
            if (f == number) return 1;
        shapes.push_back(MakeBox(number, half));
        *shape = shapes.back().get();
        return 0;
    }
    bool GetShapeGeometry(const BlockShape* shape, ShapeGeometry* out) override {
        if (!shape) return false;
        out->vertices = shape->vertices.data();
        out->vertexCount = static_cast<int32_t>(shape->vertices.size() / 6);
        out->faces = shape->faces.data();
        out->faceCount = static_cast<int32_t>(shape->faces.size());
        return true;
    }
    void FlushBlockShapeCache() override { ++flushes; }
    void LoadEffectShapes() override { ++effectLoads; }
    float ObjectViewDistanceSquared() override { return viewDistance; }
    uint32_t DetailFlags() override { return detail; }
    void RebuildTerrainObjectList(ScatterCell* cell, int32_t column, int32_t row, uint32_t) override {
        ++rebuilds;
        for (int32_t i = 0; i < objectsPerCell; ++i) {
            ScatterObject o;
            o.x = column * 16 + i;
            o.y = row * 16;
            cell->objects.push_back(o);
        }
    }
    bool GetFollowedSlot(const void* slot, FollowedSlot* out) override {
        auto it = slots.find(slot);
        if (it == slots.end()) return false;
        *out = it->second;
        return true;
    }
};

// A temp folder installed as the world's data folder; counts opens by name.
class WorldFiles {
public:
    WorldFiles() {
        SetWorldFileOpener([this](const std::string& name, const char* mode) -> std::FILE* {
            opens[name]++;
            std::string host = platform::ToHostPath(dir.str() + "/" + name);
            return std::fopen(host.c_str(), mode);
        });
    }
    ~WorldFiles() { SetWorldFileOpener(nullptr); }
    void Write(std::string name, const std::string& bytes) {
        for (char& c : name)
            if (c == '\\') c = '/';
        dir.Write(name, bytes);
    }
    testsupport::TempDir dir;
    std::map<std::string, int> opens;
};

// A terrain of (2^(E-Et))^2 smallest tiles with one placement per listed position.
inline testsupport::BtfFile SmallTerrain() {
    testsupport::BtfFile f;
    f.worldExp = 12;
    f.tileExp = 8;
    f.blocks = {100, 101, 102};
    return f;
}

}  // namespace worldtest
