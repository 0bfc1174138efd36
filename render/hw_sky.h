// The hardware renderer's background and sun: a sky band 40000 ahead of the eye that turns
// with the view heading (textured with the lower half of the sky texture, id 100), a flat
// ground quad below the horizon, the sun's screen point, its glow and halo, and the lens flare
// (billboards of the flare texture, id 110, and the sun texture, id 111).
#pragma once

#include <cstdint>

#include "render/view_context.h"

constexpr int32_t kSkyTextureId = 100;
constexpr int32_t kFlareTextureId = 110;
constexpr int32_t kSunTextureId = 111;

// One piece of the sky band: sideways from s0 to s1 (positive to the right of the view
// heading) with the texture's u from u0 to u1.
struct SkyPiece {
    float s0 = 0, s1 = 0, u0 = 0, u1 = 0;
};
// The band spans -60000..60000 sideways and a third of the texture from u = heading / 3600.
// Up to a heading of 2400 it is one piece per half; above, two pieces meeting where u
// passes 1.0, the part beyond first (from u 0). Returns the pieces (2).
int32_t SkyBandPiecesHW(int32_t headingTenths, SkyPiece out[2]);

// The view heading in tenths of a degree (0..3599) from the camera's forward axis: 0 along
// +y, 900 along +x.
int32_t ViewHeadingHW(const ViewContext& ctx);

struct HwBackground {
    uint32_t renderFlags = 0;
    int32_t worldType = 0;
    int32_t eyeHeight = 0;
    bool mapShown = false;
    uint32_t skyTexture = 0;        // device handle of texture 100, 0 when not loaded
    uint32_t skyLow = 0, skyHigh = 0;  // 0x00RRGGBB of the sky's lower and upper edge
};
// Sky band (sky bands on, map not shown) and ground quad. With haze and a sky texture the
// band is textured in white; without either it is shaded from skyLow to skyHigh. Returns the
// primitives written.
int32_t DrawBackgroundHW(const HwBackground& b, const ViewContext& ctx);

// The sun: its screen point at 1000 times the light direction (g_HwSun, -1, -1 when behind
// the eye); with the sun bit of the render flags, its glow (texture 111, frames 17..20, the
// frame moved on when the sun moved more than 2 pixels), and in the cockpit view with the
// flare bit the halo (texture 110, frame 19). Billboards whose texture is not loaded are
// left out.
void DrawSunHW(const ViewContext& ctx, uint32_t renderFlags, bool cockpitView);
// The sun cover of the cockpit view: whether the cockpit art covers the sun at (x, y) of
// an 8-bit page whose 3D window (left, top)..(right, bottom), inclusive, shows the 3D
// picture wherever it holds the colour `clear`. Covered when each of the four points
// (x, y + 5), (x - 5, y + 10), (x + 5, y + 10), (x, y + 15) lies beyond the window's top,
// left, right or bottom edge respectively or holds another colour. No page: covered.
bool IsSunOccluded(const uint8_t* page, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   float x, float y, uint8_t clear);
// Set by the frame composer once the cockpit art of a frame is drawn (IsSunOccluded at the
// sun's point of that frame); the next frame's glow and halo stay away while it is set.
extern bool g_HwSunCovered;
// The lens flare's eight billboards (hw_tint.h's table) outside the cockpit view.
int32_t DrawSunFlareHW(const ViewContext& ctx, uint32_t renderFlags, bool cockpitView);
// A billboard: a square of half-size h about (x, y) with one quarter of the texture (frames
// 17..20: top left, top right, bottom left, bottom right), drawn additively. False when no
// batch entry was had.
bool DrawBillboardHW(float x, float y, float h, int32_t frame, uint32_t colour, uint32_t texture);
// The glow's frame and where it was last drawn (reset with the view port).
struct HwGlowState {
    int32_t frame = 17;
    float x = -100, y = -100;
};
extern HwGlowState g_HwGlow;

// The ground mesh: a 20 x 20 grid of points (eye-relative, z at the ground) that follows the
// eye, each grid point with one of four ground textures (101..104) drawn at random when the
// mesh is made. The grid stays fixed on the ground between steps of 180000 that keep the eye
// near its middle; the spacing is 90000 below a height of 16000 and 180000 above.
struct HwTerrainMesh {
    static constexpr int kSide = 20;
    bool made = false;
    float points[kSide * kSide][3] = {};  // relative to the eye
    uint8_t choice[420] = {};             // 0..3
    float spacing = 90000, textureScale = 1;
    bool coarse = false;
    int32_t anchorX = 0, anchorY = 0;
    int32_t lastEye[3] = {};
};
extern HwTerrainMesh g_HwMesh;
constexpr int32_t kGroundTextureId = 101;  // 101..104
constexpr int32_t kSeaTextureId = 105;     // the one ground texture of world type 1

// Makes the mesh around the eye on its first call (the texture pattern from seed), then keeps
// it with the eye: the anchor steps, the switch between fine and coarse spacing, and the
// points moved against the eye's motion.
void UpdateTerrainMeshHW(HwTerrainMesh& mesh, const int32_t eye[3], uint32_t seed);
// The texture choice (0..3) of cell (r, c): rows -1..17, columns 0..18.
int32_t TerrainMeshCellChoice(const HwTerrainMesh& mesh, int32_t r, int32_t c);
// Draws the mesh's 19 x 19 cells (with haze or the far cut, the map not shown): with haze,
// textured in white (world type 1: one pass with the sea texture; else four passes, one per
// ground texture, each with its cells); without haze one untextured pass in groundColour.
// Textures not loaded leave their cells undrawn. Returns the cells drawn.
int32_t DrawTerrainMeshHW(const HwTerrainMesh& mesh, const ViewContext& ctx, uint32_t renderFlags, int32_t worldType,
                          bool mapShown, uint32_t groundColour);
