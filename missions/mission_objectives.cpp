/*
 * Picks out the parts of a group's plan that count as objectives and gives their priorities and
 * names. ScoredTargetOf turns one waypoint's action and parameter into a target number, and
 * TargetApproach runs it over the waypoints in order until one matches. The plan is only read, so
 * the answers follow its current values.
 */
#include "missions/mission_objectives.h"

#include <algorithm>

#include "missions/mission.h"
#include "platform/base/string_table.h"

int ScoredTargetOf(int32_t action, int32_t arg) {
    if (action != kActionAttack) return -1;
    return arg == 1 ? 1 : 0;
}

namespace {

int ScoredWaypointCount(const GroupPlan& plan) {
    // A negative count becomes 0, and a count larger than the stored waypoints is cut down, so the
    // scan stays inside the vector.
    return std::clamp(plan.waypointCount, 0, std::min(kScoredWaypoints, static_cast<int>(plan.waypoints.size())));
}

}  // namespace

int TargetApproach(const GroupPlan& plan, int target) {
    const int count = ScoredWaypointCount(plan);
    for (int w = 0; w < count; ++w) {
        const MissionWaypoint& wp = plan.waypoints[static_cast<size_t>(w)];
        if (ScoredTargetOf(wp.action, wp.arg) == target) return w;
    }
    return -1;
}

bool IsScoredWaypoint(const GroupPlan& plan, int w) {
    // With 5 waypoints, 1 to 3 qualify; with 20, the score records stop it at 15.
    const int count = std::min<int>(plan.waypointCount, static_cast<int>(plan.waypoints.size()));
    return w >= 1 && w < count - 1 && w < kScoredWaypoints;
}

int32_t SurvivalPriority(const GroupPlan& plan) { return plan.priority; }
int32_t LandingPriority(const GroupPlan& plan) { return plan.recoveryPriority; }

std::string ObjectiveTargetName(const CMission& mission, int group, int variation, int target) {
    std::string name = mission.GetTargetName(group, variation, target);
    if (!name.empty()) return name;
    const GroupPlan* plan = mission.GetCore()->Plan(group, variation);
    if (!plan) return name;
    const GroupTarget& t = target == 0 ? plan->primary : plan->secondary;
    if (t.regionRadius == 0) return CMission::GetObjectTypeName(t.objectType);
    RegisterMissionStrings();
    return LoadString(20500);
}
