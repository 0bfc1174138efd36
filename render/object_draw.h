// Object drawing in the software renderer: one aircraft or vehicle through the fixed-point
// pipeline into the 8-bit view, with its visibility and range tests, its dot at a distance,
// the level of detail, its shadow, its faces in the order of the view octant (moving parts,
// markings, software textures) and the smoke, fire and debris of a damaged object.
#pragma once

#include <array>
#include <cstdint>

#include "render/part_animations.h"
#include "render/view_context.h"

struct PlayerSlot;
struct ShapeLevel;

// What the drawing reads and writes of an aircraft or player slot.
struct ShapeDrawObject {
    int16_t playerId = -1;
    int16_t slotIndex = 0;
    int16_t shapeType = 0;
    uint16_t flags = 0;          // 0x2 debris thrown, 0x8 no screen position, 0x400 always drawn
    int16_t screenX = 0, screenY = 0;
    int32_t onScreen = 0;
    int8_t marking = 0;
    int32_t effectX = 0, effectY = 0, effectZ = 0;
    int16_t heading = 0, pitch = 0, roll = 0;  // tenths of a degree
    int32_t x = 0, y = 0, z = 0;               // world units
    int16_t size = 0;
    int32_t distance24 = 0;                    // written: distance / 24
    MovingPartState* parts = nullptr;
    int32_t smoking = 0, nextPuffTick = 0;
    int32_t burningUntil = 0, destroyedTick = 0;
    // The player slot that lists an aircraft drawn from its own record for the tags (-1:
    // none): the drawing's screen position and range go to it (TakeTagPosition).
    int16_t tagSlot = -1;
};

// Render-flag bits of the detail level read here.
enum : uint32_t {
    kDetailBurning = 0x1,
    kDetailShadows = 0x80,
    kDetailDamage = 0x100,
    kDetailNearLevel = 0x2000,
    kDetailTextures = 0x4000,
};

// The program-wide inputs of the object drawing.
struct ObjectDrawSettings {
    int32_t visibilityScale = 0x10000;           // 16.16
    int32_t nearDistance = 9600, farDistance = 42000;
    std::array<uint8_t, 62> visibilityClass{};   // by shape type
    std::array<int32_t, 8> maxRange{};           // by class, units of 24 world units
    std::array<int32_t, 8> maxTagRange{};
    int32_t planeSize = 0;                       // the size of shape type 2
    uint8_t dotColour = 0x0F;
    bool sunPlotted = false;
    int32_t sunX = 0, sunY = 0;                  // the sun's screen point
    std::array<std::array<int8_t, 2>, 16> sunDisc{};  // first and last column of each row
    uint32_t renderFlags = 0;
    int32_t shapeDetail = 0;
    bool mapShown = false;
    bool roomPane = false;
    std::array<uint8_t, 16> markingColours{};    // by marking number
    std::array<uint16_t, 62> typeFlags{};        // the shape type's flags (0x8000: colour 199 shaded)
    std::array<uint8_t, 62> debrisColour{};
    int32_t now = 0;                             // game tick
};
extern ObjectDrawSettings g_ObjectDraw;
// Defaults that draw every type out to the far distance.
ObjectDrawSettings DefaultObjectDrawSettings();

// The effects the object drawing starts (none by default): RenderOutsideView installs the
// scene's own (InstallObjectEffects, visual_effects.h) before it draws.
struct ObjectEffectHooks {
    void (*startAnimation)(int32_t kind, int32_t x, int32_t y, int32_t z, int32_t count, int32_t ticks) = nullptr;
    void (*smokeTrail)(int32_t screenX, int32_t screenY, int32_t sizeX, int32_t sizeY, int32_t spread,
                       int32_t table) = nullptr;
    void (*debrisBurst)(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int32_t life,
                        int32_t size, int32_t colour) = nullptr;
};
void SetObjectEffectHooks(const ObjectEffectHooks& hooks);

// What the last call did, for tests and the frame statistics.
struct ObjectDrawResult {
    bool drawn = false;     // faces were drawn
    bool dot = false;       // drawn as a dot
    int32_t level = -1;
    int32_t faces = 0;      // faces handed to a face routine
    int32_t textured = 0;   // of which with the software texture
};
extern ObjectDrawResult g_LastObjectDraw;

// The rotation of an object shape (16.16, rows times the matrix) for a heading, pitch and
// roll in tenths of a degree, scaled by `scale` (16.16): a shape's nose (file +x, model -y)
// turns onto the flight path of an aircraft with that attitude, its left wing (file +y)
// onto the aircraft's left, as the flight model's orientation has them. Both renderers
// and the drop shadow turn shapes with it.
void ObjectRotationMatrix(int32_t heading, int32_t pitch, int32_t roll, int32_t scale, int32_t* m);
void DrawShapeSoftware(ShapeDrawObject& object, const ViewContext& ctx, int32_t scale);
// The drop shadow of one level of a shape along the light onto the ground: shadowMatrix is
// the shape's rotation and scale placed at its absolute position (x, y and height, 16.16
// rotation rows, translation in whole units), viewMatrix the camera's. Every face but the
// hidden moving-part faces is filled in its own colour through the shadow routines.
void DrawShapeShadow(const ShapeLevel& level, const ViewContext& ctx, const int32_t* shadowMatrix,
                     const int32_t* viewMatrix, const MovingPartState* parts);
// The shadow of an object drawn whatever its distance (the own aircraft seen from its
// cockpit): its shape's level 1 when the shape has more than one level, else level 0, at
// the object's attitude, scale and position; nothing when the shape cannot be loaded.
void DrawObjectShapeShadow(const ShapeDrawObject& object, const ViewContext& ctx, int32_t scale);
void EmitDamageDebris(ShapeDrawObject& object, int32_t scale);
// Draws a player slot through DrawShapeSoftware and writes back what it changes.
void DrawPlayerSlotShape(PlayerSlot& slot, const ViewContext& ctx, int32_t scale);
// A player slot as the shape drawing takes it, and what the drawing gives back to the slot
// (its screen place, tag range, smoke and burning times); both renderers use them.
ShapeDrawObject SlotDrawObject(const PlayerSlot& slot);
void TakeSlotDrawResult(PlayerSlot& slot, const ShapeDrawObject& o);
// The tag part of a drawing's result: screen position, range and, when on screen, the tag
// candidate flag.
void TakeTagPosition(PlayerSlot& slot, const ShapeDrawObject& o);
