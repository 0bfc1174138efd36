/*
 * Sets the pilots' visibility ranges from a mission's icon and visual ranges, or resets them when
 * there is no mission.
 */
#include "flight/mission_flight.h"
#include "missions/mission.h"
#include "sim/ai/sensing.h"

void SetPilotSightFromMission(const MissionCore* mission) {
    if (!mission) {
        ResetVisibilityRanges();
        return;
    }
    VisibilityRanges v;
    v.nearSmall = mission->ranges[kRangeIconFighters].nominal;
    v.nearLarge = mission->ranges[kRangeIconBombers].nominal;
    v.farSmall = mission->ranges[kRangeVisualFighters].nominal;
    v.farLarge = mission->ranges[kRangeVisualBombers].nominal;
    // The four are taken together: a single zero or negative range drops the other three as well.
    if (v.nearSmall > 0 && v.nearLarge > 0 && v.farSmall > 0 && v.farLarge > 0) SetVisibilityRanges(v);
    else ResetVisibilityRanges();
}

int PilotSizeClass(int type) { return SizeClass(type); }
