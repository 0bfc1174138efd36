/*
 * Draws the briefing map into an 8-bit pixel buffer and keeps the geometry behind it. The model
 * holds centre, scale and pane size; sites, route, targets and sector numbers all go through its
 * projection from world to pane. RenderBriefingMap first lets RenderTopDownView fill the pane with
 * terrain, then draws sector numbers, sites, route and targets in that order, so later marks cover
 * earlier ones. The model works in flight units, while sites and the map camera use fine units, so
 * values are converted where they meet. The terrain pass borrows the renderer's globals and
 * restores them.
 */
#include "mappane/briefing_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "missions/mission.h"
#include "render/block_cache.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/object_shapes.h"
#include "render/scene_view.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "screen/flight_frame.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

// Pixel size of the map: mission units per pane pixel, in single precision.
float BriefingMapPixelSize(int32_t scale, int32_t width) {
    // The division by 128 is done in integers, so scales 12800 to 12927 all give 100; on a pane
    // 400 wide that is 0.25 units per pixel. A larger scale shows more ground.
    return float(float(scale / 128) / float(width));
}

// Takes 64 bits so that a product such as scale times percent can be limited before it is
// narrowed.
int32_t BriefingMapClampScale(int64_t s) {
    return int32_t(std::clamp<int64_t>(s, kBriefingMapMinScale, kBriefingMapMaxScale));
}

// Colours of the overlay (flight palette).
constexpr uint8_t kBriefingRouteColour = 0x6A;  // red (the cockpit owns 16..31)
constexpr uint8_t kBriefingLinkedRouteColour = 38;
constexpr uint8_t kBriefingSelectedColour = 15;
// Indexed by country; RenderBriefingMap sends anything outside 1 to 3 to entry 0.
constexpr uint8_t kBriefingSiteColours[4] = {7, 0x6A, 40, 56};  // neutral, A, B, C
constexpr uint8_t kBriefingLabelColour = 15;

// Lines and boxes reach the buffer only through this test, so callers may pass points outside the
// pane. Rows are w bytes apart.
void BriefingPlot(uint8_t* px, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
}

