/*
 * Keeps a grid of ground cells around an anchor, each with a random point and one terrain library
 * object, and turns fixed patterns into scatter objects for zone tiles. ResetTerrainCache has to
 * run first, because SwitchTerrainCache does nothing while the cell size is 0. After that
 * SwitchTerrainCache sets the anchor and calls UpdateTerrainCache, which fills an empty grid or
 * shifts a filled one. The scatter code shares only the cell and tile sizes with the grid, not its
 * cells.
 */
#include "render/terrain_cell_cache.h"

#include "core/game_random.h"
#include "world/terrain.h"

TerrainCache g_TerrainCache;
int32_t g_TerrainCacheHandle = -1;
bool g_TerrainCacheActive = false;

namespace {

int32_t DefaultTestZone(int32_t x, int32_t y) { return TRNL_TestZoneMap(x, y); }

bool DefaultAlloc(int32_t cell, int32_t* index) {
    DynamicObject* object = nullptr;
    if (TRNL_AllocObject(g_TerrainCacheHandle, index, &object) != TRNL_OK || !object) return false;
    object->appID = DYN_SPRITE;
    // The object points at the grid slot, not at the ground cell now stored there, so a slot and
    // its object have to stay paired when the grid shifts.
    object->data = &g_TerrainCache.cells[size_t(cell)];
    object->placement->radius = 160;
    object->placement->radiusSquared = 25600.0f;
    return true;
}

void DefaultFree(int32_t index) { TRNL_FreeObject(g_TerrainCacheHandle, index); }

TerrainCacheHooks g_Hooks{DefaultTestZone, DefaultAlloc, DefaultFree};

// At least 1, so FreshCell does not ask GameRandom for a range of 0 before a reset or with a cell
// size of 1.
int32_t Half() { return g_TerrainCache.half > 0 ? g_TerrainCache.half : 1; }

// Writes the corner, the point and the visibility but leaves object alone, since that belongs to
// the slot and not to the ground it shows.
void FreshCell(TerrainCacheCell& cell, int32_t x, int32_t y) {
    cell.x = x;
    cell.y = y;
    cell.point.x = x + int32_t(GameRandom(uint32_t(Half())));
    cell.point.y = y + int32_t(GameRandom(uint32_t(Half())));
    cell.visible = g_Hooks.testZone && g_Hooks.testZone(cell.point.x, cell.point.y) ? 0 : 1;
}

TerrainCacheCell& Cell(int r, int c) { return g_TerrainCache.cells[size_t(r * kCacheGrid + c)]; }

// Gives every cell's object back to the terrain library; the cells hold none after.
void ReleaseCellObjects() {
    for (TerrainCacheCell& c : g_TerrainCache.cells) {
        if (c.object >= 0 && g_Hooks.freeObject) g_Hooks.freeObject(c.object);
        // The -1 lets a reset, an emptying and a failed fill follow one another without freeing an
        // object twice.
        c.object = -1;
    }
}

// The scatter patterns come in three shapes, each under three sets of seed letters. A shape is a 16 x 16
// grid in rows of 16: '0' empty ground, '*' the place of the first seed and '1' the cells it
// claims, '+' the place of the second seed and '2' the cells that one claims.
constexpr const char* kTwoGroups =  // a large group above a smaller one
    "0000000000000000"
    "0*11111111100000"
    "0111111111100000"
    "0111111111100000"
    "0111111111100000"
    "0111111111100000"
    "0111111111000000"
    "0000000000000000"
    "0000000000000000"
    "0000+22220000000"
    "0000222220000000"
    "0000222220000000"
    "0000222220000000"
    "0000222220000000"
    "0000000000000000"
    "0000000000000000";
constexpr const char* kOneGroup =
    "0000000000000000"
    "0000000000000000"
    "00*1111111100000"
    "0011111111100000"
    "0011111111100000"
    "0011111111100000"
    "0011111111100000"
    "0011111111100000"
    "0011111111100000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000";
constexpr const char* kCornerGroups =  // a group at the top right, a smaller one at the left
    "000000*111111100"
    "0000001111111100"
    "0000001111111100"
    "0000001111111100"
    "0000001111110000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000"
    "0+22220000000000"
    "0222220000000000"
    "0222220000000000"
    "0222220000000000"
    "0222220000000000"
    "0000000000000000"
    "0000000000000000"
    "0000000000000000";

// Pattern by pattern: its shape (null for bare ground) and the letters of its two seeds.
struct ScatterRecipe {
    const char* shape;
    char first, second;
};
constexpr ScatterRecipe kScatterRecipes[kScatterPatternCount] = {
    {kTwoGroups, 't', 'B'},    {nullptr, 0, 0},           {kTwoGroups, 'u', 'C'},    {kTwoGroups, 'v', 'D'},
    {kOneGroup, 'h', 0},       {kOneGroup, 'i', 0},       {kOneGroup, 'j', 0},       {nullptr, 0, 0},
    {kCornerGroups, 'V', 'B'}, {kCornerGroups, 'W', 'C'}, {kCornerGroups, 'X', 'D'},
};

using ScatterPatternText = std::array<char, 257>;

// Copies each shape and puts the recipe's letters in place of '*' and '+'. Pattern 0 gets 't' at
// index 17 (row 1, column 1) and 'B' at index 148 (row 9, column 4).
constexpr std::array<ScatterPatternText, kScatterPatternCount> MakeScatterPatterns() {
    std::array<ScatterPatternText, kScatterPatternCount> out{};
    for (size_t p = 0; p < out.size(); ++p) {
        const ScatterRecipe& r = kScatterRecipes[p];
        for (size_t i = 0; i < 256; ++i) {
            const char c = r.shape ? r.shape[i] : '0';
            out[p][i] = c == '*' ? r.first : c == '+' ? r.second : c;
        }
        out[p][256] = '\0';
    }
    return out;
}
constexpr std::array<ScatterPatternText, kScatterPatternCount> kScatterPatternTexts = MakeScatterPatterns();

// The pointers lead into kScatterPatternTexts, which has static storage, so they hold for the
// whole run.
constexpr std::array<const char*, kScatterPatternCount> ScatterPatternPointers() {
    std::array<const char*, kScatterPatternCount> out{};
    for (size_t p = 0; p < out.size(); ++p) out[p] = kScatterPatternTexts[p].data();
    return out;
}

}  // namespace

