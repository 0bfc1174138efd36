/*
 * Turns 8-bit picture sheets into small packed images that shape faces are textured with. A
 * request names a shape type and a mask of groups; the type maps to a class, the class to a sheet,
 * and a slot already holding that class is reused before a free one is loaded. Loading reads and
 * checks the whole picture first, then copies each requested sub-image into the shared slot table.
 * A slot counts as taken only through its owner field, which the loader leaves to its caller.
 */
#include "render/shape_textures.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/base/lz32.h"
#include "world/world_files.h"
#include "render/shape_file.h"

std::array<SoftwareTextureSlot, kTextureSlotCount> g_TextureSlots;

namespace {

// Indexed by shape type; the value indexes kSheetNames, so it must stay within -1 to 7. Type 16
// holds 7 and uses the last sheet, while types with the same value share one sheet.
constexpr int8_t kTypeClass[62] = {-1, -1, 0, 2, 3, 1, 3, 3, 0, 0, 0, 0, 0, 0, 6, 5, 7, 6, 0, -1, -1,
                                   0,  0,  4, 2, 4, 1, 5, 2, 3, 4, -1, 3, -1, 0, -1, 0, 0, 2, 3, 0,
                                   3,  3,  3, 3, 1, 1, 1, 1, 4, 3, 4, 3, 0, 0, 0, 3, 2, 2, 2, 2, 2};
constexpr const char* kSheetNames[8] = {"INSIG_US.DIB", "INSIG_UK.DIB", "INSIG_JP.DIB", "INSIG_DE.DIB",
                                        "INSIG_RU.DIB", "INSIG_U1.DIB", "INSIG_D1.DIB", "INSIG_F1.DIB"};
// The groups form a two by two grid of 320 by 384 areas, so a sheet holding all four must be at
// least 640 by 768.
constexpr int32_t kGroupOffsets[kTextureGroupCount][2] = {{0, 0}, {320, 0}, {0, 384}, {320, 384}};
// left, top, right, bottom (inclusive), relative to the group's offset.
constexpr int32_t kImageRects[kTextureImagesPerGroup][4] = {
    {96, 192, 287, 255}, {96, 128, 287, 191}, {0, 320, 319, 383}, {0, 256, 319, 319},
    {0, 128, 63, 223},   {256, 0, 319, 95},   {0, 0, 127, 63},    {0, 64, 127, 127},
    {128, 0, 255, 63},   {128, 64, 255, 127}};

// An 8-bit uncompressed Windows bitmap, stored plain or LZ-compressed (SZDD, expanded
// through LZ32 like every other compressed picture): its pixels, top row first.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

bool ReadPicture(std::FILE* f, Picture& out) {
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.insert(data.end(), buf, buf + n);
        // The size limit is tested after each chunk, which stops an oversized file from filling
        // memory before its header is looked at.
        if (data.size() > (64u << 20)) return false;
    }
    static constexpr uint8_t kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    if (data.size() >= sizeof kSzddMagic && std::equal(kSzddMagic, kSzddMagic + 8, data.begin())) {
        std::string expanded;
        if (platform::ExpandSzdd(std::string(data.begin(), data.end()), &expanded) != 0) return false;
        data.assign(expanded.begin(), expanded.end());
    }
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed-offset reads
    // below stay inside the data.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = ShapeU32(&data[10]);
    const uint32_t headerSize = ShapeU32(&data[14]);
    if (headerSize < 40) return false;
    const int32_t width = ShapeI32(&data[18]);
    const int32_t rawHeight = ShapeI32(&data[22]);
    const uint16_t bits = uint16_t(data[28] | (data[29] << 8));
    const uint32_t compression = ShapeU32(&data[30]);
    // Bounding both sides at 8192 keeps the size products small, and makes negating a top-down
    // height free of overflow.
    if (bits != 8 || compression != 0 || width <= 0 || width > 8192 || rawHeight == 0 ||
        rawHeight < -8192 || rawHeight > 8192)
        return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    // The offset is compared first because the unsigned subtraction after it would wrap if the
    // offset lay past the end.
    if (offset > data.size() || data.size() - offset < stride * size_t(height)) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    for (int32_t r = 0; r < height; ++r) {
        // A positive height means the file stores the bottom row first, so output row 0 comes from
        // file row height - 1.
        const size_t src = offset + stride * size_t(topDown ? r : height - 1 - r);
        std::copy_n(&data[src], size_t(width), &out.pixels[size_t(r) * size_t(width)]);
    }
    return true;
}

}  // namespace

int32_t TextureClassOfType(int32_t t) { return t >= 0 && t < 62 ? kTypeClass[t] : -1; }

// Only the owner is reset; images already held keep their memory. FreeAllTextures is the call that
// releases them.
void InitTextureSlots() {
    for (auto& s : g_TextureSlots) s.owner = -1;
}

// One common group is enough for a match: a slot loaded with mask 1 also answers a request for
// mask 3. A mask of 0 matches nothing.
int32_t FindTypeTexture(int32_t type, int32_t mask) {
    const int32_t c = TextureClassOfType(type);
    if (c < 0) return -1;
    for (int32_t i = 0; i < kTextureSlotCount; ++i)
        if (g_TextureSlots[size_t(i)].owner == c && (g_TextureSlots[size_t(i)].groupMask & mask)) return i;
    return -1;
}

