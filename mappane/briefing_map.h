// The briefing map: the terrain of the loaded theater seen from straight above, with the
// sites of the world database and the route of one group of a mission.
//
// BriefingMapModel is the map's logic without a window: the view (a centre in mission units
// and a scale; the pane's width shows scale / 128 mission units, pixels are square), its
// clamps, zoom and pan, the pane pixel of a map point and back, the waypoint and target
// points used for picking. RenderBriefingMap draws the model into an 8-bit picture with the
// software renderer (terrain from above), then the sites and the route over it; the same
// code runs with or without a display.
//
// Units: map positions are mission units; the world database and the renderer count world
// (fine) units, mission units x 16.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/palette.h"
#include "screen/flight_font.h"

struct ViewContext;

struct MissionCore;

// Scale limits of the view.
inline constexpr int32_t kBriefingMapMinScale = 20000;
inline constexpr int32_t kBriefingMapMaxScale = 64000000;
// The scale a briefing opens with.
inline constexpr int32_t kBriefingMapInitialScale = 5000000;
// Waypoints that get pane points (and can be picked), then the two target points.
inline constexpr int32_t kBriefingMapWaypointPoints = 16;
inline constexpr int32_t kBriefingMapPrimaryPoint = 16;
inline constexpr int32_t kBriefingMapSecondaryPoint = 17;
// Above this scale / 16 only airfields are drawn.
inline constexpr int32_t kBriefingMapAllSitesLimit = 450000;

// The pane size of a map level (1 400 x 300, 2 500 x 375, 3 640 x 480); other levels give
// level 1's size.
void BriefingMapLevelSize(int32_t level, int32_t* width, int32_t* height);

// One site of the map: position in world units, kind (1 airfield, 2 factory, 3 depot,
// 9 city, 5 plane factory), country (1..3, anything else neutral) and its label: "A:",
// "B:", "C:" or "N:" and at most 13 characters of the site's name.
struct MapSite {
    int32_t x = 0, y = 0, z = 0;
    int16_t number = 0;
    int16_t country = 0;
    int16_t kind = 0;
    char label[16] = {};
};
// The label of a site: the country prefix and at most 13 characters of the name.
std::string MapSiteLabel(int32_t country, const char* name);
// The sites of the loaded world: every airfield, then (with allSites) the factories,
// depots, cities and plane factories.
std::vector<MapSite> BuildMapSites(bool allSites);

// Where an airfield of the mission stands: true and its position (mission units) when the
// world database knows it.
using MapAirfieldLookup = std::function<bool(int32_t side, int32_t airfield, int32_t* x, int32_t* y)>;
// The lookup of the loaded world (GetAirfieldNumber and GetAirfieldPlacement).
bool WorldAirfieldPosition(int32_t side, int32_t airfield, int32_t* x, int32_t* y);

class BriefingMapModel {
public:
    explicit BriefingMapModel(int32_t level = 1) { SetLevel(level); }

