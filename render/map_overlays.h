// The map view's overlays, drawn over the terrain when the camera looks straight down: the
// sector grid (squares of 0x80000 world units, numbered (coordinate >> 19) & 31), the
// route and range markers of the marker list, and the segment clipper they share. A zero
// clip denominator is drawn with the crossing at the end of the segment; nothing is shown
// to the player about it.
#pragma once

#include <array>
#include <cstdint>

#include "render/view_context.h"

constexpr int32_t kSectorSize = 0x80000;
constexpr int32_t kMarkerCount = 100;
constexpr int32_t kCircleMarkerMaxRadius = 16384;

// The two-digit number of the sector holding a coordinate.
int32_t SectorNumber(int32_t coordinate);
// The grid range of one axis seen by the map camera at height eyeZ: from eye - eyeZ (0 when
// negative) rounded down to a sector boundary, to that plus 0x100000 plus twice the
// height, rounded down likewise.
void SectorGridRange(int32_t eye, int32_t eyeZ, int32_t* start, int32_t* end);

// The last clipped segment: count 2 when visible, the screen points and the largest depth.
struct OverlayLine {
    uint8_t count = 0;
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t depth = 0;
};
extern OverlayLine g_OverlayLine;
// Clips a camera-space segment (depth, left, up) against the view pyramid and projects it
// into g_OverlayLine, clamped into the window.
void ClipProjectedPolygon(int32_t d0, int32_t l0, int32_t u0, int32_t d1, int32_t l1, int32_t u1,
                          const ViewContext& ctx);
// The eye-relative vector of a world point halved until its largest part is at most 8575.
void ScaleShiftForDistance(int32_t x, int32_t y, int32_t z, int16_t* a, int16_t* b, int16_t* c);

struct MapMarker {
    int32_t kind = 0;  // 1 arrow line, 2 line to a field box, 4/8 range marker with/without box,
                       // 16 circle, 32 label
    int32_t colour = 0;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char label[12] = {};
};
struct MarkerList {
    int32_t count = 0;
    std::array<MapMarker, kMarkerCount> entries{};
};
extern MarkerList g_MarkerList;

// What the last overlay drawing did, for tests.
struct OverlayStats {
    int32_t gridLines = 0;
    int32_t segments = 0;
    int32_t zeroDenominators = 0;
};
extern OverlayStats g_OverlayStats;

// The grid lines of the sectors in view, in the given colour.
void DrawSectorGrid(const ViewContext& ctx, uint8_t colour);
// A ground segment between two world points (height 0), clipped and drawn.
void DrawGroundSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
// A circle of chords around (cx, cy) in coarse units, radius at most 16384 coarse units,
// angle step in tenths of a degree; nothing when r or step is not positive.
void DrawCircleMarker(const ViewContext& ctx, int32_t cx, int32_t cy, int32_t r, int32_t step, uint8_t colour);
// Every entry of the marker list (labels are left to the flight screen's text writer).
void DrawMapMarkers(const ViewContext& ctx);