const std::array<const char*, kScatterPatternCount> g_ScatterPatterns = ScatterPatternPointers();

// Cells do not record which hook supplied their object, so objects held during a swap are later
// released through the new freeObject.
void SetTerrainCacheHooks(const TerrainCacheHooks& hooks) {
    // A hook left out is the terrain library's own.
    g_Hooks.testZone = hooks.testZone ? hooks.testZone : DefaultTestZone;
    g_Hooks.allocObject = hooks.allocObject ? hooks.allocObject : DefaultAlloc;
    g_Hooks.freeObject = hooks.freeObject ? hooks.freeObject : DefaultFree;
}

void ResetTerrainCache(int32_t cellExponent, int32_t tileExponent) {
    // Must come before the assignment below, which overwrites the object indices and would leave
    // nothing to free them by.
    ReleaseCellObjects();
    TerrainCache& t = g_TerrainCache;
    t = TerrainCache{};
    g_TerrainCacheActive = false;
    t.cellExponent = cellExponent;
    t.tileExponent = tileExponent;
    // Exponents 10 and 14 give a cell size of 1024, a half of 512 and 16 cells per tile. The tile
    // exponent may not be below the cell exponent, as a shift count cannot be negative.
    t.cellSize = 1 << cellExponent;
    t.half = t.cellSize / 2;
    t.cellsPerTile = 1 << (tileExponent - cellExponent);
}

