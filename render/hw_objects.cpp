/*
 * Draws whole objects, their ground shadows and flat ground pieces on top of the shared geometry
 * functions. DrawShapeHW builds the object's matrix, decides from distance and screen position
 * whether it appears as nothing, a dot or a shape level, and then draws the shadow and the faces
 * of the view octant. Float matrices here are the transposed fixed-point ones, so
 * ViewMatrixFloatFromFixed must run after the fixed view matrix changes and before anything is
 * drawn with it. The camera light and g_HwPalette must be ready as well. Shadow and object use the
 * same point buffer one after the other.
 */
#include "render/hw_objects.h"

#include <algorithm>
#include <cmath>

#include "core/fixed_math.h"
#include "core/matrix.h"
#include "render/camera.h"
#include "render/hw_geometry.h"
#include "render/hw_textures.h"
#include "render/object_shapes.h"

// Screen position of the sun for the glare test in DrawShapeHW; with x or y at 0 or below no
// object is hidden.
HwSunPoint g_HwSun;
// Colours by palette index for markings, moving parts and ground pieces; it has to be filled
// before they are drawn.
uint32_t g_HwPalette[256];

namespace {

// The object's rotation, the software drawing's own, as a float matrix for column vectors.
void HwObjectRotation(const ShapeDrawObject& o, float* out) {
    int32_t m[16];
    ObjectRotationMatrix(o.heading, o.pitch, o.roll, 0x10000, m);
    MatrixIdentity(out);
    // Swapping row and column turns the row-vector matrix into one for column vectors: m[1] goes
    // to out[4]. 0x10000 becomes 1.0.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 4 + r] = float(m[r * 4 + c]) / 65536.0f;
}

void HwScaleRotation(float* m, float scale) {
    if (scale == 1.0f) return;
    // The translation in column 3 stays as it is, so the shape grows about its own origin and does
    // not move.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 4 + c] *= scale;
}

// Whether a moving-part face is left out, and its colour override (79 or 80 for a
// colour-state part of kinds 0..3). The hardware draws a moving-part face of a level
// without moving-part records as a plain face.
bool HwHiddenMovingFace(const ShapeFace& f, const ShapeLevel& level, const MovingPartState* parts,
                        int32_t* override, bool* colourState) {
    if (!(f.flags & kFaceMovingPart)) return false;
    // Without part states, or with the part not running, the face is hidden. Beyond that the
    // part's kind decides: kinds 0..3 stay visible and change colour with the state, kinds 4..9
    // show only the face whose state matches, and other kinds are drawn plainly.
    if (!parts) return true;
    const MovingPartState& s = parts[f.movingPart];
    if (!(s.flags & kPartRunning)) return true;
    if (level.moving.empty()) return false;
    if (f.movingPart >= level.moving.size()) return true;
    const int16_t kind = level.moving[f.movingPart].kind;
    if (kind >= 0 && kind <= 3) {
        *override = s.state == f.movingPartState ? 79 : 80;
        *colourState = true;
    } else if (kind >= 4 && kind <= 9) {
        if (s.state != f.movingPartState) return true;
    }
    return false;
}

}  // namespace

void ViewMatrixFloatFromFixed(ViewContext& ctx) {
    MatrixIdentity(ctx.viewMatrixF);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) ctx.viewMatrixF[c * 4 + r] = float(ctx.viewMatrix[r * 4 + c]) / 65536.0f;
}

int32_t DrawScaledShapeHW(const ShapeLevel& level, const float* shadowMatrix, const MovingPartState* parts,
                          float scale, const ViewContext& ctx) {
    float m[16];
    // Scales a copy, so the caller's matrix keeps its size.
    std::copy(shadowMatrix, shadowMatrix + 16, m);
    HwScaleRotation(m, scale);
    if (!ShadowPointsToCameraHW(level.pointsF.empty() ? nullptr : level.pointsF.data(), level.points.data(),
                                level.pointCount, m, ctx))
        return 0;
    int32_t drawn = 0;
    for (const ShapeFace& f : level.faces) {
        int32_t override = -1;
        bool colourState = false;
        // Faces of colour-state parts cast no shadow, though they are visible on the object.
        if (HwHiddenMovingFace(f, level, parts, &override, &colourState) || colourState) continue;
        if (!FaceTurnedFromLightHW(f, m)) continue;
        ClipListF list;
        if (!TransformFaceHW(f, g_HwPoints, g_HwPointCount, nullptr, list)) continue;
        ClipPolygonFloat(list, ctx);
        if (list.count == 0) continue;
        D3DDrawPolygon(list, ctx, 0x202020, kPolySnap);
        ++drawn;
    }
    return drawn;
}