// A line clipped pixel by pixel; the length is bounded so that far points cost little.
void BriefingLine(uint8_t* px, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
    // For a pane of 400 by 300 the limit is 2800, so x stays within -2800 to 3200. Projected
    // points can be as far out as 1e9, where the loop would run very long and doubling the error
    // term would overflow.
    const int64_t lim = 4 * int64_t(w + h);
    auto bound = [&](int32_t v, int32_t size) { return int32_t(std::clamp<int64_t>(v, -lim, size + lim)); };
    x0 = bound(x0, w), x1 = bound(x1, w), y0 = bound(y0, h), y1 = bound(y1, h);
    // dy is kept negative so that one error term serves both directions. From (0,0) to (3,1), dx
    // is 3, dy is -1 and err starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        BriefingPlot(px, w, h, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before either step: both tests must see the same error, or diagonal steps
        // would go wrong. The commas keep each pair of updates under its own condition.
        const int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// The side is 2r + 1 pixels, so r = 3 gives 7 by 7. Unfilled, only pixels at distance r in either
// direction are set.
void BriefingBox(uint8_t* px, int32_t w, int32_t h, int32_t x, int32_t y, int32_t r, uint8_t c, bool filled) {
    for (int32_t j = -r; j <= r; ++j)
        for (int32_t i = -r; i <= r; ++i)
            if (filled || std::abs(i) == r || std::abs(j) == r) BriefingPlot(px, w, h, x + i, y + j, c);
}

// Appends every site of one kind, walking its family by number (numbers need not run from
// 0); end is the family's "none" code.
template <typename First, typename Next, typename Name, typename Object>
void BriefingAddSites(std::vector<MapSite>* out, int16_t kind, First first, Next next, Name name, Object object,
                      int32_t end) {
    // next() takes no argument, so the place in the walk is kept behind the callbacks; the loop
    // body must not start another walk of the same family.
    for (int32_t n = first(); n != end; n = next()) {
        const int32_t id = object(n);
        // An airfield's own position is preferred to that of its object. A site with neither is
        // left out.
        const FineUnits* pos = kind == 1 ? ODT_GetAirfieldPosition(n) : nullptr;
        if (!pos) pos = ODT_GetObjectPosition(id);
        if (!pos) continue;
        MapSite s;
        s.x = pos[0], s.y = pos[1], s.z = pos[2];
        s.number = int16_t(n);
        s.country = int16_t(ODT_GetObjectCountry(id));
        s.kind = kind;
        const std::string label = MapSiteLabel(s.country, name(n));
        // Copies the terminating zero too, so the label plus one byte has to fit in the site's
        // label array.
        std::memcpy(s.label, label.c_str(), label.size() + 1);
        out->push_back(s);
    }
}

// The sector lines' numbers: the lines lie every kSectorSize world units from 0.
void BriefingSectorNumbers(const BriefingMapModel& model, const BitmapFont& font, uint8_t* pixels) {
    if ((model.scale() >> 4) >= kSectorLabelMaxHeight) return;
    const int32_t w = model.width(), h = model.height();
    const int64_t step = FineToFlightUnits(kSectorSize);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // World y grows upwards while pane rows grow downwards, so the upper left corner gives the
    // largest y. That is why the second loop runs from bottom to top.
    model.ScreenToWorld(0, 0, &left, &top);
    model.ScreenToWorld(w, h, &right, &bottom);
    constexpr int32_t kRow = 2;
    // Rounds up to the next multiple of the step and never starts below 0: with a step of 100, 250
    // becomes 300 and -250 becomes 0.
    const auto first = [&](int32_t from) { return std::max<int64_t>(0, (int64_t(from) + step - 1) / step * step); };
    for (int64_t x = first(left); x <= right; x += step) {
        int32_t sx = 0, sy = 0;
        model.WorldToScreen(int32_t(x), 0, &sx, &sy);
        // Leaves out a number without room for two characters before the right edge.
        if (sx < 0 || sx >= w - 2 * font.width) continue;
        DrawFontString8(pixels, w, w, h, sx, kRow, SectorLabel(FlightToFineUnits(int32_t(x))), kBriefingLabelColour, 0,
                        font);
    }
    for (int64_t y = first(bottom); y <= top; y += step) {
        int32_t sx = 0, sy = 0;
        model.WorldToScreen(0, int32_t(y), &sx, &sy);
        // Keeps the row numbers clear of the column numbers, which occupy the top of the pane. The
        // label sits just above its line.
        if (sy <= kRow + font.height || sy > h) continue;
        DrawFontString8(pixels, w, w, h, 2, sy - font.height, SectorLabel(FlightToFineUnits(int32_t(y))),
                        kBriefingLabelColour, 0, font);
    }
}

}  // namespace

// An unknown level gets the size of level 1, whereas SetLevel ignores it and keeps the present
// size.
void BriefingMapLevelSize(int32_t level, int32_t* width, int32_t* height) {
    static constexpr int32_t sizes[3][2] = {{400, 300}, {500, 375}, {640, 480}};
    if (level < 1 || level > 3) level = 1;
    *width = sizes[level - 1][0];
    *height = sizes[level - 1][1];
}

std::string MapSiteLabel(int32_t country, const char* name) { return MapObjectLabel(country, name); }

// The kind numbers mark the families, and the map treats kind 1, the airfields, differently. Sites
// are drawn in list order, so airfields come first and later kinds may cover them.
std::vector<MapSite> BuildMapSites(bool allSites) {
    std::vector<MapSite> sites;
    BriefingAddSites(&sites, 1, ODT_FirstAirfield, ODT_NextAirfield, ODT_GetAirfieldName, ODT_GetAirfieldObject,
                     ODT_NO_AIRFIELD);
    if (allSites) {
        BriefingAddSites(&sites, 2, ODT_FirstFactory, ODT_NextFactory, ODT_GetFactoryName, ODT_GetFactoryObject,
                         ODT_NO_FACTORY);
        BriefingAddSites(&sites, 3, ODT_FirstDepot, ODT_NextDepot, ODT_GetDepotName, ODT_GetDepotObject, ODT_NO_DEPOT);
        BriefingAddSites(&sites, 9, ODT_FirstCity, ODT_NextCity, ODT_GetCityName, ODT_GetCityObject, ODT_NO_CITY);
        BriefingAddSites(&sites, 5, ODT_FirstPlaneFactory, ODT_NextPlaneFactory, ODT_GetPlaneFactoryName,
                         ODT_GetPlaneFactoryObject, ODT_NO_PLANE_FACTORY);
    }
    return sites;
}

