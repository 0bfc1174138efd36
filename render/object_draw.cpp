/*
 * Paints one object into the 8-bit view in fixed-point arithmetic and carries its damage effects
 * forward from frame to frame. A player slot is copied into a ShapeDrawObject, run through
 * DrawShapeSoftware and copied back, so the flags and timers changed by the drawing survive to the
 * next frame. The drawing narrows step by step: range and window tests, sun glare, tag position,
 * dot, then shadow, faces and effects, and a return at one step drops all later ones. The shadow
 * and the faces share the g_TransformedPoints buffer, so they must run one after the other.
 * Settings come from g_ObjectDraw, and effects go out through hooks that may be null.
 */
#include "render/object_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fixed_math.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "render/flight_palette.h"
#include "render/object_shapes.h"
#include "render/pipeline.h"
#include "render/pixels8.h"
#include "render/shape_textures.h"
#include "sim/model/player_slots.h"

ObjectDrawSettings g_ObjectDraw = DefaultObjectDrawSettings();
ObjectDrawResult g_LastObjectDraw;

namespace {

ObjectEffectHooks g_Effects;

// Multiplies before dividing to keep the fraction: 900 tenths give 16380 and 3600 give 65520. The
// division truncates toward zero, so a negative angle mirrors the positive one.
int32_t ToAngle(int32_t tenths) { return tenths * 182 / 10; }

// Rotation from heading, pitch and roll, scaled.
void ObjectRotation(const ShapeDrawObject& o, int32_t scale, int32_t* m) {
    ObjectRotationMatrix(o.heading, o.pitch, o.roll, scale, m);
}

// Returns true when the face is to be skipped. Part kinds 0 to 3 stay visible and only change
// colour, kinds 4 to 9 show a face only in its matching state, and other kinds draw unchanged. The
// override is written for kinds 0 to 3 alone, so the caller must preset it.
bool HiddenMovingFace(const ShapeFace& f, const ShapeLevel& level, const MovingPartState* parts,
                      int32_t* override) {
    if (!(f.flags & kFaceMovingPart)) return false;
    // The index is checked against the level's list of moving parts, not against the state array,
    // so parts must hold at least as many entries as that list.
    if (!parts || level.moving.empty() || f.movingPart >= level.moving.size()) return true;
    const MovingPartState& s = parts[f.movingPart];
    if (!(s.flags & kPartRunning)) return true;
    const int16_t kind = level.moving[f.movingPart].kind;
    if (kind >= 0 && kind <= 3) {
        *override = s.state == f.movingPartState ? 79 : 80;
    } else if (kind >= 4 && kind <= 9) {
        if (s.state != f.movingPartState) return true;
    }
    return false;
}

int32_t Random(int32_t n) { return n > 0 ? int32_t(GameRandom(uint32_t(n))) : 0; }

void SmokeTrail(const ShapeDrawObject& o) {
    // Leaving before the draws below means that without a hook no random numbers are used up.
    if (!g_Effects.smokeTrail) return;
    const int32_t px = 4, py = 4;  // smoke size parameters
    const int32_t sx = Random(px) + px, sy = Random(py) + py;
    int32_t spread = px * py;
    if (Random(sx * sy) >= spread) spread = Random(sx * sy);
    g_Effects.smokeTrail(o.screenX, o.screenY, sx, sy, spread, Random(2));
}

}  // namespace

void ObjectRotationMatrix(int32_t heading, int32_t pitch, int32_t roll, int32_t scale, int32_t* m) {
    // Adds the quarter turn between the model's nose axis and heading zero, then wraps into
    // 0..3599. A heading of 2700 becomes 3600, then 0, and needs no turn about z at all.
    int32_t h = heading + 900;
    while (h >= 3600) h -= 3600;
    while (h < 0) h += 3600;
    FixedMatrixIdentity(m);
    // Model axes: the nose along -y, the left wing along +x, z up. The roll turns about the
    // nose first, then the pitch about the wings, then the heading about z (rows times the
    // matrix: the first turn made is the first one applied to a point).
    if (int32_t r = ToAngle(-roll)) FixedMatrixRotateB(m, r);
    if (int32_t p = ToAngle(-pitch)) FixedMatrixRotateA(m, p);
    if (int32_t a = ToAngle(h)) FixedMatrixRotateC(m, a);
    if (scale != 0x10000) FixedMatrixScale(m, scale, scale, scale);
}

