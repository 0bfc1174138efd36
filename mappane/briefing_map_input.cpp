/*
 * Turns mouse events on the map pane into changes of the map's view and of the attached route. A
 * press decides what the drag will do: it either leaves panMode_ alone, so that moves pan the map,
 * or clears it, so that moves carry the picked waypoint or target. Moves write the new position
 * straight into the group's plan, and a timer keeps scrolling while the pointer is outside the
 * pane. The release tests the legs beside a moved waypoint, then either announces the move or
 * restores the position saved at the press.
 */
#include "mappane/briefing_map_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "missions/mission.h"

GroupPlan* BriefingMapInput::Plan() const {
    MissionCore* core = map_->core();
    return core ? core->Plan(map_->group(), map_->variation()) : nullptr;
}

// Tests the pane points last computed by the model, so they must be up to date with the view. The
// lowest waypoint index wins where items overlap, and waypoints win over targets.
int32_t BriefingMapInput::HitTest(int32_t x, int32_t y) const {
    const GroupPlan* plan = Plan();
    if (!plan) return -1;
    auto inside = [&](int32_t i) {
        int32_t sx = 0, sy = 0;
        // The box is half open, 14 pixels a side: a point at x = 100 is hit from 93 to 106.
        return map_->ScreenPoint(i, &sx, &sy) && x >= sx - 7 && x < sx + 7 && y >= sy - 7 && y < sy + 7;
    };
    const int32_t count = std::min<int32_t>(plan->waypointCount, kBriefingMapWaypointPoints);
    for (int32_t i = 0; i < count; ++i)
        if (inside(i)) return i;
    if (inside(kBriefingMapPrimaryPoint)) return kBriefingMapPrimaryPoint;
    if (inside(kBriefingMapSecondaryPoint)) return kBriefingMapSecondaryPoint;
    return -1;
}

void BriefingMapInput::LButtonDown(int32_t x, int32_t y) {
    leftDown_ = true;
    // The press point anchors both kinds of drag; it is set before the route is looked up, so the
    // map can be panned without one.
    lastX_ = x, lastY_ = y;
    scaleAtPress_ = map_->scale();
    MissionCore* core = map_->core();
    GroupPlan* plan = Plan();
    if (!core || !plan) return;
    core->currentVariation = map_->variation();
    core->shownGroup = map_->group();
    auto notify = [&](int32_t code) {
        if (services_.notify) services_.notify(code, x, y);
    };
    const int32_t count = std::min<int32_t>(plan->waypointCount, int32_t(plan->waypoints.size()));
    const int32_t hit = tool_ == kMapToolSelect || tool_ == kMapToolInsert ? HitTest(x, y) : -1;
    // The insert tool acts like the select tool on an existing item and inserts only on empty
    // ground.
    if (tool_ == kMapToolSelect || (tool_ == kMapToolInsert && hit >= 0)) {
        if (hit >= 0 && hit < kBriefingMapWaypointPoints) {
            core->shownWaypoint = hit;
            map_->SetWaypoint(hit);
            picked_ = hit;
            notify(kMapNoticeSelected);
            // The ending point, and the starting point of a group on the ground, stay put.
            if (hit != count - 1 && (hit > 0 || (plan->groupBits & 1))) {
                panMode_ = false, moved_ = false;
                savedX_ = plan->waypoints[size_t(hit)].x, savedY_ = plan->waypoints[size_t(hit)].y;
            }
        } else if (hit == kBriefingMapPrimaryPoint || hit == kBriefingMapSecondaryPoint) {
            const GroupTarget& t = hit == kBriefingMapPrimaryPoint ? plan->primary : plan->secondary;
            // A target with an object type stays where it is; only one without can be dragged.
            if (t.objectType != 0) panMode_ = false, moved_ = false, picked_ = hit;
        }
        return;
    }
    switch (tool_) {
        case kMapToolInsert:
            if (count < kBriefingMapWaypointPoints) {
                panMode_ = false, moved_ = false;
                const int32_t w = map_->waypoint() + 1;
                map_->SetWaypoint(w);
                core->shownWaypoint = w;
                picked_ = w;
                map_->ScreenToWorld(x, y, &savedX_, &savedY_);
                // The plan is not changed here; the notice goes out once the new index is set in
                // both the model and the core.
                notify(kMapNoticeInsert);
            }
            break;
        case kMapToolStart:
            core->shownWaypoint = 0;
            map_->SetWaypoint(0);
            notify(kMapNoticeStart);
            break;
        case kMapToolPrimary: notify(kMapNoticePrimary); break;
        case kMapToolSecondary: notify(kMapNoticeSecondary); break;
        default: break;
    }
}

void BriefingMapInput::PutItem(int32_t mx, int32_t my) {
    GroupPlan* plan = Plan();
    if (!plan) return;
    if (picked_ >= 0 && picked_ < kBriefingMapWaypointPoints) {
        // picked_ only tells a waypoint from a target; the waypoint written is the model's
        // selected one.
        const int32_t w = map_->waypoint();
        if (w < 0 || w >= int32_t(plan->waypoints.size())) return;
        // Set for waypoints only, so a dragged target gets no leg test and no moved notice on
        // release.
        moved_ = true;
        plan->waypoints[size_t(w)].x = mx, plan->waypoints[size_t(w)].y = my;
    } else if (picked_ == kBriefingMapPrimaryPoint || picked_ == kBriefingMapSecondaryPoint) {
        GroupTarget& t = picked_ == kBriefingMapPrimaryPoint ? plan->primary : plan->secondary;
        t.x = mx, t.y = my;
    }
}