bool WorldAirfieldPosition(int32_t side, int32_t airfield, int32_t* x, int32_t* y) {
    const uint16_t number = GetAirfieldNumber(side, airfield);
    // The position is asked for only to see whether the airfield exists; the coordinates come from
    // the placement call, in flight units. On failure the outputs are left untouched.
    if (number == 0xFFFF || !ODT_GetAirfieldPosition(number)) return false;
    FlightUnits fx = 0, fy = 0, fz = 0;
    int16_t heading = 0, spare = 0;
    GetAirfieldPlacement(number, &fx, &fy, &fz, &heading, &spare);
    *x = fx, *y = fy;
    return true;
}

void BriefingMapModel::SetLevel(int32_t level) {
    if (level < 1 || level > 3) return;
    level_ = level;
    BriefingMapLevelSize(level, &width_, &height_);
}

// A zero or negative argument keeps the present value. The limits are applied even then, so
// SetView(0, 0, 0) brings a view moved by MoveView back into range.
void BriefingMapModel::SetView(int32_t x, int32_t y, int32_t scale) {
    if (x > 0) centreX_ = x;
    if (y > 0) centreY_ = y;
    if (scale > 0) scale_ = scale;
    centreX_ = std::max(centreX_, 0);
    centreY_ = std::max(centreY_, 0);
    scale_ = BriefingMapClampScale(scale_);
}

// Adds without any limits; the centre may become negative and the scale leave its range until
// SetView or ZoomAndPan is called.
void BriefingMapModel::MoveView(int32_t dx, int32_t dy, int32_t dscale) {
    centreX_ += dx, centreY_ += dy, scale_ += dscale;
}

void BriefingMapModel::ZoomAndPan(int32_t panX, int32_t panY, int32_t percent) {
    int64_t s = scale_;
    // Percentages outside 21 to 499 leave the scale alone, so 0 means pan only; 200 doubles the
    // ground shown.
    if (percent > 20 && percent < 500) s = s * percent / 100;
    scale_ = BriefingMapClampScale(s);
    // Panning follows the new scale and the pane height. At height 300 the divisor is 15400, so a
    // scale of 30800 moves the centre two units for each unit of pan.
    const float factor = float(scale_) / float(height_ * 15400 / 300);
    centreX_ = std::max(0, centreX_ + int32_t(float(panX) * factor));
    centreY_ = std::max(0, centreY_ + int32_t(float(panY) * factor));
}

// Measured from the middle of the pane; the sign of y is turned because pane rows run downwards.
void BriefingMapModel::ScreenToWorld(int32_t px, int32_t py, int32_t* x, int32_t* y) const {
    const float k = BriefingMapPixelSize(scale_, width_);
    *x = centreX_ + int32_t(float(px - (width_ >> 1)) * k);
    *y = centreY_ - int32_t(float(py - (height_ >> 1)) * k);
}

void BriefingMapModel::WorldToScreen(int32_t x, int32_t y, int32_t* px, int32_t* py) const {
    const double k = double(BriefingMapPixelSize(scale_, width_));
    // The difference is taken in 64 bits so that distant points cannot overflow. The limit of 1e9
    // below is needed because converting a double beyond the int32 range is undefined.
    const double sx = (width_ >> 1) + double(int64_t(x) - centreX_) / k;
    const double sy = (height_ >> 1) - double(int64_t(y) - centreY_) / k;
    *px = int32_t(std::clamp(sx, -1e9, 1e9));
    *py = int32_t(std::clamp(sy, -1e9, 1e9));
}

