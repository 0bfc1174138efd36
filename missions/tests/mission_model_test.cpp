// The mission data model: defaults, groups, variations, waypoints, texts, facilities,
// tower warnings, speech phrases and the force tables.
#include <gtest/gtest.h>

#include "missions/tests/test_theater.h"
#include "missions/mission.h"

namespace {

// The constructor alone must give a mission that can be flown and saved: one group, one variation
// and a route of a start and an end. Counts and capacities are checked apart, because storage is
// reserved ahead: one group is used of four slots, two waypoints of eight.
TEST(MissionModel, NewMissionHasOneGroupOnePlanTwoWaypoints) {
    CMission m;
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(c->groupCount, 1);
    EXPECT_EQ(c->variationCount, 1);
    EXPECT_EQ(c->groupCapacity, 4);
    EXPECT_EQ(c->variationCapacity, 1);
    EXPECT_EQ(c->missionRole, 2);
    EXPECT_EQ(c->towerWarningCapacity, 16);
    EXPECT_EQ(c->towerWarningCount, 0);
    EXPECT_EQ(m.GetGroupName(0), "New Group 0");
    EXPECT_EQ(m.GetGroupCode(0), "0");
    EXPECT_EQ(m.GetGroupInsignia(0), "");
    const MissionGroupInfo& g = c->groups[0];
    EXPECT_EQ(g.side, 1);
    EXPECT_EQ(g.identity, 10);
    EXPECT_EQ(g.playerRole, 3);
    const GroupPlan* p = c->Plan(0, 0);
    EXPECT_EQ(p->planeCount, 1);
    EXPECT_EQ(p->planeType, 9);  // the jeep: force 0
    EXPECT_EQ(p->fuel, 100);
    EXPECT_EQ(p->formation, 2);
    EXPECT_EQ(p->morale, 2);
    EXPECT_EQ(p->attentiveness, 2);
    EXPECT_EQ(p->skill, 1);
    EXPECT_EQ(p->waypointCount, 2);
    EXPECT_EQ(p->waypointCapacity, 8);
    EXPECT_EQ(p->waypoints[0].action, kActionStart);
    EXPECT_EQ(p->waypoints[1].action, kActionEnd);
    EXPECT_EQ(p->waypoints[0].x, 0x100000);
    EXPECT_EQ(p->waypoints[1].y, 0x100000);
    int32_t a, b, l, o;
    // The limits come back through the four pointers; the return value only tells success, which
    // is 0.
    EXPECT_EQ(m.GetScenarioLimits(&a, &b, &l, &o), 0);
    EXPECT_EQ(a, 50);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(o, 50);
    EXPECT_EQ(m.IsEnciphered(), 1);
    // Only the range can be checked, since the key is different from one mission to the next. Zero
    // is outside it.
    EXPECT_GE(m.GetWriteKey(), 1u);
    EXPECT_LE(m.GetWriteKey(), 63u);
}

TEST(MissionModel, BaseAirfieldIsFirstAirfieldOfTheGroupsSide) {
    // The theater has to be loaded before the mission is made, because the constructor is what
    // looks up the base airfield. The new group is on side 1, so the first record, on side 2, is
    // passed over. The second and third both match and the earlier one wins, which gives 7 and not
    // 9.
    TestTheater world;
    world.Add(100, 1, {0, 0, 0}, 2, 4);
    world.Add(101, 1, {0, 0, 0}, 1, 7);
    world.Add(102, 1, {0, 0, 0}, 1, 9);
    world.Load();
    CMission m;
    EXPECT_EQ(m.GetCore()->Plan(0, 0)->baseAirfield, 7);
}

TEST(MissionModel, FifthGroupGrowsSlotsWithPlansInEveryVariation) {
    CMission m;
    // The variation is added before the groups, so that each later AddGroup has to make a plan in
    // two variations. The first -1 takes the last variation as the source, the second puts the
    // copy at the end.
    ASSERT_EQ(m.AddVariation(-1, -1), 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(m.AddGroup(-1), 0);
    }
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(c->groupCount, 5);
    // One group and four more make five, one above the first capacity of 4, so the slots grow to
    // 8.
    EXPECT_EQ(c->groupCapacity, 8);
    for (int v = 0; v < 2; ++v) {
        const GroupPlan* p = c->Plan(4, v);
        // A slot gained by growing must have a plan with a full start-to-end route, just like the
        // slots the constructor set up.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->waypointCount, 2);
        EXPECT_EQ(p->waypoints[1].action, kActionEnd);
    }
    EXPECT_EQ(m.GetGroupName(4), "New Group 4");
}

TEST(MissionModel, AddGroupAtZeroMovesThePlayer) {
    CMission m;
    m.SetGroupName(0, "Player");
    // Inserting at 0 pushes the existing group to index 1. The player index has to move with it,
    // or the player would end up in the new group.
    ASSERT_EQ(m.AddGroup(0), 0);
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(c->playerGroup, 1);
    // The default name carries the index the group is given, so the group put in front is number 0
    // although it was made second.
    EXPECT_EQ(m.GetGroupName(0), "New Group 0");
    EXPECT_EQ(m.GetGroupName(1), "Player");
    // The new group is on the same side as its neighbour but has the default identity of 10.
    EXPECT_EQ(c->groups[0].side, c->groups[1].side);
    EXPECT_EQ(c->groups[0].identity, 10);
}

TEST(MissionModel, DeleteGroupKeepsThePlayerIndexRight) {
    struct Case {
        int player, deleted, expected;
    };
    // Four groups exist in each case. Deleting below the player (3, 2) moves the index down to 2;
    // deleting above (1, 3) leaves it at 1. If the player's own group goes, the index steps down
    // to the group before, 2 to 1, but stops at 0 when there is none.
    for (Case t : {Case{0, 0, 0}, Case{3, 2, 2}, Case{1, 3, 1}, Case{2, 2, 1}}) {
        CMission m;
        for (int i = 0; i < 3; ++i) m.AddGroup(-1);
        m.GetCore()->playerGroup = t.player;
        ASSERT_EQ(m.DeleteGroup(t.deleted), 0);
        EXPECT_EQ(m.GetCore()->playerGroup, t.expected) << t.player << " " << t.deleted;
        EXPECT_EQ(m.GetCore()->groupCount, 3);
    }
    CMission m;
    EXPECT_EQ(m.DeleteGroup(1), kMissionBadIndex);  // not below the count
    EXPECT_EQ(m.DeleteGroup(-1), kMissionBadIndex);
}

TEST(MissionModel, DeleteGroupMovesTextsAndRecords) {
    CMission m;
    m.AddGroup(-1);
    m.AddGroup(-1);
    m.SetGroupName(1, "One");
    m.SetGroupName(2, "Two");
    m.SetCallSign(2, 0, 0, "TWO1");
    m.SetTargetName(2, 0, 0, "Bridge");
    // A value other than the default of 10, so that the check after the deletion can tell a moved
    // record from a fresh one.
    m.GetCore()->groups[2].identity = 77;
    // Names, call signs, target names and the group record must all move from 2 to 1 together. If
    // one of them stayed behind, group 1 would show a mixture of two groups.
    ASSERT_EQ(m.DeleteGroup(1), 0);
    EXPECT_EQ(m.GetGroupName(1), "Two");
    EXPECT_EQ(m.GetCallSign(1, 0, 0), "TWO1");
    EXPECT_EQ(m.GetTargetName(1, 0, 0), "Bridge");
    EXPECT_EQ(m.GetCore()->groups[1].identity, 77);
    // The slot given out again starts without the old group's texts.
    ASSERT_EQ(m.AddGroup(-1), 0);
    EXPECT_EQ(m.GetCallSign(2, 0, 0), "");
    EXPECT_EQ(m.GetGroupName(2), "New Group 2");
}

TEST(MissionModel, AddVariationCopiesTheLastVariation) {
    CMission m;
    m.AddGroup(-1);
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(1, 0);
    p->planeCount = 2;
    p->planeType = 6;
    // Nine insertions on a route of two make eleven waypoints, more than the first capacity of 8,
    // so the copy below has to deal with a plan that has grown.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(m.InsertWaypoint(1, 0, 1), 0);
    p = c->Plan(1, 0);
    EXPECT_EQ(p->waypointCount, 11);
    p->waypoints[3].x = 1234;
    m.SetWaypointComment(1, 0, 3, "three");
    m.SetWaypointNote(1, 0, 3, "note");
    m.SetTargetName(1, 0, 1, "Yard");
    m.SetCallSign(1, 0, 1, "B2");
    m.SetInDefenseList(kFacilityCity, 5, 0, 1);
    // Waypoints, their comments and notes, target names and call signs are copied into the new
    // variation.
    ASSERT_EQ(m.AddVariation(-1, -1), 0);
    const GroupPlan* q = c->Plan(1, 1);
    EXPECT_EQ(c->variationCount, 2);
    EXPECT_EQ(q->planeType, 6);
    EXPECT_EQ(q->waypointCount, 11);
    EXPECT_GE(q->waypointCapacity, 11);
    EXPECT_EQ(q->waypoints[3].x, 1234);
    EXPECT_EQ(m.GetWaypointComment(1, 1, 3), "three");
    EXPECT_EQ(m.GetWaypointNote(1, 1, 3), "note");
    EXPECT_EQ(m.GetTargetName(1, 1, 1), "Yard");
    EXPECT_EQ(m.GetCallSign(1, 1, 1), "B2");
    // Defense lists are the exception: the entry stays with variation 0 and the copy starts
    // without it.
    EXPECT_EQ(m.IsInDefenseList(kFacilityCity, 5, 1), 0);
    EXPECT_EQ(m.IsInDefenseList(kFacilityCity, 5, 0), 1);
}

TEST(MissionModel, AddVariationAtAnIndexMovesIt) {
    CMission m;
    MissionCore* c = m.GetCore();
    c->Plan(0, 0)->fuel = 40;
    // The fuel values trace the order. Appending a copy gives 40, 40 and the next line makes it
    // 40, 60. Copying variation 1 to the front gives 60, 40, 60, and deleting index 0 leaves 40,
    // 60.
    ASSERT_EQ(m.AddVariation(-1, -1), 0);
    c->Plan(0, 1)->fuel = 60;
    m.SetTargetName(0, 1, 0, "second");
    ASSERT_EQ(m.AddVariation(1, 0), 0);  // copy of variation 1 moved to the front
    EXPECT_EQ(c->Plan(0, 0)->fuel, 60);
    EXPECT_EQ(c->Plan(0, 1)->fuel, 40);
    EXPECT_EQ(c->Plan(0, 2)->fuel, 60);
    EXPECT_EQ(m.GetTargetName(0, 0, 0), "second");
    // The old variation 0, now at 1, never had a target name. The texts must move along with the
    // plans, or "second" would turn up here.
    EXPECT_EQ(m.GetTargetName(0, 1, 0), "");
    ASSERT_EQ(m.DeleteVariation(0), 0);
    EXPECT_EQ(c->variationCount, 2);
    EXPECT_EQ(c->Plan(0, 0)->fuel, 40);
    // Two variations are left, so index 2 is one past the last. The next call names a source that
    // does not exist.
    EXPECT_EQ(m.DeleteVariation(2), kMissionBadIndex);
    EXPECT_EQ(m.AddVariation(5, -1), kMissionBadIndex);
}

TEST(MissionModel, TheOnlyGroupAndTheOnlyVariationStay) {
    // A mission without a group or a variation would be written to a file that cannot be
    // read back, so the last one of each is never deleted.
    CMission m;
    MissionCore* c = m.GetCore();
    EXPECT_EQ(m.DeleteGroup(0), kMissionBadIndex);
    EXPECT_EQ(m.DeleteVariation(0), kMissionBadIndex);
    EXPECT_EQ(c->groupCount, 1);
    EXPECT_EQ(c->variationCount, 1);
    // With two of each, index 0 can be deleted; right after that one is left again and the same
    // call is refused. The rule depends on the count, not on the index.
    ASSERT_EQ(m.AddGroup(-1), 0);
    ASSERT_EQ(m.AddVariation(-1, -1), 0);
    EXPECT_EQ(m.DeleteGroup(0), 0);
    EXPECT_EQ(m.DeleteVariation(0), 0);
    EXPECT_EQ(m.DeleteGroup(0), kMissionBadIndex);
    EXPECT_EQ(m.DeleteVariation(0), kMissionBadIndex);
}

TEST(MissionModel, InsertWaypoint) {
    CMission m;
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(0, 0);
    p->waypoints[0].altitude = 500;
    p->waypoints[0].speed = 300;
    // A waypoint put in at 1 takes altitude and speed from the one before it, here 500 and 300,
    // but not its action, which is 0. The ending point moves on to 2.
    ASSERT_EQ(m.InsertWaypoint(0, 0, 1), 0);
    EXPECT_EQ(p->waypointCount, 3);
    EXPECT_EQ(p->waypoints[1].altitude, 500);
    EXPECT_EQ(p->waypoints[1].speed, 300);
    EXPECT_EQ(p->waypoints[1].action, 0);
    EXPECT_EQ(p->waypoints[2].action, kActionEnd);
    // Nothing comes before index 0, so altitude and speed start at 0 and the starting point moves
    // to 1.
    ASSERT_EQ(m.InsertWaypoint(0, 0, 0), 0);
    EXPECT_EQ(p->waypoints[0].altitude, 0);
    EXPECT_EQ(p->waypoints[0].speed, 0);
    EXPECT_EQ(p->waypoints[1].action, kActionStart);
    // A full plan grows by 8 when a waypoint goes behind its end.
    while (p->waypointCount < p->waypointCapacity) {
        ASSERT_EQ(m.InsertWaypoint(0, 0, 1), 0);
    }
    // The loop has filled all eight places. Index 8 now equals both the count and the capacity, so
    // the insertion appends, giving nine waypoints in room for sixteen.
    EXPECT_EQ(m.InsertWaypoint(0, 0, p->waypointCapacity), 0);
    EXPECT_EQ(p->waypointCapacity, 16);
    EXPECT_EQ(p->waypointCount, 9);
}

TEST(MissionModel, InsertWaypointRefusesGapsAndBadIndices) {
    CMission m;
    GroupPlan* p = m.GetCore()->Plan(0, 0);
    // The route has two waypoints in room for eight. The limit is the count: 0 to 2 are accepted,
    // and anything higher would leave a gap of unset waypoints.
    EXPECT_EQ(m.InsertWaypoint(0, 0, 5), kMissionBadIndex);  // beyond the route
    EXPECT_EQ(m.InsertWaypoint(0, 0, 8), kMissionBadIndex);  // at the capacity of a plan not full
    EXPECT_EQ(m.InsertWaypoint(0, 0, -1), kMissionBadIndex);
    // There is neither a group 4 nor a variation 1 in a new mission.
    EXPECT_EQ(m.InsertWaypoint(4, 0, 0), kMissionBadIndex);
    EXPECT_EQ(m.InsertWaypoint(0, 1, 0), kMissionBadIndex);
    EXPECT_EQ(p->waypointCount, 2);
    EXPECT_EQ(m.InsertWaypoint(0, 0, 2), 0);  // right behind the ending point
}

TEST(MissionModel, DeleteWaypointChecksTheCountAndKeepsTheEndingPoint) {
    CMission m;
    GroupPlan* p = m.GetCore()->Plan(0, 0);
    m.InsertWaypoint(0, 0, 1);
    m.SetWaypointComment(0, 0, 1, "middle");
    m.SetWaypointComment(0, 0, 2, "end");
    EXPECT_EQ(m.DeleteWaypoint(0, 0, 5), kMissionBadIndex);  // inside the capacity, beyond the count
    EXPECT_EQ(m.DeleteWaypoint(0, 0, 2), kMissionBadIndex);  // the ending point
    EXPECT_EQ(p->waypointCount, 3);
    // The comment "end" must follow its waypoint from 2 to 1 when the middle one goes.
    ASSERT_EQ(m.DeleteWaypoint(0, 0, 1), 0);
    EXPECT_EQ(p->waypointCount, 2);
    EXPECT_EQ(p->waypoints[1].action, kActionEnd);
    EXPECT_EQ(m.GetWaypointComment(0, 0, 1), "end");
    // The last index is refused even when the route is down to its start and end, so a route keeps
    // its ending point.
    EXPECT_EQ(m.DeleteWaypoint(0, 0, 1), kMissionBadIndex);
}

TEST(MissionModel, TextAccessorsRefuseBadIndices) {
    CMission m;
    // Getters answer a bad index with an empty text, setters with kMissionBadIndex. A caller
    // cannot tell a bad index from an unset text by reading.
    EXPECT_EQ(m.GetGroupName(99), "");
    EXPECT_EQ(m.GetGroupName(-1), "");
    EXPECT_EQ(m.SetGroupName(-1, "x"), kMissionBadIndex);
    EXPECT_EQ(m.GetCallSign(0, 3, 0), "");
    EXPECT_EQ(m.SetCallSign(0, 3, 0, "x"), kMissionBadIndex);
    EXPECT_EQ(m.SetCallSign(0, 0, -1, "x"), kMissionBadIndex);
    EXPECT_EQ(m.SetCallSign(0, 0, 1000000, "x"), kMissionBadIndex);
    // Plane 5 is accepted although the plan has one plane, so call signs are not held to the plane
    // count. The skipped plane 4 reads as empty, while an index of a million is refused.
    EXPECT_EQ(m.SetCallSign(0, 0, 5, "FIVE"), 0);
    EXPECT_EQ(m.GetCallSign(0, 0, 5), "FIVE");
    EXPECT_EQ(m.GetCallSign(0, 0, 4), "");
    EXPECT_EQ(m.SetWaypointComment(0, 0, 8, "x"), kMissionBadIndex);
    // A plan has two targets, 0 and 1.
    EXPECT_EQ(m.SetTargetName(0, 0, 2, "x"), kMissionBadIndex);
    EXPECT_EQ(m.GetTargetName(0, 0, 2), "");
}

TEST(MissionModel, FacilityTables) {
    CMission m;
    // 0xFFFF is the answer for an entry that was never set, and also for an unknown kind, as with
    // kind 4 below.
    EXPECT_EQ(m.GetFacilitySide(kFacilityAirfield, 3), 0xFFFF);
    EXPECT_EQ(m.SetFacilitySide(kFacilityAirfield, 3, 2), 0);
    EXPECT_EQ(m.GetFacilitySide(kFacilityAirfield, 3), 2);
    EXPECT_EQ(m.SetFacilitySide(kFacilityDepot, 3, -1), 0);
    // The cast compares the low 16 bits alone, so a stored -1 matches whether it comes back as -1
    // or as 0xFFFF.
    EXPECT_EQ(static_cast<int16_t>(m.GetFacilitySide(kFacilityDepot, 3)), -1);
    EXPECT_EQ(m.GetFacilitySide(4, 3), 0xFFFF);
    EXPECT_EQ(m.StoreFacilityName(kFacilityPlaneFactory, 1, "Works"), 0);
    EXPECT_EQ(m.LookupFacilityName(kFacilityPlaneFactory, 1), "Works");
    // An unknown kind is no error when a name is stored, but the name cannot be read back.
    EXPECT_EQ(m.StoreFacilityName(7, 1, "Nothing"), 0);
    EXPECT_EQ(m.LookupFacilityName(7, 1), "");
    m.SetFacilityName(12, "Field");
    EXPECT_EQ(m.GetFacilityName(12), "Field");
    EXPECT_EQ(m.SetInDefenseList(kFacilityFactory, 2, 0, 1), 0);
    EXPECT_EQ(m.IsInDefenseList(kFacilityFactory, 2, 0), 1);
    // Variation 1 does not exist. The defense list reports this with the facility code and not
    // with kMissionBadIndex.
    EXPECT_EQ(m.SetInDefenseList(kFacilityFactory, 2, 1, 1), kMissionBadFacility);
    EXPECT_EQ(m.SetInDefenseList(6, 2, 0, 1), kMissionBadFacility);
    EXPECT_EQ(m.IsInDefenseList(kFacilityFactory, 2, 1), 0);
    EXPECT_EQ(m.SetInDefenseList(kFacilityFactory, 2, 0, 0), 0);
    EXPECT_EQ(m.IsInDefenseList(kFacilityFactory, 2, 0), 0);
}

TEST(MissionModel, TowerWarningsReuseFreeSlots) {
    CMission m;
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(m.SetTowerWarning(5, 1), 0);
    // Setting the same warning twice must not take a second slot.
    EXPECT_EQ(m.SetTowerWarning(5, 1), 0);
    EXPECT_EQ(c->towerWarningCount, 1);
    EXPECT_EQ(m.HasTowerWarning(5), 1);
    EXPECT_EQ(m.SetTowerWarning(5, 0), 0);
    EXPECT_EQ(m.HasTowerWarning(5), 0);
    // A cleared warning leaves 0 in its slot, and the next new one is put there: 7 goes into slot
    // 0 and the count stays at 1.
    EXPECT_EQ(c->towerWarnings[0], 0);
    EXPECT_EQ(m.SetTowerWarning(7, 1), 0);
    EXPECT_EQ(c->towerWarningCount, 1);
    EXPECT_EQ(c->towerWarnings[0], 7);
    // Seventeen more warnings on top of the 7 make eighteen, which is above 16 and raises the
    // capacity to 32.
    for (int v = 100; v < 117; ++v) ASSERT_EQ(m.SetTowerWarning(v, 1), 0);
    EXPECT_EQ(c->towerWarningCount, 18);
    EXPECT_EQ(c->towerWarningCapacity, 32);
}

TEST(MissionModel, SpeechPhrases) {
    CMission m;
    // The result is the slot number, first index times ten plus the second: 20 * 10 + 9 = 209. The
    // first index ends at 20 and the second at 9; beyond that the answer is -1.
    EXPECT_EQ(m.SetSpeechPhrase(20, 9, "Roger"), 209);
    EXPECT_EQ(m.SetSpeechPhrase(21, 0, "x"), -1);
    EXPECT_EQ(m.SetSpeechPhrase(0, 10, "x"), -1);
    EXPECT_EQ(m.GetSpeechPhrase(20, 9), "Roger");
    EXPECT_EQ(m.HasSpeechPhrase(20, 9), 1);
    EXPECT_EQ(m.HasSpeechPhrase(21, 9), 0);
    EXPECT_EQ(m.GetSpeechPhrase(21, 9), "");
    m.SetSpeechPhrase(3, 0, "a");
    m.SetSpeechPhrase(3, 1, "b");
    // The result is the number of phrases removed, so clearing the same one again gives 0.
    EXPECT_EQ(m.ClearSpeechPhrase(3, 1), 1);
    EXPECT_EQ(m.ClearSpeechPhrase(3, 1), 0);
    EXPECT_EQ(m.ClearSpeechPhrase(22, 1), -1);
    // The pair -1, -1 clears all phrases. Two are left at this point, "Roger" and "a", since "b"
    // is already gone.
    EXPECT_EQ(m.ClearSpeechPhrase(-1, -1), 2);
    EXPECT_EQ(m.HasSpeechPhrase(3, 0), 0);
}

TEST(MissionModel, ForceTables) {
    // Both tables are indexed by force, 0 to 9. Entry 0 is the plane type 9 that a new mission's
    // plan starts with.
    const int planes[] = {9, 2, 6, 2, 3, 15, 14, 22, 23, 9};
    const int nations[] = {0, 0, 3, 0, 5, 0, 3, 0, 4, 0};
    for (int force = 0; force <= 9; ++force) {
        EXPECT_EQ(CMission::DefaultPlaneForForce(force), planes[force]) << force;
        EXPECT_EQ(CMission::DefaultNationalityForForce(force), nations[force]) << force;
    }
    EXPECT_EQ(CMission::IsNationalityAllowed(1, 2), 1);
    EXPECT_EQ(CMission::IsNationalityAllowed(1, 3), 0);
    EXPECT_EQ(CMission::IsNationalityAllowed(2, 6), 1);
    EXPECT_EQ(CMission::IsNationalityAllowed(5, 1), 1);
    EXPECT_EQ(CMission::IsNationalityAllowed(8, 4), 1);
    // A default need not be an allowed choice: force 9 has nationality 0 as its default, yet 0 is
    // refused for it.
    EXPECT_EQ(CMission::IsNationalityAllowed(9, 0), 0);
    EXPECT_EQ(CMission::IsPlaneAllowed(1, 2), 1);
    EXPECT_EQ(CMission::IsPlaneAllowed(2, 2), 0);
    EXPECT_EQ(CMission::IsPlaneAllowed(5, 15), 1);
    EXPECT_EQ(CMission::IsPlaneAllowed(0, 2), 0);
    EXPECT_EQ(CMission::IsPlaneAllowed(1, 62), 0);
    // Negative plane types are real values and are looked up per force as well: -3 is accepted for
    // force 4, -1 is refused for force 5.
    EXPECT_EQ(CMission::IsPlaneAllowed(4, -3), 1);
    EXPECT_EQ(CMission::IsPlaneAllowed(5, -1), 0);
    EXPECT_EQ(CMission::IsPlaneAllowed(1, 13), 0);  // not in any list (and not offered)
}

TEST(MissionModel, FlagsWordFromTheMembers) {
    CMission m;
    // Without encryption the key bits, 16 to 23, stay 0, which lets the whole word be compared
    // with a fixed value.
    m.SetEncryption(0);
    EXPECT_EQ(m.BuildFlagsWord(), 5u | (1u << 29));
    m.SetReadOnly(1);
    m.SetOnlineBriefing(1);
    m.SetWhatIfMission(1);
    m.SetFlag15(1);
    m.SetHostSettingsFlag(1);
    m.SetPointOfView(6);
    // The point of view is a number from bit 24 up, so 6 sets bits 25 and 26. The five switches
    // add bits 14, 15, 28, 30 and 31 to the bits that were set before.
    EXPECT_EQ(m.BuildFlagsWord(), 5u | (1u << 14) | (1u << 15) | (6u << 24) | (1u << 28) | (1u << 29) |
                                      (1u << 30) | (1u << 31));
    m.SetEncryption(1);
    // With encryption on, bits 16 to 23 hold the write key, so a reader can take it from the flags
    // word.
    EXPECT_EQ((m.BuildFlagsWord() >> 16) & 0xFF, m.GetWriteKey());
}

}  // namespace