    // Takes level 1..3 (others are ignored) and the pane size that goes with it.
    void SetLevel(int32_t level);
    int32_t level() const { return level_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Each argument above 0 replaces the current value; then a centre coordinate below 0
    // becomes 0 and the scale is clamped to 20000..64000000.
    void SetView(int32_t x, int32_t y, int32_t scale);
    // Adds the deltas without any limit.
    void MoveView(int32_t dx, int32_t dy, int32_t dscale);
    // A percent strictly between 20 and 500 multiplies the scale, which is then clamped;
    // the centre moves by pan x east and pan y north times scale / (H x 15400 / 300) and
    // stops at 0.
    void ZoomAndPan(int32_t panX, int32_t panY, int32_t percent);
    // The map point under a pane pixel (mission units).
    void ScreenToWorld(int32_t px, int32_t py, int32_t* x, int32_t* y) const;
    // The pane pixel of a map point (mission units); may lie outside the pane.
    void WorldToScreen(int32_t x, int32_t y, int32_t* px, int32_t* py) const;
    // The centre that brings a map point into view (28 pixels inside the left and top
    // edges, 21 inside the right and bottom); true when it already was in view (a point on
    // the right or bottom edge counts as in view).
    bool BringIntoView(int32_t x, int32_t y, int32_t* centreX, int32_t* centreY) const;

    // The view: its centre (mission units) and scale.
    int32_t centreX() const { return centreX_; }
    int32_t centreY() const { return centreY_; }
    int32_t scale() const { return scale_; }

    // The route shown and picked: a null core detaches it.
    void Attach(MissionCore* core, int32_t group, int32_t variation, int32_t waypoint);
    void ClearSelection() { core_ = nullptr; }
    MissionCore* core() const { return core_; }
    int32_t group() const { return group_; }
    int32_t variation() const { return variation_; }
    int32_t waypoint() const { return waypoint_; }
    void SetWaypoint(int32_t w) { waypoint_ = w; }

    // The map position (mission units) of waypoint i of the attached route: a starting
    // point of a group on the ground stands at its start airfield, an ending point at its
    // destination (or start) airfield; an airfield the lookup does not know gives the
    // position of the waypoint before it. False when there is no such waypoint.
    bool WaypointPosition(int32_t i, const MapAirfieldLookup& lookup, int32_t* x, int32_t* y) const;
    // Fills the pane points of the first 16 waypoints and the two targets (a target only when
    // its region radius is not 0); nothing without a route.
    void UpdateScreenPoints(const MapAirfieldLookup& lookup);
    // The pane point of item i (0..15 waypoints, 16 and 17 targets): false when it has none.
    bool ScreenPoint(int32_t i, int32_t* px, int32_t* py) const;

private:
    int32_t level_ = 1, width_ = 400, height_ = 300;
    int32_t centreX_ = 0, centreY_ = 0, scale_ = kBriefingMapInitialScale;
    MissionCore* core_ = nullptr;
    int32_t group_ = 0, variation_ = 0, waypoint_ = 0;
    int32_t pointX_[18] = {}, pointY_[18] = {};
    bool pointSet_[18] = {};
};

// What the picture of the map shows besides the terrain.
struct BriefingMapStyle {
    bool allSites = true;        // other kinds than airfields (only while scale / 16 <= 450000)
    bool longNames = false;      // full labels; else the prefix and three letters
    bool sectorNumbers = false;  // each sector line's number at the top and left edges
    const BitmapFont* font = nullptr;  // null: no labels
};

// Draws the map into pixels (width x height of the model, rows top-down): the terrain of the
// loaded world from straight above through the software renderer, then the sites and the
// attached route (colour 26 for the route, its selected waypoint marked). With sector
// numbers (and a font), while the map height (scale / 16) is below 4000000, each vertical
// sector line's number is written at the top edge (not within two characters of the right
// edge) and each horizontal line's just above it at the left edge (not at the top row).
// Returns the number of sites drawn.
int32_t RenderBriefingMap(const BriefingMapModel& model, const std::vector<MapSite>& sites,
                          const BriefingMapStyle& style, const MapAirfieldLookup& lookup, uint8_t* pixels);

// The renderer's top-down map of the loaded world: the camera over (fineX, fineY) world
// units with the map scale (eye height x 16), the terrain and the sector grid drawn into
// w x h 8-bit pixels of the flight palette; then `overlay`, given the view, draws into the
// same picture before the renderer's state is put back.
void RenderTopDownView(int32_t fineX, int32_t fineY, int32_t scale, int32_t w, int32_t h, uint8_t* pixels,
                       const std::function<void(const ViewContext&)>& overlay = {});
// Makes the loaded world's ground drawable by RenderTopDownView: the renderer's block shapes
// as the terrain engine, and the terrain's blocks loaded. A world loaded without them (the
// arena's, at log-on) draws no ground until this runs. Nothing without a loaded terrain.
void LoadMapTerrainBlocks();
// The colour of a room's palette nearest to each colour of the flight palette a flight
// starts from (a map drawn in flight colours shown in a room).
void FlightToRoomColours(const std::vector<gfx::PaletteEntry>& room, uint8_t colour[256]);

// The map's label font ("mapfont0.fnt" of the support directory, through the flight
// screen's font opener); false when it is missing or unreadable, and the map then draws
// no labels.
bool LoadBriefingMapFont(BitmapFont* font);
inline constexpr const char* kBriefingMapFontName = "mapfont0.fnt";
