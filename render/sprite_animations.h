// Sprite animations of the software renderer: 8-bit frame atlases read from animation
// files (".anm") and drawn scaled through nearest-neighbour lookup tables (the sprite scale
// files "spr<frame width>.scl", built in memory when a file is missing). Loaded once when
// the flight screen starts; instances are started by the sprite effects (visual_effects.h)
// and advance only while they are drawn.
//
// ".anm", little-endian: version (u8, 3), atlas width, atlas height, frame width, frame
// height, duration in ticks (i16 each), a spare byte, palette entry count (u8, 0 = 256),
// 4 bytes not read, frame data size (i32), 12 bytes not read (33-byte head), the palette
// (3 bytes a colour, kept but not drawn with), then the atlas: atlas height rows of atlas
// width screen palette indices, frames left to right then top to bottom, 0 transparent.
//
// "spr<W>.scl": version (i16, 1), row count R (i16: 32 for W 16, 64 for W 32, else 400),
// W (i16), then rows n = 1..R of n bytes: byte i of row n is the source column of
// destination pixel i when W pixels are drawn as n.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/view_context.h"

constexpr int32_t kAnimationSlots = 60;
constexpr int32_t kAnimationInstances = 60;
constexpr int32_t kAnimationVersion = 3;
constexpr int32_t kAnimationHeadSize = 33;
constexpr int32_t kScaleTablesMax = 4;
constexpr int32_t kMaxAnimationFrameWidth = 256;  // scale table bytes are source columns
// Message id of a refused animation file (global error state, status 2).
constexpr int32_t kAnimationLoadMessage = 5478;

struct ScaleTable {
    int16_t version = 0, rows = 0, frameWidth = 0;
    std::vector<uint8_t> data;         // rows (rows + 1) / 2 bytes
    std::vector<const uint8_t*> row;   // rows + 1 pointers; row[0] is null
};

struct AnimationDef {
    uint8_t version = 0;
    int16_t atlasWidth = 0, atlasHeight = 0, frameWidth = 0, frameHeight = 0;
    int16_t duration = 0;
    uint8_t spare = 0, paletteCount = 0;
    std::vector<uint8_t> palette;
    int32_t dataSize = 0;
    std::vector<uint8_t> frames;
    AnimationDef* larger = nullptr;
    AnimationDef* smaller = nullptr;
    const ScaleTable* scale = nullptr;
    int32_t FrameCount() const;
};

struct AnimationInstance {
    uint8_t generation = 0;
    AnimationDef* def = nullptr;
    uint32_t endTick = 0;
    uint32_t nextFrameTick = 0;
    int32_t ticksPerFrame = 0;
    int16_t frame = 0;
    int32_t loop = 0;
};

// Row count of the scale table of frame width w.
int32_t ScaleTableRows(int32_t frameWidth);
// The bytes of the scale file of frame width w (version 1).
std::vector<uint8_t> BuildScaleTableBytes(int32_t frameWidth);
// Reads a scale file's bytes into table; false (table untouched) when the version, the
// row count, the frame width or the size do not match, or a byte names a column outside
// the frame.
bool ReadScaleTable(const uint8_t* bytes, size_t size, int32_t frameWidth, ScaleTable* table);
// The table of frame width w: loaded, read from "spr<w>.scl" or built in memory; null when
// four other widths are loaded or w is outside 1..256.
const ScaleTable* GetScaleTable(int32_t frameWidth);

// Parses an animation file's bytes; false with the reason when the file is refused (short
// head or data, a data size other than atlas width x height, sizes that give no frame).
bool ParseAnimation(const uint8_t* bytes, size_t size, AnimationDef* def, std::string* reason);

// Empties the 60 definitions, the 60 instances and the scale tables.
void ClearAnimations();
// Loads a file of the support folder into a slot; 0 when refused, with status 2 and
// message 5478 in the global error state and the reason in the message line hook. Memory
// that runs out refuses the file too.
int32_t LoadAnimation(const std::string& name, int32_t slot);
// Loads from bytes (the loader's second half; tests and tools).
int32_t LoadAnimationBytes(const uint8_t* bytes, size_t size, int32_t slot, const std::string& name);
// Links the smaller and larger versions of a slot (-1: none).
int32_t LinkAnimations(int32_t slot, int32_t smaller, int32_t larger);
// The flight screen's set: nine files into their slots, linked; returns how many loaded.
// A refused file is reported and left out; the others still load.
int32_t LoadEffectAnimations();

// Starts an instance of definition slot id at the first frame; the handle (slot | the
// generation << 8) or -1.
int32_t StartAnimation(int32_t id, int32_t firstFrame, bool loop, uint32_t now);
// Draws the instance's current frame centred on (cx, cy), w x h pixels, clipped to the
// rectangle (right and bottom exclusive), into the view's surface.
void DrawAnimationFrame(int32_t handle, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t clipLeft,
                        int32_t clipTop, int32_t clipRight, int32_t clipBottom, const ViewContext& ctx,
                        uint32_t now);

AnimationDef* GetAnimationDef(int32_t slot);
AnimationInstance* GetAnimationInstance(int32_t index);

// A line for the flight-screen message area (invalid animations); installed by the flight
// screen (screen/), null in tests and tools, which read the global error state instead.
extern void (*g_AnimationMessageHook)(const char* text);