// Does not move the view: it returns the centre that would show the point, and whether it is
// visible already. For a visible point that centre is the present one.
bool BriefingMapModel::BringIntoView(int32_t x, int32_t y, int32_t* centreX, int32_t* centreY) const {
    int32_t sx = 0, sy = 0;
    WorldToScreen(x, y, &sx, &sy);
    bool visible = true;
    int32_t cx = width_ >> 1, cy = height_ >> 1;
    // The new centre puts the point 28 pixels inside the left edge: at width 400, sx = -50 gives
    // cx = 122, and the point then lies at -50 - 122 + 200 = 28. Past the right edge the margin is
    // 21. The rows below work the same way.
    if (sx < 0) cx = sx + (width_ >> 1) - 28, visible = false;
    else if (sx > width_) cx = sx - (width_ >> 1) + 21, visible = false;
    if (sy < 0) cy = sy + (height_ >> 1) - 28, visible = false;
    else if (sy > height_) cy = sy - (height_ >> 1) + 21, visible = false;
    ScreenToWorld(cx, cy, centreX, centreY);
    return visible;
}

// Keeps only the pointer, so the mission must outlive the model or be replaced here. Null detaches
// it, and no route is drawn.
void BriefingMapModel::Attach(MissionCore* core, int32_t group, int32_t variation, int32_t waypoint) {
    core_ = core;
    group_ = group, variation_ = variation, waypoint_ = waypoint;
}

bool BriefingMapModel::WaypointPosition(int32_t i, const MapAirfieldLookup& lookup, int32_t* x, int32_t* y) const {
    if (!core_ || group_ < 0 || group_ >= int32_t(core_->groups.size())) return false;
    const GroupPlan* plan = core_->Plan(group_, variation_);
    // Bounded by both the stored count and the real length of the list, so a count that is too
    // large cannot index past the end.
    if (!plan || i < 0 || i >= std::min<int32_t>(plan->waypointCount, int32_t(plan->waypoints.size()))) return false;
    const MissionWaypoint& w = plan->waypoints[size_t(i)];
    const int32_t side = core_->groups[size_t(group_)].side;
    int32_t airfield = -1;
    // Two actions take their place from an airfield instead of the waypoint: 8 uses the base
    // unless bit 0 of groupBits is set, and 9 uses the recovery airfield, or the base when that is
    // 0.
    if (w.action == 8 && !(plan->groupBits & 1)) airfield = plan->baseAirfield;
    else if (w.action == 9) airfield = plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield;
    if (airfield < 0) {
        *x = w.x, *y = w.y;
        return true;
    }
    if (lookup && lookup(side, airfield, x, y)) return true;
    if (i == 0) {  // no waypoint before it: its own position
        *x = w.x, *y = w.y;
        return true;
    }
    // An airfield that cannot be found takes the position of the waypoint before it, which may
    // itself step back. The index falls each time and 0 always answers, so this ends.
    return WaypointPosition(i - 1, lookup, x, y);
}

void BriefingMapModel::UpdateScreenPoints(const MapAirfieldLookup& lookup) {
    // Cleared first so that a shorter or missing route leaves no old points behind.
    std::fill(std::begin(pointSet_), std::end(pointSet_), false);
    if (!core_) return;
    for (int32_t i = 0; i < kBriefingMapWaypointPoints; ++i) {
        int32_t x = 0, y = 0;
        // Waypoints end at the first one without a position, so the set points run from 0 without
        // gaps.
        if (!WaypointPosition(i, lookup, &x, &y)) break;
        WorldToScreen(x, y, &pointX_[i], &pointY_[i]);
        pointSet_[i] = true;
    }
    const GroupPlan* plan = core_->Plan(group_, variation_);
    if (!plan) return;
    const GroupTarget* targets[2] = {&plan->primary, &plan->secondary};
    for (int32_t t = 0; t < 2; ++t) {
        // A radius of 0 means there is no target area to mark. The secondary target uses the slot
        // after the primary.
        if (targets[t]->regionRadius == 0) continue;
        const int32_t k = kBriefingMapPrimaryPoint + t;
        WorldToScreen(targets[t]->x, targets[t]->y, &pointX_[k], &pointY_[k]);
        pointSet_[k] = true;
    }
}