int32_t GetTypeTexture(int32_t type, int32_t mask) {
    const int32_t found = FindTypeTexture(type, mask);
    if (found >= 0) return found;
    const int32_t c = TextureClassOfType(type);
    if (c < 0) return -1;
    for (int32_t i = 0; i < kTextureSlotCount; ++i) {
        if (g_TextureSlots[size_t(i)].owner != -1) continue;
        // The slot is claimed only after the load succeeds, so a failure leaves it free for a
        // later request. No other slot is tried, since the same sheet would be read again.
        if (!LoadTextureSlot(i, kSheetNames[c], mask)) return -1;
        g_TextureSlots[size_t(i)].owner = c;
        g_TextureSlots[size_t(i)].groupMask = mask;
        g_TextureSlots[size_t(i)].name.clear();
        return i;
    }
    return -1;
}

// Does not set the owner. Until the caller does, SlotTextureImage returns null for the slot and
// FreeTextureSlot refuses to release it.
int LoadTextureSlot(int32_t slot, const std::string& name, int32_t mask) {
    if (slot < 0 || slot >= kTextureSlotCount) return 0;
    std::FILE* f = OpenWorldDataFile(name, "rb");
    if (!f) return 0;
    Picture pic;
    bool ok;
    // Running out of memory is caught here so that the file is closed on every path.
    try {
        ok = ReadPicture(f, pic);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(f);
    if (!ok) return 0;
    // Every group asked for must lie wholly inside the picture.
    for (int g = 0; g < kTextureGroupCount; ++g) {
        if (!(mask & (1 << g))) continue;
        // Checked for all requested groups before the slot is touched, so a sheet that is too
        // small changes nothing. Group 3 needs 320 + 320 columns and 384 + 384 rows.
        if (pic.width < kGroupOffsets[g][0] + kTextureGroupWidth ||
            pic.height < kGroupOffsets[g][1] + kTextureGroupHeight)
            return 0;
    }
    SoftwareTextureSlot& s = g_TextureSlots[size_t(slot)];
    try {
        for (int g = 0; g < kTextureGroupCount; ++g) {
            if (!(mask & (1 << g))) continue;
            for (int j = 0; j < kTextureImagesPerGroup; ++j) {
                const int32_t left = kImageRects[j][0] + kGroupOffsets[g][0];
                const int32_t top = kImageRects[j][1] + kGroupOffsets[g][1];
                TextureImage& img = s.images[size_t(g)][size_t(j)];
                // The rectangles are inclusive, hence the + 1: image 0 spans columns 96 to 287,
                // which is 192, and rows 192 to 255, which is 64.
                img.width = kImageRects[j][2] - kImageRects[j][0] + 1;
                img.height = kImageRects[j][3] - kImageRects[j][1] + 1;
                img.texels.resize(size_t(img.width) * size_t(img.height));
                img.rows.assign(size_t(img.height), nullptr);
                for (int32_t r = 0; r < img.height; ++r) {
                    const uint8_t* src = &pic.pixels[size_t(top + r) * size_t(pic.width) + size_t(left)];
                    uint8_t* dst = &img.texels[size_t(r) * size_t(img.width)];
                    std::copy(src, src + img.width, dst);
                    // Row pointers point into this image's own texels, so the texels must have
                    // their final size before this loop. Copying a TextureImage would leave the
                    // copy's rows pointing at the original's texels.
                    img.rows[size_t(r)] = dst;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops every group of the slot, not just the one being built, so no half-filled image
        // stays behind.
        for (auto& group : s.images)
            for (auto& img : group) img = TextureImage{};
        return 0;
    }
    s.groupMask = mask;
    return 1;
}

// Returns 0 for a bad index or a slot that is already free, which lets FreeAllTextures call it on
// every slot.
int FreeTextureSlot(int32_t slot) {
    if (slot < 0 || slot >= kTextureSlotCount) return 0;
    SoftwareTextureSlot& s = g_TextureSlots[size_t(slot)];
    if (s.owner == -1) return 0;
    s.owner = -1;
    for (auto& group : s.images)
        for (auto& img : group) img = TextureImage{};
    s.groupMask = 0;
    s.name.clear();
    return 1;
}

void FreeAllTextures() {
    for (int32_t i = 0; i < kTextureSlotCount; ++i) FreeTextureSlot(i);
}

const TextureImage* SlotTextureImage(int32_t slot, int32_t image) {
    if (slot < 0 || slot >= kTextureSlotCount || image < 0 || image >= kTextureImagesPerGroup) return nullptr;
    const SoftwareTextureSlot& s = g_TextureSlots[size_t(slot)];
    // Only images of group 0 are handed out, so a slot loaded without mask bit 1 yields null even
    // if other groups are present.
    if (s.owner == -1 || !(s.groupMask & 1)) return nullptr;
    const TextureImage& img = s.images[0][size_t(image)];
    return img.rows.empty() ? nullptr : &img;
}
