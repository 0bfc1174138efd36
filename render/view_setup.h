// Per-frame set-up of the 3D view: the view distances of the detail level, the render
// view port in g_ViewContext, and the camera of still 3D pictures.
#pragma once

#include <cstdint>

// Set by the flight and film views when they start the display: the hardware renderer.
extern int32_t g_Hardware3D;

// The squared object view distance of the detail level (-1.0: no limit), which the
// terrain library's render list keeps objects within, and the divisor of the squared
// level distances of terrain blocks.
extern float g_ObjectViewDistanceSq;
extern int32_t g_TerrainDetailDivisor;

// For detail level 0..4 (level 0 while the map is shown) sets the two values above and
// asks the terrain library to rebuild its view.
void SetViewDistances(int32_t detailLevel);

// Window layouts of the flight screen; in the full-screen layout the view starts at row 0.
constexpr int32_t kViewWindowFull = 3;
// Sets the view port of g_ViewContext: the window (left, top, width, height) clamped to
// the surface (its width and height, and its right and bottom edges), its centre, aspect,
// zoom, near and far planes, the rasterizer's target and bitmap. surfaceWidth is the
// surface's row length in pixels (its pitch). Resets the sun billboards through
// g_ViewportResetHook and clears the screen tint.
void SetRenderViewport(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t surfaceWidth, int32_t surfaceHeight, uint8_t* bits,
                       int32_t windowLayout);
extern void (*g_ViewportResetHook)();

// A still 3D picture: the camera matrix becomes the inverse of the rotation by heading,
// pitch and roll (16-bit angles) and bit 16 of the view flags is cleared.
void SetSceneCameraAngles(int32_t heading, int32_t pitch, int32_t roll);
