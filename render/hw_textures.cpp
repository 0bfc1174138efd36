/*
 * Keeps 8-bit textures by id and hands out device handles for them. AddTexture stores a copy of
 * the texels and palette, which ReadTextureBitmap can supply from a bitmap file. In system memory
 * mode a texture gets its own device handle there and keeps it; otherwise Init makes a fixed pool,
 * and GetTextureHandle uploads into it on demand, replacing the least used entries once it is
 * full. FrameStep ends a round of replacements, so it has to run between frames.
 */
#include "render/hw_textures.h"

#include <algorithm>
#include <fstream>

#include "core/system.h"
#include "platform/base/files.h"

CTextureManager* g_pTextureManager = nullptr;

namespace {

uint32_t HwTexLe32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t HwTexLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Pool textures that fit in the device's free texture memory.
int HwTexPoolSize(const gfx::RenderDevice& device) {
    // With 4194304 bytes free at 16 bits, 4194304 / 131072 - 1 gives 31 textures, before the cap
    // at kMaxPool. Too little memory for one gives -1, which is clamped to 0.
    const int64_t per = device.TextureBits() <= 8 ? 65536 : 131072;
    const int64_t n = device.FreeTextureMemory() / per - 1;
    return static_cast<int>(std::clamp<int64_t>(n, 0, CTextureManager::kMaxPool));
}

}  // namespace

