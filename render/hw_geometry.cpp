/*
 * Turns model points into camera space, lights their faces, clips them and passes them on as
 * polygons. The point functions fill g_HwPoints and g_HwPointCount, and TransformFaceHW copies
 * vertices out of them into a ClipListF, so one model must be finished before the next model or
 * shadow is transformed. Lighting reads g_HwCameraLight, which UpdateCameraLightHW has to set for
 * the current view first. A face passes through culling, colour choice, TransformFaceHW,
 * ClipPolygonFloat and D3DDrawPolygon in that order. The buffers are shared globals, so two models
 * cannot be worked on at once.
 */
#include "render/hw_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/hw_textures.h"
#include "render/object_shapes.h"
#include "render/flight_palette.h"
#include "render/palette_effects.h"
#include "render/pipeline.h"

float g_HwCameraLight[3] = {0, 0, 1};
ClipVertexF g_HwPoints[kMaxHwPoints];
int32_t g_HwPointCount = 0;
float g_HwNormals[kMaxHwPoints * 3];

namespace {

// The second buffer of ClipPolygonFloat: each pass reads one list and writes the other.
ClipVertexF g_HwClipScratch[kClipListFMax];

enum HwPlane { kHwLeftNeg, kHwLeftPos, kHwUpNeg, kHwUpPos };

// A point exactly on the plane counts as inside, so a vertex made by HwCross, which is put on its
// plane, is not cut by that plane again.
bool HwOutside(const ClipVertexF& p, HwPlane plane) {
    switch (plane) {
        case kHwLeftNeg: return p.left < -p.depth;
        case kHwLeftPos: return p.depth < p.left;
        case kHwUpNeg: return p.up < -p.depth;
        case kHwUpPos: return p.depth < p.up;
    }
    return false;
}

// How far inside the plane p lies (0 on it).
float HwInside(const ClipVertexF& p, HwPlane plane) {
    switch (plane) {
        case kHwLeftNeg: return p.left + p.depth;
        case kHwLeftPos: return p.depth - p.left;
        case kHwUpNeg: return p.up + p.depth;
        case kHwUpPos: return p.depth - p.up;
    }
    return 0;
}

// P + (num + |0.5 / den| with num's sign) / den: the fixed pipeline's rounded step.
float HwStep(float p, float num, float den) {
    // With num = 10 and den = 4 half is 0.125, and p moves by 10.125 / 4 = 2.53125 instead of 2.5.
    // Half takes num's sign, so the step gets slightly longer in either direction.
    const float half = std::fabs(0.5f / den);
    return p + (num + (num < 0 ? -half : half)) * (1.0f / den);
}

bool HwCross(const ClipVertexF& P, const ClipVertexF& C, HwPlane plane, ClipVertexF& out) {
    // s and den give the crossing as a fraction from P: with P inside by 3 and C outside by 1, s =
    // 3 and den = 4, three quarters of the way to C.
    const float s = HwInside(P, plane);
    const float den = s - HwInside(C, plane);
    if (den == 0.0f) return false;
    // Depth comes first because the coordinate that belongs to the plane is then set to plus or
    // minus that depth, not interpolated, which puts the vertex exactly on the plane.
    out.depth = HwStep(P.depth, (C.depth - P.depth) * s, den);
    if (plane == kHwLeftNeg || plane == kHwLeftPos) {
        out.up = HwStep(P.up, (C.up - P.up) * s, den);
        out.left = plane == kHwLeftNeg ? -out.depth : out.depth;
    } else {
        out.left = HwStep(P.left, (C.left - P.left) * s, den);
        out.up = plane == kHwUpNeg ? -out.depth : out.depth;
    }
    // Needs depth, left and up of out already set, since it measures the fraction from them.
    InterpolateClipVertexFloat(P, C, out);
    return true;
}

// One pass; the output count, or -1 for a zero denominator or a list that would outgrow
// kClipListFMax.
int32_t HwClipPass(const ClipVertexF* in, int32_t n, ClipVertexF* out, HwPlane plane) {
    int32_t m = 0;
    // Starting from the last vertex makes the closing edge the first one tested. n must be at
    // least 1, and in and out must be different buffers.
    const ClipVertexF* prev = &in[n - 1];
    for (int32_t i = 0; i < n; ++i) {
        const ClipVertexF& cur = in[i];
        const bool prevOut = HwOutside(*prev, plane), curOut = HwOutside(cur, plane);
        if (prevOut != curOut) {
            // The crossing is stored before the current vertex to keep the order round the
            // polygon. A triangle with one corner outside gets two crossings and keeps two
            // corners, so it leaves with four vertices.
            if (m >= kClipListFMax || !HwCross(*prev, cur, plane, out[m])) return -1;
            ++m;
        }
        if (!curOut) {
            if (m >= kClipListFMax) return -1;
            out[m++] = cur;
        }
        prev = &cur;
    }
    return m;
}

// The cosine between normal and light while both have unit length: 1 facing the light, -1 turned
// away from it.
float HwFacing(const float* n) {
    return n[0] * g_HwCameraLight[0] + n[1] * g_HwCameraLight[1] + n[2] * g_HwCameraLight[2];
}

// The clamp has to come before the cast, because converting a negative float to an unsigned
// integer is undefined.
uint32_t HwChannel(float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)); }