void DrawObjectShapeShadowHW(const ShapeDrawObject& o, const ViewContext& ctx, float scale) {
    if (o.shapeType < 0 || o.shapeType >= kShapeTypeCount) return;
    const ObjectShape* shape = LoadObjectShape(o.shapeType);
    if (!shape || shape->levels.empty()) return;
    // The second level is used when there is one, otherwise the first.
    const ShapeLevel* level = shape->levels[shape->levels.size() > 1 ? 1 : 0].get();
    if (!level) return;
    float sm[16];
    HwObjectRotation(o, sm);
    // World position, not relative to the eye: ShadowPointsToCameraHW subtracts the eye itself.
    sm[3] = float(o.x), sm[7] = float(o.y), sm[11] = float(o.z);
    DrawScaledShapeHW(*level, sm, o.parts, scale, ctx);
}

void DrawShapeHW(ShapeDrawObject& o, const ViewContext& ctx, float scale) {
    // Reset first, so that each early return below reports nothing drawn.
    g_LastObjectDraw = ObjectDrawResult{};
    const ObjectDrawSettings& s = g_ObjectDraw;
    if (o.shapeType < 0 || o.shapeType >= kShapeTypeCount) return;
    // 1. The rotation; the object matrix is the view times the rotation, placed at the
    // object's position relative to the eye.
    float rot[16], m[16];
    HwObjectRotation(o, rot);
    // Subtracted in 64 bits before the conversion to float: the difference cannot overflow, and
    // large world coordinates do not lose their low digits.
    const float rel[3] = {float(int64_t(o.x) - ctx.terrainEye[0]), float(int64_t(o.y) - ctx.terrainEye[1]),
                          float(int64_t(o.z) - ctx.terrainEye[2])};
    const float* v = ctx.viewMatrixF;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[r * 4 + c] = v[r * 4] * rot[c] + v[r * 4 + 1] * rot[4 + c] + v[r * 4 + 2] * rot[8 + c];
        m[r * 4 + 3] = v[r * 4] * rel[0] + v[r * 4 + 1] * rel[1] + v[r * 4 + 2] * rel[2];
    }
    m[12] = m[13] = m[14] = 0, m[15] = 1;
    // 2. The shape, the distance and the screen point.
    ObjectShape* shape = LoadObjectShape(o.shapeType);
    const double dd = std::sqrt(double(rel[0]) * rel[0] + double(rel[1]) * rel[1] + double(rel[2]) * rel[2]);
    // Capped because a larger value would not fit the 32-bit integer.
    const int32_t d = dd > 2e9 ? 2000000000 : int32_t(dd);
    o.distance24 = d / 24;
    const float depth = m[3], left = m[7], up = m[11];
    const bool ahead = depth > 0.0f;
    float sx = -1, sy = -1;
    if (ahead) {
        const float z = depth / (ctx.zoomF != 0.0f ? ctx.zoomF : 1.0f);
        const float mirror = g_Camera.mirror ? -1.0f : 1.0f;
        // With the centre at 320, the left edge at 0, left = 50 and z = 100 the point lands at 320
        // - 50 * 320 / 100 = 160; the mirror view puts it at 480.
        sx = ctx.centreXF - mirror * left * (ctx.centreXF - ctx.clipLeftF) / z;
        sy = ctx.centreYF - up * ctx.aspectF * (ctx.centreYF - ctx.clipTopF) / z;
    }
    const bool inside = ahead && sx > ctx.clipLeftF && sx < ctx.clipRightF && sy > ctx.clipTopF && sy < ctx.clipBottomF;
    // 3. Visibility.
    const int32_t vclass = s.visibilityClass[size_t(o.shapeType)] & 7;
    // Flag 0x400 lets an object through regardless of range and view port, but one behind the eye
    // is still dropped by the next test.
    if (!((o.distance24 < s.maxRange[size_t(vclass)] && inside) || (o.flags & 0x400))) return;
    if (!ahead) return;
    int64_t nearD = s.nearDistance, farD = s.farDistance;
    // Objects larger than the reference size keep their detail farther out. With planeSize 2400
    // the reference is 100, and a size of 200 doubles both distances.
    if (s.planeSize > 0 && o.size > s.planeSize / 24) {
        nearD = nearD * o.size / (s.planeSize / 24);
        farD = farD * o.size / (s.planeSize / 24);
    }
    // 4. Hidden in the sun's glare.
    if (d > nearD && g_HwSun.x > 0 && g_HwSun.y > 0 && std::fabs(sx - g_HwSun.x) < 16 && std::fabs(sy - g_HwSun.y) < 16)
        return;
    // 5. Screen position for the tags.
    if (!(o.flags & 0x8) && o.distance24 <= s.maxTagRange[size_t(vclass)] && o.shapeType != 31 && o.shapeType != 33) {
        o.screenX = int16_t(sx);
        o.screenY = int16_t(sy);
        // Set here but not cleared: when the object is skipped, the field keeps its earlier value.
        o.onScreen = 1;
    }
    // 6. A dot at a distance or without a shape.
    if (d >= farD || !shape || shape->levels.empty()) {
        // The dot is a line two pixels long, left out when the centre is outside the view port.
        if (inside) D3DBatchLine(sx - 1, sy, sx + 1, sy, 0x202020);
        g_LastObjectDraw.dot = inside;
        return;
    }
    // 7. The level.
    const size_t levels = shape->levels.size();
    // Level 0 is for near objects with near detail switched on. Far objects, or near detail off,
    // take level 1 if it exists; a near object with textures off takes level 2 if it exists.
    size_t levelIndex = 0;
    if (d > nearD || !(s.renderFlags & kDetailNearLevel))
        levelIndex = levels > 1 ? 1 : 0;
    else if (!(s.renderFlags & kDetailTextures) && levels > 2)
        levelIndex = 2;
    if (!shape->levels[levelIndex]) return;
    const ShapeLevel& level = *shape->levels[levelIndex];
    g_LastObjectDraw.level = int32_t(levelIndex);
    // 8. The shadow.
    if (!s.mapShown && (s.renderFlags & kDetailShadows) && s.shapeDetail <= 2 && d < 18400 && o.z < 20000) {
        // The shadow goes before step 10 because it overwrites g_HwPoints and g_HwPointCount with
        // its own points. It starts from the unscaled rotation and the world position.
        float sm[16];
        std::copy(rot, rot + 16, sm);
        sm[3] = float(o.x), sm[7] = float(o.y), sm[11] = float(o.z);
        DrawScaledShapeHW(level, sm, o.parts, scale, ctx);
    }
    // 9. Per-object switches.
    const bool farShading = d > nearD / 2;
    bool textures = (s.renderFlags & kDetailTextures) && levelIndex == 0 && g_pTextureManager;
    const bool vertexLighting = (s.renderFlags & kDetailVertexLighting) && !level.vertexNormals.empty();
    // 10. Points, normals and the face order.
    HwScaleRotation(m, scale);
    const int32_t count = std::min<int32_t>(level.pointCount, kMaxHwPoints);
    if (vertexLighting) RotatePoints(level.vertexNormals.data(), g_HwNormals, count, m);
    TransformPointsHW(level.pointsF.empty() ? nullptr : level.pointsF.data(), level.points.data(), count, m);
    // The octant's list holds the faces in drawing order for this direction of view, so the loop
    // must keep its order.
    const OctantFaceList& list = level.octants[ComputeViewOctantFloat(m)];
    // 11. Faces.
    int32_t previousId = -1;
    uint32_t handle = 0;
    for (int16_t k = 0; k < list.count; ++k) {
        ShapeFace& f = static_cast<ShapeFace&>(*list.faces[k]);
        if (textures && f.textureId != previousId) {
            previousId = f.textureId;
            handle = f.textureId ? g_pTextureManager->GetTextureHandle(f.textureId) : 0;
            if (handle == 0 && f.textureId != 0) {
                LoadTextureById(f.textureId, 0);
                handle = g_pTextureManager->GetTextureHandle(f.textureId);
                if (handle == 0) textures = false;  // the rest of this object untextured
            }
        }
        const uint32_t faceHandle = textures ? handle : 0;
        for (int r = 0; r < 3; ++r)
            f.rotatedNormalF[r] = m[4 * r] * f.normalF[0] + m[4 * r + 1] * f.normalF[1] + m[4 * r + 2] * f.normalF[2];
        const bool glass = f.colour == 199;
        int32_t override = -1;
        bool colourState = false;
        if (HwHiddenMovingFace(f, level, o.parts, &override, &colourState)) continue;
        // A marking's colour comes from the object and replaces an override set by a moving part;
        // the mask keeps the index within 16 entries.
        if (f.flags & kFaceMarking) override = s.markingColours[size_t(o.marking) & 15];
        if (!(f.flags & kFaceTwoSided)) {
            if (f.count <= 0 || !f.indices || f.indices[0] < 0 || f.indices[0] >= g_HwPointCount) continue;
            const ClipVertexF& p = g_HwPoints[f.indices[0]];
            const float* n = f.rotatedNormalF;
            // Positive means the normal points away from the eye, which sits at the origin.
            if (n[0] * p.depth + n[1] * p.left + n[2] * p.up > 0.0f) continue;
        }
        // An override wins over lighting, so such a face gets no vertex colours.
        const bool perVertex = override < 0 && vertexLighting;
        uint32_t colour;
        if (override >= 0)
            colour = g_HwPalette[override & 255] | (colourState ? 0x40000000u : 0u);
        else if (perVertex)
            colour = 0;
        else if (faceHandle)
            colour = LightGreyHW(f);
        else
            colour = LightFaceColourHW(f);
        ClipListF clip;
        clip.textureHandle = faceHandle;
        if (!TransformFaceHW(f, g_HwPoints, g_HwPointCount, perVertex ? g_HwNormals : nullptr, clip))
            continue;
        // Copied before clipping, because ClipPolygonFloat scales the list in place and the
        // outline has to start from unscaled vertices.
        ClipListF outline = clip;
        ClipPolygonFloat(clip, ctx);
        if (clip.count == 0) continue;
        ++g_LastObjectDraw.faces;
        if (faceHandle) ++g_LastObjectDraw.textured;
        D3DDrawPolygon(clip, ctx, colour, colourState ? uint32_t(kPolyTranslucent) : farShading ? uint32_t(kPolySnap) : 0u);
        if (glass && !(s.typeFlags[size_t(o.shapeType)] & 0x8000) && !faceHandle) {
            ClipPolygonFloat(outline, ctx);
            if (outline.count > 0) D3DDrawPolygon(outline, ctx, 0xff606060u, kPolyOutline);
        }
    }
    // Set once the face loop has run, even if culling and clipping left no face; the faces count
    // tells the difference.
    g_LastObjectDraw.drawn = true;
}