ObjectDrawSettings DefaultObjectDrawSettings() {
    ObjectDrawSettings s;
    // The limit is 1751 and the range test is a strict less-than, so an object at exactly 42000
    // units (1750) still passes and can be drawn as a dot.
    s.maxRange.fill(42000 / 24 + 1);
    s.maxTagRange.fill(42000 / 24 + 1);
    s.renderFlags = kDetailNearLevel | kDetailTextures;
    // Marking n takes the darkest step of the n-th paint ramp from orange on (never the
    // cockpit's ramp, the haze or the sky).
    static constexpr int32_t kPaintRamps[13] = {kRampOrange, kRampYellow, kRampLime,  kRampGreen, kRampRed,
                                                kRampSkyBlue, kRampBlue,  kRampViolet, kRampOlive, kRampBeige,
                                                kRampSlate,  kRampTan,    kRampGrey};
    // There are 16 markings but 13 ramps, so markings 13 to 15 reuse orange, yellow and lime.
    for (size_t i = 0; i < s.markingColours.size(); ++i) s.markingColours[i] = FlightColour(kPaintRamps[i % 13], 0);
    return s;
}

void SetObjectEffectHooks(const ObjectEffectHooks& hooks) { g_Effects = hooks; }

void DrawShapeShadow(const ShapeLevel& level, const ViewContext& ctx, const int32_t* shadowMatrix,
                     const int32_t* viewMatrix, const MovingPartState* parts) {
    if (!ProjectShadowPoints(level.points.data(), g_TransformedPoints, level.pointCount, shadowMatrix, viewMatrix, ctx))
        return;
    for (const ShapeFace& f : level.faces) {
        // A shadow keeps the face's own fill colour, so the moving-part override is asked for but
        // dropped.
        int32_t ignored = 0;
        if (HiddenMovingFace(f, level, parts, &ignored)) continue;
        DrawShadowFace(f, ctx, f.fillColour);
    }
}

void DrawObjectShapeShadow(const ShapeDrawObject& o, const ViewContext& ctx, int32_t scale) {
    if (o.shapeType < 0 || o.shapeType >= kShapeTypeCount) return;
    const ObjectShape* shape = LoadObjectShape(o.shapeType);
    if (!shape || shape->levels.empty()) return;
    const ShapeLevel* level = shape->levels[shape->levels.size() > 1 ? 1 : 0].get();
    if (!level) return;
    int32_t sm[16];
    ObjectRotation(o, scale, sm);
    // The shadow needs the absolute position, unlike the shape itself, which is placed relative to
    // the eye.
    sm[12] = o.x, sm[13] = o.y, sm[14] = o.z;
    DrawShapeShadow(*level, ctx, sm, ctx.viewMatrix, o.parts);
}

