// The fixed-point geometry pipeline of the software renderer: faces gathered from the
// transformed point buffer, clipped against the view pyramid, projected, lit and handed to
// DrawPolygon (or DrawLine when they collapse), the light direction, single-point
// projection and the software drop shadows.
//
// Camera space: depth (forward), left, up, camera units. Face colours are 16.16 palette
// values; lighting moves a colour at most six palette steps along its ramp.
//
// Drawing a shape: once per frame SetupViewCamera (camera.h) and UpdateCameraLight; per
// model, transform its points with its 16.16 model-to-camera matrix (TransformVertices,
// translation in whole units) into g_TransformedPoints and set g_TransformedPointCount;
// per face, TransformPoint its normal into transformedNormal (for lit faces), cull it if
// one-sided and facing away, then call one of the DrawFace routines.
#pragma once

#include <array>
#include <cstdint>

#include "render/raster.h"
#include "render/shape_types.h"
#include "render/view_context.h"

// A camera-space vertex: u and v are fractions 0..0xFFFF of the texture's size; shade is
// a 16.16 palette colour or shade.
struct ClipVertex {
    int32_t depth = 0, left = 0, up = 0;
    int32_t u = 0, v = 0, shade = 0;
};

// Room for a face of kMaxFaceVertices (shape_types.h) and the four vertices that clipping
// adds to a convex one; a face that would grow further is not drawn.
constexpr int kClipListSize = kMaxFaceVertices + 4;
struct ClipList {
    int16_t count = 0;
    ClipVertex v[kClipListSize];
};

// The transformed point buffer: point i of the model at index i.
constexpr int kMaxTransformedPoints = kMaxLevelPoints;
extern ClipVertex g_TransformedPoints[kMaxTransformedPoints];
extern int32_t g_TransformedPointCount;

// The projected list, rewritten by every projection (room for DrawPolygon's count + 4).
extern PolyVertex g_ProjectedList[kClipListSize + 4];
extern int32_t g_ProjectedCount;

// The light direction (towards the light) in world axes, and the angles it came from.
struct LightState {
    int32_t azimuth = 0, elevation = 0;  // whole degrees
    int32_t world[3] = {0, 0, 0x10000};  // 16.16
    float worldF[3] = {0, 0, 1.0f};
    int32_t camera[3] = {0, 0, 0x10000};  // the world light in camera axes (per frame)
};
extern LightState g_Light;

// The colour remap of the map screens: when on, a face colour c becomes c + table[c >> 16].
extern bool g_ColourRemapOn;
extern int32_t g_ColourRemap[256];

// The 256-byte colour maps of the software faces.
extern const std::array<uint8_t, 256> g_ShadowMap;
extern const std::array<uint8_t, 256> g_TranslucencyMap;    // faces with flag 0x80
extern const std::array<uint8_t, 256> g_TranslucencyMap79;  // the same in colour 79

// Copies the face's vertices from the point buffer into list, halving depth, left and up
// until the largest magnitude is 16384 or less; returns the halvings. A face with more
// vertices than a list can clip, or an index outside the buffer, gives an empty list.
int32_t GatherFaceVertices(const BlockFace& face, const ClipVertex* points, int32_t pointCount,
                           ClipList& list);
// Clips in place against |left| <= depth, |up| <= depth (after the aspect pre-scale of
// up); returns the vertices created. An edge with a zero denominator empties the list.
int32_t ClipPolygonToView(ClipList& list, const ViewContext& ctx);
// u, v and shade of the crossing vertex out on the edge a -> b.
void InterpolateClipVertex(const ClipVertex& a, const ClipVertex& b, ClipVertex& out);
// Projects the clipped list into out (x, y, shade; the vertex's own shade when shade is
// 0), dropping repeated positions; returns 1.
int ProjectFace(const ClipList& list, PolyVertex* out, const ViewContext& ctx, int32_t shade);
// The same with texture coordinates for texture; flags bit 2 gives perspective values.
int ProjectTexturedVertices(const ClipList& list, PolyVertex* out, const ViewContext& ctx,
                            int32_t shade, const RasterTexture& texture, int32_t flags);
// One camera-space vertex without clipping (single points, particles).
void ProjectVertex(const ClipVertex& vertex, PolyVertex& out, const ViewContext& ctx);
// 0..7: the view octant of a model for its 16.16 model-to-camera matrix.
int32_t ComputeViewOctant(const int32_t* matrix);
// colour + clamp(6.0 * (normal . light), -6.0, 6.0), all 16.16.
int32_t LightColour(int32_t colour, const int32_t* normal, const int32_t* light);

// Face drawing. Texture flags: 0x2 perspective, 0x20 double-width pixels.
void DrawFaceLit(ClipList& list, const ViewContext& ctx, const int32_t* normal, int32_t colour,
                 int32_t unlit);
void DrawFaceTextured(const BlockFace& face, const ViewContext& ctx, const RasterTexture& texture,
                      int32_t flags);
void DrawFaceShaded(const BlockFace& face, const ViewContext& ctx, int32_t colour);
void DrawFaceColoured(const BlockFace& face, const ViewContext& ctx, int32_t colour,
                      int32_t outlineIndex);
// One terrain block part with its 16.16 model-to-camera matrix: the faces of the view
// octant, back faces culled, each filled and outlined.
void DrawTerrainObject(const BlockPart& block, const int32_t* matrix, const ViewContext& ctx);

// Software drop shadows along the world light onto the ground plane. No shadow is cast
// while the light is at or below the horizon.
void DrawObjectShadow(const BlockPart& part, const ViewContext& ctx, const int32_t* modelMatrix,
                      const int32_t* viewMatrix);
// Places count shadow points into out (normally g_TransformedPoints); DrawShadowFace draws
// faces from the points placed last. Returns false (nothing placed) without a usable light.
bool ProjectShadowPoints(const ShapePoint* points, ClipVertex* out, int32_t count,
                         const int32_t* modelMatrix, const int32_t* viewMatrix,
                         const ViewContext& ctx);
void DrawShadowFace(const BlockFace& face, const ViewContext& ctx, int32_t colour);

// Azimuth and elevation in whole degrees: light = (cos e sin a, cos e cos a, sin e).
void SetLightAngles(int32_t azimuth, int32_t elevation);
// The world light turned into camera axes by the view matrix (once per frame).
void UpdateCameraLight(const ViewContext& ctx);

// Set while a flight runs: ProjectToScreen then rejects points far outside the view.
extern bool g_FlightRunning;
// Projects a camera-space point for overlays; (-100, -100) when it is behind the eye (or,
// in flight, well outside the view).
void ProjectToScreen(int16_t depth, int16_t left, int16_t up, int16_t* sx, int16_t* sy);
