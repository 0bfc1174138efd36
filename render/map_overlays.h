// The map view's overlays, drawn over the terrain when the camera looks straight down: the
// sector grid (squares of 0x80000 world units, numbered (coordinate >> 19) & 31) with its
// numbers, the names of the map objects, the route and range markers of the marker list, the
// title band of a flight's map, and the segment clipper they share. A zero clip denominator
// is drawn with the crossing at the end of the segment; nothing is shown to the player about
// it.
//
// Texts are written in the view font that the flight screen installs into g_PixelLayout
// (pixels8.h) when it loads its cockpit font; without one the map draws no texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // The text of the title band over a flight's map, left by whoever filled the list.
    std::string title;
};
extern MarkerList g_MarkerList;

// What the last overlay drawing did, for tests.
struct OverlayStats {
    int32_t gridLines = 0;
    int32_t segments = 0;
    int32_t zeroDenominators = 0;
};
extern OverlayStats g_OverlayStats;

// ---- the map's texts ----
// A map object: a site named on the map (the flight's list holds the theater's airfields).
struct MapObject {
    int32_t x = 0, y = 0, z = 0;       // world units
    int32_t screenX = 0, screenY = 0;  // where its label was last centred
    int32_t drawn = 0;                 // 1 once its label was drawn
    int32_t colourSelector = 0;
    int32_t owner = 0;                 // 0 neutral, 1..3
    int32_t kind = 0;                  // 1: always shown; others only with all names
    std::string name;                  // "A:Biggin Hill"
};
struct MapObjectList {
    bool built = false;
    std::vector<MapObject> entries;
};
extern MapObjectList g_MapObjects;
constexpr size_t kMapObjectNameMax = 13;  // characters of a site's name behind the prefix
// "A:", "B:" or "C:" for countries 1..3, else "N:", then at most 13 characters of the name.
std::string MapObjectLabel(int32_t country, const char* name);
// g_MapObjects rebuilt from the loaded world: one entry of kind 1 per airfield (its
// position, the country of its object as the owner, its label); built even when empty.
void BuildMapObjectList();

// The colour of the sector numbers, the title and the neutral sites' names: the white of the
// flight palette (its first ramp's brightest step), on black.
constexpr uint8_t kMapTextColour = 15;

// What the texts of the map show; the flight screen sets it each frame.
struct MapTextSettings {
    bool sectorLabels = true;   // the user's ShowSectorLabels
    bool longNames = false;     // the user's ShowLongNames: names are not cut to 5 characters
    bool allNames = false;      // every map object (up to a map height of 450000), not only kind 1
    bool missionLoaded = false; // the title band takes the top row; the numbers go below it
    std::array<uint8_t, 4> ownerColours = {kMapTextColour, 0x4F, 0x2F, 0x8F};  // labels by owner 0..3
};
extern MapTextSettings g_MapTexts;
// The map height below which sector numbers are written.
constexpr int32_t kSectorLabelMaxHeight = 4000000;
// The map height up to which all names are shown.
constexpr int32_t kAllNamesMaxHeight = 450000;

// The two-character number of a sector ("00".."31").
std::string SectorLabel(int32_t coordinate);
// Text in the view font with its top-left corner at (x, y) of the target bitmap, a glyph at
// a time: a glyph that does not lie wholly inside the target's rectangle is left out.
// Returns the glyphs drawn (0 without a view font).
int32_t DrawMapText(const ViewContext& ctx, int32_t x, int32_t y, std::string_view text, uint8_t foreground,
                    uint8_t background);
// Horizontal lines from column x0 to x1 on every row from the smaller to the larger of row0
// and row1 (target coordinates), clipped to the target.
void DrawHLines(const ViewContext& ctx, int32_t x0, int32_t row0, int32_t x1, int32_t row1, uint8_t colour);
// The label of map object i centred on (x, y) and kept inside the window; its place is
// stored in the object. Nothing for an index outside the list or an unbuilt list.
void DrawObjectMarkers(const ViewContext& ctx, size_t i, int32_t x, int32_t y);
// The title band of a flight's map: rows 0 to the font height of the window in colour 0,
// and on it, at the window's corner, the marker list's title in the map's text colour.
void DrawMapTitleBand(const ViewContext& ctx);

// What the last grid wrote, for tests.
struct MapTextStats {
    int32_t sectorNumbers = 0;
    int32_t objectLabels = 0;
};
extern MapTextStats g_MapTextStats;

// The grid lines of the sectors in view, in the given colour; with texts (a flight's or a
// film's map) also the sector numbers (the map's text colour on 0) and, with objects (the
// detail level's map objects), the map objects' names.
void DrawSectorGrid(const ViewContext& ctx, uint8_t colour, bool texts = false, bool objects = true);
// A ground segment between two world points (height 0), clipped and drawn.
void DrawGroundSegment(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
// A circle of chords around (cx, cy) in coarse units, radius at most 16384 coarse units,
// angle step in tenths of a degree; nothing when r or step is not positive.
void DrawCircleMarker(const ViewContext& ctx, int32_t cx, int32_t cy, int32_t r, int32_t step, uint8_t colour);
// Every entry of the marker list (labels are left to the flight screen's text writer).
void DrawMapMarkers(const ViewContext& ctx);
