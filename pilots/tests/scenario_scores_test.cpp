/*
 * These tests feed made-up group set-ups and events to the mission scoring and check the points,
 * counters and debriefing pictures that come out. ResetScenarioScores loads the set-ups, event
 * calls such as ScoreWaypoint, ScoreLost and TallyKill then bump counters, and
 * FinishScenarioScores settles what is still open. The score, tallies, goal flags and score blocks
 * are globals, so each test resets them before its events and nothing carries over from one test
 * to the next. Tests that need real aircraft or groups also hold a FlightRig.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pilots/ai_group.h"
#include "aircraft/aircraft_types.h"
#include "testsupport/flight_rig.h"
#include "pilots/scenario_scores.h"

namespace {

// The place in the returned vector is the group's number: the tests reach these set-ups through an
// AIGroup with id 0 (ours) or 1 (theirs).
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
    // Score type 1 on a friendly waypoint pays 25 when it is reached, so two of the four waypoints
    // give 50.
    for (int w : {1, 2}) {
        pilot.waypoint = static_cast<uint8_t>(w);
        ScoreWaypoint(&ours, &pilot);
    }
    EXPECT_EQ(g_missionScore, 50);
    // Losing one of ours leaves the score at 50, because a friendly group's points sit on its
    // returned counter. An enemy group's sit on its lost counter, so the next call adds 1000.
    ScoreLost(&ours, &pilot);
    ScoreLost(&theirs, &pilot);
    EXPECT_EQ(g_missionScore, 1050);
    TallyKill(4);
    EXPECT_EQ(g_killTallies[0], 1);
    ScenarioEnd landed;
    landed.outcome = 14;  // a flight that ended normally
    FinishScenarioScores(landed);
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
    // Three calls fill four tallies, so one call can count in more than one of them.
    EXPECT_EQ(g_killTallies, (std::array<int32_t, 4>{1, 1, 1, 1}));
    // With no groups loaded there are no counters to settle, so the final score comes from the one
    // entry in tally 3 alone.
    ResetScenarioScores({}, 0);
    g_killTallies[3] = 1;
    ScenarioEnd landed;
    landed.outcome = 14;  // a flight that ended normally
    FinishScenarioScores(landed);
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
    // Waypoints 16 and 19 lie within the group's 20 but past the 16 counters, and 200 is past
    // both; 15 is the last counter and still pays 25. The stranger has no set-up under its own id
    // and no parent to fall back on. The split group falls back on group 1, whose enemy waypoints
    // pay when missed, not when reached.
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
    // A missing group or pilot is ignored, so the score stays at 1000.
    ScoreLost(nullptr, &pilot);
    ScoreLost(&ours, nullptr);
    EXPECT_EQ(g_missionScore, 1000);
    // Damage: one bump per lost point of condition, limited by nothing.
    g_missionScore = 0;
    // Condition is counted down from 84: 80 is 4 points lost at -5 each, hence -20. A value of 84
    // means no loss, and 0 adds nothing either.
    ScoreDamage(80, &ours);
    EXPECT_EQ(g_missionScore, -20);
    ScoreDamage(84, &ours);
    ScoreDamage(0, &ours);
    EXPECT_EQ(g_missionScore, -20);
}

TEST(ScenarioScores, PairsByScoreType) {
    // Columns after the limit are the expected flags of a and b, their points, and the limit of a.
    // A friendly group earns through a, an enemy group through b. From a value of 50, type 1 pays
    // half (25), type 2 the whole (50), and types 0 and 7 a flat 5. For type 2 the guard flag goes
    // on the counter opposite the paying one. A limit of 0 becomes 1, and -1 leaves a without a
    // limit.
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

// Bombs near the group's target points, and targets destroyed.
TEST(ScenarioScores, BombImpactsAndDestroyedTargets) {
    FlightRig rig;
    ScoreGroupSetup bombers;
    bombers.friendly = true;
    bombers.planeCount = 1;
    bombers.waypointCount = 3;
    bombers.waypointAction = {0, 2, 2};
    bombers.waypointTarget = {0, 0, 1};
    bombers.targetScoreType = {1, 1};
    ResetScenarioScores({bombers}, 0);
    ASSERT_EQ(g_scoreBlocks[0][0].impact[0].points, 12);  // a hundredth of the target's 1250
    AIGroup g;
    g.id = 0;
    g.targetLines[0][1] = 500;  // primary: object 500 at (10000, 20000)
    g.targetLines[0][6] = 10000;
    g.targetLines[0][7] = 20000;
    g.targetLines[1][1] = 600;  // secondary: object 600 at (30000, 20000)
    g.targetLines[1][6] = 30000;
    g.targetLines[1][7] = 20000;
    Aircraft& a = rig.InAir(10, 3000 * 128, 80 * 64, 200, 1);
    PilotData pilot{};
    pilot.group = &g;
    a.pilot = &pilot;
    // A hit needs both x and y less than 500 from the target point, a square and not a circle:
    // (10499, 19501) is 499 off on each axis and counts, while exactly 500 on one axis does not.
    struct Case { int32_t x, y; int primary, secondary; } cases[] = {
        {10499, 19501, 1, 0}, {10500, 20000, 0, 0}, {10000, 19500, 0, 0}, {29501, 20499, 0, 1}, {20000, 20000, 0, 0}};
    for (const Case& c : cases) {
        // Both counters are cleared for each case, so the expected numbers are single impacts and
        // not running totals.
        g_scoreBlocks[0][0].impact[0].count = g_scoreBlocks[0][0].impact[1].count = 0;
        ScoreBombImpact(a.slot, c.x, c.y);
        EXPECT_EQ(g_scoreBlocks[0][0].impact[0].count, c.primary) << c.x << " " << c.y;
        EXPECT_EQ(g_scoreBlocks[0][0].impact[1].count, c.secondary) << c.x << " " << c.y;
    }
    ScoreBombImpact(-1, 10000, 20000);  // no such slot
    ScoreBombImpact(0, 10000, 20000);   // no aircraft there
    // The pilot record is a local of this test, so the aircraft must let go of it before the rig,
    // which is destroyed later, is torn down.
    a.pilot = nullptr;

    // The walk of the groups for a destroyed object.
    AIGroupSpec spec;
    spec.planeType = 10;
    spec.startAltitude = 1000 * 128;
    int32_t lines[2][kTargetLineWords] = {};
    lines[1][1] = 700;
    spec.targetLines = lines;
    ASSERT_NE(CreateAIGroup(spec), nullptr);
    ScoreTargetDestroyed(700);
    // The primary line's object word was left at 0, so a plain search for 0 would match it; the
    // zero count on targetHit[0] below shows that 0 is refused first.
    ScoreTargetDestroyed(0);  // no target
    EXPECT_EQ(g_scoreBlocks[0][0].targetHit[1].count, 1);
    EXPECT_EQ(g_scoreBlocks[0][0].targetHit[0].count, 0);
    FreeAllAIGroups();
}

// The debriefing picture: each condition alone gives its number.
TEST(ScenarioScores, DebriefPictures) {
    FlightRig rig;
    const int fighter = 2, bomber = 10;
    // The two badly-hit rows differ by aircraft type, picture 2 for a fighter and 9 for a bomber,
    // so the table relies on these capabilities.
    ASSERT_FALSE(GetPlaneCapabilities(fighter) & kCapCrewStations);
    ASSERT_TRUE(GetPlaneCapabilities(bomber) & kCapCrewStations);
    // Here set changes the inputs before the reset and bump changes the player's score block after
    // it. The two killed rows differ just in campaignTally: 0 gives picture 12, the default gives
    // none.
    struct Case {
        const char* what;
        std::function<void(ScenarioEnd&, ScoreGroupSetup&)> set;
        std::function<void(ScoreBlock&)> bump;
        int32_t picture;
    } cases[] = {
        {"nothing", [](ScenarioEnd&, ScoreGroupSetup&) {}, [](ScoreBlock&) {}, 0},
        {"kills and two home", [](ScenarioEnd&, ScoreGroupSetup&) { g_killTallies[0] = 1; },
         [](ScoreBlock& b) { b.returned.count = 2; }, 1},
        {"fighter badly hit", [&](ScenarioEnd& e, ScoreGroupSetup&) { e.ownCondition = 42; e.ownType = fighter; }, [](ScoreBlock&) {}, 2},
        {"ace", [](ScenarioEnd&, ScoreGroupSetup&) { g_killTallies[1] = 5; }, [](ScoreBlock&) {}, 4},
        {"enemy ground", [](ScenarioEnd& e, ScoreGroupSetup&) { e.enemyGround = true; e.outcome = 7; }, [](ScoreBlock&) {}, 5},
        {"captured", [](ScenarioEnd& e, ScoreGroupSetup&) { e.outcome = 13; }, [](ScoreBlock&) {}, 6},
        {"alone home", [](ScenarioEnd&, ScoreGroupSetup& s) { s.kind = 3; s.planeCount = 4; },
         [](ScoreBlock& b) { b.returned.count = 1; }, 8},
        {"bomber badly hit", [&](ScenarioEnd& e, ScoreGroupSetup& s) { e.ownCondition = 10; e.ownType = bomber; s.side = 2; e.sideValues[2] = 3; },
         [](ScoreBlock&) {}, 9},
        {"crashed", [](ScenarioEnd& e, ScoreGroupSetup&) { e.outcome = 4; }, [](ScoreBlock&) {}, 11},
        {"killed in the campaign", [](ScenarioEnd& e, ScoreGroupSetup&) { e.outcome = 2; e.campaignTally = 0; }, [](ScoreBlock&) {}, 12},
        {"killed without a campaign", [](ScenarioEnd& e, ScoreGroupSetup&) { e.outcome = 2; }, [](ScoreBlock&) {}, 0},
        {"own side shot", [](ScenarioEnd&, ScoreGroupSetup&) { g_killTallies[3] = 1; }, [](ScoreBlock&) {}, 13},
        {"bailed out", [](ScenarioEnd& e, ScoreGroupSetup&) { e.outcome = 6; e.bailedOutFlag = true; }, [](ScoreBlock&) {}, 14},
        {"escort kept them", [](ScenarioEnd&, ScoreGroupSetup& s) { s.waypointCount = 2; s.waypointAction = {0, 4}; s.escortedGroup = 1; },
         [](ScoreBlock&) {}, 15},
    };
    for (const Case& c : cases) {
        ScenarioEnd e;
        e.outcome = 14;
        e.ownType = fighter;
        // The second group gives the escort row something to point at: its escortedGroup of 1 is
        // this one's index.
        ScoreGroupSetup player, other;
        player.friendly = true;
        player.planeCount = 1;
        player.side = 1;
        player.planeType = fighter;
        g_killTallies = {};
        c.set(e, player);
        // The order matters: the set-up must be complete before the reset takes it in, and the
        // tallies that set wrote are put back afterwards so that the reset cannot lose them.
        std::array<int32_t, 4> tallies = g_killTallies;
        ResetScenarioScores({player, other}, 0);
        g_killTallies = tallies;
        c.bump(g_scoreBlocks[0][0]);
        g_missionGoalMet = g_missionGoalLost = 0;
        EXPECT_EQ(ChooseDebriefPicture(e), c.picture) << c.what;
        // Choosing the picture also clears the flag in the caller's ScenarioEnd, which the
        // bailed-out row had set to true.
        EXPECT_FALSE(e.bailedOutFlag);
    }
    // A strike: a bomber group that hit its target, the goal met and none lost.
    ScoreGroupSetup strike;
    strike.friendly = true;
    strike.planeCount = 3;
    strike.side = 1;
    strike.planeType = bomber;
    ResetScenarioScores({strike}, 0);
    // The hit is marked through the flag, with the count left alone. All three aircraft are home
    // as well, and sideValues is indexed by the group's side, here 1.
    g_scoreBlocks[0][0].targetHit[1].flags |= kScoreBumped;
    g_scoreBlocks[0][0].returned.count = 3;
    ScenarioEnd e;
    e.outcome = 0;
    e.sideValues[1] = 1;
    g_missionGoalMet = 1;
    g_missionGoalLost = 0;
    EXPECT_EQ(ChooseDebriefPicture(e), 10);
}

// The end of the flight: an aircraft still flying with lost condition adds its damage, a
// landing that the flight step did not see is no landing, and the picture is chosen.
TEST(ScenarioScores, FinishingAFlight) {
    FlightRig rig;
    ScoreGroupSetup ours;
    ours.friendly = true;
    ours.planeCount = 1;
    ours.returnedScoreType = 1;
    ResetScenarioScores({ours}, 0);
    AIGroupSpec spec;
    spec.planeType = 2;
    spec.startAltitude = 1000 * 128;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    // 74 is 10 below the 84 that counts as undamaged, which gives the 10 damage bumps expected
    // below.
    g->members->aircraft->hitPoints = 74;
    ScenarioEnd e;
    e.outcome = 14;
    e.ownLanded = false;
    e.flightModeBit20 = true;
    e.bailedOutFlag = true;
    FinishScenarioScores(e);
    EXPECT_EQ(e.outcome, 0);  // not normal: the flight was not seen landing
    // No ScoreLost call was made: settling itself counts the group's one aircraft as lost once the
    // landing is refused.
    EXPECT_EQ(g_scoreBlocks[0][0].lost.count, 1);
    EXPECT_EQ(g_scoreBlocks[0][0].damage.count, 10);
    EXPECT_FALSE(e.bailedOutFlag);
    // The bail-out flag was set, but the outcome ends as 0 and not the 6 of the bailed-out row, so
    // picture 14 is not chosen.
    EXPECT_EQ(g_debriefPicture, 0);
    FreeAllAIGroups();
}

}  // namespace