// Vertex colours round to nearest, face colours cut towards zero. Red 200 with highlight 55 and e
// = 0.5 moves by 27.5: 228 when rounded, 227 when cut.
uint32_t HwLitColour(const BlockFace& f, float e, bool rounded) {
    auto step = [&](float highlight) { return rounded ? std::nearbyint(e * highlight) : std::trunc(e * highlight); };
    return (HwChannel(float(f.red) + step(f.highlightRed)) << 16) |
           (HwChannel(float(f.green) + step(f.highlightGreen)) << 8) | HwChannel(float(f.blue) + step(f.highlightBlue));
}

// Copies g into all three channels; g must not exceed 255 or it would carry into the next one.
uint32_t HwGrey(uint32_t g) { return g * 0x010101u; }

// The face normal turned into eye space by the matrix's rotation.
void HwRotateNormal(BlockFace& face, const float* m) {
    // The result is stored in the face itself, where the back-face test and the per-face lighting
    // read it. Column 3 is left out because a direction has no position.
    const float* n = face.normalF;
    for (int r = 0; r < 3; ++r) face.rotatedNormalF[r] = m[4 * r] * n[0] + m[4 * r + 1] * n[1] + m[4 * r + 2] * n[2];
}

// A back face: one-sided and its normal pointing away from the eye.
bool HwBackFace(const BlockFace& face) {
    if (face.flags & kFaceTwoSided) return false;
    // A face without usable points is reported as a back face, so the caller drops it.
    if (face.count <= 0 || !face.indices) return true;
    const int16_t first = face.indices[0];
    if (first < 0 || first >= g_HwPointCount) return true;
    const ClipVertexF& p = g_HwPoints[first];
    const float* n = face.rotatedNormalF;
    // The eye is the origin of camera space, so p is also the direction from the eye to the face.
    // One point is enough for a flat face, as each of its points gives the same product. The
    // points must not yet carry the aspect and zoom scaling, which is applied to the copy in the
    // clip list.
    return n[0] * p.depth + n[1] * p.left + n[2] * p.up > 0.0f;
}

}  // namespace

void HwSetFaceComponents(BlockFace& f, uint32_t rgb) {
    int32_t* out[3] = {&f.red, &f.green, &f.blue};
    float* high[3] = {&f.highlightRed, &f.highlightGreen, &f.highlightBlue};
    // Component 100 gets highlight 50. Component 200 would pass 255 with its half added, so it
    // gets the remaining 55, and full light cannot overflow the channel.
    for (int k = 0; k < 3; ++k) {
        const int32_t c = int32_t((rgb >> (16 - 8 * k)) & 255);
        *out[k] = c;
        *high[k] = float(c + c / 2 > 255 ? 255 - c : c / 2);
    }
}