bool BriefingMapModel::ScreenPoint(int32_t i, int32_t* px, int32_t* py) const {
    // False also means that the outputs were not written.
    if (i < 0 || i >= 18 || !pointSet_[i]) return false;
    *px = pointX_[i], *py = pointY_[i];
    return true;
}

void RenderTopDownView(int32_t fineX, int32_t fineY, int32_t scale, int32_t w, int32_t h, uint8_t* pixels,
                       const std::function<void(const ViewContext&)>& overlay) {
    // The terrain from straight above; the renderer's camera and view port are put back
    // afterwards so that a flight screen sharing them is not disturbed.
    const ViewState savedState = g_ViewState;
    const CameraSources savedSources = g_CameraSources;
    const ViewContext savedContext = g_ViewContext;
    // The map always renders in software at the finest detail, whatever a flight left set.
    const int32_t savedHardware = g_Hardware3D, savedDivisor = g_TerrainDetailDivisor;
    const float savedDistance = g_ObjectViewDistanceSq;
    g_Hardware3D = 0;
    g_TerrainDetailDivisor = 1;
    g_ObjectViewDistanceSq = -1.0f;
    SetRenderViewport(0, 0, w, h, w, h, pixels, 1);
    // Reset before anything is set for the map, so nothing of a flight's view leaks in; mapView,
    // set further down, would be lost if this came later.
    g_ViewState = ViewState{};
    g_CameraSources = CameraSources{};
    g_CameraSources.viewCentreX = w / 2;
    SetMapCamera(fineX, fineY, scale);
    g_ViewState.mapView = 1;
    SetupViewCamera();
    OutsideViewFrame frame;
    frame.view = &g_ViewContext;
    frame.renderFlags = kDetailBlockShadows | 0x80 | 0x100 | 0x2000 | 0x4000 | 0x1;
    frame.mapShown = true;
    frame.flightOrFilm = false;
    frame.wholeTerrain = true;
    if (g_World) frame.terrainView = g_World->view, frame.terrain = g_World->terrain;
    RenderOutsideView(frame);
    // Called while the map's camera is still in force, so the overlay can project with the same
    // view as the terrain.
    if (overlay) overlay(g_ViewContext);
    // All six saved values must be put back on every way out; an early return added above would
    // leave a flight with the map's settings.
    g_ViewState = savedState;
    g_CameraSources = savedSources;
    g_ViewContext = savedContext;
    g_Hardware3D = savedHardware;
    g_TerrainDetailDivisor = savedDivisor;
    g_ObjectViewDistanceSq = savedDistance;
}

void LoadMapTerrainBlocks() {
    // Without a world, or with terrain -1, nothing is set up or loaded.
    if (!g_World || g_World->terrain == -1) return;
    TRNL_SetEngine(GetShapeTerrainEngine());
    InitBlockShapeCache();
    InitTextureCache();
    SetViewDistances(0);
    TRNL_LoadTerrainBlocks(g_World->terrain);
}

void FlightToRoomColours(const std::vector<gfx::PaletteEntry>& room, uint8_t colour[256]) {
    const PaletteBuffer& flight = DefaultFlightPalette();
    // Entries beyond the flight palette's count keep their own index.
    for (int i = 0; i < 256; ++i) colour[i] = uint8_t(i);
    for (int i = 0; i < std::min(256, int(flight.count)); ++i) {
        int best = 0, bestD = 1 << 30;
        for (int j = 0; j < std::min(256, int(room.size())); ++j) {
            const int dr = room[size_t(j)].red - flight.rgb[i][0];
            const int dg = room[size_t(j)].green - flight.rgb[i][1];
            const int db = room[size_t(j)].blue - flight.rgb[i][2];
            const int d = dr * dr + dg * dg + db * db;
            // Takes the room colour with the smallest squared distance: (10,20,30) against
            // (12,20,27) gives 4 + 0 + 9 = 13. Being strict, the test keeps the lowest index on a
            // tie. With an empty room palette, best stays 0.
            if (d < bestD) bestD = d, best = j;
        }
        colour[i] = uint8_t(best);
    }
}

