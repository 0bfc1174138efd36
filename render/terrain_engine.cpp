/*
 * Serves block shapes, their geometry and zone scatter to the terrain library through one shared
 * engine object. Geometry is copied on the first request for a shape and kept, so the pointers
 * handed out last until FlushBlockShapeCache drops the copies together with the shapes.
 */
#include "render/terrain_engine.h"

#include <map>
#include <vector>

#include "world/terrain.h"
#include "render/block_geometry.h"
#include "render/object_draw.h"
#include "render/terrain_cell_cache.h"
#include "render/view_setup.h"

namespace {

class ShapeTerrainEngine : public TerrainEngine {
public:
    int32_t LoadBlockShape(int32_t number, BlockShape** shape) override { return ::LoadBlockShape(number, shape); }

    bool GetShapeGeometry(const BlockShape* shape, ShapeGeometry* out) override {
        auto it = geometry_.find(shape);
        if (it == geometry_.end()) {
            Entry e;
            if (!CopyBlockGeometry(shape, &e.copy)) return false;
            for (size_t f = 0; f < e.copy.faces.size(); ++f) {
                ::ProbeFace face;
                face.vertexIndices = e.copy.faces[f].data();
                face.vertexCount = int32_t(e.copy.faces[f].size());
                for (int k = 0; k < 3; ++k) face.normal[k] = e.copy.normals[f][size_t(k)];
                e.faces.push_back(face);
            }
            // The face records point into the copy's index arrays, so the entry is moved into the
            // map; a plain copy would leave them pointing at the arrays of the local entry.
            it = geometry_.emplace(shape, std::move(e)).first;
        }
        out->vertices = it->second.copy.vertices.data();
        // Six numbers make one vertex, so 48 values count as 8 vertices.
        out->vertexCount = int32_t(it->second.copy.vertices.size() / 6);
        out->faces = it->second.faces.data();
        out->faceCount = int32_t(it->second.faces.size());
        return true;
    }

    void FlushBlockShapeCache() override {
        // The map is keyed by shape address. An entry that outlived its shape could be returned
        // for another shape loaded at the same address.
        geometry_.clear();
        ::FlushBlockShapeCache();
    }

    int32_t Hardware3D() override { return g_Hardware3D; }
    // The frame being drawn: its detail flags gate the scatter, and the map shows none.
    bool MapMode() override { return g_ObjectDraw.mapShown; }
    uint32_t DetailFlags() override { return g_ObjectDraw.renderFlags; }

    // The zone tile's packed bits unpacked one a pattern cell; cells the tile does not
    // cover count as taken, so a small tile never places a seed outside itself.
    void RebuildTerrainObjectList(ScatterCell* cell, int32_t column, int32_t row, uint32_t number) override {
        // Cleared before the checks, so a cell without a zone tile ends up empty and does not keep
        // old objects.
        cell->objects.clear();
        const uint8_t* tile = TRNL_GetZoneTile(column, row);
        int32_t cellExp = 0, tileExp = 0;
        if (!tile || !TRNL_GetZoneExponents(&cellExp, &tileExp)) return;
        const int32_t side = tileExp > cellExp ? 1 << (tileExp - cellExp) : 1;
        uint8_t bits[256];
        // Bits are packed lowest first: cell 10 is bit 2 of byte 1. With a side of 8, cells 64 to
        // 255 are set to 1 without reading the tile.
        for (int32_t n = 0; n < 256; ++n)
            bits[n] = n < side * side ? (tile[n / 8] >> (n % 8)) & 1 : 1;
        for (const ZoneScatterObject& z : ::RebuildTerrainObjectList(column, row, int32_t(number), bits, trnl::ZoneOrigin())) {
            ScatterObject o;
            o.heading = z.angle;
            o.x = z.x;
            o.y = z.y;
            cell->objects.push_back(o);
        }
    }

private:
    struct Entry {
        BlockGeometryCopy copy;
        std::vector<::ProbeFace> faces;
    };
    std::map<const BlockShape*, Entry> geometry_;
};

}  // namespace

TerrainEngine* GetShapeTerrainEngine() {
    static ShapeTerrainEngine engine;
    return &engine;
}
