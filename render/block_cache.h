// The block-shape cache: terrain blocks, scenery pieces and the engine's effect models,
// read from shape containers into large memory blocks, looked up by block number and
// released only as a whole by a flush. Block shapes carry no moving parts, no attached
// faces and no texture placements.
#pragma once

#include <cstdint>

#include "render/shape_types.h"

// A loaded block shape (lives in cache memory until the next flush).
struct BlockShape {
    int16_t version = 4;
    int16_t levelCount = 0;
    int32_t* distances = nullptr;
    float* squaredDistances = nullptr;
    BlockPart** parts = nullptr;
};

constexpr int32_t kCacheBlockSize = 200000;
constexpr int32_t kMaxCacheBlocks = 60;
constexpr int32_t kBlockLookupSize = 800;
constexpr int32_t kInitialWorkBuffer = 270000;

// Return codes of LoadBlockShape (0 success).
enum : int32_t {
    kBlockErrOpen = -2,
    kBlockErrSize = -3,
    kBlockErrHead = -4,
    kBlockErrLength = -6,
    kBlockErrFormRead = -7,
    kBlockErrForm = -8,
    kBlockErrBodyRead = -9,
    kBlockErrVersion = -10,
    kBlockErrHeadMemory = -11,
    kBlockErrWorkBuffer = -12,  // also: no further cache block
    kBlockErrPartMemory = -13,
    kBlockErrFace = -14,        // also: any length or index that does not fit the data present
    kBlockErrHintMemory = -15,
    kBlockErrMovingParts = -16,
    kBlockErrLookupFull = -17,  // the lookup table holds kBlockLookupSize blocks already
};

int32_t InitBlockShapeCache();
int32_t LoadBlockShape(int32_t n, BlockShape** shape);
void FlushBlockShapeCache();
void FreeBlockShapeCache();
void* BlockCacheAlloc(int32_t size);

// What the cache holds, for tests and statistics.
struct BlockCacheStats {
    int32_t blocksInUse = 0;
    int32_t freeBlocks = 0;
    int32_t blocksAllocated = 0;  // memory areas ever allocated
    int32_t lookupCount = 0;
    int32_t filesRead = 0;
    int32_t workBufferSize = 0;
};
BlockCacheStats GetBlockCacheStats();
