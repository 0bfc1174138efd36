// The map control bar of a mission window: where the map and its six scroll and zoom
// buttons go for the window's size, the held-button repeat, the selection shown on the
// map, and what the user's clicks on the map do to the mission: selecting, dragging and
// inserting waypoints, placing a group's starting point, and choosing its primary and
// secondary targets by probing the world objects under the clicked point.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/ui_defs.h"

class CMsnView;
class CMission;

inline constexpr int IDD_MAP_BAR = 151;
inline constexpr int IDC_MAP_TOO_SMALL = 1236;
// The buttons by code 1..6: up, down, right, left, scale up, scale down.
inline constexpr int kMapButtonIds[6] = {1000, 1001, 1005, 1004, 1002, 1003};
inline constexpr int kMapButtonSize = 32;
// Repeat timers: 1 a held button, 2 playing, 3 both.
inline constexpr UINT_PTR kMapRepeatTimer = 1;
inline constexpr UINT_PTR kMapPlayTimer = 2;
inline constexpr UINT_PTR kMapPlayRepeatTimer = 3;
inline constexpr UINT kMapRepeatMs = 100;

// Where the bar puts the map and its buttons in a client area of w x h pixels.
struct MapBarLayout {
    int size = 0;  // map size index 1..3; 0: the window is too small, the text shows instead
    int mapX = 0, mapY = 0, mapW = 0, mapH = 0;
    bool beside = false;  // the up and down buttons stand right of the map
    bool narrow = false;  // the scale-up button stands above the scale-down button
    POINT buttons[6]{};   // top left of the buttons by code 1..6
};
MapBarLayout LayoutMapBar(int w, int h);

// What the ground probe hit: the world object and the hit point (world units).
struct MapProbeHit {
    int32_t objectId = -1;
    int32_t x = 0, y = 0, z = 0;
};
// A vertical probe at (x, y) from height top down to bottom (world units); false when
// nothing was hit.
using MapGroundProbe = std::function<bool(int32_t x, int32_t y, int32_t top, int32_t bottom, MapProbeHit* hit)>;
// The probe of the loaded theater's terrain placements.
bool WorldGroundProbe(int32_t x, int32_t y, int32_t top, int32_t bottom, MapProbeHit* hit);

// Types that are ground or plain terrain pieces: the probe looks below them once more.
bool IsGroundPieceType(int32_t type);
// Types that can never be a target.
bool IsRefusedTargetType(int32_t type);

// Makes target `which` (0 primary, 1 secondary) of a group's plan the thing at map point
// (x, y): an area target there unless the probe hits an object that may be a target.
void SetTargetAtPoint(CMission& mission, int group, int variation, int which, int32_t x, int32_t y,
                      const MapGroundProbe& probe);

// The map's edits of a mission window (the pane's notifications by code, at a map point).
class CMapControlBar {
public:
    explicit CMapControlBar(CMsnView* view);

    // The pane's notification: code and the map point the pane's pixel names. The pane has
    // already written the selected group, variation and waypoint into the mission core.
    void OnMapClick(int code, int32_t mapX, int32_t mapY);
    void SetProbe(MapGroundProbe probe) { m_probe = std::move(probe); }

    // The button protocol: codes 1..6 held, 0 released. Returns the step to apply now
    // (pan x, pan y, zoom percent), or false when nothing moves.
    bool OnMapButton(int code, int32_t* panX, int32_t* panY, int32_t* percent);
    // The timer that runs (0 none).
    UINT_PTR RunningTimer() const { return m_timer; }
    // The held step again (each tick of the repeat timer).
    void HeldStep(int32_t* panX, int32_t* panY, int32_t* percent) const;

    // The map point of the selection: the base airfield for the starting point of a group
    // on the ground, the recovery (or base) airfield for the ending point, else the
    // waypoint itself. False when there is none.
    bool SelectionPoint(int group, int variation, int waypoint, int32_t* x, int32_t* y) const;

    // Shows the waypoint or group sheet for the right click on waypoint n or a target.
    std::function<void()> showWaypointSheet, showGroupSheet;

private:
    void PlaceStart(int group, int variation, int32_t x, int32_t y);

    CMsnView* m_pView;
    MapGroundProbe m_probe;
    UINT_PTR m_timer = 0;
    bool m_playing = false;
    int32_t m_stepV = 0, m_stepH = 0, m_zoom = 100;
};
