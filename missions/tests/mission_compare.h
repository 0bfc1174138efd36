// Field-by-field comparison of two missions for the file tests.
#pragma once

#include <gtest/gtest.h>

#include "missions/mission.h"

// Checks that two missions hold the same data, working inward from texts and flags to the core
// numbers, the groups, their plans in each variation and the waypoints, and then the facilities,
// speech phrases and tower warnings. ExpectSameMission calls ExpectSameWaypoint for a pair of
// waypoints and passes a label such as "group 1 variation 0 waypoint 2" that names the spot in a
// failure. A differing value is reported and the comparison goes on. Unequal counts of variations,
// groups or waypoints end it, because the loops index both missions by the first one's count.
inline void ExpectSameWaypoint(const MissionWaypoint& a, const MissionWaypoint& b, const std::string& where) {
    EXPECT_EQ(a.x, b.x) << where;
    EXPECT_EQ(a.y, b.y) << where;
    EXPECT_EQ(a.altitude, b.altitude) << where;
    EXPECT_EQ(a.speed, b.speed) << where;
    EXPECT_EQ(a.action, b.action) << where;
    EXPECT_EQ(a.priority, b.priority) << where;
    EXPECT_EQ(a.mode, b.mode) << where;
    EXPECT_EQ(a.arg, b.arg) << where;
}

