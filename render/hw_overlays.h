// The hardware renderer's map overlay: the sector grid drawn straight in screen space (the
// map camera looks down with a 90-degree view, so the window's half width covers the eye's
// height), as black batch lines over the device's picture, with the sector numbers and the
// map objects' names in 3D text. The route and range markers are drawn by map_overlays.h
// onto the 8-bit page over the picture, as the sights are.
#pragma once

#include <cstdint>

#include "render/map_overlays.h"
#include "render/view_context.h"

// The screen positions of the grid lines of one axis: the first boundary at
// origin + sign * ((0x7FFF - eye / 16) & 0x7FFF) * scale, then one every 32768 * scale both
// ways while inside lo..hi. Returns the count written (at most max). numbers (may be null)
// gets each line's sector number: the eye's sector + 1 at the first boundary, one more each
// step along sign, wrapping at 32.
int32_t SectorGridLinesHW(int32_t eye, float origin, float sign, float scale, float lo, float hi, float* out,
                          int32_t max, int32_t* numbers = nullptr);

// A map object's name on the map: its world x, y, its name and colour (0x00RRGGBB).
struct HwMapLabel {
    int32_t x = 0, y = 0;
    const char* name = "";
    uint32_t colour = 0;
};

// The texts of the map: the user's sector-label and long-name settings, the number row
// (lower with a mission loaded, lower again in the full-screen layout), the font texture
// (0: no 3D text, only the lines) and the map objects to name.
struct HwMapText {
    bool sectorLabels = true;
    bool longNames = false;
    bool missionLoaded = false;
    int32_t windowLayout = 1;
    uint32_t fontTexture = 0;
    const HwMapLabel* labels = nullptr;
    int32_t labelCount = 0;
    // The per-sector aircraft counts (null: none) and the colours (0x00RRGGBB) of the
    // first and the second group's count.
    const SectorCountTable* counts = nullptr;
    uint32_t countColours[2] = {0, 0};
};
// The texts of a flight's map in the given window layout: the user's settings, the flight's
// mission, the flight screen's font texture (FontTextureHW) and the sector counts
// (g_SectorCounts, in the colours of the software map).
HwMapText MapTextHW(int32_t windowLayout);

// The grid for the eye (x, y, height) in the view port: vertical and horizontal black lines,
// then, with 3D text, the sector numbers (font 1: vertical lines' along the number row,
// horizontal lines' at the left edge just above each line) and the names of the map objects
// within one eye height of the eye (font 0, five characters unless long names); last the
// sector counts as on the software map, blocks as batch points of size 6 and units of size
// 2, each only when it lies wholly inside the view port. Returns the lines drawn; nothing
// when the eye is at or below the ground.
int32_t DrawSectorGridHW(const ViewContext& ctx, const int32_t eye[3], const HwMapText& text = HwMapText{});
