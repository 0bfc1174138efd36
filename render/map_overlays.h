// The map view's overlays, drawn over the terrain when the camera looks straight down: the
// sector grid (squares of 0x80000 world units, numbered (coordinate >> 19) & 31) with its
// numbers, the names of the map objects, the route and range markers of the marker list, the
// title band of a flight's map, the segment clipper they share, and the overlay polygon
// clipper that the cockpit panel's horizon uses. A zero clip denominator is drawn with the
// crossing at the end of the segment; nothing is shown to the player about it.
//
// Texts are written in the view font that the flight screen installs into g_PixelLayout
// (pixels8.h) when it loads its cockpit font; without one the map draws no texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/pixels8.h"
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
// The overlay polygon clipper's projection: the window's centre and its rectangle
// (inclusive). Screen x = centreX - (centreX - left) x left / depth, screen y = centreY -
// (centreY - top) x up / depth, each clamped into the rectangle. The cockpit panel projects
// with its own window's centre and neither the 4 : 3 step nor the zoom.
struct OverlayProjection {
    int32_t centreX = 0, centreY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// A camera-space vertex of the overlay polygon (depth, left, up).
struct OverlayPoint {
    int32_t d = 0, l = 0, u = 0;
};
constexpr int kOverlayPolygonMax = 4;  // vertices in; each of the four planes adds at most one
constexpr int kOverlayClippedMax = kOverlayPolygonMax + 4;
// Clips the polygon of n (at most kOverlayPolygonMax) camera-space vertices against the view
// pyramid in four passes (up <= depth, up >= -depth, left >= -depth, left <= depth, the
// segment clipper's rounded 2.14 crossing) and projects it into out, which has room for
// kOverlayClippedMax + 1 vertices (the span filler closes the polygon in the last). Returns
// the vertex count; 0 when nothing is left or a vertex lies at depth 0 (the polygon is
// dropped). The largest depth goes to *depth when given.
int ClipOverlayPolygon(const OverlayPoint* in, int n, const OverlayProjection& p, OverlayVertex* out,
                       int32_t* depth = nullptr);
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
    int32_t arrowheads = 0;  // route legs drawn with their head by the last DrawMapMarkers
    int32_t fieldBoxes = 0;  // boxes at the end of the current leg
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
    // What the host reports of an airfield (the online rooms' maps).
    int32_t number = 0;                // the airfield's number
    int32_t status = 0;                // 0 open, 1 closed, 2 damaged
    int32_t ammunition = 0, fuel = 0, maintenance = 0;  // 0..84
    int32_t flags = 0;                 // the database's airfield type flags
};
struct MapObjectList {
    bool built = false;
    std::vector<MapObject> entries;
};
extern MapObjectList g_MapObjects;
// The maps draw the status of the fields whose owner is this letter less 64.
extern int16_t g_MapOwnCountry;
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
// One of them: row `row` from column x0 to x1.
void DrawHLine(const ViewContext& ctx, int32_t row, int32_t x0, int32_t x1, uint8_t colour);