void UpdateCameraLightHW(const ViewContext& ctx) {
    const float* m = ctx.viewMatrixF;
    const float* l = g_Light.worldF;
    // Rotation only: the light is a direction, so the view's translation does not apply.
    for (int r = 0; r < 3; ++r) g_HwCameraLight[r] = m[4 * r] * l[0] + m[4 * r + 1] * l[1] + m[4 * r + 2] * l[2];
}

void TransformPointsHW(const ShapePointF* pointsF, const ShapePoint* points, int32_t count, const float* m) {
    // Points beyond the buffer are dropped; TransformFaceHW then refuses faces that index them,
    // because g_HwPointCount holds the bounded count.
    count = std::clamp<int32_t>(count, 0, kMaxHwPoints);
    for (int32_t i = 0; i < count; ++i) {
        float x, y, z, u, v;
        if (pointsF) {
            x = pointsF[i].x, y = pointsF[i].y, z = pointsF[i].z, u = pointsF[i].u, v = pointsF[i].v;
        } else {
            x = float(points[i].x), y = float(points[i].y), z = float(points[i].z);
            // The integer points hold u and v in 16.16, so 32768 becomes 0.5; the float points are
            // taken as they are.
            u = float(points[i].u) / 65536.0f, v = float(points[i].v) / 65536.0f;
        }
        ClipVertexF& o = g_HwPoints[i];
        o.depth = m[0] * x + m[1] * y + m[2] * z + m[3];
        o.left = m[4] * x + m[5] * y + m[6] * z + m[7];
        o.up = m[8] * x + m[9] * y + m[10] * z + m[11];
        o.u = u;
        o.v = v;
        o.colour = 0;
    }
    g_HwPointCount = count;
}

int32_t ComputeViewOctantFloat(const float* m) {
    // Multiplying the translation by the columns of the rotation gives the vector from the eye to
    // the model along the model's own axes. Only the signs count, so a positive scale in the
    // matrix does not change the octant. Products of 5, -3 and 2 give 1 | 2 | 4 = 7.
    auto dot = [m](int c) { return m[c] * m[3] + m[4 + c] * m[7] + m[8 + c] * m[11]; };
    return (dot(0) > 0 ? 1 : 0) | (dot(1) < 0 ? 2 : 0) | (dot(2) > 0 ? 4 : 0);
}

void InterpolateClipVertexFloat(const ClipVertexF& a, const ClipVertexF& b, ClipVertexF& out) {
    // The axis with the longest extent gives the steadiest fraction: an edge almost level in depth
    // would divide by nearly nothing if depth were used.
    float d = std::fabs(b.depth - a.depth), r = std::fabs(out.depth - a.depth);
    if (std::fabs(b.left - a.left) > d) {
        d = std::fabs(b.left - a.left);
        r = std::fabs(out.left - a.left);
    }
    if (std::fabs(b.up - a.up) > d) {
        d = std::fabs(b.up - a.up);
        r = std::fabs(out.up - a.up);
    }
    if (d == 0.0f) {
        out.u = b.u;
        out.v = b.v;
        out.colour = b.colour;
        return;
    }
    // The crossing lies on the edge: a fraction beyond it (a nearly parallel edge measured
    // in single precision) is the edge's end.
    const float t = std::clamp(r / d, 0.0f, 1.0f);
    out.u = a.u + (b.u - a.u) * t;
    out.v = a.v + (b.v - a.v) * t;
    // The fraction in 256ths: t = 0.25 gives 64, and a channel going from 100 to 200 becomes 100 +
    // (100 * 64 >> 8) = 125.
    const int32_t f = static_cast<int32_t>(std::nearbyint(t * 256.0f));
    int32_t colour = 0;
    // Three channels only, so the top byte of the result is 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t pa = (a.colour >> shift) & 255, pb = (b.colour >> shift) & 255;
        colour |= std::clamp(pa + (((pb - pa) * f) >> 8), 0, 255) << shift;
    }
    out.colour = colour;
}

