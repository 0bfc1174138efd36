// The floating-point geometry of the hardware renderer: model points transformed into
// camera space in single precision, faces lit to 24-bit colours (per face or per vertex),
// clipped against the same view pyramid as the fixed-point pipeline and handed to
// D3DDrawPolygon (hw_pipeline.h) with their texture handles; terrain block shapes, terrain
// tiles and the drop shadows of blocks.
//
// Float model-to-camera matrices take points as column vectors (core/matrix.h): rows 0, 1, 2
// give depth, left and up, column 3 the translation.
#pragma once

#include <cstdint>

#include "render/hw_pipeline.h"
#include "render/shape_types.h"
#include "render/view_context.h"

struct ShapePointF;

// Render-flag bits of the detail level read only by the hardware renderer.
enum : uint32_t {
    kDetailFogFarCut = 0x100000,
    kDetailBlockTextures = 0x200000,  // terrain-object textures
    kDetailBilinear = 0x400000,
    kDetailVertexLighting = 0x800000,
    kDetailSun = 0x1000000,
    kDetailFlare = 0x2000000,
};

// The world light turned into camera axes (unit length), once per frame.
extern float g_HwCameraLight[3];
void UpdateCameraLightHW(const ViewContext& ctx);

// The transformed points of the current model and their eye-space vertex normals.
constexpr int kMaxHwPoints = kMaxLevelPoints;
extern ClipVertexF g_HwPoints[kMaxHwPoints];
extern int32_t g_HwPointCount;
extern float g_HwNormals[kMaxHwPoints * 3];

// Transforms count model points by the matrix into g_HwPoints (u, v kept); count is bounded
// by the buffer. points may be null, then the integer points are taken.
void TransformPointsHW(const ShapePointF* pointsF, const ShapePoint* points, int32_t count, const float* matrix);

// 0..7: bit 0 when column 0 of the rotation . translation is positive, bit 1 when column 1's
// is negative, bit 2 when column 2's is positive (the fixed pipeline's rule).
int32_t ComputeViewOctantFloat(const float* matrix);

// The crossing vertex out on the edge a -> b takes u, v and colour at the fraction of the
// edge measured on its longest axis (colour channel by channel in 1/256 steps); an edge of no
// length gives b's.
void InterpolateClipVertexFloat(const ClipVertexF& a, const ClipVertexF& b, ClipVertexF& out);
// up times aspectF and (zoomF not 0) depth over zoomF, then clipped in place against
// |left| <= depth and |up| <= depth in the fixed pipeline's order; returns the vertices
// created. An edge with a zero denominator, or a result beyond kClipListFMax vertices,
// empties the list.
int32_t ClipPolygonFloat(ClipListF& list, const ViewContext& ctx);

// Per-face lighting by the face's eye-space normal (rotatedNormalF) and the camera light:
// the face's colour moved by E times its highlight, channel by channel (E = normal . light,
// each channel kept within 0..255); a grey 175 + 75 E for textured faces (100..250).
uint32_t LightFaceColourHW(const BlockFace& face);
uint32_t LightGreyHW(const BlockFace& face);
// The face's colour components from rgb (0x00RRGGBB) and their highlight headroom: half of
// each component, or what is left up to 255.
void HwSetFaceComponents(BlockFace& face, uint32_t rgb);

// Fills list from the face's index list out of points (u, v only when the list has a
// texture handle). With normals (three floats per point, eye space) each vertex is lit:
// grey when textured, the face's colour components otherwise. False (empty list) for a face
// beyond kClipListFMax vertices or an index outside the points.
bool TransformFaceHW(const BlockFace& face, const ClipVertexF* points, int32_t pointCount, const float* normals,
                     ClipListF& list);

// The inputs of the block drawing: the detail level's render flags and the palette as
// 0x00RRGGBB.
struct HwBlockDraw {
    uint32_t renderFlags = 0;
    const uint32_t* palette = nullptr;  // 256 entries
};
// One terrain block part with its float model-to-camera matrix: the faces of the view
// octant, back faces culled, textured, lit and drawn. Returns the faces handed to the batch.
int32_t DrawTerrainObjectHW(const BlockPart& block, const float* matrix, const ViewContext& ctx,
                            const HwBlockDraw& draw);
// One terrain tile polygon already in camera space: shade (16.16 palette value) moved by the
// 16.16 normal against the camera light at most 6 steps, drawn in that palette colour.
// False when nothing of it was left after clipping.
bool DrawTerrainTileHW(ClipListF& list, const ViewContext& ctx, const int32_t* normal, int32_t shade,
                       const uint32_t* palette);
// The drop shadow of a block part: its points (model matrix: rotation and translation to the
// world position) moved along the world light to the ground, its faces turned away from the
// light drawn in 0x202020. Nothing while the light is at or below the horizon. Returns the
// faces drawn.
int32_t DrawObjectShadowHW(const BlockPart& block, const float* modelMatrix, const ViewContext& ctx);
// The shadow's points into g_HwPoints (pointsF, or the integer points when null); false, and
// no points, while the light is at or below the horizon.
bool ShadowPointsToCameraHW(const ShapePointF* pointsF, const ShapePoint* points, int32_t count,
                            const float* modelMatrix, const ViewContext& ctx);
// Whether the face's normal, turned into world axes by the model matrix, points away from
// the light (or across it).
bool FaceTurnedFromLightHW(const BlockFace& face, const float* modelMatrix);

// The colour of a palette index as 0x00RRGGBB from the flight-screen palette.
void BuildPaletteColoursHW(uint32_t* out256);
