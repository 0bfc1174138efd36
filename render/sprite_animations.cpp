/*
 * Loads sprite atlases, plays them as timed instances and draws them scaled and clipped into an
 * 8-bit bitmap. Loading parses a file into a definition slot and attaches a scale table shared by
 * all definitions of the same frame width; linking then connects smaller and larger versions of a
 * sprite. Starting reserves an instance and returns a handle, and drawing with that handle also
 * advances the frame. Definitions, instances and scale tables live in file-wide arrays that point
 * into each other, so the order is load, link, start, draw.
 */
#include "render/sprite_animations.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>

#include "core/error_state.h"
#include "world/world_files.h"

// While this is null, messages are dropped.
void (*g_AnimationMessageHook)(const char* text) = nullptr;

namespace {

// Instances and links hold plain pointers into this array, which work because its elements never
// move; reloading a slot changes what they see.
std::array<AnimationDef, kAnimationSlots> g_AnimDefs;
std::array<AnimationInstance, kAnimationInstances> g_AnimInstances;
// Stable addresses: definitions keep pointers to their table.
std::array<std::unique_ptr<ScaleTable>, kScaleTablesMax> g_AnimScales;

void AnimMessage(const char* text) {
    if (g_AnimationMessageHook) g_AnimationMessageHook(text);
}

int32_t AnimI16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
// The bytes are joined as unsigned values so that shifting the top one into bit 31 cannot overflow
// a signed integer.
int32_t AnimI32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// Appends to out and returns false only when the file cannot be opened. Checking the length is
// left to the parsers.
bool AnimReadFile(const std::string& name, std::vector<uint8_t>* out) {
    std::FILE* f = OpenWorldDataFile(name, "rb");
    if (!f) return false;
    uint8_t buf[8192];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// Row n holds n entries, so it starts after 1 + 2 + ... + (n - 1) = n(n - 1) / 2 bytes: row 4
// starts at byte 6. Row 0 stays null. The pointers lead into data and must be rebuilt whenever
// data is reassigned.
void InitScaleData(ScaleTable* t) {
    t->row.assign(size_t(t->rows) + 1, nullptr);
    for (int32_t n = 1; n <= t->rows; ++n) t->row[size_t(n)] = t->data.data() + size_t(n) * size_t(n - 1) / 2;
}

}  // namespace

int32_t AnimationDef::FrameCount() const {
    if (frameWidth <= 0 || frameHeight <= 0) return 0;
    // Whole frames only; leftover atlas columns or rows are ignored. A 256 by 128 atlas of 64 by
    // 64 frames gives 4 * 2 = 8.
    return (atlasWidth / frameWidth) * (atlasHeight / frameHeight);
}

// The row count is also the largest size in pixels at which a frame of this width can be drawn.
int32_t ScaleTableRows(int32_t w) { return w == 16 ? 32 : w == 32 ? 64 : 400; }

namespace {

// Row n of the table: the n source columns of a frame of width w drawn n pixels wide.
// Single-precision steps from one step on: the first pixel samples column w / n.
void WriteScaleRamp(int32_t n, int32_t w, std::vector<uint8_t>* out) {
    const float step = float(w) / float(n);
    float acc = step;
    for (int32_t i = 0; i < n; ++i) {
        // The minimum keeps the last sample inside the frame: for w = 16 and n = 4 the samples are
        // 4, 8, 12 and 15, where the last would otherwise be 16.
        out->push_back(uint8_t(std::min(w - 1, int32_t(acc + 0.5f))));
        acc += step;
    }
}

}  // namespace

// Produces the same layout that ReadScaleTable accepts: three little-endian 16-bit values
// (version, rows, width), then the rows. Width 16 has 32 rows, so 6 + 528 bytes.
std::vector<uint8_t> BuildScaleTableBytes(int32_t w) {
    const int32_t rows = ScaleTableRows(w);
    std::vector<uint8_t> out = {1, 0, uint8_t(rows), uint8_t(rows >> 8), uint8_t(w), uint8_t(w >> 8)};
    for (int32_t n = 1; n <= rows; ++n) WriteScaleRamp(n, w, &out);
    return out;
}

// All checks come before the first write, so a refused input leaves the table as it was and
// GetScaleTable can fill the same one again. Bytes after the last row are ignored.
bool ReadScaleTable(const uint8_t* b, size_t size, int32_t w, ScaleTable* table) {
    if (size < 6 || AnimI16(b) != 1) return false;
    const int32_t rows = AnimI16(b + 2), width = AnimI16(b + 4);
    if (width != w || rows != ScaleTableRows(w)) return false;
    const size_t bytes = size_t(rows) * size_t(rows + 1) / 2;
    if (size - 6 < bytes) return false;
    // Every entry is used as a source column without a further test when drawing, so each must be
    // below the frame width.
    for (size_t i = 0; i < bytes; ++i)
        if (b[6 + i] >= w) return false;
    table->version = 1;
    table->rows = int16_t(rows);
    table->frameWidth = int16_t(w);
    table->data.assign(b + 6, b + 6 + bytes);
    InitScaleData(table);
    return true;
}

// Returns the one table for a width, creating it on first use, or null for a width out of range or
// when all table slots are taken. The pointer is valid until ClearAnimations.
const ScaleTable* GetScaleTable(int32_t w) {
    if (w < 1 || w > kMaxAnimationFrameWidth) return nullptr;
    for (const auto& t : g_AnimScales)
        if (t && t->frameWidth == w) return t.get();
    auto slot = std::find(g_AnimScales.begin(), g_AnimScales.end(), nullptr);
    if (slot == g_AnimScales.end()) return nullptr;
    auto table = std::make_unique<ScaleTable>();
    std::vector<uint8_t> bytes;
    const std::string name = "spr" + std::to_string(w) + ".scl";
    // A missing or unsuitable file is not an error: the table is computed instead.
    if (!AnimReadFile(name, &bytes) || !ReadScaleTable(bytes.data(), bytes.size(), w, table.get())) {
        bytes = BuildScaleTableBytes(w);
        ReadScaleTable(bytes.data(), bytes.size(), w, table.get());
    }
    *slot = std::move(table);
    return slot->get();
}

// Fills a local definition and moves it out at the end, so a refusal leaves def untouched. The
// version is stored without being judged; StartAnimation and LoadEffectAnimations compare it
// later.
bool ParseAnimation(const uint8_t* b, size_t size, AnimationDef* def, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (size < size_t(kAnimationHeadSize)) return refuse("short head");
    AnimationDef d;
    d.version = b[0];
    d.atlasWidth = int16_t(AnimI16(b + 1));
    d.atlasHeight = int16_t(AnimI16(b + 3));
    d.frameWidth = int16_t(AnimI16(b + 5));
    d.frameHeight = int16_t(AnimI16(b + 7));
    d.duration = int16_t(AnimI16(b + 9));
    d.spare = b[11];
    d.paletteCount = b[12];
    d.dataSize = AnimI32(b + 17);
    if (d.atlasWidth <= 0 || d.atlasHeight <= 0 || d.frameWidth <= 0 || d.frameHeight <= 0 ||
        d.frameWidth > d.atlasWidth || d.frameHeight > d.atlasHeight)
        return refuse("frame sizes that give no frame");
    // Scale table entries are single bytes, so they can name columns 0 to 255 and no more.
    if (d.frameWidth > kMaxAnimationFrameWidth) return refuse("frame width above 256");
    // The atlas is read row by row: its data must be exactly the atlas.
    if (int64_t(d.dataSize) != int64_t(d.atlasWidth) * d.atlasHeight) return refuse("data size is not the atlas size");
    // A palette count of 0 stands for 256 colours, which is 768 bytes.
    const size_t paletteBytes = 3 * size_t(d.paletteCount ? d.paletteCount : 256);
    // The head check above keeps the subtraction from wrapping, and the atlas check has already
    // proved dataSize positive.
    if (size - size_t(kAnimationHeadSize) < paletteBytes + size_t(d.dataSize)) return refuse("short data");
    try {
        d.palette.assign(b + kAnimationHeadSize, b + kAnimationHeadSize + paletteBytes);
        d.frames.assign(b + kAnimationHeadSize + paletteBytes, b + kAnimationHeadSize + paletteBytes + d.dataSize);
    } catch (const std::bad_alloc&) {
        return refuse("out of memory");
    }
    *def = std::move(d);
    return true;
}

// All three arrays are cleared together because instances point to definitions and definitions to
// scale tables. Scale table pointers obtained earlier become invalid.
void ClearAnimations() {
    for (auto& d : g_AnimDefs) d = AnimationDef{};
    for (auto& i : g_AnimInstances) i = AnimationInstance{};
    for (auto& t : g_AnimScales) t.reset();
}

int32_t LoadAnimationBytes(const uint8_t* bytes, size_t size, int32_t slot, const std::string& name) {
    // Preset for the case where the slot test fails, since ParseAnimation is then skipped and sets
    // no reason.
    std::string reason = "slot out of range";
    AnimationDef def;
    bool ok = slot >= 0 && slot < kAnimationSlots && ParseAnimation(bytes, size, &def, &reason);
    if (ok) {
        def.scale = GetScaleTable(def.frameWidth);
        if (!def.scale) ok = false, reason = "no scale table";
    }
    if (!ok) {
        SetErrorState(kStatusFatal, kAnimationLoadMessage);
        char line[160];
        std::snprintf(line, sizeof line, "Animation %s refused: %s", name.c_str(), reason.c_str());
        AnimMessage(line);
        return 0;
    }
    // Replaces the whole definition including its links, so LinkAnimations has to run after
    // loading. A refused load never gets here and keeps the slot's old contents.
    g_AnimDefs[size_t(slot)] = std::move(def);
    return 1;
}

int32_t LoadAnimation(const std::string& name, int32_t slot) {
    std::vector<uint8_t> bytes;
    bool read = false;
    try {
        read = AnimReadFile(name, &bytes);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        read = false;
    }
    if (!read) {
        SetErrorState(kStatusFatal, kAnimationLoadMessage);
        AnimMessage(("Animation " + name + " cannot be read").c_str());
        return 0;
    }
    return LoadAnimationBytes(bytes.data(), bytes.size(), slot, name);
}

// Returns 1 even for a slot out of range, in which case nothing is changed. An index out of range,
// such as -1, sets that link to null.
int32_t LinkAnimations(int32_t slot, int32_t smaller, int32_t larger) {
    if (slot < 0 || slot >= kAnimationSlots) return 1;
    AnimationDef& d = g_AnimDefs[size_t(slot)];
    d.smaller = smaller >= 0 && smaller < kAnimationSlots ? &g_AnimDefs[size_t(smaller)] : nullptr;
    d.larger = larger >= 0 && larger < kAnimationSlots ? &g_AnimDefs[size_t(larger)] : nullptr;
    return 1;
}

int32_t LoadEffectAnimations() {
    // Each pair is linked in both directions: slot 0 names 2 as its smaller version and slot 2
    // names 0 as its larger. Slot 7 is left empty.
    static const struct {
        int32_t slot;
        const char* file;
        int32_t smaller, larger;
    } kFiles[] = {{0, "exp1_64.anm", 2, -1},  {1, "exp2_64.anm", 3, -1}, {2, "exp1_16.anm", -1, 0},
                  {3, "exp2_16.anm", -1, 1},  {4, "smoke64.anm", 5, -1}, {5, "smoke16.anm", -1, 4},
                  {6, "ack64.anm", -1, -1},   {8, "wake64.anm", -1, -1}, {9, "splash64.anm", -1, -1}};
    ClearAnimations();
    int32_t loaded = 0;
    // Every file is loaded before any link is made, because a link depends on whether its target
    // was loaded. A refused file adds 0 to the result.
    for (const auto& f : kFiles) loaded += LoadAnimation(f.file, f.slot);
    // A link to a refused version would draw an empty definition: only loaded ones link.
    for (const auto& f : kFiles) {
        auto usable = [](int32_t s) { return s >= 0 && g_AnimDefs[size_t(s)].version == kAnimationVersion ? s : -1; };
        LinkAnimations(f.slot, usable(f.smaller), usable(f.larger));
    }
    return loaded;
}

// Returns a handle, or -1 when the id is bad, no instance is free or the definition cannot be
// played. The instance is changed only after all checks have passed.
int32_t StartAnimation(int32_t id, int32_t firstFrame, bool loop, uint32_t now) {
    if (id < 0 || id >= kAnimationSlots) return -1;
    int32_t slot = -1;
    // An instance stays reserved for 30 ticks after its end; one never used is free.
    for (int32_t i = 0; i < kAnimationInstances; ++i)
        if (!g_AnimInstances[size_t(i)].def || int64_t(g_AnimInstances[size_t(i)].endTick) + 30 < int64_t(now)) {
            slot = i;
            break;
        }
    if (slot < 0) return -1;
    AnimationDef& d = g_AnimDefs[size_t(id)];
    char line[120];
    if (d.version != kAnimationVersion) {
        std::snprintf(line, sizeof line, "*** INVALID ANIMATION VERSION id=%d, slot=%d, elem=%d != %d ***", id, slot,
                      d.version, kAnimationVersion);
        AnimMessage(line);
        return -1;
    }
    const int32_t frames = d.FrameCount();
    if (frames <= 0) {
        std::snprintf(line, sizeof line, "*** INVALID ELEMENTS: %d %d %d %d ***", d.atlasWidth, d.frameWidth,
                      d.atlasHeight, d.frameHeight);
        AnimMessage(line);
        return -1;
    }
    AnimationInstance& in = g_AnimInstances[size_t(slot)];
    in.def = &d;
    in.endTick = now + uint32_t(std::max<int32_t>(d.duration, 0));
    // At least one tick per frame: duration 80 with 8 frames gives 10, while duration 5 with 8
    // frames would give 0.
    in.ticksPerFrame = std::max(d.duration / frames, 1);
    in.nextFrameTick = now + uint32_t(in.ticksPerFrame);
    in.frame = int16_t(std::clamp(firstFrame, 0, frames - 1));
    in.loop = loop ? 1 : 0;
    // Each reuse of an instance changes its generation, so an old handle stops matching. Staying
    // below 128 keeps handles from being negative and so from equalling -1. Slot 3 with generation
    // 2 gives 3 + 512 = 515.
    in.generation = uint8_t((in.generation + 1) % 128);
    return slot | in.generation << 8;
}

void DrawAnimationFrame(int32_t handle, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t clipLeft,
                        int32_t clipTop, int32_t clipRight, int32_t clipBottom, const ViewContext& ctx,
                        uint32_t now) {
    if (handle == -1) return;
    // The low byte is read as signed, so 128 to 255 become negative and are refused below.
    const int32_t slot = int8_t(handle & 0xFF);
    if (slot < 0 || slot >= kAnimationInstances) {
        AnimMessage("Bad animation id");
        return;
    }
    AnimationInstance& in = g_AnimInstances[size_t(slot)];
    // Ended or reused instances are skipped silently, so callers may keep drawing with an old
    // handle. The end tick stops looping instances too.
    if (in.endTick < now || in.generation != ((handle >> 8) & 0xFF) || !in.def) return;
    AnimationDef* d = in.def;
    const int32_t frames = d->FrameCount();
    if (frames <= 0) return;
    // At most one frame is advanced per call. The due tick moves on by a fixed step instead of
    // restarting from now, so late draws catch up over the following calls.
    if (in.nextFrameTick < now) {
        in.nextFrameTick += uint32_t(in.ticksPerFrame);
        if (++in.frame >= frames) {
            if (!in.loop) {
                // An end tick of 0 ends the instance early, ahead of its planned duration.
                in.endTick = 0;
                return;
            }
            in.frame = 0;
        }
    }
    // Moves to a larger version as soon as the window exceeds the frame, but to a smaller one only
    // below a quarter of it: from 64-pixel frames, a width or height under 16. Versions must have
    // equal frame counts, or the current frame number could be invalid in the new one.
    if (w > d->frameWidth || h > d->frameHeight) {
        while (d->larger && d->larger->FrameCount() == frames && (w > d->frameWidth || h > d->frameHeight)) d = d->larger;
    } else {
        while (d->smaller && d->smaller->FrameCount() == frames && (w < d->frameWidth >> 2 || h < d->frameHeight >> 2))
            d = d->smaller;
    }
    // Remembered in the instance, so the next draw starts its search from this version.
    in.def = d;
    if (!d->scale || !ctx.target || !ctx.target->bitmap) return;
    const int32_t rows = d->scale->rows;
    // The scale table has no row beyond this size, so a larger window is drawn at the limit. This
    // comes before centring to keep the sprite centred on cx, cy.
    w = std::min(w, rows), h = std::min(h, rows);
    if (w <= 0 || h <= 0) return;
    int32_t left = cx - (w >> 1), top = cy - (h >> 1);
    if (left >= clipRight || top >= clipBottom) return;
    int32_t firstCol = 0, endCol = w, firstRow = 0, endRow = h;
    // Skipped columns are counted in firstCol while left moves to the clip edge, so left -
    // firstCol is still the unclipped edge. With left at -5 and clipLeft at 0, firstCol becomes 5
    // and left 0.
    if (left < clipLeft) firstCol = clipLeft - left, left = clipLeft;
    if (left - firstCol + w > clipRight) endCol = clipRight - (left - firstCol);
    if (top < clipTop) firstRow = clipTop - top, top = clipTop;
    if (top - firstRow + h > clipBottom) endRow = clipBottom - (top - firstRow);
    if (firstCol >= endCol || firstRow >= endRow) return;
    const int32_t perRow = d->atlasWidth / d->frameWidth;
    // Frames are numbered along atlas rows: with 4 per row, frame 6 lies in row 1, column 2.
    const uint8_t* src = d->frames.data() + size_t(d->atlasWidth) * d->frameHeight * size_t(in.frame / perRow) +
                         size_t(d->frameWidth) * size_t(in.frame % perRow);
    const RasterBitmap& bm = *ctx.target->bitmap;
    // The clip rectangle, with its right and bottom edges exclusive, is the only bound on the
    // writes below, so it must lie within the bitmap.
    const size_t pitch = size_t(bm.lastColumn) + 1;
    const uint8_t* colMap = d->scale->row[size_t(w)];
    const uint8_t* rowMap = d->scale->row[size_t(h)];
    // The frame scaled into the window (DecodeAnimationFrame): the source row of a
    // destination row is looked up; for square sprites the two maps are the same row. A frame
    // row never lies outside the frame height.
    const int32_t fh = d->frameHeight, fw = d->frameWidth;
    for (int32_t r = firstRow; r < endRow; ++r) {
        // The table gives positions in frame widths, so they are rescaled to the height: entry 40
        // in a frame 64 wide and 32 high becomes row 20.
        const int32_t sr = std::min<int32_t>(rowMap[r] * fh / fw, fh - 1);
        const uint8_t* s = src + size_t(d->atlasWidth) * size_t(sr);
        uint8_t* out = bm.bits + size_t(top + r - firstRow) * pitch + size_t(left);
        // Source value 0 is transparent and leaves the target pixel alone. Output is offset by
        // firstCol because left has already been moved to the clip edge.
        for (int32_t j = firstCol; j < endCol; ++j)
            if (const uint8_t v = s[colMap[j]]) out[j - firstCol] = v;
    }
}

// The address stays the same for a slot, but loading or clearing replaces the contents behind it.
AnimationDef* GetAnimationDef(int32_t slot) {
    return slot >= 0 && slot < kAnimationSlots ? &g_AnimDefs[size_t(slot)] : nullptr;
}
AnimationInstance* GetAnimationInstance(int32_t i) {
    return i >= 0 && i < kAnimationInstances ? &g_AnimInstances[size_t(i)] : nullptr;
}
