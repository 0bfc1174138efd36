// The texture manager of the hardware renderer: up to 128 textures, each the top-left
// 256 x 256 of an 8-bit bitmap file, loaded once and known by an integer id. Primitives name
// their texture by id; GetTextureHandle turns the id into a device texture handle at draw
// time. A device that keeps textures in its own memory gets a pool of device textures that
// the loaded textures are uploaded into on demand, the least used evicted when the pool is
// full (at most one eviction order a frame, so a texture uploaded this frame stays); a
// device that draws from system memory gives every loaded texture its own handle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/render_device.h"

constexpr int32_t kTextureFail = static_cast<int32_t>(0x80004005);  // E_FAIL

class CTextureManager {
public:
    static constexpr int kMaxTextures = 128;
    static constexpr int kMaxPool = 112;

    CTextureManager() { Reset(); }
    ~CTextureManager() { Release(); }
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    void Reset();
    // Becomes the active manager (g_pTextureManager) and builds the pool on the device:
    // free texture memory / (64 KB for 8-bit textures, 128 KB otherwise) - 1 textures, at
    // most 112, fewer where the device runs out. systemMemory: the device draws from system
    // memory (no pool). 0, or kTextureFail when a manager is active or this one initialised.
    int32_t Init(gfx::RenderDevice* device, bool colourKeying, bool systemMemory);

    // 1 when loaded or already loaded, 0 on failure (not initialised, 128 loaded, a file
    // that is missing or not an 8-bit bitmap). The name is a documented one (platform/base/
    // files.h): backslashes, any case, relative to the current folder.
    int32_t LoadTexture(const std::string& fileName, int32_t id, int32_t flag);
    // "<support directory>\<id>.bmp".
    int32_t LoadTextureFile(int32_t id, int32_t flag);
    // A texture from memory (256 x 256 indices, 256 colours 0x00RRGGBB); as LoadTexture.
    int32_t AddTexture(int32_t id, const uint8_t* texels, const uint32_t* palette);

    // The device handle of a loaded id; 0 when not loaded or the pool has no entry left in
    // this frame.
    uint32_t GetTextureHandle(int32_t id);
    // At the start of every frame.
    void FrameStep();
    // The ids in load order, followed by 0 when fewer than 128. 0 when out is null.
    int32_t ListTextureIds(int32_t* out) const;
    void Release();

    int PoolCount() const { return poolCount_; }
    int TextureCount() const { return textureCount_; }
    bool Initialised() const { return initialised_; }
    // The id held by pool entry i (-1 free).
    int32_t PoolOwner(int i) const { return pool_[static_cast<size_t>(i)].owner; }

private:
    struct TexturePoolEntry {
        uint32_t handle = 0;
        int32_t useCount = 0;
        int32_t owner = -1;
    };
    struct LoadedTexture {
        std::vector<uint8_t> texels;
        std::array<uint32_t, 256> palette{};
        uint32_t handle = 0;  // system-memory mode only
        int32_t id = 0;
    };
    uint32_t Upload(TexturePoolEntry& entry, const LoadedTexture& texture);
    void BuildEvictionOrder();

    std::array<TexturePoolEntry, kMaxPool> pool_{};
    std::array<LoadedTexture, kMaxTextures> textures_{};
    int poolCount_ = 0, textureCount_ = 0;
    bool initialised_ = false;
    bool systemMemory_ = false;
    bool colourKeying_ = true;
    gfx::RenderDevice* device_ = nullptr;
    std::vector<TexturePoolEntry*> evictionOrder_;
    int evictionCursor_ = -1;
};

extern CTextureManager* g_pTextureManager;

// LoadTextureFile of the active manager; 0 when none.
int32_t LoadTextureById(int32_t id, int32_t flag);

// Reads an 8-bit uncompressed Windows bitmap (a documented name): its top-left 256 x 256
// indices (rows top first; index 0 where the picture is smaller) and its colour table as
// 0x00RRGGBB. False when the file is missing, truncated or not such a bitmap.
bool ReadTextureBitmap(const std::string& path, std::vector<uint8_t>* texels, std::array<uint32_t, 256>* palette);
