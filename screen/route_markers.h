// The planned route of the player's group (and of the group it attacks or escorts) turned
// into entries of the map marker list: legs as arrows, the current waypoint boxed, attack
// targets with their range boxes and circles, escort rendezvous legs, patrol loops and
// waypoint labels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "render/map_overlays.h"

struct MissionCore;

// Waypoint actions the route reads.
enum RouteAction : int32_t {
    kRouteAttack = 2, kRouteEscort = 3, kRouteEscortRelease = 4, kRouteRendezvous = 5,
    kRouteLoopStart = 6, kRouteLoopEnd = 7, kRouteLand = 9,
};

struct RouteContext {
    bool inFlight = true;        // in flight (colours readable on the flight map) or outside
    bool labels = true;          // waypoint labels shown at the current detail level
    // The position (mission units) of an airfield of a side; false when there is none.
    std::function<bool(int side, int field, int32_t* x, int32_t* y)> airfield;
};

// The own group's route colour: in flight the flight map's text colour, outside 26.
int OwnRouteColour(const RouteContext& context);
// Appends the markers of one group's plan in a variation (nothing for a group outside the
// mission's groups). currentWaypoint -1 boxes none.
void DrawGroupRoute(const MissionCore& core, int group, int variation, int currentWaypoint, int colour,
                    const RouteContext& context, MarkerList* list);
// The marker list rebuilt for the player's group and the group it attacks or escorts.
void DrawGroupRoutes(const MissionCore& core, int currentWaypoint, const RouteContext& context, MarkerList* list);

// ---- the flight's map view ----
// Where an airfield of a side stands (mission units), from the loaded world; false when the
// world does not know it.
bool FlightRouteAirfield(int side, int field, int32_t* x, int32_t* y);
// The current waypoint of the player's group: the waypoint of its leader's pilot record (the
// own record when the own aircraft leads); -1 when the own aircraft has no pilot record in a
// group.
int FlightRouteWaypoint();
// The title of the flight's map band: the map and the waypoint the group flies to next
// ("Map - next: WP 2").
std::string FlightRouteTitle(int currentWaypoint);
// Rebuilds g_MarkerList from the flight's mission (g_pMissionCore) for the map view; false
// (the list left as it is) without a mission or without the own aircraft's group.
// labels: waypoint labels are shown at the current detail level. The list's title names the
// current waypoint (FlightRouteTitle).
bool UpdateFlightRouteMarkers(bool labels);
// The label entries (kind 32) of g_MarkerList on the 3D surface, after the map view was
// rendered with its camera: each centred under its point (two text rows above it near the
// window's bottom), kept inside the window, black on palette colour 12. Returns the labels
// drawn.
int DrawRouteMarkerLabels();
// One of them; false when its point is outside the view.
bool DrawMarkerLabel(const MapMarker& m);
