/*
 * Checks the score table on hand-built missions with no flight running: groups and pilots are
 * filled in directly, then points, tallies and goal flags are compared. The table is global, so
 * the tests that use it call ResetScenarioScores first. Setting g_missionScore to 0 between steps
 * leaves the counters as they are.
 */
#include <gtest/gtest.h>

#include "sim/ai/ai_group.h"
#include "sim/ai/scenario_scores.h"

namespace {

// Row 0 is ours and row 1 theirs, matching the group ids the tests set. returned2ScoreType stays
// 0, so that pair pays a tenth, 100 a plane.
std::vector<ScoreGroupSetup> TwoGroupMission() {
    ScoreGroupSetup ours;  // the player's flight: reach the waypoints, come home
    ours.friendly = true;
    ours.planeCount = 2;
    ours.waypointCount = 4;
    ours.waypointScoreType.fill(1);
    ours.returnedScoreType = 1;
    ScoreGroupSetup theirs;  // the enemy: shoot them down
    theirs.planeCount = 2;
    theirs.waypointCount = 2;
    theirs.returnedScoreType = 2;
    return {ours, theirs};
}

TEST(ScenarioScores, SettlingATwoGroupMission) {
    ResetScenarioScores(TwoGroupMission(), 0);
    AIGroup ours, theirs;
    ours.id = 0;
    theirs.id = 1;
    PilotData pilot{};
    for (int w : {1, 2}) {
        pilot.waypoint = static_cast<uint8_t>(w);
        ScoreWaypoint(&ours, &pilot);
    }
    EXPECT_EQ(g_missionScore, 50);
    ScoreLost(&ours, &pilot);
    // Our own loss above is worth 0, as that pair's points sit on returned; theirs pays the full
    // 1000.
    ScoreLost(&theirs, &pilot);
    EXPECT_EQ(g_missionScore, 1050);
    TallyKill(4);
    EXPECT_EQ(g_killTallies[0], 1);
    FinishScenarioScores(true);
    // 50 waypoints + 1000 kill + 500 one home + 100 second pair + 100 their second loss +
    // 2 x 5 for waypoints they missed.
    EXPECT_EQ(g_missionScore, 1760);
    EXPECT_EQ(g_missionGoalMet, 1);
    EXPECT_EQ(g_missionGoalHeld, 1);  // one of them got home: the guard of two held
    EXPECT_EQ(g_missionGoalLost, 0);
}

TEST(ScenarioScores, KillOfOurOwnCostsAThousand) {
    ResetScenarioScores(TwoGroupMission(), 0);
    TallyKill(-1);
    TallyKill(0);
    TallyKill(2 | 4);
    EXPECT_EQ(g_killTallies, (std::array<int32_t, 4>{1, 1, 1, 1}));
    // Clears score and tallies; with no groups, only the tally set next can move the score.
    ResetScenarioScores({}, 0);
    g_killTallies[3] = 1;
    FinishScenarioScores(true);
    EXPECT_EQ(g_missionScore, -1000);
}

TEST(ScenarioScores, LookUpsOutsideTheTablesBumpNothing) {
    std::vector<ScoreGroupSetup> groups = TwoGroupMission();
    groups[0].waypointCount = 20;  // more than the 16 counters
    ResetScenarioScores(groups, 9);  // no such variation: the first
    AIGroup ours, split, stranger;
    ours.id = 0;
    split.id = 40;
    split.parentId = 1;
    stranger.id = 40;
    stranger.parentId = kRootGroup;
    PilotData pilot{};
    // 16 and 19 are within the plan but past the counters, 200 is past both. split finds the enemy
    // row, whose waypointHit is worth 0. Waypoint 15 is the last counter and pays 50 / 2.
    struct Case { AIGroup* group; int waypoint; int32_t score; } cases[] = {
        {&ours, 16, 0}, {&ours, 19, 0}, {&ours, 200, 0}, {&stranger, 1, 0}, {&split, 1, 0}, {&ours, 15, 25}};
    for (const Case& c : cases) {
        g_missionScore = 0;
        pilot.waypoint = static_cast<uint8_t>(c.waypoint);
        ScoreWaypoint(c.group, &pilot);
        EXPECT_EQ(g_missionScore, c.score) << c.waypoint;
    }
    // A split group counts for its root.
    g_missionScore = 0;
    ScoreLost(&split, &pilot);
    EXPECT_EQ(g_missionScore, 1000);
    ScoreLost(nullptr, &pilot);
    ScoreLost(&ours, nullptr);
    EXPECT_EQ(g_missionScore, 1000);
    // Damage: one bump per lost point of condition, limited by nothing.
    g_missionScore = 0;
    // Four points below 84 at -5 each, a hundredth of the 500 for a return.
    ScoreDamage(80, &ours);
    EXPECT_EQ(g_missionScore, -20);
    ScoreDamage(84, &ours);
    ScoreDamage(0, &ours);
    EXPECT_EQ(g_missionScore, -20);
}

TEST(ScenarioScores, PairsByScoreType) {
    // fa, pa and la belong to the first counter, fb and pb to the second. Type 7 pays a tenth just
    // as 0 does, and a limit of 0 is stored as 1.
    struct Case { bool friendly; int type, limit; uint16_t fa, fb; int16_t pa, pb, la; } cases[] = {
        {true, 1, 0, kScoreGoal | kScoreLimited, kScoreLimited, 25, 0, 1},
        {false, 1, -1, 0, kScoreGoal, 0, 25, 0},
        {true, 2, 3, kScoreLimited, kScoreGuard | kScoreNeedsLimit | kScoreLimited, 50, 0, 3},
        {false, 2, -1, kScoreGuard, 0, 0, 50, 0},
        {true, 0, -1, 0, 0, 5, 0, 0},
        {false, 7, -1, 0, 0, 0, 5, 0}};
    for (const Case& c : cases) {
        ScoreCounter a, b;
        SetupScorePair(c.friendly, a, b, c.type, 50, c.limit);
        EXPECT_EQ(a.flags, c.fa) << c.type << c.friendly;
        EXPECT_EQ(b.flags, c.fb) << c.type << c.friendly;
        EXPECT_EQ(a.points, c.pa);
        EXPECT_EQ(b.points, c.pb);
        EXPECT_EQ(a.limit, c.la);
    }
}

}  // namespace