void DrawShapeSoftware(ShapeDrawObject& o, const ViewContext& ctx, int32_t scale) {
    // Cleared before any return, so an object that is rejected reports level -1 and no faces.
    g_LastObjectDraw = ObjectDrawResult{};
    const ObjectDrawSettings& s = g_ObjectDraw;
    if (o.shapeType < 0 || o.shapeType >= kShapeTypeCount) return;
    // 1. The object matrix: rotation, then the view, then the eye-relative position.
    int32_t rot[16], m[16];
    ObjectRotation(o, scale, rot);
    FixedMatrixMultiply(rot, ctx.viewMatrix, m);
    // The eye is subtracted before the view rotation, and the result replaces the matrix
    // translation. The first camera component is the depth, which the later tests for being ahead
    // rely on.
    const int32_t rel[3] = {o.x - ctx.terrainEye[0], o.y - ctx.terrainEye[1], o.z - ctx.terrainEye[2]};
    int32_t cam[3];
    TransformPoint(rel, cam, ctx.viewMatrix);
    m[12] = cam[0], m[13] = cam[1], m[14] = cam[2];
    // 2. The shape.
    ObjectShape* shape = LoadObjectShape(o.shapeType);
    // 3. Distance and screen point.
    const double dd = std::sqrt(double(rel[0]) * rel[0] + double(rel[1]) * rel[1] + double(rel[2]) * rel[2]);
    // Capped so that the conversion to 32 bits cannot overflow; the squares above are summed in
    // double for the same reason.
    const int32_t d = dd > 2e9 ? 2000000000 : int32_t(dd);
    // Written before the visibility tests, so an object that is then rejected still reports its
    // range.
    o.distance24 = d / 24;
    const bool ahead = cam[0] > 0;
    PolyVertex sp;
    if (ahead) ProjectVertex(ClipVertex{cam[0], cam[1], cam[2], 0, 0, 0}, sp, ctx);
    const int32_t width = ctx.clipRight - ctx.clipLeft + 1, height = ctx.clipBottom - ctx.clipTop + 1;
    const int32_t vx = sp.x - ctx.clipLeft, vy = sp.y - ctx.clipTop;
    const bool inside = ahead && vx > 0 && vx < width && vy > 0 && vy < height;
    // 4. Visibility.
    const int32_t vclass = s.visibilityClass[size_t(o.shapeType)] & 7;
    // Flag 0x400 bypasses both the range and the window test, but not the test for lying behind
    // the eye.
    if (!((o.distance24 < s.maxRange[size_t(vclass)] && inside) || (o.flags & 0x400))) return;
    if (!ahead) return;  // nothing of an object behind the eye can be projected
    // 5. Thresholds.
    int64_t nearD = s.nearDistance, farD = s.farDistance;
    if (s.planeSize > 0 && o.size > s.planeSize / 24) {
        // Larger objects keep their detail further out. With planeSize 240 and an object size of
        // 20, the divisor is 10 and a near distance of 9600 becomes 19200. The 64-bit type holds
        // the product.
        nearD = nearD * o.size / (s.planeSize / 24);
        farD = farD * o.size / (s.planeSize / 24);
    }
    // 6. Hidden in the sun's glare.
    if (d > nearD && s.sunPlotted) {
        const int32_t dx = sp.x - s.sunX, dy = sp.y - s.sunY;
        if (dy > -16 && dy < 16) {
            // Each disc row covers two pixel rows: dy of -15 gives row 0 and dy of 15 gives row
            // 15. Columns are doubled likewise, so a row of 4 to 11 hides dx from -8 to 6.
            // Returning here also withholds the tag position.
            const auto& row = s.sunDisc[size_t((dy + 16) / 2)];
            if (dx >= 2 * row[0] - 16 && dx <= 2 * row[1] - 16) return;
        }
    }
    // 7. Screen position for the tags.
    if (!(o.flags & 0x8) && o.distance24 <= s.maxTagRange[size_t(vclass)] && o.shapeType != 31 &&
        o.shapeType != 33) {
        // Stored before the dot is decided, so distant dots can carry tags too. When the condition
        // fails, the object keeps its earlier screen position and onScreen is left as it came in.
        o.screenX = int16_t(sp.x);
        o.screenY = int16_t(sp.y);
        o.onScreen = 1;
    }
    // 8. A dot at a distance or without a shape.
    if (d >= farD || !shape || shape->levels.empty()) {
        // Only an object with flag 0x400 can arrive here outside the window; it gets no dot, and
        // the return still skips its effects.
        if (inside) DrawLine(ctx.target, sp.x, sp.y, sp.x + 1, sp.y, kLineColour, s.dotColour);
        g_LastObjectDraw.dot = inside;
        return;
    }
    // 9. Software texture.
    const TextureImage* textures[kTextureImagesPerGroup] = {};
    if (ShapeTypeTextured(o.shapeType) && (s.renderFlags & kDetailTextures) && !s.roomPane)
        for (int j = 0; j < kTextureImagesPerGroup; ++j) textures[j] = SlotTextureImage(shape->textureSlot, j);
    // 10. Level.
    size_t levelIndex = 0;
    // A shape with a single level uses level 0 at every distance.
    if (shape->levels.size() > 1 && (d > nearD || !(s.renderFlags & kDetailNearLevel))) levelIndex = 1;
    const ShapeLevel& level = *shape->levels[levelIndex];
    g_LastObjectDraw.level = int32_t(levelIndex);
    // 11. Shadow.
    if (!s.mapShown && (s.renderFlags & kDetailShadows) && s.shapeDetail <= 2 && d < 36800) {
        int32_t sm[16];
        ObjectRotation(o, scale, sm);
        sm[12] = o.x, sm[13] = o.y, sm[14] = o.z;
        // Must come before step 12: the shadow projection writes into g_TransformedPoints, which
        // the shape's own points then refill. The shape is also painted over its shadow this way.
        DrawShapeShadow(level, ctx, sm, ctx.viewMatrix, o.parts);
    }
    // 12. Points and the face order.
    const int32_t points = std::min<int32_t>(level.pointCount, kMaxTransformedPoints);
    for (int32_t i = 0; i < points; ++i) {
        const ShapePoint& p = level.points[size_t(i)];
        int32_t rec[6] = {p.x, p.y, p.z, p.u, p.v, 0};
        TransformVertices(rec, rec, 1, m);
        g_TransformedPoints[i] = {rec[0], rec[1], rec[2], rec[3], rec[4], rec[5]};
    }
    g_TransformedPointCount = points;
    const OctantFaceList& list = level.octants[ComputeViewOctant(m)];
    // 13. Faces.
    for (int16_t k = 0; k < list.count; ++k) {
        ShapeFace& f = static_cast<ShapeFace&>(*list.faces[k]);
        int32_t override = -1;
        if (HiddenMovingFace(f, level, o.parts, &override)) continue;
        // Comes after the moving-part test, so a marking colour wins over a part's colour. The
        // mask keeps the index inside the 16 entries.
        if (f.flags & kFaceMarking) override = s.markingColours[size_t(o.marking) & 15];
        // The result is stored in the loaded shape's own face, so it holds only until the next
        // object of that shape is drawn.
        TransformPoint(f.normal, f.transformedNormal, m);
        if (!(f.flags & kFaceTwoSided)) {
            if (f.count <= 0 || f.indices[0] < 0 || f.indices[0] >= g_TransformedPointCount) continue;
            const ClipVertex& p = g_TransformedPoints[f.indices[0]];
            // Compares the line from the eye to the face's first vertex with the normal. A vertex
            // at depth 100 with a normal pointing straight away gives a positive sum and the face
            // is skipped; an edge-on face, at 0, goes on.
            const int64_t dot = int64_t(FixMul(p.depth, f.transformedNormal[0])) +
                                FixMul(p.left, f.transformedNormal[1]) + FixMul(p.up, f.transformedNormal[2]);
            if (dot > 0) continue;
        }
        ++g_LastObjectDraw.faces;
        // The palette index sits in the upper 16 bits, so override 79 becomes 0x4F0000.
        const int32_t colour = override >= 0 ? override << 16 : f.fillColour;
        if ((f.flags & kFaceSoftTexture) && f.texturePlacement >= 7 && f.texturePlacement <= 16 &&
            textures[f.texturePlacement - 7]) {
            DrawFaceTextured(f, ctx, textures[f.texturePlacement - 7]->Raster(), 0);
            ++g_LastObjectDraw.textured;
        } else if (f.fillColour == (199 << 16) && !(s.typeFlags[size_t(o.shapeType)] & 0x8000)) {
            // Chosen by the face's own fill colour, so a face of colour 199 takes this path even
            // when an override replaces the colour drawn.
            DrawFaceColoured(f, ctx, colour, colour >> 16);
        } else {
            DrawFaceShaded(f, ctx, colour);
        }
    }
    // Set once the loop has run, even if every face was skipped; the face count tells the
    // difference.
    g_LastObjectDraw.drawn = true;
    // 14. Smoke.
    if (o.smoking && (o.nextPuffTick == 0 || s.now >= o.nextPuffTick)) {
        if (g_Effects.startAnimation) g_Effects.startAnimation(4, o.effectX, o.effectY, o.effectZ, 1, 120);
        // A zero tick means the first puff starts at once. After a puff at tick 100 the next is
        // due at 106, and the timer advances even without a hook.
        o.nextPuffTick = s.now + 6;
    }
    // 15. Damage.
    if (s.renderFlags & kDetailDamage) {
        if ((s.renderFlags & kDetailBurning) && o.burningUntil) {
            SmokeTrail(o);
            // Tested after the trail is drawn, so the frame in which the burning ends still shows
            // smoke.
            if (s.now >= o.burningUntil) o.burningUntil = 0;
            if (Random(100) < 29 && g_Effects.startAnimation)
                g_Effects.startAnimation(2, o.effectX, o.effectY, o.effectZ, 1, 120);
        }
        if (o.destroyedTick) {
            // EmitDamageDebris sets flag 0x2, so this block runs once per destruction as long as
            // the flag is kept.
            if (!(o.flags & 0x2)) {
                if (Random(100) < 29 && g_Effects.startAnimation)
                    g_Effects.startAnimation(2, o.effectX, o.effectY, o.effectZ, 1, 60);
                EmitDamageDebris(o, scale);
            }
            // With a destroyed tick of 500, smoke lasts through tick 520 and the first later draw
            // clears the field. Without the burning detail it is cleared at once.
            if ((s.renderFlags & kDetailBurning) && s.now - o.destroyedTick <= 20) SmokeTrail(o);
            else o.destroyedTick = 0;
        }
    }
}

