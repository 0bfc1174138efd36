// The briefing map's mouse: picking waypoints and targets, inserting and dragging them,
// panning by dragging, zooming by dragging with both buttons, panning at the pane's edges
// during an item drag (a timer), the terrain check of the legs of a moved waypoint, and the
// right click handed to the room. A plain state machine over a BriefingMapModel: the window
// that owns the pane feeds it pane pixels and supplies the effects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mappane/briefing_map.h"

struct GroupPlan;

// What the pane tells its owner (the code of each act).
enum BriefingMapNotice : int32_t {
    kMapNoticeSelected = 0,  // a waypoint was clicked and selected
    kMapNoticeMoved = 1,     // a waypoint drag ended and the move stands
    kMapNoticeInsert = 2,    // insert mode: a new waypoint goes at the selected index and point
    kMapNoticeStart = 3,     // starting-point mode
    kMapNoticePrimary = 4,   // primary-target mode
    kMapNoticeSecondary = 5, // secondary-target mode
};

// Tool modes; any other value (the offline briefing room uses 5) selects nothing.
enum BriefingMapTool : int32_t {
    kMapToolSelect = 0,
    kMapToolInsert = 1,
    kMapToolStart = 2,
    kMapToolPrimary = 3,
    kMapToolSecondary = 4,
    kMapToolNone = 5,
};

inline constexpr const char* kMapMountainText = "That Waypath goes through the mountain!";
// The edge timer: its id and period.
inline constexpr int32_t kMapEdgeTimerId = 5;
inline constexpr int32_t kMapEdgeTimerMs = 100;

struct BriefingMapInputServices {
    std::function<void(int32_t code, int32_t x, int32_t y)> notify;
    // The terrain probe of a sample point (world units, altitude in world units): non-zero
    // when the point lies in the ground. Null: nothing is in the ground.
    std::function<int32_t(int32_t x, int32_t y, int32_t z, int32_t altitude)> probe;
    std::function<void(const std::string& text)> message;
    // Starts (true) or stops (false) the edge timer.
    std::function<void(bool run)> edgeTimer;
    // The right click handed to the room (its menu), at a pane point.
    std::function<void(int32_t x, int32_t y)> roomMenu;
    // Where an airfield of a side stands (mission units, z included).
    std::function<bool(int32_t side, int32_t airfield, int32_t* x, int32_t* y, int32_t* z)> airfield;
    // The view or the route changed: the owner draws the map again.
    std::function<void()> redraw;
};

class BriefingMapInput {
public:
    explicit BriefingMapInput(BriefingMapModel* map) : map_(map) {}
    void SetServices(BriefingMapInputServices s) { services_ = std::move(s); }
    void SetToolMode(int32_t mode) { tool_ = mode; }
    int32_t toolMode() const { return tool_; }

    // The first route waypoint whose square of 7 pixels about its pane point (right and
    // bottom edges excluded) holds the point, then the primary (16) and secondary (17)
    // target; -1 when none or no route is attached.
    int32_t HitTest(int32_t x, int32_t y) const;

    void LButtonDown(int32_t x, int32_t y);
    // rightHeld: the right button is down too (a zoom drag).
    void MouseMove(int32_t x, int32_t y, bool rightHeld);
    void LButtonUp(int32_t x, int32_t y);
    void RButtonDown() { rightPressed_ = true; }
    void RButtonUp(int32_t x, int32_t y);
    void EdgeTimer();

    bool leftDown() const { return leftDown_; }
    bool panMode() const { return panMode_; }
    bool timerRunning() const { return timer_; }
    int32_t picked() const { return picked_; }
    int32_t edgePanX() const { return edgeX_; }
    int32_t edgePanY() const { return edgeY_; }

private:
    GroupPlan* Plan() const;
    void PutItem(int32_t mx, int32_t my);
    // The terrain check of the legs touching waypoint s: false when one goes through the ground.
    bool LegsClear(int32_t s) const;

    BriefingMapModel* map_;
    BriefingMapInputServices services_;
    int32_t tool_ = kMapToolSelect;
    bool leftDown_ = false, rightPressed_ = false, panMode_ = true, moved_ = false, timer_ = false;
    int32_t lastX_ = 0, lastY_ = 0, dragX_ = 0, dragY_ = 0;
    int32_t scaleAtPress_ = 0;
    int32_t picked_ = -1;
    int32_t savedX_ = 0, savedY_ = 0;
    int32_t edgeX_ = 0, edgeY_ = 0;
};