int32_t ClipPolygonFloat(ClipListF& list, const ViewContext& ctx) {
    if (list.count <= 0 || list.count > kClipListFMax) {
        list.count = 0;
        return 0;
    }
    const float inverseZoom = ctx.zoomF != 0.0f ? 1.0f / ctx.zoomF : 1.0f;
    // Scaling makes the pyramid's sides |left| = depth and |up| = depth. With zoom 2 a point at
    // depth 1000 is tested at 500, so it stays while left is within 500. The list keeps the scaled
    // values, so clipping the same list twice would scale it twice.
    for (int32_t i = 0; i < list.count; ++i) {
        list.v[i].up *= ctx.aspectF;
        list.v[i].depth *= inverseZoom;
    }
    const int32_t before = list.count;
    int32_t n = list.count;
    static constexpr HwPlane kPlanes[] = {kHwLeftNeg, kHwLeftPos, kHwUpNeg, kHwUpPos};
    ClipVertexF* in = list.v;
    ClipVertexF* out = g_HwClipScratch;
    for (HwPlane plane : kPlanes) {
        n = HwClipPass(in, n, out, plane);
        // Stops at the first pass that leaves nothing or fails; the next pass would read in[n - 1]
        // of an empty list.
        if (n <= 0) {
            list.count = 0;
            return 0;
        }
        std::swap(in, out);
    }
    list.count = n;  // four passes: back in the caller's list
    // The growth in vertices, not a success flag: 0 is returned for an untouched polygon and for
    // an empty one alike, so callers test list.count.
    return n > before ? n - before : 0;
}

uint32_t LightFaceColourHW(const BlockFace& face) { return HwLitColour(face, HwFacing(face.rotatedNormalF), false); }

uint32_t LightGreyHW(const BlockFace& face) {
    // E = 0.5 adds 37, cut from 37.5, and gives grey 212.
    return HwGrey(HwChannel(175.0f + std::trunc(75.0f * HwFacing(face.rotatedNormalF))));
}

bool TransformFaceHW(const BlockFace& face, const ClipVertexF* points, int32_t pointCount, const float* normals,
                     ClipListF& list) {
    // Only the count is reset. The caller must have set textureHandle before, as it decides below
    // about u, v and the kind of vertex light.
    list.count = 0;
    if (face.count <= 0 || face.count > kClipListFMax || !face.indices) return false;
    for (int16_t i = 0; i < face.count; ++i) {
        const int16_t index = face.indices[i];
        // One bad index refuses the whole face, since leaving the vertex out would change its
        // outline.
        if (index < 0 || index >= pointCount) {
            list.count = 0;
            return false;
        }
        ClipVertexF v = points[index];
        if (!list.textureHandle) v.u = v.v = 0;
        v.colour = 0;
        if (normals) {
            // Normals share the index of the points, so the array needs an entry for each point
            // the face uses.
            const float e = HwFacing(normals + 3 * index);
            v.colour = static_cast<int32_t>(list.textureHandle ? HwGrey(HwChannel(175.0f + std::nearbyint(75.0f * e)))
                                                                : HwLitColour(face, e, true));
        }
        list.v[i] = v;
    }
    list.count = face.count;
    return true;
}

void BuildPaletteColoursHW(uint32_t* out) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = g_ScreenPalette.rgb[i];
        out[i] = (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
    }
}