// ---- the marker pieces (DrawMapMarkers) ----
// The length in pixels of each stroke of a leg's arrowhead.
constexpr int32_t kArrowStroke = 10;
// A screen segment clipped to the window rectangle and drawn; false when nothing of it is
// inside.
bool DrawClippedMarkerLine(const ViewContext& ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
// The last clipped segment (g_OverlayLine) as a route leg: the line and, at its end, an
// arrowhead of two kArrowStroke strokes leaning back 20 degrees either side of the leg.
void DrawRunwayMarker(const ViewContext& ctx, uint8_t colour);
// A 5 x 5 box around the end of the last clipped segment.
void DrawFieldMarker(const ViewContext& ctx, uint8_t colour);
// A range marker: a cross of half size eye height x 10 / window height (at least 10 world
// units), with `box` the diamond joining its ends, and a circle of the marker's radius.
void DrawRangeMarkers(const ViewContext& ctx, const MapMarker& m, uint8_t colour, bool box);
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

// ---- the aircraft on the map ----
// The per-sector aircraft counts: 16 x 16 sectors from a sector origin, four signed bytes a
// sector; the first two summed give the count of the first group, the last two that of the
// second group. Only the host's map messages fill it; this program reads none yet, so a
// flight's table stays empty (the flight screen empties it at its start).
constexpr int32_t kSectorCountSide = 16;
struct SectorCountTable {
    int32_t originX = 0, originY = 0;  // world units: the corner of the table's first sector
    // Row (y) by row: entry j * 16 + i is the sector (originX + i, originY + j) x 0x80000.
    std::array<std::array<int8_t, 4>, size_t(kSectorCountSide * kSectorCountSide)> entries{};
};
extern SectorCountTable g_SectorCounts;
// The two counts of one entry (negative sums read as none).
int32_t SectorFirstCount(const std::array<int8_t, 4>& entry);
int32_t SectorSecondCount(const std::array<int8_t, 4>& entry);

// A square of a count: its top-left pixel and side (7 a block of ten, 3 a unit).
struct CountSquare {
    int32_t x = 0, y = 0, size = 0;
};
constexpr int32_t kCountBlockSize = 7, kCountUnitSize = 3;
constexpr int32_t kCountSquaresMax = 40;  // 25 blocks and 9 units for the largest count, 254
// The squares of a count drawn from (x, y): a block of 7 x 7 for each full ten, 9 pixels
// apart, then the units as 3 x 3 squares in rows of five after the blocks, unit u at
// ((u mod 5) x 5, (u / 5) x 4). Returns the squares written into out (none for n <= 0).
int32_t SectorCountSquares(int32_t n, int32_t x, int32_t y, CountSquare* out);
// The offsets from a sector's top-left corner on the screen to its first count, and from
// the first count to the second.
constexpr int32_t kCountInset = 6, kCountSecondRow = 18;

// The colour of the first group's count on a flight's map (the flight palette's pale beige);
// the second group's is the own side's colour (g_MapTexts.ownerColours).
constexpr uint8_t kSectorCountColour = 222;
// The colour of the own aircraft's cross: the map's white.
constexpr uint8_t kOwnPlaneCrossColour = kMapTextColour;

// The marker range of a visibility class (0, and 1 for every higher class) in units of 24
// world units, as the tag ranges: set when the flight screen starts, replaced by the host's.
// Offline: two sectors, the other aircraft about the own one on a map at its usual height.
constexpr int32_t kMapMarkerRangeDefault = 2 * kSectorSize / 24;
struct MapAircraftSettings {
    std::array<int32_t, 2> markerRange = {kMapMarkerRangeDefault, kMapMarkerRangeDefault};
    int32_t ownSlot = -1;  // the own player's slot; offline the slots hold only other aircraft
    int32_t ownSide = 0;   // the own aircraft's side (the second count's colour)
};
extern MapAircraftSettings g_MapAircraft;
// The flight screen's start: the table emptied, the marker ranges and the own slot as above.
void ResetMapAircraft();

// What the last aircraft markers drew, for tests.
struct MapAircraftStats {
    int32_t markers = 0;
    int32_t countSquares = 0;
    bool ownCross = false;
};
extern MapAircraftStats g_MapAircraftStats;

// The counts of the table's sectors inside the grid range x0..x1, y0..y1 (boundaries in
// world units) whose top-left corner lies in the view: the first count in
// kSectorCountColour, the second 18 rows lower in the own side's colour; only the squares
// wholly inside the window are drawn. DrawSectorGrid draws them on a flight's or a film's map.
void DrawSectorCounts(const ViewContext& ctx, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

// The markers of the other aircraft and of the own aircraft on a flight's or a film's map.
// The frame's tag list is emptied; the player slots are walked nearest first, skipping
// slots with nothing to draw (flag 0x200), those of side 4 (0x20, 0x8) and the own slot:
// each slot's ground point is projected and its screen place stored; a slot at least 2
// pixels inside the window gets its tag range (the distance to the own aircraft / 24) and,
// within the marker range of its type's visibility class, a 5-pixel dash in its side's
// colour (a 2-pixel tick up at the right end for types with capability 0x10) and becomes a
// tag candidate; the first slot beyond its range ends the walk. Last the own aircraft
// (world x, y, z; null: none) is marked by a 5 x 5 cross.
void DrawOwnPlaneMarkers(const ViewContext& ctx, const int32_t* own);
