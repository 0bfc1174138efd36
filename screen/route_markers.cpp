/*
 * Turns mission plans into map marker entries and later draws the text of the label entries over
 * the rendered map. UpdateFlightRouteMarkers finds the current waypoint, sets the title and has
 * DrawGroupRoutes empty the list and refill it: the player's group first, then the group it
 * escorts. DrawGroupRoute walks a plan while remembering the previous waypoint, because the action
 * there decides how the leg to the next one is drawn. DrawRouteMarkerLabels runs separately after
 * rendering, since it projects each point with the current camera and view context.
 */
#include "screen/route_markers.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "core/matrix.h"
#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/view_context.h"
#include "screen/flight_font.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

// Appends one entry, reset first so that nothing remains from the slot's earlier use. A full list
// drops the entry silently, so markers added first win; a label too long for its field is cut.
void AddRouteMarker(MarkerList* list, int32_t kind, int32_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    const char* label = nullptr) {
    if (list->count < 0 || list->count >= kMarkerCount) return;  // the 101st entry is not added
    MapMarker& m = list->entries[size_t(list->count++)];
    m = MapMarker{};
    m.kind = kind;
    m.colour = colour;
    m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
    if (label) std::snprintf(m.label, sizeof m.label, "%s", label);
}

}  // namespace

// DrawGroupRoute also recognises the own group by this colour. Another group has to be drawn in a
// different one, or it gets the own group's waypoint labels and colours.
int OwnRouteColour(const RouteContext& ctx) { return ctx.inFlight ? kMapTextColour : 26; }

