// Object drawing in the hardware renderer: one aircraft or vehicle through the float
// pipeline (hw_geometry.h) into the vertex batch. The rules of the software drawing
// (object_draw.h) hold where nothing else is said; the differences: float matrices, faces lit
// per face or per vertex to 24-bit colours, textures by id from the texture manager, a dark
// dot line at a distance, a third level when textures are off, colour-state moving parts
// drawn translucent, glass outlined, a moving-part face of a level without moving-part
// records drawn, and a hardware shadow that leaves out the colour-state parts.
#pragma once

#include <cstdint>

#include "render/debris.h"
#include "render/object_draw.h"
#include "render/view_context.h"

struct ShapeLevel;

// The sun's screen point of this frame (-1, -1 when it was not drawn): objects beyond the
// near distance within 16 pixels of it are hidden in its glare.
struct HwSunPoint {
    float x = -1, y = -1;
};
extern HwSunPoint g_HwSun;

// The palette as 0x00RRGGBB, made when the hardware view starts (BuildPaletteColoursHW).
extern uint32_t g_HwPalette[256];

// The float view matrix (camera axes as rows) from the 16.16 one of the view context.
void ViewMatrixFloatFromFixed(ViewContext& ctx);

// Draws the object; scale 1.0 is normal size. Writes the screen point, the tag candidate
// flag and distance / 24 as DrawShapeSoftware does; g_LastObjectDraw says what was drawn.
void DrawShapeHW(ShapeDrawObject& object, const ViewContext& ctx, float scale);
// The hardware shadow of a level: shadowMatrix turns and places the model in the world
// (column vectors, translation in column 3); its faces turned away from the light, without
// the colour-state parts, in 0x202020, snapped. Returns the faces drawn.
int32_t DrawScaledShapeHW(const ShapeLevel& level, const float* shadowMatrix, const MovingPartState* parts,
                          float scale, const ViewContext& ctx);
// DrawObjectShapeShadow of the hardware renderer (object_draw.h).
void DrawObjectShapeShadowHW(const ShapeDrawObject& object, const ViewContext& ctx, float scale);

// A debris piece: its polygon turned into camera space, lit by its front or back normal as
// seen from the eye (the terrain tiles' shading of its palette colour) and drawn. False when
// nothing of it was in view.
bool DrawTerrainPieceSlope(const DebrisPiece& piece, const ViewContext& ctx);