// Everything the file stores. Waypoint notes are not stored; the scenario limits are
// never written.
inline void ExpectSameMission(const CMission& a, const CMission& b) {
    EXPECT_EQ(a.GetMissionTitle(), b.GetMissionTitle());
    EXPECT_EQ(a.GetShortDescription(), b.GetShortDescription());
    EXPECT_EQ(a.GetLongDescription(), b.GetLongDescription());
    EXPECT_EQ(a.GetDebriefDescription(), b.GetDebriefDescription());
    EXPECT_EQ(a.GetPointOfView(), b.GetPointOfView());
    EXPECT_EQ(a.IsReadOnly(), b.IsReadOnly());
    EXPECT_EQ(a.IsOnlineBriefing(), b.IsOnlineBriefing());
    EXPECT_EQ(a.IsWhatIfMission(), b.IsWhatIfMission());
    EXPECT_EQ(a.GetFlag15(), b.GetFlag15());
    EXPECT_EQ(a.GetHostSettingsFlag(), b.GetHostSettingsFlag());
    const MissionCore& x = *a.GetCore();
    const MissionCore& y = *b.GetCore();
    EXPECT_EQ(x.playerGroup, y.playerGroup);
    EXPECT_EQ(x.sideForce, y.sideForce);
    EXPECT_EQ(x.missionRole, y.missionRole);
    EXPECT_EQ(x.era, y.era);
    EXPECT_EQ(x.theater, y.theater);
    EXPECT_EQ(x.options, y.options);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(x.ranges[i].nominal, y.ranges[i].nominal) << i;
        EXPECT_EQ(x.ranges[i].minimum, y.ranges[i].minimum) << i;
        EXPECT_EQ(x.ranges[i].maximum, y.ranges[i].maximum) << i;
    }
    EXPECT_EQ(x.gunsRange, y.gunsRange);
    EXPECT_EQ(x.ammoLoad, y.ammoLoad);
    EXPECT_EQ(x.difficulty, y.difficulty);
    EXPECT_EQ(x.difficulty1, y.difficulty1);
    EXPECT_EQ(x.difficulty2, y.difficulty2);
    EXPECT_EQ(x.hostOptions, y.hostOptions);
    EXPECT_EQ(x.enemyToughness, y.enemyToughness);
    EXPECT_EQ(x.friendlyToughness, y.friendlyToughness);
    EXPECT_EQ(x.bomberToughness, y.bomberToughness);
    // A failed ASSERT returns from this function alone; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(x.variationCount, y.variationCount);
    ASSERT_EQ(x.groupCount, y.groupCount);
    for (int g = 0; g < x.groupCount; ++g) {
        const MissionGroupInfo& gi = x.groups[g];
        const MissionGroupInfo& gj = y.groups[g];
        std::string where = "group " + std::to_string(g);
        EXPECT_EQ(gi.side, gj.side) << where;
        EXPECT_EQ(gi.nationality, gj.nationality) << where;
        EXPECT_EQ(gi.interceptPreference, gj.interceptPreference) << where;
        EXPECT_EQ(gi.associatedGroup, gj.associatedGroup) << where;
        EXPECT_EQ(gi.playerPlace, gj.playerPlace) << where;
        EXPECT_EQ(gi.playerRole, gj.playerRole) << where;
        EXPECT_EQ(gi.identity, gj.identity) << where;
        EXPECT_EQ(a.GetGroupName(g), b.GetGroupName(g)) << where;
        EXPECT_EQ(a.GetGroupCode(g), b.GetGroupCode(g)) << where;
        EXPECT_EQ(a.GetGroupInsignia(g), b.GetGroupInsignia(g)) << where;
        for (int v = 0; v < x.variationCount; ++v) {
            const GroupPlan& p = *x.Plan(g, v);
            const GroupPlan& q = *y.Plan(g, v);
            std::string at = where + " variation " + std::to_string(v);
            // The plan header is compared as 20 numbered words, so a failure names the word and a
            // new field among them needs no line here.
            for (int i = 0; i < 20; ++i) {
                EXPECT_EQ(PlanHeaderWord(p, i), PlanHeaderWord(q, i)) << at << " word " << i;
            }
            // A target is nine words, read through TargetWord in the same way.
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(TargetWord(p.primary, i), TargetWord(q.primary, i)) << at << " primary " << i;
                EXPECT_EQ(TargetWord(p.secondary, i), TargetWord(q.secondary, i)) << at << " secondary " << i;
            }
            EXPECT_EQ(a.GetTargetName(g, v, 0), b.GetTargetName(g, v, 0)) << at;
            EXPECT_EQ(a.GetTargetName(g, v, 1), b.GetTargetName(g, v, 1)) << at;
            // Call signs count for the planes in use. In a plan with planeCount 1 the signs of
            // planes 1 and up may differ.
            for (int p2 = 0; p2 < p.planeCount; ++p2) {
                EXPECT_EQ(a.GetCallSign(g, v, p2), b.GetCallSign(g, v, p2)) << at << " plane " << p2;
            }
            ASSERT_EQ(p.waypointCount, q.waypointCount) << at;
            for (int w = 0; w < p.waypointCount; ++w) {
                std::string wat = at + " waypoint " + std::to_string(w);
                ExpectSameWaypoint(p.waypoints[w], q.waypoints[w], wat);
                // The waypoint's own text is kept by the mission and not in the waypoint, so it is
                // compared here and not in ExpectSameWaypoint.
                EXPECT_EQ(a.GetWaypointComment(g, v, w), b.GetWaypointComment(g, v, w)) << wat;
            }
        }
    }
    const int kinds[] = {1, 2, 3, 5, 9};
    for (int kind : kinds) {
        // The range runs past the numbers in use at both ends, from -2 to 39, so an entry that
        // exists in just one of the missions shows up as well as one that differs.
        for (int n = -2; n < 40; ++n) {
            EXPECT_EQ(a.LookupFacilityName(kind, n), b.LookupFacilityName(kind, n)) << kind << " " << n;
            EXPECT_EQ(a.GetFacilitySide(kind, n), b.GetFacilitySide(kind, n)) << kind << " " << n;
            for (int v = 0; v < x.variationCount; ++v) {
                EXPECT_EQ(a.IsInDefenseList(kind, n, v), b.IsInDefenseList(kind, n, v)) << kind << " " << n;
            }
        }
    }
    for (int e = 0; e <= 20; ++e) {
        // Text and presence are compared separately for events 0 to 20 with variants 0 to 9,
        // including the pairs that were not set.
        for (int v = 0; v <= 9; ++v) {
            EXPECT_EQ(a.GetSpeechPhrase(e, v), b.GetSpeechPhrase(e, v)) << e << " " << v;
            EXPECT_EQ(a.HasSpeechPhrase(e, v), b.HasSpeechPhrase(e, v)) << e << " " << v;
        }
    }
    // Free slots (0) are not warnings: the same number of warnings, each found in the other.
    auto warnings = [](const MissionCore& core) {
        int n = 0;
        // The comparison adds 1 for a used slot: slots 3, 0, 9 count as two warnings.
        for (int i = 0; i < core.towerWarningCount; ++i) n += core.towerWarnings[i] != 0;
        return n;
    };
    EXPECT_EQ(warnings(x), warnings(y));
    // Slots may be in another order. With equal counts and a search in both directions, 3, 9
    // matches 9, 0, 3, while a number present on one side alone fails.
    for (int i = 0; i < x.towerWarningCount; ++i) {
        if (x.towerWarnings[i] != 0) {
            EXPECT_EQ(b.HasTowerWarning(x.towerWarnings[i]), 1) << x.towerWarnings[i];
        }
    }
    for (int i = 0; i < y.towerWarningCount; ++i) {
        if (y.towerWarnings[i] != 0) {
            EXPECT_EQ(a.HasTowerWarning(y.towerWarnings[i]), 1) << y.towerWarnings[i];
        }
    }
}
