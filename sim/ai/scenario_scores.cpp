/*
 * Turns mission events into points and three goal flags. ResetScenarioScores has to run first: it
 * sizes g_scoreBlocks and g_setup together, so one index serves both, and prices the outcome pairs
 * through SetupScorePair. During the flight the Score functions find a block through ScoreBlockOf
 * and bump a counter with AddScore. FinishScenarioScores then bumps what is still open, takes off
 * the tally penalty and derives the flags, so it must come after the last event.
 */
#include "sim/ai/scenario_scores.h"

#include "sim/ai/ai_group.h"

std::vector<std::array<ScoreBlock, kScoreVariations>> g_scoreBlocks;
int32_t g_missionScore = 0;
std::array<int32_t, 4> g_killTallies{};
int32_t g_missionGoalMet = 0, g_missionGoalLost = 0, g_missionGoalHeld = 0;

namespace {

std::vector<ScoreGroupSetup> g_setup;
int g_variation = 0;

}  // namespace

void AddScore(ScoreCounter& c) {
    // The flag goes up even when the limit blocks the points. With a limit of 2, a third bump
    // changes neither count nor score.
    c.flags |= kScoreBumped;
    if (!(c.flags & kScoreLimited) || c.count < c.limit) {
        g_missionScore += c.points;
        ++c.count;
    }
}

void SetupScorePair(bool friendly, ScoreCounter& a, ScoreCounter& b, int type, int value, int limit) {
    // Points go to a for a friendly group and to b for an enemy one, so an enemy's waypointHit is
    // worth 0.
    ScoreCounter& mine = friendly ? a : b;
    ScoreCounter& other = friendly ? b : a;
    // Type 1 pays half the value and marks a goal, type 2 pays it in full, other types pay a
    // tenth: 1000 gives 500, 1000 or 100.
    if (type == 1) {
        mine.flags = kScoreGoal;
        mine.points = static_cast<int16_t>(value / 2);
        other.flags = 0;
        other.points = 0;
    } else if (type == 2) {
        // The guard is the pair's other counter: a loss for our side, a gain against them.
        other.flags = static_cast<uint16_t>(kScoreGuard | (limit > 0 ? kScoreNeedsLimit : 0));
        other.points = 0;
        mine.flags = 0;
        mine.points = static_cast<int16_t>(value);
    } else {
        mine.flags = 0;
        mine.points = static_cast<int16_t>(value / 10);
        other.flags = 0;
        other.points = 0;
    }
    // Comes after the branches because they assign flags outright and would wipe kScoreLimited.
    // Limit 0 means once, a negative one no limit.
    if (limit >= 0) {
        a.flags |= kScoreLimited;
        b.flags |= kScoreLimited;
        a.limit = b.limit = static_cast<int16_t>(limit > 0 ? limit : 1);
    }
}

void UpdateGoalFlags(const ScoreCounter& c) {
    const bool bumped = (c.flags & kScoreBumped) != 0;
    if (c.flags & kScoreGuard) {
        // With a limit of 2, one bump still holds the guard and the second loses it; without a
        // limit the first bump does. Flags are only raised here, so the results of several
        // counters add up.
        if (c.flags & kScoreNeedsLimit) (c.count < c.limit ? g_missionGoalHeld : g_missionGoalLost) = 1;
        else (bumped ? g_missionGoalLost : g_missionGoalHeld) = 1;
    } else if (c.flags & kScoreGoal) {
        if (c.flags & kScoreNeedsLimit) {
            if (c.count >= c.limit) g_missionGoalMet = 1;
        } else if (bumped) {
            g_missionGoalMet = 1;
        }
    }
}

void ResetScenarioScores(const std::vector<ScoreGroupSetup>& groups, int variation) {
    g_missionScore = 0;
    g_killTallies = {};
    g_setup = groups;
    g_variation = variation >= 0 && variation < kScoreVariations ? variation : 0;
    g_scoreBlocks.assign(groups.size(), {});
    for (size_t i = 0; i < groups.size(); ++i) {
        const ScoreGroupSetup& s = groups[i];
        ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        for (int w = 0; w < wc; ++w) {
            SetupScorePair(s.friendly, b.waypointHit[w], b.waypointMiss[w], s.waypointScoreType[w], 50, 0);
            if (s.waypointAction[w] == 2) {
                const int t = s.waypointTarget[w] == 1 ? 1 : 0;
                SetupScorePair(s.friendly, b.targetHit[t], b.targetMiss[t], s.targetScoreType[t], 2500, -1);
                b.impact[t].flags = 0;
                b.impact[t].points = static_cast<int16_t>(s.friendly ? b.targetHit[t].points / 100
                                                                     : -(b.targetMiss[t].points / 100));
            }
        }
        SetupScorePair(s.friendly, b.returned, b.lost, s.returnedScoreType, 1000, s.planeCount);
        // A hundredth of the plane's points per bump, taken off for our side and added for the
        // enemy's: a return worth 500 gives -5.
        b.damage.points = static_cast<int16_t>(s.friendly ? -(b.returned.points / 100) : b.lost.points / 100);
        SetupScorePair(s.friendly, b.returned2, b.lost2, s.returned2ScoreType, 1000, s.planeCount);
    }
}

