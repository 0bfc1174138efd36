// The hardware renderer's side of the out-the-window view (scene_view.h): the same frame
// drawn into the vertex batch instead of the 8-bit surface. RenderOutsideView calls these
// while g_Hardware3D is set; the caller owns the device frame (begin, FlushD3DBatch, end).
#pragma once

#include <cstdint>

#include "render/pipeline.h"
#include "render/scene_view.h"

struct PlayerSlot;

// The frame's float view matrix, camera light and palette colours.
void BeginSceneHW(ViewContext& ctx);
// The detail level's hardware switches for the frame: fog (never over the map) with its
// distances for the eye's height, and bilinear filtering; the device follows them.
void ApplyDetailLevelHW(uint32_t renderFlags, bool mapShown, int32_t eyeHeight);
// The frame's detail switches (ApplyDetailLevelHW), then the sky band, the ground quad and
// the sun.
void DrawSceneBackgroundHW(const OutsideViewFrame& frame);
// A block part with its 16.16 model-to-camera matrix (the software drawing's), and its drop
// shadow with its 16.16 model-to-world matrix.
void DrawSceneBlockHW(const BlockPart& part, const int32_t* modelToCamera, const ViewContext& ctx, uint32_t renderFlags);
void DrawSceneBlockShadowHW(const BlockPart& part, const int32_t* modelToWorld, const ViewContext& ctx);
// An aircraft or vehicle, or a player slot (writing back what the drawing changes), at a
// 16.16 scale.
void DrawSceneObjectHW(ShapeDrawObject& object, const ViewContext& ctx, int32_t scale);
void DrawPlayerSlotShapeHW(PlayerSlot& slot, const ViewContext& ctx, int32_t scale);
// A camera-space quad (16.16 palette shades in the vertices) in the palette colour of the
// shade, or of each vertex's own when shade is 0. A scatter patch's hardware drawing
// (DrawTerrainPieceHW) is this quad in its shade.
void FillSceneQuadHW(const ClipVertex* quad, const ViewContext& ctx, int32_t shade);
// One projectile at camera (depth, left, up) as a one-pixel point; false when it lies
// outside the view.
bool DrawProjectileHW(float left, float up, float depth, const ViewContext& ctx, uint8_t colour);
// The lens flare, then the screen tint while a tint or flash is on.
void EndSceneHW(const OutsideViewFrame& frame);