int32_t RenderBriefingMap(const BriefingMapModel& model, const std::vector<MapSite>& sites,
                          const BriefingMapStyle& style, const MapAirfieldLookup& lookup, uint8_t* pixels) {
    const int32_t w = model.width(), h = model.height();
    // Must come before the other drawing, as the terrain covers the pane.
    RenderTopDownView(FlightToFineUnits(model.centreX()), FlightToFineUnits(model.centreY()), model.scale(), w, h, pixels);
    if (style.sectorNumbers && style.font && style.font->Loaded()) BriefingSectorNumbers(model, *style.font, pixels);

    // Sites: airfields always, the other kinds only with all sites and not too far out.
    const bool others = style.allSites && model.scale() / 16 <= kBriefingMapAllSitesLimit;
    int32_t drawn = 0;
    for (const MapSite& s : sites) {
        if (s.kind != 1 && !others) continue;
        int32_t sx = 0, sy = 0;
        model.WorldToScreen(FineToFlightUnits(s.x), FineToFlightUnits(s.y), &sx, &sy);
        // The margins keep sites just outside the pane, since part of a marker or label can still
        // show; the left one is widest because labels run to the right.
        if (sx < -64 || sy < -16 || sx > w + 4 || sy > h + 16) continue;
        const uint8_t c = kBriefingSiteColours[s.country >= 1 && s.country <= 3 ? s.country : 0];
        // Airfields are hollow squares of 7 pixels, other sites filled ones of 5.
        BriefingBox(pixels, w, h, sx, sy, s.kind == 1 ? 3 : 2, c, s.kind != 1);
        ++drawn;
        if (style.font && style.font->Loaded()) {
            std::string label = s.label;
            // The cut applies to the whole label as built by MapSiteLabel, so anything the country
            // adds counts towards the five characters.
            if (!style.longNames) label = label.substr(0, 5);
            DrawFontString8(pixels, w, w, h, sx + 5, sy - style.font->height / 2, label, kBriefingLabelColour, 0,
                            *style.font);
        }
    }

    // The route of the attached group, then its targets.
    if (model.core()) {
        int32_t px = 0, py = 0;
        bool have = false;
        for (int32_t i = 0; i < kBriefingMapWaypointPoints; ++i) {
            int32_t x = 0, y = 0;
            if (!model.WaypointPosition(i, lookup, &x, &y)) break;
            int32_t sx = 0, sy = 0;
            model.WorldToScreen(x, y, &sx, &sy);
            // The first waypoint has none before it, so no line is drawn until have is set.
            if (have) BriefingLine(pixels, w, h, px, py, sx, sy, kBriefingRouteColour);
            BriefingBox(pixels, w, h, sx, sy, i == model.waypoint() ? 3 : 2,
                        i == model.waypoint() ? kBriefingSelectedColour : kBriefingRouteColour, false);
            px = sx, py = sy, have = true;
        }
        if (const GroupPlan* plan = model.core()->Plan(model.group(), model.variation())) {
            for (const GroupTarget* t : {&plan->primary, &plan->secondary}) {
                // Targets are marked by a diagonal cross 9 pixels wide, under the same radius rule
                // as UpdateScreenPoints.
                if (t->regionRadius == 0) continue;
                int32_t sx = 0, sy = 0;
                model.WorldToScreen(t->x, t->y, &sx, &sy);
                BriefingLine(pixels, w, h, sx - 4, sy - 4, sx + 4, sy + 4, kBriefingLinkedRouteColour);
                BriefingLine(pixels, w, h, sx - 4, sy + 4, sx + 4, sy - 4, kBriefingLinkedRouteColour);
            }
        }
    }
    // Counts the sites inside the margins, not the route points or targets.
    return drawn;
}

// The map can be drawn without this font: markers and route still appear, only the text is left
// out.
bool LoadBriefingMapFont(BitmapFont* font) { return LoadBitmapFontFile(kBriefingMapFontName, font); }