void EmptyTerrainCache() {
    ReleaseCellObjects();
    g_TerrainCache.filled = false;
}

void SwitchTerrainCache(bool enabled, int32_t x, int32_t y, int32_t height) {
    TerrainCache& t = g_TerrainCache;
    // Cleared first, so that the early return and the band from 8000 to 12000 leave the grid
    // undrawn while its cells and objects are kept. The gap between the two heights avoids
    // refilling the grid each time the aircraft crosses one limit.
    g_TerrainCacheActive = false;
    if (!enabled || t.cellSize <= 0) return;
    if (height < 8000) {
        // The anchor: the position aligned down to the cell grid.
        const int32_t mask = ~(t.cellSize - 1);
        // The mask works because the cell size is a power of two: with 1024, x = 5000 becomes
        // 4096.
        SetTerrainCacheAnchor(x & mask, y & mask, height);
        UpdateTerrainCache();
        // A fill that ran short of objects leaves filled false, so a partial grid is not shown.
        g_TerrainCacheActive = t.filled;
    } else if (height > 12000 && t.filled) {
        EmptyTerrainCache();
    }
}

void SetTerrainCacheAnchor(int32_t x, int32_t y, int32_t height) {
    g_TerrainCache.anchorX = x;
    g_TerrainCache.anchorY = y;
    g_TerrainCache.anchorHeight = height;
}

bool FillTerrainCacheCell() {
    TerrainCache& t = g_TerrainCache;
    // Objects of an earlier fill (complete or not) are released before new ones are taken.
    ReleaseCellObjects();
    for (int i = 0; i < kCacheGrid; ++i)
        for (int j = 0; j < kCacheGrid; ++j) {
            TerrainCacheCell& c = Cell(i, j);
            // Row 4, column 4 lands on the anchor. With a cell size of 1024, cell (0, 0) lies 4096
            // west and 4096 north of it.
            FreshCell(c, (j - 4) * t.cellSize + t.anchorX, (4 - i) * t.cellSize + t.anchorY);
            int32_t index = -1;
            if (!g_Hooks.allocObject || !g_Hooks.allocObject(i * kCacheGrid + j, &index)) {
                // All or nothing: the objects taken so far go back, and the next update tries the
                // whole fill again.
                ReleaseCellObjects();
                t.filled = false;
                return false;
            }
            c.object = index;
        }
    t.filled = true;
    return true;
}

// Moves a filled grid by at most one cell on each axis per call, whatever the distance, so a
// longer jump is caught up over several calls. Only the new edge cells draw new random points; the
// others carry theirs along.
void UpdateTerrainCache() {
    TerrainCache& t = g_TerrainCache;
    if (t.anchorX < 0 || t.anchorY < 0 || t.anchorHeight < 0) return;
    if (!t.filled) {
        FillTerrainCacheCell();
        return;
    }
    const int32_t e = t.cellExponent;
    const TerrainCacheCell& centre = Cell(4, 4);
    // Compares cell numbers, not positions: with exponent 10, an anchor at 5120 and a centre
    // corner at 4096 give 5 - 4 = 1, a step east.
    const int32_t dx = (t.anchorX >> e) - (centre.x >> e);
    const int32_t dy = (t.anchorY >> e) - (centre.y >> e);
    // Each grid slot keeps its object (whose data points at the slot); only the cells'
    // contents move.
    std::array<int32_t, kCacheGrid * kCacheGrid> objects;
    for (size_t k = 0; k < objects.size(); ++k) objects[k] = t.cells[k].object;
    if (dy > 0) {  // north: rows move south, a new row 0
        for (int j = 0; j < kCacheGrid; ++j) {
            // Runs from the far end so that each row is read before it is overwritten; the
            // opposite direction below counts the other way for the same reason.
            for (int i = 8; i > 0; --i) Cell(i, j) = Cell(i - 1, j);
            FreshCell(Cell(0, j), Cell(1, j).x, Cell(1, j).y + t.cellSize);
        }
    } else if (dy < 0) {
        for (int j = 0; j < kCacheGrid; ++j) {
            for (int i = 0; i < 8; ++i) Cell(i, j) = Cell(i + 1, j);
            FreshCell(Cell(8, j), Cell(7, j).x, Cell(7, j).y - t.cellSize);
        }
    }
    // Works on the rows as already moved, so on a diagonal step the new corner cell takes its y
    // from the new row.
    if (dx > 0) {  // east: columns move west, a new column 8
        for (int i = 0; i < kCacheGrid; ++i) {
            for (int j = 0; j < 8; ++j) Cell(i, j) = Cell(i, j + 1);
            FreshCell(Cell(i, 8), Cell(i, 7).x + t.cellSize, Cell(i, 7).y);
        }
    } else if (dx < 0) {
        for (int i = 0; i < kCacheGrid; ++i) {
            for (int j = 8; j > 0; --j) Cell(i, j) = Cell(i, j - 1);
            FreshCell(Cell(i, 0), Cell(i, 1).x - t.cellSize, Cell(i, 1).y);
        }
    }
    // The shifts copied object indices along with the cells. Without this, two slots would share
    // one index, freeing it twice, and the index pushed off the edge would be lost.
    for (size_t k = 0; k < objects.size(); ++k) t.cells[k].object = objects[k];
}

