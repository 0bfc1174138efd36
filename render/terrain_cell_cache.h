// Low-level ground detail: a 9 x 9 grid of terrain cells around the viewed aircraft, each
// with one object (a kind-7 dynamic object of the terrain library) at a random point, and
// the zone scatter objects that a zone tile gets from one of eleven fixed 16 x 16
// patterns.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/theater.h"

constexpr int kCacheGrid = 9;

// A cell; its random point comes first, as the kind-7 record (SpriteRecord) that the
// world's update of the cell's object reads.
struct TerrainCacheCell {
    SpriteRecord point;   // its random point, world units
    int32_t visible = 0;  // 1 when the zone map is clear at the cell's point
    int32_t x = 0, y = 0;            // the cell's corner, world units
    int32_t object = -1;             // its dynamic object in the terrain library
};

struct TerrainCache {
    std::array<TerrainCacheCell, kCacheGrid * kCacheGrid> cells;  // row 0 north, column 0 west
    int32_t cellExponent = 0, cellSize = 0, half = 0, cellsPerTile = 0, tileExponent = 0;
    bool filled = false;
    int32_t anchorX = -1, anchorY = -1, anchorHeight = -1;
};
extern TerrainCache g_TerrainCache;

// What the grid asks of the terrain library (the TRNL_ functions of the open terrain by
// default). The program installs none: the defaults are the terrain library's own.
struct TerrainCacheHooks {
    int32_t (*testZone)(int32_t x, int32_t y) = nullptr;    // nonzero: the zone bit is set
    bool (*allocObject)(int32_t cell, int32_t* index) = nullptr;  // a kind-7 object for the cell
    void (*freeObject)(int32_t index) = nullptr;
};
// No install is needed at start-up: the defaults are the terrain library's own functions,
// and a hook left null is the default's.
void SetTerrainCacheHooks(const TerrainCacheHooks& hooks);
extern int32_t g_TerrainCacheHandle;  // the terrain the default hooks use

void ResetTerrainCache(int32_t cellExponent, int32_t tileExponent);
// The viewed aircraft's position aligned down to the cell grid, and its scaled height.
void SetTerrainCacheAnchor(int32_t x, int32_t y, int32_t height);
void UpdateTerrainCache();
// Releases the cells' objects and marks the grid not filled (it is filled afresh by the
// next update).
void EmptyTerrainCache();
// The cache's cells are drawn (kind-7 objects) only while it is active: the viewed aircraft
// low over the ground with the detail level's cache objects on.
extern bool g_TerrainCacheActive;
// The per-frame switch of the scene: with cache objects on (the detail level), below a
// scaled height of 8000 the grid follows the viewed aircraft (x, y, height in world units)
// and is active; above 12000 it is emptied; between the two it keeps its state, not drawn.
void SwitchTerrainCache(bool enabled, int32_t x, int32_t y, int32_t height);
// Fills the grid around the anchor; false (and every object created released) when an
// object cannot be had.
bool FillTerrainCacheCell();

// A scatter object of a zone tile.
struct ZoneScatterObject {
    int32_t type = 0;       // 0..2
    int32_t x = 0, y = 0;   // world units
    int32_t angle = 0;      // 16-bit angle units
    int32_t sizeClass = 0;  // 0, 256, 512, 768
    int32_t kind = 4;
};
constexpr int kScatterPatternCount = 11;
// The zone scatter patterns, each a 16 x 16 grid in rows of 16: '0' empty ground, a letter
// the seed of one object, the digit '1' the cells claimed by the first seed in reading order,
// '2' those of the second.
extern const std::array<const char*, kScatterPatternCount> g_ScatterPatterns;
// The scatter objects of a zone tile from pattern `pattern` over the tile's unpacked zone
// bit map (256 bytes, nonzero = set; marked as seeds are placed). Empty without a map or
// for a pattern outside 0..10. The tile's place is (column + origin, row + origin) in tiles;
// origin -1 takes (cells per tile)^2.
std::vector<ZoneScatterObject> RebuildTerrainObjectList(int32_t column, int32_t row, int32_t pattern,
                                                        uint8_t* zoneBits, int32_t origin = -1);
