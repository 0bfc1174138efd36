// Software shape textures: up to ten texture sheets (8-bit pictures of national markings
// and colour schemes, one per texture class) held in fixed slots, each cut into groups of
// ten sub-images that the textured faces of object shapes are filled with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/raster.h"

constexpr int kTextureSlotCount = 10;
constexpr int kTextureGroupCount = 4;
constexpr int kTextureImagesPerGroup = 10;
// The area a sheet must hold for group 0, from its top-left corner.
constexpr int32_t kTextureGroupWidth = 320, kTextureGroupHeight = 384;

struct TextureImage {
    std::vector<uint8_t> texels;  // the rows one after another: the fills address them directly
    std::vector<const uint8_t*> rows;
    int32_t width = 0, height = 0;
    RasterTexture Raster() const { return {rows.data(), width, height}; }
};

struct SoftwareTextureSlot {
    std::array<std::array<TextureImage, kTextureImagesPerGroup>, kTextureGroupCount> images;
    int32_t owner = -1;  // -1 free, -2 loaded by name, else the texture class
    std::string name;
    int32_t groupMask = 0;
};

extern std::array<SoftwareTextureSlot, kTextureSlotCount> g_TextureSlots;

// The texture class of shape type t (-1 none) and its sheet's file name.
int32_t TextureClassOfType(int32_t t);

void InitTextureSlots();
int32_t FindTypeTexture(int32_t type, int32_t mask);
int32_t GetTypeTexture(int32_t type, int32_t mask);
// Sheets are 8-bit Windows bitmaps, plain or LZ-compressed (SZDD).
// 1 loaded, 0 when the file cannot be opened or read, is not an 8-bit picture, is smaller
// than the area of the groups asked for, or memory is short.
int LoadTextureSlot(int32_t slot, const std::string& name, int32_t mask);
int FreeTextureSlot(int32_t slot);
void FreeAllTextures();
// The sub-image of a loaded slot (group 0); null when the slot or image is empty.
const TextureImage* SlotTextureImage(int32_t slot, int32_t image);
