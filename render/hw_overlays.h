// The hardware renderer's map overlay: the sector grid drawn straight in screen space (the
// map camera looks down with a 90-degree view, so the window's half width covers the eye's
// height), as black batch lines over the device's picture. The route and range markers are
// drawn by map_overlays.h onto the 8-bit page over the picture, as the sights are.
#pragma once

#include <cstdint>

#include "render/view_context.h"

// The screen positions of the grid lines of one axis: the first boundary at
// origin + sign * ((0x7FFF - eye / 16) & 0x7FFF) * scale, then one every 32768 * scale both
// ways while inside lo..hi. Returns the count written (at most max).
int32_t SectorGridLinesHW(int32_t eye, float origin, float sign, float scale, float lo, float hi, float* out,
                          int32_t max);
// The grid for the eye (x, y, height) in the view port: vertical and horizontal black lines.
// Returns the lines drawn; nothing when the eye is at or below the ground.
int32_t DrawSectorGridHW(const ViewContext& ctx, const int32_t eye[3]);