bool ReadTextureBitmap(const std::string& path, std::vector<uint8_t>* texels, std::array<uint32_t, 256>* palette) {
    std::ifstream in(platform::ToHostPath(path), std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 54 bytes cover the fixed header fields read below, so those reads need no checks of
    // their own.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    const uint32_t bits = HwTexLe32(&file[10]);
    const uint32_t headerSize = HwTexLe32(&file[14]);
    if (headerSize < 40 || 14 + static_cast<uint64_t>(headerSize) > file.size()) return false;
    const int32_t width = static_cast<int32_t>(HwTexLe32(&file[18]));
    const int32_t height = static_cast<int32_t>(HwTexLe32(&file[22]));
    if (HwTexLe16(&file[28]) != 8 || HwTexLe32(&file[30]) != 0) return false;  // 8-bit, uncompressed
    if (width <= 0 || height == 0 || width > 65536 || height > 65536 || height < -65536) return false;
    uint32_t colours = HwTexLe32(&file[46]);
    if (colours == 0 || colours > 256) colours = 256;
    const uint64_t tableAt = 14 + static_cast<uint64_t>(headerSize);
    if (tableAt + colours * 4ull > file.size()) return false;
    // Overwritten before the pixel data is checked, so a false return can leave the palette
    // changed while the texels stay as they were.
    palette->fill(0);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* q = &file[tableAt + i * 4];
        (*palette)[i] = (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    }
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    // File rows are padded to 4 bytes: a width of 250 takes 252.
    const uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~3ull;
    // bits is compared first, so the subtraction cannot wrap below zero.
    if (bits > file.size() || rows * stride > file.size() - bits) return false;
    // Smaller pictures fill the top left and leave index 0 elsewhere; larger ones lose their right
    // and lower parts.
    texels->assign(gfx::kTextureSize * gfx::kTextureSize, 0);
    const uint64_t useRows = std::min<uint64_t>(rows, gfx::kTextureSize);
    const uint64_t useCols = std::min<uint64_t>(static_cast<uint64_t>(width), gfx::kTextureSize);
    for (uint64_t r = 0; r < useRows; ++r) {
        const uint64_t fileRow = height < 0 ? r : rows - 1 - r;  // bottom-up unless the height is negative
        std::copy_n(&file[bits + fileRow * stride], useCols, &(*texels)[r * gfx::kTextureSize]);
    }
    return true;
}

// Makes no device calls and leaves g_pTextureManager alone; giving textures back is Release's
// work.
void CTextureManager::Reset() {
    pool_.fill(TexturePoolEntry{});
    for (LoadedTexture& t : textures_) t = LoadedTexture{};
    poolCount_ = textureCount_ = 0;
    initialised_ = false;
    colourKeying_ = true;
    systemMemory_ = false;
    device_ = nullptr;
    evictionOrder_.clear();
    evictionCursor_ = -1;
}

int32_t CTextureManager::Init(gfx::RenderDevice* device, bool colourKeying, bool systemMemory) {
    // One manager at a time: Init fails while the global points at one, until Release clears it.
    if (g_pTextureManager || initialised_ || !device) return kTextureFail;
    g_pTextureManager = this;
    device_ = device;
    colourKeying_ = colourKeying;
    systemMemory_ = systemMemory;
    poolCount_ = 0;
    if (!systemMemory_) {
        const int size = HwTexPoolSize(*device);
        evictionOrder_.reserve(static_cast<size_t>(size));
        while (poolCount_ < size) {
            const uint32_t h = device->CreateTexture();
            if (h == 0) break;  // out of texture memory: the pool is what fitted
            pool_[static_cast<size_t>(poolCount_++)] = TexturePoolEntry{h, 0, -1};
        }
    }
    // Puts the pool's cursor at -1, needed after a Release, which leaves it at 0.
    FrameStep();
    initialised_ = true;
    return 0;
}

int32_t CTextureManager::AddTexture(int32_t id, const uint8_t* texels, const uint32_t* palette) {
    if (!initialised_) return 0;
    // A known id counts as success and keeps the texels it already has; the new ones are not read.
    for (int i = 0; i < textureCount_; ++i)
        if (textures_[static_cast<size_t>(i)].id == id) return 1;
    if (textureCount_ >= kMaxTextures) return 0;
    LoadedTexture& t = textures_[static_cast<size_t>(textureCount_)];
    // The pool may give this texture's place away, and a later request then uploads it again from
    // this copy.
    t.texels.assign(texels, texels + gfx::kTextureSize * gfx::kTextureSize);
    std::copy_n(palette, 256, t.palette.begin());
    t.id = id;
    t.handle = 0;
    if (systemMemory_) {
        t.handle = device_->CreateTexture();
        if (t.handle == 0) {
            t = LoadedTexture{};
            return 0;
        }
        device_->LoadTexture(t.handle, t.texels.data(), t.palette.data(), colourKeying_);
    }
    ++textureCount_;
    return 1;
}

int32_t CTextureManager::LoadTexture(const std::string& fileName, int32_t id, int32_t) {
    if (!initialised_) return 0;
    // Checked here as well as in AddTexture, so a repeated id costs no file read.
    for (int i = 0; i < textureCount_; ++i)
        if (textures_[static_cast<size_t>(i)].id == id) return 1;
    if (textureCount_ >= kMaxTextures) return 0;
    std::vector<uint8_t> texels;
    std::array<uint32_t, 256> palette{};
    if (!ReadTextureBitmap(fileName, &texels, &palette)) return 0;
    return AddTexture(id, texels.data(), palette.data());
}

int32_t CTextureManager::LoadTextureFile(int32_t id, int32_t flag) {
    std::string dir = g_System.GetDir(kDirSupport);
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return LoadTexture(dir + std::to_string(id) + ".bmp", id, flag);
}

int32_t LoadTextureById(int32_t id, int32_t flag) {
    return g_pTextureManager ? g_pTextureManager->LoadTextureFile(id, flag) : 0;
}

uint32_t CTextureManager::Upload(TexturePoolEntry& entry, const LoadedTexture& texture) {
    device_->LoadTexture(entry.handle, texture.texels.data(), texture.palette.data(), colourKeying_);
    // Counting restarts with the new owner, so useCount holds the hits since the last upload,
    // across frames.
    entry.useCount = 0;
    entry.owner = texture.id;
    return entry.handle;
}

void CTextureManager::BuildEvictionOrder() {
    // Least used first; equal counts keep pool order.
    evictionOrder_.clear();
    for (int i = 0; i < poolCount_; ++i) {
        TexturePoolEntry* e = &pool_[static_cast<size_t>(i)];
        // Strictly greater puts an equal count after those already there: counts 3, 1, 3, 0 give
        // the order 3, 1, 0, 2 by pool index.
        auto at = std::find_if(evictionOrder_.begin(), evictionOrder_.end(),
                               [e](const TexturePoolEntry* o) { return o->useCount > e->useCount; });
        evictionOrder_.insert(at, e);
    }
    evictionCursor_ = 0;
}

uint32_t CTextureManager::GetTextureHandle(int32_t id) {
    if (!initialised_) return 0;
    if (systemMemory_) {
        for (int i = 0; i < textureCount_; ++i)
            if (textures_[static_cast<size_t>(i)].id == id) return textures_[static_cast<size_t>(i)].handle;
        return 0;
    }
    TexturePoolEntry* freeEntry = nullptr;
    for (int i = 0; i < poolCount_; ++i) {
        TexturePoolEntry& e = pool_[static_cast<size_t>(i)];
        // Entries are claimed from the front and afterwards pass only to another owner, so nothing
        // beyond the first free one can hold the id.
        if (e.owner == -1) {
            freeEntry = &e;
            break;
        }
        if (e.owner == id) {
            ++e.useCount;
            return e.handle;
        }
    }
    const LoadedTexture* texture = nullptr;
    for (int i = 0; i < textureCount_ && !texture; ++i)
        if (textures_[static_cast<size_t>(i)].id == id) texture = &textures_[static_cast<size_t>(i)];
    if (!texture) return 0;
    if (freeEntry) return Upload(*freeEntry, *texture);
    // The first miss with a full pool fixes the order, and each miss takes the next entry, so no
    // entry is replaced twice before FrameStep.
    if (evictionCursor_ < 0) BuildEvictionOrder();
    if (evictionCursor_ >= poolCount_) return 0;  // drawn untextured this frame
    return Upload(*evictionOrder_[static_cast<size_t>(evictionCursor_++)], *texture);
}

void CTextureManager::FrameStep() {
    if (!systemMemory_ && evictionCursor_ >= 0) {
        evictionCursor_ = -1;
        evictionOrder_.clear();
    }
}

int32_t CTextureManager::ListTextureIds(int32_t* out) const {
    if (!out) return 0;
    for (int i = 0; i < textureCount_; ++i) out[i] = textures_[static_cast<size_t>(i)].id;
    // The 0 ends a list that is not full; out needs room for kMaxTextures ids.
    if (textureCount_ < kMaxTextures) out[textureCount_] = 0;
    return 1;
}

void CTextureManager::Release() {
    if (!initialised_) return;
    initialised_ = false;
    // The device must still be alive here, since the textures are given back through it.
    for (int i = poolCount_ - 1; i >= 0; --i) device_->ReleaseTexture(pool_[static_cast<size_t>(i)].handle);
    for (int i = textureCount_ - 1; i >= 0; --i) {
        LoadedTexture& t = textures_[static_cast<size_t>(i)];
        if (t.handle) device_->ReleaseTexture(t.handle);
        t = LoadedTexture{};
    }
    poolCount_ = textureCount_ = 0;
    if (g_pTextureManager == this) g_pTextureManager = nullptr;
    evictionCursor_ = 0;
}