void BriefingMapInput::MouseMove(int32_t x, int32_t y, bool rightHeld) {
    if (!leftDown_) return;
    const int32_t w = map_->width(), h = map_->height();
    if (rightHeld) {
        // Zoom drag: up by the pane's height triples the scale (less twice the smallest),
        // down by it reaches the smallest scale.
        rightPressed_ = false;
        const double t = std::pow(double(y - lastY_) / double(h), 2.0);
        const int64_t s0 = scaleAtPress_;
        // From scale 5000000, a full height up gives 5000000 + 2 x 4980000 = 14960000. The square
        // drops the sign of the drag, so the next line picks the direction.
        const int64_t step = 2 * int64_t(std::trunc(double(s0 - kBriefingMapMinScale) * t));
        const int64_t s = y - lastY_ < 0 ? s0 + step : s0 - step;
        const int64_t clamped = std::clamp<int64_t>(s, kBriefingMapMinScale, kBriefingMapMaxScale);
        map_->MoveView(0, 0, int32_t(clamped - map_->scale()));
        // MoveView applies no limits; negative arguments replace nothing here but still run
        // SetView's clamps.
        map_->SetView(-1, -1, -1);
        if (services_.redraw) services_.redraw();
        return;
    }
    if (panMode_ || !map_->core()) {
        // The map follows the mouse.
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        map_->ScreenToWorld(lastX_, lastY_, &ax, &ay);
        map_->ScreenToWorld(x, y, &bx, &by);
        lastX_ = x, lastY_ = y;
        // The centre moves opposite to the pointer, which keeps the grabbed map point under it.
        map_->MoveView(ax - bx, ay - by, 0);
        if (services_.redraw) services_.redraw();
        return;
    }
    edgeX_ = x > w ? 40 : x < 0 ? -40 : 0;
    edgeY_ = y > h ? -40 : y < 0 ? 40 : 0;
    dragX_ = x, dragY_ = y;
    if (x < 0 || x > w || y < 0 || y > h) {
        // Started once per excursion and left running until the release; back inside the pane both
        // steps are 0, so its ticks no longer scroll.
        if (!timer_) {
            timer_ = true;
            if (services_.edgeTimer) services_.edgeTimer(true);
        }
        return;
    }
    int32_t mx = 0, my = 0;
    map_->ScreenToWorld(x, y, &mx, &my);
    PutItem(mx, my);
    if (services_.redraw) services_.redraw();
}

void BriefingMapInput::EdgeTimer() {
    if (!timer_) return;
    int32_t mx = 0, my = 0;
    map_->ScreenToWorld(dragX_, dragY_, &mx, &my);
    PutItem(mx, my);
    // Percent 0 leaves the scale alone. The pointer's pixel then covers new ground, where the next
    // tick puts the item.
    map_->ZoomAndPan(edgeX_, edgeY_, 0);
    if (services_.redraw) services_.redraw();
}

// Tests the legs into and out of waypoint s; the first and last waypoints have just one.
bool BriefingMapInput::LegsClear(int32_t s) const {
    const GroupPlan* plan = Plan();
    MissionCore* core = map_->core();
    if (!plan || !core) return true;
    const int32_t count = std::min<int32_t>(plan->waypointCount, int32_t(plan->waypoints.size()));
    auto leg = [&](int32_t a) {
        const MissionWaypoint& from = plan->waypoints[size_t(a)];
        const MissionWaypoint& to = plan->waypoints[size_t(a + 1)];
        int32_t x = from.x, y = from.y, z = from.altitude;
        // A group starting on the ground leaves from its base airfield, so the leg begins there
        // and not at the stored waypoint.
        if (a == 0 && !(plan->groupBits & 1) && services_.airfield) {
            int32_t fx = 0, fy = 0, fz = 0;
            if (services_.airfield(core->groups[size_t(map_->group())].side, plan->baseAirfield, &fx, &fy, &fz))
                x = fx, y = fy, z = fz;
        }
        // Eight samples from the start of the leg, without its end: x from 1000 to 1800 probes
        // 1000, 1100 and so on to 1700, times 16 for world units.
        const int32_t dx = (to.x - x) / 8, dy = (to.y - y) / 8, dz = (to.altitude - z) / 8;
        for (int32_t k = 0; k < 8; ++k)
            if (services_.probe &&
                services_.probe((x + k * dx) * 16, (y + k * dy) * 16, 1, (z + k * dz) * 16) != 0)
                return false;
        return true;
    };
    if (s > 0 && s < count && !leg(s - 1)) return false;
    if (s >= 0 && s + 1 < count && !leg(s)) return false;
    return true;
}

void BriefingMapInput::LButtonUp(int32_t x, int32_t y) {
    panMode_ = true;
    leftDown_ = false;
    if (timer_) {
        timer_ = false;
        if (services_.edgeTimer) services_.edgeTimer(false);
    }
    if (moved_) {
        const int32_t s = map_->waypoint();
        if (!LegsClear(s)) {
            if (services_.message) services_.message(kMapMountainText);
            // Clearing this also skips the moved notice below.
            moved_ = false;
            if (GroupPlan* plan = Plan(); plan && s >= 0 && s < int32_t(plan->waypoints.size()))
                plan->waypoints[size_t(s)].x = savedX_, plan->waypoints[size_t(s)].y = savedY_;
            if (services_.redraw) services_.redraw();
        }
    }
    if (moved_) {
        if (services_.notify) services_.notify(kMapNoticeMoved, x, y);
        moved_ = false;
    }
}

void BriefingMapInput::RButtonUp(int32_t x, int32_t y) {
    if (rightPressed_ && services_.roomMenu) services_.roomMenu(x, y);
    rightPressed_ = false;
    // A drag still held by the left button goes on from here, so the map does not jump.
    lastX_ = x, lastY_ = y;
}