int32_t DrawTerrainObjectHW(const BlockPart& block, const float* m, const ViewContext& ctx, const HwBlockDraw& draw) {
    const bool gouraud = (draw.renderFlags & kDetailVertexLighting) && block.vertexNormals;
    // The same bound serves normals and points, so that both arrays cover the same vertices.
    const int32_t count = std::clamp<int32_t>(block.pointCount, 0, kMaxHwPoints);
    if (gouraud) RotatePoints(block.vertexNormals, g_HwNormals, count, m);
    TransformPointsHW(static_cast<const ShapePointF*>(block.pointsF), block.points, count, m);
    const OctantFaceList& faces = block.octants[ComputeViewOctantFloat(m)];
    bool textures = (draw.renderFlags & kDetailBlockTextures) && g_pTextureManager;
    // Faces that follow each other with the same texture id share one handle lookup; previousId
    // remembers the last id asked for.
    int32_t previousId = -1;
    uint32_t handle = 0;
    int32_t drawn = 0;
    for (int16_t k = 0; k < faces.count; ++k) {
        BlockFace& face = *faces.faces[k];
        if (textures && face.textureId != previousId) {
            previousId = face.textureId;
            handle = face.textureId ? g_pTextureManager->GetTextureHandle(face.textureId) : 0;
            if (handle == 0 && face.textureId != 0) {
                LoadTextureById(face.textureId, 0);
                handle = g_pTextureManager->GetTextureHandle(face.textureId);
                if (handle == 0) textures = false;  // the rest of this block untextured
            }
        }
        const uint32_t faceHandle = textures ? handle : 0;
        // Must come before the culling and the face lighting, which both read the turned normal.
        HwRotateNormal(face, m);
        if (HwBackFace(face)) continue;
        uint32_t colour;
        const uint32_t paletteColour = draw.palette ? draw.palette[face.colour] : 0;
        // Block faces carry no colour components of their own: the palette's, with the
        // highlight headroom of the object shapes.
        if (draw.palette && (face.flags & kFaceLit)) HwSetFaceComponents(face, paletteColour);
        // Palette index 3 has a fixed colour that goes before texture white, palette colour and
        // lighting.
        if (face.colour == 3)
            colour = 0x234860;
        else if (!(face.flags & kFaceLit))
            colour = faceHandle ? 0xFFFFFF : paletteColour;
        else if (gouraud)
            colour = 0;
        else if (faceHandle)
            colour = LightGreyHW(face);
        else
            colour = LightFaceColourHW(face);
        ClipListF list;
        // Set before TransformFaceHW, which clears u and v when there is no handle.
        list.textureHandle = faceHandle;
        if (!TransformFaceHW(face, g_HwPoints, g_HwPointCount, colour == 0 && gouraud ? g_HwNormals : nullptr, list))
            continue;
        ClipPolygonFloat(list, ctx);
        if (list.count == 0) continue;
        D3DDrawPolygon(list, ctx, colour, 0);
        ++drawn;
    }
    return drawn;
}

bool DrawTerrainTileHW(ClipListF& list, const ViewContext& ctx, const int32_t* normal, int32_t shade,
                       const uint32_t* palette) {
    int32_t light[3];
    // The light is brought to 16.16 to match the tile's normal: 0.5 becomes 32768.
    for (int k = 0; k < 3; ++k) light[k] = static_cast<int32_t>(std::lround(g_HwCameraLight[k] * 65536.0f));
    const int32_t dot = FixMul(normal[0], light[0]) + FixMul(normal[1], light[1]) + FixMul(normal[2], light[2]);
    // A product of 0.5 moves the shade by 0x30000, three palette steps. The clamp holds the move
    // to six steps even if a normal is slightly longer than one.
    const int32_t lit = LitPaint(shade, std::clamp(FixMul(0x60000, dot), -0x60000, 0x60000));
    // The whole part of the lit shade is the palette index, bounded to the 256 entries.
    const uint32_t colour = palette ? palette[std::clamp(lit >> 16, 0, 255)] : 0;
    ClipPolygonFloat(list, ctx);
    return list.count > 0 && D3DDrawPolygon(list, ctx, colour, 0) == 1;
}

