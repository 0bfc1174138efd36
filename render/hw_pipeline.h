// The floating-point end of the hardware renderer: camera-space polygons (depth, left, up)
// projected to screen pixels and written into the vertex batch (hw_batch.h) with colour,
// texture and fog; the hardware drop-shadow points; 3D text as batch quads.
#pragma once

#include <cstdint>

#include "render/hw_batch.h"
#include "render/view_context.h"

struct ClipVertexF {
    float depth = 0, left = 0, up = 0, u = 0, v = 0;
    int32_t colour = 0;  // 0x00RRGGBB
};

constexpr int kClipListFMax = 20;  // the batch's limit per primitive
struct ClipListF {
    int32_t count = 0;
    uint32_t textureHandle = 0;  // 0 untextured (u, v unused)
    ClipVertexF v[kClipListFMax];
};

// Fog of the hardware path: the detail level's switch, and the squared distances and far
// value set when the 3D display starts.
struct HwFog {
    bool on = false;
    float nearSquared = 0, farSquared = 0;
    uint32_t farValue = 0;
};
extern HwFog g_HwFog;

// No fog nearer than this squared distance; full fog (far value 0) at the far distance, where
// the fog curve reaches 0 too.
constexpr float kHwFogNearSquared = 4000.0f * 4000.0f;
// The farthest the fog reaches: the nearest the coarse ground mesh's edge comes to the eye
// (1.44 million units), a little inside it, so that the mesh's edge is always in the fog.
constexpr float kHwFogFarestSquared = 1.4e6f * 1.4e6f;
// The far squared fog distance for an eye at eyeHeight world units: 6e11 at 20000, 24899998
// more for every unit above (at most kHwFogFarestSquared: from 3,000 m up the ground shows to
// the mesh's edge) and less for every unit below (an eye below the ground counts as on it).
float HwFogFarSquared(int32_t eyeHeight);
// The fog of a frame: on or off (the detail level's switch), its distances for the eye.
void SetHwFog(bool on, int32_t eyeHeight);

// Flags of D3DDrawPolygon.
enum : uint32_t {
    kPolyNoFogFactor = 0x01,  // specular 0 (with fog on)
    kPolyTranslucent = 0x02,
    kPolyOutline = 0x04,
    kPolySnap = 0x08,
    kPolyUnfogged = 0x10,
};

// The specular word of a vertex at screen (x, y) and depth: its alpha byte is the fog factor.
uint32_t HwFogSpecular(float x, float y, float depth, uint32_t flags);

// Projects the list (mirrored when the camera's mirror flag is set) and writes it as one
// batch primitive in colour (0: each vertex's own). 0 when no batch entry was had, else 1.
int32_t D3DDrawPolygon(ClipListF& list, const ViewContext& ctx, uint32_t colour, uint32_t flags);

// 3D text in the 3D view: font 0 cells 10 x 14, font 1 8 x 12, glyphs from the font
// texture (id 114) at 25 a row, from (x, y) rounded to whole pixels. 0 when the cell would
// reach the bottom of the view, else 1.
int32_t DrawText3D(const char* text, float x, float y, uint32_t colour, uint32_t backColour, int32_t font,
                   const ViewContext& ctx, uint32_t fontTexture);
// The texture cell of a character: glyph code - 32 (glyph 111 outside 32..127), column and
// row in the font texture.
int32_t Text3DGlyph(uint8_t code);
constexpr int32_t kFontTextureId = 114;