void DrawGroupRoute(const MissionCore& core, int group, int variation, int current, int colour,
                    const RouteContext& ctx, MarkerList* list) {
    if (group < 0 || group >= core.groupCount || group >= int(core.groups.size())) return;
    const GroupPlan* plan = core.Plan(group, variation);
    if (!plan) return;
    // Shifts the fixed marker colours in flight: base + 34 is 34 outside and 9 in flight.
    const int base = ctx.inFlight ? -25 : 0;
    const bool own = colour == OwnRouteColour(ctx);
    const int side = core.groups[size_t(group)].side;
    // The smaller of the stated count and the stored waypoints, so that a count too large cannot
    // index past the vector.
    const int n = std::min<int>(plan->waypointCount, int(plan->waypoints.size()));
    int32_t px = 0, py = 0, loopX = 0, loopY = 0;
    int32_t prevType = 0;
    const MissionWaypoint* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        const MissionWaypoint& w = plan->waypoints[size_t(i)];
        int32_t cx = w.x, cy = w.y;
        // With bit 0 of groupBits clear the route starts at the base airfield instead of the first
        // waypoint's own coordinates. A landing uses the recovery airfield, or the base when that
        // is 0.
        if (i == 0 && !(plan->groupBits & 1)) {
            if (ctx.airfield) ctx.airfield(side, plan->baseAirfield, &cx, &cy);
        } else if (i > 0 && w.action == kRouteLand) {
            const int field = plan->recoveryAirfield != 0 ? plan->recoveryAirfield : plan->baseAirfield;
            if (ctx.airfield) ctx.airfield(side, field, &cx, &cy);
        }
        cx *= 16, cy *= 16;
        // Legs leaving an attack or escort release waypoint are left out here because the branches
        // below draw them by another path. The first waypoint has no leg leading to it.
        if (i > 0 && prevType != kRouteAttack && prevType != kRouteEscortRelease)
            AddRouteMarker(list, 1, colour, px, py, cx, cy);
        if (i == current) AddRouteMarker(list, 2, base + 34, px, py, cx, cy);
        // The direct leg is replaced by two, from the attack waypoint to the target and from there
        // to this waypoint. An arg of 0 picks the primary target, any other value the secondary.
        // prev is set here, since it is stored together with prevType.
        if (i > 0 && prevType == kRouteAttack) {
            const GroupTarget& t = prev->arg == 0 ? plan->primary : plan->secondary;
            const int32_t tx = t.x * 16, ty = t.y * 16;
            const int c = own ? base + 34 : base + 27;
            AddRouteMarker(list, 1, c, px, py, tx, ty);
            AddRouteMarker(list, 1, c, tx, ty, cx, cy);
            AddRouteMarker(list, 4, c, tx, ty, t.regionRadius, 0);
            if (t.regionRadius > 0) AddRouteMarker(list, 16, c, tx, ty, t.regionRadius, 150);
        } else if (i > 0 && (prevType == kRouteEscort || prevType == kRouteEscortRelease)) {
            if (own) AddRouteMarker(list, 16, colour, px, py, 2000, 150);
            if (prevType == kRouteEscortRelease) {
                // The leg after a release starts at the first rendezvous waypoint in the
                // associated group's plan of the same variation. Without such a group, plan or
                // waypoint it starts at the release waypoint itself.
                int32_t rx = px, ry = py;
                const int target = core.groups[size_t(group)].associatedGroup;
                const GroupPlan* other = target >= 0 && target < core.groupCount ? core.Plan(target, variation) : nullptr;
                if (other)
                    for (int k = 0; k < std::min<int>(other->waypointCount, int(other->waypoints.size())); ++k)
                        if (other->waypoints[size_t(k)].action == kRouteRendezvous) {
                            rx = other->waypoints[size_t(k)].x * 16, ry = other->waypoints[size_t(k)].y * 16;
                            break;
                        }
                AddRouteMarker(list, 1, own ? base + 35 : base + 38, rx, ry, cx, cy);
                if (own && ctx.labels) AddRouteMarker(list, 32, colour, rx, ry, 0, 0, "Release");
            }
        } else if (i > 0 && prevType == kRouteLoopStart) {
            // Kept until a loop end waypoint has been passed, when a closing leg is drawn from
            // there back to this point.
            loopX = px, loopY = py;
        } else if (i > 0 && prevType == kRouteLoopEnd && loopX != 0 && loopY != 0) {
            AddRouteMarker(list, 1, own ? base + 35 : base + 38, px, py, loopX, loopY);
        }
        if (own && ctx.labels) {
            char text[12];  // a marker's label holds 11 characters
            std::snprintf(text, sizeof text, "WP %d", std::clamp(i, 0, 99999));
            AddRouteMarker(list, 32, colour, cx, cy, 0, 0, text);
        }
        // The position after any airfield replacement and scaling is carried on, so the next leg
        // begins exactly where this one ended.
        px = cx, py = cy;
        prevType = w.action;
        prev = &w;
    }
}

// Rebuilds the list from empty but leaves its title alone. The associated group is added in colour
// 13 with no current waypoint, and just when the own plan has an escort or escort release action;
// a group associated with itself is not drawn twice.
void DrawGroupRoutes(const MissionCore& core, int current, const RouteContext& ctx, MarkerList* list) {
    list->count = 0;
    const int group = core.playerGroup, variation = core.currentVariation;
    DrawGroupRoute(core, group, variation, current, OwnRouteColour(ctx), ctx, list);
    const GroupPlan* plan = core.Plan(group, variation);
    if (!plan || group < 0 || group >= int(core.groups.size())) return;
    bool escorts = false;
    for (int i = 0; i < std::min<int>(plan->waypointCount, int(plan->waypoints.size())); ++i)
        if (plan->waypoints[size_t(i)].action == kRouteEscort || plan->waypoints[size_t(i)].action == kRouteEscortRelease)
            escorts = true;
    const int target = core.groups[size_t(group)].associatedGroup;
    if (escorts && target >= 0 && target < core.groupCount && target != group)
        DrawGroupRoute(core, target, variation, -1, 13, ctx, list);
}

std::string FlightRouteTitle(int currentWaypoint) {
    char text[32];
    std::snprintf(text, sizeof text, "Map - next: WP %d", currentWaypoint);
    return text;
}