std::vector<ZoneScatterObject> RebuildTerrainObjectList(int32_t column, int32_t row, int32_t pattern,
                                                        uint8_t* zoneBits, int32_t origin) {
    std::vector<ZoneScatterObject> objects;
    if (!zoneBits || pattern < 0 || pattern >= kScatterPatternCount) return objects;
    const TerrainCache& t = g_TerrainCache;
    const char* p = g_ScatterPatterns[pattern];
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
    int32_t seed = 0;
    for (int32_t pos = 0; pos < 256; ++pos) {
        const char ch = p[pos];
        // Letters start at 65, so this passes over the digits and stops only at seeds.
        if (ch <= 64) continue;
        // Advances for a blocked seed too, so the second letter still pairs with the '2' cells.
        const char digit = char('1' + seed++);
        int32_t claimed[50];
        int32_t count = 0;
        // Takes at most the first 50 claimed cells in reading order; only these are tested and
        // marked.
        for (int32_t q = 0; q < 256 && count < 50; ++q)
            if (p[q] == digit) claimed[count++] = q;
        // A seed without claimed cells is not placed, and one set zone bit among the claims is
        // enough to block it.
        bool blocked = count == 0;
        for (int32_t k = 0; k < count && !blocked; ++k) blocked = zoneBits[claimed[k]] != 0;
        if (blocked) continue;
        int32_t k = 0;
        while (kLetters[k] && kLetters[k] != ch) ++k;
        if (!kLetters[k]) continue;
        const int32_t n = t.cellsPerTile > 0 ? t.cellsPerTile : 16;
        const int32_t first = origin >= 0 ? origin : n * n;
        ZoneScatterObject o;
        // The letter's place in kLetters packs three values. For 't', place 45, the type is 45 /
        // 16 = 2, the angle step is 11 % 4 = 3, giving 24570, and the size class is 1 * 256.
        o.type = k / 16;
        o.angle = ((k / 4) % 4) * 8190;
        o.sizeClass = (k % 4) * 256;
        // The object stands in the middle of its cell: position 17 with 16 cells a tile, cell size
        // 1024 and half 512 is 1536 from the tile's corner on both axes.
        o.x = ((column + first) << t.tileExponent) + (pos % n) * t.cellSize + t.half;
        o.y = ((row + first) << t.tileExponent) + (pos / n) * t.cellSize + t.half;
        objects.push_back(o);
        // The marks block later seeds of this pass and stay in the caller's map.
        zoneBits[pos] = 1;
        for (int32_t c = 0; c < count; ++c) zoneBits[claimed[c]] = 1;
    }
    return objects;
}