void EmitDamageDebris(ShapeDrawObject& o, int32_t scale) {
    if (o.flags & 0x2) return;
    // Set before the hook is tested, so the burst counts as thrown even when nothing receives it.
    o.flags = uint16_t(o.flags | 0x2);
    if (!g_Effects.debrisBurst) return;
    const int32_t pieces = 1 + Random(4);
    for (int32_t i = 0; i < pieces; ++i) {
        // A draw of 10 gives (10 - 25) x 256 / 4 = -960. The vertical speed takes the absolute
        // value, so pieces never start downward.
        const int32_t vx = ((Random(50) - 25) * 256) / 4, vy = ((Random(50) - 25) * 256) / 4;
        const int32_t vz = std::abs(((Random(50) - 25) * 256) / 4);
        const int32_t size = FixMul(g_Hardware3D ? 64 : 48, scale);
        g_Effects.debrisBurst(o.effectX * 16, o.effectY * 16, o.effectZ * 16, vx, vy, vz, 60, size,
                              int32_t(g_ObjectDraw.debrisColour[size_t(o.shapeType)]) << 16);
    }
}

// The moving-part states are shared through the pointer, not copied. The slot's old screen
// position is carried in, so writing back after a rejected draw leaves it unchanged, while
// onScreen starts at 0.
ShapeDrawObject SlotDrawObject(const PlayerSlot& slot) {
    ShapeDrawObject o;
    o.playerId = slot.playerId;
    o.slotIndex = slot.slotIndex;
    o.shapeType = slot.type;
    o.flags = slot.flags;
    o.screenX = slot.screenX;
    o.screenY = slot.screenY;
    o.effectX = slot.coarseX, o.effectY = slot.coarseY, o.effectZ = slot.coarseZ;
    o.heading = slot.heading, o.pitch = slot.pitch, o.roll = slot.bank;
    o.x = slot.x, o.y = slot.y, o.z = slot.z;
    o.size = slot.size;
    o.parts = slot.parts;
    o.smoking = slot.smoking, o.nextPuffTick = slot.nextPuffTick;
    o.burningUntil = slot.burningUntil, o.destroyedTick = slot.destroyedTick;
    return o;
}

void TakeTagPosition(PlayerSlot& slot, const ShapeDrawObject& o) {
    slot.screenX = o.screenX, slot.screenY = o.screenY;
    slot.tagRange = o.distance24;
    // Only ever raised here; whoever gathers the tags must clear it between frames.
    if (o.onScreen) slot.tagCandidate = 1;
}

void TakeSlotDrawResult(PlayerSlot& slot, const ShapeDrawObject& o) {
    // Keeps the debris flag in the slot; without it the next frame would throw the debris again.
    slot.flags = o.flags;
    TakeTagPosition(slot, o);
    slot.nextPuffTick = o.nextPuffTick;
    slot.burningUntil = o.burningUntil;
    slot.destroyedTick = o.destroyedTick;
}

void DrawPlayerSlotShape(PlayerSlot& slot, const ViewContext& ctx, int32_t scale) {
    ShapeDrawObject o = SlotDrawObject(slot);
    DrawShapeSoftware(o, ctx, scale);
    TakeSlotDrawResult(slot, o);
}