ScoreBlock* ScoreBlockOf(const AIGroup* group) {
    if (!group) return nullptr;
    const size_t n = g_scoreBlocks.size();
    size_t i;
    if (group->id < n) i = group->id;
    else if (group->parentId < n) i = group->parentId;
    else return nullptr;
    // Points into g_scoreBlocks, so the pointer is good only until the next ResetScenarioScores.
    return &g_scoreBlocks[i][static_cast<size_t>(g_variation)];
}

void ScoreLost(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->lost);
}

void ScoreReturned(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->returned);
}

void ScoreReturned2(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->returned2);
}

void ScoreDamage(int16_t condition, const AIGroup* group) {
    ScoreBlock* b = ScoreBlockOf(group);
    if (!b || condition <= 0) return;
    for (int i = condition; i < 84; ++i) AddScore(b->damage);
}

void ScoreWaypoint(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (!b) return;
    // Same choice as in ScoreBlockOf, which has already found one of the two in range.
    const size_t gi = group->id < g_setup.size() ? group->id : group->parentId;
    const int w = pilot->waypoint;
    // The plan's waypoints, and no further than the 16 counters.
    if (w < 0 || w >= g_setup[gi].waypointCount || w >= kScoreWaypoints) return;
    AddScore(b->waypointHit[static_cast<size_t>(w)]);
}

void TallyKill(int code) {
    // -1 has to be caught before the bit tests: it has every bit set and would count in slots 2
    // and 0.
    if (code == 0) ++g_killTallies[1];
    else if (code == -1) ++g_killTallies[3];
    else {
        if (code & 2) ++g_killTallies[2];
        if (code & 4) ++g_killTallies[0];
    }
}

void FinishScenarioScores(bool normalEnd) {
    for (size_t i = 0; i < g_scoreBlocks.size(); ++i) {
        const ScoreGroupSetup& s = g_setup[i];
        ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const bool good = !s.friendly || normalEnd;
        // Planes with no recorded fate are settled here. k is fixed before the first bump, so the
        // rising counts don't shorten the loop.
        for (int k = s.planeCount - (b.lost.count + b.returned.count); k > 0; --k) AddScore(good ? b.returned : b.lost);
        // Includes the losses just settled; returned2 then gets the planes that remain.
        for (int k = b.lost.count; k > 0; --k) AddScore(b.lost2);
        for (int k = s.planeCount - (b.returned2.count + b.lost2.count); k > 0; --k)
            AddScore(good ? b.returned2 : b.lost2);
        // Read after the planes are settled, so a return booked above counts. What is open becomes
        // a miss, unless an enemy group has a plane home and the flight ended abnormally.
        const bool miss = s.friendly || normalEnd || !(b.returned.flags & kScoreBumped);
        for (int t = 0; t < 2; ++t)
            if (!(b.targetHit[t].flags & kScoreBumped)) AddScore(miss ? b.targetMiss[t] : b.targetHit[t]);
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        for (int w = 0; w < wc; ++w)
            if (!(b.waypointHit[w].flags & kScoreBumped)) AddScore(miss ? b.waypointMiss[w] : b.waypointHit[w]);
    }
    g_missionScore -= 1000 * g_killTallies[3];
    g_missionGoalMet = g_missionGoalLost = g_missionGoalHeld = 0;
    for (size_t i = 0; i < g_scoreBlocks.size(); ++i) {
        const ScoreGroupSetup& s = g_setup[i];
        const ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        // The first and last waypoints earn points but don't touch the goal flags: of four, only 1
        // and 2 do.
        for (int w = 1; w <= wc - 2; ++w) {
            UpdateGoalFlags(b.waypointHit[w]);
            UpdateGoalFlags(b.waypointMiss[w]);
        }
        for (const ScoreCounter* c : {&b.returned2, &b.lost2, &b.targetHit[0], &b.targetHit[1], &b.targetMiss[0],
                                      &b.targetMiss[1], &b.returned, &b.lost})
            UpdateGoalFlags(*c);
    }
    // Guards partly held and partly lost also count as met; g_missionGoalLost stays set.
    if (g_missionGoalLost && g_missionGoalHeld) g_missionGoalMet = 1;
}