bool DrawTerrainPieceSlope(const DebrisPiece& p, const ViewContext& ctx) {
    ClipListF list;
    // At most five vertices are read; with none the clipping empties the list and the result is
    // false.
    list.count = std::clamp<int32_t>(p.vertexCount, 0, 5);
    for (int i = 0; i < list.count; ++i) {
        // The vertices are offsets from the piece's position in 1/256 units, so 512 is 2 units.
        const int32_t rel[3] = {(p.vertices[i][0] >> 8) + p.x - ctx.terrainEye[0],
                                (p.vertices[i][1] >> 8) + p.y - ctx.terrainEye[1],
                                (p.vertices[i][2] >> 8) + p.z - ctx.terrainEye[2]};
        int32_t cam[3];
        TransformPoint(rel, cam, ctx.viewMatrix);
        list.v[i] = ClipVertexF{float(cam[0]), float(cam[1]), float(cam[2]), 0, 0, 0};
    }
    // The side turned to the eye.
    const int64_t toEye = int64_t(FixMul(p.front[0], ctx.terrainEye[0] - p.x)) +
                          FixMul(p.front[1], ctx.terrainEye[1] - p.y) + FixMul(p.front[2], ctx.terrainEye[2] - p.z);
    int32_t normal[3];
    TransformPoint(toEye < 0 ? p.back : p.front, normal, ctx.viewMatrix);
    return DrawTerrainTileHW(list, ctx, normal, p.colour, g_HwPalette);
}