bool ShadowPointsToCameraHW(const ShapePointF* pf, const ShapePoint* points, int32_t count, const float* mm,
                            const ViewContext& ctx) {
    const float* L = g_Light.worldF;
    // Cleared before the light test, so that a false return leaves no points of an earlier model
    // to be drawn as a shadow.
    g_HwPointCount = 0;
    // A light at or below the horizon casts no ground shadow (the step along the light
    // divides by its height).
    if (!(L[2] > 0.0f)) return false;
    count = std::clamp<int32_t>(count, 0, kMaxHwPoints);
    const float* v = ctx.viewMatrixF;
    // The translation relative to the eye in double, so that world positions far from the
    // origin keep their precision.
    const double tx = double(mm[3]) - ctx.terrainEye[0], ty = double(mm[7]) - ctx.terrainEye[1];
    for (int32_t i = 0; i < count; ++i) {
        const float x = pf ? pf[i].x : float(points[i].x), y = pf ? pf[i].y : float(points[i].y),
                    z = pf ? pf[i].z : float(points[i].z);
        const float wz = mm[8] * x + mm[9] * y + mm[10] * z + mm[11];
        // t is the length along the light that brings the point down to height 0. With light (0.6,
        // 0, 0.8) a point 80 high has t = 100, and its shadow lies 60 back along x.
        const float t = wz / L[2];
        const float rx = float(mm[0] * x + mm[1] * y + mm[2] * z + tx) - t * L[0];
        const float ry = float(mm[4] * x + mm[5] * y + mm[6] * z + ty) - t * L[1];
        // The ground is taken as flat at height 0, which seen from the eye is minus the eye's
        // height for each point.
        const float rz = -float(ctx.terrainEye[2]);
        g_HwPoints[i] = ClipVertexF{v[0] * rx + v[1] * ry + v[2] * rz, v[4] * rx + v[5] * ry + v[6] * rz,
                                    v[8] * rx + v[9] * ry + v[10] * rz, 0, 0, 0};
    }
    g_HwPointCount = count;
    return true;
}

bool FaceTurnedFromLightHW(const BlockFace& face, const float* mm) {
    const float* L = g_Light.worldF;
    const float* n = face.normalF;
    // Only the sign is used, so a scaled model matrix gives the same answer. The stored
    // rotatedNormalF is neither read nor changed.
    const float towards = (mm[0] * n[0] + mm[1] * n[1] + mm[2] * n[2]) * L[0] +
                          (mm[4] * n[0] + mm[5] * n[1] + mm[6] * n[2]) * L[1] +
                          (mm[8] * n[0] + mm[9] * n[1] + mm[10] * n[2]) * L[2];
    return towards <= 0.0f;
}

int32_t DrawObjectShadowHW(const BlockPart& block, const float* mm, const ViewContext& ctx) {
    if (!ShadowPointsToCameraHW(static_cast<const ShapePointF*>(block.pointsF), block.points, block.pointCount, mm,
                                ctx))
        return 0;
    int32_t drawn = 0;
    // Goes through the full face list rather than an octant's, because which faces cast the
    // outline depends on the light and not on where the eye is.
    for (int16_t f = 0; f < block.faceCount; ++f) {
        const BlockFace& face = block.faces[f];
        // The faces turned away from the light: for a closed shape the same outline.
        if (!FaceTurnedFromLightHW(face, mm)) continue;
        ClipListF list;
        // No normals are needed, since the shadow has one flat colour.
        if (!TransformFaceHW(face, g_HwPoints, g_HwPointCount, nullptr, list)) continue;
        ClipPolygonFloat(list, ctx);
        if (list.count == 0) continue;
        D3DDrawPolygon(list, ctx, 0x202020, 0);
        ++drawn;
    }
    return drawn;
}