// On failure x and y stay untouched, so DrawGroupRoute falls back to the waypoint's own
// coordinates.
bool FlightRouteAirfield(int side, int field, int32_t* x, int32_t* y) {
    const uint16_t number = GetAirfieldNumber(side, field);
    if (number == 0xFFFF || !ODT_GetAirfieldPosition(number)) return false;
    FlightUnits fx = 0, fy = 0, fz = 0;
    int16_t heading = 0, spare = 0;
    GetAirfieldPlacement(number, &fx, &fy, &fz, &heading, &spare);
    *x = fx, *y = fy;
    return true;
}

int FlightRouteWaypoint() {
    const Aircraft* own = g_pOwnAircraft;
    if (!own || own->slot < 0 || own->slot >= kAircraftSlots) return -1;
    const PilotData* pilot = g_pilotData[size_t(own->slot)];
    if (!pilot || !pilot->group) return -1;
    const Aircraft* leader = pilot->group->leader;
    // The leader's record takes precedence, so a wingman sees the waypoint the group is flying to;
    // without a usable leader record the own one serves.
    if (leader && leader->slot >= 0 && leader->slot < kAircraftSlots)
        if (const PilotData* lead = g_pilotData[size_t(leader->slot)]) return lead->waypoint;
    return pilot->waypoint;
}

bool UpdateFlightRouteMarkers(bool labels) {
    if (!g_pMissionCore) return false;
    // Both checks come before the first write, so a false return leaves the title and entries of
    // g_MarkerList as they were.
    const int current = FlightRouteWaypoint();
    if (current < 0) return false;
    g_MarkerList.title = FlightRouteTitle(current);
    RouteContext ctx;
    ctx.inFlight = true;
    ctx.labels = labels;
    ctx.airfield = FlightRouteAirfield;
    DrawGroupRoutes(*g_pMissionCore, current, ctx, &g_MarkerList);
    return true;
}

bool DrawMarkerLabel(const MapMarker& m) {
    const ViewContext& ctx = g_ViewContext;
    const BitmapFont& font = g_CockpitFont;
    const int32_t cw = font.width > 0 ? font.width : 8, ch = font.height > 0 ? font.height : 12;
    // The point through the overlays' own projection, so that it lies where their lines do.
    int16_t p[3];
    ScaleShiftForDistance(m.x0, m.y0, 0, &p[0], &p[1], &p[2]);
    RotateShortVector(&p[0], &p[1], &p[2], g_Camera.cameraMatrix);
    // The point is passed as both ends of a line; a count of 2 in g_OverlayLine means it survived
    // clipping, and its x0 and y0 are then the screen position.
    ClipProjectedPolygon(p[0], p[1], p[2], p[0], p[1], p[2], ctx);
    if (g_OverlayLine.count != 2) return false;
    const std::string text(m.label, strnlen(m.label, sizeof m.label));
    const int32_t width = int32_t(text.size()) * cw;
    int32_t x = g_OverlayLine.x0 - width / 2;
    // The left limit is applied last, so text wider than the window starts at its left edge. With
    // clipRight 639, "WP 3" in an 8-pixel font is 32 wide: a point at x 630 gives 614, pulled back
    // to 607.
    x = std::max(std::min(x, ctx.clipRight - width), ctx.clipLeft + 1);
    int32_t y = g_OverlayLine.y0 + ch;
    // With 12-pixel rows and clipBottom 479, a point at y 470 would put the text at 482 to 494, so
    // it moves up to 470 - 24 = 446.
    if (y + ch > ctx.clipBottom) y = g_OverlayLine.y0 - 2 * ch;
    y = std::max(y, ctx.clipTop + 1);
    vewDrawTextSurface(x, y, text, 0, 12, 1);
    return true;
}

int DrawRouteMarkerLabels() {
    int drawn = 0;
    const int32_t n = std::clamp(g_MarkerList.count, 0, kMarkerCount);
    for (int32_t i = 0; i < n; ++i) {
        const MapMarker& m = g_MarkerList.entries[size_t(i)];
        if (m.kind == 32 && DrawMarkerLabel(m)) ++drawn;
    }
    return drawn;
}
